// The overview grid's arithmetic, free of widgets so that tests can drive it:
// columns, rows, the scroll range and which glyph lies under a point.
#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace ovl {

struct TOverviewGeometry {
    int Columns = 1;
    int VisibleRows = 0;
    // Index of the last row that holds a glyph; -1 for a font without glyphs.
    int LastRow = -1;
    // Scroll bar: the position is the top row shown.
    int ScrollMaximum = 0;
    int PageStep = 1;
    bool ScrollEnabled = false;

    // All arithmetic is signed: a font without glyphs must give an empty
    // grid, not a huge row count from (count - 1) wrapping around.
    static TOverviewGeometry Compute(int glyphCount, int imageWidth, int imageHeight, int singleWidth, int cellHeight);

    // 0-based glyph index under (x, y) with the top row `position`; -1 when
    // the point lies right of the columns, above the grid or past the last glyph.
    int GlyphAt(int x, int y, int position, int glyphCount, int singleWidth, int cellHeight) const;
    // First and one-past-last glyph index of the rows shown from `position`
    // (a partly visible row below the last whole one included).
    std::pair<int, int> VisibleGlyphs(int position, int glyphCount) const;
};

// The caption of a cell: the name, shortened with "..." when it does not fit,
// and the x at which the text starts (before the marker's 9 pixels).
struct TCellCaption {
    QString Text;
    int X = 0;
};
TCellCaption FitCaption(const QString& name, int singleWidth, const std::function<int(const QString&)>& textWidth);

// Kind numbers as the overview shows them.
enum TOverviewKind { KindEmpty = 0, KindSimple = 1, KindSimpleUsed = 2, KindComposite = 3 };
// "Empty glyph:", "Simple glyph:", ...
QString KindText(int kind);
// The hint of a cell: kind text, name and " <unused>" for an unmapped glyph.
QString GlyphHint(int kind, const QString& name, bool mapped);

}  // namespace ovl
