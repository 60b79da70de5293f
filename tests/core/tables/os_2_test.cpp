/*
 * Checks that TFTos_2 reads each table version from 0 to 5 and writes it back at that version's
 * own length. It also checks that fields a version lacks are dropped and that the vendor ID is
 * padded or refused. A short table is lowered to the highest version its length holds, or refused,
 * with a single "OS/2: " warning. Real fonts must survive a read and write byte for byte, and the
 * fixtures come from Os2Bytes.
 */
#include "font/tables/os_2.h"

#include <gtest/gtest.h>

#include "sfnt_fixture.h"

namespace ovl {
namespace {

using test::W;

// A table of the given version and length, each byte after the version
// numbered so misplaced fields show.
Bytes Os2Bytes(uint16_t version, size_t length) {
    // The version always takes the first two bytes, even when length is below 2, so the
    // zero-length case is really a two-byte table.
    W w;
    w.u16(version);
    // Byte i holds i cut to 8 bits; every table built here stays under 256 bytes, so each offset
    // holds a distinct value.
    for (size_t i = 2; i < length; ++i)
        w.u8(uint8_t(i));
    return w.bytes();
}

TEST(Os2, EachVersionIsWrittenWithItsOwnLength) {
    for (uint16_t v = 0; v <= 5; ++v) {
        // SizeForVersion gives the exact length, so a read must raise no warning and the write
        // must match every input byte.
        Bytes in = Os2Bytes(v, TFTos_2::SizeForVersion(v));
        TFTos_2 t;
        std::vector<std::string> warnings;
        ASSERT_TRUE(t.Read(in, warnings)) << v;
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(t.Write(), in) << "version " << v;
    }
}

TEST(Os2, VersionZeroHasNoCodePageRanges) {
    TFTos_2 t;
    std::vector<std::string> warnings;
    // The 86 bytes are read as version 0, so the bytes past version 0's fields are not kept: the
    // code page range stays 0 and the write shrinks to 78 bytes.
    ASSERT_TRUE(t.Read(Os2Bytes(0, 86), warnings));
    EXPECT_EQ(t.ulCodePageRange1, 0u);
    EXPECT_EQ(t.Write().size(), 78u);
}

TEST(Os2, ShortVendorIdIsPaddedWithBlanks) {
    TFTos_2 t;
    t.version = 0;
    t.achVendID = "VL";
    Bytes out = t.Write();
    // Bytes 58 to 61 hold the four-character vendor ID.
    EXPECT_EQ(std::string(out.begin() + 58, out.begin() + 62), "VL  ");
    t.achVendID = "TOOLONG";
    EXPECT_THROW(t.Write(), TFontWriteError);
}

struct ShortOs2 {
    uint16_t version;
    size_t length;
    bool readable;
    uint16_t heldVersion;
};

class Os2Short : public testing::TestWithParam<ShortOs2> {};

TEST_P(Os2Short, IsLoweredToTheVersionItsLengthHoldsOrRefused) {
    const ShortOs2& c = GetParam();
    TFTos_2 t;
    std::vector<std::string> warnings;
    // Whether the read succeeds or is refused, each case must give exactly one warning, and rfind
    // at position 0 checks its prefix.
    EXPECT_EQ(t.Read(Os2Bytes(c.version, c.length), warnings), c.readable);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("OS/2: ", 0), 0u);
    if (c.readable) {
        EXPECT_EQ(t.version, c.heldVersion);
        EXPECT_EQ(t.Write().size(), TFTos_2::SizeForVersion(c.heldVersion));
    }
}

// For example, version 5 at 96 bytes is held as version 4 and written at version 4's length, while
// version 6 is refused even at 100 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, Os2Short,
                         testing::Values(ShortOs2{0, 0, false, 0}, ShortOs2{0, 68, false, 0}, ShortOs2{1, 78, true, 0},
                                         ShortOs2{3, 86, true, 1}, ShortOs2{4, 90, true, 1}, ShortOs2{5, 96, true, 4},
                                         ShortOs2{6, 100, false, 0}));

TEST(Os2, RealFontsRoundTripByteForByte) {
    for (const auto& path : test::RoundTripFonts()) {
        auto table = test::TableBytes(test::ReadFile(path), "OS/2");
        // Fonts without an OS/2 table are skipped.
        if (!table)
            continue;
        TFTos_2 t;
        std::vector<std::string> warnings;
        ASSERT_TRUE(t.Read(*table, warnings)) << path;
        EXPECT_EQ(t.Write(), *table) << path;
    }
}

}  // namespace
}  // namespace ovl
