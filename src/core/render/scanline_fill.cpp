#include "render/scanline_fill.h"

#include <algorithm>
#include <cstring>

namespace ovl {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    int64_t q = a / b;
    if (a % b != 0 && a < 0)
        --q;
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
        if (size <= 0 || size_t(size) > polygons.points.size() - base)
            return;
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
        if (n)
            std::memset(pixels_.data(), b0, n * sizeof(uint32_t));
    } else {
        pixels_.assign(n, background);
    }
    return true;
}

namespace {
// The writable area as half-open ranges [x0, x1) x [y0, y1).
struct Area {
    int64_t x0, x1, y0, y1;
    Area(const TPixelTarget& b, const TPixelRect& clip)
        : x0(std::max<int64_t>(int64_t(clip.left) + 1, 0)),
          x1(std::min<int64_t>(clip.right, b.width)),
          y0(std::max<int64_t>(int64_t(clip.top) + 1, 0)),
          y1(std::min<int64_t>(clip.bottom, b.height)) {}
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};
}  // namespace

void FillPolygons(const TPixelTarget& buffer, const TPolygonSet& polygons, uint32_t brush, const TPixelRect& clip) {
    const Area area(buffer, clip);
    if (area.Empty())
        return;
    // The edges that cross the area, by the first row of the area they
    // cross: a counting sort over the rows (the area is at most a buffer
    // high), in the order the polygons give them.
    const size_t rows = size_t(area.y1 - area.y0);
    std::vector<uint32_t> firstOfRow(rows + 1, 0);
    size_t kept = 0;
    auto startRow = [&](const Edge& e) { return size_t(std::max<int64_t>(e.ya, area.y0) - area.y0); };
    ForEachEdge(polygons, [&](TPixelPoint a, TPixelPoint b) {
        if (a.y == b.y)
            return;
        const Edge e = MakeEdge(a, b);
        if (e.yb <= area.y0 || e.ya >= area.y1)
            return;
        ++firstOfRow[startRow(e) + 1];
        ++kept;
    });
    if (kept == 0)
        return;
    for (size_t r = 0; r < rows; ++r)
        firstOfRow[r + 1] += firstOfRow[r];
    std::vector<Edge> edges(kept);
    {
        std::vector<uint32_t> fill(firstOfRow.begin(), firstOfRow.end() - 1);
        ForEachEdge(polygons, [&](TPixelPoint a, TPixelPoint b) {
            if (a.y == b.y)
                return;
            const Edge e = MakeEdge(a, b);
            if (e.yb <= area.y0 || e.ya >= area.y1)
                return;
            edges[fill[startRow(e)]++] = e;
        });
    }
    int64_t rowEnd = 0;
    for (const Edge& e : edges)
        rowEnd = std::max<int64_t>(rowEnd, std::min<int64_t>(e.yb, area.y1));

    // The edges crossing the current row, kept in the order of their
    // crossings: from one row to the next the order barely changes, so the
    // insertion sort that restores it does little work, and the edges that
    // start on a row are sorted among themselves and merged in. Each
    // crossing steps down exactly: x = xa + ceil(t / dy) with
    // t = (y - ya) * ddx kept as t = q * dy - r, 0 <= r < dy. Crossings at
    // the same column may come in any order: the span between them is empty.
    struct Active {
        int64_t x, r, stepQ, stepR, dy;
        int32_t yb, dir;
    };
    const auto byX = [](const Active& l, const Active& r) { return l.x < r.x; };
    std::vector<Active> active, starting, merged;
    for (int64_t y =
             area.y0 + int64_t(std::upper_bound(firstOfRow.begin(), firstOfRow.end(), 0u) - firstOfRow.begin()) - 1;
         y < rowEnd; ++y) {
        const size_t row = size_t(y - area.y0);
        std::erase_if(active, [y](const Active& e) { return e.yb <= y; });
        for (size_t i = 1; i < active.size(); ++i) {
            if (active[i - 1].x <= active[i].x)
                continue;
            Active c = active[i];
            size_t j = i;
            for (; j > 0 && active[j - 1].x > c.x; --j)
                active[j] = active[j - 1];
            active[j] = c;
        }
        if (firstOfRow[row] != firstOfRow[row + 1]) {
            starting.clear();
            for (uint32_t k = firstOfRow[row]; k < firstOfRow[row + 1]; ++k) {
                const Edge& e = edges[k];
                const int64_t t = (y - e.ya) * e.ddx;
                const int64_t q = CeilDiv(t, e.dy);
                const int64_t stepQ = FloorDiv(e.ddx, e.dy);
                starting.push_back({e.xa + q, q * e.dy - t, stepQ, e.ddx - stepQ * e.dy, e.dy, e.yb, e.dir});
            }
            std::sort(starting.begin(), starting.end(), byX);
            if (active.empty()) {
                active.swap(starting);
            } else {
                merged.resize(active.size() + starting.size());
                std::merge(active.begin(), active.end(), starting.begin(), starting.end(), merged.begin(), byX);
                active.swap(merged);
            }
        }
        if (active.empty())
            continue;
        uint32_t* line = buffer.Row(int32_t(y));
        int64_t winding = 0;
        for (size_t i = 0; i + 1 < active.size(); ++i) {
            winding += active[i].dir;
            if (winding == 0)
                continue;
            const int64_t x0 = std::max<int64_t>(active[i].x, area.x0);
            const int64_t x1 = std::min<int64_t>(active[i + 1].x, area.x1);
            if (x0 < x1)
                std::fill(line + x0, line + x1, brush);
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

void StrokePolygons(const TPixelTarget& buffer, const TPolygonSet& polygons, uint32_t pen, const TPixelRect& clip) {
    const Area area(buffer, clip);
    if (area.Empty())
        return;
    ForEachEdge(polygons, [&](TPixelPoint a, TPixelPoint b) {
        // Whole edge beyond one side of the area: nothing to light.
        if ((a.x < area.x0 && b.x < area.x0) || (a.y < area.y0 && b.y < area.y0) ||
            (a.x >= area.x1 && b.x >= area.x1) || (a.y >= area.y1 && b.y >= area.y1))
            return;
        const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
        if ((dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy)) {
            if (a.x > b.x)
                std::swap(a, b);
            const int64_t ddx = int64_t(b.x) - a.x, ddy = int64_t(b.y) - a.y;
            const int64_t from = std::max<int64_t>(a.x, area.x0), to = std::min<int64_t>(b.x, area.x1 - 1);
            for (int64_t x = from; x <= to; ++x) {
                // Nearest centre, ties up: floor(ya + (x - xa) * ddy / ddx + 1/2).
                const int64_t y = ddx == 0 ? a.y : a.y + FloorDiv(2 * (x - a.x) * ddy + ddx, 2 * ddx);
                if (y >= area.y0 && y < area.y1)
                    buffer.Row(int32_t(y))[x] = pen;
            }
        } else {
            if (a.y > b.y)
                std::swap(a, b);
            const int64_t ddx = int64_t(b.x) - a.x, ddy = int64_t(b.y) - a.y;
            const int64_t from = std::max<int64_t>(a.y, area.y0), to = std::min<int64_t>(b.y, area.y1 - 1);
            for (int64_t y = from; y <= to; ++y) {
                const int64_t x = a.x + FloorDiv(2 * (y - a.y) * ddx + ddy, 2 * ddy);
                if (x >= area.x0 && x < area.x1)
                    buffer.Row(int32_t(y))[x] = pen;
            }
        }
    });
}

int64_t WindingNumberAt(const TPolygonSet& polygons, int32_t x, int32_t y) {
    int64_t winding = 0;
    ForEachEdge(polygons, [&](TPixelPoint a, TPixelPoint b) {
        if (a.y == b.y)
            return;
        const Edge e = MakeEdge(a, b);
        if (y < e.ya || y >= e.yb)
            return;
        if (e.CrossingAt(y) <= x)
            winding += e.dir;
    });
    return winding;
}

}  // namespace ovl
