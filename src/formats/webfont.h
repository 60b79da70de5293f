// Web fonts: the TrueType file Save writes, wrapped as WOFF 1.0 (each table
// compressed with zlib) or WOFF2 (through Google's woff2 encoder).
#pragma once

#include <string>

#include "font/binary.h"

namespace ovl {

class TFTfont;

enum class TWebFontFormat { Woff, Woff2 };

// The format a file name asks for by its extension (.woff, .woff2, in any
// case); false for any other name.
bool WebFontFormatOf(const std::string& path, TWebFontFormat& format);
const char* WebFontFormatName(TWebFontFormat format);  // "WOFF", "WOFF2"

// Wraps a TrueType file image; false with the reason in `error`.
bool EncodeWoff(ByteSpan sfnt, Bytes& out, std::string& error);
bool EncodeWoff2(ByteSpan sfnt, Bytes& out, std::string& error);
bool EncodeWebFont(ByteSpan sfnt, TWebFontFormat format, Bytes& out, std::string& error);

// Writes `font` as Save would, in `format`, to `path` (atomically). The
// document keeps its name and its Modified flag. False with the reason in
// `error` (the writer's own message when it refuses the font).
bool ExportWebFont(TFTfont& font, TWebFontFormat format, const std::string& path, std::string& error);

}  // namespace ovl
