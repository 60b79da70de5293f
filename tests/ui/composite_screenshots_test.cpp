// The composite editor, its Add Glyph dialog and the empty-glyph question
// over the real main window with DejaVu Sans open, each opened as a
// double-click opens it, written to build/screenshots/. Runs only under a
// real X server (the ui_xvfb_windows test); the headless run skips.
#include "editor_fixture.h"
#include "ui_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "app/commands/editor_commands.h"
#include "editor/comp_add_glyph.h"
#include "editor/composite_editor.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using RealX = UiFixture;

void Grab(QWidget& window, const QString& name) {
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(SaveScreenshot(SettledScreen(&window), name));
}

TEST_F(RealX, CompositeEditorAndAddGlyph) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TMDIChild* o = Form->CurrentOverview();
    const int glyph = GlyphNamed(o, QStringLiteral("onequarter"));
    const int b = GlyphNamed(o, QStringLiteral("B"));
    ASSERT_GT(glyph, 0);
    bool shown = false, added = false;
    Modal.Queue([&](QDialog& d) {
        auto* e = qobject_cast<TGlyphEditCompositeForm*>(&d);
        EXPECT_NE(e, nullptr);
        if (!e)
            return int(QDialog::Rejected);
        e->ScrollBar()->setValue(2);
        Grab(d, QStringLiteral("composite-editor"));
        Modal.Queue([&](QDialog& add) {
            static_cast<TCompAddGlyphForm&>(add).SetGlyphIndex(b - 1);
            Grab(add, QStringLiteral("add-glyph"));
            added = true;
            return int(QDialog::Rejected);
        });
        e->AddClick();
        shown = true;
        return int(QDialog::Rejected);
    });
    emit o->EditGlyphRequested(glyph);  // as a double-click does
    EXPECT_TRUE(shown);
    EXPECT_TRUE(added);
}

TEST_F(RealX, EmptyGlyphOptions) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TMDIChild* o = Form->CurrentOverview();
    bool shown = false;
    Modal.Queue([&](QDialog& d) {
        Grab(d, QStringLiteral("empty-glyph-options"));
        shown = true;
        return int(QDialog::Rejected);
    });
    emit o->EditGlyphRequested(GlyphNamed(o, QStringLiteral("space")));
    EXPECT_TRUE(shown);
}

}  // namespace
