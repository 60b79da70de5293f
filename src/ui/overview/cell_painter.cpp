/*
 * Builds the image of one overview cell. PrepareCell reads the font and sets up a white pixel
 * buffer with a black pen. DrawCellGlyph rasterises the prepared outline into that buffer and then
 * drops the outline data. FinishCell copies the pixels into a QImage and paints the caption strip,
 * the kind marker and the grid lines over them. RenderCell runs the three in that order for one
 * cell; callers that split them must keep the order, since FinishCell reads the pixels and the
 * Drawn flag that DrawCellGlyph leaves, and all three must get the same style because each
 * recomputes the cell height from it.
 */
#include "overview/cell_painter.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

#include "font/font.h"
#include "overview/overview_layout.h"
#include "render/glyph_drawing.h"
#include "render/scanline_fill.h"

namespace ovl {

namespace {
// Background of the caption strip, which is painted across every column but the last, where the
// right grid line goes.
const QColor kSilver(192, 192, 192);

// Averages each channel with integer division; e.g. KindSimple's (0,128,0) mixed with white gives
// (127,191,127) and with black gives (0,64,0). Alpha is not carried over.
QColor Mix(const QColor& a, const QColor& b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}
}  // namespace

// One pixel more than the caption font's line height; e.g. a line height of 15 gives a 16-pixel
// strip.
int TCellStyle::CaptionHeight() const { return QFontMetrics(CaptionFont).height() + 1; }

// Any kind not listed, KindComposite among them, falls through to blue.
QColor KindColor(int kind) {
    switch (kind) {
    case KindEmpty: return QColor(255, 255, 0);
    case KindSimple: return QColor(0, 128, 0);
    case KindSimpleUsed: return QColor(255, 0, 0);
    default: return QColor(0, 0, 255);
    }
}

QFont CaptionFontFor(const QString& name, const TCellStyle& style) {
    QFont f = style.CaptionFont;
    // Only names made entirely of digits are shrunk; any other name keeps the style's font and may
    // be cut short by FitCaption.
    const bool number = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) { return c.isDigit(); });
    if (!number)
        return f;
    // A font fits when FitCaption, measuring with that font, hands the name back unchanged at the
    // cell width.
    const auto fits = [&](const QFont& font) {
        const QFontMetrics fm(font);
        return FitCaption(name, style.SingleWidth, [&](const QString& t) { return fm.horizontalAdvance(t); }).Text ==
               name;
    };
    // Steps the pixel size down by one from the font's actual size until the name fits or size 6
    // has been set, so a very long number can still come out cut short at 6 pixels.
    for (int px = QFontInfo(f).pixelSize(); !fits(f) && px > 6;)
        f.setPixelSize(--px);
    return f;
}

TCellDrawing PrepareCell(const TFTfont& font, int glyph, const TCellStyle& style) {
    const int w = style.SingleWidth;
    const int th = style.CaptionHeight();
    const int cellHeight = style.SingleHeight + th;
    // lrint rounds halves to the even neighbour, as the cell layout expects.
    const int roundedSize = int(std::lrint(style.GlyphSize));
    const int halfSize = int(std::lrint(style.GlyphSize / 2.0));
    // With the defaults (width 52, height 52, size 26), roundedSize is 26, halfSize is 13, originY
    // is (13 - 10) / 2 + th + 8 = th + 9 and originX is (52 - 26) / 2 - 4 = 9; an odd size such as
    // 25 gives halfSize 12.
    const int originY = (halfSize - style.SingleHeight / 5) / 2 + th + 8;
    const int originX = (w - roundedSize) / 2 - 4;
    // A variable font draws at the instance chosen in the Variations window.
    std::optional<TGlyphInstancer> instance;
    // Without a draw location no instancer is made, and the drawing gets a null pointer in its
    // place.
    if (!font.DrawLocation.empty())
        instance.emplace(font, font.DrawLocation);
    TCellDrawing cell;
    // The caption height minus one and the full cell size go in with the origin; the prepared
    // outline is kept in cell.Glyph for DrawCellGlyph.
    cell.Glyph =
        PrepareGlyphDrawing(font, glyph, style.GlyphSize, th - 1, originY, originX,
                            TScreenResolution{style.Dpi, style.Dpi}, w, cellHeight, instance ? &*instance : nullptr);
    // The buffer starts opaque white and the pen is opaque black, in ARGB.
    cell.Pixels.Reset(w, cellHeight, 0xFFFFFFFFu);
    cell.Pixels.Pen = 0xFF000000u;
    return cell;
}

void DrawCellGlyph(TCellDrawing& cell) {
    // Reads only cell.Glyph and writes only cell.Pixels and cell.Drawn, which is what lets
    // DrawNewCells run it on separate cells from several threads at once.
    cell.Drawn = DrawPreparedGlyph(cell.Glyph, cell.Pixels);
    cell.Glyph = TPreparedGlyph();  // its arrays are not needed any more
}

QImage RenderCell(const TFTfont& font, int glyph, const QString& name, int kind, bool mapped, const TCellStyle& style,
                  bool* failed) {
    TCellDrawing cell = PrepareCell(font, glyph, style);
    DrawCellGlyph(cell);
    // failed is optional; the cell still comes back, filled red, when the outline could not be
    // drawn.
    if (failed)
        *failed = !cell.Drawn;
    return FinishCell(cell, name, kind, mapped, style);
}

QImage FinishCell(const TCellDrawing& drawing, const QString& name, int kind, bool mapped, const TCellStyle& style) {
    const int w = style.SingleWidth;
    const int th = style.CaptionHeight();
    const int h = th / 2;
    const int cellHeight = style.SingleHeight + th;
    const TPixelBuffer& buffer = drawing.Pixels;
    const bool drawn = drawing.Drawn;

    // Format_RGB32 stores 32 bits per pixel like the buffer, so each row is copied word for word.
    QImage cell(w, cellHeight, QImage::Format_RGB32);
    for (int y = 0; y < cellHeight; ++y)
        std::copy_n(buffer.Row(y), w, reinterpret_cast<uint32_t*>(cell.scanLine(y)));

    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A failed outline turns the whole cell red before the caption and the lines are painted over
    // it.
    if (!drawn)
        p.fillRect(cell.rect(), Qt::red);

    p.fillRect(QRect(0, 0, w - 1, th), kSilver);

    const QFont captionFont = CaptionFontFor(name, style);
    QFontMetrics fm(captionFont);
    const TCellCaption caption = FitCaption(name, w, [&](const QString& t) { return fm.horizontalAdvance(t); });

    const QColor c = KindColor(kind);
    const QColor light = Mix(c, Qt::white);
    const QColor dark = Mix(c, Qt::black);
    // The raised box behind the marker, with dark bottom and right edges and white top and left
    // edges, is drawn only for glyphs that no character maps to.
    if (!mapped) {
        p.setPen(dark);
        p.drawLine(1, h + 4, 8, h + 4);
        p.drawLine(8, h + 4, 8, h - 2);
        p.setPen(Qt::white);
        p.drawLine(1, h + 4, 1, h - 3);
        p.drawLine(1, h - 3, 8, h - 3);
    }
    // The marker is a cluster of single pixels around (4, h): light at the upper left, the kind
    // colour in the middle, dark at the lower right.
    auto dot = [&](int x, int y, const QColor& col) { cell.setPixelColor(x, y, col); };
    dot(3, h, light);
    dot(4, h - 1, light);
    for (auto [x, y] : {std::pair{4, h}, {5, h}, {4, h + 1}, {5, h + 1}})
        dot(x, y, c);
    for (auto [x, y] : {std::pair{5, h - 1}, {6, h}, {6, h + 1}, {4, h + 2}, {5, h + 2}, {3, h + 1}})
        dot(x, y, dark);

    p.setFont(captionFont);
    p.setPen(style.UseColor ? c : QColor(Qt::black));
    // The text starts 9 pixels to the right of the FitCaption offset, clear of the marker box,
    // which ends at x 8.
    p.drawText(QRect(caption.X + 9, 0, w, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption.Text);

    p.setPen(Qt::black);
    // Black lines along the bottom row and the last column form the grid between neighbouring
    // cells.
    p.drawLine(0, cellHeight - 1, w - 1, cellHeight - 1);
    p.drawLine(w - 1, cellHeight - 1, w - 1, 0);
    p.end();
    return cell;
}

}  // namespace ovl
