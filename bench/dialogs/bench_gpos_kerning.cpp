// The Kerning dialog on fonts kerned in GPOS (offscreen): opening it five
// times (median; target 300 ms), scrolling the list of exceptions and class
// pairs page by page and then the largest class pair expanded (95th
// percentile and largest step; target 16 ms), and one pair set and saved
// against a plain resave of the same font (medians of five; target 2 x).
//
// Usage: bench_gpos_kerning [font.ttf ...]
//        (default: the GPOS-kerned fonts of the Debian packages on the machine,
//        then DejaVu Sans with classes that expand to 39 million pairs, made by
//        make_big_classes.py with fontTools)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dialog_bench.h"
#include "dialogs/gpos_kerning_model.h"
#include "dialogs/kerning_dialog.h"
#include "font/font.h"
#include "font/kerning.h"

namespace {

using ovl::bench::Median;

// Nanoseconds since start, in milliseconds.
double Ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Page steps through the tree's scroll bar, at most `limit` of them.
std::vector<double> Scroll(QTreeView* tree, int limit) {
    // Starts from the bar's current value rather than zero, so after the scrollTo below it pages
    // from inside the expanded class pair.
    std::vector<double> frames;
    QScrollBar* bar = tree->verticalScrollBar();
    // The step is at least 1, so the value always moves forward; at most limit frames are taken.
    for (int v = bar->value(); v <= bar->maximum() && int(frames.size()) < limit; v += std::max(1, bar->pageStep())) {
        QElapsedTimer t;
        t.start();
        bar->setValue(v);
        tree->viewport()->repaint();
        frames.push_back(Ms(t));
    }
    // Sorted, so the caller's back() is the largest frame and P95 can index straight in.
    std::sort(frames.begin(), frames.end());
    return frames;
}

// Index n * 95 / 100 clamped to the last, e.g. 40 frames give index 38; empty gives 0.
double P95(const std::vector<double>& f) { return f.empty() ? 0 : f[std::min(f.size() - 1, f.size() * 95 / 100)]; }

void Bench(const QString& path) {
    ovl::TFTfont font;
    if (!font.LoadFromFile(path.toStdString())) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return;
    }
    // Fonts with no GPOS kern feature get one line and no figures.
    if (!ovl::TFontKerning(font).UsesGpos()) {
        std::printf("%s: no GPOS kern feature\n", qPrintable(path));
        return;
    }
    std::vector<double> opens;
    // Each dialog is destroyed at the end of its iteration, after its time is stored, so
    // destruction is not counted.
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        ovl::TKerningForm dlg(font);
        dlg.show();
        dlg.repaint();
        QCoreApplication::processEvents();
        opens.push_back(Ms(t));
    }
    // A separate dialog that stays alive for the scrolling and expansion below.
    ovl::TKerningForm dlg(font);
    dlg.show();
    QCoreApplication::processEvents();
    ovl::TGposKerningModel& m = *dlg.GposModel();
    QTreeView* tree = dlg.Tree();
    // Starts with one pair per exception row; the loop adds each class-pair row's child count,
    // taking rows from ExceptionCount() up as the class pairs.
    uint64_t expanded = uint64_t(m.ExceptionCount());
    int largest = -1;
    uint64_t largestPairs = 0;
    // The first row with the most children wins; largest stays -1 when there are no class-pair
    // rows or none has children, and the expansion is then skipped.
    for (int r = m.ExceptionCount(); r < m.rowCount(); ++r) {
        const uint64_t n = uint64_t(m.rowCount(m.index(r, 0)));
        expanded += n;
        if (n > largestPairs) {
            largestPairs = n;
            largest = r;
        }
    }
    const std::vector<double> top = Scroll(tree, 2000);
    std::vector<double> inside;
    double expandMs = 0;
    if (largest >= 0) {
        QElapsedTimer t;
        t.start();
        tree->expand(m.index(largest, 0));
        // Puts the first child of the expanded pair at the top, so the inner Scroll begins within
        // it.
        tree->scrollTo(m.index(0, 0, m.index(largest, 0)), QAbstractItemView::PositionAtTop);
        tree->viewport()->repaint();
        expandMs = Ms(t);
        inside = Scroll(tree, 2000);
    }

    // One pair set and saved, against a plain resave of the same font.
    const QString out = ovl::bench::TOffscreenRun::HomeFile(QStringLiteral("gpos-bench.ttf"));
    // Both fonts are loaded fresh in each run, so edits from one run never reach the next.
    std::vector<double> plain, edited, reads, sets;
    for (int i = 0; i < 5; ++i) {
        ovl::TFTfont a;
        a.LoadFromFile(path.toStdString());
        QElapsedTimer t;
        t.start();
        a.SaveToFile(out.toStdString());
        plain.push_back(Ms(t));
        ovl::TFTfont b;
        b.LoadFromFile(path.toStdString());
        // A missing glyph name, negative here, becomes glyph 0.
        const uint16_t left = uint16_t(std::max(0, ovl::GlyphByName(b, "A")));
        const uint16_t right = uint16_t(std::max(0, ovl::GlyphByName(b, "V")));
        // From here, reads is the TFontKerning construction, sets is the total minus that, and
        // edited is the whole span of reading, setting and saving.
        t.restart();
        ovl::TFontKerning k(b);
        reads.push_back(Ms(t));
        std::string status, why;
        k.Set(left, right, -123, status, why);
        sets.push_back(Ms(t) - reads.back());
        b.SaveToFile(out.toStdString());
        edited.push_back(Ms(t));
    }
    // The saved file lives in the temporary home and is deleted once the five runs end.
    QFile::remove(out);

    std::printf("%s: %d exceptions, %d class pairs, %llu pairs in all when expanded\n", qPrintable(path),
                m.ExceptionCount(), m.ClassPairCount(), static_cast<unsigned long long>(expanded));
    std::printf("  dialog open, median of 5: %.1f ms (target 300)\n", Median(opens));
    std::printf("  top level, page by page over %zu steps: p95 %.2f ms, max %.2f ms (target 16)\n", top.size(),
                P95(top), top.empty() ? 0 : top.back());
    std::printf(
        "  largest class pair (%llu pairs): expand %.2f ms; page by page over %zu steps: p95 %.2f ms, max "
        "%.2f ms (target 16)\n",
        static_cast<unsigned long long>(largestPairs), expandMs, inside.size(), P95(inside),
        inside.empty() ? 0 : inside.back());
    std::printf(
        "  save: plain %.1f ms, one pair set and saved %.1f ms (%.2f x; target 2 x; reading GPOS %.1f ms, "
        "setting %.1f ms)\n",
        Median(plain), Median(edited), Median(edited) / Median(plain), Median(reads), Median(sets));
}

}  // namespace

int main(int argc, char** argv) {
    ovl::bench::TOffscreenRun run(argc, argv);
    QStringList fonts;
    for (int i = 1; i < argc; ++i)
        fonts << QString::fromLocal8Bit(argv[i]);
    if (fonts.isEmpty())
        fonts = {QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf"),
                 QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerifBold.ttf"),
                 QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                 QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"),
                 QStringLiteral("/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf")};
    // Only with no font arguments is the big-classes font built; it joins the list only if the
    // script exits with 0 within 120 seconds.
    if (argc == 1) {
        const QString big = ovl::bench::TOffscreenRun::HomeFile(QStringLiteral("big-classes.ttf"));
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(OVALIN_BENCH_DIR "/make_big_classes.py"),
                    QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), big});
        if (make.waitForFinished(120000) && make.exitCode() == 0)
            fonts << big;
        else
            std::fprintf(stderr, "make_big_classes.py failed: %s\n", make.readAllStandardError().constData());
    }
    // A font that fails is reported by Bench and the rest still run; main returns 0 either way.
    for (const QString& f : fonts)
        Bench(f);
    return 0;
}
