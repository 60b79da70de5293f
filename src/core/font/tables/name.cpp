/*
 * Converts the name table between its stored bytes and editable text. Read decodes each string by
 * its platform and encoding: UTF-16BE for platforms 0 and 3, Mac Roman for (1,0), and raw bytes
 * for everything else and for odd-length UTF-16. View and GetRecord turn any of these into UTF-8.
 * Encode and SetRecord go the other way, refusing text the target encoding cannot hold. SetRecord
 * replaces the record with the same key or inserts before the first record with a larger key.
 * Write lays out header, records, format 1 language tags and storage, and CheckRecord repeats that
 * layout arithmetic beforehand to tell whether an edit would still fit the 16-bit fields.
 */
#include "font/tables/name.h"

#include <array>
#include <tuple>

namespace ovl {

namespace {

// Macintosh Roman, bytes 0x80 to 0xFF; below 0x80 it is ASCII.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Bytes below 0x80 map to the same code point, and higher bytes index the 128-entry table.
char16_t MacRomanToUnicode(uint8_t b) { return b < 0x80 ? char16_t(b) : kMacRomanHigh[b - 0x80]; }

bool UnicodeToMacRoman(char16_t c, uint8_t& b) {
    if (c < 0x80) {
        b = uint8_t(c);
        return true;
    }
    // Linear search of the table. A character absent from it returns false and leaves b unchanged.
    for (size_t i = 0; i < kMacRomanHigh.size(); ++i) {
        if (kMacRomanHigh[i] == c) {
            b = uint8_t(0x80 + i);
            return true;
        }
    }
    return false;
}

std::u16string DecodeUtf16BE(ByteSpan s) {
    // The length is halved, so an odd trailing byte is ignored. Read keeps odd-length record
    // strings as bytes, but language tags come through here at any length.
    std::u16string t(s.size() / 2, u'\0');
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = char16_t(s[2 * i] << 8 | s[2 * i + 1]);
    return t;
}

void AppendUtf16BE(Bytes& out, const std::u16string& t) {
    for (char16_t c : t) {
        // High byte first, as the table stores UTF-16 big-endian.
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
}

// The tuple compares lexicographically, so records order by platform, then encoding, language and
// nameID.
auto Key(uint16_t p, uint16_t e, uint16_t l, uint16_t n) { return std::make_tuple(p, e, l, n); }

}  // namespace

TFTname::TTextKind TFTname::TextKind(uint16_t p, uint16_t e) {
    // Platforms 0 and 3 are UTF-16 whatever the encoding. On platform 1 only encoding 0 is
    // decoded, and everything else stays as bytes.
    if (p == 0 || p == 3)
        return TTextKind::Utf16;
    if (p == 1 && e == 0)
        return TTextKind::MacRoman;
    return TTextKind::Bytes;
}

std::string TFTname::ToUtf8(const std::u16string& t) {
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        uint32_t cp = t[i];
        // A high surrogate followed by a low one combines. For example, D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, which takes four UTF-8 bytes.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool TFTname::FromUtf8(const std::string& s, std::u16string& t) {
    t.clear();
    for (size_t i = 0; i < s.size();) {
        uint8_t b = uint8_t(s[i]);
        uint32_t cp;
        size_t n;
        if (b < 0x80) {
            cp = b;
            n = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            n = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            n = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            n = 4;
        } else
            return false;
        // This rejects a sequence cut short by the end of the string. Writing it as a subtraction
        // cannot wrap, because i < s.size() inside the loop.
        if (n > s.size() - i)
            return false;
        for (size_t k = 1; k < n; ++k) {
            uint8_t c = uint8_t(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // kMin is indexed by the sequence length and rejects overlong forms. For example, C0 80
        // decodes to 0, below the 0x80 minimum for two bytes. Code points past 0x10FFFF and
        // surrogates are also refused. On failure t keeps whatever was decoded before the fault.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // Code points beyond 0xFFFF split into a pair. For example, 0x1F600 - 0x10000 = 0xF600
        // gives D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            t += char16_t(0xD800 + (cp >> 10));
            t += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            t += char16_t(cp);
        }
        i += n;
    }
    return true;
}

std::string TFTname::View(const TNameRecord& r) {
    if (!r.keptAsBytes)
        return ToUtf8(r.text);
    std::u16string t;
    // Records kept as bytes on a UTF-16 platform decode without their odd last byte. Other byte
    // records widen each byte to the code point of the same value.
    if (TextKind(r.platformID, r.encodingID) == TTextKind::Utf16) {
        t = DecodeUtf16BE(r.bytes);
    } else {
        for (uint8_t b : r.bytes)
            t += char16_t(b);
    }
    return ToUtf8(t);
}

// The fields of out are set only after the UTF-8 check passes. A later refusal can leave out
// partly filled, so its content counts only when true is returned.
bool TFTname::Encode(const TOneRec& in, TNameRecord& out) {
    std::u16string t;
    if (!FromUtf8(in.text, t))
        return false;
    out.platformID = in.platformID;
    out.encodingID = in.encodingID;
    out.languageID = in.languageID;
    out.nameID = in.nameID;
    out.text.clear();
    out.bytes.clear();
    out.keptAsBytes = false;
    switch (TextKind(in.platformID, in.encodingID)) {
    case TTextKind::Utf16: out.text = std::move(t); return true;
    case TTextKind::MacRoman: {
        uint8_t b;
        // This only checks that each character has a Mac Roman byte. The text stays UTF-16 in
        // memory, and Stored converts it to bytes.
        for (char16_t c : t)
            if (!UnicodeToMacRoman(c, b))
                return false;
        out.text = std::move(t);
        return true;
    }
    case TTextKind::Bytes:
        // Other platforms take each character as one byte, so only U+0000 to U+00FF pass and the
        // record is kept as bytes.
        for (char16_t c : t) {
            if (c > 0xFF)
                return false;
            out.bytes.push_back(uint8_t(c));
        }
        out.keptAsBytes = true;
        return true;
    }
    return false;
}

Bytes TFTname::Stored(const TNameRecord& r) {
    if (r.keptAsBytes)
        return r.bytes;
    Bytes out;
    if (TextKind(r.platformID, r.encodingID) == TTextKind::Utf16) {
        AppendUtf16BE(out, r.text);
    } else {
        uint8_t b = 0;
        for (char16_t c : r.text)
            out.push_back(UnicodeToMacRoman(c, b) ? b : uint8_t('?'));  // Encode checked
    }
    return out;
}

size_t TFTname::StoredSize(const TNameRecord& r) {
    if (r.keptAsBytes)
        return r.bytes.size();
    // A UTF-16 unit takes 2 bytes, and a Mac Roman character takes 1.
    return TextKind(r.platformID, r.encodingID) == TTextKind::Utf16 ? 2 * r.text.size() : r.text.size();
}

bool TFTname::StoredAsUtf16(const TNameRecord& r) {
    return !r.keptAsBytes && TextKind(r.platformID, r.encodingID) == TTextKind::Utf16;
}

bool TFTname::CanHold(uint16_t p, uint16_t e, char32_t c) {
    switch (TextKind(p, e)) {
    case TTextKind::Utf16: return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    case TTextKind::MacRoman: {
        uint8_t b;
        // Limited to 0xFFFF because the table holds 16-bit characters.
        return c <= 0xFFFF && UnicodeToMacRoman(char16_t(c), b);
    }
    case TTextKind::Bytes: return c <= 0xFF;
    }
    return false;
}

TFTname::TSetCheck TFTname::CheckRecord(const TOneRec& record) const {
    TSetCheck out;
    std::u16string t;
    if (!FromUtf8(record.text, t)) {
        out.why = TSetCheck::NotUtf8;
        return out;
    }
    // Surrogate pairs are joined again so that CanHold sees code points. FromUtf8 emits high
    // surrogates only as part of a pair.
    for (size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        }
        if (!CanHold(record.platformID, record.encodingID, c)) {
            out.why = TSetCheck::Character;
            out.character = c;
            return out;
        }
    }
    // Encode runs again to get the stored size. Its failure here is reported as NotUtf8 even when
    // a character was at fault.
    TNameRecord encoded;
    if (!Encode(record, encoded)) {
        out.why = TSetCheck::NotUtf8;
        return out;
    }
    // A single string is limited by its 16-bit length field.
    if (StoredSize(encoded) > 0xFFFF) {
        out.why = TSetCheck::TooLong;
        return out;
    }
    // Lay the storage area out as Write does, with the record in its place.
    const auto key = Key(record.platformID, record.encodingID, record.languageID, record.nameID);
    bool placed = false, replaced = false;
    uint64_t next = 0;
    bool fits = true;
    // Mirrors the place lambda in Write: a UTF-16 string is padded to an even offset, and the edit
    // fails when a string would start beyond 0xFFFF.
    auto place = [&](size_t size, bool utf16) {
        if (utf16 && next % 2)
            ++next;
        if (next > 0xFFFF)
            fits = false;
        next += size;
    };
    for (const TNameRecord& r : records_) {
        const auto k = Key(r.platformID, r.encodingID, r.languageID, r.nameID);
        // A record with the same key is counted once, at its size after the edit. Otherwise the
        // new record is counted before the first record with a larger key.
        if (!placed && k == key) {
            place(StoredSize(encoded), StoredAsUtf16(encoded));
            placed = replaced = true;
            continue;
        }
        if (!placed && key < k) {
            place(StoredSize(encoded), StoredAsUtf16(encoded));
            placed = true;
        }
        place(StoredSize(r), StoredAsUtf16(r));
    }
    if (!placed)
        place(StoredSize(encoded), StoredAsUtf16(encoded));
    if (format == 1)
        for (const std::u16string& tag : langTags_)
            place(2 * tag.size(), true);
    // The count grows only when nothing was replaced. For example, 5461 records give a header of 6
    // + 65532 = 65538 bytes, past what stringOffset can hold.
    const uint64_t count = records_.size() + (replaced ? 0 : 1);
    if (6 + 12 * count + (format == 1 ? 2 + 4 * uint64_t(langTags_.size()) : 0) > 0xFFFF)
        fits = false;
    if (!fits)
        out.why = TSetCheck::StorageFull;
    return out;
}

TOneRec TFTname::GetRecord(size_t position) const {
    TOneRec out;
    // An out-of-range position yields ids of 0 and the message as text.
    if (position < 1 || position > records_.size()) {
        out.text = "no such name record";
        return out;
    }
    const TNameRecord& r = records_[position - 1];
    out.platformID = r.platformID;
    out.encodingID = r.encodingID;
    out.languageID = r.languageID;
    out.nameID = r.nameID;
    out.text = View(r);
    return out;
}

bool TFTname::SetRecord(const TOneRec& record) {
    TNameRecord encoded;
    if (!Encode(record, encoded))
        return false;
    const auto key = Key(record.platformID, record.encodingID, record.languageID, record.nameID);
    // The first record with the same key is replaced, wherever it sits.
    for (TNameRecord& r : records_) {
        if (Key(r.platformID, r.encodingID, r.languageID, r.nameID) == key) {
            r = std::move(encoded);
            return true;
        }
    }
    auto at = records_.begin();
    // Linear scan for the first record with a larger key; the new record goes in before it.
    while (at != records_.end() && Key(at->platformID, at->encodingID, at->languageID, at->nameID) < key)
        ++at;
    records_.insert(at, std::move(encoded));
    return true;
}

bool TFTname::DeleteRecord(size_t position) {
    if (position < 1 || position > records_.size())
        return false;
    records_.erase(records_.begin() + std::ptrdiff_t(position - 1));
    return true;
}

bool TFTname::GetWindowsName(uint16_t nameID, uint16_t languageID, std::string& text) const {
    // Searches from the end, so when several platform 3 records match, whatever their encoding,
    // the last one wins.
    for (auto r = records_.rbegin(); r != records_.rend(); ++r) {
        if (r->platformID == 3 && r->nameID == nameID && r->languageID == languageID) {
            text = View(*r);
            return true;
        }
    }
    return false;
}

// Updates every platform 3 record with this nameID and language, whatever its encoding. The text
// becomes UTF-16, which is how platform 3 is stored. No record is added when none matches.
bool TFTname::SetWindowsName(uint16_t nameID, uint16_t languageID, const std::string& text) {
    std::u16string t;
    if (!FromUtf8(text, t))
        return false;
    bool any = false;
    for (TNameRecord& r : records_) {
        if (r.platformID == 3 && r.nameID == nameID && r.languageID == languageID) {
            r.text = t;
            r.bytes.clear();
            r.keptAsBytes = false;
            any = true;
        }
    }
    return any;
}

std::string TFTname::LangTag(size_t index) const {
    return index < langTags_.size() ? ToUtf8(langTags_[index]) : std::string();
}

bool TFTname::Read(ByteSpan data, std::vector<std::string>& warnings) {
    Reader r(data);
    uint16_t fmt = r.U16();
    uint16_t count = r.U16();
    uint16_t stringOffset = r.U16();
    if (!r.Ok()) {
        warnings.push_back("name: table too short for its header");
        return false;
    }
    if (fmt > 1) {
        warnings.push_back("name: format " + std::to_string(fmt) + " not supported");
        return false;
    }
    if (!r.NeedRecords(count, 12)) {
        warnings.push_back("name: count " + std::to_string(count) + " beyond the table");
        return false;
    }
    // stringOffset may equal the data size, which leaves an empty storage area.
    if (stringOffset > data.size()) {
        warnings.push_back("name: stringOffset " + std::to_string(stringOffset) + " beyond the table");
        return false;
    }
    // Record offsets count from the start of the storage area, and Sub checks that offset plus
    // length stays inside it.
    Reader storage(data.subspan(stringOffset));
    // Records and tags are built in locals and replace the table's state only after everything has
    // been parsed.
    std::vector<TNameRecord> records(count);
    for (uint16_t i = 0; i < count; ++i) {
        TNameRecord& rec = records[i];
        rec.platformID = r.U16();
        rec.encodingID = r.U16();
        rec.languageID = r.U16();
        rec.nameID = r.U16();
        uint16_t length = r.U16();
        uint16_t offset = r.U16();
        ByteSpan s;
        if (!storage.Sub(offset, length, s)) {
            warnings.push_back("name: record " + std::to_string(i + 1) + " string beyond the table");
            return false;
        }
        switch (TextKind(rec.platformID, rec.encodingID)) {
        case TTextKind::Utf16:
            if (length % 2) {
                // Cannot be decoded whole; kept as it is so nothing is lost.
                warnings.push_back("name: record " + std::to_string(i + 1) +
                                   " has an odd length for UTF-16; kept as bytes");
                rec.bytes.assign(s.begin(), s.end());
                rec.keptAsBytes = true;
            } else {
                rec.text = DecodeUtf16BE(s);
            }
            break;
        case TTextKind::MacRoman:
            // Every byte has a Mac Roman character, so this conversion cannot fail.
            for (uint8_t b : s)
                rec.text += MacRomanToUnicode(b);
            break;
        case TTextKind::Bytes:
            rec.bytes.assign(s.begin(), s.end());
            rec.keptAsBytes = true;
            break;
        }
    }
    std::vector<std::u16string> tags;
    if (fmt == 1) {
        // In format 1 the langTagCount follows the last name record.
        uint16_t tagCount = r.U16();
        if (!r.Ok() || !r.NeedRecords(tagCount, 4)) {
            warnings.push_back("name: langTagCount beyond the table");
            return false;
        }
        for (uint16_t i = 0; i < tagCount; ++i) {
            uint16_t length = r.U16();
            uint16_t offset = r.U16();
            ByteSpan s;
            if (!storage.Sub(offset, length, s)) {
                warnings.push_back("name: language tag " + std::to_string(i + 1) + " string beyond the table");
                return false;
            }
            tags.push_back(DecodeUtf16BE(s));
        }
    }
    format = fmt;
    records_ = std::move(records);
    langTags_ = std::move(tags);
    return true;
}

Bytes TFTname::Write() const {
    // The header size is also the stringOffset written below.
    const uint64_t headerSize =
        6 + 12 * uint64_t(records_.size()) + (format == 1 ? 2 + 4 * uint64_t(langTags_.size()) : 0);
    if (headerSize > 0xFFFF)
        throw TFontWriteError("name: " + std::to_string(records_.size()) +
                              " records, too many for the 16-bit stringOffset");
    // stringOffset is even, so a position in the storage area has the
    // parity of the same position counted from the table's start.
    Bytes storage;
    auto place = [&](const Bytes& s, bool utf16, const std::string& what, uint16_t& length, uint16_t& offset) {
        if (utf16 && storage.size() % 2)
            storage.push_back(0);
        if (s.size() > 0xFFFF)
            throw TFontWriteError("name: " + what + " too long for its 16-bit length");
        // The check is on the start offset, so the last string may run past 65535 as long as it
        // begins inside the 16-bit range.
        if (storage.size() > 0xFFFF)
            throw TFontWriteError("name: storage area too large for the 16-bit offset of " + what);
        length = uint16_t(s.size());
        offset = uint16_t(storage.size());
        storage.insert(storage.end(), s.begin(), s.end());
    };
    Writer w;
    w.U16(format);
    // The header check keeps 12 × count below 65536, so the count fits in 16 bits.
    w.U16(uint16_t(records_.size()));
    w.U16(uint16_t(headerSize));
    for (size_t i = 0; i < records_.size(); ++i) {
        const TNameRecord& r = records_[i];
        uint16_t length = 0, offset = 0;
        // The same test as StoredAsUtf16: only text records on a UTF-16 platform are padded to
        // even offsets.
        bool utf16 = !r.keptAsBytes && TextKind(r.platformID, r.encodingID) == TTextKind::Utf16;
        place(Stored(r), utf16, "record " + std::to_string(i + 1), length, offset);
        w.U16(r.platformID);
        w.U16(r.encodingID);
        w.U16(r.languageID);
        w.U16(r.nameID);
        w.U16(length);
        w.U16(offset);
    }
    // Language tags always go in as UTF-16, stored after all record strings.
    if (format == 1) {
        w.U16(uint16_t(langTags_.size()));
        for (size_t i = 0; i < langTags_.size(); ++i) {
            Bytes s;
            AppendUtf16BE(s, langTags_[i]);
            uint16_t length = 0, offset = 0;
            place(s, true, "language tag " + std::to_string(i + 1), length, offset);
            w.U16(length);
            w.U16(offset);
        }
    }
    // The storage area follows the header directly, at stringOffset.
    w.Append(storage);
    return w.Take();
}

}  // namespace ovl
