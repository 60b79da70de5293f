/*
 * Converts between font units and pixels of the editing area, and derives scroll ranges, ruler
 * steps, grid dots, selection frames, marker lists and bearings lines from a TEditorView. Zoom is
 * pixels per 1000 font units, and the scroll position is the pixel offset of the area's middle
 * from the font origin. SetZoom and FitGlyph go through ScrollTo, so every scroll position they
 * set stays inside the ranges of the zoom just set. Doubles become pixels through RoundClamped,
 * which gives 0 for non-finite input and caps huge values.
 */
#include "edit/view.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace ovl {

namespace {

// Integer division truncating toward zero, as the grid and ruler indices use.
int64_t DivTrunc(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }

// Pixel values far beyond any screen are held so that later integer
// arithmetic cannot overflow.
constexpr double kPixelLimit = 4.0e15;

// NaN or infinity yields 0 rather than reaching an undefined double-to-integer conversion.
int64_t RoundClamped(double v) {
    if (!std::isfinite(v))
        return 0;
    return RoundEven(std::clamp(v, -kPixelLimit, kPixelLimit));
}

// The area can scroll until three eighths of it lie beyond the editing square. Example: zoom 100,
// extent 800 gives margin 300, Low = round(-1638.4 + 300) = -1338 and High = round(1638.3 - 300) =
// 1338. When the area is too large for the square, both ends become 0, so the range is disabled
// and Clamp pins the position to 0.
TScrollRange Range(double zoom, int extent) {
    const int64_t margin = int64_t(3) * extent / 8;
    TScrollRange r;
    r.Low = RoundEven(zoom * kEditMin / 1000 + double(margin));
    r.High = RoundEven(zoom * kEditMax / 1000 - double(margin));
    if (r.Low >= r.High)
        r = TScrollRange{};
    return r;
}

}  // namespace

int64_t RoundEven(double v) { return int64_t(std::nearbyint(v)); }

double TEditorView::ClampZoom(double z) {
    if (!std::isfinite(z))
        return kMinZoom;
    return std::clamp(z, kMinZoom, kMaxZoom);
}

// Font y is negated because pixel y grows downwards. Example: zoom 100, scroll 0, width 800, font
// x 1000 lands at 100 + 400 = pixel 500.
TPointD TEditorView::FontToScreen(double x, double y) const {
    return {x * Zoom / 1000 - double(ScrollX) + Width / 2.0, -y * Zoom / 1000 - double(ScrollY) + Height / 2.0};
}

// The exact inverse of FontToScreen. The zoom is never 0 here, since ClampZoom and FitGlyph keep
// it at kMinZoom or above.
TPointD TEditorView::ScreenToFont(double px, double py) const {
    return {(double(ScrollX) + px - Width / 2.0) * 1000 / Zoom, -(double(ScrollY) + py - Height / 2.0) * 1000 / Zoom};
}

TScrollRange TEditorView::HorizontalRange() const { return Range(Zoom, Width); }

TScrollRange TEditorView::VerticalRange() const { return Range(Zoom, Height); }

bool TEditorView::SetZoom(double z) {
    z = ClampZoom(z);
    if (z == Zoom)
        return false;
    // A font point's pixel coordinate scales linearly with the zoom, so the old positions are
    // scaled by z / Zoom before Zoom is overwritten.
    const double sx = double(ScrollX) * z / Zoom;
    const double sy = double(ScrollY) * z / Zoom;
    Zoom = z;
    // The ranges of the new zoom first, so the middle of the area stays put
    // (holding the positions in the old ranges would jump away from it).
    ScrollTo(RoundClamped(sx), RoundClamped(sy));
    return true;
}

void TEditorView::ScrollTo(int64_t px, int64_t py) {
    ScrollX = HorizontalRange().Clamp(px);
    ScrollY = VerticalRange().Clamp(py);
}

void TEditorView::FitGlyph(double xMin, double yMin, double xMax, double yMax) {
    const double w = xMax - xMin;
    const double h = yMax - yMin;
    // The 0.95 leaves a 5 % border. The 100 for a flat box is a zoom, not a size.
    const double zx = w != 0 ? Width * 1000 * 0.95 / w : 100;
    const double zy = h != 0 ? Height * 1000 * 0.95 / h : 100;
    double z = std::min(zx, zy);
    // Written as a negated test so that a NaN quotient also falls back to kMaxZoom.
    if (!(z <= kMaxZoom))
        z = kMaxZoom;
    if (z < kMinZoom)
        z = kMinZoom;
    Zoom = z;
    // The vertical centre is negated because pixel y runs opposite to font y.
    ScrollTo(RoundClamped((xMax + xMin) / 2 * z / 1000), -RoundClamped(z * (yMax + yMin) / 2 / 1000));
}

void TEditorView::StatusPosition(int px, int py, int64_t& x, int64_t& y) const {
    // This is ScreenToFont with the result rounded; y is rounded before it is negated.
    x = RoundClamped((px + double(ScrollX) - Width / 2.0) * 1000 / Zoom);
    y = -RoundClamped((py + double(ScrollY) - Height / 2.0) * 1000 / Zoom);
}

double RulerStep(double unitsPerLabel) {
    double d = unitsPerLabel;
    double m = 1;
    while (d >= 10) {
        d /= 10;
        m *= 10;
    }
    // Example: 40000 / Zoom at zoom 100 is 400, which reduces to d = 4 and m = 100; 4 is above
    // 2.5, so the step is 500.
    const double base = d > 5 ? 10 : d > 2.5 ? 5 : d > 2 ? 2.5 : d > 1 ? 2 : 1;
    return m * base;
}

void RulerIndices(double a, double b, double step, int64_t& first, int64_t& last) {
    // Positions are taken in tenths so that a step of 2.5 stays whole. The step is at least 1,
    // which keeps DivTrunc off zero. The extra indices on both ends allow for truncation toward
    // zero.
    const int64_t s = std::max<int64_t>(1, RoundClamped(step * 10));
    first = DivTrunc(RoundClamped(a * 10), s) - 2;
    last = DivTrunc(RoundClamped(b * 10), s) + 1;
}

TGridDots GridDots(const TEditorView& view, int distance) {
    TGridDots dots;
    if (distance <= 0)
        return dots;
    const double g = distance;
    // One step must be more than 4 pixels each way before anything is listed.
    const double stepPixels = g * view.Zoom / 1000;
    if (!(stepPixels > 4))
        return dots;
    // The 5-pixel border beyond the area keeps dots at the edges from being cut off.
    const TPointD topLeft = view.ScreenToFont(-5, -5);
    const TPointD bottomRight = view.ScreenToFont(view.Width + 5, view.Height + 5);
    const int64_t gi = distance;
    dots.Visible = true;
    dots.Step = gi;
    dots.FirstX = gi * DivTrunc(RoundClamped(topLeft.X - g), gi);
    dots.LastX = gi * DivTrunc(RoundClamped(bottomRight.X + g), gi);
    // The Y bounds come from the bottom corner because font y grows upwards. Each bound is widened
    // by one step and then truncated to a multiple of the distance.
    dots.FirstY = gi * DivTrunc(RoundClamped(bottomRight.Y - g), gi);
    dots.LastY = gi * DivTrunc(RoundClamped(topLeft.Y + g), gi);
    return dots;
}

TPixelRect SelectionRect(const std::vector<TPixelRect>& rects) {
    TPixelRect r{123456, 123456, -123456, -123456};
    for (const TPixelRect& c : rects) {
        r.left = std::min(r.left, c.left);
        r.top = std::min(r.top, c.top);
        r.right = std::max(r.right, c.right);
        r.bottom = std::max(r.bottom, c.bottom);
    }
    return r;
}

void SelectionCentre(const TPixelRect& r, int64_t& cx, int64_t& cy) {
    // The sum is taken in 64 bits so that two large 32-bit edges cannot overflow. For the
    // untouched empty rectangle the result is (0, 0).
    cx = DivTrunc(int64_t(r.left) + r.right, 2);
    cy = DivTrunc(int64_t(r.top) + r.bottom, 2);
}

void ClampForDrawing(int64_t& x, int64_t& y, int width, int height) {
    x = std::clamp<int64_t>(x, -2 * int64_t(width) - 1, 3 * int64_t(width) + 1);
    y = std::clamp<int64_t>(y, -2 * int64_t(height) - 1, 3 * int64_t(height) + 1);
}

TPixelRect ClampForDrawing(const TPixelRect& r, int width, int height) {
    int64_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
    ClampForDrawing(l, t, width, height);
    ClampForDrawing(rr, b, width, height);
    return {int32_t(l), int32_t(t), int32_t(rr), int32_t(b)};
}

std::vector<TMarker> VisibleMarkers(const std::vector<TMarker>& markers, int width, int height, bool showAllPoints) {
    std::vector<TMarker> shown;
    shown.reserve(markers.size());
    const auto visible = [&](const TMarker& m) {
        return m.X >= 0 && m.X <= width && m.Y >= 0 && m.Y <= height && (m.OnCurve || showAllPoints);
    };
    // One byte per pixel of the area, one bit per kind of marker drawn there:
    // tens of thousands of markers are sorted out in one pass that way.
    const int64_t columns = int64_t(std::max(width, 0)) + 1, rows = int64_t(std::max(height, 0)) + 1;
    // A bitmap is used only up to 2^26 cells, which is 64 MiB. Beyond that the set below gives the
    // same result. Because visible() bounds X to 0..width and columns is width + 1, each index
    // stays inside the bitmap.
    if (columns * rows <= (int64_t(1) << 26)) {
        std::vector<uint8_t> drawn(size_t(columns * rows), 0);
        for (const TMarker& m : markers) {
            if (!visible(m))
                continue;
            // This gives four bits, one for each combination of on-curve and selected. Only the
            // first marker of each combination on a pixel is kept, and input order is preserved.
            const uint8_t bit = uint8_t(1u << ((m.OnCurve ? 2 : 0) + (m.Selected ? 1 : 0)));
            uint8_t& cell = drawn[size_t(m.Y * columns + m.X)];
            if (!(cell & bit)) {
                cell |= bit;
                shown.push_back(m);
            }
        }
        return shown;
    }
    std::set<std::tuple<int64_t, int64_t, bool, bool>> drawn;
    for (const TMarker& m : markers)
        if (visible(m) && drawn.insert({m.X, m.Y, m.OnCurve, m.Selected}).second)
            shown.push_back(m);
    return shown;
}

TBearings BearingsLines(const TEditorView& view, double xMin, double lsb, double advance, double winAscent,
                        double winDescent) {
    TBearings b;
    // The glyph origin lies one left side bearing to the left of xMin.
    const double origin = xMin - lsb;
    b.OriginX = RoundClamped(view.FontToScreen(origin, 0).X);
    b.AdvanceX = RoundClamped(view.FontToScreen(origin + advance, 0).X);
    b.AscentY = RoundClamped(view.FontToScreen(0, winAscent).Y);
    // winDescent is taken as a distance below the baseline, so it is negated before conversion.
    b.DescentY = RoundClamped(view.FontToScreen(0, -winDescent).Y);
    return b;
}

}  // namespace ovl
