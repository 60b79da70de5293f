// The Samples strip: its geometry rules, drawing, hovering, the drag's data
// and, under a real X server, pictures of it docked at the left and top.
#include "ui_fixture.h"

#include <QApplication>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "app/samples_strip.h"
#include "edit/contour_block.h"
#include "font/glyf.h"
#include "overview/overview_layout.h"
#include "real_x.h"
#include "samples_hover.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

TEST(SamplesGeometry, RulesOfTheStrip) {
    const TSamplesGeometry g{};  // W 64, H 56
    EXPECT_EQ(g.W, 64);
    EXPECT_EQ(g.H, 56);
    struct Case {
        const char* what;
        QSize got;
        QSize want;
    };
    const Case cases[] = {
        // First start: docked at the left with an image 57 wide: one column.
        {"57 wide at the left", g.Fit({57, 300}, TSamplesDock::Left), {64, 300}},
        // "&3 columns": strip 256, image 240, snapped to three columns.
        {"3 columns", g.Fit({g.ColumnsWidth(3) - TSamplesGeometry::kPanelWidth, 300}, TSamplesDock::Left), {192, 300}},
        // "&3 rows": 168 high, three rows, nothing to snap.
        {"3 rows floating", g.Fit({192, g.RowsHeight(3)}, TSamplesDock::Floating), {192, 168}},
        {"3 rows on top", g.Fit({700, g.RowsHeight(3)}, TSamplesDock::Top), {700, 168}},
        // Docking: top one row, left one column.
        {"docked top", g.Docked({300, 400}, TSamplesDock::Top), {300, 56}},
        {"docked left", g.Docked({300, 400}, TSamplesDock::Left), {64, 400}},
        {"floating snaps both", g.Fit({130, 120}, TSamplesDock::Floating), {128, 112}},
        {"floating too small grows", g.Fit({10, 10}, TSamplesDock::Floating), {64, 56}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(g.RowsHeight(3), 168);
    EXPECT_EQ(g.ColumnsWidth(3), 256);

    // 25 glyphs in 2 columns and 5 visible rows.
    const TOverviewGeometry scroll = TOverviewGeometry::Compute(25, 128, 5 * 56, 64, 56);
    EXPECT_EQ(scroll.LastRow, 12);
    EXPECT_EQ(scroll.PageStep, 4);
    EXPECT_EQ(scroll.ScrollMaximum, 8);
    EXPECT_TRUE(scroll.ScrollEnabled);
    const TOverviewGeometry fits = TOverviewGeometry::Compute(10, 128, 5 * 56, 64, 56);
    EXPECT_FALSE(fits.ScrollEnabled);
    EXPECT_EQ(fits.ScrollMaximum, 0);

    // Hovering: right of the columns and past the last glyph give -1.
    const QSize image(150, 280);  // two columns, 22 pixels to spare
    EXPECT_EQ(g.HoveredSample(10, 10, image, 0, 25), 0);
    EXPECT_EQ(g.HoveredSample(70, 60, image, 0, 25), 3);
    EXPECT_EQ(g.HoveredSample(70, 60, image, 2, 25), 7);
    EXPECT_EQ(g.HoveredSample(140, 10, image, 0, 25), -1);
    EXPECT_EQ(g.HoveredSample(70, 6 * 56 + 1, image, 6, 25), -1);
    EXPECT_EQ(g.HoveredSample(-1, 10, image, 0, 25), -1);
    // A strip narrower than a cell has one column.
    EXPECT_EQ(g.Columns(10), 1);
    EXPECT_EQ(g.Columns(0), 1);
}

// A frame of its own with the strip docked at the left, a builder that
// names the glyph it was asked for.
class SamplesStrip : public UiFixture {
protected:
    void MakeStrip() {
        Frame = std::make_unique<QMainWindow>();
        Frame->setCentralWidget(new QWidget);
        Dock = new QDockWidget(QStringLiteral("Samples"), Frame.get());
        Frame->addDockWidget(Qt::LeftDockWidgetArea, Dock);
        Strip = new TSamplesStrip(*Frame, *Dock, [this](const TFTfont&, int glyph) {
            ++Built;
            return QByteArray("block of glyph ") + QByteArray::number(glyph);
        });
        Dock->setWidget(Strip);
        Frame->resize(600, 500);
        Frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame.get()));
    }
    void TearDown() override {
        Frame.reset();
        UiFixture::TearDown();
    }
    void Move(QPoint at) { MovePointer(Strip->SamplesImagePresentation, at); }
    std::unique_ptr<QMainWindow> Frame;
    QDockWidget* Dock = nullptr;
    TSamplesStrip* Strip = nullptr;
    int Built = 0;
};

TEST_F(SamplesStrip, BuiltInFontDrawsNavyGlyphsOnButtonFaceCells) {
    MakeStrip();
    ASSERT_TRUE(Strip->SamplesLoaded());
    EXPECT_EQ(Strip->SamplesFont()->NumGlyphs(), 10);
    EXPECT_EQ(Strip->DockSide(), TSamplesDock::Left);
    // The image is one whole column wide, once laid out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Strip->SamplesImagePresentation->width() % Strip->Geometry().W == 0; }));
    EXPECT_EQ(Strip->SamplesImagePresentation->width() % Strip->Geometry().W, 0)
        << Strip->SamplesImagePresentation->width();

    QImage bitmap(64, 4 * 56, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    EXPECT_TRUE(Strip->DrawSamples(bitmap, 28));
    const QRgb face = Strip->palette().button().color().rgb();
    int navy = 0, faced = 0;
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 63; ++x) {
            navy += bitmap.pixel(x, y + 56) == qRgb(0, 0, 128);
            faced += bitmap.pixel(x, y + 56) == face;
        }
    EXPECT_GT(navy, 20);
    EXPECT_GT(faced, 1000);
    EXPECT_EQ(bitmap.pixel(63, 10), qRgb(0, 0, 0));
    EXPECT_EQ(bitmap.pixel(10, 55), qRgb(0, 0, 0));
    // A strip narrower than a cell still draws one column.
    QImage narrow(20, 120, QImage::Format_RGB32);
    narrow.fill(Qt::white);
    EXPECT_TRUE(Strip->DrawSamples(narrow, 28));
    EXPECT_EQ(narrow.pixel(5, 55), qRgb(0, 0, 0));

    // The menu's sides follow the dock.
    Strip->PMSamplesWindowPopup();
    EXPECT_TRUE(Strip->PMSamplesColumns->isEnabled());
    EXPECT_FALSE(Strip->PMSamplesRows->isEnabled());
    Frame->addDockWidget(Qt::TopDockWidgetArea, Dock);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Strip->DockSide() == TSamplesDock::Top; }));
    EXPECT_EQ(Strip->DockSide(), TSamplesDock::Top);
    Strip->PMSamplesWindowPopup();
    EXPECT_FALSE(Strip->PMSamplesColumns->isEnabled());
    EXPECT_TRUE(Strip->PMSamplesRows->isEnabled());
    EXPECT_EQ(Strip->PMSamplesRows->actions().size(), 6);
    QStringList captions;
    for (QAction* a : Strip->PMSamplesColumns->actions())
        captions << a->text();
    EXPECT_EQ(captions,
              (QStringList{"&1 column", "&2 columns", "&3 columns", "&4 columns", "&6 columns", "&12 columns"}));
}

TEST_F(SamplesStrip, DragCarriesTheBuiltBlockOfASimpleGlyphOnly) {
    MakeStrip();
    const TFTfont& font = *Strip->SamplesFont();
    int simple = -1, empty = -1;
    for (int g = 1; g <= font.NumGlyphs(); ++g) {
        const bool hasContours = font.Glyf->Kind(g) == GlyphSimple && font.Glyf->Counts(g).contours > 0;
        if (hasContours && simple < 0)
            simple = g;
        if (!hasContours && empty < 0)
            empty = g;
    }
    ASSERT_GT(simple, 0);
    const int W = Strip->Geometry().W, H = Strip->Geometry().H;
    auto hover = [&](int glyph) {
        // One column: glyph g lies in row g - 1.
        Move(QPoint(W / 2, (glyph - 1) * H + H / 2));
        return Strip->HoveredSample();
    };
    Strip->SamplesImagePresentation->resize(W, 10 * H);
    ASSERT_EQ(hover(simple), simple - 1);
    std::unique_ptr<QMimeData> mime(Strip->SampleMimeData());
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->data(QString::fromLatin1(kGlyphContoursFormat)),
              QByteArray("block of glyph ") + QByteArray::number(simple));
    EXPECT_EQ(Strip->SampleDragBlock(), mime->data(QString::fromLatin1(kGlyphContoursFormat)));
    if (empty > 0) {
        ASSERT_EQ(hover(empty), empty - 1);
        EXPECT_EQ(Strip->SampleMimeData(), nullptr);
        EXPECT_TRUE(Strip->SampleDragBlock().isEmpty());
        EXPECT_FALSE(Strip->StartSampleDrag());
    }
    // Right of the column: nothing hovered, nothing dragged.
    Move(QPoint(W + 2, 5));
    if (Strip->SamplesImagePresentation->width() >= W + 2) {
        EXPECT_EQ(Strip->HoveredSample(), -1);
    }
}

TEST_F(SamplesStrip, BadSamplesFileGivesItsMessageAndTheBuiltInFont) {
    const QString bad = Dir.filePath(QStringLiteral("Samples.smp"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a font at all, but long enough to look at its header");
    }
    Settings().SamplesFilename = bad;
    Boxes.Clear();
    MakeStrip();
    EXPECT_FALSE(Boxes.Texts().isEmpty());
    EXPECT_TRUE(Strip->SamplesLoaded());
    EXPECT_EQ(Strip->SamplesFont()->NumGlyphs(), 10);
    // Refresh loads again, with the message again.
    const int before = int(Boxes.Texts().size());
    Form->SamplesStrip()->ReloadSamplesFont();
    EXPECT_GT(int(Boxes.Texts().size()), before);
}

// The frame's strip carries the editor's contour block: the heart (glyph 9
// of the built-in samples, 1000 units per em) read for a 2048-unit font
// comes back scaled by 2.048 (to the half unit, as the reader may round).
TEST_F(SamplesStrip, FramesDragBlockIsTheContourBlockOfTheGlyph) {
    TSamplesStrip* strip = Form->SamplesStrip();
    ASSERT_NE(strip, nullptr);
    const TFTfont& font = *strip->SamplesFont();
    const int heart = 9;
    ASSERT_EQ(font.Glyf->Kind(heart), GlyphSimple);
    HoverSample(*strip, heart);
    ASSERT_EQ(strip->HoveredSample(), heart - 1);
    std::unique_ptr<QMimeData> mime(strip->SampleMimeData());
    ASSERT_TRUE(mime);
    const QByteArray block = mime->data(QString::fromLatin1(kGlyphContoursFormat));
    const auto parsed =
        ParseContourBlock(ByteSpan(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size())), 2048);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->UnitsPerEm, 1000u);
    TGlyphSimpleData scratch;
    const TGlyphSimpleData* outline = font.Glyf->Outline(heart, scratch);
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(parsed->ContourCount(), outline->endPoints.size());
    ASSERT_EQ(parsed->Points.size(), outline->points.size());
    for (size_t i = 0; i < outline->points.size(); ++i) {
        EXPECT_NEAR(parsed->Points[i].x, outline->points[i].x * 2.048, 0.5);
        EXPECT_NEAR(parsed->Points[i].y, outline->points[i].y * 2.048, 0.5);
    }
}

// --- pictures under a real X server -------------------------------------------------------

using RealX = UiFixture;

TEST_F(RealX, SamplesStripLeftAndTop) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TSamplesStrip* strip = Form->SamplesStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return strip->DockSide() == TSamplesDock::Left &&
               strip->SamplesImagePresentation->width() == strip->Geometry().W;
    }));
    EXPECT_EQ(strip->DockSide(), TSamplesDock::Left);
    EXPECT_EQ(strip->SamplesImagePresentation->width(), strip->Geometry().W);
    EXPECT_TRUE(SaveScreenshot(SettledScreen(Form.get()), QStringLiteral("samples-left")));

    Form->addDockWidget(Qt::TopDockWidgetArea, Form->ToolbarWindowSamples());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return strip->DockSide() == TSamplesDock::Top &&
               strip->SamplesImagePresentation->height() == strip->Geometry().H;
    }));
    EXPECT_EQ(strip->DockSide(), TSamplesDock::Top);
    EXPECT_EQ(strip->SamplesImagePresentation->height(), strip->Geometry().H);
    EXPECT_TRUE(SaveScreenshot(SettledScreen(Form.get()), QStringLiteral("samples-top")));
}

}  // namespace
