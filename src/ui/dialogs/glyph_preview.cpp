/*
 * Draws one glyph into a fixed-size preview widget and turns navigation keys into glyph steps.
 * PreviewGeometry and StepGlyph are pure helpers: the first places the glyph, the second lets the
 * dialogs move to the next glyph. SetGlyph rasterises into a reusable pixel buffer and copies it
 * into an RGB32 image in device pixels. paintEvent then only blits that image and adds a focus
 * frame.
 */
#include "dialogs/glyph_preview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

#include "font/font.h"
#include "render/glyph_drawing.h"

namespace ovl {

TPreviewGeometry PreviewGeometry(int width, int height, double factor, double ratio) {
    TPreviewGeometry g;
    // lrint rounds halves to the even neighbour.
    g.Size = int(std::lrint(width * factor / 2.3));
    g.OriginX = (width - int(std::lrint(1.5 * g.Size))) / 2;
    g.OriginY = (height - int(std::lrint((1.0 - factor) * 400.0 * ratio + g.Size))) / 2;
    return g;
}

int StepGlyph(int current, int key, int count, int largeChange) {
    // With no glyphs there is no valid index, so 0 is returned whatever the key.
    if (count <= 0)
        return 0;
    int next = current;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left: next = current - 1; break;
    case Qt::Key_Down:
    case Qt::Key_Right: next = current + 1; break;
    case Qt::Key_PageUp: next = current - largeChange; break;
    case Qt::Key_PageDown: next = current + largeChange; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = count - 1; break;
    default: break;
    }
    // Keys other than the eight navigation keys leave `current` as it is, only clamped; Page Up
    // from 3 with largeChange 10 gives −7, clamped to 0.
    return std::clamp(next, 0, count - 1);
}

TGlyphPreview::TGlyphPreview(int width, int height, QWidget* parent) : QWidget(parent) {
    setFixedSize(width, height);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole rectangle (image or white fill), so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGlyphPreview::SetGlyph(const TFTfont* font, int glyph) {
    // The buffer is sized in device pixels so the glyph stays sharp on high-DPI screens; the
    // image's pixel ratio maps it back to the widget's logical size.
    const qreal dpr = devicePixelRatioF();
    const int w = int(std::lrint(width() * dpr));
    const int h = int(std::lrint(height() * dpr));
    // The buffer and the picture are kept from one glyph to the next: fresh
    // ones would cost more than drawing most glyphs (editors redraw at every
    // step of a field). A copy of the picture taken by a caller stays as it was.
    Buffer.Reset(w, h, 0xFFFFFFFFu);
    // Glyph numbers start at 1, so 0 draws nothing and leaves the white fill.
    if (font && glyph > 0 && font->HasGlyf() && font->HasHead()) {
        const TPreviewGeometry g = PreviewGeometry(w, h, Factor, dpr);
        const double dpi = std::max(1, logicalDpiY());
        // The picture says nothing about a glyph that cannot be drawn.
        DrawGlyphToBitmap(*font, glyph, g.Size, -1, g.OriginY, g.OriginX, TScreenResolution{dpi, dpi}, Buffer);
    }
    // The image is reallocated only when its size or format no longer matches.
    if (Image.width() != w || Image.height() != h || Image.format() != QImage::Format_RGB32)
        Image = QImage(w, h, QImage::Format_RGB32);
    // Copies row by row through each side's own row access, so neither needs the other's row
    // stride.
    for (int y = 0; y < h; ++y)
        std::copy_n(Buffer.Row(y), w, reinterpret_cast<uint32_t*>(Image.scanLine(y)));
    Image.setDevicePixelRatio(dpr);
    update();
}

void TGlyphPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Before the first SetGlyph the image is null, so the widget is filled white instead.
    if (Image.isNull())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(QPoint(0, 0), Image);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void TGlyphPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Only plain or keypad-only presses are taken; with Ctrl, Shift or Alt the key goes to the
        // base class and on to the parent.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            emit KeyPressed(event->key());
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(event);
}

void TGlyphPreview::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Repaints so the focus frame drawn in paintEvent appears.
    update();
}

void TGlyphPreview::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // Repaints so the focus frame is removed.
    update();
}

}  // namespace ovl
