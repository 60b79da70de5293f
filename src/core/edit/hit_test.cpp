/*
 * Turns a pixel into a point, contour, handle or guide number, and a rubber-band rectangle into
 * sorted selections. Contour tests run on the filled polygons: Split cuts the flat point list into
 * polygons with bounding boxes, Crossings gives each row's sorted edge crossings, and EvenOddHolds
 * and AreaInside count or pair those crossings after a cheap box check. Point and guide tests
 * round view positions and compare them within fixed pixel tolerances.
 */
#include "edit/hit_test.h"

#include <algorithm>
#include <cstdlib>

namespace ovl {

namespace {

// Rounds towards minus infinity where C++ truncates towards zero: FloorDiv(-7, 2) first gets -3,
// and the nonzero remainder lowers it to -4.
int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}
// Ceiling by negation, so it also needs b > 0: CeilDiv(7, 2) = -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

struct TBox {
    int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Holds(int64_t x, int64_t y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
    bool Inside(const TBox& o) const {
        return Left >= o.Left && Right <= o.Right && Top >= o.Top && Bottom <= o.Bottom;
    }
};

// A view into the set's points, valid only while that TPolygonSet lives; Box is their inclusive
// bounding box.
struct TPolygonRef {
    std::span<const TPixelPoint> Points;
    TBox Box;
};

// A size of 0 or less, or one running past the points, ends the split and drops every later
// polygon; the polygons kept keep their indices into sizes, which ContourAt and ContoursInRect
// pair with polygonContours. base never exceeds the point count, so the subtraction cannot wrap.
std::vector<TPolygonRef> Split(const TPolygonSet& polygons) {
    std::vector<TPolygonRef> out;
    size_t base = 0;
    for (const int32_t size : polygons.sizes) {
        if (size <= 0 || size_t(size) > polygons.points.size() - base)
            break;
        TPolygonRef p{polygons.points.subspan(base, size_t(size)), {}};
        p.Box = {p.Points[0].x, p.Points[0].y, p.Points[0].x, p.Points[0].y};
        for (const TPixelPoint& v : p.Points) {
            p.Box.Left = std::min<int64_t>(p.Box.Left, v.x);
            p.Box.Right = std::max<int64_t>(p.Box.Right, v.x);
            p.Box.Top = std::min<int64_t>(p.Box.Top, v.y);
            p.Box.Bottom = std::max<int64_t>(p.Box.Bottom, v.y);
        }
        out.push_back(p);
        base += size_t(size);
    }
    return out;
}

// The columns where the polygon's edges cross row y, by the fill's rule: an
// edge covers the rows from its upper end to just above its lower end, and
// the crossing is the first column whose centre lies at or right of it.
void Crossings(const TPolygonRef& p, int64_t y, std::vector<int64_t>& out) {
    out.clear();
    const size_t n = p.Points.size();
    for (size_t i = 0; i < n; ++i) {
        TPixelPoint a = p.Points[i], b = p.Points[i + 1 == n ? 0 : i + 1];
        if (a.y == b.y)
            continue;
        if (a.y > b.y)
            std::swap(a, b);
        if (y < a.y || y >= b.y)
            continue;
        // Example: edge (0, 0) to (3, 2) at row 1 crosses exactly at 1.5, and 0 + CeilDiv(1 * 3,
        // 2) gives column 2.
        out.push_back(a.x + CeilDiv((y - a.y) * (int64_t(b.x) - a.x), int64_t(b.y) - a.y));
    }
    std::sort(out.begin(), out.end());
}

bool EvenOddHolds(const TPolygonRef& p, int64_t x, int64_t y, std::vector<int64_t>& scratch) {
    if (!p.Box.Holds(x, y))
        return false;
    Crossings(p, y, scratch);
    // An odd count of crossings at or left of x is inside: with crossings {2, 6}, x = 2 and x = 5
    // count 1 (inside) and x = 6 counts 2 (outside).
    const auto upTo = std::upper_bound(scratch.begin(), scratch.end(), x);
    return (upTo - scratch.begin()) % 2 == 1;
}

// Half-open column intervals of the even-odd area on a row, touching ones merged.
void Spans(const std::vector<int64_t>& crossings, std::vector<std::pair<int64_t, int64_t>>& out) {
    out.clear();
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
        if (crossings[k] == crossings[k + 1])
            continue;
        // Example: crossings {1, 3, 3, 5} give (1, 3), and (3, 5) touching it widens it to (1, 5).
        if (!out.empty() && out.back().second >= crossings[k])
            out.back().second = std::max(out.back().second, crossings[k + 1]);
        else
            out.emplace_back(crossings[k], crossings[k + 1]);
    }
}

// Whether the even-odd area of `inner` lies entirely inside that of `outer`.
bool AreaInside(const TPolygonRef& inner, const TPolygonRef& outer) {
    if (!inner.Box.Inside(outer.Box))
        return false;
    std::vector<int64_t> ci, co;
    std::vector<std::pair<int64_t, int64_t>> si, so;
    // Bottom is left out because an edge never covers its lower end's row.
    for (int64_t y = inner.Box.Top; y < inner.Box.Bottom; ++y) {
        Crossings(inner, y, ci);
        Spans(ci, si);
        if (si.empty())
            continue;
        Crossings(outer, y, co);
        Spans(co, so);
        size_t j = 0;
        for (const auto& [a, b] : si) {
            while (j < so.size() && so[j].second <= a)
                ++j;
            // j only moves forward since both lists ascend. Outer spans are merged, so a single
            // one must cover all of [a, b); otherwise part of the inner run lies outside.
            if (j == so.size() || so[j].first > a || so[j].second < b)
                return false;
        }
    }
    return true;
}

}  // namespace

TPixelPos PixelOf(const TEditorView& view, double x, double y) {
    const TPointD p = view.FontToScreen(x, y);
    return {RoundEven(p.X), RoundEven(p.Y)};
}

int PointAt(const TEditorView& view, const TGlyphSimpleData* outline, int64_t x, int64_t y) {
    if (!outline)
        return 0;
    // Searched from the last point down, so among overlapping points the highest-numbered is hit;
    // the inclusive tolerance makes a 7 by 7 pixel square.
    for (size_t k = outline->points.size(); k > 0; --k) {
        const TPixelPos p = PixelOf(view, outline->points[k - 1].x, outline->points[k - 1].y);
        if (std::llabs(p.X - x) <= 3 && std::llabs(p.Y - y) <= 3)
            return int(k);
    }
    return 0;
}

int ContourAt(const TPolygonSet& polygons, std::span<const int32_t> polygonContours, int64_t x, int64_t y) {
    const std::vector<TPolygonRef> list = Split(polygons);
    std::vector<int64_t> scratch;
    int candidate = -1;
    for (size_t k = 0; k < list.size() && k < polygonContours.size(); ++k) {
        if (!EvenOddHolds(list[k], x, y, scratch))
            continue;
        // For two nested polygons the inner one wins in either order: a later polygon enclosing
        // the candidate keeps it, and a later one that the candidate does not lie inside replaces
        // it.
        if (candidate < 0 || !AreaInside(list[size_t(candidate)], list[k]))
            candidate = int(k);
    }
    return candidate < 0 ? 0 : polygonContours[size_t(candidate)];
}

int HandleAt(const TPixelRect& r, bool anySelected, int64_t x, int64_t y) {
    if (!anySelected)
        return 0;
    int64_t cx = 0, cy = 0;
    SelectionCentre(r, cx, cy);
    const int64_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Strict bounds make each band 7 pixels: with T = 100 the top band is y 92 to 98. Top is
    // tested before bottom and middle, so it wins where they overlap on a small frame.
    auto row = [&](int top, int bottom, int middle) {
        if (T - 9 < y && y < T - 1)
            return top;
        if (B + 1 < y && y < B + 9)
            return bottom;
        if (cy - 4 < y && y < cy + 4)
            return middle;
        return 0;
    };
    // Left column: handles 1, 7, 8 (top, bottom, middle); right column: 3, 5, 4; centre column: 2
    // and 6, with no handle at its middle.
    if (L - 9 < x && x < L - 1)
        return row(1, 7, 8);
    if (R + 1 < x && x < R + 9)
        return row(3, 5, 4);
    if (cx - 4 < x && x < cx + 4)
        return row(2, 6, 0);
    return 0;
}

int HorizontalGuideAt(const TEditorView& view, std::span<const int> guides, int64_t y) {
    for (size_t k = 0; k < guides.size(); ++k)
        if (std::llabs(RoundEven(view.FontToScreen(0, guides[k]).Y) - y) <= 2)
            return int(k + 1);
    return 0;
}

int VerticalGuideAt(const TEditorView& view, std::span<const int> guides, int64_t x) {
    for (size_t k = 0; k < guides.size(); ++k)
        if (std::llabs(RoundEven(view.FontToScreen(guides[k], 0).X) - x) <= 2)
            return int(k + 1);
    return 0;
}

TPixelRect SpannedRect(TPixelPos a, TPixelPos b) {
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -kPixelLimit, kPixelLimit)); };
    return {clamp(std::min(a.X, b.X)), clamp(std::min(a.Y, b.Y)), clamp(std::max(a.X, b.X)), clamp(std::max(a.Y, b.Y))};
}

std::vector<uint16_t> ContoursInRect(const TPolygonSet& polygons, std::span<const int32_t> polygonContours,
                                     const TPixelRect& rect) {
    const TBox box{rect.left, rect.top, rect.right, rect.bottom};
    // A contour counts when it has polygons and all of them lie inside.
    std::vector<int8_t> state;  // 0 none seen, 1 inside so far, -1 out
    const std::vector<TPolygonRef> list = Split(polygons);
    for (size_t k = 0; k < list.size() && k < polygonContours.size(); ++k) {
        const int32_t c = polygonContours[k];
        if (c < 1)
            continue;
        if (state.size() < size_t(c))
            state.resize(size_t(c), 0);
        int8_t& s = state[size_t(c) - 1];
        // A contour once out stays -1; each polygon is judged by its bounding box against the
        // inclusive rectangle.
        if (s >= 0)
            s = list[k].Box.Inside(box) ? 1 : -1;
    }
    std::vector<uint16_t> out;
    for (size_t c = 0; c < state.size(); ++c)
        if (state[c] == 1)
            out.push_back(uint16_t(c + 1));
    return out;
}

std::vector<uint16_t> PointsInRect(const TEditorView& view, const TGlyphSimpleData* outline, const TPixelRect& rect) {
    std::vector<uint16_t> out;
    if (!outline)
        return out;
    for (size_t k = 0; k < outline->points.size(); ++k) {
        const TPixelPos p = PixelOf(view, outline->points[k].x, outline->points[k].y);
        if (p.X >= rect.left - 3 && p.X <= rect.right + 3 && p.Y >= rect.top - 3 && p.Y <= rect.bottom + 3)
            out.push_back(uint16_t(k + 1));
    }
    return out;
}

std::vector<uint16_t> ToggleSelection(const std::vector<uint16_t>& selection, const std::vector<uint16_t>& toggled) {
    std::vector<uint16_t> out;
    // Both inputs must ascend; a number in exactly one of them is kept: {1, 3, 5} with {3, 4}
    // gives {1, 4, 5}.
    std::set_symmetric_difference(selection.begin(), selection.end(), toggled.begin(), toggled.end(),
                                  std::back_inserter(out));
    return out;
}

}  // namespace ovl
