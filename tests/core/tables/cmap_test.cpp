/*
 * Checks the cmap table model TFTcmap by building cmap bytes by hand, reading them, editing
 * mappings and comparing what Write gives back. The helpers near the top emit big-endian subtable
 * bodies of formats 4, 6, 12/13 and 14, and CmapWith wraps them in a table header; Unicode builds
 * a model directly through AddSubtable and SetMapping. Subtables are addressed by their 1-based
 * position in (platform, encoding) order. Most checks either decode Write's output again with
 * Reread or pick fields out of it at fixed offsets, as WrittenSegments does.
 */
#include "font/tables/cmap.h"

#include <gtest/gtest.h>

#include "sfnt_fixture.h"

namespace ovl {
namespace {

using test::BE16;
using test::BE32;
using test::W;

// One encoding record's (platformID, encodingID) pair, together with the subtable bytes it points
// at.
struct Sub {
    uint16_t platformID, encodingID;
    Bytes body;
};

// A cmap table with the given subtables laid out one after the other.
Bytes CmapWith(const std::vector<Sub>& subs) {
    W w;
    w.u16(0).u16(uint16_t(subs.size()));
    // Bodies start after the 4-byte header and one 8-byte record per subtable. With two subtables
    // the first body sits at 4 + 16 = 20 and the next at 20 plus the first body's size. Offsets
    // count from the table start, so bodies must be appended in record order.
    uint32_t at = 4 + 8 * uint32_t(subs.size());
    for (const Sub& s : subs) {
        w.u16(s.platformID).u16(s.encodingID).u32(at);
        at += uint32_t(s.body.size());
    }
    for (const Sub& s : subs)
        w.append(s.body);
    return w.bytes();
}

// Fields are in helper order (start, end, delta, rangeOffset), not the on-disk order, where all
// endCodes come first.
struct Seg {
    uint16_t start, end, delta, rangeOffset;
};

// A format 4 body from its segments (the closing one included) and glyph ids.
Bytes Format4(const std::vector<Seg>& segs, const std::vector<uint16_t>& glyphIds = {}, int lengthAdjust = 0) {
    W w;
    const uint16_t n = uint16_t(segs.size());
    // The header is format, length, language 0, segCountX2, then zeroed searchRange, entrySelector
    // and rangeShift. The 14-byte header, the 2-byte pad and four 2n-byte arrays make 16 + 8n.
    // lengthAdjust lets a case make the length lie, and the uint16 cast wraps anything past 65535.
    w.u16(4).u16(uint16_t(16 + 8 * n + 2 * glyphIds.size() + lengthAdjust)).u16(0).u16(2 * n).u16s({0, 0, 0});
    for (const Seg& s : segs)
        w.u16(s.end);
    // The reservedPad word that sits between the endCode and startCode arrays.
    w.u16(0);
    for (const Seg& s : segs)
        w.u16(s.start);
    for (const Seg& s : segs)
        w.u16(s.delta);
    for (const Seg& s : segs)
        w.u16(s.rangeOffset);
    // Glyph ids land right after the idRangeOffset array, so segment i of n reaches the first of
    // them with rangeOffset 2 * (n - i).
    for (uint16_t g : glyphIds)
        w.u16(g);
    return w.bytes();
}

Bytes Format6(uint16_t firstCode, const std::vector<uint16_t>& glyphs) {
    W w;
    // The header is format 6, length 10 + 2 per glyph, language 0, firstCode and entryCount; glyph
    // k belongs to code firstCode + k.
    w.u16(6).u16(uint16_t(10 + 2 * glyphs.size())).u16(0).u16(firstCode).u16(uint16_t(glyphs.size()));
    for (uint16_t g : glyphs)
        w.u16(g);
    return w.bytes();
}

// One group covers codes start..end. In format 12, code start+k gets glyph+k; in format 13, every
// code in the range gets glyph.
struct G {
    uint32_t start, end, glyph;
};
Bytes GroupFormat(uint16_t format, const std::vector<G>& groups) {
    W w;
    // Formats 12 and 13 share this layout: format, a zero reserved word, a 32-bit length of 16 +
    // 12 per group, language 0 and numGroups.
    w.u16(format).u16(0).u32(uint32_t(16 + 12 * groups.size())).u32(0).u32(uint32_t(groups.size()));
    for (const G& g : groups)
        w.u32(g.start).u32(g.end).u32(g.glyph);
    return w.bytes();
}

// One variation selector record, with default-UVS ranges as (first code, additional count) and
// non-default mappings as (code, glyph).
struct Uvs {
    uint32_t selector;
    std::vector<std::pair<uint32_t, uint8_t>> defaults;
    std::vector<std::pair<uint32_t, uint16_t>> mappings;
};
Bytes Format14(const std::vector<Uvs>& recs) {
    W tables;
    std::vector<std::pair<uint32_t, uint32_t>> offsets;
    // The 10-byte header (format, length, record count) plus 11 bytes per record (24-bit selector,
    // two 32-bit offsets). The UVS tables follow, and their offsets count from the subtable start.
    const uint32_t base = 10 + 11 * uint32_t(recs.size());
    for (const Uvs& r : recs) {
        // An offset stays 0 when its list is empty, which marks that table as absent, so no empty
        // table is emitted.
        uint32_t d = 0, nd = 0;
        if (!r.defaults.empty()) {
            // Each table's offset is taken before the table is written: base plus the bytes
            // already queued.
            d = base + uint32_t(tables.size());
            tables.u32(uint32_t(r.defaults.size()));
            for (auto [c, n] : r.defaults)
                tables.u24(c).u8(n);
        }
        if (!r.mappings.empty()) {
            nd = base + uint32_t(tables.size());
            tables.u32(uint32_t(r.mappings.size()));
            for (auto [c, g] : r.mappings)
                tables.u24(c).u16(g);
        }
        offsets.push_back({d, nd});
    }
    W w;
    // The length covers the header, the records and every queued table.
    w.u16(14).u32(base + uint32_t(tables.size())).u32(uint32_t(recs.size()));
    for (size_t i = 0; i < recs.size(); ++i)
        w.u24(recs[i].selector).u32(offsets[i].first).u32(offsets[i].second);
    w.append(tables.bytes());
    return w.bytes();
}

// Gives the mappings of the (p, e) subtable, or an empty list when Subtable yields nothing for the
// position FindSubtable returns.
std::vector<TCmapMapping> Mappings(const TFTcmap& c, uint16_t p, uint16_t e) {
    size_t pos = c.FindSubtable(p, e);
    const TCmapSubtable* s = c.Subtable(pos);
    return s ? s->mappings : std::vector<TCmapMapping>{};
}

// Writes c and reads the bytes back into a fresh model, expecting success and no warnings.
TFTcmap Reread(const TFTcmap& c) {
    TFTcmap back;
    std::vector<std::string> warnings;
    EXPECT_TRUE(back.Read(c.Write(), warnings));
    // The streamed warnings.front() is only evaluated when the check fails, that is, when warnings
    // holds something.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    return back;
}

// The written format 4 subtable of a one-subtable cmap, as (start, end,
// delta, rangeOffset) segments.
std::vector<Seg> WrittenSegments(const TFTcmap& c) {
    Bytes b = c.Write();
    // Byte 8 is the offset field of the first encoding record: it follows the 4 header bytes, then
    // platformID and encodingID.
    const size_t at = BE32(b, 8);
    EXPECT_EQ(BE16(b, at), 4);
    // segCountX2 sits at byte 6 of the subtable.
    const size_t n = BE16(b, at + 6) / 2;
    std::vector<Seg> segs;
    for (size_t i = 0; i < n; ++i) {
        // With n segments, endCode[i] is at 14 + 2i, and startCode follows the endCodes and the
        // 2-byte pad at 16 + 2n + 2i. idDelta is at 16 + 4n + 2i and idRangeOffset at 16 + 6n +
        // 2i.
        segs.push_back({BE16(b, at + 16 + 2 * n + 2 * i), BE16(b, at + 14 + 2 * i), BE16(b, at + 16 + 4 * n + 2 * i),
                        BE16(b, at + 16 + 6 * n + 2 * i)});
    }
    return segs;
}

// Lets EXPECT_EQ compare segment lists field by field; the printer below makes failure messages
// readable.
bool operator==(const Seg& a, const Seg& b) {
    return a.start == b.start && a.end == b.end && a.delta == b.delta && a.rangeOffset == b.rangeOffset;
}
std::ostream& operator<<(std::ostream& o, const Seg& s) {
    return o << "{" << s.start << ".." << s.end << " d" << s.delta << " r" << s.rangeOffset << "}";
}

// A model with one empty (3, 1) format 4 subtable, language 0, filled mapping by mapping through
// SetMapping.
TFTcmap Unicode(const std::vector<TCmapMapping>& m) {
    TFTcmap c;
    c.AddSubtable(3, 1, 4, 0);
    for (const auto& e : m)
        c.SetMapping(3, 1, e.code, e.glyphId);
    return c;
}

TEST(Cmap, SegmentsAreCutAsTheWriterPromises) {
    std::vector<TCmapMapping> alphabet;
    for (uint16_t c = 0x41; c <= 0x5A; ++c)
        alphabet.push_back({c, uint16_t(36 + c - 0x41)});
    // A..Z onto glyphs 36..61 is one run, so it gets one segment with delta 36 - 0x41 = -29,
    // stored as 65536 - 29 = 65507. The closing 0xFFFF segment has delta 1, so 0xFFFF + 1 wraps to
    // glyph 0.
    EXPECT_EQ(WrittenSegments(Unicode(alphabet)), (std::vector<Seg>{{0x41, 0x5A, 65507, 0}, {0xFFFF, 0xFFFF, 1, 0}}));

    // Consecutive codes with glyphs 3, 9, 4 cannot share a delta, so they take one segment that
    // reads glyph ids. With two segments, rangeOffset 2 * (2 - 0) = 4 points at the first glyph
    // id.
    EXPECT_EQ(WrittenSegments(Unicode({{0x20, 3}, {0x21, 9}, {0x22, 4}})),
              (std::vector<Seg>{{0x20, 0x22, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}));

    // Two codes with a gap between them get a delta segment each, rather than one range covering
    // the unmapped codes.
    EXPECT_EQ(WrittenSegments(Unicode({{0x20, 3}, {0x30, 9}})),
              (std::vector<Seg>{
                  {0x20, 0x20, uint16_t(3 - 0x20), 0}, {0x30, 0x30, uint16_t(9 - 0x30), 0}, {0xFFFF, 0xFFFF, 1, 0}}));

    std::vector<TCmapMapping> thirty;
    for (uint16_t i = 0; i < 30; ++i)
        thirty.push_back({uint16_t(0x100 + i), uint16_t(i < 18 ? 100 + 2 * i : 200 + i)});
    // The stepping part becomes a range segment with rangeOffset 2 * (3 - 0) = 6, there being
    // three segments. The run becomes a delta segment of 218 - 0x112.
    EXPECT_EQ(
        WrittenSegments(Unicode(thirty)),
        (std::vector<Seg>{{0x100, 0x111, 0, 6}, {0x112, 0x11D, uint16_t(218 - 0x112), 0}, {0xFFFF, 0xFFFF, 1, 0}}));
    // Reading the written bytes gives back the same thirty mappings.
    EXPECT_EQ(Mappings(Reread(Unicode(thirty)), 3, 1), thirty);
}

TEST(Cmap, SetMappingKeepsCodesSortedAndFindCodeFindsThem) {
    TFTcmap c = Unicode({{0x41, 5}, {0x43, 7}});
    EXPECT_TRUE(c.SetMapping(3, 1, 0x42, 6));
    EXPECT_TRUE(c.SetMapping(3, 1, 0x2000, 9));  // above every code: appended
    EXPECT_TRUE(c.SetMapping(3, 1, 0x41, 8));    // replaces
    // Mappings stay sorted by code whatever the insertion order, and a code set twice keeps only
    // its latest glyph.
    EXPECT_EQ(Mappings(c, 3, 1), (std::vector<TCmapMapping>{{0x41, 8}, {0x42, 6}, {0x43, 7}, {0x2000, 9}}));
    // FindCode answers the code's 1-based position in that list, here 4 for 0x2000. It answers -1
    // for an unmapped code or for a pair with no subtable.
    EXPECT_EQ(c.FindCode(3, 1, 0x2000), 4);
    EXPECT_EQ(c.FindCode(3, 1, 0x44), -1);
    EXPECT_EQ(c.FindCode(1, 0, 0x41), -1);
    EXPECT_FALSE(c.SetMapping(1, 0, 0x41, 1));
    // 0xFFFF is refused as a code in this format 4 subtable.
    EXPECT_FALSE(c.SetMapping(3, 1, 0xFFFF, 1));
    // RemoveCode reports false for a code that was never mapped.
    EXPECT_FALSE(c.RemoveCode(3, 1, 0x44));
    EXPECT_TRUE(c.RemoveCode(3, 1, 0x42));
    EXPECT_EQ(c.MappingCount(3, 1), 3u);
}

TEST(Cmap, FormatZeroKeepsItsLayoutUntilAValueNeedsMore) {
    W body;
    // Format 0 holds format, length 6 + 256 = 262 and language, then one glyph byte per code
    // 0..255.
    body.u16(0).u16(262).u16(0);
    for (int c = 0; c < 256; ++c)
        body.u8(uint8_t(c == 0x41 ? 36 : c % 7));
    Bytes in = CmapWith({{1, 0, body.bytes()}});
    TFTcmap c;
    std::vector<std::string> warnings;
    ASSERT_TRUE(c.Read(in, warnings));
    // An unedited format 0 subtable is written back byte for byte.
    EXPECT_EQ(c.Write(), in);

    ASSERT_TRUE(c.RemoveCode(1, 0, 0x41));
    Bytes out = c.Write();
    // The single body starts at 12 (a 4-byte header and one 8-byte record). Its 6-byte header puts
    // the byte for code 0x41 at 12 + 6 + 0x41.
    EXPECT_EQ(BE16(out, 12), 0);       // still format 0
    EXPECT_EQ(out[12 + 6 + 0x41], 0);  // no glyph for 'A'

    // 256 entries again, but glyph 300 needs more than a byte: the subtable
    // is held, and written, as format 4, nothing cut to 8 bits.
    ASSERT_TRUE(c.SetMapping(1, 0, 0x41, 300));
    EXPECT_EQ(c.Subtable(1)->format, 4);
    out = c.Write();
    EXPECT_EQ(BE16(out, 12), 4);
    // The converted subtable comes through a write and a read unchanged.
    EXPECT_EQ(Mappings(Reread(c), 1, 0), Mappings(c, 1, 0));

    // Code 256 after a deletion makes 256 entries again: format 4 too, so
    // the code is written and read back.
    TFTcmap d;
    ASSERT_TRUE(d.Read(in, warnings));
    ASSERT_TRUE(d.RemoveCode(1, 0, 0x41));
    ASSERT_TRUE(d.SetMapping(1, 0, 256, 5));
    EXPECT_EQ(d.Subtable(1)->format, 4);
    // Removing 0x41 leaves 255 codes, and adding 256 makes it the 256th, so its 1-based FindCode
    // position is 256.
    EXPECT_EQ(Reread(d).FindCode(1, 0, 256), 256);
}

TEST(Cmap, FormatTwelveCodesAreSetAndRemovedInItsGroups) {
    // This reads as 0x20, 0x21, 0x22 onto glyphs 3, 4, 5, and 0x1F600, 0x1F601 onto 9, 10.
    const std::vector<G> start = {{0x20, 0x22, 3}, {0x1F600, 0x1F601, 9}};
    // Each case edits a fresh copy of start and lists the whole group list expected afterwards, so
    // a refused edit must leave the bytes as they were.
    const struct {
        const char* what;
        bool set;  // set (code -> glyph) or remove code
        uint32_t code;
        uint16_t glyph;
        bool ok;
        std::vector<G> after;
    } cases[] = {
        {"a new code of its own", true, 0x30, 7, true, {{0x20, 0x22, 3}, {0x30, 0x30, 7}, {0x1F600, 0x1F601, 9}}},
        {"a code continuing a group joins it", true, 0x23, 6, true, {{0x20, 0x23, 3}, {0x1F600, 0x1F601, 9}}},
        {"a code before a group joins it", true, 0x1F5FF, 8, true, {{0x20, 0x22, 3}, {0x1F5FF, 0x1F601, 8}}},
        {"another glyph for a middle code cuts the group",
         true,
         0x21,
         50,
         true,
         {{0x20, 0x20, 3}, {0x21, 0x21, 50}, {0x22, 0x22, 5}, {0x1F600, 0x1F601, 9}}},
        {"the last code of Unicode",
         true,
         0x10FFFF,
         1,
         true,
         {{0x20, 0x22, 3}, {0x1F600, 0x1F601, 9}, {0x10FFFF, 0x10FFFF, 1}}},
        {"beyond Unicode is refused", true, 0x110000, 1, false, {{0x20, 0x22, 3}, {0x1F600, 0x1F601, 9}}},
        {"removing a middle code cuts the group",
         false,
         0x21,
         0,
         true,
         {{0x20, 0x20, 3}, {0x22, 0x22, 5}, {0x1F600, 0x1F601, 9}}},
        {"removing the first code", false, 0x1F600, 0, true, {{0x20, 0x22, 3}, {0x1F601, 0x1F601, 10}}},
        {"removing an unmapped code", false, 0x23, 0, false, {{0x20, 0x22, 3}, {0x1F600, 0x1F601, 9}}},
    };
    for (const auto& k : cases) {
        TFTcmap c;
        std::vector<std::string> warnings;
        ASSERT_TRUE(c.Read(CmapWith({{3, 10, GroupFormat(12, start)}}), warnings));
        // SetLongMapping, RemoveLongCode and LongCodeGlyph take the subtable's 1-based position,
        // not a platform pair. Setting 0x21 to 50 breaks the 3, 4, 5 run into three groups;
        // removing 0x1F600 leaves 0x1F601 alone, still on glyph 10.
        const bool ok = k.set ? c.SetLongMapping(1, k.code, k.glyph) : c.RemoveLongCode(1, k.code);
        EXPECT_EQ(ok, k.ok) << k.what;
        // Edits go straight into the kept raw bytes, so they are compared with a freshly built
        // format 12 body.
        EXPECT_EQ(c.Subtable(1)->raw, GroupFormat(12, k.after)) << k.what;
        if (k.set && k.ok) {
            // LongCodeGlyph returns the glyph after a set, and -1 once a code is removed.
            EXPECT_EQ(c.LongCodeGlyph(1, k.code), k.glyph) << k.what;
        }
        if (!k.set && k.ok) {
            EXPECT_EQ(c.LongCodeGlyph(1, k.code), -1) << k.what;
        }
    }
    TFTcmap f4 = Unicode({{0x41, 36}});
    EXPECT_FALSE(f4.SetLongMapping(1, 0x41, 3)) << "format 4 takes SetMapping";
}

TEST(Cmap, FormatFourTooLongFailsTheSaveNamingTheTable) {
    std::vector<TCmapMapping> sparse;
    for (uint32_t i = 0; i < 9000; ++i)
        sparse.push_back({uint16_t(2 * i), uint16_t(1 + (i % 2) * 7)});
    TFTcmap c = Unicode(sparse);
    try {
        // Write must throw TFontWriteError; returning normally reaches FAIL.
        c.Write();
        FAIL() << "expected TFontWriteError";
    } catch (const TFontWriteError& e) {
        // The message names the table, the format and the subtable's 1-based position.
        EXPECT_NE(std::string(e.what()).find("cmap: format 4 subtable 1 too long for its 16-bit length"),
                  std::string::npos);
    }
}

TEST(Cmap, SubtablesOfOtherFormatsAreKeptAndSharedBytesStoredOnce) {
    Bytes f6 = Format6(0x20, {3, 4, 0, 5});
    Bytes f12 = GroupFormat(12, {{0x20, 0x22, 3}, {0x1F600, 0x1F601, 9}});
    Bytes f4 = Format4({{0x20, 0x22, uint16_t(3 - 0x20), 0}, {0xFFFF, 0xFFFF, 1, 0}});
    // Records come in (platform, encoding) order, and (0, 3) and (3, 1) carry identical format 4
    // bodies.
    Bytes in = CmapWith({{0, 3, f4}, {1, 0, f6}, {3, 1, f4}, {3, 10, f12}});
    TFTcmap c;
    std::vector<std::string> warnings;
    ASSERT_TRUE(c.Read(in, warnings));
    ASSERT_EQ(c.SubtableCount(), 4u);
    // Formats 6 and 12 are not decoded into mappings here; their bytes are kept as they were read.
    EXPECT_EQ(c.Subtable(2)->raw, f6);
    EXPECT_EQ(c.Subtable(4)->raw, f12);
    Bytes out = c.Write();
    // The offset field of record i is at 4 + 8i + 4: 8 for the first record and 24 for the third.
    EXPECT_EQ(BE32(out, 8), BE32(out, 24));  // (0,3) and (3,1) share one body
    // The identical body is written only once, so the output is exactly one f4 shorter.
    EXPECT_EQ(out.size(), in.size() - f4.size());
    TCmapSubtableHeader h;
    ASSERT_TRUE(c.SubtableHeader(4, h));
    EXPECT_EQ(h.format, 12);
    EXPECT_FALSE(c.SetMapping(3, 10, 0x41, 1));  // kept as bytes: not editable
}

// Each parameter holds a raw subtable, a glyph removal or shift, the expected bytes and the
// expected return of RemapRawSubtable.
struct RawRenumber {
    const char* name;
    Bytes before;
    bool remove;  // glyph goes and the ids above it move down, or ids from glyph on move by delta
    uint16_t glyph;
    int delta;
    Bytes after;
    bool dropped;
};

class CmapRawRenumber : public testing::TestWithParam<RawRenumber> {};

TEST_P(CmapRawRenumber, RewritesTheGlyphIds) {
    const RawRenumber& t = GetParam();
    TFTcmap c;
    std::vector<std::string> warnings;
    ASSERT_TRUE(c.Read(CmapWith({{0, 5, t.before}}), warnings)) << warnings.front();
    // The id map the glyph-set commands hand over: 32 ids, the rest follow
    // through the tail.
    std::vector<int32_t> newIds(32);
    // On removal the glyph becomes -1 and every higher id moves down one, so with glyph 4, id 5
    // becomes 4. On a shift, ids from the glyph on gain delta, so with glyph 4 and delta 2, id 4
    // becomes 6.
    for (int32_t id = 0; id < 32; ++id)
        newIds[size_t(id)] = t.remove ? (id == t.glyph  ? -1
                                         : id > t.glyph ? id - 1
                                                        : id)
                                      : (id >= t.glyph ? id + t.delta : id);
    // The last argument gives the tail: -1 when removing, delta when shifting.
    const bool dropped = TFTcmap::RemapRawSubtable(*c.MutableSubtable(1), newIds, t.remove ? -1 : t.delta);
    EXPECT_EQ(c.Subtable(1)->raw, t.after);
    EXPECT_EQ(dropped, t.dropped);
    TFTcmap back;
    EXPECT_TRUE(back.Read(c.Write(), warnings));  // still a valid subtable
}

// Format 6 keeps its slots, and a removed glyph's slot reads 0. Group formats split a group where
// ids stop running in step, and a format 13 group whose glyph goes disappears. A format 14
// non-default table emptied by a removal is written with offset 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, CmapRawRenumber,
    testing::Values(
        RawRenumber{"Format6Remove", Format6(0x20, {3, 4, 0, 5}), true, 4, 0, Format6(0x20, {3, 0, 0, 4}), true},
        RawRenumber{"Format6Shift", Format6(0x20, {3, 4, 0, 5}), false, 4, 2, Format6(0x20, {3, 6, 0, 7}), false},
        RawRenumber{"Format12RemoveSplitsGroup", GroupFormat(12, {{0x10000, 0x10004, 10}, {0x20, 0x20, 2}}), true, 12,
                    0, GroupFormat(12, {{0x10000, 0x10001, 10}, {0x10003, 0x10004, 12}, {0x20, 0x20, 2}}), true},
        RawRenumber{"Format12ShiftSplitsGroup", GroupFormat(12, {{0x10000, 0x10004, 10}}), false, 12, 2,
                    GroupFormat(12, {{0x10000, 0x10001, 10}, {0x10002, 0x10004, 14}}), false},
        RawRenumber{"Format12RemoveFirstAndLast", GroupFormat(12, {{1, 3, 5}, {7, 9, 20}}), true, 5, 0,
                    GroupFormat(12, {{2, 3, 5}, {7, 9, 19}}), true},
        RawRenumber{"Format13Remove", GroupFormat(13, {{0x20, 0x30, 7}, {0x40, 0x50, 9}}), true, 7, 0,
                    GroupFormat(13, {{0x40, 0x50, 8}}), true},
        RawRenumber{"Format14Remove",
                    Format14({{0xFE00, {{0x20, 3}}, {{0x41, 7}, {0x42, 9}}}, {0xFE01, {}, {{0x43, 7}}}}), true, 7, 0,
                    Format14({{0xFE00, {{0x20, 3}}, {{0x42, 8}}}, {0xFE01, {}, {}}}), true},
        RawRenumber{"Format14Shift", Format14({{0xFE00, {}, {{0x41, 7}, {0x42, 9}}}}), false, 8, 1,
                    Format14({{0xFE00, {}, {{0x41, 7}, {0x42, 10}}}}), false}),
    [](const testing::TestParamInfo<RawRenumber>& i) { return i.param.name; });

TEST(Cmap, AddSubtableKeepsPairOrderAndRefusesDuplicatesAndUnknownLayouts) {
    TFTcmap c;
    EXPECT_TRUE(c.AddSubtable(3, 1, 4, 0));
    // AddSubtable takes platform, encoding, format and language; formats 0 and 4 are accepted
    // here.
    EXPECT_TRUE(c.AddSubtable(1, 0, 0, 0));
    EXPECT_TRUE(c.AddSubtable(3, 0, 4, 0));
    EXPECT_FALSE(c.AddSubtable(3, 0, 4, 0));
    // A format 12 subtable cannot be added this way.
    EXPECT_FALSE(c.AddSubtable(3, 10, 12, 0));
    // Positions are 1-based in (platform, encoding) order, whatever the adding order.
    EXPECT_EQ(c.FindSubtable(1, 0), 1u);
    EXPECT_EQ(c.FindSubtable(3, 0), 2u);
    EXPECT_EQ(c.FindSubtable(3, 1), 3u);
    EXPECT_TRUE(c.DeleteSubtable(2));
    // After position 2 is deleted only two subtables remain, so there is no position 3.
    EXPECT_FALSE(c.DeleteSubtable(3));
    // FindSubtable gives 0 for a pair it does not hold.
    EXPECT_EQ(c.FindSubtable(3, 0), 0u);
}

TEST(Cmap, ChangePlatformConvertsSymbolAndUnicodeCodes) {
    TFTcmap c;
    c.AddSubtable(3, 0, 4, 0);
    c.SetMapping(3, 0, 0x20, 1);
    c.SetMapping(3, 0, 0xF041, 2);
    // Going from symbol to Unicode turns 0xF041 into 0x41, while 0x20 stays as it is.
    EXPECT_TRUE(c.ChangePlatform(3, 0, 3, 1));
    EXPECT_EQ(Mappings(c, 3, 1), (std::vector<TCmapMapping>{{0x20, 1}, {0x41, 2}}));
    // Going from Unicode to symbol does not add 0xF000. Codes are renumbered in order from 0xF101,
    // so 0x20 and 0x41 become 0xF101 and 0xF102.
    EXPECT_TRUE(c.ChangePlatform(3, 1, 3, 0));
    EXPECT_EQ(Mappings(c, 3, 0), (std::vector<TCmapMapping>{{0xF101, 1}, {0xF102, 2}}));
    c.AddSubtable(1, 0, 0, 0);
    EXPECT_FALSE(c.ChangePlatform(3, 0, 1, 0));  // the new pair exists
    EXPECT_FALSE(c.ChangePlatform(2, 0, 1, 0));  // no old pair
    // (1, 0) has no mappings, so moving it to (0, 3) has nothing to convert.
    EXPECT_TRUE(c.ChangePlatform(1, 0, 0, 3));
}

TEST(Cmap, ChangePlatformRefusesCodesBeyondSixteenBits) {
    std::vector<TCmapMapping> many;
    for (uint16_t i = 0; i < 4000; ++i)
        many.push_back({i, 1});
    TFTcmap c = Unicode(many);
    // Renumbering from 0xF101, 4000 codes would run to 0xF101 + 3999, past 0xFFFF, so the change
    // is refused and the source is left as it was.
    EXPECT_FALSE(c.ChangePlatform(3, 1, 3, 0));
    EXPECT_EQ(Mappings(c, 3, 1), many);
}

TEST(Cmap, ChangePlatformSaysWhyItRefusesAndMergesCodesOnOneGlyph) {
    using R = TFTcmap::TChangeResult;
    // Builds n codes from 0x20 with glyphs cycling through 1..9.
    auto unicodeRun = [](uint16_t n) {
        std::vector<TCmapMapping> m;
        for (uint16_t i = 0; i < n; ++i)
            m.push_back({uint16_t(0x20 + i), uint16_t(1 + i % 9)});
        return m;
    };
    // A refusal names its cause, and Collision also names the code where two glyphs met. 3838
    // codes from 0xF101 end at 0xF101 + 3837 = 0xFFFE; one more would need 0xFFFF.
    const struct {
        const char* what;
        std::vector<TCmapMapping> mappings;
        uint16_t fromE, toE;
        bool targetExists;
        R::TWhy why;
        uint16_t code;
        std::vector<TCmapMapping> after;  // of the target pair, when done
    } cases[] = {
        {"3,838 mappings reach 0xFFFE", unicodeRun(3838), 1, 0, false, R::Done, 0, {}},
        {"3,839 would reach 0xFFFF", unicodeRun(3839), 1, 0, false, R::Overflow, 0, {}},
        {"the target exists", {{0x41, 3}}, 1, 0, true, R::TargetExists, 0, {}},
        {"symbol codes meeting on one glyph merge",
         {{0x41, 7}, {0xF041, 7}, {0xF042, 8}},
         0,
         1,
         false,
         R::Done,
         0,
         {{0x41, 7}, {0x42, 8}}},
        {"symbol codes meeting on two glyphs refuse", {{0x41, 7}, {0xF041, 9}}, 0, 1, false, R::Collision, 0x41, {}},
    };
    for (const auto& k : cases) {
        TFTcmap c;
        c.AddSubtable(3, k.fromE, 4, 0);
        // Mappings are set directly on the first subtable rather than through SetMapping.
        c.MutableSubtable(1)->mappings = k.mappings;
        if (k.targetExists)
            c.AddSubtable(3, k.toE, 4, 0);
        const R r = c.ChangePlatformChecked(3, k.fromE, 3, k.toE);
        EXPECT_EQ(r.why, k.why) << k.what;
        if (k.why == R::Collision) {
            EXPECT_EQ(r.code, k.code) << k.what;
        }
        if (k.why != R::Done) {
            // Every refusal leaves the source subtable's mappings untouched.
            EXPECT_EQ(Mappings(c, 3, k.fromE), k.mappings) << k.what << ": nothing changed";
        } else if (!k.after.empty()) {
            EXPECT_EQ(Mappings(c, 3, k.toE), k.after) << k.what;
        } else {
            // A case with no listed result checks only the last renumbered code.
            EXPECT_EQ(Mappings(c, 3, k.toE).back().code, 0xFFFE) << k.what;
        }
    }
    TFTcmap none;
    // A model with no subtables answers NoSubtable.
    EXPECT_EQ(none.ChangePlatformChecked(3, 1, 3, 0).why, R::NoSubtable);
}

TEST(Cmap, CharacterIndexRangePrefersSymbolThenUnicode) {
    TFTcmap c;
    // With no subtables the range is (0, 0).
    EXPECT_EQ(c.CharacterIndexRange(), (std::pair<uint16_t, uint16_t>{0, 0}));
    c.AddSubtable(3, 1, 4, 0);
    // An empty (3, 1) subtable gives first 0xFFFF and last 0.
    EXPECT_EQ(c.CharacterIndexRange(), (std::pair<uint16_t, uint16_t>{0xFFFF, 0}));
    c.SetMapping(3, 1, 0x20, 0);  // a mapping to glyph 0 counts
    c.SetMapping(3, 1, 0x7E, 5);
    EXPECT_EQ(c.CharacterIndexRange(), (std::pair<uint16_t, uint16_t>{0x20, 0x7E}));
    c.AddSubtable(3, 0, 4, 0);
    c.SetMapping(3, 0, 0xF021, 3);
    // Once a (3, 0) subtable exists, its codes win over those of (3, 1).
    EXPECT_EQ(c.CharacterIndexRange(), (std::pair<uint16_t, uint16_t>{0xF021, 0xF021}));
}

TEST(Cmap, RepairableFaultsAreReadWithAWarning) {
    // The length claims two bytes more than the table has.
    Bytes longer = Format4({{0x41, 0x42, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {}, 2);
    // A segment that ends before it starts is skipped.
    Bytes backwards = Format4({{0x45, 0x44, 1, 0}, {0x50, 0x50, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    // Each fault is repaired with exactly one warning, prefixed with the subtable's position.
    for (const Bytes& body : {longer, backwards}) {
        TFTcmap c;
        std::vector<std::string> warnings;
        ASSERT_TRUE(c.Read(CmapWith({{3, 1, body}}), warnings));
        ASSERT_EQ(warnings.size(), 1u);
        // rfind from position 0 can only match at the start, so this is a prefix check.
        EXPECT_EQ(warnings[0].rfind("cmap: subtable 1", 0), 0u) << warnings[0];
    }
    TFTcmap twice;
    std::vector<std::string> warnings;
    Bytes f4 = Format4({{0x41, 0x41, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    // The same pair given twice keeps one subtable and warns once.
    ASSERT_TRUE(twice.Read(CmapWith({{3, 1, f4}, {3, 1, f4}}), warnings));
    EXPECT_EQ(twice.SubtableCount(), 1u);
    EXPECT_EQ(warnings.size(), 1u);
}

// A named malformed table, with a piece of the warning Read must give for it.
struct BadCmap {
    const char* name;
    Bytes data;
    const char* warning;
};

class CmapMalformed : public testing::TestWithParam<BadCmap> {};

TEST_P(CmapMalformed, IsRefusedWithAWarningNamingTheField) {
    TFTcmap c;
    std::vector<std::string> warnings;
    // Read must fail, and its last warning must hold the expected text.
    EXPECT_FALSE(c.Read(GetParam().data, warnings));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find(GetParam().warning), std::string::npos) << warnings.back();
}

// A header for one (3, 1) record with the given offset and no body, making a table 12 bytes long.
Bytes WithOffset(uint32_t offset) { return W{}.u16s({0, 1, 3, 1}).u32(offset).bytes(); }

// Each case breaks one field. In RangeOffsetBeyond, segment 0x41..0x43 has rangeOffset 4 of two
// segments, so it reads glyph ids from index 0; only two are given, so code 0x43 (67) reaches past
// them. Format12NumGroupsBeyond has length 28, room for one 12-byte group, yet claims nine.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmapMalformed,
    testing::Values(
        BadCmap{"Empty", {}, "cmap: table too short"},
        BadCmap{"NumTablesBeyond", W{}.u16s({0, 40}).bytes(), "cmap: numTables 40"},
        BadCmap{"OffsetBeyond", WithOffset(400), "cmap: subtable 1 offset beyond the table"},
        BadCmap{"SubtableHeaderCut", W{}.append(WithOffset(12)).u8(0).bytes(), "subtable 1 header"},
        BadCmap{"SegCountBeyond", CmapWith({{3, 1, W{}.u16s({4, 200, 0, 400, 0, 0, 0, 0xFFFF}).bytes()}}),
                "segCount 200"},
        BadCmap{"SegCountOdd", CmapWith({{3, 1, W{}.u16s({4, 40, 0, 3, 0, 0, 0}).zeros(26).bytes()}}), "segCountX2 3"},
        BadCmap{"RangeOffsetBeyond", CmapWith({{3, 1, Format4({{0x41, 0x43, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {5, 6})}}),
                "idRangeOffset of code 67"},
        BadCmap{"SegmentsOverlap",
                CmapWith({{3, 1, Format4({{0x41, 0x50, 1, 0}, {0x45, 0x60, 1, 0}, {0xFFFF, 0xFFFF, 1, 0}})}}),
                "segment 2 overlaps"},
        BadCmap{"UnknownFormat", CmapWith({{3, 1, W{}.u16s({7, 8, 0, 0}).bytes()}}), "format 7"},
        BadCmap{"Format6EntryCountBeyond", CmapWith({{1, 0, W{}.u16s({6, 12, 0, 32, 50, 1}).bytes()}}),
                "entryCount 50"},
        BadCmap{"Format12LengthBeyond", CmapWith({{3, 10, W{}.u16s({12, 0}).u32(1000).u32(0).u32(0).bytes()}}),
                "length 1000"},
        BadCmap{"Format12NumGroupsBeyond",
                CmapWith({{3, 10, W{}.u16s({12, 0}).u32(28).u32(0).u32(9).zeros(12).bytes()}}), "numGroups 9"},
        BadCmap{"Format12GroupBackwards", CmapWith({{3, 10, GroupFormat(12, {{9, 3, 1}})}}), "group 1 ends"},
        BadCmap{"Format14TableBeyond",
                CmapWith({{0, 5, W{}.u16(14).u32(21).u32(1).u24(0xFE00).u32(0).u32(500).bytes()}}),
                "variation selector record 1"}),
    [](const testing::TestParamInfo<BadCmap>& i) { return i.param.name; });

// Every subtable read back from our own output holds what the font held.
void ExpectSameSubtables(const TFTcmap& a, const TFTcmap& b, const std::string& what) {
    // Position by position, the pair, the language, the decoded mappings and the kept raw bytes
    // must agree.
    ASSERT_EQ(a.SubtableCount(), b.SubtableCount()) << what;
    for (size_t i = 1; i <= a.SubtableCount(); ++i) {
        const TCmapSubtable& x = *a.Subtable(i);
        const TCmapSubtable& y = *b.Subtable(i);
        EXPECT_EQ(x.platformID, y.platformID) << what;
        EXPECT_EQ(x.encodingID, y.encodingID) << what;
        EXPECT_EQ(x.language, y.language) << what;
        EXPECT_EQ(x.mappings, y.mappings) << what << " subtable " << i;
        EXPECT_EQ(x.raw, y.raw) << what << " subtable " << i;
    }
}

TEST(Cmap, RealFontsRoundTrip) {
    for (const auto& path : test::RoundTripFonts()) {
        auto table = test::TableBytes(test::ReadFile(path), "cmap");
        // Fonts without a cmap are skipped.
        if (!table)
            continue;
        TFTcmap c;
        std::vector<std::string> warnings;
        ASSERT_TRUE(c.Read(*table, warnings)) << path;
        EXPECT_TRUE(warnings.empty()) << path << ": " << warnings.front();
        Bytes out = c.Write();
        TFTcmap back;
        ASSERT_TRUE(back.Read(out, warnings)) << path;
        // The decoded models are compared rather than the bytes, since Write stores shared bodies
        // once and cuts format 4 segments itself.
        ExpectSameSubtables(c, back, path.string());
        // Our writer is deterministic: a second pass gives the same bytes.
        EXPECT_EQ(back.Write(), out) << path;
    }
}

TEST(Cmap, LargeCjkMappingRoundTrips) {
    const char* path = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    auto table = test::TableBytes(test::ReadFile(path), "cmap");
    OVL_NEED(table, path, "fonts-droid-fallback");
    TFTcmap c;
    std::vector<std::string> warnings;
    ASSERT_TRUE(c.Read(*table, warnings));
    // More than 20000 (3, 1) mappings make this a large-subtable case.
    EXPECT_GT(c.MappingCount(3, 1), 20000u);
    TFTcmap back;
    ASSERT_TRUE(back.Read(c.Write(), warnings));
    ExpectSameSubtables(c, back, path);
}

}  // namespace
}  // namespace ovl
