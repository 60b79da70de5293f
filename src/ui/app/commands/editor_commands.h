// The glyph editor's commands: the Mode, Contours and Points menus and the
// Drawing toolbar with its zoom field. They act on the active glyph editor
// and stay off while none is active. Opening an editor from an overview
// ends here too.
#pragma once

#include <QList>
#include <QPointer>

#include <functional>

#include "app/commands/command_group.h"

class QMimeData;

namespace ovl {

class IEditorHost;
class TContourList;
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

    // Glyph `glyphNumber` (from 1) of the overview's font is to be edited:
    // its editor comes to the front, or a new one opens (at most five per
    // font). Returns the editor, null when none opened.
    // An empty glyph asks first whether it becomes simple or composite; a
    // composite glyph opens the composite editor modally (null is returned).
    TGlyphEditForm* OpenGlyphEditor(TMDIChild* overview, int glyphNumber);
    bool CanEditGlyphs() const { return true; }
    static constexpr int kMaxEditorsPerFont = 5;
    void SetEditorHost(IEditorHost* host) { EditorHost = host; }

    // The frame's active child window is now `window` (null: none). The
    // editor that was active and the one that now is both leave whatever
    // tool they were in (the zoom tool, the New Contour tool) for plain
    // selecting, and the Drawing toolbar follows: SyncMainWindow.
    void ActiveWindowChanged(QMdiSubWindow* window);
    // The zoom tool's button comes up; with an active editor, the zoom
    // field and the shown-points buttons show its state.
    void SyncMainWindow();

    // Grid spacing of every editor; negative: hidden.
    int GridDistance = -50;

    // Contours > "&Import Image...": the dialog, the trace, the contours
    // added to the active editor as one level.
    void ContoursImportImageItemClick();
    // Paste of an image into an editor: traced with the paste settings;
    // false when the data holds no image.
    bool PasteBitmap(TGlyphEditForm* editor, const QMimeData* data);

private:
    void DrawingControl(TId id);
    void OpenCompositeEditor(TMDIChild* overview, int glyphNumber);
    TGlyphEditForm* ActiveEditor() const { return Target.Editor; }
    std::function<void(const TContourList&)> Deliverer(TGlyphEditForm* editor);
    IEditorHost* EditorHost = nullptr;
    TvrcExtendedSpinEdit* Zoom = nullptr;
    QAction* ZoomAction = nullptr;
    QPointer<QMdiSubWindow> LastWindow;
    QPointer<TGlyphEditForm> LastEditor;
};

}  // namespace ovl
