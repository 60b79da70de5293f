// Instances of a variable font (Open Sans VF), offscreen:
//   - every glyph drawn at 48 pixels per em into overview cells at three
//     instances, against the default master (budget: 1.5 times);
//   - a glyph editor (1000 x 700 area) on a glyph of 2,000 points with
//     variations, redrawn after each of 20 moves of the weight slider
//     (budget: 16 ms).
// Medians of several runs.
//
// Usage: bench_variations [OpenSans-VF.ttf]
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "../dialogs/dialog_bench.h"
#include "editor/editor_host.h"
#include "editor/glyph_edit_form.h"
#include "font/font.h"
#include "font/variations/gvar.h"
#include "font/variations/instance.h"
#include "render/glyph_drawing.h"

namespace {

using namespace ovl;

// Host for the editor: a 50-unit grid with bearings shown, and one list returned for both
// horizontal and vertical guides; that list starts empty.
class TBenchHost : public IEditorHost {
public:
    int GridDistance() const override { return 50; }
    bool ShowBearings() const override { return true; }
    const QList<int>& HorizontalGuides() const override { return Guides; }
    const QList<int>& VerticalGuides() const override { return Guides; }
    void EditorChanged(TGlyphEditForm*) override {}
    QList<int> Guides;
};

// Wall time of one call of `run` in milliseconds, from nanoseconds: 2,500,000 ns gives 2.5.
double TimeMs(const std::function<void()>& run) {
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

// Each of the `runs` calls is timed on its own, so one slow run moves the median less than it
// would move a mean.
double Median(int runs, const std::function<void()>& run) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i)
        v.push_back(TimeMs(run));
    return bench::Median(v);
}

// Every glyph into a 48 px overview cell, at one instance (null: default).
void DrawAll(const TFTfont& font, const TGlyphInstancer* instance) {
    // 48 * 0.75 = 36 points, which at 96 dpi is 48 pixels. One bitmap serves every glyph and is
    // reset to the cell size before each draw; glyph numbers run from 1 to Count().
    const TCellGeometry cell = OverviewCellGeometry(96, 96, 0, 48 * 0.75);
    TPixelBuffer bitmap(cell.width, cell.height);
    for (int g = 1; g <= font.Glyf->Count(); ++g) {
        bitmap.Reset(cell.width, cell.height);
        DrawGlyphToBitmap(font, g, cell.size, cell.clipTop, cell.originY, cell.originX, TScreenResolution{}, bitmap,
                          instance);
    }
}

// The default and the instance drawn in turn, nine times each (a busy
// machine slows both alike): their medians.
std::pair<double, double> Compare(const TFTfont& font, const TGlyphInstancer& instance) {
    // Default and instance alternate within each of the nine rounds rather than running as two
    // blocks.
    std::vector<double> a, b;
    for (int i = 0; i < 9; ++i) {
        a.push_back(TimeMs([&] { DrawAll(font, nullptr); }));
        b.push_back(TimeMs([&] { DrawAll(font, &instance); }));
    }
    return {bench::Median(a), bench::Median(b)};
}

// Tiles simple glyphs with their variations into glyph `target` until it
// holds `wanted` points; tuples of one region are merged.
bool TileWithVariations(TFTfont& font, int target, size_t wanted) {
    // Without a readable gvar table there are no variations to tile, so the tiling fails.
    TGvarTable gvar;
    if (!ReadGvar(font, gvar))
        return false;
    struct TPart {
        TGlyphSimpleData outline;
        TGlyphVariations variations;
        double dx, dy;
    };
    std::vector<TPart> parts;
    size_t total = 0;
    double x = -15000, y = 14000;
    // Glyphs are taken in glyph order. A glyph is skipped when it is not a simple outline or has
    // fewer than 20 points, when it would push the total past 60,000 (point numbers are 16-bit),
    // or when its variations fail to decode or are empty. gvar indexes glyphs from 0, hence g - 1;
    // the point count passed adds the four phantom points that gvar counts after the outline.
    for (int g = 1; g <= font.Glyf->Count() && total < wanted; ++g) {
        TGlyphSimpleData scratch;
        const TGlyphSimpleData* s = font.Glyf->Outline(g, scratch);
        if (!s || s->points.size() < 20 || total + s->points.size() > 60000)
            continue;
        TPart part{*s, {}, x, y};
        std::string why;
        if (!gvar.Decode(uint16_t(g - 1), uint32_t(s->points.size() + 4), part.variations, why) ||
            part.variations.Empty())
            continue;
        total += s->points.size();
        parts.push_back(std::move(part));
        // Twenty parts to a row: after the twentieth, x reaches -15000 + 20 * 1500 = 15000, which
        // is past 14000, so the next row starts 1500 units lower.
        x += 1500;
        if (x > 14000) {
            x = -15000;
            y -= 1500;
        }
    }
    // Glyphs ran out before reaching `wanted` points.
    if (total < wanted)
        return false;
    TGlyphSimpleData tiled;
    // A region is keyed by its peak, start and end coordinates joined into one vector, so parts
    // with equal regions share one merged tuple. Each merged tuple spans all `total` points plus
    // four phantom slots.
    std::map<std::vector<int16_t>, TTupleVariation> regions;
    const size_t n = total + 4;
    size_t at = 0;
    for (const TPart& part : parts) {
        for (const TGlyphPoint& p : part.outline.points)
            tiled.points.push_back({p.onCurve, p.x + part.dx, p.y + part.dy});
        for (uint16_t e : part.outline.endPoints)
            tiled.endPoints.push_back(uint16_t(e + at));
        for (const TTupleVariation& t : part.variations.tuples) {
            std::vector<int16_t> key = t.peak;
            key.insert(key.end(), t.start.begin(), t.start.end());
            key.insert(key.end(), t.end.begin(), t.end.end());
            TTupleVariation& merged = regions[key];
            // An empty `touched` marks an entry that has just been created: it takes the region
            // and zeroed arrays of length n. Points of parts without this region, and the phantom
            // slots, stay untouched at zero.
            if (merged.touched.empty()) {
                merged.peak = t.peak;
                merged.start = t.start;
                merged.end = t.end;
                merged.touched.assign(n, 0);
                merged.dx.assign(n, 0);
                merged.dy.assign(n, 0);
            }
            // The part's deltas go to its own slice starting at `at`; its phantom-point deltas,
            // indexed past its outline, are not copied.
            for (size_t p = 0; p < part.outline.points.size(); ++p) {
                merged.touched[at + p] = t.touched[p];
                merged.dx[at + p] = t.dx[p];
                merged.dy[at + p] = t.dy[p];
            }
        }
        at += part.outline.points.size();
    }
    TGlyphVariations all;
    // Tuples come out in the map's key order.
    for (auto& [key, t] : regions)
        all.tuples.push_back(std::move(t));
    *font.Glyf->EditSimple(target) = std::move(tiled);
    // The target's entry, at gvar index target - 1, is encoded from the merged tuples, and the raw
    // gvar bytes are replaced by what Splice returns.
    for (auto& raw : font.RawTables)
        if (raw.tag == MakeTag("gvar"))
            raw.data = gvar.Splice(uint16_t(target - 1), gvar.Encode(all));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bench::TOffscreenRun run(argc, argv);
    const std::string path = argc > 1 ? argv[1] : OVALIN_SOURCE_DIR "/tests/data/variable/OpenSans-VF.ttf";
    TFTfont font;
    TDesignSpace space;
    std::string why;
    // Fails when the font does not load, has no glyf table, or its design space cannot be read.
    if (!font.LoadFromFile(path) || !font.Glyf || !space.Read(font, why)) {
        std::fprintf(stderr, "cannot read the variable font %s\n", path.c_str());
        return 1;
    }
    std::printf("Instances of %s (%d glyphs); medians, ms\n", path.c_str(), font.Glyf->Count());
    {
        // Reading the font, and the part of it that checks the variation
        // tables (every glyph's gvar data against its points).
        const double load = Median(9, [&] {
            // A fresh font for each run, so no state carries over from an earlier load.
            TFTfont again;
            again.LoadFromFile(path);
        });
        const double check = Median(9, [&] {
            std::vector<std::string> problems;
            CheckVariationTables(font, problems);
        });
        std::printf("opening the font: %.1f, of which checking its variation tables %.1f\n", load, check);
    }
    for (const char* setting : {"wght=800,wdth=75", "wght=300", "wght=650,wdth=88"}) {
        std::vector<double> user;
        space.ParseSettings(setting, user, why);
        // The instancer is built outside the timed part, so only the drawing is compared.
        const TGlyphInstancer instance(font, space.Normalize(user));
        const auto [base, t] = Compare(font, instance);
        std::printf("every glyph at 48 px: default %.1f, %-17s %.1f  (%.2fx; budget 1.5x)\n", base, setting, t,
                    t / base);
    }

    // The first simple glyph takes the tiles.
    int glyph = 1;
    while (glyph < font.Glyf->Count() && font.Glyf->Kind(glyph) != GlyphSimple)
        ++glyph;
    if (!TileWithVariations(font, glyph, 2000)) {
        std::fprintf(stderr, "cannot build a glyph of 2,000 points\n");
        return 1;
    }
    TGlyphSimpleData scratch;
    const TGlyphSimpleData* outline = font.Glyf->Outline(glyph, scratch);
    const size_t points = outline->points.size();
    {
        // Axis 0 at 800 with the other axes at their defaults. Applying this instance once
        // confirms that the spliced gvar data fits the tiled outline before anything is timed.
        std::vector<double> user = space.Defaults();
        user[0] = 800;
        TGlyphSimpleData varied;
        if (!TGlyphInstancer(font, space.Normalize(user)).Simple(glyph, *outline, varied)) {
            std::fprintf(stderr, "the tiled glyph's variations do not apply\n");
            return 1;
        }
    }
    TBenchHost host;
    TGlyphEditForm editor(&host, font, glyph, TWindowTag());
    // A first guess at the size, then grown by whatever the editing area still lacks to be 1000 x
    // 700; processEvents lets the layout settle before the area is measured.
    editor.resize(1035, 735);
    editor.show();
    QCoreApplication::processEvents();
    editor.resize(editor.size() + (QSize(1000, 700) - editor.EditingArea()->size()));
    QCoreApplication::processEvents();
    editor.FitGlyph();
    QImage target(editor.EditingArea()->size(), QImage::Format_RGB32);
    auto redraw = [&] {
        editor.Repaint();
        QPainter p(&target);
        editor.EditingArea()->render(&p);
    };
    // The redraw with no change of location, to compare against the slider moves.
    const double still = Median(20, redraw);
    int step = 0;
    const double moved = Median(20, [&] {
        // The weight slider one step further, then the editor redrawn.
        std::vector<double> user = space.Defaults();
        // `step` outlives the runs, so the weight cycles through 21 values from 300 to 800 in
        // steps of 25: step 5 gives 425, and step 21 returns to 300.
        user[0] = 300 + 25 * (step++ % 21);
        font.DrawLocation = space.Normalize(user);
        redraw();
    });
    std::printf("editor of a %zu-point glyph: redraw at the default %.2f, after a slider move %.2f (budget 16)\n",
                points, still, moved);
    return 0;
}
