// Whole glyphs onto a QPainter (a printer or PDF page): the clipped polygons
// of one glyph become one path, filled black by the nonzero winding rule and
// stroked with the painter's pen.
#pragma once

#include <QPainterPath>

#include "render/glyph_drawing.h"

class QPainter;

namespace ovl {

class TPainterGlyphCanvas : public TGlyphCanvas {
public:
    // Glyph sizes are measured at 96 pixels per inch, as on the screen, so a
    // sheet looks the same whatever monitor the program runs on.
    explicit TPainterGlyphCanvas(QPainter& painter, TScreenResolution resolution = {96.0, 96.0})
        : Painter(painter), Dpi(resolution) {}

    TScreenResolution Resolution() const override { return Dpi; }
    void FillPolygons(const TPolygonSet& polygons) override;

    // The path of a polygon set; repeated vertices, vertices on a straight
    // run and vertices within half a pixel of the edge that skips them are
    // left out.
    static QPainterPath PathOf(const TPolygonSet& polygons);

private:
    QPainter& Painter;
    TScreenResolution Dpi;
};

// The same path kept for later, for drawing on another thread.
class TPathGlyphCanvas : public TGlyphCanvas {
public:
    explicit TPathGlyphCanvas(TScreenResolution resolution = {96.0, 96.0}) : Dpi(resolution) {}
    TScreenResolution Resolution() const override { return Dpi; }
    void FillPolygons(const TPolygonSet& polygons) override { Path = TPainterGlyphCanvas::PathOf(polygons); }

    QPainterPath Path;

private:
    TScreenResolution Dpi;
};

}  // namespace ovl
