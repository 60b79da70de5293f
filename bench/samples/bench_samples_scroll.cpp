// The Samples strip with a large samples font (a copy of DroidSansFallbackFull,
// about 50,000 glyphs), offscreen, docked at the left three columns wide:
// the time of each scroll step, from the scroll bar moving one row to the
// strip painted, over a run down from the top and one jumping by pages.
// Prints the load time and, for each run, the median, 95th percentile and
// longest step (budget: 16 ms a step).
//
// Usage: bench_samples_scroll [FONT]
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/samples_strip.h"
#include "font/font.h"
#include "platform/settings.h"

#include "../dialogs/dialog_bench.h"

namespace {

void Print(const char* what, std::vector<double> ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
    std::printf("%-28s %4zu steps: median %.2f ms, 95%% %.2f ms, longest %.2f ms\n", what, ms.size(), at(0.5), at(0.95),
                ms.back());
}

}  // namespace

int main(int argc, char** argv) {
    ovl::bench::TOffscreenRun run(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velloran"));
    QApplication::setApplicationName(QStringLiteral("Ovalin"));
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    // The strip reads a copy, never the system's file.
    const QString copy = run.HomeFile(QStringLiteral("samples.ttf"));
    if (!QFile::copy(source, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }
    ovl::Settings().SamplesFilename = copy;

    QMainWindow frame;
    frame.setCentralWidget(new QWidget);
    auto* dock = new QDockWidget(QStringLiteral("Samples"), &frame);
    frame.addDockWidget(Qt::LeftDockWidgetArea, dock);
    QElapsedTimer clock;
    clock.start();
    auto* strip = new ovl::TSamplesStrip(frame, *dock, [](const ovl::TFTfont&, int) { return QByteArray(); });
    dock->setWidget(strip);
    frame.resize(1000, 800);
    frame.show();
    QCoreApplication::processEvents();
    const qint64 loadMs = clock.elapsed();
    // Three columns; the strip fits itself once the layout has settled.
    strip->SetColumns(3);
    for (QElapsedTimer settle; !settle.isValid() || settle.elapsed() < 300;) {
        if (!settle.isValid())
            settle.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!strip->SamplesLoaded() || !run.Messages().Texts().isEmpty()) {
        std::fprintf(stderr, "the samples font did not load: %s\n",
                     qPrintable(run.Messages().Texts().join(QStringLiteral(" | "))));
        return 1;
    }
    QScrollBar* bar = strip->SamplesScrollBar;
    std::printf("samples font: %d glyphs, loaded and drawn in %lld ms; image %dx%d, %d columns, rows %d..%d\n",
                strip->SamplesFont()->NumGlyphs(), (long long)loadMs, strip->SamplesImagePresentation->width(),
                strip->SamplesImagePresentation->height(),
                strip->Geometry().Columns(strip->SamplesImagePresentation->width()), bar->minimum(), bar->maximum());

    // One step: the bar moves, the strip redraws and paints.
    auto step = [&](QAbstractSlider::SliderAction action) {
        QElapsedTimer t;
        t.start();
        bar->triggerAction(action);
        strip->SamplesImagePresentation->repaint();
        return double(t.nsecsElapsed()) / 1e6;
    };
    std::vector<double> rows, pages;
    for (int i = 0; i < 400 && bar->value() < bar->maximum(); ++i)
        rows.push_back(step(QAbstractSlider::SliderSingleStepAdd));
    for (int i = 0; i < 200 && bar->value() < bar->maximum(); ++i)
        pages.push_back(step(QAbstractSlider::SliderPageStepAdd));
    Print("row by row from the top:", rows);
    Print("page by page:", pages);
    return 0;
}
