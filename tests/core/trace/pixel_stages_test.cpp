/*
 * Tests the pixel stages of TBitmapToContours, mostly through the helpers in trace_test_util.h.
 * These stages turn grey pixels into set cells, then shrink or grow them, then give each cell a
 * corner code, and then walk the outlines into lattice polygons. Knee removal and the
 * minimum-point filter follow. Small ASCII pictures fix the expected point counts, the start
 * point, the direction and the order of polygons. Random images check two things: the corner codes
 * match a cell-by-cell rule across 64-cell word edges, and every polygon is closed with unit steps
 * inside the frame. The grid class TDynamicArray is checked separately.
 */
#include <gtest/gtest.h>

#include <random>

#include "trace/tracer.h"
#include "trace_test_util.h"

namespace ovl {
namespace {

using test::ImageFromArt;
using test::PlainSettings;
using test::TracePolygons;
using test::TwiceArea;

// One parameter set: a picture, whether diagonal joins are on, and the point counts expected.
struct PolygonCase {
    const char* name;
    std::vector<std::string> art;
    bool diagonals;
    std::vector<int> counts;  // point count of each polygon, in order
};

class PolygonCounts : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(PolygonCounts, MatchTheShape) {
    const auto& c = GetParam();
    auto s = PlainSettings();
    s.IncludeDiagonals = c.diagonals;
    const auto polys = TracePolygons(ImageFromArt(c.art), s);
    std::vector<int> counts;
    for (const auto& p : polys)
        counts.push_back(p.Count());
    EXPECT_EQ(counts, c.counts);
}

// Counts are lattice points around the outline. A 4x3 block has 2 * (4 + 3) = 14. The ring's hole
// is one pixel, so it has 4. With diagonals on, three touching corners join into one polygon of
// 12; with them off they give three of 4. A 4x3 image that fills the frame keeps only its inner
// 2x1 cells, giving 2 * (2 + 1) = 6. Images of 1x1 and 2x2 keep nothing once the frame is cleared.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PolygonCounts,
    ::testing::Values(PolygonCase{"SinglePixel", {"...", ".#.", "..."}, true, {4}},
                      PolygonCase{"Block4x3", {"......", ".####.", ".####.", ".####.", "......"}, true, {14}},
                      PolygonCase{"Ring", {".....", ".###.", ".#.#.", ".###.", "....."}, true, {12, 4}},
                      PolygonCase{"DiagonalJoined", {".....", ".#...", "..#..", "...#.", "....."}, true, {12}},
                      PolygonCase{"DiagonalApart", {".....", ".#...", "..#..", "...#.", "....."}, false, {4, 4, 4}},
                      PolygonCase{"Checkerboard", {".....", ".#.#.", "..#..", ".#.#.", "....."}, true, {20}},
                      PolygonCase{"AntiDiagonal", {".....", "...#.", "..#..", ".#...", "....."}, true, {12}},
                      PolygonCase{"TouchingFrameIsCut", {"####", "####", "####"}, true, {6}},
                      PolygonCase{"Tiny1x1", {"#"}, true, {}}, PolygonCase{"Tiny2x2", {"##", "##"}, true, {}},
                      PolygonCase{"Empty", {"....", "....", "...."}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelStages, SinglePixelGivesItsFourCorners) {
    const auto polys = TracePolygons(ImageFromArt({"....", "..#.", "...."}), PlainSettings());
    ASSERT_EQ(polys.Count(), 1);
    // pixel (2, 1): corners (1, 0), (1, 1), (2, 1), (2, 0)
    const std::vector<TScreenTrueTypePoint> want{{1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}};
    EXPECT_EQ(polys[0].Points(), want);
}

TEST(PixelStages, BlockStartsTopLeftAndGoesDownFirst) {
    const auto polys = TracePolygons(ImageFromArt({"......", ".####.", ".####.", ".####.", "......"}), PlainSettings());
    ASSERT_EQ(polys.Count(), 1);
    // The block covers pixels (1, 1) to (4, 3), so its top-left lattice point is (0, 0), and the
    // second point shows the walk goes down first.
    EXPECT_EQ(polys[0][0].X, 0);
    EXPECT_EQ(polys[0][0].Y, 0);
    EXPECT_EQ(polys[0][1].X, 0);
    EXPECT_EQ(polys[0][1].Y, 1);
}

TEST(PixelStages, RingOuterAndInnerRunOppositeWays) {
    const auto polys = TracePolygons(ImageFromArt({".....", ".###.", ".#.#.", ".###.", "....."}), PlainSettings());
    ASSERT_EQ(polys.Count(), 2);
    // y grows downwards: a negative shoelace sum is counter-clockwise on screen.
    EXPECT_LT(TwiceArea(polys[0]), 0);
    // The hole runs the other way from the outline around it.
    EXPECT_GT(TwiceArea(polys[1]), 0);
}

TEST(PixelStages, MinimumPointsKeepsEqualCountDropsOneFewer) {
    const auto img = ImageFromArt({"......", ".####.", ".####.", ".####.", "......"});  // 14 points
    // The block has 14 points. Minimums of 13 and 14 keep it, and 15 drops it.
    for (int minimum : {13, 14, 15}) {
        auto s = PlainSettings();
        s.MinimumPoints = minimum;
        EXPECT_EQ(TracePolygons(img, s).Count(), minimum <= 14 ? 1 : 0) << minimum;
    }
    // Stage 7 on its own applies the same limit.
    TBitmapToContours t(img, PlainSettings());
    TScreenTrueTypePointList l;
    for (int i = 0; i < 5; ++i)
        l.Add(i, 0);
    // A five-point list is put straight into WorkContours, so only RemoveSmallContours acts on it.
    t.WorkContours.Add(l);
    t.Settings.MinimumPoints = 5;
    t.RemoveSmallContours();
    EXPECT_EQ(t.WorkContours.Count(), 1);
    t.Settings.MinimumPoints = 6;
    t.RemoveSmallContours();
    EXPECT_EQ(t.WorkContours.Count(), 0);
}

// A grey level for the middle pixel, the threshold, the negative flag, and whether that cell
// should end up set.
struct ThresholdCase {
    std::uint8_t grey;
    std::uint8_t threshold;
    bool negative;
    bool set;
};

class Threshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(Threshold, DecidesSetPixels) {
    const auto c = GetParam();
    // The background is 0 for a negative image and 255 otherwise, so the surrounding cells stay
    // clear in both modes.
    TTraceImage img(3, 3, c.negative ? 0 : 255);
    img.At(1, 1) = c.grey;
    auto s = PlainSettings();
    s.Threshold = c.threshold;
    s.NegativeImage = c.negative;
    TBitmapToContours t(img, s);
    t.CreateGrid();
    t.AnalyzeImage();
    EXPECT_EQ(t.GridPtr()->Cell(1, 1), c.set ? 1 : 0);
}

// Without NegativeImage a cell is set when grey <= threshold: 128 at 128 is set, 129 is not. With
// it, a cell is set when grey > threshold: 129 at 128 is set, while 128 at 128 and 255 at 255 are
// not.
INSTANTIATE_TEST_SUITE_P(Cases, Threshold,
                         ::testing::Values(ThresholdCase{128, 128, false, true}, ThresholdCase{129, 128, false, false},
                                           ThresholdCase{0, 0, false, true}, ThresholdCase{128, 128, true, false},
                                           ThresholdCase{129, 128, true, true}, ThresholdCase{255, 255, true, false}));

TEST(PixelStages, GreyOfRgbComparesLikeTheExactValue) {
    // sqrt((100² + 100² + 101²) / 3) = 100.33: above 100, so not set at threshold 100.
    EXPECT_EQ(GreyLevelOf(100, 100, 101), 101);
    // Equal channels give back that channel.
    EXPECT_EQ(GreyLevelOf(128, 128, 128), 128);
    EXPECT_EQ(GreyLevelOf(255, 255, 255), 255);
    EXPECT_EQ(GreyLevelOf(0, 0, 0), 0);
}

TEST(PixelStages, ShrinkingFillsSinglePixelHoleAndPeelsARing) {
    // A 5x5 block with a one-pixel hole at (3, 3), inside a clear border.
    const auto img = ImageFromArt({".......", ".#####.", ".#####.", ".##.##.", ".#####.", ".#####.", "......."});
    auto s = PlainSettings();
    s.ErodeDilate = -1;
    TBitmapToContours t(img, s);
    test::PrepareGrid(t);
    const auto& g = *t.GridPtr();
    // (2, 2) is cleared even though the hole next to it is filled by the same shrink.
    EXPECT_EQ(g.Cell(3, 3), 1);  // the hole had eight set neighbours
    EXPECT_EQ(g.Cell(1, 1), 0);  // outer ring peeled
    EXPECT_EQ(g.Cell(2, 2), 0);  // next to the former hole
}

TEST(PixelStages, GrowingNeverClearsAndLeavesTheFrameClear) {
    // One pixel is at (2, 2), and another at (6, 4), in the last column, which the frame clears.
    // Growing 3 steps from (2, 2) reaches x -1..5 and y -1..5. That covers every inner cell of
    // this 7x6 grid, x 1..5 and y 1..4.
    const auto img = ImageFromArt({".......", ".......", "..#....", ".......", "......#", "......."});
    auto s = PlainSettings();
    s.ErodeDilate = 3;
    TBitmapToContours t(img, s);
    test::PrepareGrid(t);
    const auto& g = *t.GridPtr();
    for (std::int32_t y = 0; y < g.Height(); ++y)
        for (std::int32_t x = 0; x < g.Width(); ++x) {
            const bool frame = x == 0 || y == 0 || x == g.Width() - 1 || y == g.Height() - 1;
            EXPECT_EQ(g.Cell(x, y), frame ? 0 : 1) << x << "," << y;
        }
}

TEST(PixelStages, GridAccessOutsideRaisesTheMessage) {
    // A grid 3 wide and 2 tall, so (2, 1) is the last valid cell. Each pair below is one step
    // outside it on a different side.
    TDynamicArray g(3, 2);
    EXPECT_NO_THROW(g.Cell(2, 1));
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        try {
            g.Cell(x, y);
            ADD_FAILURE() << x << "," << y;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Wrong Row, Column pair!");
        }
    }
}

TEST(PixelStages, GridsOfEverySizeStartClearAndHoldTheirLastCell) {
    // Grids of 512 KB and more get a mapping of their own, rounded up to
    // whole large pages; smaller ones come from the heap.
    struct Case {
        std::int32_t w, h;
        bool ownMapping;
    };
    // At four bytes a cell, 362x362 is 524,176 bytes, just under 512 KB, and 363x362 is 525,624,
    // just over.
    for (const Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{3, 2, false}, Case{362, 362, false},
                         Case{363, 362, true}, Case{1000, 600, true}, Case{4096, 4096, true}}) {
        TDynamicArray g(c.w, c.h);
        EXPECT_EQ(g.InLargePages(), c.ownMapping) << c.w << "x" << c.h;
        // A 0x0 grid has no cells to read or write.
        if (c.w == 0)
            continue;
        const std::int32_t lx = c.w - 1, ly = c.h - 1;
        for (auto [x, y] :
             std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {lx, 0}, {lx / 2, ly / 2}, {lx, ly}})
            EXPECT_EQ(g.Cell(x, y), 0) << c.w << "x" << c.h << " at " << x << "," << y;
        g(0, 0) = -1;
        g(lx, ly) = 0x7FFFFFFF;
        EXPECT_EQ(g.Row(ly)[lx], 0x7FFFFFFF);
        // In a 1x1 grid the first and last cells are the same cell, so the later write of
        // 0x7FFFFFFF is what remains.
        EXPECT_EQ(g.Cell(0, 0), c.w * c.h == 1 ? 0x7FFFFFFF : -1);
    }
}

TEST(PixelStages, KneeRemovalDropsClockwiseUnitTurns) {
    // A 2x2 block: 8 lattice points; its four outer corners are
    // counter-clockwise turns, the mid-side points straight, so nothing goes.
    auto s = PlainSettings();
    s.RemoveKnees = true;
    auto block = TracePolygons(ImageFromArt({"....", ".##.", ".##.", "...."}), s);
    ASSERT_EQ(block.Count(), 1);
    EXPECT_EQ(block[0].Count(), 8);
    // An L shape has one inner (clockwise on screen) corner, which goes.
    auto l = TracePolygons(ImageFromArt({"....", ".#..", ".##.", "...."}), s);
    ASSERT_EQ(l.Count(), 1);
    // The L has the 8 lattice points of its outline, and removing the one inner corner leaves 7.
    // The next line shows all 8 stay when RemoveKnees is off.
    EXPECT_EQ(l[0].Count(), 7);
    s.RemoveKnees = false;
    EXPECT_EQ(TracePolygons(ImageFromArt({"....", ".#..", ".##.", "...."}), s)[0].Count(), 8);
}

// Corner codes straight from the rule, one cell at a time: a corner where
// one of the three cells around it is clear, a diagonal where both sides
// are clear and the cell across is set. Outside the grid counts as set.
std::int32_t ExpectedCode(const TTraceImage& binary, std::int32_t x, std::int32_t y, bool diagonals) {
    // In the preview a set cell is 0 and a clear one 255, so a nonzero pixel means clear.
    auto clear = [&](std::int32_t cx, std::int32_t cy) {
        if (cx < 0 || cy < 0 || cx >= binary.Width || cy >= binary.Height)
            return false;
        return binary.At(cx, cy) != 0;
    };
    // A clear cell gets code 0, whatever its neighbours are.
    if (clear(x, y))
        return 0;
    const bool l = clear(x - 1, y), r = clear(x + 1, y), u = clear(x, y - 1), d = clear(x, y + 1);
    const bool ul = clear(x - 1, y - 1), ur = clear(x + 1, y - 1), dl = clear(x - 1, y + 1), dr = clear(x + 1, y + 1);
    // Each corner flag is added when any of the three cells meeting at that corner is clear.
    std::int32_t code = TBitmapToContours::kSet;
    if (l || ul || u)
        code += TBitmapToContours::kTL;
    if (u || ur || r)
        code += TBitmapToContours::kTR;
    if (r || dr || d)
        code += TBitmapToContours::kBR;
    if (d || dl || l)
        code += TBitmapToContours::kBL;
    // A diagonal flag is added only when both side neighbours are clear and the cell across the
    // corner is set, and only with diagonals on.
    if (diagonals) {
        if (l && u && !ul)
            code += TBitmapToContours::kDiagTL;
        if (u && r && !ur)
            code += TBitmapToContours::kDiagTR;
        if (r && d && !dr)
            code += TBitmapToContours::kDiagBR;
        if (d && l && !dl)
            code += TBitmapToContours::kDiagBL;
    }
    return code;
}

// The codes are worked out 64 cells at a time: widths around whole words,
// shapes across word edges and against the last column, with and without
// growing (which rebuilds the bits from the grid).
TEST(PixelStages, CornerCodesFollowTheRuleAcrossWordEdges) {
    std::mt19937 rng(7);
    // The widths sit around multiples of 64, so shapes cross word edges and meet a last word that
    // is only partly used.
    for (std::int32_t w : {1, 2, 63, 64, 65, 127, 128, 129, 200}) {
        for (int grow : {0, 1}) {
            const std::int32_t h = 9;
            TTraceImage img(w, h, 255);
            std::bernoulli_distribution dark(0.45);
            for (auto& px : img.Pixels)
                px = dark(rng) ? 0 : 255;
            for (bool diagonals : {true, false}) {
                auto s = PlainSettings();
                s.IncludeDiagonals = diagonals;
                s.ErodeDilate = grow;
                // PreviewBitmap gives the thresholded, grown grid that the expected codes are
                // worked out from.
                const TTraceImage binary = PreviewBitmap(img, s);
                TBitmapToContours t(img, s);
                test::PrepareGrid(t);
                t.RetrieveContours();
                const auto& g = *t.GridPtr();
                for (std::int32_t y = 0; y < h; ++y)
                    for (std::int32_t x = 0; x < w; ++x)
                        ASSERT_EQ(g.Cell(x, y), ExpectedCode(binary, x, y, diagonals))
                            << "width " << w << " grow " << grow << " diagonals " << diagonals << " at " << x << ","
                            << y;
                // Every outline starts from a cell with a corner: the same
                // polygons as a scan of every cell would give.
                t.AssignContours();
                TBitmapToContours full(img, s);
                test::PrepareGrid(full);
                full.RetrieveContours();
                full.AddBorders();  // leaves the codes of the clear frame as they are, forgets the outline bits
                full.AssignContours();
                // Equal lists show that starting only from cells with a corner finds the same
                // polygons, in the same order, as the full scan.
                EXPECT_EQ(t.WorkContours.Lists(), full.WorkContours.Lists()) << "width " << w;
            }
        }
    }
}

TEST(PixelStages, CellsSetThroughTheGridAreTraced) {
    const auto img = ImageFromArt({".....", ".....", ".....", ".....", "....."});
    TBitmapToContours t(img, PlainSettings());
    t.CreateGrid();
    t.AnalyzeImage();
    t.AddBorders();
    // The cell is set in the grid after the image has been read. A 4-point polygon shows the
    // tracing reads the grid, not the image.
    t.GridPtr()->Cell(2, 2) = 1;
    t.RetrieveContours();
    t.AssignContours();
    ASSERT_EQ(t.WorkContours.Count(), 1);
    EXPECT_EQ(t.WorkContours[0].Count(), 4);
}

TEST(PixelStages, RandomBlobsGiveClosedUnitStepPolygons) {
    std::mt19937 rng(20240607);
    for (int round = 0; round < 20; ++round) {
        // Twenty images of 8 to 47 pixels a side, with darkness from 0.2 to 0.65 and a random grow
        // or shrink of -2 to 2.
        const int w = 8 + static_cast<int>(rng() % 40), h = 8 + static_cast<int>(rng() % 40);
        TTraceImage img(w, h, 255);
        std::bernoulli_distribution dark(0.2 + 0.05 * (round % 10));
        for (auto& px : img.Pixels)
            px = dark(rng) ? 0 : 255;
        for (bool diagonals : {true, false}) {
            auto s = PlainSettings();
            s.IncludeDiagonals = diagonals;
            s.ErodeDilate = static_cast<int>(rng() % 5) - 2;
            const auto polys = TracePolygons(img, s);
            for (const auto& p : polys) {
                ASSERT_GE(p.Count(), 4);
                for (int i = 0; i < p.Count(); ++i) {
                    // Each step, including the one from the last point to index Count(), must move
                    // exactly one unit along one axis.
                    const int dx = std::abs(p[i + 1].X - p[i].X), dy = std::abs(p[i + 1].Y - p[i].Y);
                    ASSERT_EQ(dx + dy, 1) << "round " << round << " point " << i;
                    // Lattice coordinates are one less than pixel coordinates and the frame is
                    // always clear, so points stay within 0..w-2 and 0..h-2.
                    ASSERT_TRUE(p[i].X >= 0 && p[i].X < w - 1 && p[i].Y >= 0 && p[i].Y < h - 1);
                }
            }
        }
    }
}

TEST(PixelStages, PreviewShowsTheBinarisedGrownGrid) {
    const auto img = ImageFromArt({".....", ".....", "..#..", ".....", "....."});
    auto s = PlainSettings();
    s.ErodeDilate = 1;
    // Growing by 1 turns the single pixel at (2, 2) into the 3x3 square from (1, 1) to (3, 3),
    // shown as 0 in the preview.
    const auto pre = PreviewBitmap(img, s);
    ASSERT_EQ(pre.Width, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pre.At(x, y), (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? 0 : 255);
    std::string error;
    TTraceImage bad;
    bad.Width = 10;
    bad.Height = 10;  // no pixel data
    // A size without pixel data gives an empty preview and fills in the error text.
    EXPECT_EQ(PreviewBitmap(bad, s, &error).Width, 0);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace ovl
