// Where child windows go: the rules as tables, then three real fonts in a
// real window under a virtual X server.
#include "ui_fixture.h"

#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "app/child_placement.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

TEST(ChildPlacement, NewWindowsStayInsideTheAreaAndCascade) {
    const struct {
        QRect area;
        QSize preferred;
        int open;  // windows already placed by the same rule
    } cases[] = {
        {QRect(0, 0, 1200, 800), QSize(560, 420), 0},  {QRect(0, 0, 1200, 800), QSize(560, 420), 3},
        {QRect(0, 0, 1200, 800), QSize(560, 420), 40}, {QRect(0, 0, 500, 300), QSize(560, 420), 2},
        {QRect(10, 20, 600, 440), QSize(560, 420), 5}, {QRect(0, 0, 100, 80), QSize(560, 420), 1},
    };
    for (const auto& c : cases) {
        QList<QRect> open;
        for (int k = 0; k <= c.open; ++k) {
            const QRect r = TChildPlacement::NewWindow(c.area, open, c.preferred);
            EXPECT_TRUE(c.area.contains(r)) << k;
            EXPECT_LE(r.width(), c.preferred.width());
            if (!open.isEmpty() && c.area.width() >= c.preferred.width() + TChildPlacement::kStep &&
                c.area.height() >= c.preferred.height() + TChildPlacement::kStep) {
                EXPECT_NE(r.topLeft(), open.last().topLeft()) << "each new window steps on";
            }
            open.append(r);
        }
    }
    // The first window starts at the top left.
    EXPECT_EQ(TChildPlacement::NewWindow(QRect(0, 0, 1200, 800), {}, QSize(560, 420)), QRect(0, 0, 560, 420));
}

TEST(ChildPlacement, CascadeTileAndTheUncoveredArea) {
    const QRect area(0, 0, 1200, 800);
    for (const int n : {1, 2, 5, 30}) {
        for (const QRect& r : TChildPlacement::Cascade(area, n)) {
            EXPECT_TRUE(area.contains(r));
            EXPECT_GE(r.width(), area.width() * 2 / 3);
            EXPECT_GE(r.height(), area.height() * 2 / 3);
        }
        const QList<QRect> tiles = TChildPlacement::Tile(area, n);
        qint64 covered = 0;
        for (int i = 0; i < tiles.size(); ++i) {
            EXPECT_TRUE(area.contains(tiles[i]));
            covered += qint64(tiles[i].width()) * tiles[i].height();
            for (int j = i + 1; j < tiles.size(); ++j)
                EXPECT_FALSE(tiles[i].intersects(tiles[j])) << n << ": " << i << " and " << j;
        }
        EXPECT_EQ(covered, qint64(area.width()) * area.height()) << n;
    }
    // A tool window over the right edge leaves the part left of it.
    EXPECT_EQ(TChildPlacement::Uncovered(area, {QRect(1000, 100, 300, 400)}, QSize(320, 240)), QRect(0, 0, 1000, 800));
    EXPECT_EQ(TChildPlacement::Uncovered(area, {QRect(2000, 0, 10, 10)}, QSize(320, 240)), area);
    // Covering nearly everything gives the whole area back rather than a sliver.
    EXPECT_EQ(TChildPlacement::Uncovered(area, {QRect(50, 50, 1150, 750)}, QSize(320, 240)), area);
}

using RealX = UiFixture;

// Runs only under a real X server (the ui_xvfb_windows test); the headless
// run skips it.
TEST_F(RealX, ThreeFontsStayInsideAndClearOfTheTransformWindow) {
    OVL_NEED_X_DISPLAY();
    Form.reset();
    Form = std::make_unique<TOVLMainForm>();
    Form->RestorePlacement();  // a first run: three quarters of the screen
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    const QRect available = Form->screen()->availableGeometry();
    EXPECT_NEAR(Form->width(), available.width() * 3 / 4, 4);
    EXPECT_NEAR(Form->height(), available.height() * 3 / 4, 4);

    // Copies, so that the backups made on opening stay in the test folder.
    for (const char* font :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
          "/usr/share/fonts/truetype/freefont/FreeSerif.ttf"}) {
        const QString copy = Dir.filePath(QFileInfo(QString::fromLatin1(font)).fileName());
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(font), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        Form->Files().OpenFontFile(copy);
    }
    ASSERT_EQ(WindowCount(), 3);
    const QRect area = Form->MdiArea()->viewport()->rect();
    for (QMdiSubWindow* w : Form->MdiArea()->subWindowList())
        EXPECT_TRUE(area.contains(w->geometry())) << w->windowTitle().toStdString();

    QDockWidget* transform = Form->ToolbarWindowTransformation();
    transform->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(transform));
    // Its frame as the window manager placed it.
    Settled([transform] { return transform->frameGeometry(); });
    const auto underTransform = [&] {
        QStringList hidden;
        for (QMdiSubWindow* w : Form->MdiArea()->subWindowList()) {
            // The title bar: the top strip of the sub-window, in screen coordinates.
            const QRect title(w->mapToGlobal(QPoint(0, 0)), QSize(w->width(), 24));
            if (transform->isVisible() && transform->frameGeometry().intersects(title))
                hidden << w->windowTitle();
        }
        return hidden;
    };
    Form->WindowTileItemClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return underTransform().isEmpty(); }));
    EXPECT_TRUE(underTransform().isEmpty()) << underTransform().join(QLatin1Char(',')).toStdString();
    for (QMdiSubWindow* w : Form->MdiArea()->subWindowList())
        EXPECT_TRUE(area.contains(w->geometry()));
    EXPECT_TRUE(SaveScreenshot(SettledScreen(Form.get()), QStringLiteral("three-fonts")));

    Form->WindowCascadeItemClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return underTransform().isEmpty(); }));
    EXPECT_TRUE(underTransform().isEmpty()) << underTransform().join(QLatin1Char(',')).toStdString();
    for (QMdiSubWindow* w : Form->MdiArea()->subWindowList()) {
        EXPECT_TRUE(area.contains(w->geometry()));
        EXPECT_GE(w->width(), Form->MdiArea()->viewport()->width() / 3) << "a usable size";
    }
    EXPECT_TRUE(SaveScreenshot(SettledScreen(Form.get()), QStringLiteral("three-fonts-cascaded")));
}

}  // namespace
