// The glyph editor's view arithmetic, without widgets: how font units map
// to pixels of the editing area, zoom limits, scroll ranges, fitting a
// glyph, ruler steps, the grid's dots, the selection frame and what the
// overlays draw. Font y grows upwards, pixel y downwards.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "render/pixel_coordinates.h"  // TPixelRect

namespace ovl {

// Rounds to the nearest integer, halves to even, as every pixel position
// of the editor is rounded.
int64_t RoundEven(double v);

struct TPointD {
    double X = 0;
    double Y = 0;
};

struct TScrollRange {
    int64_t Low = 0;
    int64_t High = 0;
    bool Enabled() const { return High != Low; }
    int64_t Clamp(int64_t position) const { return position < Low ? Low : position > High ? High : position; }
};

// The square every editable coordinate stays in.
inline constexpr int kEditMin = -16384;
inline constexpr int kEditMax = 16383;

class TEditorView {
public:
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 128000;

    // Size of the editing area in pixels.
    int Width = 0;
    int Height = 0;
    // Scroll positions (pixels) and zoom (pixels per font unit x 1000).
    int64_t ScrollX = 0;
    int64_t ScrollY = 0;
    double Zoom = 100;

    static double ClampZoom(double z);

    TPointD FontToScreen(double x, double y) const;
    TPointD ScreenToFont(double px, double py) const;

    // The scroll ranges of the current zoom and area: the editing square
    // less three eighths of the area on each side.
    TScrollRange HorizontalRange() const;
    TScrollRange VerticalRange() const;

    // Changes the zoom (clamped), keeping the point in the middle of the
    // area where it is: the positions are scaled and held in the new
    // ranges. False when the zoom stays as it was.
    bool SetZoom(double z);
    // Scroll positions held in their ranges.
    void ScrollTo(int64_t px, int64_t py);
    // Zoom and scroll so that the box fills 95 % of the area, centred. A
    // box without width or height uses 100 for that direction.
    void FitGlyph(double xMin, double yMin, double xMax, double yMax);

    // The status bar's font position of a pixel.
    void StatusPosition(int px, int py, int64_t& x, int64_t& y) const;
};

// Distance of ruler labels in font units for a zoom: 40000 / Zoom for the
// top ruler, 65000 / Zoom for the left, brought to 1, 2, 2.5, 5 or 10 times
// a power of ten.
double RulerStep(double unitsPerLabel);
// First and last label index of a ruler from font position a to b.
void RulerIndices(double a, double b, double step, int64_t& first, int64_t& last);

// The grid's dots: every multiple of `distance` in the visible area, or
// none when one step is 4 pixels or less (checked before anything is
// enumerated, so a tiny zoom never loops over millions of dots).
struct TGridDots {
    bool Visible = false;
    int64_t FirstX = 0, LastX = 0, FirstY = 0, LastY = 0, Step = 0;
};
TGridDots GridDots(const TEditorView& view, int distance);

// The box of the selected contours in pixels: the union of their
// rectangles, from the empty rectangle (123456, 123456, -123456, -123456).
TPixelRect SelectionRect(const std::vector<TPixelRect>& selectedContourRects);
// ((left + right) div 2, (top + bottom) div 2), truncating toward zero.
void SelectionCentre(const TPixelRect& r, int64_t& cx, int64_t& cy);
// For drawing only: x within [-2W - 1, 3W + 1], y within [-2H - 1, 3H + 1].
TPixelRect ClampForDrawing(const TPixelRect& r, int width, int height);
void ClampForDrawing(int64_t& x, int64_t& y, int width, int height);

// One point marker of point mode.
struct TMarker {
    int64_t X = 0, Y = 0;
    bool OnCurve = true;
    bool Selected = false;
    bool operator==(const TMarker&) const = default;
};
// The markers to draw: inside 0..W, 0..H, off-curve ones only with
// `showAllPoints`, and each (position, kind, selection) once, since
// inverting drawing would cancel coincident ones out.
std::vector<TMarker> VisibleMarkers(const std::vector<TMarker>& markers, int width, int height, bool showAllPoints);

// The bearings lines: the origin and advance at font x, the OS/2 ascent
// and descent at font y; drawn across the whole area.
struct TBearings {
    int64_t OriginX = 0, AdvanceX = 0, AscentY = 0, DescentY = 0;
};
TBearings BearingsLines(const TEditorView& view, double xMin, double lsb, double advance, double winAscent,
                        double winDescent);

}  // namespace ovl
