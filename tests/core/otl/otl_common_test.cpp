/*
 * Tests the coverage and class-definition tables: reading both formats from big-endian words built
 * by Be, writing them back, and renumbering them through an id map built by Map. Each good case is
 * read and compared, then written, and the written format word is checked. The written bytes are
 * then read again, so the reader and the writer must agree on every case. Damaged cases need only
 * a false return with a non-empty reason. Renumbering cases trace each old glyph through the
 * deletion and the insertion that Map builds.
 */
#include <gtest/gtest.h>

#include "font/otl/otl_common.h"
#include "font/renumber/renumber.h"
#include "otl_fixture.h"

namespace ovl::otl {
namespace {

using test::Be;
using test::Map;

TEST(OtlCoverage, ReadsBothFormatsAndWritesTheSmaller) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<uint16_t> glyphs;
        // Expected format of the written table. In "one range", six consecutive glyphs cost 4 + 6
        // bytes as one range against 4 + 12 as a list, so format 2 wins. In "two ranges", the
        // glyphs {1, 2, 7} cost 10 bytes as a list against 16 as two ranges, so format 1 wins.
        uint16_t writtenFormat;
    } cases[] = {
        {"list", Be({1, 3, 4, 9, 30}), {4, 9, 30}, 1},
        {"one range", Be({2, 1, 10, 15, 0}), {10, 11, 12, 13, 14, 15}, 2},
        {"two ranges", Be({2, 2, 1, 2, 0, 7, 7, 2}), {1, 2, 7}, 1},
        {"empty", Be({1, 0}), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCoverage cov;
        std::string why;
        // ASSERT returns from the whole test, so a read failure ends all the remaining cases as
        // well.
        ASSERT_TRUE(ReadCoverage(c.bytes, 0, cov, why)) << why;
        EXPECT_EQ(cov.glyphs, c.glyphs);
        Bytes written = WriteCoverage(cov);
        // Byte 1 is the low byte of the first big-endian word, which is the format.
        EXPECT_EQ(written[1], c.writtenFormat);
        TCoverage back;
        ASSERT_TRUE(ReadCoverage(written, 0, back, why)) << why;
        EXPECT_EQ(back.glyphs, c.glyphs);
    }
}

// Each case breaks one rule. In "wrong start index", the first range 1-2 covers two glyphs, so the
// second range must start at index 2, not 5. In "truncated header", three bytes leave the count
// word incomplete.
TEST(OtlCoverage, DamagedTablesAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
        // Where the table starts inside bytes; 4 is exactly the buffer's length.
        size_t offset;
    } cases[] = {
        {"offset past the end", Be({1, 0}), 4},
        {"count past the end", Be({1, 5, 1, 2}), 0},
        {"ranges past the end", Be({2, 2, 1, 2, 0}), 0},
        {"ranges out of order", Be({2, 2, 5, 9, 0, 3, 4, 5}), 0},
        {"wrong start index", Be({2, 2, 1, 2, 0, 5, 6, 7}), 0},
        {"range backwards", Be({2, 1, 9, 5, 0}), 0},
        {"unknown format", Be({3, 0}), 0},
        {"truncated header", Bytes{0, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCoverage cov;
        std::string why;
        EXPECT_FALSE(ReadCoverage(c.bytes, c.offset, cov, why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(OtlCoverage, RenumberingKeepsOrderAndSplitsRanges) {
    TCoverage cov{{10, 11, 12, 13, 14, 15}};
    std::vector<uint32_t> kept;
    // Delete 12 and insert two glyphs before 14: the run 10-15 becomes
    // 10-12 and 15-16, with the inserted glyphs 13 and 14 left out.
    TCoverage out = RenumberCoverage(cov, Map(20, {12}, 14, 2), kept);
    EXPECT_EQ(out.glyphs, (std::vector<uint16_t>{10, 11, 12, 15, 16}));
    // Indices into the input coverage of the glyphs that survive; index 2, which held the deleted
    // glyph 12, is missing.
    EXPECT_EQ(kept, (std::vector<uint32_t>{0, 1, 3, 4, 5}));
    // Five scattered glyphs take 4 + 10 bytes as a list and 4 + 12 as two ranges, so format 1 is
    // written.
    EXPECT_EQ(WriteCoverage(out), Be({1, 5, 10, 11, 12, 15, 16}));
    // A long run split by an insertion stays in ranges.
    TCoverage run;
    for (uint16_t g = 100; g < 200; ++g)
        run.glyphs.push_back(g);
    // Glyphs 150-199 move up to 151-200. The second range's start index is 50, the number of
    // glyphs in 100-149.
    EXPECT_EQ(WriteCoverage(RenumberCoverage(run, Map(300, {}, 150, 1), kept)), Be({2, 2, 100, 149, 0, 151, 200, 50}));
}

TEST(OtlClassDef, ReadsBothFormatsAndWritesTheSmaller) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::pair<uint16_t, uint16_t>> entries;
        uint16_t writtenFormat;
    } cases[] = {
        {"format 1 with zeros", Be({1, 5, 4, 1, 0, 2, 2}), {{5, 1}, {7, 2}, {8, 2}}, 1},
        {"format 2 long range", Be({2, 1, 100, 199, 3}), {}, 2},
        {"format 2 class 0 range", Be({2, 2, 1, 3, 0, 4, 4, 1}), {{4, 1}}, 1},
        {"empty", Be({2, 0}), {}, 1},
    };
    // The 100 entries for glyphs 100-199, all of class 3, are filled in here rather than in the
    // initialiser.
    cases[1].entries.clear();
    for (uint16_t g = 100; g <= 199; ++g)
        cases[1].entries.emplace_back(g, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClassDef cd;
        std::string why;
        ASSERT_TRUE(ReadClassDef(c.bytes, 0, cd, why)) << why;
        EXPECT_EQ(cd.entries, c.entries);
        Bytes written = WriteClassDef(cd);
        EXPECT_EQ(written[1], c.writtenFormat);
        TClassDef back;
        ASSERT_TRUE(ReadClassDef(written, 0, back, why)) << why;
        EXPECT_EQ(back.entries, c.entries);
    }
    TClassDef cd;
    std::string why;
    ASSERT_TRUE(ReadClassDef(Be({1, 5, 4, 1, 0, 2, 2}), 0, cd, why));
    EXPECT_EQ(cd.ClassOf(5), 1);
    // Glyph 6 has class 0 in the table and so gets no entry, and glyph 9 lies past the table; both
    // read back as 0.
    EXPECT_EQ(cd.ClassOf(6), 0);
    EXPECT_EQ(cd.ClassOf(8), 2);
    EXPECT_EQ(cd.ClassOf(9), 0);
}

TEST(OtlClassDef, DamagedTablesAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"format 1 past the end", Be({1, 5, 4, 1})},
        {"format 1 beyond glyph 65535", Be({1, 65535, 2, 1, 1})},
        {"overlapping ranges", Be({2, 2, 1, 5, 1, 5, 9, 2})},
        {"ranges past the end", Be({2, 3, 1, 5, 1})},
        {"unknown format", Be({0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClassDef cd;
        std::string why;
        EXPECT_FALSE(ReadClassDef(c.bytes, 0, cd, why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(OtlClassDef, RenumberingDropsDeletedAndShiftsTheRest) {
    TClassDef cd{{{5, 1}, {6, 1}, {7, 2}, {9, 3}}};
    // Deleting 6 gives old 7 the new id 6. Old 9 stays 9 because the one glyph inserted before it
    // makes up for the deletion.
    TClassDef out = RenumberClassDef(cd, Map(12, {6}, 9, 1));
    EXPECT_EQ(out.entries, (std::vector<std::pair<uint16_t, uint16_t>>{{5, 1}, {6, 2}, {9, 3}}));
}

}  // namespace
}  // namespace ovl::otl
