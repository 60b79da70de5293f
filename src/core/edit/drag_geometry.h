// What the glyph editor's drags compute: the box and factors of a handle
// drag, rotation and skew from a drag, the status texts, and snapping to
// the guide lines. Pixels of the editing area, y downwards; font units
// through the view.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "edit/hit_test.h"
#include "edit/view.h"
#include "font/glyf.h"
#include "render/pixel_coordinates.h"

namespace ovl {

// How far (pixels) an edge or point is drawn onto a guide line.
inline constexpr int kSnapDistance = 10;

struct TDragTransform {
    TPixelRect Rect;  // the new box, corners on whole font units
    double Sx = 1, Sy = 1;
    TPointD Fixed;  // the fixed point in font units (edge handles: one coordinate used)
};

// The transform of dragging handle 0 (moving) to 8 of the box `selection`
// from `press` to `drag`: factors below 0.01 in magnitude become 0.01 with
// their sign (0 counts as positive), corner handles take the smaller
// magnitude for both factors (each keeping its sign), and the new box's
// corners land on whole font units.
TDragTransform TransformFromDrag(const TEditorView& view, const TPixelRect& selection, int handle, TPixelPos press,
                                 TPixelPos drag);

// Direction of p seen from c, radians: 0 when they coincide; arctan(dx / dy),
// plus pi when dy < 0; pi/2 or 3pi/2 on the horizontal.
double DirectionAngle(double cx, double cy, double px, double py);

// A rotation drag about the selection's centre.
struct TRotation {
    double Angle = 0;             // for RotateContours: positive turns clockwise
    TPointD Centre;               // font units, not rounded
    double Shown = 0;             // the turn as shown, radians in (-pi, pi]
    std::array<TPointD, 4> Quad;  // the box's corners turned, pixels (preview)
};
TRotation RotationFromDrag(const TEditorView& view, const TPixelRect& selection, TPixelPos press, TPixelPos drag);

// A skew drag on an edge handle (2, 4, 6, 8). Nothing for another handle
// or when the box has no height (2, 6) or no width (4, 8).
struct TSkew {
    double H = 0, V = 0;
    TPointD Centre;               // font units; only the coordinate across the fixed edge matters
    std::array<TPointD, 4> Quad;  // the box with the dragged edge shifted, pixels (preview)
    double Shift = 0;             // pixels the edge moved
};
std::optional<TSkew> SkewFromDrag(const TEditorView& view, const TPixelRect& selection, int handle, TPixelPos press,
                                  TPixelPos drag);

// "Scale: (80.0 , 80.0)", "rotating: -90.0 degrees", "stretch: 12.0".
std::string ScaleStatus(double sx, double sy);
std::string RotationStatus(double shown);
std::string SkewStatus(double shift);

// Snapping, each returning the adjusted mouse position. The guides are font
// units in list order; the first guide with a candidate within
// kSnapDistance decides, the nearest candidate of it wins; horizontal
// guides move the mouse's y, vertical ones its x.
// Moving contours: the box's edges, the box being `selection` moved by mouse - press.
TPixelPos SnapRectToGuides(const TEditorView& view, std::span<const int> horizontal, std::span<const int> vertical,
                           const TPixelRect& selection, TPixelPos press, TPixelPos mouse);
// Moving points: the listed points moved by the mouse offset in font units,
// on a copy (the outline is not touched).
TPixelPos SnapPointsToGuides(const TEditorView& view, std::span<const int> horizontal, std::span<const int> vertical,
                             const TGlyphSimpleData& outline, std::span<const uint16_t> points, TPixelPos press,
                             TPixelPos mouse);
// Scale handles: the edges the handle moves; at a corner, when only one
// axis snapped, the other follows so that the scaling stays uniform.
TPixelPos SnapScaleToGuides(const TEditorView& view, std::span<const int> horizontal, std::span<const int> vertical,
                            const TPixelRect& selection, int handle, TPixelPos press, TPixelPos mouse);

// The outline's points with the listed ones moved by (dx, dy) font units
// (dy downwards): what a drag preview draws, the document untouched.
void MovedCopy(const TGlyphSimpleData& outline, std::span<const uint16_t> points, double dx, double dy,
               std::vector<TGlyphPoint>& out);

}  // namespace ovl
