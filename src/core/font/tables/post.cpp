/*
 * Keeps the post table's header fields and, for format 2.0, one entry per glyph holding an index
 * and, for indices of 258 and up, the glyph's own name. Read parses into locals and commits only
 * at the end, resolving each own index to a string of the table's name area. GetName, SetName,
 * InsertEntry and DeleteEntry edit entries by glyph number. Write renumbers own names from 258 in
 * glyph order and rebuilds the name area; StandardMacGlyphNames supplies the names shown for
 * indices below 258.
 */
#include "font/tables/post.h"

#include <algorithm>

namespace ovl {

// Looked up by index in GetName for entries below kFirstOwnIndex; its 258 names cover every index
// from 0 to 257.
const std::array<const char*, 258> StandardMacGlyphNames = {
    "notdef",
    ".null",
    "CR",
    "space",
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quotesingle",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "grave",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
    "Adieresis",
    "Aring",
    "Ccedilla",
    "Eacute",
    "Ntilde",
    "Odieresis",
    "Udieresis",
    "aacute",
    "agrave",
    "acircumflex",
    "adieresis",
    "atilde",
    "aring",
    "ccedilla",
    "eacute",
    "egrave",
    "ecircumflex",
    "edieresis",
    "iacute",
    "igrave",
    "icircumflex",
    "idieresis",
    "ntilde",
    "oacute",
    "ograve",
    "ocircumflex",
    "odieresis",
    "otilde",
    "uacute",
    "ugrave",
    "ucircumflex",
    "udieresis",
    "dagger",
    "degree",
    "cent",
    "sterling",
    "section",
    "bullet",
    "paragraph",
    "germandbls",
    "registered",
    "copyright",
    "trademark",
    "acute",
    "dieresis",
    "notequal",
    "AE",
    "Oslash",
    "infinity",
    "plusminus",
    "lessequal",
    "greaterequal",
    "yen",
    "mu1",
    "partialdiff",
    "summation",
    "produkt",
    "pi",
    "integral",
    "ordfeminine",
    "ordmasculine",
    "Ohm",
    "ae",
    "oslash",
    "questiondown",
    "exclamationdown",
    "logicalnot",
    "radical",
    "florin",
    "approxequal",
    "increment",
    "guillemotleft",
    "guillemotright",
    "ellipses",
    "nbspace",
    "Agrave",
    "Atilde",
    "Otilde",
    "OE",
    "oe",
    "endash",
    "emdash",
    "quotedblleft",
    "quotedblright",
    "quoteleft",
    "quoteright",
    "divide",
    "lozenge",
    "ydieresis",
    "Ydieresis",
    "fraction",
    "currency",
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl",
    "daggerdbl",
    "periodcentered",
    "quotesinglbase",
    "quotedblbase",
    "perthousand",
    "Acircumflex",
    "Ecircumflex",
    "Aacute",
    "Ediresis",
    "Egrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Igrave",
    "Oacute",
    "Ocircumflex",
    "applelogo",
    "Ograve",
    "Uacute",
    "Ucircumflex",
    "Ugrave",
    "dotlessi",
    "circumflex",
    "tilde",
    "overscore",
    "breve",
    "dotaccent",
    "ring",
    "cedilla",
    "hungarumlaut",
    "ogonek",
    "caron",
    "Lslash",
    "lslash",
    "Scaron",
    "scaron",
    "Zcaron",
    "zcaron",
    "brokenbar",
    "Eth",
    "eth",
    "Yacute",
    "yacute",
    "Thorn",
    "thorn",
    "minus",
    "multiply",
    "onesuperior",
    "twosuperior",
    "threesuperior",
    "onehalf",
    "onequarter",
    "threequarters",
    "franc",
    "Gbreve",
    "gbreve",
    "Idot",
    "Scedilla",
    "scedilla",
    "Cacute",
    "cacute",
    "Ccaron",
    "ccaron",
    "dmacron",
};

namespace {
constexpr size_t kHeaderSize = 32;
}

bool TFTpost::GetName(uint16_t glyphNumber, TNameFormat2& entry) const {
    // Cleared first so every failing path leaves index 0 and an empty name.
    entry = {};
    if (format != kFormat2 || glyphNumber < 1 || glyphNumber > entries_.size())
        return false;
    // Glyph numbers start at 1, so glyph number 1 is entry 0.
    const TNameFormat2& e = entries_[glyphNumber - 1];
    entry.index = e.index;
    entry.name = e.index < kFirstOwnIndex ? StandardMacGlyphNames[e.index] : e.name;
    return true;
}

bool TFTpost::SetName(uint16_t glyphNumber, const TNameFormat2& entry) {
    if (format != kFormat2 || glyphNumber < 1 || glyphNumber > entries_.size())
        return false;
    // Checked before any change, so a refused name leaves the entry as it was.
    if (entry.name.size() > kMaxNameLength)
        return false;
    TNameFormat2& e = entries_[glyphNumber - 1];
    e.index = entry.index;
    bool own = entry.index >= kFirstOwnIndex && entry.index <= kLastOwnIndex;
    // A standard index clears the stored own name, since the name shown for it comes from
    // StandardMacGlyphNames.
    e.name = own ? entry.name : std::string();
    return true;
}

bool TFTpost::InsertEntry(uint16_t glyphNumber, const TNameFormat2& entry) {
    // Example: with three entries, glyph number 4 appends and 5 fails; an empty list refuses every
    // number, so format 2.0 entries must first come from Read or SetEntries.
    if (format != kFormat2 || entries_.empty() || glyphNumber < 1 || glyphNumber > entries_.size() + 1)
        return false;
    if (entry.name.size() > kMaxNameLength)
        return false;
    TNameFormat2 e = entry;
    if (e.index < kFirstOwnIndex || e.index > kLastOwnIndex)
        e.name.clear();
    entries_.insert(entries_.begin() + (glyphNumber - 1), std::move(e));
    return true;
}

bool TFTpost::DeleteEntry(uint16_t glyphNumber) {
    if (format != kFormat2 || entries_.empty() || glyphNumber < 1 || glyphNumber > entries_.size())
        return false;
    // Entries after it move down one glyph number; their indices are unchanged.
    entries_.erase(entries_.begin() + (glyphNumber - 1));
    return true;
}

uint16_t TFTpost::NextFreeIndex() const {
    // Counted in 32 bits so an index of 65535 gives 65536 before the clamp instead of wrapping to
    // 0. Example: indices 0, 260 and 300 give 301; no own index gives 258.
    uint32_t next = kFirstOwnIndex;
    for (const TNameFormat2& e : entries_)
        next = std::max<uint32_t>(next, uint32_t(e.index) + 1);
    return uint16_t(std::min<uint32_t>(next, 0xFFFF));
}

bool TFTpost::Read(ByteSpan data, std::vector<std::string>& warnings) {
    Reader r(data);
    // The header goes into locals; members change only at the end, so a failed read leaves the
    // table as it was.
    uint32_t fmt = r.U32();
    int32_t angle = r.S32();
    int16_t ulPos = r.S16();
    int16_t ulThick = r.S16();
    uint32_t fixed = r.U32();
    uint32_t mem[4] = {r.U32(), r.U32(), r.U32(), r.U32()};
    if (!r.Ok()) {
        warnings.push_back("post: table too short for its header");
        return false;
    }
    std::vector<TNameFormat2> entries;
    if (fmt == kFormat2) {
        uint16_t numberOfGlyphs = r.U16();
        // The index array is checked against the remaining data before entries are sized from
        // numberOfGlyphs.
        if (!r.Ok() || !r.NeedRecords(numberOfGlyphs, 2)) {
            warnings.push_back("post: numberOfGlyphs beyond the table");
            return false;
        }
        entries.resize(numberOfGlyphs);
        for (TNameFormat2& e : entries)
            e.index = r.U16();
        // Collect the string area once so every look-up is direct.
        std::vector<std::string> names;
        // Each name is a length byte followed by that many bytes; the area runs to the table's
        // end.
        while (r.Left() > 0) {
            uint8_t length = r.U8();
            ByteSpan s = r.Take(length);
            // A name cut by the end stops the scan; the names before it are kept.
            if (!r.Ok()) {
                warnings.push_back("post: glyph name " + std::to_string(names.size() + 1) + " cut by the table's end");
                break;
            }
            names.emplace_back(s.begin(), s.end());
        }
        size_t missing = 0;
        for (TNameFormat2& e : entries) {
            if (e.index < kFirstOwnIndex)
                continue;
            // Example: index 260 takes the third stored name, names[2]; entries with the same
            // index share one string.
            size_t k = e.index - kFirstOwnIndex;
            if (k < names.size())
                e.name = names[k];
            else
                ++missing;
        }
        // Missing names are counted into one warning rather than one per glyph; those entries keep
        // their index and an empty name.
        if (missing)
            warnings.push_back("post: " + std::to_string(missing) +
                               " glyph name indices beyond the stored names read as empty names");
    } else if (fmt != kFormat1 && fmt != kFormat3) {
        // The header is still kept and the read succeeds; nothing beyond the header is read for
        // the unknown format.
        warnings.push_back("postscript format not supported (yet), use format 3.0");
        fmt = kFormat3;
    }
    format = fmt;
    italicAngle = angle;
    underlinePosition = ulPos;
    underlineThickness = ulThick;
    isFixedPitch = fixed;
    minMemType42 = mem[0];
    maxMemType42 = mem[1];
    minMemType1 = mem[2];
    maxMemType1 = mem[3];
    // Formats 1.0 and 3.0 leave this empty, so reading them clears any earlier entries.
    entries_ = std::move(entries);
    return true;
}

Bytes TFTpost::Write(uint16_t numGlyphs) const {
    Writer w;
    // Only the three known formats are ever held; anything else is written
    // as 3.0, which needs nothing beyond the header.
    const uint32_t fmt = (format == kFormat1 || format == kFormat2) ? format : kFormat3;
    w.U32(fmt);
    w.S32(italicAngle);
    w.S16(underlinePosition);
    w.S16(underlineThickness);
    w.U32(isFixedPitch);
    w.U32(minMemType42);
    w.U32(maxMemType42);
    w.U32(minMemType1);
    w.U32(maxMemType1);
    // Formats 1.0 and 3.0 end after the 32-byte header.
    if (fmt != kFormat2)
        return w.Take();

    // One entry per glyph of maxp: cut, or padded with .notdef's index.
    w.U16(numGlyphs);
    // Names go to a separate writer because the whole index array must come before the name area.
    Writer strings;
    // Held in 32 bits so passing 65535 is seen instead of wrapping back to 0.
    uint32_t nextOwn = kFirstOwnIndex;
    for (uint32_t g = 0; g < numGlyphs; ++g) {
        const TNameFormat2* e = g < entries_.size() ? &entries_[g] : nullptr;
        // Standard indices are written as stored; glyphs past the stored entries get index 0.
        if (!e || e->index < kFirstOwnIndex || e->index > kLastOwnIndex) {
            w.U16(e ? e->index : 0);
            continue;
        }
        if (e->name.size() > kMaxNameLength)
            throw TFontWriteError("post: name of glyph " + std::to_string(g + 1) + " longer than 255 characters");
        if (nextOwn > kLastOwnIndex)
            throw TFontWriteError("post: more than " + std::to_string(kLastOwnIndex - kFirstOwnIndex + 1) +
                                  " glyphs have names of their own; glyph name indices end at 65535");
        // Own names are renumbered in glyph order, whatever index they held. Example: entries with
        // indices 3, 300 and 270 are written as 3, 258 and 259, with their names stored in that
        // order.
        w.U16(uint16_t(nextOwn++));
        strings.U8(uint8_t(e->name.size()));
        for (char c : e->name)
            strings.U8(uint8_t(c));
    }
    // The name area follows the index array directly.
    w.Append(strings.Data());
    return w.Take();
}

}  // namespace ovl
