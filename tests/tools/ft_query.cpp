// Prints what FreeType reads from a font's name and kerning tables, for
// comparing a font with its resaved copy line by line:
//   ft_query names FONT        FT_Get_Glyph_Name of every glyph
//   ft_query kerning FONT N    FT_Get_Kerning (unscaled) of every pair of the
//                              first N glyphs that kerns
//   ft_query mono FONT PX      renders every glyph hinted by the font's own
//                              instructions for a monochrome target at PX
//                              pixels; prints each failure, exits 1 on any
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool names = argc == 3 && std::strcmp(argv[1], "names") == 0;
    const bool kerning = argc == 4 && std::strcmp(argv[1], "kerning") == 0;
    const bool mono = argc == 4 && std::strcmp(argv[1], "mono") == 0;
    if (!names && !kerning && !mono) {
        std::fprintf(stderr, "usage: ft_query names FONT | ft_query kerning FONT N | ft_query mono FONT PX\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[2], 0, &face)) {
        std::fprintf(stderr, "ft_query: cannot open %s\n", argv[2]);
        return 1;
    }
    if (mono) {
        long failures = 0;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::atoi(argv[3])))) {
            std::fprintf(stderr, "ft_query: cannot set the size\n");
            return 1;
        }
        const FT_Int32 flags = FT_LOAD_TARGET_MONO | FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Error err = FT_Load_Glyph(face, FT_UInt(g), flags)) {
                std::printf("glyph %ld: error %d\n", g, err);
                ++failures;
            }
        std::fprintf(stderr, "ft_query: %ld glyphs rendered, %ld failed\n", long(face->num_glyphs), failures);
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return failures ? 1 : 0;
    }
    if (names) {
        char name[256];
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            FT_Error err = FT_Get_Glyph_Name(face, FT_UInt(g), name, sizeof name);
            std::printf("%ld %s\n", g, err ? "(error)" : name);
        }
    } else {
        const FT_Long n = std::min<FT_Long>(std::atol(argv[3]), face->num_glyphs);
        long kerned = 0;
        for (FT_Long l = 0; l < n; ++l)
            for (FT_Long r = 0; r < n; ++r) {
                FT_Vector k{};
                if (FT_Get_Kerning(face, FT_UInt(l), FT_UInt(r), FT_KERNING_UNSCALED, &k)) {
                    std::printf("%ld %ld error\n", l, r);
                } else if (k.x || k.y) {
                    std::printf("%ld %ld %ld\n", l, r, k.x);
                    ++kerned;
                }
            }
        std::fprintf(stderr, "ft_query: %ld kerning pairs among the first %ld glyphs\n", kerned, n);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
