// Pictures of the General menu's table dialogs, each opened through its
// command in the real main window with DejaVu Sans open, on a real X
// display (the ui_xvfb_windows test); the headless run skips them. The
// images go to build/screenshots/ for looking at.
#include "ui_fixture.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "dialogs/gasp_dialog.h"
#include "dialogs/kerning_dialog.h"
#include "dialogs/metrics_dialog.h"
#include "editor/glyph_properties.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

class RealXDialogs : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        OVL_NEED_X_DISPLAY();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("DejaVuSans.ttf")));
        ASSERT_NE(Form->CurrentOverview(), nullptr);
    }

    // Shows the dialog, lets it paint, keeps its picture as `name`; then
    // `more` may open nested dialogs before it is cancelled.
    static int ShowAndGrab(QDialog& d, const QString& name, const std::function<void(QDialog&)>& more = {}) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d)) << name.toStdString();
        EXPECT_TRUE(SaveScreenshot(SettledGrab(&d), name)) << name.toStdString();
        if (more)
            more(d);
        return int(QDialog::Rejected);
    }

    void Open(const char* command) {
        FindCommand(*Form, QString::fromLatin1(command))->trigger();
        EXPECT_FALSE(Modal.Pending()) << command;
    }
};

TEST_F(RealXDialogs, MetricsDialogs) {
    Modal.Queue([this](QDialog& d) {
        auto& metrics = static_cast<TFontMetricsForm&>(d);
        const char* const pages[] = {"metrics-general", "metrics-classification", "metrics-windows"};
        for (int k = 0; k < 3; ++k) {
            metrics.Pages()->setCurrentIndex(k);
            ShowAndGrab(d, QString::fromLatin1(pages[k]));
        }
        Modal.Queue([](QDialog& r) { return ShowAndGrab(r, QStringLiteral("unicode-ranges")); });
        metrics.UnicodeEditButton()->click();
        Modal.Queue([](QDialog& r) { return ShowAndGrab(r, QStringLiteral("code-page-ranges")); });
        metrics.CodePageEditButton()->click();
        return int(QDialog::Rejected);
    });
    Open("GeneralMetricsItem");
    EXPECT_EQ(Modal.Shown(),
              (QStringList{"ovl::TFontMetricsForm", "ovl::TUnicodeRangeForm", "ovl::TCodePageRangeForm"}));
}

TEST_F(RealXDialogs, GrayscaleDialogs) {
    Modal.Queue([this](QDialog& d) {
        return ShowAndGrab(d, QStringLiteral("grayscale"), [this](QDialog& gasp) {
            Modal.Queue([](QDialog& add) { return ShowAndGrab(add, QStringLiteral("add-gasp")); });
            static_cast<TGaspForm&>(gasp).InsertButton()->click();
        });
    });
    Open("GeneralGrayscaleItem");
    EXPECT_EQ(Modal.Shown(), (QStringList{"ovl::TGaspForm", "ovl::TAddGaspForm"}));
}

TEST_F(RealXDialogs, KerningDialogs) {
    Modal.Queue([this](QDialog& d) {
        return ShowAndGrab(d, QStringLiteral("kerning"), [this](QDialog& kerning) {
            Modal.Queue([](QDialog& add) {
                auto& pair = static_cast<TAddKerningPairForm&>(add);
                // "A" and, one step on from "V", "W" of DejaVu Sans.
                pair.LeftField()->SetValue(36);
                pair.RightField()->SetValue(57);
                pair.RightField()->StepUp();
                return ShowAndGrab(add, QStringLiteral("add-kerning-pair"));
            });
            static_cast<TKerningForm&>(kerning).AddButton()->click();
        });
    });
    Open("GeneralKerningItem");
    EXPECT_EQ(Modal.Shown(), (QStringList{"ovl::TKerningForm", "ovl::TAddKerningPairForm"}));
}

TEST_F(RealXDialogs, GlyphPropertiesGridAndHeader) {
    // Properties opens for the glyph under the mouse: "A" (36).
    TMDIChild* o = Form->CurrentOverview();
    const QPoint a = o->CellRect(36).center();
    o->GlyphAt(a.x(), a.y());
    ASSERT_EQ(o->CurrentGlyph(), 36);
    Modal.Queue([](QDialog& d) {
        ShowAndGrab(d, QStringLiteral("glyph-properties"));
        static_cast<TGlyphPropertiesForm&>(d).Pages()->setCurrentIndex(1);
        return ShowAndGrab(d, QStringLiteral("glyph-properties-mapping"));
    });
    Open("GlyphPropertiesItem");
    Modal.Queue([](QDialog& d) { return ShowAndGrab(d, QStringLiteral("grid-options")); });
    Open("ViewGridOptionsItem");
    Modal.Queue([](QDialog& d) { return ShowAndGrab(d, QStringLiteral("header")); });
    Open("GeneralHeaderItem");
    EXPECT_EQ(Modal.Shown(),
              (QStringList{"ovl::TGlyphPropertiesForm", "ovl::TChangeGridDistanceForm", "ovl::TFontHeaderForm"}));
}

}  // namespace
