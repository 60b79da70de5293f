// Prints what FreeType reads of each glyph's colour layers (COLR version 0;
// the FreeType of Debian 12 finds no version 1 paints) and embedded bitmaps,
// one line per glyph and kind, with glyph ids written as #N so that a
// renumbered font can be compared line by line; and of a variable font, each
// glyph's advance and outline at two instances:
//   ft_glyph_data FONT
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H
#include FT_MULTIPLE_MASTERS_H

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Id(FT_UInt g) { return "#" + std::to_string(g); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ft_glyph_data FONT\n");
        return 2;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
        std::fprintf(stderr, "ft_glyph_data: cannot open %s\n", argv[1]);
        return 1;
    }
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        FT_UInt layerGlyph, color;
        FT_LayerIterator it;
        it.p = nullptr;
        std::string layers;
        while (FT_Get_Color_Glyph_Layer(face, FT_UInt(g), &layerGlyph, &color, &it))
            layers += " " + Id(layerGlyph) + ":" + std::to_string(color);
        if (!layers.empty())
            std::printf("%ld layers%s\n", g, layers.c_str());
    }
    for (FT_Int s = 0; s < face->num_fixed_sizes; ++s) {
        if (FT_Select_Size(face, s))
            continue;
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_COLOR) || face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
                continue;
            const FT_Bitmap& b = face->glyph->bitmap;
            unsigned long hash = 5381;
            for (unsigned r = 0; r < b.rows; ++r)
                for (int c = 0; c < (b.pitch < 0 ? -b.pitch : b.pitch); ++c)
                    hash = hash * 33 + b.buffer[r * (b.pitch < 0 ? -b.pitch : b.pitch) + c];
            std::printf("%ld bitmap%d %ux%u at %d,%d advance %ld data %lx\n", g, s, b.width, b.rows,
                        face->glyph->bitmap_left, face->glyph->bitmap_top, face->glyph->advance.x, hash);
        }
    }
    // A variable font at its axes' minima and maxima: each glyph's advance
    // and outline at em size, unhinted.
    FT_MM_Var* mm = nullptr;
    if (FT_HAS_MULTIPLE_MASTERS(face) && !FT_Get_MM_Var(face, &mm)) {
        FT_Set_Char_Size(face, 0, FT_F26Dot6(face->units_per_EM) * 64, 72, 72);
        for (int instance = 0; instance < 2; ++instance) {
            std::vector<FT_Fixed> coords(mm->num_axis);
            for (FT_UInt a = 0; a < mm->num_axis; ++a)
                coords[a] = instance == 0 ? mm->axis[a].minimum : mm->axis[a].maximum;
            FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
            for (FT_Long g = 0; g < face->num_glyphs; ++g) {
                if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
                    std::printf("%ld var%d error\n", g, instance);
                    continue;
                }
                const FT_Outline& o = face->glyph->outline;
                unsigned long hash = 5381;
                for (int i = 0; i < o.n_points; ++i)
                    hash = (hash * 33 + FT_ULong(o.points[i].x)) * 33 + FT_ULong(o.points[i].y) + o.tags[i];
                std::printf("%ld var%d adv %ld c %d p %d data %lx\n", g, instance, face->glyph->advance.x, o.n_contours,
                            o.n_points, hash);
            }
        }
        FT_Done_MM_Var(lib, mm);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
