// Finding a glyph from what a user types: a glyph number, a character, a
// character code or a glyph name. One rule for every window that has a
// search field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ovl {

class TFTfont;

struct TGlyphSearchResult {
    int glyphId = -1;     // from 0; -1 when nothing was found
    std::string refusal;  // why, for the user, when nothing was found
};

// "36" or "#36": glyph id 36. "U+00C5" or "0xC5": the glyph of that
// character code. One character ("Å"): its glyph, else a glyph of that
// name. Anything else: the glyph of that name, matched exactly, else
// ignoring case. Characters are looked up in the Unicode subtables first.
TGlyphSearchResult FindGlyph(const TFTfont& font, std::string_view text);

// The glyph a character code maps to, -1 when none does.
int GlyphOfCharacter(const TFTfont& font, uint32_t code);

// The glyph's PostScript name, empty when the font stores none.
std::string GlyphNameOf(const TFTfont& font, int glyphId);

}  // namespace ovl
