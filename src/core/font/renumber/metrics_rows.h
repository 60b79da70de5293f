// Rows of the registry for the per-glyph device and vertical metrics kept as
// bytes: hdmx, LTSH, vmtx and vhea (whose count of long metrics follows vmtx).
#pragma once

#include "font/renumber/renumber.h"

namespace ovl::renumber {

bool Hdmx(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool LTSH(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool Vmtx(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool Vhea(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);

}  // namespace ovl::renumber
