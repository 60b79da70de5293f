// render: draws glyphs into overview cells the way the overview window does,
// to check and time the rasteriser on whole fonts without a window.
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "font/font.h"
#include "render/glyph_drawing.h"

namespace ovl::cli {

namespace {

constexpr uint32_t kBackground = 0xFFFFFFFFu;
constexpr uint32_t kFailed = 0xFFFF0000u;  // the overview paints a failed cell red
constexpr int kSheetColumns = 16;

bool ParseInt(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: ovalin-tool render FONT [--size PX] [--first N] [--count M] [--png OUT.png]\n");
    return 2;
}

}  // namespace

int CmdRender(int argc, char** argv) {
    const char* path = nullptr;
    const char* png = nullptr;
    long pixels = 48, first = 1, count = -1;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 4, 1024, pixels)) return Usage();
        } else if (std::strcmp(argv[i], "--first") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 1, 65535, first)) return Usage();
        } else if (std::strcmp(argv[i], "--count") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 0, 65535, count)) return Usage();
        } else if (std::strcmp(argv[i], "--png") == 0 && hasValue) {
            png = argv[++i];
        } else if (argv[i][0] != '-' && !path) {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (!path) return Usage();

    TFTfont font;
    font.OnMessage = [](const TMessage& m) { std::fprintf(stderr, "%s\n", m.text.c_str()); };
    if (!font.LoadFromFile(path)) return 1;
    if (!font.Glyf || !font.Head) {
        std::fprintf(stderr, "render: %s has no glyph outlines\n", path);
        return 1;
    }
    const long total = font.Glyf->Count();
    const long last = count < 0 ? total : std::min(total, first + count - 1);
    const long n = std::max(0L, last - first + 1);

    // The em is --size pixels at 96 pixels per inch; the cell is twice that,
    // with no caption strip.
    const TScreenResolution dpi{96.0, 96.0};
    const int32_t side = int32_t(2 * pixels);
    const TCellGeometry cell = OverviewCellGeometry(side, side, 0, double(pixels) * 72.0 / 96.0);

    QImage sheet;
    const int columns = int(std::min<long>(kSheetColumns, std::max(1L, n)));
    if (png) {
        const int rows = int((n + columns - 1) / columns);
        sheet = QImage(columns * cell.width, std::max(1, rows) * cell.height, QImage::Format_ARGB32);
        sheet.fill(QColor::fromRgba(kBackground));
    }

    long drawn = 0, failed = 0;
    long long filled = 0;
    TPixelBuffer bitmap;
    for (long g = first; g <= last; ++g) {
        bitmap.Reset(cell.width, cell.height, kBackground);
        bitmap.Pen = 0xFF000000u;
        const bool ok = DrawGlyphToBitmap(font, int(g), cell.size, cell.clipTop, cell.originY,
                                          cell.originX, dpi, bitmap);
        if (ok) {
            ++drawn;
            for (uint32_t c : bitmap.Pixels()) filled += c != kBackground;
        } else {
            ++failed;
            bitmap.Reset(cell.width, cell.height, kFailed);
        }
        if (png) {
            const long k = g - first;
            const int x0 = int(k % columns) * cell.width, y0 = int(k / columns) * cell.height;
            for (int32_t y = 0; y < cell.height; ++y)
                std::memcpy(sheet.scanLine(y0 + y) + size_t(x0) * 4, bitmap.Row(y),
                            size_t(cell.width) * 4);
        }
    }
    std::printf("glyphs drawn: %ld\nglyphs failed: %ld\nfilled pixels: %lld\n", drawn, failed, filled);
    if (png && !sheet.save(QString::fromLocal8Bit(png), "PNG")) {
        std::fprintf(stderr, "render: cannot write %s\n", png);
        return 1;
    }
    return 0;
}

}  // namespace ovl::cli
