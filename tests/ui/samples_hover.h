// Pointing at the Samples strip: what the strip's tests and the drop tests
// share.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "app/samples_strip.h"

namespace ovl::test {

// The pointer moved to `at` over the strip's image, as the mouse moves it.
inline void MovePointer(QWidget* image, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(image->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(image, &move);
}

// The ten built-in samples shown in one column, and the pointer on glyph
// `glyph`'s cell (glyph g lies in row g - 1).
inline void HoverSample(TSamplesStrip& strip, int glyph) {
    const TSamplesGeometry& cell = strip.Geometry();
    strip.SamplesImagePresentation->resize(cell.W, 10 * cell.H);
    MovePointer(strip.SamplesImagePresentation, QPoint(5, (glyph - 1) * cell.H + 5));
}

}  // namespace ovl::test
