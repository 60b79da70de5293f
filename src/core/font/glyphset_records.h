// The undo records of the glyph-set commands: what each record carries and
// the callbacks that replay it. Used by the commands (glyphset.cpp) and by
// the bookkeeping that renumbers the tables (glyphset_tables.cpp); nothing
// outside the glyph-set commands includes it.
//
// Records (Data1, Data2, Data3; little-endian, glyph numbers from 1):
//   ClearGlyph          number | - | -          MakeGlyphSimple     number | - | -
//   RestoreHeader       number | 44-byte outline header
//   RestorePoints       number | 20-byte point records
//   RestoreEndPoints    number | 16-bit end points
//   RestoreInstructions number | instruction bytes
//   RestoreGlyph        number | one glyph entry (see TGlyphSetUndoData)
//   DeleteGlyph         -      | count | ascending numbers
//   ReinsertGlyph       TGlyphSetUndoData | count | ascending numbers
//   InsertGlyphsAt      16-bit count | count | places
//   RemoveInsertedGlyphs 16-bit count, TGlyphSetUndoData | count | adjusted places
//   KeepInserted        as RemoveInsertedGlyphs
//   SaveSelection, RestoreSelection  - | count | selected numbers
//   MarkDeselect, DeselectAll        - | - | -
//   RemoveRawTables     tags, 4 bytes each
//   RestoreRawTables    (position, tag, length, bytes) per table, in removal order
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/font.h"
#include "undo/undo_blocks.h"

namespace ovl {

namespace glyphset {

inline constexpr uint32_t kMaxGlyphs = 65535;

// Undo data that no longer fits the font means a bug or data changed behind
// the history's back; the history manager discards the history on it.
[[noreturn]] void Damaged(const char* what);

Bytes U16Bytes(uint16_t v);
std::vector<uint16_t> ToU16(const std::vector<int>& v);
TIndexBlocks ListBlocks(const std::vector<uint16_t>& v);

// A glyph entry as bytes: kind (16 bits), selected (8 bits), then the outline
// or components in the program's glyph record codec.
void WriteEntry(const TFTglyf& glyf, const TGlyphEntry& e, LEWriter& w);
bool ReadEntry(LEReader& r, TGlyphEntry& e);
Bytes EntryBytes(const TFTglyf& glyf, const TGlyphEntry& e);

// --- what a renumbering removes, and the bytes it cannot undo by itself ---

// A kerning pair taken away: its subtable by Id(), and its place there.
struct TKernItem {
    uint32_t subtable = 0, position = 0;
    TovlKerningPair pair;
};
// A mapping taken out, with the pair of its subtable: an undo finds the
// subtable by pair (another may have been added or deleted since).
struct TCmapItem {
    uint32_t subtable = 0, position = 0;
    TCmapMapping mapping;
    uint16_t platformID = 0, encodingID = 0;
};
struct TCmapImage {
    uint32_t subtable = 0;  // position from 1
    uint16_t platformID = 0, encodingID = 0, format = 0;
    Bytes raw;
    // The bytes the command left, when recorded: the image goes back only
    // over exactly these (an edit since is not overwritten).
    bool hasAfter = false;
    Bytes after;
};
// A table kept as bytes, as it was before the command.
struct TTableImage {
    Tag tag = 0;
    Bytes data;
};
// A component's glyph id: the composite's glyph id and the component's place.
struct TComponentRef {
    uint16_t glyph = 0, component = 0, glyphIndex = 0;
};

// What a deletion took out of every table (or what an insertion gives the new
// glyphs), with the images undo puts back. As bytes, in this order: each list
// is a 32-bit count and its items; flags are 8 bits; byte strings carry a
// 32-bit length (names a 16-bit one).
struct TGlyphSetUndoData {
    std::vector<TGlyphEntry> glyphs;  // entry bytes
    bool hasMetrics = false;          // then (advance 16, lsb 16) per glyph
    std::vector<THmtxEntry> metrics;
    bool hasNames = false;  // then (index 16, name) per glyph
    std::vector<TNameFormat2> names;
    std::vector<TKernItem> kern;            // subtable 32, position 32, left, right, value
    std::vector<TCmapItem> cmap;            // subtable 32, position 32, code, glyph, platform, encoding
    std::vector<TCmapImage> cmapImages;     // subtable 32, platform, encoding, format, raw, hasAfter, after
    std::vector<TTableImage> tables;        // tag 32, bytes
    std::vector<TComponentRef> components;  // glyph, component, glyphIndex

    // `glyf` is the table the glyphs were taken from.
    Bytes Serialize(const TFTglyf* glyf) const;
    static TGlyphSetUndoData Parse(ByteSpan b);
};

// --- the records the commands start --------------------------------------

// Opens the level's records: SaveSelection goes to the previous level, as the
// history expects before any record of the new one.
void BeginCommand(TFTfont& f, const std::vector<int>& selection);
// Empties simple glyph g, storing its outline.
void ClearGlyph(TFTfont& f, uint16_t g);
// Deletes the glyphs of the ascending numbers (those a composite uses stay).
void DeleteGlyphs(TFTfont& f, const std::vector<uint16_t>& numbers);
// Inserts count empty glyphs at each place, with Repeat.
void InsertGlyphsAt(TFTfont& f, uint16_t count, const std::vector<uint16_t>& places);
// Appends count empty glyphs (a paste beyond the font's end).
void AppendGlyphs(TFTfont& f, uint16_t count);
// Stores the entry of glyph g so that undo puts it back.
void SaveGlyph(TFTfont& f, uint16_t g);
void ClearSelection(TFTfont& f);  // the closing MarkDeselect of a command
void RemoveRawTables(TFTfont& f, const std::vector<Tag>& tags);

}  // namespace glyphset
}  // namespace ovl
