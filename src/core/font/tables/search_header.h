// The binary-search header values of the tables in this folder. This library
// links nothing but the standard library, so it cannot use the document's
// BinarySearchHeader; the rule is the same.
#pragma once

#include <cstdint>

#include "font/datatypes.h"

namespace ovl {

// For n entries of entrySize bytes: searchRange = size * (largest power of
// two <= n), entrySelector = log2 of that power, rangeShift = size*n - range.
// All 0 for n = 0. Callers keep n * entrySize within 16 bits.
inline SearchHeader TableSearchHeader(uint32_t n, uint32_t entrySize) {
    SearchHeader h;
    if (n == 0) return h;
    uint32_t power = 1, log = 0;
    while (power <= n / 2) {
        power *= 2;
        ++log;
    }
    h.searchRange = uint16_t(entrySize * power);
    h.entrySelector = uint16_t(log);
    h.rangeShift = uint16_t(entrySize * n - entrySize * power);
    return h;
}

}  // namespace ovl
