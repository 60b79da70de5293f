// The View menu (toolbars, grid options, refresh) and Edit > Options: what
// the windows show and the settings behind it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "app/commands/command_group.h"

namespace ovl {

class TEditorCommands;

class TViewCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId {
        ToolbarMenu,
        ToolbarDrawing,
        ToolbarSamples,
        ToolbarTransformation,
        Statusbar,
        GridOptions,
        Refresh,
        Options,
        GoToGlyph,
        Count
    };

    TViewCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    void UpdateState() override;

    // The bars the View > Toolbars items show and hide, in the order of
    // ToolbarMenu .. Statusbar.
    void SetBars(QWidget* menu, QWidget* drawing, QWidget* samples, QWidget* transformation, QWidget* statusBar);
    // Check marks from what is visible (before the menu shows).
    void SyncBarChecks();

    // Repaints every child window with the current settings (F5).
    void ViewUpdateWindowsItemClick();
    void EditOptionsItemClick();
    // Edit > Go to Glyph: the glyph found by name, character or number is
    // selected in the current overview.
    void EditGoToGlyphItemClick();
    // The editors' grid, kept by their controller.
    void SetGridOwner(TEditorCommands* editorCommands) { Grid = editorCommands; }
    void ViewGridOptionsItemClick();
    // Limits of the settings on every open history.
    void UpdateAllUndoObjects();

signals:
    // Refresh has repainted the child windows; the samples strip reloads.
    void Refreshed();

private:
    QPointer<QWidget> Bars[Statusbar + 1];
    TEditorCommands* Grid = nullptr;
};

}  // namespace ovl
