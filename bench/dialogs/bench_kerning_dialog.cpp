// The Kerning dialog on kern tables with many pairs (offscreen): opening it five
// times (median against one `ovalin-tool info` run of the same file, the
// same-run reference), scrolling the pair list page by page through every
// row (95th percentile and largest frame), and selecting a row, stepping its
// value, adding and deleting a pair.
//
// Usage: bench_kerning_dialog [font.ttf ...]   (default: FreeSerif, DejaVu Sans)
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dialog_bench.h"
#include "dialogs/kerning_dialog.h"
#include "font/font.h"
#include "font/tables/kern.h"
#include "platform/messages.h"
#include "widgets/spin_edit.h"

namespace {

using ovl::bench::Median;

double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

void Bench(const QString& path) {
    ovl::TFTfont font;
    if (!font.LoadFromFile(path.toStdString())) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return;
    }
    // The kern table's list: a GPOS kern feature would be listed instead
    // (bench_gpos_kerning measures that one).
    font.RemoveTableRecord("GPOS");
    std::vector<double> opens;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        ovl::TKerningForm dlg(font);
        dlg.show();
        dlg.repaint();
        QCoreApplication::processEvents();
        opens.push_back(Ms(t));
    }
    QElapsedTimer toolTimer;
    toolTimer.start();
    QProcess tool;
    tool.start(QStringLiteral(OVALIN_TOOL), {QStringLiteral("info"), path});
    tool.waitForFinished(120000);
    const double toolMs = Ms(toolTimer);

    ovl::TKerningForm dlg(font);
    dlg.resize(420, 520);
    dlg.show();
    QCoreApplication::processEvents();
    const int rows = dlg.List()->model()->rowCount();
    std::vector<double> frames;
    QScrollBar* bar = dlg.List()->verticalScrollBar();
    for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep())) {
        QElapsedTimer t;
        t.start();
        bar->setValue(v);
        dlg.List()->viewport()->repaint();
        frames.push_back(Ms(t));
    }
    std::sort(frames.begin(), frames.end());
    const double p95 = frames.empty() ? 0 : frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
    const double worst = frames.empty() ? 0 : frames.back();

    QElapsedTimer t;
    t.start();
    dlg.SelectRow(rows / 2);
    dlg.repaint();
    const double selectMs = Ms(t);
    t.restart();
    dlg.ValueField()->StepUp();
    dlg.repaint();
    const double stepMs = Ms(t);
    // A pair no subtable holds yet: the last glyph with itself.
    const int last = font.NumGlyphs() - 1;
    t.restart();
    dlg.Model().Add(last, last, -20);
    dlg.repaint();
    const double addMs = Ms(t);
    t.restart();
    dlg.DeleteSelectedPair();
    dlg.repaint();
    const double deleteMs = Ms(t);

    std::printf("%s: %d pairs in the list\n", qPrintable(path), rows);
    std::printf("  ovalin-tool info: %.1f ms (reference; target: open <= 1 x)\n", toolMs);
    std::printf("  dialog open, median of 5: %.1f ms (%.2f x info)\n", Median(opens), Median(opens) / toolMs);
    std::printf("  page by page over %zu frames: p95 %.2f ms, max %.2f ms (targets 16 and 33)\n", frames.size(), p95,
                worst);
    std::printf("  select %.2f ms, value step %.2f ms, add %.2f ms, delete %.2f ms (target 16 each)\n", selectMs,
                stepMs, addMs, deleteMs);
}

}  // namespace

int main(int argc, char** argv) {
    ovl::bench::TOffscreenRun run(argc, argv);
    QStringList fonts;
    for (int i = 1; i < argc; ++i)
        fonts << QString::fromLocal8Bit(argv[i]);
    if (fonts.isEmpty())
        fonts = {QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf"),
                 QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")};
    for (const QString& f : fonts)
        Bench(f);
    return 0;
}
