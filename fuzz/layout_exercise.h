// The renumbering of the layout tables (GSUB, GPOS, GDEF, BASE, MATH, JSTF)
// over any byte string: the first byte picks the table, the next two the
// font's glyph count and the fourth which glyphs go; the rest is the table.
// A table that reads must be written so that it reads again.
//
// Shared by the libFuzzer target and by the tests that replay its findings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/font.h"
#include "font/renumber/renumber.h"

namespace ovl::fuzz {

// Why the run failed; empty when it held.
inline std::string ExerciseLayout(ByteSpan data) {
    static const char* const kTags[] = {"GSUB", "GPOS", "GDEF", "BASE", "MATH", "JSTF"};
    if (data.size() < 4)
        return {};
    const TRawRenumberRow* row = FindRawRenumberRow(StringToTag(kTags[data[0] % 6]));
    if (!row)
        return "no row for " + std::string(kTags[data[0] % 6]);
    const size_t n = 1 + (size_t(data[1]) << 8 | data[2]);
    const size_t step = 2 + data[3] % 7;
    const ByteSpan table = data.subspan(4);
    // Every step-th glyph goes; two glyphs come in the middle.
    std::vector<int32_t> oldOf;
    for (size_t g = 0; g < n; ++g) {
        if (g == n / 2)
            oldOf.insert(oldOf.end(), 2, TGlyphIdMap::kNone);
        if (g % step != 1)
            oldOf.push_back(int32_t(g));
    }
    const TGlyphIdMap map(oldOf, n);
    TFTfont font;
    Bytes out;
    std::string why;
    if (!row->renumber(table, map, font, out, why)) {
        if (why.empty())
            return "a table was refused without a reason";
        return {};
    }
    std::vector<int32_t> same(oldOf.size());
    for (size_t g = 0; g < same.size(); ++g)
        same[g] = int32_t(g);
    Bytes again;
    if (!row->renumber(out, TGlyphIdMap(same, same.size()), font, again, why))
        return "a renumbered table does not read again: " + why;
    return {};
}

}  // namespace ovl::fuzz
