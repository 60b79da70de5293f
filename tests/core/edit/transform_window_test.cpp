// The Transform window's pages applied through its model on a selection,
// with exact undo, refusals and what the window shows.
#include <gtest/gtest.h>

#include "edit/transform_window.h"
#include "edit_fixture.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// One font unit per pixel, the font origin at pixel (500, 500).
TEditorSelectionView Selection(bool contourMode, TPixelRect rect) {
    TEditorSelectionView s;
    s.ContourMode = contourMode;
    s.View.Width = 1000;
    s.View.Height = 1000;
    // Zoom 1000 is the zoom this helper's comment treats as one font unit per pixel; an unscrolled
    // view puts the font origin at the middle of the area, so a 1000 x 1000 area puts it at pixel
    // (500, 500), which Box relies on.
    s.View.Zoom = 1000;
    s.SelectionRect = rect;
    return s;
}
// The pixel box of font (x0, y0)-(x1, y1).
TPixelRect Box(int x0, int y0, int x1, int y1) { return {500 + x0, 500 - y1, 500 + x1, 500 - y0}; }

using TApply = TEditResult (TTransformWindowModel::*)(const TEditorSelectionView&, TOutlineEditor&,
                                                      TvrcUndoRedoRepeat&);

TEST(TransformWindow, EachPageOnASelection) {
    const struct {
        const char* page;
        std::vector<uint16_t> contours;
        TPixelRect box;
        std::function<void(TTransformFields&)> set;
        TApply apply;
        const char* caption;
        int point;
        double x, y;
    } cases[] = {
        {"Position",
         {1},
         Box(0, 0, 100, 100),
         [](TTransformFields& f) { f.X = 10, f.Y = 20; },
         &TTransformWindowModel::ApplyPosition,
         "Move contours",
         1,
         10,
         20},
        {"Rotation 90 about the box centre",
         {1},
         Box(0, 0, 100, 100),
         [](TTransformFields& f) { f.Rotation = 90; },
         &TTransformWindowModel::ApplyRotation,
         "Rotate contours",
         1,
         0,
         100},
        {"Scale 50 %",
         {1},
         Box(0, 0, 100, 100),
         [](TTransformFields& f) { f.HScale = f.VScale = 50; },
         &TTransformWindowModel::ApplyScale,
         "Stretch contours",
         3,
         75,
         75},
        {"Mirror horizontally",
         {1},
         Box(0, 0, 100, 100),
         [](TTransformFields& f) { f.MirrorHorizontal = true; },
         &TTransformWindowModel::ApplyMirror,
         "Mirror contours",
         2,
         0,
         0},
        {"Size 150 x 50 on a 300 x 100 box",
         {1, 2},
         Box(0, 0, 300, 100),
         [](TTransformFields& f) { f.HSize = 150, f.VSize = 50; },
         &TTransformWindowModel::ApplySize,
         "Resize contours",
         6,
         225,
         25},
        {"Skew H 1",
         {1},
         Box(0, 0, 100, 100),
         [](TTransformFields& f) { f.HSkew = 1; },
         &TTransformWindowModel::ApplySkew,
         "Skew contours",
         4,
         50,
         100},
    };
    // Each case gets its own TSquares, so no case sees an earlier case's edits or undo levels. The
    // outline is recorded before the selection is set, so the undo check compares against the
    // untouched glyph.
    for (const auto& c : cases) {
        TSquares f;
        ASSERT_TRUE(f.Editor);
        const Bytes before = OutlineBytes(*f.Editor);
        f.Editor->SelectedContours = c.contours;
        TTransformWindowModel m;
        c.set(m.Fields);
        // The page's apply method is called through the member pointer, in contour mode with the
        // case's box as the selection. The selection centre is the centre of that box, for example
        // (50, 50) for Box(0, 0, 100, 100).
        EXPECT_TRUE((m.*c.apply)(Selection(true, c.box), *f.Editor, f.History).Changed()) << c.page;
        // Worked checks. Scaling (100, 100) by 50 % about (50, 50) gives (75, 75). Skewing (0,
        // 100) by 1 shifts x by (100 − 50) × 1, giving (50, 100).
        EXPECT_NEAR(f.P(c.point).x, c.x, 1e-9) << c.page;
        EXPECT_NEAR(f.P(c.point).y, c.y, 1e-9) << c.page;
        // The undo caption names the page. Undo must give back the exact bytes, and redo must give
        // back exactly the edited bytes.
        EXPECT_EQ(f.History.UndoCaption(), c.caption);
        const Bytes after = OutlineBytes(*f.Editor);
        ASSERT_TRUE(f.History.Undo());
        EXPECT_EQ(OutlineBytes(*f.Editor), before) << c.page;
        ASSERT_TRUE(f.History.Redo());
        EXPECT_EQ(OutlineBytes(*f.Editor), after) << c.page;
    }
}

TEST(TransformWindow, TwoSkewsOneLevelAndRefusals) {
    TSquares f;
    ASSERT_TRUE(f.Editor);
    f.Editor->SelectedContours = {1};
    const Bytes before = OutlineBytes(*f.Editor);
    TTransformWindowModel m;
    m.Fields.HSkew = 1;
    m.Fields.VSkew = 0.5;
    ASSERT_TRUE(m.ApplySkew(Selection(true, Box(0, 0, 100, 100)), *f.Editor, f.History).Changed());
    // Setting both skews still makes only one undo level, so a single Undo is enough to restore
    // the outline.
    EXPECT_EQ(f.History.UndoCaptions().size(), 1u);
    ASSERT_TRUE(f.History.Undo());
    EXPECT_EQ(OutlineBytes(*f.Editor), before);

    // A second skew step past the square: neither step is made.
    m.Fields.HSkew = 1;
    // With VSkew 1000 the second step would leave the square. The first step is therefore dropped
    // as well: the outline keeps its bytes and no undo level is left.
    m.Fields.VSkew = 1000;
    const TEditResult r = m.ApplySkew(Selection(true, Box(0, 0, 100, 100)), *f.Editor, f.History);
    EXPECT_EQ(r.Message, kOutsideEditingArea);
    EXPECT_EQ(OutlineBytes(*f.Editor), before);
    EXPECT_FALSE(f.History.CanUndo());
    // A size far past the square, and mirroring with no box checked.
    m.Fields = {};
    m.Fields.HSize = 32767;  // the field's maximum: 327 times a 100-unit box
    EXPECT_FALSE(m.ApplySize(Selection(true, Box(0, 0, 100, 100)), *f.Editor, f.History).Changed());
    EXPECT_FALSE(m.ApplyMirror(Selection(true, Box(0, 0, 100, 100)), *f.Editor, f.History).Changed());
    EXPECT_EQ(OutlineBytes(*f.Editor), before);
    EXPECT_FALSE(f.History.CanUndo());
}

TEST(TransformWindow, PointModeShowsWhatPointsShareAndMovesThem) {
    TSquares f;
    ASSERT_TRUE(f.Editor);
    TTransformWindowModel m;
    // Nothing selected in point mode: only empty fields, nothing enabled.
    TTransformEnabling on = m.Update(Selection(false, {}), *f.Editor);
    EXPECT_FALSE(on.Position);
    EXPECT_FALSE(m.Fields.X.has_value());
    // With nothing selected, OnCurve shows Grayed rather than Checked or Unchecked.
    EXPECT_EQ(m.Fields.OnCurve, TCheck::Grayed);

    f.Editor->SelectedPoints = {3, 4};  // (100,100) and (0,100)
    on = m.Update(Selection(false, {}), *f.Editor);
    // Only Position and OnCurve apply to points. The other pages stay disabled.
    EXPECT_TRUE(on.Position && on.OnCurve && !on.Others);
    EXPECT_FALSE(m.Fields.X.has_value()) << "the x values differ";
    // Y shows 100 because both selected points share it. X stays empty because their x values
    // differ.
    EXPECT_EQ(m.Fields.Y, 100);
    EXPECT_EQ(m.Fields.OnCurve, TCheck::Checked);

    // X empty, Y 0: every selected point onto y = 0, x kept; off curve too.
    m.Fields.Y = 0;
    m.Fields.OnCurve = TCheck::Unchecked;
    const Bytes before = OutlineBytes(*f.Editor);
    // Only the fields that have values are applied. Here Y = 0 and OnCurve Unchecked are applied,
    // while the empty X leaves each point's x alone.
    ASSERT_TRUE(m.ApplyPosition(Selection(false, {}), *f.Editor, f.History).Changed());
    // In point mode the caption is "Change points", not one of the contour captions.
    EXPECT_EQ(f.History.UndoCaption(), "Change points");
    EXPECT_EQ(f.P(3).x, 100);
    EXPECT_EQ(f.P(3).y, 0);
    EXPECT_EQ(f.P(4).x, 0);
    EXPECT_FALSE(f.P(4).onCurve);
    ASSERT_TRUE(f.History.Undo());
    EXPECT_EQ(OutlineBytes(*f.Editor), before);

    // Contour mode without a selection resets the fields.
    m.Fields.Rotation = 45;
    on = m.Update(Selection(true, {}), *f.Editor);
    EXPECT_FALSE(on.Others);
    // A reset puts Rotation back to 0 and HScale back to 100, so the 45 set just before is gone.
    EXPECT_EQ(m.Fields.Rotation, 0);
    EXPECT_EQ(m.Fields.HScale, 100);
}

}  // namespace
