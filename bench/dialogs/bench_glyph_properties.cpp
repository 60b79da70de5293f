// The glyph Properties dialog on a large font (offscreen): opened five times
// for a mapped glyph in the middle of the font, the median against one
// `ovalin-tool info` run of the same file (the same-run reference).
//
// Usage: bench_glyph_dialogs [font.ttf]   (default: Droid Sans Fallback)
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>
#include <vector>

#include "dialog_bench.h"
#include "editor/glyph_properties.h"
#include "font/font.h"

int main(int argc, char** argv) {
    ovl::bench::TOffscreenRun run(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    ovl::TFTfont font;
    if (!font.LoadFromFile(path.toStdString())) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return 1;
    }
    const int glyph = font.NumGlyphs() / 2;

    std::vector<double> open;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        ovl::TGlyphPropertiesForm dlg(font, glyph);
        dlg.show();
        dlg.repaint();
        QCoreApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);
    }

    QElapsedTimer toolTimer;
    toolTimer.start();
    QProcess tool;
    tool.start(QStringLiteral(OVALIN_TOOL), {QStringLiteral("info"), path});
    tool.waitForFinished(120000);
    const double toolMs = toolTimer.nsecsElapsed() / 1e6;

    const double median = ovl::bench::Median(open);
    std::printf("font: %s, %d glyphs, glyph %d\n", qPrintable(path), font.NumGlyphs(), glyph);
    std::printf("ovalin-tool info: %.1f ms (reference; the target is <= 0.5 x)\n", toolMs);
    std::printf("Properties open, median of 5: %.1f ms (%.2f x info)\n", median, median / toolMs);
    return 0;
}
