// The fitting stage's scheduler: the polygons fitted one after another or
// side by side on several threads, with progress and cancelling.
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
#include "trace/polygon_fitter.h"

namespace ovl {

using namespace trace_detail;

void TBitmapToContours::CountFitted(std::size_t steps) {
    DonePoints_ += steps;
    ReportFitted(DonePoints_);
}

void TBitmapToContours::ReportFitted(std::size_t donePoints) {
    if (TotalPoints_ == 0)
        return;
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
    if (Settings.FittingThreads == 1 || WorkContours.Empty())
        return 1;
    if (Settings.FittingThreads > 1)
        return std::min(Settings.FittingThreads, 64);
    if (TotalPoints_ < kParallelFitPoints)
        return 1;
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
            if (StopRequested())
                return;
            Contours.Add({});
            // Point 0 is the only break point: one piece from it around to itself.
            if (!WorkContours[j].Empty())
                fitter.Fit(WorkContours[j], 0, WorkContours[j].Count(), Contours.Lists().back(),
                           [this](std::size_t steps) { CountFitted(steps); });
            Report(Format("Converted %d Contours Out Off %d", j + 1, polygons), Progress_);
        }
    }
    if (StopRequested())
        return;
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
        int FirstChild = -1;              // children at FirstChild and FirstChild + 1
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
    std::vector<TWaiting> waiting;                                      // heap, largest piece on top
    for (int j = 0; j < polygons; ++j) {
        if (WorkContours[j].Empty())
            continue;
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
                if (caller && !fitter.StopRequested())
                    ReportFitted(now);
            };
            try {
                if (task.Size < kSharedPiecePoints) {
                    fitter.Fit(poly, piece.Lo, piece.Hi, piece.Points, accepted);
                } else {
                    r = fitter.FitOne(poly, piece.Lo, piece.Hi);
                    if (r.Split < 0) {
                        PolygonFitter::AddTo(piece.Points, r);
                        if (r.Accepted)
                            accepted(static_cast<std::size_t>(piece.Hi - piece.Lo));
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
                    if (--left == 0)
                        ++finishedPolygons;
                    if (waiting.empty() && busy == 0)
                        wake.notify_all();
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
    for (auto& t : helpers)
        t.join();
    for (const auto& e : errors)
        if (e)
            std::rethrow_exception(e);
    if (StopRequested())
        return;

    // Each polygon's contour from its tree, pieces in order.
    const std::size_t first = Contours.Lists().size();
    Contours.Lists().resize(first + static_cast<std::size_t>(polygons));
    std::vector<int> path;
    for (std::size_t root = 0; root < roots; ++root) {
        TScreenTrueTypePointList& out = Contours.Lists()[first + static_cast<std::size_t>(nodes[root].Polygon)];
        path.assign(1, static_cast<int>(root));
        while (!path.empty()) {
            const TNode& node = nodes[static_cast<std::size_t>(path.back())];
            path.pop_back();
            if (node.FirstChild >= 0) {
                path.push_back(node.FirstChild + 1);
                path.push_back(node.FirstChild);
            } else {
                for (const auto& p : node.Points.Points())
                    out.Add(p);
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

}  // namespace ovl
