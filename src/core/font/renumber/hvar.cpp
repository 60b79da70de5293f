// HVAR and VVAR: metrics variations by glyph. Each glyph reaches its delta
// set in the item variation store through a delta-set index map (an outer
// and an inner index per glyph; a glyph past the map's end takes its last
// entry). Without an advance map the glyph id is the inner index of the
// store's first subtable.
//
// The maps are written again with one entry per new glyph: a surviving glyph
// keeps its entry, an inserted glyph gets a delta set whose deltas are all
// zero. That delta set is one the store already holds (a row of zeros, or any
// row of a subtable without regions); when there is none, a subtable without
// regions and with one row is added at the store's end. No index value means
// "no variation" in every version of these tables, so the inserted glyph
// points at real zeros. A font without an advance map gets one as soon as a
// glyph's id would no longer be its inner index.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

constexpr uint8_t kInnerBitCountMask = 0x0F;  // entryFormat: inner index bit count - 1
constexpr uint8_t kMapEntrySizeMask = 0x30;   // entryFormat: entry size in bytes - 1, shifted by 4
constexpr uint16_t kLongWords = 0x8000;       // wordDeltaCount: 32- and 16-bit deltas
constexpr uint16_t kWordCountMask = 0x7FFF;

struct TDeltaIndex {
    uint16_t outer = 0;
    uint16_t inner = 0;
};

struct TIndexMap {
    uint8_t format = 0;
    uint8_t entryFormat = 0;
    std::vector<TDeltaIndex> entries;
};

// The store as bytes from its start to the end of its last subtable, with
// what the renumbering needs of it.
struct TStore {
    ByteSpan bytes;
    uint32_t regionListOffset = 0;
    std::vector<uint32_t> dataOffsets;
    std::optional<TDeltaIndex> zero;  // a delta set whose deltas are all zero
};

bool ReadStore(ByteSpan table, uint32_t at, TStore& store, std::string& why) {
    ByteSpan s;
    Reader whole(table);
    if (at == 0 || !whole.Sub(at, table.size() - std::min<size_t>(at, table.size()), s))
        return why = "item variation store past the table's end", false;
    Reader r(s);
    const uint16_t format = r.U16();
    store.regionListOffset = r.U32();
    const uint16_t count = r.U16();
    if (!r.Ok())
        return why = "item variation store past the table's end", false;
    if (format != 1)
        return why = "item variation store format " + std::to_string(format) + " not known", false;
    if (!r.NeedRecords(count, 4))
        return why = "item variation data offsets past the table's end", false;
    store.dataOffsets.resize(count);
    for (uint32_t& o : store.dataOffsets)
        o = r.U32();

    uint64_t end = r.Pos();
    if (!r.Seek(store.regionListOffset))
        return why = "variation region list past the table's end", false;
    const uint16_t axisCount = r.U16();
    const uint16_t regionCount = r.U16();
    if (!r.NeedRecords(uint64_t(axisCount) * regionCount, 6))
        return why = "variation regions past the table's end", false;
    end = std::max<uint64_t>(end, r.Pos() + uint64_t(axisCount) * regionCount * 6);

    for (uint16_t d = 0; d < count; ++d) {
        if (!r.Seek(store.dataOffsets[d]))
            return why = "item variation data past the table's end", false;
        const uint16_t itemCount = r.U16();
        const uint16_t wordDeltaCount = r.U16();
        const uint16_t regionIndexCount = r.U16();
        const uint16_t words = wordDeltaCount & kWordCountMask;
        if (!r.Ok() || words > regionIndexCount || !r.Skip(size_t(regionIndexCount) * 2))
            return why = "item variation data " + std::to_string(d) + " past the table's end", false;
        const size_t big = (wordDeltaCount & kLongWords) ? 4 : 2;
        const size_t rowSize = words * big + (regionIndexCount - words) * (big / 2);
        if (!r.NeedRecords(itemCount, rowSize))
            return why = "delta sets past the table's end", false;
        if (!store.zero && itemCount > 0) {
            for (uint16_t i = 0; i < itemCount; ++i) {
                ByteSpan row = s.subspan(r.Pos() + size_t(i) * rowSize, rowSize);
                if (std::all_of(row.begin(), row.end(), [](uint8_t b) { return b == 0; })) {
                    store.zero = TDeltaIndex{d, i};
                    break;
                }
            }
        }
        end = std::max<uint64_t>(end, r.Pos() + uint64_t(itemCount) * rowSize);
    }
    store.bytes = s.first(size_t(end));
    return true;
}

bool ReadIndexMap(ByteSpan table, uint32_t at, const char* name, TIndexMap& map, std::string& why) {
    Reader r(table);
    r.Seek(at);
    map.format = r.U8();
    map.entryFormat = r.U8();
    const uint32_t count = map.format == 0 ? r.U16() : r.U32();
    if (!r.Ok())
        return why = std::string(name) + " map past the table's end", false;
    if (map.format > 1)
        return why = std::string(name) + " map format " + std::to_string(map.format) + " not known", false;
    const unsigned size = ((map.entryFormat & kMapEntrySizeMask) >> 4) + 1;
    const unsigned innerBits = (map.entryFormat & kInnerBitCountMask) + 1;
    if (!r.NeedRecords(count, size))
        return why = std::string(name) + " map entries past the table's end", false;
    map.entries.resize(count);
    for (TDeltaIndex& e : map.entries) {
        uint32_t v = 0;
        for (unsigned b = 0; b < size; ++b)
            v = (v << 8) | r.U8();
        if ((v >> innerBits) > 0xFFFF)
            return why = std::string(name) + " map entry beyond the store", false;
        e.outer = uint16_t(v >> innerBits);
        e.inner = uint16_t(v & ((1u << innerBits) - 1));
    }
    return true;
}

unsigned BitsFor(uint32_t v) {
    unsigned n = 0;
    while (v >> n)
        ++n;
    return n;
}

// The map for the new glyphs: the original entry format when its fields
// still hold every value, else the smallest one that does.
void WriteIndexMap(const TIndexMap& old, const std::vector<TDeltaIndex>& entries, Writer& w) {
    uint16_t maxOuter = 0, maxInner = 0;
    for (const TDeltaIndex& e : entries) {
        maxOuter = std::max(maxOuter, e.outer);
        maxInner = std::max(maxInner, e.inner);
    }
    unsigned innerBits = (old.entryFormat & kInnerBitCountMask) + 1;
    unsigned size = ((old.entryFormat & kMapEntrySizeMask) >> 4) + 1;
    if (BitsFor(maxInner) > innerBits || innerBits + BitsFor(maxOuter) > size * 8) {
        innerBits = std::max(1u, BitsFor(maxInner));
        size = std::max(1u, (innerBits + BitsFor(maxOuter) + 7) / 8);
    }
    w.U8(old.format);
    w.U8(uint8_t(((size - 1) << 4) | (innerBits - 1)));
    if (old.format == 0)
        w.U16(uint16_t(entries.size()));
    else
        w.U32(uint32_t(entries.size()));
    for (const TDeltaIndex& e : entries) {
        const uint32_t v = (uint32_t(e.outer) << innerBits) | e.inner;
        for (unsigned b = size; b-- > 0;)
            w.U8(uint8_t(v >> (8 * b)));
    }
}

// `mapCount` offsets follow the store's: HVAR has advance, left and right
// side bearing maps; VVAR adds the vertical origin map.
bool RenumberMetricsVariations(ByteSpan in, const TGlyphIdMap& glyphs, size_t mapCount, Bytes& out, std::string& why) {
    static const char* const kNames[] = {"advance", "first side bearing", "second side bearing", "vertical origin"};
    Reader r(in);
    const uint16_t major = r.U16();
    const uint16_t minor = r.U16();
    const uint32_t storeOffset = r.U32();
    std::vector<uint32_t> mapOffsets(mapCount);
    for (uint32_t& o : mapOffsets)
        o = r.U32();
    if (!r.Ok())
        return why = "table too short for its header", false;
    if (major != 1)
        return why = "version " + std::to_string(major) + "." + std::to_string(minor) + " not known", false;
    TStore store;
    if (!ReadStore(in, storeOffset, store, why))
        return false;

    const size_t newCount = glyphs.NewCount();
    bool identity = true;
    for (size_t n = 0; n < newCount && identity; ++n)
        identity = glyphs.OldOf(uint32_t(n)) == int32_t(n);

    std::vector<TIndexMap> maps(mapCount);
    std::vector<std::vector<TDeltaIndex>> entries(mapCount);
    bool needZero = false;
    for (size_t m = 0; m < mapCount; ++m) {
        if (mapOffsets[m] == 0) {
            // Only the advances fall back on the glyph id; a missing side
            // bearing or origin map means those do not vary here.
            if (m != 0 || identity)
                continue;
            maps[m].entryFormat = 0;  // grows to the smallest format that holds the entries
        } else if (!ReadIndexMap(in, mapOffsets[m], kNames[m], maps[m], why)) {
            return false;
        }
        for (size_t n = 0; n < newCount; ++n) {
            const int32_t old = glyphs.OldOf(uint32_t(n));
            TDeltaIndex e;
            if (old < 0) {
                needZero = true;
            } else if (mapOffsets[m] == 0) {
                if (old > 0xFFFF)
                    return why = "glyph id beyond 65535", false;
                e.inner = uint16_t(old);
            } else if (maps[m].entries.empty()) {
                // Only a font without glyphs may have a map without entries.
                return why = std::string(kNames[m]) + " map has no entries", false;
            } else {
                e = maps[m].entries[std::min<size_t>(size_t(old), maps[m].entries.size() - 1)];
            }
            entries[m].push_back(e);
        }
    }

    // The zero delta set for inserted glyphs, added when the store has none.
    Writer storeOut;
    TDeltaIndex zero;
    if (needZero && !store.zero) {
        const size_t count = store.dataOffsets.size();
        if (count >= 0xFFFF)
            return why = "item variation store has no room for a delta set without deltas", false;
        const uint32_t headerEnd = uint32_t(8 + 4 * count);
        if (store.regionListOffset < headerEnd ||
            std::any_of(store.dataOffsets.begin(), store.dataOffsets.end(), [&](uint32_t o) { return o < headerEnd; }))
            return why = "item variation store subtables overlap its header", false;
        storeOut.U16(1);
        storeOut.U32(store.regionListOffset + 4);
        storeOut.U16(uint16_t(count + 1));
        for (uint32_t o : store.dataOffsets)
            storeOut.U32(o + 4);
        const size_t addedAt = store.bytes.size() + 4 + store.bytes.size() % 2;
        storeOut.U32(uint32_t(addedAt));
        storeOut.Append(store.bytes.subspan(headerEnd));
        storeOut.PadTo2();
        storeOut.U16(1);  // itemCount
        storeOut.U16(0);  // wordDeltaCount
        storeOut.U16(0);  // regionIndexCount: no regions, so no deltas
        zero = TDeltaIndex{uint16_t(count), 0};
    } else {
        storeOut.Append(store.bytes);
        if (store.zero)
            zero = *store.zero;
    }
    for (size_t m = 0; m < mapCount; ++m)
        for (size_t n = 0; n < entries[m].size(); ++n)
            if (glyphs.OldOf(uint32_t(n)) < 0)
                entries[m][n] = zero;

    Writer w;
    const size_t headerSize = 8 + 4 * mapCount;
    w.U16(major);
    w.U16(minor);
    w.U32(uint32_t(headerSize));
    w.Zeros(4 * mapCount);
    w.Append(storeOut.Data());
    for (size_t m = 0; m < mapCount; ++m) {
        if (mapOffsets[m] == 0 && (m != 0 || identity))
            continue;
        w.PadTo2();
        w.PatchU32(8 + 4 * m, uint32_t(w.Size()));
        WriteIndexMap(maps[m], entries[m], w);
    }
    out = w.Take();
    return true;
}

}  // namespace

bool RenumberHvar(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    return RenumberMetricsVariations(in, map, 3, out, why);
}

bool RenumberVvar(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    return RenumberMetricsVariations(in, map, 4, out, why);
}

}  // namespace ovl
