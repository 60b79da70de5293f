// OS/2: weight and width classes, embedding rights, sub- and superscript
// metrics, PANOSE, Unicode and code page ranges, vendor, style flags and the
// typographic and Windows vertical metrics. Versions 0 to 5 are kept with
// every field of their version.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

class TFTos_2 {
public:
    // Bytes each version needs: version 0 stops at usWinDescent, version 1
    // adds the code page ranges, 2 to 4 add sxHeight to usMaxContext, 5 the
    // optical point sizes.
    static constexpr size_t kSizeV0 = 78;
    static constexpr size_t kSizeV1 = 86;
    static constexpr size_t kSizeV2 = 96;
    static constexpr size_t kSizeV5 = 100;
    static constexpr uint16_t kMaxVersion = 5;
    static size_t SizeForVersion(uint16_t version);

    uint16_t version = 1;
    int16_t xAvgCharWidth = 0;
    uint16_t usWeightClass = 400;
    uint16_t usWidthClass = 5;
    uint16_t fsType = 0;
    int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0;
    int16_t ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0, ySuperscriptYOffset = 0;
    int16_t yStrikeoutSize = 0, yStrikeoutPosition = 0;
    int16_t sFamilyClass = 0;
    std::array<uint8_t, 10> panose{};  // family type first
    uint32_t ulUnicodeRange1 = 0, ulUnicodeRange2 = 0, ulUnicodeRange3 = 0, ulUnicodeRange4 = 0;
    // The four bytes as read; written padded with blanks to four.
    std::string achVendID = "    ";
    uint16_t fsSelection = 0;
    uint16_t usFirstCharIndex = 0, usLastCharIndex = 0;
    // usWinAscent and usWinDescent are unsigned in the file but held signed
    // like the typographic values; the bits are written back unchanged.
    int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
    int16_t usWinAscent = 0, usWinDescent = 0;
    // Version 1 and later.
    uint32_t ulCodePageRange1 = 0, ulCodePageRange2 = 0;
    // Version 2 and later.
    int16_t sxHeight = 0, sCapHeight = 0;
    uint16_t usDefaultChar = 0, usBreakChar = 0, usMaxContext = 0;
    // Version 5.
    uint16_t usLowerOpticalPointSize = 0, usUpperOpticalPointSize = 0;

    // RecalculateMetrics passes the cmap's character index range.
    void SetCharIndexRange(uint16_t first, uint16_t last) {
        usFirstCharIndex = first;
        usLastCharIndex = last;
    }

    // A table shorter than its version needs is read as far as it goes and
    // its version lowered to the one that length holds (with a warning);
    // one shorter than version 0, or of a version above 5, is refused.
    bool Read(ByteSpan data, std::vector<std::string>& warnings);
    // Writes exactly the length of the held version. Raises TFontWriteError
    // for a version above 5 or a vendor ID longer than four characters.
    Bytes Write() const;
};

}  // namespace ovl
