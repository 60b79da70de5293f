// The reference pass for resave timings: FreeType loads every glyph outline
// of a font unscaled (FT_LOAD_NO_SCALE).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ft_load_all FONT\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face))
        return 1;
    long points = 0, failed = 0;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE))
            ++failed;
        else
            points += face->glyph->outline.n_points;
    }
    std::printf("%ld glyphs, %ld points, %ld failed\n", face->num_glyphs, points, failed);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
