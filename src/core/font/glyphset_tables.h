// The reference bookkeeping of the glyph-set commands: every table that names
// glyphs by number follows one old-to-new map (TGlyphIdMap). Each such table
// is one row of GlyphTableRows(); a deletion or insertion runs every row.
//
// A row's Delete renumbers its table for a map that only deletes and takes
// what the deleted glyphs had (metrics, names, pairs, mappings, the bytes of
// a table kept raw) into the undo data; its Insert renumbers for a map that
// only inserts and gives the new glyphs what the data holds, putting back what
// a deletion took. Tables kept as bytes go through the registry of
// renumber/renumber.h, one row there each, and their bytes from before are
// kept so that undo restores them exactly.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "font/glyphset_records.h"
#include "font/renumber/renumber.h"

namespace ovl::glyphset {

struct TGlyphTableRow {
    const char* what;
    void (*Delete)(TFTfont& font, const TGlyphIdMap& map, TGlyphSetUndoData& taken);
    void (*Insert)(TFTfont& font, const TGlyphIdMap& map, TGlyphSetUndoData& given);
};

// In the order they run: tables kept as bytes first (their functions read the
// font as it was before the command), then the parsed tables.
std::span<const TGlyphTableRow> GlyphTableRows();

// The maps of removing the glyphs of the ascending numbers, and of inserting
// glyphs so that they end up at the ascending numbers.
TGlyphIdMap DeletionMap(size_t count, const std::vector<uint16_t>& numbers);
TGlyphIdMap InsertionMap(size_t count, const std::vector<uint16_t>& numbers);

// Removes the glyphs of the ascending numbers from every table and returns
// what went, with the images undo needs.
TGlyphSetUndoData ApplyDeletion(TFTfont& font, const std::vector<uint16_t>& numbers);
// Inserts d.glyphs (with d.metrics and d.names where the tables exist) at the
// ascending numbers, then puts back what d names and the images d holds.
void ApplyInsertion(TFTfont& font, const std::vector<uint16_t>& numbers, TGlyphSetUndoData& d);

// Glyphs some composite uses; the components in `except` do not count.
std::vector<uint8_t> UsedAsComponent(const TFTglyf& glyf, const std::vector<TComponentRef>& except = {});

// The images an insertion's undo puts back: cmap subtables kept as bytes and
// every table kept as bytes that follows a renumbering.
void SnapshotImages(TFTfont& font, TGlyphSetUndoData& images);
void RestoreImages(TFTfont& font, const TGlyphSetUndoData& images);

// Ids from `from` to `to` - 1 name no glyph before an insertion but name
// inserted glyphs after it; their references are kept as they were.
void KeepTakenInReferences(const TFTfont& f, uint32_t from, uint32_t to, TGlyphSetUndoData& d);
void RestoreTakenInReferences(TFTfont& f, const TGlyphSetUndoData& d);

// The tables a renumbering by `map` would leave wrong, by tag in the font's
// order: tables kept as bytes that name glyphs and have no row (the VTT
// sources among them), and those whose row cannot read them (damaged). With
// `why`, the reason of each damaged one.
std::vector<std::string> BlockingTables(const TFTfont& font, const TGlyphIdMap& map,
                                        std::vector<std::string>* why = nullptr);

}  // namespace ovl::glyphset
