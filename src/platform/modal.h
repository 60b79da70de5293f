// Modal dialogs behind a small interface, like the message boxes and the
// file choosers: every window runs its dialogs through ModalDialogs(), so a
// test can drive a dialog's widgets and decide how it ends without a modal
// event loop.
#pragma once

#include <QDialog>
#include <QQueue>
#include <QStringList>

#include <functional>

namespace ovl {

class IModalDialogs {
public:
    virtual ~IModalDialogs() = default;
    // Runs the dialog modally and returns its result (QDialog::Accepted or
    // QDialog::Rejected).
    virtual int Exec(QDialog& dialog) = 0;

    bool Accepted(QDialog& dialog) { return Exec(dialog) == QDialog::Accepted; }
};

class TQtModalDialogs : public IModalDialogs {
public:
    int Exec(QDialog& dialog) override { return dialog.exec(); }
};

// For tests: each dialog goes to the next handler in the queue, which may
// drive its widgets and returns the result; with the queue empty the
// dialog is cancelled. The class name of every dialog run is recorded.
class TScriptedModalDialogs : public IModalDialogs {
public:
    using THandler = std::function<int(QDialog&)>;

    int Exec(QDialog& dialog) override;
    void Queue(THandler handler) { Handlers.enqueue(std::move(handler)); }
    // Accepts the next dialog as it is.
    void QueueAccept() {
        Queue([](QDialog&) { return int(QDialog::Accepted); });
    }
    const QStringList& Shown() const { return ShownClasses; }
    bool Pending() const { return !Handlers.isEmpty(); }
    void Clear() {
        Handlers.clear();
        ShownClasses.clear();
    }

private:
    QQueue<THandler> Handlers;
    QStringList ShownClasses;
};

// The program-wide service; real modal dialogs unless replaced. No ownership
// is taken; nullptr restores the real dialogs.
IModalDialogs& ModalDialogs();
void SetModalDialogs(IModalDialogs* dialogs);

}  // namespace ovl
