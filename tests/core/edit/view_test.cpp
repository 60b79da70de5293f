// The glyph editor's view arithmetic as tables of cases.
#include <gtest/gtest.h>

#include <cmath>

#include "edit/view.h"

using namespace ovl;

namespace {

TEditorView View(int w, int h, double zoom, int64_t sx = 0, int64_t sy = 0) {
    TEditorView v;
    v.Width = w;
    v.Height = h;
    v.Zoom = zoom;
    v.ScrollX = sx;
    v.ScrollY = sy;
    return v;
}

TEST(EditorView, MappingRoundTripsAndPutsFontYUpwards) {
    const struct {
        int w, h;
        double zoom;
        int64_t sx, sy;
        double x, y;
    } cases[] = {
        {505, 308, 100, 0, 0, 0, 0},
        {505, 308, 100, 0, 0, 1000, -250.5},
        {1000, 700, 128000, 5000, -3000, 3.25, 7},
        {400, 400, 1, -10, 10, -16384, 16383},
        {401, 301, 2750, 17, 9, 123.125, -0.5},
    };
    for (const auto& c : cases) {
        const TEditorView v = View(c.w, c.h, c.zoom, c.sx, c.sy);
        const TPointD p = v.FontToScreen(c.x, c.y);
        const TPointD back = v.ScreenToFont(p.X, p.Y);
        EXPECT_NEAR(back.X, c.x, 1e-9 * std::max(1.0, std::abs(c.x)));
        EXPECT_NEAR(back.Y, c.y, 1e-9 * std::max(1.0, std::abs(c.y)));
        // Higher in the font is further up the screen.
        EXPECT_LT(v.FontToScreen(c.x, c.y + 1).Y, p.Y);
    }
    // The origin sits at the middle of the area when nothing is scrolled.
    const TPointD o = View(505, 308, 100).FontToScreen(0, 0);
    EXPECT_EQ(o.X, 252.5);
    EXPECT_EQ(o.Y, 154);
    EXPECT_EQ(RoundEven(252.5), 252);
    EXPECT_EQ(RoundEven(253.5), 254);
    EXPECT_EQ(RoundEven(-2.5), -2);
}

TEST(EditorView, ZoomLimitsRangesAndFitting) {
    // Zooming in from 96000 stops at 128000; out from 1.5 at 1.
    TEditorView v = View(500, 400, 96000);
    EXPECT_TRUE(v.SetZoom(v.Zoom * 2));
    EXPECT_EQ(v.Zoom, 128000);
    EXPECT_FALSE(v.SetZoom(v.Zoom * 2)) << "already at the limit";
    v = View(500, 400, 1.5);
    v.SetZoom(v.Zoom / 2);
    EXPECT_EQ(v.Zoom, 1);

    // At zoom 1000 a 400-pixel area scrolls over the square less 3/8 of it each side.
    const TScrollRange r = View(500, 400, 1000).VerticalRange();
    EXPECT_EQ(r.Low, -16234);
    EXPECT_EQ(r.High, 16233);
    // At zoom 1 the square is smaller than the margins: no scrolling at all.
    EXPECT_FALSE(View(500, 400, 1).VerticalRange().Enabled());

    // Zooming keeps the middle: a point scrolled to near the end of the old
    // range is still in the middle after zooming in.
    v = View(500, 400, 1000);
    v.ScrollTo(16000, -16000);
    const TPointD before = v.ScreenToFont(250, 200);
    v.SetZoom(4000);
    const TPointD after = v.ScreenToFont(250, 200);
    EXPECT_NEAR(after.X, before.X, 1);
    EXPECT_NEAR(after.Y, before.Y, 1);

    const struct {
        double xMin, yMin, xMax, yMax;
        int w, h;
        double zoom;
    } fits[] = {
        {0, 0, 0, 0, 500, 400, 100},                          // no width, no height: 100 each way
        {0, 0, 1, 1, 500, 500, 128000},                       // one unit in 500 pixels
        {1234567, 1234567, -1234567, -1234567, 500, 400, 1},  // a glyph without points
        {0, -200, 1000, 800, 1000, 700, 665},                 // height decides: 700 * 0.95
    };
    for (const auto& f : fits) {
        TEditorView fit = View(f.w, f.h, 100);
        fit.FitGlyph(f.xMin, f.yMin, f.xMax, f.yMax);
        EXPECT_NEAR(fit.Zoom, f.zoom, 1e-9) << f.xMax;
    }
    // The fitted box is centred.
    TEditorView fit = View(1000, 700, 100);
    fit.FitGlyph(0, -200, 1000, 800);
    const TPointD c = fit.FontToScreen(500, 300);
    EXPECT_NEAR(c.X, 500, 1);
    EXPECT_NEAR(c.Y, 350, 1);
}

TEST(EditorView, RulerStepsAndGrid) {
    const struct {
        double perLabel;
        double step;
    } steps[] = {{400, 500}, {40000, 50000}, {0.3125, 1}, {1, 1},   {1.5, 2},
                 {2.2, 2.5}, {3, 5},         {7, 10},     {10, 10}, {25, 25}};
    for (const auto& s : steps)
        EXPECT_EQ(RulerStep(s.perLabel), s.step) << s.perLabel;
    int64_t first = 0, last = 0;
    RulerIndices(-1234.5, 987, 250, first, last);
    EXPECT_EQ(first, -4 - 2);  // -12345 div 2500 truncates toward zero
    EXPECT_EQ(last, 3 + 1);

    // 50 units at zoom 50 is a 2.5-pixel step: no dots; at zoom 100, 5 pixels: dots.
    EXPECT_FALSE(GridDots(View(500, 400, 50), 50).Visible);
    const TGridDots dots = GridDots(View(500, 400, 100), 50);
    ASSERT_TRUE(dots.Visible);
    EXPECT_EQ(dots.FirstX % 50, 0);
    EXPECT_LE(dots.FirstX, -2500);
    EXPECT_GE(dots.LastX, 2500);
    EXPECT_LE(dots.FirstY, -2000);
    EXPECT_GE(dots.LastY, 2000);
    // Hidden grids (negative distance) draw nothing; a huge area at zoom 1
    // is refused before anything is listed.
    EXPECT_FALSE(GridDots(View(500, 400, 100), -50).Visible);
    EXPECT_FALSE(GridDots(View(100000, 100000, 1), 1).Visible);
}

TEST(EditorView, SelectionFrameMarkersAndBearings) {
    const TPixelRect none = SelectionRect({});
    EXPECT_EQ(none, (TPixelRect{123456, 123456, -123456, -123456}));
    const TPixelRect r = SelectionRect({{10, 20, 30, 40}, {-15, 5, 0, 25}});
    EXPECT_EQ(r, (TPixelRect{-15, 5, 30, 40}));
    int64_t cx = 0, cy = 0;
    SelectionCentre({-7, -3, 0, 0}, cx, cy);
    EXPECT_EQ(cx, -3) << "truncates toward zero";
    EXPECT_EQ(cy, -1);
    EXPECT_EQ(ClampForDrawing(TPixelRect{-999999, -999999, 999999, 999999}, 100, 50),
              (TPixelRect{-201, -101, 301, 151}));

    const std::vector<TMarker> markers = {
        {10, 10, true, false},  {10, 10, true, false},  // two unselected on-curve points: drawn once
        {10, 10, true, true},                           // the selected one at the same place: drawn too
        {20, 20, false, false},                         // off-curve
        {-1, 5, true, false},   {5, 51, true, false},   // outside
    };
    EXPECT_EQ(VisibleMarkers(markers, 100, 50, true).size(), 3u);
    EXPECT_EQ(VisibleMarkers(markers, 100, 50, false).size(), 2u) << "off-curve points hidden";
    // The edges of the area count as inside; an area too large for the
    // per-pixel record sorts them out the other way, with the same result.
    const std::vector<TMarker> edges = {{0, 0, true, false},
                                        {100, 50, false, true},
                                        {100, 50, false, true},
                                        {100, 50, true, true},
                                        {101, 50, true, true}};
    EXPECT_EQ(VisibleMarkers(edges, 100, 50, true), (std::vector<TMarker>{edges[0], edges[1], edges[3]}));
    std::vector<TMarker> far = markers;
    for (TMarker& m : far)
        m.X *= 1000, m.Y *= 1000;
    EXPECT_EQ(VisibleMarkers(far, 100000, 50000, true), (std::vector<TMarker>{far[0], far[2], far[3]}))
        << "first of each kind, in their order";

    // Origin and advance of a glyph with xMin 100, lsb 50, advance 600, at
    // zoom 1000 in an unscrolled 1000 x 700 area.
    const TBearings b = BearingsLines(View(1000, 700, 1000), 100, 50, 600, 800, 200);
    EXPECT_EQ(b.OriginX, 550);
    EXPECT_EQ(b.AdvanceX, 1150);
    EXPECT_EQ(b.AscentY, 350 - 800);
    EXPECT_EQ(b.DescentY, 350 + 200);
}

}  // namespace
