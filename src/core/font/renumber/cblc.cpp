// CBLC and EBLC: where each glyph's bitmap lies in CBDT or EBDT, per strike,
// through index subtables that cover glyph ranges. The data table is not
// changed: each glyph keeps the bytes it had there, and the index is written
// again around them.
//
// A subtable's glyphs must be consecutive in the data table: each glyph's
// bytes end where the next one's begin (formats 1, 3 and 4 give one offset
// per glyph plus one for the end, formats 2 and 5 one image size for all).
// After a renumbering a subtable goes on while that holds, and splits where a
// deleted glyph's bytes leave a gap (or, for format 2, which names no glyph
// by id and cannot skip one, wherever the new ids are not consecutive). An
// inserted glyph inside a range of format 1 or 3 is a glyph without a bitmap
// (its offset equals the next one); formats 4 and 5 list their glyphs and
// simply do not name it. A subtable left without glyphs goes; a strike left
// without subtables stays, empty.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kBitmapSizeRecord = 48;
constexpr size_t kStartGlyphField = 40;  // within a BitmapSize record: startGlyphIndex, endGlyphIndex
constexpr size_t kBigMetrics = 8;
// EBDT's image formats 8 and 9 are made of other glyphs' bitmaps, named by
// glyph id inside the data table, which this renumbering does not change.
constexpr uint16_t kComponentImageFormats[] = {8, 9};

struct TEntry {
    uint32_t glyph;       // new id
    uint64_t start, end;  // in the data table
};

struct TSubtable {
    uint16_t indexFormat = 0;
    uint16_t imageFormat = 0;
    uint32_t imageSize = 0;
    ByteSpan metrics;  // formats 2 and 5
    std::vector<TEntry> entries;
};

bool Fail(std::string& why, uint32_t strike, const std::string& what) {
    why = "strike " + std::to_string(strike) + ": " + what;
    return false;
}

// Reads one index subtable at `at`, covering old glyphs first to last, into
// its entries with new ids (deleted glyphs left out).
bool ReadSubtable(ByteSpan in, size_t at, uint16_t first, uint16_t last, const TGlyphIdMap& map, TSubtable& sub,
                  uint32_t strike, std::string& why) {
    Reader r(in);
    r.Seek(at);
    sub.indexFormat = r.U16();
    sub.imageFormat = r.U16();
    const uint32_t imageData = r.U32();
    if (!r.Ok())
        return Fail(why, strike, "index subtable past the table's end");
    for (uint16_t f : kComponentImageFormats)
        if (sub.imageFormat == f)
            return Fail(why, strike, "image format " + std::to_string(f) + " names glyphs inside the bitmap data");
    const uint32_t count = uint32_t(last) - first + 1;
    const auto add = [&](uint32_t oldGlyph, uint64_t start, uint64_t end) {
        if (end > 0xFFFFFFFFull)
            return Fail(why, strike, "bitmap data beyond 4 GB");
        const int32_t n = map.NewOf(oldGlyph);
        if (n != TGlyphIdMap::kNone)
            sub.entries.push_back({uint32_t(n), start, end});
        return true;
    };
    switch (sub.indexFormat) {
    case 1:
    case 3: {
        const size_t size = sub.indexFormat == 1 ? 4 : 2;
        if (!r.NeedRecords(uint64_t(count) + 1, size))
            return Fail(why, strike, "glyph offsets past the table's end");
        uint32_t previous = size == 4 ? r.U32() : r.U16();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t next = size == 4 ? r.U32() : r.U16();
            if (next < previous)
                return Fail(why, strike, "glyph offsets go backwards");
            if (!add(first + i, uint64_t(imageData) + previous, uint64_t(imageData) + next))
                return false;
            previous = next;
        }
        return true;
    }
    case 2: {
        sub.imageSize = r.U32();
        sub.metrics = r.Take(kBigMetrics);
        if (!r.Ok())
            return Fail(why, strike, "index subtable past the table's end");
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t start = imageData + uint64_t(i) * sub.imageSize;
            if (!add(first + i, start, start + sub.imageSize))
                return false;
        }
        return true;
    }
    case 4: {
        const uint32_t glyphs = r.U32();
        if (!r.NeedRecords(uint64_t(glyphs) + 1, 4))
            return Fail(why, strike, "glyph offsets past the table's end");
        uint16_t glyph = r.U16();
        uint16_t previous = r.U16();
        for (uint32_t i = 0; i < glyphs; ++i) {
            const uint16_t nextGlyph = r.U16();
            const uint16_t next = r.U16();
            if (glyph < first || glyph > last || (i + 1 < glyphs && nextGlyph <= glyph))
                return Fail(why, strike, "glyph ids outside their range or out of order");
            if (next < previous)
                return Fail(why, strike, "glyph offsets go backwards");
            if (!add(glyph, uint64_t(imageData) + previous, uint64_t(imageData) + next))
                return false;
            glyph = nextGlyph;
            previous = next;
        }
        return true;
    }
    case 5: {
        sub.imageSize = r.U32();
        sub.metrics = r.Take(kBigMetrics);
        const uint32_t glyphs = r.U32();
        if (!r.NeedRecords(glyphs, 2))
            return Fail(why, strike, "glyph ids past the table's end");
        uint32_t previous = 0;
        for (uint32_t i = 0; i < glyphs; ++i) {
            const uint16_t glyph = r.U16();
            if (glyph < first || glyph > last || (i > 0 && glyph <= previous))
                return Fail(why, strike, "glyph ids outside their range or out of order");
            previous = glyph;
            const uint64_t start = imageData + uint64_t(i) * sub.imageSize;
            if (!add(glyph, start, start + sub.imageSize))
                return false;
        }
        return true;
    }
    default: return Fail(why, strike, "index format " + std::to_string(sub.indexFormat) + " not known");
    }
}

// Splits a subtable where its entries can no longer share it.
std::vector<TSubtable> Split(const TSubtable& sub) {
    std::vector<TSubtable> runs;
    for (const TEntry& e : sub.entries) {
        bool goesOn = false;
        if (!runs.empty()) {
            const TEntry& prev = runs.back().entries.back();
            goesOn = e.start == prev.end && (sub.indexFormat != 2 || e.glyph == prev.glyph + 1);
            // Offsets of format 3 and 4 count 16 bits from the subtable's image data.
            if (sub.indexFormat == 3 || sub.indexFormat == 4)
                goesOn = goesOn && e.end - runs.back().entries.front().start <= 0xFFFF;
        }
        if (!goesOn) {
            TSubtable run;
            run.indexFormat = sub.indexFormat;
            run.imageFormat = sub.imageFormat;
            run.imageSize = sub.imageSize;
            run.metrics = sub.metrics;
            runs.push_back(std::move(run));
        }
        runs.back().entries.push_back(e);
    }
    return runs;
}

void WriteSubtable(const TSubtable& sub, Writer& w) {
    const uint64_t base = sub.entries.front().start;
    w.U16(sub.indexFormat);
    w.U16(sub.imageFormat);
    w.U32(uint32_t(base));
    switch (sub.indexFormat) {
    case 1:
    case 3: {
        // One offset per glyph of the range; an id that no entry names (an
        // inserted glyph) has no bitmap.
        const auto put = [&](uint64_t v) {
            if (sub.indexFormat == 1)
                w.U32(uint32_t(v - base));
            else
                w.U16(uint16_t(v - base));
        };
        uint32_t glyph = sub.entries.front().glyph;
        for (const TEntry& e : sub.entries) {
            for (; glyph < e.glyph; ++glyph)
                put(e.start);
            put(e.start);
            ++glyph;
        }
        put(sub.entries.back().end);
        break;
    }
    case 2:
        w.U32(sub.imageSize);
        w.Append(sub.metrics);
        break;
    case 4:
        w.U32(uint32_t(sub.entries.size()));
        for (const TEntry& e : sub.entries) {
            w.U16(uint16_t(e.glyph));
            w.U16(uint16_t(e.start - base));
        }
        w.U16(0);
        w.U16(uint16_t(sub.entries.back().end - base));
        break;
    case 5:
        w.U32(sub.imageSize);
        w.Append(sub.metrics);
        w.U32(uint32_t(sub.entries.size()));
        for (const TEntry& e : sub.entries)
            w.U16(uint16_t(e.glyph));
        break;
    }
    w.PadTo4();
}

}  // namespace

bool RenumberBitmapLocations(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    Reader r(in);
    const uint16_t major = r.U16();
    const uint16_t minor = r.U16();
    const uint32_t sizeCount = r.U32();
    if (!r.Ok())
        return why = "table too short for its header", false;
    if (major != 2 && major != 3)
        return why = "version " + std::to_string(major) + "." + std::to_string(minor) + " not known", false;
    if (!r.NeedRecords(sizeCount, kBitmapSizeRecord))
        return why = "bitmap size records past the table's end", false;

    Writer w;
    w.Append(in.first(kHeaderSize + size_t(sizeCount) * kBitmapSizeRecord));
    for (uint32_t s = 0; s < sizeCount; ++s) {
        const size_t record = kHeaderSize + size_t(s) * kBitmapSizeRecord;
        Reader sr(in);
        sr.Seek(record);
        const uint32_t listAt = sr.U32();
        sr.U32();  // indexSubtableListSize
        const uint32_t subCount = sr.U32();
        Reader lr(in);
        if (!lr.Seek(listAt) || !lr.NeedRecords(subCount, 8))
            return Fail(why, s, "index subtables past the table's end");
        struct Range {
            uint16_t first, last;
            uint32_t at;
        };
        std::vector<Range> ranges(subCount);
        for (Range& g : ranges) {
            g.first = lr.U16();
            g.last = lr.U16();
            g.at = lr.U32();
            if (g.first > g.last || g.last >= map.OldCount())
                return Fail(
                    why, s,
                    "glyph range " + std::to_string(g.first) + "-" + std::to_string(g.last) + " beyond the font");
        }
        std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.first < b.first; });
        std::vector<TSubtable> subtables;
        for (size_t i = 0; i < ranges.size(); ++i) {
            if (i > 0 && ranges[i].first <= ranges[i - 1].last)
                return Fail(why, s, "index subtables overlap");
            TSubtable sub;
            if (!ReadSubtable(in, size_t(listAt) + ranges[i].at, ranges[i].first, ranges[i].last, map, sub, s, why))
                return false;
            for (TSubtable& run : Split(sub))
                subtables.push_back(std::move(run));
        }

        // The list and its subtables, after everything written so far.
        w.PadTo4();
        const size_t newListAt = w.Size();
        w.Zeros(subtables.size() * 8);
        for (size_t i = 0; i < subtables.size(); ++i) {
            const TSubtable& sub = subtables[i];
            const size_t at = newListAt + i * 8;
            w.PatchU16(at, uint16_t(sub.entries.front().glyph));
            w.PatchU16(at + 2, uint16_t(sub.entries.back().glyph));
            w.PatchU32(at + 4, uint32_t(w.Size() - newListAt));
            WriteSubtable(sub, w);
        }
        if (w.Size() > 0xFFFFFFFFull)
            return why = "table too large", false;
        w.PatchU32(record, uint32_t(newListAt));
        w.PatchU32(record + 4, uint32_t(w.Size() - newListAt));
        w.PatchU32(record + 8, uint32_t(subtables.size()));
        w.PatchU16(record + kStartGlyphField,
                   subtables.empty() ? 0 : uint16_t(subtables.front().entries.front().glyph));
        w.PatchU16(record + kStartGlyphField + 2,
                   subtables.empty() ? 0 : uint16_t(subtables.back().entries.back().glyph));
    }
    out = w.Take();
    return true;
}

}  // namespace ovl
