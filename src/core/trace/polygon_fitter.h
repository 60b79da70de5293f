// The curve fitter: quadratic pieces fitted to a polygon's points, one
// polygon at a time. The scheduler (tracer_parallel.cpp) hands polygons and
// shared pieces to fitters running side by side.
#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "trace/tracer.h"
#include "trace/tracer_internal.h"

namespace ovl::trace_detail {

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

    PolygonFitter(const TTraceSettings& settings, const std::atomic<bool>* stop) : Settings_(settings), Stop_(stop) {}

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
        if (s <= lo || s >= hi)
            s = (lo + hi) / 2;
        r.Split = s;
        return r;
    }

    static void AddTo(TScreenTrueTypePointList& out, const TPieceResult& r) {
        for (int i = 0; i < r.Count; ++i)
            out.Add(r.Points[i]);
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
            if (StopRequested())
                return;
            const auto [lo, hi] = Pending_.back();
            Pending_.pop_back();
            const TPieceResult r = FitOne(poly, lo, hi);
            if (r.Split < 0) {
                AddTo(out, r);
                if (r.Accepted)
                    accepted(static_cast<std::size_t>(hi - lo));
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
            if (StopRequested())
                break;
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
                if (!(d < prev))
                    break;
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
    std::vector<double> Sx_, Sy_;  // samples of the current pass, then one at infinity
    std::size_t Length_ = 0;
};

}  // namespace ovl::trace_detail
