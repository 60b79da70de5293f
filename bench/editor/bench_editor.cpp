// The glyph editor on large outlines, offscreen, 1000 x 700 editing area,
// point mode with every marker shown. Medians of 20 runs, each beside its
// budget:
//   - rebuild + paint at fit zoom, at Zoom 10000 and at 128000 centred on a
//     point, against drawing the same glyph at the same scale into a
//     1000 x 700 bitmap with the whole-glyph rasteriser (the reference);
//   - each transformation of all contours, its undo and its redo, each with
//     the one rebuild that follows; moving all points; the 20,000-point time
//     against the 5,000-point one.
// Glyphs: the simple glyphs of DejaVu Sans tiled in glyph order into one
// glyph within +-15,000 units until it has 20,000 (or 5,000) points, and
// DejaVu Sans uni2603, its largest glyph.
//
// Usage: bench_editor [DejaVuSans.ttf]
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

#include "../dialogs/dialog_bench.h"
#include "editor/editor_host.h"
#include "editor/glyph_edit_form.h"
#include "font/font.h"
#include "platform/allocator.h"
#include "render/glyph_drawing.h"
#include "render/scanline_fill.h"

namespace {

using namespace ovl;

class TBenchHost : public IEditorHost {
public:
    int GridDistance() const override { return 50; }
    bool ShowBearings() const override { return true; }
    const QList<int>& HorizontalGuides() const override { return Guides; }
    const QList<int>& VerticalGuides() const override { return Guides; }
    void EditorChanged(TGlyphEditForm*) override {}
    QList<int> Guides{0, 500, 1000};
};

double TimeMs(const std::function<void()>& run) {
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

double Median20(const std::function<void()>& run) {
    std::vector<double> v;
    for (int i = 0; i < 20; ++i)
        v.push_back(TimeMs(run));
    return bench::Median(v);
}

// Tiles the simple glyphs of the font into glyph `target` until it holds at
// least `wanted` points, rows of 1,500 units from (-15,000, 14,000) down.
bool Tile(TFTfont& font, int target, size_t wanted) {
    TGlyphSimpleData tiled;
    double x = -15000, y = 14000;
    for (int round = 0; tiled.points.size() < wanted && round < 100; ++round) {
        for (int g = 1; g <= font.Glyf->Count() && tiled.points.size() < wanted; ++g) {
            if (g == target || font.Glyf->Kind(g) != GlyphSimple)
                continue;
            TGlyphSimpleData scratch;
            const TGlyphSimpleData* s = font.Glyf->Outline(g, scratch);
            if (!s || s->endPoints.empty())
                continue;
            if (tiled.points.size() + s->points.size() > 65535 || tiled.endPoints.size() + s->endPoints.size() > 32767)
                return false;
            const uint16_t base = uint16_t(tiled.points.size());
            for (const TGlyphPoint& p : s->points)
                tiled.points.push_back({p.onCurve, p.x + x, p.y + y});
            for (uint16_t e : s->endPoints)
                tiled.endPoints.push_back(uint16_t(base + e));
            x += 1500;
            if (x > 13500) {
                x = -15000;
                y -= 2000;
                if (y < -14000)
                    y = 14000;
            }
        }
    }
    TGlyphSimpleData* dst = font.Glyf->EditSimple(target);
    if (!dst)
        return false;
    dst->points = std::move(tiled.points);
    dst->endPoints = std::move(tiled.endPoints);
    dst->instructions.clear();
    return true;
}

struct TFigures {
    double fit = 0, zoom10000 = 0, zoom128000 = 0, reference = 0;
    std::vector<std::pair<const char*, double>> ops;
    double movePoints = 0;
};

void Paint(TGlyphEditForm& e, QImage& target) {
    QPainter p(&target);
    e.EditingArea()->render(&p);
}

TFigures Measure(TFTfont& font, int glyph) {
    TFigures f;
    TBenchHost host;
    TGlyphEditForm editor(&host, font, glyph, TWindowTag());
    editor.resize(1000 + 18 + 17, 700 + 18 + 17);
    editor.show();
    QCoreApplication::processEvents();
    const QSize extra = QSize(1000, 700) - editor.EditingArea()->size();
    editor.resize(editor.size() + extra);
    QCoreApplication::processEvents();
    editor.SetContourMode(false);
    editor.SetShowAllPoints(true);
    editor.FitGlyph();
    QImage target(editor.EditingArea()->size(), QImage::Format_RGB32);
    auto rebuildAndPaint = [&] {
        editor.Repaint();
        Paint(editor, target);
    };
    f.fit = Median20(rebuildAndPaint);

    // The reference: the same glyph, same scale, one bitmap.
    const double size = editor.Zoom() / 1000 * font.Head->unitsPerEm * 72.0 / 96.0;
    TPixelBuffer bitmap(1000, 700);
    f.reference = Median20([&] {
        bitmap.Reset(1000, 700);
        DrawGlyphToBitmap(font, glyph, size, 0, 350, 500, TScreenResolution{96, 96}, bitmap);
    });

    TGlyphSimpleData scratch;
    const TGlyphSimpleData* s = font.Glyf->Outline(glyph, scratch);
    const TGlyphPoint centre = s->points[s->points.size() / 2];
    for (double zoom : {10000.0, 128000.0}) {
        editor.SetZoom(zoom);
        editor.ScrollTo(std::llround(centre.x * zoom / 1000), std::llround(-centre.y * zoom / 1000));
        (zoom == 10000 ? f.zoom10000 : f.zoom128000) = Median20(rebuildAndPaint);
    }
    editor.FitGlyph();
    editor.SetContourMode(true);

    TOutlineEditor& ops = editor.Outline();
    std::vector<uint16_t> all;
    for (size_t c = 1; c <= s->endPoints.size(); ++c)
        all.push_back(uint16_t(c));
    std::vector<uint16_t> allPoints;
    for (size_t p = 1; p <= s->points.size(); ++p)
        allPoints.push_back(uint16_t(p));
    auto rebuilt = [&] { (void)editor.AreaImage(); };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"move contours", [&] { ops.MoveContours(0.5, -0.25, all); }},
        {"scale contours", [&] { ops.ScaleContours(0.999, 1.001, 0, 0, all); }},
        {"rotate contours", [&] { ops.RotateContours(0.001, 0, 0, all); }},
        {"skew contours", [&] { ops.SkewContours(0.001, 0, 0, 0, all); }},
    };
    for (const auto& [name, apply] : cases) {
        std::vector<double> a, u, r;
        for (int i = 0; i < 20; ++i) {
            a.push_back(TimeMs([&] { apply(); rebuilt(); }));
            u.push_back(TimeMs([&] { editor.UndoOption().Undo(); rebuilt(); }));
            r.push_back(TimeMs([&] { editor.UndoOption().Redo(); rebuilt(); }));
        }
        f.ops.push_back({name, bench::Median(a)});
        f.ops.push_back({"  undo", bench::Median(u)});
        f.ops.push_back({"  redo", bench::Median(r)});
    }
    f.movePoints = Median20([&] {
        ops.MovePoints(0.25, 0.5, allPoints);
        rebuilt();
    });
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksInProcess();  // as the program does
    bench::TOffscreenRun run(argc, argv);
    const std::string path = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    auto load = [&](TFTfont& font) {
        if (!font.LoadFromFile(path) || !font.Glyf || !font.Head) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            std::exit(1);
        }
    };
    std::printf("Glyph editor, 1000 x 700 area, point mode, all markers; medians of 20 runs (ms)\n");

    TFigures big;
    size_t bigPoints = 0;
    double small = 0;
    for (size_t wanted : {size_t(5000), size_t(20000)}) {
        TFTfont font;
        load(font);
        const int glyph = 2;
        if (!Tile(font, glyph, wanted)) {
            std::fprintf(stderr, "cannot tile %zu points\n", wanted);
            return 1;
        }
        TGlyphSimpleData scratch;
        const size_t points = font.Glyf->Outline(glyph, scratch)->points.size();
        const TFigures f = Measure(font, glyph);
        if (wanted == 20000) {
            big = f;
            bigPoints = points;
        } else {
            small = f.movePoints;
            std::printf("\n%zu-point glyph: move all points %.2f\n", points, f.movePoints);
            for (const auto& [name, ms] : f.ops)
                std::printf("  %-16s %.2f\n", name, ms);
        }
    }
    std::printf("\n%zu-point tiled glyph:\n", bigPoints);
    std::printf("  rebuild + paint, fit zoom     %8.2f  (budget 16; reference draw %.2f, budget 3x = %.2f)\n",
                big.fit, big.reference, 3 * big.reference);
    std::printf("  rebuild + paint, Zoom 10000   %8.2f  (budget 16)\n", big.zoom10000);
    std::printf("  rebuild + paint, Zoom 128000  %8.2f  (budget 16)\n", big.zoom128000);
    for (const auto& [name, ms] : big.ops)
        std::printf("  %-28s %8.2f  (budget 16 + one rebuild, included)\n", name, ms);
    std::printf("  move all points              %8.2f  (budget 33)\n", big.movePoints);
    std::printf("  20,000 / 5,000 points (move all points) %.2f  (budget 6)\n", small > 0 ? big.movePoints / small : 0);

    // DejaVu Sans uni2603, its largest glyph.
    TFTfont font;
    load(font);
    if (font.Cmap) {
        const size_t sub = font.Cmap->FindSubtable(3, 1);
        const long at = font.Cmap->FindCode(3, 1, 0x2603);
        TCmapMapping m;
        if (sub != 0 && at >= 0 && font.Cmap->Mapping(sub, size_t(at), m)) {
            const TFigures f = Measure(font, int(m.glyphId) + 1);
            std::printf("\nuni2603:\n  rebuild + paint fit %.2f (reference %.2f), Zoom 10000 %.2f, Zoom 128000 %.2f\n",
                        f.fit, f.reference, f.zoom10000, f.zoom128000);
        }
    }
    return 0;
}
