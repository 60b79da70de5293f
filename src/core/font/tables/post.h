// post: italic angle, underline, fixed pitch, the PostScript memory hints
// and, in format 2.0, one PostScript glyph name per glyph.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

// One glyph's name entry: an index below 258 refers to the standard
// Macintosh glyph order, 258 and above carries its own name.
struct TNameFormat2 {
    uint16_t index = 0;
    std::string name;
    bool operator==(const TNameFormat2&) const = default;
};

// The 258 standard Macintosh glyph names as this program shows them (a few
// read differently from the published list). Only shown: files hold indices.
extern const std::array<const char*, 258> StandardMacGlyphNames;

class TFTpost {
public:
    static constexpr uint32_t kFormat1 = 0x00010000;
    static constexpr uint32_t kFormat2 = 0x00020000;
    static constexpr uint32_t kFormat3 = 0x00030000;
    static constexpr uint16_t kFirstOwnIndex = 258;
    // Every index from 258 up names an own string, as FreeType and fontTools
    // read it: fonts of more than 32,510 named glyphs need indices above 32767.
    static constexpr uint16_t kLastOwnIndex = 65535;
    static constexpr size_t kMaxNameLength = 255;  // one length byte in the file

    uint32_t format = kFormat3;  // 16.16 fixed: 1.0, 2.0 or 3.0 after reading
    int32_t italicAngle = 0;     // 16.16 fixed, kept as read
    int16_t underlinePosition = 0;
    int16_t underlineThickness = 0;
    uint32_t isFixedPitch = 0;
    uint32_t minMemType42 = 0, maxMemType42 = 0, minMemType1 = 0, maxMemType1 = 0;

    // Format 2.0 entries, one per glyph.
    size_t EntryCount() const { return entries_.size(); }
    const std::vector<TNameFormat2>& Entries() const { return entries_; }
    // Replaces every entry at once (glyph-set commands renumber in one pass).
    void SetEntries(std::vector<TNameFormat2> entries) { entries_ = std::move(entries); }

    // All operations below take glyph numbers (glyph id + 1) and work only
    // in format 2.0.
    // The entry's index and its name: the standard name below 258, its own
    // otherwise. Failure gives index 0 and an empty name.
    bool GetName(uint16_t glyphNumber, TNameFormat2& entry) const;
    // Sets the index; the own name is kept only for an index from 258 to
    // 65535. False for a name longer than 255 bytes, which the file cannot
    // hold, and for a glyph without entry.
    bool SetName(uint16_t glyphNumber, const TNameFormat2& entry);
    // Inserts before the entry of that number (at the end for count + 1);
    // fails when the list is empty or the number is above count + 1.
    bool InsertEntry(uint16_t glyphNumber, const TNameFormat2& entry);
    bool DeleteEntry(uint16_t glyphNumber);
    // The largest stored index + 1, at least 258.
    uint16_t NextFreeIndex() const;

    // A format other than 1.0, 2.0 and 3.0 is read as 3.0 with the warning
    // "postscript format not supported (yet), use format 3.0".
    bool Read(ByteSpan data, std::vector<std::string>& warnings);
    // numGlyphs is maxp's glyph count: format 2.0 entries are cut to it or
    // padded with index 0. Own names get indices 258, 259, ... in glyph
    // order. Raises TFontWriteError for a name longer than 255 bytes or more
    // own names than indices up to 65535 allow (65,278).
    Bytes Write(uint16_t numGlyphs) const;

private:
    std::vector<TNameFormat2> entries_;
};

}  // namespace ovl
