/*
 * Reads and writes the OS/2 table field by field in file order, with SizeForVersion giving the
 * byte length of each version. Read checks the data length against version 0 and then against the
 * stated version, lowering the version when the data is short, and only then fills the members.
 * Write emits the same order, adding each version's trailing fields, so reading and writing mirror
 * each other. A table read at a lowered version is written at that version's length.
 */
#include "font/tables/os_2.h"

namespace ovl {

// Versions 2, 3 and 4 share one length; anything above 4 gets version 5's length, and Read only
// reaches this after refusing versions above kMaxVersion.
size_t TFTos_2::SizeForVersion(uint16_t v) {
    if (v == 0)
        return kSizeV0;
    if (v == 1)
        return kSizeV1;
    if (v <= 4)
        return kSizeV2;
    return kSizeV5;
}

bool TFTos_2::Read(ByteSpan data, std::vector<std::string>& warnings) {
    Reader r(data);
    // Checked before the version is read, so the U16 below and every version 0 field lie within
    // the data.
    if (data.size() < kSizeV0) {
        // Early Apple tables stop at 68 bytes; there is no safe way to fill
        // the typographic metrics, so the table stays as it is.
        warnings.push_back("OS/2: table of " + std::to_string(data.size()) + " bytes too short for version 0 (" +
                           std::to_string(kSizeV0) + " bytes)");
        return false;
    }
    uint16_t ver = r.U16();
    if (ver > kMaxVersion) {
        warnings.push_back("OS/2: version " + std::to_string(ver) + " not supported");
        return false;
    }
    // Example: a version 5 table of 96 bytes is read as version 4; a version 2 table of 90 bytes
    // is read as version 1, since 90 reaches kSizeV1 but not kSizeV2.
    if (data.size() < SizeForVersion(ver)) {
        uint16_t held = data.size() >= kSizeV2 ? 4 : data.size() >= kSizeV1 ? 1 : 0;
        warnings.push_back("OS/2: table of " + std::to_string(data.size()) + " bytes too short for version " +
                           std::to_string(ver) + "; read as version " + std::to_string(held));
        ver = held;
    }
    // Members are assigned from here on; the refusals above return before any of them changes.
    version = ver;
    xAvgCharWidth = r.S16();
    usWeightClass = r.U16();
    usWidthClass = r.U16();
    fsType = r.U16();
    ySubscriptXSize = r.S16();
    ySubscriptYSize = r.S16();
    ySubscriptXOffset = r.S16();
    ySubscriptYOffset = r.S16();
    ySuperscriptXSize = r.S16();
    ySuperscriptYSize = r.S16();
    ySuperscriptXOffset = r.S16();
    ySuperscriptYOffset = r.S16();
    yStrikeoutSize = r.S16();
    yStrikeoutPosition = r.S16();
    sFamilyClass = r.S16();
    for (uint8_t& b : panose)
        b = r.U8();
    ulUnicodeRange1 = r.U32();
    ulUnicodeRange2 = r.U32();
    ulUnicodeRange3 = r.U32();
    ulUnicodeRange4 = r.U32();
    ByteSpan vend = r.Take(4);
    achVendID.assign(vend.begin(), vend.end());
    fsSelection = r.U16();
    usFirstCharIndex = r.U16();
    usLastCharIndex = r.U16();
    sTypoAscender = r.S16();
    sTypoDescender = r.S16();
    sTypoLineGap = r.S16();
    // Read signed, so a Windows ascent above 32767 is held as a negative value with the same bits.
    usWinAscent = r.S16();
    usWinDescent = r.S16();
    // Zeroed first so fields the held version lacks keep no values from a table read before.
    ulCodePageRange1 = ulCodePageRange2 = 0;
    sxHeight = sCapHeight = 0;
    usDefaultChar = usBreakChar = usMaxContext = 0;
    usLowerOpticalPointSize = usUpperOpticalPointSize = 0;
    if (version >= 1) {
        ulCodePageRange1 = r.U32();
        ulCodePageRange2 = r.U32();
    }
    if (version >= 2) {
        sxHeight = r.S16();
        sCapHeight = r.S16();
        usDefaultChar = r.U16();
        usBreakChar = r.U16();
        usMaxContext = r.U16();
    }
    if (version >= 5) {
        usLowerOpticalPointSize = r.U16();
        usUpperOpticalPointSize = r.U16();
    }
    // The length checks above guarantee every read; this guards the invariant.
    return r.Ok();
}

Bytes TFTos_2::Write() const {
    if (version > kMaxVersion)
        throw TFontWriteError("OS/2: version " + std::to_string(version) + " cannot be written");
    // A longer vendor ID would not fit its four-byte slot.
    if (achVendID.size() > 4)
        throw TFontWriteError("OS/2: achVendID \"" + achVendID + "\" longer than 4 characters");
    Writer w;
    w.Reserve(SizeForVersion(version));
    w.U16(version);
    w.S16(xAvgCharWidth);
    w.U16(usWeightClass);
    w.U16(usWidthClass);
    w.U16(fsType);
    w.S16(ySubscriptXSize);
    w.S16(ySubscriptYSize);
    w.S16(ySubscriptXOffset);
    w.S16(ySubscriptYOffset);
    w.S16(ySuperscriptXSize);
    w.S16(ySuperscriptYSize);
    w.S16(ySuperscriptXOffset);
    w.S16(ySuperscriptYOffset);
    w.S16(yStrikeoutSize);
    w.S16(yStrikeoutPosition);
    w.S16(sFamilyClass);
    for (uint8_t b : panose)
        w.U8(b);
    w.U32(ulUnicodeRange1);
    w.U32(ulUnicodeRange2);
    w.U32(ulUnicodeRange3);
    w.U32(ulUnicodeRange4);
    // Example: achVendID "AB" is written as 'A', 'B' and two blanks.
    for (size_t i = 0; i < 4; ++i)
        w.U8(i < achVendID.size() ? uint8_t(achVendID[i]) : uint8_t(' '));
    w.U16(fsSelection);
    w.U16(usFirstCharIndex);
    w.U16(usLastCharIndex);
    w.S16(sTypoAscender);
    w.S16(sTypoDescender);
    w.S16(sTypoLineGap);
    w.S16(usWinAscent);
    w.S16(usWinDescent);
    // Each later version appends after the previous one's fields, matching SizeForVersion: 78
    // bytes, plus 8 for version 1, plus 10 for 2 to 4, plus 4 for 5.
    if (version >= 1) {
        w.U32(ulCodePageRange1);
        w.U32(ulCodePageRange2);
    }
    if (version >= 2) {
        w.S16(sxHeight);
        w.S16(sCapHeight);
        w.U16(usDefaultChar);
        w.U16(usBreakChar);
        w.U16(usMaxContext);
    }
    if (version >= 5) {
        w.U16(usLowerOpticalPointSize);
        w.U16(usUpperOpticalPointSize);
    }
    return w.Take();
}

}  // namespace ovl
