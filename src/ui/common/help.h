// The "&Help" buttons of the dialogs and the Help menu's pages.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QDialogButtonBox;

namespace ovl {

// Shows the help page of `topic` (the dialog's or command's name; an
// unknown or empty topic shows the contents). Works while a modal dialog is
// open: the help window stays usable beside it.
void ShowHelp(const QString& topic);
// Connects a dialog's Help button to the help page of `topic`.
void ConnectHelpButton(QDialogButtonBox* buttons, const QString& topic);
// The OK, Cancel and "&Help" buttons of a dialog: OK accepts it (through its
// own accept()), Cancel rejects it, Help shows the page of `topic`.
QDialogButtonBox* OkCancelHelpButtons(QDialog* dialog, const QString& topic);

// The help window lives with the frame; it installs itself here so that
// dialogs reach it without knowing the frame. Returns the viewer it
// replaces, which the frame puts back when it goes. Without a viewer
// ShowHelp says that there is no help.
using THelpViewer = std::function<void(const QString& topic)>;
THelpViewer SetHelpViewer(THelpViewer viewer);

}  // namespace ovl
