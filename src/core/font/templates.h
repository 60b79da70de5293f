// The fonts built into the program: the Unicode and Symbol templates of a new
// font and the samples font. Each is stored as a data block: a length byte,
// a header naming the maker, then the font file as payload.
#pragma once

#include <string>

#include "font/binary.h"

namespace ovl {

class TFTfont;

enum class TTemplateKind { Unicode, Symbol, Samples };

// The stored data block of a built-in font.
ByteSpan TemplateBlock(TTemplateKind kind);

// The payload of a stored block: the bytes after the header when the header
// is whole and names the maker, otherwise "Corrupt resource data.".
Bytes ResourcePayload(ByteSpan block);
// The stored form of a payload.
Bytes MakeResourceBlock(ByteSpan payload);

// Loads a built-in font into an empty document; Modified stays false.
bool LoadTemplateFont(TTemplateKind kind, TFTfont& font);

}  // namespace ovl
