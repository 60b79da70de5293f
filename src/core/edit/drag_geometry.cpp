/*
 * Turns the glyph editor's drags into geometry: scale handles give a new box and factors, rotation
 * and skew come from angles and offsets, and snapping adjusts the mouse so that box edges or
 * points land on guide lines. Everything works in pixels of the editing area with y downwards and
 * converts to font units through the view's ScreenToFont and FontToScreen. SnapShift is the one
 * search shared by the three snap functions, which differ only in which edges they offer it.
 */
#include "edit/drag_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace ovl {

namespace {

constexpr double kPi = std::numbers::pi;

// Keeps a scale factor away from zero. For example, 0.004 becomes 0.01 and -0.004 becomes -0.01,
// while 0 becomes 0.01 because 0 is not below 0.
double MinMagnitude(double f) {
    if (std::fabs(f) < 0.01)
        return f < 0 ? -0.01 : 0.01;
    return f;
}

// A pixel position moved onto whole font units.
TPixelPos OnWholeUnits(const TEditorView& view, double px, double py) {
    // Goes to font units, rounds each coordinate there, and converts back, so the returned pixel
    // lies exactly on a whole font unit.
    const TPointD f = view.ScreenToFont(px, py);
    return PixelOf(view, double(RoundEven(f.X)), double(RoundEven(f.Y)));
}

// Keeps results within ±kPixelLimit so that the narrowing to int32 cannot wrap.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, -kPixelLimit, kPixelLimit)); }

std::string Fixed1(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// The snap of edges (pixel positions) to one direction's guides: the shift
// to add to the mouse, or nothing.
std::optional<int64_t> SnapShift(std::span<const int> guides, bool rows, const TEditorView& view,
                                 std::span<const double> edges) {
    // Guides are tried in list order, and the first guide with any edge in reach returns at once,
    // even when a later guide would be closer.
    for (const int guide : guides) {
        const TPointD g = view.FontToScreen(guide, guide);
        const double gp = rows ? g.Y : g.X;
        const int64_t rg = RoundEven(gp);
        bool found = false;
        double best = 0, bestEdge = 0;
        for (const double e : edges) {
            // Reach is tested against the rounded guide pixel, and ties go to the unrounded one.
            // For a guide at 100.4, rg is 100, so an edge at 110 still passes because 10 is not
            // above kSnapDistance.
            if (std::fabs(double(rg) - e) > kSnapDistance)
                continue;
            const double d = (gp - e) * (gp - e);
            if (!found || d < best) {
                found = true;
                best = d;
                bestEdge = e;
            }
        }
        // This is the shift that puts the edge on the guide. For a guide at 100.4 and an edge at
        // 95, the shift is 5.
        if (found)
            return RoundEven(gp - bestEdge);
    }
    return std::nullopt;
}

}  // namespace

TDragTransform TransformFromDrag(const TEditorView& view, const TPixelRect& s, int handle, TPixelPos press,
                                 TPixelPos drag) {
    const double L = s.left, T = s.top, R = s.right, B = s.bottom;
    // A box with no width or height is treated as 1 pixel wide or high, so the factors below never
    // divide by zero.
    const double w = R - L != 0 ? R - L : 1;
    const double h = B - T != 0 ? B - T : 1;
    const double dx = double(drag.X - press.X), dy = double(drag.Y - press.Y);
    double sx = 1, sy = 1;
    // Handles run clockwise from the top-left: 1 is top-left, 2 top, 3 top-right, 4 right, 5
    // bottom-right, 6 bottom, 7 bottom-left and 8 left. For handle 4 with w=200 and dx=50, sx is
    // 1.25; for handle 8 with the same drag, sx is 0.75.
    switch (handle) {
    case 1:
        sx = 1 - dx / w;
        sy = 1 - dy / h;
        break;
    case 2: sy = 1 - dy / h; break;
    case 3:
        sx = 1 + dx / w;
        sy = 1 - dy / h;
        break;
    case 4: sx = 1 + dx / w; break;
    case 5:
        sx = 1 + dx / w;
        sy = 1 + dy / h;
        break;
    case 6: sy = 1 + dy / h; break;
    case 7:
        sx = 1 - dx / w;
        sy = 1 + dy / h;
        break;
    case 8: sx = 1 - dx / w; break;
    default: break;
    }
    sx = MinMagnitude(sx);
    sy = MinMagnitude(sy);
    // Odd handles are corners, and both factors take the smaller magnitude. For example, sx=1.5
    // and sy=-0.8 give sx=0.8 and sy=-0.8.
    if (handle % 2 == 1) {
        const double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx);
        sy = std::copysign(m, sy);
    }
    double l = L, t = T, r = R, b = B;
    TPointD fixed;
    // Each moved edge is placed from the opposite, fixed edge by factor times size, so a negative
    // factor flips the box across that edge. Handle 0 only shifts every edge by the rounded
    // offset.
    switch (handle) {
    case 0:
        l += std::nearbyint(dx);
        r += std::nearbyint(dx);
        t += std::nearbyint(dy);
        b += std::nearbyint(dy);
        break;
    case 1:
        l = R - sx * w;
        t = B - sy * h;
        fixed = {R, B};
        break;
    case 2:
        t = B - sy * h;
        fixed = {L, B};
        break;
    case 3:
        r = L + sx * w;
        t = B - sy * h;
        fixed = {L, B};
        break;
    case 4:
        r = L + sx * w;
        fixed = {L, T};
        break;
    case 5:
        r = L + sx * w;
        b = T + sy * h;
        fixed = {L, T};
        break;
    case 6:
        b = T + sy * h;
        fixed = {L, T};
        break;
    case 7:
        l = R - sx * w;
        b = T + sy * h;
        fixed = {R, T};
        break;
    case 8:
        l = R - sx * w;
        fixed = {R, T};
        break;
    default: break;
    }
    // The rounded box first, then its corners onto whole font units.
    const TPixelPos tl = OnWholeUnits(view, double(RoundEven(l)), double(RoundEven(t)));
    const TPixelPos br = OnWholeUnits(view, double(RoundEven(r)), double(RoundEven(b)));
    TDragTransform out;
    out.Rect = {Clamp32(tl.X), Clamp32(tl.Y), Clamp32(br.X), Clamp32(br.Y)};
    out.Sx = sx;
    out.Sy = sy;
    // For an edge handle, only the coordinate across the fixed edge is meaningful.
    out.Fixed = view.ScreenToFont(fixed.X, fixed.Y);
    return out;
}

double DirectionAngle(double cx, double cy, double px, double py) {
    const double dx = px - cx, dy = py - cy;
    if (dx == 0 && dy == 0)
        return 0;
    // Results lie in (-pi/2, 3pi/2). For example, (1, 1) gives pi/4 and (1, -1) gives atan(-1)+pi,
    // which is 3pi/4.
    if (dy != 0)
        return std::atan(dx / dy) + (dy < 0 ? kPi : 0);
    return dx > 0 ? kPi / 2 : 3 * kPi / 2;
}

TRotation RotationFromDrag(const TEditorView& view, const TPixelRect& s, TPixelPos press, TPixelPos drag) {
    int64_t cx = 0, cy = 0;
    SelectionCentre(s, cx, cy);
    const double a0 = DirectionAngle(double(cx), double(cy), double(press.X), double(press.Y));
    const double a1 = DirectionAngle(double(cx), double(cy), double(drag.X), double(drag.Y));
    TRotation out;
    // Angle is left unnormalised. Shown wraps the opposite difference into (-pi, pi], so a
    // difference of 3pi/2 is shown as -pi/2.
    out.Angle = a0 - a1;
    out.Centre = view.ScreenToFont(double(cx), double(cy));
    double d = a1 - a0;
    if (d > kPi)
        d -= 2 * kPi;
    else if (d <= -kPi)
        d += 2 * kPi;
    out.Shown = d;
    const double c = std::cos(d), sn = std::sin(d);
    const TPointD corners[4] = {{double(s.left), double(s.top)},
                                {double(s.right), double(s.top)},
                                {double(s.right), double(s.bottom)},
                                {double(s.left), double(s.bottom)}};
    for (int k = 0; k < 4; ++k) {
        const double px = corners[k].X - double(cx), py = corners[k].Y - double(cy);
        // Each corner is turned by d about the centre in pixel axes, using x' = cx + c·px + s·py
        // and y' = cy + c·py − s·px.
        out.Quad[size_t(k)] = {double(cx) + c * px + sn * py, double(cy) + c * py - sn * px};
    }
    return out;
}

std::optional<TSkew> SkewFromDrag(const TEditorView& view, const TPixelRect& s, int handle, TPixelPos press,
                                  TPixelPos drag) {
    const double L = s.left, T = s.top, R = s.right, B = s.bottom;
    const double ddx = double(drag.X - press.X), ddy = double(drag.Y - press.Y);
    TSkew out;
    out.Quad = {TPointD{L, T}, TPointD{R, T}, TPointD{R, B}, TPointD{L, B}};
    switch (handle) {
    case 2:
    case 6:
        if (T == B)
            return std::nullopt;
        // H is the edge's horizontal shift per pixel of height. Moving the top edge (handle 2)
        // right by 20 on a box 100 high gives 0.2, and the same drag on the bottom edge (handle 6)
        // gives -0.2. Centre is the opposite, fixed edge.
        out.H = (handle == 2 ? 1 : -1) * (double(press.X) - double(drag.X)) / (T - B);
        out.Centre = view.ScreenToFont(0, handle == 2 ? B : T);
        out.Quad[handle == 2 ? 0 : 3].X += ddx;
        out.Quad[handle == 2 ? 1 : 2].X += ddx;
        out.Shift = ddx;
        return out;
    case 4:
    case 8:
        if (L == R)
            return std::nullopt;
        // V is the same measure for a vertical shift per pixel of width, with its sign chosen so
        // that the left and right edges (handles 8 and 4) mirror each other.
        out.V = (handle == 4 ? -1 : 1) * (double(press.Y) - double(drag.Y)) / (L - R);
        out.Centre = view.ScreenToFont(handle == 4 ? L : R, 0);
        out.Quad[handle == 4 ? 1 : 0].Y += ddy;
        out.Quad[handle == 4 ? 2 : 3].Y += ddy;
        out.Shift = ddy;
        return out;
    default: return std::nullopt;
    }
}

// Factors are shown as percentages with one decimal, so 0.8 reads 80.0; rotation is converted from
// radians to degrees.
std::string ScaleStatus(double sx, double sy) { return "Scale: (" + Fixed1(sx * 100) + " , " + Fixed1(sy * 100) + ")"; }
std::string RotationStatus(double shown) { return "rotating: " + Fixed1(shown * 360 / (2 * kPi)) + " degrees"; }
std::string SkewStatus(double shift) { return "stretch: " + Fixed1(shift); }

TPixelPos SnapRectToGuides(const TEditorView& view, std::span<const int> horizontal, std::span<const int> vertical,
                           const TPixelRect& s, TPixelPos press, TPixelPos mouse) {
    const double mx = double(mouse.X - press.X), my = double(mouse.Y - press.Y);
    // The box moved by the mouse offset offers its top and bottom as rows and its left and right
    // as columns.
    const double rows[2] = {s.top + my, s.bottom + my};
    const double columns[2] = {s.left + mx, s.right + mx};
    if (const auto shift = SnapShift(horizontal, true, view, rows))
        mouse.Y += *shift;
    if (const auto shift = SnapShift(vertical, false, view, columns))
        mouse.X += *shift;
    return mouse;
}

TPixelPos SnapPointsToGuides(const TEditorView& view, std::span<const int> horizontal, std::span<const int> vertical,
                             const TGlyphSimpleData& outline, std::span<const uint16_t> points, TPixelPos press,
                             TPixelPos mouse) {
    // The pixel offset is scaled by 1000 / Zoom into font units. y is subtracted below because
    // pixel y grows downwards.
    const double dx = double(mouse.X - press.X) * 1000 / view.Zoom;
    const double dy = double(mouse.Y - press.Y) * 1000 / view.Zoom;
    std::vector<double> rows, columns;
    rows.reserve(points.size());
    columns.reserve(points.size());
    for (const uint16_t p : points) {
        // Point numbers start at 1, and numbers outside the outline are skipped.
        if (p < 1 || p > outline.points.size())
            continue;
        const TPointD q = view.FontToScreen(outline.points[p - 1u].x + dx, outline.points[p - 1u].y - dy);
        rows.push_back(q.Y);
        columns.push_back(q.X);
    }
    if (const auto shift = SnapShift(horizontal, true, view, rows))
        mouse.Y += *shift;
    if (const auto shift = SnapShift(vertical, false, view, columns))
        mouse.X += *shift;
    return mouse;
}

TPixelPos SnapScaleToGuides(const TEditorView& view, std::span<const int> horizontal, std::span<const int> vertical,
                            const TPixelRect& s, int handle, TPixelPos press, TPixelPos mouse) {
    // The edges the handle moves follow the mouse one to one.
    const double mx = double(mouse.X - press.X), my = double(mouse.Y - press.Y);
    std::vector<double> rows, columns;
    // Only the edges this handle moves are candidates. Handle 2 offers just the top edge, and
    // handle 4 just the right edge.
    if (handle == 1 || handle == 2 || handle == 3)
        rows.push_back(s.top + my);
    if (handle == 5 || handle == 6 || handle == 7)
        rows.push_back(s.bottom + my);
    if (handle == 1 || handle == 7 || handle == 8)
        columns.push_back(s.left + mx);
    if (handle == 3 || handle == 4 || handle == 5)
        columns.push_back(s.right + mx);
    const auto shiftY = SnapShift(horizontal, true, view, rows);
    const auto shiftX = SnapShift(vertical, false, view, columns);
    if (shiftY)
        mouse.Y += *shiftY;
    if (shiftX)
        mouse.X += *shiftX;
    // At a corner where a single axis snapped, the factors are recomputed from the snapped mouse
    // and the other axis's offset is solved for equal magnitude. For handle 5 with w=200, h=100
    // and a snapped dy=20, sy is 1.2, so mouse.X becomes press.X + 40.
    if (handle % 2 == 1 && bool(shiftX) != bool(shiftY)) {
        // The other axis takes the snapped factor's magnitude, keeping its sign.
        const double w = s.right - s.left != 0 ? s.right - s.left : 1;
        const double h = s.bottom - s.top != 0 ? s.bottom - s.top : 1;
        const double dx = double(mouse.X - press.X), dy = double(mouse.Y - press.Y);
        const bool leftSide = handle == 1 || handle == 7, topSide = handle == 1 || handle == 3;
        const double sx = leftSide ? 1 - dx / w : 1 + dx / w;
        const double sy = topSide ? 1 - dy / h : 1 + dy / h;
        if (shiftY) {
            const double target = std::copysign(std::fabs(sy), sx);
            mouse.X = press.X + RoundEven(leftSide ? w * (1 - target) : w * (target - 1));
        } else {
            const double target = std::copysign(std::fabs(sx), sy);
            mouse.Y = press.Y + RoundEven(topSide ? h * (1 - target) : h * (target - 1));
        }
    }
    return mouse;
}

void MovedCopy(const TGlyphSimpleData& outline, std::span<const uint16_t> points, double dx, double dy,
               std::vector<TGlyphPoint>& out) {
    // All points are copied, then the listed ones (numbered from 1) are moved, with y subtracted
    // because dy points downwards.
    out = outline.points;
    for (const uint16_t p : points)
        if (p >= 1 && p <= out.size()) {
            out[p - 1u].x += dx;
            out[p - 1u].y -= dy;
        }
}

}  // namespace ovl
