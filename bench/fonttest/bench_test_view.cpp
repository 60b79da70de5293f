// Font > Test on a large font (offscreen): from the command to the painted
// "View current font" window (the file image, the scratch copy renamed,
// registration, the window with its character sets), five times, median,
// against `ovalin-tool resave` of the same file in the same run.
//
// Usage: bench_test_view [font.ttf]   (default: Droid Sans Fallback)
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "../dialogs/dialog_bench.h"
#include "font/font.h"
#include "fonttest/font_test.h"
#include "fonttest/view_current_form.h"
#include "platform/modal.h"
#include "platform/settings.h"

int main(int argc, char** argv) {
    ovl::bench::TOffscreenRun run(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    ovl::TFTfont font;
    if (!font.LoadFromFile(path.toStdString())) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return 1;
    }
    QTemporaryDir work;
    ovl::Settings().TestViewTextFile = work.filePath(QStringLiteral("ovlpreview.txt"));
    ovl::TScriptedModalDialogs modal;
    ovl::SetModalDialogs(&modal);

    std::vector<double> open, whole;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        modal.Queue([&](QDialog& d) {
            d.show();
            d.repaint();
            QCoreApplication::processEvents();
            open.push_back(t.nsecsElapsed() / 1e6);
            return int(QDialog::Rejected);
        });
        ovl::FontTestItemClick(font, nullptr);
        whole.push_back(t.nsecsElapsed() / 1e6);
    }
    ovl::SetModalDialogs(nullptr);

    std::vector<double> resave;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        QProcess tool;
        tool.start(QStringLiteral(OVALIN_TOOL),
                   {QStringLiteral("resave"), path, work.filePath(QStringLiteral("out.ttf"))});
        tool.waitForFinished(300000);
        resave.push_back(t.nsecsElapsed() / 1e6);
    }
    const double o = ovl::bench::Median(open), r = ovl::bench::Median(resave);
    std::printf("%s: %u glyphs\n", qPrintable(path), unsigned(font.NumGlyphs()));
    std::printf("test window shown      %9.1f ms (median of 5)\n", o);
    std::printf("command to closed      %9.1f ms\n", ovl::bench::Median(whole));
    std::printf("ovalin-tool resave     %9.1f ms\n", r);
    std::printf("ratio shown / resave   %9.2f (target at most 3)\n", r > 0 ? o / r : 0.0);
    return 0;
}
