// The "New Contour" tool window: "Apply", "Back" and "Cancel" of the
// editor's New Contour tool, shown (without taking the focus) while the
// active editor's tool is on and hidden as soon as it ends.
#pragma once

#include <functional>

class QDockWidget;

namespace ovl {

class TGlyphEditForm;

// Fills the dock with its three buttons; they act on `activeEditor()`.
void BuildNewContourDock(QDockWidget* dock, std::function<TGlyphEditForm*()> activeEditor);
// Shows or hides the dock by the active editor's tool mode.
void SyncNewContourDock(QDockWidget* dock, TGlyphEditForm* activeEditor);

}  // namespace ovl
