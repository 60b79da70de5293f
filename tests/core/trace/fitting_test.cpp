/*
 * Tests the bitmap tracer end to end through TraceBitmap and stage by stage through
 * TBitmapToContours. Each clean-up pass (double points, off-curve midpoints, knees, on-curve
 * straight runs) is held to a plain one-deletion-at-a-time version over random lists. Piece
 * fitting, for one thread and for two, must match ReferenceFit exactly. ClosestPointOnCurve,
 * Bearing and CalculateGlyphCoordinates are checked on worked cases, progress reports must come in
 * a fixed order, and random blobs must give contours in 16-bit range that never repeat a point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "trace/tracer.h"
#include "trace_test_util.h"

namespace ovl {
namespace {

using test::ImageFromArt;
using test::PlainSettings;
using P = TScreenTrueTypePoint;
constexpr std::uint8_t On = P::OnCurve, Off = P::OffCurve;

// Makes a white (255) image with a black (0) block bw by bh whose top-left pixel is (bx, by).
TTraceImage BlockImage(int w, int h, int bx, int by, int bw, int bh) {
    TTraceImage img(w, h, 255);
    for (int y = by; y < by + bh; ++y)
        for (int x = bx; x < bx + bw; ++x)
            img.At(x, y) = 0;
    return img;
}

// A set compares positions only: point order, kind and repeats do not count.
std::set<std::pair<int, int>> Coordinates(const TScreenTrueTypePointList& l) {
    std::set<std::pair<int, int>> s;
    for (const auto& p : l.Points())
        s.insert({p.X, p.Y});
    return s;
}

TEST(Fitting, RectangleEndsAsItsFourCorners) {
    auto s = PlainSettings();
    s.MaxQuadraticError = 1;
    s.MaxErrorDistance = 2;
    s.MaxAttempts = 50;
    s.MaxAngleDifference = 5;
    // The limits are tight enough that only the four corners survive, all of them on-curve.
    const auto out = TraceBitmap(BlockImage(24, 10, 1, 1, 22, 8), s);
    ASSERT_EQ(out.Status, TTraceStatus::Done) << out.Message;
    ASSERT_EQ(out.Contours.Count(), 1);
    const auto& c = out.Contours[0];
    EXPECT_EQ(Coordinates(c), (std::set<std::pair<int, int>>{{0, 10}, {0, 2}, {22, 2}, {22, 10}}));
    EXPECT_EQ(c.Count(), 4);
    for (const auto& p : c.Points())
        EXPECT_EQ(p.Kind, On);
}

// True when every point lies within `slack` of the box and the on-curve
// points reach each side of it.
bool HugsBox(const TScreenTrueTypePointList& c, int left, int bottom, int right, int top, int slack) {
    // Start extents at plus and minus 2^30 so the first on-curve point sets them.
    int minX = 1 << 30, maxX = -(1 << 30), minY = 1 << 30, maxY = -(1 << 30);
    for (const auto& p : c.Points()) {
        // Any point outside the box grown by slack fails at once; off-curve points only have to
        // stay inside it.
        if (p.X < left - slack || p.X > right + slack || p.Y < bottom - slack || p.Y > top + slack)
            return false;
        if (p.Kind != On)
            continue;
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    // Each side of the box must be reached by some on-curve point within slack.
    return std::abs(minX - left) <= slack && std::abs(maxX - right) <= slack && std::abs(minY - bottom) <= slack &&
           std::abs(maxY - top) <= slack;
}

TEST(Fitting, BandWiderThanThreeThousandFourHundredPixelsTouchingTheFrame) {
    // Every pixel dark: the shape touches the frame on all sides. Points of
    // the long sides lie farther than 3,162 pixels from the first guess of
    // the curve, beyond any fixed "best so far" distance.
    const auto out = TraceBitmap(TTraceImage(3500, 12, 0), TTraceSettings::PasteDefaults());
    ASSERT_EQ(out.Status, TTraceStatus::Done) << out.Message;
    ASSERT_EQ(out.Contours.Count(), 1);
    // Frame cleared: lattice 0 ... 3498 by 0 ... 10, four font units a pixel.
    EXPECT_TRUE(HugsBox(out.Contours[0], 0, 0, 4 * 3498, 40, 16));
    // A band this long must still end in a handful of points, not one per pixel.
    EXPECT_LT(out.Contours[0].Count(), 20);
}

TEST(Fitting, FrameTouchingShapeGrownStillCloses) {
    TTraceImage img(40, 30, 255);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 12; ++x)
            img.At(x, y) = 0;  // a bar along the left and top and bottom edge
    auto s = TTraceSettings::DialogDefaults();
    s.ErodeDilate = 4;
    const auto out = TraceBitmap(img, s);
    ASSERT_EQ(out.Status, TTraceStatus::Done) << out.Message;
    ASSERT_EQ(out.Contours.Count(), 1);
    // Grown 4 pixels to the right, frame cleared: lattice 0 ... 15 by 0 ... 28.
    EXPECT_TRUE(HugsBox(out.Contours[0], 0, 0, 4 * 15, 4 * 28, 8));
}

TEST(Fitting, SinglePixelPolygonIsFittedThenDroppedAsInvalid) {
    auto s = PlainSettings();
    s.MinimumPoints = 4;
    const auto out = TraceBitmap(ImageFromArt({"...", ".#.", "..."}), s);
    ASSERT_EQ(out.Status, TTraceStatus::Done);
    // The single pixel is traced and fitted, yet the contour has fewer than four points and is
    // removed, while the status stays Done.
    EXPECT_TRUE(out.Contours.Empty());
}

// q is the point searched for, t0 the parameter the search starts from, and k and t the expected
// closest point and parameter.
struct ClosestCase {
    const char* name;
    TBitmapToContours::TCurvePoint q;
    double t0;
    TBitmapToContours::TCurvePoint k;
    double t;
};

class Closest : public ::testing::TestWithParam<ClosestCase> {};

TEST_P(Closest, SampledPoint) {
    const auto c = GetParam();
    double t = c.t0;
    // t is passed by reference: it goes in as the start and comes out as the parameter found. For
    // the (0,1) case the search starts at 0.5 and returns (5,0) even though (0,0) is nearer, so
    // samples before the start are not looked at.
    const auto k = TBitmapToContours::ClosestPointOnCurve({0, 0}, {5, 0}, {10, 0}, c.q, t);
    EXPECT_NEAR(k.X, c.k.X, 1e-9);
    EXPECT_NEAR(k.Y, c.k.Y, 1e-9);
    EXPECT_NEAR(t, c.t, 1e-9);
}

// The piece is the straight segment (0,0)-(10,0); its middle equals its
// control point, so it is sampled at t = 0, 0.5, 1.
INSTANTIATE_TEST_SUITE_P(Cases, Closest,
                         ::testing::Values(ClosestCase{"BeyondTheEndCountsAsOnTheCurve", {20, 0}, 0, {20, 0}, 0},
                                           ClosestCase{"NearTheMiddle", {5, 1}, 0, {5, 0}, 0.5},
                                           ClosestCase{"SearchStartsAtGivenParameter", {0, 1}, 0.5, {5, 0}, 0.5},
                                           ClosestCase{"FarPointStillHasADefinedResult", {-5000, 0}, 0, {0, 0}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DoubleCase {
    const char* name;
    std::vector<P> in;
    std::vector<P> out;
};

class DoublePoints : public ::testing::TestWithParam<DoubleCase> {};

// An empty image is enough, since only the added contour is touched.
TEST_P(DoublePoints, Merge) {
    const auto& c = GetParam();
    TTraceImage img;
    TBitmapToContours t(img, PlainSettings());
    t.Contours.Add(TScreenTrueTypePointList(c.in));
    t.RemoveDoublePoints();
    EXPECT_EQ(t.Contours[0].Points(), c.out);
}

// The cases show the comparison wrapping from last to first, so a repeat of the first point at the
// end drops the first copy. Off-curve points equal to their predecessor are removed, two equal
// off-curve points merge into one on-curve point, and a lone point, being equal to itself, leaves
// an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoublePoints,
    ::testing::Values(
        DoubleCase{"TwoEqualOffCurveBecomeOneOnCurve",
                   {{0, 0, On}, {5, 5, Off}, {5, 5, Off}, {10, 0, On}},
                   {{0, 0, On}, {5, 5, On}, {10, 0, On}}},
        DoubleCase{"OffCurveEqualToOnCurvePredecessorGoes",
                   {{0, 0, On}, {0, 0, Off}, {10, 0, On}, {10, 10, On}},
                   {{0, 0, On}, {10, 0, On}, {10, 10, On}}},
        DoubleCase{"RepeatedFirstPointAtTheEnd",
                   {{0, 0, On}, {10, 0, On}, {10, 10, On}, {0, 0, On}},
                   {{10, 0, On}, {10, 10, On}, {0, 0, On}}},
        DoubleCase{"OffCurveLastEqualToFirstGoes", {{0, 0, On}, {10, 0, On}, {0, 0, Off}}, {{0, 0, On}, {10, 0, On}}},
        DoubleCase{"RunOfThreeEqual", {{1, 1, Off}, {1, 1, Off}, {1, 1, On}, {4, 4, On}}, {{1, 1, On}, {4, 4, On}}},
        DoubleCase{"LonePointGoes", {{3, 3, On}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// One deletion at a time, by index, as the clean-ups were first written:
// the linear passes must give the same lists.
template <class Pred>
void DeleteOneByOne(TScreenTrueTypePointList& l, Pred remove) {
    // Walking from the last index down keeps the indices still to visit valid after a deletion,
    // and a deleted point's neighbours then meet for the next step. At k = 0 the predecessor is
    // index -1, which the list takes around the closed contour, as c[i - 1] at i = 0 below does.
    for (int k = l.Count() - 1; k >= 0; --k)
        if (remove(l[k - 1], l[k], l[k + 1]))
            l.Delete(k);
}

void DoublePointsOneByOne(TScreenTrueTypePointList& l) {
    // For equal positions: an off-curve predecessor is deleted, and if both points are off-curve
    // the survivor becomes on-curve; an on-curve predecessor keeps its place and the current point
    // goes.
    for (int k = l.Count() - 1; k >= 0; --k) {
        auto& p = l[k - 1];
        auto& q = l[k];
        if (p.X != q.X || p.Y != q.Y)
            continue;
        if (p.Kind == Off) {
            if (q.Kind == Off)
                q.Kind = On;
            l.Delete(k - 1);
        } else {
            l.Delete(k);
        }
    }
}

TEST(Fitting, LinearCleanUpsMatchOneByOneDeletion) {
    std::mt19937 rng(77);
    for (int round = 0; round < 400; ++round) {
        std::vector<P> pts;
        // Each list has 1 to 12 points, with steps of -1, 0 or 1 on each axis and a kind drawn
        // from two values.
        const int n = 1 + static_cast<int>(rng() % 12);
        int x = 0, y = 0;
        for (int i = 0; i < n; ++i) {
            // small moves so that repeats, midpoints and unit turns are common
            x += static_cast<int>(rng() % 3) - 1;
            y += static_cast<int>(rng() % 3) - 1;
            pts.push_back({x, y, static_cast<std::uint8_t>(1 + rng() % 2)});
        }
        TTraceImage img;
        TBitmapToContours t(img, PlainSettings());

        TScreenTrueTypePointList ref(pts);
        DoublePointsOneByOne(ref);
        // One tracer is reused, so its contour list is cleared before each pass.
        t.Contours.Clear();
        t.Contours.Add(TScreenTrueTypePointList(pts));
        t.RemoveDoublePoints();
        ASSERT_EQ(t.Contours[0], ref) << "double points, round " << round;

        // With integer coordinates mx and my are multiples of 0.5, so mx * mx < 0.3 means q lies
        // at most half a unit from the midpoint of its neighbours on each axis: p (0,0), q (0,0),
        // r (1,0) gives 0.25 and q is removed. The check uses positions only.
        if (n >= 5) {
            TScreenTrueTypePointList mid(pts);
            DeleteOneByOne(mid, [](const P& p, const P& q, const P& r) {
                const double mx = (double(p.X) + r.X) / 2 - q.X, my = (double(p.Y) + r.Y) / 2 - q.Y;
                return mx * mx < 0.3 && my * my < 0.3;
            });
            t.Contours.Clear();
            t.Contours.Add(TScreenTrueTypePointList(pts));
            t.RemoveUselessOffCurvePoints();
            ASSERT_EQ(t.Contours[0], mid) << "midpoints, round " << round;
        }
    }
}

TEST(Fitting, KneeRemovalMatchesOneByOneDeletion) {
    std::mt19937 rng(5);
    for (int round = 0; round < 30; ++round) {
        // About one pixel in three is dark, which gives many one-pixel steps.
        TTraceImage img(20, 20, 255);
        for (auto& px : img.Pixels)
            px = rng() % 3 == 0 ? 0 : 255;
        auto s = PlainSettings();
        // Knees are left in the traced polygons so that RemoveUnnecessaryPoints has them to
        // remove.
        s.RemoveKnees = false;
        const auto polys = test::TracePolygons(img, s);
        TBitmapToContours t(img, s);
        t.WorkContours = polys;
        t.RemoveUnnecessaryPoints();
        for (int i = 0; i < polys.Count(); ++i) {
            TScreenTrueTypePointList ref = polys[i];
            DeleteOneByOne(ref, [](const P& p, const P& q, const P& r) {
                // The four knees listed each have a cross product ax * by - ay * bx of +1, so only
                // unit corners turning one way are removed.
                const int ax = q.X - p.X, ay = q.Y - p.Y, bx = r.X - q.X, by = r.Y - q.Y;
                return (ax == 1 && ay == 0 && bx == 0 && by == 1) || (ax == -1 && ay == 0 && bx == 0 && by == -1) ||
                       (ax == 0 && ay == -1 && bx == 1 && by == 0) || (ax == 0 && ay == 1 && bx == -1 && by == 0);
            });
            ASSERT_EQ(t.WorkContours[i], ref) << round << "/" << i;
        }
    }
}

TEST(Fitting, OnCurveCleanupDropsStraightRunsOnly) {
    TTraceImage img;
    auto s = PlainSettings();
    s.MaxAngleDifference = 5;
    TBitmapToContours t(img, s);
    // A square with extra on-curve points along two sides and one bent point.
    t.Contours.Add(TScreenTrueTypePointList(
        {{0, 0, On}, {0, 5, On}, {0, 10, On}, {5, 10, On}, {10, 10, On}, {10, 0, On}, {5, 3, On}}));
    // With a 5-degree limit, (0,5) and (5,10) sit on straight runs and go, while (5,3) bends the
    // outline and stays.
    t.RemoveUselessOnCurvePoints();
    EXPECT_EQ(Coordinates(t.Contours[0]), (std::set<std::pair<int, int>>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 3}}));
}

TEST(Fitting, BearingQuadrants) {
    const double pi = 3.14159265358979323846;
    auto b = [](int x, int y) { return TBitmapToContours::Bearing({0, 0, 0}, {x, y, 0}); };
    // The bearing is measured from +y toward +x: (3,0) gives pi/2 and (0,-4) gives pi. The results
    // do not keep to one 2-pi range, since (-3,0) gives 3pi/2 yet (-1,1) gives -pi/4, and a zero
    // vector gives 0.
    EXPECT_DOUBLE_EQ(b(0, 0), 0);
    EXPECT_DOUBLE_EQ(b(3, 0), pi / 2);
    EXPECT_DOUBLE_EQ(b(-3, 0), 3 * pi / 2);
    EXPECT_DOUBLE_EQ(b(0, 4), 0);
    EXPECT_DOUBLE_EQ(b(0, -4), pi);
    EXPECT_DOUBLE_EQ(b(-1, 1), -pi / 4);
}

TEST(GlyphCoordinates, ImageBoxAnchorBottomLeft) {
    TTraceImage img(10, 8, 255);
    auto s = PlainSettings();
    s.Anchor = 6;
    s.Multiplier = 4;
    TBitmapToContours t(img, s);
    t.Contours.Add(TScreenTrueTypePointList({{3, 2, On}, {0, 8, Off}, {9, 0, On}}));
    t.CalculateGlyphCoordinates();
    // With this anchor, x is scaled by 4 and y becomes (8 - y) * 4 against the image height: (3,2)
    // goes to (12, 24) and (0,8) to (0,0).
    EXPECT_EQ(t.Contours[0].Points(), (std::vector<P>{{12, 24, On}, {0, 0, Off}, {36, 32, On}}));
}

TEST(GlyphCoordinates, ContourBoxCentreLandsOnOrigin) {
    // Two separate blocks; the centre of the box around both lies between them.
    TTraceImage img(30, 12, 255);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            img.At(x, y) = 0;
    for (int y = 6; y < 10; ++y)
        for (int x = 20; x < 26; ++x)
            img.At(x, y) = 0;
    auto s = PlainSettings();
    s.BoundByContours = true;
    s.Anchor = 4;
    s.Origin = {1000, 500};
    TBitmapToContours t(img, s);
    t.WorkContours = test::TracePolygons(img, s);
    ASSERT_EQ(t.WorkContours.Count(), 2);
    t.ContourBounds = t.WorkContours.GetBounds();
    EXPECT_EQ(t.ContourBounds, (TContourRect{1, 9, 25, 1}));
    // Lattice centre (13, 5) lands on the origin; the box corners 12 and 4 away.
    t.Contours.Add(TScreenTrueTypePointList({{13, 5, On}, {1, 1, On}, {25, 9, Off}}));
    t.CalculateGlyphCoordinates();
    // Here y offsets enter with the opposite sign: y 1 is 4 below the centre's 5 and lands at 504,
    // while x 1 is 12 left and lands at 988.
    EXPECT_EQ(t.Contours[0].Points(), (std::vector<P>{{1000, 500, On}, {988, 504, On}, {1012, 496, Off}}));
}

TEST(Fitting, ProgressShowsFiftyPercentWhenHalfIsCovered) {
    // Two equal blocks, limits so loose that each polygon is one piece.
    TTraceImage img(20, 8, 255);
    for (int y = 2; y < 5; ++y)
        for (int x : {2, 3, 4, 12, 13, 14})
            img.At(x, y) = 0;
    auto s = PlainSettings();
    s.MaxQuadraticError = 1e9;
    s.MaxErrorDistance = 1e9;
    std::vector<std::pair<std::string, int>> reports;
    const auto out = TraceBitmap(img, s, [&](const std::string& text, int pos) { reports.emplace_back(text, pos); });
    ASSERT_EQ(out.Status, TTraceStatus::Done);
    EXPECT_NE(
        std::find(reports.begin(), reports.end(), std::make_pair(std::string("Found 50% Of The Contour Points"), 50)),
        reports.end());
    // The text must match exactly, "Out Off" included, and 93 is where fitting ends.
    EXPECT_NE(
        std::find(reports.begin(), reports.end(), std::make_pair(std::string("Converted 2 Contours Out Off 2"), 93)),
        reports.end());
}

TEST(Pipeline, ReportsEveryStageInOrder) {
    std::vector<std::pair<std::string, int>> reports;
    auto s = PlainSettings();
    s.MaxQuadraticError = 1e9;
    s.MaxErrorDistance = 1e9;
    const auto out = TraceBitmap(BlockImage(6, 5, 1, 1, 4, 3), s,
                                 [&](const std::string& text, int pos) { reports.emplace_back(text, pos); });
    ASSERT_EQ(out.Status, TTraceStatus::Done);
    // Fitting reports between position 8 and position 93, and every other stage has its own fixed
    // position.
    const std::vector<std::pair<std::string, int>> want{{"Start Generating", 0},
                                                        {"Analyze Image", 1},
                                                        {"Add Borders", 2},
                                                        {"Erode or Dilate", 3},
                                                        {"Retrieving Contours", 4},
                                                        {"Assign Contours", 5},
                                                        {"Remove Unnecessary Points", 6},
                                                        {"Remove Small Contours", 7},
                                                        {"Finding The Contour Points", 8},
                                                        {"Found 100% Of The Contour Points", 93},
                                                        {"Converted 1 Contours Out Off 1", 93},
                                                        {"Found All The Contour Points", 94},
                                                        {"Found The Contour Points", 95},
                                                        {"Remove Useless Points Between On Curve Points", 96},
                                                        {"Remove Useless Points Between Off Curve Points", 97},
                                                        {"Remove Double Points", 98},
                                                        {"Remove Invalid Contours", 99},
                                                        {"Calculate Glyph Coordinates", 100}};
    EXPECT_EQ(reports, want);
}

TEST(Pipeline, NoPolygonsSkipsFittingAndDeliversEmpty) {
    std::vector<int> positions;
    const auto out = TraceBitmap(TTraceImage(8, 8, 255), PlainSettings(),
                                 [&](const std::string&, int pos) { positions.push_back(pos); });
    EXPECT_EQ(out.Status, TTraceStatus::Done);
    EXPECT_TRUE(out.Contours.Empty());
    // With no polygons, positions 8 to 94 of the fitting stage are never reported.
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 95, 96, 97, 98, 99, 100}));
}

TEST(Pipeline, ZeroSizedImageRunsNothing) {
    int reports = 0;
    const auto out = TraceBitmap(TTraceImage(0, 5), PlainSettings(), [&](const std::string&, int) { ++reports; });
    EXPECT_EQ(out.Status, TTraceStatus::Done);
    EXPECT_TRUE(out.Contours.Empty());
    // A zero-width image returns before the first report.
    EXPECT_EQ(reports, 0);
}

// Piece fitting written out plainly, one sampled point at a time through
// ClosestPointOnCurve and one call per split, to hold the tracer's own
// fitting (samples worked out once per pass, pieces shared out among
// threads) to.
void ReferenceFit(const TScreenTrueTypePointList& poly, int b, int c, const TTraceSettings& s,
                  TScreenTrueTypePointList& out) {
    using C = TBitmapToContours::TCurvePoint;
    // Spans of fewer than four steps are kept as a straight line; b = 0 and c = 3 gives just the
    // two end points, on-curve.
    if (c - b < 4) {
        out.Add(poly[b].X, poly[b].Y, On);
        out.Add(poly[c].X, poly[c].Y, On);
        return;
    }
    // c = Count() names the first point again through the list's wrapped indexing, so the whole
    // closed polygon is one span.
    const C p0{double(poly[b].X), double(poly[b].Y)}, p2{double(poly[c].X), double(poly[c].Y)};
    // The first guess for the control point is the chord's midpoint.
    C ctl{(p0.X + p2.X) / 2, (p0.Y + p2.Y) / 2};
    const double span = c - b;
    int iterations = 0, worst = -1;
    double spread = 0, worst2 = -1;
    for (;;) {
        double sdx = 0, sdy = 0, se2 = 0, t = 0;
        worst = -1;
        worst2 = -1;
        for (int k = b; k <= c; ++k) {
            const C q{double(poly[k].X), double(poly[k].Y)};
            // t carries from one sample to the next, so each search starts where the last one
            // ended.
            const C at = TBitmapToContours::ClosestPointOnCurve(p0, ctl, p2, q, t);
            const double dx = q.X - at.X, dy = q.Y - at.Y, e2 = dx * dx + dy * dy;
            sdx += dx;
            sdy += dy;
            if (e2 > worst2) {
                worst2 = e2;
                worst = k;
            }
            se2 += e2;
        }
        // The control point moves by the summed residual over span. There are span + 1 samples, so
        // for b = 0 and c = 10, eleven residuals are divided by 10.
        ctl.X += sdx / span;
        ctl.Y += sdy / span;
        ++iterations;
        spread = std::sqrt(se2) / span;
        const bool converged = std::fabs(sdx) < 0.002 && std::fabs(sdy) < 0.002;
        // Stop when the residuals have settled and the spread is under the limit, or when the
        // worst distance is already within MaxErrorDistance, or when MaxAttempts passes have run.
        if ((converged && spread < s.MaxQuadraticError) || s.MaxErrorDistance >= std::sqrt(worst2) ||
            iterations >= s.MaxAttempts)
            break;
    }
    // A piece is kept only if both the spread and the worst distance meet their limits.
    if (spread <= s.MaxQuadraticError && std::sqrt(worst2) <= s.MaxErrorDistance) {
        // Coordinates round to the nearest integer. Each kept piece adds both of its ends, so a
        // point shared by two pieces appears twice, as it does in FindContourPoints output before
        // double points are removed.
        out.Add(static_cast<std::int32_t>(std::nearbyint(p0.X)), static_cast<std::int32_t>(std::nearbyint(p0.Y)), On);
        out.Add(static_cast<std::int32_t>(std::nearbyint(ctl.X)), static_cast<std::int32_t>(std::nearbyint(ctl.Y)),
                Off);
        out.Add(static_cast<std::int32_t>(std::nearbyint(p2.X)), static_cast<std::int32_t>(std::nearbyint(p2.Y)), On);
        return;
    }
    int split = worst;
    // Splitting at an end would not shorten the span, so the midpoint is used instead.
    if (split == b || split == c)
        split = (b + c) / 2;
    ReferenceFit(poly, b, split, s, out);
    ReferenceFit(poly, split, c, s, out);
}

TEST(Fitting, SameAsThePlainOneSampleAtATimeFit) {
    std::mt19937 rng(99);
    for (int round = 0; round < 6; ++round) {
        const int w = 60 + static_cast<int>(rng() % 200), h = 60 + static_cast<int>(rng() % 200);
        TTraceImage img(w, h, 255);
        for (int d = 0; d < 4; ++d) {
            const int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h);
            const int rx = 5 + static_cast<int>(rng() % 60), ry = 5 + static_cast<int>(rng() % 60);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - cx) * (x - cx) * ry * ry + (y - cy) * (y - cy) * rx * rx <= rx * rx * ry * ry)
                        img.At(x, y) ^= 255;
        }
        for (const auto& base : {TTraceSettings::DialogDefaults(), TTraceSettings::PasteDefaults()}) {
            for (int threads : {1, 2}) {
                auto s = base;
                s.FittingThreads = threads;
                TBitmapToContours t(img, s);
                // The polygons are copied before fitting so each one can be fitted again by the
                // reference.
                test::FindPolygons(t);
                const TContourList polygons = t.WorkContours;
                t.FindContourPoints();
                ASSERT_EQ(t.Contours.Count(), polygons.Count());
                for (int j = 0; j < polygons.Count(); ++j) {
                    TScreenTrueTypePointList expected;
                    // Both settings sets, with one thread and with two, must give exactly the
                    // reference's points.
                    ReferenceFit(polygons[j], 0, polygons[j].Count(), s, expected);
                    ASSERT_EQ(t.Contours[j], expected)
                        << "round " << round << ", polygon " << j << ", " << threads << " threads";
                }
            }
        }
    }
}

TEST(Pipeline, RandomBlobsGiveStorableContours) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 12; ++round) {
        const int w = 20 + static_cast<int>(rng() % 60), h = 20 + static_cast<int>(rng() % 60);
        TTraceImage img(w, h, 255);
        // blobs: random discs
        for (int d = 0; d < 6; ++d) {
            const int cx = static_cast<int>(rng() % w), cy = static_cast<int>(rng() % h),
                      r = 2 + static_cast<int>(rng() % 10);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                        img.At(x, y) = 0;
        }
        // Flipping one pixel in twenty adds isolated specks and holes.
        for (int i = 0; i < w * h / 20; ++i)
            img.Pixels[rng() % img.Pixels.size()] ^= 255;  // speckle
        auto s = round % 2 ? TTraceSettings::DialogDefaults() : TTraceSettings::PasteDefaults();
        // ErodeDilate takes -1, 0 or 1.
        s.ErodeDilate = static_cast<int>(rng() % 3) - 1;
        const auto out = TraceBitmap(img, s);
        ASSERT_EQ(out.Status, TTraceStatus::Done) << out.Message;
        for (const auto& c : out.Contours) {
            ASSERT_GE(c.Count(), 3);
            for (int i = 0; i < c.Count(); ++i) {
                const auto& p = c[i];
                ASSERT_TRUE(p.Kind == On || p.Kind == Off);
                // Every coordinate must fit a signed 16-bit value.
                ASSERT_TRUE(p.X >= -32768 && p.X <= 32767 && p.Y >= -32768 && p.Y <= 32767);
                if (p.Kind == On) {
                    // On-curve points must lie within four units per pixel of the image on each
                    // side.
                    ASSERT_TRUE(p.X >= -4 * w && p.X <= 4 * w && p.Y >= -4 * h && p.Y <= 4 * h);
                }
                // closed: no point repeats its predecessor, including across the wrap
                ASSERT_FALSE(c[i - 1].X == p.X && c[i - 1].Y == p.Y);
            }
        }
    }
}

}  // namespace
}  // namespace ovl
