#include "trace/tracer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>
#include <deque>
#include <condition_variable>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>

namespace ovl {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Boundary following. Corners are tried in this order when a cell is scanned.
enum Corner : std::uint8_t { CTL = 0, CTR = 1, CBR = 2, CBL = 3 };
enum Dir : std::uint8_t { DLeft = 0, DRight = 1, DDown = 2, DUp = 3, DDiag = 4 };
enum Edge : std::uint8_t { ENone = 0, EBelow = 1, ERight = 2 };

constexpr std::int32_t kCornerBit[4] = {TBitmapToContours::kTL, TBitmapToContours::kTR,
                                        TBitmapToContours::kBR, TBitmapToContours::kBL};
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

constexpr std::int32_t TL = TBitmapToContours::kTL, TR = TBitmapToContours::kTR,
                       BR = TBitmapToContours::kBR, BL = TBitmapToContours::kBL;
constexpr std::int32_t XTL = TBitmapToContours::kDiagTL, XTR = TBitmapToContours::kDiagTR,
                       XBR = TBitmapToContours::kDiagBR, XBL = TBitmapToContours::kDiagBL;

// [corner][arrival] -> candidates in order of preference.
constexpr Candidate kMoves[4][4][4] = {
    // TL
    {
        /*left*/ {{0, -1, BL, ENone, false, CBL, DUp}, {-1, -1, XBR, ENone, true, CBR, DDiag},
                  {-1, 0, TR, ENone, false, CTR, DLeft}, {0, 0, BL, ENone, false, CBL, DDown}},
        /*right*/ {{0, 0, BL, ENone, false, CBL, DDown}, {0, 0, TR, ENone, false, CTR, DRight},
                   {0, -1, BL, ENone, false, CBL, DUp}, {-1, -1, XBR, ENone, true, CBR, DDiag}},
        /*down*/ {{-1, -1, XBR, ENone, true, CBR, DDiag}, {-1, 0, TR, ENone, false, CTR, DLeft},
                  {0, 0, BL, ENone, false, CBL, DDown}, {0, 0, TR, ENone, false, CTR, DRight}},
        /*up*/ {{0, 0, TR, ENone, false, CTR, DRight}, {0, -1, BL, ENone, false, CBL, DUp},
                {-1, -1, XBR, ENone, true, CBR, DDiag}, {-1, 0, TR, ENone, false, CTR, DLeft}},
    },
    // TR
    {
        /*left*/ {{1, -1, XBL, ENone, true, CBL, DDiag}, {0, -1, BR, ENone, false, CBR, DUp},
                  {0, 0, TL, ENone, false, CTL, DLeft}, {0, 0, BR, ERight, false, CBR, DDown}},
        /*right*/ {{0, 0, BR, ENone, false, CBR, DDown}, {1, 0, TL, ENone, false, CTL, DRight},
                   {1, -1, XBL, ENone, true, CBL, DDiag}, {0, -1, BR, ENone, false, CBR, DUp}},
        /*down*/ {{0, 0, TL, ENone, false, CTL, DLeft}, {0, 0, BR, ENone, false, CBR, DDown},
                  {1, 0, TL, ENone, false, CTL, DRight}, {1, -1, XBL, ENone, true, CBL, DDiag}},
        /*up*/ {{1, 0, TL, ENone, false, CTL, DRight}, {1, -1, XBL, ENone, true, CBL, DDiag},
                {0, -1, BR, ENone, false, CBR, DUp}, {0, 0, TL, ENone, false, CTL, DLeft}},
    },
    // BR
    {
        /*left*/ {{0, 0, TR, ERight, false, CTR, DUp}, {0, 0, BL, ENone, false, CBL, DLeft},
                  {0, 1, TR, ENone, false, CTR, DDown}, {1, 1, XTL, ENone, true, CTL, DDiag}},
        /*right*/ {{0, 1, TR, ENone, false, CTR, DDown}, {1, 1, XTL, ENone, true, CTL, DDiag},
                   {1, 0, BL, ENone, false, CBL, DRight}, {0, 0, TR, ENone, false, CTR, DUp}},
        /*down*/ {{0, 0, BL, ENone, false, CBL, DLeft}, {0, 1, TR, ENone, false, CTR, DDown},
                  {1, 1, XTL, ENone, true, CTL, DDiag}, {1, 0, BL, ENone, false, CBL, DRight}},
        /*up*/ {{1, 1, XTL, ENone, true, CTL, DDiag}, {1, 0, BL, ENone, false, CBL, DRight},
                {0, 0, TR, ERight, false, CTR, DUp}, {0, 0, BL, ENone, false, CBL, DLeft}},
    },
    // BL
    {
        /*left*/ {{0, 0, TL, ENone, false, CTL, DUp}, {-1, 0, BR, ENone, false, CBR, DLeft},
                  {-1, 1, XTR, ENone, true, CTR, DDiag}, {0, 1, TL, ENone, false, CTL, DDown}},
        /*right*/ {{-1, 1, XTR, ENone, true, CTR, DDiag}, {0, 1, TL, ENone, false, CTL, DDown},
                   {0, 0, BR, ENone, false, CBR, DRight}, {0, 0, TL, ENone, false, CTL, DUp}},
        /*down*/ {{-1, 0, BR, ENone, false, CBR, DLeft}, {-1, 1, XTR, ENone, true, CTR, DDiag},
                  {0, 1, TL, ENone, false, CTL, DDown}, {0, 0, BR, ENone, false, CBR, DRight}},
        /*up*/ {{0, 0, BR, EBelow, false, CBR, DRight}, {0, 0, TL, ENone, false, CTL, DUp},
                {-1, 0, BR, ENone, false, CBR, DLeft}, {-1, 1, XTR, ENone, true, CTR, DDiag}},
    },
};

std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

// Deletes points walking from the last to the first, each test seeing its
// neighbours as they are after the deletions so far: the point before is
// still the original one, the point after is the nearest survivor (wrapping
// to the first point). One pass and one copy instead of one erase per point.
template <class Pred>
void CompactBackward(std::vector<TScreenTrueTypePoint>& v, Pred remove) {
    const std::size_t n = v.size();
    if (n == 0)
        return;
    std::vector<TScreenTrueTypePoint> kept;  // highest index first
    kept.reserve(n);
    for (std::size_t k = n; k-- > 0;) {
        const TScreenTrueTypePoint& q = v[k];
        const TScreenTrueTypePoint& p = k >= 1 ? v[k - 1] : (kept.empty() ? v[0] : kept.front());
        const TScreenTrueTypePoint& r = kept.empty() ? v[0] : kept.back();
        if (!remove(p, q, r))
            kept.push_back(q);
    }
    std::reverse(kept.begin(), kept.end());
    v = std::move(kept);
}

std::int32_t RoundToInt32(double v) {
    // Halves go to the even neighbour under the default rounding mode.
    const double r = std::nearbyint(v);
    if (!(r >= static_cast<double>(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(r <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

}  // namespace

// ---------------------------------------------------------------------------

TTraceImage::TTraceImage(std::int32_t width, std::int32_t height, std::uint8_t fill)
    : Width(width), Height(height),
      Pixels(width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0,
             fill) {}

std::uint8_t GreyLevelOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const double sum = double(r) * r + double(g) * g + double(b) * b;
    const double grey = std::ceil(std::sqrt(sum / 3.0));
    return static_cast<std::uint8_t>(std::min(grey, 255.0));
}

TTraceSettings TTraceSettings::PasteDefaults() {
    TTraceSettings s;
    s.IncludeDiagonals = true;
    s.RemoveKnees = true;
    s.MinimumPoints = 6;
    s.ErodeDilate = 0;
    s.Threshold = 63;
    s.MaxQuadraticError = 2.0;
    s.MaxErrorDistance = 2.0;
    s.MaxAttempts = 50;
    s.MaxAngleDifference = 5.0;
    s.BoundByContours = true;
    s.Anchor = 6;
    s.Origin = {0, 0};
    s.Multiplier = 4;
    s.NegativeImage = false;
    return s;
}

TTraceSettings TTraceSettings::DialogDefaults() {
    TTraceSettings s = PasteDefaults();
    s.Threshold = 192;
    s.MaxQuadraticError = 1.0;
    return s;
}

// ---------------------------------------------------------------------------

TDynamicArray::TDynamicArray(std::int32_t width, std::int32_t height)
    : Width_(std::max(width, 0)), Height_(std::max(height, 0)) {
    // Zero pages that are not written here: memory is paid for where a
    // stage first writes it.
    const std::size_t cells = static_cast<std::size_t>(Width_) * static_cast<std::size_t>(Height_);
    Block_ = TZeroedBlock(cells * sizeof(std::int32_t));
    Data_ = static_cast<std::int32_t*>(Block_.Data());
}

std::int32_t& TDynamicArray::Cell(std::int32_t x, std::int32_t y) {
    if (!Inside(x, y))
        throw std::out_of_range("Wrong Row, Column pair!");
    return Data_[Index(x, y)];
}

std::int32_t TDynamicArray::Cell(std::int32_t x, std::int32_t y) const {
    if (!Inside(x, y))
        throw std::out_of_range("Wrong Row, Column pair!");
    return Data_[Index(x, y)];
}

// ---------------------------------------------------------------------------

TBitmapToContours::TBitmapToContours(const TTraceImage& image, const TTraceSettings& settings)
    : Settings(settings), Image_(image) {}

void TBitmapToContours::Report(const std::string& text, int position) {
    if (OnProgress && !StopRequested())
        OnProgress(text, position);
}

std::string TBitmapToContours::Validate() const {
    const std::int32_t w = Image_.Width, h = Image_.Height;
    if (w < 0 || h < 0)
        return Format("The image has an invalid size (%d x %d pixels).", w, h);
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (pixels > kMaxTracePixels)
        return Format("The image is too large to trace: %d x %d pixels (at most %zu pixels).", w, h,
                      kMaxTracePixels);
    if (Image_.Pixels.size() != pixels)
        return Format("The image data does not match its size of %d x %d pixels.", w, h);
    if (Settings.Anchor > 8)
        return Format("The anchor must be 0 to 8, not %d.", int(Settings.Anchor));
    return {};
}

TTraceOutcome TBitmapToContours::Run() {
    TTraceOutcome out;
    Contours.Clear();
    auto fail = [&](std::string message) {
        Grid.reset();
        WorkContours.Clear();
        Contours.Clear();
        out.Status = TTraceStatus::Failed;
        out.Message = std::move(message);
        return std::move(out);
    };
    if (std::string e = Validate(); !e.empty())
        return fail(std::move(e));
    if (Image_.Width > 0 && Image_.Height > 0) {
        try {
            RunPipeline();
        } catch (const std::bad_alloc&) {
            return fail("There is not enough memory to trace this image.");
        } catch (const std::exception& e) {
            return fail(std::string("Tracing the image failed: ") + e.what());
        }
        Grid.reset();
        WorkContours.Clear();
    }
    if (StopRequested()) {
        Contours.Clear();
        out.Status = TTraceStatus::Cancelled;
        return out;
    }
    if (std::string e = CheckGlyphLimits(); !e.empty())
        return fail(std::move(e));
    out.Status = TTraceStatus::Done;
    out.Contours = std::move(Contours);
    Contours.Clear();
    return out;
}

void TBitmapToContours::RunPipeline() {
    Report("Start Generating", 0);
    if (StopRequested()) return;
    CreateGrid();
    AnalyzeImage();
    Report("Analyze Image", 1);
    if (StopRequested()) return;
    AddBorders();
    Report("Add Borders", 2);
    if (StopRequested()) return;
    ErodeOrDilate();
    Report("Erode or Dilate", 3);
    if (StopRequested()) return;
    RetrieveContours();
    Report("Retrieving Contours", 4);
    if (StopRequested()) return;
    AssignContours();
    Grid.reset();  // the polygons are all that is needed from here on
    Report("Assign Contours", 5);
    if (StopRequested()) return;
    if (Settings.RemoveKnees)
        RemoveUnnecessaryPoints();
    Report("Remove Unnecessary Points", 6);
    if (StopRequested()) return;
    RemoveSmallContours();
    Report("Remove Small Contours", 7);
    if (StopRequested()) return;
    ContourBounds = WorkContours.GetBounds();
    if (!WorkContours.Empty())
        FindContourPoints();
    Report("Found The Contour Points", 95);
    if (StopRequested()) return;
    RemoveUselessOnCurvePoints();
    Report("Remove Useless Points Between On Curve Points", 96);
    if (StopRequested()) return;
    RemoveUselessOffCurvePoints();
    Report("Remove Useless Points Between Off Curve Points", 97);
    if (StopRequested()) return;
    RemoveDoublePoints();
    Report("Remove Double Points", 98);
    if (StopRequested()) return;
    RemoveInvalidContours();
    Report("Remove Invalid Contours", 99);
    CalculateGlyphCoordinates();
    Report("Calculate Glyph Coordinates", 100);
}

void TBitmapToContours::CreateGrid() {
    Grid = std::make_unique<TDynamicArray>(Image_.Width, Image_.Height);
    BitWords_ = (static_cast<std::size_t>(Grid->Width()) + 63) / 64;
    Bits_.clear();
    Boundary_.clear();
    BitsValid_ = false;
    BoundaryValid_ = false;
    GridClear_ = true;
}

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
std::uint64_t PackEight(std::uint64_t bytes) {
    return (bytes * 0x0102040810204080ull) >> 56;
}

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
        if (StopRequested()) return;
        const std::int32_t* row = g.Row(y);
        std::uint64_t* bits = AddRow(Bits_);
        for (std::int32_t x = 0; x < w; ++x)
            if (row[x] != 0) bits[x / 64] |= std::uint64_t{1} << (x % 64);
        if (BitWords_ > 0) bits[BitWords_ - 1] |= PaddingBits(w);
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
        if (StopRequested()) return;
        const std::uint8_t* src = &Image_.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
        std::int32_t* row = g.Row(y);
        std::uint8_t* set = cells.data();
        for (std::int32_t x = 0; x < w; ++x) set[x] = static_cast<std::uint8_t>((src[x] <= threshold) ^ flip);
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
        if (BitWords_ > 0) bits[BitWords_ - 1] = (bits[BitWords_ - 1] & ~PaddingBits(w)) | PaddingBits(w);
        // A fresh grid is all clear: stretches of 64 paper cells are left
        // alone, and memory that only paper falls on is never touched.
        for (std::size_t i = 0; i < BitWords_; ++i) {
            if (clear && bits[i] == 0) continue;
            const std::int32_t x0 = static_cast<std::int32_t>(i * 64);
            const std::int32_t x1 = std::min(w, x0 + 64);
            for (std::int32_t x = x0; x < x1; ++x) row[x] = set[x];
        }
    }
    BitsValid_ = true;
}

void TBitmapToContours::AddBorders() {
    TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    if (w == 0 || h == 0) return;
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
        if (bits ? (bits[0] & 1) != 0 : g(0, y) != 0) g(0, y) = 0;
        if (bits ? (bits[lastWord] & lastBit) != 0 : g(w - 1, y) != 0) g(w - 1, y) = 0;
    }
    BoundaryValid_ = false;
    if (!BitsValid_) return;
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
    if (passes < 0) passes = -passes;
    if (passes != 0) {
        BitsValid_ = false;
        BoundaryValid_ = false;
    }
    for (std::int64_t pass = 0; pass < passes; ++pass) {
        if (StopRequested()) return;
        // Marking: only bit 1 is read, so marks of this pass do not spread further.
        for (std::int32_t y = 0; y < h; ++y) {
            if (StopRequested()) return;
            for (std::int32_t x = 0; x < w; ++x) {
                const bool source = grow ? (g(x, y) & 1) != 0 : (g(x, y) & 1) == 0;
                if (!source) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const std::int32_t nx = x + dx, ny = y + dy;
                        if (g.Inside(nx, ny)) g(nx, ny) |= 2;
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
        if (!changed) break;  // further passes would find the same grid
    }
    // Growing may set cells on the frame; outlines can only close where the
    // frame is clear, so it is cleared again.
    if (passes != 0) AddBorders();
}

void TBitmapToContours::RetrieveContours() {
    GridClear_ = false;
    TDynamicArray& g = *Grid;
    const std::int32_t w = g.Width(), h = g.Height();
    const bool diagonals = Settings.IncludeDiagonals;
    if (!BitsValid_) PackBits();
    if (StopRequested()) return;
    const std::size_t words = BitWords_;
    BoundaryValid_ = false;
    StartRows(Boundary_, h);
    const std::uint64_t padding = words > 0 ? PaddingBits(w) : 0;
    // Rows above the first and below the last read as all set.
    const std::vector<std::uint64_t> outside(words, ~std::uint64_t{0});
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    for (std::int32_t y = 0; y < h; ++y) {
        if (StopRequested()) return;
        const std::uint64_t* cur = Bits_.data() + words * static_cast<std::size_t>(y);
        const std::uint64_t* up = y > 0 ? cur - words : outside.data();
        const std::uint64_t* down = y + 1 < h ? cur + words : outside.data();
        std::uint64_t* boundary = AddRow(Boundary_);
        std::int32_t* row = g.Row(y);
        for (std::size_t i = 0; i < words; ++i) {
            const std::uint64_t set = i + 1 < words ? cur[i] : cur[i] & ~padding;
            if (set == 0) continue;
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
                if (tl & m) code += kTL;
                if (tr & m) code += kTR;
                if (br & m) code += kBR;
                if (bl & m) code += kBL;
                if (xtl & m) code += kDiagTL;
                if (xtr & m) code += kDiagTR;
                if (xbr & m) code += kDiagBR;
                if (xbl & m) code += kDiagBL;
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
        if ((++steps & 0xFFFF) == 0 && StopRequested()) return;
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
            if (c.diag && !diagonals) continue;
            const std::int32_t nx = x + c.dx, ny = y + c.dy;
            if (!g.Inside(nx, ny) || (g(nx, ny) & c.bit) == 0) continue;
            if (c.edge == EBelow && !(y == h - 1 || (g(x, y) & 1) != (g(x, y + 1) & 1))) continue;
            if (c.edge == ERight && !(x == w - 1 || (g(x, y) & 1) != (g(x + 1, y) & 1))) continue;
            chosen = &c;
            break;
        }
        if (!chosen) return;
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
            if ((g(x, y) & kCornerBit[corner]) == 0) continue;
            TScreenTrueTypePointList list;
            FollowBoundary(x, y, corner, kStartDir[corner], list);
            if (StopRequested()) return;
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
        if (StopRequested()) return;
        const std::int32_t* row = g.Row(y);
        if (useBits) {
            const std::uint64_t* edge = Boundary_.data() + BitWords_ * static_cast<std::size_t>(y);
            for (std::size_t i = 0; i < BitWords_; ++i)
                for (std::uint64_t m = edge[i]; m != 0; m &= m - 1) {
                    const auto x = static_cast<std::int32_t>(i * 64 + static_cast<std::size_t>(std::countr_zero(m)));
                    if (row[x] <= 1) continue;
                    visit(x, y);
                    if (StopRequested()) return;
                }
            continue;
        }
        for (std::int32_t x = 0; x < w; ++x) {
            if (row[x] <= 1) continue;
            visit(x, y);
            if (StopRequested()) return;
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
        if (StopRequested()) return;
        CompactBackward(list.Points(), knee);
    }
}

void TBitmapToContours::RemoveSmallContours() {
    std::erase_if(WorkContours.Lists(),
                  [&](const TScreenTrueTypePointList& l) { return l.Count() < Settings.MinimumPoints; });
}

// ---------------------------------------------------------------------------
// Curve fitting

namespace {

// One quadratic piece prepared for repeated nearest-point searches: the
// sample step depends only on the piece, so it is worked out once.
struct Piece {
    // Kept in the (1 - t)², 2t(1 - t), t² form: near-ties between samples
    // decide which one is closest, and this is the form the limits were tuned with.
    double x0, y0, cx, cy, x2, y2;
    double step, limit;
    int n;

    Piece(TBitmapToContours::TCurvePoint p0, TBitmapToContours::TCurvePoint c, TBitmapToContours::TCurvePoint p2)
        : x0(p0.X), y0(p0.Y), cx(c.X), cy(c.Y), x2(p2.X), y2(p2.Y) {
        // Samples: four per unit of distance between the middle of the
        // piece and its control point, at least two, at most a thousand.
        const double m = std::nearbyint(4 * std::hypot(X(0.5) - c.X, Y(0.5) - c.Y));
        int n;
        if (!(m < 999.0))
            n = 1000;
        else
            n = (m == 0 ? 1 : static_cast<int>(m)) + 1;
        this->n = n;
        step = 1.0 / n;
        limit = 1 + step;
    }

    double X(double t) const { return (1 - t) * (1 - t) * x0 + 2 * t * (1 - t) * cx + t * t * x2; }
    double Y(double t) const { return (1 - t) * (1 - t) * y0 + 2 * t * (1 - t) * cy + t * t * y2; }

    TBitmapToContours::TCurvePoint Closest(TBitmapToContours::TCurvePoint q, double& t) const {
        // Starting from infinity, the first sample always counts, so the
        // result is defined however far the point lies from the piece.
        double best = std::numeric_limits<double>::infinity();
        double found = t, fx = 0, fy = 0;
        while (t < limit) {
            const double bx = X(t), by = Y(t);
            const double dx = q.X - bx, dy = q.Y - by;
            const double d2 = dx * dx + dy * dy;
            if (d2 >= best) {
                t = found;
                return {fx, fy};
            }
            best = d2;
            found = t;
            fx = bx;
            fy = by;
            t += step;
        }
        // Still getting closer at the end: the point lies beyond the piece
        // and counts as on it.
        t = 0;
        return q;
    }
};


// Fits the pieces of one polygon. Every pass of every piece reuses the same
// buffers, so once they have grown fitting allocates nothing.
//
// A search for the closest sample starts at 0 or where the previous point's
// search ended, and walks forward by adding the step each time. So every
// parameter it looks at lies on one chain 0, 0 + step, (0 + step) + step, ...
// and each pass works out all the samples of that chain in one go.
class PolygonFitter {
public:
    using TCurvePoint = TBitmapToContours::TCurvePoint;

    PolygonFitter(const TTraceSettings& settings, const std::atomic<bool>* stop)
        : Settings_(settings), Stop_(stop) {}

    // What fitting one piece gives: its points (two on-curve points for a
    // piece too short to fit, or on, off, on for an accepted curve) or, for
    // a piece that does not fit, the point to split it at.
    struct TPieceResult {
        int Count = 0;
        TScreenTrueTypePoint Points[3];
        int Split = -1;  // >= 0 when the piece is to be split there
        bool Accepted = false;
    };

    // Fits points lo ... hi (cyclic indices) of poly as one piece.
    TPieceResult FitOne(const TScreenTrueTypePointList& poly, int lo, int hi) {
        TPieceResult r;
        if (hi - lo < 4) {
            const auto& p = poly[lo];
            const auto& q = poly[hi];
            r.Points[0] = {p.X, p.Y, TScreenTrueTypePoint::OnCurve};
            r.Points[1] = {q.X, q.Y, TScreenTrueTypePoint::OnCurve};
            r.Count = 2;
            return r;
        }
        Px_.clear();
        Py_.clear();
        for (int k = lo; k <= hi; ++k) {
            const auto& p = poly[k];
            Px_.push_back(double(p.X));
            Py_.push_back(double(p.Y));
        }
        int worst = -1;
        TCurvePoint p0, ctl, p2;
        if (FitPiece(hi - lo, p0, ctl, p2, worst)) {
            r.Points[0] = {RoundToInt32(p0.X), RoundToInt32(p0.Y), TScreenTrueTypePoint::OnCurve};
            r.Points[1] = {RoundToInt32(ctl.X), RoundToInt32(ctl.Y), TScreenTrueTypePoint::OffCurve};
            r.Points[2] = {RoundToInt32(p2.X), RoundToInt32(p2.Y), TScreenTrueTypePoint::OnCurve};
            r.Count = 3;
            r.Accepted = true;
            return r;
        }
        int s = worst < 0 ? -1 : lo + worst;
        if (s <= lo || s >= hi) s = (lo + hi) / 2;
        r.Split = s;
        return r;
    }

    static void AddTo(TScreenTrueTypePointList& out, const TPieceResult& r) {
        for (int i = 0; i < r.Count; ++i) out.Add(r.Points[i]);
    }

    // Appends the pieces covering points b ... c (cyclic indices) of poly to
    // out, in order; accepted(steps) follows each accepted piece with the
    // number of polygon steps it covers.
    template <class F>
    void Fit(const TScreenTrueTypePointList& poly, int b, int c, TScreenTrueTypePointList& out, F&& accepted) {
        Pending_.clear();
        Pending_.emplace_back(b, c);
        // Pieces are split at their worst point until they fit; the stack
        // keeps them in order without a call per split.
        while (!Pending_.empty()) {
            if (StopRequested()) return;
            const auto [lo, hi] = Pending_.back();
            Pending_.pop_back();
            const TPieceResult r = FitOne(poly, lo, hi);
            if (r.Split < 0) {
                AddTo(out, r);
                if (r.Accepted) accepted(static_cast<std::size_t>(hi - lo));
                continue;
            }
            Pending_.emplace_back(r.Split, hi);
            Pending_.emplace_back(lo, r.Split);
        }
    }

    bool StopRequested() const { return Stop_ && Stop_->load(std::memory_order_relaxed); }

private:
    struct TPassSums {
        double sdx = 0, sdy = 0, se2 = 0, worst2 = -1;
        int worst = -1;  // offset into the piece
    };

    // Fits the loaded points 0 ... count as one curve; worstIndex is the
    // offset of the point with the largest error in the last pass.
    bool FitPiece(int count, TCurvePoint& p0, TCurvePoint& ctl, TCurvePoint& p2, int& worstIndex) {
        const double* px = Px_.data();
        const double* py = Py_.data();
        p0 = {px[0], py[0]};
        p2 = {px[count], py[count]};
        ctl = {(p0.X + p2.X) / 2, (p0.Y + p2.Y) / 2};
        const double span = count;
        int iterations = 0;
        double spread = 0;
        TPassSums sums;
        for (;;) {
            const Piece piece(p0, ctl, p2);
            FillSamples(piece);
            sums = Pass(px, py, count);
            worstIndex = sums.worst;
            ctl.X += sums.sdx / span;
            ctl.Y += sums.sdy / span;
            ++iterations;
            spread = std::sqrt(sums.se2) / span;
            const bool converged = std::fabs(sums.sdx) < 0.002 && std::fabs(sums.sdy) < 0.002;
            if ((converged && spread < Settings_.MaxQuadraticError) ||
                Settings_.MaxErrorDistance >= std::sqrt(sums.worst2) || iterations >= Settings_.MaxAttempts)
                break;
            if (StopRequested()) break;
        }
        return spread <= Settings_.MaxQuadraticError && std::sqrt(sums.worst2) <= Settings_.MaxErrorDistance;
    }

    // Works out every sample of the piece, followed by one at infinity, which
    // no distance is ever below. The parameters are 0, step, step + step, ...
    // while below 1 + step, added up exactly as a search walks them: n + 1 of
    // them, or n + 2 when the sum falls short of the limit. Points lie on the
    // image's lattice and every pass moves the control point towards them, so
    // samples and distances stay far from overflowing.
    void FillSamples(const Piece& piece) {
        const std::size_t room = static_cast<std::size_t>(piece.n) + 3;
        if (Sx_.size() < room) {
            Sx_.resize(room);
            Sy_.resize(room);
        }
        double* sx = Sx_.data();
        double* sy = Sy_.data();
        std::size_t i = 0;
        for (double t = 0; t < piece.limit && i + 1 < room; t += piece.step, ++i) {
            sx[i] = piece.X(t);
            sy[i] = piece.Y(t);
        }
        Length_ = i;
        sx[Length_] = sy[Length_] = kInf;
    }

    // One pass over the points: each point's walk starts where the one before
    // ended (or at 0 after a point beyond the end) and stops at the first
    // sample whose distance does not fall; it never runs past the sample at
    // infinity after the last one. The same walk as ClosestPointOnCurve's.
    TPassSums Pass(const double* px, const double* py, int count) const {
        const double* sx = Sx_.data();
        const double* sy = Sy_.data();
        const int length = static_cast<int>(Length_);
        TPassSums r;
        int from = 0;
        for (int k = 0; k <= count; ++k) {
            const double qx = px[k], qy = py[k];
            // The walk: the first sample always counts (its distance is
            // finite); it goes on while the distance falls.
            int i = from;
            double cx = qx - sx[i], cy = qy - sy[i];
            double prev = cx * cx + cy * cy;
            for (;;) {
                const double nx = qx - sx[i + 1], ny = qy - sy[i + 1];
                const double d = nx * nx + ny * ny;
                if (!(d < prev)) break;
                prev = d;
                cx = nx;
                cy = ny;
                ++i;
            }
            // Sample i is the closest; the last sample means the distance kept
            // falling up to the end: the point lies beyond the piece and counts
            // as on it.
            double dx = 0, dy = 0, e2 = 0;
            if (i + 1 >= length) {
                from = 0;
            } else {
                from = i;
                dx = cx;
                dy = cy;
                e2 = prev;
            }
            r.sdx += dx;
            r.sdy += dy;
            if (e2 > r.worst2) {
                r.worst2 = e2;
                r.worst = k;
            }
            r.se2 += e2;
        }
        return r;
    }

    static constexpr double kInf = std::numeric_limits<double>::infinity();

    const TTraceSettings& Settings_;
    const std::atomic<bool>* Stop_;
    std::vector<double> Px_, Py_;  // the points of the piece being fitted
    std::vector<std::pair<int, int>> Pending_;
    std::vector<double> Sx_, Sy_;              // samples of the current pass, then one at infinity
    std::size_t Length_ = 0;
};

}  // namespace

TBitmapToContours::TCurvePoint TBitmapToContours::ClosestPointOnCurve(TCurvePoint p0, TCurvePoint c,
                                                                      TCurvePoint p2, TCurvePoint q,
                                                                      double& t) {
    return Piece(p0, c, p2).Closest(q, t);
}

double TBitmapToContours::Bearing(const TScreenTrueTypePoint& a, const TScreenTrueTypePoint& b) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    if (dx == 0 && dy == 0) return 0;
    if (dy == 0) return dx > 0 ? kPi / 2 : 3 * kPi / 2;
    double r = std::atan(dx / dy);
    if (dy < 0) r += kPi;
    return r;
}

void TBitmapToContours::CountFitted(std::size_t steps) {
    DonePoints_ += steps;
    ReportFitted(DonePoints_);
}

void TBitmapToContours::ReportFitted(std::size_t donePoints) {
    if (TotalPoints_ == 0) return;
    const int position = static_cast<int>(85 * donePoints / TotalPoints_ + 8);
    if (position > Progress_) {
        Progress_ = position;
        Report(Format("Found %2.0f%s Of The Contour Points", 100.0 * double(donePoints) / double(TotalPoints_), "%"),
               Progress_);
    }
}

// Below this many polygon points a second thread costs more than it saves.
constexpr std::size_t kParallelFitPoints = 500;

int TBitmapToContours::FittingThreadCount() const {
    if (Settings.FittingThreads == 1 || WorkContours.Empty()) return 1;
    if (Settings.FittingThreads > 1) return std::min(Settings.FittingThreads, 64);
    if (TotalPoints_ < kParallelFitPoints) return 1;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

void TBitmapToContours::FindContourPoints() {
    Report("Finding The Contour Points", 8);
    Progress_ = 8;
    TotalPoints_ = WorkContours.TotalPoints();
    DonePoints_ = 0;
    const int polygons = WorkContours.Count();
    for (auto& list : WorkContours) {
        auto& pts = list.Points();
        for (std::size_t i = 0; i < pts.size(); ++i)
            pts[i].Kind = i == 0 ? TScreenTrueTypePoint::OnCurve : TScreenTrueTypePoint::Ordinary;
    }
    if (const int threads = FittingThreadCount(); threads > 1) {
        FitPolygonsInParallel(threads);
    } else {
        PolygonFitter fitter(Settings, Stop_);
        for (int j = 0; j < polygons; ++j) {
            if (StopRequested()) return;
            Contours.Add({});
            // Point 0 is the only break point: one piece from it around to itself.
            if (!WorkContours[j].Empty())
                fitter.Fit(WorkContours[j], 0, WorkContours[j].Count(), Contours.Lists().back(),
                           [this](std::size_t steps) { CountFitted(steps); });
            Report(Format("Converted %d Contours Out Off %d", j + 1, polygons), Progress_);
        }
    }
    if (StopRequested()) return;
    Report("Found All The Contour Points", 94);
}

// Below this many points a piece is fitted whole, with all its splits, by the
// thread that takes it: sharing out such pieces one by one costs more than
// it saves.
constexpr int kSharedPiecePoints = 400;

// Pieces are fitted on their own once their polygon has been split, so the
// threads share out pieces rather than whole polygons: one large polygon
// keeps every thread busy after its first split. The largest waiting piece
// is taken first, so no thread is left with a big one at the end. Results
// go into a tree per polygon (a piece that is split gets two children), and
// the contours are put together from the trees in order afterwards, so they
// come out the same whatever order the pieces were fitted in: dropping
// repeated points from the joined parts gives what dropping them from the
// whole would. Reports come from the calling thread alone, which counts
// what all threads have fitted.
void TBitmapToContours::FitPolygonsInParallel(int threads) {
    struct TNode {
        int Polygon = 0;
        int Lo = 0, Hi = 0;
        int FirstChild = -1;  // children at FirstChild and FirstChild + 1
        TScreenTrueTypePointList Points;  // of a piece that was not split
    };
    struct TWaiting {
        int Size;
        int Node;
        bool operator<(const TWaiting& o) const { return Size != o.Size ? Size < o.Size : Node > o.Node; }
    };
    const int polygons = WorkContours.Count();
    std::deque<TNode> nodes;
    std::vector<int> remaining(static_cast<std::size_t>(polygons), 0);  // unfinished pieces per polygon
    std::vector<TWaiting> waiting;  // heap, largest piece on top
    for (int j = 0; j < polygons; ++j) {
        if (WorkContours[j].Empty()) continue;
        nodes.push_back({j, 0, WorkContours[j].Count(), -1, {}});
        waiting.push_back({WorkContours[j].Count(), static_cast<int>(nodes.size()) - 1});
        remaining[static_cast<std::size_t>(j)] = 1;
    }
    std::make_heap(waiting.begin(), waiting.end());
    const std::size_t roots = nodes.size();  // one per polygon with points, in polygon order
    const int emptyPolygons = polygons - static_cast<int>(roots);

    std::mutex lock;
    std::condition_variable wake;
    int busy = 0;
    std::atomic<std::size_t> done{0};  // steps of accepted pieces, from every thread
    int finishedPolygons = emptyPolygons;
    bool failed = false;
    auto work = [&](PolygonFitter& fitter, bool caller) {
        int reportedPolygons = -1;
        for (;;) {
            TWaiting task{};
            TNode piece;
            {
                std::unique_lock<std::mutex> guard(lock);
                wake.wait(guard, [&] { return !waiting.empty() || busy == 0 || failed || fitter.StopRequested(); });
                if (waiting.empty() || failed || fitter.StopRequested()) {
                    wake.notify_all();
                    return;
                }
                std::pop_heap(waiting.begin(), waiting.end());
                task = waiting.back();
                waiting.pop_back();
                const TNode& n = nodes[static_cast<std::size_t>(task.Node)];
                piece.Polygon = n.Polygon;
                piece.Lo = n.Lo;
                piece.Hi = n.Hi;
                ++busy;
            }
            const TScreenTrueTypePointList& poly = WorkContours[piece.Polygon];
            PolygonFitter::TPieceResult r;
            auto accepted = [&](std::size_t steps) {
                const std::size_t now = done.fetch_add(steps, std::memory_order_relaxed) + steps;
                if (caller && !fitter.StopRequested()) ReportFitted(now);
            };
            try {
                if (task.Size < kSharedPiecePoints) {
                    fitter.Fit(poly, piece.Lo, piece.Hi, piece.Points, accepted);
                } else {
                    r = fitter.FitOne(poly, piece.Lo, piece.Hi);
                    if (r.Split < 0) {
                        PolygonFitter::AddTo(piece.Points, r);
                        if (r.Accepted) accepted(static_cast<std::size_t>(piece.Hi - piece.Lo));
                    }
                }
            } catch (...) {
                std::lock_guard<std::mutex> guard(lock);
                --busy;
                failed = true;
                wake.notify_all();
                throw;
            }
            int finishedNow = 0;
            {
                std::lock_guard<std::mutex> guard(lock);
                --busy;
                TNode& node = nodes[static_cast<std::size_t>(task.Node)];
                int& left = remaining[static_cast<std::size_t>(piece.Polygon)];
                if (r.Split >= 0) {
                    node.FirstChild = static_cast<int>(nodes.size());
                    nodes.push_back({piece.Polygon, piece.Lo, r.Split, -1, {}});
                    nodes.push_back({piece.Polygon, r.Split, piece.Hi, -1, {}});
                    waiting.push_back({r.Split - piece.Lo, node.FirstChild});
                    std::push_heap(waiting.begin(), waiting.end());
                    waiting.push_back({piece.Hi - r.Split, node.FirstChild + 1});
                    std::push_heap(waiting.begin(), waiting.end());
                    ++left;
                    wake.notify_one();
                } else {
                    node.Points = std::move(piece.Points);
                    if (--left == 0) ++finishedPolygons;
                    if (waiting.empty() && busy == 0) wake.notify_all();
                }
                finishedNow = finishedPolygons;
            }
            if (caller && !fitter.StopRequested()) {
                if (finishedNow != reportedPolygons && finishedNow > emptyPolygons) {
                    reportedPolygons = finishedNow;
                    Report(Format("Converted %d Contours Out Off %d", finishedNow, polygons), Progress_);
                }
            }
        }
    };

    std::vector<std::thread> helpers;
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
    try {
        for (int i = 1; i < threads; ++i)
            helpers.emplace_back([&, i] {
                try {
                    PolygonFitter fitter(Settings, Stop_);
                    work(fitter, false);
                } catch (...) {
                    errors[static_cast<std::size_t>(i)] = std::current_exception();
                }
            });
    } catch (...) {
        // Fewer threads than hoped for: the ones that started and this one do it all.
    }
    try {
        PolygonFitter fitter(Settings, Stop_);
        work(fitter, true);
    } catch (...) {
        errors[0] = std::current_exception();
        std::lock_guard<std::mutex> guard(lock);
        failed = true;
        wake.notify_all();
    }
    for (auto& t : helpers) t.join();
    for (const auto& e : errors)
        if (e) std::rethrow_exception(e);
    if (StopRequested()) return;

    // Each polygon's contour from its tree, pieces in order.
    const std::size_t first = Contours.Lists().size();
    Contours.Lists().resize(first + static_cast<std::size_t>(polygons));
    std::vector<int> path;
    for (std::size_t root = 0; root < roots; ++root) {
        TScreenTrueTypePointList& out =
            Contours.Lists()[first + static_cast<std::size_t>(nodes[root].Polygon)];
        path.assign(1, static_cast<int>(root));
        while (!path.empty()) {
            const TNode& node = nodes[static_cast<std::size_t>(path.back())];
            path.pop_back();
            if (node.FirstChild >= 0) {
                path.push_back(node.FirstChild + 1);
                path.push_back(node.FirstChild);
            } else {
                for (const auto& p : node.Points.Points()) out.Add(p);
            }
        }
    }
    DonePoints_ = done.load();
    ReportFitted(DonePoints_);
    Report(Format("Converted %d Contours Out Off %d", polygons, polygons), Progress_);
}

void TBitmapToContours::FitSegment(int j, int b, int c) {
    PolygonFitter fitter(Settings, Stop_);
    fitter.Fit(WorkContours[j], b, c, Contours.Lists().back(), [this](std::size_t steps) { CountFitted(steps); });
}

// ---------------------------------------------------------------------------
// Clean-ups

void TBitmapToContours::RemoveUselessOnCurvePoints() {
    const double limit = Settings.MaxAngleDifference;
    auto degrees = [](const TScreenTrueTypePoint& a, const TScreenTrueTypePoint& b) {
        double d = Bearing(a, b) * 180.0 / kPi;
        if (d < 0) d += 360;
        return d;
    };
    for (auto& list : Contours) {
        if (StopRequested()) return;
        auto& pts = list.Points();
        const int n = static_cast<int>(pts.size());
        if (n < 5) continue;
        // A ring of links: a deletion moves on to the next point and
        // examines it against the same predecessor, as the walk by index does.
        std::vector<int> prev(static_cast<std::size_t>(n)), next(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            prev[static_cast<std::size_t>(i)] = (i + n - 1) % n;
            next[static_cast<std::size_t>(i)] = (i + 1) % n;
        }
        std::vector<char> alive(static_cast<std::size_t>(n), 1);
        int head = 0, count = n, k = n - 1, cur = n - 1;
        while (k >= 0 && count >= 5) {
            const int p = prev[static_cast<std::size_t>(cur)], r = next[static_cast<std::size_t>(cur)];
            const auto& P = pts[static_cast<std::size_t>(p)];
            const auto& Q = pts[static_cast<std::size_t>(cur)];
            const auto& R = pts[static_cast<std::size_t>(r)];
            if (P.Kind == TScreenTrueTypePoint::OnCurve && R.Kind == TScreenTrueTypePoint::OnCurve) {
                const double a1 = degrees(P, Q), a2 = degrees(P, R), a3 = degrees(Q, R);
                if (std::fabs(a2 - a1) < limit && std::fabs(a2 - a3) < limit) {
                    next[static_cast<std::size_t>(p)] = r;
                    prev[static_cast<std::size_t>(r)] = p;
                    alive[static_cast<std::size_t>(cur)] = 0;
                    if (cur == head) head = r;
                    --count;
                    cur = r;
                    if (k > count) k = count;
                    continue;
                }
            }
            cur = p;
            --k;
        }
        if (count == n) continue;
        std::vector<TScreenTrueTypePoint> kept;
        kept.reserve(static_cast<std::size_t>(count));
        for (int i = 0, at = head; i < count; ++i, at = next[static_cast<std::size_t>(at)])
            kept.push_back(pts[static_cast<std::size_t>(at)]);
        pts = std::move(kept);
    }
}

void TBitmapToContours::RemoveUselessOffCurvePoints() {
    auto between = [](const TScreenTrueTypePoint& p, const TScreenTrueTypePoint& q, const TScreenTrueTypePoint& r) {
        const double mx = (double(p.X) + double(r.X)) / 2 - q.X;
        const double my = (double(p.Y) + double(r.Y)) / 2 - q.Y;
        return mx * mx < 0.3 && my * my < 0.3;
    };
    for (auto& list : Contours) {
        if (StopRequested()) return;
        if (list.Count() >= 5)
            CompactBackward(list.Points(), between);
    }
}

void TBitmapToContours::RemoveDoublePoints() {
    for (auto& list : Contours) {
        if (StopRequested()) return;
        auto& v = list.Points();
        const std::size_t n = v.size();
        if (n == 0) continue;
        // Walk from the last point down; cur is the point at the walk's
        // index, kept holds the survivors above it, highest index first.
        std::vector<TScreenTrueTypePoint> kept;
        kept.reserve(n);
        TScreenTrueTypePoint cur = v[n - 1];
        bool curAlive = true;
        bool lastDeleted = false;  // kept.front() removed at the wrap
        for (std::size_t k = n; k-- > 0;) {
            if (k >= 1) {
                const TScreenTrueTypePoint& p = v[k - 1];
                if (p.X == cur.X && p.Y == cur.Y) {
                    if (p.Kind == TScreenTrueTypePoint::OffCurve) {
                        if (cur.Kind == TScreenTrueTypePoint::OffCurve) cur.Kind = TScreenTrueTypePoint::OnCurve;
                        continue;  // p goes, cur moves down to its index
                    }
                    cur = p;  // cur goes, p is now at the walk's index
                    continue;
                }
                kept.push_back(cur);
                cur = p;
                continue;
            }
            // k == 0: the point before is the last one of the contour.
            if (kept.empty()) {
                curAlive = false;  // a lone point is its own predecessor
                break;
            }
            const TScreenTrueTypePoint& p = kept.front();
            if (p.X == cur.X && p.Y == cur.Y) {
                if (p.Kind == TScreenTrueTypePoint::OffCurve) {
                    if (cur.Kind == TScreenTrueTypePoint::OffCurve) cur.Kind = TScreenTrueTypePoint::OnCurve;
                    lastDeleted = true;
                } else {
                    curAlive = false;
                }
            }
        }
        std::vector<TScreenTrueTypePoint> result;
        result.reserve(kept.size() + 1);
        if (curAlive) result.push_back(cur);
        const std::size_t stop = lastDeleted ? 1 : 0;
        for (std::size_t i = kept.size(); i-- > stop;)
            result.push_back(kept[i]);
        v = std::move(result);
    }
}

void TBitmapToContours::RemoveInvalidContours() {
    std::erase_if(Contours.Lists(), [](const TScreenTrueTypePointList& l) { return l.Count() <= 2; });
}

void TBitmapToContours::CalculateGlyphCoordinates() {
    const std::int64_t w = Image_.Width, h = Image_.Height;
    std::int64_t left, top, right, bottom;
    if (Settings.BoundByContours) {
        left = ContourBounds.Left;
        right = ContourBounds.Right;
        top = h - ContourBounds.Top;
        bottom = h - ContourBounds.Bottom;
    } else {
        left = 0;
        top = 0;
        right = w - 1;
        bottom = h - 1;
    }
    const int a = Settings.Anchor;
    const std::int64_t href = (a % 3 == 0) ? left : (a % 3 == 1) ? (left + right) / 2 : right;
    const std::int64_t vref = (a / 3 == 0) ? bottom : (a / 3 == 1) ? (top + bottom) / 2 : top;
    const std::int64_t m = Settings.Multiplier;
    Overflow_ = false;
    auto fit = [&](std::int64_t v) {
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
            Overflow_ = true;
            return std::int32_t{0};
        }
        return static_cast<std::int32_t>(v);
    };
    for (auto& list : Contours)
        for (auto& p : list.Points()) {
            const std::int64_t y = h - p.Y;
            p.X = fit((std::int64_t(p.X) - href) * m + Settings.Origin.X);
            p.Y = fit((y - vref) * m + Settings.Origin.Y);
        }
}

std::string TBitmapToContours::CheckGlyphLimits() const {
    if (Overflow_)
        return "The traced contours lie too far from the origin to be placed; use a smaller multiplier.";
    if (!Settings.CheckGlyphLimits) return {};
    if (static_cast<std::size_t>(Contours.Count()) > kMaxGlyphContours)
        return Format("The image gives %d contours; a glyph holds at most %zu. Nothing was added.",
                      Contours.Count(), kMaxGlyphContours);
    if (Contours.TotalPoints() > kMaxGlyphPoints)
        return Format("The image gives %zu points; a glyph holds at most %zu. Nothing was added.",
                      Contours.TotalPoints(), kMaxGlyphPoints);
    constexpr std::int64_t lo = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int16_t>::max();
    std::int64_t px = 0, py = 0;  // stored steps start from (0, 0)
    for (const auto& list : Contours)
        for (const auto& p : list.Points()) {
            if (p.X < lo || p.X > hi || p.Y < lo || p.Y > hi)
                return Format("The traced point (%d, %d) lies outside the coordinates a glyph can hold "
                              "(-32768 to 32767); use a smaller multiplier. Nothing was added.",
                              p.X, p.Y);
            const std::int64_t dx = p.X - px, dy = p.Y - py;
            if (dx < lo || dx > hi || dy < lo || dy > hi)
                return Format("The step to the traced point (%d, %d) is larger than a glyph can hold "
                              "(32767 units); use a smaller multiplier. Nothing was added.",
                              p.X, p.Y);
            px = p.X;
            py = p.Y;
        }
    return {};
}

// ---------------------------------------------------------------------------

TTraceOutcome TraceBitmap(const TTraceImage& image, const TTraceSettings& settings,
                          const TTraceProgress& progress, const std::atomic<bool>* stop) {
    try {
        TBitmapToContours tracer(image, settings);
        tracer.SetProgress(progress);
        tracer.SetStopFlag(stop);
        return tracer.Run();
    } catch (const std::bad_alloc&) {
        TTraceOutcome out;
        out.Status = TTraceStatus::Failed;
        out.Message = "There is not enough memory to trace this image.";
        return out;
    } catch (const std::exception& e) {
        // A progress handler that throws ends the run like any other failure.
        TTraceOutcome out;
        out.Status = TTraceStatus::Failed;
        out.Message = std::string("Tracing the image failed: ") + e.what();
        return out;
    }
}

TTraceImage PreviewBitmap(const TTraceImage& image, const TTraceSettings& settings, std::string* error,
                          const std::atomic<bool>* stop) {
    try {
        TBitmapToContours tracer(image, settings);
        tracer.SetStopFlag(stop);
        if (std::string e = tracer.Validate(); !e.empty()) {
            if (error) *error = e;
            return {};
        }
        if (image.Width == 0 || image.Height == 0) return TTraceImage(image.Width, image.Height, 255);
        tracer.CreateGrid();
        tracer.AnalyzeImage();
        tracer.AddBorders();
        tracer.ErodeOrDilate();
        if (tracer.StopRequested())
            return {};
        // Filled row by row, with the stop checked between rows, rather than
        // allocated and filled whole first.
        const TDynamicArray& g = *std::as_const(tracer).GridPtr();
        const std::size_t w = static_cast<std::size_t>(image.Width);
        TTraceImage out;
        out.Pixels.reserve(w * static_cast<std::size_t>(image.Height));
        for (std::int32_t y = 0; y < image.Height; ++y) {
            if (tracer.StopRequested())
                return {};
            const std::int32_t* cells = g.Row(y);
            out.Pixels.resize(out.Pixels.size() + w);
            std::uint8_t* dst = out.Pixels.data() + (out.Pixels.size() - w);
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = cells[x] == 1 ? 0 : 255;
        }
        out.Width = image.Width;
        out.Height = image.Height;
        return out;
    } catch (const std::exception& e) {
        if (error) *error = std::string("The preview could not be made: ") + e.what();
        return {};
    }
}

}  // namespace ovl
