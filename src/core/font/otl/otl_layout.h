// Renumbering the OpenType layout tables for a glyph-set command: every
// structure that names glyphs follows the old-to-new map. A rule that names a
// deleted glyph goes (a coverage entry with its record, a ligature that uses
// or produces it, a pair, a mark or base record, a class member, a sequence
// rule); an inserted glyph is named by no rule. Lookups, features and scripts
// otherwise stay, and an emptied subtable stays as an empty subtable, so
// lookup indices never move.
//
// Each function reads the whole table with bounds checks and fails with a
// short reason when an offset points outside it, offsets form a cycle or a
// count runs past its end; the table is then left as it was.
#pragma once

#include <string>

#include "font/binary.h"

namespace ovl {

class TFTfont;
class TGlyphIdMap;

namespace otl {

bool RenumberGSUB(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool RenumberGPOS(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool RenumberGDEF(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool RenumberBASE(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool RenumberMATH(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool RenumberJSTF(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);

}  // namespace otl
}  // namespace ovl
