// The fitter's entry points on the tracer: a closest point on one piece,
// and the bearing of a step between points.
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

TBitmapToContours::TCurvePoint TBitmapToContours::ClosestPointOnCurve(TCurvePoint p0, TCurvePoint c, TCurvePoint p2,
                                                                      TCurvePoint q, double& t) {
    return Piece(p0, c, p2).Closest(q, t);
}

double TBitmapToContours::Bearing(const TScreenTrueTypePoint& a, const TScreenTrueTypePoint& b) {
    const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
    if (dx == 0 && dy == 0)
        return 0;
    if (dy == 0)
        return dx > 0 ? kPi / 2 : 3 * kPi / 2;
    double r = std::atan(dx / dy);
    if (dy < 0)
        r += kPi;
    return r;
}

}  // namespace ovl
