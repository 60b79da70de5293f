// What the layout tests share: big-endian words as bytes, and the id map of
// a deletion and an insertion.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "font/binary.h"
#include "font/renumber/renumber.h"

namespace ovl::otl::test {

inline Bytes Be(std::initializer_list<uint16_t> words) {
    Writer w;
    for (uint16_t v : words)
        w.U16(v);
    return w.Take();
}

// An id map that deletes `deleted` and inserts `inserted` new glyphs before
// old glyph `before`.
inline TGlyphIdMap Map(size_t oldCount, std::vector<int32_t> deleted, int32_t before = -1, int inserted = 0) {
    std::vector<int32_t> oldOf;
    for (int32_t g = 0; g < int32_t(oldCount); ++g) {
        if (g == before)
            for (int k = 0; k < inserted; ++k)
                oldOf.push_back(TGlyphIdMap::kNone);
        if (std::find(deleted.begin(), deleted.end(), g) == deleted.end())
            oldOf.push_back(g);
    }
    return TGlyphIdMap(oldOf, oldCount);
}

}  // namespace ovl::otl::test
