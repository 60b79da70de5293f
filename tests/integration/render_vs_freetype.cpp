// Compares the rasteriser with FreeType's monochrome unhinted rendering on
// every glyph of a font: every pixel where the two differ must lie within one
// pixel of an edge, that is next to an edge of FreeType's image or with the
// glyph's outline passing through it or one of its eight neighbours (without
// hinting FreeType drops strokes thinner than a pixel, which our outline pen
// keeps). Prints the mean share of differing pixels per glyph.
// With --var, each glyph is drawn at that instance of a variable font by
// both (FT_Set_Var_Design_Coordinates); several --var options compare
// several instances.
// Usage: render_vs_freetype FONT [--var TAG=VALUE,...]... PPEM...
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_MULTIPLE_MASTERS_H
#include <cstring>
#include <string>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "font/font.h"
#include "render/glyph_drawing.h"

namespace {

using namespace ovl;

// One straight piece of the flattened outline, in pixels after the half-pixel move.
struct Seg {
    double x0, y0, x1, y1;
};

// The outline flattened finely, in FreeType's pixel space (y up).
struct Flattener {
    std::vector<Seg> segs;
    // The current pen point, where the next segment starts.
    double cx = 0, cy = 0;
    // Converts FreeType's 26.6 fixed point to pixels: 64 units make a pixel, so 96 gives 1.5.
    static double P(FT_Pos v) { return double(v) / 64.0; }
    void LineTo(double x, double y) {
        segs.push_back({cx, cy, x, y});
        cx = x;
        cy = y;
    }
    // Starts a contour by moving the pen without adding a segment.
    static int Move(const FT_Vector* to, void* u) {
        auto* f = static_cast<Flattener*>(u);
        f->cx = P(to->x);
        f->cy = P(to->y);
        return 0;
    }
    static int Line(const FT_Vector* to, void* u) {
        static_cast<Flattener*>(u)->LineTo(P(to->x), P(to->y));
        return 0;
    }
    // Samples the quadratic curve at 32 even steps of t using the Bernstein weights; at t = 1 the
    // weights are 0, 0, 1, so the last segment ends exactly on the end point.
    static int Conic(const FT_Vector* c, const FT_Vector* to, void* u) {
        auto* f = static_cast<Flattener*>(u);
        // The start is copied because each LineTo moves cx and cy.
        const double sx = f->cx, sy = f->cy;
        for (int k = 1; k <= 32; ++k) {
            const double t = k / 32.0, a = (1 - t) * (1 - t), b = 2 * t * (1 - t), d = t * t;
            f->LineTo(a * sx + b * P(c->x) + d * P(to->x), a * sy + b * P(c->y) + d * P(to->y));
        }
        return 0;
    }
    // Samples the cubic curve the same way, in 32 even steps of t with the cubic Bernstein
    // weights.
    static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        auto* f = static_cast<Flattener*>(u);
        const double sx = f->cx, sy = f->cy;
        for (int k = 1; k <= 32; ++k) {
            const double t = k / 32.0, s = 1 - t;
            const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
            f->LineTo(a * sx + b * P(c1->x) + c * P(c2->x) + d * P(to->x),
                      a * sy + b * P(c1->y) + c * P(c2->y) + d * P(to->y));
        }
        return 0;
    }
};

// Whether the segment meets the axis-aligned box (Liang-Barsky).
bool SegmentMeetsBox(const Seg& s, double x0, double y0, double x1, double y1) {
    // [t0, t1] is the part of the segment still inside the box, narrowed by clipping against one
    // box edge after another.
    double t0 = 0, t1 = 1;
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double p[4] = {-dx, dx, -dy, dy};
    // The pairs stand for the left, right, bottom and top edges; where p < 0 the segment enters
    // across that edge, and where p > 0 it leaves.
    const double q[4] = {s.x0 - x0, x1 - s.x0, s.y0 - y0, y1 - s.y0};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge misses the box when it lies on the outer side of that
        // edge; a segment of zero length passes this test on all four edges only if its point is
        // in the box.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        // An empty interval means no part of the segment is inside.
        if (t0 > t1)
            return false;
    }
    return true;
}

// Row-major pixel flags; At gives false outside the mask, so pixels beyond the border count as
// off.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * w + x]; }
};

// FreeType's pixel i covers [i, i + 1); ours is centred on the integer i. The
// outline moves by half a pixel up and right so that both grids coincide.
bool RenderFreeType(FT_Face face, int gid, int baseline, int originX, Mask& m, Flattener& outline) {
    // The mask is cleared first, so a glyph that loads in a format other than an outline leaves it
    // empty and still counts as rendered.
    m.on.assign(size_t(m.w) * m.h, 0);
    if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO))
        return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    // 32 is half a pixel in 26.6 units.
    FT_Outline_Translate(&face->glyph->outline, 32, 32);
    FT_Outline_Funcs funcs{Flattener::Move, Flattener::Line, Flattener::Conic, Flattener::Cubic, 0, 0};
    outline.segs.clear();
    // The segments are taken from the moved outline before rendering, so they lie on the same grid
    // as the bitmap.
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO))
        return false;
    const FT_Bitmap& b = face->glyph->bitmap;
    for (unsigned j = 0; j < b.rows; ++j)
        for (unsigned i = 0; i < b.width; ++i) {
            const uint8_t* row = b.buffer + long(j) * b.pitch;
            // Monochrome rows pack eight pixels into a byte, with the highest bit first.
            if (!(row[i >> 3] & (0x80 >> (i & 7))))
                continue;
            const int x = originX + face->glyph->bitmap_left + int(i);
            // Row j of the bitmap lies bitmap_top - 1 - j pixels above the baseline, and y grows
            // downward here: with bitmap_top 10, row 0 goes to baseline - 9.
            const int y = baseline - (face->glyph->bitmap_top - 1 - int(j));
            if (x >= 0 && y >= 0 && x < m.w && y < m.h)
                m.on[size_t(y) * m.w + x] = 1;
        }
    return true;
}

// True when any pixel of the 3x3 block differs from the centre in FreeType's mask, that is, when
// the pixel sits on a boundary of its image.
bool NearEdge(const Mask& ft, int x, int y) {
    const bool v = ft.At(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (ft.At(x + dx, y + dy) != v)
                return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_vs_freetype FONT PPEM...\n");
        return 2;
    }
    TFTfont font;
    if (!font.LoadFromFile(argv[1]) || !font.Glyf || !font.Head) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
        std::fprintf(stderr, "FreeType cannot open %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> settings;
    std::vector<int> sizes;
    // "--var" takes the next argument as a setting and every other argument is read as a size. A
    // "--var" at the end is read by atoi as size 0, which the range check below refuses.
    for (int a = 2; a < argc; ++a) {
        if (std::strcmp(argv[a], "--var") == 0 && a + 1 < argc)
            settings.push_back(argv[++a]);
        else
            sizes.push_back(std::atoi(argv[a]));
    }
    // The empty setting stands for the default instance, so the loop runs once with no
    // coordinates.
    if (settings.empty())
        settings.push_back("");
    int status = 0;
    for (const std::string& setting : settings) {
        std::vector<double> coords;
        if (!setting.empty()) {
            TDesignSpace space;
            std::string why;
            std::vector<double> user;
            if (!space.Read(font, why) || !space.ParseSettings(setting, user, why)) {
                std::fprintf(stderr, "--var %s: %s\n", setting.c_str(), why.c_str());
                return 2;
            }
            // Our instancer gets normalised coordinates; FreeType gets the user values as design
            // coordinates in 16.16, so 400.0 becomes 26214400.
            coords = space.Normalize(user);
            std::vector<FT_Fixed> design;
            for (double v : user)
                design.push_back(FT_Fixed(std::lround(v * 65536.0)));
            if (FT_Set_Var_Design_Coordinates(face, FT_UInt(design.size()), design.data())) {
                std::fprintf(stderr, "FreeType cannot set %s\n", setting.c_str());
                return 2;
            }
            std::printf("instance %s\n", setting.c_str());
        }
        // Built once per setting and shared by every size.
        const TGlyphInstancer instance(font, coords);
        for (const int ppem : sizes) {
            // A size outside 4 to 512, or one FreeType refuses, ends the run with status 2.
            if (ppem < 4 || ppem > 512 || FT_Set_Pixel_Sizes(face, FT_UInt(ppem), FT_UInt(ppem)))
                return 2;
            // The canvas is 8 em square, with the origin 3 em from the left and the baseline
            // halfway down: at 16 ppem it is 128 pixels, the origin is at 48 and the baseline at
            // 64.
            const int side = 8 * ppem, originX = 3 * ppem;
            const int baseline = side / 2;  // origin y 0
            Mask ours, ft;
            Flattener outline;
            // Our pixel (x, y) is centred, in the moved FreeType space, on
            // (x - originX + 1/2, baseline - y + 1/2).
            auto nearOutline = [&](int x, int y) {
                const double cx = x - originX + 0.5, cy = baseline - y + 0.5;
                for (const Seg& s : outline.segs)
                    if (SegmentMeetsBox(s, cx - 1.5, cy - 1.5, cx + 1.5, cy + 1.5))
                        return true;
                return false;
            };
            ours.w = ours.h = ft.w = ft.h = side;
            TPixelBuffer bitmap;
            double shareSum = 0;
            int compared = 0, failedOurs = 0, failedFt = 0, badGlyphs = 0, badAdvances = 0;
            long long beyond = 0;
            // Glyph numbers count from one here, and FreeType's glyph index is g - 1.
            for (int g = 1; g <= font.Glyf->Count(); ++g) {
                bitmap.Reset(side, side, 0xFFFFFFFFu);
                // Drawn on a white canvas; every pixel that is not pure white counts as on.
                if (!DrawGlyphToBitmap(font, g, ppem * 0.75, -1, 0, originX, TScreenResolution{}, bitmap, &instance)) {
                    ++failedOurs;
                    continue;
                }
                if (!RenderFreeType(face, g - 1, baseline, originX, ft, outline)) {
                    ++failedFt;
                    continue;
                }
                // At an instance the advance too (HVAR or the phantom points):
                // FreeType's, in whole units.
                if (!setting.empty() && font.Hmtx) {
                    const double ftUnits =
                        double(face->glyph->linearHoriAdvance) / 65536.0 * font.Head->unitsPerEm / ppem;
                    const double oursUnits = instance.Advance(g, font.Hmtx->Get(g).advanceWidth);
                    // More than one unit apart counts as a difference; only the first five are
                    // printed.
                    if (std::fabs(ftUnits - oursUnits) > 1.0 && ++badAdvances <= 5)
                        std::printf("  glyph %d: advance %.1f where FreeType has %.1f\n", g, oursUnits, ftUnits);
                }
                ours.on.resize(bitmap.Pixels().size());
                for (size_t i = 0; i < ours.on.size(); ++i)
                    ours.on[i] = bitmap.Pixels()[i] != 0xFFFFFFFFu;
                long differ = 0, either = 0, far = 0;
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x) {
                        const bool o = ours.At(x, y), f = ft.At(x, y);
                        // The union of inked pixels is the denominator of the share, so a glyph
                        // with no ink in either image stays out of the mean.
                        either += o || f;
                        if (o == f)
                            continue;
                        ++differ;
                        // A differing pixel counts as far only when it is neither on FreeType's
                        // boundary nor within a pixel of the outline.
                        if (!NearEdge(ft, x, y) && !nearOutline(x, y))
                            ++far;
                    }
                if (either > 0) {
                    shareSum += double(differ) / double(either);
                    ++compared;
                }
                if (far > 0) {
                    ++badGlyphs;
                    beyond += far;
                    if (badGlyphs <= 10)
                        std::printf("  %d ppem glyph %d: %ld pixels differ more than one pixel from an edge\n", ppem, g,
                                    far);
                }
            }
            std::printf(
                "%d ppem: %d glyphs compared, mean share of differing pixels %.4f, "
                "%d glyphs with pixels beyond one pixel of an edge (%lld pixels), "
                "%d failed here, %d failed in FreeType, %d advances differ\n",
                ppem, compared, compared ? shareSum / compared : 0.0, badGlyphs, beyond, failedOurs, failedFt,
                badAdvances);
            // Glyphs that FreeType fails to render are reported but do not change the status.
            if (badGlyphs > 0 || failedOurs > 0 || badAdvances > 0)
                status = 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return status;
}
