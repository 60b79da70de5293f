// Message boxes behind a small interface, so that tests can read every text
// and script every answer without a modal loop.
#pragma once

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QWidget>

namespace ovl {

enum class TMsgKind { Information, Warning, Error, Confirmation };

enum class TMsgButton : unsigned {
    None = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    YesToAll = 1u << 7,
    NoToAll = 1u << 8,
    Help = 1u << 9,
};
Q_DECLARE_FLAGS(TMsgButtons, TMsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgButtons)

class IMessages {
public:
    virtual ~IMessages() = default;

    // Shows one box and returns the button pressed. Closing a box without a
    // button gives Cancel when offered, otherwise No, otherwise the first button.
    virtual TMsgButton Show(TMsgKind kind, const QString& text, TMsgButtons buttons) = 0;

    TMsgButton Info(const QString& text, TMsgButtons buttons = TMsgButton::Ok) {
        return Show(TMsgKind::Information, text, buttons);
    }
    TMsgButton Warning(const QString& text, TMsgButtons buttons = TMsgButton::Ok) {
        return Show(TMsgKind::Warning, text, buttons);
    }
    TMsgButton Error(const QString& text, TMsgButtons buttons = TMsgButton::Ok) {
        return Show(TMsgKind::Error, text, buttons);
    }
    TMsgButton Question(const QString& text, TMsgButtons buttons = TMsgButton::Yes | TMsgButton::No) {
        return Show(TMsgKind::Confirmation, text, buttons);
    }
};

// The answer a box gives when it is closed without pressing a button.
TMsgButton EscapeButton(TMsgButtons buttons);

// Real message boxes, titled "Ovalin", over the given parent (or the active window).
class TQtMessages : public IMessages {
public:
    explicit TQtMessages(QWidget* parent = nullptr) : Parent(parent) {}
    TMsgButton Show(TMsgKind kind, const QString& text, TMsgButtons buttons) override;

private:
    QPointer<QWidget> Parent;
};

// For tests: records every box and answers from a queue; when the queue is
// empty (or holds a button the box does not offer) it answers like Escape.
class TScriptedMessages : public IMessages {
public:
    struct TShown {
        TMsgKind Kind;
        QString Text;
        TMsgButtons Buttons;
    };

    TMsgButton Show(TMsgKind kind, const QString& text, TMsgButtons buttons) override;

    void QueueAnswer(TMsgButton button) { Answers.enqueue(button); }
    const QList<TShown>& Shown() const { return ShownBoxes; }
    QStringList Texts() const;
    void Clear() {
        ShownBoxes.clear();
        Answers.clear();
    }

private:
    QList<TShown> ShownBoxes;
    QQueue<TMsgButton> Answers;
};

// The program-wide message service; Qt boxes unless replaced. SetMessages
// does not take ownership; nullptr restores the Qt boxes.
IMessages& Messages();
void SetMessages(IMessages* messages);

}  // namespace ovl
