// The program's own polygon filler: all polygons of a glyph together by the
// nonzero winding rule, then their outlines with a one-pixel pen, no
// antialiasing, into a plain pixel buffer.
//
// The pixel rule, the same for the fill, the pen and every hit test:
// pixel (x, y) is the unit square centred on the integer point (x, y), so the
// rasteriser's integer vertices are pixel centres.
//  - Fill: a pixel is filled when the nonzero winding number at its centre is
//    not 0. Each edge covers the rows from its upper end to just above its
//    lower end (half-open, horizontal edges cover none), and on such a row an
//    edge whose crossing lies exactly on a centre counts as lying left of it.
//  - Pen: every edge lights, in each column it spans (each row, when it is
//    steeper than 45 degrees), the pixel whose centre is nearest to it, ties
//    going to the larger coordinate.
// Fill and pen together therefore cover every pixel whose centre lies inside
// or on the outline, whatever the tie rules decide on the outline itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/pixel_coordinates.h"

namespace ovl {

// A writable view of 0xAARRGGBB pixels held elsewhere (a buffer, or an
// image's own memory drawn into in place), rows top to bottom, `stride`
// pixels apart.
struct TPixelTarget {
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    ptrdiff_t stride = 0;
    uint32_t* Row(int32_t y) const { return pixels + ptrdiff_t(y) * stride; }
};

// Colours are 0xAARRGGBB, rows top to bottom (the layout of an ARGB32 image).
class TPixelBuffer {
public:
    // Largest number of pixels a buffer may hold.
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    TPixelBuffer() = default;
    TPixelBuffer(int32_t width, int32_t height, uint32_t background = 0xFFFFFFFFu) { Reset(width, height, background); }
    // False (and an empty buffer) for negative or oversized dimensions.
    bool Reset(int32_t width, int32_t height, uint32_t background = 0xFFFFFFFFu);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    uint32_t At(int32_t x, int32_t y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    void Set(int32_t x, int32_t y, uint32_t c) { pixels_[size_t(y) * size_t(width_) + size_t(x)] = c; }
    uint32_t* Row(int32_t y) { return pixels_.data() + size_t(y) * size_t(width_); }
    const uint32_t* Row(int32_t y) const { return pixels_.data() + size_t(y) * size_t(width_); }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    TPixelTarget Target() { return {pixels_.data(), width_, height_, ptrdiff_t(width_)}; }

    // The canvas's current pen colour: the drawing fills with it and strokes with it.
    uint32_t Pen = 0xFF000000u;

private:
    int32_t width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// Fills the interior of all polygons together (nonzero winding) with brush.
// Only pixels strictly inside clip are written (its edges excluded, as the
// rasteriser counts them outside): clipped polygons are exact there and only
// there, and beyond an edge lies the margin that their corner points fill.
void FillPolygons(const TPixelTarget& target, const TPolygonSet& polygons, uint32_t brush, const TPixelRect& clip);
// Strokes every polygon's closed outline with a one-pixel pen, within clip likewise.
void StrokePolygons(const TPixelTarget& target, const TPolygonSet& polygons, uint32_t pen, const TPixelRect& clip);
inline void FillPolygons(TPixelBuffer& buffer, const TPolygonSet& polygons, uint32_t brush, const TPixelRect& clip) {
    FillPolygons(buffer.Target(), polygons, brush, clip);
}
inline void StrokePolygons(TPixelBuffer& buffer, const TPolygonSet& polygons, uint32_t pen, const TPixelRect& clip) {
    StrokePolygons(buffer.Target(), polygons, pen, clip);
}
// The whole buffer as clip.
inline TPixelRect WholeBuffer(const TPixelBuffer& b) { return {-1, -1, b.Width(), b.Height()}; }
inline void FillPolygons(TPixelBuffer& buffer, const TPolygonSet& polygons, uint32_t brush) {
    FillPolygons(buffer, polygons, brush, WholeBuffer(buffer));
}
inline void StrokePolygons(TPixelBuffer& buffer, const TPolygonSet& polygons, uint32_t pen) {
    StrokePolygons(buffer, polygons, pen, WholeBuffer(buffer));
}
// What the drawing does: fill with brush, then stroke with pen.
inline void FillAndStrokePolygons(const TPixelTarget& target, const TPolygonSet& polygons, uint32_t brush, uint32_t pen,
                                  const TPixelRect& clip) {
    FillPolygons(target, polygons, brush, clip);
    StrokePolygons(target, polygons, pen, clip);
}
inline void FillAndStrokePolygons(TPixelBuffer& buffer, const TPolygonSet& polygons, uint32_t brush, uint32_t pen,
                                  const TPixelRect& clip) {
    FillAndStrokePolygons(buffer.Target(), polygons, brush, pen, clip);
}

// Winding number of all polygons at the centre of pixel (x, y), by the fill's rule.
int64_t WindingNumberAt(const TPolygonSet& polygons, int32_t x, int32_t y);

}  // namespace ovl
