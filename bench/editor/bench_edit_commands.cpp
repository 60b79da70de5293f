// The glyph editor's core on large outlines, without widgets: each point and
// contour command on all points or contours with its undo and its redo,
// paste of a whole-glyph contour block, adding 1,000 traced contours, the
// hit tests of a press, a rubber-band release over the whole glyph and the
// core part of one drag move (snapping against 100 guides, the moved copy
// for "Redraw while moving"). Each figure is the median of 20 runs, printed
// beside its budget and beside one rebuild of the editor's pixel glyph (the
// polygons a repaint fills) at the same zoom; the window's paint comes on
// top of that rebuild and is measured by the editor window's benchmark.
// Glyphs: the simple glyphs of DejaVu Sans tiled in glyph order into one
// glyph within +-15,000 units until it has 20,000 (or 5,000) points.
//
// Usage: bench_edit_commands [DejaVuSans.ttf]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "edit/contour_ops.h"
#include "edit/drag_geometry.h"
#include "edit/hit_test.h"
#include "edit/tool_mode.h"
#include "font/font.h"
#include "platform/allocator.h"
#include "render/pixel_coordinates.h"
#include "trace/contours.h"

namespace {

using namespace ovl;

// Runs 20 times; reset runs after each timing and is not counted, and the result is the mean of
// the 10th and 11th sorted times.
double Median20(const std::function<void()>& run, const std::function<void()>& reset = {}) {
    std::vector<double> v;
    for (int i = 0; i < 20; ++i) {
        const auto a = std::chrono::steady_clock::now();
        run();
        const auto b = std::chrono::steady_clock::now();
        v.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        if (reset)
            reset();
    }
    std::sort(v.begin(), v.end());
    return (v[9] + v[10]) / 2;
}

// The simple glyphs of the font tiled into glyph `target`, rows of 1,500
// units from (-15,000, 14,000) down to -13,000 and then over them again,
// until it holds `wanted` points; everything stays inside the square.
bool Tile(TFTfont& font, int target, size_t wanted) {
    // The tiled outline is built apart and replaces the target only at the end, so the source
    // glyphs are read unchanged.
    TGlyphSimpleData tiled;
    double x = -15000, y = 14000;
    // The size check comes before a whole glyph is added, so the result can pass wanted by one
    // glyph's points; at most 100 passes are made.
    for (int round = 0; tiled.points.size() < wanted && round < 100; ++round) {
        for (int g = 1; g <= font.Glyf->Count() && tiled.points.size() < wanted; ++g) {
            // The target is skipped so it is not copied into itself, and composites are skipped.
            if (g == target || font.Glyf->Kind(g) != GlyphSimple)
                continue;
            TGlyphSimpleData scratch;
            const TGlyphSimpleData* s = font.Glyf->Outline(g, scratch);
            if (!s || s->endPoints.empty())
                continue;
            // End points index into points, so each glyph's are shifted by the count already
            // tiled; the index type is 16 bits.
            const uint16_t base = uint16_t(tiled.points.size());
            for (const TGlyphPoint& p : s->points)
                tiled.points.push_back({p.onCurve, p.x + x, p.y + y});
            for (const uint16_t e : s->endPoints)
                tiled.endPoints.push_back(uint16_t(base + e));
            // Each glyph moves 1,500 units right; past 13,500 a new row starts 1,500 lower, and
            // below -13,000 the rows restart 250 * (round + 1) lower than 14,000, e.g. 13,750 in
            // the first pass.
            x += 1500;
            if (x > 13500) {
                x = -15000;
                y -= 1500;
                if (y < -13000)
                    y = 14000 - 250 * (round + 1);
            }
        }
    }
    // Without an editable simple glyph the tiling is dropped and Open fails.
    TGlyphSimpleData* s = font.Glyf->EditSimple(target);
    if (!s)
        return false;
    *s = std::move(tiled);
    return true;
}

// One font, its tiled glyph, and the editors, view, pixel glyph and guides that work on it.
struct TBench {
    TFTfont Font;
    TvrcUndoRedoRepeat History;
    int Glyph = 0;
    std::unique_ptr<TOutlineEditor> Outline;
    std::unique_ptr<TContourEditor> Contours;
    std::unique_ptr<TToolMachine> Tool;
    TEditorView View;
    TPixelCoordinatesGlyphSimple Pixels;
    std::vector<int> Guides;

    bool Open(const char* path, size_t points) {
        if (!Font.LoadFromFile(path) || !Font.Glyf)
            return false;
        // The first simple glyph with at least one contour becomes the target; if none exists
        // Glyph stays 0 and is passed to Tile as is.
        for (int g = 1; g <= Font.Glyf->Count() && !Glyph; ++g)
            if (Font.Glyf->Kind(g) == GlyphSimple && Font.Glyf->Counts(g).contours > 0)
                Glyph = g;
        if (!Tile(Font, Glyph, points))
            return false;
        History.SetAllowGroupUndo(false);
        // The contour editor and the tool machine are given *Outline, so Outline is made first.
        Outline = std::make_unique<TOutlineEditor>(Font, Glyph, History);
        Contours = std::make_unique<TContourEditor>(*Outline);
        Tool = std::make_unique<TToolMachine>(*Outline);
        // The rectangles used by the rubber bands below, -10 to 1010 by -10 to 710, cover this
        // whole view.
        View.Width = 1000;
        View.Height = 700;
        // 100 guides from -15,000 to 14,700, 300 units apart, used both across and down.
        for (int k = 0; k < 100; ++k)
            Guides.push_back(-15000 + 300 * k);
        return true;
    }
    void Fit() {
        const TGlyphSimpleData& s = *Outline->Outline();
        // Bounding box of every point; the start values are out of reach of any point in the tiled
        // glyph.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const TGlyphPoint& p : s.points) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        View.FitGlyph(x0, y0, x1, y1);
    }
    // What a repaint rebuilds before it fills: the pixel glyph of the outline.
    void Rebuild(const std::vector<TGlyphPoint>* moved = nullptr) {
        // Reset first, so nothing from an earlier build stays in the polygons.
        Pixels = TPixelCoordinatesGlyphSimple();
        // Zoom 10000 gives a scale of 10.
        Pixels.ScaleX = Pixels.ScaleY = View.Zoom / 1000;
        // The origin is the view's centre less the scroll, e.g. 1000 / 2 - 0 = 500.
        Pixels.OriginX = int32_t(View.Width / 2 - View.ScrollX);
        Pixels.OriginY = int32_t(View.Height / 2 - View.ScrollY);
        // The clip reaches one pixel past each edge of the view.
        Pixels.ClipRect = {-1, -1, View.Width + 1, View.Height + 1};
        const TGlyphSimpleData& s = *Outline->Outline();
        // A moved copy keeps the outline's own end points, so only positions change.
        if (moved)
            Pixels.AddOutline(*moved, s.endPoints);
        else
            Pixels.AddOutline(s);
        Pixels.BuildPolygons();
    }
    TToolScene Scene(bool contourMode) {
        std::vector<TPixelRect> rects;
        // Selected contours are 1-based; those past the pixel glyph's rectangles are left out.
        for (const uint16_t c : Outline->SelectedContours)
            if (c <= Pixels.ContourRects.size())
                rects.push_back(Pixels.ContourRects[c - 1u]);
        TToolScene scene;
        scene.View = &View;
        scene.Polygons = Pixels.Polygons();
        scene.PolygonContours = Pixels.PolygonContours;
        scene.SelectionRect = SelectionRect(rects);
        scene.HorizontalGuides = Guides;
        scene.VerticalGuides = Guides;
        scene.ContourMode = contourMode;
        scene.Snap = true;
        return scene;
    }
    // 1 to n, the 1-based numbering the selections use.
    std::vector<uint16_t> All(size_t n) const {
        std::vector<uint16_t> v(n);
        for (size_t k = 0; k < n; ++k)
            v[k] = uint16_t(k + 1);
        return v;
    }
    void SelectAllPoints() { Outline->SelectedPoints = All(Outline->Outline()->points.size()); }
    void SelectAllContours() { Outline->SelectedContours = All(Outline->Outline()->endPoints.size()); }
};

struct TRow {
    const char* what;
    double ms5000, ms20000;
    double budget;
};

// ratio is the 20,000-point time over the 5,000-point time, 0 when the latter is 0; only the
// 20,000-point time is checked against the budget.
void Print(const TRow& r, double rebuild) {
    const double ratio = r.ms5000 > 0 ? r.ms20000 / r.ms5000 : 0;
    std::printf("%-44s %8.3f %8.3f %6.2f   <= %4.0f ms + rebuild %.3f  %s\n", r.what, r.ms5000, r.ms20000, ratio,
                r.budget, rebuild, r.ms20000 <= r.budget ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    ovl::KeepLargeBlocksInProcess();  // as the program does
    const char* path = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    TBench small, large;
    // Either glyph failing to tile ends the run with status 2.
    if (!small.Open(path, 5000) || !large.Open(path, 20000)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    std::printf("points: %zu and %zu, contours: %zu and %zu; medians of 20 runs in ms\n",
                small.Outline->Outline()->points.size(), large.Outline->Outline()->points.size(),
                small.Outline->Outline()->endPoints.size(), large.Outline->Outline()->endPoints.size());
    small.Fit();
    large.Fit();
    // The reference rebuild is timed on the 20,000-point glyph at fit zoom only.
    const double rebuild = Median20([&] { large.Rebuild(); });
    std::printf("one rebuild of the pixel glyph at fit zoom (20,000 points): %.3f ms\n\n", rebuild);
    std::printf("%-44s %8s %8s %6s\n", "", "5,000", "20,000", "ratio");

    // Each command on everything: the command, its undo, its redo.
    struct TCommand {
        const char* name;
        std::function<void(TBench&)> select;
        std::function<TEditResult(TBench&)> run;
        // The default budget; the paste and the traced contours override it with 33.
        double budget = 16;
    };
    TContourList traced;
    // 1,000 lists of 10 points, 30 units apart along x; every third point gets 2 as its last
    // argument, the others 1.
    for (int k = 0; k < 1000; ++k) {
        TScreenTrueTypePointList list;
        for (int p = 0; p < 10; ++p)
            list.Add(-15000 + 30 * k + p, 1000 + (p % 2) * 20 + p, p % 3 == 0 ? 2 : 1);
        traced.Add(list);
    }
    const TCommand commands[] = {
        {"Add points (all)", [](TBench& b) { b.SelectAllPoints(); }, [](TBench& b) { return b.Contours->AddPoints(); }},
        {"Delete points (all)", [](TBench& b) { b.SelectAllPoints(); },
         [](TBench& b) { return b.Contours->DeletePointsCommand(); }},
        {"On curve (all)", [](TBench& b) { b.SelectAllPoints(); }, [](TBench& b) { return b.Contours->OnCurve(); }},
        {"Off curve (all)", [](TBench& b) { b.SelectAllPoints(); }, [](TBench& b) { return b.Contours->OffCurve(); }},
        {"Change direction (all)", [](TBench& b) { b.SelectAllContours(); },
         [](TBench& b) { return b.Contours->ChangeDirection(); }},
        {"Delete contours (all)", [](TBench& b) { b.SelectAllContours(); },
         [](TBench& b) { return b.Contours->DeleteContoursCommand(); }},
        {"Paste the whole glyph's block", [](TBench& b) { b.SelectAllContours(); },
         [](TBench& b) { return b.Contours->PasteContours(b.Contours->CopyContours()); }, 33},
        {"AddConvertedContours (1,000 contours)", [](TBench&) {},
         [&](TBench& b) { return b.Contours->AddConvertedContours(traced); }, 33},
    };
    for (const TCommand& c : commands) {
        double apply[2], undo[2], redo[2];
        TBench* benches[2] = {&small, &large};
        for (int k = 0; k < 2; ++k) {
            TBench& b = *benches[k];
            bool ok = true;
            // Each run selects and applies, then the untimed undo puts the glyph back, so every
            // run starts from the same outline; ok falls to false on any unchanged result.
            apply[k] = Median20(
                [&] {
                    c.select(b);
                    ok = b.Outline ? c.run(b).Changed() && ok : false;
                },
                [&] { b.History.Undo(); });
            // Each undo is followed by an untimed redo.
            undo[k] = Median20([&] { b.History.Undo(); }, [&] { b.History.Redo(); });
            // Leave the glyph as it was: apply, then time the redo from the undone state.
            c.select(b);
            c.run(b);
            b.History.Undo();
            // Each redo is followed by an untimed undo, so the glyph ends in the state it had
            // before this command's runs.
            redo[k] = Median20([&] { b.History.Redo(); }, [&] { b.History.Undo(); });
            // Reported when any apply run left the outline unchanged.
            if (!ok)
                std::printf("(%s refused on %d points)\n", c.name, k ? 20000 : 5000);
        }
        const double budget = c.budget;
        Print({c.name, apply[0], apply[1], budget}, rebuild);
        Print({"  its undo", undo[0], undo[1], budget}, rebuild);
        Print({"  its redo", redo[0], redo[1], budget}, rebuild);
    }

    // A press, a rubber band, a drag move: at fit zoom and at Zoom 10000.
    std::printf("\n%-44s %8s %8s\n", "20,000 points", "fit", "10000");
    // Fit first, then the zoom if one is given (0 keeps fit), then a rebuild, so the pixel glyph
    // matches the view before the measure runs.
    auto atZoom = [&](double zoom, const std::function<double()>& measure) {
        large.Fit();
        if (zoom > 0)
            large.View.SetZoom(zoom);
        large.Rebuild();
        return measure();
    };
    auto row = [&](const char* what, double budget, const std::function<double()>& measure) {
        // The row passes only if both the fit and the 10000 figures are within the budget.
        const double fit = atZoom(0, measure), z = atZoom(10000, measure);
        std::printf("%-44s %8.3f %8.3f   <= %4.0f ms%s  %s\n", what, fit, z, budget,
                    budget >= 16 ? " with rebuild and paint" : "", std::max(fit, z) <= budget ? "ok" : "OVER");
    };
    row("press: PointAt + ContourAt + HandleAt", 2, [&] {
        return Median20([&] {
            // Stored in a volatile so the three hit tests are not optimised away.
            volatile int hit = PointAt(large.View, large.Outline->Outline(), 500, 350) +
                               ContourAt(large.Pixels.Polygons(), large.Pixels.PolygonContours, 500, 350) +
                               HandleAt({100, 100, 900, 600}, true, 95, 95);
            (void)hit;
        });
    });
    row("rubber band over the glyph (contours)", 5, [&] {
        return Median20([&] {
            // Starts from an empty selection, so every contour inside the rectangle ends up
            // selected.
            large.Outline->SelectedContours = ToggleSelection(
                {}, ContoursInRect(large.Pixels.Polygons(), large.Pixels.PolygonContours, {-10, -10, 1010, 710}));
        });
    });
    row("rubber band over the glyph (points)", 5, [&] {
        return Median20([&] {
            large.Outline->SelectedPoints =
                ToggleSelection({}, PointsInRect(large.View, large.Outline->Outline(), {-10, -10, 1010, 710}));
        });
    });
    std::vector<TGlyphPoint> movedCopy;
    // A moved copy of all points shifted by (3, 4) plus its rebuild, at fit zoom.
    const double rebuildMoved = atZoom(0, [&] {
        return Median20([&] {
            MovedCopy(*large.Outline->Outline(), large.All(large.Outline->Outline()->points.size()), 3, 4, movedCopy);
            large.Rebuild(&movedCopy);
        });
    });
    // A pixel on a contour and the pixel of a point, to press on.
    auto onContour = [&] {
        // Scans every third pixel of the area 100 to 900 by 100 to 600 for a contour hit; without
        // one it falls back to (500, 350).
        for (int64_t y = 100; y < 600; y += 3)
            for (int64_t x = 100; x < 900; x += 3)
                if (ContourAt(large.Pixels.Polygons(), large.Pixels.PolygonContours, x, y))
                    return TPixelPos{x, y};
        return TPixelPos{500, 350};
    };
    auto onPoint = [&] {
        // The pixel of the middle point of the outline.
        const TGlyphPoint& p = large.Outline->Outline()->points[large.Outline->Outline()->points.size() / 2];
        return PixelOf(large.View, p.x, p.y);
    };
    auto drag = [&](bool contourMode, int handleMode, std::function<TPixelPos()> where) {
        // The flags and the position function are captured by value, so the returned measure still
        // has them after drag returns.
        return [&, contourMode, handleMode, where] {
            const TPixelPos press = where();
            // Everything is selected before the scene is built, so its selection rectangle
            // surrounds all contours.
            large.SelectAllContours();
            large.SelectAllPoints();
            const TToolScene scene = large.Scene(contourMode);
            large.Tool->SetToolMode(TToolMode::Idle);
            large.Tool->HandleMode = handleMode;
            // Pressed away from the guides (at fit zoom they lie every few pixels).
            TToolScene unguided = scene;
            unguided.HorizontalGuides = unguided.VerticalGuides = {};
            large.Tool->Press(unguided, TMouseButton::Left, false, press.X, press.Y);
            // Selections are set again after the press, so the move drags every contour and point
            // whatever the press left selected.
            large.Outline->SelectedContours = large.All(large.Outline->Outline()->endPoints.size());
            large.Outline->SelectedPoints = large.All(large.Outline->Outline()->points.size());
            // The first move, 20 pixels away, starts the drag; the mode check reports when no drag
            // began.
            large.Tool->Move(scene, press.X + 20, press.Y + 20);
            const TToolMode mode = large.Tool->ToolMode();
            if (mode != TToolMode::MovingContours && mode != TToolMode::DraggingHandle &&
                mode != TToolMode::MovingPoints)
                std::printf("(not dragging: mode %d)\n", int(mode));
            int step = 0;
            std::vector<TGlyphPoint> copy;
            const double ms = Median20([&] {
                ++step;
                // Each timed move goes one pixel further across and by step % 7 down, so no two
                // consecutive moves land on the same pixel.
                large.Tool->Move(scene, press.X + 20 + step, press.Y + 20 + step % 7);
                const TToolPreview& p = large.Tool->Preview();
                MovedCopy(*large.Outline->Outline(), p.Points, p.Dx, p.Dy, copy);
            });
            // Ends the drag before the next row, which starts from Idle again.
            large.Tool->Cancel();
            return ms;
        };
    };
    row("move all contours: snap + moved copy", 16, drag(true, 1, onContour));
    row("move all points: snap + moved copy", 16, drag(false, 1, onPoint));
    // Pressed 5 pixels beyond the bottom right corner of the selection rectangle.
    row("a scale handle: snap + transform", 16, drag(true, 1, [&] {
            large.SelectAllContours();
            const TPixelRect r = large.Scene(true).SelectionRect;
            return TPixelPos{r.right + 5, r.bottom + 5};
        }));
    std::printf("(each drag row comes with one rebuild of the moved copy: %.3f ms at fit zoom)\n", rebuildMoved);
    return 0;
}
