/*
 * Converts OpenType Coverage and ClassDef tables between their bytes and flat in-memory lists, and
 * carries those lists through a glyph renumbering. The readers expand format 2 ranges into one
 * entry per glyph, so lookups and renumbering see one shape whatever the source format. The
 * writers count runs of consecutive glyphs to pick the smaller format again. Every failing read
 * returns with the output list empty and a reason in `why`.
 */
#include "font/otl/otl_common.h"

#include <algorithm>
#include <functional>

#include "font/renumber/renumber.h"

namespace ovl::otl {

// Binary search finds the glyph in a sorted list; with glyphs {5, 9, 12}, IndexOf(9) stops at
// position 1 and returns 1.
int32_t TCoverage::IndexOf(uint16_t glyph) const {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), glyph);
    if (it != glyphs.end() && *it == glyph)
        return int32_t(it - glyphs.begin());
    // A format 1 list out of order: look it up one by one.
    if (!std::is_sorted(glyphs.begin(), glyphs.end()))
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] == glyph)
                return int32_t(i);
    return -1;
}

// Relies on entries ascending by glyph, as ReadClassDef builds them; a glyph absent from the list
// is class 0.
uint16_t TClassDef::ClassOf(uint16_t glyph) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), glyph,
                               [](const std::pair<uint16_t, uint16_t>& e, uint16_t g) { return e.first < g; });
    return it != entries.end() && it->first == glyph ? it->second : 0;
}

namespace {

bool At(ByteSpan table, size_t offset, Reader& r, std::string& why, const char* what) {
    if (offset >= table.size()) {
        why = std::string(what) + " lies past the end of the table";
        return false;
    }
    r = Reader(table.subspan(offset));
    return true;
}

}  // namespace

bool ReadCoverage(ByteSpan table, size_t offset, TCoverage& out, std::string& why) {
    out.glyphs.clear();
    Reader r;
    if (!At(table, offset, r, why, "a coverage table"))
        return false;
    uint16_t format = r.U16();
    uint16_t count = r.U16();
    if (format == 1) {
        if (!r.NeedRecords(count, 2)) {
            why = "a coverage table's glyph list runs past the end of the table";
            return false;
        }
        out.glyphs.resize(count);
        for (uint16_t& g : out.glyphs)
            g = r.U16();
        return true;
    }
    if (format == 2) {
        if (!r.NeedRecords(count, 6)) {
            why = "a coverage table's ranges run past the end of the table";
            return false;
        }
        for (uint16_t k = 0; k < count; ++k) {
            uint16_t start = r.U16(), end = r.U16(), startIndex = r.U16();
            // Each range must run forward, start where the previous one left off in coverage
            // index, and begin above the last glyph so far; ranges (10,12,0) and (20,20,3) give
            // glyphs 10, 11, 12, 20, the second start index 3 matching the three glyphs already
            // expanded.
            if (end < start || startIndex != out.glyphs.size() || (!out.glyphs.empty() && start <= out.glyphs.back())) {
                why = "a coverage table's ranges are out of order";
                out.glyphs.clear();
                return false;
            }
            // A 32-bit counter lets a range ending at glyph 0xFFFF stop instead of wrapping.
            for (uint32_t g = start; g <= end; ++g)
                out.glyphs.push_back(uint16_t(g));
        }
        return true;
    }
    // When the header reads themselves failed, the table ends too soon, and that is reported
    // instead of a format read from missing bytes.
    why = r.Ok() ? "a coverage table has the unknown format " + std::to_string(format)
                 : "a coverage table lies past the end of the table";
    return false;
}

bool ReadClassDef(ByteSpan table, size_t offset, TClassDef& out, std::string& why) {
    out.entries.clear();
    Reader r;
    if (!At(table, offset, r, why, "a class definition table"))
        return false;
    uint16_t format = r.U16();
    if (format == 1) {
        uint16_t start = r.U16();
        uint16_t count = r.U16();
        // The sum keeps start + i within 16 bits: start 0xFFF0 with count 0x20 reaches 0x10010 and
        // is refused rather than wrapping to glyph 0.
        if (!r.NeedRecords(count, 2) || uint32_t(start) + count > 0x10000) {
            why = "a class definition table's class list runs past the end of the table";
            return false;
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t c = r.U16();
            if (c != 0)
                out.entries.emplace_back(uint16_t(start + i), c);
        }
        return true;
    }
    if (format == 2) {
        uint16_t count = r.U16();
        if (!r.NeedRecords(count, 6)) {
            why = "a class definition table's ranges run past the end of the table";
            return false;
        }
        int32_t last = -1;
        for (uint16_t k = 0; k < count; ++k) {
            uint16_t start = r.U16(), end = r.U16(), c = r.U16();
            // A start at or below the previous end means overlap or disorder; refusing it keeps
            // entries strictly ascending for ClassOf's binary search.
            if (end < start || int32_t(start) <= last) {
                why = "a class definition table's ranges overlap or are out of order";
                out.entries.clear();
                return false;
            }
            last = end;
            if (c == 0)
                continue;
            for (uint32_t g = start; g <= end; ++g)
                out.entries.emplace_back(uint16_t(g), c);
        }
        return true;
    }
    why = r.Ok() ? "a class definition table has the unknown format " + std::to_string(format)
                 : "a class definition table lies past the end of the table";
    return false;
}

Bytes WriteCoverage(const TCoverage& coverage) {
    const std::vector<uint16_t>& g = coverage.glyphs;
    bool sorted = std::adjacent_find(g.begin(), g.end(), std::greater_equal<uint16_t>()) == g.end();
    size_t ranges = 0;
    for (size_t i = 0; i < g.size(); ++i)
        if (i == 0 || g[i] != g[i - 1] + 1)
            ++ranges;
    Writer w;
    // Both headers are 4 bytes, so only the bodies compare: 2 bytes per glyph against 6 per range,
    // ties to format 1. Glyphs 1..10 give 20 against 6 (format 2); {1, 3, 5} give 6 against 18
    // (format 1); an empty list writes format 1 with count 0.
    if (!sorted || 2 * g.size() <= 6 * ranges) {
        w.U16(1);
        w.U16(uint16_t(g.size()));
        for (uint16_t v : g)
            w.U16(v);
        return w.Take();
    }
    w.U16(2);
    w.U16(uint16_t(ranges));
    for (size_t i = 0; i < g.size();) {
        size_t j = i;
        // g[j] + 1 is computed in int, so glyph 0xFFFF never seems to continue into glyph 0.
        while (j + 1 < g.size() && g[j + 1] == g[j] + 1)
            ++j;
        w.U16(g[i]);
        w.U16(g[j]);
        w.U16(uint16_t(i));
        i = j + 1;
    }
    return w.Take();
}

Bytes WriteClassDef(const TClassDef& classes) {
    const auto& e = classes.entries;
    Writer w;
    if (e.empty()) {
        w.U16(1);
        w.U16(0);
        w.U16(0);
        return w.Take();
    }
    size_t ranges = 0;
    for (size_t i = 0; i < e.size(); ++i)
        if (i == 0 || e[i].first != e[i - 1].first + 1 || e[i].second != e[i - 1].second)
            ++ranges;
    size_t span = size_t(e.back().first) - e.front().first + 1;
    // Format 1 costs 6 + 2 * span bytes and format 2 costs 4 + 6 * ranges, ties to format 2.
    // Entries (10,1), (11,2), (12,1) give 12 against 22 (format 1); (10,1), (500,1) give 988
    // against 16 (format 2).
    if (6 + 2 * span < 4 + 6 * ranges) {
        w.U16(1);
        w.U16(e.front().first);
        w.U16(uint16_t(span));
        size_t k = 0;
        for (uint32_t g = e.front().first; g <= e.back().first; ++g) {
            if (k < e.size() && e[k].first == g)
                w.U16(e[k++].second);
            else
                w.U16(0);
        }
        return w.Take();
    }
    w.U16(2);
    w.U16(uint16_t(ranges));
    for (size_t i = 0; i < e.size();) {
        size_t j = i;
        while (j + 1 < e.size() && e[j + 1].first == e[j].first + 1 && e[j + 1].second == e[i].second)
            ++j;
        w.U16(e[i].first);
        w.U16(e[j].first);
        w.U16(e[i].second);
        i = j + 1;
    }
    return w.Take();
}

// Survivors keep their input order, so a map that reorders ids can yield an unsorted list, which
// WriteCoverage then writes as format 1. Glyphs {4, 7, 9} with 7 removed give kept = {0, 2}.
TCoverage RenumberCoverage(const TCoverage& in, const TGlyphIdMap& map, std::vector<uint32_t>& kept) {
    TCoverage out;
    kept.clear();
    for (size_t i = 0; i < in.glyphs.size(); ++i) {
        int32_t n = map.NewOf(in.glyphs[i]);
        if (n == TGlyphIdMap::kNone)
            continue;
        out.glyphs.push_back(uint16_t(n));
        kept.push_back(uint32_t(i));
    }
    return out;
}

TClassDef RenumberClassDef(const TClassDef& in, const TGlyphIdMap& map) {
    TClassDef out;
    for (const auto& [glyph, c] : in.entries) {
        int32_t n = map.NewOf(glyph);
        if (n != TGlyphIdMap::kNone)
            out.entries.emplace_back(uint16_t(n), c);
    }
    return out;
}

}  // namespace ovl::otl
