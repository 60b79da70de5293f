// The glyph variations table (gvar), kept as the bytes of the file. A glyph's
// tuple variations are decoded when first needed, changed, encoded again and
// spliced back into the table; every other glyph's bytes stay as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

// One tuple variation of one glyph, with its deltas spread over every point
// of the glyph (phantom points included): `touched[i]` says whether point i
// has an explicit delta; untouched points are inferred (simple glyphs) or
// stay (composites).
struct TTupleVariation {
    std::vector<int16_t> peak;        // F2Dot14 per axis
    std::vector<int16_t> start, end;  // empty unless an intermediate region
    std::vector<uint8_t> touched;
    std::vector<int32_t> dx, dy;
    bool Intermediate() const { return !start.empty(); }
    bool operator==(const TTupleVariation&) const = default;
};

struct TGlyphVariations {
    std::vector<TTupleVariation> tuples;
    bool Empty() const { return tuples.empty(); }
    bool operator==(const TGlyphVariations&) const = default;
};

// The header of a gvar table and where each glyph's data lie.
class TGvarTable {
public:
    // False with `why` when the header or the offsets are damaged (out of
    // order or beyond the table) or the glyph count is not `numGlyphs`.
    bool Parse(ByteSpan table, uint16_t numGlyphs, std::string& why);

    uint16_t AxisCount() const { return axisCount_; }
    uint16_t GlyphCount() const { return glyphCount_; }
    bool LongOffsets() const { return longOffsets_; }
    // The bytes of glyph id g's variation data (padding included).
    ByteSpan GlyphData(uint16_t g) const;
    // The shared peak tuples, axisCount values each.
    const std::vector<int16_t>& SharedTuples() const { return shared_; }
    uint16_t SharedTupleCount() const { return sharedCount_; }

    // Decodes glyph id g's tuples for a glyph of `points` points (phantom
    // points included). False with `why` when its data are damaged (a tuple
    // count past the data, a point number beyond the glyph, ...).
    bool Decode(uint16_t g, uint32_t points, TGlyphVariations& out, std::string& why) const;
    // The same keeping only the tuples `keep` accepts (their deltas alone
    // are decoded; the others are only checked to lie inside the data).
    // `out` may then end with unused tuples (an empty `touched`), kept for
    // the next glyph decoded into it.
    using TTupleFilter = bool (*)(const TTupleVariation& tuple, const void* context);
    bool Decode(uint16_t g, uint32_t points, TGlyphVariations& out, std::string& why, TTupleFilter keep,
                const void* context) const;
    // Checks every glyph's data against its point count (pointCounts[g],
    // phantom points included); false with the first problem found.
    bool Validate(const std::vector<uint32_t>& pointCounts, std::string& why) const;

    // Encodes one glyph's tuples (empty for a glyph without variations),
    // using this table's shared tuples where a peak matches one.
    Bytes Encode(const TGlyphVariations& v) const;
    // The table with glyph id g's data replaced by `data`; offsets are
    // rewritten and switch to the long form when the short one cannot hold
    // them. `formatChanged` tells whether that happened.
    Bytes Splice(uint16_t g, ByteSpan data, bool* formatChanged = nullptr) const;

private:
    uint32_t Offset(uint32_t g) const;
    ByteSpan table_;
    uint16_t axisCount_ = 0, sharedCount_ = 0, glyphCount_ = 0;
    bool longOffsets_ = false;
    uint32_t sharedOffset_ = 0, dataOffset_ = 0;
    std::vector<int16_t> shared_;
};

// Decodes one glyph's variation data (the bytes GlyphData gives) alone.
bool DecodeGlyphVariations(ByteSpan data, uint16_t axisCount, const std::vector<int16_t>& shared, uint32_t points,
                           TGlyphVariations& out, std::string& why, TGvarTable::TTupleFilter keep = nullptr,
                           const void* context = nullptr);

}  // namespace ovl
