// The point and contour commands: one table over every command (apply,
// undo to the exact bytes and selection, redo to the exact bytes after),
// the contour block and its refusals, the totals, and random sequences on
// real glyphs.
#include <gtest/gtest.h>

#include <random>

#include "edit/contour_ops.h"
#include "font/font.h"
#include "font/glyph_records.h"
#include "trace/contours.h"

#include "edit_fixture.h"

using namespace ovl;
using namespace ovl::test;

namespace ovl {
// Declared in the namespace of TGlyphPoint, so gtest finds it by argument-dependent lookup when it
// prints a failed comparison of points.
void PrintTo(const TGlyphPoint& p, std::ostream* os) { *os << (p.onCurve ? "on " : "off ") << p.x << "," << p.y; }
}  // namespace ovl

namespace {

using TNumbers = std::vector<uint16_t>;

// DejaVu Sans with one glyph made five contours:
//  1: five on-curve points (0,0) (10,0) (20,0) (30,0) (40,0)
//  2: a triangle with an off-curve point, 3: a square,
//  4: a point at (100.5, -20.5) among mixed flags, 5: a triangle.
struct TFive : TSquares {
    // Stays null when the fixture has no editor; the tests assert on it before use.
    std::unique_ptr<TContourEditor> Contours;
    int Notified = 0;

    TFive() {
        // Without an editor, the outline is left alone.
        if (!Editor)
            return;
        // The glyph's outline is replaced before the contour editor is made, so the editor starts
        // from these 19 points.
        TGlyphSimpleData* s = Font.Glyf->EditSimple(Glyph);
        s->points = {{true, 0, 0},     {true, 10, 0},     {true, 20, 0},        {true, 30, 0},     {true, 40, 0},
                     {true, 100, 100}, {false, 150, 200}, {true, 200, 100},     {true, 300, 300},  {true, 400, 300},
                     {true, 400, 400}, {true, 300, 400},  {true, 100.5, -20.5}, {false, 120, -40}, {true, 140, -20},
                     {false, 130, 0},  {true, 500, 500},  {true, 600, 500},     {true, 550, 600}};
        // The last point of each contour, zero-based, giving contours of 5, 3, 4, 4 and 3 points.
        // Selections name contours and points from 1.
        s->endPoints = {4, 7, 11, 15, 18};
        Contours = std::make_unique<TContourEditor>(*Editor);
        // Counts the rebuild notifications, so each case can require exactly one per command and
        // one per undo.
        Editor->OnChanged = [this] { ++Notified; };
    }
    const TGlyphSimpleData& S() const { return *Editor->Outline(); }
};

// The whole observable result of a command: the outline's bytes and both selections, compared
// exactly.
struct TState {
    Bytes Outline;
    TNumbers SelectedContours, SelectedPoints;
    bool operator==(const TState&) const = default;
};

// Prints only the byte count and the selections, so a failure message stays short.
void PrintTo(const TState& s, std::ostream* os) {
    *os << s.Outline.size() << " bytes, contours {";
    for (auto c : s.SelectedContours)
        *os << c << " ";
    *os << "}, points {";
    for (auto p : s.SelectedPoints)
        *os << p << " ";
    *os << "}";
}

TState StateOf(const TFive& f) {
    return {OutlineBytes(*f.Editor), f.Editor->SelectedContours, f.Editor->SelectedPoints};
}

// Contour numbers count from 1, as in the selections.
Bytes Block(const TGlyphSimpleData& s, const TNumbers& contours, uint32_t upm) {
    return BuildContourBlock(s, contours, upm);
}

TEST(ContourCommands, EveryCommandUndoesAndRedoesExactly) {
    const struct {
        const char* what;
        TNumbers contours, points;  // the selection before
        std::function<TEditResult(TFive&)> run;
        const char* caption;
        std::function<void(const TFive&)> check;
    } cases[] = {
        {"delete contours 2 and 4 of 5",
         {2, 4},
         {},
         [](TFive& f) { return f.Contours->DeleteContoursCommand(); },
         "Delete contours",
         [](const TFive& f) {
             // Removing contours 2 and 4 (3 and 4 points) leaves counts 5, 4 and 3. Index 5 is now
             // the first point of the old contour 3, at (300,300).
             EXPECT_EQ(f.S().endPoints, (TNumbers{4, 8, 11}));
             EXPECT_EQ(f.S().points[5].x, 300);
             EXPECT_TRUE(f.Editor->SelectedContours.empty());
         }},
        {"change direction of 1 2 3 4 5",
         {1},
         {},
         [](TFive& f) { return f.Contours->ChangeDirection(); },
         "Change direction",
         [](const TFive& f) {
             // The first contour is reversed in place: x runs 40, 30, 20, 10, 0.
             for (int k = 0; k < 5; ++k)
                 EXPECT_EQ(f.S().points[size_t(k)].x, 40 - 10 * k);
             EXPECT_EQ(f.S().points[5].x, 100) << "other contours stay";
         }},
        {"add on a last point: the midpoint to the first, at the end",
         {},
         {8},
         [](TFive& f) { return f.Contours->AddPoints(); },
         "Add points",
         [](const TFive& f) {
             // Point 8 is index 7, (200,100), the last point of contour 2. Its midpoint with the
             // first point (100,100) is (150,100), inserted after it. The selection moves to the
             // new point, number 9, and every later end point moves up by one.
             EXPECT_EQ(f.S().endPoints, (TNumbers{4, 8, 12, 16, 19}));
             EXPECT_EQ(f.S().points[8], (TGlyphPoint{true, 150, 100}));
             EXPECT_EQ(f.Editor->SelectedPoints, (TNumbers{9}));
         }},
        {"add on an off-curve point gives an off-curve point",
         {},
         {7},
         [](TFive& f) { return f.Contours->AddPoints(); },
         "Add points",
         [](const TFive& f) {
             // Point 7 is the off-curve (150,200). Its midpoint with the next point (200,100) is
             // (175,150), inserted off-curve at index 7.
             EXPECT_EQ(f.S().points[7], (TGlyphPoint{false, 175, 150}));
         }},
        {"add on neighbours and across contours",
         {},
         {1, 2, 5, 19},
         [](TFive& f) { return f.Contours->AddPoints(); },
         "Add points",
         [](const TFive& f) {
             // Four selected points give four new points, 19 + 4 = 23. The new point after the
             // last point of contour 5, (550,600), lies half-way back to (500,500). The new
             // points' numbers make the new selection.
             EXPECT_EQ(f.S().points.size(), 23u);
             EXPECT_EQ(f.S().endPoints, (TNumbers{7, 10, 14, 18, 22}));
             EXPECT_EQ(f.S().points[1].x, 5);
             EXPECT_EQ(f.S().points[3].x, 15);
             EXPECT_EQ(f.S().points[7].x, 20) << "after the last point, half-way back to the first";
             EXPECT_EQ(f.S().points[22], (TGlyphPoint{true, 525, 550}));
             EXPECT_EQ(f.Editor->SelectedPoints, (TNumbers{2, 4, 8, 23}));
         }},
        {"delete points keeps first and last",
         {},
         {1, 2, 3, 5, 14, 16},
         [](TFive& f) { return f.Contours->DeletePointsCommand(); },
         "Delete points",
         [](const TFive& f) {
             // Points 1 and 5 are the ends of contour 1 and stay, so only 2 and 3 go. In contour 4
             // only the middle point 14 goes, because 16 is its last point. That is three fewer
             // points in all.
             EXPECT_EQ(f.S().endPoints, (TNumbers{2, 5, 9, 12, 15}));
             EXPECT_EQ(f.S().points[1].x, 30);
             EXPECT_EQ(f.S().points[12], (TGlyphPoint{false, 130, 0}));
             EXPECT_TRUE(f.Editor->SelectedPoints.empty());
         }},
        {"on curve over mixed flags",
         {},
         {6, 7, 14, 16},
         [](TFive& f) { return f.Contours->OnCurve(); },
         "On curve",
         [](const TFive& f) {
             // Points 6, 7, 14 and 16 are indices 5, 6, 13 and 15.
             for (const size_t p : {5, 6, 13, 15})
                 EXPECT_TRUE(f.S().points[p].onCurve);
         }},
        {"off curve",
         {},
         {6, 7},
         [](TFive& f) { return f.Contours->OffCurve(); },
         "Off curve",
         [](const TFive& f) { EXPECT_FALSE(f.S().points[5].onCurve); }},
        {"new contour: left, right, left",
         {3},
         {},
         [](TFive& f) {
             // Three points are appended as contour 6, indices 19 to 21, and the selection becomes
             // that contour in place of contour 3.
             return f.Contours->NewContour({{true, 1, 2}, {false, 3, 4}, {true, 5, 6.25}});
         },
         "New contour",
         [](const TFive& f) {
             EXPECT_EQ(f.S().endPoints.back(), 21);
             EXPECT_EQ(f.S().points[20], (TGlyphPoint{false, 3, 4}));
             EXPECT_EQ(f.S().points[21], (TGlyphPoint{true, 5, 6.25}));
             EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{6}));
         }},
        {"paste two contours into five selects 6 and 7",
         {1},
         {},
         [](TFive& f) {
             TSquares other;
             // The source is a second fixture. Each of its contours 1 and 2 adds four points, as
             // the end points show.
             return f.Contours->PasteContours(Block(*other.Editor->Outline(), {1, 2}, 2048));
         },
         "Paste contours",
         [](const TFive& f) {
             EXPECT_EQ(f.S().endPoints, (TNumbers{4, 7, 11, 15, 18, 22, 26}));
             EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{6, 7}));
         }},
        {"a dropped sample",
         {},
         {},
         [](TFive& f) {
             TSquares other;
             // The second argument replaces the caption of the undo level.
             return f.Contours->PasteContours(Block(*other.Editor->Outline(), {2}, 2048), "Drag Sample");
         },
         "Drag Sample",
         [](const TFive& f) { EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{6})); }},
        {"converted bitmap: two-point contours are left out",
         {2},
         {},
         [](TFive& f) {
             TContourList traced;
             // The third number of each traced point is its kind. The two-point contour is
             // dropped, so 3 + 4 points follow the 19 already there.
             traced.Add(TScreenTrueTypePointList({{0, 0, 1}, {10, 0, 1}}));
             traced.Add(TScreenTrueTypePointList({{0, 0, 1}, {10, 0, 2}, {10, 10, 0}}));
             traced.Add(TScreenTrueTypePointList({{5, 5, 1}, {6, 5, 1}, {6, 6, 1}, {5, 6, 1}}));
             return f.Contours->AddConvertedContours(traced);
         },
         "Add converted bitmap",
         [](const TFive& f) {
             EXPECT_EQ(f.S().endPoints, (TNumbers{4, 7, 11, 15, 18, 21, 25}));
             EXPECT_EQ(f.S().points[20], (TGlyphPoint{false, 10, 0})) << "only Kind 1 is on the curve";
             EXPECT_EQ(f.S().points[21], (TGlyphPoint{false, 10, 10}));
             EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{6, 7}));
         }},
    };
    // Each case starts from a fresh fixture, so the cases cannot affect one another.
    for (const auto& c : cases) {
        TFive f;
        ASSERT_TRUE(f.Contours);
        f.Editor->SelectedContours = c.contours;
        f.Editor->SelectedPoints = c.points;
        const TState before = StateOf(f);
        const TEditResult r = c.run(f);
        ASSERT_TRUE(r.Changed()) << c.what << ": " << r.Message;
        EXPECT_TRUE(f.S().IsConsistent()) << c.what;
        EXPECT_EQ(f.History.UndoCaption(), c.caption) << c.what;
        EXPECT_EQ(f.Notified, 1) << c.what << ": one rebuild";
        c.check(f);
        const TState after = StateOf(f);
        // The command must really change the bytes; otherwise the undo comparisons below would
        // pass trivially.
        ASSERT_NE(after.Outline, before.Outline) << c.what;
        f.Notified = 0;
        // Undo, redo and undo again must each give the exact state back, including the selections.
        ASSERT_TRUE(f.History.Undo()) << c.what << ": " << f.History.LastError();
        EXPECT_EQ(StateOf(f), before) << c.what << ": undo";
        EXPECT_EQ(f.Notified, 1) << c.what << ": one rebuild for the undo";
        ASSERT_TRUE(f.History.Redo()) << c.what;
        EXPECT_EQ(StateOf(f), after) << c.what << ": redo";
        ASSERT_TRUE(f.History.Undo()) << c.what;
        EXPECT_EQ(StateOf(f), before) << c.what << ": undo after redo";
    }
}

// A command with nothing to do reports Nothing, changes nothing and adds no undo level.
TEST(ContourCommands, NothingToDoMakesNoLevel) {
    const struct {
        const char* what;
        TNumbers contours, points;
        std::function<TEditResult(TFive&)> run;
    } cases[] = {
        {"delete points: only first and last selected",
         {},
         {1, 5, 6, 8},
         [](TFive& f) { return f.Contours->DeletePointsCommand(); }},
        {"delete contours without a selection", {}, {1}, [](TFive& f) { return f.Contours->DeleteContoursCommand(); }},
        {"change direction of a contour that is not there",
         {9},
         {},
         [](TFive& f) { return f.Contours->ChangeDirection(); }},
        {"add points without a selection", {1}, {}, [](TFive& f) { return f.Contours->AddPoints(); }},
        {"on curve without a selection", {}, {}, [](TFive& f) { return f.Contours->OnCurve(); }},
        {"new contour of two points",
         {},
         {},
         [](TFive& f) {
             // Two points are too few for a contour.
             return f.Contours->NewContour({{true, 0, 0}, {true, 1, 1}});
         }},
        {"an empty block", {}, {}, [](TFive& f) { return f.Contours->PasteContours(Block(f.S(), {}, 2048)); }},
        {"nothing traced of more than two points",
         {},
         {},
         [](TFive& f) {
             TContourList traced;
             traced.Add(TScreenTrueTypePointList({{0, 0, 1}, {10, 0, 1}}));
             return f.Contours->AddConvertedContours(traced);
         }},
    };
    for (const auto& c : cases) {
        TFive f;
        f.Editor->SelectedContours = c.contours;
        f.Editor->SelectedPoints = c.points;
        const TState before = StateOf(f);
        const TEditResult r = c.run(f);
        EXPECT_EQ(r.Status, TEditStatus::Nothing) << c.what;
        EXPECT_EQ(StateOf(f), before) << c.what;
        EXPECT_FALSE(f.History.CanUndo()) << c.what;
    }
}

// The totals are checked before any change: every adding command is refused with the same message
// and leaves no level.
TEST(ContourCommands, TheTotalsAndTheSquareAreCheckedFirst) {
    // A glyph of one contour of 65535 points.
    TFive f;
    TGlyphSimpleData* s = f.Font.Glyf->EditSimple(f.Glyph);
    // 65535 points is the largest count a uint16_t holds, so not even one point more fits.
    s->points.assign(65535, TGlyphPoint{true, 1, 2});
    s->endPoints = {65534};
    f.Editor->SelectedPoints = {7};
    f.Editor->SelectedContours = {1};
    const TState before = StateOf(f);
    TContourList traced;
    traced.Add(TScreenTrueTypePointList({{0, 0, 1}, {10, 0, 1}, {10, 10, 1}}));
    TContourList far;
    // A coordinate of 16384 lies outside the editing area, as does -16385 below.
    far.Add(TScreenTrueTypePointList({{0, 0, 1}, {16384, 0, 1}, {10, 10, 1}}));
    const std::pair<const char*, std::function<TEditResult()>> cases[] = {
        {"add points", [&] { return f.Contours->AddPoints(); }},
        {"new contour",
         [&] {
             return f.Contours->NewContour({{true, 0, 0}, {true, 1, 1}, {true, 2, 0}});
         }},
        {"paste", [&] { return f.Contours->PasteContours(Block(f.S(), {1}, 2048)); }},
        {"converted", [&] { return f.Contours->AddConvertedContours(traced); }},
    };
    for (const auto& [what, run] : cases) {
        const TEditResult r = run();
        EXPECT_EQ(r.Status, TEditStatus::Refused) << what;
        EXPECT_EQ(r.Message, kTooManyContoursOrPoints) << what;
        EXPECT_EQ(StateOf(f), before) << what;
        EXPECT_FALSE(f.History.CanUndo()) << what;
    }
    // A fresh fixture, because f's glyph is already full and would be refused for its totals.
    TFive g;
    EXPECT_EQ(g.Contours->AddConvertedContours(far).Message, kOutsideEditingArea);
    EXPECT_EQ(g.Contours->NewContour({{true, 0, 0}, {true, -16385, 1}, {true, 2, 0}}).Message, kOutsideEditingArea);
    EXPECT_FALSE(g.History.CanUndo());

    // 32767 contours of one point each take no further contour.
    TFive h;
    s = h.Font.Glyf->EditSimple(h.Glyph);
    // 32767 contours of one point each, with end points 0, 1, 2 and so on.
    s->points.assign(32767, TGlyphPoint{true, 1, 2});
    s->endPoints.resize(32767);
    for (size_t k = 0; k < s->endPoints.size(); ++k)
        s->endPoints[k] = uint16_t(k);
    EXPECT_EQ(h.Contours->NewContour({{true, 0, 0}, {true, 1, 1}, {true, 2, 0}}).Message, kTooManyContoursOrPoints);
}

TEST(ContourCommands, InformationTexts) {
    TFive f;
    // Point 13 is (100.5, -20.5). Halves round to even, giving 100 and -20.
    EXPECT_EQ(f.Contours->PointInformation(13), "Point on Curve: [100,-20]") << "halves to even";
    EXPECT_EQ(f.Contours->PointInformation(7), "Point off Curve: [150,200]");
    EXPECT_EQ(f.Contours->ContourInformation(3), "Contour : [3] with 4 Points");
    // There is no contour 6, so the text is empty.
    EXPECT_EQ(f.Contours->ContourInformation(6), "");
}

TEST(ContourBlock, LayoutOfTwoContoursOfFourAndSixPoints) {
    TGlyphSimpleData s;
    for (int k = 0; k < 13; ++k)
        s.points.push_back({k % 3 != 0, k * 1.5, -k * 0.25});
    s.endPoints = {2, 6, 12};  // 3, 4 and 6 points
    // The contours are asked for as 3 then 2, but the checks below find the block in ascending
    // contour order (points from index 3 on). 216 bytes = a 12-byte header + two 2-byte counts +
    // 10 records of 20 bytes.
    const Bytes b = BuildContourBlock(s, std::vector<uint16_t>{3, 2}, 1000);
    ASSERT_EQ(b.size(), 216u);
    LEReader r(b);
    // The header is three little-endian 32-bit numbers: a marker, the unitsPerEm it was made at,
    // and the contour count. After it come running totals of points, 4 and 4 + 6 = 10.
    EXPECT_EQ(r.U32(), 100u);
    EXPECT_EQ(r.U32(), 1000u);
    EXPECT_EQ(r.U32(), 2u);
    EXPECT_EQ(r.U16(), 4);
    EXPECT_EQ(r.U16(), 10);
    LEWriter points;
    records::WritePoints(std::span(s.points).subspan(3), points);
    EXPECT_EQ(Bytes(b.begin() + 16, b.end()), points.Data()) << "the point records unchanged, in contour order";

    const auto same = ParseContourBlock(b, 1000);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->Counts, (TNumbers{4, 10}));
    EXPECT_EQ(same->Points, std::vector<TGlyphPoint>(s.points.begin() + 3, s.points.end()));
    // Read into 2048 units, every coordinate is scaled by 2048 / 1000. Record 9 is the original
    // index 12.
    const auto scaled = ParseContourBlock(b, 2048);
    ASSERT_TRUE(scaled);
    EXPECT_DOUBLE_EQ(scaled->Points[9].x, 12 * 1.5 * 2.048);
    EXPECT_DOUBLE_EQ(scaled->Points[9].y, -12 * 0.25 * 2.048);
    // An empty list gives the header alone.
    EXPECT_EQ(BuildContourBlock(s, {}, 1000).size(), 12u);
}

TEST(ContourBlock, MalformedBlocksAreRefusedAndChangeNothing) {
    TFive f;
    // with() writes bytes over a copy of the good block at an offset, and f64() writes a double
    // there. The records begin at offset 16, with the flag there and x and y 4 and 12 bytes
    // further on.
    const Bytes good = Block(f.S(), {1, 2}, 2048);  // counts 5, 8
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + ptrdiff_t(at));
        return b;
    };
    auto f64 = [&](size_t at, double v) {
        Bytes b = good;
        LEWriter w;
        w.F64(v);
        std::copy(w.Data().begin(), w.Data().end(), b.begin() + ptrdiff_t(at));
        return b;
    };
    Bytes longer = good;
    longer.push_back(0);
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 11)},
        {"another marker", with(0, {101})},
        {"unitsPerEm 0", with(4, {0, 0, 0, 0})},
        {"32768 contours", with(8, {0, 0x80, 0, 0})},
        {"a count past the bytes", with(8, {3})},
        {"a byte too many", longer},
        {"a record missing", Bytes(good.begin(), good.end() - 20)},
        {"counts not ascending", with(12, {8, 0, 5, 0})},
        {"a contour without points", with(12, {0, 0})},
        {"flag 2", with(16, {2})},
        {"NaN", f64(16 + 4, std::nan(""))},
        {"infinite y", f64(16 + 12, INFINITY)},
        {"outside the square once scaled", with(4, {1, 0, 0, 0})},
    };
    for (const auto& [what, block] : cases) {
        // Each damaged block meets a fresh glyph with contour 3 selected, and neither may change.
        TFive g;
        g.Editor->SelectedContours = {3};
        const TState before = StateOf(g);
        const TEditResult r = g.Contours->PasteContours(block);
        EXPECT_EQ(r.Status, TEditStatus::Refused) << what;
        EXPECT_EQ(r.Message, kUnusableContourBlock) << what;
        EXPECT_EQ(StateOf(g), before) << what;
        EXPECT_FALSE(g.History.CanUndo()) << what;
    }
    // The same block unchanged pastes, so each refusal above comes from its own damage.
    EXPECT_TRUE(f.Contours->PasteContours(good).Changed()) << "the unchanged block is usable";
}

TEST(ContourBlock, PasteScalesBetweenFontsAndCutThenPasteReordersOnly) {
    TFive f;  // DejaVu: 2048 units
    TGlyphSimpleData src;
    src.points = {{true, 0, 0}, {true, 1000, 0}, {false, 500, 500}};
    src.endPoints = {2};
    // Scaled from 1000 to 2048 units and appended after the 19 points: (1000,0) at index 20
    // becomes x 2048, and (500,500) at index 21 becomes y 1024.
    ASSERT_TRUE(f.Contours->PasteContours(BuildContourBlock(src, std::vector<uint16_t>{1}, 1000)).Changed());
    EXPECT_DOUBLE_EQ(f.S().points[20].x, 2048);
    EXPECT_DOUBLE_EQ(f.S().points[21].y, 1024);

    TFive g;
    g.Editor->SelectedContours = {2};
    const std::vector<TGlyphPoint> second(g.S().points.begin() + 5, g.S().points.begin() + 8);
    const Bytes block = g.Contours->CopyContours();
    // Cut then paste moves contour 2 to the end, and with four contours left the pasted one is
    // number 5.
    ASSERT_TRUE(g.Contours->DeleteContoursCommand("Cut contours").Changed());
    ASSERT_TRUE(g.Contours->PasteContours(block).Changed());
    EXPECT_EQ(std::vector<TGlyphPoint>(g.S().points.end() - 3, g.S().points.end()), second)
        << "at the end of the contour order, where it was on the canvas";
    EXPECT_EQ(g.Editor->SelectedContours, (TNumbers{5}));
    // Captions are listed newest first.
    EXPECT_EQ(g.History.UndoCaptions(), (std::vector<std::string>{"Paste contours", "Cut contours"}));
}

// Random structural commands on real glyphs: undoing all gives the bytes
// and selections of every earlier step back, redoing all those after.
TEST(ContourCommands, RandomSequencesOnRealGlyphs) {
    TFTfont font;
    ASSERT_TRUE(font.LoadFromFile(kDejaVu));
    // A fixed seed, so any failure repeats with the same commands.
    std::mt19937 rng(15);
    int tried = 0;
    // Every 41st glyph from 2, until 30 simple glyphs of at least two contours have been tried.
    for (int g = 2; g <= font.Glyf->Count() && tried < 30; g += 41) {
        if (font.Glyf->Kind(g) != GlyphSimple || font.Glyf->Counts(g).contours < 2)
            continue;
        ++tried;
        TvrcUndoRedoRepeat history;
        // Group undo is off, so each command is one level and the level count matches the list of
        // steps.
        history.SetAllowGroupUndo(false);
        TOutlineEditor e(font, g, history);
        TContourEditor c(e);
        auto state = [&] { return TState{OutlineBytes(e), e.SelectedContours, e.SelectedPoints}; };
        std::vector<std::pair<TState, TState>> steps;  // before and after each level
        for (int step = 0; step < 10; ++step) {
            const TGlyphSimpleData& s = *e.Outline();
            // Each number from 1 to max is picked with a chance of one in three, in ascending
            // order.
            auto pick = [&](size_t max) {
                TNumbers list;
                for (size_t k = 1; k <= max; ++k)
                    if (rng() % 3 == 0)
                        list.push_back(uint16_t(k));
                return list;
            };
            e.SelectedContours = pick(s.endPoints.size());
            e.SelectedPoints = pick(s.points.size());
            const TState before = state();
            TEditResult r;
            switch (rng() % 5) {
            case 0: r = c.DeleteContoursCommand(); break;
            case 1: r = c.ChangeDirection(); break;
            case 2: r = c.AddPoints(); break;
            case 3: r = c.DeletePointsCommand(); break;
            // Pastes a copy of the selected contours, so the paste path also runs on real
            // outlines.
            default: r = c.PasteContours(c.CopyContours()); break;
            }
            ASSERT_TRUE(e.Outline()->IsConsistent());
            if (r.Changed())
                steps.emplace_back(before, state());
            else
                ASSERT_EQ(state(), before);
            // Only a command that changed something may add a level.
            ASSERT_EQ(history.Position(), int(steps.size()));
        }
        // Undoing everything gives each earlier state back in turn, then redoing everything gives
        // each later state.
        for (size_t k = steps.size(); k > 0; --k) {
            ASSERT_TRUE(history.Undo()) << history.LastError();
            ASSERT_EQ(state(), steps[k - 1].first) << "glyph " << g << " undo of step " << k;
        }
        for (size_t k = 0; k < steps.size(); ++k) {
            ASSERT_TRUE(history.Redo());
            ASSERT_EQ(state(), steps[k].second) << "glyph " << g << " redo of step " << k + 1;
        }
    }
    // The walk over the glyphs must have found all 30.
    EXPECT_EQ(tried, 30);
}

}  // namespace

namespace {

// Random damage to a good block: each one is refused with the glyph
// unchanged, or pasted into a consistent outline that undo takes back.
TEST(ContourBlock, RandomlyDamagedBlocksNeverHarmTheGlyph) {
    TFive f;
    ASSERT_TRUE(f.Contours);
    // One good block of contours 1, 2 and 4 made at 1000 units, damaged afresh each round.
    const Bytes good = Block(f.S(), {1, 2, 4}, 1000);
    std::mt19937 rng(1215);
    int refused = 0, pasted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = good;
        // One to three kinds of damage per round: overwriting a random byte, cutting the block
        // short, or inserting a random byte.
        const int damage = 1 + int(rng() % 3);
        for (int d = 0; d < damage; ++d) {
            switch (rng() % 3) {
            case 0: b[rng() % b.size()] = uint8_t(rng()); break;
            case 1: b.resize(rng() % (b.size() + 1)); break;
            default: b.insert(b.begin() + ptrdiff_t(rng() % (b.size() + 1)), uint8_t(rng())); break;
            }
            // An empty block ends the damage, because the next pick would take the remainder of
            // division by its size, zero.
            if (b.empty())
                break;
        }
        const TState before = StateOf(f);
        const TEditResult r = f.Contours->PasteContours(b);
        if (!r.Changed()) {
            ++refused;
            ASSERT_EQ(StateOf(f), before) << "round " << round;
            continue;
        }
        ++pasted;
        ASSERT_TRUE(f.S().IsConsistent()) << "round " << round;
        // f is not rebuilt between rounds, so each paste is undone and every round starts from the
        // same glyph.
        ASSERT_TRUE(f.History.Undo());
        ASSERT_EQ(StateOf(f), before) << "round " << round;
    }
    // Both outcomes must occur often enough to show that each path was exercised.
    EXPECT_GT(refused, 1000);
    EXPECT_GT(pasted, 10) << "damage to coordinates alone still pastes";
}

}  // namespace
