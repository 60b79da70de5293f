#include "trace/tracer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include "trace/tracer_internal.h"

namespace ovl {

using namespace trace_detail;

namespace {

// Boundary following. Corners are tried in this order when a cell is scanned.
enum Corner : std::uint8_t { CTL = 0, CTR = 1, CBR = 2, CBL = 3 };
enum Dir : std::uint8_t { DLeft = 0, DRight = 1, DDown = 2, DUp = 3, DDiag = 4 };
enum Edge : std::uint8_t { ENone = 0, EBelow = 1, ERight = 2 };

constexpr std::int32_t kCornerBit[4] = {TBitmapToContours::kTL, TBitmapToContours::kTR, TBitmapToContours::kBR,
                                        TBitmapToContours::kBL};
constexpr std::int32_t kDiagBit[4] = {TBitmapToContours::kDiagTL, TBitmapToContours::kDiagTR,
                                      TBitmapToContours::kDiagBR, TBitmapToContours::kDiagBL};
// Direction a diagonal arrival counts as once its diagonal bit is spent.
constexpr Dir kDiagArrival[4] = {DRight, DDown, DLeft, DUp};
// Lattice offset of each corner from the cell's own (x, y).
constexpr int kCornerDx[4] = {-1, 0, 0, -1};
constexpr int kCornerDy[4] = {-1, -1, 0, 0};

struct Candidate {
    std::int8_t dx, dy;
    std::int32_t bit;  // corner bit, or diagonal bit when diag
    Edge edge;         // extra test on the current cell
    bool diag;
    Corner corner;
    Dir dir;
};

constexpr std::int32_t TL = TBitmapToContours::kTL, TR = TBitmapToContours::kTR, BR = TBitmapToContours::kBR,
                       BL = TBitmapToContours::kBL;
constexpr std::int32_t XTL = TBitmapToContours::kDiagTL, XTR = TBitmapToContours::kDiagTR,
                       XBR = TBitmapToContours::kDiagBR, XBL = TBitmapToContours::kDiagBL;

// [corner][arrival] -> candidates in order of preference.
constexpr Candidate kMoves[4][4][4] = {
    // TL
    {
        /*left*/ {{0, -1, BL, ENone, false, CBL, DUp},
                  {-1, -1, XBR, ENone, true, CBR, DDiag},
                  {-1, 0, TR, ENone, false, CTR, DLeft},
                  {0, 0, BL, ENone, false, CBL, DDown}},
        /*right*/
        {{0, 0, BL, ENone, false, CBL, DDown},
         {0, 0, TR, ENone, false, CTR, DRight},
         {0, -1, BL, ENone, false, CBL, DUp},
         {-1, -1, XBR, ENone, true, CBR, DDiag}},
        /*down*/
        {{-1, -1, XBR, ENone, true, CBR, DDiag},
         {-1, 0, TR, ENone, false, CTR, DLeft},
         {0, 0, BL, ENone, false, CBL, DDown},
         {0, 0, TR, ENone, false, CTR, DRight}},
        /*up*/
        {{0, 0, TR, ENone, false, CTR, DRight},
         {0, -1, BL, ENone, false, CBL, DUp},
         {-1, -1, XBR, ENone, true, CBR, DDiag},
         {-1, 0, TR, ENone, false, CTR, DLeft}},
    },
    // TR
    {
        /*left*/ {{1, -1, XBL, ENone, true, CBL, DDiag},
                  {0, -1, BR, ENone, false, CBR, DUp},
                  {0, 0, TL, ENone, false, CTL, DLeft},
                  {0, 0, BR, ERight, false, CBR, DDown}},
        /*right*/
        {{0, 0, BR, ENone, false, CBR, DDown},
         {1, 0, TL, ENone, false, CTL, DRight},
         {1, -1, XBL, ENone, true, CBL, DDiag},
         {0, -1, BR, ENone, false, CBR, DUp}},
        /*down*/
        {{0, 0, TL, ENone, false, CTL, DLeft},
         {0, 0, BR, ENone, false, CBR, DDown},
         {1, 0, TL, ENone, false, CTL, DRight},
         {1, -1, XBL, ENone, true, CBL, DDiag}},
        /*up*/
        {{1, 0, TL, ENone, false, CTL, DRight},
         {1, -1, XBL, ENone, true, CBL, DDiag},
         {0, -1, BR, ENone, false, CBR, DUp},
         {0, 0, TL, ENone, false, CTL, DLeft}},
    },
    // BR
    {
        /*left*/ {{0, 0, TR, ERight, false, CTR, DUp},
                  {0, 0, BL, ENone, false, CBL, DLeft},
                  {0, 1, TR, ENone, false, CTR, DDown},
                  {1, 1, XTL, ENone, true, CTL, DDiag}},
        /*right*/
        {{0, 1, TR, ENone, false, CTR, DDown},
         {1, 1, XTL, ENone, true, CTL, DDiag},
         {1, 0, BL, ENone, false, CBL, DRight},
         {0, 0, TR, ENone, false, CTR, DUp}},
        /*down*/
        {{0, 0, BL, ENone, false, CBL, DLeft},
         {0, 1, TR, ENone, false, CTR, DDown},
         {1, 1, XTL, ENone, true, CTL, DDiag},
         {1, 0, BL, ENone, false, CBL, DRight}},
        /*up*/
        {{1, 1, XTL, ENone, true, CTL, DDiag},
         {1, 0, BL, ENone, false, CBL, DRight},
         {0, 0, TR, ERight, false, CTR, DUp},
         {0, 0, BL, ENone, false, CBL, DLeft}},
    },
    // BL
    {
        /*left*/ {{0, 0, TL, ENone, false, CTL, DUp},
                  {-1, 0, BR, ENone, false, CBR, DLeft},
                  {-1, 1, XTR, ENone, true, CTR, DDiag},
                  {0, 1, TL, ENone, false, CTL, DDown}},
        /*right*/
        {{-1, 1, XTR, ENone, true, CTR, DDiag},
         {0, 1, TL, ENone, false, CTL, DDown},
         {0, 0, BR, ENone, false, CBR, DRight},
         {0, 0, TL, ENone, false, CTL, DUp}},
        /*down*/
        {{-1, 0, BR, ENone, false, CBR, DLeft},
         {-1, 1, XTR, ENone, true, CTR, DDiag},
         {0, 1, TL, ENone, false, CTL, DDown},
         {0, 0, BR, ENone, false, CBR, DRight}},
        /*up*/
        {{0, 0, BR, EBelow, false, CBR, DRight},
         {0, 0, TL, ENone, false, CTL, DUp},
         {-1, 0, BR, ENone, false, CBR, DLeft},
         {-1, 1, XTR, ENone, true, CTR, DDiag}},
    },
};

}  // namespace

// ---------------------------------------------------------------------------
// Pixel stages
//
// Besides the grid, the stages keep the set cells as bits, 64 to a word, so
// that the corner codes of a whole word of cells come from a few word
// operations and only cells on an outline are looked at one by one.

namespace {

// Bits of a row's last word that lie past the last column.
std::uint64_t PaddingBits(std::int32_t width) {
    const int used = width % 64;
    return used == 0 ? 0 : ~std::uint64_t{0} << used;
}

// Eight bytes of 0 or 1 as eight bits, the first byte lowest.
std::uint64_t PackEight(std::uint64_t bytes) { return (bytes * 0x0102040810204080ull) >> 56; }

}  // namespace

// The bit rows are zeroed one at a time as a stage reaches them, not all
// at once before it starts: the memory is reserved whole (so row pointers
// stay valid) and touched between the stage's stop checks.
void TBitmapToContours::StartRows(std::vector<std::uint64_t>& rows, std::int32_t height) const {
    rows.clear();
    rows.reserve(BitWords_ * static_cast<std::size_t>(height));
}

std::uint64_t* TBitmapToContours::AddRow(std::vector<std::uint64_t>& rows) const {
    rows.resize(rows.size() + BitWords_, 0);
    return rows.data() + (rows.size() - BitWords_);
}

void TBitmapToContours::PackBits() {
    const TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    BitsValid_ = false;
    StartRows(Bits_, h);
    for (std::int32_t y = 0; y < h; ++y) {
        if (StopRequested())
            return;
        const std::int32_t* row = g.Row(y);
        std::uint64_t* bits = AddRow(Bits_);
        for (std::int32_t x = 0; x < w; ++x)
            if (row[x] != 0)
                bits[x / 64] |= std::uint64_t{1} << (x % 64);
        if (BitWords_ > 0)
            bits[BitWords_ - 1] |= PaddingBits(w);
    }
    BitsValid_ = true;
}

void TBitmapToContours::AnalyzeImage() {
    WorkContours.Clear();
    TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    const std::uint8_t threshold = Settings.Threshold;
    const std::uint8_t flip = Settings.NegativeImage ? 1 : 0;
    BitsValid_ = false;
    BoundaryValid_ = false;
    const bool clear = GridClear_;
    GridClear_ = false;
    StartRows(Bits_, h);
    std::vector<std::uint8_t> cells(BitWords_ * 64, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        if (StopRequested())
            return;
        const std::uint8_t* src = &Image_.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        std::int32_t* row = g.Row(y);
        std::uint8_t* set = cells.data();
        for (std::int32_t x = 0; x < w; ++x)
            set[x] = static_cast<std::uint8_t>((src[x] <= threshold) ^ flip);
        std::uint64_t* bits = AddRow(Bits_);
        for (std::size_t i = 0; i < BitWords_; ++i) {
            std::uint64_t word = 0;
            for (int k = 0; k < 8; ++k) {
                std::uint64_t eight;
                std::memcpy(&eight, set + i * 64 + static_cast<std::size_t>(k) * 8, 8);
                word |= PackEight(eight) << (8 * k);
            }
            bits[i] = word;
        }
        if (BitWords_ > 0)
            bits[BitWords_ - 1] = (bits[BitWords_ - 1] & ~PaddingBits(w)) | PaddingBits(w);
        // A fresh grid is all clear: stretches of 64 paper cells are left
        // alone, and memory that only paper falls on is never touched.
        for (std::size_t i = 0; i < BitWords_; ++i) {
            if (clear && bits[i] == 0)
                continue;
            const std::int32_t x0 = static_cast<std::int32_t>(i * 64);
            const std::int32_t x1 = std::min(w, x0 + 64);
            for (std::int32_t x = x0; x < x1; ++x)
                row[x] = set[x];
        }
    }
    BitsValid_ = true;
}

void TBitmapToContours::AddBorders() {
    TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    if (w == 0 || h == 0)
        return;
    for (std::int32_t x = 0; x < w; ++x) {
        g(x, 0) = 0;
        g(x, h - 1) = 0;
    }
    // Only set cells are cleared: the frame's columns run through every row,
    // and writing clear cells would touch every page of a fresh grid. The
    // bits, while valid, tell which cells are set without reading the grid.
    const std::size_t lastWord = static_cast<std::size_t>(w - 1) / 64;
    const std::uint64_t lastBit = std::uint64_t{1} << ((w - 1) % 64);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint64_t* bits = BitsValid_ ? Bits_.data() + BitWords_ * static_cast<std::size_t>(y) : nullptr;
        if (bits ? (bits[0] & 1) != 0 : g(0, y) != 0)
            g(0, y) = 0;
        if (bits ? (bits[lastWord] & lastBit) != 0 : g(w - 1, y) != 0)
            g(w - 1, y) = 0;
    }
    BoundaryValid_ = false;
    if (!BitsValid_)
        return;
    const std::uint64_t padding = PaddingBits(w);
    for (std::int32_t y : {std::int32_t{0}, h - 1}) {
        std::uint64_t* bits = Bits_.data() + BitWords_ * static_cast<std::size_t>(y);
        std::fill(bits, bits + BitWords_, 0);
        bits[BitWords_ - 1] = padding;
    }
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint64_t* bits = Bits_.data() + BitWords_ * static_cast<std::size_t>(y);
        bits[0] &= ~std::uint64_t{1};
        bits[lastWord] &= ~lastBit;
    }
}

void TBitmapToContours::ErodeOrDilate() {
    GridClear_ = false;
    TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    const bool grow = Settings.ErodeDilate > 0;
    // |INT_MIN| does not fit; one pass fewer changes nothing as passes stop once the grid is stable.
    std::int64_t passes = Settings.ErodeDilate;
    if (passes < 0)
        passes = -passes;
    if (passes != 0) {
        BitsValid_ = false;
        BoundaryValid_ = false;
    }
    for (std::int64_t pass = 0; pass < passes; ++pass) {
        if (StopRequested())
            return;
        // Marking: only bit 1 is read, so marks of this pass do not spread further.
        for (std::int32_t y = 0; y < h; ++y) {
            if (StopRequested())
                return;
            for (std::int32_t x = 0; x < w; ++x) {
                const bool source = grow ? (g(x, y) & 1) != 0 : (g(x, y) & 1) == 0;
                if (!source)
                    continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0)
                            continue;
                        const std::int32_t nx = x + dx, ny = y + dy;
                        if (g.Inside(nx, ny))
                            g(nx, ny) |= 2;
                    }
            }
        }
        bool changed = false;
        for (std::int32_t y = 0; y < h; ++y) {
            std::int32_t* row = g.Row(y);
            for (std::int32_t x = 0; x < w; ++x) {
                const std::int32_t v = row[x];
                const std::int32_t settled = grow ? (v > 1 ? 1 : v) : (v >= 2 ? 0 : 1);
                changed |= settled != (v & 1);
                row[x] = settled;
            }
        }
        if (!changed)
            break;  // further passes would find the same grid
    }
    // Growing may set cells on the frame; outlines can only close where the
    // frame is clear, so it is cleared again.
    if (passes != 0)
        AddBorders();
}

void TBitmapToContours::RetrieveContours() {
    GridClear_ = false;
    TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    const bool diagonals = Settings.IncludeDiagonals;
    if (!BitsValid_)
        PackBits();
    if (StopRequested())
        return;
    const std::size_t words = BitWords_;
    BoundaryValid_ = false;
    StartRows(Boundary_, h);
    const std::uint64_t padding = words > 0 ? PaddingBits(w) : 0;
    // Rows above the first and below the last read as all set.
    const std::vector<std::uint64_t> outside(words, ~std::uint64_t{0});
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    for (std::int32_t y = 0; y < h; ++y) {
        if (StopRequested())
            return;
        const std::uint64_t* cur = Bits_.data() + words * static_cast<std::size_t>(y);
        const std::uint64_t* up = y > 0 ? cur - words : outside.data();
        const std::uint64_t* down = y + 1 < h ? cur + words : outside.data();
        std::uint64_t* boundary = AddRow(Boundary_);
        std::int32_t* row = g.Row(y);
        for (std::size_t i = 0; i < words; ++i) {
            const std::uint64_t set = i + 1 < words ? cur[i] : cur[i] & ~padding;
            if (set == 0)
                continue;
            // Neighbours as set bits at each cell's own position; left of the
            // first column and right of the last count as set.
            auto left = [&](const std::uint64_t* r) { return r[i] << 1 | (i > 0 ? r[i - 1] >> 63 : 1); };
            auto right = [&](const std::uint64_t* r) { return r[i] >> 1 | (i + 1 < words ? r[i + 1] << 63 : kTop); };
            const std::uint64_t u = up[i], d = down[i];
            const std::uint64_t l = left(cur), r = right(cur);
            const std::uint64_t ul = left(up), ur = right(up), dl = left(down), dr = right(down);
            const std::uint64_t tl = set & ~(l & ul & u), tr = set & ~(u & ur & r);
            const std::uint64_t br = set & ~(r & dr & d), bl = set & ~(d & dl & l);
            std::uint64_t edge = tl | tr | br | bl;
            boundary[i] = edge;
            std::uint64_t xtl = 0, xtr = 0, xbr = 0, xbl = 0;
            if (diagonals) {
                xtl = set & ~l & ~u & ul;
                xtr = set & ~u & ~r & ur;
                xbr = set & ~r & ~d & dr;
                xbl = set & ~d & ~l & dl;
            }
            while (edge != 0) {
                const int b = std::countr_zero(edge);
                edge &= edge - 1;
                const std::uint64_t m = std::uint64_t{1} << b;
                std::int32_t code = kSet;
                if (tl & m)
                    code += kTL;
                if (tr & m)
                    code += kTR;
                if (br & m)
                    code += kBR;
                if (bl & m)
                    code += kBL;
                if (xtl & m)
                    code += kDiagTL;
                if (xtr & m)
                    code += kDiagTR;
                if (xbr & m)
                    code += kDiagBR;
                if (xbl & m)
                    code += kDiagBL;
                row[i * 64 + static_cast<std::size_t>(b)] = code;
            }
        }
    }
    BoundaryValid_ = true;
}

void TBitmapToContours::FollowBoundary(std::int32_t x, std::int32_t y, int corner, int dir,
                                       TScreenTrueTypePointList& list) {
    TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    const bool diagonals = Settings.IncludeDiagonals;
    std::size_t steps = 0;
    for (;;) {
        if ((++steps & 0xFFFF) == 0 && StopRequested())
            return;
        list.Add(x + kCornerDx[corner], y + kCornerDy[corner]);
        std::int32_t& cell = g(x, y);
        if (dir == DDiag) {
            cell &= ~kDiagBit[corner];
            dir = kDiagArrival[corner];
        } else {
            cell &= ~kCornerBit[corner];
        }
        const Candidate* chosen = nullptr;
        for (const Candidate& c : kMoves[corner][dir]) {
            if (c.diag && !diagonals)
                continue;
            const std::int32_t nx = x + c.dx, ny = y + c.dy;
            if (!g.Inside(nx, ny) || (g(nx, ny) & c.bit) == 0)
                continue;
            if (c.edge == EBelow && !(y == h - 1 || (g(x, y) & 1) != (g(x, y + 1) & 1)))
                continue;
            if (c.edge == ERight && !(x == w - 1 || (g(x, y) & 1) != (g(x + 1, y) & 1)))
                continue;
            chosen = &c;
            break;
        }
        if (!chosen)
            return;
        x += chosen->dx;
        y += chosen->dy;
        corner = chosen->corner;
        dir = chosen->dir;
    }
}

void TBitmapToContours::AssignContours() {
    GridClear_ = false;
    TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    static constexpr int kStartDir[4] = {DRight, DRight, DUp, DRight};
    auto visit = [&](std::int32_t x, std::int32_t y) {
        for (int corner = CTL; corner <= CBL; ++corner) {
            if ((g(x, y) & kCornerBit[corner]) == 0)
                continue;
            TScreenTrueTypePointList list;
            FollowBoundary(x, y, corner, kStartDir[corner], list);
            if (StopRequested())
                return;
            auto& pts = list.Points();
            if (!pts.empty() && pts.front().X == pts.back().X && pts.front().Y == pts.back().Y)
                pts.pop_back();
            if (list.Count() >= Settings.MinimumPoints)
                WorkContours.Add(std::move(list));
        }
    };
    // Only cells with corners can start an outline: with the boundary bits
    // of RetrieveContours they are found without reading the whole grid.
    const bool useBits = BoundaryValid_ && Boundary_.size() == BitWords_ * static_cast<std::size_t>(h);
    for (std::int32_t y = 0; y < h; ++y) {
        if (StopRequested())
            return;
        const std::int32_t* row = g.Row(y);
        if (useBits) {
            const std::uint64_t* edge = Boundary_.data() + BitWords_ * static_cast<std::size_t>(y);
            for (std::size_t i = 0; i < BitWords_; ++i)
                for (std::uint64_t m = edge[i]; m != 0; m &= m - 1) {
                    const auto x = static_cast<std::int32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(m)));
                    if (row[x] <= 1)
                        continue;
                    visit(x, y);
                    if (StopRequested())
                        return;
                }
            continue;
        }
        for (std::int32_t x = 0; x < w; ++x) {
            if (row[x] <= 1)
                continue;
            visit(x, y);
            if (StopRequested())
                return;
        }
    }
}

void TBitmapToContours::RemoveUnnecessaryPoints() {
    // Clockwise single-unit turns, in image coordinates.
    auto knee = [](const TScreenTrueTypePoint& p, const TScreenTrueTypePoint& q, const TScreenTrueTypePoint& r) {
        const std::int64_t ax = std::int64_t(q.X) - p.X, ay = std::int64_t(q.Y) - p.Y;
        const std::int64_t bx = std::int64_t(r.X) - q.X, by = std::int64_t(r.Y) - q.Y;
        return (ax == 1 && ay == 0 && bx == 0 && by == 1) || (ax == -1 && ay == 0 && bx == 0 && by == -1) ||
               (ax == 0 && ay == -1 && bx == 1 && by == 0) || (ax == 0 && ay == 1 && bx == -1 && by == 0);
    };
    for (auto& list : WorkContours) {
        if (StopRequested())
            return;
        CompactBackward(list.Points(), knee);
    }
}

void TBitmapToContours::RemoveSmallContours() {
    std::erase_if(WorkContours.Lists(),
                  [&](const TScreenTrueTypePointList& l) { return l.Count() < Settings.MinimumPoints; });
}

}  // namespace ovl
