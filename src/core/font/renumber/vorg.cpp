// VORG: the vertical origins that differ from the default, one record per
// glyph, sorted by glyph id.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "font/renumber/raw_tables.h"

namespace ovl {

// Builds the new table from the old one: each record of a surviving glyph is carried over under
// its new id, and a deleted glyph's record is dropped. An inserted glyph gets no record, so it
// takes defaultY, which is written back unchanged.
bool RenumberVorg(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    Reader r(in);
    const uint16_t major = r.U16();
    const uint16_t minor = r.U16();
    const int16_t defaultY = r.S16();
    const uint16_t count = r.U16();
    if (!r.Ok())
        return why = "table too short for its header", false;
    if (major != 1)
        return why = "version " + std::to_string(major) + "." + std::to_string(minor) + " not known", false;
    if (!r.NeedRecords(count, 4))
        return why = "vertical origin records past the table's end", false;
    struct Record {
        uint16_t glyph;
        int16_t y;
    };
    std::vector<Record> records;
    records.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t glyph = r.U16();
        const int16_t y = r.S16();
        // Ids are checked against the old glyph count before NewOf, so an out-of-range record
        // fails the whole table instead of being dropped as if deleted.
        if (glyph >= map.OldCount())
            return why = "glyph " + std::to_string(glyph) + " beyond the font", false;
        const int32_t n = map.NewOf(glyph);
        if (n != TGlyphIdMap::kNone)
            records.push_back({uint16_t(n), y});
    }
    // The map keeps survivors in order, so sorted input stays sorted; the sort only reorders input
    // that was unsorted, and being stable keeps records of the same id in their first order.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.glyph < b.glyph; });
    Writer w;
    w.U16(major);
    w.U16(minor);
    w.S16(defaultY);
    // Fits in 16 bits: at most `count` records are kept.
    w.U16(uint16_t(records.size()));
    for (const Record& rec : records) {
        w.U16(rec.glyph);
        w.S16(rec.y);
    }
    out = w.Take();
    return true;
}

}  // namespace ovl
