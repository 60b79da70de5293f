/*
 * Tests the scanline filler and the pen against WindingNumberAt, the size limits of TPixelBuffer,
 * and glyph drawing from an in-memory TFTglyf through DrawGlyphToBitmap, AddGlyphOutline and
 * DrawGlyphOnCanvas. GlyphTable appends entries and hands back 1-based glyph numbers, which Use
 * turns into 0-based component indices. Sheet draws at a size where one font unit is one pixel, so
 * font points can be checked directly as pixels. The failure cases check that a refused glyph
 * leaves both the bitmap and the outline collector exactly as they were.
 */
#include "render/glyph_drawing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render_fixtures.h"

namespace ovl {
namespace {

using test::Off;
using test::Outline;

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// --- The filler -----------------------------------------------------------

TEST(ScanlineFill, FillsExactlyTheCentresWithNonzeroWinding) {
    std::mt19937 rng(5);
    // Coordinates run from -10 to 50, so polygons cross all four edges of the 40 by 40 buffer.
    // Each pixel must be black exactly when the winding number at its centre is nonzero.
    std::uniform_int_distribution<int> coord(-10, 50), count(3, 9), polys(1, 3);
    for (int it = 0; it < 200; ++it) {
        std::vector<TPixelPoint> points;
        std::vector<int32_t> sizes;
        for (int p = polys(rng); p > 0; --p) {
            const int n = count(rng);
            for (int i = 0; i < n; ++i)
                points.push_back({coord(rng), coord(rng)});
            sizes.push_back(n);
        }
        const TPolygonSet set{points, sizes};
        TPixelBuffer buffer(40, 40, kWhite);
        FillPolygons(buffer, set, kBlack);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                ASSERT_EQ(buffer.At(x, y) == kBlack, WindingNumberAt(set, x, y) != 0) << it << " at " << x << "," << y;
    }
}

TEST(ScanlineFill, PenLightsTheNearestCentresAndOnlyInsideTheClip) {
    // A triangle (2,2)-(7,2)-(7,7), and a flat polygon along row 5 reaching far past both sides of
    // the buffer. The pen must light the triangle's three edges (its diagonal as x == y) and all
    // of row 5.
    const std::vector<TPixelPoint> points{{2, 2}, {7, 2}, {7, 7}, {-20, 5}, {30, 5}, {-20, 5}};
    const std::vector<int32_t> sizes{3, 3};
    TPixelBuffer buffer(10, 10, kWhite);
    // The clip rectangle starts at column -1 and row 0.
    StrokePolygons(buffer, {points, sizes}, kBlack, TPixelRect{-1, 0, 10, 10});
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            const bool edge = (y == 2 && x >= 2 && x <= 7) || (x == 7 && y >= 2 && y <= 7) ||
                              (x == y && x >= 2 && x <= 7) || (y == 5);
            EXPECT_EQ(buffer.At(x, y) == kBlack, edge && y > 0) << x << "," << y;
        }
}

TEST(ScanlineFill, RefusesOversizedBuffers) {
    TPixelBuffer b;
    // A negative size and a 2^20 by 2^20 buffer are both refused, and the buffer stays empty with
    // width 0.
    EXPECT_FALSE(b.Reset(-1, 5));
    EXPECT_FALSE(b.Reset(1 << 20, 1 << 20));
    EXPECT_EQ(b.Width(), 0);
    FillAndStrokePolygons(b, {}, kBlack, kBlack, WholeBuffer(b));  // nothing to do, nothing read
}

// --- Glyphs ---------------------------------------------------------------

// A glyph table assembled in memory: glyph numbers from 1.
class GlyphTable {
public:
    // Returns Count() after appending, so the first glyph added is number 1.
    int AddSimple(TGlyphSimpleData data) {
        TGlyphEntry e;
        e.kind = GlyphSimple;
        e.simple = std::make_unique<TGlyphSimpleData>(std::move(data));
        glyf.AppendEntry(std::move(e));
        return glyf.Count();
    }
    int AddComposite(std::vector<TGlyphComponent> components) {
        TGlyphEntry e;
        e.kind = GlyphComposite;
        e.composite = std::make_unique<TGlyphCompositeData>();
        e.composite->components = std::move(components);
        glyf.AppendEntry(std::move(e));
        return glyf.Count();
    }
    int AddEmpty() {
        // A default-constructed entry; drawing it succeeds and fills nothing, as the cycles test
        // checks.
        glyf.AppendEntry(TGlyphEntry{});
        return glyf.Count();
    }
    TFTglyf glyf;
};

TGlyphComponent Use(int glyph, int16_t dx = 0, int16_t dy = 0) {
    TGlyphComponent c;
    // Components hold 0-based indices, while the table's numbers start at 1.
    c.glyphIndex = uint16_t(glyph - 1);
    c.dx = dx;
    c.dy = dy;
    return c;
}

// Clockwise in font units (y up), as TrueType outer contours run.
TGlyphSimpleData Square(double x0, double y0, double x1, double y1) {
    // Up the left side, across the top, then down the right: clockwise with y pointing up.
    return Outline({{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}});
}

// unitsPerEm 100 at 75 points and 96 pixels per inch: one pixel per unit.
// With a 200-row bitmap and origin y -50 the baseline is row 50... so that
// font (x, y) lands on pixel (originX + x, 150 - y) with originY 50.
struct Sheet {
    TPixelBuffer bitmap{300, 300, kWhite};
    bool Draw(const TFTglyf& glyf, int glyph, int32_t originX = 50) {
        return DrawGlyphToBitmap(glyf, 100, glyph, 75.0, -1, 0, originX, TScreenResolution{}, bitmap);
    }
    bool Filled(int32_t originX, double fx, double fy) const {
        return bitmap.At(originX + int32_t(fx), 150 - int32_t(fy)) == kBlack;
    }
};

TEST(GlyphDrawing, AnOKeepsItsCounterEmpty) {
    GlyphTable t;
    // Quadratic circles: outer clockwise, counter anticlockwise.
    const int o = t.AddSimple(Outline({
        {{50, 0}, Off(0, 0), {0, 50}, Off(0, 100), {50, 100}, Off(100, 100), {100, 50}, Off(100, 0)},
        {{50, 25}, Off(75, 25), {75, 50}, Off(75, 75), {50, 75}, Off(25, 75), {25, 50}, Off(25, 25)},
    }));
    Sheet s;
    ASSERT_TRUE(s.Draw(t.glyf, o));
    EXPECT_FALSE(s.Filled(50, 50, 50));  // the counter
    EXPECT_FALSE(s.Filled(50, 40, 60));
    // At x 12 the point is 38 units from the centre, between the counter's radius of 25 and the
    // outer radius of 50.
    EXPECT_TRUE(s.Filled(50, 12, 50));  // the ring
    EXPECT_TRUE(s.Filled(50, 88, 50));
    EXPECT_TRUE(s.Filled(50, 50, 8));
    EXPECT_FALSE(s.Filled(50, -5, 50));  // outside
}

TEST(GlyphDrawing, OverlappingContoursOfOneDirectionFillTheirUnion) {
    GlyphTable t;
    TGlyphSimpleData two = Square(0, 0, 60, 60);
    const TGlyphSimpleData second = Square(40, 40, 100, 100);
    two.points.insert(two.points.end(), second.points.begin(), second.points.end());
    // End index of the second square, whose four points follow the first square's four.
    two.endPoints.push_back(7);
    const int same = t.AddSimple(two);
    // The same squares with the second one reversed: the overlap cancels.
    TGlyphSimpleData reversed = two;
    // Reversing points 4-7 turns the second square anticlockwise. In the 40-60 overlap its winding
    // then cancels the first square's.
    std::reverse(reversed.points.begin() + 4, reversed.points.end());
    const int opposite = t.AddSimple(reversed);

    Sheet s;
    ASSERT_TRUE(s.Draw(t.glyf, same));
    EXPECT_TRUE(s.Filled(50, 50, 50));
    EXPECT_TRUE(s.Filled(50, 10, 10));
    EXPECT_TRUE(s.Filled(50, 90, 90));
    // (90, 10) and (10, 90) lie in neither square, so the union has two notches.
    EXPECT_FALSE(s.Filled(50, 90, 10));
    EXPECT_FALSE(s.Filled(50, 10, 90));

    Sheet r;
    ASSERT_TRUE(r.Draw(t.glyf, opposite));
    EXPECT_FALSE(r.Filled(50, 50, 50));
    EXPECT_TRUE(r.Filled(50, 10, 10));
}

TEST(GlyphDrawing, BaselineAndEmHeight) {
    GlyphTable t;
    const int g = t.AddSimple(Square(0, 0, 1000, 1000));
    TPixelBuffer b(100, 100, kWhite);
    // unitsPerEm 1000 at 30 points, 96 ppi: the em is 40 pixels tall.
    ASSERT_TRUE(DrawGlyphToBitmap(t.glyf, 1000, g, 30.0, -1, 0, 10, TScreenResolution{}, b));
    EXPECT_EQ(b.At(20, 50), kBlack);  // font y = 0 on row 50
    EXPECT_EQ(b.At(20, 51), kWhite);
    EXPECT_EQ(b.At(20, 10), kBlack);  // font y = 1000 on row 50 - 40
    EXPECT_EQ(b.At(20, 9), kWhite);
    EXPECT_EQ(b.At(10, 30), kBlack);  // font x = 0 on column originX
    EXPECT_EQ(b.At(9, 30), kWhite);
    // Rows above the clip top stay as they were.
    TPixelBuffer c(100, 100, kWhite);
    // With 20 as the clip top, row 20 itself stays white as well as the rows above it.
    ASSERT_TRUE(DrawGlyphToBitmap(t.glyf, 1000, g, 30.0, 20, 0, 10, TScreenResolution{}, c));
    EXPECT_EQ(c.At(20, 15), kWhite);
    EXPECT_EQ(c.At(20, 20), kWhite);
    EXPECT_EQ(c.At(20, 21), kBlack);
}

TEST(GlyphDrawing, NestedCompositesWithScaledAndRotatedComponents) {
    GlyphTable t;
    const int square = t.AddSimple(Square(0, 0, 100, 100));
    const int shifted = t.AddComposite({Use(square, 100, 0)});
    TGlyphComponent half = Use(shifted, 0, 50);
    // shifted scaled by half covers x 50..100 and y 0..50; raised by 50, it covers 50..100 on both
    // axes.
    half.xscale = half.yscale = 0.5;
    TGlyphComponent turned = Use(shifted);  // 90 degrees: x' = y, y' = -x
    turned.twoByTwo = true;
    turned.xscale = turned.yscale = 0.0;
    turned.scale01 = -1.0;
    // With x' = y and y' = -x, shifted's x of 100..200 becomes y of -200..-100, and its y of
    // 0..100 becomes x of 0..100.
    turned.scale10 = 1.0;
    const int both = t.AddComposite({half, turned});
    const int inner = t.AddComposite({Use(square, 0, 50)});
    const int outer = t.AddComposite({Use(inner, 100, 0)});

    auto bounds = [&](int glyph) {
        TPixelCoordinates r;
        r.ScaleX = r.ScaleY = 1.0;
        EXPECT_TRUE(AddGlyphOutline(t.glyf, glyph, r));
        return r.GetBounds();
    };
    EXPECT_EQ(bounds(shifted), (TPixelRect{100, 0, 200, 100}));
    // Bounds come out in font units here: x is 0..100 from both copies, and y runs from -200 (the
    // turned copy) to 100 (the half copy).
    EXPECT_EQ(bounds(both), (TPixelRect{0, -200, 100, 100}));
    EXPECT_EQ(bounds(outer), (TPixelRect{100, 50, 200, 150}));  // offsets add up

    Sheet s;
    ASSERT_TRUE(s.Draw(t.glyf, both, 100));
    EXPECT_TRUE(s.Filled(100, 75, 75));    // the half-size copy
    EXPECT_TRUE(s.Filled(100, 50, -130));  // the turned copy, below the baseline
    EXPECT_FALSE(s.Filled(100, 25, 25));
    EXPECT_FALSE(s.Filled(100, 150, 50));
}

TEST(GlyphDrawing, CompositeCyclesDepthAndBadReferencesFailCleanly) {
    GlyphTable t;
    const int square = t.AddSimple(Square(0, 0, 10, 10));
    // self and a start empty and get their components only once they have numbers, so that the
    // cycles can be built.
    const int self = t.AddComposite({});
    t.glyf.Composite(self);  // keep the entry; add the self reference below
    t.glyf.Entry(self).composite->components = {Use(square), Use(self)};
    const int a = t.AddComposite({});
    const int b = t.AddComposite({Use(a)});
    t.glyf.Entry(a).composite->components = {Use(b)};
    // Glyph 5000 is past the end of the table.
    const int dangling = t.AddComposite({Use(square), Use(5000)});
    const int twice = t.AddComposite({Use(square), Use(square, 20, 0)});
    int chain = square;
    // Builds kMaxComponentDepth + 1 composite levels above the square, and chain must fail.
    for (int i = 0; i <= TFTglyf::kMaxComponentDepth; ++i)
        chain = t.AddComposite({Use(chain)});
    const int empty = t.AddEmpty();
    const int noContours = t.AddSimple(TGlyphSimpleData{});

    // 0 and Count() + 1 fall outside the 1-based numbering. A simple glyph with no contours is
    // refused, unlike the empty entry below.
    for (int bad : {self, a, b, dangling, chain, noContours, 0, t.glyf.Count() + 1}) {
        TPixelCoordinates r;
        r.ScaleX = r.ScaleY = 1.0;
        // One square goes in first, so the contour count after a refusal shows that nothing was
        // appended.
        ASSERT_TRUE(r.AddOutline(Square(0, 0, 1, 1)));
        EXPECT_FALSE(AddGlyphOutline(t.glyf, bad, r)) << bad;
        EXPECT_EQ(r.SourceContourCount(), 1) << bad;  // nothing half-appended
        TPixelBuffer bitmap(50, 50, kWhite);
        EXPECT_FALSE(DrawGlyphToBitmap(t.glyf, 100, bad, 75.0, -1, 0, 0, TScreenResolution{}, bitmap));
        EXPECT_EQ(bitmap.Pixels(), std::vector<uint32_t>(2500, kWhite)) << bad;
    }
    TPixelCoordinates r;
    EXPECT_TRUE(AddGlyphOutline(t.glyf, twice, r));  // used twice is not a cycle
    // One contour for each use of the square.
    EXPECT_EQ(r.SourceContourCount(), 2);
    TPixelBuffer bitmap(50, 50, kWhite);
    // The empty entry draws successfully and leaves every pixel white.
    EXPECT_TRUE(DrawGlyphToBitmap(t.glyf, 100, empty, 75.0, -1, 0, 0, TScreenResolution{}, bitmap));
    EXPECT_EQ(bitmap.Pixels(), std::vector<uint32_t>(2500, kWhite));
}

TEST(GlyphDrawing, OverflowingSizesAndResolutionsFailWithNothingDrawn) {
    GlyphTable t;
    const int g = t.AddSimple(Square(0, 0, 1000, 1000));
    for (double size :
         {1e9, 1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        TPixelBuffer b(20, 20, kWhite);
        EXPECT_FALSE(DrawGlyphToBitmap(t.glyf, 1000, g, size, -1, 0, 0, TScreenResolution{}, b)) << size;
        EXPECT_EQ(b.Pixels(), std::vector<uint32_t>(400, kWhite));
    }
    TPixelBuffer b(20, 20, kWhite);
    // A unitsPerEm of 0 is refused, and so is INT32_MAX in the argument that the other calls pass
    // as 0.
    EXPECT_FALSE(DrawGlyphToBitmap(t.glyf, 0, g, 10, -1, 0, 0, TScreenResolution{}, b));
    EXPECT_FALSE(DrawGlyphToBitmap(t.glyf, 1000, g, 10, -1, INT32_MAX, 0, TScreenResolution{}, b));
}

TEST(GlyphDrawing, AGlyphFarOutsideFillsNothingAndOneAroundEverythingFillsAll) {
    GlyphTable t;
    // 5000..9000 units is thousands of pixels off the 30 by 30 buffer at one pixel per unit.
    const int far = t.AddSimple(Square(5000, 5000, 9000, 9000));
    const int around = t.AddSimple(Square(-5000, -5000, 5000, 5000));
    TPixelBuffer b(30, 30, kWhite);
    ASSERT_TRUE(DrawGlyphToBitmap(t.glyf, 100, far, 75.0, -1, 0, 0, TScreenResolution{}, b));
    EXPECT_EQ(b.Pixels(), std::vector<uint32_t>(900, kWhite));
    // The same buffer is drawn over; a square enclosing the whole buffer must turn every pixel
    // black.
    ASSERT_TRUE(DrawGlyphToBitmap(t.glyf, 100, around, 75.0, -1, 0, 0, TScreenResolution{}, b));
    EXPECT_EQ(b.Pixels(), std::vector<uint32_t>(900, kBlack));
}

class RecordingCanvas : public TGlyphCanvas {
public:
    // 72 pixels per inch makes one point one pixel.
    TScreenResolution Resolution() const override { return {72.0, 72.0}; }
    void FillPolygons(const TPolygonSet& p) override {
        ++calls;
        // Keeps only the last call's points; calls shows there was exactly one.
        points.assign(p.points.begin(), p.points.end());
    }
    int calls = 0;
    std::vector<TPixelPoint> points;
};

TEST(GlyphDrawing, CanvasReceivesClippedPolygonsOnItsBaseline) {
    GlyphTable t;
    const int g = t.AddSimple(Square(0, 0, 100, 100));
    RecordingCanvas canvas;
    // 72 ppi, unitsPerEm 100, 10 points: 0.1 pixel per unit; round(2 * 10.3) / 2 = 10.
    ASSERT_TRUE(DrawGlyphOnCanvas(t.glyf, 100, g, canvas, 10.3, 5, 7, TPixelRect{0, 0, 100, 100}));
    EXPECT_EQ(canvas.calls, 1);
    // The 100-unit square becomes 10 pixels. Font y 0 lands on row 15 and font y 100 on row 5,
    // since rows grow downward, and x runs from 7 to 17.
    EXPECT_EQ(canvas.points, (std::vector<TPixelPoint>{{7, 15}, {7, 5}, {17, 5}, {17, 15}}));
    RecordingCanvas clipped;
    // At 1000 pt the square is far larger than the 10..20 clip rectangle. Its vertices must stay
    // within 5 pixels of the clip horizontally.
    ASSERT_TRUE(DrawGlyphOnCanvas(t.glyf, 100, g, clipped, 1000.0, 0, 0, TPixelRect{10, 10, 20, 20}));
    for (const TPixelPoint& v : clipped.points) {
        EXPECT_GE(v.x, 5);
        EXPECT_LE(v.x, 25);
    }
}

}  // namespace
}  // namespace ovl
