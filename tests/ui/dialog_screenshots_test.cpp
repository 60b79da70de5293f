// The table dialogs over the real main window with DejaVu Sans open, each
// opened through its command, written to build/screenshots/. Runs only
// under a real X server (the ui_xvfb_windows test); the headless run skips.
#include "ui_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "dialogs/naming_dialog.h"
#include "dialogs/platform_dialog.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// The suite shares its name (and fixture) with the other real-X cases.
using RealX = UiFixture;

// Shows the dialog `command` opens over the frame, lets `prepare` drive it
// (opening nested dialogs through the same seam), grabs the screen into
// `name` and cancels.
// Shows a dialog and grabs the screen, once settled, into `name`.
void ShowAndGrab(QDialog& d, const QString& name) {
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(SaveScreenshot(SettledScreen(&d), name));
}

void Shoot(TOVLMainForm& form, TScriptedModalDialogs& modal, const char* command, const QString& name,
           const std::function<void(QDialog&)>& prepare = {}) {
    bool shown = false;
    modal.Queue([&](QDialog& d) {
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        if (prepare)
            prepare(d);
        EXPECT_TRUE(SaveScreenshot(SettledScreen(&form), name));
        shown = true;
        return int(QDialog::Rejected);
    });
    FindCommand(form, QString::fromLatin1(command))->trigger();
    EXPECT_TRUE(shown) << command;
}

TEST_F(RealX, PostNamesDialog) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Shoot(*Form, Modal, "GeneralPostItem", QStringLiteral("post-names"),
          [](QDialog& d) { d.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->setValue(36); });
}

TEST_F(RealX, MappingDialog) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Shoot(*Form, Modal, "GeneralCmapItem", QStringLiteral("mapping"), [](QDialog& d) {
        d.findChild<QListWidget*>(QStringLiteral("ListBox1"))->setCurrentRow(3);
        d.findChild<QScrollBar*>(QStringLiteral("ScrollBar1"))->setValue(36);
    });
}

TEST_F(RealX, PlatformDialogs) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Shoot(*Form, Modal, "GeneralPlatformItem", QStringLiteral("platform"));
    bool nested = false;
    Modal.Queue([&](QDialog& d) {
        auto* platform = qobject_cast<TPlatformDlg*>(&d);
        EXPECT_NE(platform, nullptr);
        if (!platform)
            return int(QDialog::Rejected);
        platform->show();
        Modal.Queue([&](QDialog& add) {
            ShowAndGrab(add, QStringLiteral("add-platform"));
            nested = true;
            return int(QDialog::Rejected);
        });
        platform->AddClick();
        return int(QDialog::Rejected);
    });
    FindCommand(*Form, QStringLiteral("GeneralPlatformItem"))->trigger();
    EXPECT_TRUE(nested);
}

TEST_F(RealX, NamingDialogs) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // The English line of the Windows names: forced lines and Advanced enabled.
    Shoot(*Form, Modal, "GeneralNameItem", QStringLiteral("naming"),
          [](QDialog& d) { qobject_cast<TNamingDlg*>(&d)->PlatformList()->setCurrentRow(1); });
    for (const char* nested : {"add-language", "advanced-naming"}) {
        bool shown = false;
        Modal.Queue([&](QDialog& d) {
            auto* naming = qobject_cast<TNamingDlg*>(&d);
            EXPECT_NE(naming, nullptr);
            if (!naming)
                return int(QDialog::Rejected);
            naming->show();
            naming->PlatformList()->setCurrentRow(1);
            Modal.Queue([&](QDialog& inner) {
                ShowAndGrab(inner, QString::fromLatin1(nested));
                shown = true;
                return int(QDialog::Rejected);
            });
            if (QLatin1String(nested) == QLatin1String("add-language"))
                naming->AddClick();
            else
                naming->AdvancedClick();
            return int(QDialog::Rejected);
        });
        FindCommand(*Form, QStringLiteral("GeneralNameItem"))->trigger();
        EXPECT_TRUE(shown) << nested;
    }
}

}  // namespace
