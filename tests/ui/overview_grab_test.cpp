/*
 * Grabs the overview's viewport as an image and checks exact pixel colours: the caption marker of
 * each cell, the ink below the caption, the silver caption strip, the black grid lines and the
 * inverted look of selected cells. Mouse clicks, right clicks and key presses are then checked
 * through the selection and current glyph they leave behind. RenderedCells() counts cells actually
 * drawn, so a test can show that selecting or scrolling draws no more than it needs. Selection()
 * lists glyphs numbered from 1, so cell k appears as k + 1.
 */
#include "ui_fixture.h"

#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "font/templates.h"
#include "overview/cell_painter.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using OverviewGrab = UiFixture;

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
// Each channel becomes 255 minus itself; the marker green (0,128,0), for example, becomes
// (255,127,255).
QColor Inverted(const QColor& c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); }

// The rectangle is inclusive on every side, and only pure black counts as ink, so anti-aliased
// grey edges alone return false.
bool AnyInk(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == Qt::black)
                return true;
    return false;
}

// First column, at or right of `from`, where the caption strip is not plain silver.
int FirstTextColumn(const QImage& image, const QRect& cell, int th, int from) {
    // Returns an offset from the cell's left edge, or -1 if there is no text; the last two columns
    // are left out because the black grid line runs down the cell's right edge.
    for (int x = cell.left() + from; x < cell.right() - 1; ++x)
        for (int y = cell.top(); y < cell.top() + th; ++y)
            if (image.pixelColor(x, y) != QColor(192, 192, 192))
                return x - cell.left();
    return -1;
}

TEST_F(OverviewGrab, CellsCaptionsMarkersAndSelection) {
    TMDIChild* o = Form->Files().NewFont(TTemplateKind::Unicode);
    ASSERT_NE(o, nullptr);
    SubOf(o)->resize(500, 300);
    QCoreApplication::processEvents();
    // h is the middle row of the caption strip, where the marker is sampled; ch must be 52 pixels
    // of glyph area plus the caption.
    const int w = o->Style().SingleWidth;
    const int th = o->Style().CaptionHeight();
    const int h = th / 2;
    const int ch = o->Style().CellHeight();
    ASSERT_EQ(ch, 52 + th);

    // Converting to RGB32 lets pixelColor be compared exactly with opaque colours.
    QImage grid = o->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect cell0 = o->CellRect(0);
    const QRect cell1 = o->CellRect(1);
    const QRect cell2 = o->CellRect(2);
    ASSERT_TRUE(grid.rect().contains(cell2));
    // Cells sit edge to edge from x 0, so cell n starts at n * w in the first row.
    ASSERT_EQ(cell1.left(), w);

    // Glyph 0 is the template's square frame (simple, mapped): green marker,
    // ink below the caption; glyph 1 is empty: yellow marker, no ink.
    EXPECT_EQ(At(grid, 4, h), QColor(0, 128, 0));
    // Around the marker's centre column 4, x 3 is expected lighter and x 6 darker.
    EXPECT_EQ(At(grid, 3, h), QColor(127, 191, 127));
    EXPECT_EQ(At(grid, 6, h), QColor(0, 64, 0));
    EXPECT_EQ(At(grid, w + 4, h), QColor(255, 255, 0));
    // Two pixels in from the sides and one below the caption, ending above the bottom grid line,
    // so only glyph ink can be found.
    EXPECT_TRUE(AnyInk(grid, QRect(2, th + 1, w - 4, ch - th - 3)));
    EXPECT_FALSE(AnyInk(grid, QRect(w + 2, th + 1, w - 4, ch - th - 3)));
    // Silver caption strip, black grid lines at the right and bottom edges,
    // white beyond the last glyph.
    EXPECT_EQ(At(grid, 1, 1), QColor(192, 192, 192));
    EXPECT_EQ(At(grid, w - 1, th + 5), QColor(Qt::black));
    EXPECT_EQ(At(grid, 10, ch - 1), QColor(Qt::black));
    // The Unicode template holds four glyphs, so the fifth cell (x from 4 * w) is blank white.
    EXPECT_EQ(At(grid, 4 * w + 5, 5), QColor(Qt::white));

    // A click selects the glyph: its cell is shown inverted, the others not.
    QTest::mouseClick(o->viewport(), Qt::LeftButton, Qt::NoModifier, cell0.center());
    grid = o->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(At(grid, 4, h), Inverted(QColor(0, 128, 0)));
    // The whole selected cell is inverted, the caption strip included; the black grid line at its
    // right edge turns white.
    EXPECT_EQ(At(grid, 1, 1), Inverted(QColor(192, 192, 192)));
    EXPECT_EQ(At(grid, w - 1, th + 5), QColor(Qt::white));
    // The yellow marker of the unselected cell 1 is untouched.
    EXPECT_EQ(At(grid, w + 4, h), QColor(255, 255, 0));

    // Ctrl+click adds; a plain click elsewhere leaves only that one.
    QTest::mouseClick(o->viewport(), Qt::LeftButton, Qt::ControlModifier, cell1.center());
    // Cell 0 was selected by the plain click, so the selection now holds glyph numbers 1 and 2.
    EXPECT_EQ(o->Document()->Glyf->Selection(), (std::vector<int>{1, 2}));
    QTest::mouseClick(o->viewport(), Qt::LeftButton, Qt::ControlModifier, cell0.center());
    // Ctrl+click on an already selected cell removes it.
    EXPECT_EQ(o->Document()->Glyf->Selection(), (std::vector<int>{2}));
    // Right click on a selected glyph keeps the selection, on another selects only it.
    QTest::mouseClick(o->viewport(), Qt::LeftButton, Qt::ControlModifier, cell2.center());
    // A right press opens the popup menu, which is hidden at once so later events reach the
    // viewport.
    QTest::mousePress(o->viewport(), Qt::RightButton, Qt::NoModifier, cell1.center());
    o->PopupMenu()->hide();
    EXPECT_EQ(o->Document()->Glyf->Selection(), (std::vector<int>{2, 3}));
    QTest::mousePress(o->viewport(), Qt::RightButton, Qt::NoModifier, cell0.center());
    o->PopupMenu()->hide();
    EXPECT_EQ(o->Document()->Glyf->Selection(), (std::vector<int>{1}));
    // Clicking past the last glyph clears the selection and the hint.
    QTest::mouseClick(o->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(6 * w + 5, 10));
    EXPECT_TRUE(o->Document()->Glyf->Selection().empty());
    EXPECT_EQ(o->CurrentGlyph(), -1);
    EXPECT_TRUE(o->Hint().isEmpty());
}

TEST_F(OverviewGrab, CaptionsFromGlyphNames) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("captions.ttf")));
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    SubOf(o)->resize(700, 400);
    QCoreApplication::processEvents();
    const int th = o->Style().CaptionHeight();
    const QImage grid = o->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Glyph 4 is "exclam": too wide, shortened, starting right after the
    // marker; glyph 36 is "A", centred further right.
    const QRect exclam = o->CellRect(4);
    const QRect a = o->CellRect(36);
    // Searching starts at column 9, right of the marker, so the marker's own colours are not taken
    // for text.
    const int exclamStart = FirstTextColumn(grid, exclam, th, 9);
    EXPECT_GE(exclamStart, 9);
    EXPECT_LE(exclamStart, 10);
    EXPECT_GT(FirstTextColumn(grid, a, th, 9), 15);

    // A point 30 pixels down lies below the caption; looking up the glyph there also sets Hint(),
    // which the next line reads.
    o->GlyphAt(exclam.left() + 5, exclam.top() + 30);
    // Only the end of the hint is compared; the streamed hint appears in the failure message.
    EXPECT_TRUE(o->Hint().endsWith(QStringLiteral("glyph with dependancy: exclam"))) << o->Hint().toStdString();
    o->GlyphAt(a.left() + 5, a.top() + 30);
    EXPECT_EQ(o->Hint(), "Simple glyph with dependancy: A");
    // "A" is a component of the accented letters: red marker.
    EXPECT_EQ(grid.pixelColor(a.left() + 4, a.top() + th / 2), QColor(255, 0, 0));
}

// Selecting and deselecting everything only changes how cached cells are shown, so the count of
// drawn cells must not grow.
TEST_F(OverviewGrab, SelectionNeverRendersAgain) {
    TMDIChild* o = Form->Files().NewFont(TTemplateKind::Unicode);
    QCoreApplication::processEvents();
    o->viewport()->grab();
    const int rendered = o->RenderedCells();
    o->SetAllSelection(true);
    o->viewport()->grab();
    o->SetAllSelection(false);
    o->viewport()->grab();
    EXPECT_EQ(o->RenderedCells(), rendered);
}

// The two renderings differ only in the fifth argument; where the mapped one shows the silver
// strip below the marker centre, the unmapped one shows dark green, with white still at (1, h) and
// (5, h - 3).
TEST_F(OverviewGrab, UnmappedMarkerIsFramed) {
    TFTfont font;
    ASSERT_TRUE(LoadTemplateFont(TTemplateKind::Unicode, font));
    TCellStyle style;
    const int h = style.CaptionHeight() / 2;
    const QImage mapped = RenderCell(font, 1, QStringLiteral("a"), 1, true, style);
    const QImage unmapped = RenderCell(font, 1, QStringLiteral("a"), 1, false, style);
    EXPECT_EQ(mapped.pixelColor(8, h + 4), QColor(192, 192, 192));
    EXPECT_EQ(unmapped.pixelColor(8, h + 4), QColor(0, 64, 0));
    EXPECT_EQ(unmapped.pixelColor(8, h), QColor(0, 64, 0));
    EXPECT_EQ(unmapped.pixelColor(1, h), QColor(Qt::white));
    EXPECT_EQ(unmapped.pixelColor(5, h - 3), QColor(Qt::white));
}

TEST_F(OverviewGrab, EmptyFontDrawsNothingAndScrollsNowhere) {
    TMDIChild* o = Form->Files().NewFont(TTemplateKind::Unicode);
    // Glyph numbers start at 1, so deleting number 1 repeatedly empties the font.
    while (o->Document()->Glyf->Count() > 0)
        o->Document()->Glyf->DeleteGlyph(1);
    o->Redraw();
    // LastRow -1 marks a grid with no rows; with nothing to scroll, the scroll bar is disabled.
    EXPECT_EQ(o->Geometry().LastRow, -1);
    EXPECT_FALSE(o->verticalScrollBar()->isEnabled());
    const QImage grid = o->viewport()->grab().toImage();
    EXPECT_EQ(grid.pixelColor(5, 5), QColor(Qt::white));
    QTest::mouseClick(o->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(o->CurrentGlyph(), -1);
}

TEST_F(OverviewGrab, LargeFontPaintsOnlyVisibleCells) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("large.ttf")));
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    SubOf(o)->resize(500, 400);
    QCoreApplication::processEvents();
    const int before = o->RenderedCells();
    o->verticalScrollBar()->setValue(o->verticalScrollBar()->maximum());
    o->viewport()->grab();
    // VisibleRows + 1 allows for a partly shown row at the bottom; this bounds the cells drawn
    // after scrolling to the end.
    const int cellsShown = o->Geometry().Columns * (o->Geometry().VisibleRows + 1);
    EXPECT_LE(o->RenderedCells() - before, cellsShown);
    // At least one cell must be drawn, which shows that the scroll did reach new cells.
    EXPECT_GT(o->RenderedCells() - before, 0);
}

}  // namespace

namespace {

TEST_F(OverviewGrab, KeysMoveThisWindowsCurrentGlyph) {
    TMDIChild* o = Form->Files().NewFont(TTemplateKind::Unicode);
    // With 3 columns, the four glyphs fill row 0 with 0 to 2, and row 1 holds only glyph 3.
    SubOf(o)->resize(200, 300);  // three columns
    QCoreApplication::processEvents();
    ASSERT_EQ(o->Geometry().Columns, 3);
    struct {
        Qt::Key key;
        int current;
    } steps[] = {
        {Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 1},  // row 1 has only glyph 3
        {Qt::Key_Left, 0},  {Qt::Key_Left, 0},  {Qt::Key_End, 3},  {Qt::Key_Up, 0}, {Qt::Key_Home, 0},
    };
    for (const auto& s : steps) {
        QTest::keyClick(o, s.key);
        EXPECT_EQ(o->CurrentGlyph(), s.current) << s.key;
        // Each key also makes the new current glyph the only selected one, numbered current + 1.
        EXPECT_EQ(o->Document()->Glyf->Selection(), (std::vector<int>{s.current + 1}));
    }
}

}  // namespace
