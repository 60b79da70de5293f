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
        path.moveTo(kept[0].x, kept[0].y);
        for (size_t k = 1; k < kept.size(); ++k)
            path.lineTo(kept[k].x, kept[k].y);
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
