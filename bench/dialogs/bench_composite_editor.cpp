// The composite editor's part of bench_glyph_dialogs (offscreen).
#include <QApplication>
#include <QElapsedTimer>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dialog_bench.h"
#include "dialogs/glyph_preview.h"
#include "editor/composite_editor.h"
#include "font/font.h"
#include "glyph_dialog_benches.h"
#include "render/glyph_drawing.h"

namespace ovl::bench {

namespace {

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int CompositeEditorFigures(const QString& path) {
    TFTfont font;
    if (!font.LoadFromFile(path.toStdString()) || !font.HasGlyf()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(path));
        return 1;
    }
    // Entry i of the stats belongs to glyph i + 1, which is why the loop and the printout below
    // shift by one.
    const std::vector<TFTglyf::CompositeStats> stats = font.Glyf->AllCompositeStats();
    int glyph = 0;
    // Keeps the composite glyph with the most points; the strict comparison keeps the earliest on
    // ties, and glyph stays 0 while none has been seen.
    for (size_t i = 0; i < stats.size(); ++i)
        if (font.Glyf->Kind(int(i) + 1) == GlyphComposite &&
            (!glyph || stats[i].points > stats[size_t(glyph - 1)].points))
            glyph = int(i) + 1;
    if (!glyph) {
        std::fprintf(stderr, "%s has no composite glyph\n", qPrintable(path));
        return 1;
    }

    // The dialog is shown and its pending events run once before any timing, so its first layout
    // and paint stay out of the figures.
    TGlyphEditCompositeForm dlg(font, glyph);
    dlg.show();
    QCoreApplication::processEvents();
    // The scale is truncated to a whole number; at 2 the reference buffer is 828 x 410 * 2 = 820
    // pixels.
    const int dpr = int(dlg.devicePixelRatioF());
    // Reference: the glyph alone filled into a buffer of the main picture's size.
    std::vector<double> reference;
    // The geometry is worked out once, outside the loop, so each reference run times only the
    // buffer and the fill.
    const TPreviewGeometry g = PreviewGeometry(414 * dpr, 410 * dpr);
    // Clamped to at least 1 so the resolution handed to the drawing is never zero.
    const double dpi = std::max(1, dlg.MainPreview()->logicalDpiY());
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        // The buffer is made inside the timed span, so its allocation and fill count toward each
        // reference figure.
        TPixelBuffer buffer(414 * dpr, 410 * dpr, 0xFFFFFFFFu);
        DrawGlyphToBitmap(font, glyph, g.Size, -1, g.OriginY, g.OriginX, TScreenResolution{dpi, dpi}, buffer);
        reference.push_back(t.nsecsElapsed() / 1e6);
    }

    std::vector<double> steps, stores;
    QSpinBox* x = dlg.XOffset();
    // Steps follow the pattern up, up, down, down, so the offset never moves more than two steps
    // from where it started.
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        // Arrow clicks up and down by turns, so the glyph stays in view.
        if (i % 4 < 2)
            x->stepUp();  // stored at once, both pictures drawn
        else
            x->stepDown();
        // The timer is not restarted, so each entry in steps also holds the store time recorded
        // here; steps is never below stores.
        stores.push_back(t.nsecsElapsed() / 1e6);
        // The pictures and the field painted, as the window does after a click.
        QCoreApplication::processEvents();
        steps.push_back(t.nsecsElapsed() / 1e6);
    }
    // The number printed is glyph - 1, the same index used into the stats.
    std::printf("composite editor on %s, glyph %d (%u points, %u components)\n", qPrintable(path), glyph - 1,
                stats[size_t(glyph - 1)].points, stats[size_t(glyph - 1)].elements);
    std::printf("  offset arrow step: median %.2f ms, p95 %.2f ms, max %.2f ms (budget p95 <= 16 ms)\n", Median(steps),
                Percentile(steps, 0.95), Percentile(steps, 1.0));
    std::printf("  of which store and pictures: median %.2f ms, p95 %.2f ms\n", Median(stores),
                Percentile(stores, 0.95));
    std::printf("  reference, the glyph filled alone at 414 x 410: median %.2f ms\n", Median(reference));
    return 0;
}

}  // namespace ovl::bench
