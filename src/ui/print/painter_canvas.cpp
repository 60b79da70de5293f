#include "print/painter_canvas.h"

#include <QPainter>

#include <vector>

namespace ovl {

QPainterPath TPainterGlyphCanvas::PathOf(const TPolygonSet& polygons) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    std::vector<TPixelPoint> kept;
    size_t at = 0;
    for (const int32_t n : polygons.sizes) {
        const auto ring = polygons.points.subspan(at, size_t(n));
        at += size_t(n);
        kept.clear();
        for (const TPixelPoint& p : ring) {
            if (!kept.empty() && kept.back().x == p.x && kept.back().y == p.y)
                continue;
            // Drop the previous vertex when it lies on the line from its
            // predecessor to p, going the same way.
            if (kept.size() >= 2) {
                const TPixelPoint& a = kept[kept.size() - 2];
                const TPixelPoint& b = kept.back();
                const int64_t cross = int64_t(b.x - a.x) * (p.y - a.y) - int64_t(b.y - a.y) * (p.x - a.x);
                const int64_t dot = int64_t(b.x - a.x) * (p.x - b.x) + int64_t(b.y - a.y) * (p.y - b.y);
                if (cross == 0 && dot >= 0)
                    kept.pop_back();
            }
            kept.push_back(p);
        }
        if (kept.size() < 3)
            continue;
        // Flattened curves give runs of short steps: a vertex closer than
        // half a pixel to the chord that skips it adds nothing a printer
        // shows (the vertices are whole pixels already), so runs of up to
        // kRun vertices within that distance become one edge.
        constexpr size_t kRun = 8;
        const auto near = [&](size_t a, size_t b) {
            const double dx = kept[b].x - kept[a].x, dy = kept[b].y - kept[a].y;
            const double len2 = dx * dx + dy * dy;
            for (size_t k = a + 1; k < b; ++k) {
                const double px = kept[k].x - kept[a].x, py = kept[k].y - kept[a].y;
                const double cross = dx * py - dy * px;
                const double along = dx * px + dy * py;
                if (along < 0 || along > len2 || cross * cross > 0.25 * len2)
                    return false;
            }
            return true;
        };
        path.moveTo(kept[0].x, kept[0].y);
        for (size_t a = 0; a + 1 < kept.size();) {
            size_t b = a + 1;
            while (b + 1 < kept.size() && b + 1 - a <= kRun && near(a, b + 1))
                ++b;
            path.lineTo(kept[b].x, kept[b].y);
            a = b;
        }
        path.closeSubpath();
    }
    return path;
}

void TPainterGlyphCanvas::FillPolygons(const TPolygonSet& polygons) {
    const QBrush previous = Painter.brush();
    Painter.setBrush(Qt::black);
    Painter.drawPath(PathOf(polygons));
    Painter.setBrush(previous);
}

}  // namespace ovl
