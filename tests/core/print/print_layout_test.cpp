// The sheet layout and its texts, with the examples the dialog must show,
// and the two ways back from a count of cells to a point size.
#include <gtest/gtest.h>

#include <string>

#include "print/print_layout.h"

using namespace ovl;

namespace {

// A4 at 300 pixels per inch without margins.
const TPrintPage kA4{300, 2480, 3508};

// Expected texts for one point size and glyph count, left empty where the layout gives no such
// line.
struct TMessageCase {
    double pt;
    int count;
    const char* message;
    const char* total;
    const char* line2;
    const char* line3;
};

TEST(PrintLayout, QuantitiesOfOnePage) {
    // At 120 pt, Cell is about 357.14 pixels and S is 714. Three cells of 714 fit into 2480
    // across, and four rows of 714 + 80 take 3176 of 3508. That gives 12 cells per page and
    // ceil(326 / 12) = 28 pages.
    const TPrintLayout l = ComputePrintLayout(kA4, 120, 326);
    EXPECT_EQ(l.CaptionPt, 16);  // round(24) + 1, at most 16
    EXPECT_NEAR(l.Cell, 300 * 120 / 72.0 / 1.4, 1e-9);
    EXPECT_EQ(l.S, 714);
    EXPECT_EQ(l.TextH, 80);
    EXPECT_EQ(l.HeaderH, 120);
    EXPECT_EQ(l.Across, 3);
    EXPECT_EQ(l.Down, 4);
    EXPECT_EQ(l.PerPage, 12);
    EXPECT_EQ(l.Pages, 28);
    // Small sizes: the caption size follows the point size, halves to even.
    EXPECT_EQ(ComputePrintLayout(kA4, 22.5, 1).CaptionPt, 5);  // round(4.5) = 4
    EXPECT_EQ(ComputePrintLayout(kA4, 27.5, 1).CaptionPt, 7);  // round(5.5) = 6
}

TEST(PrintLayout, MessagesAndPlurals) {
    // With 326 glyphs, 27 full pages hold 324 and the last page holds the remaining 2. At 400 pt
    // only one cell fits, and at 2048 pt not even one.
    const TMessageCase cases[] = {
        {120, 326, "12 glyphs fit on one page.", "28 pages.", "27 pages with each 12 glyphs.", "1 page with 2 glyphs."},
        {120, 24, "12 glyphs fit on one page.", "2 pages.", "2 pages with each 12 glyphs.", ""},
        {120, 10, "12 glyphs fit on one page.", "1 page with 10 glyphs.", "", ""},
        {120, 13, "12 glyphs fit on one page.", "2 pages.", "1 page with each 12 glyphs.", "1 page with 1 glyph."},
        {120, 1, "12 glyphs fit on one page.", "1 page with 1 glyph.", "", ""},
        {400, 3, "1 glyph fit on one page.", "3 pages.", "3 pages with each 1 glyph.", ""},
        {400, 1, "1 glyph fit on one page.", "1 page with 1 glyph.", "", ""},
        {2048, 5, "Printing not allowed.", "Glyph exceeds page.", "", ""},
    };
    for (const TMessageCase& c : cases) {
        const TLayoutMessages m = LayoutMessages(ComputePrintLayout(kA4, c.pt, c.count));
        SCOPED_TRACE(std::to_string(c.pt) + " pt, " + std::to_string(c.count) + " glyphs");
        EXPECT_EQ(m.Message, c.message);
        EXPECT_EQ(m.Total, c.total);
        EXPECT_EQ(m.Line2, c.line2);
        EXPECT_EQ(m.Line3, c.line3);
    }
    EXPECT_STREQ(Plural(0), "");
    EXPECT_STREQ(Plural(1), "");
    EXPECT_STREQ(Plural(2), "s");
}

TEST(PrintLayout, PageWithoutResolutionOrAreaIsRefused) {
    // Zero or negative resolution, zero width or height, and a page only 100 pixels tall must all
    // fail to fit at 24 pt.
    for (const TPrintPage& page : {TPrintPage{0, 2480, 3508}, TPrintPage{300, 0, 3508}, TPrintPage{300, 2480, 0},
                                   TPrintPage{-300, 2480, 3508}, TPrintPage{300, 2480, 100}}) {
        const TPrintLayout l = ComputePrintLayout(page, 24, 10);
        EXPECT_FALSE(l.Fits());
        EXPECT_EQ(LayoutMessages(l).Message, "Printing not allowed.");
    }
    // Both inverse functions give 0 for a page that cannot be laid out.
    EXPECT_EQ(RowsToPointSize(TPrintPage{0, 2480, 3508}, 3), 0);
    EXPECT_EQ(ColumnsToPointSize(TPrintPage{300, 0, 0}, 3), 0);
}

TEST(PrintLayout, RowsAndColumnsGiveBackThePointSize) {
    const int maxAcross = ComputePrintLayout(kA4, 18, 1).Across;
    const int maxDown = ComputePrintLayout(kA4, 18, 1).Down;
    EXPECT_EQ(maxAcross, 23);
    EXPECT_EQ(maxDown, 25);
    // Each count from 1 to the most that fit at 18 pt must come back from its point size exactly,
    // so the inverse lands inside the right step of the layout.
    for (int rows = 1; rows <= maxAcross; ++rows) {
        const double pt = RowsToPointSize(kA4, rows);
        EXPECT_EQ(ComputePrintLayout(kA4, pt, 1).Across, rows) << rows << " rows: " << pt << " pt";
    }
    for (int columns = 1; columns <= maxDown; ++columns) {
        const double pt = ColumnsToPointSize(kA4, columns);
        EXPECT_GE(pt, kMinPrintPointSize);
        EXPECT_EQ(ComputePrintLayout(kA4, pt, 1).Down, columns) << columns << " columns: " << pt << " pt";
    }
    // More lines than fit at the smallest size: the smallest size.
    EXPECT_EQ(ColumnsToPointSize(kA4, maxDown + 5), kMinPrintPointSize);
    // RowsToPointSize is not held at the minimum: beyond maxAcross it returns a size below
    // kMinPrintPointSize, while ColumnsToPointSize returns the minimum itself.
    EXPECT_LT(RowsToPointSize(kA4, maxAcross + 5), kMinPrintPointSize);
}

TEST(PrintLayout, CellsAndPagesAndTexts) {
    const TPrintLayout l = ComputePrintLayout(kA4, 120, 30);
    // Cells are numbered from 1 and run three across. Cell 4 starts the second row, one S + TextH
    // = 794 pixels lower, and cell 13 is the first cell on page 2.
    const TCellPlace first = CellPlace(l, 1), fourth = CellPlace(l, 4), thirteenth = CellPlace(l, 13);
    EXPECT_EQ(first.X, 1);
    EXPECT_EQ(first.RowY, 0);
    EXPECT_EQ(fourth.X, 1);
    EXPECT_EQ(fourth.RowY, 714 + 80);
    EXPECT_EQ(CellPlace(l, 3).X, 2 * 714 + 1);
    EXPECT_EQ(thirteenth.Page, 2);
    // RowY of cell 13 counts on from page 1's four rows instead of starting again at 0.
    EXPECT_EQ(thirteenth.RowY, 4 * (714 + 80));
    // The 23.5 pt size is shown rounded, as 24.
    EXPECT_EQ(PrintHeader("/tmp/a.ttf", 30, 23.5, 2, 3), "/tmp/a.ttf,  30 glyphs,   pointsize:24,  page 2/3");
    EXPECT_EQ(PrintJobTitle("1.2.0", "a.ttf", true), "OVL v1.2.0 - a.ttf (S)");
    EXPECT_EQ(PrintJobTitle("1.2.0", "a.ttf", false), "OVL v1.2.0 - a.ttf (A)");
}

TEST(PrintLayout, CaptionsShortenUntilFivePixelsRemain) {
    // Ten pixels per byte, so pad is half the unused width: (100 - 10) / 2 = 45 for "A".
    const auto width = [](const std::string& s) { return int(s.size()) * 10; };
    int pad = 0;
    EXPECT_EQ(FitCaption("A", 100, width, &pad), "A");
    EXPECT_EQ(pad, 45);
    EXPECT_EQ(FitCaption("uni0041.alt", 100, width, &pad), "uni0041.a");  // 9 chars: pad 5
    EXPECT_EQ(pad, 5);
    // Nothing fits: the loop ends at the empty name.
    EXPECT_EQ(FitCaption("A", 8, width, &pad), "");
    EXPECT_EQ(FitCaption("", 8, width), "");
    // A character is never cut in half.
    EXPECT_EQ(FitCaption("a\xC3\xA9z", 30, [](const std::string& s) { return int(s.size()) * 10; }), "a");
}

}  // namespace
