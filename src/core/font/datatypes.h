// Helpers shared by every table: fixed-point and date conversions, tags,
// binary-search header values, platform names and table descriptions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ovl {

// A real becomes an integer by rounding to nearest, halves to even.
double RoundHalfEvenSlow(double v);
inline double RoundHalfEven(double v) {
    // Outline coordinates are nearly always whole already: skip the library call.
    if (v > -1e9 && v < 1e9) {
        const double t = double(int64_t(v));
        if (t == v)
            return v;
    }
    return RoundHalfEvenSlow(v);
}
// RoundHalfEven into an int64; nullopt when v is not finite or outside
// +-2^62 (converting such a double to an integer is undefined).
std::optional<int64_t> RoundToInt64Slow(double v);
inline std::optional<int64_t> RoundToInt64(double v) {
    if (v > -1e9 && v < 1e9) {
        const int64_t i = int64_t(v);
        if (double(i) == v)
            return i;
    }
    return RoundToInt64Slow(v);
}

double F2Dot14ToDouble(int16_t v);
// round(x * 16384) clamped to the 16-bit signed range.
int16_t DoubleToF2Dot14(double x);

// Date-times count days since 1899-12-30 00:00, the time of day as fraction.
// Fields hold seconds since 1904-01-01 00:00 in 64 bits.
double LongDateTimeToDateTime(uint64_t field);
uint64_t DateTimeToLongDateTime(double dateTime);

using Tag = uint32_t;
constexpr Tag MakeTag(const char (&s)[5]) {
    return (Tag(uint8_t(s[0])) << 24) | (Tag(uint8_t(s[1])) << 16) | (Tag(uint8_t(s[2])) << 8) | Tag(uint8_t(s[3]));
}
std::string TagToString(Tag tag);
// The first four characters, padded with blanks.
Tag StringToTag(const std::string& s);

struct SearchHeader {
    uint16_t searchRange = 0;
    uint16_t entrySelector = 0;
    uint16_t rangeShift = 0;
};
// For n entries of entrySize bytes: searchRange = size * (largest power of
// two <= n), entrySelector = log2 of that power, rangeShift = size*n - range.
// All 0 for n = 0. Inline so that the table library, which links only the
// standard library, shares the one rule.
inline SearchHeader BinarySearchHeader(uint32_t n, uint32_t entrySize) {
    SearchHeader h;
    if (n == 0)
        return h;
    uint32_t power = 1, log = 0;
    while (power <= n / 2) {
        power *= 2;
        ++log;
    }
    h.searchRange = uint16_t(entrySize * power);
    h.entrySelector = uint16_t(log);
    h.rangeShift = uint16_t(entrySize * n - entrySize * power);
    return h;
}

inline bool BitTest(uint32_t value, unsigned bit) { return bit < 32 && ((value >> bit) & 1u) != 0; }

std::string PlatformEncodingName(uint16_t platformID, uint16_t encodingID);

struct ThePlatformRecord {
    uint16_t platformID;
    uint16_t encodingID;
    const char* name;
};
extern const std::array<ThePlatformRecord, 10> KnownPlatforms;

// Description of a table tag for the font properties dialog; empty when unknown.
std::string TableDescription(const std::string& tag);
// The twelve tags the document parses.
bool IsParsedTable(const std::string& tag);

}  // namespace ovl
