/*
 * Checks the kern table model. Pairs in a format 0 subtable are kept sorted by (left, right) as
 * unsigned glyph IDs. Write derives the subtable length and the binary-search header fields from
 * the pair count, storing the length modulo 65536 and throwing only when nPairs cannot hold the
 * count. Subtables in other formats are dropped with a warning, malformed data is refused with a
 * warning naming the field, and real fonts must write back byte for byte.
 */
#include "font/tables/kern.h"

#include <gtest/gtest.h>

#include "sfnt_fixture.h"

namespace ovl {
namespace {

using test::W;

// Version 0 kern header: two 16-bit words, the version and then nTables.
W KernHeader(uint16_t nTables) { return std::move(W{}.u16s({0, nTables})); }

// Appends a format 0 subtable: version 0, length 14 + 6 per pair, coverage, nPairs, and the three
// search fields left at 0, followed by each pair as left, right, value.
W& Format0(W& w, std::initializer_list<TovlKerningPair> pairs, uint16_t coverage = 1) {
    w.u16s({0, uint16_t(14 + 6 * pairs.size()), coverage, uint16_t(pairs.size()), 0, 0, 0});
    for (const auto& p : pairs)
        w.u16(p.left).u16(p.right).s16(p.value);
    return w;
}

TEST(Kern, PairsAreOrderedByUnsignedGlyphPair) {
    TKerningSubTable s;
    s.AddPair({36, 40, -80});
    s.AddPair({36, 39, -60});
    s.AddPair({0x8000, 1, 5});  // would sort first under a signed compare
    s.AddPair({1, 2, 7});
    ASSERT_EQ(s.PairCount(), 4u);
    EXPECT_EQ(*s.GetPair(0), (TovlKerningPair{1, 2, 7}));
    EXPECT_EQ(*s.GetPair(1), (TovlKerningPair{36, 39, -60}));
    EXPECT_EQ(*s.GetPair(3), (TovlKerningPair{0x8000, 1, 5}));
    // Sorted order is 1-2, 36-39, 36-40, 0x8000-1, so (36, 40) is at index 2, and a pair that is
    // absent gives -1.
    EXPECT_EQ(s.FindPair(36, 40), 2);
    EXPECT_EQ(s.FindPair(36, 41), -1);
}

TEST(Kern, HundredPairsGiveTheBinarySearchHeader) {
    TFTkern k;
    TKerningSubTable s;
    for (uint16_t i = 0; i < 100; ++i)
        s.AddPair({i, 1, -1});
    k.AddSubtable(s);
    Bytes out = k.Write();
    // The offsets assume a 4-byte table header and then a subtable version at 4. Length is 14 + 6
    // * 100 = 614. searchRange is 6 * 64 = 384, using the largest power of two not above 100, and
    // entrySelector is log2(64) = 6. rangeShift is 600 - 384 = 216.
    EXPECT_EQ(test::BE16(out, 6), 614);   // length
    EXPECT_EQ(test::BE16(out, 8), 1);     // coverage: horizontal, format 0
    EXPECT_EQ(test::BE16(out, 10), 100);  // nPairs
    EXPECT_EQ(test::BE16(out, 12), 384);
    EXPECT_EQ(test::BE16(out, 14), 6);
    EXPECT_EQ(test::BE16(out, 16), 216);
    TFTkern back;
    std::vector<std::string> warnings;
    ASSERT_TRUE(back.Read(out, warnings));
    EXPECT_EQ(back.GetSubtable(0)->Pairs(), s.Pairs());
}

// A subtable longer than 65535 bytes keeps every pair and stores its
// length modulo 65536, as real fonts do; only a pair count beyond nPairs'
// 16 bits fails the save.
TEST(Kern, SubtablesPastTheSixteenBitLength) {
    struct Case {
        uint32_t pairs;
        bool writes;
        uint16_t lengthField;
        bool readWarning;
    };
    // Length is 14 + 6 * pairs. With 10920 pairs it is 65534 and fits. With 10921 it is 65540,
    // stored as 4. With 18694 it is 112178, stored as 112178 - 65536 = 46642. 65535 is the largest
    // count nPairs holds, and 65536 makes Write throw.
    const Case cases[] = {
        {10920, true, 65534, false},
        {10921, true, 4, true},      // 65540 bytes
        {18694, true, 46642, true},  // Open Sans: 112178 bytes
        {65535, true, uint16_t(14 + 6 * 65535), true},
        {65536, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairs);
        TFTkern k;
        TKerningSubTable s;
        for (uint32_t i = 0; i < c.pairs; ++i)
            s.AddPair({uint16_t(i >> 8), uint16_t(i & 0xFF), int16_t(i % 97 - 48)});
        k.AddSubtable(s);
        if (!c.writes) {
            try {
                k.Write();
                ADD_FAILURE() << "written";
            } catch (const TFontWriteError& e) {
                EXPECT_NE(std::string(e.what()).find("kern: subtable 1 has 65536 pairs"), std::string::npos)
                    << e.what();
            }
            continue;
        }
        Bytes out = k.Write();
        // The bytes always hold every pair, whatever the truncated length field says.
        ASSERT_EQ(out.size(), 4 + 14 + 6 * size_t(c.pairs));
        EXPECT_EQ(test::BE16(out, 6), c.lengthField);
        EXPECT_EQ(test::BE16(out, 10), uint16_t(c.pairs));
        TFTkern back;
        std::vector<std::string> warnings;
        ASSERT_TRUE(back.Read(out, warnings));
        EXPECT_EQ(back.GetSubtable(0)->Pairs(), k.GetSubtable(0)->Pairs());
        // A warning is expected exactly when the real subtable size exceeds what its 16-bit length
        // field can hold.
        EXPECT_EQ(!warnings.empty(), c.readWarning);
        if (c.readWarning) {
            EXPECT_NE(warnings[0].find("more than its 16-bit length holds"), std::string::npos);
        }
    }
}

TEST(Kern, FormatTwoOnlyTableIsReadEmpty) {
    W w = KernHeader(1);
    // The subtable is version 0 with length 10 and coverage 0x0201, which puts format 2 in the
    // high byte, followed by four bytes of body. Reading keeps nothing from it and warns once.
    w.u16s({0, 10, 0x0201, 0, 0});
    TFTkern k;
    std::vector<std::string> warnings;
    ASSERT_TRUE(k.Read(w.bytes(), warnings));
    EXPECT_TRUE(k.IsEmpty());
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(Kern, CoverageBitsAndPairsRoundTrip) {
    W w = KernHeader(2);
    // Coverage 0x0005 sets the horizontal bit and bit 2, which the reader exposes as crossStream.
    Format0(w, {{1, 2, -3}, {1, 5, 4}}, 0x0001);
    Format0(w, {{7, 8, 9}}, 0x0005);
    TFTkern k;
    std::vector<std::string> warnings;
    ASSERT_TRUE(k.Read(w.bytes(), warnings));
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(k.GetSubtable(1)->crossStream);
    Bytes out = k.Write();
    // The fixture leaves the search fields 0; compare past them.
    TFTkern back;
    ASSERT_TRUE(back.Read(out, warnings));
    EXPECT_EQ(back.GetSubtable(0)->Pairs(), k.GetSubtable(0)->Pairs());
    EXPECT_EQ(back.GetSubtable(1)->Coverage(), 0x0005);
}

struct BadKern {
    const char* name;
    Bytes data;
    const char* warning;
};

class KernMalformed : public testing::TestWithParam<BadKern> {};

TEST_P(KernMalformed, IsRefusedWithAWarning) {
    TFTkern k;
    std::vector<std::string> warnings;
    EXPECT_FALSE(k.Read(GetParam().data, warnings));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find(GetParam().warning), std::string::npos) << warnings.back();
}

// NPairsBeyondTable declares 100 pairs but supplies one. SubtableHeaderMissing declares 3
// subtables with no bytes after the header. OtherFormatLengthBeyond has a format 2 length of 400
// that overruns the data. AppleVersion1 starts with a 32-bit version 0x00010000.
INSTANTIATE_TEST_SUITE_P(
    Cases, KernMalformed,
    testing::Values(BadKern{"Empty", {}, "too short"},
                    BadKern{"NPairsBeyondTable", W{}.u16s({0, 1, 0, 20, 1, 100, 0, 0, 0}).u16s({1, 2, 3}).bytes(),
                            "nPairs 100"},
                    BadKern{"SubtableHeaderMissing", W{}.u16s({0, 3}).bytes(), "subtable 1 header"},
                    BadKern{"OtherFormatLengthBeyond", W{}.u16s({0, 1, 0, 400, 0x0201}).bytes(), "length 400"},
                    BadKern{"AppleVersion1", W{}.u32(0x00010000).u32(0).bytes(), "version 1.0"}),
    [](const testing::TestParamInfo<BadKern>& i) { return i.param.name; });

TEST(Kern, RealFontsRoundTripByteForByte) {
    for (const auto& path : test::RoundTripFonts()) {
        auto table = test::TableBytes(test::ReadFile(path), "kern");
        if (!table)
            continue;
        TFTkern k;
        std::vector<std::string> warnings;
        ASSERT_TRUE(k.Read(*table, warnings)) << path;
        // Real fonts must read without any warning, and the written bytes, search fields included,
        // must equal the original.
        EXPECT_TRUE(warnings.empty()) << path << ": " << warnings.front();
        EXPECT_EQ(k.Write(), *table) << path;
    }
}

}  // namespace
}  // namespace ovl
