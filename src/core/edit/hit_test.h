// The glyph editor's hit tests on what its last repaint drew: points within
// 3 pixels, contours by their own even-odd area (the innermost of nested
// contours wins), the handles of the selection frame, the guide lines, and
// what a rubber band encloses. Pixels are those of the editing area, y
// downwards; pixel (x, y) is the unit square centred on (x, y), as for the
// glyph fill.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "edit/view.h"
#include "font/glyf.h"
#include "render/pixel_coordinates.h"

namespace ovl {

struct TPixelPos {
    int64_t X = 0;
    int64_t Y = 0;
    bool operator==(const TPixelPos&) const = default;
};

// The rounded pixel position of a font position.
TPixelPos PixelOf(const TEditorView& view, double x, double y);

// The highest-numbered point (from 1) whose rounded pixel position lies
// within 3 pixels in both directions, off-curve points included; 0 for none.
int PointAt(const TEditorView& view, const TGlyphSimpleData* outline, int64_t x, int64_t y);

// The contour (from 1) under the pixel: among the polygons whose own
// even-odd area holds it, in order, a later one replaces the candidate
// unless the candidate's area lies entirely inside it. 0 for none.
// `polygonContours` gives each polygon's contour (TPixelEngine::PolygonContours).
int ContourAt(const TPolygonSet& polygons, std::span<const int32_t> polygonContours, int64_t x, int64_t y);

// The handle (1 top-left, clockwise to 8 left middle) of the frame around
// `selection` (the unclamped box of the selected contours) under the pixel,
// all comparisons strict; 0 for none or when nothing is selected.
int HandleAt(const TPixelRect& selection, bool anySelected, int64_t x, int64_t y);

// The first guide (from 1, list order) whose rounded pixel row (column)
// lies within 2 pixels; 0 for none.
int HorizontalGuideAt(const TEditorView& view, std::span<const int> guides, int64_t y);
int VerticalGuideAt(const TEditorView& view, std::span<const int> guides, int64_t x);

// The rectangle spanned by two corners, in either order (left <= right,
// top <= bottom, both edges inside).
TPixelRect SpannedRect(TPixelPos a, TPixelPos b);
// Contours (ascending) all of whose polygons lie inside the rectangle;
// contours without a polygon never do.
std::vector<uint16_t> ContoursInRect(const TPolygonSet& polygons, std::span<const int32_t> polygonContours,
                                     const TPixelRect& rect);
// Points (ascending) whose rounded pixel position lies in the rectangle
// widened by 3 pixels on each side.
std::vector<uint16_t> PointsInRect(const TEditorView& view, const TGlyphSimpleData* outline, const TPixelRect& rect);
// The selection with every listed number toggled (both ascending): what a
// rubber band does, adding to a kept selection and removing from it.
std::vector<uint16_t> ToggleSelection(const std::vector<uint16_t>& selection, const std::vector<uint16_t>& toggled);

}  // namespace ovl
