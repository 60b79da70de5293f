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
// glyph within +-15,000 units until it has 20,000 (or 5,000) points, as many
// as a glyph holds (100,000 asked for; point numbers are 16-bit), and
// DejaVu Sans uni2603, its largest glyph.
//
// Usage: bench_editor [DejaVuSans.ttf]
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <span>

#include "../dialogs/dialog_bench.h"
#include "edit/hit_test.h"
#include "editor/editor_host.h"
#include "editor/glyph_edit_form.h"
#include "font/font.h"
#include "platform/allocator.h"
#include "platform/settings.h"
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
// More than a glyph can hold (point numbers are 16-bit) tiles up to the
// first glyph that no longer fits.
bool Tile(TFTfont& font, int target, size_t wanted) {
    TGlyphSimpleData tiled;
    double x = -15000, y = 14000;
    const bool upToLimit = wanted > 65535;
    bool full = false;
    for (int round = 0; tiled.points.size() < wanted && round < 100 && !full; ++round) {
        for (int g = 1; g <= font.Glyf->Count() && tiled.points.size() < wanted && !full; ++g) {
            if (g == target || font.Glyf->Kind(g) != GlyphSimple)
                continue;
            TGlyphSimpleData scratch;
            const TGlyphSimpleData* s = font.Glyf->Outline(g, scratch);
            if (!s || s->endPoints.empty())
                continue;
            if (tiled.points.size() + s->points.size() > 65535 ||
                tiled.endPoints.size() + s->endPoints.size() > 32767) {
                if (!upToLimit)
                    return false;
                full = true;
                break;
            }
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
    // One mouse move of a drag with "Redraw while moving", snapping against
    // 100 guides: preview rebuild and paint included. [0] fit zoom, [1] Zoom 10000.
    double dragContours[2] = {-1, -1}, dragPoints[2] = {-1, -1}, dragScale[2] = {-1, -1};
};

void Paint(TGlyphEditForm& e, QImage& target) {
    QPainter p(&target);
    e.EditingArea()->render(&p);
}

// Presses at `from`, starts a drag, then times 20 further mouse moves, each
// with the paint that follows; Escape ends the drag (the glyph stays).
// -1 when the press did not start the drag `mode` (nothing to measure).
double DragMoves(TGlyphEditForm& editor, QImage& target, QPoint from, TToolMode mode) {
    QWidget* area = editor.EditingArea();
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent ev(type, QPointF(at), area->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(area, &ev);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
    std::vector<double> v;
    if (editor.ToolMode() == mode)
        for (int i = 0; i < 20; ++i) {
            const QPoint at = from + QPoint(12 + i, 11 + i % 3);
            v.push_back(TimeMs([&] {
                send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
                Paint(editor, target);
            }));
        }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&editor, &escape);
    send(QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
    return v.empty() ? -1 : bench::Median(v);
}

// Whether a press at `at` lies in the editing area and grabs no guide (a
// guide within 2 pixels of the press would be dragged instead).
bool FreeOfGuides(TGlyphEditForm& editor, const QList<int>& guides, QPoint at) {
    const std::span<const int> list(guides.constData(), size_t(guides.size()));
    return QRect(QPoint(0, 0), editor.EditingArea()->size()).contains(at) &&
           !HorizontalGuideAt(editor.View(), list, at.y()) && !VerticalGuideAt(editor.View(), list, at.x());
}

// A pixel of the drawn glyph (black) free of guides, or (-1, -1).
QPoint GlyphPixel(TGlyphEditForm& editor, const QList<int>& guides) {
    const QImage& image = editor.AreaImage();
    for (int y = image.height() / 2; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0) && FreeOfGuides(editor, guides, {x, y}))
                return {x, y};
    return {-1, -1};
}

// The bottom-right scale handle of the selection where it can be pressed, or (-1, -1).
QPoint ScaleHandle(TGlyphEditForm& editor, const QList<int>& guides) {
    const TPixelRect r = editor.SelectionRect();
    for (int64_t y = r.bottom + 2; y <= r.bottom + 8; ++y)
        for (int64_t x = r.right + 2; x <= r.right + 8; ++x)
            if (std::llabs(x) < 100000 && std::llabs(y) < 100000 &&
                FreeOfGuides(editor, guides, QPoint(int(x), int(y))))
                return QPoint(int(x), int(y));
    return {-1, -1};
}

void MeasureDrags(TGlyphEditForm& editor, TBenchHost& host, QImage& target, TFigures& f, int k) {
    const QList<int> saved = host.Guides;
    host.Guides.clear();
    for (int g = 0; g < 100; ++g)
        host.Guides.append(-15000 + g * 300);
    const QList<int>& guides = host.Guides;
    Settings().RedrawWhileMoving = true;
    Settings().SnapToGridlines = true;
    TOutlineEditor& ops = editor.Outline();
    const size_t contours = ops.Outline()->endPoints.size(), points = ops.Outline()->points.size();
    editor.SetContourMode(true);
    ops.SelectedContours.clear();
    for (size_t c = 1; c <= contours; ++c)
        ops.SelectedContours.push_back(uint16_t(c));
    editor.Repaint();
    if (const QPoint at = GlyphPixel(editor, guides); at.x() >= 0) {
        f.dragContours[k] = DragMoves(editor, target, at, TToolMode::MovingContours);
        QPoint handle = ScaleHandle(editor, guides);
        if (handle.x() < 0) {
            // The whole selection's handles lie off the area: the contour
            // under the glyph pixel alone, selected by a click.
            ops.SelectedContours.clear();
            editor.Repaint();
            QWidget* area = editor.EditingArea();
            for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent ev(type, QPointF(at), area->mapToGlobal(QPointF(at)), Qt::LeftButton,
                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(area, &ev);
            }
            // A click on a selected contour turns to the rotate handles: back to scaling.
            editor.Tool().HandleMode = 1;
            handle = ScaleHandle(editor, guides);
        }
        if (handle.x() >= 0)
            f.dragScale[k] = DragMoves(editor, target, handle, TToolMode::DraggingHandle);
    }
    editor.SetContourMode(false);
    ops.SelectedPoints.clear();
    for (size_t p = 1; p <= points; ++p)
        ops.SelectedPoints.push_back(uint16_t(p));
    editor.Repaint();
    // A point in the area and off the guides; when none shows (zoomed in
    // between the tiles), the middle point scrolled into the centre first.
    for (int attempt = 0; attempt < 2 && f.dragPoints[k] < 0; ++attempt) {
        if (attempt == 1) {
            const TGlyphPoint& middle = ops.Outline()->points[points / 2];
            const double z = editor.Zoom();
            editor.ScrollTo(std::llround(middle.x * z / 1000), -std::llround(middle.y * z / 1000));
            editor.Repaint();
        }
        for (size_t n = 0; n < points; ++n) {
            const TGlyphPoint& point = ops.Outline()->points[(points / 2 + n) % points];
            const TPointD at = editor.View().FontToScreen(point.x, point.y);
            const QPoint press(int(std::lround(at.X)), int(std::lround(at.Y)));
            if (FreeOfGuides(editor, guides, press)) {
                f.dragPoints[k] = DragMoves(editor, target, press, TToolMode::MovingPoints);
                break;
            }
        }
    }
    ops.SelectedPoints.clear();
    editor.SetContourMode(true);
    host.Guides = saved;
}

// `transforms` false leaves out the transformations, undo and redo.
TFigures Measure(TFTfont& font, int glyph, bool transforms = true) {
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
    if (!transforms) {
        MeasureDrags(editor, host, target, f, 0);
        return f;
    }

    TOutlineEditor& ops = editor.Outline();
    std::vector<uint16_t> all;
    for (size_t c = 1; c <= s->endPoints.size(); ++c)
        all.push_back(uint16_t(c));
    std::vector<uint16_t> allPoints;
    for (size_t p = 1; p <= s->points.size(); ++p)
        allPoints.push_back(uint16_t(p));
    auto rebuilt = [&] { (void)editor.AreaImage(); };
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"move contours",
         [&] {
             TUndoUpdateScope l(editor.UndoOption(), "Move contours");
             ops.MoveContours(0.5, -0.25, all);
         }},
        {"scale contours",
         [&] {
             TUndoUpdateScope l(editor.UndoOption(), "Stretch contours");
             ops.ScaleContours(0.999, 1.001, 0, 0, all);
         }},
        {"rotate contours",
         [&] {
             TUndoUpdateScope l(editor.UndoOption(), "Rotate contours");
             ops.RotateContours(0.001, 0, 0, all);
         }},
        {"skew contours",
         [&] {
             TUndoUpdateScope l(editor.UndoOption(), "Skew contours");
             ops.SkewContours(0.001, 0, 0, 0, all);
         }},
    };
    for (const auto& [name, apply] : cases) {
        std::vector<double> a, u, r;
        for (int i = 0; i < 20; ++i) {
            a.push_back(TimeMs([&] {
                apply();
                rebuilt();
            }));
            u.push_back(TimeMs([&] {
                editor.UndoOption().Undo();
                rebuilt();
            }));
            r.push_back(TimeMs([&] {
                editor.UndoOption().Redo();
                rebuilt();
            }));
        }
        f.ops.push_back({name, bench::Median(a)});
        f.ops.push_back({"  undo", bench::Median(u)});
        f.ops.push_back({"  redo", bench::Median(r)});
    }
    f.movePoints = Median20([&] {
        TUndoUpdateScope l(editor.UndoOption(), "Change points");
        ops.MovePoints(0.25, 0.5, allPoints);
        rebuilt();
    });
    editor.FitGlyph();
    MeasureDrags(editor, host, target, f, 0);
    editor.SetZoom(10000);
    editor.ScrollTo(std::llround(centre.x * 10), std::llround(-centre.y * 10));
    MeasureDrags(editor, host, target, f, 1);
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

    TFigures big, largest;
    size_t bigPoints = 0, largestPoints = 0;
    double small = 0;
    for (size_t wanted : {size_t(5000), size_t(20000), size_t(100000)}) {
        TFTfont font;
        load(font);
        // The first simple glyph takes the tiles (an empty glyph has no outline to edit).
        int glyph = 1;
        while (glyph < font.Glyf->Count() && font.Glyf->Kind(glyph) != GlyphSimple)
            ++glyph;
        if (!Tile(font, glyph, wanted)) {
            std::fprintf(stderr, "cannot tile %zu points\n", wanted);
            return 1;
        }
        TGlyphSimpleData scratch;
        const size_t points = font.Glyf->Outline(glyph, scratch)->points.size();
        const TFigures f = Measure(font, glyph, wanted <= 20000);
        if (wanted > 20000) {
            largest = f;
            largestPoints = points;
        } else if (wanted == 20000) {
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
    std::printf("  rebuild + paint, fit zoom     %8.2f  (budget 16; reference draw %.2f, budget 3x = %.2f)\n", big.fit,
                big.reference, 3 * big.reference);
    std::printf("  rebuild + paint, Zoom 10000   %8.2f  (budget 16)\n", big.zoom10000);
    std::printf("  rebuild + paint, Zoom 128000  %8.2f  (budget 16)\n", big.zoom128000);
    for (const auto& [name, ms] : big.ops)
        std::printf("  %-28s %8.2f  (budget 16 + one rebuild, included)\n", name, ms);
    std::printf("  move all points              %8.2f  (budget 33)\n", big.movePoints);
    // -1: no such press inside the area (at Zoom 10000 every contour's box,
    // and so its handles, reaches beyond the area).
    for (int k = 0; k < 2; ++k)
        std::printf(
            "  one drag move, %s: contours %.2f, points %.2f, scale handle %.2f  (budget 16 each; "
            "redraw while moving, 100 guides; -1 no such press in the area)\n",
            k == 0 ? "fit zoom  " : "Zoom 10000", big.dragContours[k], big.dragPoints[k], big.dragScale[k]);
    std::printf("  20,000 / 5,000 points (move all points) %.2f  (budget 6)\n", small > 0 ? big.movePoints / small : 0);

    // 100,000 points asked for; a simple glyph holds at most 65,535.
    std::printf("\n%zu-point tiled glyph (as many as a glyph holds):\n", largestPoints);
    std::printf("  rebuild + paint, fit zoom     %8.2f  (budget 16; reference draw %.2f)\n", largest.fit,
                largest.reference);
    std::printf("  rebuild + paint, Zoom 10000   %8.2f\n", largest.zoom10000);
    std::printf("  rebuild + paint, Zoom 128000  %8.2f\n", largest.zoom128000);
    std::printf("  one drag move, fit zoom  : contours %.2f, points %.2f, scale handle %.2f  (budget 16 each)\n",
                largest.dragContours[0], largest.dragPoints[0], largest.dragScale[0]);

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
