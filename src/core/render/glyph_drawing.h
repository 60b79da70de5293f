// Whole glyphs of a font through the rasteriser: composite expansion, drawing
// into a pixel buffer, handing clipped polygons to a vector canvas.
// Glyph numbers are glyph id + 1. None of these throws or shows anything: a
// glyph that cannot be drawn makes them return false with nothing drawn.
#pragma once

#include <cstdint>

#include "font/font.h"
#include "font/glyf.h"
#include "font/variations/instance.h"
#include "render/pixel_coordinates.h"
#include "render/scanline_fill.h"

namespace ovl {

// Logical pixels per inch of the target (tests pass 96).
struct TScreenResolution {
    double dpiX = 96.0;
    double dpiY = 96.0;
};

// Appends the contours of a glyph placed by transform. A composite glyph
// appends its components in stored order, each component's placement applied
// first and then the enclosing one; an empty glyph appends nothing and
// succeeds. False, with nothing appended, for a glyph number out of range, a
// simple glyph that AddOutline refuses, a composite that refers to itself
// (directly or through others) or nests deeper than kMaxComponentDepth, or
// an expansion beyond the rasteriser's point limit.
// With an instance, each glyph's variations at its location are applied first.
bool AddGlyphOutline(const TFTglyf& glyf, int glyph, TPixelCoordinates& raster,
                     const TOutlineTransform& transform = TOutlineTransform::Identity(),
                     const TGlyphInstancer* instance = nullptr);

// Fills the glyph at size points into the bitmap with its pen colour and
// strokes its outline with the same colour. The baseline lies on row
// (height / 2) + originY, font x = 0 on column originX; rows above clipTop
// stay untouched. True when drawn (or nothing to draw: an empty glyph).
bool DrawGlyphToBitmap(const TFTglyf& glyf, uint16_t unitsPerEm, int glyph, double size, int32_t clipTop,
                       int32_t originY, int32_t originX, const TScreenResolution& dpi, TPixelBuffer& bitmap,
                       const TGlyphInstancer* instance = nullptr);
bool DrawGlyphToBitmap(const TFTfont& font, int glyph, double size, int32_t clipTop, int32_t originY, int32_t originX,
                       const TScreenResolution& dpi, TPixelBuffer& bitmap, const TGlyphInstancer* instance = nullptr);

// DrawGlyphToBitmap in two halves, so that many glyphs can be drawn on
// several threads while only the font's owner reads the font: Prepare reads
// the glyph and places its outline for a width x height bitmap; Draw builds
// and fills the polygons into such a bitmap and reads nothing else. The
// pixels are those DrawGlyphToBitmap gives.
struct TPreparedGlyph {
    TPixelCoordinates raster;
    bool ok = false;
};
TPreparedGlyph PrepareGlyphDrawing(const TFTfont& font, int glyph, double size, int32_t clipTop, int32_t originY,
                                   int32_t originX, const TScreenResolution& dpi, int32_t width, int32_t height,
                                   const TGlyphInstancer* instance = nullptr);
bool DrawPreparedGlyph(TPreparedGlyph& prepared, TPixelBuffer& bitmap);

// Where the overview puts a glyph in its cell: a cell singleWidth wide with
// a caption strip of textHeight rows above a glyph area singleHeight tall,
// the glyph at glyphSize points (halves rounded to even, divisions truncated).
struct TCellGeometry {
    int32_t width = 0, height = 0;
    int32_t clipTop = -1, originY = 0, originX = 0;
    double size = 0;  // points
};
TCellGeometry OverviewCellGeometry(int32_t singleWidth, int32_t singleHeight, int32_t textHeight, double glyphSize);

// A sheet of overview cells (no caption strip): glyphs first .. first+count-1
// at pixelsPerEm pixels per em (96 pixels per inch), cells twice that size,
// `columns` cells a row, black on white, a failed glyph's cell red as in the
// overview; with no sheet the glyphs are only drawn and counted. Used by
// ovalin-tool render and its golden image.
struct TSheetResult {
    int drawn = 0, failed = 0;
    int64_t filledPixels = 0;
};
TSheetResult DrawGlyphSheet(const TFTfont& font, int first, int count, int pixelsPerEm, int columns,
                            TPixelBuffer* sheet, const TGlyphInstancer* instance = nullptr);

// A target that fills polygons itself (a printer or PDF page through a vector
// path with the winding fill rule). It receives the clipped polygons of one
// glyph, to be filled black by the nonzero rule and stroked with its pen.
class TGlyphCanvas {
public:
    virtual ~TGlyphCanvas() = default;
    virtual TScreenResolution Resolution() const = 0;
    virtual void FillPolygons(const TPolygonSet& polygons) = 0;
};

// As DrawGlyphToBitmap, clipped to clipRect, with the baseline on row
// (round(2 * size) / 2) + originY. The canvas is called once when the glyph
// has polygons.
bool DrawGlyphOnCanvas(const TFTglyf& glyf, uint16_t unitsPerEm, int glyph, TGlyphCanvas& canvas, double size,
                       int32_t originY, int32_t originX, const TPixelRect& clipRect);
bool DrawGlyphOnCanvas(const TFTfont& font, int glyph, TGlyphCanvas& canvas, double size, int32_t originY,
                       int32_t originX, const TPixelRect& clipRect);

}  // namespace ovl
