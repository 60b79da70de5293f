/*
 * Checks the two pixel rasterisers, the whole-glyph TPixelCoordinates and the editor's
 * TPixelCoordinatesGlyphSimple, against hand-worked outlines. Each test sets scale, origin and
 * clip, mostly through IdentityPixels, where pixel y equals font y. It then feeds glyph data to
 * AddOutline, calls BuildPolygons and reads OutPoints and OutPolygonSizes, which hold every
 * polygon's vertices back to back. The cases cover clipping against ClipRect with corners held
 * outside it, the rounding and rotation of off-curve points, and contours too small to draw. They
 * also cover per-contour boxes and extents, the number of pieces a curve is cut into, and input
 * that AddOutline or BuildPolygons must refuse.
 */
#include "render/pixel_coordinates.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "render_fixtures.h"

namespace ovl {
// Printers found by argument-dependent lookup, so gtest shows failed points and rectangles as
// coordinates instead of raw bytes.
void PrintTo(const TPixelPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }
void PrintTo(const TPixelRect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
}  // namespace ovl

namespace ovl {
namespace {

using test::IdentityPixels;
using test::Off;
using test::Outline;
using test::PolygonAt;

// --- The clipping and corner examples: one table --------------------------

struct ClipCase {
    const char* name;
    bool editor;  // the glyph editor's policy
    // One closed contour in font units; EmitTheDesignedVertices turns it into a single glyph whose
    // only end point is the final index.
    std::vector<test::P> contour;
    // The whole of OutPoints for the single polygon, in emitted order.
    std::vector<TPixelPoint> expected;
};

const TPixelRect kClip{0, 0, 100, 100};
// Points five pixels outside kClip's top-left, top-right, bottom-right and bottom-left corners;
// the expected outputs show stretches outside the clip drawn through these instead of along its
// edges.
constexpr TPixelPoint c1{-5, -5}, c3{105, -5}, c5{105, 105}, c7{-5, 105};

class ClipExamples : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipExamples, EmitTheDesignedVertices) {
    const ClipCase& k = GetParam();
    TGlyphSimpleData g;
    for (const auto& p : k.contour)
        g.points.push_back({p.on, p.x, p.y});
    // One contour only: its end point is the last index, e.g. 2 for a three-point contour.
    g.endPoints.push_back(uint16_t(g.points.size() - 1));
    std::vector<TPixelPoint> got;
    if (k.editor) {
        TPixelCoordinatesGlyphSimple r;
        IdentityPixels(r, kClip);
        r.ScaleY = 1.0;  // the editor's single zoom; mirror the fixture instead
        // With ScaleY at 1, pixel y is OriginY minus y (see ContourRectangleAndExtents), so
        // negating every y gives the same pixels as the fixture's ScaleY of -1 on the unchanged
        // points.
        for (auto& p : g.points)
            p.y = -p.y;
        ASSERT_TRUE(r.AddOutline(g));
        ASSERT_TRUE(r.BuildPolygons());
        // A single contour that survives clipping must give exactly one polygon, so OutPoints is
        // that polygon alone.
        ASSERT_EQ(r.OutPolygonSizes.size(), 1u);
        got = r.OutPoints;
    } else {
        TPixelCoordinates r;
        IdentityPixels(r, kClip);
        ASSERT_TRUE(r.AddOutline(g));
        ASSERT_TRUE(r.BuildPolygons());
        ASSERT_EQ(r.OutPolygonSizes.size(), 1u);
        got = r.OutPoints;
    }
    EXPECT_EQ(got, k.expected);
}

// The name lambda gives each case its readable name. In ThroughClipCorner the segment from (10,
// -10) to (50, 50) meets y = 0 at x = 10 + 40 · 10/60 ≈ 16.7, and the closing segment meets x = 0
// at y ≈ 16.7; both are emitted as 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipExamples,
    ::testing::Values(
        // Every segment stays in the top band: both top corners each time.
        ClipCase{"TopBandToTopBand", false, {{10, -10}, {90, -10}, {50, -30}}, {c1, c3, c1, c3, c1, c3}},
        // Through the clip corner (0, 0): one intersection, from the vertical edge.
        ClipCase{"ThroughClipCorner", false, {{-10, 10}, {10, -10}, {50, 50}}, {{0, 0}, {17, 0}, {50, 50}, {0, 17}}},
        // Across the rectangle: both crossings, nearer one first.
        ClipCase{"TwoCrossings",
                 false,
                 {{-10, 50}, {110, 50}, {50, -50}},
                 {{0, 50}, {100, 50}, {100, 33}, {80, 0}, {20, 0}, {0, 33}}},
        // Top right to bottom left, missing the rectangle on its top-left side.
        ClipCase{"DiagonalNearTopLeft", false, {{110, -120}, {-120, 110}, {-120, -120}}, {c3, {0, 0}, c7, c1, c3}},
        ClipCase{"DiagonalNearBottomRight", false, {{220, -10}, {-10, 220}, {220, 220}}, {c3, {100, 100}, c7, c5, c3}},
        ClipCase{"DiagonalNearTopRight", false, {{-20, -130}, {230, 120}, {230, -130}}, {c1, {100, 0}, c5, c3, c1}},
        // The editor's corner codes keep the margin, and a contour whose first
        // vertex is a margin corner is led in by two vertices.
        ClipCase{"EditorDiagonal",
                 true,
                 {{110, -120}, {-120, 110}, {-120, -120}},
                 {{107, -5}, {107, -3}, c3, c1, c7, c1, c3}},
        ClipCase{
            "EditorStartInside", true, {{50, 50}, {150, 50}, {50, 150}}, {{50, 50}, {100, 50}, {100, 100}, {50, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Normalisation --------------------------------------------------------

TEST(PixelCoordinates, ImpliedPointsRoundHalvesToEven) {
    // Off-curve pairs at x = 3, 4 and x = 4, 5: the implied points lie at 4 both times.
    for (auto [a, b] : {std::pair{3.0, 4.0}, std::pair{4.0, 5.0}}) {
        // The implied on-curve point is the midpoint of the two off-curve points: 3.5 the first
        // time and 4.5 the second, both rounded to 4.
        TPixelCoordinates r;
        IdentityPixels(r, {-1000, -1000, 1000, 1000});
        ASSERT_TRUE(r.AddOutline(Outline({{{0, 0}, Off(a, 10), Off(b, 10), {10, 0}}})));
        ASSERT_TRUE(r.BuildPolygons());
        // Five normalised points: the two on-curve ends, both off-curve points, and at index 2 the
        // implied point between them.
        ASSERT_EQ(r.NormPoints().size(), 5u);
        EXPECT_EQ(r.NormPoints()[2], (TPixelPoint{4, 10})) << a << "," << b;
    }
}

TEST(PixelCoordinates, ContourStartingOffCurveStartsAtTheNextOnCurvePoint) {
    TPixelCoordinates r;
    IdentityPixels(r, {-1000, -1000, 1000, 1000});
    // The contour's first point is off-curve, so the normalised contour is rotated to begin at the
    // next on-curve point, (10, 0).
    ASSERT_TRUE(r.AddOutline(Outline({{Off(0, 0), {10, 0}, {10, 10}, {0, 10}}})));
    ASSERT_TRUE(r.BuildPolygons());
    const std::vector<TPixelPoint> norm = r.NormPoints();
    // No point is added: the three on-curve points plus the off-curve (0, 0), which moves to the
    // end.
    ASSERT_EQ(norm.size(), 4u);
    EXPECT_EQ(norm.front(), (TPixelPoint{10, 0}));
    EXPECT_EQ(norm.back(), (TPixelPoint{0, 0}));  // the curve back through the first point
    ASSERT_EQ(r.OutPolygonSizes.size(), 1u);
    // The emitted polygon starts at the same rotated point.
    EXPECT_EQ(r.OutPoints.front(), (TPixelPoint{10, 0}));
}

TEST(PixelCoordinates, ShortAndDegenerateContoursDrawNothing) {
    TPixelCoordinates r;
    IdentityPixels(r, {-100, -100, 100, 100});
    // One point, two points, and three points that round onto one pixel.
    ASSERT_TRUE(r.AddOutline(Outline({{{5, 5}}, {{0, 0}, {10, 10}}, {{0, 0}, {0.2, 0}, {0, 0.3}}})));
    // AddOutline accepts all three contours; BuildPolygons drops each one, the third because (0.2,
    // 0) and (0, 0.3) both round to the pixel (0, 0).
    ASSERT_TRUE(r.BuildPolygons());
    EXPECT_TRUE(r.OutPolygonSizes.empty());
    EXPECT_TRUE(r.OutPoints.empty());
}

TEST(PixelCoordinatesGlyphSimple, TwoPointContourIsTracedButMakesNoPolygon) {
    TPixelCoordinatesGlyphSimple r;
    IdentityPixels(r, {-100, -100, 100, 100});
    r.ScaleY = 1.0;
    // ScaleY is 1 with no origin, so pixel y is minus font y: the short contour's y from 10 to 20
    // becomes the box rows -20 to -10.
    ASSERT_TRUE(r.AddOutline(Outline({{{0, 0}, {50, 0}, {50, 50}}, {{10, 10}, {20, 20}}})));
    ASSERT_TRUE(r.BuildPolygons());
    EXPECT_EQ(r.OutPolygonSizes.size(), 1u);
    // PolygonContours counts contours from one: the triangle, contour 0, is listed as 1, and the
    // two-point contour is absent.
    EXPECT_EQ(r.PolygonContours, std::vector<int32_t>{1});
    // The short contour still has its box for the editor's hit tests.
    EXPECT_EQ(r.ContourRects.at(1), (TPixelRect{10, -20, 20, -10}));
}

TEST(PixelCoordinatesGlyphSimple, PolygonContoursSkipDroppedContours) {
    TPixelCoordinatesGlyphSimple r;
    IdentityPixels(r, {-100, -100, 100, 100});
    r.ScaleY = 1.0;
    // Contours 0 and 2 (a lone on-curve point, a lone off-curve point) are dropped, so the
    // polygons come from contours 1 and 3, listed from one as 2 and 4.
    ASSERT_TRUE(
        r.AddOutline(Outline({{{1, 1}}, {{0, 0}, {50, 0}, {50, 50}}, {Off(3, 3)}, {{0, 0}, {-50, 0}, {-50, -50}}})));
    ASSERT_TRUE(r.BuildPolygons());
    EXPECT_EQ(r.PolygonContours, (std::vector<int32_t>{2, 4}));
}

TEST(PixelCoordinatesGlyphSimple, ContourRectangleAndExtents) {
    TPixelCoordinatesGlyphSimple r;
    r.ScaleX = r.ScaleY = 1.0;
    r.OriginX = 10;
    r.OriginY = 200;
    r.ClipRect = {0, 0, 500, 500};
    // Before any outline FontExtents is an inverted box, left and top above right and bottom, so
    // the first point sets every side.
    EXPECT_EQ(r.FontExtents, (TPixelRect{1234567, 1234567, -1234567, -1234567}));
    // First point is the rightmost one.
    ASSERT_TRUE(r.AddOutline(Outline({{{100, 100}, {0, 0}, {100, 0}}})));
    ASSERT_TRUE(r.BuildPolygons());
    // Pixel box: x from 0 to 100 plus OriginX 10 gives 10 to 110; y becomes OriginY minus y, from
    // 200 - 100 = 100 to 200 - 0 = 200.
    EXPECT_EQ(r.ContourRects.at(0), (TPixelRect{10, 100, 110, 200}));
    // FontExtents stays in font units, unaffected by scale and origin.
    EXPECT_EQ(r.FontExtents, (TPixelRect{0, 0, 100, 100}));
}

TEST(PixelCoordinatesGlyphSimple, OffCurvePointsCountAtTheirCurvesMidpoint) {
    TPixelCoordinatesGlyphSimple r;
    r.ScaleX = r.ScaleY = 1.0;
    r.ClipRect = {-500, -500, 500, 500};
    // The quadratic's midpoint is a quarter of each end plus half the control point: y = 0.25·0 +
    // 0.5·100 + 0.25·0 = 50, so the box's top is pixel row -50, not the control point's -100.
    ASSERT_TRUE(r.AddOutline(Outline({{{0, 0}, Off(50, 100), {100, 0}}})));
    ASSERT_TRUE(r.BuildPolygons());
    EXPECT_EQ(r.ContourRects.at(0), (TPixelRect{0, -50, 100, 0}));
}

// --- Bounds ---------------------------------------------------------------

TEST(PixelCoordinates, BoundsAtUnitScaleAreTheControlBox) {
    TPixelCoordinates r;
    r.ScaleX = r.ScaleY = 1.0;
    // With no outline the bounds are the default rectangle.
    EXPECT_EQ(r.GetBounds(), TPixelRect{});
    ASSERT_TRUE(r.AddOutline(Outline({{{0, 0}, {100, 0}, {100, 200}}})));
    EXPECT_EQ(r.GetBounds(), (TPixelRect{0, 0, 100, 200}));
    // The off-curve point (150, -30) itself widens the bounds, not its curve's midpoint, so they
    // are the control box of all points.
    ASSERT_TRUE(r.AddOutline(Outline({{{10, 10}, Off(150, -30), {20, 10}}})));
    EXPECT_EQ(r.GetBounds(), (TPixelRect{0, -30, 150, 200}));
}

// --- Curve pieces ---------------------------------------------------------

struct CurveCase {
    const char* name;
    bool editor;
    test::P s, c, e;
    size_t vertices;  // polygon size: the curve's pieces plus the closing line's start
};

class CurvePieces : public ::testing::TestWithParam<CurveCase> {};

// One quadratic curve from s through off-curve c to e, closed by a straight line back to s.
// CappedAtThousand's 1001 is a cap of 1000 pieces plus the closing line's start, while the
// editor's case of the same span counts 4002.
TEST_P(CurvePieces, CountFollowsTheBulge) {
    const CurveCase& k = GetParam();
    const TGlyphSimpleData g = Outline({{k.s, Off(k.c.x, k.c.y), k.e}});
    // The clip reaches far above row 0, so upward bulges of up to 2000 pixels are not cut, while
    // the bottom edge at 100 lies below every fixture point.
    const TPixelRect clip{-100, -5000, 10000, 100};
    if (k.editor) {
        TPixelCoordinatesGlyphSimple r;
        IdentityPixels(r, clip);
        r.ScaleY = 1.0;  // the fixtures' curves bulge upwards either way
        ASSERT_TRUE(r.AddOutline(g));
        ASSERT_TRUE(r.BuildPolygons());
        ASSERT_EQ(r.OutPolygonSizes.size(), 1u);
        // OutPolygonSizes[0] is the vertex count of the only polygon.
        EXPECT_EQ(size_t(r.OutPolygonSizes[0]), k.vertices);
    } else {
        TPixelCoordinates r;
        IdentityPixels(r, clip);
        ASSERT_TRUE(r.AddOutline(g));
        ASSERT_TRUE(r.BuildPolygons());
        ASSERT_EQ(r.OutPolygonSizes.size(), 1u);
        EXPECT_EQ(size_t(r.OutPolygonSizes[0]), k.vertices);
    }
}

// The whole-glyph rasteriser emits every sample of a contour's first
// segment, repeats included, so the counts are exact.
INSTANTIATE_TEST_SUITE_P(Cases, CurvePieces,
                         ::testing::Values(CurveCase{"TenPixelBulge", false, {0, 0}, {20, -20}, {40, 0}, 42},
                                           CurveCase{"Straight", false, {0, 0}, {20, 0}, {40, 0}, 3},
                                           CurveCase{"CappedAtThousand", false, {0, 0}, {4001, -2000}, {8002, 0}, 1001},
                                           // Samples two pixels apart: no repeats to filter.
                                           CurveCase{"EditorUncapped", true, {0, 0}, {4001, 2000}, {8002, 0}, 4002}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Bad input ------------------------------------------------------------

TEST(PixelCoordinates, RefusesInconsistentOutlinesWithoutAppending) {
    std::vector<TGlyphSimpleData> bad;
    bad.push_back({});  // no contours
    bad.push_back(Outline({{{0, 0}, {1, 0}, {1, 1}}}));
    bad.back().endPoints = {2, 1};  // descending
    bad.push_back(Outline({{{0, 0}, {1, 0}, {1, 1}}}));
    bad.back().endPoints = {1, 1, 2};  // repeated
    bad.push_back(Outline({{{0, 0}, {1, 0}, {1, 1}}}));
    bad.back().endPoints = {7};  // beyond the points
    bad.push_back(Outline({{{0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {1, 1}}}));
    bad.push_back(Outline({{{0, 0}, {1e300, 0}, {1, 1}}}));
    // Each outline goes to a fresh renderer of each kind; a refused outline must leave no
    // contours, no points and untouched editor extents.
    for (size_t i = 0; i < bad.size(); ++i) {
        TPixelCoordinates r;
        IdentityPixels(r, {0, 0, 10, 10});
        EXPECT_FALSE(r.AddOutline(bad[i])) << i;
        // SourceContourCount and SourcePoints show that nothing was appended before the refusal.
        EXPECT_EQ(r.SourceContourCount(), 0) << i;
        EXPECT_TRUE(r.SourcePoints().empty()) << i;
        TPixelCoordinatesGlyphSimple e;
        EXPECT_FALSE(e.AddOutline(bad[i])) << i;
        EXPECT_EQ(e.FontExtents.left, TPixelCoordinatesGlyphSimple::kNoExtent) << i;
    }
}

TEST(PixelCoordinates, CoordinatesBeyondThePixelRangeFail) {
    TPixelCoordinates r;
    // At scale 1e6 the scaled coordinates leave the pixel range, so AddOutline refuses the
    // outline.
    r.ScaleX = r.ScaleY = 1e6;
    r.OriginX = 0;
    EXPECT_FALSE(r.AddOutline(Outline({{{0, 0}, {1000, 0}, {1000, 1000}}})));
    r.ScaleX = r.ScaleY = 1.0;
    // An origin at kPixelLimit pushes even the points at 0 and 1 to the limit, which is refused
    // too.
    r.OriginX = int32_t(kPixelLimit);
    EXPECT_FALSE(r.AddOutline(Outline({{{0, 0}, {1, 0}, {1, 1}}})));
    r.OriginX = 0;
    // The failed calls left r usable: the same outline at origin 0 is accepted.
    ASSERT_TRUE(r.AddOutline(Outline({{{0, 0}, {1, 0}, {1, 1}}})));
    // A clip spanning the whole int32 range makes BuildPolygons fail, and OutPoints is left empty.
    r.ClipRect = {INT32_MIN, 0, INT32_MAX, 10};
    EXPECT_FALSE(r.BuildPolygons());
    EXPECT_TRUE(r.OutPoints.empty());
}

TEST(PixelCoordinates, BuildingTwiceGivesTheSameResult) {
    TPixelCoordinates r;
    IdentityPixels(r, {0, 0, 50, 50});
    ASSERT_TRUE(r.AddOutline(Outline({{{-10, -10}, Off(80, 20), {30, 90}, {5, 60}}})));
    ASSERT_TRUE(r.BuildPolygons());
    const auto points = r.OutPoints;
    const auto sizes = r.OutPolygonSizes;
    // A second build must regenerate the output rather than append to it, so points and sizes
    // match the first build exactly.
    ASSERT_TRUE(r.BuildPolygons());
    EXPECT_EQ(r.OutPoints, points);
    EXPECT_EQ(r.OutPolygonSizes, sizes);
}

TEST(OutlineTransform, TwoByTwoWithZeroOffDiagonalEqualsPlainScales) {
    TGlyphComponent plain;
    plain.xscale = 0.5;
    plain.yscale = 2.0;
    plain.scale01 = plain.scale10 = 1.0;  // ignored without the flag
    plain.dx = 7;
    plain.dy = -3;
    TGlyphComponent matrix = plain;
    // With the flag on and scale01 and scale10 zero, FromComponent must place every point exactly
    // where plain xscale, yscale and the offset put it.
    matrix.twoByTwo = true;
    matrix.scale01 = matrix.scale10 = 0.0;
    const TGlyphSimpleData g = Outline({{{0, 0}, {101, 3}, Off(55, 207), {-9, 33}}});
    TPixelCoordinates a, b;
    IdentityPixels(a, {-50, -500, 200, 50});
    IdentityPixels(b, {-50, -500, 200, 50});
    ASSERT_TRUE(a.AddOutline(g, TOutlineTransform::FromComponent(plain)));
    ASSERT_TRUE(b.AddOutline(g, TOutlineTransform::FromComponent(matrix)));
    // The transformed points are compared straight after AddOutline, before any polygon is built.
    EXPECT_EQ(a.SourcePoints(), b.SourcePoints());
}

}  // namespace
}  // namespace ovl
