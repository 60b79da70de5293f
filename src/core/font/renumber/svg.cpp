// SVG: documents by glyph range. A document draws glyph N with its element
// of id "glyphN", so the renumbering changes the documents as well as the
// ranges: every id "glyphN" (and every "#glyphN" that refers to one) becomes
// the glyph's new id, or "deleted-glyphN" when the glyph is deleted, so that
// the element no longer draws a glyph nor takes another's id. A range is
// split where deleted or inserted glyphs break it; a range whose glyphs are
// all deleted goes, and a document no range uses goes with it. A compressed
// document is kept as it is when none of its surviving glyphs changes id, and
// makes the table unreadable for the renumbering otherwise.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

constexpr size_t kHeaderSize = 10;
constexpr std::string_view kPrefix = "glyph";
constexpr std::string_view kDeleted = "deleted-";

bool NameChar(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' ||
           c == '.' || c == ':' || c >= 0x80;
}
bool Space(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The glyph id of "glyphN" at `at` (N in decimal without leading zeros) and
// where it ends; false when the text there is not one.
bool GlyphName(ByteSpan doc, size_t at, uint32_t& id, size_t& end) {
    if (doc.size() - at < kPrefix.size() + 1 ||
        !std::equal(kPrefix.begin(), kPrefix.end(), doc.begin() + ptrdiff_t(at)))
        return false;
    size_t p = at + kPrefix.size();
    if (doc[p] == '0' && p + 1 < doc.size() && doc[p + 1] >= '0' && doc[p + 1] <= '9')
        return false;
    uint64_t v = 0;
    for (; p < doc.size() && doc[p] >= '0' && doc[p] <= '9' && v <= 0xFFFF; ++p)
        v = v * 10 + (doc[p] - '0');
    if (p == at + kPrefix.size() || v > 0xFFFF)
        return false;
    id = uint32_t(v);
    end = p;
    return true;
}

// The document with its glyph ids renamed.
Bytes RenameIds(ByteSpan doc, const TGlyphIdMap& map) {
    Bytes out;
    out.reserve(doc.size());
    size_t copied = 0;
    const auto rename = [&](size_t at, size_t end, uint32_t id) {
        out.insert(out.end(), doc.begin() + ptrdiff_t(copied), doc.begin() + ptrdiff_t(at));
        const int32_t n = map.NewOf(id);
        std::string name = n == TGlyphIdMap::kNone ? std::string(kDeleted) + std::string(kPrefix) + std::to_string(id)
                                                   : std::string(kPrefix) + std::to_string(n);
        out.insert(out.end(), name.begin(), name.end());
        copied = end;
    };
    for (size_t i = 0; i < doc.size(); ++i) {
        uint32_t id = 0;
        size_t end = 0;
        if (doc[i] == '#') {
            // A reference: "#glyphN" not followed by more of a name.
            if (GlyphName(doc, i + 1, id, end) && (end == doc.size() || !NameChar(doc[end])) && id < map.OldCount()) {
                rename(i + 1, end, id);
                i = end - 1;
            }
        } else if (doc[i] == 'i' && i > 0 && (Space(doc[i - 1]) || doc[i - 1] == ':') && doc.size() - i > 2 &&
                   doc[i + 1] == 'd') {
            // An attribute id="glyphN" (or xml:id), the quote closing right after.
            size_t p = i + 2;
            while (p < doc.size() && Space(doc[p]))
                ++p;
            if (p == doc.size() || doc[p] != '=')
                continue;
            ++p;
            while (p < doc.size() && Space(doc[p]))
                ++p;
            if (p == doc.size() || (doc[p] != '"' && doc[p] != '\''))
                continue;
            const uint8_t quote = doc[p];
            if (GlyphName(doc, p + 1, id, end) && end < doc.size() && doc[end] == quote && id < map.OldCount()) {
                rename(p + 1, end, id);
                i = end;
            }
        }
    }
    out.insert(out.end(), doc.begin() + ptrdiff_t(copied), doc.end());
    return out;
}

bool Compressed(ByteSpan doc) { return doc.size() >= 2 && doc[0] == 0x1F && doc[1] == 0x8B; }

}  // namespace

bool RenumberSvg(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    Reader r(in);
    const uint16_t version = r.U16();
    const uint32_t listAt = r.U32();
    const uint32_t reserved = r.U32();
    if (!r.Ok())
        return why = "table too short for its header", false;
    if (version != 0)
        return why = "version " + std::to_string(version) + " not known", false;
    Reader lr(in);
    lr.Seek(listAt);
    const uint16_t count = lr.U16();
    if (!lr.Ok() || !lr.NeedRecords(count, 12))
        return why = "document records past the table's end", false;

    struct Range {
        uint16_t first, last;
        size_t doc;
    };
    std::vector<Range> ranges;
    std::map<std::pair<uint32_t, uint32_t>, size_t> docIndex;  // (offset, length) -> index among the documents kept
    std::vector<ByteSpan> docs;
    std::vector<bool> moves;   // a document with a glyph whose id changes
    std::vector<bool> used;    // a document that a surviving glyph still uses
    std::vector<bool> shifts;  // a document with a surviving glyph whose id changes
    int32_t previous = -1;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t first = lr.U16(), last = lr.U16();
        const uint32_t offset = lr.U32(), length = lr.U32();
        if (first > last || last >= map.OldCount())
            return why = "glyph range " + std::to_string(first) + "-" + std::to_string(last) + " beyond the font",
                   false;
        if (first <= previous)
            return why = "glyph ranges overlap or are out of order", false;
        previous = last;
        ByteSpan doc;
        if (!lr.Sub(uint64_t(listAt) + offset, length, doc))
            return why = "document past the table's end", false;
        auto found = docIndex.find({offset, length});
        if (found == docIndex.end()) {
            found = docIndex.emplace(std::make_pair(offset, length), docs.size()).first;
            docs.push_back(doc);
            moves.push_back(false);
            used.push_back(false);
            shifts.push_back(false);
        }
        const size_t d = found->second;
        for (uint32_t g = first; g <= last; ++g) {
            const int32_t n = map.NewOf(g);
            if (n != int32_t(g))
                moves[d] = true;
            if (n == TGlyphIdMap::kNone)
                continue;
            if (n != int32_t(g))
                shifts[d] = true;
            // Consecutive new ids drawn by one document share a range.
            if (!ranges.empty() && ranges.back().doc == d && ranges.back().last + 1 == n)
                ranges.back().last = uint16_t(n);
            else
                ranges.push_back({uint16_t(n), uint16_t(n), d});
            used[d] = true;
        }
    }
    if (ranges.size() > 0xFFFF)
        return why = "more than 65535 glyph ranges", false;
    for (size_t d = 0; d < docs.size(); ++d)
        if (used[d] && shifts[d] && Compressed(docs[d]))
            return why = "a compressed document names glyphs whose ids change", false;

    // The documents still used, in their first range's order.
    std::vector<size_t> newIndex(docs.size(), SIZE_MAX);
    std::vector<Bytes> kept;
    for (Range& g : ranges) {
        if (newIndex[g.doc] == SIZE_MAX) {
            newIndex[g.doc] = kept.size();
            const bool rename = moves[g.doc] && !Compressed(docs[g.doc]);
            kept.push_back(rename ? RenameIds(docs[g.doc], map) : Bytes(docs[g.doc].begin(), docs[g.doc].end()));
        }
        g.doc = newIndex[g.doc];
    }
    std::vector<uint64_t> docAt(kept.size());
    uint64_t at = 2 + uint64_t(ranges.size()) * 12;
    for (size_t d = 0; d < kept.size(); ++d) {
        docAt[d] = at;
        at += kept[d].size();
    }
    if (at > 0xFFFFFFFFull - kHeaderSize)
        return why = "table too large", false;

    Writer w;
    w.U16(version);
    w.U32(uint32_t(kHeaderSize));
    w.U32(reserved);
    w.U16(uint16_t(ranges.size()));
    for (const Range& g : ranges) {
        w.U16(g.first);
        w.U16(g.last);
        w.U32(uint32_t(docAt[g.doc]));
        w.U32(uint32_t(kept[g.doc].size()));
    }
    for (const Bytes& d : kept)
        w.Append(d);
    out = w.Take();
    return true;
}

}  // namespace ovl
