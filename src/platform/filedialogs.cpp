/*
 * Sends every file-dialog request through one virtual Ask. The convenience methods build a
 * TFileDialogRequest, and the single-answer ones reduce the reply to its first name or an empty
 * string. TQtFileDialogs answers with Qt's static dialogs, and TScriptedFileDialogs answers from a
 * queue. FileDialogs returns whichever one SetFileDialogs installed, or a built-in Qt instance.
 */
#include "platform/filedialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace ovl {

namespace {
IFileDialogs* g_dialogs = nullptr;

QString First(const QStringList& names) { return names.isEmpty() ? QString() : names.first(); }
}  // namespace

QString IFileDialogs::OpenFileName(const QString& title, const QString& start, const QString& filter) {
    return First(Ask({TFileDialogKind::Open, title, start, filter}));
}

QStringList IFileDialogs::OpenFileNames(const QString& title, const QString& start, const QString& filter) {
    return Ask({TFileDialogKind::OpenMany, title, start, filter});
}

QString IFileDialogs::SaveFileName(const QString& title, const QString& start, const QString& filter) {
    return First(Ask({TFileDialogKind::Save, title, start, filter}));
}

QString IFileDialogs::ExistingFolder(const QString& title, const QString& start) {
    return First(Ask({TFileDialogKind::Folder, title, start, QString()}));
}

QStringList TQtFileDialogs::Ask(const TFileDialogRequest& r) {
    // A QPointer reads as null once its widget is destroyed, so a dialog that outlives its parent
    // falls back to the active window.
    QWidget* parent = Parent ? Parent.data() : QApplication::activeWindow();
    switch (r.Kind) {
    case TFileDialogKind::Open: {
        const QString name = QFileDialog::getOpenFileName(parent, r.Title, r.Start, r.Filter);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    case TFileDialogKind::OpenMany: return QFileDialog::getOpenFileNames(parent, r.Title, r.Start, r.Filter);
    case TFileDialogKind::Save: {
        const QString name = QFileDialog::getSaveFileName(
            parent, r.Title, r.Start, r.Filter, nullptr,
            r.ConfirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    case TFileDialogKind::Folder: {
        const QString name = QFileDialog::getExistingDirectory(parent, r.Title, r.Start);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    }
    return {};
}

QStringList TScriptedFileDialogs::Ask(const TFileDialogRequest& request) {
    Asked.append(request);
    // The request is recorded even when the queue is empty, and an empty queue answers as a
    // cancel.
    return Answers.isEmpty() ? QStringList() : Answers.dequeue();
}

IFileDialogs& FileDialogs() {
    static TQtFileDialogs qtDialogs;
    // The Qt instance is built on the first call. The installed pointer is not owned, and
    // SetFileDialogs(nullptr) goes back to Qt dialogs.
    return g_dialogs != nullptr ? *g_dialogs : qtDialogs;
}

void SetFileDialogs(IFileDialogs* dialogs) { g_dialogs = dialogs; }

}  // namespace ovl
