// The Variations tool window over Open Sans VF: it shows for a variable font
// (a slider per axis, the named instances), and the instance it sets is the
// one the overview, the glyph editor (a grey outline behind the default
// master) and the test view draw.
#include "ui_fixture.h"
// after the frame's headers
#include "editor_fixture.h"

#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QSlider>

#include "app/variations_dock.h"
#include "font/variations/instance.h"
#include "fonttest/font_test.h"
#include "overview/cell_painter.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

constexpr QRgb kInstanceGrey = qRgb(0x8C, 0x8C, 0x8C);

class Variations : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        const QString path = Dir.filePath(QStringLiteral("OpenSans-VF.ttf"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OVALIN_TESTS_UI_DIR "/../data/variable/OpenSans-VF.ttf"), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Form->Files().OpenFontFile(path);
        O = Form->CurrentOverview();
        ASSERT_NE(O, nullptr);
        Form->UpdateMenuItems();
    }
    int GreyPixels(TGlyphEditForm* e) const {
        const QImage image = e->AreaImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == kInstanceGrey;
        return n;
    }
    TMDIChild* O = nullptr;
};

TEST_F(Variations, TheWindowSetsTheInstanceEveryWindowDraws) {
    QDockWidget* dock = Form->ToolWindowVariations();
    TVariationsPanel* panel = Form->VariationsPanel();
    ASSERT_TRUE(dock && panel);
    EXPECT_TRUE(dock->isVisible());
    const QList<QSlider*> sliders = panel->findChildren<QSlider*>();
    EXPECT_EQ(sliders.size(), 2);
    auto* list = panel->findChild<QListWidget*>(QStringLiteral("VariationsInstances"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 11);  // the default and ten named instances
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Default"));
    EXPECT_EQ(list->currentRow(), 0);
    TFTfont& font = *O->Document();
    EXPECT_TRUE(font.DrawLocation.empty());

    const int glyph = GlyphNamed(O, QStringLiteral("o"));
    TGlyphEditForm* e = OpenFittedEditor(*Form, O, glyph);
    ASSERT_NE(e, nullptr);
    Form->UpdateMenuItems();
    EXPECT_EQ(GreyPixels(e), 0);  // the default master alone

    // The last named instance (ExtraBold Condensed: wght 800, wdth 75).
    list->setCurrentRow(10);
    const TDesignSpace& space = panel->Model().Space();
    EXPECT_EQ(font.DrawLocation, space.Normalize(space.Instances.back().coordinates));
    EXPECT_EQ(sliders[0]->value(), 8000);
    EXPECT_GT(GreyPixels(e), 200);
    SaveScreenshot(e->window() == e ? static_cast<QWidget*>(e) : e->parentWidget(), QStringLiteral("editor-instance"));
    SaveScreenshot(dock, QStringLiteral("variations"));

    // The overview's cell and the test view's font are the instance's.
    TCellStyle style;
    style.SingleWidth = style.SingleHeight = 120;
    style.GlyphSize = 72;
    auto ink = [&](const QImage& cell) {
        int n = 0;
        for (int y = 0; y < cell.height(); ++y)
            for (int x = 0; x < cell.width(); ++x)
                n += qGray(cell.pixel(x, y)) < 64;
        return n;
    };
    const int bold = ink(RenderCell(font, glyph, QStringLiteral("o"), 0, true, style, nullptr));
    QString error;
    const QByteArray image = TestFontImage(font, QStringLiteral("Test"), error);
    ASSERT_FALSE(image.isEmpty()) << error.toStdString();
    TFTfont tested;
    ASSERT_TRUE(tested.LoadFromMemory(ByteSpan(reinterpret_cast<const uint8_t*>(image.data()), size_t(image.size()))));
    EXPECT_EQ(tested.FindRaw("fvar"), nullptr);
    EXPECT_EQ(tested.FindRaw("gvar"), nullptr);
    TGlyphSimpleData scratch, varied;
    const TGlyphInstancer instance(font, font.DrawLocation);
    ASSERT_TRUE(instance.Simple(glyph, *font.Glyf->Outline(glyph, scratch), varied));
    TGlyphSimpleData testedScratch;
    const TGlyphSimpleData* t = tested.Glyf->Outline(glyph, testedScratch);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->points.size(), varied.points.size());
    for (size_t p = 0; p < varied.points.size(); ++p)
        EXPECT_NEAR(t->points[p].x, varied.points[p].x, 0.5);

    // Back to the default: the default master everywhere.
    list->setCurrentRow(0);
    EXPECT_TRUE(font.DrawLocation.empty());
    EXPECT_EQ(GreyPixels(e), 0);
    EXPECT_LT(ink(RenderCell(font, glyph, QStringLiteral("o"), 0, true, style, nullptr)), bold);
    // A slider moved by hand is a location of its own.
    sliders[0]->setValue(6500);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_FALSE(font.DrawLocation.empty());
}

}  // namespace
