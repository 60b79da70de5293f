/*
 * Checks the font data helpers against fixed tables of inputs and expected outputs: binary search
 * header fields, F2Dot14 conversion and rounding, conversion between font seconds and day counts,
 * and the names of platforms, encodings and tables.
 */
#include <gtest/gtest.h>

#include "font/datatypes.h"

using namespace ovl;

TEST(DataTypes, BinarySearchHeader) {
    struct Case {
        uint32_t n, size;
        uint16_t range, selector, shift;
    };
    // Worked case n=15, size 16: the largest power of two not above 15 is 8, so searchRange is
    // 8*16=128, entrySelector is 3 and rangeShift is 15*16-128=112. For n=20, size 6 the values
    // are 16*6=96, 4 and 120-96=24. n=0 gives all zeros.
    for (auto c : {Case{15, 16, 128, 3, 112}, Case{1, 16, 16, 0, 0}, Case{16, 16, 256, 4, 0}, Case{20, 6, 96, 4, 24},
                   Case{0, 16, 0, 0, 0}}) {
        SearchHeader h = BinarySearchHeader(c.n, c.size);
        EXPECT_EQ(h.searchRange, c.range) << c.n;
        EXPECT_EQ(h.entrySelector, c.selector) << c.n;
        EXPECT_EQ(h.rangeShift, c.shift) << c.n;
    }
}

TEST(DataTypes, F2Dot14AndRounding) {
    // 0.5 times 16384 is 8192, which is 0x2000; -2.0 is the lowest value and fits exactly, while
    // 5.0 is above the range.
    EXPECT_EQ(DoubleToF2Dot14(0.5), 0x2000);
    EXPECT_EQ(DoubleToF2Dot14(-2.0), -32768);
    EXPECT_EQ(DoubleToF2Dot14(5.0), 32767);  // clamped
    EXPECT_DOUBLE_EQ(F2Dot14ToDouble(-16384), -1.0);
    EXPECT_EQ(RoundHalfEven(100.5), 100);
    EXPECT_EQ(RoundHalfEven(101.5), 102);
    EXPECT_EQ(RoundHalfEven(-0.5), 0);
    // Values that do not fit an int64, and NaN, give an empty optional instead of a number.
    EXPECT_FALSE(RoundToInt64(1e300).has_value());
    EXPECT_FALSE(RoundToInt64(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(DataTypes, Dates) {
    // 1904-01-01 00:00 is day 1462 after 1899-12-30.
    EXPECT_DOUBLE_EQ(LongDateTimeToDateTime(0), 1462.0);
    EXPECT_EQ(DateTimeToLongDateTime(1462.0), 0u);
    EXPECT_EQ(DateTimeToLongDateTime(1000.0), 0u);  // before 1904: 0
    uint64_t t = 3600u * 24u * 365u * 100u + 3600u;
    EXPECT_EQ(DateTimeToLongDateTime(LongDateTimeToDateTime(t)), t);
    // With only bit 34 set, the test expects day 0.0, not the 1462 of second zero.
    EXPECT_DOUBLE_EQ(LongDateTimeToDateTime(0x0000000400000000ull), 0.0);
    // Past 2040 the seconds need bits 32 and 33: 2041-01-01 00:00 is
    // 4323456000 s after 1904, day 51502 after 1899-12-30.
    EXPECT_DOUBLE_EQ(LongDateTimeToDateTime(4323456000ull), 51502.0);
    EXPECT_EQ(DateTimeToLongDateTime(LongDateTimeToDateTime(4323456000ull)), 4323456000ull);
    // Only the low 34 bits count below the guard.
    EXPECT_DOUBLE_EQ(LongDateTimeToDateTime(0xFF00000000000000ull | 4323456000ull), 51502.0);
}

TEST(DataTypes, PlatformEncodingNames) {
    struct Case {
        uint16_t p, e;
        const char* name;
    };
    // Platform 7 has no name of its own, so the text falls back to the two numbers.
    for (auto c :
         {Case{0, 0, "Apple Default"}, Case{0, 3, "Apple Unicode 2.0"}, Case{0, 9, "Apple Unicode 9"},
          Case{1, 0, "Macintosh"}, Case{1, 2, "Macintosh 2"}, Case{2, 1, "ISO 1"}, Case{3, 1, "Microsoft Unicode"},
          Case{3, 6, "Microsoft Johab"}, Case{3, 10, "Microsoft 10"}, Case{7, 2, "Platform: 7,2"}})
        EXPECT_EQ(PlatformEncodingName(c.p, c.e), c.name);
    // Tags match only as exact four-character strings: "cvt" without its trailing space has no
    // description, and IsParsedTable is case-sensitive.
    EXPECT_EQ(TableDescription("cvt "), "Control Value Table");
    EXPECT_EQ(TableDescription("cvt"), "");
    EXPECT_EQ(TableDescription("GSUB"), "");
    EXPECT_TRUE(IsParsedTable("OS/2"));
    EXPECT_FALSE(IsParsedTable("os/2"));
    // StringToTag pads a short tag with spaces, so "cvt" comes back as four characters.
    EXPECT_EQ(TagToString(StringToTag("cvt")), "cvt ");
}
