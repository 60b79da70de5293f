/*
 * Unit tests of the overview's pure layout: TOverviewGeometry::Compute turns glyph count, window
 * size and cell size into columns, rows and scroll bar values; GlyphAt and VisibleGlyphs map
 * points and a scroll position to glyph indices; FitCaption centres or shortens captions;
 * GlyphHint builds the status text. No window is created, and the caption tests use only font
 * metrics or a fixed-width measure.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QString>

#include "overview/cell_painter.h"
#include "overview/overview_layout.h"

using namespace ovl;

namespace {

// One row of the grid table: the inputs to Compute, then the expected results.
struct TGridCase {
    const char* name;
    int glyphs, width, height, singleWidth, cellHeight;
    int columns, visibleRows, lastRow, maximum, pageStep;
    bool enabled;
};

TEST(OverviewLayout, GridTable) {
    const TGridCase cases[] = {
        // 200 glyphs, 52-pixel cells, 420 pixels wide: 8 columns, 25 rows, 5 shown.
        {"five rows of twenty-five", 200, 420, 5 * 66 + 10, 52, 66, 8, 5, 24, 20, 4, true},
        {"everything fits", 20, 420, 400, 52, 66, 8, 6, 2, 0, 5, false},
        {"narrower than a cell", 10, 30, 700, 52, 66, 1, 10, 9, 0, 9, false},
        {"no glyphs at all", 0, 420, 400, 52, 66, 8, 6, -1, 0, 5, false},
        {"window lower than a cell", 100, 420, 40, 52, 66, 8, 0, 12, 12, 1, true},
        {"one visible row keeps a page of one", 50, 104, 70, 52, 66, 2, 1, 24, 24, 1, true},
    };
    for (const TGridCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TOverviewGeometry g =
            TOverviewGeometry::Compute(c.glyphs, c.width, c.height, c.singleWidth, c.cellHeight);
        EXPECT_EQ(g.Columns, c.columns);
        EXPECT_EQ(g.VisibleRows, c.visibleRows);
        EXPECT_EQ(g.LastRow, c.lastRow);
        EXPECT_EQ(g.ScrollMaximum, c.maximum);
        EXPECT_EQ(g.PageStep, c.pageStep);
        EXPECT_EQ(g.ScrollEnabled, c.enabled);
    }
}

// GlyphAt takes the point, the first shown row, the glyph count and the cell size; at row 20 with
// 8 columns, the top-left point gives 160, and column 7 of the fifth shown row gives 24 * 8 + 7 =
// 199.
TEST(OverviewLayout, GlyphUnderPoint) {
    const TOverviewGeometry g = TOverviewGeometry::Compute(200, 420, 330, 52, 66);
    struct {
        int x, y, position, expected;
    } cases[] = {
        {0, 0, 0, 0},       {53, 0, 0, 1},       {0, 66, 0, 8}, {0, 0, 20, 160}, {7 * 52 + 51, 4 * 66 + 65, 20, 199},
        {8 * 52, 0, 0, -1},                       // right of the last column
        {-1, 0, 0, -1},     {0, 5 * 66, 20, -1},  // below the last row
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.GlyphAt(c.x, c.y, c.position, 200, 52, 66), c.expected) << c.x << "," << c.y;

    // A partly filled last row: the empty cells select nothing.
    const TOverviewGeometry partial = TOverviewGeometry::Compute(10, 420, 330, 52, 66);
    // Row 1 holds only glyphs 8 and 9, so column 2 would be index 10, one past the end.
    EXPECT_EQ(partial.GlyphAt(2 * 52, 66, 0, 10, 52, 66), -1);
    EXPECT_EQ(partial.GlyphAt(52, 66, 0, 10, 52, 66), 9);
}

TEST(OverviewLayout, VisibleGlyphsStayInsideTheFont) {
    const TOverviewGeometry g = TOverviewGeometry::Compute(200, 420, 330, 52, 66);
    // The range is half-open and covers one row more than the 5 fully shown: 6 * 8 = 48; from row
    // 20 it would reach 208 but stops at the 200 glyphs.
    EXPECT_EQ(g.VisibleGlyphs(0, 200), std::make_pair(0, 48));
    EXPECT_EQ(g.VisibleGlyphs(20, 200), std::make_pair(160, 200));
    const TOverviewGeometry empty = TOverviewGeometry::Compute(0, 420, 330, 52, 66);
    EXPECT_EQ(empty.VisibleGlyphs(0, 0), std::make_pair(0, 0));
}

// Each expected X follows (cellWidth - 10 - text width) / 2 - 5; "A" gives (52 - 10 - 6) / 2 - 5 =
// 13, and shortened text starts at 0.
TEST(OverviewLayout, CaptionShortening) {
    // Every character 6 pixels wide.
    auto width = [](const QString& t) { return int(t.size()) * 6; };
    struct {
        const char* name;
        int cellWidth;
        const char* text;
        int x;
    } cases[] = {
        {"A", 52, "A", (52 - 10 - 6) / 2 - 5},
        {"space", 52, "space", (52 - 10 - 30) / 2 - 5},
        {"nonmarkingreturn", 52, "non...", 0},
        {"uni0041.alt", 52, "uni...", 0},
        {"x", 12, "...", 0},
        {"abcdef", 12, "...", 0},
    };
    for (const auto& c : cases) {
        const TCellCaption caption = FitCaption(QString::fromLatin1(c.name), c.cellWidth, width);
        EXPECT_EQ(caption.Text, QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(caption.X, c.x) << c.name;
    }
}

TEST(OverviewLayout, Hints) {
    // When the third argument is false, " <unused>" is appended after the name.
    EXPECT_EQ(GlyphHint(KindSimple, "A", false), "Simple glyph: A <unused>");
    EXPECT_EQ(GlyphHint(KindComposite, "Aacute", true), "Composite glyph: Aacute");
    EXPECT_EQ(GlyphHint(KindSimpleUsed, "A", true), "Simple glyph with dependancy: A");
    EXPECT_EQ(GlyphHint(KindEmpty, "space", true), "Empty glyph: space");
}

}  // namespace

namespace {

// A font without glyph names shows glyph numbers: those are never cut
// short, in the default cell and in a narrow one; names still are.
TEST(OverviewLayout, GlyphNumbersAreCaptionedWhole) {
    // Run in the default 52-pixel cell and in a narrower 40-pixel one.
    for (const int width : {52, 40}) {
        ovl::TCellStyle style;
        style.SingleWidth = width;
        for (const char* number : {"3526", "35264", "65535"}) {
            const QString name = QString::fromLatin1(number);
            // CaptionFontFor may choose a different font for a number, and the fit is measured
            // with that font's own metrics.
            const QFont font = ovl::CaptionFontFor(name, style);
            const QFontMetrics fm(font);
            EXPECT_EQ(ovl::FitCaption(name, width, [&](const QString& t) { return fm.horizontalAdvance(t); }).Text,
                      name)
                << number << " in " << width;
        }
        const QString name = QStringLiteral("uniE000.alternate");
        // A glyph name gets the style's caption font unchanged, so FitCaption may shorten it.
        EXPECT_EQ(ovl::CaptionFontFor(name, style), style.CaptionFont) << "a name keeps the font and is cut";
    }
}

}  // namespace
