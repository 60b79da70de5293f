// Traces the same bitmaps with Ovalin's tracer and with potrace, fills both
// results back onto the bitmap's grid and prints time, points and pixel
// differences side by side. WORKDIR keeps the bitmaps, both fills and
// Ovalin's contours (bitmapN-ovalin.txt) for comparing two builds.
//
// bench_trace FONT.ttf WORKDIR [POTRACE]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "trace/tracer.h"

// Passed to posix_spawnp so that potrace runs with this program's environment, which includes the
// PATH it is looked up in.
extern char** environ;

namespace {

using ovl::TTraceImage;
using Clock = std::chrono::steady_clock;

// A bitmap to trace, with the label printed in the bitmap column of both tables.
struct Bitmap {
    std::string name;
    TTraceImage image;  // 0 ink, 255 paper
};

// Draws each line in one-bit monochrome with the pen starting at the margin. Returns false only
// when the pixel size cannot be set. A character that fails to load is skipped and the pen does
// not move for it.
bool RenderText(FT_Face face, int ppem, const std::vector<std::string>& lines, int width, int height, int margin,
                TTraceImage& img) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)))
        return false;
    img = TTraceImage(width, height, 255);
    // FreeType size metrics are 26.6 fixed point, so shifting right by 6 gives whole pixels.
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    int baseline = margin + static_cast<int>(face->size->metrics.ascender >> 6);
    for (const auto& line : lines) {
        int pen = margin;
        for (unsigned char ch : line) {
            if (FT_Load_Char(face, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
                continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            const int ox = pen + face->glyph->bitmap_left, oy = baseline - face->glyph->bitmap_top;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c) {
                    // A mono bitmap holds one bit per pixel, most significant bit first, with
                    // pitch bytes per row. For example, column 10 is in byte 1 under mask 0x80 >>
                    // 2 = 0x20.
                    const bool on = bm.buffer[r * static_cast<unsigned>(bm.pitch) + c / 8] & (0x80 >> (c % 8));
                    const int x = ox + static_cast<int>(c), y = oy + static_cast<int>(r);
                    if (on && x >= 0 && y >= 0 && x < width && y < height)
                        img.At(x, y) = 0;
                }
            pen += static_cast<int>(face->glyph->advance.x >> 6);
            // The line stops once the pen passes the right margin. The last glyph drawn may still
            // reach past the margin and is clipped only at the image width.
            if (pen > width - margin)
                break;
        }
        baseline += lineHeight;
        // Lines whose baseline would fall below the bottom margin are dropped. For the 2000x2000
        // page at 20 ppem, this keeps only as many of the 200 lines as fit.
        if (baseline > height - margin)
            break;
    }
    return true;
}

// Size of a single line of text at ppem, with margin all round.
void MeasureLine(FT_Face face, int ppem, const std::string& text, int margin, int& w, int& h) {
    // The height is ascender minus descender. The descender is negative, so this spans the whole
    // line.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
    int pen = 0;
    for (unsigned char ch : text)
        if (!FT_Load_Char(face, ch, FT_LOAD_DEFAULT))
            pen += static_cast<int>(face->glyph->advance.x >> 6);
    w = pen + 2 * margin;
    h = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6) + 2 * margin;
}

// In raw PBM (P4) a set bit is black, so every pixel below 128 becomes ink. Each row is padded to
// whole bytes: a width of 10 takes 2 bytes a row.
void WritePbm(const TTraceImage& img, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    f << "P4\n" << img.Width << " " << img.Height << "\n";
    const int rowBytes = (img.Width + 7) / 8;
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes));
    for (int y = 0; y < img.Height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < img.Width; ++x)
            if (img.At(x, y) < 128)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        f.write(reinterpret_cast<const char*>(row.data()), rowBytes);
    }
}

// Accepts only binary greyscale (P5) with maxval 255. Returns false when the raster holds fewer
// than w*h bytes.
bool ReadPgm(const std::string& path, int& w, int& h, std::vector<unsigned char>& px) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    f >> magic;
    if (magic != "P5")
        return false;
    // Reads the next header number and skips '#' comments to the end of their line. It returns -1
    // at end of file, and the size check below rejects that value.
    auto next = [&]() {
        std::string tok;
        while (f >> tok) {
            if (tok[0] == '#') {
                std::string rest;
                std::getline(f, rest);
                continue;
            }
            return std::stoi(tok);
        }
        return -1;
    };
    w = next();
    h = next();
    const int maxval = next();
    if (w <= 0 || h <= 0 || maxval != 255)
        return false;
    // Consumes the single whitespace byte after maxval, so the raster read starts on its first
    // byte.
    f.get();
    px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    f.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
    return static_cast<bool>(f);
}

// Spawns the command, searching PATH, and waits for it. Returns wall-clock milliseconds, which
// include process start-up. Returns -1 if the spawn fails or the child does not exit with status
// 0.
double RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto t1 = Clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Nonzero fill of closed polygons sampled at pixel centres.
struct Filler {
    int w, h;
    // One list per pixel row of the x positions where edges cross that row's centre line y = r +
    // 0.5, each with +1 or -1 for the edge's direction in y.
    std::vector<std::vector<std::pair<double, int>>> rows;  // crossing x, direction
    Filler(int w_, int h_) : w(w_), h(h_), rows(static_cast<std::size_t>(h_)) {}
    void Line(double x0, double y0, double x1, double y1) {
        // A horizontal edge never crosses a centre line, so it adds nothing.
        if (y0 == y1)
            return;
        const int dir = y1 > y0 ? 1 : -1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // Picks the rows whose centre lies in [y0, y1). For example, y0 = 1.2 and y1 = 3.7 give
        // rows 1..3 (centres 1.5, 2.5 and 3.5). The half-open range keeps a vertex shared by two
        // edges from being counted twice.
        int r0 = static_cast<int>(std::ceil(y0 - 0.5)), r1 = static_cast<int>(std::ceil(y1 - 0.5)) - 1;
        r0 = std::max(r0, 0);
        r1 = std::min(r1, h - 1);
        for (int r = r0; r <= r1; ++r) {
            const double yc = r + 0.5;
            rows[static_cast<std::size_t>(r)].push_back({x0 + (x1 - x0) * (yc - y0) / (y1 - y0), dir});
        }
    }
    void Quad(double x0, double y0, double cx, double cy, double x1, double y1) {
        // The flattening step count comes from the control polygon's length: n =
        // ceil(2·sqrt(len)), clamped to 1..200. A length of 100 gives 20 straight segments.
        const double len = std::hypot(cx - x0, cy - y0) + std::hypot(x1 - cx, y1 - cy);
        const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(len) * 2)), 1, 200);
        double px = x0, py = y0;
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
            const double qx = a * x0 + b * cx + c * x1, qy = a * y0 + b * cy + c * y1;
            Line(px, py, qx, qy);
            px = qx;
            py = qy;
        }
    }
    std::vector<unsigned char> Fill() {
        std::vector<unsigned char> ink(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        for (int r = 0; r < h; ++r) {
            auto& xs = rows[static_cast<std::size_t>(r)];
            // Sorting by x pairs each crossing with the next one. The running winding sum says
            // whether the span between them is inside, and nonzero means inside.
            std::sort(xs.begin(), xs.end());
            int wind = 0;
            for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].second;
                if (wind == 0)
                    continue;
                // Fills the pixels whose centres x + 0.5 lie in [x_i, x_i+1). For example,
                // crossings at 2.3 and 5.7 fill pixels 2..5.
                const int a = std::max(0, static_cast<int>(std::ceil(xs[i].first - 0.5)));
                const int b = std::min(w - 1, static_cast<int>(std::ceil(xs[i + 1].first - 0.5)) - 1);
                for (int x = a; x <= b; ++x)
                    ink[static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = 1;
            }
        }
        return ink;
    }
};

// Contours in glyph units with multiplier 1, anchor bottom-left of the
// image: lattice x is the right edge of pixel x, glyph y = height - lattice y.
std::vector<unsigned char> FillOvalin(const ovl::TContourList& list, int w, int h) {
    Filler f(w, h);
    // Lattice x names the right edge of pixel x, hence the shift by one. Y is flipped because
    // glyph y grows upward while image rows grow downward.
    auto ex = [&](double X) { return X + 1; };
    auto ey = [&](double Y) { return h - Y + 1; };
    for (const auto& c : list) {
        const auto& pts = c.Points();
        const int n = static_cast<int>(pts.size());
        // A contour of fewer than two points encloses nothing.
        if (n < 2)
            continue;
        int s = 0;
        // The walk starts at the first on-curve point so that it begins at a real point of the
        // outline.
        while (s < n && pts[static_cast<std::size_t>(s)].Kind != ovl::TScreenTrueTypePoint::OnCurve)
            ++s;
        double sx, sy;
        // With no on-curve point, the walk starts at the implied on-curve midpoint of the first
        // two off-curve points.
        if (s == n) {  // all off-curve: start between the first two
            sx = (pts[0].X + pts[1].X) / 2.0;
            sy = (pts[0].Y + pts[1].Y) / 2.0;
            s = 0;
        } else {
            sx = pts[static_cast<std::size_t>(s)].X;
            sy = pts[static_cast<std::size_t>(s)].Y;
        }
        double cx = sx, cy = sy, kx = 0, ky = 0;
        bool pending = false;
        // Visits the n points after s in turn. The last step goes back to the start coordinates to
        // close the contour.
        for (int i = 1; i <= n; ++i) {
            const auto& p = pts[static_cast<std::size_t>((s + i) % n)];
            const bool last = i == n;
            double px = p.X, py = p.Y;
            if (last) {
                px = sx;
                py = sy;
            }
            if (p.Kind == ovl::TScreenTrueTypePoint::OffCurve && !last) {
                // Two off-curve points in a row imply an on-curve point at their midpoint. That
                // midpoint ends one quadratic and starts the next.
                if (pending) {
                    const double mx = (kx + px) / 2, my = (ky + py) / 2;
                    f.Quad(ex(cx), ey(cy), ex(kx), ey(ky), ex(mx), ey(my));
                    cx = mx;
                    cy = my;
                }
                kx = px;
                ky = py;
                pending = true;
                continue;
            }
            // An on-curve point, or the closing step, ends either a quadratic through the pending
            // control point or a straight edge.
            if (pending)
                f.Quad(ex(cx), ey(cy), ex(kx), ey(ky), ex(px), ey(py));
            else
                f.Line(ex(cx), ey(cy), ex(px), ey(py));
            pending = false;
            cx = px;
            cy = py;
        }
    }
    return f.Fill();
}

// potrace's points: two controls and an end per curve, a vertex and an end per corner.
long CountSvgPoints(const std::string& path) {
    // Counts the numbers in every d attribute of the SVG. A number starts at a digit or '.' that
    // does not follow another. A minus sign is not counted, so "-3" counts once.
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string s = ss.str();
    long numbers = 0, moves = 0;
    std::size_t pos = 0;
    while ((pos = s.find(" d=\"", pos)) != std::string::npos) {
        pos += 4;
        const std::size_t end = s.find('"', pos);
        for (std::size_t i = pos; i < end; ++i) {
            const char ch = s[i];
            if (ch == 'M' || ch == 'm')
                ++moves;
            const bool digit = (ch >= '0' && ch <= '9') || ch == '.';
            const char prev = i > pos ? s[i - 1] : ' ';
            const bool prevDigit = (prev >= '0' && prev <= '9') || prev == '.';
            if (digit && !prevDigit)
                ++numbers;
        }
        pos = end;
    }
    // Each point is an x, y pair, and each moveto's pair is taken off. For example, "M10 20 c1 2 3
    // 4 5 6z" has 8 numbers, which make 4 pairs, minus 1 move, giving 3 points.
    return numbers / 2 - moves;
}

// Returns the mismatched pixels as a percentage of the true ink pixels. Misses and extras both
// count, so it can exceed 100. With no ink it is 0. For example, 30 mismatches over 1000 ink
// pixels give 3.00.
double Difference(const std::vector<unsigned char>& ink, const TTraceImage& img, long& inkCount) {
    long diff = 0;
    inkCount = 0;
    for (std::size_t i = 0; i < ink.size(); ++i) {
        const bool truth = img.Pixels[i] < 128;
        inkCount += truth;
        diff += truth != (ink[i] != 0);
    }
    return inkCount ? 100.0 * double(diff) / double(inkCount) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bench_trace FONT.ttf WORKDIR [POTRACE]\n";
        return 2;
    }
    const std::string fontPath = argv[1], dir = argv[2], potrace = argc > 3 ? argv[3] : "potrace";
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, fontPath.c_str(), 0, &face)) {
        std::cerr << "cannot open " << fontPath << "\n";
        return 1;
    }
    std::vector<Bitmap> bitmaps;
    const std::string letters = "Rag&";
    // The margin grows with the size: 12, 24 and 72 pixels for 64, 256 and 1024 ppem.
    for (int ppem : {64, 256, 1024}) {
        int w, h;
        const int margin = 8 + ppem / 16;
        MeasureLine(face, ppem, letters, margin, w, h);
        Bitmap b{"\"" + letters + "\" " + std::to_string(ppem) + " ppem", {}};
        RenderText(face, ppem, {letters}, w, h, margin, b.image);
        bitmaps.push_back(std::move(b));
    }
    {
        const std::string text =
            "The quick brown fox jumps over the lazy dog. Pack my box with five dozen liquor jugs! "
            "Sphinx of black quartz, judge my vow: 0123456789 (@#&%) ";
        std::vector<std::string> lines;
        for (int i = 0; i < 200; ++i)
            lines.push_back(text.substr(static_cast<std::size_t>(i * 7) % 60) + text);
        Bitmap b{"page 2000x2000, 20 ppem", {}};
        RenderText(face, 20, lines, 2000, 2000, 40, b.image);
        bitmaps.push_back(std::move(b));
    }

    ovl::TTraceSettings s = ovl::TTraceSettings::DialogDefaults();
    // FillOvalin reads contours in glyph units with multiplier 1, so the traced output must use
    // that multiplier.
    s.Multiplier = 1;
    s.Anchor = 6;
    s.BoundByContours = false;
    s.CheckGlyphLimits = false;

    std::printf(
        "| bitmap | pixels | ink | Ovalin ms | potrace ms | Ovalin points | potrace points | Ovalin diff %% of ink | "
        "potrace diff %% of ink |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    int index = 0;
    for (const auto& b : bitmaps) {
        const std::string base = dir + "/bitmap" + std::to_string(index++);
        WritePbm(b.image, base + ".pbm");

        // Ovalin's time is the best of three in-process runs. The outcome kept is the last run's.
        double ours = 1e300;
        ovl::TTraceOutcome out;
        for (int rep = 0; rep < 3; ++rep) {
            const auto t0 = Clock::now();
            out = ovl::TraceBitmap(b.image, s);
            ours = std::min(ours, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        if (out.Status != ovl::TTraceStatus::Done) {
            std::cerr << b.name << ": " << out.Message << "\n";
            return 1;
        }
        long ink = 0;
        const auto filled = FillOvalin(out.Contours, b.image.Width, b.image.Height);
        const double ourDiff = Difference(filled, b.image, ink);
        {  // the contours themselves, so two builds can be compared point for point
            std::ofstream f(base + "-ovalin.txt");
            for (const auto& c : out.Contours) {
                f << c.Count() << "\n";
                for (const auto& p : c.Points())
                    f << p.X << " " << p.Y << " " << int(p.Kind) << "\n";
            }
        }
        {  // what Ovalin's outline covers, for looking at by eye
            std::ofstream f(base + "-ovalin.pgm", std::ios::binary);
            f << "P5\n" << b.image.Width << " " << b.image.Height << "\n255\n";
            for (unsigned char v : filled)
                f.put(static_cast<char>(v ? 0 : 255));
        }

        double theirs = 1e300;
        for (int rep = 0; rep < 3; ++rep) {
            // potrace's time is also the best of three, but each run includes process start and
            // file input and output.
            const double ms = RunProcess({potrace, "-b", "svg", "-o", base + ".svg", base + ".pbm"});
            if (ms < 0) {
                std::cerr << "potrace failed on " << base << ".pbm\n";
                return 1;
            }
            theirs = std::min(theirs, ms);
        }
        // This run is untimed and renders potrace's own fill as a greyscale image on the same
        // grid, for the pixel comparison.
        RunProcess({potrace, "-b", "pgm", "-o", base + ".pgm", base + ".pbm"});
        int pw = 0, ph = 0;
        std::vector<unsigned char> grey;
        double theirDiff = -1;
        // If that image is missing or differs in size, the potrace difference is printed as -1.
        if (ReadPgm(base + ".pgm", pw, ph, grey) && pw == b.image.Width && ph == b.image.Height) {
            for (auto& g : grey)
                g = g < 128;
            theirDiff = Difference(grey, b.image, ink);
        }
        std::printf("| %s | %dx%d | %ld | %.1f | %.1f | %zu | %ld | %.2f | %.2f |\n", b.name.c_str(), b.image.Width,
                    b.image.Height, ink, ours, theirs, out.Contours.TotalPoints(), CountSvgPoints(base + ".svg"),
                    ourDiff, theirDiff);
        // Flushes after each row so that results appear while the long potrace runs continue.
        std::fflush(stdout);
    }

    // Where Ovalin's time goes: the pixel stages, and fitting on one thread
    // and on all, each the best of three.
    std::printf("\n| bitmap | pixel stages ms | fitting ms, 1 thread | fitting ms, all threads | clean-ups ms |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const auto& b : bitmaps) {
        double pixel = 1e300, cleanup = 1e300, fit[2] = {1e300, 1e300};
        // Thread count 1 gives the one-thread fitting column, and 0 gives the all-threads column.
        for (int threads : {1, 0})
            for (int rep = 0; rep < 3; ++rep) {
                ovl::TTraceSettings ts = s;
                ts.FittingThreads = threads;
                // A fresh converter for each repetition, so no stage reuses results from the
                // previous run.
                ovl::TBitmapToContours t(b.image, ts);
                const auto t0 = Clock::now();
                t.CreateGrid();
                t.AnalyzeImage();
                t.AddBorders();
                t.ErodeOrDilate();
                t.RetrieveContours();
                t.AssignContours();
                t.RemoveUnnecessaryPoints();
                t.RemoveSmallContours();
                // Taking the contour bounds is timed with the pixel stages, before the fitting
                // clock starts.
                t.ContourBounds = t.WorkContours.GetBounds();
                const auto t1 = Clock::now();
                t.FindContourPoints();
                const auto t2 = Clock::now();
                t.RemoveUselessOnCurvePoints();
                t.RemoveUselessOffCurvePoints();
                t.RemoveDoublePoints();
                t.RemoveInvalidContours();
                t.CalculateGlyphCoordinates();
                const auto t3 = Clock::now();
                using Ms = std::chrono::duration<double, std::milli>;
                // Each column keeps the best of its three repetitions. The pixel stages and
                // clean-ups take the minimum over both thread counts.
                pixel = std::min(pixel, Ms(t1 - t0).count());
                fit[threads == 1 ? 0 : 1] = std::min(fit[threads == 1 ? 0 : 1], Ms(t2 - t1).count());
                cleanup = std::min(cleanup, Ms(t3 - t2).count());
            }
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", b.name.c_str(), pixel, fit[0], fit[1], cleanup);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
