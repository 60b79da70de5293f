/*
 * Sends every request except Save to Qt's usual dialogs; Save shows Qt's save dialog with
 * overwrite confirmation switched off and returns no name or one.
 */
#include "app/file_dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace ovl {

QStringList TOvlFileDialogs::Ask(const TFileDialogRequest& r) {
    if (r.Kind != TFileDialogKind::Save)
        return TQtFileDialogs::Ask(r);
    const QString name = QFileDialog::getSaveFileName(QApplication::activeWindow(), r.Title, r.Start, r.Filter, nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    return name.isEmpty() ? QStringList() : QStringList{name};
}

}  // namespace ovl
