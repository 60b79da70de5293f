// The "&Help" buttons of the dialogs and the Help menu's pages.
#pragma once

#include <QString>

class QDialogButtonBox;

namespace ovl {

// Shows the help page of `topic` (the dialog's or command's name).
void ShowHelp(const QString& topic);
// Connects a dialog's Help button to the help page of `topic`.
void ConnectHelpButton(QDialogButtonBox* buttons, const QString& topic);

}  // namespace ovl
