/*
 * Turns what a user types into a glyph id by trying, in turn, a decimal glyph number, a U+ or 0x
 * character code, a single UTF-8 character and then a glyph name. Character lookups go through
 * GlyphOfCharacter, which walks the cmap subtables in a fixed order of preference. Name lookups go
 * through GlyphNameOf, which reads the post table's format 1 or 2 names. Every failure comes back
 * as a refusal sentence for the user, and nothing here changes the font.
 */
#include "font/glyph_search.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "font/font.h"

namespace ovl {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// At most 12 digits, so even base 16 stays below 2^48 and the accumulation cannot overflow. Only
// ASCII digits count, and hex letters only in base 16; any other character, a sign or a space
// included, gives nullopt.
std::optional<uint64_t> Number(std::string_view digits, int base) {
    if (digits.empty() || digits.size() > 12)
        return std::nullopt;
    uint64_t v = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return std::nullopt;
        v = v * uint64_t(base) + uint64_t(d);
    }
    return v;
}

// The one code point of a UTF-8 text, when it holds exactly one.
std::optional<uint32_t> OneCharacter(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    const auto b = static_cast<unsigned char>(s[0]);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4.
    // Anything else, such as a stray continuation byte, is refused, and so is text longer or
    // shorter than that length. For "Å" (C3 85): n = 2, c = C3 & 1F = 3, then (3 << 6) | 05 =
    // 0xC5.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || s.size() != n)
        return std::nullopt;
    uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (size_t i = 1; i < n; ++i) {
        const auto k = static_cast<unsigned char>(s[i]);
        if ((k >> 6) != 2)
            return std::nullopt;
        c = (c << 6) | (k & 0x3F);
    }
    return c;
}

std::string Hex(uint32_t code) {
    static const char* digits = "0123456789ABCDEF";
    std::string h;
    // Six nibbles are taken from the top, and leading zero nibbles are dropped only above the
    // lowest four. So 0x41 prints as U+0041 and 0x1F600 as U+1F600.
    for (int shift = 20; shift >= 0; shift -= 4)
        if ((code >> shift) != 0 || shift < 16)
            h += digits[(code >> shift) & 0xF];
    return "U+" + h;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string GlyphNameOf(const TFTfont& font, int glyphId) {
    if (!font.Post || glyphId < 0 || glyphId >= font.NumGlyphs())
        return {};
    // Format 1 stores no names of its own, so only ids below kFirstOwnIndex have a name, the
    // standard one.
    if (font.Post->format == TFTpost::kFormat1)
        return glyphId < TFTpost::kFirstOwnIndex ? StandardMacGlyphNames[size_t(glyphId)] : std::string();
    if (font.Post->format != TFTpost::kFormat2)
        return {};
    const std::vector<TNameFormat2>& e = font.Post->Entries();
    if (size_t(glyphId) >= e.size())
        return {};
    // An index below kFirstOwnIndex names a standard Macintosh glyph; any other index carries its
    // own string.
    return e[size_t(glyphId)].index < TFTpost::kFirstOwnIndex ? StandardMacGlyphNames[e[size_t(glyphId)].index]
                                                              : e[size_t(glyphId)].name;
}

int GlyphOfCharacter(const TFTfont& font, uint32_t code) {
    if (!font.Cmap)
        return -1;
    const TFTcmap& cmap = *font.Cmap;
    // Unicode subtables first (full repertoire before the basic plane), then
    // any other that maps the code.
    std::vector<size_t> order;
    // FindSubtable yields a 1-based position, or 0 when the pair is absent. The loop after this
    // one then appends every remaining subtable in table order, so each subtable is tried once.
    for (auto [p, e] : {std::pair<uint16_t, uint16_t>{3, 10}, {0, 6}, {0, 4}, {3, 1}, {0, 3}, {0, 2}, {0, 1}, {0, 0}})
        if (size_t at = cmap.FindSubtable(p, e))
            order.push_back(at);
    for (size_t s = 1; s <= cmap.SubtableCount(); ++s)
        if (std::find(order.begin(), order.end(), s) == order.end())
            order.push_back(s);
    for (size_t s : order) {
        const TCmapSubtable* t = cmap.Subtable(s);
        // Format 12 subtables are searched with LongCodeGlyph. Editable ones are searched by
        // binary search over mappings, which needs them sorted by code and only covers codes up to
        // 0xFFFF. Any other subtable is passed over, and the first subtable that maps the code
        // wins.
        if (t->format == 12) {
            if (long g = cmap.LongCodeGlyph(s, code); g >= 0)
                return int(g);
        } else if (t->IsEditable() && code <= 0xFFFF) {
            auto at = std::lower_bound(t->mappings.begin(), t->mappings.end(), code,
                                       [](const TCmapMapping& m, uint32_t c) { return m.code < c; });
            if (at != t->mappings.end() && at->code == code)
                return at->glyphId;
        }
    }
    return -1;
}

TGlyphSearchResult FindGlyph(const TFTfont& font, std::string_view typed) {
    TGlyphSearchResult r;
    const std::string_view text = Trim(typed);
    const int count = font.NumGlyphs();
    if (text.empty()) {
        r.refusal = "Type a glyph name, a character, a code such as U+0041, or a glyph number.";
        return r;
    }
    // A glyph number.
    std::string_view digits = text.front() == '#' ? text.substr(1) : text;
    // A bare single digit is not taken as a number, so "7" goes on to the character test below,
    // while "#7" or "07" is glyph 7. "0x41" and "U+41" fail here on their second character and
    // reach the code test.
    if (std::optional<uint64_t> n = Number(digits, 10); n && (text.front() == '#' || text.size() > 1)) {
        if (*n < uint64_t(count)) {
            r.glyphId = int(*n);
            return r;
        }
        r.refusal = "The font has the glyphs 0 to " + std::to_string(count - 1) + "; there is no glyph " +
                    std::string(digits) + ".";
        return r;
    }
    // A character code.
    if (text.size() > 2 && (text.substr(0, 2) == "U+" || text.substr(0, 2) == "u+" || text.substr(0, 2) == "0x" ||
                            text.substr(0, 2) == "0X")) {
        std::optional<uint64_t> code = Number(text.substr(2), 16);
        if (!code || *code > 0x10FFFF) {
            r.refusal = "\"" + std::string(text) + "\" is not a character code (U+0000 to U+10FFFF).";
            return r;
        }
        r.glyphId = GlyphOfCharacter(font, uint32_t(*code));
        if (r.glyphId < 0)
            r.refusal = "No glyph of the font is mapped to " + Hex(uint32_t(*code)) + ".";
        return r;
    }
    // One character: its glyph (a single digit is the character too).
    if (std::optional<uint32_t> c = OneCharacter(text)) {
        r.glyphId = GlyphOfCharacter(font, *c);
        if (r.glyphId >= 0)
            return r;
    }
    // A glyph name: exact, else ignoring case.
    int folded = -1;
    const std::string wanted = Lower(text);
    // An exact match returns at once, wherever it lies. The case-folded match is used only when no
    // name matches exactly, and then the lowest such glyph wins.
    for (int g = 0; g < count; ++g) {
        const std::string name = GlyphNameOf(font, g);
        if (name == text) {
            r.glyphId = g;
            return r;
        }
        if (folded < 0 && !name.empty() && Lower(name) == wanted)
            folded = g;
    }
    if (folded >= 0) {
        r.glyphId = folded;
        return r;
    }
    if (OneCharacter(text))
        r.refusal = "No glyph of the font is mapped to \"" + std::string(text) + "\" (" + Hex(*OneCharacter(text)) +
                    "), and none is named so.";
    else
        r.refusal = "No glyph of the font is named \"" + std::string(text) + "\".";
    return r;
}

}  // namespace ovl
