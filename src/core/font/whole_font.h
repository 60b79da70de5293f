// Commands that change a font as a whole: the tables of a new font image
// taken over in one step (a font hinted again by an outside hinter), and the
// removal of every instruction. Each is one level of the document's
// UndoManager; undoing it gives back the font Save wrote before, byte for byte.
#pragma once

#include <string>

#include "font/binary.h"
#include "font/glyphset.h"

namespace ovl {

class TFTfont;

// Tables that hold hinting beyond the glyphs' own instructions.
inline constexpr const char* kHintingTables[] = {"fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX"};

// Replaces every table of `font` by those of the font file `image`, as one
// undo level named `caption`. Refused (nothing changes) when `font` cannot
// be written or `image` cannot be read; Nothing when `image` is what Save
// would write now. The glyph selection is kept for the glyphs both share.
TGlyphSetResult ReplaceFontContents(TFTfont& font, ByteSpan image, const std::string& caption);

// True when some glyph has instructions or a hinting table is present.
bool HasHinting(const TFTfont& font);

// "Remove Hinting": every glyph's instructions and the tables fpgm, prep,
// cvt, hdmx, LTSH and VDMX go, and maxp's hinting limits become those of an
// unhinted font. Nothing when the font holds no hinting.
TGlyphSetResult RemoveHinting(TFTfont& font);

}  // namespace ovl
