// File and folder choosers behind a small interface, so that tests can
// script the chosen names. Every function returns an empty string (or list)
// when the user cancels.
#pragma once

#include <QList>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace ovl {

enum class TFileDialogKind { Open, OpenMany, Save, Folder };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    QString Title;
    QString Start;   // proposed folder or file name
    QString Filter;  // Qt form: "Font files (*.ttf)"
    // Save: the chooser itself asks before an existing file is chosen.
    bool ConfirmOverwrite = true;
};

class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    virtual QStringList Ask(const TFileDialogRequest& request) = 0;

    QString OpenFileName(const QString& title, const QString& start, const QString& filter);
    QStringList OpenFileNames(const QString& title, const QString& start, const QString& filter);
    // Asks before overwriting an existing file.
    QString SaveFileName(const QString& title, const QString& start, const QString& filter);
    QString ExistingFolder(const QString& title, const QString& start);
};

class TQtFileDialogs : public IFileDialogs {
public:
    explicit TQtFileDialogs(QWidget* parent = nullptr) : Parent(parent) {}
    QStringList Ask(const TFileDialogRequest& request) override;

private:
    QPointer<QWidget> Parent;
};

// For tests: records every request and answers from a queue (empty = cancel).
class TScriptedFileDialogs : public IFileDialogs {
public:
    QStringList Ask(const TFileDialogRequest& request) override;
    void QueueAnswer(const QStringList& names) { Answers.enqueue(names); }
    void QueueAnswer(const QString& name) { Answers.enqueue(name.isEmpty() ? QStringList() : QStringList{name}); }
    const QList<TFileDialogRequest>& Requests() const { return Asked; }

private:
    QList<TFileDialogRequest> Asked;
    QQueue<QStringList> Answers;
};

// The program-wide service; Qt dialogs unless replaced (no ownership taken).
IFileDialogs& FileDialogs();
void SetFileDialogs(IFileDialogs* dialogs);

}  // namespace ovl
