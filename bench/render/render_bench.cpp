// Draws every glyph of a font into 48-pixel-per-em overview cells with the
// rasteriser, and renders the same glyphs monochrome unhinted with FreeType
// at the same size, in one run; prints both times and their ratio. With
// --digest, also a digest of every cell drawn (untimed), so that a change to
// the rasteriser can be shown to draw the same pixels.
// Usage: render_bench [FONT] [PPEM] [--digest]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "font/font.h"
#include "render/glyph_drawing.h"

namespace {
double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    const int ppem = argc > 2 ? std::atoi(argv[2]) : 48;
    if (ppem < 4 || ppem > 1024)
        return 2;
    ovl::TFTfont font;
    if (!font.LoadFromFile(path) || !font.Glyf) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path, 0, &face) ||
        FT_Set_Pixel_Sizes(face, FT_UInt(ppem), FT_UInt(ppem)))
        return 2;
    const int count = font.Glyf->Count();

    // Ours: the overview's cell for this size, drawn and cleared per glyph.
    const ovl::TCellGeometry cell = ovl::OverviewCellGeometry(2 * ppem, 2 * ppem, 0, ppem * 0.75);
    ovl::TPixelBuffer bitmap(cell.width, cell.height);
    int failed = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int g = 1; g <= count; ++g) {
        bitmap.Reset(cell.width, cell.height);
        failed += !ovl::DrawGlyphToBitmap(font, g, cell.size, cell.clipTop, cell.originY, cell.originX,
                                          ovl::TScreenResolution{}, bitmap);
    }
    auto t1 = std::chrono::steady_clock::now();
    int ftFailed = 0;
    for (int g = 0; g < count; ++g)
        ftFailed += FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO) != 0 ||
                    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0;
    auto t2 = std::chrono::steady_clock::now();

    if (argc > 3 && std::string(argv[3]) == "--digest") {
        uint64_t digest = 14695981039346656037ull;
        for (int g = 1; g <= count; ++g) {
            bitmap.Reset(cell.width, cell.height);
            ovl::DrawGlyphToBitmap(font, g, cell.size, cell.clipTop, cell.originY, cell.originX,
                                   ovl::TScreenResolution{}, bitmap);
            for (int32_t y = 0; y < bitmap.Height(); ++y)
                for (int32_t x = 0; x < bitmap.Width(); ++x)
                    digest = (digest ^ bitmap.Row(y)[x]) * 1099511628211ull;
        }
        std::printf("digest: %016llx\n", static_cast<unsigned long long>(digest));
    }

    const double ours = Seconds(t0, t1), ft = Seconds(t1, t2);
    std::printf("%d glyphs at %d ppem\n", count, ppem);
    std::printf("ovalin:   %.3f s (%.2f us/glyph, %d failed)\n", ours, 1e6 * ours / count, failed);
    std::printf("freetype: %.3f s (%.2f us/glyph, %d failed)\n", ft, 1e6 * ft / count, ftFailed);
    std::printf("ratio ovalin/freetype: %.2f\n", ours / ft);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
