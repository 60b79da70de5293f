/*
 * Turns a glyph count and the viewport and cell sizes into the grid's columns, visible rows and
 * scroll range, maps points and scroll positions back to glyph indexes, and builds a cell's
 * caption and hint texts; each function depends only on its arguments.
 */
#include "overview/overview_layout.h"

#include <algorithm>

namespace ovl {

// Example: 100 glyphs, a 500 by 300 image and 50 by 60 cells give 10 columns, 5 visible rows and
// LastRow 9; surplus is 9 - 5 + 1 = 5, so position 5 shows rows 5 to 9, and the page step becomes
// 4.
TOverviewGeometry TOverviewGeometry::Compute(int glyphCount, int imageWidth, int imageHeight, int singleWidth,
                                             int cellHeight) {
    TOverviewGeometry g;
    g.Columns = singleWidth > 0 ? std::max(1, imageWidth / singleWidth) : 1;
    g.VisibleRows = cellHeight > 0 ? std::max(0, imageHeight / cellHeight) : 0;
    g.LastRow = glyphCount > 0 ? (glyphCount - 1) / g.Columns : -1;
    int surplus = 0;
    if (g.VisibleRows > 0) {
        g.PageStep = g.VisibleRows;
        surplus = g.LastRow - g.PageStep + 1;
        // A page moves one row less than fits, so the user keeps one row in view.
        if (g.PageStep > 1)
            --g.PageStep;
    } else {
        // Not even one whole row fits: every row must still be reachable at the top.
        surplus = g.LastRow;
    }
    if (surplus <= 0) {
        g.ScrollMaximum = 0;
        g.ScrollEnabled = false;
    } else {
        g.ScrollMaximum = surplus;
        g.ScrollEnabled = true;
    }
    return g;
}

int TOverviewGeometry::GlyphAt(int x, int y, int position, int glyphCount, int singleWidth, int cellHeight) const {
    if (x < 0 || y < 0 || singleWidth <= 0 || cellHeight <= 0 || x >= Columns * singleWidth)
        return -1;
    // With 10 columns, 50 by 60 cells and top row 2, the point (120, 70) lies in row 1 + 2 = 3,
    // column 2, giving index 32.
    const long long i = (static_cast<long long>(y / cellHeight) + position) * Columns + x / singleWidth;
    return i < glyphCount ? static_cast<int>(i) : -1;
}

std::pair<int, int> TOverviewGeometry::VisibleGlyphs(int position, int glyphCount) const {
    const long long first = static_cast<long long>(position) * Columns;
    // Adding 1 takes in the partly shown row: top row 2, 5 visible rows and 10 columns give [20,
    // 80) before clamping.
    const long long last = static_cast<long long>(position + VisibleRows + 1) * Columns;
    return {static_cast<int>(std::clamp<long long>(first, 0, glyphCount)),
            static_cast<int>(std::clamp<long long>(last, 0, glyphCount))};
}

TCellCaption FitCaption(const QString& name, int singleWidth, const std::function<int(const QString&)>& textWidth) {
    TCellCaption c{name, (singleWidth - 10 - textWidth(name)) / 2 - 5};
    if (c.X >= 0)
        return c;
    // Characters come off the end behind "..." until X passes -5 or only "..." is left; a
    // shortened caption always starts at X 0.
    for (int k = int(name.size()) - 1; k >= 0; --k) {
        c.Text = name.left(k) + QStringLiteral("...");
        c.X = (singleWidth - 10 - textWidth(c.Text)) / 2 - 5;
        if (c.X > -5 || k == 0)
            break;
    }
    c.X = 0;
    return c;
}

QString KindText(int kind) {
    switch (kind) {
    case KindEmpty: return QStringLiteral("Empty glyph:");
    case KindSimple: return QStringLiteral("Simple glyph:");
    case KindSimpleUsed: return QStringLiteral("Simple glyph with dependancy:");
    case KindComposite: return QStringLiteral("Composite glyph:");
    // An unknown kind gives an empty text, so GlyphHint then begins with a space.
    default: return QString();
    }
}

QString GlyphHint(int kind, const QString& name, bool mapped) {
    QString hint = KindText(kind) + QLatin1Char(' ') + name;
    if (!mapped)
        hint += QStringLiteral(" <unused>");
    return hint;
}

}  // namespace ovl
