// kern: one kerning pair set as the Kerning dialog sets it.
#include <cstdio>
#include <string>

#include "commands.h"
#include "font/font.h"
#include "font/kerning.h"

namespace ovl::cli {

// Exits 2 only on a wrong argument count; an unknown glyph, a bad value, a refused pair or a
// failed load or save each exit 1.
int CmdKern(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: ovalin-tool kern IN OUT LEFT RIGHT VALUE\n");
        return 2;
    }
    TFTfont font;
    font.OnMessage = [](const TMessage& m) { std::fprintf(stderr, "ovalin-tool kern: %s\n", m.text.c_str()); };
    if (!font.LoadFromFile(argv[1]))
        return 1;
    int32_t glyphs[2];
    for (int k = 0; k < 2; ++k) {
        glyphs[k] = GlyphByName(font, argv[3 + k]);
        // A negative result means the font has no such glyph. The message gives the valid id
        // range, from 0 to the glyph count minus 1.
        if (glyphs[k] < 0) {
            std::fprintf(stderr, "ovalin-tool kern: no glyph '%s' in %s (a glyph name or #N, N from 0 to %d)\n",
                         argv[3 + k], argv[1], int(font.NumGlyphs()) - 1);
            return 1;
        }
    }
    long value = 0;
    // The value must fit a signed 16-bit number, from -32768 to 32767.
    if (!ParseInt(argv[5], -32768, 32767, value)) {
        std::fprintf(stderr, "ovalin-tool kern: the value '%s' is not a whole number from -32768 to 32767\n", argv[5]);
        return 1;
    }
    TFontKerning kerning(font);
    std::string status, why;
    if (!kerning.Set(uint16_t(glyphs[0]), uint16_t(glyphs[1]), int32_t(value), status, why)) {
        std::fprintf(stderr, "ovalin-tool kern: %s\n", why.c_str());
        return 1;
    }
    if (!font.SaveToFile(argv[2]))
        return 1;
    // The confirmation goes to stdout only after the save succeeds, and it carries the status text
    // that Set returned.
    std::printf("%s %s %ld: %s\n", argv[3], argv[4], value, status.c_str());
    return 0;
}

}  // namespace ovl::cli
