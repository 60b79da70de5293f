// Small outlines and helpers shared by the rasteriser tests.
#pragma once

#include <initializer_list>
#include <vector>

#include "font/glyf.h"
#include "render/pixel_coordinates.h"

namespace ovl::test {

struct P {
    double x, y;
    bool on = true;
};

inline TGlyphSimpleData Outline(std::initializer_list<std::initializer_list<P>> contours) {
    TGlyphSimpleData g;
    for (const auto& c : contours) {
        for (const P& p : c)
            g.points.push_back({p.on, p.x, p.y});
        g.endPoints.push_back(static_cast<uint16_t>(g.points.size() - 1));
    }
    return g;
}

inline P Off(double x, double y) { return {x, y, false}; }

// Font coordinates equal pixel coordinates (pixel y = font y, so "up" in the
// fixture is up the screen too): scale 1 on x, -1 on y, no origin.
template <typename R>
void IdentityPixels(R& r, TPixelRect clip) {
    r.ScaleX = 1.0;
    r.ScaleY = -1.0;
    r.VerticalExtent = 0;
    r.OriginX = 0;
    r.OriginY = 0;
    r.ClipRect = clip;
}

inline std::vector<TPixelPoint> PolygonAt(const TPixelEngine& r, int k) {
    size_t base = 0;
    for (int i = 0; i < k; ++i)
        base += size_t(r.OutPolygonSizes[size_t(i)]);
    return {r.OutPoints.begin() + long(base), r.OutPoints.begin() + long(base + size_t(r.OutPolygonSizes[size_t(k)]))};
}

}  // namespace ovl::test
