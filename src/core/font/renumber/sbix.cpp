// sbix: bitmap strikes, each with one glyph data record per glyph found
// through numGlyphs + 1 offsets (an empty record means no bitmap). A record of
// graphic type 'dupe' holds, instead of an image, the id of the glyph whose
// image it shows: that id follows the renumbering, and when its glyph is
// deleted the record takes a copy of that glyph's record.
#include <cstdint>
#include <vector>

#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

constexpr Tag kDupe = MakeTag("dupe");
constexpr size_t kRecordHeader = 8;  // originOffsetX, originOffsetY, graphicType
constexpr int kDupeChain = 8;        // 'dupe' records followed to find an image

}  // namespace

bool RenumberSbix(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    Reader r(in);
    const uint16_t version = r.U16();
    const uint16_t flags = r.U16();
    const uint32_t strikeCount = r.U32();
    if (!r.Ok())
        return why = "table too short for its header", false;
    if (version != 1)
        return why = "version " + std::to_string(version) + " not known", false;
    if (!r.NeedRecords(strikeCount, 4))
        return why = "strike offsets past the table's end", false;
    const size_t oldCount = map.OldCount(), newCount = map.NewCount();

    Writer w;
    w.U16(version);
    w.U16(flags);
    w.U32(strikeCount);
    const size_t offsetsAt = w.Size();
    w.Zeros(size_t(strikeCount) * 4);
    for (uint32_t s = 0; s < strikeCount; ++s) {
        const uint32_t strikeAt = r.U32();
        Reader sr(in);
        sr.Seek(strikeAt);
        const uint16_t ppem = sr.U16();
        const uint16_t ppi = sr.U16();
        if (!sr.NeedRecords(uint64_t(oldCount) + 1, 4))
            return why = "strike " + std::to_string(s) + " past the table's end", false;
        std::vector<ByteSpan> records(oldCount);
        uint32_t previous = sr.U32();
        for (size_t g = 0; g < oldCount; ++g) {
            const uint32_t next = sr.U32();
            if (next < previous || !sr.Sub(uint64_t(strikeAt) + previous, next - previous, records[g]))
                return why = "glyph data of glyph " + std::to_string(g) + " past the table's end", false;
            if (!records[g].empty() && records[g].size() < kRecordHeader)
                return why = "glyph data of glyph " + std::to_string(g) + " too short", false;
            previous = next;
        }
        // The bytes of the new glyphs' records.
        std::vector<Bytes> data(newCount);
        for (size_t n = 0; n < newCount; ++n) {
            const int32_t old = map.OldOf(uint32_t(n));
            if (old < 0)
                continue;
            ByteSpan rec = records[size_t(old)];
            for (int step = 0; !rec.empty(); ++step) {
                Reader h(rec);
                h.Skip(4);
                if (h.U32() != kDupe)
                    break;
                const uint16_t target = h.U16();
                if (!h.Ok() || target >= oldCount)
                    return why = "'dupe' record of glyph " + std::to_string(old) + " names a glyph beyond the font",
                           false;
                if (!map.Deletes(target)) {
                    data[n].assign(rec.begin(), rec.end());
                    data[n][kRecordHeader] = uint8_t(map.NewOf(target) >> 8);
                    data[n][kRecordHeader + 1] = uint8_t(map.NewOf(target));
                    rec = {};
                    break;
                }
                // The glyph it showed is deleted: its image comes here.
                if (step == kDupeChain) {
                    rec = {};  // a chain of 'dupe' records with no image at its end
                    break;
                }
                rec = records[target];
            }
            if (!rec.empty())
                data[n].assign(rec.begin(), rec.end());
        }
        w.PadTo4();
        const size_t at = w.Size();
        w.PatchU32(offsetsAt + size_t(s) * 4, uint32_t(at));
        w.U16(ppem);
        w.U16(ppi);
        uint64_t offset = 4 + (uint64_t(newCount) + 1) * 4;
        for (size_t n = 0; n <= newCount; ++n) {
            if (offset > 0xFFFFFFFFull)
                return why = "strike too large", false;
            w.U32(uint32_t(offset));
            if (n < newCount)
                offset += data[n].size();
        }
        for (const Bytes& d : data)
            w.Append(d);
        if (w.Size() > 0xFFFFFFFFull)
            return why = "table too large", false;
    }
    out = w.Take();
    return true;
}

}  // namespace ovl
