// One overview cell as an image: the glyph filled by the program's own
// rasteriser, the silver caption strip with the name, the kind marker and the
// grid lines at the right and bottom edges. Widget-free so that tests can
// check the pixels of a cell directly.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include "render/glyph_drawing.h"

namespace ovl {

class TFTfont;

struct TCellStyle {
    int SingleWidth = 52;
    int SingleHeight = 52;
    int GlyphSize = 26;  // points
    bool UseColor = true;
    double Dpi = 96.0;
    QFont CaptionFont;

    // Height of the caption strip: the text height of a sample string + 1.
    int CaptionHeight() const;
    int CellHeight() const { return SingleHeight + CaptionHeight(); }
};

// The marker colour of a kind (0 empty .. 3 composite).
QColor KindColor(int kind);

// The caption's font for `name`: the style's, but a glyph number (the name
// of a glyph in a font without glyph names) is never cut short, so it gets
// smaller pixel sizes, down to 6, until it fits the cell.
QFont CaptionFontFor(const QString& name, const TCellStyle& style);

// Renders glyph `glyph` (number from 1). `failed` tells whether the outline
// could not be filled (the cell is then red).
QImage RenderCell(const TFTfont& font, int glyph, const QString& name, int kind, bool mapped, const TCellStyle& style,
                  bool* failed = nullptr);

// RenderCell in three steps, so that a screen of new cells can have its
// glyphs drawn on several threads: PrepareCell reads the font (on the UI
// thread, which owns it), DrawCellGlyph draws the glyph into the cell's
// pixels and reads nothing but what was prepared (any thread, one cell
// each), FinishCell adds the caption and the lines (UI thread).
struct TCellDrawing {
    TPreparedGlyph Glyph;
    TPixelBuffer Pixels;
    bool Drawn = false;
};
TCellDrawing PrepareCell(const TFTfont& font, int glyph, const TCellStyle& style);
void DrawCellGlyph(TCellDrawing& cell);
QImage FinishCell(const TCellDrawing& cell, const QString& name, int kind, bool mapped, const TCellStyle& style);

}  // namespace ovl
