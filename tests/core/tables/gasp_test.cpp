/*
 * Exercises the gasp table model: ranges read from bytes or added by hand are kept in ascending
 * rangeMaxPPEM order, and Write emits them in that order. Deleting is checked against the range
 * count. A numRanges larger than the data is refused with a warning. Every real font's gasp table
 * must write back to exactly the bytes it was read from.
 */
#include "font/tables/gasp.h"

#include <gtest/gtest.h>

#include "sfnt_fixture.h"

namespace ovl {
namespace {

using test::W;

// Collects rangeMaxPPEM by index, so a comparison with a vector checks both the count and the
// stored order.
std::vector<uint16_t> MaxPPEMs(const TFTGasp& g) {
    std::vector<uint16_t> v;
    for (size_t i = 0; i < g.RangeCount(); ++i)
        v.push_back(g.GetRange(i)->rangeMaxPPEM);
    return v;
}

TEST(Gasp, RangesReadOutOfOrderAreHeldAndWrittenSorted) {
    // Version 0, numRanges 2, then the range for 65535 ahead of the range for 8; reading sorts
    // them, so Write puts the 8 range first.
    Bytes in = W{}.u16s({0, 2, 65535, 3, 8, 2}).bytes();
    TFTGasp g;
    std::vector<std::string> warnings;
    ASSERT_TRUE(g.Read(in, warnings));
    EXPECT_EQ(MaxPPEMs(g), (std::vector<uint16_t>{8, 65535}));
    EXPECT_EQ(g.Write(), W{}.u16s({0, 2, 8, 2, 65535, 3}).bytes());
}

TEST(Gasp, AddedRangeGoesAfterRangesOfEqualSize) {
    TFTGasp g;
    g.AddRange({8, 1});
    g.AddRange({65535, 3});
    // This range has the same size as the first one and goes after it, giving behaviours 1, 2, 3
    // by index; index 1 therefore holds 2.
    g.AddRange({8, 2});
    EXPECT_EQ(MaxPPEMs(g), (std::vector<uint16_t>{8, 8, 65535}));
    EXPECT_EQ(g.GetRange(1)->rangeGaspBehavior, 2);
}

TEST(Gasp, EmptiedTableIsEmptyAndDeleteChecksPosition) {
    TFTGasp g;
    g.AddRange({8, 1});
    EXPECT_FALSE(g.IsEmpty());
    // Index 1 is past the single range, so nothing is removed and the call fails.
    EXPECT_FALSE(g.DeleteRange(1));
    EXPECT_TRUE(g.DeleteRange(0));
    EXPECT_TRUE(g.IsEmpty());
    EXPECT_EQ(g.GetRange(0), nullptr);
}

TEST(Gasp, NumRangesBeyondTheTableIsRefused) {
    TFTGasp g;
    std::vector<std::string> warnings;
    // numRanges says 3 but only one four-byte range follows the header.
    EXPECT_FALSE(g.Read(W{}.u16s({1, 3, 8, 2}).bytes(), warnings));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("gasp: numRanges"), std::string::npos);
}

TEST(Gasp, RealFontsRoundTripByteForByte) {
    for (const auto& path : test::RoundTripFonts()) {
        auto table = test::TableBytes(test::ReadFile(path), "gasp");
        if (!table)
            continue;
        TFTGasp g;
        std::vector<std::string> warnings;
        ASSERT_TRUE(g.Read(*table, warnings)) << path;
        EXPECT_EQ(g.Write(), *table) << path;
    }
}

}  // namespace
}  // namespace ovl
