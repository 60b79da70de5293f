/*
 * Runs dialogs through a replaceable IModalDialogs service: ModalDialogs() returns the one
 * SetModalDialogs installed, else a static TQtModalDialogs.
 */
#include "platform/modal.h"

namespace ovl {

namespace {
IModalDialogs* g_modal = nullptr;
}

int TScriptedModalDialogs::Exec(QDialog& dialog) {
    // Recorded before the queue is checked, so cancelled dialogs also appear in Shown().
    ShownClasses.append(QString::fromLatin1(dialog.metaObject()->className()));
    if (Handlers.isEmpty())
        return QDialog::Rejected;
    const THandler handler = Handlers.dequeue();
    return handler(dialog);
}

IModalDialogs& ModalDialogs() {
    static TQtModalDialogs qtDialogs;
    return g_modal ? *g_modal : qtDialogs;
}

void SetModalDialogs(IModalDialogs* dialogs) { g_modal = dialogs; }

}  // namespace ovl
