// The editor's outline operations: results as a table, refusals that leave
// nothing behind, repeat, and exact undo and redo over random sequences on
// real glyphs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "edit/outline_ops.h"
#include "font/font.h"
#include "font/glyph_records.h"

#include "edit_fixture.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// Each case starts from a fresh two-square fixture and runs in its own history level. It checks
// one point, and that point 5 of contour 2 keeps x 200. It then undoes and compares the serialized
// outline byte for byte.
TEST(OutlineOps, ResultsOfEachOperation) {
    const double pi = std::numbers::pi;
    const struct {
        const char* what;
        std::function<TEditResult(TOutlineEditor&)> op;
        int point;  // point number looked at
        // Worked from the fixture: moving (10, 5) takes point 3 from (100, 100) to (110, 95), so a
        // positive dy lowers y. A turn of pi/2 takes point 4 from (0, 100) to (100, 0), which is
        // clockwise. Scaling by 0.5 about (50, 50) takes point 3 to 50 + 0.5 * 50 = 75.
        double x, y;
    } cases[] = {
        {"move right and down", [](TOutlineEditor& e) { return e.MoveContours(10, 5, {1}); }, 3, 110, 95},
        {"rotate 90 clockwise about the origin", [&](TOutlineEditor& e) { return e.RotateContours(pi / 2, 0, 0, {1}); },
         4, 100, 0},
        {"skew H 1 about y 0 moves the top", [](TOutlineEditor& e) { return e.SkewContours(1, 0, 0, 0, {1}); }, 4, 100,
         100},
        {"skew H 1 about y 0 keeps the bottom", [](TOutlineEditor& e) { return e.SkewContours(1, 0, 0, 0, {1}); }, 2,
         100, 0},
        {"skew V alone", [](TOutlineEditor& e) { return e.SkewContours(0, 0.5, 0, 0, {1}); }, 2, 100, 50},
        {"half size about the centre", [](TOutlineEditor& e) { return e.ScaleContours(0.5, 0.5, 50, 50, {1}); }, 3, 75,
         75},
        {"mirror left to right", [](TOutlineEditor& e) { return e.ScaleContours(-1, 1, 50, 50, {1}); }, 2, 0, 0},
        {"one point only", [](TOutlineEditor& e) { return e.MovePoints(-0.5, 0.25, {6}); }, 6, 299.5, -0.25},
        {"off curve", [](TOutlineEditor& e) { return e.SetOnCurve({2}, false); }, 2, 100, 0},
    };
    for (const auto& c : cases) {
        TSquares f;
        ASSERT_TRUE(f.Editor) << "DejaVu Sans";
        const Bytes before = OutlineBytes(*f.Editor);
        f.History.BeginUpdate(c.what);
        // Even the change of the on-curve flag must count as changed, though point 2 stays at
        // (100, 0).
        EXPECT_TRUE(c.op(*f.Editor).Changed()) << c.what;
        f.History.EndUpdate();
        EXPECT_NEAR(f.P(c.point).x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(f.P(c.point).y, c.y, 1e-9) << c.what;
        EXPECT_EQ(f.P(5).x, 200) << c.what << ": the other contour stays";
        ASSERT_TRUE(f.History.Undo());
        EXPECT_EQ(OutlineBytes(*f.Editor), before) << c.what << ": undo gives the exact bits back";
    }
}

// A refusal returns no change, leaves the same bytes, adds no level and leaves nothing to repeat.
// Every case but the last two carries a message; those two are quiet because contour 9 does not
// exist and a zero skew moves nothing. The first three would put point 2 at x 20000, point 6 at x
// 16600 and point 1 at y -16385.
TEST(OutlineOps, RefusalsChangeNothingAndLeaveNoLevel) {
    const struct {
        const char* what;
        std::function<TEditResult(TOutlineEditor&)> op;
        bool message;
    } cases[] = {
        {"scaled past the square", [](TOutlineEditor& e) { return e.ScaleContours(200, 1, 0, 0, {1}); }, true},
        {"moved past the square", [](TOutlineEditor& e) { return e.MoveContours(16300, 0, {2}); }, true},
        {"a point moved below it", [](TOutlineEditor& e) { return e.MovePoints(0, 16385, {1}); }, true},
        {"scale 0", [](TOutlineEditor& e) { return e.ScaleContours(0, 1, 0, 0, {1}); }, true},
        {"not a number", [](TOutlineEditor& e) { return e.RotateContours(std::nan(""), 0, 0, {1}); }, true},
        {"infinite move", [](TOutlineEditor& e) { return e.MovePoints(INFINITY, 0, {1}); }, true},
        {"no contour", [](TOutlineEditor& e) { return e.MoveContours(1, 1, {9}); }, false},
        {"no skew", [](TOutlineEditor& e) { return e.SkewContours(0, 0, 0, 0, {1}); }, false},
    };
    for (const auto& c : cases) {
        TSquares f;
        ASSERT_TRUE(f.Editor);
        const Bytes before = OutlineBytes(*f.Editor);
        f.History.BeginUpdate(c.what);
        const TEditResult r = c.op(*f.Editor);
        f.History.EndUpdate();
        EXPECT_FALSE(r.Changed()) << c.what;
        EXPECT_EQ(!r.Message.empty(), c.message) << c.what;
        EXPECT_EQ(OutlineBytes(*f.Editor), before) << c.what;
        EXPECT_FALSE(f.History.CanUndo()) << c.what;
        EXPECT_FALSE(f.History.CanRepeat()) << c.what;
    }
    // Points a change does not move are not checked, even far out.
    TSquares f;
    // Point 8 is in contour 2, which a move of contour 1 leaves alone, so its far position must
    // not make the move fail.
    f.Editor->MovePointsPreview(0, -16000, {8});
    EXPECT_TRUE(f.Editor->MoveContours(10, 0, {1}).Changed());
}

TEST(OutlineOps, RepeatUsesTheContoursOfTheCommandAndOneLevelUndoesTwoSkews) {
    TSquares f;
    ASSERT_TRUE(f.Editor);
    f.History.BeginUpdate("Move contours");
    f.Editor->MoveContours(10, 0, {1});
    f.History.EndUpdate();
    f.Editor->SelectedContours = {2};  // another selection meanwhile
    // Repeat moves contour 1 by another 10, taking point 1 from x 10 to 20, although {2} is
    // selected now.
    ASSERT_TRUE(f.History.Repeat());
    EXPECT_EQ(f.P(1).x, 20);
    EXPECT_EQ(f.P(5).x, 200);
    // The level added by the repeat takes the caption of the repeated command.
    EXPECT_EQ(f.History.UndoCaption(), "Move contours");

    const Bytes before = OutlineBytes(*f.Editor);
    f.History.BeginUpdate("Skew contours");
    f.Editor->SkewContours(1, 0, 0, 0, {2});
    // Both skews share the one level opened here, even with group undo off.
    f.Editor->SkewContours(0, 1, 0, 0, {2});
    f.History.EndUpdate();
    EXPECT_NE(OutlineBytes(*f.Editor), before);
    ASSERT_TRUE(f.History.Undo());
    EXPECT_EQ(OutlineBytes(*f.Editor), before) << "both skews in one step";
    // Undo restores the selection held when the level began, {1}, not the {2} set before the
    // repeat.
    EXPECT_EQ(f.Editor->SelectedContours, (std::vector<uint16_t>{1})) << "the selection of before comes back";
}

// A repeat whose result would pass the editing area is refused like the
// command itself: the outline, every level and Repeat stay as they were.
TEST(OutlineOps, ARefusedRepeatKeepsTheHistory) {
    // Three levels are built: contour 1 moved, contour 2 moved, then contour 1 stretched 40 times
    // about the origin. Repeating the stretch is then refused.
    TSquares f;
    ASSERT_TRUE(f.Editor);
    f.History.BeginUpdate("Move contours");
    f.Editor->MoveContours(10, 0, {1});
    f.History.EndUpdate();
    f.History.BeginUpdate("Move contours");
    f.Editor->MoveContours(10, 0, {2});
    f.History.EndUpdate();
    f.History.BeginUpdate("Stretch contours");
    ASSERT_TRUE(f.Editor->ScaleContours(40, 1, 0, 0, {1}).Changed());
    f.History.EndUpdate();
    // The stretch once more would reach x = 160000.
    bool toldHandler = false;
    // The handler is installed only now, so it could record nothing but a report of the refused
    // repeat.
    f.History.SetOnError([&](const std::string&) { toldHandler = true; });
    const Bytes before = OutlineBytes(*f.Editor);
    const std::vector<std::string> levels = f.History.UndoCaptions();
    EXPECT_FALSE(f.History.Repeat());
    EXPECT_TRUE(f.History.LastRefused());
    EXPECT_EQ(f.History.LastError(), kOutsideEditingArea);
    EXPECT_FALSE(toldHandler) << "the caller shows a refusal as it shows a refused Apply";
    EXPECT_EQ(OutlineBytes(*f.Editor), before);
    EXPECT_EQ(f.History.UndoCaptions(), levels);
    EXPECT_TRUE(f.History.CanRepeat());
    EXPECT_EQ(f.History.RepeatCaption(), "Stretch contours");
    // Three undos unwind the stretch and both moves, which leaves no level.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(f.History.Undo()) << k;
    EXPECT_EQ(f.P(1).x, 0) << "the earlier levels still undo";
    EXPECT_EQ(f.P(5).x, 200);
    EXPECT_FALSE(f.History.CanUndo());
}

// Random operations with fractional parameters and any angle on real
// glyphs: undoing all gives the exact bytes of the start, redoing all the
// exact bytes after each step.
TEST(OutlineOps, RandomSequencesUndoAndRedoExactly) {
    TFTfont font;
    ASSERT_TRUE(font.LoadFromFile(kDejaVu));
    // A fixed seed makes every run draw the same glyphs, contours and parameters.
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> frac(-40, 40), angle(-7, 7), scale(0.3, 1.7);
    int tried = 0;
    // Every 37th glyph is tried, skipping composite and empty ones, until 40 have been tested.
    for (int g = 1; g <= font.Glyf->Count() && tried < 40; g += 37) {
        if (font.Glyf->Kind(g) != GlyphSimple || font.Glyf->Counts(g).contours == 0)
            continue;
        ++tried;
        TvrcUndoRedoRepeat history;
        history.SetAllowGroupUndo(false);  // as the editor's history: one level per step
        TOutlineEditor e(font, g, history);
        const int contours = e.Outline()->NumberOfContours();
        std::vector<Bytes> states{OutlineBytes(e)};
        for (int step = 0; step < 12; ++step) {
            std::vector<uint16_t> list;
            // A contour joins on an odd draw, and the last one always joins, so the list is never
            // empty.
            for (int c = 1; c <= contours; ++c)
                if (rng() % 2 || c == contours)
                    list.push_back(uint16_t(c));
            history.BeginUpdate("step");
            switch (rng() % 6) {
            case 0: e.MoveContours(frac(rng) + 0.5, frac(rng), list); break;
            case 1: e.RotateContours(angle(rng), frac(rng), frac(rng), list); break;
            case 2: e.ScaleContours(scale(rng), scale(rng), frac(rng), frac(rng), list); break;
            case 3: e.SkewContours(frac(rng) / 40, 0, frac(rng), frac(rng), list); break;
            // Moves the first and the last point of the outline.
            case 4: e.MovePoints(frac(rng), 0.5, {1, uint16_t(e.Outline()->points.size())}); break;
            default: e.SetOnCurve({1}, rng() % 2 != 0); break;
            }
            history.EndUpdate();
            // Before the push, states holds the start plus one entry per earlier step, so each
            // step must have added exactly one level.
            ASSERT_EQ(history.Position(), int(states.size()));
            states.push_back(OutlineBytes(e));
        }
        // Undo runs from the top, and each level must return to the state stored before it.
        for (size_t k = states.size() - 1; k > 0; --k) {
            ASSERT_TRUE(history.Undo());
            ASSERT_EQ(OutlineBytes(e), states[k - 1]) << "glyph " << g << " undo to " << k - 1;
        }
        for (size_t k = 1; k < states.size(); ++k) {
            ASSERT_TRUE(history.Redo());
            ASSERT_EQ(OutlineBytes(e), states[k]) << "glyph " << g << " redo to " << k;
        }
    }
    // Fails if the stride finds fewer than 40 usable glyphs.
    EXPECT_EQ(tried, 40);
}

}  // namespace
