// The renumbering of the tables kept as bytes on any byte string, shared by
// the fuzz target and the tests that replay its findings.
//
// The input picks the table and the map: bytes 0-3 the table's tag (another
// value picks a row by its first byte), bytes 4-5 the font's glyph count,
// byte 6 which glyphs are deleted and inserted; the rest is the table. A
// table that renumbers must renumber again with the identity map of its new
// glyph count, without growing: what is written can be read. The inputs kept
// in tests/data/fuzz-regressions/renumber-* name their table by its tag, as
// the row that another first byte picks changes with the registry.
#pragma once

#include <string>
#include <vector>

#include "font/font.h"
#include "font/renumber/renumber.h"

namespace ovl::fuzz {

inline TGlyphIdMap FuzzMap(size_t oldCount, uint8_t seed) {
    std::vector<int32_t> oldOf;
    const size_t insertAt = oldCount / 2;
    for (size_t g = 0; g <= oldCount; ++g) {
        if (g == insertAt)
            for (int i = 0; i < seed % 4; ++i)
                oldOf.push_back(TGlyphIdMap::kNone);
        if (g == oldCount)
            break;
        if ((g * 7 + seed) % 13 != 0 || g == 0)
            oldOf.push_back(int32_t(g));
    }
    if (seed & 0x10)
        oldOf.push_back(TGlyphIdMap::kNone);
    return TGlyphIdMap(std::move(oldOf), oldCount);
}

inline TGlyphIdMap IdentityMap(size_t count) {
    std::vector<int32_t> oldOf(count);
    for (size_t g = 0; g < count; ++g)
        oldOf[g] = int32_t(g);
    return TGlyphIdMap(std::move(oldOf), count);
}

// Empty when all went well, else what went wrong.
inline std::string ExerciseRawRenumber(ByteSpan input) {
    const auto rows = RawRenumberRows();
    if (input.size() < 7 || rows.empty())
        return "";
    const Tag tag = Tag(input[0]) << 24 | Tag(input[1]) << 16 | Tag(input[2]) << 8 | input[3];
    const TRawRenumberRow* found = FindRawRenumberRow(tag);
    const TRawRenumberRow& row = found ? *found : rows[input[0] % rows.size()];
    const size_t oldCount = size_t(input[4] << 8 | input[5]);
    const TGlyphIdMap map = FuzzMap(oldCount, input[6]);
    const TFTfont font;
    Bytes out;
    std::string why;
    if (!row.renumber(input.subspan(7), map, font, out, why)) {
        if (why.empty())
            return TagToString(row.tag) + ": refused without a reason";
        return "";
    }
    Bytes again;
    if (!row.renumber(out, IdentityMap(map.NewCount()), font, again, why))
        return TagToString(row.tag) + ": what was written does not read again: " + why;
    if (again.size() > out.size() + 16)
        return TagToString(row.tag) + ": the identity map made the table grow";
    return "";
}

}  // namespace ovl::fuzz
