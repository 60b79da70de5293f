// Writes the pages that bench_tool_trace.sh traces: five bold letters drawn
// smooth by FreeType into a 1600 x 500 grey page and dithered to black and
// white (Floyd-Steinberg error diffusion), as a PBM that ovalin-tool and
// potrace both read. With --scan the page is first blurred and noised as a
// scanner leaves it, which dithers into specks all over the paper. With
// --grey the grey page is written as it is (a PGM) for another program to
// dither.
//
// make_letters FONT.ttf OUT.pbm|OUT.pgm [--scan] [--grey] [TEXT]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_letters FONT.ttf OUT.pbm|OUT.pgm [--scan] [--grey] [TEXT]\n");
        return 2;
    }
    int next = 3;
    const bool scan = argc > next && std::string(argv[next]) == "--scan";
    if (scan)
        ++next;
    const bool grey = argc > next && std::string(argv[next]) == "--grey";
    if (grey)
        ++next;
    const std::string text = argc > next ? argv[next] : "Rsgk&";
    constexpr int kWidth = 1600, kHeight = 500, kMargin = 40;
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    // The largest size whose line fits the page.
    int ppem = kHeight;
    for (; ppem > 8; ppem -= 4) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem));
        long pen = 0;
        for (unsigned char ch : text)
            if (!FT_Load_Char(face, ch, FT_LOAD_DEFAULT))
                pen += face->glyph->advance.x >> 6;
        const long height = (face->size->metrics.ascender - face->size->metrics.descender) >> 6;
        if (pen <= kWidth - 2 * kMargin && height <= kHeight - 2 * kMargin)
            break;
    }
    std::vector<float> ink(static_cast<std::size_t>(kWidth) * kHeight, 0.0f);  // 0 paper .. 1 ink
    int pen = kMargin;
    const int baseline = kMargin + static_cast<int>(face->size->metrics.ascender >> 6);
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER))
            continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        const int ox = pen + face->glyph->bitmap_left, oy = baseline - face->glyph->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                const int x = ox + static_cast<int>(c), y = oy + static_cast<int>(r);
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
                    continue;
                ink[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
                    bm.buffer[r * static_cast<unsigned>(bm.pitch) + c] / 255.0f;
            }
        pen += static_cast<int>(face->glyph->advance.x >> 6);
    }
    // A scanner's blur (three passes of a 5 x 5 box) and noise.
    for (int pass = 0; pass < (scan ? 3 : 0); ++pass) {
        std::vector<float> out(ink.size(), 0.0f);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                float sum = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
                        sum += ink[static_cast<std::size_t>(ny) * kWidth + static_cast<std::size_t>(nx)];
                    }
                out[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = sum / 25.0f;
            }
        ink.swap(out);
    }
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 0.08f);
    if (scan)
        for (float& v : ink)
            v = std::clamp(v + noise(random), 0.0f, 1.0f);
    if (grey) {
        std::ofstream out(argv[2], std::ios::binary);
        out << "P5\n" << kWidth << " " << kHeight << "\n255\n";
        for (const float v : ink)
            out.put(static_cast<char>(255 - static_cast<int>(v * 255.0f + 0.5f)));
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return out ? 0 : 1;
    }
    // Error diffusion to black and white.
    std::vector<unsigned char> bits(static_cast<std::size_t>((kWidth + 7) / 8) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float& v = ink[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
            const bool on = v >= 0.5f;
            const float err = v - (on ? 1.0f : 0.0f);
            auto spread = [&](int dx, int dy, float share) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && nx < kWidth && ny < kHeight)
                    ink[static_cast<std::size_t>(ny) * kWidth + static_cast<std::size_t>(nx)] += err * share;
            };
            spread(1, 0, 7 / 16.0f);
            spread(-1, 1, 3 / 16.0f);
            spread(0, 1, 5 / 16.0f);
            spread(1, 1, 1 / 16.0f);
            if (on)
                bits[static_cast<std::size_t>(y) * ((kWidth + 7) / 8) + static_cast<std::size_t>(x / 8)] |=
                    static_cast<unsigned char>(0x80 >> (x % 8));
        }
    std::ofstream out(argv[2], std::ios::binary);
    out << "P4\n" << kWidth << " " << kHeight << "\n";
    out.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out ? 0 : 1;
}
