// Opens a large font in the overview (offscreen), measures the time to the
// first painted grid and to each scroll step from the first row to the last,
// and for comparison the time `ovalin-tool info` needs for the same file.
//
// Usage: bench_overview [font.ttf]   (default: Droid Sans Fallback, ~22,000 glyphs)
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/commands/file_commands.h"
#include "app/mainform.h"
#include "font/font.h"
#include "overview/mdichild.h"
#include "platform/messages.h"
#include "platform/settings.h"

// Each time below is taken around a repaint(), which paints at once, so it includes drawing the
// grid and not only the load or scroll before it.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Config and data directories point into a temporary home, set before the application object
    // exists, so whatever the main form stores there is removed at exit.
    QTemporaryDir home;
    const QByteArray root = home.path().toLocal8Bit();
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velloran"));
    QApplication::setApplicationName(QStringLiteral("Ovalin"));
    const QString font = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");

    // Message boxes go to a scripted sink, so a failed open records its text instead of waiting
    // for a click; those texts are printed when no overview appears.
    ovl::TScriptedMessages boxes;
    ovl::SetMessages(&boxes);
    ovl::Settings().BackupOriginal = false;

    ovl::TOVLMainForm form;
    form.resize(1200, 900);
    // Letting the shown window settle before the clock starts keeps the main window's own startup
    // out of the open time.
    form.show();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    form.Files().OpenFontFile(font);
    ovl::TMDIChild* overview = form.CurrentOverview();
    if (!overview) {
        std::fprintf(stderr, "could not open %s: %s\n", qPrintable(font), qPrintable(boxes.Texts().join("; ")));
        return 1;
    }
    // Maximizing the child before the first paint gives the grid the size that the reported
    // columns and visible rows describe.
    qobject_cast<QMdiSubWindow*>(overview->parentWidget())->showMaximized();
    QCoreApplication::processEvents();
    overview->viewport()->repaint();
    const double firstPaintMs = timer.nsecsElapsed() / 1e6;

    QScrollBar* bar = overview->verticalScrollBar();
    std::vector<double> steps;
    steps.reserve(size_t(bar->maximum()) + 1);
    QElapsedTimer total;
    total.start();
    // Rows start at 1 because the first paint already showed row 0; each step moves the bar by one
    // row and repaints, so a maximum of 200 gives 200 steps.
    for (int row = 1; row <= bar->maximum(); ++row) {
        QElapsedTimer step;
        step.start();
        bar->setValue(row);
        overview->viewport()->repaint();
        steps.push_back(step.nsecsElapsed() / 1e6);
    }
    const double scrollMs = total.nsecsElapsed() / 1e6;

    QElapsedTimer toolTimer;
    toolTimer.start();
    QProcess tool;
    // The tool gets two minutes; its time is recorded whether or not it finished, with the exit
    // code printed beside it.
    tool.start(QStringLiteral(OVALIN_TOOL), {QStringLiteral("info"), font});
    tool.waitForFinished(120000);
    const double toolMs = toolTimer.nsecsElapsed() / 1e6;

    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    // pct takes the sorted step at index floor(p × (n − 1)), without interpolation: with 101
    // steps, 0.95 picks index 95.
    auto pct = [&](double p) { return sorted.empty() ? 0.0 : sorted[size_t(p * double(sorted.size() - 1))]; };
    const auto& g = overview->Geometry();
    std::printf("font                      %s\n", qPrintable(font));
    std::printf("glyphs                    %d\n", int(overview->Document()->NumGlyphs()));
    std::printf("grid                      %d columns x %d visible rows, %d scroll steps\n", g.Columns, g.VisibleRows,
                int(steps.size()));
    std::printf("open to first painted grid %8.1f ms\n", firstPaintMs);
    std::printf("scroll step median        %8.2f ms\n", pct(0.5));
    std::printf("scroll step 95th pct      %8.2f ms\n", pct(0.95));
    std::printf("scroll step max           %8.2f ms\n", sorted.empty() ? 0.0 : sorted.back());
    std::printf("scroll first to last row  %8.1f ms\n", scrollMs);
    std::printf("cells rendered            %d\n", overview->RenderedCells());
    std::printf("ovalin-tool info          %8.1f ms (exit %d)\n", toolMs, tool.exitCode());
    // Marked unmodified so that tearing down the form does not treat the opened font as having
    // unsaved changes.
    overview->Document()->Modified = false;
    return 0;
}
