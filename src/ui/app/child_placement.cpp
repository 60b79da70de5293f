/*
 * Computes rectangles for child windows inside an area: a position for one new window, cascaded
 * and tiled layouts for several windows, and the largest part of an area that other rectangles
 * leave free. Inside keeps a rectangle within the area, and CascadeStep gives diagonal positions
 * that wrap around before a window would leave it; NewWindow and Cascade build on both. Tile and
 * Uncovered are plain arithmetic on the area. No function keeps state, and every rectangle is in
 * the area's coordinates.
 */
#include "app/child_placement.h"

#include <algorithm>
#include <cmath>

namespace ovl {

namespace {

QRect Inside(const QRect& area, QRect r) {
    // Shrinking first means the moves below always fit. For example, with area x 0..99 and r at x
    // 80 with width 150, the width becomes 100, moveRight(99) puts the left edge at 0, and
    // moveLeft changes nothing.
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

// The k-th step from the top left that keeps a window of `size` inside.
QPoint CascadeStep(const QRect& area, const QSize& size, int k) {
    const int roomX = std::max(0, area.width() - size.width());
    const int roomY = std::max(0, area.height() - size.height());
    // The smaller of the two rooms limits the diagonal. If it holds 3 whole steps, steps is 4, and
    // k=5 wraps to s=1. With no room at all, steps is 1 and every k lands on the top left.
    const int steps = std::max(1, std::min(roomX, roomY) / TChildPlacement::kStep + 1);
    const int s = k % steps;
    return area.topLeft() + QPoint(s * TChildPlacement::kStep, s * TChildPlacement::kStep);
}

}  // namespace

QRect TChildPlacement::NewWindow(const QRect& area, const QList<QRect>& open, const QSize& preferred) {
    const QSize size(std::min(preferred.width(), area.width()), std::min(preferred.height(), area.height()));
    // The first free step: a window already standing exactly there moves it on.
    int k = 0;
    // The loop checks at most open.size()+1 steps. Only an exact top-left match counts as taken.
    // If every checked step is taken, k ends at the limit, and that step is used even though it
    // may coincide with a taken one after wrapping.
    const int limit = int(open.size()) + 1;
    for (; k < limit; ++k) {
        const QPoint at = CascadeStep(area, size, k);
        const bool taken = std::any_of(open.begin(), open.end(), [&](const QRect& r) { return r.topLeft() == at; });
        if (!taken)
            break;
    }
    return Inside(area, QRect(CascadeStep(area, size, k), size));
}

QList<QRect> TChildPlacement::Cascade(const QRect& area, int count) {
    QList<QRect> list;
    // Two thirds of the area, but at least min(area, 200) by min(area, 150). For example, an area
    // 240 wide gives max(160, 200) = 200.
    const QSize size(std::max(area.width() * 2 / 3, std::min(area.width(), 200)),
                     std::max(area.height() * 2 / 3, std::min(area.height(), 150)));
    for (int k = 0; k < count; ++k)
        list.append(Inside(area, QRect(CascadeStep(area, size, k), size)));
    return list;
}

QList<QRect> TChildPlacement::Tile(const QRect& area, int count) {
    QList<QRect> list;
    if (count <= 0)
        return list;
    // For count 5: columns = 3 and rows = 2. The last row holds 2 windows, each half the width.
    const int columns = int(std::ceil(std::sqrt(double(count))));
    const int rows = (count + columns - 1) / columns;
    for (int k = 0; k < count; ++k) {
        const int row = k / columns;
        // The last row's windows share its width among themselves.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const int column = k % columns;
        // Both edges come from the same integer formula, so one tile's x1 is the next tile's x0;
        // with right = x1 - 1, tiles meet without gap or overlap and the last one reaches the
        // area's right edge.
        const int x0 = area.left() + area.width() * column / inRow;
        const int x1 = area.left() + area.width() * (column + 1) / inRow;
        const int y0 = area.top() + area.height() * row / rows;
        const int y1 = area.top() + area.height() * (row + 1) / rows;
        list.append(QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)));
    }
    return list;
}

QRect TChildPlacement::Uncovered(const QRect& area, const QList<QRect>& covers, const QSize& minimum) {
    QRect free = area;
    for (const QRect& cover : covers) {
        const QRect c = cover.intersected(free);
        if (c.isEmpty())
            continue;
        // The strips left of, right of, above and below the cover, each at the full extent of the
        // current free rectangle. A strip with no room is invalid and counts as area 0.
        const QRect candidates[] = {
            QRect(QPoint(free.left(), free.top()), QPoint(c.left() - 1, free.bottom())),
            QRect(QPoint(c.right() + 1, free.top()), QPoint(free.right(), free.bottom())),
            QRect(QPoint(free.left(), free.top()), QPoint(free.right(), c.top() - 1)),
            QRect(QPoint(free.left(), c.bottom() + 1), QPoint(free.right(), free.bottom())),
        };
        QRect best;
        for (const QRect& r : candidates) {
            // 64-bit products so that width times height cannot overflow int.
            const qint64 a = r.isValid() ? qint64(r.width()) * r.height() : 0;
            const qint64 b = best.isValid() ? qint64(best.width()) * best.height() : 0;
            // The strict > keeps the first of equal strips: left, then right, above, below. If the
            // cover hides all of `free`, best stays a null rectangle, every later cover then
            // intersects to empty, and the check below returns the whole area.
            if (a > b)
                best = r;
        }
        free = best;
    }
    if (!free.isValid() || free.width() < minimum.width() || free.height() < minimum.height())
        return area;
    return free;
}

}  // namespace ovl
