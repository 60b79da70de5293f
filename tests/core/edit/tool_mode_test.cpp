// The editor's hit tests, drag geometry, snapping and the ToolMode machine,
// driven without widgets through a scene built as the window builds it.
#include <gtest/gtest.h>

#include <numbers>

#include "edit/contour_ops.h"
#include "edit/drag_geometry.h"
#include "edit/hit_test.h"
#include "edit/tool_mode.h"
#include "render/pixel_coordinates.h"

#include "edit_fixture.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using TNumbers = std::vector<uint16_t>;

// An "o" of two squares, the outer (-100,-100)-(100,100) clockwise, the
// counter (-50,-50)-(50,50) the other way, in a 400 x 300 area at one
// pixel per unit: font (x, y) is pixel (200 + x, 150 - y).
struct TScene : TSquares {
    // Zoom 1000 gives ScaleX 1 in Scene, so one pixel per font unit.
    TEditorView View;
    // Rebuilt by every Scene call, so it follows the current outline, zoom and scroll.
    TPixelCoordinatesGlyphSimple Pixels;
    // Guide values in font units. With the origin at row 150, a horizontal guide of value v lies
    // on row 150 - v.
    std::vector<int> Horizontal, Vertical;
    bool Snap = true;
    // Only NewContourApply uses it, to turn the collected points into a contour.
    std::unique_ptr<TContourEditor> Contours;
    std::unique_ptr<TToolMachine> Tool;
    bool ContourMode = true;

    // Replaces the two squares with the outer square and its counter. With innerFirst the counter
    // becomes contour 1, and contour hit tests must not depend on this. endPoints stays {3, 7}
    // because both contours have four points.
    explicit TScene(bool innerFirst = false) {
        // Without the font nothing is built; tests that need the editor check it first.
        if (!Editor)
            return;
        TGlyphSimpleData* s = Font.Glyf->EditSimple(Glyph);
        const std::vector<TGlyphPoint> outer = {
            {true, -100, -100}, {true, -100, 100}, {true, 100, 100}, {true, 100, -100}};
        const std::vector<TGlyphPoint> inner = {{true, -50, -50}, {true, 50, -50}, {true, 50, 50}, {true, -50, 50}};
        s->points = innerFirst ? inner : outer;
        s->points.insert(s->points.end(), (innerFirst ? outer : inner).begin(), (innerFirst ? outer : inner).end());
        s->endPoints = {3, 7};
        View.Width = 400;
        View.Height = 300;
        View.Zoom = 1000;
        Contours = std::make_unique<TContourEditor>(*Editor);
        Tool = std::make_unique<TToolMachine>(*Editor);
    }
    // Builds the scene as the window does before each event. The pixel origin is the area's centre
    // minus the scroll, the polygons come from the current outline, and the selection box is the
    // union of the selected contours' pixel boxes. A press that changes the selection is therefore
    // seen by the next move.
    TToolScene Scene() {
        Pixels = TPixelCoordinatesGlyphSimple();
        Pixels.ScaleX = Pixels.ScaleY = View.Zoom / 1000;
        Pixels.OriginX = int32_t(View.Width / 2 - View.ScrollX);
        Pixels.OriginY = int32_t(View.Height / 2 - View.ScrollY);
        Pixels.ClipRect = {-1, -1, View.Width + 1, View.Height + 1};
        Pixels.AddOutline(*Editor->Outline());
        Pixels.BuildPolygons();
        std::vector<TPixelRect> rects;
        for (const uint16_t c : Editor->SelectedContours)
            rects.push_back(Pixels.ContourRects[c - 1u]);
        TToolScene scene;
        scene.View = &View;
        scene.Polygons = Pixels.Polygons();
        scene.PolygonContours = Pixels.PolygonContours;
        scene.SelectionRect = SelectionRect(rects);
        scene.HorizontalGuides = Horizontal;
        scene.VerticalGuides = Vertical;
        scene.ContourMode = ContourMode;
        scene.Snap = Snap;
        return scene;
    }
    TToolResult Press(int64_t x, int64_t y, bool shift = false, TMouseButton b = TMouseButton::Left) {
        return Tool->Press(Scene(), b, shift, x, y);
    }
    TToolResult Move(int64_t x, int64_t y) { return Tool->Move(Scene(), x, y); }
    TToolResult Release(int64_t x, int64_t y, TMouseButton b = TMouseButton::Left) {
        return Tool->Release(Scene(), b, x, y);
    }
    // Press, one move halfway with integer division, one move to the end, then release, so the
    // drag has started before its last position.
    TToolResult Drag(TPixelPos from, TPixelPos to) {
        Press(from.X, from.Y);
        Move((from.X + to.X) / 2, (from.Y + to.Y) / 2);
        Move(to.X, to.Y);
        return Release(to.X, to.Y);
    }
};

// Point 6 at pixel (250, 200) is found at (253, 197). That is three pixels off on both axes and
// over four in a straight line, so the hit area is a square of plus or minus 3 pixels; four off on
// either axis misses.
TEST(HitTests, PointsWithinThreePixelsTheHigherNumberWins) {
    TScene f;
    ASSERT_TRUE(f.Editor);
    // Point 6 is (50, -50): pixel (250, 200).
    const struct {
        int64_t x, y;
        int point;
    } cases[] = {{250, 200, 6}, {253, 197, 6}, {247, 203, 6}, {254, 200, 0}, {250, 196, 0}, {246, 204, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PointAt(f.View, f.Editor->Outline(), c.x, c.y), c.point) << c.x << "," << c.y;
    // Point 8 at x 50.4 falls on the same pixel, so both points are hit. The higher number, 8,
    // wins even off the curve.
    f.Font.Glyf->EditSimple(f.Glyph)->points[7] = {false, 50.4, -50};  // point 8 onto point 6, off the curve
    EXPECT_EQ(PointAt(f.View, f.Editor->Outline(), 250, 200), 8);
    EXPECT_EQ(PointAt(f.View, nullptr, 250, 200), 0);
}

// Pixel (200, 150) is the origin, inside both squares, and the counter must win in either order.
// (120, 150) is x -80, in the ring only; (200, 60) is y 90, the ring above; (90, 150) is x -110,
// outside both.
TEST(HitTests, TheInnermostContourWinsWhateverTheOrder) {
    for (const bool innerFirst : {false, true}) {
        TScene f(innerFirst);
        const TToolScene s = f.Scene();
        const int outer = innerFirst ? 2 : 1, inner = innerFirst ? 1 : 2;
        EXPECT_EQ(ContourAt(s.Polygons, s.PolygonContours, 200, 150), inner) << "the counter";
        EXPECT_EQ(ContourAt(s.Polygons, s.PolygonContours, 120, 150), outer) << "the ring";
        EXPECT_EQ(ContourAt(s.Polygons, s.PolygonContours, 200, 60), outer) << "the ring above";
        EXPECT_EQ(ContourAt(s.Polygons, s.PolygonContours, 90, 150), 0) << "outside";
    }
}

TEST(HitTests, HandlesAreStrict) {
    // Handles sit five pixels outside the box: 1 at the top-left (95, 95), then clockwise 2 top
    // middle, 3 top-right, 4 right middle, 5 bottom-right, 6 bottom middle, 7 bottom-left and 8
    // left middle.
    const TPixelRect r{100, 100, 200, 150};  // centre (150, 125)
    const struct {
        int64_t x, y;
        int handle;
    } cases[] = {{95, 95, 1},   {92, 92, 1},   {91, 95, 0},   {99, 95, 0},   {95, 155, 7},     {95, 125, 8},
                 {95, 129, 0},  {205, 95, 3},  {205, 125, 4}, {205, 155, 5}, {150, 95, 6 - 4}, {153, 155, 6},
                 {154, 155, 0}, {150, 125, 0}, {209, 125, 0}, {201, 125, 0}};
    // Each handle takes plus or minus 3 pixels. (92, 92) hits handle 1, while (91, 95) and (99,
    // 95) are four off and miss. (153, 155) hits 6 and (154, 155) misses, as do the box centre and
    // (201, 125) and (209, 125) beside handle 4.
    for (const auto& c : cases)
        EXPECT_EQ(HandleAt(r, true, c.x, c.y), c.handle) << c.x << "," << c.y;
    // With the second argument false, no handle is found even on a corner.
    EXPECT_EQ(HandleAt(r, false, 95, 95), 0);
}

// Guide values 10, 9 and -30 are rows 140, 141 and 180. Row 142 is within two pixels of both first
// guides and gets index 1, the first. Row 143 is three from row 140, so it gets guide 2. Row 144
// is three from both and gets nothing.
TEST(HitTests, GuidesWithinTwoPixelsFirstInListOrder) {
    TEditorView v;
    v.Width = 400;
    v.Height = 300;
    v.Zoom = 1000;
    const std::vector<int> guides = {10, 9, -30};  // rows 140, 141, 180
    EXPECT_EQ(HorizontalGuideAt(v, guides, 142), 1);
    EXPECT_EQ(HorizontalGuideAt(v, guides, 143), 2);
    EXPECT_EQ(HorizontalGuideAt(v, guides, 144), 0);
    // Value -30 as a vertical guide is column 170, two from column 168.
    EXPECT_EQ(VerticalGuideAt(v, guides, 168), 3);
}

TEST(DragGeometry, HandleDragsFromTheDesign) {
    TEditorView v;
    v.Width = 400;
    v.Height = 300;
    v.Zoom = 1000;
    const TPixelRect box{100, 100, 200, 150};  // 100 x 50 pixels
    const struct {
        const char* what;
        int handle;
        TPixelPos press, drag;
        double sx, sy;
    } cases[] = {
        {"top-left 20 right, 10 down", 1, {95, 95}, {115, 105}, 0.8, 0.8},
        {"top-left 150 right, 25 down: a mirror", 1, {95, 95}, {245, 120}, -0.5, 0.5},
        {"corners take the smaller factor", 5, {205, 155}, {305, 160}, 1.1, 1.1},
        {"top edge onto the bottom edge", 2, {150, 95}, {150, 145}, 1, 0.01},
        {"right edge onto the left edge", 4, {205, 125}, {105, 125}, 0.01, 1},
        {"left edge past the right edge", 8, {95, 125}, {225, 125}, -0.3, 1},
    };
    // Handle 1 keeps the bottom-right corner. Dragged 20 right and 10 down it leaves 80 of 100 and
    // 40 of 50, so 0.8 both ways. Dragged 150 right it leaves -50, a mirror at -0.5, and 25 in
    // height gives 0.5. Corner 5 dragged 100 right and 5 down gives 2.0 and 1.1, and both take
    // 1.1. An edge dropped exactly on the opposite edge gives 0.01, not zero, while 130 right
    // gives -0.3.
    for (const auto& c : cases) {
        const TDragTransform t = TransformFromDrag(v, box, c.handle, c.press, c.drag);
        EXPECT_NEAR(t.Sx, c.sx, 1e-12) << c.what;
        EXPECT_NEAR(t.Sy, c.sy, 1e-12) << c.what;
    }
    const TDragTransform t = TransformFromDrag(v, box, 1, {95, 95}, {115, 105});
    // The box keeps its bottom-right corner (200, 150) and takes the dragged top-left (120, 110).
    EXPECT_EQ(t.Rect, (TPixelRect{120, 110, 200, 150}));
    EXPECT_EQ(t.Fixed.X, 0);  // pixel 200 is font x 0
    EXPECT_EQ(t.Fixed.Y, 0);  // pixel 150 is font y 0
    // Each factor is shown in percent with one decimal.
    EXPECT_EQ(ScaleStatus(t.Sx, t.Sy), "Scale: (80.0 , 80.0)");
    // Handle 0 drags the whole box: it shifts by (3, -4) without scaling.
    EXPECT_EQ(TransformFromDrag(v, box, 0, {0, 0}, {3, -4}).Rect, (TPixelRect{103, 96, 203, 146}));

    // A box with no height or no width yields no skew.
    EXPECT_FALSE(SkewFromDrag(v, {100, 100, 200, 100}, 2, {150, 95}, {170, 95})) << "no height";
    EXPECT_FALSE(SkewFromDrag(v, {100, 100, 100, 150}, 8, {95, 125}, {95, 140})) << "no width";
    const auto k = SkewFromDrag(v, box, 2, {150, 95}, {200, 95});
    ASSERT_TRUE(k);
    // Handle 2 skews about the opposite edge: 50 pixels right over a height of 50 gives H 1. The
    // bottom row 150 is font y 0.
    EXPECT_DOUBLE_EQ(k->H, 1) << "the top edge 50 pixels right over 50 of height";
    EXPECT_DOUBLE_EQ(k->Centre.Y, 0) << "about the bottom edge";
}

TEST(DragGeometry, AQuarterTurnClockwise) {
    TEditorView v;
    v.Width = 400;
    v.Height = 300;
    v.Zoom = 1000;
    EXPECT_DOUBLE_EQ(DirectionAngle(0, 0, 0, 0), 0);
    EXPECT_DOUBLE_EQ(DirectionAngle(0, 0, 5, 0), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(DirectionAngle(0, 0, -5, 0), 3 * std::numbers::pi / 2);
    // Centre (150, 125); from straight above to the right: clockwise on screen.
    const TRotation r = RotationFromDrag(v, {100, 100, 200, 150}, {150, 25}, {250, 125});
    // The drag goes from straight above the centre (150, 125) to its right, a quarter turn
    // clockwise. The status shows it as -90 degrees, while Angle is +pi/2, which RotateContours
    // turns clockwise.
    EXPECT_EQ(RotationStatus(r.Shown), "rotating: -90.0 degrees");
    EXPECT_DOUBLE_EQ(r.Angle, std::numbers::pi / 2) << "positive: RotateContours turns clockwise";
}

TEST(DragGeometry, SnapAtEightPixelsNotEleven) {
    TEditorView v;
    v.Width = 400;
    v.Height = 300;
    v.Zoom = 1000;
    const TPixelRect box{100, 100, 200, 150};
    // Moved 10 down, the bottom edge is at row 160; guides at rows 168 and 171.
    const std::vector<int> at8 = {-18}, at11 = {-21}, none;
    // Guide values -18 and -21 are rows 168 and 171. The bottom edge moved 10 down is at row 160:
    // 8 from the first guide, so it snaps and the offset becomes 18; 11 from the second, so the
    // offset stays 10.
    EXPECT_EQ(SnapRectToGuides(v, at8, none, box, {0, 0}, {0, 10}), (TPixelPos{0, 18}));
    EXPECT_EQ(SnapRectToGuides(v, at11, none, box, {0, 0}, {0, 10}), (TPixelPos{0, 10}));
    const std::vector<int> columns = {-92};  // column 108: the left edge moved 5 right is 105
    // The left edge at 105 is 3 from column 108, so the x offset becomes 8.
    EXPECT_EQ(SnapRectToGuides(v, none, columns, box, {0, 0}, {5, 0}), (TPixelPos{8, 0}));

    TGlyphSimpleData s;
    s.points = {{true, 0, 0}, {true, 10, 10}};  // pixels (200, 150) and (210, 140)
    const std::vector<uint16_t> both = {1, 2};
    // Point 1 at row 150 moved to row 160 snaps onto row 168 in the same way, and the offset
    // applies to both points.
    EXPECT_EQ(SnapPointsToGuides(v, at8, none, s, both, {0, 0}, {0, 10}), (TPixelPos{0, 18}));
    EXPECT_EQ(SnapPointsToGuides(v, at11, none, s, both, {0, 0}, {0, 10}), (TPixelPos{0, 10}));
    std::vector<TGlyphPoint> copy;
    // MovedCopy writes every point into copy and offsets only point 2: a dy of 2 lowers y, so (10,
    // 10) becomes (11.5, 8).
    MovedCopy(s, std::vector<uint16_t>{2}, 1.5, 2, copy);
    EXPECT_EQ(copy[1], (TGlyphPoint{true, 11.5, 8}));
    EXPECT_EQ(s.points[1], (TGlyphPoint{true, 10, 10})) << "the outline untouched";

    // A corner: y snaps, x follows so that the scaling stays uniform.
    const std::vector<int> row = {-58};  // row 208: bottom 150 + 58
    // Handle 5 is pressed 5 below the bottom edge; dragged 55 down, it puts the edge at row 205, 3
    // from row 208. The mouse y therefore becomes 213, and x is adjusted so that both factors
    // agree within 0.01.
    const TPixelPos m = SnapScaleToGuides(v, row, none, box, 5, {205, 155}, {215, 210});
    EXPECT_EQ(m.Y, 213);
    EXPECT_NEAR(TransformFromDrag(v, box, 5, {205, 155}, m).Sx, TransformFromDrag(v, box, 5, {205, 155}, m).Sy, 0.01);
}

// The drag threshold is not a straight-line distance: (204, 146) is over five pixels away
// diagonally yet starts nothing, while five pixels on one axis starts a move.
TEST(ToolMode, Transitions) {
    // Contour 2 (the counter) at pixels 150..250 x 100..200.
    const struct {
        const char* what;
        bool contourMode;
        std::function<void(TScene&)> run;
        TToolMode mode;
    } cases[] = {
        {"press on a contour", true, [](TScene& f) { f.Press(200, 150); }, TToolMode::ContourPressed},
        {"4 pixels: no drag yet", true,
         [](TScene& f) {
             f.Press(200, 150);
             f.Move(204, 146);
         },
         TToolMode::ContourPressed},
        {"5 pixels: moving", true,
         [](TScene& f) {
             f.Press(200, 150);
             f.Move(205, 150);
         },
         TToolMode::MovingContours},
        {"press on empty space", true, [](TScene& f) { f.Press(20, 20); }, TToolMode::RubberPressed},
        {"and a drag: rubber band", true,
         [](TScene& f) {
             f.Press(20, 20);
             f.Move(20, 25);
         },
         TToolMode::RubberBand},
        {"press on a handle", true,
         [](TScene& f) {
             f.Editor->SelectedContours = {2};
             // Handle 1 of the box 150..250 x 100..200 is at (145, 95).
             f.Press(145, 95);
         },
         TToolMode::HandlePressed},
        {"and a drag", true,
         [](TScene& f) {
             f.Editor->SelectedContours = {2};
             f.Press(145, 95);
             f.Move(135, 95);
         },
         TToolMode::DraggingHandle},
        {"press on a point", false, [](TScene& f) { f.Press(251, 201); }, TToolMode::PointPressed},
        {"and a drag", false,
         [](TScene& f) {
             // (251, 201) is within three pixels of point 6 at (250, 200), and this case runs with
             // contour mode off.
             f.Press(251, 201);
             f.Move(251, 210);
         },
         TToolMode::MovingPoints},
        {"zoom tool armed, then a drag", true,
         [](TScene& f) {
             // The zoom tool is armed from outside; a ten-pixel drag then draws a zoom rectangle.
             f.Tool->SetToolMode(TToolMode::ZoomArmed);
             f.Press(20, 20);
             f.Move(30, 30);
         },
         TToolMode::ZoomRect},
        {"right press", true, [](TScene& f) { f.Press(200, 150, false, TMouseButton::Right); }, TToolMode::Idle},
        {"release after a drag", true,
         [](TScene& f) {
             f.Press(20, 20);
             f.Move(30, 30);
             f.Release(30, 30);
         },
         TToolMode::Idle},
        {"Escape during a move", true,
         [](TScene& f) {
             f.Press(200, 150);
             f.Move(230, 150);
             f.Tool->Cancel();
         },
         TToolMode::Idle},
        {"New Contour", true,
         [](TScene& f) {
             // After StartNewContour a click adds a point, and the machine stays in NewContour.
             f.Tool->StartNewContour();
             f.Press(10, 10);
             f.Release(10, 10);
         },
         TToolMode::NewContour},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh scene, so no mode carries over.
        TScene f;
        f.ContourMode = c.contourMode;
        c.run(f);
        EXPECT_EQ(f.Tool->ToolMode(), c.mode) << c.what;
    }
}

// A click on the counter selects it with HandleMode 1, and each further click on the selected
// contour flips the mode between 1 and 2.
TEST(ToolMode, ClicksSelectAndToggleHandles) {
    TScene f;
    EXPECT_FALSE(f.Press(200, 150).OpenMenu);
    f.Release(200, 150);
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{2}));
    EXPECT_EQ(f.Tool->HandleMode, 1);
    f.Press(200, 150);
    f.Release(200, 150);
    EXPECT_EQ(f.Tool->HandleMode, 2) << "a second click shows rotate and skew handles";
    f.Press(200, 150);
    f.Release(200, 150);
    EXPECT_EQ(f.Tool->HandleMode, 1);
    // (120, 150) is font x -80, in the ring, so shift adds contour 1; the list stays in ascending
    // order.
    f.Press(120, 150, true);
    f.Release(120, 150);
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{1, 2})) << "shift-click adds";
    f.Press(200, 150, true);
    f.Release(200, 150);
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{1})) << "and removes";
    f.Press(20, 20, true);
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{1})) << "shift on nothing keeps the selection";
    f.Release(20, 20);
    // A plain press on empty space clears the selection at the press, before the release.
    f.Press(20, 20);
    EXPECT_TRUE(f.Editor->SelectedContours.empty());
    f.Release(20, 20);
    // A right press selects the contour under it and asks for the menu.
    EXPECT_TRUE(f.Press(200, 150, false, TMouseButton::Right).OpenMenu);
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{2})) << "the right press selects first";
    // Selection changes are not commands and add no undo level.
    EXPECT_FALSE(f.History.CanUndo());
}

TEST(ToolMode, RubberBandsToggleInBothModes) {
    TScene f;
    f.Editor->SelectedContours = {1};
    auto band = [&](TScene& s, TPixelPos a, TPixelPos b, bool shift) {
        s.Press(a.X, a.Y, shift);
        s.Move(b.X, b.Y);
        s.Release(b.X, b.Y);
    };
    // The band (20, 20) to (200, 150) holds neither contour whole; the outer square spans pixels
    // 100..300 x 50..250.
    band(f, {20, 20}, {200, 150}, true);  // shift keeps the selection; the band holds neither contour
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{1}));
    // The band's corners may come in either order; around both contours, each one toggles.
    band(f, {320, 270}, {20, 20}, true);  // around both: both toggle
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{2}));
    band(f, {20, 20}, {320, 270}, false);  // without shift the press cleared the selection first
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{1, 2}));

    // Points: 4 at (300, 250), 6 at (250, 200); the band from (320, 270).
    for (const int64_t corner : {253, 254}) {
        TScene g;
        g.ContourMode = false;
        g.Editor->SelectedPoints = {5};
        g.Press(320, 270, true);
        g.Move(corner, corner - 50);
        EXPECT_EQ(g.Tool->Preview().Kind, TToolPreview::RubberBand);
        g.Release(corner, corner - 50);
        EXPECT_EQ(g.Editor->SelectedPoints, (corner == 253 ? TNumbers{4, 5, 6} : TNumbers{4, 5}))
            << "3 pixels outside the band counts, 4 does not";
    }
}

// Pixel offsets (33, -10) become a move of 33 right and 10 up at the release. Point 5 goes from
// (-50, -50) to (-17, -40) in one "Move contours" level.
TEST(ToolMode, DragsChangeTheGlyphOnlyAtTheRelease) {
    TScene f;
    const Bytes start = OutlineBytes(*f.Editor);
    f.Press(200, 150);
    f.Move(210, 150);
    f.Move(233, 140);
    EXPECT_EQ(f.Tool->Preview().Kind, TToolPreview::MoveBox);
    EXPECT_EQ(f.Tool->Preview().Dx, 33);
    EXPECT_EQ(f.Tool->Preview().Dy, -10);
    EXPECT_EQ(OutlineBytes(*f.Editor), start) << "previews leave the document alone";
    const TToolResult r = f.Release(233, 140);
    ASSERT_TRUE(r.Edit.Changed());
    EXPECT_EQ(f.History.UndoCaption(), "Move contours");
    EXPECT_EQ(f.P(5), (TGlyphPoint{true, -17, -40}));
    EXPECT_EQ(f.Tool->Preview().Kind, TToolPreview::None);
    ASSERT_TRUE(f.History.Undo());
    EXPECT_EQ(OutlineBytes(*f.Editor), start);

    // Escape: nothing changes.
    f.Press(200, 150);
    f.Move(230, 150);
    f.Tool->Cancel();
    // After Cancel the release applies nothing and adds no level.
    f.Release(230, 150);
    EXPECT_EQ(OutlineBytes(*f.Editor), start);
    EXPECT_FALSE(f.History.CanUndo());

    // Points move unrounded and snap to a guide.
    TScene g;
    g.ContourMode = false;
    g.View.Zoom = 2000;    // two pixels per unit
    g.Horizontal = {-60};  // row 270
    g.Press(300, 250);     // point 6 at (50, -50) is pixel (300, 250)
    g.Move(301, 266);
    g.Release(301, 266);
    EXPECT_EQ(g.History.UndoCaption(), "Move points");
    EXPECT_EQ(g.P(6), (TGlyphPoint{true, 50.5, -60})) << "snapped onto the guide, x unrounded";
}

TEST(ToolMode, HandleReleasesScaleRotateAndSkew) {
    {
        TScene f;
        f.Editor->SelectedContours = {2};  // box 150..250 x 100..200
        f.Press(145, 95);
        // The first move is ten pixels on each axis, past the start of the drag, and a handle drag
        // shows the cross cursor.
        EXPECT_EQ(f.Move(155, 105).Cursor, TToolCursor::Cross);
        f.Move(165, 115);  // top-left 20 in: 0.8 about the bottom-right
        EXPECT_EQ(f.Tool->StatusText(), "Scale: (80.0 , 80.0)");
        EXPECT_EQ(f.Tool->Preview().Kind, TToolPreview::ScaleBox);
        // The box keeps its bottom-right (250, 200), which is font (50, -50).
        EXPECT_EQ(f.Tool->Preview().Rect, (TPixelRect{170, 120, 250, 200}));
        f.Release(165, 115);
        EXPECT_EQ(f.History.UndoCaption(), "Stretch contours");
        // With factor 0.8 about (50, -50), point 5 at x -50 goes to 50 - 0.8 * 100 = -30, and
        // point 7 at y 50 goes to -50 + 0.8 * 100 = 30. Point 7's x lies on the fixed edge and
        // stays 50.
        EXPECT_NEAR(f.P(5).x, -30, 1e-9);
        EXPECT_NEAR(f.P(7).y, 30, 1e-9);
        EXPECT_NEAR(f.P(7).x, 50, 1e-9);
    }
    {
        TScene f;
        f.Editor->SelectedContours = {2};
        // In mode 2 a corner handle rotates about the box centre (200, 150).
        f.Tool->HandleMode = 2;
        f.Press(145, 95);
        f.Move(200, 60);
        f.Move(255, 95);  // from the top-left corner to the top-right: a quarter turn clockwise
        EXPECT_EQ(f.Tool->StatusText(), "rotating: -90.0 degrees");
        EXPECT_EQ(f.Tool->Preview().Kind, TToolPreview::RotateQuad);
        const TToolResult r = f.Release(255, 95);
        // The release clears the status text.
        EXPECT_TRUE(f.Tool->StatusText().empty());
        ASSERT_TRUE(r.Edit.Changed());
        EXPECT_EQ(f.History.UndoCaption(), "Rotate contours");
        // (-50, 50), top-left, turns clockwise to the top-right (50, 50).
        EXPECT_NEAR(f.P(8).x, 50, 1e-9);
        EXPECT_NEAR(f.P(8).y, 50, 1e-9);
    }
    {
        TScene f;
        f.Editor->SelectedContours = {2};
        f.Tool->HandleMode = 2;
        // In mode 2 the top middle handle (200, 95) skews.
        f.Press(200, 95);
        f.Move(225, 95);
        f.Move(250, 95);  // the top edge 50 right over 100 of height
        EXPECT_EQ(f.Tool->StatusText(), "stretch: 50.0");
        EXPECT_EQ(f.Tool->Preview().Kind, TToolPreview::SkewQuad);
        // Quad[0] moves from 150 to 200; Quad[3] stays at 150.
        EXPECT_EQ(f.Tool->Preview().Quad[0].X, 200);
        EXPECT_EQ(f.Tool->Preview().Quad[3].X, 150);
        f.Release(250, 95);
        EXPECT_EQ(f.History.UndoCaption(), "Skew contours");
        // About the bottom edge at y -50, H is 50 / 100 = 0.5, so point 8 at (-50, 50) moves by
        // 0.5 * 100 to x 0.
        EXPECT_NEAR(f.P(8).x, 0, 1e-9) << "the top moved half";
        EXPECT_NEAR(f.P(5).x, -50, 1e-9) << "the bottom stays";
    }
    {
        // A flat contour: the skew divides by its zero height and does nothing.
        TScene f;
        // Three points on row 150 make a selection box with zero height; its top middle handle is
        // at (200, 145).
        TGlyphSimpleData* s = f.Font.Glyf->EditSimple(f.Glyph);
        s->points = {{true, -50, 0}, {true, 0, 0}, {true, 50, 0}};
        s->endPoints = {2};
        f.Editor->SelectedContours = {1};
        f.Tool->HandleMode = 2;
        const Bytes before = OutlineBytes(*f.Editor);
        const TToolResult r = f.Drag({200, 145}, {240, 145});
        EXPECT_FALSE(r.Edit.Changed());
        EXPECT_EQ(OutlineBytes(*f.Editor), before);
        EXPECT_FALSE(f.History.CanUndo());
    }
}

// The outer square scaled by 100 spans plus or minus 10000 units, which at zoom 1 is pixels
// 190..210. The counter is under a pixel around the centre, so the press at (195, 150) selects
// contour 1. Moving 20 pixels is 20000 units, taking x to 30000, and the release is refused.
TEST(ToolMode, AReleaseOutsideTheSquareIsRefused) {
    TScene f;
    TGlyphSimpleData* s = f.Font.Glyf->EditSimple(f.Glyph);
    for (size_t k = 0; k < 4; ++k) {
        s->points[k].x *= 100;
        s->points[k].y *= 100;
    }
    f.View.Zoom = 1;  // a pixel is 1000 units: the outer contour 20 pixels wide
    const Bytes before = OutlineBytes(*f.Editor);
    f.Press(195, 150);
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{1}));
    f.Move(215, 150);
    const TToolResult r = f.Release(215, 150);
    EXPECT_EQ(r.Edit.Status, TEditStatus::Refused);
    EXPECT_EQ(r.Edit.Message, kOutsideEditingArea);
    EXPECT_EQ(OutlineBytes(*f.Editor), before);
    EXPECT_FALSE(f.History.CanUndo());
}

// Guide values 10 and 20 sit at rows 140 and 130, so the press at row 131 grabs guide 2.
TEST(ToolMode, GuidesZoomAndKeys) {
    TScene f;
    f.Horizontal = {10, 20};  // rows 140, 130
    // An existing guide moved, then one dropped outside removed.
    f.Press(300, 131);
    f.Move(305, 127);
    EXPECT_FALSE(f.Tool->GuideLine().Shown) << "within 3 pixels of where it was grabbed in x";
    f.Move(150, 110);
    EXPECT_TRUE(f.Tool->GuideLine().Shown);
    // Dropped at row 110, the guide moves to value 150 - 110 = 40. Guide changes come back in the
    // result and add no undo level.
    TToolResult r = f.Release(150, 110);
    EXPECT_EQ(r.Guide.Kind, TGuideChange::Move);
    EXPECT_EQ(r.Guide.Index, 2);
    EXPECT_EQ(r.Guide.Value, 40);
    EXPECT_FALSE(f.History.CanUndo());
    // Guide 1 at row 140, dropped at row 320 below the 300-pixel area, is removed.
    f.Press(300, 140);
    f.Move(150, 320);
    r = f.Release(150, 320);
    EXPECT_EQ(r.Guide.Kind, TGuideChange::Remove);
    EXPECT_EQ(r.Guide.Index, 1);
    // Escape during a guide drag: the guide stays.
    f.Press(300, 130);
    f.Move(150, 200);
    f.Tool->Cancel();
    EXPECT_FALSE(f.Tool->GuideLine().Shown);
    EXPECT_EQ(f.Release(150, 200).Guide.Kind, TGuideChange::None);
    // New guides from the rulers, none past 100.
    f.Tool->RulerPress(false);
    f.Move(260, 100);
    r = f.Release(260, 100);
    EXPECT_EQ(r.Guide.Kind, TGuideChange::Add);
    EXPECT_FALSE(r.Guide.Horizontal);
    EXPECT_EQ(r.Guide.Value, 60);
    // One hundred guides are already present, so the ruler press adds none.
    f.Horizontal.assign(100, 0);
    f.Tool->RulerPress(true);
    EXPECT_EQ(f.Release(260, 100).Guide.Kind, TGuideChange::None) << "no 101st guide";

    // Zoom click and rectangle.
    TScene z;
    z.Tool->SetToolMode(TToolMode::ZoomArmed);
    // The click at (250, 150) is font x 50. The zoom doubles to 2000, and the scroll of 100
    // centres that x, which lies 100 pixels from the origin at the new zoom; the tool then returns
    // to Idle.
    z.Press(250, 150);
    r = z.Release(250, 150);
    ASSERT_TRUE(r.NewView);
    EXPECT_EQ(r.NewView->Zoom, 2000);
    EXPECT_EQ(r.NewView->ScrollX, 100);
    EXPECT_EQ(z.Tool->ToolMode(), TToolMode::Idle);
    z.Tool->SetToolMode(TToolMode::ZoomArmed);
    // The result's view is not applied, so z.View keeps zoom 1000. A 40 x 10 rectangle fills the
    // 400-pixel width at ten times that zoom; its height alone would allow thirty times.
    z.Press(100, 100);
    z.Move(140, 110);
    r = z.Release(140, 110);
    ASSERT_TRUE(r.NewView);
    EXPECT_EQ(r.NewView->Zoom, 10000) << "40 of 400 pixels wide";

    // Arrow keys.
    TScene k;
    k.Editor->SelectedContours = {2};
    // Contour 2 moves by one "Move contours" level, and point 5 goes from y -50 to -40.
    EXPECT_TRUE(k.Tool->Nudge(true, 0, 10).Changed());
    EXPECT_EQ(k.P(5).y, -40);
    EXPECT_EQ(k.History.UndoCaption(), "Move contours");
}

TEST(ToolMode, NewContourTool) {
    TScene f;
    f.Editor->SelectedContours = {1};
    f.Tool->StartNewContour();
    EXPECT_TRUE(f.Editor->SelectedContours.empty());
    // Left presses add on-curve points and the right press an off-curve one, at pixels (10, 20),
    // (30, 20) and (50, 40).
    f.Press(10, 20);
    f.Press(30, 20, false, TMouseButton::Right);
    f.Press(50, 40);
    f.View.Zoom = 1;
    // This press is 190 pixels from the origin at zoom 1, so no point is added; the zoom is
    // restored before the points are used.
    f.Press(390, 20);  // 190000 units right: outside the square, no point
    f.View.Zoom = 1000;
    ASSERT_EQ(f.Tool->NewContourPoints().size(), 3u);
    EXPECT_FALSE(f.Tool->NewContourPoints()[1].onCurve);
    // Given an end, the path runs from the first point to that end, flattened through the
    // off-curve point into more than four vertices.
    const std::vector<TPointD> path = f.Tool->NewContourPath(f.View, {60, 60});
    EXPECT_EQ(path.front().X, 10);
    EXPECT_EQ(path.back().X, 60) << "to the rubber end";
    EXPECT_GT(path.size(), 4u) << "the curve through the off-curve point";
    // The rubber end follows the mouse; over the tool window's buttons it
    // sits on the first point, and the preview closes.
    f.Move(70, 80);
    EXPECT_EQ(f.Tool->NewContourEnd().X, 70);
    EXPECT_EQ(f.Tool->NewContourEnd().Y, 80);
    // The call puts the end onto the first point and reports whether it moved; the path without an
    // end then closes at (10, 20).
    EXPECT_TRUE(f.Tool->NewContourEndToStart(f.View));
    const std::vector<TPointD> closed = f.Tool->NewContourPath(f.View);
    EXPECT_EQ(closed.back().X, 10);
    EXPECT_EQ(closed.back().Y, 20);
    EXPECT_FALSE(f.Tool->NewContourEndToStart(f.View)) << "already there";
    f.Move(71, 80);
    EXPECT_EQ(f.Tool->NewContourEnd().X, 71);
    // This removes the last point, leaving two, too few to apply; Apply still ends the tool.
    f.Tool->NewContourBack();
    EXPECT_EQ(f.Tool->NewContourPoints().size(), 2u);
    EXPECT_EQ(f.Tool->NewContourApply(*f.Contours).Status, TEditStatus::Nothing) << "two points add nothing";
    EXPECT_EQ(f.Tool->ToolMode(), TToolMode::Idle);
    EXPECT_FALSE(f.History.CanUndo());

    f.Tool->StartNewContour();
    EXPECT_FALSE(f.Tool->NewContourEndToStart(f.View)) << "no first point yet";
    f.Press(10, 20);
    // The other mouse button also gives an off-curve point.
    f.Press(30, 20, false, TMouseButton::Other);
    f.Press(50, 40);
    const Bytes before = OutlineBytes(*f.Editor);
    // The points become contour 3, which gets selected, numbered from 9 after the eight existing
    // points. Pixel (10, 20) is font (-190, 130), and (30, 20) is font (-170, 130), off the curve.
    ASSERT_TRUE(f.Tool->NewContourApply(*f.Contours).Changed());
    EXPECT_EQ(f.History.UndoCaption(), "New contour");
    EXPECT_EQ(f.Editor->SelectedContours, (TNumbers{3}));
    EXPECT_EQ(f.P(9), (TGlyphPoint{true, -190, 130}));
    EXPECT_EQ(f.P(10), (TGlyphPoint{false, -170, 130}));
    ASSERT_TRUE(f.History.Undo());
    EXPECT_EQ(OutlineBytes(*f.Editor), before);
}

}  // namespace

namespace {

// DejaVu Sans "o" in a 1000 x 700 area at `zoom`, centred.
struct TLetterO {
    TFTfont Font;
    TvrcUndoRedoRepeat History;
    std::unique_ptr<TOutlineEditor> Editor;
    std::unique_ptr<TToolMachine> Tool;
    TEditorView View;
    TPixelCoordinatesGlyphSimple Pixels;
    TGlyphBox Inner, Outer;
    int InnerContour = 0;

    explicit TLetterO(double zoom) {
        if (!Font.LoadFromFile(kDejaVu) || !Font.Cmap)
            return;
        // Looks 'o' up in the platform 3, encoding 1 cmap subtable. A negative index or a failed
        // mapping leaves Editor null.
        const long at = Font.Cmap->FindCode(3, 1, 'o');
        TCmapMapping m;
        if (at < 0 || !Font.Cmap->Mapping(Font.Cmap->FindSubtable(3, 1), size_t(at), m))
            return;
        History.SetAllowGroupUndo(false);
        // The editor receives glyphId + 1, as its glyph numbers start at 1.
        Editor = std::make_unique<TOutlineEditor>(Font, m.glyphId + 1, History);
        Tool = std::make_unique<TToolMachine>(*Editor);
        const TGlyphSimpleData& s = *Editor->Outline();
        // With any contour count but two, InnerContour stays 0 and the test stops.
        if (s.endPoints.size() != 2)
            return;
        TGlyphBox boxes[2];
        for (size_t c = 0; c < 2; ++c) {
            // Each box starts at plus or minus 2^20, so the first point sets every side.
            boxes[c] = {1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
            // Contour 0 spans points 0 to endPoints[0]; contour 1 starts at endPoints[0] + 1.
            for (size_t p = c ? s.endPoints[0] + 1u : 0; p <= s.endPoints[c]; ++p) {
                boxes[c].xMin = std::min(boxes[c].xMin, int32_t(s.points[p].x));
                boxes[c].xMax = std::max(boxes[c].xMax, int32_t(s.points[p].x));
                boxes[c].yMin = std::min(boxes[c].yMin, int32_t(s.points[p].y));
                boxes[c].yMax = std::max(boxes[c].yMax, int32_t(s.points[p].y));
            }
        }
        // The narrower contour is the counter; the result is numbered from 1.
        InnerContour = boxes[0].xMax - boxes[0].xMin < boxes[1].xMax - boxes[1].xMin ? 1 : 2;
        Inner = boxes[InnerContour - 1];
        // 2 - InnerContour is the 0-based index of the other contour.
        Outer = boxes[2 - InnerContour];
        View.Width = 1000;
        View.Height = 700;
        View.FitGlyph(Outer.xMin, Outer.yMin, Outer.xMax, Outer.yMax);
        // FitGlyph places the outer box, then SetZoom sets the zoom asked for.
        View.SetZoom(zoom);
    }
    // Works like TScene::Scene, but without guides; the other scene fields keep their defaults.
    TToolScene Scene() {
        Pixels = TPixelCoordinatesGlyphSimple();
        Pixels.ScaleX = Pixels.ScaleY = View.Zoom / 1000;
        Pixels.OriginX = int32_t(View.Width / 2 - View.ScrollX);
        Pixels.OriginY = int32_t(View.Height / 2 - View.ScrollY);
        Pixels.ClipRect = {-1, -1, View.Width + 1, View.Height + 1};
        Pixels.AddOutline(*Editor->Outline());
        Pixels.BuildPolygons();
        std::vector<TPixelRect> rects;
        for (const uint16_t c : Editor->SelectedContours)
            rects.push_back(Pixels.ContourRects[c - 1u]);
        TToolScene scene;
        scene.View = &View;
        scene.Polygons = Pixels.Polygons();
        scene.PolygonContours = Pixels.PolygonContours;
        scene.SelectionRect = SelectionRect(rects);
        return scene;
    }
};

TEST(ToolMode, TheLetterOAndFiftyMovesAtZoom333) {
    TLetterO o(333);
    ASSERT_TRUE(o.Editor && o.InnerContour) << "DejaVu Sans o";
    const Bytes start = OutlineBytes(*o.Editor);
    const TPixelPos counter = PixelOf(o.View, (o.Inner.xMin + o.Inner.xMax) / 2.0, (o.Inner.yMin + o.Inner.yMax) / 2.0);
    // The ring point is halfway between the outer and inner left sides, at the counter's middle
    // height.
    const TPixelPos ring = PixelOf(o.View, (o.Outer.xMin + o.Inner.xMin) / 2.0, (o.Inner.yMin + o.Inner.yMax) / 2.0);
    TToolScene scene = o.Scene();
    EXPECT_EQ(ContourAt(scene.Polygons, scene.PolygonContours, counter.X, counter.Y), o.InnerContour);
    EXPECT_EQ(ContourAt(scene.Polygons, scene.PolygonContours, ring.X, ring.Y), 3 - o.InnerContour);

    // Press in the counter, 50 moves with a moved copy rebuilt for each
    // (redraw while moving), release, undo.
    o.Tool->Press(scene, TMouseButton::Left, false, counter.X, counter.Y);
    // The press selected the counter, so the scene is rebuilt to carry its selection box.
    scene = o.Scene();
    std::vector<TGlyphPoint> copy;
    for (int k = 1; k <= 50; ++k) {
        // Move k goes k pixels right and k/2 up. MovedCopy rebuilds the shifted outline from the
        // preview as a redraw would, and the document must stay as it started.
        o.Tool->Move(scene, counter.X + k, counter.Y - k / 2);
        const TToolPreview& p = o.Tool->Preview();
        MovedCopy(*o.Editor->Outline(), p.Points, p.Dx, p.Dy, copy);
        ASSERT_EQ(OutlineBytes(*o.Editor), start) << "move " << k;
    }
    ASSERT_TRUE(o.Tool->Release(scene, TMouseButton::Left, counter.X + 50, counter.Y - 25).Edit.Changed());
    EXPECT_NE(OutlineBytes(*o.Editor), start);
    ASSERT_TRUE(o.History.Undo());
    EXPECT_EQ(OutlineBytes(*o.Editor), start);
    // A redo followed by an undo must land on the same bytes again.
    ASSERT_TRUE(o.History.Redo());
    ASSERT_TRUE(o.History.Undo());
    EXPECT_EQ(OutlineBytes(*o.Editor), start);
}

}  // namespace
