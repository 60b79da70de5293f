/*
 * Tests TFTpost, the glyph name table. It reads format 2 indices and Pascal-string names and edits
 * entries through GetName, SetName, InsertEntry and DeleteEntry, all numbered from 1. On write it
 * renumbers own names from 258 in entry order and takes the glyph count from the caller.
 * Unsupported formats fall back to 3, malformed tables give warnings, and real fonts must
 * round-trip with the count taken from maxp.
 */
#include "font/tables/post.h"

#include <gtest/gtest.h>

#include "sfnt_fixture.h"

namespace ovl {
namespace {

using test::BE16;
using test::W;

// Format, five 32-bit and two 16-bit fields make a 32-byte header, so format 2 indices start at
// byte 34.
W Header(uint32_t format) {
    W w;
    w.u32(format).u32(0xFFF48000).s16(-100).s16(50).u32(1).u32(0).u32(0).u32(0).u32(0);
    return w;
}

// Names follow as Pascal strings, one length byte then the characters, and must be listed in index
// order 258, 259 and so on.
Bytes Format2(const std::vector<uint16_t>& indices, const std::vector<std::string>& names) {
    W w = Header(TFTpost::kFormat2);
    w.u16(uint16_t(indices.size()));
    for (uint16_t i : indices)
        w.u16(i);
    for (const std::string& n : names)
        w.u8(uint8_t(n.size())).raw(n);
    return w.bytes();
}

// A failed read marks the test failed but still returns the table, so later checks run; warnings
// are copied out only when asked for.
TFTpost Read(const Bytes& b, std::vector<std::string>* warningsOut = nullptr) {
    TFTpost p;
    std::vector<std::string> warnings;
    EXPECT_TRUE(p.Read(b, warnings));
    if (warningsOut)
        *warningsOut = warnings;
    return p;
}

TEST(Post, StandardNamesAreTheProgramsOwnReading) {
    EXPECT_STREQ(StandardMacGlyphNames[0], "notdef");
    EXPECT_STREQ(StandardMacGlyphNames[3], "space");
    EXPECT_STREQ(StandardMacGlyphNames[36], "A");
    EXPECT_STREQ(StandardMacGlyphNames[172], "nbspace");
    EXPECT_STREQ(StandardMacGlyphNames[257], "dmacron");
}

TEST(Post, SharedOwnIndexIsReadForBothAndWrittenTwice) {
    // The 42 filler names take 258 to 299, so "shared" is own index 300, used by both glyph
    // entries 2 and 3.
    std::vector<std::string> names(42, "x");
    names.push_back("shared");
    TFTpost p = Read(Format2({0, 300, 300}, names));
    TNameFormat2 e;
    ASSERT_TRUE(p.GetName(2, e));
    EXPECT_EQ(e, (TNameFormat2{300, "shared"}));
    ASSERT_TRUE(p.GetName(3, e));
    EXPECT_EQ(e.name, "shared");
    // On write each entry gets its own fresh index with a copy of the string, and the unreferenced
    // filler names are dropped.
    EXPECT_EQ(p.Write(3), Format2({0, 258, 259}, {"shared", "shared"}));
}

TEST(Post, GetNameGivesStandardNamesAndFailsOutsideFormatTwo) {
    TFTpost p = Read(Format2({0, 36}, {}));
    TNameFormat2 e;
    ASSERT_TRUE(p.GetName(1, e));
    EXPECT_EQ(e, (TNameFormat2{0, "notdef"}));
    // Entry numbers run from 1 to the glyph count, so 0 and 3 are both out of range here.
    EXPECT_FALSE(p.GetName(3, e));
    EXPECT_FALSE(p.GetName(0, e));
    TFTpost three = Read(Header(TFTpost::kFormat3).bytes());
    EXPECT_FALSE(three.GetName(1, e));
    // A failed lookup resets the output entry to index 0 and an empty name.
    EXPECT_EQ(e, (TNameFormat2{0, ""}));
    EXPECT_FALSE(three.InsertEntry(1, {258, "a"}));
}

TEST(Post, InsertedGlyphGetsTheNextFreeIndexAndAnEmptyName) {
    TFTpost p = Read(Format2({0, 3, 258}, {"alpha"}));
    // 258 is the highest index in use, so the next free one is 259.
    EXPECT_EQ(p.NextFreeIndex(), 259);
    ASSERT_TRUE(p.InsertEntry(2, {p.NextFreeIndex(), ""}));
    EXPECT_FALSE(p.InsertEntry(6, {0, ""}));
    // The inserted entry now comes before "alpha", so renumbering gives it 258 and alpha 259.
    EXPECT_EQ(p.Write(4), Format2({0, 258, 3, 259}, {"", "alpha"}));
    ASSERT_TRUE(p.DeleteEntry(2));
    // After the deletion only three entries remain, so entry 4 does not exist.
    EXPECT_FALSE(p.DeleteEntry(4));
    EXPECT_EQ(p.EntryCount(), 3u);
}

TEST(Post, SetNameKeepsOwnNamesOnlyForOwnIndices) {
    TFTpost p = Read(Format2({0, 258}, {"alpha"}));
    ASSERT_TRUE(p.SetName(2, {36, "ignored"}));
    TNameFormat2 e;
    p.GetName(2, e);
    // A standard index takes its name from StandardMacGlyphNames, and the given string is ignored.
    EXPECT_EQ(e, (TNameFormat2{36, "A"}));
    // A name is stored behind a one-byte length, so 255 characters is the limit.
    EXPECT_FALSE(p.SetName(2, {300, std::string(256, 'n')}));
    ASSERT_TRUE(p.SetName(2, {300, std::string(255, 'n')}));
    // 32 header bytes, a 2-byte count, two 2-byte indices, and one 256-byte name (length byte plus
    // 255 characters) make 294; the unreferenced "alpha" is gone.
    EXPECT_EQ(p.Write(2).size(), 32u + 2 + 4 + 256);
}

// Indices from 32768 up name strings like any from 258 up; the writer
// renumbers own names from 258 and fails, naming post, only when they run
// past 65535.
TEST(Post, IndicesUpTo65535NameOwnStrings) {
    std::vector<std::string> names;
    for (uint32_t k = 0; k <= 65535u - 258; ++k)
        names.push_back("n" + std::to_string(k));
    std::vector<std::string> warnings;
    TFTpost p = Read(Format2({0, 32768, 65535, 300}, names), &warnings);
    EXPECT_TRUE(warnings.empty());
    TNameFormat2 e;
    ASSERT_TRUE(p.GetName(2, e));
    // Index 32768 names string 32768 - 258 = 32510.
    EXPECT_EQ(e, (TNameFormat2{32768, "n32510"}));
    ASSERT_TRUE(p.GetName(3, e));
    EXPECT_EQ(e, (TNameFormat2{65535, "n65277"}));
    // Entry 4 held 300 and now holds an own name at 50000, which the write renumbers to 260.
    ASSERT_TRUE(p.SetName(4, {50000, "kept"}));
    EXPECT_EQ(p.Write(4), Format2({0, 258, 259, 260}, {"n32510", "n65277", "kept"}));

    // 65,278 own names fill indices 258 to 65535; one more fails the save.
    TFTpost full;
    full.format = TFTpost::kFormat2;
    std::vector<TNameFormat2> entries;
    for (uint32_t k = 0; k < 65278; ++k)
        entries.push_back({uint16_t(258), "g"});
    full.SetEntries(entries);
    Bytes out = full.Write(uint16_t(entries.size()));
    // Entry k sits at byte 34 + 2k, so the last of 65278 entries is renumbered 258 + 65277 =
    // 65535.
    EXPECT_EQ(BE16(out, 34 + 2 * 65277), 65535);
    entries.push_back({258, "g"});
    full.SetEntries(entries);
    try {
        full.Write(uint16_t(entries.size()));
        ADD_FAILURE() << "more own names than indices were written";
    } catch (const TFontWriteError& err) {
        EXPECT_EQ(std::string(err.what()).rfind("post: ", 0), 0u) << err.what();
    }
}

TEST(Post, WrittenGlyphCountFollowsMaxp) {
    TFTpost p = Read(Format2({0, 258, 259}, {"a", "b"}));
    // Writing 2 glyphs drops entry 3 and its name "b"; writing 5 pads with index 0.
    EXPECT_EQ(p.Write(2), Format2({0, 258}, {"a"}));
    EXPECT_EQ(p.Write(5), Format2({0, 258, 259, 0, 0}, {"a", "b"}));
    EXPECT_EQ(p.EntryCount(), 3u);  // writing changes nothing held
}

TEST(Post, UnsupportedFormatIsReadAsThree) {
    W w = Header(0x00025000);
    w.u16(1).u8(0);
    std::vector<std::string> warnings;
    TFTpost p = Read(w.bytes(), &warnings);
    ASSERT_EQ(warnings.size(), 1u);
    // The warning text must match exactly.
    EXPECT_EQ(warnings[0], "postscript format not supported (yet), use format 3.0");
    EXPECT_EQ(p.format, TFTpost::kFormat3);
    // The format 3 write is the header alone, without the trailing bytes that were read.
    EXPECT_EQ(p.Write(1), Header(TFTpost::kFormat3).bytes());
}

struct OddPost {
    const char* name;
    Bytes data;
    bool readable;
    const char* warning;
};

class PostMalformed : public testing::TestWithParam<OddPost> {};

TEST_P(PostMalformed, GivesAWarningAndNoCrash) {
    TFTpost p;
    std::vector<std::string> warnings;
    EXPECT_EQ(p.Read(GetParam().data, warnings), GetParam().readable);
    ASSERT_FALSE(warnings.empty());
    // Only the last warning is checked for the expected text.
    EXPECT_NE(warnings.back().find(GetParam().warning), std::string::npos) << warnings.back();
    if (GetParam().readable) {
        TFTpost back;
        // Whatever was salvaged must write back into a table that reads again.
        EXPECT_TRUE(back.Read(p.Write(uint16_t(p.EntryCount())), warnings));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostMalformed,
    testing::Values(OddPost{"Empty", {}, false, "post: table too short"},
                    OddPost{"NumberOfGlyphsBeyond", Header(TFTpost::kFormat2).u16(50).u16(0).bytes(), false,
                            "numberOfGlyphs"},
                    OddPost{"IndexBeyondNames", Format2({0, 258, 260}, {"a", "b"}), true, "read as empty names"},
                    OddPost{"HighIndexBeyondNames", Format2({0, 40000}, {}), true, "read as empty names"},
                    OddPost{"NameCutByTableEnd", Header(TFTpost::kFormat2).u16(1).u16(258).u8(9).raw("abc").bytes(),
                            true, "read as empty names"}),
    [](const testing::TestParamInfo<OddPost>& i) { return i.param.name; });

TEST(Post, RealFontsRoundTripByteForByte) {
    for (const auto& path : test::RoundTripFonts()) {
        Bytes font = test::ReadFile(path);
        auto table = test::TableBytes(font, "post");
        auto maxp = test::TableBytes(font, "maxp");
        if (!table || !maxp)
            continue;
        TFTpost p;
        std::vector<std::string> warnings;
        ASSERT_TRUE(p.Read(*table, warnings)) << path;
        EXPECT_TRUE(warnings.empty()) << path;
        // Byte 4 of maxp holds the glyph count, which a font's post table must match to reproduce
        // it.
        EXPECT_EQ(p.Write(BE16(*maxp, 4)), *table) << path;
    }
}

}  // namespace
}  // namespace ovl
