// COLR: colour glyphs.
//
// Version 0 lists base glyphs, each with a run of layer records (a glyph and
// a palette entry). A deleted base glyph's record goes, a layer whose glyph is
// deleted goes, and a base glyph left without layers goes (it is drawn from
// its own outline again). Both lists are rewritten in place, shorter.
//
// Version 1 adds a graph of paints reached from the base glyph list and the
// layer list. The renumbering patches the glyph ids in the paints where they
// stand, so no offset moves: a paint that fills a deleted glyph's outline
// becomes a paint of no layers (the same six bytes), which draws nothing, as
// the outline it filled no longer exists; a paint that draws a deleted colour
// glyph is replaced, in every offset that reaches it, by one such empty paint
// added at the table's end. The clip list is written again at the table's
// end when its glyph ranges change, split where deleted or inserted glyphs
// break them.
// The variation index map and the item variation store name no glyphs and
// stay as they are.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "font/renumber/raw_tables.h"

namespace ovl {

namespace {

constexpr uint8_t kPaintColrLayers = 1;
constexpr uint8_t kPaintGlyph = 10;
constexpr uint8_t kPaintColrGlyph = 11;
constexpr uint8_t kPaintComposite = 32;

// The fixed size of each paint format, from 1 to 32.
constexpr uint8_t kPaintSize[33] = {0,  6,  5,  9, 16, 20, 16, 20, 12, 16, 6,  3, 7,  7,  8,  12, 8,
                                    12, 12, 16, 6, 10, 10, 14, 6,  10, 10, 14, 8, 12, 12, 16, 8};

void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void Put24(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 16);
    b[at + 1] = uint8_t(v >> 8);
    b[at + 2] = uint8_t(v);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, uint16_t(v >> 16));
    Put16(b, at + 2, uint16_t(v));
}

std::string GlyphBeyond(uint32_t g) { return "glyph " + std::to_string(g) + " beyond the font"; }

bool RenumberVersion0(ByteSpan in, const TGlyphIdMap& map, Bytes& t, std::string& why) {
    Reader r(in);
    r.U16();
    const uint16_t baseCount = r.U16();
    const uint32_t baseAt = r.U32();
    const uint32_t layerAt = r.U32();
    const uint16_t layerCount = r.U16();
    ByteSpan baseBytes, layerBytes;
    if (!r.Ok() || !r.Sub(baseAt, uint64_t(baseCount) * 6, baseBytes))
        return why = "base glyph records past the table's end", false;
    if (!r.Sub(layerAt, uint64_t(layerCount) * 4, layerBytes))
        return why = "layer records past the table's end", false;
    struct Base {
        uint16_t glyph, first, count;
    };
    std::vector<Base> bases(baseCount);
    Reader br(baseBytes);
    for (Base& b : bases) {
        b.glyph = br.U16();
        b.first = br.U16();
        b.count = br.U16();
        if (b.glyph >= map.OldCount())
            return why = GlyphBeyond(b.glyph), false;
        if (uint32_t(b.first) + b.count > layerCount)
            return why = "layers of base glyph " + std::to_string(b.glyph) + " past the layer records", false;
    }
    std::vector<uint16_t> layerGlyph(layerCount), layerPalette(layerCount);
    Reader lr(layerBytes);
    for (uint16_t i = 0; i < layerCount; ++i) {
        layerGlyph[i] = lr.U16();
        layerPalette[i] = lr.U16();
        if (layerGlyph[i] >= map.OldCount())
            return why = GlyphBeyond(layerGlyph[i]), false;
    }
    // Layers that a surviving base glyph uses and whose glyph survives.
    std::vector<bool> used(layerCount, false);
    for (const Base& b : bases)
        if (!map.Deletes(b.glyph))
            for (uint32_t i = b.first; i < uint32_t(b.first) + b.count; ++i)
                used[i] = true;
    std::vector<uint32_t> before(size_t(layerCount) + 1, 0);  // kept layers before each index
    for (uint16_t i = 0; i < layerCount; ++i)
        before[i + 1u] = before[i] + (used[i] && !map.Deletes(layerGlyph[i]) ? 1 : 0);

    size_t at = baseAt, kept = 0;
    for (const Base& b : bases) {
        const uint32_t first = before[b.first], count = before[uint32_t(b.first) + b.count] - first;
        if (map.Deletes(b.glyph) || count == 0)
            continue;
        Put16(t, at, uint16_t(map.NewOf(b.glyph)));
        Put16(t, at + 2, uint16_t(first));
        Put16(t, at + 4, uint16_t(count));
        at += 6;
        ++kept;
    }
    Put16(t, 2, uint16_t(kept));
    at = layerAt;
    for (uint16_t i = 0; i < layerCount; ++i) {
        if (before[i + 1u] == before[i])
            continue;
        Put16(t, at, uint16_t(map.NewOf(layerGlyph[i])));
        Put16(t, at + 2, layerPalette[i]);
        at += 4;
    }
    Put16(t, 12, uint16_t(before[layerCount]));
    return true;
}

// An offset field that reaches a paint: where it stands, its size in bytes,
// what it counts from, and the paint's position.
struct TEdge {
    size_t field;
    uint8_t size;
    size_t base;
    size_t target;
};

class TPaintWalk {
public:
    TPaintWalk(ByteSpan in, const TGlyphIdMap& map, Bytes& t, uint32_t layerListAt, uint32_t layerCount)
        : In(in), Map(map), T(t), LayerListAt(layerListAt), LayerCount(layerCount), Seen(in.size(), false) {}

    // Follows the paint at `target` (reached through `edge`) and all below it.
    bool Walk(TEdge first, std::string& why) {
        std::vector<TEdge> todo{first};
        while (!todo.empty()) {
            const TEdge e = todo.back();
            todo.pop_back();
            if (e.field != 0)
                Edges.push_back(e);  // a base glyph record's offset is kept by the caller
            if (e.target >= In.size())
                return why = "paint past the table's end", false;
            if (Seen[e.target])
                continue;
            Seen[e.target] = true;
            Reader r(In);
            r.Seek(e.target);
            const uint8_t format = r.U8();
            if (format == 0 || format > kPaintComposite)
                return why = "paint format " + std::to_string(format) + " not known", false;
            if (!r.Seek(e.target) || !r.Need(kPaintSize[format]))
                return why = "paint past the table's end", false;
            r.Skip(1);
            const auto child = [&](size_t field) {
                Reader c(In);
                c.Seek(field);
                const uint32_t off = uint32_t(c.U8()) << 16 | c.U16();
                todo.push_back({field, 3, e.target, e.target + off});
                return off != 0;
            };
            if (format == kPaintColrLayers) {
                const uint8_t count = r.U8();
                const uint32_t firstLayer = r.U32();
                if (uint64_t(firstLayer) + count > LayerCount)
                    return why = "paint layers past the layer list", false;
                for (uint32_t i = firstLayer; i < firstLayer + count; ++i) {
                    const size_t field = LayerListAt + 4 + size_t(i) * 4;
                    Reader c(In);
                    c.Seek(field);
                    todo.push_back({field, 4, LayerListAt, LayerListAt + size_t(c.U32())});
                }
            } else if (format == kPaintGlyph) {
                r.Skip(3);
                const uint16_t glyph = r.U16();
                if (glyph >= Map.OldCount())
                    return why = GlyphBeyond(glyph), false;
                if (Map.Deletes(glyph)) {
                    // No outline to fill: a paint of no layers in the same bytes.
                    const uint8_t empty[6] = {kPaintColrLayers, 0, 0, 0, 0, 0};
                    std::copy(std::begin(empty), std::end(empty), T.begin() + std::ptrdiff_t(e.target));
                } else {
                    Put16(T, e.target + 4, uint16_t(Map.NewOf(glyph)));
                    if (!child(e.target + 1))
                        return why = "paint with a null offset", false;
                }
            } else if (format == kPaintColrGlyph) {
                const uint16_t glyph = r.U16();
                if (glyph >= Map.OldCount())
                    return why = GlyphBeyond(glyph), false;
                if (Map.Deletes(glyph))
                    Dead.push_back(e.target);
                else
                    Put16(T, e.target + 1, uint16_t(Map.NewOf(glyph)));
            } else if (format >= 12 && format < kPaintComposite) {
                if (!child(e.target + 1))
                    return why = "paint with a null offset", false;
            } else if (format == kPaintComposite) {
                if (!child(e.target + 1) || !child(e.target + 5))
                    return why = "paint with a null offset", false;
            }
        }
        return true;
    }

    ByteSpan In;
    const TGlyphIdMap& Map;
    Bytes& T;
    uint32_t LayerListAt, LayerCount;
    std::vector<bool> Seen;
    std::vector<TEdge> Edges;
    std::vector<size_t> Dead;  // colour glyph paints of deleted glyphs
};

bool RenumberVersion1(ByteSpan in, const TGlyphIdMap& map, Bytes& t, std::string& why) {
    Reader r(in);
    r.Seek(14);
    const uint32_t baseListAt = r.U32();
    const uint32_t layerListAt = r.U32();
    const uint32_t clipListAt = r.U32();
    r.U32();  // variation index map
    r.U32();  // item variation store
    if (!r.Ok())
        return why = "table too short for its header", false;

    uint32_t layerCount = 0;
    if (layerListAt != 0) {
        Reader l(in);
        l.Seek(layerListAt);
        layerCount = l.U32();
        if (!l.NeedRecords(layerCount, 4))
            return why = "layer list past the table's end", false;
    }
    TPaintWalk walk(in, map, t, layerListAt, layerCount);
    for (uint32_t i = 0; i < layerCount; ++i) {
        Reader l(in);
        const size_t field = layerListAt + 4 + size_t(i) * 4;
        l.Seek(field);
        if (!walk.Walk({field, 4, layerListAt, layerListAt + size_t(l.U32())}, why))
            return false;
    }

    std::vector<TEdge> roots;  // the base glyph records' offsets, where they are written
    if (baseListAt != 0) {
        Reader b(in);
        b.Seek(baseListAt);
        const uint32_t count = b.U32();
        if (!b.NeedRecords(count, 6))
            return why = "base glyph list past the table's end", false;
        size_t at = baseListAt + 4;
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t glyph = b.U16();
            const uint32_t paint = b.U32();
            if (glyph >= map.OldCount())
                return why = GlyphBeyond(glyph), false;
            const TEdge edge{0, 4, baseListAt, baseListAt + size_t(paint)};
            if (!walk.Walk(edge, why))
                return false;
            if (map.Deletes(glyph))
                continue;
            // The record moves down over deleted ones; its offset counts from
            // the list, so it still reaches its paint.
            Put16(t, at, uint16_t(map.NewOf(glyph)));
            Put32(t, at + 2, paint);
            roots.push_back({at + 2, 4, baseListAt, edge.target});
            at += 6;
            ++kept;
        }
        Put32(t, baseListAt, kept);
    }

    // Every offset that reaches a colour glyph paint of a deleted glyph now
    // reaches one empty paint at the end.
    if (!walk.Dead.empty()) {
        std::sort(walk.Dead.begin(), walk.Dead.end());
        while (t.size() % 4)
            t.push_back(0);
        const size_t empty = t.size();
        t.insert(t.end(), {kPaintColrLayers, 0, 0, 0, 0, 0});
        walk.Edges.insert(walk.Edges.end(), roots.begin(), roots.end());
        for (const TEdge& e : walk.Edges) {
            if (!std::binary_search(walk.Dead.begin(), walk.Dead.end(), e.target))
                continue;
            const uint64_t off = empty - e.base;
            if (e.size == 3) {
                if (off > 0xFFFFFF)
                    return why = "no room for an empty paint within an offset's reach", false;
                Put24(t, e.field, uint32_t(off));
            } else {
                Put32(t, e.field, uint32_t(off));
            }
        }
    }

    if (clipListAt != 0) {
        Reader c(in);
        c.Seek(clipListAt);
        const uint8_t format = c.U8();
        const uint32_t count = c.U32();
        if (!c.Ok() || !c.NeedRecords(count, 7))
            return why = "clip list past the table's end", false;
        if (format != 1)
            return why = "clip list format " + std::to_string(format) + " not known", false;
        struct Clip {
            uint16_t first, last;
            size_t box;
        };
        std::vector<Clip> clips;
        std::map<uint32_t, size_t> boxes;  // clip box offset -> index among the boxes kept
        std::vector<ByteSpan> boxBytes;
        int32_t previous = -1;
        bool changed = false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t first = c.U16(), last = c.U16();
            const uint32_t box = uint32_t(c.U8()) << 16 | c.U16();
            if (first > last || last >= map.OldCount())
                return why = "clip glyph range beyond the font", false;
            if (first <= previous)
                return why = "clip glyph ranges overlap or are out of order", false;
            previous = last;
            std::vector<Clip> runs;
            for (uint32_t g = first; g <= last; ++g) {
                const int32_t n = map.NewOf(g);
                if (n == TGlyphIdMap::kNone)
                    continue;
                if (!runs.empty() && runs.back().last + 1 == n)
                    runs.back().last = uint16_t(n);
                else
                    runs.push_back({uint16_t(n), uint16_t(n), 0});
            }
            changed = changed || runs.size() != 1 || runs[0].first != first || runs[0].last != last;
            if (runs.empty())
                continue;
            auto found = boxes.find(box);
            if (found == boxes.end()) {
                Reader b(in);
                b.Seek(size_t(clipListAt) + box);
                const uint8_t boxFormat = b.U8();
                if (!b.Ok() || (boxFormat != 1 && boxFormat != 2))
                    return why = "clip box format " + std::to_string(boxFormat) + " not known", false;
                ByteSpan bytes;
                if (!b.Sub(size_t(clipListAt) + box, boxFormat == 1 ? 9 : 13, bytes))
                    return why = "clip box past the table's end", false;
                found = boxes.emplace(box, boxBytes.size()).first;
                boxBytes.push_back(bytes);
            }
            for (Clip& run : runs)
                run.box = found->second;
            clips.insert(clips.end(), runs.begin(), runs.end());
        }
        if (!changed)
            return true;  // every range keeps its glyphs: the list stays as it is
        std::sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.first < b.first; });
        while (t.size() % 4)
            t.push_back(0);
        Writer w;
        w.U8(1);
        w.U32(uint32_t(clips.size()));
        std::vector<size_t> boxAt(boxBytes.size());
        size_t at = 5 + clips.size() * 7;
        for (size_t i = 0; i < boxBytes.size(); ++i) {
            boxAt[i] = at;
            at += boxBytes[i].size();
        }
        if (at > 0xFFFFFF)
            return why = "clip list too large", false;
        for (const Clip& clip : clips) {
            w.U16(clip.first);
            w.U16(clip.last);
            w.U8(uint8_t(boxAt[clip.box] >> 16));
            w.U16(uint16_t(boxAt[clip.box]));
        }
        for (const ByteSpan& b : boxBytes)
            w.Append(b);
        Put32(t, 22, uint32_t(t.size()));
        t.insert(t.end(), w.Data().begin(), w.Data().end());
    }
    if (t.size() > 0xFFFFFFFFull)
        return why = "table too large", false;
    return true;
}

}  // namespace

bool RenumberColr(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    Reader r(in);
    const uint16_t version = r.U16();
    r.Skip(12);
    if (!r.Ok())
        return why = "table too short for its header", false;
    if (version > 1)
        return why = "version " + std::to_string(version) + " not known", false;
    Bytes t(in.begin(), in.end());
    if (!RenumberVersion0(in, map, t, why))
        return false;
    if (version == 1 && !RenumberVersion1(in, map, t, why))
        return false;
    out = std::move(t);
    return true;
}

}  // namespace ovl
