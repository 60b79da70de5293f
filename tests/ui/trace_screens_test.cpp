// Pictures of the Import Image dialog (previewed) and of the Generate
// Contours window in the middle of a trace, over the real main window with
// DejaVu Sans open. Runs only under a real X server.
#include "ui_fixture.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <condition_variable>
#include <mutex>

#include "real_x.h"
#include "screenshot.h"
#include "trace/generate_contours.h"
#include "trace/image_loader.h"
#include "trace/import_image_dialog.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using RealX = UiFixture;

// A scan of a letter: DejaVu Serif "g" in black on white, small enough to
// show whole in the source view.
QString ScanOfG(const QString& dir) {
    QImage scan(220, 140, QImage::Format_RGB32);
    scan.fill(Qt::white);
    QPainter p(&scan);
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(110);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(scan.rect(), Qt::AlignCenter, QStringLiteral("g"));
    p.end();
    const QString path = dir + QStringLiteral("/scan-g.png");
    scan.save(path);
    return path;
}

TEST_F(RealX, ImportImageAndGenerateContours) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    const QString scan = ScanOfG(Dir.path());

    // The dialog with a scan loaded and previewed.
    bool shown = false;
    Modal.Queue([&](QDialog& d) {
        auto& form = dynamic_cast<TConvertBitmapToContoursForm&>(d);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        form.LoadImageFrom(scan);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Busy(); }, 20000));
        EXPECT_TRUE(form.btnGenerate->isEnabled());
        EXPECT_TRUE(SaveScreenshot(SettledScreen(&d), QStringLiteral("import-image")));
        // The other two pages, as the dialog alone.
        form.Pages->setCurrentIndex(1);
        EXPECT_TRUE(SaveScreenshot(SettledGrab(&d), QStringLiteral("import-image-settings")));
        form.Pages->setCurrentIndex(2);
        EXPECT_TRUE(SaveScreenshot(SettledGrab(&d), QStringLiteral("import-image-glyph")));
        form.Pages->setCurrentIndex(0);
        shown = true;
        form.btnGenerate->click();
        return d.result();
    });

    // The progress window held in the middle of fitting the curves.
    std::mutex m;
    std::condition_variable cv;
    bool reached = false, released = false;
    SetTraceProgressHook([&](const std::string&, int position) {
        if (position < 40 || reached)
            return;
        std::unique_lock<std::mutex> g(m);
        reached = true;
        cv.notify_all();
        cv.wait(g, [&] { return released; });
    });
    Modal.Queue([&](QDialog& d) {
        auto& progress = dynamic_cast<TGenerateContoursCancelForm&>(d);
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        {
            std::unique_lock<std::mutex> g(m);
            EXPECT_TRUE(cv.wait_for(g, std::chrono::seconds(30), [&] { return reached; }));
        }
        // The reports made before the held one reach the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress.ProgressBar1->value() > 8; }, 10000));
        EXPECT_GT(progress.ProgressBar1->value(), 8);
        EXPECT_TRUE(SaveScreenshot(SettledScreen(&d), QStringLiteral("generate-contours")));
        progress.Button1->click();
        {
            std::lock_guard<std::mutex> g(m);
            released = true;
        }
        cv.notify_all();
        return d.result();
    });
    int deliveries = 0;
    RunImportImage(Form.get(), [&](const TContourList&) { ++deliveries; });
    SetTraceProgressHook({});
    EXPECT_TRUE(shown);
    EXPECT_EQ(deliveries, 0);  // cancelled
}

}  // namespace
