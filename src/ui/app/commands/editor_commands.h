// The glyph editor's commands: the Mode, Contours and Points menus and the
// Drawing toolbar with its zoom field. They act on the active glyph editor
// and stay off while none is active. Opening an editor from an overview
// ends here too.
#pragma once

#include <QList>

#include "app/commands/command_group.h"

namespace ovl {

class TvrcExtendedSpinEdit;

class TEditorCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId {
        ModeContour,
        ModePoint,
        ContoursNew,
        ContoursChangeDirection,
        ContoursImportImage,
        PointsAdd,
        PointsDelete,
        PointsOnCurve,
        PointsOffCurve,
        // The Drawing toolbar.
        ZoomIn,
        ZoomOut,
        Center,
        ShowGrid,
        SnapToGrid,
        ShowBearings,
        ToolContour,
        ToolPoint,
        ShowAllPoints,
        ShowOnPoints,
        Count
    };

    TEditorCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    void UpdateState() override;

    // The zoom field of the Drawing toolbar (made by the frame's toolbar,
    // which owns it).
    TvrcExtendedSpinEdit* CreateZoomField(QWidget* parent);
    TvrcExtendedSpinEdit* ZoomField() const { return Zoom; }
    // The toolbar's action holding the zoom field, enabled with the others.
    void SetZoomFieldAction(QAction* action) { ZoomAction = action; }

    // Glyph `glyphNumber` (from 1) of the overview's font is to be edited.
    void OpenGlyphEditor(TMDIChild* overview, int glyphNumber);
    bool CanEditGlyphs() const { return false; }

private:
    TvrcExtendedSpinEdit* Zoom = nullptr;
    QAction* ZoomAction = nullptr;
};

}  // namespace ovl
