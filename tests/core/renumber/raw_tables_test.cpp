// The renumbering of the tables kept as bytes, on small tables built field by
// field: each structure that changes form, and the tables that cannot be read.
// The tables are read back here by readers of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../tables/sfnt_fixture.h"
#include "font/font.h"
#include "font/renumber/raw_tables.h"
#include "renumber_exercise.h"

namespace ovl {
namespace {

using test::BE16;
using test::BE32;
using test::W;

// kNone marks a slot with no counterpart: in the old-of list a glyph that is inserted, and from
// NewOf a glyph that is deleted.
constexpr int32_t kIns = TGlyphIdMap::kNone;

// A glyph-set edit: `deleted` go, `inserts` glyphs come before each old id
// (oldCount for after the last).
TGlyphIdMap Edit(size_t oldCount, std::set<uint32_t> deleted, std::map<uint32_t, int> inserts = {}) {
    // Walks old ids 0 to oldCount in order, pushing inserts[g] markers and then g unless deleted;
    // the pass at g == oldCount only appends trailing insertions. Example: Edit(3, {1}, {{2, 1}})
    // gives {0, kIns, 2}, a font where old 1 is gone and a new glyph sits before old 2.
    std::vector<int32_t> oldOf;
    for (uint32_t g = 0; g <= oldCount; ++g) {
        for (int i = 0; i < inserts[g]; ++i)
            oldOf.push_back(kIns);
        if (g < oldCount && !deleted.count(g))
            oldOf.push_back(int32_t(g));
    }
    return TGlyphIdMap(std::move(oldOf), oldCount);
}

// Runs fn against an empty TFTfont; a failure is reported with its reason, but the output,
// possibly empty, is still returned.
Bytes Renumber(TRawRenumberFn fn, const Bytes& in, const TGlyphIdMap& map) {
    const TFTfont font;
    Bytes out;
    std::string why;
    EXPECT_TRUE(fn(in, map, font, out, why)) << why;
    return out;
}

// Returns the refusal reason, or "(renumbered)" when fn succeeds, so a test searching for a reason
// fails with a visible message.
std::string Refusal(TRawRenumberFn fn, const Bytes& in, const TGlyphIdMap& map) {
    const TFTfont font;
    Bytes out;
    std::string why;
    if (fn(in, map, font, out, why))
        return "(renumbered)";
    return why;
}

Bytes Slice(const Bytes& b, size_t at, size_t n) {
    return Bytes(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at + n));
}

// --- gvar -------------------------------------------------------------------

Bytes Gvar(const std::vector<size_t>& sizes, bool longOffsets, uint16_t glyphCount = 0xFFFF) {
    // The default means as many glyphs as blocks; an explicit count lets a test make the header
    // disagree with the blocks.
    if (glyphCount == 0xFFFF)
        glyphCount = uint16_t(sizes.size());
    // One offset more than glyphs, so the last one ends the final block.
    const size_t offsets = (sizes.size() + 1) * (longOffsets ? 4 : 2);
    W w;
    // Header: version 1.0, two axes, one shared tuple placed right after the offsets, the glyph
    // count, and flags whose bit 0 selects 32-bit offsets.
    w.u16s({1, 0, 2, 1}).u32(uint32_t(20 + offsets)).u16(glyphCount).u16(longOffsets ? 1 : 0);
    // The shared tuple holds two axes of two bytes each, so glyph data begins 4 bytes after it.
    w.u32(uint32_t(20 + offsets + 4));  // data after two axes of one shared tuple
    size_t at = 0;
    for (size_t g = 0; g <= sizes.size(); ++g) {
        // Short offsets are stored halved: for sizes {4, 2, 0, 6, 8} they read 0, 2, 3, 3, 6, 10.
        if (longOffsets)
            w.u32(uint32_t(at));
        else
            w.u16(uint16_t(at / 2));
        if (g < sizes.size())
            at += sizes[g];
    }
    // The shared tuple's two coordinates.
    w.u16s({0x4000, 0xC000});
    // Each byte encodes its glyph and position, glyph 0 getting 0x10, 0x11 and so on, so a block
    // moved to the wrong glyph cannot compare equal.
    for (size_t g = 0; g < sizes.size(); ++g)
        for (size_t i = 0; i < sizes[g]; ++i)
            w.u8(uint8_t(0x10 * (g + 1) + i));
    return w.bytes();
}

struct TGvarRead {
    bool longOffsets = false;
    Bytes shared;
    std::vector<Bytes> blocks;
};

// Reads back the fields Gvar writes at fixed offsets: count at 12, flags at 14, data start at 16,
// and shared tuples at the offset stored at 8, sized axes × tuples × 2 bytes.
TGvarRead ReadGvar(const Bytes& t) {
    TGvarRead g;
    const uint16_t count = BE16(t, 12);
    g.longOffsets = BE16(t, 14) & 1;
    const uint32_t data = BE32(t, 16);
    g.shared = Slice(t, BE32(t, 8), size_t(BE16(t, 4)) * BE16(t, 6) * 2);
    // Short offsets are doubled back into bytes.
    auto offset = [&](size_t i) { return g.longOffsets ? BE32(t, 20 + 4 * i) : BE16(t, 20 + 2 * i) * 2u; };
    // Block i spans from offset i to offset i + 1 past the data start, so an empty block is two
    // equal offsets.
    for (size_t i = 0; i < count; ++i)
        g.blocks.push_back(Slice(t, data + offset(i), offset(i + 1) - offset(i)));
    return g;
}

TEST(RenumberGvar, BlocksMoveWithTheirGlyphs) {
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
        bool longOffsets;
        std::set<uint32_t> deleted;
        std::map<uint32_t, int> inserts;
        bool writesLong;
    };
    // writesLong is the offset size expected in the output, which in these cases matches the
    // input's even when short offsets would fit.
    const Case cases[] = {
        {"short offsets stay short", {4, 2, 0, 6, 8}, false, {1, 3}, {{4, 2}}, false},
        {"long offsets with odd blocks stay long", {3, 5, 1}, true, {0}, {{3, 1}}, true},
        {"long offsets stay long when short ones would do", {2, 4}, true, {}, {{0, 1}}, true},
        {"every glyph deleted", {2, 4}, false, {0, 1}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes in = Gvar(c.sizes, c.longOffsets);
        const TGlyphIdMap map = Edit(c.sizes.size(), c.deleted, c.inserts);
        const TGvarRead before = ReadGvar(in), after = ReadGvar(Renumber(RenumberGvar, in, map));
        EXPECT_EQ(after.longOffsets, c.writesLong);
        EXPECT_EQ(after.shared, before.shared);
        // The output names exactly the new glyph count, zero when every glyph is deleted.
        ASSERT_EQ(after.blocks.size(), map.NewCount());
        for (size_t n = 0; n < map.NewCount(); ++n) {
            const int32_t old = map.OldOf(uint32_t(n));
            // An inserted glyph has an empty block; every other glyph keeps its old block byte for
            // byte.
            EXPECT_EQ(after.blocks[n], old < 0 ? Bytes{} : before.blocks[size_t(old)]) << "new glyph " << n;
        }
    }
}

TEST(RenumberGvar, DamagedTablesAreRefused) {
    Bytes backwards = Gvar({2, 2}, false);
    // Byte 22 is the high byte of glyph 1's short offset, which becomes 0x0501 half-words, 2562
    // bytes, while glyph 2's entry still says 4.
    backwards[22] = 5;  // glyph 1 starts past glyph 2's end
    Bytes past = Gvar({2, 2}, false);
    // Byte 25 is the low byte of the final short offset: 9 half-words put the end 18 bytes into
    // data only 4 bytes long.
    past[25] = 9;  // the last offset beyond the data
    Bytes version = Gvar({2}, false);
    // Byte 1 is the low byte of the major version.
    version[1] = 2;
    struct Case {
        const char* name;
        Bytes table;
        const char* why;
    };
    const Case cases[] = {
        {"header cut short", Slice(Gvar({2}, false), 0, 12), "too short"},
        {"more glyphs than the font", Gvar({2, 2, 2}, false), "counts 3 glyphs, the font has 2"},
        {"offsets going backwards", backwards, "go backwards"},
        {"data past the end", past, "past the table's end"},
        {"unknown version", version, "version 2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every table meets a two-glyph font losing glyph 1, and the reason must contain the
        // expected phrase; the refusal is computed a second time only to print it.
        EXPECT_NE(Refusal(RenumberGvar, c.table, Edit(2, {1})).find(c.why), std::string::npos)
            << Refusal(RenumberGvar, c.table, Edit(2, {1}));
    }
}

// A font's table may name fewer glyphs than the font (those past it vary
// not): the new table names every glyph.
TEST(RenumberGvar, FewerGlyphsThanTheFont) {
    // A four-glyph font loses glyph 0 while the table describes only glyphs 0 and 1: old glyph 1's
    // 4-byte block becomes glyph 0's, and old glyphs 2 and 3, which had no block, get empty ones.
    const TGvarRead after = ReadGvar(Renumber(RenumberGvar, Gvar({2, 4}, false), Edit(4, {0})));
    ASSERT_EQ(after.blocks.size(), 3u);
    EXPECT_EQ(after.blocks[0].size(), 4u);
    EXPECT_TRUE(after.blocks[1].empty() && after.blocks[2].empty());
}

// --- HVAR and VVAR ------------------------------------------------------------

// An item variation store of one axis and two regions; each subtable a list
// of rows of 8-bit deltas (an empty row list entry: a subtable without regions).
Bytes Store(const std::vector<std::vector<std::vector<int8_t>>>& data) {
    // Store layout: format, region list offset, subtable count and one 32-bit offset per subtable
    // (8 + 4n bytes), then the region list and the subtables.
    W w;
    const size_t header = 8 + 4 * data.size();
    w.u16(1).u32(uint32_t(header)).u16(uint16_t(data.size()));
    // The region list takes 4 header bytes plus a 6-byte record for each of its two one-axis
    // regions, so subtables start at header + 16.
    size_t at = header + 4 + 2 * 6;
    for (const auto& d : data) {
        w.u32(uint32_t(at));
        const size_t regions = d.empty() ? 0 : d[0].size();
        // A subtable takes 6 header bytes, 2 per region index and one byte per delta: three rows
        // of two deltas take 6 + 4 + 6 = 16 bytes, two rows with no regions only 6.
        at += 6 + 2 * regions + d.size() * regions;
    }
    w.u16s({1, 2, 0, 0x4000, 0x4000, 0xC000, 0xC000, 0});  // regions: +1 and -1
    for (const auto& d : data) {
        const size_t regions = d.empty() ? 0 : d[0].size();
        // Item count; a zero word-delta count, so every delta is one byte; and the region count,
        // the regions referenced in order.
        w.u16(uint16_t(d.size())).u16(0).u16(uint16_t(regions));
        for (size_t r = 0; r < regions; ++r)
            w.u16(uint16_t(r));
        for (const auto& row : d)
            for (int8_t v : row)
                w.u8(uint8_t(v));
    }
    return w.bytes();
}

using TEntries = std::vector<std::pair<uint16_t, uint16_t>>;

// A map of format 0 with entries of 2 bytes, 8 inner bits.
Bytes IndexMap(const TEntries& entries) {
    W w;
    // Format 0 with entry format 0x17: the low nibble 7 gives 8 inner bits, bits 4-5 equal to 1
    // give 2-byte entries.
    w.u8(0).u8(0x17).u16(uint16_t(entries.size()));
    // Outer index in the high byte, inner in the low byte: (0, 2) becomes 0x0002.
    for (auto [outer, inner] : entries)
        w.u16(uint16_t(outer << 8 | inner));
    return w.bytes();
}

// HVAR (three maps) or VVAR (four) with the store first and the maps given.
Bytes MetricsVariations(const Bytes& store, const std::vector<Bytes>& maps) {
    // Header of version 1.0, the store offset and one offset per map, 0 where a map is empty; the
    // store follows the 8 + 4n header bytes and the maps follow it in order. For HVAR the header
    // is 20 bytes, so the store begins at 20.
    W w;
    w.u16s({1, 0});
    const size_t header = 8 + 4 * maps.size();
    w.u32(uint32_t(header));
    size_t at = header + store.size();
    for (const Bytes& m : maps) {
        w.u32(m.empty() ? 0 : uint32_t(at));
        at += m.size();
    }
    w.append(store);
    for (const Bytes& m : maps)
        w.append(m);
    return w.bytes();
}

struct TMapRead {
    bool present = false;
    TEntries entries;
};

// field is the header position of a map's offset: 8 for advances, 12 and 16 for the side bearing
// maps, and 20 for VVAR's vertical origin map.
TMapRead ReadMap(const Bytes& t, size_t field) {
    TMapRead m;
    const uint32_t at = BE32(t, field);
    // A zero offset is an absent map.
    if (at == 0)
        return m;
    m.present = true;
    const uint8_t format = t.at(at + 1);
    // Entry format: the low nibble plus one is the inner bit count, bits 4-5 plus one the entry
    // size in bytes.
    const unsigned inner = (format & 0xF) + 1, size = ((format >> 4) & 3) + 1;
    // Format 0 has a 16-bit count and a 4-byte header, format 1 a 32-bit count and a 6-byte
    // header.
    const uint32_t count = t.at(at) == 0 ? BE16(t, at + 2) : BE32(t, at + 2);
    size_t p = at + (t.at(at) == 0 ? 4 : 6);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t v = 0;
        for (unsigned b = 0; b < size; ++b)
            v = v << 8 | t.at(p++);
        // The bits above the inner ones are the outer index, the rest the inner index.
        m.entries.push_back({uint16_t(v >> inner), uint16_t(v & ((1u << inner) - 1))});
    }
    return m;
}

// The deltas of one delta set: (region index, delta) pairs.
std::vector<std::pair<uint16_t, int>> Deltas(const Bytes& t, std::pair<uint16_t, uint16_t> index) {
    // The store offset is at header byte 4; the outer index selects a subtable offset, and the
    // inner index a row of one byte per region after the region indices.
    const uint32_t store = BE32(t, 4);
    const uint32_t data = store + BE32(t, store + 8 + 4 * size_t(index.first));
    const uint16_t regions = BE16(t, data + 4);
    std::vector<std::pair<uint16_t, int>> d;
    // Pairs carry region indices, so delta sets compare equal even if their rows or subtables
    // moved.
    for (uint16_t r = 0; r < regions; ++r)
        d.push_back({BE16(t, data + 6 + 2 * r), int8_t(t.at(data + 6 + 2 * regions + index.second * regions + r))});
    return d;
}

TEST(RenumberHvar, MapsFollowTheGlyphs) {
    // Three stores: every row non-zero; row 1 all zeros; and the first plus a second subtable of
    // two rows with no regions.
    const Bytes noZeroRow = Store({{{5, -5}, {6, -6}, {7, -7}}});
    const Bytes zeroRow = Store({{{5, -5}, {0, 0}, {7, -7}}});
    const Bytes regionFree = Store({{{5, -5}, {6, -6}, {7, -7}}, {{}, {}}});
    struct Case {
        const char* name;
        Bytes store;
        Bytes advances, firstBearings;
        std::set<uint32_t> deleted;
        std::map<uint32_t, int> inserts;
        bool storeKept;                      // the store byte for byte
        std::pair<uint16_t, uint16_t> zero;  // where inserted glyphs point
    };
    // In the first case old glyphs 0 and 2 survive and one glyph comes before 2; with no zero row
    // to reuse, the store gains a subtable without regions, and the inserted glyph points at its
    // row 0, (1, 0).
    const Case cases[] = {
        {"no advance map: gains one and a delta set without regions", noZeroRow, {}, {}, {1}, {{2, 1}}, false, {1, 0}},
        {"no advance map, deleting only: gains a map", noZeroRow, {}, {}, {0}, {}, true, {}},
        {"a row of zeros takes inserted glyphs",
         zeroRow,
         IndexMap({{0, 0}, {0, 2}, {0, 1}}),
         {},
         {},
         {{3, 2}},
         true,
         {0, 1}},
        {"a subtable without regions takes inserted glyphs",
         regionFree,
         IndexMap({{0, 2}, {0, 1}, {0, 0}}),
         IndexMap({{0, 0}, {0, 1}}),
         {0},
         {{1, 1}},
         true,
         {1, 0}},
        {"a short map repeats its last entry", noZeroRow, IndexMap({{0, 0}, {0, 1}}), {}, {0}, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // HVAR with the case's advance and left side bearing maps and no right side bearing map.
        const Bytes in = MetricsVariations(c.store, {c.advances, c.firstBearings, {}});
        // A three-glyph font.
        const TGlyphIdMap map = Edit(3, c.deleted, c.inserts);
        const Bytes out = Renumber(RenumberHvar, in, map);
        if (c.storeKept) {
            // When no new delta set is needed, the store is copied unchanged to wherever the
            // output's header points.
            EXPECT_EQ(Slice(out, BE32(out, 4), c.store.size()), c.store);
        }
        // Every surviving glyph reaches the deltas it had; an inserted one, zeros.
        const TMapRead before = ReadMap(in, 8), after = ReadMap(out, 8);
        // Even a table without an advance map gets one once glyphs change (compare
        // UnchangedGlyphsKeepTheImplicitMap).
        ASSERT_TRUE(after.present);
        ASSERT_EQ(after.entries.size(), map.NewCount());
        for (size_t n = 0; n < map.NewCount(); ++n) {
            const int32_t old = map.OldOf(uint32_t(n));
            if (old < 0) {
                EXPECT_EQ(after.entries[n], c.zero);
                for (auto [region, delta] : Deltas(out, after.entries[n]))
                    EXPECT_EQ(delta, 0);
                continue;
            }
            // Without a map, glyph g uses outer 0, inner g; a map shorter than the font repeats
            // its last entry, hence the min. In the short-map case old glyph 2 reads entry 1, (0,
            // 1).
            const auto was = before.present ? before.entries[std::min<size_t>(size_t(old), before.entries.size() - 1)]
                                            : std::pair<uint16_t, uint16_t>{0, uint16_t(old)};
            EXPECT_EQ(Deltas(out, after.entries[n]), Deltas(in, was)) << "new glyph " << n;
        }
        // The left side bearing map is present afterwards exactly when it was before.
        EXPECT_EQ(ReadMap(out, 12).present, !c.firstBearings.empty());
        EXPECT_FALSE(ReadMap(out, 16).present);
    }
}

// With no glyph changes and no maps, the implicit glyph-to-row mapping still holds, so the table
// comes back unchanged.
TEST(RenumberHvar, UnchangedGlyphsKeepTheImplicitMap) {
    const Bytes store = Store({{{5, -5}, {6, -6}}});
    const Bytes in = MetricsVariations(store, {{}, {}, {}});
    const Bytes out = Renumber(RenumberHvar, in, Edit(2, {}));
    EXPECT_FALSE(ReadMap(out, 8).present);
    EXPECT_EQ(out, in);
}

// The font loses glyph 0 and gains one after old glyph 2, so old 1, old 2 and the new glyph become
// 0, 1 and 2. Advance entries follow their glyphs, and the new glyph takes the zero row (0, 1).
// The two-entry origin map gives old 1 its (0, 0), old 2 the repeated last entry (0, 0), and the
// new glyph (0, 1).
TEST(RenumberVvar, TheVerticalOriginMapFollows) {
    const Bytes store = Store({{{5, -5}, {0, 0}, {7, -7}}});
    const Bytes in = MetricsVariations(store, {IndexMap({{0, 0}, {0, 1}, {0, 2}}), {}, {}, IndexMap({{0, 2}, {0, 0}})});
    const Bytes out = Renumber(RenumberVvar, in, Edit(3, {0}, {{3, 1}}));
    EXPECT_EQ(ReadMap(out, 8).entries, (TEntries{{0, 1}, {0, 2}, {0, 1}}));
    EXPECT_EQ(ReadMap(out, 20).entries, (TEntries{{0, 0}, {0, 0}, {0, 1}}));
    EXPECT_FALSE(ReadMap(out, 12).present);
}

TEST(RenumberHvar, DamagedTablesAreRefused) {
    const Bytes store = Store({{{5, -5}, {6, -6}}});
    Bytes storePast = MetricsVariations(store, {{}, {}, {}});
    // Byte 7 is the low byte of the store offset, turning 20 into 240, beyond the table.
    storePast[7] = 0xF0;
    Bytes rowsPast = MetricsVariations(store, {{}, {}, {}});
    // The store starts at 20; its 12-byte header and 16-byte region list come before the subtable,
    // whose item count's low byte becomes 9 rows.
    rowsPast[20 + 12 + 16 + 1] = 9;  // itemCount of the one subtable
    Bytes mapPast = MetricsVariations(store, {IndexMap({{0, 0}, {0, 1}}), {}, {}});
    // The map is the last 8 bytes, a 4-byte header and two 2-byte entries, so size - 5 is the low
    // byte of its count.
    mapPast[mapPast.size() - 5] = 200;  // mapCount
    struct Case {
        const char* name;
        Bytes table;
        const char* why;
    };
    const Case cases[] = {
        {"store past the end", storePast, "store past the table's end"},
        {"delta sets past the end", rowsPast, "delta sets past the table's end"},
        {"map entries past the end", mapPast, "advance map entries past the table's end"},
        {"header cut short", Slice(storePast, 0, 10), "too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A two-glyph font losing glyph 0.
        const std::string why = Refusal(RenumberHvar, c.table, Edit(2, {0}));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// --- VORG ---------------------------------------------------------------------

TEST(RenumberVorg, RecordsFollowTheirGlyphs) {
    // VORG version 1.0, default origin 880 and three (glyph, origin) records: glyph 1 at -5, 3 at
    // 7, 4 at 9.
    const Bytes in = W{}.u16s({1, 0, 880, 3, 1, uint16_t(-5), 3, 7, 4, 9}).bytes();
    // With a glyph inserted before old 1 and old 3 deleted, old 1 becomes 2 and old 4 stays 4, and
    // old 3's record is dropped.
    const Bytes out = Renumber(RenumberVorg, in, Edit(5, {3}, {{1, 1}}));
    EXPECT_EQ(out, W{}.u16s({1, 0, 880, 2, 2, uint16_t(-5), 4, 9}).bytes());
    // A record for glyph 4 in a four-glyph font is refused.
    EXPECT_NE(Refusal(RenumberVorg, in, Edit(4, {})).find("glyph 4 beyond the font"), std::string::npos);
}

// --- COLR ---------------------------------------------------------------------

// Version 0: base glyph -> layers (glyph, palette index).
using TColorGlyphs = std::map<uint16_t, std::vector<std::pair<uint16_t, uint16_t>>>;

// Version 0 table: a 14-byte header, 6-byte base glyph records (glyph, first layer, layer count)
// and 4-byte layer records (glyph, palette index); std::map writes the base glyphs in ascending
// order.
Bytes Colr0(const TColorGlyphs& glyphs) {
    size_t layers = 0;
    for (const auto& [base, l] : glyphs)
        layers += l.size();
    W w;
    // The layer records start right after the base records, at 14 + 6 per base glyph.
    w.u16(0).u16(uint16_t(glyphs.size())).u32(14).u32(uint32_t(14 + 6 * glyphs.size())).u16(uint16_t(layers));
    uint16_t first = 0;
    for (const auto& [base, l] : glyphs) {
        w.u16(base).u16(first).u16(uint16_t(l.size()));
        first = uint16_t(first + l.size());
    }
    for (const auto& [base, l] : glyphs)
        for (auto [g, p] : l)
            w.u16(g).u16(p);
    return w.bytes();
}

// Reads each base record's run of layers back into the same map form, so tables compare as values.
TColorGlyphs ReadColr0(const Bytes& t) {
    TColorGlyphs glyphs;
    const uint32_t bases = BE32(t, 4), layers = BE32(t, 8);
    for (uint16_t i = 0; i < BE16(t, 2); ++i) {
        auto& l = glyphs[BE16(t, bases + 6 * i)];
        const uint16_t first = BE16(t, bases + 6 * i + 2), count = BE16(t, bases + 6 * i + 4);
        for (uint16_t k = first; k < first + count; ++k)
            l.push_back({BE16(t, layers + 4 * k), BE16(t, layers + 4 * k + 2)});
    }
    return glyphs;
}

TEST(RenumberColr, Version0LayersLoseTheirDeletedGlyphs) {
    const Bytes in = Colr0({{1, {{2, 0}, {3, 1}}}, {4, {{5, 2}}}, {6, {{3, 0}, {7, 3}}}, {8, {{2, 4}}}});
    // 3 and 5 (layers) and 8 (a base glyph) go; one glyph comes before 2.
    const TColorGlyphs out = ReadColr0(Renumber(RenumberColr, in, Edit(10, {3, 5, 8}, {{2, 1}})));
    // Old ids 1, 2, 4, 6 and 7 become 1, 3, 4, 5 and 6. Base 1 keeps only layer 2, now 3; base 6,
    // now 5, keeps layer 7, now 6, with its palette index 3.
    const TColorGlyphs want = {{1, {{3, 0}}}, {5, {{6, 3}}}};  // 4 lost its only layer
    EXPECT_EQ(out, want);
}

// Version 1: a base glyph list of four glyphs, a layer list of two, a clip
// list of two ranges. Glyph 1 draws layers filling glyphs 3 and 4; 2 draws
// colour glyph 1; 5 draws colour glyph 6; 6 fills glyph 7.
struct TColr1 {
    Bytes table;
};

Bytes Colr1() {
    // Part offsets: a 34-byte version 1 header, a base glyph list of four 6-byte records, and a
    // layer list of two 4-byte offsets, followed by the paints.
    const size_t base = 34, layer = base + 4 + 6 * 4, paints = layer + 4 + 4 * 2;
    // Paint sizes: PaintColrLayers 6 bytes, PaintColrGlyph 3, PaintGlyph 6, PaintSolid 5; the clip
    // list follows the solid paint.
    const size_t layers = paints, cg1 = layers + 6, cg6 = cg1 + 3, g7 = cg6 + 3, l0 = g7 + 6, l1 = l0 + 6,
                 solid = l1 + 6, clip = solid + 5;
    W w;
    // Header: version 1 with no version 0 records, the base glyph list, layer list and clip list
    // offsets, and no variation index map or variation store.
    w.u16(1).u16(0).u32(0).u32(0).u16(0).u32(uint32_t(base)).u32(uint32_t(layer)).u32(uint32_t(clip)).u32(0).u32(0);
    w.u32(4);
    // Base glyph paint offsets are relative to the base glyph list.
    for (auto [g, p] : std::vector<std::pair<uint16_t, size_t>>{{1, layers}, {2, cg1}, {5, cg6}, {6, g7}})
        w.u16(g).u32(uint32_t(p - base));
    // Two layers, their paint offsets relative to the layer list.
    w.u32(2).u32(uint32_t(l0 - layer)).u32(uint32_t(l1 - layer));
    w.u8(1).u8(2).u32(0);                       // PaintColrLayers: layers 0 and 1
    w.u8(11).u16(1);                            // PaintColrGlyph 1
    w.u8(11).u16(6);                            // PaintColrGlyph 6
    // Every PaintGlyph's 24-bit offset leads to the one PaintSolid, so all three glyphs share one
    // fill.
    w.u8(10).u24(uint32_t(solid - g7)).u16(7);  // PaintGlyph 7
    w.u8(10).u24(uint32_t(solid - l0)).u16(3);  // PaintGlyph 3
    w.u8(10).u24(uint32_t(solid - l1)).u16(4);  // PaintGlyph 4
    w.u8(2).u16(0).u16(0x4000);                 // PaintSolid
    // Clip list format 1 with two clips: glyphs 1-2 use the box at 19 and 5-6 the box at 28, both
    // relative to the clip list, whose 5-byte header and two 7-byte records end at 19.
    w.u8(1).u32(2).u16(1).u16(2).u24(19).u16(5).u16(6).u24(28);
    // Two format 1 boxes (xMin, yMin, xMax, yMax) of 9 bytes each, so the second starts at 28.
    w.u8(1).u16s({0, 0, 100, 100}).u8(1).u16s({1, 1, 50, 50});
    return w.bytes();
}

// Renders a paint tree as text; the depth bound keeps a paint that reaches itself from recursing
// forever.
std::string Paint(const Bytes& t, size_t at, int depth = 0) {
    if (depth > 8)
        return "...";
    // The layer list offset is at header byte 18.
    const uint32_t layerList = BE32(t, 18);
    switch (t.at(at)) {
    case 1: {
        std::string s = "layers(";
        // PaintColrLayers: a layer count byte, then a 32-bit first index into the layer list,
        // whose entries are offsets from the list.
        for (uint32_t i = 0; i < t.at(at + 1); ++i) {
            const uint32_t k = BE32(t, at + 2) + i;
            s += (i ? "," : "") + Paint(t, layerList + BE32(t, layerList + 4 + 4 * k), depth + 1);
        }
        return s + ")";
    }
    case 2: return "solid";
    case 10: {
        // PaintGlyph: a 24-bit offset to its child, relative to this paint, then the glyph id.
        const uint32_t child = uint32_t(t.at(at + 1)) << 16 | BE16(t, at + 2);
        return "glyph" + std::to_string(BE16(t, at + 4)) + "(" + Paint(t, at + child, depth + 1) + ")";
    }
    case 11: return "colr" + std::to_string(BE16(t, at + 1));
    default: return "?";
    }
}

std::map<uint16_t, std::string> BaseGlyphPaints(const Bytes& t) {
    std::map<uint16_t, std::string> paints;
    // The base glyph list offset is at header byte 14; each 6-byte record holds a glyph and a
    // paint offset relative to the list.
    const uint32_t list = BE32(t, 14);
    for (uint32_t i = 0; i < BE32(t, list); ++i)
        paints[BE16(t, list + 4 + 6 * i)] = Paint(t, list + BE32(t, list + 4 + 6 * i + 2));
    return paints;
}

// Clip ranges as (first, last, xMax of the box).
std::vector<std::array<int, 3>> Clips(const Bytes& t) {
    std::vector<std::array<int, 3>> clips;
    // The clip list offset is at header byte 22; after its format byte come the clip count and
    // 7-byte records of first glyph, last glyph and a 24-bit box offset from the list.
    const uint32_t list = BE32(t, 22);
    for (uint32_t i = 0; i < BE32(t, list + 1); ++i) {
        const size_t r = list + 5 + 7 * i;
        const uint32_t box = uint32_t(t.at(r + 4)) << 16 | BE16(t, r + 5);
        // xMax follows the box's format byte, xMin and yMin, at box + 5.
        clips.push_back({BE16(t, r), BE16(t, r + 2), int16_t(BE16(t, list + box + 5))});
    }
    return clips;
}

TEST(RenumberColr, Version1PaintsFollowTheirGlyphs) {
    const Bytes in = Colr1();
    ASSERT_EQ(BaseGlyphPaints(in),
              (std::map<uint16_t, std::string>{
                  {1, "layers(glyph3(solid),glyph4(solid))"}, {2, "colr1"}, {5, "colr6"}, {6, "glyph7(solid)"}}));
    // 4 (a layer's glyph) and 6 (a colour glyph that 5 draws) go; one glyph
    // comes before 2. Old 1 2 3 5 7 become 1 3 4 5 6.
    const Bytes out = Renumber(RenumberColr, in, Edit(10, {4, 6}, {{2, 1}}));
    // A paint whose glyph is deleted becomes an empty PaintColrLayers: base 1's second layer drew
    // glyph 4, and base 5 drew colour glyph 6; base 6 itself is gone.
    EXPECT_EQ(BaseGlyphPaints(out),
              (std::map<uint16_t, std::string>{{1, "layers(glyph4(solid),layers())"}, {3, "colr1"}, {5, "layers()"}}));
    // The range 1-2 splits around the inserted glyph; 5-6 keeps 5.
    EXPECT_EQ(Clips(out), (std::vector<std::array<int, 3>>{{1, 1, 100}, {3, 3, 100}, {5, 5, 50}}));
    // Unchanged glyphs: the table stays as it was.
    EXPECT_EQ(Renumber(RenumberColr, in, Edit(10, {})), in);
}

TEST(RenumberColr, DamagedTablesAreRefused) {
    Bytes beyond = Colr1();
    // The paints start at 74, after the header and both lists. The 12 skips PaintColrLayers and
    // both PaintColrGlyph paints to reach PaintGlyph 7, and the 4 skips its format and offset to
    // the high byte of its glyph id.
    beyond[34 + 28 + 12 + 12 + 4] = 0x7F;  // PaintGlyph 7 names glyph 0x7F07
    Bytes unknown = Colr1();
    // The same sum, 74, is the first paint's first byte.
    unknown[34 + 4 + 6 * 4 + 4 + 8] = 99;  // the first paint's format
    struct Case {
        const char* name;
        Bytes table;
        const char* why;
    };
    const Case cases[] = {
        {"a glyph beyond the font", beyond, "beyond the font"},
        {"an unknown paint", unknown, "paint format 99 not known"},
        {"layers past the end", Slice(Colr0({{1, {{2, 0}}}}), 0, 22), "layer records past the table's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A ten-glyph font losing glyph 4; the version 0 table is cut to 22 of its 24 bytes,
        // inside its one layer record.
        const std::string why = Refusal(RenumberColr, c.table, Edit(10, {4}));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// --- CBLC and EBLC ------------------------------------------------------------

// One strike with one index subtable of `format` for glyphs 1 to 4, their
// bitmaps from offset 100 of the data table: sizes 5, 7, 0, 3 (formats 1, 3
// and 4; format 4 names glyphs 1, 2 and 4) or 8 each (formats 2 and 5; format
// 5 names glyphs 1, 2 and 4).
Bytes Cblc(uint16_t format) {
    W sub;
    // Subtable header: index format, image format (5 for the fixed-size formats 2 and 5, 17
    // otherwise) and the image data offset 100.
    sub.u16(format).u16(format == 2 || format == 5 ? 5 : 17).u32(100);
    switch (format) {
    // Format 1: five 32-bit offsets for glyphs 1 to 4 and the end, so glyph 3's two equal offsets
    // give it no bitmap.
    case 1: sub.u32(0).u32(5).u32(12).u32(12).u32(15); break;
    // Format 3: the same offsets in 16 bits, padded by one zero entry to a 4-byte boundary.
    case 3: sub.u16s({0, 5, 12, 12, 15, 0}); break;
    // Format 2: one image size, 8, then the metrics shared by every glyph.
    case 2: sub.u32(8).u16s({0x0808, 0x0000, 0x0008, 0x0000}); break;
    // Format 4: a count of 3, (glyph, offset) pairs, and a closing pair whose offset ends the last
    // bitmap.
    case 4: sub.u32(3).u16s({1, 0, 2, 5, 4, 12, 0, 15}); break;
    // Format 5: the format 2 fields, then a count of 3, the glyph ids 1, 2 and 4, and a padding
    // zero.
    case 5: sub.u32(8).u16s({0x0808, 0x0000, 0x0008, 0x0000}).u32(3).u16s({1, 2, 4, 0}); break;
    }
    W w;
    w.u16s({3, 0}).u32(1);
    // Header version 3.0 with one size record: subtable array at 8 + 48, right after the record,
    // its size, one subtable, 24 zeroed bytes of line metrics, glyphs 1 to 4, then ppem, bit depth
    // and flags.
    w.u32(8 + 48).u32(uint32_t(8 + sub.size())).u32(1).u32(0).zeros(24).u16s({1, 4}).u8(16).u8(16).u8(32).u8(1);
    // The one array entry covers glyphs 1 to 4; its subtable offset, 8, is relative to the array
    // and skips the entry itself.
    w.u16s({1, 4}).u32(8).append(sub.bytes());
    return w.bytes();
}

struct TStrike {
    std::map<uint32_t, std::pair<uint64_t, uint64_t>> bitmaps;  // glyph -> data table range
    size_t subtables = 0;
    uint16_t start = 0, end = 0;
};

// Reads the one size record at byte 8: the array offset, the subtable count at 16, and the first
// and last glyph at 48 and 50.
TStrike ReadCblc(const Bytes& t) {
    TStrike s;
    const uint32_t list = BE32(t, 8);
    s.subtables = BE32(t, 16);
    s.start = BE16(t, 8 + 40);
    s.end = BE16(t, 8 + 42);
    for (size_t i = 0; i < s.subtables; ++i) {
        const uint16_t first = BE16(t, list + 8 * i), last = BE16(t, list + 8 * i + 2);
        const size_t at = list + BE32(t, list + 8 * i + 4);
        const uint16_t format = BE16(t, at);
        const uint32_t data = BE32(t, at + 4);
        // Records a glyph's bitmap as absolute offsets into the data table; the glyph must lie in
        // its subtable's range and appear once, and a zero-length entry counts as no bitmap.
        const auto put = [&](uint32_t g, uint64_t a, uint64_t b) {
            EXPECT_TRUE(g >= first && g <= last);
            EXPECT_FALSE(s.bitmaps.count(g)) << "glyph " << g << " twice";
            if (b > a)
                s.bitmaps[g] = {data + a, data + b};
        };
        // Formats 1 and 3 hold an entry for each glyph of the range plus one, a glyph ending where
        // the next begins.
        for (uint32_t g = first; g <= last && (format == 1 || format == 3); ++g) {
            const size_t k = g - first;
            if (format == 1)
                put(g, BE32(t, at + 8 + 4 * k), BE32(t, at + 12 + 4 * k));
            else
                put(g, BE16(t, at + 8 + 2 * k), BE16(t, at + 10 + 2 * k));
        }
        if (format == 2)
            for (uint32_t g = first; g <= last; ++g)
                put(g, (g - first) * 8ull, (g - first + 1) * 8ull);
        // Format 4 pairs are 4 bytes each from byte 12; a glyph's end is the next pair's offset.
        if (format == 4)
            for (uint32_t k = 0; k < BE32(t, at + 8); ++k)
                put(BE16(t, at + 12 + 4 * k), BE16(t, at + 14 + 4 * k), BE16(t, at + 18 + 4 * k));
        // Format 5 glyph ids follow 24 bytes of header, image size, metrics and count.
        if (format == 5)
            for (uint32_t k = 0; k < BE32(t, at + 20); ++k)
                put(BE16(t, at + 24 + 2 * k), k * 8ull, (k + 1) * 8ull);
    }
    return s;
}

TEST(RenumberBitmapLocations, RangesSplitWhereTheirBitmapsBreak) {
    struct Case {
        uint16_t format;
        std::set<uint32_t> deleted;
        std::map<uint32_t, int> inserts;
        size_t subtables;
    };
    const Case cases[] = {
        {1, {2}, {}, 2},        // a gap in the data: split
        {1, {3}, {}, 1},        // glyph 3 has no bitmap: no gap
        {1, {}, {{3, 1}}, 1},   // an inserted glyph has no bitmap within the range
        {3, {2}, {{6, 2}}, 2},  //
        {3, {}, {{2, 1}}, 1},   //
        {2, {4}, {}, 1},        // fixed size: the last glyph goes
        {2, {2}, {}, 2},        //
        {2, {}, {{3, 1}}, 2},   // format 2 names no glyph and cannot skip one
        {4, {2}, {}, 2},        //
        {4, {3}, {{3, 1}}, 1},  // unnamed glyphs come and go freely
        {5, {2}, {}, 2},        //
        {5, {}, {{3, 1}}, 1},   //
        {1, {1, 2, 3, 4}, {}, 0}, {5, {1, 2, 4}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + ", deleting " + std::to_string(c.deleted.size()));
        const Bytes in = Cblc(c.format);
        // A six-glyph font: glyphs 1 to 4 are in the strike, 0 and 5 are not.
        const TGlyphIdMap map = Edit(6, c.deleted, c.inserts);
        const TStrike before = ReadCblc(in), after = ReadCblc(Renumber(RenumberBitmapLocations, in, map));
        EXPECT_EQ(after.subtables, c.subtables);
        std::map<uint32_t, std::pair<uint64_t, uint64_t>> want;
        // Expected: each old bitmap keyed by its glyph's new id, with deleted glyphs' bitmaps
        // dropped.
        for (const auto& [g, range] : before.bitmaps)
            if (map.NewOf(g) != kIns)
                want[uint32_t(map.NewOf(g))] = range;
        EXPECT_EQ(after.bitmaps, want);
        // The size record's first and last glyph shrink to the first and last glyph that still has
        // a bitmap.
        if (!want.empty()) {
            EXPECT_EQ(after.start, want.begin()->first);
            EXPECT_EQ(after.end, want.rbegin()->first);
        }
    }
}

TEST(RenumberBitmapLocations, DamagedTablesAreRefused) {
    Bytes beyond = Cblc(1);
    Bytes backwards = Cblc(1);
    // The format 1 offsets are the table's last 20 bytes, so size - 9 is the low byte of glyph 3's
    // offset, 12 becoming 255.
    backwards[backwards.size() - 9] = 0xFF;  // glyph 3's offset past glyph 4's end
    Bytes composite = Cblc(1);
    // The subtable starts at 8 + 48 + 8; its byte 3 is the low byte of the image format.
    composite[8 + 48 + 8 + 3] = 8;  // image format 8 names glyphs in EBDT
    Bytes unknown = Cblc(1);
    // Byte 1 of the subtable is the low byte of the index format.
    unknown[8 + 48 + 8 + 1] = 6;
    struct Case {
        const char* name;
        Bytes table;
        size_t glyphs;
        const char* why;
    };
    const Case cases[] = {
        {"a range beyond the font", beyond, 4, "glyph range 1-4 beyond the font"},
        {"offsets going backwards", backwards, 6, "glyph offsets go backwards"},
        {"composite bitmaps", composite, 6, "image format 8 names glyphs"},
        {"unknown index format", unknown, 6, "index format 6 not known"},
        {"subtable past the end", Slice(Cblc(1), 0, 8 + 48 + 8 + 10), 6, "past the table's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each table meets a font of c.glyphs glyphs losing glyph 1; a four-glyph font has no
        // glyph 4, so range 1-4 lies beyond it. The last case keeps only 10 bytes of the subtable.
        const std::string why = Refusal(RenumberBitmapLocations, c.table, Edit(c.glyphs, {1}));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// --- sbix ---------------------------------------------------------------------

Bytes SbixRecord(const std::string& type, const Bytes& data) {
    // A glyph data record: two zero 16-bit origin offsets, a 4-character graphic type, then the
    // data.
    return W{}.u16(0).u16(0).raw(type).append(data).bytes();
}

Bytes Sbix(const std::vector<Bytes>& records) {
    W w;
    // Version 1, flags 1 and one strike at offset 12.
    w.u16s({1, 1}).u32(1).u32(12);
    w.u16s({72, 72});
    // Offsets count from the strike: 4 bytes of ppem and resolution, plus one offset per glyph and
    // one more.
    uint32_t at = uint32_t(4 + 4 * (records.size() + 1));
    for (const Bytes& r : records) {
        w.u32(at);
        at += uint32_t(r.size());
    }
    // The final offset ends the last record; an empty record is a glyph without an image.
    w.u32(at);
    for (const Bytes& r : records)
        w.append(r);
    return w.bytes();
}

// Reads the records by consecutive offsets from the strike whose offset is at header byte 8.
std::vector<Bytes> ReadSbix(const Bytes& t, size_t glyphs) {
    const uint32_t strike = BE32(t, 8);
    std::vector<Bytes> records;
    for (size_t g = 0; g < glyphs; ++g) {
        const uint32_t a = BE32(t, strike + 4 + 4 * g), b = BE32(t, strike + 8 + 4 * g);
        records.push_back(Slice(t, strike + a, b - a));
    }
    return records;
}

TEST(RenumberSbix, RecordsAndDupesFollowTheirGlyphs) {
    const Bytes png = SbixRecord("png ", {1, 2, 3});
    // Glyph 1 holds the PNG, glyph 2 a dupe naming glyph 1, glyph 3 one naming 2 and glyph 4 one
    // naming itself; a dupe's data is a 16-bit glyph id.
    const Bytes in =
        Sbix({{}, png, SbixRecord("dupe", {0, 1}), SbixRecord("dupe", {0, 2}), SbixRecord("dupe", {0, 4})});
    // 1 goes: 2 showed it and takes its image; 3 showed 2, now glyph 1.
    const Bytes out = Renumber(RenumberSbix, in, Edit(5, {1}, {{0, 1}}));
    // With a glyph inserted first and old glyph 1 deleted, new 0 is empty and new 1 is old 0, also
    // empty. New 2 is old 2, now holding the PNG it pointed to; new 3 points at new 2, and new 4
    // still names itself.
    EXPECT_EQ(ReadSbix(out, 5),
              (std::vector<Bytes>{{}, {}, png, SbixRecord("dupe", {0, 2}), SbixRecord("dupe", {0, 4})}));
    // A dupe naming glyph 9 in a one-glyph font is refused.
    EXPECT_NE(Refusal(RenumberSbix, Sbix({SbixRecord("dupe", {0, 9})}), Edit(1, {})).find("beyond the font"),
              std::string::npos);
    // A six-glyph font needs seven offsets where the strike holds six.
    EXPECT_NE(Refusal(RenumberSbix, in, Edit(6, {})).find("past the table's end"), std::string::npos);
}

// --- SVG ----------------------------------------------------------------------

struct TDoc {
    uint16_t first, last;
    std::string text;
    bool operator==(const TDoc&) const = default;
    friend std::ostream& operator<<(std::ostream& o, const TDoc& d) {
        return o << d.first << "-" << d.last << ": " << d.text;
    }
};

// Documents with equal text share one copy when shareEqualTexts is set, as
// ADocumentOfSeveralRangesIsWrittenOnce relies on.
Bytes Svg(const std::vector<TDoc>& docs, bool shareEqualTexts = true) {
    std::vector<std::string> texts;
    std::vector<size_t> index;
    for (const TDoc& d : docs) {
        auto found = std::find(texts.begin(), texts.end(), d.text);
        if (!shareEqualTexts || found == texts.end()) {
            index.push_back(texts.size());
            texts.push_back(d.text);
        } else {
            index.push_back(size_t(found - texts.begin()));
        }
    }
    W w;
    // Version 0, the document list at offset 10, a reserved zero, then the entry count.
    w.u16(0).u32(10).u32(0).u16(uint16_t(docs.size()));
    std::vector<uint32_t> at;
    // Text offsets are relative to the document list: 2 bytes of count plus 12 per record.
    uint32_t p = uint32_t(2 + 12 * docs.size());
    for (const std::string& t : texts) {
        at.push_back(p);
        p += uint32_t(t.size());
    }
    // Each record holds first glyph, last glyph, text offset and length.
    for (size_t i = 0; i < docs.size(); ++i)
        w.u16(docs[i].first).u16(docs[i].last).u32(at[index[i]]).u32(uint32_t(texts[index[i]].size()));
    for (const std::string& t : texts)
        w.raw(t);
    return w.bytes();
}

std::vector<TDoc> ReadSvg(const Bytes& t) {
    std::vector<TDoc> docs;
    const uint32_t list = BE32(t, 2);
    for (uint16_t i = 0; i < BE16(t, list); ++i) {
        const size_t r = list + 2 + 12 * i;
        const Bytes text = Slice(t, list + BE32(t, r + 4), BE32(t, r + 8));
        docs.push_back({BE16(t, r), BE16(t, r + 2), std::string(text.begin(), text.end())});
    }
    return docs;
}

TEST(RenumberSvg, RangesAndIdsFollowTheirGlyphs) {
    // The gzip signature marks this document as compressed, so its text cannot be rewritten.
    const std::string gz = "\x1f\x8b compressed";
    // Only id values equal to glyphN and references #glyphN are renamed: glyph30 changes only when
    // glyph 30 moves, while grid="glyph3" and glyph3x keep their text.
    const std::string d1 = R"d(<svg><g id="glyph1"/><g id = 'glyph2'/><g xml:id="glyph3"><use href="#glyph2"/></g>)d"
                           R"d(<g id="glyph30"/><g grid="glyph3"/><g id="glyph3x"/></svg>)d";
    const std::string d3 = R"d(<svg><g id="glyph7"/><path id="glyph8" fill="url(#glyph8)"/></svg>)d";
    // Glyph 0 has the compressed document, 1 to 3 share d1, and 7 and 8 share d3; the font has 40
    // glyphs.
    const Bytes in = Svg({{0, 0, gz}, {1, 3, d1}, {7, 8, d3}});
    struct Case {
        const char* name;
        std::set<uint32_t> deleted;
        std::map<uint32_t, int> inserts;
        std::vector<TDoc> want;
    };
    // With glyph 2 deleted, old 3 becomes glyph2, and the deleted glyph's id and the reference to
    // it gain the deleted- prefix.
    const std::string d1Delete2 =
        R"d(<svg><g id="glyph1"/><g id = 'deleted-glyph2'/><g xml:id="glyph2"><use href="#deleted-glyph2"/></g>)d"
        R"d(<g id="glyph30"/><g grid="glyph3"/><g id="glyph3x"/></svg>)d";
    const std::string d3Insert8 = R"d(<svg><g id="glyph7"/><path id="glyph9" fill="url(#glyph9)"/></svg>)d";
    // In the second case deleting 0 removes the compressed range and moves every other id down by
    // one, glyph30 to glyph29. In the third case a glyph inserted before 8 splits 7-8 into 7 and
    // 9, both naming the rewritten text.
    const Case cases[] = {
        {"a glyph of a range goes; ids after the insertion are as they were",
         {2},
         {{7, 1}},
         {{0, 0, gz}, {1, 2, d1Delete2}, {7, 8, d3}}},
        {"a compressed document whose glyphs all go",
         {0},
         {},
         {{0, 2,
           R"d(<svg><g id="glyph0"/><g id = 'glyph1'/><g xml:id="glyph2"><use href="#glyph1"/></g>)d"
           R"d(<g id="glyph29"/><g grid="glyph3"/><g id="glyph3x"/></svg>)d"},
          {6, 7, R"d(<svg><g id="glyph6"/><path id="glyph7" fill="url(#glyph7)"/></svg>)d"}}},
        {"an insertion splits a range", {}, {{8, 1}}, {{0, 0, gz}, {1, 3, d1}, {7, 7, d3Insert8}, {9, 9, d3Insert8}}},
        {"a range whose glyphs all go", {7, 8}, {}, {{0, 0, gz}, {1, 3, d1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadSvg(Renumber(RenumberSvg, in, Edit(40, c.deleted, c.inserts))), c.want);
    }
    // An insertion before glyph 0 changes the id of a glyph the compressed document covers, which
    // is refused.
    EXPECT_EQ(Refusal(RenumberSvg, in, Edit(40, {}, {{0, 1}})), "a compressed document names glyphs whose ids change");
}

TEST(RenumberSvg, ADocumentOfSeveralRangesIsWrittenOnce) {
    const std::string doc = R"d(<svg><g id="glyph1"/><g id="glyph3"/></svg>)d";
    const Bytes in = Svg({{1, 1, doc}, {3, 3, doc}});
    // Deleting 2 makes glyphs 1 and 3 adjacent, so the two ranges merge into one record with ids 1
    // and 2.
    const Bytes out = Renumber(RenumberSvg, in, Edit(4, {2}));
    EXPECT_EQ(ReadSvg(out), (std::vector<TDoc>{{1, 2, R"d(<svg><g id="glyph1"/><g id="glyph2"/></svg>)d"}}));
    const Bytes twice = Renumber(RenumberSvg, in, Edit(4, {0}));
    EXPECT_EQ(ReadSvg(twice).size(), 2u);
    // Deleting 0 keeps two ranges, 0 and 2, but stores the rewritten text once: 10 header bytes, a
    // 2-byte count, two 12-byte records and one copy of the document.
    EXPECT_EQ(twice.size(), 10 + 2 + 2 * 12 + doc.size());
    // A range whose first glyph comes after its last is refused, and so are two ranges sharing
    // glyph 2.
    EXPECT_NE(Refusal(RenumberSvg, Svg({{3, 1, doc}}), Edit(4, {})).find("beyond the font"), std::string::npos);
    EXPECT_NE(Refusal(RenumberSvg, Svg({{1, 2, doc}, {2, 3, doc}}), Edit(4, {})).find("overlap"), std::string::npos);
}

// --- every table --------------------------------------------------------------

// Each row on every cut of a sound table, under the sanitizers in CI: a cut
// table is refused with a reason or renumbered into one that reads again.
TEST(RenumberRawTables, EveryCutOfATableIsHandled) {
    const std::vector<std::pair<const char*, Bytes>> tables = {
        {"gvar", Gvar({4, 2, 0, 6, 8}, false)},
        {"HVAR", MetricsVariations(Store({{{5, -5}, {6, -6}, {7, -7}}}), {IndexMap({{0, 1}, {0, 2}}), {}, {}})},
        {"VVAR", MetricsVariations(Store({{{5, -5}, {0, 0}}}), {{}, {}, {}, IndexMap({{0, 1}})})},
        {"VORG", W{}.u16s({1, 0, 880, 2, 1, 5, 3, 7}).bytes()},
        {"COLR", Colr1()},
        {"CBLC", Cblc(4)},
        {"EBLC", Cblc(5)},
        {"sbix", Sbix({{}, SbixRecord("png ", {1}), SbixRecord("dupe", {0, 1}), {}, {}, {}, {}, {}, {}, {}})},
        {"SVG ", Svg({{1, 3, R"d(<g id="glyph1"/>)d"}, {4, 5, "<g/>"}})},
    };
    for (const auto& [tag, table] : tables) {
        // Each tag must have a row among the raw renumberers.
        const TRawRenumberRow* row = FindRawRenumberRow(StringToTag(tag));
        ASSERT_NE(row, nullptr) << tag;
        // Every length from empty to the whole table is tried.
        for (size_t n = 0; n <= table.size(); ++n) {
            // The input is the tag, then the values 10 and 0x13 that the uncut call below gives
            // FuzzMap, then the first n bytes of the table; an empty result means the cut was
            // handled.
            Bytes input = W{}.raw(tag).u16(10).u8(0x13).bytes();
            input.insert(input.end(), table.begin(), table.begin() + ptrdiff_t(n));
            EXPECT_EQ(fuzz::ExerciseRawRenumber(input), "") << tag << " cut to " << n << " bytes";
        }
        Bytes whole = W{}.raw(tag).u16(10).u8(0x13).bytes();
        whole.insert(whole.end(), table.begin(), table.end());
        const TFTfont font;
        Bytes out;
        std::string why;
        // The uncut table must renumber under that same map.
        EXPECT_TRUE(row->renumber(table, fuzz::FuzzMap(10, 0x13), font, out, why)) << tag << ": " << why;
    }
}

TEST(RenumberRawTables, FuzzRegressionInputs) {
    const std::filesystem::path dir = std::filesystem::path(OVALIN_TEST_DATA) / "fuzz-regressions";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // Only files whose names start with renumber- are inputs for this exercise.
        if (e.path().filename().string().rfind("renumber-", 0) != 0)
            continue;
        SCOPED_TRACE(e.path().string());
        // Each saved input must be handled as in EveryCutOfATableIsHandled.
        EXPECT_EQ(fuzz::ExerciseRawRenumber(test::ReadFile(e.path())), "");
    }
}

}  // namespace
}  // namespace ovl
