// gvar: one glyph variation data block per glyph, found through an offset
// array of glyphCount + 1 entries. The blocks move with their glyphs as they
// are (their deltas and point numbers are the glyph's own); the shared
// tuples are copied unchanged.
#include <cstdint>
#include <vector>

#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

constexpr uint16_t kLongOffsets = 0x0001;  // flags: offsets are Offset32, not Offset16 / 2
constexpr size_t kHeaderSize = 20;

}  // namespace

bool RenumberGvar(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    Reader r(in);
    const uint16_t major = r.U16();
    const uint16_t minor = r.U16();
    const uint16_t axisCount = r.U16();
    const uint16_t sharedTupleCount = r.U16();
    const uint32_t sharedTuplesOffset = r.U32();
    const uint16_t glyphCount = r.U16();
    const uint16_t flags = r.U16();
    const uint32_t dataArrayOffset = r.U32();
    if (!r.Ok())
        return why = "table too short for its header", false;
    if (major != 1)
        return why = "version " + std::to_string(major) + "." + std::to_string(minor) + " not known", false;
    if (glyphCount > map.OldCount())
        return why = "counts " + std::to_string(glyphCount) + " glyphs, the font has " + std::to_string(map.OldCount()),
               false;
    const bool longOffsets = (flags & kLongOffsets) != 0;
    if (!r.NeedRecords(uint64_t(glyphCount) + 1, longOffsets ? 4 : 2))
        return why = "glyph variation offsets past the table's end", false;
    std::vector<uint32_t> offsets(size_t(glyphCount) + 1);
    for (uint32_t& o : offsets)
        o = longOffsets ? r.U32() : uint32_t(r.U16()) * 2;
    if (dataArrayOffset > in.size())
        return why = "glyph variation data past the table's end", false;
    for (size_t g = 0; g < glyphCount; ++g)
        if (offsets[g] > offsets[g + 1])
            return why = "glyph variation offsets of glyph " + std::to_string(g) + " go backwards", false;
    if (offsets[glyphCount] > in.size() - dataArrayOffset)
        return why = "glyph variation data past the table's end", false;
    const uint64_t sharedSize = uint64_t(sharedTupleCount) * axisCount * 2;
    ByteSpan shared;
    if (sharedTupleCount != 0 && !r.Sub(sharedTuplesOffset, sharedSize, shared))
        return why = "shared tuples past the table's end", false;

    // The blocks of the new glyphs; an inserted glyph, and a glyph beyond the
    // table's own count, has none.
    const size_t newCount = map.NewCount();
    std::vector<ByteSpan> blocks(newCount);
    uint64_t dataSize = 0;
    bool evenBlocks = true;
    for (size_t n = 0; n < newCount; ++n) {
        const int32_t old = map.OldOf(uint32_t(n));
        if (old < 0 || uint32_t(old) >= glyphCount)
            continue;
        blocks[n] = in.subspan(dataArrayOffset + offsets[size_t(old)], offsets[size_t(old) + 1] - offsets[size_t(old)]);
        dataSize += blocks[n].size();
        evenBlocks = evenBlocks && blocks[n].size() % 2 == 0;
    }
    // Short offsets hold half the offset: every block must start on an even
    // offset and the last must end within 2 * 0xFFFF.
    const bool writeLong = longOffsets || !evenBlocks || dataSize > 2u * 0xFFFF;

    Writer w;
    const size_t offsetsSize = (newCount + 1) * (writeLong ? 4 : 2);
    const size_t sharedAt = kHeaderSize + offsetsSize;
    size_t dataAt = sharedAt + size_t(sharedSize);
    dataAt += dataAt % 2;  // the data array on an even offset, as font compilers write it
    w.U16(major);
    w.U16(minor);
    w.U16(axisCount);
    w.U16(sharedTupleCount);
    w.U32(uint32_t(sharedAt));
    w.U16(uint16_t(newCount));
    w.U16(uint16_t(writeLong ? (flags | kLongOffsets) : (flags & ~kLongOffsets)));
    w.CheckedU32(dataAt, "gvar: glyph variation data offset");
    uint64_t at = 0;
    for (size_t n = 0; n <= newCount; ++n) {
        if (writeLong)
            w.CheckedU32(at, "gvar: glyph variation data offset");
        else
            w.U16(uint16_t(at / 2));
        if (n < newCount)
            at += blocks[n].size();
    }
    w.Append(shared);
    w.PadTo2();
    for (const ByteSpan& b : blocks)
        w.Append(b);
    out = w.Take();
    return true;
}

}  // namespace ovl
