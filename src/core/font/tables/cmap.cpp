/*
 * Reads, edits and writes the OpenType 'cmap' table. Read parses each encoding record: formats 0
 * and 4 become code-to-glyph mappings sorted by code, which the edit methods change, while every
 * other known format is checked and kept as raw bytes. Only the format 12 helpers and the glyph
 * renumbering rewrite those raw bytes. Subtables are named either by their platform/encoding pair
 * or by a position counted from 1, and Read drops a repeated pair so that both ways reach one
 * subtable. Write rebuilds format 0 or 4 from the mappings, copies raw bytes as they are, and lets
 * subtables with identical bytes share one offset.
 */
#include "font/tables/cmap.h"

#include "font/datatypes.h"

#include <algorithm>
#include <array>

namespace ovl {

namespace {

// In format 4 this code is the start and end of the closing segment. SetMapping refuses it, and
// WriteFormat4 filters it out before cutting segments.
constexpr uint16_t kClosingCode = 0xFFFF;
// Format 8's is32 array holds one bit for each of 65536 codes, so it is 8192 bytes. It sits
// between the 12-byte header and numGroups.
constexpr size_t kFormat8Is32Size = 8192;

// Compares codes only. It serves lower_bound over a subtable's mappings, which are kept sorted by
// code, and the stable_sort in ChangePlatformChecked.
bool CodeLess(const TCmapMapping& a, const TCmapMapping& b) { return a.code < b.code; }

// Index 0 reads as "subtable 1", so warnings count subtables from 1.
std::string SubtableName(size_t index) { return "cmap: subtable " + std::to_string(index + 1); }

// --- glyph renumbering ---------------------------------------------------

// A renumbering through an id map, as the glyph-set commands make it.
struct Renumber {
    // Indexed by old id; the span is not owned and must outlive the Renumber.
    std::span<const int32_t> table;  // the new id of each old id (-1 = removed)
    int64_t tail = 0;                // move of ids beyond the table

    // The new id, or -1 when the glyph is removed.
    int64_t Map(uint32_t id) const {
        // Ids inside the table take their entry. Ids beyond it are shifted by tail and floored at
        // 0, so they are never reported as removed. Example: with a 10-entry table and tail -2, id
        // 12 becomes 10; with tail -20 it becomes 0.
        return id < table.size() ? int64_t(table[id]) : std::max<int64_t>(0, int64_t(id) + tail);
    }
};

// New ids outside 0..0xFFFF are pinned to the nearest end, because these formats store glyph ids
// in 16 bits.
uint16_t Clamp16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// Big-endian; the caller must already have room at `at` and `at + 1`.
void PutU16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void PutU32(Bytes& b, size_t at, uint32_t v) {
    PutU16(b, at, uint16_t(v >> 16));
    PutU16(b, at + 2, uint16_t(v));
}

// Formats 6 and 10: an array of glyph ids in which 0 means "no glyph".
// Removing a glyph turns its entries into 0, so the array keeps its shape.
bool RenumberTrimmedArray(Bytes& raw, size_t countAt, bool count32, size_t arrayAt, const Renumber& op) {
    // The count is 16-bit at countAt for format 6 and 32-bit for format 10. Every entry is checked
    // to lie in the bytes before any is rewritten, and each entry is read before it is overwritten
    // in place. Returns false untouched when the array does not fit.
    Reader r(raw);
    r.Seek(countAt);
    uint32_t count = count32 ? r.U32() : r.U16();
    if (!r.Seek(arrayAt) || !r.NeedRecords(count, 2))
        return false;
    bool removed = false;
    for (uint32_t i = 0; i < count; ++i) {
        size_t at = arrayAt + 2 * size_t(i);
        uint16_t id = r.U16();
        // An entry of 0 is left as it is and never goes through the map.
        if (id == 0)
            continue;
        int64_t mapped = op.Map(id);
        removed = removed || mapped < 0;
        PutU16(raw, at, mapped < 0 ? 0 : Clamp16(mapped));
    }
    return removed;
}

// Codes start..end inclusive. For consecutive formats, glyph is the id of start; for format 13 it
// is the id of every code.
struct Group {
    uint32_t start, end, glyph;
};

// Formats 8 and 12 map each group to consecutive glyphs; format 13 maps a
// whole group to one glyph. A consecutive group is cut wherever the mapped
// ids stop being consecutive or a glyph goes.
std::vector<Group> RenumberGroups(const std::vector<Group>& in, bool manyToOne, const Renumber& op, bool& removed) {
    std::vector<Group> out;
    out.reserve(in.size() + 2);
    for (const Group& g : in) {
        if (manyToOne) {
            // One lookup decides the whole group, and a removed glyph drops every code in it.
            int64_t m = op.Map(g.glyph);
            if (m >= 0)
                out.push_back({g.start, g.end, uint32_t(m)});
            else
                removed = true;
            continue;
        }
        // Glyph ids are 16-bit: codes mapped beyond 0xFFFF name no glyph and
        // keep their group's arithmetic.
        uint64_t n = uint64_t(g.end) - g.start;
        // walk is how far the ids may step before passing 0xFFFF. Example: glyph 0xFFF0 with n =
        // 100 gives walk 15, so codes start..start+15 are mapped one by one. A glyph already above
        // 0xFFFF gives walk 0, and only its first id is mapped.
        uint64_t walk = g.glyph > 0xFFFF ? 0 : std::min<uint64_t>(n, 0xFFFFu - g.glyph);
        bool open = false;
        Group cur{};
        int64_t prev = 0;
        for (uint64_t i = 0; i <= walk; ++i) {
            int64_t m = op.Map(uint32_t(g.glyph + i));
            // A removed glyph ends any open group, and its code is left unmapped.
            if (m < 0) {
                removed = true;
                if (open)
                    out.push_back(cur);
                open = false;
                continue;
            }
            // The group continues while each new id follows the last one. Example: old ids 5, 6, 7
            // mapped to 3, 4, 9 give the groups start..start+1 → 3 and start+2 → 9.
            if (open && m == prev + 1) {
                cur.end = uint32_t(g.start + i);
            } else {
                if (open)
                    out.push_back(cur);
                cur = {uint32_t(g.start + i), uint32_t(g.start + i), uint32_t(m)};
                open = true;
            }
            prev = m;
        }
        if (open) {
            // walk < n only when the ids would pass 0xFFFF. If the last stepped code was removed,
            // no group is open and the tail is dropped with it.
            if (walk < n)
                cur.end = g.end;  // the tail beyond id 0xFFFF follows its group
            out.push_back(cur);
        }
    }
    return out;
}

// headerSize counts up to and including numGroups, so numGroups is read from its last 4 bytes. The
// header is copied unchanged (for format 8 this includes is32), the groups are rewritten, and the
// 32-bit length at offset 4 is patched to the new size.
bool RenumberGroupFormat(Bytes& raw, size_t headerSize, bool manyToOne, const Renumber& op) {
    Reader r(raw);
    r.Seek(headerSize - 4);
    uint32_t numGroups = r.U32();
    // Each group is 12 bytes (start, end, glyph). A short subtable returns false and is left
    // unchanged.
    if (!r.NeedRecords(numGroups, 12))
        return false;
    std::vector<Group> groups(numGroups);
    for (Group& g : groups) {
        g.start = r.U32();
        g.end = r.U32();
        g.glyph = r.U32();
    }
    bool removed = false;
    std::vector<Group> renumbered = RenumberGroups(groups, manyToOne, op, removed);
    Writer w;
    w.Append(ByteSpan(raw).first(headerSize - 4));
    w.U32(uint32_t(renumbered.size()));
    for (const Group& g : renumbered) {
        w.U32(g.start);
        w.U32(g.end);
        w.U32(g.glyph);
    }
    Bytes out = w.Take();
    PutU32(out, 4, uint32_t(out.size()));
    raw = std::move(out);
    return removed;
}

// Format 14: default UVS tables hold no glyph ids and are copied; the
// non-default tables are rebuilt without the removed glyph.
bool RenumberFormat14(Bytes& raw, const Renumber& op) {
    Reader r(raw);
    // Skips format and length to reach numRecords at offset 6.
    r.Skip(6);
    uint32_t numRecords = r.U32();
    if (!r.NeedRecords(numRecords, 11))
        return false;
    struct Rec {
        uint32_t selector, defaultOffset, nonDefaultOffset;
    };
    std::vector<Rec> recs(numRecords);
    for (Rec& rec : recs) {
        uint32_t hi = r.U8();
        rec.selector = (hi << 16) | r.U16();
        rec.defaultOffset = r.U32();
        rec.nonDefaultOffset = r.U32();
    }
    bool removed = false;
    Writer w;
    w.U16(14);
    w.U32(0);  // length, patched below
    w.U32(numRecords);
    size_t recordsAt = w.Size();
    // The record array is zeroed here and each record is filled in after the tables it points to
    // have been appended.
    w.Zeros(11 * size_t(numRecords));
    Bytes out = w.Take();
    for (size_t i = 0; i < recs.size(); ++i) {
        const Rec& rec = recs[i];
        uint32_t newDefault = 0, newNonDefault = 0;
        // A default table is a 32-bit count followed by 4-byte ranges, so 4 + 4n bytes are copied
        // unchanged.
        if (rec.defaultOffset) {
            Reader d(raw);
            d.Seek(rec.defaultOffset);
            uint32_t n = d.U32();
            if (!d.NeedRecords(n, 4))
                return false;
            newDefault = uint32_t(out.size());
            ByteSpan table = ByteSpan(raw).subspan(rec.defaultOffset, 4 + 4 * size_t(n));
            out.insert(out.end(), table.begin(), table.end());
        }
        // Non-default entries are 5 bytes: a 24-bit code and a 16-bit glyph id.
        if (rec.nonDefaultOffset) {
            Reader d(raw);
            d.Seek(rec.nonDefaultOffset);
            uint32_t n = d.U32();
            if (!d.NeedRecords(n, 5))
                return false;
            Writer t;
            t.U32(0);
            uint32_t kept = 0;
            for (uint32_t k = 0; k < n; ++k) {
                uint32_t hi = d.U8();
                uint32_t code = (hi << 16) | d.U16();
                int64_t m = op.Map(d.U16());
                if (m < 0) {
                    removed = true;
                    continue;
                }
                t.U8(uint8_t(code >> 16));
                t.U16(uint16_t(code));
                t.U16(Clamp16(m));
                ++kept;
            }
            // When every entry of a record is removed, no table is written and its offset stays 0,
            // meaning "none".
            if (kept) {
                Bytes tb = t.Take();
                PutU32(tb, 0, kept);
                newNonDefault = uint32_t(out.size());
                out.insert(out.end(), tb.begin(), tb.end());
            }
        }
        size_t at = recordsAt + 11 * i;
        out[at] = uint8_t(rec.selector >> 16);
        PutU16(out, at + 1, uint16_t(rec.selector));
        PutU32(out, at + 3, newDefault);
        PutU32(out, at + 7, newNonDefault);
    }
    // The 32-bit length at offset 2 is patched once all tables are placed.
    PutU32(out, 2, uint32_t(out.size()));
    raw = std::move(out);
    return removed;
}

// Returns whether a mapping was dropped.
bool RenumberRaw(TCmapSubtable& s, const Renumber& op) {
    // Header offsets of the count fields. Format 6 keeps a 16-bit count at 8 with the array at 10.
    // Format 10 keeps a 32-bit count at 16 with the array at 20. Format 8 has 12 header bytes,
    // plus is32, plus numGroups. Formats 12 and 13 have 16 header bytes, numGroups included.
    switch (s.format) {
    case 6: return RenumberTrimmedArray(s.raw, 8, false, 10, op);
    case 10: return RenumberTrimmedArray(s.raw, 16, true, 20, op);
    case 8: return RenumberGroupFormat(s.raw, 12 + kFormat8Is32Size + 4, false, op);
    case 12: return RenumberGroupFormat(s.raw, 16, false, op);
    case 13: return RenumberGroupFormat(s.raw, 16, true, op);
    case 14: return RenumberFormat14(s.raw, op);
    default: return false;  // format 2: see the header
    }
}

// --- reading -------------------------------------------------------------

// The span of a subtable of a format kept as bytes; checks its structure so
// renumbering can rely on it. Empty message on success.
std::string CheckRawSubtable(uint16_t format, ByteSpan tableFromOffset, ByteSpan& out) {
    Reader r(tableFromOffset);
    uint64_t length = 0;
    switch (format) {
    case 2:
    case 6:
        r.U16();
        length = r.U16();
        break;
    case 8:
    case 10:
    case 12:
    case 13:
        r.U32();
        length = r.U32();
        break;
    case 14:
        r.U16();
        length = r.U32();
        break;
    default: return "has format " + std::to_string(format) + ", which is not known";
    }
    // Unlike formats 0 and 4, a raw subtable whose length passes the table's end is refused, not
    // shortened.
    if (!r.Ok() || !r.Sub(0, length, out))
        return "length " + std::to_string(length) + " beyond the table";
    Reader s(out);
    switch (format) {
    case 2:
        // 6 header bytes plus 256 two-byte subHeaderKeys make the 518-byte minimum.
        if (length < 6 + 512)
            return "format 2 too short for its sub-header keys";
        break;
    case 6: {
        s.Skip(8);
        uint16_t n = s.U16();
        if (!s.NeedRecords(n, 2))
            return "entryCount " + std::to_string(n) + " beyond the subtable";
        break;
    }
    case 10: {
        s.Skip(16);
        uint32_t n = s.U32();
        if (!s.NeedRecords(n, 2))
            return "numChars " + std::to_string(n) + " beyond the subtable";
        break;
    }
    case 8:
    case 12:
    case 13: {
        // Format 8 has format, reserved, length and language (12 bytes), then is32, before
        // numGroups.
        s.Skip(format == 8 ? 12 + kFormat8Is32Size : 12);
        uint32_t n = s.U32();
        if (!s.NeedRecords(n, 12))
            return "numGroups " + std::to_string(n) + " beyond the subtable";
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t start = s.U32(), end = s.U32();
            s.U32();
            if (end < start)
                return "group " + std::to_string(i + 1) + " ends before it starts";
        }
        break;
    }
    case 14: {
        s.Skip(6);
        uint32_t n = s.U32();
        if (!s.NeedRecords(n, 11))
            return "numVarSelectorRecords " + std::to_string(n) + " beyond the subtable";
        for (uint32_t i = 0; i < n; ++i) {
            s.Skip(3);
            // The first offset is the default table, with 4-byte entries; the second is the
            // non-default table, with 5-byte entries.
            uint32_t offsets[2] = {s.U32(), s.U32()};
            for (int k = 0; k < 2; ++k) {
                if (!offsets[k])
                    continue;
                Reader t(out);
                // A failed Seek leaves the reader not Ok, so the check below rejects it.
                uint32_t count = t.Seek(offsets[k]) ? t.U32() : 0;
                if (!t.Ok() || !t.NeedRecords(count, k == 0 ? 4 : 5))
                    return "variation selector record " + std::to_string(i + 1) + " table beyond the subtable";
            }
        }
        break;
    }
    }
    // Header reads that ran past the cut make the reader fail. That is checked once here, after
    // the format-specific checks.
    if (!s.Ok())
        return "format " + std::to_string(format) + " header beyond the subtable";
    return {};
}

// The span a format 0 or 4 subtable may read: its length, or up to the end
// of the table when the length claims more (a common fault of old tools).
ByteSpan EditableSpan(ByteSpan tableFromOffset, uint16_t length, const std::string& which,
                      std::vector<std::string>& warnings) {
    if (length > tableFromOffset.size()) {
        warnings.push_back(which + " length " + std::to_string(length) + " beyond the table; read to the table's end");
        return tableFromOffset;
    }
    return tableFromOffset.first(length);
}

// Layout: format, length, language, then one glyph byte per code. A short subtable maps only the
// codes it has bytes for, and each code present gets a mapping, even to glyph 0.
std::string ReadFormat0(ByteSpan span, TCmapSubtable& s) {
    Reader r(span);
    r.Skip(4);
    s.language = r.U16();
    if (!r.Ok())
        return "format 0 header beyond the subtable";
    size_t n = std::min<size_t>(r.Left(), 256);
    s.mappings.resize(n);
    for (size_t c = 0; c < n; ++c)
        s.mappings[c] = {uint16_t(c), r.U8()};
    return {};
}

// The 14-byte header ends with three search fields, which are skipped. Mappings come out sorted by
// code, which FindCode and SetMapping rely on.
std::string ReadFormat4(ByteSpan span, TCmapSubtable& s, const std::string& which, std::vector<std::string>& warnings) {
    Reader r(span);
    r.Skip(4);
    s.language = r.U16();
    uint16_t segCountX2 = r.U16();
    r.Skip(6);
    if (!r.Ok())
        return "format 4 header beyond the subtable";
    if (segCountX2 == 0 || segCountX2 % 2)
        return "format 4 segCountX2 " + std::to_string(segCountX2) + " is not valid";
    size_t segCount = segCountX2 / 2;
    // endCode, reservedPad, startCode, idDelta, idRangeOffset
    if (!r.NeedRecords(segCount * 4 + 1, 2))
        return "format 4 segCount " + std::to_string(segCount) + " beyond the subtable";
    // Example: segCountX2 6 puts endCode at 14..19, the pad at 20, startCode at 22..27, idDelta at
    // 28..33 and idRangeOffset at 34..39.
    const size_t endAt = 14, startAt = endAt + segCountX2 + 2, deltaAt = startAt + segCountX2,
                 rangeAt = deltaAt + segCountX2;
    auto at16 = [&](size_t pos) { return uint16_t(span[pos] << 8 | span[pos + 1]); };
    struct Seg {
        uint16_t start, end, delta, rangeOffset;
        size_t rangeOffsetPos;
    };
    std::vector<Seg> segs;
    segs.reserve(segCount);
    for (size_t i = 0; i < segCount; ++i) {
        Seg g{at16(startAt + 2 * i), at16(endAt + 2 * i), at16(deltaAt + 2 * i), at16(rangeAt + 2 * i),
              rangeAt + 2 * i};
        // A segment starting at 0xFFFF is skipped wherever it stands in the array.
        if (g.start == kClosingCode)
            continue;  // the closing segment, whatever it holds
        if (g.end < g.start) {
            warnings.push_back(which + " segment " + std::to_string(i + 1) + " ends before it starts; skipped");
            continue;
        }
        // Segments must rise and must not overlap, so that the pushed mappings stay sorted with no
        // repeated code.
        if (!segs.empty() && g.start <= segs.back().end)
            return "format 4 segment " + std::to_string(i + 1) + " overlaps or is out of order";
        segs.push_back(g);
    }
    for (const Seg& g : segs) {
        uint16_t last = g.end == kClosingCode ? kClosingCode - 1 : g.end;  // 0xFFFF is never a character here
        for (uint32_t c = g.start; c <= last; ++c) {
            uint16_t glyph;
            if (g.rangeOffset == 0) {
                // The delta is added modulo 65536.
                glyph = uint16_t(c + g.delta);
            } else {
                // idRangeOffset counts from its own entry. Example: entry at 34 holding 6, segment
                // start 0x41: code 0x42 reads its glyph at 34 + 6 + 2 = 42.
                uint64_t pos = uint64_t(g.rangeOffsetPos) + g.rangeOffset + 2 * uint64_t(c - g.start);
                if (pos > span.size() || span.size() - pos < 2)
                    return "format 4 idRangeOffset of code " + std::to_string(c) + " beyond the subtable";
                glyph = at16(size_t(pos));
                // 0 in the glyph array means no glyph and stays 0 without the delta.
                if (glyph != 0)
                    glyph = uint16_t(glyph + g.delta);
            }
            s.mappings.push_back({uint16_t(c), glyph});
        }
    }
    return {};
}

// --- writing -------------------------------------------------------------

Bytes WriteFormat0(const TCmapSubtable& s) {
    // Length 262 is 6 header bytes plus 256 glyph bytes. Codes with no mapping get glyph 0.
    Writer w;
    w.U16(0);
    w.U16(262);
    w.U16(s.language);
    std::array<uint8_t, 256> glyphs{};
    for (const TCmapMapping& m : s.mappings)
        glyphs[m.code] = uint8_t(m.glyphId);  // callers checked < 256
    for (uint8_t g : glyphs)
        w.U8(g);
    return w.Take();
}

// first and last index the mapping vector. range means the glyph ids are listed in the glyph array
// instead of derived from a delta.
struct Segment {
    size_t first, last;  // mapping positions
    bool range;
};

// Splits sorted mappings into format 4 segments. A delta segment costs 8 bytes; a range segment
// costs 8 bytes plus 2 per code.
std::vector<Segment> CutSegments(const std::vector<TCmapMapping>& m) {
    const size_t n = m.size();
    auto consecutive = [&](size_t k) { return m[k + 1].code == m[k].code + 1; };
    auto deltaStep = [&](size_t k) { return consecutive(k) && m[k + 1].glyphId == uint16_t(m[k].glyphId + 1); };
    // deltaRun[k]: length of the delta run starting at k.
    std::vector<uint32_t> deltaRun(n, 1);
    // Built from the back: a step that keeps both code and glyph rising by 1 extends the following
    // run. Example: codes 10, 11, 12 on glyphs 5, 6, 9 give deltaRun = {2, 1, 1}.
    for (size_t k = n; k-- > 1;)
        if (deltaStep(k - 1))
            deltaRun[k - 1] = deltaRun[k] + 1;
    std::vector<Segment> segs;
    size_t p = 0;
    while (p < n) {
        size_t i = p + deltaRun[p] - 1;
        // A run of 4 or more becomes a delta segment covering exactly that run.
        if (deltaRun[p] >= 4) {
            segs.push_back({p, i, false});
        } else if (i + 1 < n && m[i + 1].code == uint32_t(m[p].code) + deltaRun[p]) {
            size_t j = i + 1;
            while (j + 1 < n && consecutive(j))
                ++j;
            // In a range longer than 9 mappings, the range ends just before the first later
            // position that starts a delta run of 9 or more, so that run gets its own delta
            // segment.
            if (j - p + 1 > 9) {
                for (size_t k = p + 1; k <= j; ++k) {
                    if (deltaRun[k] >= 9) {
                        j = k - 1;
                        break;
                    }
                }
            }
            i = j;
            segs.push_back({p, i, true});
        } else {
            // A short run with a code gap after it becomes a delta segment of 1 to 3 mappings.
            segs.push_back({p, i, false});
        }
        p = i + 1;
    }
    return segs;
}

// Mappings at 0xFFFF are dropped and a closing segment is always added, so segCount is one more
// than the cut segments.
Bytes WriteFormat4(const TCmapSubtable& s, size_t index) {
    const std::string which = "cmap: format 4 subtable " + std::to_string(index + 1);
    std::vector<TCmapMapping> m;
    m.reserve(s.mappings.size());
    for (const TCmapMapping& e : s.mappings)
        if (e.code != kClosingCode)
            m.push_back(e);
    std::vector<Segment> segs = CutSegments(m);
    const uint64_t segCount = segs.size() + 1;
    uint64_t rangeCodes = 0;
    for (const Segment& g : segs)
        if (g.range)
            rangeCodes += g.last - g.first + 1;
    // 14 header bytes plus reservedPad make 16, then 2 bytes per segment in each of four arrays,
    // then the range glyph ids. Example: 2 cut segments, one of them a range of 3 codes, gives 16
    // + 8·3 + 6 = 46.
    const uint64_t length = 16 + 8 * segCount + 2 * rangeCodes;
    // Throws rather than write a length that wraps.
    if (length > 0xFFFF)
        throw TFontWriteError(which + " too long for its 16-bit length (" + std::to_string(length) + " bytes)");
    Writer w;
    w.Reserve(size_t(length));
    w.U16(4);
    w.U16(uint16_t(length));
    w.U16(s.language);
    w.U16(uint16_t(2 * segCount));
    SearchHeader h = BinarySearchHeader(uint32_t(segCount), 2);
    w.U16(h.searchRange);
    w.U16(h.entrySelector);
    w.U16(h.rangeShift);
    for (const Segment& g : segs)
        w.U16(m[g.last].code);
    w.U16(kClosingCode);
    w.U16(0);  // reservedPad
    for (const Segment& g : segs)
        w.U16(m[g.first].code);
    w.U16(kClosingCode);
    for (const Segment& g : segs)
        w.U16(g.range ? 0 : uint16_t(m[g.first].glyphId - m[g.first].code));
    // With delta 1 the closing segment maps 0xFFFF to glyph 0 (0xFFFF + 1 wraps).
    w.U16(1);
    uint64_t written = 0;
    for (size_t k = 0; k < segs.size(); ++k) {
        if (!segs[k].range) {
            w.U16(0);
            continue;
        }
        // From this entry of idRangeOffset to the segment's first glyph id.
        w.CheckedU16(int64_t(2 * (segCount - k + written)), which + " idRangeOffset");
        written += segs[k].last - segs[k].first + 1;
    }
    // The closing segment has idRangeOffset 0.
    w.U16(0);
    for (const Segment& g : segs)
        if (g.range)
            for (size_t k = g.first; k <= g.last; ++k)
                w.U16(m[k].glyphId);
    return w.Take();
}

bool FitsFormat0(const TCmapSubtable& s) {
    return std::all_of(s.mappings.begin(), s.mappings.end(),
                       [](const TCmapMapping& m) { return m.code < 256 && m.glyphId < 256; });
}

}  // namespace

// --- queries and edits ----------------------------------------------------

TCmapSubtable* TFTcmap::Find(uint16_t p, uint16_t e) {
    for (TCmapSubtable& s : subtables_)
        if (s.platformID == p && s.encodingID == e)
            return &s;
    return nullptr;
}

const TCmapSubtable* TFTcmap::Find(uint16_t p, uint16_t e) const {
    for (const TCmapSubtable& s : subtables_)
        if (s.platformID == p && s.encodingID == e)
            return &s;
    return nullptr;
}

// Positions count from 1, so 0 or any position past the end gives null.
TCmapSubtable* TFTcmap::MutableSubtable(size_t position) {
    return position >= 1 && position <= subtables_.size() ? &subtables_[position - 1] : nullptr;
}

// Only raw subtables are renumbered here; editable ones and an empty id table return false
// untouched. The result is true only when some mapping was dropped, not merely renumbered.
bool TFTcmap::RemapRawSubtable(TCmapSubtable& subtable, std::span<const int32_t> newIds, int64_t tail) {
    if (subtable.IsEditable() || newIds.empty())
        return false;
    return RenumberRaw(subtable, Renumber{newIds, tail});
}

const TCmapSubtable* TFTcmap::Subtable(size_t position) const {
    return position >= 1 && position <= subtables_.size() ? &subtables_[position - 1] : nullptr;
}

// For raw subtables the language comes from their bytes: 16-bit at offset 4 for formats 2 and 6,
// 32-bit at offset 8 for formats 8 to 13. Format 14 reports 0.
bool TFTcmap::SubtableHeader(size_t position, TCmapSubtableHeader& header) const {
    const TCmapSubtable* s = Subtable(position);
    if (!s)
        return false;
    header.platformID = s->platformID;
    header.encodingID = s->encodingID;
    header.format = s->format;
    header.language = s->language;
    if (!s->IsEditable()) {
        Reader r(s->raw);
        switch (s->format) {
        case 2:
        case 6:
            r.Skip(4);
            header.language = r.U16();
            break;
        case 8:
        case 10:
        case 12:
        case 13:
            r.Skip(8);
            header.language = r.U32();
            break;
        default: header.language = 0;
        }
    }
    return true;
}

// Returns a position from 1, or 0 when no subtable has the pair.
size_t TFTcmap::FindSubtable(uint16_t p, uint16_t e) const {
    for (size_t i = 0; i < subtables_.size(); ++i)
        if (subtables_[i].platformID == p && subtables_[i].encodingID == e)
            return i + 1;
    return 0;
}

// A raw subtable holds no mappings and counts 0.
size_t TFTcmap::MappingCount(uint16_t p, uint16_t e) const {
    const TCmapSubtable* s = Find(p, e);
    return s ? s->mappings.size() : 0;
}

bool TFTcmap::Mapping(size_t subtablePosition, size_t mappingPosition, TCmapMapping& mapping) const {
    const TCmapSubtable* s = Subtable(subtablePosition);
    if (!s || mappingPosition < 1 || mappingPosition > s->mappings.size())
        return false;
    mapping = s->mappings[mappingPosition - 1];
    return true;
}

// Binary search over mappings sorted by code. Returns a position from 1, or -1.
long TFTcmap::FindCode(uint16_t p, uint16_t e, uint16_t code) const {
    const TCmapSubtable* s = Find(p, e);
    if (!s)
        return -1;
    auto at = std::lower_bound(s->mappings.begin(), s->mappings.end(), TCmapMapping{code, 0}, CodeLess);
    if (at == s->mappings.end() || at->code != code)
        return -1;
    return long(at - s->mappings.begin()) + 1;
}

// Replaces or inserts in place, so the mappings stay sorted. The format may move to 4 here but is
// never set back to 0.
bool TFTcmap::SetMapping(uint16_t p, uint16_t e, uint16_t code, uint16_t glyphId) {
    TCmapSubtable* s = Find(p, e);
    if (!s || !s->IsEditable() || code == kClosingCode)
        return false;
    auto at = std::lower_bound(s->mappings.begin(), s->mappings.end(), TCmapMapping{code, 0}, CodeLess);
    // Format 0 holds codes and glyph ids up to 255 only; the writer writes
    // anything more as format 4, and so the subtable says.
    const bool beyondFormat0 = code > 255 || glyphId > 255;
    if (at != s->mappings.end() && at->code == code) {
        at->glyphId = glyphId;
        if (beyondFormat0)
            s->format = 4;
        return true;
    }
    // At kMaxMappings a new code is refused, but an existing code can still be changed.
    if (s->mappings.size() >= kMaxMappings)
        return false;
    s->mappings.insert(at, {code, glyphId});
    // Example: a format 0 subtable keeps format 0 only when this insert brings it to exactly 256
    // mappings with small values.
    if (s->mappings.size() != 256 || beyondFormat0)
        s->format = 4;
    return true;
}

// --- format 12 groups ---------------------------------------------------------

namespace {

constexpr size_t kFormat12Header = 16;

// Big-endian reads with no bounds check; callers check sizes first.
uint16_t GetU16(ByteSpan b, size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }
uint32_t GetU32(ByteSpan b, size_t at) { return (uint32_t(GetU16(b, at)) << 16) | GetU16(b, at + 2); }

// Header: format 12, reserved 0, 32-bit length, language and numGroups (16 bytes), then 12 bytes
// per group.
Bytes WriteFormat12(const std::vector<TCmapGroup>& groups, uint32_t language) {
    Writer w;
    w.U16(12);
    w.U16(0);
    w.U32(uint32_t(kFormat12Header + 12 * groups.size()));
    w.U32(language);
    w.U32(uint32_t(groups.size()));
    for (const TCmapGroup& g : groups) {
        w.U32(g.start);
        w.U32(g.end);
        w.U32(g.glyph);
    }
    return w.Take();
}

// Takes `code` out of the groups, cutting the group that holds it.
bool CutCode(std::vector<TCmapGroup>& groups, uint32_t code) {
    auto at = std::upper_bound(groups.begin(), groups.end(), code,
                               [](uint32_t c, const TCmapGroup& g) { return c < g.start; });
    if (at == groups.begin())
        return false;
    --at;
    if (code > at->end)
        return false;
    const TCmapGroup g = *at;
    std::vector<TCmapGroup> parts;
    if (code > g.start)
        parts.push_back({g.start, code - 1, g.glyph});
    if (code < g.end)
        parts.push_back({code + 1, g.end, g.glyph + (code + 1 - g.start)});
    at = groups.erase(at);
    groups.insert(at, parts.begin(), parts.end());
    return true;
}

}  // namespace

// Needs format 12 at offset 0 and a numGroups at offset 12 whose groups fit the bytes. The length
// field is not consulted.
bool TFTcmap::Format12Groups(ByteSpan raw, std::vector<TCmapGroup>& groups) {
    groups.clear();
    if (raw.size() < kFormat12Header || GetU16(raw, 0) != 12)
        return false;
    const uint32_t n = GetU32(raw, 12);
    if (n > (raw.size() - kFormat12Header) / 12)
        return false;
    groups.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t at = kFormat12Header + 12 * size_t(i);
        groups.push_back({GetU32(raw, at), GetU32(raw, at + 4), GetU32(raw, at + 8)});
    }
    return true;
}

// A linear scan of the groups. The glyph is the group's first id plus the code's distance from
// start; -1 when not format 12 or not mapped.
long TFTcmap::LongCodeGlyph(size_t position, uint32_t code) const {
    const TCmapSubtable* s = Subtable(position);
    std::vector<TCmapGroup> groups;
    if (!s || s->format != 12 || !Format12Groups(s->raw, groups))
        return -1;
    for (const TCmapGroup& g : groups)
        if (code >= g.start && code <= g.end)
            return long(g.glyph + (code - g.start));
    return -1;
}

// Cuts code from any group and inserts a one-code group in order, then joins it with the next
// group and then with the previous one. Example: 10..12 → 20 and 14..15 → 24; setting 13 → 23
// gives one group 10..15 → 20. The language at offset 8 is kept.
bool TFTcmap::SetLongMapping(size_t position, uint32_t code, uint16_t glyphId) {
    TCmapSubtable* s = MutableSubtable(position);
    std::vector<TCmapGroup> groups;
    if (!s || s->format != 12 || code > kMaxLongCode || !Format12Groups(s->raw, groups))
        return false;
    CutCode(groups, code);
    auto at = std::lower_bound(groups.begin(), groups.end(), code,
                               [](const TCmapGroup& g, uint32_t c) { return g.start < c; });
    at = groups.insert(at, {code, code, glyphId});
    // Join the neighbours that continue the same run of glyphs.
    if (at + 1 != groups.end() && (at + 1)->start == code + 1 && (at + 1)->glyph == uint32_t(glyphId) + 1) {
        at->end = (at + 1)->end;
        groups.erase(at + 1);
    }
    if (at != groups.begin()) {
        auto before = at - 1;
        if (before->end + 1 == code && before->glyph + (code - before->start) == glyphId) {
            before->end = at->end;
            groups.erase(at);
        }
    }
    s->raw = WriteFormat12(groups, GetU32(s->raw, 8));
    return true;
}

// When no group holds code, false is returned and the bytes are left unchanged.
bool TFTcmap::RemoveLongCode(size_t position, uint32_t code) {
    TCmapSubtable* s = MutableSubtable(position);
    std::vector<TCmapGroup> groups;
    if (!s || s->format != 12 || !Format12Groups(s->raw, groups) || !CutCode(groups, code))
        return false;
    s->raw = WriteFormat12(groups, GetU32(s->raw, 8));
    return true;
}

// Only mappings are searched, so a raw subtable always gives false. The format is not changed.
bool TFTcmap::RemoveCode(uint16_t p, uint16_t e, uint16_t code) {
    TCmapSubtable* s = Find(p, e);
    if (!s)
        return false;
    auto at = std::lower_bound(s->mappings.begin(), s->mappings.end(), TCmapMapping{code, 0}, CodeLess);
    if (at == s->mappings.end() || at->code != code)
        return false;
    s->mappings.erase(at);
    return true;
}

// Inserts before the first larger pair, keeping the list ordered by platform then encoding when it
// already was. The new subtable has no mappings.
bool TFTcmap::AddSubtable(uint16_t p, uint16_t e, uint16_t format, uint16_t language) {
    // Only formats with a known layout can be created; the others exist only
    // as bytes read from a file.
    if (Find(p, e) || (format != 0 && format != 4))
        return false;
    TCmapSubtable s;
    s.platformID = p;
    s.encodingID = e;
    s.format = format;
    s.language = language;
    auto at = std::find_if(subtables_.begin(), subtables_.end(), [&](const TCmapSubtable& t) {
        return t.platformID > p || (t.platformID == p && t.encodingID > e);
    });
    subtables_.insert(at, std::move(s));
    return true;
}

bool TFTcmap::DeleteSubtable(size_t position) {
    if (position < 1 || position > subtables_.size())
        return false;
    subtables_.erase(subtables_.begin() + std::ptrdiff_t(position - 1));
    return true;
}

bool TFTcmap::ChangePlatform(uint16_t oldP, uint16_t oldE, uint16_t newP, uint16_t newE) {
    return ChangePlatformChecked(oldP, oldE, newP, newE).why == TChangeResult::Done;
}

// Conversion depends on the old pair only; other pairs are renamed with their mappings, and raw
// bytes, unchanged. The subtable is altered only on Done, so every failure leaves it as it was.
TFTcmap::TChangeResult TFTcmap::ChangePlatformChecked(uint16_t oldP, uint16_t oldE, uint16_t newP, uint16_t newE) {
    using R = TChangeResult;
    TCmapSubtable* s = Find(oldP, oldE);
    if (!s)
        return {R::NoSubtable};
    if ((newP != oldP || newE != oldE) && Find(newP, newE))
        return {R::TargetExists};
    const bool fromSymbol = oldP == 3 && oldE == 0;
    const bool fromUnicode = oldP == 3 && oldE == 1;
    std::vector<TCmapMapping> converted = s->mappings;
    if (fromSymbol || fromUnicode) {
        if (!s->IsEditable())
            return {R::NotEditable};
        for (size_t k = 0; k < converted.size(); ++k) {
            uint16_t& c = converted[k].code;
            // From Symbol (3,0), codes at or above 0xF000 move down by 0xF000; lower codes stay.
            if (fromSymbol && c >= 0xF000) {
                c = uint16_t(c - 0xF000);
            } else if (fromUnicode && c < 0xF000) {
                // From Unicode (3,1), each code below 0xF000 becomes 0xF101 plus its index.
                // Example: index 2 with code 0x41 becomes 0xF103. An index of 0xEFE or more
                // reaches 0xFFFF and fails.
                uint64_t v = 0xF100 + uint64_t(k) + 1;
                if (v >= kClosingCode)
                    return {R::Overflow};
                c = uint16_t(v);
            }
        }
        // stable_sort keeps the earlier of two equal codes first, so merged keeps that one.
        std::stable_sort(converted.begin(), converted.end(), CodeLess);
        // Codes that meet on one glyph are one mapping; on two glyphs the
        // change cannot be made.
        std::vector<TCmapMapping> merged;
        merged.reserve(converted.size());
        for (const TCmapMapping& m : converted) {
            if (!merged.empty() && merged.back().code == m.code) {
                if (merged.back().glyphId != m.glyphId)
                    return {R::Collision, m.code};
                continue;
            }
            merged.push_back(m);
        }
        converted = std::move(merged);
    }
    s->platformID = newP;
    s->encodingID = newE;
    s->mappings = std::move(converted);
    return {R::Done};
}

// Looks at (3,0) first, then (3,1). No such subtable gives {0, 0}; one with no mappings gives
// {0xFFFF, 0}; otherwise the first and last codes of the sorted mappings.
std::pair<uint16_t, uint16_t> TFTcmap::CharacterIndexRange() const {
    const TCmapSubtable* s = Find(3, 0);
    if (!s)
        s = Find(3, 1);
    if (!s)
        return {0, 0};
    if (s->mappings.empty())
        return {0xFFFF, 0};
    return {s->mappings.front().code, s->mappings.back().code};
}

// --- reading and writing --------------------------------------------------

bool TFTcmap::Read(ByteSpan data, std::vector<std::string>& warnings) {
    // Builds into a local list and replaces version and subtables_ only on success, so any fatal
    // fault leaves the old contents. A format 0 or 4 length past the end, reversed segments and
    // repeated pairs only warn.
    Reader r(data);
    uint16_t ver = r.U16();
    uint16_t numTables = r.U16();
    if (!r.Ok()) {
        warnings.push_back("cmap: table too short for its header");
        return false;
    }
    if (!r.NeedRecords(numTables, 8)) {
        warnings.push_back("cmap: numTables " + std::to_string(numTables) + " beyond the table");
        return false;
    }
    std::vector<TCmapSubtable> subtables;
    for (uint16_t i = 0; i < numTables; ++i) {
        const std::string which = SubtableName(i);
        TCmapSubtable s;
        s.platformID = r.U16();
        s.encodingID = r.U16();
        uint32_t offset = r.U32();
        // Offsets count from the table start. Records that share an offset are read as separate
        // subtables.
        if (!r.Ok() || offset >= data.size()) {
            warnings.push_back(which + " offset beyond the table");
            return false;
        }
        ByteSpan rest = data.subspan(offset);
        Reader h(rest);
        s.format = h.U16();
        uint16_t length16 = h.U16();
        if (!h.Ok()) {
            warnings.push_back(which + " header beyond the table");
            return false;
        }
        std::string fault;
        if (s.format == 0) {
            fault = ReadFormat0(EditableSpan(rest, length16, which, warnings), s);
        } else if (s.format == 4) {
            fault = ReadFormat4(EditableSpan(rest, length16, which, warnings), s, which, warnings);
        } else {
            ByteSpan span;
            fault = CheckRawSubtable(s.format, rest, span);
            if (fault.empty())
                s.raw.assign(span.begin(), span.end());
        }
        if (!fault.empty()) {
            warnings.push_back(which + " " + fault);
            return false;
        }
        if (std::any_of(subtables.begin(), subtables.end(), [&](const TCmapSubtable& t) {
                return t.platformID == s.platformID && t.encodingID == s.encodingID;
            })) {
            // The edits address subtables by their pair; a second one with the
            // same pair could never be reached.
            warnings.push_back(which + " repeats platform " + std::to_string(s.platformID) + " encoding " +
                               std::to_string(s.encodingID) + "; dropped");
            continue;
        }
        subtables.push_back(std::move(s));
    }
    version = ver;
    subtables_ = std::move(subtables);
    return true;
}

Bytes TFTcmap::Write() const {
    // Bodies follow the subtable order. Raw bytes are copied, format 0 is rebuilt when every value
    // fits a byte, and everything else is written as format 4.
    std::vector<Bytes> bodies;
    bodies.reserve(subtables_.size());
    for (size_t i = 0; i < subtables_.size(); ++i) {
        const TCmapSubtable& s = subtables_[i];
        if (!s.IsEditable()) {
            bodies.push_back(s.raw);
        } else if (s.format == 0 && FitsFormat0(s)) {
            bodies.push_back(WriteFormat0(s));
        } else {
            // A format 0 subtable holding a code or glyph id above 255 would
            // lose it in a byte; format 4 holds it.
            bodies.push_back(WriteFormat4(s, i));
        }
    }
    Writer w;
    w.U16(version);
    w.CheckedU16(int64_t(subtables_.size()), "cmap: numTables");
    // Bodies start after the 4-byte header and 8 bytes per record. Example: two subtables put the
    // first body at 20.
    uint64_t next = 4 + 8 * uint64_t(subtables_.size());
    std::vector<uint64_t> offsets(bodies.size());
    std::vector<size_t> stored;  // indices of the bodies written
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Each body is compared with every body already stored, so identical subtables share one
        // offset and one copy.
        auto same = std::find_if(stored.begin(), stored.end(), [&](size_t k) { return bodies[k] == bodies[i]; });
        if (same != stored.end()) {
            offsets[i] = offsets[*same];
            continue;
        }
        offsets[i] = next;
        next += bodies[i].size();
        stored.push_back(i);
    }
    for (size_t i = 0; i < subtables_.size(); ++i) {
        w.U16(subtables_[i].platformID);
        w.U16(subtables_[i].encodingID);
        w.CheckedU32(offsets[i], "cmap: subtable offset");
    }
    for (size_t k : stored)
        w.Append(bodies[k]);
    return w.Take();
}

}  // namespace ovl
