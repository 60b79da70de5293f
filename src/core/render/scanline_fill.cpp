#include "render/scanline_fill.h"

#include <algorithm>
#include <cstring>

namespace ovl {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }  // b > 0

// An edge oriented downwards: rows ya <= y < yb, x = xa + (y - ya) * ddx / dy.
struct Edge {
    int32_t ya, yb;
    int64_t xa, ddx, dy;
    int32_t dir;  // +1 when the polygon runs downwards along it
    // First pixel column whose centre lies at or right of the crossing on row y.
    int64_t CrossingAt(int64_t y) const { return xa + CeilDiv((y - ya) * ddx, dy); }
};

template <typename F>
void ForEachEdge(const TPolygonSet& polygons, F&& f) {
    size_t base = 0;
    for (int32_t size : polygons.sizes) {
        if (size <= 0 || size_t(size) > polygons.points.size() - base) return;
        for (int32_t i = 0; i < size; ++i) {
            const TPixelPoint a = polygons.points[base + size_t(i)];
            const TPixelPoint b = polygons.points[base + size_t(i + 1 == size ? 0 : i + 1)];
            f(a, b);
        }
        base += size_t(size);
    }
}

Edge MakeEdge(TPixelPoint a, TPixelPoint b) {
    Edge e;
    if (a.y < b.y) {
        e = {a.y, b.y, a.x, int64_t(b.x) - a.x, int64_t(b.y) - a.y, +1};
    } else {
        e = {b.y, a.y, b.x, int64_t(a.x) - b.x, int64_t(a.y) - b.y, -1};
    }
    return e;
}

}  // namespace

bool TPixelBuffer::Reset(int32_t width, int32_t height, uint32_t background) {
    if (width < 0 || height < 0 || int64_t(width) * height > kMaxPixels) {
        width_ = height_ = 0;
        pixels_.clear();
        return false;
    }
    width_ = width;
    height_ = height;
    const size_t n = size_t(width) * size_t(height);
    const uint8_t b0 = uint8_t(background);
    if (background == 0x01010101u * b0) {
        // White and black cells repeat one byte: a plain memset clears them
        // several times faster than storing pixel by pixel.
        pixels_.resize(n);
        if (n) std::memset(pixels_.data(), b0, n * sizeof(uint32_t));
    } else {
        pixels_.assign(n, background);
    }
    return true;
}

namespace {
// The writable area as half-open ranges [x0, x1) x [y0, y1).
struct Area {
    int64_t x0, x1, y0, y1;
    Area(const TPixelBuffer& b, const TPixelRect& clip)
        : x0(std::max<int64_t>(int64_t(clip.left) + 1, 0)),
          x1(std::min<int64_t>(clip.right, b.Width())),
          y0(std::max<int64_t>(int64_t(clip.top) + 1, 0)),
          y1(std::min<int64_t>(clip.bottom, b.Height())) {}
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
}  // namespace

void FillPolygons(TPixelBuffer& buffer, const TPolygonSet& polygons, uint32_t brush,
                  const TPixelRect& clip) {
    const Area area(buffer, clip);
    if (area.Empty()) return;
    std::vector<Edge> edges;
    edges.reserve(polygons.points.size());
    ForEachEdge(polygons, [&](TPixelPoint a, TPixelPoint b) {
        if (a.y == b.y) return;
        Edge e = MakeEdge(a, b);
        if (e.yb <= area.y0 || e.ya >= area.y1) return;
        edges.push_back(e);
    });
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.ya < r.ya; });
    int64_t rowEnd = 0;
    for (const Edge& e : edges) rowEnd = std::max<int64_t>(rowEnd, std::min<int64_t>(e.yb, area.y1));

    // The edges crossing the current row, kept in the order of their
    // crossings: from one row to the next the order barely changes, so the
    // insertion sort that restores it does little work. Each crossing steps
    // down exactly: x = xa + ceil(t / dy) with t = (y - ya) * ddx kept as
    // t = q * dy - r, 0 <= r < dy.
    struct Active {
        int64_t x, r, stepQ, stepR, dy;
        int32_t yb, dir;
    };
    std::vector<Active> active;
    size_t next = 0;
    for (int64_t y = std::max<int64_t>(edges.front().ya, area.y0); y < rowEnd; ++y) {
        for (; next < edges.size() && edges[next].ya <= y; ++next) {
            const Edge& e = edges[next];
            const int64_t t = (y - e.ya) * e.ddx;
            const int64_t q = CeilDiv(t, e.dy);
            const int64_t stepQ = FloorDiv(e.ddx, e.dy);
            active.push_back({e.xa + q, q * e.dy - t, stepQ, e.ddx - stepQ * e.dy, e.dy, e.yb, e.dir});
        }
        std::erase_if(active, [y](const Active& e) { return e.yb <= y; });
        if (active.empty()) {
            if (next < edges.size()) y = std::max<int64_t>(y, int64_t(edges[next].ya) - 1);
            continue;
        }
        for (size_t i = 1; i < active.size(); ++i) {
            if (active[i - 1].x <= active[i].x) continue;
            Active c = active[i];
            size_t j = i;
            for (; j > 0 && active[j - 1].x > c.x; --j) active[j] = active[j - 1];
            active[j] = c;
        }
        uint32_t* row = buffer.Row(int32_t(y));
        int64_t winding = 0;
        for (size_t i = 0; i + 1 < active.size(); ++i) {
            winding += active[i].dir;
            if (winding == 0) continue;
            const int64_t x0 = std::max<int64_t>(active[i].x, area.x0);
            const int64_t x1 = std::min<int64_t>(active[i + 1].x, area.x1);
            if (x0 < x1) std::fill(row + x0, row + x1, brush);
        }
        for (Active& e : active) {
            e.x += e.stepQ;
            e.r -= e.stepR;
            if (e.r < 0) {
                e.r += e.dy;
                ++e.x;
            }
        }
    }
}

void StrokePolygons(TPixelBuffer& buffer, const TPolygonSet& polygons, uint32_t pen,
                    const TPixelRect& clip) {
    const Area area(buffer, clip);
    if (area.Empty()) return;
    ForEachEdge(polygons, [&](TPixelPoint a, TPixelPoint b) {
        // Whole edge beyond one side of the area: nothing to light.
        if ((a.x < area.x0 && b.x < area.x0) || (a.y < area.y0 && b.y < area.y0) ||
            (a.x >= area.x1 && b.x >= area.x1) || (a.y >= area.y1 && b.y >= area.y1))
            return;
        const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        if ((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy)) {
            if (a.x > b.x) std::swap(a, b);
            const int64_t ddx = int64_t(b.x) - a.x, ddy = int64_t(b.y) - a.y;
            const int64_t from = std::max<int64_t>(a.x, area.x0), to = std::min<int64_t>(b.x, area.x1 - 1);
            for (int64_t x = from; x <= to; ++x) {
                // Nearest centre, ties up: floor(ya + (x - xa) * ddy / ddx + 1/2).
                const int64_t y = ddx == 0 ? a.y : a.y + FloorDiv(2 * (x - a.x) * ddy + ddx, 2 * ddx);
                if (y >= area.y0 && y < area.y1) buffer.Set(int32_t(x), int32_t(y), pen);
            }
        } else {
            if (a.y > b.y) std::swap(a, b);
            const int64_t ddx = int64_t(b.x) - a.x, ddy = int64_t(b.y) - a.y;
            const int64_t from = std::max<int64_t>(a.y, area.y0), to = std::min<int64_t>(b.y, area.y1 - 1);
            for (int64_t y = from; y <= to; ++y) {
                const int64_t x = a.x + FloorDiv(2 * (y - a.y) * ddx + ddy, 2 * ddy);
                if (x >= area.x0 && x < area.x1) buffer.Set(int32_t(x), int32_t(y), pen);
            }
        }
    });
}

int64_t WindingNumberAt(const TPolygonSet& polygons, int32_t x, int32_t y) {
    int64_t winding = 0;
    ForEachEdge(polygons, [&](TPixelPoint a, TPixelPoint b) {
        if (a.y == b.y) return;
        const Edge e = MakeEdge(a, b);
        if (y < e.ya || y >= e.yb) return;
        if (e.CrossingAt(y) <= x) winding += e.dir;
    });
    return winding;
}

}  // namespace ovl
