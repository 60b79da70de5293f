// cmap: character codes to glyph ids, one subtable per platform and
// encoding. Formats 0 and 4 are held as mapping lists and can be edited; every
// other known format (2, 6, 8, 10, 12, 13, 14) is held as the bytes read and
// written back as they are, with its glyph ids renumbered when glyphs are
// inserted or deleted (format 2 excepted, see RemapRawSubtable).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "font/binary.h"

namespace ovl {

struct TCmapMapping {
    uint16_t code = 0;
    uint16_t glyphId = 0;
    bool operator==(const TCmapMapping&) const = default;
};

// One group of a format 12 subtable: codes start..end map to consecutive
// glyph ids from glyph.
struct TCmapGroup {
    uint32_t start = 0, end = 0, glyph = 0;
    bool operator==(const TCmapGroup&) const = default;
};

struct TCmapSubtableHeader {
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t format = 0;
    uint32_t language = 0;  // 32-bit in formats 8 to 13, 0 for format 14
};

struct TCmapSubtable {
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t format = 4;
    uint16_t language = 0;  // formats 0 and 4; other formats keep theirs in raw
    // Formats 0 and 4: sorted by code, no code twice. A mapping to glyph 0
    // is an ordinary entry.
    std::vector<TCmapMapping> mappings;
    // Other formats: the subtable as read (glyph ids renumbered in place).
    Bytes raw;

    bool IsEditable() const { return format == 0 || format == 4; }
};

class TFTcmap {
public:
    // Set mapping refuses to grow a subtable beyond this many entries.
    static constexpr size_t kMaxMappings = 65530;

    uint16_t version = 0;

    // Subtables are addressed by position from 1, mappings likewise.
    size_t SubtableCount() const { return subtables_.size(); }
    bool SubtableHeader(size_t position, TCmapSubtableHeader& header) const;
    const TCmapSubtable* Subtable(size_t position) const;
    // Position of the subtable of this pair, 0 when there is none.
    size_t FindSubtable(uint16_t platformID, uint16_t encodingID) const;

    // 0 when there is no such subtable; a subtable of another format than
    // 0 or 4 shows no mappings.
    size_t MappingCount(uint16_t platformID, uint16_t encodingID) const;
    bool Mapping(size_t subtablePosition, size_t mappingPosition, TCmapMapping& mapping) const;
    // Position of the code's mapping, -1 when absent or without subtable.
    long FindCode(uint16_t platformID, uint16_t encodingID, uint16_t code) const;

    // Replaces the glyph of an existing code or inserts the code at its
    // sorted place. False, with no change, without such a subtable, for a
    // subtable of a format other than 0 and 4, for code 0xFFFF (it closes
    // every format 4 subtable) and when the subtable would grow beyond
    // kMaxMappings. After an insertion the format becomes 4 unless the
    // subtable now holds exactly 256 entries.
    bool SetMapping(uint16_t platformID, uint16_t encodingID, uint16_t code, uint16_t glyphId);
    bool RemoveCode(uint16_t platformID, uint16_t encodingID, uint16_t code);

    // Format 12 subtables stay bytes; these read and edit their groups.
    static constexpr uint32_t kMaxLongCode = 0x10FFFF;
    // The groups of a format 12 subtable's bytes; false when they are not
    // format 12 or are cut short.
    static bool Format12Groups(ByteSpan raw, std::vector<TCmapGroup>& groups);
    // The glyph a format 12 subtable maps `code` to, -1 when unmapped.
    long LongCodeGlyph(size_t position, uint32_t code) const;
    // Maps `code` (0 to 0x10FFFF) to `glyphId` in the format 12 subtable at
    // `position`, replacing its glyph when it is mapped. False, with no
    // change, for another format or a code out of range.
    bool SetLongMapping(size_t position, uint32_t code, uint16_t glyphId);
    // False when the code is not mapped there.
    bool RemoveLongCode(size_t position, uint32_t code);

    // Inserts an empty subtable at its place in (platformID, encodingID)
    // order. False when the pair exists or the format is not 0 or 4.
    bool AddSubtable(uint16_t platformID, uint16_t encodingID, uint16_t format, uint16_t language);
    bool DeleteSubtable(size_t position);
    // Re-labels the subtable of the old pair and converts its codes: from
    // Microsoft Symbol (3,0) codes at or above 0xF000 lose 0xF000; from
    // Microsoft Unicode (3,1) codes below 0xF000 become 0xF100 plus their
    // position. False, with no change, when the old pair is missing, the
    // new pair exists, or the converted codes would not fit 16 bits (or a
    // subtable kept as bytes would need converting).
    bool ChangePlatform(uint16_t oldPlatformID, uint16_t oldEncodingID, uint16_t newPlatformID, uint16_t newEncodingID);
    // As ChangePlatform, saying why it refused; two codes converted into one
    // that map to the same glyph become one mapping, to different glyphs they
    // refuse, naming the code.
    struct TChangeResult {
        enum TWhy { Done, NoSubtable, TargetExists, NotEditable, Overflow, Collision } why = Done;
        uint16_t code = 0;  // the colliding code
    };
    TChangeResult ChangePlatformChecked(uint16_t oldPlatformID, uint16_t oldEncodingID, uint16_t newPlatformID,
                                        uint16_t newEncodingID);

    // Glyphs inserted or deleted: newIds[id] is the new id of glyph id, -1
    // when it goes (its mappings are dropped); ids at or beyond newIds.size()
    // move by tail. A subtable kept as bytes is renumbered in place; format 2
    // cannot be (its glyph ids are shared between sub-headers with different
    // deltas) and is left unchanged. True when a mapping was dropped.
    static bool RemapRawSubtable(TCmapSubtable& subtable, std::span<const int32_t> newIds, int64_t tail);
    // For commands that renumber formats 0 and 4 themselves and restore a
    // subtable's bytes on undo; keep mappings sorted by code.
    TCmapSubtable* MutableSubtable(size_t position);

    // OS/2's usFirstCharIndex and usLastCharIndex: the smallest and largest
    // code of the (3,0) subtable, else of (3,1); (0, 0) with neither,
    // (0xFFFF, 0) when that subtable has no mappings.
    std::pair<uint16_t, uint16_t> CharacterIndexRange() const;

    bool Read(ByteSpan data, std::vector<std::string>& warnings);
    // Subtables with identical bytes are stored once. Raises TFontWriteError
    // naming the table when a format 4 subtable outgrows its 16-bit fields.
    Bytes Write() const;

private:
    TCmapSubtable* Find(uint16_t platformID, uint16_t encodingID);
    const TCmapSubtable* Find(uint16_t platformID, uint16_t encodingID) const;

    std::vector<TCmapSubtable> subtables_;
};

}  // namespace ovl
