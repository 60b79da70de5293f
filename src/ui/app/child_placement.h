// Where the frame puts its child windows, without widgets: every rectangle
// here is in the coordinates of the MDI area's viewport, and every result
// lies wholly inside the area it is given, so no title bar is ever out of
// reach.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace ovl {

struct TChildPlacement {
    // Offset from one cascaded window to the next (about a title bar).
    static constexpr int kStep = 28;

    // A new child window of `preferred` size (never larger than the area),
    // cascaded from the top left after the windows already open (`open`
    // in creation order); it wraps to the top left when the next step would
    // leave the area.
    static QRect NewWindow(const QRect& area, const QList<QRect>& open, const QSize& preferred);

    // Cascade: each window at least two thirds of the area, stepped from the
    // top left, wrapping.
    static QList<QRect> Cascade(const QRect& area, int count);

    // Tile: a grid of columns and rows that fills the area.
    static QList<QRect> Tile(const QRect& area, int count);

    // The largest part of `area` that none of `covers` overlaps, trying the
    // strips left, right, above and below each cover; `area` itself when
    // nothing covers it, and `area` again when covers leave too little
    // (less than `minimum`) to be useful.
    static QRect Uncovered(const QRect& area, const QList<QRect>& covers, const QSize& minimum);
};

}  // namespace ovl
