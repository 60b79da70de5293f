// Renumbering the tables that name glyphs by number.
//
// A glyph-set command (delete, insert, paste that appends, the template
// commands) builds one old-to-new map of glyph ids and hands it to every
// table that names glyphs. Surviving glyphs keep their order; a deleted glyph
// maps to nothing and an inserted glyph comes from nothing. Ids here are the
// file's own, from 0.
//
// A table kept as bytes is renumbered by one function of its row in the
// registry: bytes in, bytes out, with the reason when the table cannot be
// read. The command keeps the bytes from before, so its undo restores them
// exactly; a table that cannot be read is never written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "font/binary.h"
#include "font/datatypes.h"

namespace ovl {

class TFTfont;

class TGlyphIdMap {
public:
    static constexpr int32_t kNone = -1;

    TGlyphIdMap() = default;
    // oldOf[newId] is the old id of each new glyph, kNone for an inserted one;
    // every old id below oldCount appears at most once, in increasing order.
    TGlyphIdMap(std::vector<int32_t> oldOf, size_t oldCount) : oldOf_(std::move(oldOf)), newOf_(oldCount, kNone) {
        for (size_t n = 0; n < oldOf_.size(); ++n)
            if (oldOf_[n] >= 0 && size_t(oldOf_[n]) < oldCount)
                newOf_[size_t(oldOf_[n])] = int32_t(n);
    }

    size_t OldCount() const { return newOf_.size(); }
    size_t NewCount() const { return oldOf_.size(); }
    // The new id of an old glyph; kNone when it was deleted or is beyond the font.
    int32_t NewOf(uint32_t oldId) const { return oldId < newOf_.size() ? newOf_[oldId] : kNone; }
    // The old id of a new glyph; kNone when it was inserted or is beyond the font.
    int32_t OldOf(uint32_t newId) const { return newId < oldOf_.size() ? oldOf_[newId] : kNone; }
    bool Deletes(uint32_t oldId) const { return NewOf(oldId) == kNone; }
    const std::vector<int32_t>& OldOfAll() const { return oldOf_; }
    const std::vector<int32_t>& NewOfAll() const { return newOf_; }

private:
    std::vector<int32_t> oldOf_;
    std::vector<int32_t> newOf_;
};

// Rewrites one table kept as bytes for a renumbering. False with `why` (a
// short phrase, such as "lookup 3 points past the table's end") when the
// table cannot be read; `out` is then unspecified and the table stays as it
// was. The font is the one before the command (its other tables may be read
// for what the table itself does not hold, such as advances).
using TRawRenumberFn = bool (*)(ByteSpan in, const TGlyphIdMap& map, const TFTfont& font, Bytes& out, std::string& why);

struct TRawRenumberRow {
    Tag tag;
    TRawRenumberFn renumber;
};

// Every table kept as bytes that the glyph-set commands renumber, one row each.
std::span<const TRawRenumberRow> RawRenumberRows();
// The row of a tag; nullptr when the table is not renumbered.
const TRawRenumberRow* FindRawRenumberRow(Tag tag);

}  // namespace ovl
