// The glyph picture of the mapping and glyph-name dialogs: one glyph drawn
// by the document's rasteriser into a fixed-size image, about half the
// image wide, baseline a little below the middle.
#pragma once

#include <QImage>
#include <QWidget>

#include "render/scanline_fill.h"

namespace ovl {

class TFTfont;

// Where a glyph goes in a preview of width × height pixels: the point size
// (width × factor / 2.3, halves to even) and the origin handed to the
// rasteriser. A factor below 1 (the composite editor's smaller views) lifts
// the glyph by (1 − factor) × 400 pixels at `ratio` device pixels per pixel,
// so glyphs reaching far below the baseline stay in view.
struct TPreviewGeometry {
    int Size = 0;
    int OriginX = 0;
    int OriginY = 0;
};
TPreviewGeometry PreviewGeometry(int width, int height, double factor = 1.0, double ratio = 1.0);

// The glyph a key moves to from `current` among `count` glyphs, as the
// dialogs' scroll bars step (`largeChange` for Page Up/Down).
int StepGlyph(int current, int key, int count, int largeChange);

class TGlyphPreview : public QWidget {
    Q_OBJECT
public:
    TGlyphPreview(int width, int height, QWidget* parent = nullptr);

    // Draws glyph number `glyph` (glyph id + 1) of `font`; 0 or no font
    // leaves the picture blank.
    void SetGlyph(const TFTfont* font, int glyph);
    // The size factor of the picture (1 at first); the next SetGlyph uses it.
    void SetSizeFactor(double factor) { Factor = factor; }
    double SizeFactor() const { return Factor; }
    // The picture in device pixels (its device pixel ratio set).
    const QImage& Picture() const { return Image; }

signals:
    // A key the picture does not use itself (the dialogs move the glyph
    // with arrows, Page Up/Down, Home and End).
    void KeyPressed(int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TPixelBuffer Buffer;
    QImage Image;
    double Factor = 1.0;
};

}  // namespace ovl
