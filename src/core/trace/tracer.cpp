/*
 * Turns a grey image into glyph contours. Run validates the image and settings, runs the stages in
 * a fixed order with a progress report and a stop check after each, then hands the result over and
 * checks it against glyph limits. The stages share the tracer's state: Grid holds per-pixel cells
 * until AssignContours, WorkContours holds the polygons, and Contours holds the fitted points that
 * the clean-ups here thin out before CalculateGlyphCoordinates moves them into font units. A
 * failure clears all of this, so a failed outcome carries only its message.
 */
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

// ---------------------------------------------------------------------------

TTraceImage::TTraceImage(std::int32_t width, std::int32_t height, std::uint8_t fill)
    : Width(width),
      Height(height),
      Pixels(width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0, fill) {}

// Gives the root mean square of the three channels, rounded up. For example, (255, 0, 0) gives
// sqrt(65025 / 3) = 147.2..., so 148. Equal channels give the same level back, and min keeps the
// result within a byte.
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

// An out-of-range cell throws std::out_of_range, which Run turns into a Failed outcome carrying
// the exception's text.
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

// Once a stop is requested, nothing more is reported. An exception thrown by OnProgress leaves
// through RunPipeline and ends the run as a failure in Run.
void TBitmapToContours::Report(const std::string& text, int position) {
    if (OnProgress && !StopRequested())
        OnProgress(text, position);
}

// Signs are checked before the product is formed in size_t, so the pixel count cannot wrap. A 0 x
// N image passes, and Run and PreviewBitmap handle it themselves. An empty string means every
// check passed.
std::string TBitmapToContours::Validate() const {
    const std::int32_t w = Image_.Width, h = Image_.Height;
    if (w < 0 || h < 0)
        return Format("The image has an invalid size (%d x %d pixels).", w, h);
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (pixels > kMaxTracePixels)
        return Format("The image is too large to trace: %d x %d pixels (at most %zu pixels).", w, h, kMaxTracePixels);
    if (Image_.Pixels.size() != pixels)
        return Format("The image data does not match its size of %d x %d pixels.", w, h);
    if (Settings.Anchor > 8)
        return Format("The anchor must be 0 to 8, not %d.", int(Settings.Anchor));
    return {};
}

// Every outcome leaves Contours empty: a failure clears it through fail, a stop clears it here,
// and success moves it out and clears the moved-from member.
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
    // An image with no pixels skips the stages and, unless stopped, ends Done with no contours.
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
    // A stop makes RunPipeline return between stages with partial results, and they are dropped
    // here. A stop requested after the last stage also gives Cancelled.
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

// Each stage consumes what the one before left in Grid or WorkContours, so the order cannot
// change. The progress positions run 0 to 7, then 95 to 100.
void TBitmapToContours::RunPipeline() {
    Report("Start Generating", 0);
    if (StopRequested())
        return;
    CreateGrid();
    AnalyzeImage();
    Report("Analyze Image", 1);
    if (StopRequested())
        return;
    AddBorders();
    Report("Add Borders", 2);
    if (StopRequested())
        return;
    ErodeOrDilate();
    Report("Erode or Dilate", 3);
    if (StopRequested())
        return;
    RetrieveContours();
    Report("Retrieving Contours", 4);
    if (StopRequested())
        return;
    AssignContours();
    Grid.reset();  // the polygons are all that is needed from here on
    Report("Assign Contours", 5);
    if (StopRequested())
        return;
    if (Settings.RemoveKnees)
        RemoveUnnecessaryPoints();
    Report("Remove Unnecessary Points", 6);
    if (StopRequested())
        return;
    RemoveSmallContours();
    Report("Remove Small Contours", 7);
    if (StopRequested())
        return;
    // The bounds are taken from the polygons, in lattice units before fitting.
    // CalculateGlyphCoordinates anchors to them when BoundByContours is set.
    ContourBounds = WorkContours.GetBounds();
    if (!WorkContours.Empty())
        FindContourPoints();
    Report("Found The Contour Points", 95);
    if (StopRequested())
        return;
    RemoveUselessOnCurvePoints();
    Report("Remove Useless Points Between On Curve Points", 96);
    if (StopRequested())
        return;
    RemoveUselessOffCurvePoints();
    Report("Remove Useless Points Between Off Curve Points", 97);
    if (StopRequested())
        return;
    RemoveDoublePoints();
    Report("Remove Double Points", 98);
    if (StopRequested())
        return;
    RemoveInvalidContours();
    Report("Remove Invalid Contours", 99);
    CalculateGlyphCoordinates();
    Report("Calculate Glyph Coordinates", 100);
}

// Rounds the width up to whole 64-bit words per row, so 100 pixels give (100 + 63) / 64 = 2.
// Caches from an earlier grid are discarded and marked stale, and GridClear_ records that the new
// grid is all zero.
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
// Clean-ups

void TBitmapToContours::RemoveUselessOnCurvePoints() {
    // A point Q whose neighbours P and R are both on-curve is removed, whatever Q's own kind, when
    // the bearings P to Q and Q to R each lie within MaxAngleDifference degrees of P to R. For
    // P(0, 0), Q(2, 0), R(4, 0), all three bearings are 90 degrees, so Q goes.
    const double limit = Settings.MaxAngleDifference;
    auto degrees = [](const TScreenTrueTypePoint& a, const TScreenTrueTypePoint& b) {
        double d = Bearing(a, b) * 180.0 / kPi;
        if (d < 0)
            d += 360;
        return d;
    };
    for (auto& list : Contours) {
        if (StopRequested())
            return;
        auto& pts = list.Points();
        const int n = static_cast<int>(pts.size());
        // Lists under five points are left alone, and removal stops once only four remain.
        if (n < 5)
            continue;
        // A ring of links: a deletion moves on to the next point and
        // examines it against the same predecessor, as the walk by index does.
        std::vector<int> prev(static_cast<std::size_t>(n)), next(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            prev[static_cast<std::size_t>(i)] = (i + n - 1) % n;
            next[static_cast<std::size_t>(i)] = (i + 1) % n;
        }
        std::vector<char> alive(static_cast<std::size_t>(n), 1);
        // The walk starts at the last index and moves to predecessors. k bounds the points still
        // to examine and is clamped to the shrinking count after each removal. head follows index
        // 0 until that point is removed.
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
                    if (cur == head)
                        head = r;
                    --count;
                    cur = r;
                    if (k > count)
                        k = count;
                    continue;
                }
            }
            cur = p;
            --k;
        }
        if (count == n)
            continue;
        std::vector<TScreenTrueTypePoint> kept;
        kept.reserve(static_cast<std::size_t>(count));
        // Rebuilds the list by following the links from head, which keeps the original order.
        for (int i = 0, at = head; i < count; ++i, at = next[static_cast<std::size_t>(at)])
            kept.push_back(pts[static_cast<std::size_t>(at)]);
        pts = std::move(kept);
    }
}

// The test holds when q lies within sqrt(0.3), about 0.55, of the midpoint of p and r on each
// axis. For example, p(0, 0), r(2, 1), q(1, 0) give 0 and 0.25, both below 0.3. Kinds are not
// looked at, and lists under five points are left alone.
void TBitmapToContours::RemoveUselessOffCurvePoints() {
    auto between = [](const TScreenTrueTypePoint& p, const TScreenTrueTypePoint& q, const TScreenTrueTypePoint& r) {
        const double mx = (double(p.X) + double(r.X)) / 2 - q.X;
        const double my = (double(p.Y) + double(r.Y)) / 2 - q.Y;
        return mx * mx < 0.3 && my * my < 0.3;
    };
    for (auto& list : Contours) {
        if (StopRequested())
            return;
        if (list.Count() >= 5)
            CompactBackward(list.Points(), between);
    }
}

// Merges neighbours with equal coordinates, the last and first points included. When the earlier
// of a pair is off-curve it is dropped, and the later one turns on-curve if it was off-curve too;
// otherwise the later one is dropped. For A(0, 0) on, B(0, 0) off, C(5, 5) off, B is dropped and
// A, C remain.
void TBitmapToContours::RemoveDoublePoints() {
    for (auto& list : Contours) {
        if (StopRequested())
            return;
        auto& v = list.Points();
        const std::size_t n = v.size();
        if (n == 0)
            continue;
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
                        if (cur.Kind == TScreenTrueTypePoint::OffCurve)
                            cur.Kind = TScreenTrueTypePoint::OnCurve;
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
                // A list whose points all coincide therefore ends empty, and RemoveInvalidContours
                // then drops it.
                curAlive = false;  // a lone point is its own predecessor
                break;
            }
            // kept.front() holds the highest surviving index, the contour's last point, which
            // precedes cur cyclically.
            const TScreenTrueTypePoint& p = kept.front();
            if (p.X == cur.X && p.Y == cur.Y) {
                if (p.Kind == TScreenTrueTypePoint::OffCurve) {
                    if (cur.Kind == TScreenTrueTypePoint::OffCurve)
                        cur.Kind = TScreenTrueTypePoint::OnCurve;
                    lastDeleted = true;
                } else {
                    curAlive = false;
                }
            }
        }
        // cur is the survivor at the lowest index, so it leads, and the reverse copy puts kept
        // back into ascending order.
        std::vector<TScreenTrueTypePoint> result;
        result.reserve(kept.size() + 1);
        if (curAlive)
            result.push_back(cur);
        // When the last point was dropped at the wrap, the copy stops before kept[0].
        const std::size_t stop = lastDeleted ? 1 : 0;
        for (std::size_t i = kept.size(); i-- > stop;)
            result.push_back(kept[i]);
        v = std::move(result);
    }
}

// Runs after RemoveDoublePoints, so lists that collapsed to two points or fewer are dropped as
// well.
void TBitmapToContours::RemoveInvalidContours() {
    std::erase_if(Contours.Lists(), [](const TScreenTrueTypePointList& l) { return l.Count() <= 2; });
}

// Flips y to h - y, measures from the anchor and scales: Anchor % 3 picks the left, centre or
// right bound, and Anchor / 3 picks bottom, middle or top. With h = 100, bounds 10, 50, 20, 80,
// Anchor 6, Multiplier 4 and Origin (0, 0), href is 10 and vref is 100 - 80 = 20. The point (30,
// 40) then becomes (80, 160).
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
    // Values are worked in 64 bits. A result outside the 32-bit range is stored as 0 and flagged,
    // and CheckGlyphLimits then fails the trace.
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

// The overflow flag is reported even with CheckGlyphLimits off. Each coordinate and each step from
// the previous point must fit in 16 bits. Steps start from (0, 0) and run across contours, so
// (30000, 0) followed by (-10000, 0) fails on a step of -40000.
std::string TBitmapToContours::CheckGlyphLimits() const {
    if (Overflow_)
        return "The traced contours lie too far from the origin to be placed; use a smaller multiplier.";
    if (!Settings.CheckGlyphLimits)
        return {};
    if (static_cast<std::size_t>(Contours.Count()) > kMaxGlyphContours)
        return Format("The image gives %d contours; a glyph holds at most %zu. Nothing was added.", Contours.Count(),
                      kMaxGlyphContours);
    if (Contours.TotalPoints() > kMaxGlyphPoints)
        return Format("The image gives %zu points; a glyph holds at most %zu. Nothing was added.",
                      Contours.TotalPoints(), kMaxGlyphPoints);
    constexpr std::int64_t lo = std::numeric_limits<std::int16_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int16_t>::max();
    std::int64_t px = 0, py = 0;  // stored steps start from (0, 0)
    for (const auto& list : Contours)
        for (const auto& p : list.Points()) {
            if (p.X < lo || p.X > hi || p.Y < lo || p.Y > hi)
                return Format(
                    "The traced point (%d, %d) lies outside the coordinates a glyph can hold "
                    "(-32768 to 32767); use a smaller multiplier. Nothing was added.",
                    p.X, p.Y);
            const std::int64_t dx = p.X - px, dy = p.Y - py;
            if (dx < lo || dx > hi || dy < lo || dy > hi)
                return Format(
                    "The step to the traced point (%d, %d) is larger than a glyph can hold "
                    "(32767 units); use a smaller multiplier. Nothing was added.",
                    p.X, p.Y);
            px = p.X;
            py = p.Y;
        }
    return {};
}

// ---------------------------------------------------------------------------

TTraceOutcome TraceBitmap(const TTraceImage& image, const TTraceSettings& settings, const TTraceProgress& progress,
                          const std::atomic<bool>* stop) {
    // Exceptions derived from std::exception, whether from building the tracer or from Run, end in
    // a Failed outcome rather than reaching the caller.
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

// Runs the grid stages up to ErodeOrDilate and returns the grid as an image, with cells holding 1
// as 0 and all others as 255. A validation failure or an exception fills error and returns an
// empty image. A stop returns an empty image and leaves error untouched.
TTraceImage PreviewBitmap(const TTraceImage& image, const TTraceSettings& settings, std::string* error,
                          const std::atomic<bool>* stop) {
    try {
        TBitmapToContours tracer(image, settings);
        tracer.SetStopFlag(stop);
        if (std::string e = tracer.Validate(); !e.empty()) {
            if (error)
                *error = e;
            return {};
        }
        // Validation has passed here, so a zero-size image yields a blank image of that size with
        // no pixels.
        if (image.Width == 0 || image.Height == 0)
            return TTraceImage(image.Width, image.Height, 255);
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
            // The row pointer is taken after resize, because resize may move the buffer.
            std::uint8_t* dst = out.Pixels.data() + (out.Pixels.size() - w);
            for (std::size_t x = 0; x < w; ++x)
                dst[x] = cells[x] == 1 ? 0 : 255;
        }
        out.Width = image.Width;
        out.Height = image.Height;
        return out;
    } catch (const std::exception& e) {
        if (error)
            *error = std::string("The preview could not be made: ") + e.what();
        return {};
    }
}

}  // namespace ovl
