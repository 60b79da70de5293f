/*
 * Draws whole glyphs through the TPixelCoordinates rasteriser. AddGlyphOutline expands a glyph,
 * recursing through composite components and their transforms, into a trial copy of the rasteriser
 * that replaces the caller's copy only on success. PlaceGlyph sets scales, clip and origins before
 * that expansion, and FillPlaced builds and fills the polygons. DrawGlyphToBitmap runs both halves
 * in a row, while PrepareGlyphDrawing and DrawPreparedGlyph split them. DrawGlyphOnCanvas hands
 * its polygons to a TGlyphCanvas, and DrawGlyphSheet tiles bitmap cells laid out by
 * OverviewCellGeometry.
 */
#include "render/glyph_drawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ovl {

namespace {

// Expansion keeps the glyphs of the current path marked, so a component that
// leads back to one of them is a cycle, not just a glyph used twice.
bool AddGlyphRec(const TFTglyf& glyf, int glyph, TPixelCoordinates& raster, const TOutlineTransform& transform,
                 int depth, std::vector<uint8_t>& onPath, TGlyphSimpleData& scratch, const TGlyphInstancer* instance) {
    if (!glyf.Valid(glyph))
        return false;
    const TGlyphEntry& entry = glyf.Entry(glyph);
    if (entry.kind == GlyphSimple) {
        const TGlyphSimpleData* outline = glyf.Outline(entry, scratch);
        if (!outline)
            return false;
        if (instance) {
            // thread_local gives each drawing thread its own buffer for the varied outline, reused
            // across glyphs. When Simple declines, the stored outline is drawn unvaried.
            thread_local TGlyphSimpleData varied;
            if (instance->Simple(glyph, *outline, varied))
                return raster.AddOutline(varied, transform);
        }
        return raster.AddOutline(*outline, transform);
    }
    // Any kind other than simple or composite counts as an empty glyph.
    if (entry.kind != GlyphComposite)
        return true;  // empty: nothing to add
    if (!entry.composite)
        return false;
    if (depth >= TFTglyf::kMaxComponentDepth || onPath[size_t(glyph)])
        return false;
    // The mark lasts only while this glyph's components are expanded. A glyph used by two sibling
    // components is therefore allowed, while A containing B containing A finds A marked and fails.
    onPath[size_t(glyph)] = 1;
    bool ok = true;
    TGlyphCompositeData varied;
    const TGlyphCompositeData& comp =
        instance && instance->Composite(glyph, *entry.composite, varied) ? varied : *entry.composite;
    for (const TGlyphComponent& c : comp.components) {
        // A component's glyphIndex is a glyph id, hence the + 1. Each component's own placement is
        // applied before the enclosing transform.
        const TOutlineTransform placed = TOutlineTransform::FromComponent(c).Then(transform);
        if (!AddGlyphRec(glyf, int(c.glyphIndex) + 1, raster, placed, depth + 1, onPath, scratch, instance)) {
            ok = false;
            break;
        }
    }
    onPath[size_t(glyph)] = 0;
    return ok;
}

// Shared by both drawing entry points: a configured rasteriser, the glyph
// appended and its polygons built. False on any failure.
bool BuildGlyph(const TFTglyf& glyf, int glyph, TPixelCoordinates& raster, const TGlyphInstancer* instance = nullptr) {
    if (!AddGlyphOutline(glyf, glyph, raster, TOutlineTransform::Identity(), instance))
        return false;
    return raster.BuildPolygons();
}

bool SetScales(TPixelCoordinates& raster, uint16_t unitsPerEm, double size, const TScreenResolution& dpi) {
    if (unitsPerEm == 0)
        return false;
    // These are pixels per font unit: 12 pt at 96 dpi with 2048 units per em gives 12 * 96 / (2048
    // * 72) = 0.0078125. An infinite or NaN size fails the isfinite test.
    raster.ScaleX = size * dpi.dpiX / (double(unitsPerEm) * 72.0);
    raster.ScaleY = size * dpi.dpiY / (double(unitsPerEm) * 72.0);
    return std::isfinite(raster.ScaleX) && std::isfinite(raster.ScaleY);
}

}  // namespace

bool AddGlyphOutline(const TFTglyf& glyf, int glyph, TPixelCoordinates& raster, const TOutlineTransform& transform,
                     const TGlyphInstancer* instance) {
    if (!glyf.Valid(glyph))
        return false;
    // The vector is indexed by glyph number directly, hence one entry more than the count.
    std::vector<uint8_t> onPath(size_t(glyf.Count()) + 1, 0);
    // Appending is all or nothing: a failure half-way through a composite
    // must not leave its first components behind.
    TPixelCoordinates trial = raster;
    TGlyphSimpleData scratch;  // a compact outline decoded, one at a time
    if (!AddGlyphRec(glyf, glyph, trial, transform, 0, onPath, scratch, instance))
        return false;
    raster = std::move(trial);
    return true;
}

namespace {

// The placing half of DrawGlyphToBitmap: scales, clip and origins for a
// width x height bitmap, and the glyph's outline appended.
bool PlaceGlyph(const TFTglyf& glyf, uint16_t unitsPerEm, int glyph, double size, int32_t clipTop, int32_t originY,
                int32_t originX, const TScreenResolution& dpi, int32_t width, int32_t height, TPixelCoordinates& raster,
                const TGlyphInstancer* instance) {
    if (!SetScales(raster, unitsPerEm, size, dpi))
        return false;
    // RegionOf counts x <= left and y <= top as outside, so left = -1 keeps column 0 drawable and
    // leaves rows up to clipTop untouched. VerticalExtent = height puts the baseline at height / 2
    // + originY.
    raster.ClipRect = {-1, clipTop, width, height};
    raster.VerticalExtent = height;
    raster.OriginX = originX;
    raster.OriginY = originY;
    return AddGlyphOutline(glyf, glyph, raster, TOutlineTransform::Identity(), instance);
}

// The drawing half: polygons built and filled.
bool FillPlaced(TPixelCoordinates& raster, TPixelBuffer& bitmap) {
    if (!raster.BuildPolygons())
        return false;
    const TPolygonSet polygons = raster.Polygons();
    // An empty glyph yields no polygons and still returns true.
    if (polygons.Count() > 0)
        FillAndStrokePolygons(bitmap, polygons, bitmap.Pen, bitmap.Pen, raster.ClipRect);
    return true;
}

}  // namespace

bool DrawGlyphToBitmap(const TFTglyf& glyf, uint16_t unitsPerEm, int glyph, double size, int32_t clipTop,
                       int32_t originY, int32_t originX, const TScreenResolution& dpi, TPixelBuffer& bitmap,
                       const TGlyphInstancer* instance) {
    TPixelCoordinates raster;
    if (!PlaceGlyph(glyf, unitsPerEm, glyph, size, clipTop, originY, originX, dpi, bitmap.Width(), bitmap.Height(),
                    raster, instance))
        return false;
    return FillPlaced(raster, bitmap);
}

TPreparedGlyph PrepareGlyphDrawing(const TFTfont& font, int glyph, double size, int32_t clipTop, int32_t originY,
                                   int32_t originX, const TScreenResolution& dpi, int32_t width, int32_t height,
                                   const TGlyphInstancer* instance) {
    TPreparedGlyph p;
    // Without glyf or head tables, ok stays false and DrawPreparedGlyph draws nothing.
    p.ok = font.Glyf && font.Head &&
           PlaceGlyph(*font.Glyf, font.Head->unitsPerEm, glyph, size, clipTop, originY, originX, dpi, width, height,
                      p.raster, instance);
    return p;
}

bool DrawPreparedGlyph(TPreparedGlyph& prepared, TPixelBuffer& bitmap) {
    return prepared.ok && FillPlaced(prepared.raster, bitmap);
}

bool DrawGlyphToBitmap(const TFTfont& font, int glyph, double size, int32_t clipTop, int32_t originY, int32_t originX,
                       const TScreenResolution& dpi, TPixelBuffer& bitmap, const TGlyphInstancer* instance) {
    if (!font.Glyf || !font.Head)
        return false;
    return DrawGlyphToBitmap(*font.Glyf, font.Head->unitsPerEm, glyph, size, clipTop, originY, originX, dpi, bitmap,
                             instance);
}

TCellGeometry OverviewCellGeometry(int32_t singleWidth, int32_t singleHeight, int32_t textHeight, double glyphSize) {
    TCellGeometry g;
    g.width = singleWidth;
    g.height = singleHeight + textHeight;
    g.size = glyphSize;
    // The caption strip ends at row textHeight - 1, which counts as outside the clip.
    g.clipTop = textHeight - 1;
    // Settings are clamped to small cells, so these stay far inside 32 bits.
    const int32_t half = static_cast<int32_t>(RoundHalfEven(glyphSize / 2.0));
    const int32_t whole = static_cast<int32_t>(RoundHalfEven(glyphSize));
    // For a sheet cell at 32 pixels per em (side 64, textHeight 0, size 24): half 12, whole 24,
    // originY (12 - 12) / 2 + 8 = 8, originX (64 - 24) / 2 - 4 = 16, so the baseline lands on row
    // 32 + 8 = 40.
    g.originY = (half - singleHeight / 5) / 2 + textHeight + 8;
    g.originX = (singleWidth - whole) / 2 - 4;
    return g;
}

TSheetResult DrawGlyphSheet(const TFTfont& font, int first, int count, int pixelsPerEm, int columns,
                            TPixelBuffer* sheet, const TGlyphInstancer* instance) {
    constexpr uint32_t kBackground = 0xFFFFFFFFu, kFailed = 0xFFFF0000u;
    TSheetResult result;
    const int total = font.Glyf ? font.Glyf->Count() : 0;
    first = std::max(first, 1);
    // With 10 glyphs, first 8 and count 5 give last 10 and n 3; a negative count gives n 0.
    const int last = std::min(total, first + std::max(count, 0) - 1);
    const int n = std::max(0, last - first + 1);
    pixelsPerEm = std::clamp(pixelsPerEm, 1, 4096);
    columns = std::clamp(columns, 1, std::max(1, n));
    const int32_t side = 2 * pixelsPerEm;
    // ppem * 72 / 96 points at the default 96 dpi scale to exactly pixelsPerEm pixels per em.
    const TCellGeometry cell = OverviewCellGeometry(side, side, 0, pixelsPerEm * 72.0 / 96.0);
    const int rows = std::max(1, (n + columns - 1) / columns);
    // A sheet that cannot be allocated counts every glyph as failed and draws none.
    if (sheet && !sheet->Reset(columns * cell.width, rows * cell.height, kBackground)) {
        result.failed = n;
        return result;
    }
    TPixelBuffer bitmap;
    for (int g = first; g <= last; ++g) {
        // Each glyph starts from a white cell, since DrawGlyphToBitmap does not clear the bitmap.
        bitmap.Reset(cell.width, cell.height, kBackground);
        if (DrawGlyphToBitmap(font, g, cell.size, cell.clipTop, cell.originY, cell.originX, TScreenResolution{}, bitmap,
                              instance)) {
            ++result.drawn;
            // Non-white pixels of drawn glyphs are counted; red failed cells are not.
            for (uint32_t c : bitmap.Pixels())
                result.filledPixels += c != kBackground;
        } else {
            ++result.failed;
            bitmap.Reset(cell.width, cell.height, kFailed);
        }
        if (!sheet)
            continue;
        const int k = g - first;
        const int32_t x0 = (k % columns) * cell.width, y0 = (k / columns) * cell.height;
        for (int32_t y = 0; y < cell.height; ++y)
            std::copy_n(bitmap.Row(y), cell.width, sheet->Row(y0 + y) + x0);
    }
    return result;
}

bool DrawGlyphOnCanvas(const TFTglyf& glyf, uint16_t unitsPerEm, int glyph, TGlyphCanvas& canvas, double size,
                       int32_t originY, int32_t originX, const TPixelRect& clipRect) {
    TPixelCoordinates raster;
    if (!SetScales(raster, unitsPerEm, size, canvas.Resolution()))
        return false;
    // Here the vertical extent is round(2 * size) rather than a bitmap height. An extent beyond
    // kPixelLimit, or NaN, is refused.
    const double extent = RoundHalfEven(2.0 * size);
    if (!(std::fabs(extent) <= double(kPixelLimit)))
        return false;
    raster.VerticalExtent = static_cast<int32_t>(extent);
    raster.ClipRect = clipRect;
    raster.OriginX = originX;
    raster.OriginY = originY;
    // No instance is passed, so canvas glyphs are drawn without variations.
    if (!BuildGlyph(glyf, glyph, raster))
        return false;
    const TPolygonSet polygons = raster.Polygons();
    if (polygons.Count() > 0)
        canvas.FillPolygons(polygons);
    return true;
}

bool DrawGlyphOnCanvas(const TFTfont& font, int glyph, TGlyphCanvas& canvas, double size, int32_t originY,
                       int32_t originX, const TPixelRect& clipRect) {
    if (!font.Glyf || !font.Head)
        return false;
    return DrawGlyphOnCanvas(*font.Glyf, font.Head->unitsPerEm, glyph, canvas, size, originY, originX, clipRect);
}

}  // namespace ovl
