/*
 * Writes lists of 16-bit indices as little-endian byte blocks for undo records and reads them
 * back, either as a separate count block and index block or as one block that starts with the
 * count. The writers refuse lists longer than 65535 entries, so that the count fits in 16 bits.
 * The readers accept a block only when its size matches its count exactly, so a short or padded
 * block gives nullopt.
 */
#include "undo/undo_blocks.h"

namespace ovl {

namespace {

void PutU16(TUndoBytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low byte first: bytes 0x34 0x12 at `at` give 0x1234. The caller must make sure that at + 1 is
// within the span.
uint16_t GetU16(std::span<const uint8_t> in, size_t at) { return static_cast<uint16_t>(in[at] | (in[at + 1] << 8)); }

std::vector<uint16_t> GetIndices(std::span<const uint8_t> in, size_t n) {
    std::vector<uint16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = GetU16(in, 2 * i);
    return out;
}

}  // namespace

std::optional<TIndexBlocks> MakeIndexBlocks(std::span<const uint16_t> indices) {
    if (indices.size() > 0xFFFF)
        return std::nullopt;
    TIndexBlocks blocks;
    PutU16(blocks.count, static_cast<uint16_t>(indices.size()));
    blocks.indices.reserve(2 * indices.size());
    for (uint16_t index : indices)
        PutU16(blocks.indices, index);
    return blocks;
}

std::optional<std::vector<uint16_t>> ReadIndexBlocks(std::span<const uint8_t> countBlock,
                                                     std::span<const uint8_t> indexBlock) {
    if (countBlock.size() != 2)
        return std::nullopt;
    const size_t n = GetU16(countBlock, 0);
    if (indexBlock.size() != 2 * n)
        return std::nullopt;
    return GetIndices(indexBlock, n);
}

std::optional<TUndoBytes> MakeCountedIndices(std::span<const uint16_t> indices) {
    if (indices.size() > 0xFFFF)
        return std::nullopt;
    TUndoBytes block;
    block.reserve(2 + 2 * indices.size());
    PutU16(block, static_cast<uint16_t>(indices.size()));
    for (uint16_t index : indices)
        PutU16(block, index);
    return block;
}

std::optional<std::vector<uint16_t>> ReadCountedIndices(std::span<const uint8_t> block) {
    if (block.size() < 2)
        return std::nullopt;
    const size_t n = GetU16(block, 0);
    // Example: a count of 3 needs exactly 8 bytes. Because n is at most 65535, 2 + 2n cannot
    // overflow.
    if (block.size() != 2 + 2 * n)
        return std::nullopt;
    return GetIndices(block.subspan(2), n);
}

}  // namespace ovl
