// The byte blocks that undo records carry by convention: Data2 a 16-bit count
// n and Data3 an array of n 16-bit indices (contours, points or glyphs), both
// little-endian. Some parameter blocks carry the same list in one block: the
// count followed by the indices.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ovl {

using TUndoBytes = std::vector<uint8_t>;

// Data2 and Data3 for a list of indices.
struct TIndexBlocks {
    TUndoBytes count;    // 2 bytes: n
    TUndoBytes indices;  // 2n bytes: the indices in order
};

// nullopt when the list has more than 65535 entries (the count cannot hold it).
std::optional<TIndexBlocks> MakeIndexBlocks(std::span<const uint16_t> indices);
// The indices of a Data2/Data3 pair; nullopt unless the count block is exactly
// 2 bytes and the index block exactly 2n bytes.
std::optional<std::vector<uint16_t>> ReadIndexBlocks(std::span<const uint8_t> countBlock,
                                                     std::span<const uint8_t> indexBlock);

// One block: the count n, then n indices (2 + 2n bytes).
std::optional<TUndoBytes> MakeCountedIndices(std::span<const uint16_t> indices);
// nullopt unless the block is exactly 2 + 2n bytes for the count n it starts with.
std::optional<std::vector<uint16_t>> ReadCountedIndices(std::span<const uint8_t> block);

}  // namespace ovl
