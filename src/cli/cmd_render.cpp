// render: draws glyphs into overview cells the way the overview window does,
// to check and time the rasteriser on whole fonts without a window.
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands.h"
#include "font/font.h"
#include "render/glyph_drawing.h"

namespace ovl::cli {

namespace {

// Number of cells in each row of the sheet.
constexpr int kSheetColumns = 16;

int Usage() {
    std::fprintf(stderr,
                 "usage: ovalin-tool render FONT [--size PX] [--first N] [--count M] [--png OUT.png]\n"
                 "                            [--var TAG=VALUE,...]\n");
    return 2;
}

}  // namespace

int CmdRender(int argc, char** argv) {
    const char* path = nullptr;
    const char* png = nullptr;
    const char* var = nullptr;
    // A count of -1 means every glyph from first to the end. A count of 0 is accepted and draws
    // none.
    long pixels = 48, first = 1, count = -1;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 4, 1024, pixels))
                return Usage();
        } else if (std::strcmp(argv[i], "--first") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 1, 65535, first))
                return Usage();
        } else if (std::strcmp(argv[i], "--count") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 0, 65535, count))
                return Usage();
        } else if (std::strcmp(argv[i], "--var") == 0 && hasValue) {
            var = argv[++i];
        } else if (std::strcmp(argv[i], "--png") == 0 && hasValue) {
            png = argv[++i];
        } else if (argv[i][0] != '-' && !path) {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (!path)
        return Usage();

    TFTfont font;
    font.OnMessage = [](const TMessage& m) { std::fprintf(stderr, "%s\n", m.text.c_str()); };
    if (!font.LoadFromFile(path))
        return 1;
    if (!font.Glyf || !font.Head) {
        std::fprintf(stderr, "render: %s has no glyph outlines\n", path);
        return 1;
    }
    // An instance of a variable font: its axes at the values given.
    std::vector<double> coords;
    if (var) {
        TDesignSpace space;
        std::string why;
        std::vector<double> user;
        if (!space.Read(font, why)) {
            // Read fails for a font that has no design space; the reason, if there is one, follows
            // a colon.
            std::fprintf(stderr, "render: %s is not a variable font%s%s\n", path, why.empty() ? "" : ": ", why.c_str());
            return 1;
        }
        if (!space.ParseSettings(var, user, why)) {
            std::fprintf(stderr, "render: --var: %s\n", why.c_str());
            return 2;
        }
        // User values from --var are turned into normalized coordinates. Without --var, coords
        // stays empty and the instancer gets no coordinates.
        coords = space.Normalize(user);
    }
    const TGlyphInstancer instance(font, coords);
    const long total = font.Glyf->Count();
    const long n = count < 0 ? total : count;
    TPixelBuffer sheet;
    // The count is capped at 65535. The sheet buffer is passed only when a PNG is wanted, so
    // without --png only the counts in the result are filled.
    const TSheetResult r = DrawGlyphSheet(font, int(first), int(std::min<long>(n, 65535)), int(pixels), kSheetColumns,
                                          png ? &sheet : nullptr, &instance);
    const int drawn = r.drawn, failed = r.failed;
    const long long filled = r.filledPixels;
    std::printf("glyphs drawn: %d\nglyphs failed: %d\nfilled pixels: %lld\n", drawn, failed, filled);
    if (!png)
        return 0;
    QImage image(sheet.Width(), sheet.Height(), QImage::Format_ARGB32);
    for (int32_t y = 0; y < sheet.Height(); ++y)
        std::memcpy(image.scanLine(y), sheet.Row(y), size_t(sheet.Width()) * 4);
    // A PNG that cannot be written exits 1, after the counts have already been printed.
    if (!image.save(QString::fromLocal8Bit(png), "PNG")) {
        std::fprintf(stderr, "render: cannot write %s\n", png);
        return 1;
    }
    return 0;
}

}  // namespace ovl::cli
