#include "render/pixel_coordinates.h"

#include <algorithm>
#include <cmath>

namespace ovl {

namespace {

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

// a / b rounded to nearest, halves to even, exactly; b > 0.
int64_t RoundDiv(int64_t a, int64_t b) {
    int64_t q = FloorDiv(a, b);
    int64_t r = a - q * b;  // 0 <= r < b
    if (2 * r > b || (2 * r == b && (q & 1) != 0))
        ++q;
    return q;
}

bool InPixelRange(int64_t v) { return v >= -kPixelLimit && v <= kPixelLimit; }

TPixelPoint Midpoint(TPixelPoint a, TPixelPoint b) {
    return {static_cast<int32_t>(RoundDiv(int64_t(a.x) + b.x, 2)),
            static_cast<int32_t>(RoundDiv(int64_t(a.y) + b.y, 2))};
}

int64_t Dist2(TPixelPoint a, TPixelPoint b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Corner codes: 1, 3, 5, 7 the margin corners clockwise from the top left;
// 15 and 37 the corner (top left or bottom right, top right or bottom left)
// that a segment passing diagonally from one corner area to the opposite one
// goes round.
// The corner points that a segment from region r1 (not inside) to region r2
// passes, in order; 0 ends the list.
constexpr int8_t kCorners[9][9][4] = {
    {},
    {{0}, {1}, {1}, {1, 3}, {1, 3}, {1, 37, 5}, {1, 7}, {1, 7}, {1}},
    {{0}, {1}, {1, 3}, {3}, {3}, {3, 5}, {0}, {1, 7}, {1}},
    {{0}, {3, 1}, {3}, {3}, {3}, {3, 5}, {3, 5}, {3, 15, 7}, {3, 1}},
    {{0}, {3, 1}, {3}, {3}, {3, 5}, {5}, {5}, {5, 7}, {0}},
    {{0}, {5, 37, 1}, {5, 3}, {5, 3}, {5}, {5}, {5}, {5, 7}, {5, 7}},
    {{0}, {7, 1}, {0}, {5, 3}, {5}, {5}, {5, 7}, {7}, {7}},
    {{0}, {7, 1}, {7, 1}, {7, 15, 3}, {7, 5}, {7, 5}, {7}, {7}, {7}},
    {{0}, {1}, {1}, {1, 3}, {0}, {7, 5}, {7}, {7}, {7, 1}},
};

}  // namespace

TOutlineTransform TOutlineTransform::FromComponent(const TGlyphComponent& c) {
    TOutlineTransform t;
    t.xx = c.xscale;
    t.yy = c.yscale;
    if (c.twoByTwo) {
        t.xy = c.scale10;
        t.yx = c.scale01;
    }
    if (c.argsAreXYValues) {
        t.dx = c.dx;
        t.dy = c.dy;
    }
    return t;
}

TOutlineTransform TOutlineTransform::Then(const TOutlineTransform& o) const {
    TOutlineTransform t;
    t.xx = o.xx * xx + o.xy * yx;
    t.xy = o.xx * xy + o.xy * yy;
    t.yx = o.yx * xx + o.yy * yx;
    t.yy = o.yx * xy + o.yy * yy;
    t.dx = o.dx + o.xx * dx + o.xy * dy;
    t.dy = o.dy + o.yx * dx + o.yy * dy;
    return t;
}

// ---------------------------------------------------------------------------
// Appending outlines

bool TPixelEngine::ToPixel(double fx, double fy, TPixelPoint& out) const {
    const double sx = fx * ScaleX, sy = fy * ScaleY;
    // Range test before the conversion: a double outside the integer range
    // converted to an integer is undefined.
    const double lim = static_cast<double>(kPixelLimit);
    if (!(std::fabs(sx) <= lim) || !(std::fabs(sy) <= lim))
        return false;  // also NaN
    const int64_t x = static_cast<int64_t>(RoundHalfEven(sx)) + OriginX;
    const int64_t y = int64_t(VerticalExtent / 2) + OriginY - static_cast<int64_t>(RoundHalfEven(sy));
    if (!InPixelRange(x) || !InPixelRange(y))
        return false;
    out = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    return true;
}

bool TPixelEngine::ConsistentOutline(std::span<const TGlyphPoint> points, std::span<const uint16_t> endPoints) {
    if (endPoints.empty())
        return false;
    for (size_t k = 1; k < endPoints.size(); ++k)
        if (endPoints[k] <= endPoints[k - 1])
            return false;
    return size_t(endPoints.back()) < points.size();
}

bool TPixelEngine::AppendOutline(std::span<const TGlyphPoint> points, std::span<const uint16_t> endPoints,
                                 const TOutlineTransform& transform) {
    if (!ConsistentOutline(points, endPoints))
        return false;
    const size_t count = size_t(endPoints.back()) + 1;
    if (count > kMaxSourcePoints - sourcePoints_.size())
        return false;

    const size_t base = sourcePoints_.size();
    sourcePoints_.resize(base + count);
    for (size_t i = 0; i < count; ++i) {
        double x, y;
        transform.Apply(points[i].x, points[i].y, x, y);
        if (!ToPixel(x, y, sourcePoints_[base + i])) {
            sourcePoints_.resize(base);
            return false;
        }
    }
    sourceOnCurve_.reserve(base + count);
    for (size_t i = 0; i < count; ++i)
        sourceOnCurve_.push_back(points[i].onCurve ? 1 : 0);
    int32_t prev = -1;
    for (uint16_t e : endPoints) {
        sourceContourSizes_.push_back(int32_t(e) - prev);
        prev = e;
    }
    return true;
}

TPixelRect TPixelCoordinates::GetBounds() const {
    const auto& pts = SourcePoints();
    if (SourceContourCount() == 0 || pts.empty())
        return {};
    int32_t minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const TPixelPoint& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, -maxY, maxX, -minY};
}

bool TPixelCoordinatesGlyphSimple::AddOutline(std::span<const TGlyphPoint> points,
                                              std::span<const uint16_t> endPoints) {
    if (!ConsistentOutline(points, endPoints))
        return false;
    // The extents are in font units, not pixels: they get their own range test.
    TPixelRect ext = FontExtents;
    const size_t count = size_t(endPoints.back()) + 1;
    const double lim = static_cast<double>(kPixelLimit);
    for (size_t i = 0; i < count; ++i) {
        const double x = RoundHalfEven(points[i].x), y = RoundHalfEven(points[i].y);
        if (!(std::fabs(x) <= lim) || !(std::fabs(y) <= lim))
            return false;
        ext.left = std::min(ext.left, static_cast<int32_t>(x));
        ext.top = std::min(ext.top, static_cast<int32_t>(y));
        ext.right = std::max(ext.right, static_cast<int32_t>(x));
        ext.bottom = std::max(ext.bottom, static_cast<int32_t>(y));
    }
    if (!AppendOutline(points, endPoints, TOutlineTransform::Identity()))
        return false;
    FontExtents = ext;
    return true;
}

// ---------------------------------------------------------------------------
// Building polygons

void TPixelEngine::Restart() {
    ScaleX = ScaleY = 0.0;
    VerticalExtent = OriginX = OriginY = 0;
    ClipRect = {};
    sourcePoints_.clear();
    sourceOnCurve_.clear();
    sourceContourSizes_.clear();
    normPoints_.clear();
    normOnCurve_.clear();
    normContourSizes_.clear();
    normContourSource_.clear();
    OutPoints.clear();
    OutPolygonSizes.clear();
    PolygonContours.clear();
    ContourRects.clear();
    firstOfContour_ = false;
    polygonStart_ = 0;
    curveFailed_ = false;
}

bool TPixelEngine::BuildPolygons() {
    normPoints_.clear();
    normOnCurve_.clear();
    normContourSizes_.clear();
    normContourSource_.clear();
    OutPoints.clear();
    OutPolygonSizes.clear();
    PolygonContours.clear();
    ContourRects.assign(sourceContourSizes_.size(), TPixelRect{});
    curveFailed_ = false;

    const TPixelRect& c = ClipRect;
    if (!InPixelRange(c.left) || !InPixelRange(c.top) || !InPixelRange(c.right) || !InPixelRange(c.bottom))
        return false;

    if (normPoints_.capacity() < 500)
        normPoints_.reserve(500);
    if (OutPoints.capacity() < 500)
        OutPoints.reserve(500);

    // Stage 1: implied on-curve points.
    size_t s = 0;
    for (size_t k = 0; k < sourceContourSizes_.size(); ++k) {
        const size_t size = size_t(sourceContourSizes_[k]);
        const size_t first = s;
        s += size;
        if (size == 0 || (size < 3 && !policy_.keepShortContours))
            continue;
        const size_t normStart = normPoints_.size();
        NormaliseContour(first, first + size - 1);
        const size_t normSize = normPoints_.size() - normStart;
        normContourSizes_.push_back(static_cast<int32_t>(normSize));
        normContourSource_.push_back(static_cast<int32_t>(k));

        // Contour box: on-curve points and the t = 0.5 point of every curve.
        TPixelRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (size_t i = 0; i < normSize; ++i) {
            TPixelPoint v = normPoints_[normStart + i];
            if (!normOnCurve_[normStart + i]) {
                const TPixelPoint u = normPoints_[normStart + (i + normSize - 1) % normSize];
                const TPixelPoint w = normPoints_[normStart + (i + 1) % normSize];
                v = {static_cast<int32_t>(RoundDiv(int64_t(u.x) + 2 * int64_t(v.x) + w.x, 4)),
                     static_cast<int32_t>(RoundDiv(int64_t(u.y) + 2 * int64_t(v.y) + w.y, 4))};
            }
            r.left = std::min(r.left, v.x);
            r.top = std::min(r.top, v.y);
            r.right = std::max(r.right, v.x);
            r.bottom = std::max(r.bottom, v.y);
        }
        ContourRects[k] = r;
    }

    // Stage 2: flattening and clipping, one polygon per kept contour.
    size_t ns = 0;
    for (size_t k = 0; k < normContourSizes_.size(); ++k) {
        const size_t size = size_t(normContourSizes_[k]);
        polygonStart_ = OutPoints.size();
        firstOfContour_ = true;
        TraceContour(ns, ns + size - 1);
        ns += size;
        if (curveFailed_)
            break;
        const size_t emitted = OutPoints.size() - polygonStart_;
        if (emitted < 3) {
            OutPoints.resize(polygonStart_);
            continue;
        }
        OutPolygonSizes.push_back(static_cast<int32_t>(emitted));
        PolygonContours.push_back(normContourSource_[k] + 1);
    }
    if (curveFailed_) {
        OutPoints.clear();
        OutPolygonSizes.clear();
        PolygonContours.clear();
        return false;
    }
    return true;
}

bool TPixelEngine::NormaliseContour(size_t s, size_t e) {
    const auto& P = sourcePoints_;
    const auto& on = sourceOnCurve_;
    auto push = [this](TPixelPoint p, bool onCurve) {
        normPoints_.push_back(p);
        normOnCurve_.push_back(onCurve ? 1 : 0);
    };
    // The point after the first is taken cyclically, so that a contour of a
    // single off-curve point becomes that point twice (and later no polygon).
    const size_t second = (s == e) ? s : s + 1;
    size_t i;
    const bool wrap = !on[s];
    if (on[s]) {
        push(P[s], true);
        i = s + 1;
    } else if (on[second]) {
        push(P[second], true);
        i = second + 1;
    } else {
        push(Midpoint(P[s], P[second]), true);
        i = s + 1;
    }
    for (; i <= e; ++i) {
        if (!normOnCurve_.back() && !on[i])
            push(Midpoint(normPoints_.back(), P[i]), true);
        push(P[i], on[i] != 0);
    }
    if (wrap) {
        if (!normOnCurve_.back())
            push(Midpoint(normPoints_.back(), P[s]), true);
        push(P[s], false);
    }
    return true;
}

void TPixelEngine::TraceContour(size_t s, size_t e) {
    const auto& Q = normPoints_;
    size_t p = s;
    while (p <= e && !curveFailed_) {
        const size_t q = (p == e) ? s : p + 1;
        if (normOnCurve_[q]) {
            AddLineSegment(Q[p], Q[q]);
            p += 1;
        } else {
            const size_t r = (p + 1 == e) ? s : p + 2;
            if (!AddCurveSegment(Q[p], Q[q], Q[r]))
                curveFailed_ = true;
            p += 2;
        }
        if (!policy_.repeatFilterAfterFirstVertex)
            firstOfContour_ = false;
    }
}

int TPixelEngine::RegionOf(TPixelPoint p) const {
    const TPixelRect& c = ClipRect;
    if (p.y <= c.top)
        return p.x <= c.left ? 1 : (p.x >= c.right ? 3 : 2);
    if (p.y >= c.bottom)
        return p.x <= c.left ? 7 : (p.x >= c.right ? 5 : 6);
    return p.x <= c.left ? 8 : (p.x >= c.right ? 4 : 0);
}

void TPixelEngine::EmitPoint(TPixelPoint v) {
    if (firstOfContour_) {
        if (policy_.cornerLeadIn && OutPoints.size() == polygonStart_) {
            const TPixelRect& c = ClipRect;
            const int32_t m = kCornerMargin;
            const bool corner = (v.x == c.left - m || v.x == c.right + m) && (v.y == c.top - m || v.y == c.bottom + m);
            if (corner) {
                OutPoints.push_back({v.x + 2, v.y});
                OutPoints.push_back({v.x + 2, v.y + 2});
            }
        }
        OutPoints.push_back(v);
        if (policy_.repeatFilterAfterFirstVertex)
            firstOfContour_ = false;
        return;
    }
    if (OutPoints.size() > polygonStart_ && OutPoints.back() == v)
        return;
    OutPoints.push_back(v);
}

int TPixelEngine::ComputeIntersections(TPixelPoint p1, TPixelPoint p2, TPixelPoint out[4]) const {
    // Exact rational tests: y - p1.y = num / den with den > 0, compared by
    // cross multiplication, then rounded exactly.
    const TPixelRect& c = ClipRect;
    int n = 0;
    if (p1.x != p2.x) {
        for (int32_t X : {c.left, c.right}) {
            if (X < std::min(p1.x, p2.x) || X > std::max(p1.x, p2.x))
                continue;
            int64_t num = (int64_t(X) - p1.x) * (int64_t(p2.y) - p1.y);
            int64_t den = int64_t(p2.x) - p1.x;
            if (den < 0) {
                num = -num;
                den = -den;
            }
            if ((int64_t(c.top) - p1.y) * den <= num && num <= (int64_t(c.bottom) - p1.y) * den)
                out[n++] = {X, static_cast<int32_t>(p1.y + RoundDiv(num, den))};
        }
    }
    if (p1.y != p2.y) {
        for (int32_t Y : {c.top, c.bottom}) {
            if (Y < std::min(p1.y, p2.y) || Y > std::max(p1.y, p2.y))
                continue;
            int64_t num = (int64_t(Y) - p1.y) * (int64_t(p2.x) - p1.x);
            int64_t den = int64_t(p2.y) - p1.y;
            if (den < 0) {
                num = -num;
                den = -den;
            }
            if ((int64_t(c.left) - p1.x) * den < num && num < (int64_t(c.right) - p1.x) * den)
                out[n++] = {static_cast<int32_t>(p1.x + RoundDiv(num, den)), Y};
        }
    }
    return n;
}

TPixelPoint TPixelEngine::AddCorner(int code, TPixelPoint p1, TPixelPoint p2) const {
    const TPixelRect& c = ClipRect;
    const int32_t m = kCornerMargin, d = policy_.diagonalCornerMargin;
    switch (code) {
    case 1: return {c.left - m, c.top - m};
    case 3: return {c.right + m, c.top - m};
    case 5: return {c.right + m, c.bottom + m};
    case 7: return {c.left - m, c.bottom + m};
    default: break;
    }
    // The segment runs between opposite corner areas without touching the
    // rectangle, so all four clip corners lie strictly on one side of it; the
    // path must go round the corner that the segment passes, which is the
    // one of the pair nearest its line. (Nearness to the segment's midpoint
    // picks the wrong corner for segments whose middle lies far to one side.)
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    auto lineDistance = [&](int32_t x, int32_t y) {
        const int64_t cross = dx * (int64_t(y) - p1.y) - dy * (int64_t(x) - p1.x);
        return cross < 0 ? -cross : cross;
    };
    if (code == 15) {
        if (lineDistance(c.right, c.bottom) <= lineDistance(c.left, c.top))
            return {c.right + d, c.bottom + d};
        return {c.left - d, c.top - d};
    }
    if (lineDistance(c.right, c.top) < lineDistance(c.left, c.bottom))
        return {c.right + d, c.top - d};
    return {c.left - d, c.bottom + d};
}

void TPixelEngine::AddLineSegment(TPixelPoint p1, TPixelPoint p2) {
    const int r1 = RegionOf(p1), r2 = RegionOf(p2);
    if (r1 == 0 && r2 == 0) {
        EmitPoint(p1);
        return;
    }
    TPixelPoint is[4];
    const int n = (r1 == r2) ? 0 : ComputeIntersections(p1, p2, is);
    if (n == 1 || n == 2) {
        if (n == 1) {
            if (r1 == 0)
                EmitPoint(p1);
            EmitPoint(is[0]);
        } else if (Dist2(p1, is[0]) < Dist2(p1, is[1])) {
            EmitPoint(is[0]);
            EmitPoint(is[1]);
        } else {
            EmitPoint(is[1]);
            EmitPoint(is[0]);
        }
        // Leaving into a corner area: the path must go round that corner.
        // Without it the next vertex (where the outline comes back in, often
        // on the other edge of the corner) would be joined by a chord across
        // the rectangle and change the winding of the pixels it cuts off.
        if (r2 == 1 || r2 == 3 || r2 == 5 || r2 == 7)
            EmitPoint(AddCorner(r2, p1, p2));
        return;
    }
    // No crossing (or, which exact tests rule out, more than two): the path
    // outside is represented by the corners it passes. A segment starting
    // inside always crosses, so r1 is not 0 here; the table has no corners
    // for it anyway.
    for (int8_t code : kCorners[r1][r2]) {
        if (code == 0)
            break;
        EmitPoint(AddCorner(code, p1, p2));
    }
}

bool TPixelEngine::AddCurveSegment(TPixelPoint s, TPixelPoint c, TPixelPoint e) {
    const TPixelPoint m{static_cast<int32_t>(RoundDiv(int64_t(s.x) + 2 * int64_t(c.x) + e.x, 4)),
                        static_cast<int32_t>(RoundDiv(int64_t(s.y) + 2 * int64_t(c.y) + e.y, 4))};
    const double bulge = std::sqrt(static_cast<double>(Dist2(m, c)));
    double pieces = RoundHalfEven(4.0 * bulge);
    if (pieces == 0)
        pieces = 1;
    pieces += 1;
    if (!(pieces <= static_cast<double>(policy_.maxCurvePieces)))
        pieces = double(policy_.maxCurvePieces);
    const int64_t n = static_cast<int64_t>(pieces);
    if (n < 1)
        return false;

    TPixelPoint prev = s;
    int h = RegionOf(s);
    bool first = true;
    const double sx = s.x, sy = s.y, cx = c.x, cy = c.y, ex = e.x, ey = e.y;
    auto sample = [&](int64_t k) -> TPixelPoint {
        if (k == n)
            return e;
        const double t = double(k) / double(n), u = 1.0 - t;
        const double a = u * u, b = 2.0 * t * u, w = t * t;
        // A convex combination of pixel points: stays within their range.
        return {static_cast<int32_t>(RoundHalfEven(a * sx + b * cx + w * ex)),
                static_cast<int32_t>(RoundHalfEven(a * sy + b * cy + w * ey))};
    };
    // Whether every sample from k0 to k1 lies in outside area g, judged by the
    // control box of that part of the curve (which holds it) kept a whole
    // pixel away from the area's edges, far more than the rounding of the
    // samples can move them.
    const TPixelRect& clip = ClipRect;
    auto partInside = [&](int64_t k0, int64_t k1, int g) {
        const double t0 = double(k0) / double(n), t1 = double(k1) / double(n), u0 = 1.0 - t0;
        const double p0x = u0 * u0 * sx + 2.0 * t0 * u0 * cx + t0 * t0 * ex;
        const double p0y = u0 * u0 * sy + 2.0 * t0 * u0 * cy + t0 * t0 * ey;
        const double dx = u0 * (cx - sx) + t0 * (ex - cx), dy = u0 * (cy - sy) + t0 * (ey - cy);
        const double p1x = p0x + (t1 - t0) * dx, p1y = p0y + (t1 - t0) * dy;
        const double u1 = 1.0 - t1;
        const double p2x = u1 * u1 * sx + 2.0 * t1 * u1 * cx + t1 * t1 * ex;
        const double p2y = u1 * u1 * sy + 2.0 * t1 * u1 * cy + t1 * t1 * ey;
        const double minX = std::min({p0x, p1x, p2x}), maxX = std::max({p0x, p1x, p2x});
        const double minY = std::min({p0y, p1y, p2y}), maxY = std::max({p0y, p1y, p2y});
        const double L = clip.left, T = clip.top, R = clip.right, B = clip.bottom;
        bool xOk, yOk;
        switch (g) {
        case 1:
        case 8:
        case 7: xOk = maxX <= L - 1.0; break;
        case 3:
        case 4:
        case 5: xOk = minX >= R + 1.0; break;
        default: xOk = minX >= L + 1.0 && maxX <= R - 1.0; break;
        }
        switch (g) {
        case 1:
        case 2:
        case 3: yOk = maxY <= T - 1.0; break;
        case 7:
        case 6:
        case 5: yOk = minY >= B + 1.0; break;
        default: yOk = minY >= T + 1.0 && maxY <= B - 1.0; break;
        }
        return xOk && yOk;
    };
    for (int64_t k = 1; k <= n; ++k) {
        const TPixelPoint q = sample(k);
        const int g = RegionOf(q);
        // Pieces that stay in one outside area add nothing the corners of
        // their neighbours do not already give.
        if (g != h || g == 0 || first) {
            AddLineSegment(prev, q);
            first = false;
        }
        prev = q;
        h = g;
        if (g == 0 || policy_.sampleEveryPiece || k + 1 >= n)
            continue;
        // Step over the run of samples that stays in this area: gallop, then
        // halve, so a run costs a few tests whatever its length. Only its last
        // sample matters (it starts the next piece that is drawn).
        int64_t good = 0, step = 1;
        while (k + step < n && partInside(k, k + step, g)) {
            good = step;
            step *= 2;
        }
        if (good == 0)
            continue;
        int64_t bad = std::min(step, n - k);  // k + bad may be n: not known to be inside
        while (bad - good > 1) {
            const int64_t mid = good + (bad - good) / 2;
            if (partInside(k, k + mid, g))
                good = mid;
            else
                bad = mid;
        }
        if (good < 2)
            continue;
        k += good - 1;  // the loop's next sample is k + good, the run's last
    }
    return true;
}

}  // namespace ovl
