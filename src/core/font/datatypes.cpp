/*
 * Holds the conversions shared by the font tables: rounding with halves to even, F2Dot14 fixed
 * point, long date-times against day-count date-times, and four-byte tags against strings. It also
 * supplies display names for platform and encoding pairs and for table tags, and tells which tags
 * are parsed. The functions are independent and keep no state apart from constant lookup arrays.
 */
#include "font/datatypes.h"

#include <cmath>
#include <cstring>

#include "font/binary.h"

namespace ovl {

double RoundHalfEvenSlow(double v) { return std::nearbyint(v); }  // default mode rounds to even

// The range check runs on the rounded value, so a value just inside the bound cannot round past
// it.
std::optional<int64_t> RoundToInt64Slow(double v) {
    if (!std::isfinite(v))
        return std::nullopt;
    double r = std::nearbyint(v);
    if (r < -4.611686018427388e18 || r > 4.611686018427388e18)
        return std::nullopt;
    return static_cast<int64_t>(r);
}

double F2Dot14ToDouble(int16_t v) { return v / 16384.0; }

// Example: 1.5 gives 24576, while 2.0 gives 32768, which is held at 32767. NaN maps to 0.
int16_t DoubleToF2Dot14(double x) {
    if (std::isnan(x))
        return 0;
    double r = std::nearbyint(x * 16384.0);
    if (r < -32768.0)
        return -32768;
    if (r > 32767.0)
        return 32767;
    return static_cast<int16_t>(r);
}

// 1899-12-30 to 1904-01-01 is 1462 days = 126316800 seconds.
static constexpr double kEpochShift = 126316800.0;

double LongDateTimeToDateTime(uint64_t field) {
    // A fourth byte of 4 or more reads as date-time 0. Below that the low 34
    // bits count: dates after 2040-02-06 need more than 32 bits of seconds,
    // and 34 bits reach beyond 2400.
    if (((field >> 32) & 0xFF) >= 4)
        return 0.0;
    const uint64_t seconds = field & 0x3FFFFFFFFull;
    // Example: seconds 0 gives 126316800 / 86400 = 1462.0, the day count of 1904-01-01.
    return (double(seconds) + kEpochShift) / 86400.0;
}

uint64_t DateTimeToLongDateTime(double dateTime) {
    if (!std::isfinite(dateTime))
        return 0;
    // Rounds to whole seconds. Date-times before 1904-01-01 give a negative count and fall back to
    // 0.
    double s = std::nearbyint(dateTime * 86400.0) - kEpochShift;
    if (s < 0)
        return 0;
    if (s > 1.8e19)
        return 0;
    return static_cast<uint64_t>(s);
}

std::string TagToString(Tag tag) {
    // The most significant byte becomes the first character, matching MakeTag's big-endian
    // packing.
    std::string s(4, ' ');
    s[0] = char(tag >> 24);
    s[1] = char(tag >> 16);
    s[2] = char(tag >> 8);
    s[3] = char(tag);
    return s;
}

Tag StringToTag(const std::string& s) {
    Tag t = 0;
    for (size_t i = 0; i < 4; ++i)
        t = (t << 8) | uint8_t(i < s.size() ? s[i] : ' ');
    return t;
}

std::string PlatformEncodingName(uint16_t p, uint16_t e) {
    const std::string es = std::to_string(e);
    switch (p) {
    case 0:
        switch (e) {
        case 0: return "Apple Default";
        case 1: return "Apple Version 1.1";
        case 2: return "Apple ISO 10646 1993";
        case 3: return "Apple Unicode 2.0";
        default: return "Apple Unicode " + es;
        }
    case 1: return e == 0 ? "Macintosh" : "Macintosh " + es;
    case 2: return "ISO " + es;
    case 3: {
        static const char* names[] = {"Microsoft Symbol", "Microsoft Unicode", "Microsoft ShiftJIS", "Microsoft Big5",
                                      "Microsoft PRC",    "Microsoft Wansung", "Microsoft Johab"};
        // For platform 3, encodings 0 to 6 are listed by name; any higher encoding shows its
        // number.
        if (e < 7)
            return names[e];
        return "Microsoft " + es;
    }
    // Any other platform falls through to both numbers, for example "Platform: 4,2".
    default: return "Platform: " + std::to_string(p) + "," + es;
    }
}

const std::array<ThePlatformRecord, 10> KnownPlatforms = {{
    {0, 0, "Apple Unicode"},
    {1, 0, "Macintosh"},
    {2, 0, "ISO"},
    {3, 0, "Microsoft Symbol"},
    {3, 1, "Microsoft Unicode"},
    {3, 2, "Microsoft ShiftJIS"},
    {3, 3, "Microsoft Big5"},
    {3, 4, "Microsoft PRC"},
    {3, 5, "Microsoft Wansung"},
    {3, 6, "Microsoft Johab"},
}};

std::string TableDescription(const std::string& tag) {
    static const struct {
        const char* tag;
        const char* desc;
    } table[] = {
        {"cmap", "character to glyph mapping"},
        {"glyf", "glyph data"},
        {"head", "font header"},
        {"hhea", "horizontal header"},
        {"hmtx", "horizontal metrics"},
        {"loca", "index to location"},
        {"maxp", "maximum profile"},
        {"name", "naming table"},
        {"post", "PostScript information"},
        {"OS/2", "OS/2 and Windows specific metrics"},
        {"cvt ", "Control Value Table"},
        {"EBDT", "Embedded bitmap data"},
        {"EBLC", "Embedded bitmap location data"},
        {"EBSC", "Embedded bitmap scaling data"},
        {"fpgm", "font program"},
        {"gasp", "grid-fitting and scan conversion procedure (grayscale)"},
        {"hdmx", "horizontal device metrics"},
        {"kern", "kerning"},
        {"LTSH", "Linear threshold table"},
        {"prep", "CVT Program"},
        {"PCLT", "PCL5"},
        {"VDMX", "Vertical Device Metrics Table"},
        {"vhea", "Vertical Metrics header"},
        {"vmtx", "Vertical Metrics"},
    };
    // A linear search with case-sensitive comparison, so "os/2" finds nothing.
    for (const auto& e : table)
        if (tag == e.tag)
            return e.desc;
    return {};
}

bool IsParsedTable(const std::string& tag) {
    static const char* parsed[] = {"cmap", "gasp", "glyf", "head", "hhea", "hmtx",
                                   "kern", "loca", "maxp", "name", "post", "OS/2"};
    for (const char* t : parsed)
        if (tag == t)
            return true;
    return false;
}

}  // namespace ovl
