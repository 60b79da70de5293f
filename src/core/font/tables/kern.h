// kern: the Windows layout of the kerning table (16-bit version 0 header)
// with format 0 subtables of kerning pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

struct TovlKerningPair {
    uint16_t left = 0;   // glyph id
    uint16_t right = 0;  // glyph id
    int16_t value = 0;   // font units
    bool operator==(const TovlKerningPair&) const = default;
};

class TKerningSubTable {
public:
    static constexpr uint16_t kHorizontal = 0x0001;
    static constexpr uint16_t kMinimum = 0x0002;
    static constexpr uint16_t kCrossStream = 0x0004;
    static constexpr uint16_t kOverride = 0x0008;

    uint16_t version = 0;
    bool horizontal = true;
    bool minimum = false;
    bool crossStream = false;
    bool override_ = false;

    // Inserts at the place given by the unsigned (left, right) order, after
    // any pair with the same glyphs; returns that position (from 0).
    size_t AddPair(const TovlKerningPair& pair);
    // Position from 0; false when there is no such pair.
    bool DeletePair(size_t position);
    size_t PairCount() const { return pairs_.size(); }
    const TovlKerningPair* GetPair(size_t position) const;
    // For changing a value in place; the glyphs decide the order, so they
    // are not to be changed through it.
    TovlKerningPair* GetPair(size_t position);
    // Position of the first pair with exactly these glyphs, -1 when absent.
    long FindPair(uint16_t left, uint16_t right) const;
    const std::vector<TovlKerningPair>& Pairs() const { return pairs_; }
    // Replaces every pair at once; the caller keeps them in Pairs() order
    // (glyph-set commands renumber with an order-preserving map).
    void SetPairs(std::vector<TovlKerningPair> pairs) { pairs_ = std::move(pairs); }

    uint16_t Coverage() const;
    void SetCoverage(uint16_t coverage);

    // Given when the subtable joins a table, never given again in this run
    // (0 before): what glyph-set undo records find their subtable by after
    // subtables came and went.
    uint32_t Id() const { return id_; }

private:
    friend class TFTkern;
    std::vector<TovlKerningPair> pairs_;  // ascending by unsigned (left, right)
    uint32_t id_ = 0;
};

class TFTkern {
public:
    uint16_t version = 0;

    // Returns the new subtable's position (from 0).
    size_t AddSubtable(const TKerningSubTable& subtable);
    bool DeleteSubtable(size_t position);
    size_t SubtableCount() const { return subtables_.size(); }
    TKerningSubTable* GetSubtable(size_t position);
    const TKerningSubTable* GetSubtable(size_t position) const;

    // A table without subtables is left out of the file by the document.
    bool IsEmpty() const { return subtables_.empty(); }

    bool Read(ByteSpan data, std::vector<std::string>& warnings);
    // Raises TFontWriteError when a subtable has more pairs than its 16-bit
    // length can describe.
    Bytes Write() const;

private:
    std::vector<TKerningSubTable> subtables_;
};

}  // namespace ovl
