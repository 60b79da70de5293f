// name: the font's strings (family, style, version, notices...), each for a
// platform, encoding, language and name id. Formats 0 and 1 are read and
// written; format 1 keeps its language-tag strings.
//
// Text is held as Unicode: records of platforms 0 and 3 (UTF-16BE in the
// file) and of Macintosh Roman (1,0) are decoded into UTF-16 code units and
// encoded again on writing, so nothing is lost either way. Records of any
// other platform and encoding keep their bytes unchanged. Through TOneRec
// every text is UTF-8; bytes of the kept pairs are shown one byte per
// character (U+0000 to U+00FF) and taken back the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

// One record as passed to and from the naming table; text in UTF-8.
struct TOneRec {
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t languageID = 0;
    uint16_t nameID = 0;
    std::string text;
    bool operator==(const TOneRec&) const = default;
};

class TFTname {
public:
    enum class TTextKind { Utf16, MacRoman, Bytes };
    static TTextKind TextKind(uint16_t platformID, uint16_t encodingID);

    uint16_t format = 0;

    size_t RecordCount() const { return records_.size(); }
    // Position from 1; outside 1 to count gives all numbers 0 and the text
    // "no such name record".
    TOneRec GetRecord(size_t position) const;
    // Replaces the text of the record with the same four numbers, or inserts
    // a new record before the first with a larger (platformID, encodingID,
    // languageID, nameID). False, with no change, when the text is not valid
    // UTF-8 or holds a character the record's encoding cannot store.
    bool SetRecord(const TOneRec& record);
    bool DeleteRecord(size_t position);

    // Why SetRecord would not store a record, or why the table could no
    // longer be written after it: a character the record's encoding lacks
    // (the first one, as a code point), a string over 65,535 bytes, or a
    // storage area whose offsets would pass 16 bits.
    struct TSetCheck {
        enum TWhy { Ok, NotUtf8, Character, TooLong, StorageFull } why = Ok;
        char32_t character = 0;
        bool ok() const { return why == Ok; }
    };
    TSetCheck CheckRecord(const TOneRec& record) const;
    // Whether a record of this pair can hold the character.
    static bool CanHold(uint16_t platformID, uint16_t encodingID, char32_t c);

    // The text of the last record with platformID 3 and these numbers.
    bool GetWindowsName(uint16_t nameID, uint16_t languageID, std::string& text) const;
    // Replaces the text of every such record; creates none. False when the
    // text is not valid UTF-8 or no record matched.
    bool SetWindowsName(uint16_t nameID, uint16_t languageID, const std::string& text);

    // Format 1 language tags (UTF-8); languageID 0x8000 + i names tag i.
    const std::vector<std::u16string>& LangTags() const { return langTags_; }
    std::string LangTag(size_t index) const;

    bool Read(ByteSpan data, std::vector<std::string>& warnings);
    // Raises TFontWriteError naming the table when a string or the storage
    // area outgrows the 16-bit lengths and offsets.
    Bytes Write() const;

    // UTF-8 <-> UTF-16; an unpaired surrogate shows as U+FFFD.
    static std::string ToUtf8(const std::u16string& text);
    static bool FromUtf8(const std::string& utf8, std::u16string& text);

private:
    struct TNameRecord {
        uint16_t platformID = 0, encodingID = 0, languageID = 0, nameID = 0;
        std::u16string text;  // kinds Utf16 and MacRoman
        Bytes bytes;          // kind Bytes, and UTF-16 strings of odd length
        bool keptAsBytes = false;
    };
    static bool Encode(const TOneRec& in, TNameRecord& out);
    static std::string View(const TNameRecord& r);
    static Bytes Stored(const TNameRecord& r);
    static size_t StoredSize(const TNameRecord& r);
    static bool StoredAsUtf16(const TNameRecord& r);

    std::vector<TNameRecord> records_;
    std::vector<std::u16string> langTags_;
};

}  // namespace ovl
