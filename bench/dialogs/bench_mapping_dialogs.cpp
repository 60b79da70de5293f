// The Cmap and Post dialogs on a large font (offscreen): opening each five
// times (median against one `ovalin-tool info` run of the same file, the
// same-run reference), stepping the Cmap dialog's scroll bar through all
// glyphs by its large change (95th percentile and largest frame), and Add
// then Delete of a code in (3,1) and in (3,10) when the font has them.
//
// Usage: bench_mapping_dialogs [font.ttf]   (default: Droid Sans Fallback)
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dialog_bench.h"
#include "dialogs/mapping_dialog.h"
#include "dialogs/post_dialog.h"
#include "font/font.h"
#include "platform/messages.h"
#include "widgets/spin_edit.h"

namespace {

using ovl::bench::Median;

// Construction, show, repaint and one event pass are timed; the return value is taken before the
// dialog's destructor runs, so destruction is not counted.
template <class Dialog>
double OpenMs(ovl::TFTfont& font) {
    QElapsedTimer t;
    t.start();
    Dialog dlg(font);
    dlg.show();
    dlg.repaint();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    ovl::bench::TOffscreenRun run(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    ovl::TFTfont font;
    if (!font.LoadFromFile(path.toStdString())) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return 1;
    }

    std::vector<double> cmapOpen, postOpen;
    for (int i = 0; i < 5; ++i) {
        // The two dialogs alternate, so each gets five opens spread over the same stretch of the
        // run.
        cmapOpen.push_back(OpenMs<ovl::TMappingDlg>(font));
        postOpen.push_back(OpenMs<ovl::TPostForm>(font));
    }

    QElapsedTimer toolTimer;
    toolTimer.start();
    QProcess tool;
    tool.start(QStringLiteral(OVALIN_TOOL), {QStringLiteral("info"), path});
    tool.waitForFinished(120000);
    const double toolMs = toolTimer.nsecsElapsed() / 1e6;

    ovl::TMappingDlg dlg(font);
    dlg.show();
    QCoreApplication::processEvents();
    // A found subtable comes back as a 1-based position and 0 means absent, hence the row is
    // unicode - 1 and nothing is selected for 0.
    const size_t unicode = font.HasCmap() ? font.Cmap->FindSubtable(3, 1) : 0;
    if (unicode)
        dlg.Subtables()->setCurrentRow(int(unicode) - 1);
    std::vector<double> frames;
    QScrollBar* bar = dlg.ScrollBar();
    // Goes from 0 up to the maximum in page steps, each frame a setValue plus a full dialog
    // repaint.
    for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
        QElapsedTimer t;
        t.start();
        bar->setValue(v);
        dlg.repaint();
        frames.push_back(t.nsecsElapsed() / 1e6);
    }
    // Sorted on a copy; frames itself is only used afterwards for its count.
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double p95 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    const double worst = sorted.empty() ? 0 : sorted.back();

    std::printf("font: %s, %d glyphs\n", qPrintable(path), font.NumGlyphs());
    std::printf("ovalin-tool info: %.1f ms (reference; the dialogs' target is <= 0.5 x)\n", toolMs);
    std::printf("Cmap dialog open, median of 5: %.1f ms (%.2f x info)\n", Median(cmapOpen), Median(cmapOpen) / toolMs);
    std::printf("Post dialog open, median of 5: %.1f ms (%.2f x info)\n", Median(postOpen), Median(postOpen) / toolMs);
    std::printf("scroll by 10 over %zu frames: p95 %.2f ms, max %.2f ms (targets 16 and 33)\n", frames.size(), p95,
                worst);

    // Each of the two encodings runs only if the font has that subtable; missing ones print
    // nothing.
    for (auto [p, e] : {std::pair<int, int>{3, 1}, {3, 10}}) {
        const size_t at = font.HasCmap() ? font.Cmap->FindSubtable(uint16_t(p), uint16_t(e)) : 0;
        if (!at)
            continue;
        dlg.Subtables()->setCurrentRow(int(at) - 1);
        bar->setValue(1);
        // A code unmapped in the subtable.
        uint32_t code = 0xE000;
        while (dlg.Model().GlyphOf(code) >= 0)
            ++code;
        dlg.CodeField()->SetValue(code);
        // Started after the search and SetValue, so only the Add and its repaint are timed.
        QElapsedTimer t;
        t.start();
        dlg.AddClick();
        dlg.repaint();
        const double addMs = t.nsecsElapsed() / 1e6;
        // The delete figure also covers finding the code in Codes() and selecting its row.
        t.restart();
        const auto& codes = dlg.Model().Codes();
        // The code's position in Codes() is used as the list row, which assumes the list shows the
        // codes in that order.
        const auto line = std::find(codes.begin(), codes.end(), code) - codes.begin();
        dlg.CodesList()->setCurrentIndex(dlg.CodesList()->model()->index(int(line), 0));
        dlg.DeleteClick();
        dlg.repaint();
        const double deleteMs = t.nsecsElapsed() / 1e6;
        std::printf("(%d,%d) Add %.2f ms, Delete %.2f ms (target 16 each)\n", p, e, addMs, deleteMs);
    }
    return 0;
}
