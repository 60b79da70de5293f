// What the mouse does in the glyph editor, without widgets: the ToolMode
// machine. The window hands it presses, moves and releases (with what its
// last repaint drew) and gets back what to show (previews, cursors, status
// text, a context menu, a new view) and the outcome of the operation a
// release applied. Previews never touch the document: a drag changes the
// glyph only at its release, as one history level, or not at all (a result
// outside the editing square is refused with the outline editor's message).
//
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "edit/contour_ops.h"
#include "edit/drag_geometry.h"
#include "edit/hit_test.h"
#include "edit/outline_ops.h"
#include "edit/view.h"
#include "render/pixel_coordinates.h"

namespace ovl {

// What the mouse is doing in the glyph editor.
enum class TToolMode : uint8_t {
    Idle,            // nothing: a press selects
    ZoomArmed,       // the zoom tool: a click zooms in, a drag spans a rectangle
    ZoomRect,        // spanning a zoom rectangle
    RubberBand,      // spanning a selection rectangle
    RubberPressed,   // pressed where a rubber band may start
    ContourPressed,  // pressed on a contour
    MovingContours,  // moving the selected contours
    HandlePressed,   // pressed on a handle of the selection's frame
    DraggingHandle,  // scaling, rotating or skewing by a handle
    PointPressed,    // pressed on a point
    MovingPoints,    // moving the selected points
    NewContour,      // the New Contour tool: presses add points
};

enum class TMouseButton { Left, Right, Other };

enum class TToolCursor { Unchanged, Default, Cross, SizeNS, SizeWE, SizeNESW, SizeNWSE, SplitV, SplitH };

// What the window's last repaint saw, handed in with every event.
struct TToolScene {
    const TEditorView* View = nullptr;
    TPolygonSet Polygons;                                        // of the pixel glyph
    std::span<const int32_t> PolygonContours;                    // TPixelEngine::PolygonContours
    TPixelRect SelectionRect{123456, 123456, -123456, -123456};  // unclamped
    std::span<const int> HorizontalGuides;                       // font y, list order
    std::span<const int> VerticalGuides;                         // font x
    bool ContourMode = true;
    bool Snap = true;  // "Snap to gridlines"
};

// What to draw over the glyph now (the window keeps no figure of its own).
struct TToolPreview {
    enum TKind { None, RubberBand, ZoomRect, MoveBox, ScaleBox, RotateQuad, SkewQuad, MovePoints };
    TKind Kind = None;
    TPixelRect Rect;                // RubberBand, ZoomRect (press to drag), MoveBox, ScaleBox
    std::array<TPointD, 4> Quad{};  // RotateQuad, SkewQuad (pixels, clockwise from top-left)
    // MoveBox and MovePoints: the points to draw moved by (Dx, Dy) font
    // units, dy downwards, for "Redraw while moving" (MovedCopy), and for
    // MovePoints the markers' shift in pixels.
    std::vector<uint16_t> Points;
    double Dx = 0, Dy = 0;
    TPixelPos Offset;
};

// A guide line being dragged, at its snapped pixel position.
struct TGuideLine {
    bool Shown = false;
    bool Horizontal = false;  // a row at Pos, else a column
    int64_t Pos = 0;
};

// A change of the shared guide lists for the window to make.
struct TGuideChange {
    enum TKind { None, Add, Move, Remove };
    TKind Kind = None;
    bool Horizontal = false;
    int Index = 0;  // from 1 (Move, Remove)
    int Value = 0;  // font units (Add, Move)
};

struct TToolResult {
    bool Redraw = false;                 // selection, handles or preview changed
    TEditResult Edit;                    // what a release applied (Refused: show Edit.Message)
    bool OpenMenu = false;               // right press: the mode's context menu at the mouse
    std::optional<TEditorView> NewView;  // the zoom tool's new zoom and scroll
    TGuideChange Guide;
    TToolCursor Cursor = TToolCursor::Unchanged;
};

class TToolMachine {
public:
    static constexpr int kMaxGuides = 100;

    explicit TToolMachine(TOutlineEditor& outline);

    TToolMode ToolMode() const { return Mode; }
    // Enters a mode with nothing more (the window hides the New Contour
    // window and sets cursors); any drag, preview and status text end.
    void SetToolMode(TToolMode mode);
    // 1 scale handles, 2 rotate and skew handles.
    int HandleMode = 1;

    TToolResult Press(const TToolScene& scene, TMouseButton button, bool shift, int64_t x, int64_t y);
    TToolResult Move(const TToolScene& scene, int64_t x, int64_t y);
    TToolResult Release(const TToolScene& scene, TMouseButton button, int64_t x, int64_t y);
    // Escape: a drag of any kind (and the New Contour tool) ends; nothing changes.
    TToolResult Cancel();

    // A left press on a ruler starts a new guide: from the top ruler a
    // horizontal one, from the left ruler a vertical one. Moves and the
    // release then come with positions translated into the editing area.
    void RulerPress(bool horizontal);

    // Arrow keys: the selected contours (contour mode) or points by whole
    // units, up positive, as "Move contours" / "Move points".
    TEditResult Nudge(bool contourMode, double right, double up);

    // The New Contour tool (TToolMode::NewContour): presses add points, left on the
    // curve, other buttons off it, at the font position of the mouse, never
    // outside the editing square.
    void StartNewContour();
    void NewContourBack();
    // "New contour" with more than two points; the tool ends either way.
    TEditResult NewContourApply(TContourEditor& contours);
    const std::vector<TGlyphPoint>& NewContourPoints() const { return NewPoints; }
    // The preview's rubber end (pixels): where the mouse last pressed or
    // moved over the editing area, or, while the mouse is over the tool
    // window's buttons, the first point, so that the preview closes.
    TPointD NewContourEnd() const { return NewEnd; }
    // The mouse went over the tool window's buttons; false without a first
    // point (the end stays) or when the end is there already.
    bool NewContourEndToStart(const TEditorView& view);
    // The open outline from the first point through all points to `end`
    // (pixels), curves as polylines of max(1, round(4 |M - C|)) + 1 pieces,
    // at most 1000.
    std::vector<TPointD> NewContourPath(const TEditorView& view, TPointD end) const;
    std::vector<TPointD> NewContourPath(const TEditorView& view) const { return NewContourPath(view, NewEnd); }

    const TToolPreview& Preview() const { return Shown; }
    const TGuideLine& GuideLine() const { return Line; }
    // The status panel's text during drags ("Scale: (...)", "rotating: ...").
    const std::string& StatusText() const { return Status; }
    TPixelPos PressPos() const { return Pressed; }
    TPixelPos DragPos() const { return Dragged; }
    int DraggedHandle() const { return Handle; }

private:
    void DragTo(const TToolScene& scene, TPixelPos mouse, TToolResult& out);
    void HandleDrag(const TToolScene& scene, TPixelPos mouse);
    TToolResult ReleaseGuide(const TToolScene& scene, int64_t x, int64_t y);
    TEditResult ApplyRelease(const TToolScene& scene);
    std::optional<TEditorView> Zoomed(const TEditorView& view, double z, double mx, double my) const;
    void EndDrag();

    TOutlineEditor& Outline;
    TToolMode Mode = TToolMode::Idle;
    bool LeftDown = false;
    bool PressedOnContour = false;
    bool PressedWasSelected = false;
    int Handle = 0;
    TPixelPos Pressed, Dragged;
    TPixelRect DragRect;  // the selection's box when the drag began
    int RulerState = 0;   // 1 new vertical guide, 2 new horizontal guide, 3 moving one
    int GrabbedHorizontal = 0, GrabbedVertical = 0;
    TPixelPos GrabPos{-1000, -1000};
    TToolPreview Shown;
    TGuideLine Line;
    std::string Status;
    std::vector<TGlyphPoint> NewPoints;
    TPointD NewEnd{-1000, -1000};
};

}  // namespace ovl
