// Prints every glyph outline of a font as FreeType loads it, for comparing
// two fonts glyph by glyph: once in font units (FT_LOAD_NO_SCALE) and once
// hinted at 32 pixels per em, where the placement of the outline by the
// glyph box and left side bearing shows.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdio>

static void Dump(FT_Face face, FT_Int32 flags, const char* label) {
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        FT_Error err = FT_Load_Glyph(face, FT_UInt(g), flags);
        if (err) {
            std::printf("%s %ld error %d\n", label, g, err);
            continue;
        }
        const FT_Outline& o = face->glyph->outline;
        std::printf("%s %ld adv %ld c %d p %d:", label, g, face->glyph->advance.x, o.n_contours, o.n_points);
        for (int i = 0; i < o.n_contours; ++i)
            std::printf(" e%d", o.contours[i]);
        for (int i = 0; i < o.n_points; ++i)
            std::printf(" %ld,%ld%c", o.points[i].x, o.points[i].y, (o.tags[i] & 1) ? 'n' : 'f');
        std::printf("\n");
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ft_outlines FONT\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
        std::fprintf(stderr, "ft_outlines: cannot open %s\n", argv[1]);
        return 1;
    }
    Dump(face, FT_LOAD_NO_SCALE, "u");
    FT_Set_Pixel_Sizes(face, 0, 32);
    Dump(face, FT_LOAD_DEFAULT, "h");
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
