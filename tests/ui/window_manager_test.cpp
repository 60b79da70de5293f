// The frame with a real window manager: openbox on a virtual X display (the
// ui_xvfb_openbox test) frames, stacks and focuses the windows, which the
// headless runs cannot show (they leave these tests out). Run elsewhere they
// skip; under CI, or when the run asked for the window manager, a missing
// one fails.
#include "ui_fixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "../needs.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

class RealWM : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        OVL_NEED(!qEnvironmentVariable("OVALIN_TEST_WM").isEmpty(),
                 "A window manager (ctest -R ui_xvfb_openbox runs these tests under openbox)", "openbox and xvfb");
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "needs an X display";
    }
    void TearDown() override {
        if (!Form)  // a test that stopped between two frames of its own
            Form = std::make_unique<TOVLMainForm>();
        UiFixture::TearDown();
    }
    // Waits until `w` is shown and the window manager has framed it (its
    // frame reaches above the client area). Qt learns the frame's size from
    // the window manager a moment later, and now and then not at all: then
    // the frame is taken as the client area plus the first frame's margins.
    static QRect Framed(QWidget* w) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        if (QTest::qWaitFor([w] { return w->frameGeometry().top() < w->geometry().top(); }, 3000)) {
            Margins = QMargins(w->geometry().left() - w->frameGeometry().left(),
                               w->geometry().top() - w->frameGeometry().top(),
                               w->frameGeometry().right() - w->geometry().right(),
                               w->frameGeometry().bottom() - w->geometry().bottom());
            return w->frameGeometry();
        }
        EXPECT_FALSE(Margins.isNull()) << "no window manager frames the window";
        return w->geometry().marginsAdded(Margins);
    }
    static inline QMargins Margins;
};

// Five starts in a row: the frame comes back where it was every time, title
// bar on the screen; a saved place with the title bar above the screen is
// moved down.
TEST_F(RealWM, TheFrameComesBackWhereItWasAfterRestarts) {
    Form.reset();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QRect first;
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        auto form = std::make_unique<TOVLMainForm>();
        form->RestorePlacement();
        Framed(form.get());
        if (run == 0) {
            const QPoint place = available.topLeft() + QPoint(120, 90);
            form->move(place);
            ASSERT_TRUE(QTest::qWaitFor([&] { return Framed(form.get()).topLeft() == place; }, 5000));
            first = Framed(form.get());
        } else {
            // The window manager may place it a moment after showing.
            QTest::qWaitFor([&] { return Framed(form.get()) == first; }, 2000);
            EXPECT_EQ(Framed(form.get()), first);
        }
        EXPECT_GE(Framed(form.get()).top(), available.top());
        ASSERT_TRUE(form->close());
    }
    // A record from elsewhere: the title bar 500 pixels above the screen.
    {
        auto s = OpenUserSettings();
        ASSERT_TRUE(s);
        WriteSettingString(*s, QString::fromLatin1(kSubkeyMainWindow), QStringLiteral("Position"),
                           QStringLiteral("1,0,100,-500,700,500"));
        RemoveSetting(*s, QString::fromLatin1(kSubkeyMainWindow), QStringLiteral("PositionGeometry"));
    }
    Form = std::make_unique<TOVLMainForm>();
    Form->RestorePlacement();
    Framed(Form.get());
    QTest::qWaitFor([&] { return Framed(Form.get()).top() >= available.top(); }, 2000);
    EXPECT_GE(Framed(Form.get()).top(), available.top());
    EXPECT_TRUE(available.intersects(Framed(Form.get())));
    SaveScreenshot(Form->screen()->grabWindow(0).toImage(), QStringLiteral("frame-restored"));
}

}  // namespace
