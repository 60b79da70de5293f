#pragma once

#include <string>
#include <vector>

#include "trace/tracer.h"

namespace ovl::test {

// '#' is a black pixel, anything else white; all rows the same length.
inline TTraceImage ImageFromArt(const std::vector<std::string>& rows) {
    TTraceImage img(static_cast<std::int32_t>(rows.empty() ? 0 : rows[0].size()),
                    static_cast<std::int32_t>(rows.size()), 255);
    for (std::int32_t y = 0; y < img.Height; ++y)
        for (std::int32_t x = 0; x < img.Width; ++x)
            img.At(x, y) = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? 0 : 255;
    return img;
}

// Settings that keep every pixel-stage polygon and leave coordinates as
// they are apart from the y flip: lattice (x, y) -> (x, h - y).
inline TTraceSettings PlainSettings() {
    TTraceSettings s;
    s.MinimumPoints = 1;
    s.RemoveKnees = false;
    s.Multiplier = 1;
    s.Anchor = 6;
    s.BoundByContours = false;
    return s;
}

// The pixel stages up to growing or shrinking: the grid the corner codes are made from.
inline void PrepareGrid(TBitmapToContours& t) {
    t.CreateGrid();
    t.AnalyzeImage();
    t.AddBorders();
    t.ErodeOrDilate();
}

// The pixel stages 1 to 5, knee removal when the settings ask for it and
// small-contour removal: the polygons end up in t.WorkContours.
inline void FindPolygons(TBitmapToContours& t) {
    PrepareGrid(t);
    t.RetrieveContours();
    t.AssignContours();
    if (t.Settings.RemoveKnees)
        t.RemoveUnnecessaryPoints();
    t.RemoveSmallContours();
}

inline TContourList TracePolygons(const TTraceImage& img, const TTraceSettings& s) {
    TBitmapToContours t(img, s);
    FindPolygons(t);
    return t.WorkContours;
}

// Twice the signed area (shoelace) in the list's own coordinates.
inline long long TwiceArea(const TScreenTrueTypePointList& l) {
    long long a = 0;
    for (int i = 0; i < l.Count(); ++i)
        a += static_cast<long long>(l[i].X) * l[i + 1].Y - static_cast<long long>(l[i + 1].X) * l[i].Y;
    return a;
}

}  // namespace ovl::test
