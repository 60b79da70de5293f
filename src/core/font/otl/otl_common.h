// The shared structures of the OpenType layout tables (GSUB, GPOS, GDEF,
// BASE, MATH, JSTF): Coverage and ClassDef tables, read from and written to
// bytes with the bounds-checked Reader and Writer.
//
// Readers take the whole table and the structure's offset in it, so offsets
// out of range are caught in one place; they fail with a short reason and
// never read past the end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "font/binary.h"

namespace ovl {

class TGlyphIdMap;

namespace otl {

// A Coverage table's glyphs in coverage-index order (the index of a glyph in
// the vector is its coverage index). Format 1 lists them; format 2 holds
// ranges, each expanded here.
struct TCoverage {
    std::vector<uint16_t> glyphs;

    // The coverage index of a glyph; -1 when it is not covered.
    int32_t IndexOf(uint16_t glyph) const;
};

// A ClassDef table as (glyph, class) pairs in increasing glyph order, class
// 0 left out (every glyph not listed is class 0).
struct TClassDef {
    std::vector<std::pair<uint16_t, uint16_t>> entries;

    uint16_t ClassOf(uint16_t glyph) const;
};

// Reads the Coverage table at `offset` of `table`. False with `why` when it
// does not fit the table, has an unknown format, or its ranges overlap or
// disagree with their start coverage indices.
bool ReadCoverage(ByteSpan table, size_t offset, TCoverage& out, std::string& why);
// Reads the ClassDef table at `offset`; its glyphs must increase (ranges in
// order, none overlapping).
bool ReadClassDef(ByteSpan table, size_t offset, TClassDef& out, std::string& why);

// The bytes of a Coverage table in whichever format is smaller (format 1 on
// a tie). Glyphs must be in increasing order for format 2 to be considered;
// a list out of order is written as format 1, as it came.
Bytes WriteCoverage(const TCoverage& coverage);
// The bytes of a ClassDef table in whichever format is smaller (format 2 on
// a tie, format 1 for an empty one).
Bytes WriteClassDef(const TClassDef& classes);

// Renumbering. A coverage keeps the glyphs that survive, in their order;
// `kept[newIndex]` is the old coverage index of each kept glyph, so the
// records that go with coverage indices can follow.
TCoverage RenumberCoverage(const TCoverage& in, const TGlyphIdMap& map, std::vector<uint32_t>& kept);
// A ClassDef keeps the classes of the glyphs that survive; inserted glyphs
// are class 0.
TClassDef RenumberClassDef(const TClassDef& in, const TGlyphIdMap& map);

}  // namespace otl
}  // namespace ovl
