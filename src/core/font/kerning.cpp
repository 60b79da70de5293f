/*
 * Edits one kerning pair in the two places readers look for it: the GPOS kern feature, through
 * otl::TGposKerning, and the parsed kern table, through SetKernTablePair. TFontKerning reads GPOS,
 * with GDEF's glyph classes, from the font's raw tables when it is constructed. Set and Delete
 * edit that in-memory GPOS copy and then write it back into the raw GPOS bytes with StoreGpos; if
 * the write fails, the copy is put back. After a GPOS edit, the pair's resulting value is mirrored
 * into the kern table when the font has one. Fonts without GPOS kerning are edited in the kern
 * table alone, which is created when there is none.
 */
#include "font/kerning.h"

#include <algorithm>
#include <cstdlib>

#include "font/font.h"

namespace ovl {

namespace {

const char* const kGposTag = "GPOS";
const char* const kGdefTag = "GDEF";
// 14 + 6 × 10920 = 65534, the largest count whose subtable length still fits in 65535; a last
// subtable holding this many pairs takes no more.
constexpr size_t kMaxPairsPerSubtable = 10920;  // 14 + 6 × n fits the 16-bit length

// The mutable counterpart of font.FindRaw: it returns the first raw table with the tag, or null.
TFTunknown* FindRawMutable(TFTfont& font, const char* tag) {
    const Tag t = StringToTag(tag);
    for (TFTunknown& r : font.RawTables)
        if (r.tag == t)
            return &r;
    return nullptr;
}

}  // namespace

// Scans the subtables in order. The first one that holds the pair keeps it, with its position in
// `first` and its index in `holder`, and every later subtable loses all of its copies, counted in
// copiesRemoved. Example: the pair in subtables 0 and 2 with value 5 ends up once, in subtable 0,
// with value 5 and copiesRemoved 1.
TKernTableResult SetKernTablePair(TFTkern& kern, uint16_t left, uint16_t right, int16_t value, bool removeZero) {
    TKernTableResult r;
    long first = -1;
    size_t holder = 0;
    for (size_t s = 0; s < kern.SubtableCount(); ++s) {
        TKerningSubTable* sub = kern.GetSubtable(s);
        const long at = sub->FindPair(left, right);
        if (at < 0)
            continue;
        if (first < 0) {
            first = at;
            holder = s;
            continue;
        }
        // Equal pairs further on: FreeType would add them to the first.
        while (sub->FindPair(left, right) >= 0) {
            sub->DeletePair(size_t(sub->FindPair(left, right)));
            ++r.copiesRemoved;
        }
    }
    if (first >= 0) {
        TKerningSubTable* sub = kern.GetSubtable(holder);
        r.subtable = holder;
        // With removeZero, a zero value deletes every copy left in the holder instead of storing a
        // zero pair.
        if (removeZero && value == 0) {
            while (sub->FindPair(left, right) >= 0)
                sub->DeletePair(size_t(sub->FindPair(left, right)));
            r.place = TKernTablePlace::Removed;
        } else {
            sub->GetPair(size_t(first))->value = value;
            r.place = TKernTablePlace::Changed;
        }
    } else if (!(removeZero && value == 0)) {
        // The pair was not found: it is appended to the last subtable. A zero with removeZero
        // lands in neither branch, so nothing is added and place stays Unchanged.
        if (kern.SubtableCount() > 0 &&
            kern.GetSubtable(kern.SubtableCount() - 1)->PairCount() >= kMaxPairsPerSubtable) {
            r.why = "The last kerning subtable is full: it holds " + std::to_string(kMaxPairsPerSubtable) +
                    " pairs, as many as its 16-bit length can describe.";
            return r;
        }
        if (kern.SubtableCount() == 0)
            kern.AddSubtable(TKerningSubTable{});  // version 0, horizontal
        r.subtable = kern.SubtableCount() - 1;
        kern.GetSubtable(r.subtable)->AddPair(TovlKerningPair{left, right, value});
        r.place = TKernTablePlace::Added;
    }
    // Subtables emptied by removing copies go; the document drops an empty table.
    for (size_t s = kern.SubtableCount(); s-- > 0;)
        if (kern.GetSubtable(s)->PairCount() == 0) {
            // The loop walks from the back, so deleting subtable s leaves the indices still to
            // visit valid; r.subtable moves down when an earlier subtable goes, so it still names
            // the same subtable.
            kern.DeleteSubtable(s);
            if (s < r.subtable)
                --r.subtable;
        }
    return r;
}

// Without a GPOS table, Gpos_ stays default-constructed and no GDEF is read.
TFontKerning::TFontKerning(TFTfont& font, uint32_t script) : Font(font) {
    const TFTunknown* gpos = font.FindRaw(kGposTag);
    const TFTunknown* gdef = font.FindRaw(kGdefTag);
    if (gpos)
        Gpos_.Read(gpos->data, gdef ? ByteSpan(gdef->data) : ByteSpan(), font.NumGlyphs(), script);
}

// Empty both when GPOS is not used and when it can be edited; callers tell these cases apart with
// UsesGpos.
std::string TFontKerning::ReadOnlyReason() const {
    if (!UsesGpos())
        return {};
    if (Gpos_.Damaged())
        return "The GPOS table cannot be read (" + Gpos_.Why() + "); its kerning is shown as it is and not changed.";
    if (!Gpos_.Editable())
        return "The kern feature of this font has no pair positioning lookups; it is kept as it is.";
    return {};
}

// The raw GPOS bytes are replaced only after a successful write, so a refused write leaves the
// font's table as it was.
bool TFontKerning::StoreGpos(std::string& why) {
    Bytes out;
    if (!Gpos_.Write(out, why))
        return false;
    FindRawMutable(Font, kGposTag)->data = std::move(out);
    return true;
}

// Keeps the kern table in step with a GPOS value. The value is clamped to 16 bits, a zero removes
// the pair, and a kern table left with no subtables is dropped together with its table record. The
// result is a status phrase: empty when the font has no parsed kern table, or when nothing changed
// and no copies were removed.
std::string TFontKerning::MirrorToKernTable(uint16_t left, uint16_t right, int32_t value) {
    if (!Font.HasKern())
        return {};
    const int16_t v = int16_t(std::clamp(value, -32768, 32767));
    const TKernTableResult r = SetKernTablePair(*Font.Kern, left, right, v, true);
    if (Font.Kern->SubtableCount() == 0) {
        Font.Kern.reset();
        Font.RemoveTableRecord("kern");
    }
    if (!r.why.empty())
        return "not set (" + r.why + ")";
    std::string s;
    switch (r.place) {
    case TKernTablePlace::Changed: s = "changed in kern subtable " + std::to_string(r.subtable + 1); break;
    case TKernTablePlace::Added: s = "added to kern subtable " + std::to_string(r.subtable + 1); break;
    case TKernTablePlace::Removed: s = "removed from kern subtable " + std::to_string(r.subtable + 1); break;
    case TKernTablePlace::Unchanged: break;
    }
    if (r.copiesRemoved)
        s += (s.empty() ? "" : ", ") + std::to_string(r.copiesRemoved) + " later copies removed";
    return s;
}

// Both ranges are checked before anything is touched, so a refusal changes nothing.
bool TFontKerning::Set(uint16_t left, uint16_t right, int32_t value, std::string& status, std::string& why) {
    if (left >= Font.NumGlyphs() || right >= Font.NumGlyphs()) {
        why = "Glyph ids go from 0 to " + std::to_string(int(Font.NumGlyphs()) - 1) + ".";
        return false;
    }
    if (value < -32768 || value > 32767) {
        why = "Kerning values go from -32768 to 32767.";
        return false;
    }
    if (UsesGpos()) {
        // A copy is taken before SetPair so that a failed StoreGpos can return the in-memory GPOS
        // to the state of the raw bytes, which are still unchanged.
        otl::TGposKerning before = Gpos_;
        if (!Gpos_.SetPair(left, right, value, why))
            return false;
        if (!StoreGpos(why)) {
            Gpos_ = std::move(before);
            return false;
        }
        status = "GPOS: exception set in the first kerning lookup";
        const std::string kern = MirrorToKernTable(left, right, value);
        if (!kern.empty())
            status += "; kern table: " + kern;
        return true;
    }
    if (!Font.HasKern()) {
        // A kern table that is present only as raw bytes was not parsed; the edit is refused
        // rather than replacing that table.
        if (Font.FindRaw("kern")) {
            why = "This font's kern table is not in the Windows layout and is kept as it is.";
            return false;
        }
        Font.Kern = std::make_unique<TFTkern>();
        Font.AddTableRecord("kern");
    }
    // The cast keeps the value, since its range was checked above. removeZero is false, so a zero
    // is stored as a pair and the place is only Changed or Added.
    const TKernTableResult r = SetKernTablePair(*Font.Kern, left, right, int16_t(value), false);
    if (!r.why.empty()) {
        why = r.why;
        return false;
    }
    status = (r.place == TKernTablePlace::Changed ? "Changed in subtable " : "Added to subtable ") +
             std::to_string(r.subtable + 1);
    if (r.copiesRemoved)
        status += "; " + std::to_string(r.copiesRemoved) + " later copies removed";
    return true;
}

bool TFontKerning::Delete(uint16_t left, uint16_t right, std::string& status, std::string& why) {
    if (!UsesGpos()) {
        why = "The font has no GPOS kerning.";
        return false;
    }
    otl::TGposKerning before = Gpos_;
    if (!Gpos_.DeletePair(left, right, why))
        return false;
    if (!StoreGpos(why)) {
        Gpos_ = std::move(before);
        return false;
    }
    // Once the pair is deleted, another lookup or a class value may still kern it. That remaining
    // value is what the kern table gets, and a 0 removes the pair there.
    const otl::TKernApplied now = Gpos_.ValueOf(left, right);
    status = "GPOS: pair now " + std::to_string(now.value);
    const std::string kern = MirrorToKernTable(left, right, now.value);
    if (!kern.empty())
        status += "; kern table: " + kern;
    return true;
}

// "#12" gives 12; "#", "#12a", "#-1" and ids past the last glyph give -1. Any other text is
// compared with post names, with glyph g asked for as g + 1, and the lowest matching glyph wins.
int32_t GlyphByName(const TFTfont& font, const std::string& text) {
    if (text.empty())
        return -1;
    if (text[0] == '#') {
        char* end = nullptr;
        const long v = std::strtol(text.c_str() + 1, &end, 10);
        if (end == text.c_str() + 1 || *end != '\0' || v < 0 || v >= font.NumGlyphs())
            return -1;
        return int32_t(v);
    }
    if (!font.HasPost())
        return -1;
    TNameFormat2 entry;
    for (uint32_t g = 0; g < font.NumGlyphs(); ++g)
        if (font.Post->GetName(uint16_t(g + 1), entry) && entry.name == text)
            return int32_t(g);
    return -1;
}

// For each glyph, keeps the lowest nonzero code mapped to it across the platform 0 subtables and
// the Windows Unicode ones (encodings 1 and 10). Mappings to glyph 0, and glyphs beyond NumGlyphs,
// are skipped.
std::vector<uint32_t> CharactersOfGlyphs(const TFTfont& font) {
    std::vector<uint32_t> chars(font.NumGlyphs(), 0);
    if (!font.HasCmap())
        return chars;
    const auto take = [&](uint32_t code, uint32_t glyph) {
        if (glyph < chars.size() && code != 0 && (chars[glyph] == 0 || code < chars[glyph]))
            chars[glyph] = code;
    };
    // Subtables are numbered from 1 here.
    for (size_t p = 1; p <= font.Cmap->SubtableCount(); ++p) {
        const TCmapSubtable* s = font.Cmap->Subtable(p);
        const bool unicode = s->platformID == 0 || (s->platformID == 3 && (s->encodingID == 1 || s->encodingID == 10));
        if (!unicode)
            continue;
        if (s->IsEditable()) {
            for (const TCmapMapping& m : s->mappings)
                if (m.glyphId != 0)
                    take(m.code, m.glyphId);
            continue;
        }
        // Subtables kept as raw bytes are read only in format 12. A group from 0x41 to 0x43 with
        // glyph 5 maps those three codes to glyphs 5 to 7. The 64-bit counter lets a group that
        // ends at 0xFFFFFFFF finish, and each group stops at its first glyph past the end of
        // chars.
        std::vector<TCmapGroup> groups;
        if (s->format == 12 && TFTcmap::Format12Groups(s->raw, groups))
            for (const TCmapGroup& g : groups)
                for (uint64_t c = g.start; c <= g.end && c - g.start + g.glyph < chars.size(); ++c)
                    take(uint32_t(c), uint32_t(c - g.start + g.glyph));
    }
    return chars;
}

}  // namespace ovl
