// Keeping a glyph's variation data (its part of gvar) in step with the
// commands that change the glyph's points. Each function stores its undo
// record in the given history first: the glyph's variation bytes as they
// were (the whole table when its offset form changes), so undoing gives the
// very bytes of before. While the history undoes or redoes, the records
// alone restore the bytes and these functions do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ovl {

class TFTfont;
struct TGlyphSimpleData;
class TvrcUndoRedoRepeat;

inline constexpr const char* kDamagedVariationsQuestion =
    "The variations of this font (its gvar table) cannot be read, and this change would leave them wrong "
    "for this glyph. The font's glyph variations will be removed. Continue?";
inline constexpr const char* kDamagedVariationsRefused =
    "The variations of this font (its gvar table) cannot be read, and this change would leave them wrong. "
    "Nothing was changed.";

// The font has a gvar table that cannot be read (damaged, or not for this
// glyph count), or, with a glyph number, whose data for that glyph cannot:
// an edit of the glyph's points would leave them wrong.
bool GlyphVariationsDamaged(const TFTfont& font, int glyph = 0);

// Glyph `glyph` (number from 1) is about to change its points: its new
// point k (phantom points excluded; they follow the outline's points) is
// old point oldOf[k], or new when oldOf[k] < 0. `oldPoints` is the count
// before. Kept points keep their deltas, deleted points lose them, and new
// points get none, so that renderers infer them from their neighbours on
// the contour (zero for a contour that has no deltas at all).
// Where a deleted point had a delta, the points of its contour that had
// none get the deltas they were inferred to have (rounded), so that they
// stay where they were in every instance. `before` is the outline before the
// change (null for a composite glyph).
void KeepVariationsInStep(TFTfont& font, int glyph, const std::vector<int32_t>& oldOf, uint32_t oldPoints,
                          TvrcUndoRedoRepeat& history, const TGlyphSimpleData* before = nullptr);

// The whole glyph is replaced (pasted, cleared, emptied): it loses its
// variation data.
void DropGlyphVariations(TFTfont& font, int glyph, TvrcUndoRedoRepeat& history);

// Removes the font's gvar table (the user agreed after
// kDamagedVariationsQuestion).
void RemoveGlyphVariations(TFTfont& font, TvrcUndoRedoRepeat& history);

}  // namespace ovl
