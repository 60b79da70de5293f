// Random outlines, clip rectangles and scales: clipping keeps the winding
// number of every pixel centre inside the clip rectangle and keeps every
// vertex near it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "render/pixel_coordinates.h"
#include "render/scanline_fill.h"

namespace ovl {
namespace {

constexpr int32_t kHuge = 1 << 24;  // a clip rectangle that clips nothing

// Builds one to three contours of one to nine points each. flag(rng) != 0 makes about two points
// in three on-curve. Adding 0, 0.25 or 0.5 to x puts vertices off the grid, and contours of only
// one or two points can occur.
TGlyphSimpleData RandomOutline(std::mt19937& rng) {
    std::uniform_int_distribution<int> contours(1, 3), points(1, 9), coord(-300, 300), flag(0, 2);
    TGlyphSimpleData g;
    const int n = contours(rng);
    for (int c = 0; c < n; ++c) {
        const int m = points(rng);
        for (int i = 0; i < m; ++i)
            g.points.push_back({flag(rng) != 0, double(coord(rng)) + 0.25 * flag(rng), double(coord(rng))});
        g.endPoints.push_back(uint16_t(g.points.size() - 1));
    }
    return g;
}

// Squared distance from (px, py) to segment ab. The projection parameter t is clamped to [0, 1],
// so beyond the ends the nearest end counts, and a zero-length segment uses t = 0, the distance to
// a. Example: a (0, 0), b (10, 0) and p (5, 3) give t = 0.5 and a result of 9.
double SegmentDistance2(TPixelPoint a, TPixelPoint b, double px, double py) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 == 0 ? 0 : ((px - a.x) * dx + (py - a.y) * dy) / len2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return ex * ex + ey * ey;
}

// Clipping moves a crossing onto the clip edge at the nearest whole pixel,
// so a centre within half a pixel of a segment that leaves the rectangle may
// change sides; every other centre must keep its winding number exactly.
bool NearLeavingSegment(const TPolygonSet& reference, const TPixelRect& clip, int32_t x, int32_t y) {
    // The comparisons are strict, so a vertex lying on a clip edge counts as outside and its
    // segments are tested too.
    auto inside = [&](TPixelPoint p) {
        return p.x > clip.left && p.x < clip.right && p.y > clip.top && p.y < clip.bottom;
    };
    size_t base = 0;
    for (int32_t size : reference.sizes) {
        for (int32_t i = 0; i < size; ++i) {
            const TPixelPoint a = reference.points[base + size_t(i)];
            // The modulo joins the last point back to the first, closing the contour.
            const TPixelPoint b = reference.points[base + size_t((i + 1) % size)];
            if (inside(a) && inside(b))
                continue;
            // 0.25 is half a pixel, squared.
            if (SegmentDistance2(a, b, x, y) <= 0.25)
                return true;
        }
        // base walks the concatenated points one contour at a time.
        base += size_t(size);
    }
    return false;
}

// Builds both polygon sets, then checks two things. Every clipped vertex must lie within margin of
// the clip rectangle. Every pixel centre strictly inside the rectangle must keep the reference
// winding number unless NearLeavingSegment excuses it. Centres on the clip edges are not compared.
template <typename Raster>
void CheckOne(Raster& clipped, Raster& reference, const TPixelRect& clip, int32_t margin, int iteration) {
    ASSERT_TRUE(clipped.BuildPolygons()) << iteration;
    ASSERT_TRUE(reference.BuildPolygons()) << iteration;
    for (const TPixelPoint& v : clipped.OutPoints) {
        ASSERT_GE(v.x, clip.left - margin) << iteration;
        ASSERT_LE(v.x, clip.right + margin) << iteration;
        ASSERT_GE(v.y, clip.top - margin) << iteration;
        ASSERT_LE(v.y, clip.bottom + margin) << iteration;
    }
    const TPolygonSet c = clipped.Polygons(), r = reference.Polygons();
    for (int32_t y = clip.top + 1; y < clip.bottom; ++y) {
        for (int32_t x = clip.left + 1; x < clip.right; ++x) {
            const int64_t want = WindingNumberAt(r, x, y);
            if (WindingNumberAt(c, x, y) == want)
                continue;
            ASSERT_TRUE(NearLeavingSegment(r, clip, x, y))
                << "iteration " << iteration << " pixel " << x << "," << y << " want " << want;
        }
    }
}

// Left and top fall in -80..60, and width and height in 1..48. A width or height of 1 leaves no
// centre strictly inside to compare.
TPixelRect RandomClip(std::mt19937& rng) {
    std::uniform_int_distribution<int> pos(-80, 60), extent(1, 48);
    const int32_t l = pos(rng), t = pos(rng);
    return {l, t, l + extent(rng), t + extent(rng)};
}

TEST(ClipProperty, WholeGlyphRasteriserKeepsWindingInside) {
    // A fixed seed makes every failure, reported with its iteration, repeat the same way.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> scale(0.05, 1.5), coef(-1.2, 1.2);
    std::uniform_int_distribution<int> origin(-40, 40), flip(0, 1), offset(-100, 100);
    for (int it = 0; it < 300; ++it) {
        const TGlyphSimpleData g = RandomOutline(rng);
        TOutlineTransform t;
        // About half the iterations add a component transform. Coefficients in -1.2..1.2 include
        // mirroring matrices and matrices close to zero.
        if (flip(rng)) {
            TGlyphComponent comp;
            comp.twoByTwo = flip(rng) != 0;
            comp.xscale = coef(rng);
            comp.yscale = coef(rng);
            comp.scale01 = coef(rng);
            comp.scale10 = coef(rng);
            comp.dx = int16_t(offset(rng));
            comp.dy = int16_t(offset(rng));
            t = TOutlineTransform::FromComponent(comp);
        }
        TPixelCoordinates clipped, reference;
        for (TPixelCoordinates* r : {&clipped, &reference}) {
            // A negative ScaleX mirrors the outline horizontally.
            r->ScaleX = scale(rng) * (flip(rng) ? 1 : -1);
            r->ScaleY = scale(rng);
            r->VerticalExtent = origin(rng);
            r->OriginX = origin(rng);
            r->OriginY = origin(rng);
        }
        // Both rasterisers are randomised, then the reference takes the clipped one's values. The
        // clip rectangle is then the only difference between them.
        reference.ScaleX = clipped.ScaleX;
        reference.ScaleY = clipped.ScaleY;
        reference.VerticalExtent = clipped.VerticalExtent;
        reference.OriginX = clipped.OriginX;
        reference.OriginY = clipped.OriginY;
        clipped.ClipRect = RandomClip(rng);
        reference.ClipRect = {-kHuge, -kHuge, kHuge, kHuge};
        ASSERT_TRUE(clipped.AddOutline(g, t));
        ASSERT_TRUE(reference.AddOutline(g, t));
        // kCornerMargin bounds how far a clipped vertex may sit outside the clip rectangle.
        CheckOne(clipped, reference, clipped.ClipRect, TPixelEngine::kCornerMargin, it);
    }
}

// The editor rasteriser takes no transform and one zoom for both axes; the same winding property
// must hold.
TEST(ClipProperty, GlyphEditorRasteriserKeepsWindingInside) {
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> zoom(0.05, 2.0);
    std::uniform_int_distribution<int> origin(-40, 40);
    for (int it = 0; it < 300; ++it) {
        const TGlyphSimpleData g = RandomOutline(rng);
        TPixelCoordinatesGlyphSimple clipped, reference;
        const double z = zoom(rng);
        const int32_t ox = origin(rng), oy = origin(rng);
        for (TPixelCoordinatesGlyphSimple* r : {&clipped, &reference}) {
            r->ScaleX = r->ScaleY = z;
            r->OriginX = ox;
            r->OriginY = oy;
        }
        clipped.ClipRect = RandomClip(rng);
        reference.ClipRect = {-kHuge, -kHuge, kHuge, kHuge};
        ASSERT_TRUE(clipped.AddOutline(g));
        ASSERT_TRUE(reference.AddOutline(g));
        // The lead-in vertices sit 2 pixels beyond a margin corner.
        CheckOne(clipped, reference, clipped.ClipRect, TPixelEngine::kCornerMargin + 2, it);
    }
}

// The editor steps over runs of curve pieces that stay outside; sampling
// every piece is the oracle. Zooms up to 128000 (128 pixels per unit) make
// curves of millions of pieces, mostly far outside a small window.
TEST(ClipProperty, SteppingOverOutsidePiecesGivesTheSamePolygons) {
    std::mt19937 rng(4242);
    std::uniform_real_distribution<double> logZoom(std::log(0.01), std::log(128.0));
    std::uniform_int_distribution<int> coord(-2000, 2000), size(1, 1000), flag(0, 3), near(-3, 3);
    TRasterPolicy brute = TRasterPolicy::GlyphEditor();
    // brute samples every curve piece instead of stepping over the outside ones, and its output is
    // the expected result.
    brute.sampleEveryPiece = true;
    for (int it = 0; it < 400; ++it) {
        TGlyphSimpleData g;
        // One contour of 3, 5, 7 or 9 points. Only about one point in four is on-curve, so most
        // segments are curves.
        const int points = 3 + flag(rng) * 2;
        for (int i = 0; i < points; ++i)
            g.points.push_back({flag(rng) == 0, double(coord(rng)) + 0.5 * (flag(rng) & 1), double(coord(rng))});
        g.endPoints.push_back(uint16_t(g.points.size() - 1));
        // Zoom is log-uniform from 0.01 to 128, so small and large zooms are drawn about equally
        // often.
        const double z = std::exp(logZoom(rng));
        // A window centred near one of the points, or near the middle of a
        // curve, where the outline enters and leaves it.
        const TGlyphPoint& focus = g.points[size_t(it) % g.points.size()];
        const int32_t w = size(rng), h = size(rng);
        TPixelCoordinates fast(TRasterPolicy::GlyphEditor()), slow(brute);
        for (TPixelCoordinates* r : {&fast, &slow}) {
            r->ScaleX = r->ScaleY = z;
            // Puts the focus point near the window centre, shifted by a multiple of 7 pixels, up
            // to 21 either way.
            r->OriginX = static_cast<int32_t>(-focus.x * z) + w / 2 + near(rng) * 7;
            r->OriginY = static_cast<int32_t>(focus.y * z) + h / 2;
            r->ClipRect = {0, 0, w, h};
        }
        // near(rng) was drawn again for slow, so slow takes fast's OriginX. OriginY has no random
        // part and already matches.
        slow.OriginX = fast.OriginX;
        ASSERT_TRUE(fast.AddOutline(g)) << it;
        ASSERT_TRUE(slow.AddOutline(g)) << it;
        // The return values, the polygon sizes and every single point must match, not just the
        // filled pixels.
        ASSERT_EQ(fast.BuildPolygons(), slow.BuildPolygons()) << it;
        ASSERT_EQ(fast.OutPolygonSizes, slow.OutPolygonSizes) << it;
        ASSERT_TRUE(fast.OutPoints == slow.OutPoints) << it << " zoom " << z;
    }
}

}  // namespace
}  // namespace ovl
