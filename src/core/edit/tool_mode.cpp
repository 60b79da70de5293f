/*
 * A state machine turns mouse presses, moves and releases in the editing area into selections,
 * previews, guide changes, view changes and edits. Press chooses a mode from what lies under the
 * pointer, guides before handles, contours or points; Move promotes a pressed mode to its drag
 * once the pointer leaves a 9 by 9 pixel square and fills Shown with the preview; Release turns
 * the final mode into its result and returns to Idle. Pressed, Dragged and DragRect tie a drag's
 * previews to its final edit. RulerState is 0 with no guide drag, 1 or 2 for a new vertical or
 * horizontal guide, 3 for a moving guide.
 */
#include "edit/tool_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ovl {

namespace {

// More than 4 pixels away in either direction; any nearer and a release is still a click.
bool FarEnough(TPixelPos a, int64_t x, int64_t y) { return std::llabs(x - a.X) > 4 || std::llabs(y - a.Y) > 4; }

bool InSquare(double v) { return std::isfinite(v) && v >= kEditMin && v <= kEditMax; }

// In HandleMode 1 the corners 1 and 5 size diagonally one way, 3 and 7 the other, 2 and 6
// vertically and 4 and 8 horizontally. In the other mode the corners show a cross, top and bottom
// a horizontal sizing cursor and the sides a vertical one.
TToolCursor HandleCursor(int handle, int handleMode) {
    if (handleMode == 1) {
        switch (handle) {
        case 2:
        case 6: return TToolCursor::SizeNS;
        case 3:
        case 7: return TToolCursor::SizeNESW;
        case 4:
        case 8: return TToolCursor::SizeWE;
        default: return TToolCursor::SizeNWSE;
        }
    }
    if (handle % 2 == 1)
        return TToolCursor::Cross;
    return handle == 2 || handle == 6 ? TToolCursor::SizeWE : TToolCursor::SizeNS;
}

void Toggle(std::vector<uint16_t>& selection, uint16_t n) {
    const auto at = std::lower_bound(selection.begin(), selection.end(), n);
    if (at != selection.end() && *at == n)
        selection.erase(at);
    else
        selection.insert(at, n);
}

bool Holds(const std::vector<uint16_t>& selection, int n) {
    return n > 0 && std::binary_search(selection.begin(), selection.end(), uint16_t(n));
}

}  // namespace

TToolMachine::TToolMachine(TOutlineEditor& outline) : Outline(outline) {}

// Clears what a drag leaves behind; Mode, HandleMode, Pressed and the New Contour points stay.
void TToolMachine::EndDrag() {
    Shown = {};
    Line = {};
    Status.clear();
    Handle = 0;
    RulerState = 0;
    GrabbedHorizontal = GrabbedVertical = 0;
    LeftDown = false;
}

void TToolMachine::SetToolMode(TToolMode mode) {
    if (mode == Mode)
        return;
    EndDrag();
    Mode = mode;
}

TToolResult TToolMachine::Cancel() {
    TToolResult out;
    out.Redraw = true;
    out.Cursor = TToolCursor::Default;
    EndDrag();
    Mode = TToolMode::Idle;
    return out;
}

// Starts a new guide from a ruler, 2 for horizontal and 1 for vertical; Move and Release handle
// this state before any other.
void TToolMachine::RulerPress(bool horizontal) {
    RulerState = horizontal ? 2 : 1;
    LeftDown = true;
    Line = {};
}

// --- Press -------------------------------------------------------------------

TToolResult TToolMachine::Press(const TToolScene& scene, TMouseButton button, bool shift, int64_t x, int64_t y) {
    TToolResult out;
    const TEditorView& view = *scene.View;
    // Each press moves the rubber end; a point is added only inside the editing square, on-curve
    // for the left button and off-curve for any other.
    if (Mode == TToolMode::NewContour) {
        NewEnd = {double(x), double(y)};
        out.Redraw = true;
        const TPointD f = view.ScreenToFont(double(x), double(y));
        if (InSquare(f.X) && InSquare(f.Y)) {
            NewPoints.push_back({button == TMouseButton::Left, f.X, f.Y});
            out.Redraw = true;
        }
        return out;
    }
    // Only the left button sets LeftDown, and Move drags only while it is set.
    Pressed = Dragged = {x, y};
    PressedOnContour = PressedWasSelected = false;
    if (button == TMouseButton::Left)
        LeftDown = true;

    // Guides take the press before anything else, horizontal before vertical. GrabPos pairs the
    // guide's pixel row or column with the font origin's other coordinate, and Move measures the
    // grab's threshold from it.
    if (const int g = HorizontalGuideAt(view, scene.HorizontalGuides, y)) {
        GrabbedHorizontal = g;
        GrabPos = {RoundEven(view.FontToScreen(0, 0).X),
                   RoundEven(view.FontToScreen(0, scene.HorizontalGuides[g - 1u]).Y)};
    } else if (const int v = VerticalGuideAt(view, scene.VerticalGuides, x)) {
        GrabbedVertical = v;
        GrabPos = {RoundEven(view.FontToScreen(scene.VerticalGuides[v - 1u], 0).X),
                   RoundEven(view.FontToScreen(0, 0).Y)};
    } else if (Mode == TToolMode::Idle) {
        const bool shiftLeft = shift && button == TMouseButton::Left;
        std::vector<uint16_t>& contours = Outline.SelectedContours;
        std::vector<uint16_t>& points = Outline.SelectedPoints;
        out.Redraw = true;
        if (scene.ContourMode) {
            // Handles count only when a contour is selected, and take the press before any
            // contour.
            if (const int h = HandleAt(scene.SelectionRect, !contours.empty(), x, y)) {
                out.Cursor = HandleCursor(h, HandleMode);
                Handle = h;
                Mode = TToolMode::HandlePressed;
            } else {
                const int c = ContourAt(scene.Polygons, scene.PolygonContours, x, y);
                // Shift with left toggles the contour under the pointer, or starts a rubber band
                // that keeps the selection.
                if (shiftLeft) {
                    if (c) {
                        HandleMode = 1;
                        Toggle(contours, uint16_t(c));
                    } else {
                        Mode = TToolMode::RubberPressed;
                    }
                } else if (c) {
                    // A press on a selected contour keeps the selection, so all selected contours
                    // drag together, and a release without a drag flips HandleMode. An unselected
                    // contour replaces the selection and resets the handles to stretching.
                    if (Holds(contours, c)) {
                        PressedWasSelected = true;
                    } else {
                        contours = {uint16_t(c)};
                        HandleMode = 1;
                    }
                    PressedOnContour = true;
                    Mode = TToolMode::ContourPressed;
                } else {
                    contours.clear();
                    Mode = TToolMode::RubberPressed;
                }
            }
        } else {
            const int p = PointAt(view, Outline.Outline(), x, y);
            if (shiftLeft) {
                if (p)
                    Toggle(points, uint16_t(p));
                else
                    Mode = TToolMode::RubberPressed;
            } else if (p) {
                // A press on a selected point keeps the whole selection for dragging.
                if (!Holds(points, p))
                    points = {uint16_t(p)};
                Mode = TToolMode::PointPressed;
            } else {
                points.clear();
                Mode = TToolMode::RubberPressed;
            }
        }
    }
    // The right button, after any selection change above, leaves every pressed mode for Idle and
    // asks for the context menu.
    if (button == TMouseButton::Right) {
        Mode = TToolMode::Idle;
        Handle = 0;
        LeftDown = false;
        out.OpenMenu = true;
    }
    return out;
}

// --- Move --------------------------------------------------------------------

TToolResult TToolMachine::Move(const TToolScene& scene, int64_t x, int64_t y) {
    TToolResult out;
    const TEditorView& view = *scene.View;
    if (Mode == TToolMode::NewContour) {
        // The rubber end follows the mouse.
        NewEnd = {double(x), double(y)};
        out.Redraw = true;
        return out;
    }
    if (RulerState == 1 || RulerState == 2) {
        // A new guide from a ruler, on whole font units.
        const TPointD f = view.ScreenToFont(double(x), double(y));
        // Mapping the rounded position back to pixels puts the line where the guide will land;
        // state 2 draws a horizontal line at row p.Y.
        const TPixelPos p = PixelOf(view, double(RoundEven(f.X)), double(RoundEven(f.Y)));
        Line = {true, RulerState == 2, RulerState == 2 ? p.Y : p.X};
        out.Redraw = true;
        return out;
    }
    // With no button down only the cursor changes; a guide under the pointer overrides a handle's
    // cursor because it is set later.
    if (!LeftDown) {
        if (scene.ContourMode)
            if (const int h = HandleAt(scene.SelectionRect, !Outline.SelectedContours.empty(), x, y))
                out.Cursor = HandleCursor(h, HandleMode);
        if (HorizontalGuideAt(view, scene.HorizontalGuides, y))
            out.Cursor = TToolCursor::SplitV;
        else if (VerticalGuideAt(view, scene.VerticalGuides, x))
            out.Cursor = TToolCursor::SplitH;
        return out;
    }
    if (GrabbedHorizontal || GrabbedVertical) {
        // The guide starts moving only once the pointer is more than 3 pixels from GrabPos in both
        // x and y; RulerState 3 then keeps it moving however near the pointer returns.
        if ((std::llabs(x - GrabPos.X) > 3 && std::llabs(y - GrabPos.Y) > 3) || RulerState == 3) {
            RulerState = 3;
            const TPointD f = view.ScreenToFont(double(x), double(y));
            const TPixelPos p = PixelOf(view, double(RoundEven(f.X)), double(RoundEven(f.Y)));
            Line = {true, GrabbedHorizontal != 0, GrabbedHorizontal ? p.Y : p.X};
            out.Redraw = true;
        }
        return out;
    }
    out.Cursor = Mode == TToolMode::ZoomArmed || Mode == TToolMode::ZoomRect || Mode == TToolMode::MovingContours ||
                         Mode == TToolMode::DraggingHandle || Mode == TToolMode::MovingPoints
                     ? TToolCursor::Cross
                     : TToolCursor::Unchanged;
    switch (Mode) {
    case TToolMode::ZoomArmed:
    case TToolMode::RubberPressed:
        // Below the threshold nothing shows; past it the mode becomes its drag and falls through
        // to draw the first rectangle.
        if (!FarEnough(Pressed, x, y))
            return out;
        Mode = Mode == TToolMode::ZoomArmed ? TToolMode::ZoomRect : TToolMode::RubberBand;
        [[fallthrough]];
    case TToolMode::ZoomRect:
    case TToolMode::RubberBand:
        Dragged = {x, y};
        Shown = {};
        Shown.Kind = Mode == TToolMode::ZoomRect ? TToolPreview::ZoomRect : TToolPreview::RubberBand;
        Shown.Rect = SpannedRect(Pressed, Dragged);
        out.Redraw = true;
        return out;
    case TToolMode::ContourPressed:
    case TToolMode::HandlePressed:
    case TToolMode::PointPressed:
        if (!FarEnough(Pressed, x, y))
            return out;
        // From the press to its drag.
        Mode = Mode == TToolMode::ContourPressed  ? TToolMode::MovingContours
               : Mode == TToolMode::HandlePressed ? TToolMode::DraggingHandle
                                                  : TToolMode::MovingPoints;
        // The frame as the press's repaint drew it; previews redrawn from a
        // moved copy must not move the drag's reference.
        DragRect = scene.SelectionRect;
        out.Cursor = TToolCursor::Cross;
        [[fallthrough]];
    case TToolMode::MovingContours:
    case TToolMode::DraggingHandle:
    case TToolMode::MovingPoints: DragTo(scene, {x, y}, out); return out;
    default: return out;
    }
}

void TToolMachine::DragTo(const TToolScene& scene, TPixelPos m, TToolResult& out) {
    const TEditorView& view = *scene.View;
    const TPixelRect& s = DragRect;
    out.Redraw = true;
    // The moved frame comes from TransformFromDrag with handle 0; Dx and Dy convert its pixel
    // offset to font units by 1000 / Zoom, so at Zoom 250 a shift of 5 pixels is 20 units. Dy
    // grows downwards, like the dy of MoveContours.
    if (Mode == TToolMode::MovingContours) {
        if (scene.Snap)
            m = SnapRectToGuides(view, scene.HorizontalGuides, scene.VerticalGuides, s, Pressed, m);
        Dragged = m;
        const TDragTransform t = TransformFromDrag(view, s, 0, Pressed, Dragged);
        Shown = {};
        Shown.Kind = TToolPreview::MoveBox;
        Shown.Rect = t.Rect;
        Shown.Points = Outline.PointsOfContours(Outline.SelectedContours);
        Shown.Dx = double(t.Rect.left - s.left) * 1000 / view.Zoom;
        Shown.Dy = double(t.Rect.top - s.top) * 1000 / view.Zoom;
    } else if (Mode == TToolMode::MovingPoints) {
        // Snapping points needs the outline; without one the pointer is used as it is.
        if (scene.Snap && Outline.Outline())
            m = SnapPointsToGuides(view, scene.HorizontalGuides, scene.VerticalGuides, *Outline.Outline(),
                                   Outline.SelectedPoints, Pressed, m);
        Dragged = m;
        Shown = {};
        Shown.Kind = TToolPreview::MovePoints;
        Shown.Points = Outline.SelectedPoints;
        Shown.Offset = {m.X - Pressed.X, m.Y - Pressed.Y};
        Shown.Dx = double(m.X - Pressed.X) * 1000 / view.Zoom;
        Shown.Dy = double(m.Y - Pressed.Y) * 1000 / view.Zoom;
    } else if (Mode == TToolMode::DraggingHandle) {
        HandleDrag(scene, m);
    }
}

void TToolMachine::HandleDrag(const TToolScene& scene, TPixelPos m) {
    const TEditorView& view = *scene.View;
    const TPixelRect& s = DragRect;
    Shown = {};
    if (HandleMode == 1) {
        if (scene.Snap)
            m = SnapScaleToGuides(view, scene.HorizontalGuides, scene.VerticalGuides, s, Handle, Pressed, m);
        Dragged = m;
        const TDragTransform t = TransformFromDrag(view, s, Handle, Pressed, Dragged);
        Status = ScaleStatus(t.Sx, t.Sy);
        Shown.Kind = TToolPreview::ScaleBox;
        Shown.Rect = t.Rect;
    } else if (Handle % 2 == 1) {
        Dragged = m;
        const TRotation r = RotationFromDrag(view, s, Pressed, Dragged);
        Status = RotationStatus(r.Shown);
        Shown.Kind = TToolPreview::RotateQuad;
        Shown.Quad = r.Quad;
    } else {
        Dragged = m;
        // Top and bottom handles take the horizontal shift, side handles the vertical one;
        // SkewStatus receives this pixel shift.
        const double shift = double(Handle == 2 || Handle == 6 ? m.X - Pressed.X : m.Y - Pressed.Y);
        Status = SkewStatus(shift);
        Shown.Kind = TToolPreview::SkewQuad;
        // Without a SkewFromDrag result the preview shows the unchanged frame corners from
        // DragRect.
        if (const auto k = SkewFromDrag(view, s, Handle, Pressed, Dragged))
            Shown.Quad = k->Quad;
        else
            Shown.Quad = {TPointD{double(s.left), double(s.top)}, TPointD{double(s.right), double(s.top)},
                          TPointD{double(s.right), double(s.bottom)}, TPointD{double(s.left), double(s.bottom)}};
    }
}

// --- Release -----------------------------------------------------------------

std::optional<TEditorView> TToolMachine::Zoomed(const TEditorView& view, double z, double mx, double my) const {
    // Always returns a view. The scroll target is the point's offset (mx + ScrollX - Width / 2)
    // scaled by z / Zoom: with mx = 500, ScrollX = 0, Width = 800 and z = 2 * Zoom, 100 becomes
    // 200.
    z = TEditorView::ClampZoom(z);
    TEditorView next = view;
    next.Zoom = z;
    next.ScrollTo(RoundEven((mx + double(view.ScrollX) - view.Width / 2.0) * z / view.Zoom),
                  RoundEven(z * (my + double(view.ScrollY) - view.Height / 2.0) / view.Zoom));
    return next;
}

TToolResult TToolMachine::ReleaseGuide(const TToolScene& scene, int64_t x, int64_t y) {
    // A new guide is added only when released inside the area, edges included, and while fewer
    // than kMaxGuides exist; its value is the rounded font coordinate. A moved guide released
    // outside is removed, otherwise moved there.
    TToolResult out;
    const TEditorView& view = *scene.View;
    const TPointD f = view.ScreenToFont(double(x), double(y));
    out.Redraw = true;
    if (RulerState == 1 || RulerState == 2) {
        const bool horizontal = RulerState == 2;
        const bool inside = horizontal ? y >= 0 && y <= view.Height : x >= 0 && x <= view.Width;
        const size_t count = horizontal ? scene.HorizontalGuides.size() : scene.VerticalGuides.size();
        if (inside && count < size_t(kMaxGuides))
            out.Guide = {TGuideChange::Add, horizontal, 0, int(RoundEven(horizontal ? f.Y : f.X))};
    } else if (RulerState == 3) {
        if (GrabbedVertical)
            out.Guide = x < 0 || x > view.Width
                            ? TGuideChange{TGuideChange::Remove, false, GrabbedVertical, 0}
                            : TGuideChange{TGuideChange::Move, false, GrabbedVertical, int(RoundEven(f.X))};
        else
            out.Guide = y < 0 || y > view.Height
                            ? TGuideChange{TGuideChange::Remove, true, GrabbedHorizontal, 0}
                            : TGuideChange{TGuideChange::Move, true, GrabbedHorizontal, int(RoundEven(f.Y))};
    }
    EndDrag();
    return out;
}

TToolResult TToolMachine::Release(const TToolScene& scene, TMouseButton button, int64_t x, int64_t y) {
    Status.clear();
    // New Contour points are added on press, and only the left button ends a drag, so both give an
    // empty result.
    if (Mode == TToolMode::NewContour || button != TMouseButton::Left)
        return {};
    if (RulerState != 0)
        return ReleaseGuide(scene, x, y);
    TToolResult out;
    const bool grabbed = GrabbedHorizontal || GrabbedVertical;
    GrabbedHorizontal = GrabbedVertical = 0;
    LeftDown = false;
    // A guide grabbed but never moved ends here with nothing changed; a moved one has RulerState 3
    // and went to ReleaseGuide.
    if (grabbed)
        return out;
    const TEditorView& view = *scene.View;
    const TToolMode mode = Mode;
    const TPixelPos released{x, y};
    out.Redraw = true;
    switch (mode) {
    case TToolMode::ZoomArmed:
        out.NewView = Zoomed(view, view.Zoom * 2, (Pressed.X + x) / 2.0, (Pressed.Y + y) / 2.0);
        break;
    case TToolMode::ZoomRect: {
        const double ax = double(std::llabs(x - Pressed.X)), ay = double(std::llabs(y - Pressed.Y));
        double z = view.Zoom * 2;
        // The side that fills more of the window sets the zoom: at 800 by 600 and Zoom 100, a 200
        // by 300 rectangle gives 0.25 < 0.5, so z = 100 * 600 / 300 = 200. A rectangle of 4 pixels
        // or less on a side just doubles the zoom.
        if (ax > 4 && ay > 4)
            z = ax / view.Width < ay / view.Height ? view.Zoom * view.Height / ay : view.Zoom * view.Width / ax;
        out.NewView = Zoomed(view, z, (Pressed.X + x) / 2.0, (Pressed.Y + y) / 2.0);
        break;
    }
    case TToolMode::RubberBand: {
        const TPixelRect rect = SpannedRect(Pressed, released);
        if (scene.ContourMode) {
            HandleMode = 1;
            Outline.SelectedContours =
                ToggleSelection(Outline.SelectedContours, ContoursInRect(scene.Polygons, scene.PolygonContours, rect));
        } else {
            Outline.SelectedPoints =
                ToggleSelection(Outline.SelectedPoints, PointsInRect(view, Outline.Outline(), rect));
        }
        break;
    }
    case TToolMode::ContourPressed:
        // A click without a drag on an already selected contour switches between stretch handles
        // and rotate or skew handles.
        if (PressedOnContour && PressedWasSelected)
            HandleMode = HandleMode == 1 ? 2 : 1;
        break;
    case TToolMode::MovingContours:
    case TToolMode::DraggingHandle:
    case TToolMode::MovingPoints: out.Edit = ApplyRelease(scene); break;
    default: break;
    }
    if (mode == TToolMode::MovingContours || mode == TToolMode::HandlePressed || mode == TToolMode::DraggingHandle ||
        mode == TToolMode::PointPressed || mode == TToolMode::MovingPoints)
        out.Cursor = TToolCursor::Default;
    const int keep = HandleMode;
    EndDrag();
    HandleMode = keep;
    Mode = TToolMode::Idle;
    return out;
}

TEditResult TToolMachine::ApplyRelease(const TToolScene& scene) {
    const TEditorView& view = *scene.View;
    const TPixelRect& s = DragRect;
    TvrcUndoRedoRepeat& history = Outline.UndoHistory();
    const std::vector<uint16_t> contours = Outline.SelectedContours;
    // The final transform uses the same DragRect, Pressed and Dragged as the last preview, so the
    // edit matches what was shown; each edit runs inside its own TUndoUpdateScope level.
    if (Mode == TToolMode::MovingContours) {
        const TDragTransform t = TransformFromDrag(view, s, 0, Pressed, Dragged);
        TUndoUpdateScope level(history, "Move contours");
        return Outline.MoveContours(double(t.Rect.left - s.left) * 1000 / view.Zoom,
                                    double(t.Rect.top - s.top) * 1000 / view.Zoom, contours);
    }
    if (Mode == TToolMode::MovingPoints) {
        TUndoUpdateScope level(history, "Move points");
        return Outline.MovePoints(double(Dragged.X - Pressed.X) * 1000 / view.Zoom,
                                  double(Dragged.Y - Pressed.Y) * 1000 / view.Zoom, Outline.SelectedPoints);
    }
    if (HandleMode == 1) {
        const TDragTransform t = TransformFromDrag(view, s, Handle, Pressed, Dragged);
        TUndoUpdateScope level(history, "Stretch contours");
        return Outline.ScaleContours(t.Sx, t.Sy, t.Fixed.X, t.Fixed.Y, contours);
    }
    if (Handle % 2 == 1) {
        const TRotation r = RotationFromDrag(view, s, Pressed, Dragged);
        TUndoUpdateScope level(history, "Rotate contours");
        return Outline.RotateContours(r.Angle, r.Centre.X, r.Centre.Y, contours);
    }
    // A box without height or width cannot be skewed by its edges.
    const std::optional<TSkew> k = SkewFromDrag(view, s, Handle, Pressed, Dragged);
    if (!k)
        return {};
    TUndoUpdateScope level(history, "Skew contours");
    return Outline.SkewContours(k->H, k->V, k->Centre.X, k->Centre.Y, contours);
}

// --- Keys and the New Contour tool ---------------------------------------------

TEditResult TToolMachine::Nudge(bool contourMode, double right, double up) {
    // Right and up are font units; up is negated for the downward dy, so up = 1 gives dy = -1 and
    // raises the points by 1. An empty selection returns Nothing and opens no level.
    TvrcUndoRedoRepeat& history = Outline.UndoHistory();
    if (contourMode) {
        if (Outline.SelectedContours.empty())
            return {};
        TUndoUpdateScope level(history, "Move contours");
        return Outline.MoveContours(right, -up, Outline.SelectedContours);
    }
    if (Outline.SelectedPoints.empty())
        return {};
    TUndoUpdateScope level(history, "Move points");
    return Outline.MovePoints(right, -up, Outline.SelectedPoints);
}

void TToolMachine::StartNewContour() {
    SetToolMode(TToolMode::NewContour);
    NewPoints.clear();
    // The rubber end starts far off at (-1000, -1000) until a move or press sets it.
    NewEnd = {-1000, -1000};
    Outline.SelectedContours.clear();
}

void TToolMachine::NewContourBack() {
    if (!NewPoints.empty())
        NewPoints.pop_back();
}

TEditResult TToolMachine::NewContourApply(TContourEditor& contours) {
    // The tool returns to Idle with stretch handles and no points, whatever NewContour reports.
    const TEditResult r = contours.NewContour(NewPoints);
    HandleMode = 1;
    SetToolMode(TToolMode::Idle);
    NewPoints.clear();
    return r;
}

bool TToolMachine::NewContourEndToStart(const TEditorView& view) {
    // Puts the rubber end on the first point's pixel; true only when that moves it, false outside
    // the tool or without points.
    if (Mode != TToolMode::NewContour || NewPoints.empty())
        return false;
    const TPixelPos first = PixelOf(view, NewPoints.front().x, NewPoints.front().y);
    const TPointD end{double(first.X), double(first.Y)};
    if (end.X == NewEnd.X && end.Y == NewEnd.Y)
        return false;
    NewEnd = end;
    return true;
}

std::vector<TPointD> TToolMachine::NewContourPath(const TEditorView& view, TPointD end) const {
    // Builds a screen polyline starting at the first point: on-curve points join by straight
    // lines, an off-curve point followed by an on-curve one makes a quadratic curve, and between
    // two off-curve points an on-curve point at their midpoint is implied, as in TrueType
    // outlines. The end point is appended as on-curve.
    std::vector<TPointD> path;
    if (NewPoints.empty())
        return path;
    struct TP {
        TPointD At;
        bool On;
    };
    std::vector<TP> list;
    for (const TGlyphPoint& p : NewPoints)
        list.push_back({view.FontToScreen(p.x, p.y), p.onCurve});
    list.push_back({end, true});
    TPointD start = list[0].At;
    path.push_back(start);
    auto curve = [&](TPointD c, TPointD e) {
        // (mx, my) is how far the curve's middle, at t = 0.5, lies from the control point; pieces
        // grows by 4 per pixel of it plus 1, between 2 and 1000. Example: a distance of 2.5 gives
        // RoundEven(10) + 1 = 11 pieces.
        const double mx = 0.25 * start.X + 0.5 * c.X + 0.25 * e.X - c.X;
        const double my = 0.25 * start.Y + 0.5 * c.Y + 0.25 * e.Y - c.Y;
        const int64_t pieces = std::min<int64_t>(1000, std::max<int64_t>(1, RoundEven(4 * std::hypot(mx, my))) + 1);
        for (int64_t k = 1; k <= pieces; ++k) {
            const double t = double(k) / double(pieces), u = 1 - t;
            path.push_back(
                {u * u * start.X + 2 * u * t * c.X + t * t * e.X, u * u * start.Y + 2 * u * t * c.Y + t * t * e.Y});
        }
        start = e;
    };
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].On) {
            path.push_back(list[i].At);
            start = list[i].At;
            continue;
        }
        const TP& next = list[i + 1];  // the rubber end closes the list, so a next point exists
        if (next.On) {
            curve(list[i].At, next.At);
            ++i;
        } else {
            // i is not advanced: the next off-curve point starts its own curve from this midpoint.
            curve(list[i].At, {(list[i].At.X + next.At.X) / 2, (list[i].At.Y + next.At.Y) / 2});
        }
    }
    return path;
}

}  // namespace ovl
