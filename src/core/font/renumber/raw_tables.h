// The renumberings of the tables kept as bytes that hold glyph data or
// metrics by glyph id: variations (gvar, HVAR, VVAR), vertical origins
// (VORG), colour layers (COLR), bitmap strikes (sbix, CBLC and EBLC) and SVG
// documents. Each is a TRawRenumberFn of its row in the registry.
//
// The font argument is not read: every one of these tables names the font's
// glyph count through the map (TGlyphIdMap::OldCount), and a glyph id at or
// beyond it makes the table unreadable.
#pragma once

#include "font/renumber/renumber.h"

namespace ovl {

// One variation data block per glyph, moved with its glyph; shared tuples and
// the offset format are kept (long offsets when short ones no longer fit).
bool RenumberGvar(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
// The advance and side-bearing maps (and VVAR's vertical origin map) get one
// entry per new glyph; an inserted glyph points at a delta set without
// deltas. The item variation store is kept byte for byte unless it has no
// such delta set, when one without regions is added at its end.
bool RenumberHvar(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
bool RenumberVvar(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
// Vertical origins by glyph: a deleted glyph's record goes, an inserted glyph
// takes the default.
bool RenumberVorg(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
// Base glyphs and layers (version 0), and the base glyph list, the paints
// that name glyphs and the clip list (version 1).
bool RenumberColr(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
// Per strike, one glyph data record per glyph; a 'dupe' record names its
// glyph by id and follows it.
bool RenumberSbix(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
// The bitmap location tables (CBLC and EBLC share the format): index
// subtables split where a glyph range breaks; the data table is not changed.
bool RenumberBitmapLocations(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);
// The SVG document list by glyph range, and the glyph ids the documents name
// in their element ids.
bool RenumberSvg(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);

}  // namespace ovl
