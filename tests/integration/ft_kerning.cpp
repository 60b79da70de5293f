// Prints FreeType's unscaled kerning (FT_Get_Kerning) of glyph pairs given
// by their glyph ids: one value per line.
// usage: ft_kerning FONT LEFT RIGHT [LEFT RIGHT ...]
#include <cstdio>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2) {
        std::fprintf(stderr, "usage: ft_kerning FONT LEFT RIGHT [LEFT RIGHT ...]\n");
        return 2;
    }
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
        std::fprintf(stderr, "FreeType cannot open %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        FT_Vector k{};
        if (FT_Get_Kerning(face, FT_UInt(std::atoi(argv[i])), FT_UInt(std::atoi(argv[i + 1])), FT_KERNING_UNSCALED, &k))
            return 1;
        std::printf("%ld\n", long(k.x));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
