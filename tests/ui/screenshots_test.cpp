// Pictures of the frame's toolbars and the small dialogs, written to
// build/screenshots/ for looking at; the checks are on what must show.
#include "ui_fixture.h"

#include <QIcon>
#include <QPainter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "dialogs/options_dialog.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using Screenshots = UiFixture;

// The theme name is switched to one that names no installed theme and the form is rebuilt under
// it, so every toolbar icon it shows must come from the program itself; the old theme name is put
// back at the end so later tests see it again.
TEST_F(Screenshots, ToolbarsShowOurIconsWithoutATheme) {
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("ovalin-no-such-theme"));
    // The fixture's form was built under the real theme, so it is destroyed first and a new one is
    // made, whose actions pick up their icons under the missing theme.
    Form.reset();
    Form = std::make_unique<TOVLMainForm>();
    Form->resize(900, 650);
    Form->show();
    Form->Files().NewFont(TTemplateKind::Unicode);
    for (QToolBar* bar : {Form->ToolbarMenu(), Form->ToolbarDrawing()}) {
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            // Buttons without an action, separators and the toolbar's own overflow button carry no
            // icon of ours, so they are skipped.
            if (!b->defaultAction() || b->defaultAction()->isSeparator() || b->objectName() == "qt_toolbar_ext_button")
                continue;
            EXPECT_FALSE(b->icon().isNull()) << b->defaultAction()->objectName().toStdString();
        }
    }
    const QImage menu = Form->ToolbarMenu()->grab().toImage();
    const QImage drawing = Form->ToolbarDrawing()->grab().toImage();
    // Both toolbars go into one white image as wide as the wider of them, the menu toolbar above
    // the drawing one, so a single file shows both.
    QImage both(qMax(menu.width(), drawing.width()), menu.height() + drawing.height(), QImage::Format_ARGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, menu);
    p.drawImage(0, menu.height(), drawing);
    p.end();
    EXPECT_TRUE(SaveScreenshot(both, QStringLiteral("toolbar")));
    QIcon::setThemeName(theme);
}

// Each dialog is shown and grabbed at once; only the saving is checked, not what the picture
// holds.
TEST_F(Screenshots, SmallDialogs) {
    TNewFontDlg newFont;
    newFont.show();
    EXPECT_TRUE(SaveScreenshot(&newFont, QStringLiteral("new-font")));
    // installed-fonts.png comes from the installation tests (ui_xvfb_fonttest),
    // with a font they installed chosen.
    TInsertDlg insert(4);
    insert.show();
    EXPECT_TRUE(SaveScreenshot(&insert, QStringLiteral("insert")));
    TOVLOptionsForm options;
    options.show();
    EXPECT_TRUE(SaveScreenshot(&options, QStringLiteral("preferences")));
    auto* pages = options.findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    // The second tab of the options dialog is shown and saved as its own picture.
    pages->setCurrentIndex(1);
    EXPECT_TRUE(SaveScreenshot(&options, QStringLiteral("preferences-view")));
}

}  // namespace
