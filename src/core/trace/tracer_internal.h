// What the tracer's stages share: the message formatting, the angle
// constant and the point-list helpers of the clean-ups.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "trace/tracer.h"

namespace ovl::trace_detail {

constexpr double kPi = 3.14159265358979323846;

inline std::string Format(const char* fmt, auto... args) {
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

inline std::int32_t RoundToInt32(double v) {
    // Halves go to the even neighbour under the default rounding mode.
    const double r = std::nearbyint(v);
    if (!(r >= static_cast<double>(std::numeric_limits<std::int32_t>::min())))
        return std::numeric_limits<std::int32_t>::min();
    if (!(r <= static_cast<double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

}  // namespace ovl::trace_detail
