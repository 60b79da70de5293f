// Glyph-set commands. Every command renumbers all tables in one pass with an
// old-id to new-id map: applying one glyph at a time is quadratic, and a font
// with tens of thousands of glyphs would take minutes.
//
// Undo restores the exact font: a deletion keeps what it removed from every
// table (outline, metrics, PostScript name, kerning pairs and character
// mappings with their positions), and the tables that cannot be renumbered
// back exactly (cmap subtables kept as bytes, vmtx, vhea, hdmx, LTSH) keep
// their bytes from before the command.
#include "font/glyphset.h"
#include "font/variations/keep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "font/font.h"
#include "font/glyph_records.h"
#include "undo/undo_blocks.h"

namespace ovl {

namespace {

constexpr uint32_t kMaxGlyphs = 65535;

// Undo data that no longer fits the font means a bug or data changed behind
// the history's back; the history manager discards the history on it.
[[noreturn]] void Damaged(const char* what) {
    throw std::runtime_error(std::string("Glyph undo data does not match the font: ") + what);
}

Bytes U16Bytes(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

uint16_t ReadU16Block(TUndoBlock b) {
    if (b.size() < 2) Damaged("parameter");
    return uint16_t(b[0] | (b[1] << 8));
}

std::vector<uint16_t> ReadList(TUndoBlock count, TUndoBlock list) {
    auto v = ReadIndexBlocks(count, list);
    if (!v) Damaged("glyph list");
    return *v;
}

TIndexBlocks ListBlocks(const std::vector<uint16_t>& v) {
    auto b = MakeIndexBlocks(v);
    if (!b) Damaged("glyph list too long");
    return *b;
}

std::vector<uint16_t> ToU16(const std::vector<int>& v) { return std::vector<uint16_t>(v.begin(), v.end()); }

// --- glyph entries as bytes -----------------------------------------------

void WriteEntry(const TFTglyf& glyf, const TGlyphEntry& e, LEWriter& w) {
    w.S16(e.kind);
    w.U8(e.selected ? 1 : 0);
    TGlyphSimpleData scratch;
    if (const TGlyphSimpleData* s = glyf.Outline(e, scratch)) records::WriteOutline(*s, w);
    else if (e.kind == GlyphComposite && e.composite) records::WriteComposite(*e.composite, w);
}

bool ReadEntry(LEReader& r, TGlyphEntry& e) {
    e = TGlyphEntry{};
    e.kind = r.S16();
    e.selected = r.U8() != 0;
    if (e.kind == GlyphSimple) {
        e.simple = std::make_unique<TGlyphSimpleData>();
        return records::ReadOutline(r, *e.simple);
    }
    if (e.kind == GlyphComposite) {
        e.composite = std::make_unique<TGlyphCompositeData>();
        return records::ReadComposite(r, *e.composite);
    }
    return r.Ok() && e.kind == GlyphEmpty;
}

Bytes EntryBytes(const TFTglyf& glyf, const TGlyphEntry& e) {
    LEWriter w;
    WriteEntry(glyf, e, w);
    return w.Take();
}

// --- what a renumbering removes, and the bytes it cannot undo by itself ---

// A kerning pair taken away: its subtable by Id(), and its place there.
struct TKernItem {
    uint32_t subtable = 0, position = 0;
    TovlKerningPair pair;
};
// A mapping taken out, with the pair of its subtable: an undo finds the
// subtable by pair (another may have been added or deleted since).
struct TCmapItem {
    uint32_t subtable = 0, position = 0;
    TCmapMapping mapping;
    uint16_t platformID = 0, encodingID = 0;
};
struct TCmapImage {
    uint32_t subtable = 0;  // position from 1
    uint16_t platformID = 0, encodingID = 0, format = 0;
    Bytes raw;
    // The bytes the command left, when recorded: the image goes back only
    // over exactly these (an edit since is not overwritten).
    bool hasAfter = false;
    Bytes after;
};
struct TTableImage {
    Tag tag = 0;
    Bytes data;
};
// A component's glyph id: the composite's glyph id and the component's place.
struct TComponentRef {
    uint16_t glyph = 0, component = 0, glyphIndex = 0;
};

struct TGlyphSetUndoData {
    std::vector<TGlyphEntry> glyphs;
    bool hasMetrics = false;
    std::vector<THmtxEntry> metrics;
    bool hasNames = false;
    std::vector<TNameFormat2> names;
    std::vector<TKernItem> kern;
    std::vector<TCmapItem> cmap;
    std::vector<TCmapImage> cmapImages;
    std::vector<TTableImage> tables;
    std::vector<TComponentRef> components;

    // `glyf` is the table the glyphs were taken from.
    Bytes Serialize(const TFTglyf* glyf) const {
        LEWriter w;
        w.U32(uint32_t(glyphs.size()));
        for (const auto& e : glyphs) WriteEntry(*glyf, e, w);
        w.U8(hasMetrics);
        w.U32(uint32_t(metrics.size()));
        for (const auto& m : metrics) { w.U16(m.advanceWidth); w.S16(m.leftSideBearing); }
        w.U8(hasNames);
        w.U32(uint32_t(names.size()));
        for (const auto& n : names) {
            w.U16(n.index);
            w.U16(uint16_t(n.name.size()));
            w.Append(ByteSpan(reinterpret_cast<const uint8_t*>(n.name.data()), n.name.size()));
        }
        w.U32(uint32_t(kern.size()));
        for (const auto& k : kern) {
            w.U32(k.subtable); w.U32(k.position);
            w.U16(k.pair.left); w.U16(k.pair.right); w.S16(k.pair.value);
        }
        w.U32(uint32_t(cmap.size()));
        for (const auto& c : cmap) {
            w.U32(c.subtable); w.U32(c.position);
            w.U16(c.mapping.code); w.U16(c.mapping.glyphId);
            w.U16(c.platformID); w.U16(c.encodingID);
        }
        w.U32(uint32_t(cmapImages.size()));
        for (const auto& c : cmapImages) {
            w.U32(c.subtable); w.U16(c.platformID); w.U16(c.encodingID); w.U16(c.format);
            w.U32(uint32_t(c.raw.size()));
            w.Append(c.raw);
            w.U8(c.hasAfter);
            w.U32(uint32_t(c.after.size()));
            w.Append(c.after);
        }
        w.U32(uint32_t(tables.size()));
        for (const auto& t : tables) {
            w.U32(t.tag);
            w.U32(uint32_t(t.data.size()));
            w.Append(t.data);
        }
        w.U32(uint32_t(components.size()));
        for (const auto& c : components) { w.U16(c.glyph); w.U16(c.component); w.U16(c.glyphIndex); }
        return w.Take();
    }

    static TGlyphSetUndoData Parse(ByteSpan b) {
        TGlyphSetUndoData d;
        LEReader r(b);
        uint32_t n = r.U32();
        if (!r.NeedRecords(n, 3)) Damaged("glyphs");
        d.glyphs.resize(n);
        for (auto& e : d.glyphs)
            if (!ReadEntry(r, e)) Damaged("glyph");
        d.hasMetrics = r.U8();
        n = r.U32();
        if (!r.NeedRecords(n, 4)) Damaged("metrics");
        d.metrics.resize(n);
        for (auto& m : d.metrics) { m.advanceWidth = r.U16(); m.leftSideBearing = r.S16(); }
        d.hasNames = r.U8();
        n = r.U32();
        if (!r.NeedRecords(n, 4)) Damaged("names");
        d.names.resize(n);
        for (auto& e : d.names) {
            e.index = r.U16();
            auto s = r.Take(r.U16());
            e.name.assign(s.begin(), s.end());
        }
        n = r.U32();
        if (!r.NeedRecords(n, 14)) Damaged("kerning");
        d.kern.resize(n);
        for (auto& k : d.kern) {
            k.subtable = r.U32(); k.position = r.U32();
            k.pair.left = r.U16(); k.pair.right = r.U16(); k.pair.value = r.S16();
        }
        n = r.U32();
        if (!r.NeedRecords(n, 16)) Damaged("mappings");
        d.cmap.resize(n);
        for (auto& c : d.cmap) {
            c.subtable = r.U32(); c.position = r.U32();
            c.mapping.code = r.U16(); c.mapping.glyphId = r.U16();
            c.platformID = r.U16(); c.encodingID = r.U16();
        }
        n = r.U32();
        if (!r.NeedRecords(n, 14)) Damaged("cmap images");
        d.cmapImages.resize(n);
        for (auto& c : d.cmapImages) {
            c.subtable = r.U32(); c.platformID = r.U16(); c.encodingID = r.U16(); c.format = r.U16();
            auto s = r.Take(r.U32());
            c.raw.assign(s.begin(), s.end());
            c.hasAfter = r.U8() != 0;
            auto a = r.Take(r.U32());
            c.after.assign(a.begin(), a.end());
        }
        n = r.U32();
        if (!r.NeedRecords(n, 8)) Damaged("table images");
        d.tables.resize(n);
        for (auto& t : d.tables) {
            t.tag = r.U32();
            auto s = r.Take(r.U32());
            t.data.assign(s.begin(), s.end());
        }
        n = r.U32();
        if (!r.NeedRecords(n, 6)) Damaged("components");
        d.components.resize(n);
        for (auto& c : d.components) { c.glyph = r.U16(); c.component = r.U16(); c.glyphIndex = r.U16(); }
        if (!r.Ok() || r.Left() != 0) Damaged("block size");
        return d;
    }
};

// --- raw tables ------------------------------------------------------------

constexpr Tag kVmtx = MakeTag("vmtx"), kVhea = MakeTag("vhea"), kHdmx = MakeTag("hdmx"), kLTSH = MakeTag("LTSH");

// Tables that name glyphs by number in structures this program does not
// rebuild. Parsed tables kept raw because they were damaged count too.
constexpr const char* kBlockingTags[] = {
    "GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "morx", "mort", "kerx", "kern", "cmap", "post", "hmtx",
    "EBLC", "EBDT", "EBSC", "CBLC", "CBDT", "sbix", "COLR", "SVG ", "VORG", "gvar", "HVAR", "VVAR", "bloc",
    "bdat", "just", "lcar", "opbd", "prop", "ankr", "Zapf", "acnt", "MERG", "bsln", "fmtx"};

bool IsBlocking(Tag t) {
    for (const char* s : kBlockingTags)
        if (StringToTag(s) == t) return true;
    return false;
}

TFTunknown* FindRawTable(TFTfont& font, Tag t) {
    for (auto& r : font.RawTables)
        if (r.tag == t) return &r;
    return nullptr;
}

uint16_t BE16(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
void PutBE16(Bytes& b, size_t at, uint16_t v) { b[at] = uint8_t(v >> 8); b[at + 1] = uint8_t(v); }
void PutBE32(Bytes& b, size_t at, uint32_t v) { PutBE16(b, at, uint16_t(v >> 16)); PutBE16(b, at + 2, uint16_t(v)); }

// oldOf[newId] is the old id of each new glyph, -1 for an inserted one.
using TOldOf = std::vector<int32_t>;

void RenumberLTSH(Bytes& t, const TOldOf& oldOf, size_t oldCount) {
    if (t.size() < 4 || BE16(t, 2) != oldCount || t.size() - 4 < oldCount) return;
    Bytes out(t.begin(), t.begin() + 4);
    PutBE16(out, 2, uint16_t(oldOf.size()));
    for (int32_t o : oldOf) out.push_back(o < 0 ? 1 : t[4 + size_t(o)]);
    t = std::move(out);
}

void RenumberHdmx(Bytes& t, const TOldOf& oldOf, size_t oldCount, const TFTfont& font) {
    if (t.size() < 8) return;
    uint16_t numRecords = BE16(t, 2);
    uint32_t recSize = uint32_t(BE16(t, 4)) << 16 | BE16(t, 6);
    if (recSize < 2 + oldCount || (t.size() - 8) / recSize < numRecords) return;
    uint32_t newSize = uint32_t((2 + oldOf.size() + 3) / 4 * 4);
    Bytes out(t.begin(), t.begin() + 8);
    PutBE32(out, 4, newSize);
    uint16_t upem = font.Head && font.Head->unitsPerEm ? font.Head->unitsPerEm : 2048;
    for (uint16_t k = 0; k < numRecords; ++k) {
        size_t at = 8 + size_t(k) * recSize;
        uint8_t ppem = t[at];
        out.push_back(ppem);
        out.push_back(t[at + 1]);
        for (size_t g = 0; g < oldOf.size(); ++g) {
            if (oldOf[g] >= 0) {
                out.push_back(t[at + 2 + size_t(oldOf[g])]);
            } else {
                // A new glyph's width in pixels from its advance, so the table
                // stays truthful for rasterisers that trust it.
                double adv = font.Hmtx ? font.Hmtx->Get(int(g + 1)).advanceWidth : 0;
                out.push_back(uint8_t(std::clamp(std::lround(adv * ppem / upem), 0L, 255L)));
            }
        }
        out.resize(8 + size_t(k + 1) * newSize, 0);
    }
    t = std::move(out);
}

void RenumberVmtx(TFTfont& font, const TOldOf& oldOf, size_t oldCount) {
    TFTunknown* vhea = FindRawTable(font, kVhea);
    TFTunknown* vmtx = FindRawTable(font, kVmtx);
    if (!vhea || !vmtx || vhea->data.size() < 36) return;
    size_t nLong = BE16(vhea->data, 34);
    const Bytes& v = vmtx->data;
    if (nLong == 0 || nLong > oldCount || v.size() < 4 * nLong + 2 * (oldCount - nLong)) return;
    std::vector<std::pair<uint16_t, uint16_t>> rows(oldCount);
    for (size_t i = 0; i < oldCount; ++i) {
        if (i < nLong) rows[i] = {BE16(v, 4 * i), BE16(v, 4 * i + 2)};
        else rows[i] = {rows[nLong - 1].first, BE16(v, 4 * nLong + 2 * (i - nLong))};
    }
    std::vector<std::pair<uint16_t, uint16_t>> out(oldOf.size());
    for (size_t g = 0; g < oldOf.size(); ++g) out[g] = oldOf[g] >= 0 ? rows[size_t(oldOf[g])] : std::pair<uint16_t, uint16_t>{rows[0].first, 0};
    size_t longCount = out.size();
    while (longCount > 1 && out[longCount - 1].first == out[longCount - 2].first) --longCount;
    Bytes nv;
    nv.reserve(4 * out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        if (i < longCount) { nv.push_back(uint8_t(out[i].first >> 8)); nv.push_back(uint8_t(out[i].first)); }
        nv.push_back(uint8_t(out[i].second >> 8));
        nv.push_back(uint8_t(out[i].second));
    }
    vmtx->data = std::move(nv);
    PutBE16(vhea->data, 34, uint16_t(longCount));
}

// Before-images of the raw tables a renumbering rewrites.
void SnapshotRawTables(TFTfont& font, std::vector<TTableImage>& images) {
    for (Tag t : {kVmtx, kVhea, kHdmx, kLTSH})
        if (TFTunknown* r = FindRawTable(font, t)) images.push_back({t, r->data});
}

void RenumberRawTables(TFTfont& font, const TOldOf& oldOf, size_t oldCount) {
    if (TFTunknown* t = FindRawTable(font, kLTSH)) RenumberLTSH(t->data, oldOf, oldCount);
    if (TFTunknown* t = FindRawTable(font, kHdmx)) RenumberHdmx(t->data, oldOf, oldCount, font);
    RenumberVmtx(font, oldOf, oldCount);
}

void RestoreRawImages(TFTfont& font, const std::vector<TTableImage>& images) {
    for (const TTableImage& im : images)
        if (TFTunknown* t = FindRawTable(font, im.tag)) t->data = im.data;
}

// The images that may go back: their subtable (found by pair) is still
// there, of the same format, and holds the bytes the command left when
// those were recorded. Decided before an undo renumbers anything.
std::vector<bool> RestorableCmapImages(const TFTfont& font, const std::vector<TCmapImage>& images) {
    std::vector<bool> ok(images.size(), false);
    if (!font.Cmap) return ok;
    for (size_t i = 0; i < images.size(); ++i) {
        const TCmapImage& im = images[i];
        const TCmapSubtable* s = font.Cmap->Subtable(font.Cmap->FindSubtable(im.platformID, im.encodingID));
        ok[i] = s && s->format == im.format && (!im.hasAfter || s->raw == im.after);
    }
    return ok;
}

void RestoreCmapImages(TFTfont& font, const std::vector<TCmapImage>& images, const std::vector<bool>& restorable) {
    if (!font.Cmap) return;
    for (size_t i = 0; i < images.size(); ++i) {
        if (!restorable[i]) continue;  // deleted, replaced or edited since: keeps its renumbered form
        const TCmapImage& im = images[i];
        if (TCmapSubtable* s = font.Cmap->MutableSubtable(font.Cmap->FindSubtable(im.platformID, im.encodingID)))
            s->raw = im.raw;
    }
}

void RestoreCmapImages(TFTfont& font, const std::vector<TCmapImage>& images) {
    RestoreCmapImages(font, images, RestorableCmapImages(font, images));
}

void SnapshotCmap(TFTfont& font, std::vector<TCmapImage>& images) {
    if (!font.Cmap) return;
    for (size_t p = 1; p <= font.Cmap->SubtableCount(); ++p) {
        const TCmapSubtable* s = font.Cmap->Subtable(p);
        if (!s->IsEditable()) images.push_back({uint32_t(p), s->platformID, s->encodingID, s->format, s->raw, false, {}});
    }
}

// --- the two renumberings --------------------------------------------------

struct TIdMap {
    std::vector<int32_t> newId;  // by old id; -1 = removed
    TOldOf oldOf;                // by new id; -1 = inserted
    // An id beyond the font names no glyph: it stays as it is, in a command
    // and in its undo alike, so undoing restores it exactly.
    int32_t Map(uint32_t id) const { return id < newId.size() ? newId[id] : int32_t(id); }
};

// Removing the glyphs of the ascending numbers.
TIdMap DeletionMap(size_t count, const std::vector<uint16_t>& numbers) {
    TIdMap m;
    m.newId.assign(count, 0);
    std::vector<uint8_t> gone(count, 0);
    for (uint16_t g : numbers) gone[size_t(g - 1)] = 1;
    for (size_t i = 0; i < count; ++i) {
        if (gone[i]) { m.newId[i] = -1; continue; }
        m.newId[i] = int32_t(m.oldOf.size());
        m.oldOf.push_back(int32_t(i));
    }
    return m;
}

// Inserting glyphs so that they end up at the ascending numbers.
TIdMap InsertionMap(size_t count, const std::vector<uint16_t>& numbers) {
    TIdMap m;
    size_t total = count + numbers.size();
    m.oldOf.assign(total, -1);
    m.newId.assign(count, 0);
    std::vector<uint8_t> fresh(total, 0);
    for (uint16_t g : numbers) fresh[size_t(g - 1)] = 1;
    size_t old = 0;
    for (size_t i = 0; i < total; ++i) {
        if (fresh[i]) continue;
        m.oldOf[i] = int32_t(old);
        m.newId[old++] = int32_t(i);
    }
    return m;
}

void RemapComponents(TGlyphEntry& e, const TIdMap& m) {
    if (e.kind != GlyphComposite || !e.composite) return;
    for (TGlyphComponent& c : e.composite->components) {
        int32_t n = m.Map(c.glyphIndex);
        c.glyphIndex = uint16_t(std::clamp(n, 0, 0xFFFF));
    }
}

// Glyphs some composite uses; the components in `except` do not count.
std::vector<uint8_t> UsedAsComponent(const TFTglyf& glyf, const std::vector<TComponentRef>& except = {}) {
    std::vector<uint8_t> used(glyf.Count(), 0);
    for (int g = 1; g <= glyf.Count(); ++g)
        if (const TGlyphCompositeData* c = glyf.Composite(g))
            for (size_t k = 0; k < c->components.size(); ++k) {
                const uint16_t id = c->components[k].glyphIndex;
                if (id >= used.size()) continue;
                bool excepted = false;
                for (const TComponentRef& e : except) excepted = excepted || (e.glyph == g - 1 && e.component == k);
                if (!excepted) used[id] = 1;
            }
    return used;
}

// Puts post format 2.0 entries in step with the glyph count, as writing does.
std::vector<TNameFormat2> PostEntries(const TFTpost& post, size_t count) {
    std::vector<TNameFormat2> e = post.Entries();
    e.resize(count);
    return e;
}

// The order of a kern subtable's pairs: unsigned (left, right).
bool KernPairLess(const TovlKerningPair& a, const TovlKerningPair& b) {
    return (uint32_t(a.left) << 16 | a.right) < (uint32_t(b.left) << 16 | b.right);
}

bool HasPostNames(const TFTfont& f) { return f.Post && f.Post->format == TFTpost::kFormat2; }

// Removes the glyphs of the ascending numbers from every table and returns
// what went, with the images undo needs.
TGlyphSetUndoData ApplyDeletion(TFTfont& font, const std::vector<uint16_t>& numbers) {
    TGlyphSetUndoData d;
    const size_t n = font.Glyf->Count();
    const TIdMap m = DeletionMap(n, numbers);

    std::vector<TGlyphEntry> entries = font.Glyf->TakeEntries();
    std::vector<TGlyphEntry> kept;
    kept.reserve(m.oldOf.size());
    for (size_t i = 0; i < n; ++i) {
        if (m.newId[i] < 0) d.glyphs.push_back(std::move(entries[i]));
        else kept.push_back(std::move(entries[i]));
    }
    for (TGlyphEntry& e : kept) RemapComponents(e, m);
    font.Glyf->SetEntries(std::move(kept));

    if (font.Hmtx) {
        d.hasMetrics = true;
        auto& h = font.Hmtx->entries;
        h.resize(n);
        std::vector<THmtxEntry> out;
        out.reserve(m.oldOf.size());
        for (size_t i = 0; i < n; ++i) (m.newId[i] < 0 ? d.metrics : out).push_back(h[i]);
        h = std::move(out);
    }
    if (HasPostNames(font)) {
        d.hasNames = true;
        std::vector<TNameFormat2> e = PostEntries(*font.Post, n), out;
        out.reserve(m.oldOf.size());
        for (size_t i = 0; i < n; ++i) (m.newId[i] < 0 ? d.names : out).push_back(std::move(e[i]));
        font.Post->SetEntries(std::move(out));
    }
    if (font.Kern) {
        for (size_t s = 0; s < font.Kern->SubtableCount(); ++s) {
            TKerningSubTable* st = font.Kern->GetSubtable(s);
            std::vector<TovlKerningPair> out;
            out.reserve(st->PairCount());
            const auto& pairs = st->Pairs();
            for (size_t p = 0; p < pairs.size(); ++p) {
                int32_t l = m.Map(pairs[p].left), r = m.Map(pairs[p].right);
                if (l < 0 || r < 0) d.kern.push_back({st->Id(), uint32_t(p), pairs[p]});
                else out.push_back({uint16_t(std::min(l, 0xFFFF)), uint16_t(std::min(r, 0xFFFF)), pairs[p].value});
            }
            st->SetPairs(std::move(out));
        }
    }
    if (font.Cmap) {
        SnapshotCmap(font, d.cmapImages);
        for (size_t s = 1; s <= font.Cmap->SubtableCount(); ++s) {
            TCmapSubtable* st = font.Cmap->MutableSubtable(s);
            if (!st->IsEditable()) {
                TFTcmap::RemapRawSubtable(*st, m.newId, 0);
                continue;
            }
            std::vector<TCmapMapping> out;
            out.reserve(st->mappings.size());
            for (size_t p = 0; p < st->mappings.size(); ++p) {
                int32_t id = m.Map(st->mappings[p].glyphId);
                if (id < 0) d.cmap.push_back({uint32_t(s), uint32_t(p), st->mappings[p], st->platformID, st->encodingID});
                else out.push_back({st->mappings[p].code, uint16_t(std::min(id, 0xFFFF))});
            }
            st->mappings = std::move(out);
        }
        for (TCmapImage& im : d.cmapImages)
            if (const TCmapSubtable* st = font.Cmap->Subtable(font.Cmap->FindSubtable(im.platformID, im.encodingID))) {
                im.hasAfter = true;
                im.after = st->raw;
            }
    }
    SnapshotRawTables(font, d.tables);
    RenumberRawTables(font, m.oldOf, n);
    if (font.Maxp) font.Maxp->numGlyphs = uint16_t(m.oldOf.size());
    return d;
}

// Inserts d.glyphs (with d.metrics and d.names where the tables exist) at the
// ascending numbers, then puts back the kerning pairs and mappings d names
// and the images d holds.
void ApplyInsertion(TFTfont& font, const std::vector<uint16_t>& numbers, TGlyphSetUndoData& d) {
    const size_t n = font.Glyf->Count();
    const TIdMap m = InsertionMap(n, numbers);
    const size_t total = m.oldOf.size();
    if (d.glyphs.size() != numbers.size()) Damaged("glyph count");

    std::vector<TGlyphEntry> entries = font.Glyf->TakeEntries();
    for (TGlyphEntry& e : entries) RemapComponents(e, m);
    std::vector<TGlyphEntry> out;
    out.reserve(total);
    size_t k = 0;
    for (size_t i = 0; i < total; ++i)
        out.push_back(m.oldOf[i] < 0 ? std::move(d.glyphs[k++]) : std::move(entries[size_t(m.oldOf[i])]));
    font.Glyf->SetEntries(std::move(out));

    if (font.Hmtx) {
        auto& h = font.Hmtx->entries;
        h.resize(n);
        std::vector<THmtxEntry> o;
        o.reserve(total);
        k = 0;
        for (size_t i = 0; i < total; ++i) {
            if (m.oldOf[i] >= 0) o.push_back(h[size_t(m.oldOf[i])]);
            else o.push_back(k < d.metrics.size() ? d.metrics[k++] : THmtxEntry{});
        }
        h = std::move(o);
    }
    if (HasPostNames(font)) {
        std::vector<TNameFormat2> e = PostEntries(*font.Post, n), o;
        o.reserve(total);
        k = 0;
        for (size_t i = 0; i < total; ++i) {
            if (m.oldOf[i] >= 0) o.push_back(std::move(e[size_t(m.oldOf[i])]));
            else o.push_back(k < d.names.size() ? d.names[k++] : TNameFormat2{});
        }
        font.Post->SetEntries(std::move(o));
    }
    if (font.Kern) {
        for (size_t s = 0; s < font.Kern->SubtableCount(); ++s) {
            TKerningSubTable* st = font.Kern->GetSubtable(s);
            std::vector<TovlKerningPair> kept;
            kept.reserve(st->PairCount());
            for (const auto& p : st->Pairs())
                kept.push_back({uint16_t(std::min(m.Map(p.left), 0xFFFF)), uint16_t(std::min(m.Map(p.right), 0xFFFF)), p.value});
            // Each pair goes back to its sorted place, at its old position
            // among equal pairs: exact when nothing changed the subtable in
            // between, sorted when the kerning dialog added or removed pairs.
            // Pairs of a subtable removed since then stay away.
            for (const TKernItem& it : d.kern) {
                if (it.subtable != st->Id()) continue;
                const auto lo = std::lower_bound(kept.begin(), kept.end(), it.pair, KernPairLess);
                const auto hi = std::upper_bound(lo, kept.end(), it.pair, KernPairLess);
                const auto at = kept.begin() + std::clamp<std::ptrdiff_t>(std::ptrdiff_t(it.position),
                                                                          lo - kept.begin(), hi - kept.begin());
                kept.insert(at, it.pair);
            }
            st->SetPairs(std::move(kept));
        }
    }
    if (font.Cmap) {
        const std::vector<bool> restorable = RestorableCmapImages(font, d.cmapImages);
        for (size_t s = 1; s <= font.Cmap->SubtableCount(); ++s) {
            TCmapSubtable* st = font.Cmap->MutableSubtable(s);
            if (!st->IsEditable()) {
                TFTcmap::RemapRawSubtable(*st, m.newId, 0);
                continue;
            }
            std::vector<TCmapMapping> kept;
            kept.reserve(st->mappings.size());
            for (const auto& mp : st->mappings) kept.push_back({mp.code, uint16_t(std::min(m.Map(mp.glyphId), 0xFFFF))});
            // The mappings taken out go back into the subtable of their pair
            // at their code's place; a code mapped again since keeps its new
            // glyph. With no edit between, this is the list as it was.
            std::vector<TCmapMapping> back;
            for (const TCmapItem& it : d.cmap)
                if (it.platformID == st->platformID && it.encodingID == st->encodingID) back.push_back(it.mapping);
            if (back.empty()) {
                st->mappings = std::move(kept);
                continue;
            }
            std::stable_sort(back.begin(), back.end(),
                             [](const TCmapMapping& a, const TCmapMapping& b) { return a.code < b.code; });
            std::vector<TCmapMapping> o;
            o.reserve(kept.size() + back.size());
            size_t i = 0, j = 0;
            while (i < kept.size() || j < back.size()) {
                if (j == back.size() || (i < kept.size() && kept[i].code <= back[j].code)) {
                    if (j < back.size() && kept[i].code == back[j].code) ++j;  // mapped meanwhile
                    o.push_back(kept[i++]);
                } else {
                    if (o.empty() || o.back().code != back[j].code) o.push_back(back[j]);
                    ++j;
                }
            }
            st->mappings = std::move(o);
        }
        RestoreCmapImages(font, d.cmapImages, restorable);
    }
    if (font.Maxp) font.Maxp->numGlyphs = uint16_t(total);
    RenumberRawTables(font, m.oldOf, n);
    RestoreRawImages(font, d.tables);
}

// Ids from `from` to `to` - 1 name no glyph before an insertion but name
// inserted glyphs after it, because ids beyond the font stay as they are.
// Undoing the insertion could not tell them from the inserted glyphs' own,
// so the references are kept as they were: every kerning pair and mapping of
// the editable subtables, and the components that use those ids.
void KeepTakenInReferences(const TFTfont& f, uint32_t from, uint32_t to, TGlyphSetUndoData& d) {
    auto in = [&](uint32_t id) { return id >= from && id < to; };
    bool any = false;
    if (f.Kern)
        for (size_t s = 0; s < f.Kern->SubtableCount() && !any; ++s)
            for (const auto& p : f.Kern->GetSubtable(s)->Pairs())
                if (in(p.left) || in(p.right)) { any = true; break; }
    if (f.Cmap)
        for (size_t s = 1; s <= f.Cmap->SubtableCount() && !any; ++s)
            for (const auto& m : f.Cmap->Subtable(s)->mappings)
                if (in(m.glyphId)) { any = true; break; }
    for (int g = 1; f.Glyf && g <= f.Glyf->Count(); ++g)
        if (const TGlyphCompositeData* c = f.Glyf->Composite(g))
            for (size_t k = 0; k < c->components.size(); ++k)
                if (in(c->components[k].glyphIndex))
                    d.components.push_back({uint16_t(g - 1), uint16_t(k), c->components[k].glyphIndex});
    if (!any) return;
    for (size_t s = 0; f.Kern && s < f.Kern->SubtableCount(); ++s) {
        const auto& pairs = f.Kern->GetSubtable(s)->Pairs();
        for (size_t p = 0; p < pairs.size(); ++p) d.kern.push_back({f.Kern->GetSubtable(s)->Id(), uint32_t(p), pairs[p]});
    }
    for (size_t s = 1; f.Cmap && s <= f.Cmap->SubtableCount(); ++s) {
        const auto& maps = f.Cmap->Subtable(s)->mappings;
        for (size_t p = 0; p < maps.size(); ++p) d.cmap.push_back({uint32_t(s), uint32_t(p), maps[p], f.Cmap->Subtable(s)->platformID, f.Cmap->Subtable(s)->encodingID});
    }
}

void RestoreTakenInReferences(TFTfont& f, const TGlyphSetUndoData& d) {
    if (!d.kern.empty() || !d.cmap.empty()) {
        // The lists as they were, for every subtable (an emptied one has no items).
        for (size_t s = 0; f.Kern && s < f.Kern->SubtableCount(); ++s) {
            TKerningSubTable* st = f.Kern->GetSubtable(s);
            std::vector<TovlKerningPair> pairs;
            bool recorded = false;
            for (const TKernItem& it : d.kern)
                if (it.subtable == st->Id()) {
                    pairs.push_back(it.pair);
                    recorded = true;
                }
            // A subtable added since then (or emptied then) keeps its pairs.
            if (recorded) st->SetPairs(std::move(pairs));
        }
        // Each subtable found by its pair takes its list back; a code mapped
        // since then that the list lacks stays. A subtable added since (no
        // items) keeps what it has; the items of one deleted since stay away.
        for (size_t s = 1; f.Cmap && s <= f.Cmap->SubtableCount(); ++s) {
            TCmapSubtable* st = f.Cmap->MutableSubtable(s);
            if (!st->IsEditable()) continue;
            std::vector<TCmapMapping> back;
            for (const TCmapItem& it : d.cmap)
                if (it.platformID == st->platformID && it.encodingID == st->encodingID) back.push_back(it.mapping);
            if (back.empty()) continue;
            std::stable_sort(back.begin(), back.end(),
                             [](const TCmapMapping& a, const TCmapMapping& b) { return a.code < b.code; });
            std::vector<TCmapMapping> o;
            o.reserve(back.size() + st->mappings.size());
            size_t i = 0, j = 0;
            const auto& now = st->mappings;
            while (i < now.size() || j < back.size()) {
                if (j == back.size() || (i < now.size() && now[i].code < back[j].code)) {
                    o.push_back(now[i++]);  // mapped since
                } else {
                    if (i < now.size() && now[i].code == back[j].code) ++i;
                    if (o.empty() || o.back().code != back[j].code) o.push_back(back[j]);
                    ++j;
                }
            }
            st->mappings = std::move(o);
        }
    }
    for (const TComponentRef& c : d.components) {
        TGlyphCompositeData* comp = f.Glyf ? f.Glyf->Composite(c.glyph + 1) : nullptr;
        if (!comp || c.component >= comp->components.size()) Damaged("components");
        comp->components[c.component].glyphIndex = c.glyphIndex;
    }
}

// --- undo callbacks ----------------------------------------------------------

class TCallbacks {
public:
    using Fn = void (*)(TFTfont&, TUndoBlock, TUndoBlock, TUndoBlock);
    static TUndoProc Proc(TFTfont& font, Fn fn) {
        TFTfont* f = &font;
        return [f, fn](TUndoBlock a, TUndoBlock b, TUndoBlock c) { fn(*f, a, b, c); };
    }
    static void Store(TFTfont& f, Fn fn, TUndoBlock a = {}, TUndoBlock b = {}, TUndoBlock c = {}) {
        f.UndoManager.AddUndo(Proc(f, fn), a, b, c);
    }

    static TGlyphSimpleData& SimpleOf(TFTfont& f, uint16_t g) {
        TGlyphSimpleData* s = f.Glyf ? f.Glyf->EditSimple(g) : nullptr;
        if (!s) Damaged("not a simple glyph");
        return *s;
    }

    // Saves the outline, then empties the glyph.
    static void ClearGlyph(TFTfont& f, TUndoBlock d1, TUndoBlock, TUndoBlock) {
        uint16_t g = ReadU16Block(d1);
        TGlyphSimpleData scratch;
        const TGlyphSimpleData* s = f.Glyf ? f.Glyf->Outline(g, scratch) : nullptr;
        if (!s) return;  // composite and empty glyphs stay
        Bytes num = U16Bytes(g);
        LEWriter pts;
        records::WritePoints(s->points, pts);
        Store(f, RestorePoints, num, pts.Data());
        if (!s->points.empty()) {
            LEWriter ends;
            records::WriteEndPoints(s->endPoints, ends);
            Store(f, RestoreEndPoints, num, ends.Data());
        }
        if (!s->instructions.empty()) Store(f, RestoreInstructions, num, s->instructions);
        LEWriter head;
        records::WriteHeader(records::HeaderOf(*s), head);
        Store(f, RestoreHeader, num, head.Data());
        Store(f, MakeGlyphSimple, num);
        f.Glyf->MakeEmpty(g);
    }

    static void MakeGlyphSimple(TFTfont& f, TUndoBlock d1, TUndoBlock, TUndoBlock) {
        uint16_t g = ReadU16Block(d1);
        if (!f.Glyf || !f.Glyf->Valid(g)) Damaged("glyph number");
        f.Glyf->MakeSimple(g);
        Store(f, ClearGlyph, d1);
    }

    static void RestoreHeader(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        TGlyphSimpleData& s = SimpleOf(f, ReadU16Block(d1));
        LEReader r(d2);
        records::TOutlineHeader h;
        if (!records::ReadHeader(r, h)) Damaged("outline header");
        s.xMin = h.xMin; s.yMin = h.yMin; s.xMax = h.xMax; s.yMax = h.yMax;
    }

    static void RestorePoints(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        TGlyphSimpleData& s = SimpleOf(f, ReadU16Block(d1));
        if (!records::ReadPoints(d2, s.points)) Damaged("point records");
    }

    static void RestoreEndPoints(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        TGlyphSimpleData& s = SimpleOf(f, ReadU16Block(d1));
        if (!records::ReadEndPoints(d2, s.endPoints)) Damaged("end points");
    }

    static void RestoreInstructions(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        SimpleOf(f, ReadU16Block(d1)).instructions.assign(d2.begin(), d2.end());
    }

    // Puts a whole glyph entry back (paste over any kind of glyph).
    static void RestoreGlyph(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        uint16_t g = ReadU16Block(d1);
        if (!f.Glyf || !f.Glyf->Valid(g)) Damaged("glyph number");
        LEReader r(d2);
        TGlyphEntry e;
        if (!ReadEntry(r, e)) Damaged("glyph entry");
        Bytes now = EntryBytes(*f.Glyf, f.Glyf->Entry(g));
        f.Glyf->Entry(g) = std::move(e);
        Store(f, RestoreGlyph, d1, now);
    }

    // Data2/Data3: ascending glyph numbers. Glyphs that a composite uses are
    // skipped: removing them would leave the composite pointing elsewhere.
    static void DeleteGlyph(TFTfont& f, TUndoBlock, TUndoBlock d2, TUndoBlock d3) {
        std::vector<uint16_t> numbers = ReadList(d2, d3);
        if (!f.Glyf) Damaged("no glyph table");
        std::vector<uint8_t> used = UsedAsComponent(*f.Glyf);
        std::vector<uint16_t> go;
        for (uint16_t g : numbers) {
            if (!f.Glyf->Valid(g) || (!go.empty() && g <= go.back())) Damaged("glyph number");
            if (!used[g - 1u]) go.push_back(g);
        }
        if (go.empty() || go.size() >= f.Glyf->Count()) return;
        TGlyphSetUndoData d = ApplyDeletion(f, go);
        TIndexBlocks b = ListBlocks(go);
        Store(f, ReinsertGlyph, d.Serialize(f.Glyf.get()), b.count, b.indices);
    }

    static void ReinsertGlyph(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3) {
        std::vector<uint16_t> numbers = ReadList(d2, d3);
        TGlyphSetUndoData d = TGlyphSetUndoData::Parse(d1);
        if (!f.Glyf || numbers.empty() || size_t(f.Glyf->Count()) + numbers.size() > kMaxGlyphs ||
            !std::is_sorted(numbers.begin(), numbers.end()) || numbers.front() < 1 ||
            numbers.back() > f.Glyf->Count() + numbers.size())
            Damaged("glyph numbers");
        ApplyInsertion(f, numbers, d);
        Store(f, DeleteGlyph, {}, d2, d3);
    }

    // The numbers the glyphs inserted at the places take: the i-th place
    // moves down by the glyphs inserted before it.
    static std::vector<uint16_t> NewNumbers(const std::vector<uint16_t>& adjusted, uint16_t count) {
        std::vector<uint16_t> out;
        out.reserve(adjusted.size() * count);
        for (uint16_t p : adjusted)
            for (uint16_t k = 0; k < count; ++k) out.push_back(uint16_t(p + k));
        return out;
    }

    static void InsertGlyphsAt(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3) {
        uint16_t count = ReadU16Block(d1);
        std::vector<uint16_t> places = ReadList(d2, d3);
        if (!f.Glyf) Damaged("no glyph table");
        const size_t n = f.Glyf->Count();
        if (count == 0 || places.empty()) return;
        if (n + size_t(count) * places.size() > kMaxGlyphs) {
            // Only Repeat gets here: the command itself checks first.
            f.Message(TMessageKind::Warning, "A font cannot hold more than 65535 glyphs.");
            return;
        }
        std::vector<uint16_t> adjusted;
        for (size_t i = 0; i < places.size(); ++i) {
            uint16_t p = uint16_t(std::clamp<size_t>(places[i], 1, n + 1));
            if (i && p < places[i - 1]) Damaged("places");
            adjusted.push_back(uint16_t(p + i * count));
        }
        std::vector<uint16_t> fresh = NewNumbers(adjusted, count);
        // Outside the command (Repeat, Redo) nobody can be asked about tables
        // that would be left wrong, so the insertion is not made.
        if (fresh.front() <= n && !f.UndoManager.Updating() && !TablesBlockingRenumbering(f).empty()) {
            f.Message(TMessageKind::Warning,
                      "The glyphs were not inserted: the font has tables that refer to glyphs by number.");
            return;
        }
        RunDeselectAll(f);
        f.UndoManager.AddRepeat(Proc(f, InsertGlyphsAt), d1, d2, d3);
        InsertEmpty(f, fresh, count, adjusted);
    }

    // Inserts empty, selected glyphs at the numbers `fresh` (the places
    // `adjusted`, `count` glyphs each) with every table in step, and stores
    // the undo that removes exactly them.
    static void InsertEmpty(TFTfont& f, const std::vector<uint16_t>& fresh, uint16_t count,
                            const std::vector<uint16_t>& adjusted) {
        const size_t n = f.Glyf->Count();
        TGlyphSetUndoData d;
        THmtxEntry first = f.Hmtx ? f.Hmtx->Get(1) : THmtxEntry{};
        uint16_t nextIndex = HasPostNames(f) ? f.Post->NextFreeIndex() : 0;
        for (size_t i = 0; i < fresh.size(); ++i) {
            TGlyphEntry e;
            e.kind = GlyphEmpty;
            e.selected = true;
            d.glyphs.push_back(std::move(e));
            d.metrics.push_back(first);
            d.names.push_back({uint16_t(std::min<size_t>(nextIndex + i, TFTpost::kLastOwnIndex)), ""});
        }
        TGlyphSetUndoData images;
        SnapshotCmap(f, images.cmapImages);
        SnapshotRawTables(f, images.tables);
        KeepTakenInReferences(f, uint32_t(n), uint32_t(n + fresh.size()), images);
        ApplyInsertion(f, fresh, d);

        LEWriter w;
        w.U16(count);
        w.Append(images.Serialize(f.Glyf.get()));
        TIndexBlocks b = ListBlocks(adjusted);
        Store(f, RemoveInsertedGlyphs, w.Data(), b.count, b.indices);
    }

    static void RemoveInsertedGlyphs(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3) {
        uint16_t count = ReadU16Block(d1);
        std::vector<uint16_t> adjusted = ReadList(d2, d3);
        TGlyphSetUndoData images = TGlyphSetUndoData::Parse(d1.subspan(2));
        if (!f.Glyf || adjusted.empty() || count == 0) Damaged("places");
        std::vector<uint16_t> fresh = NewNumbers(adjusted, count);
        for (size_t i = 1; i < fresh.size(); ++i)
            if (fresh[i] <= fresh[i - 1]) Damaged("places");
        if (fresh.back() > f.Glyf->Count() || fresh.size() >= f.Glyf->Count()) Damaged("places");
        // Components that took in an inserted glyph get their ids back below.
        std::vector<uint8_t> used = UsedAsComponent(*f.Glyf, images.components);
        for (uint16_t g : fresh) {
            if (used[g - 1u]) {
                // Removing them would leave that composite pointing at another
                // glyph, so the glyphs stay; a later Undo may try again.
                f.Message(TMessageKind::Warning,
                          "The inserted glyphs cannot be removed: a composite glyph uses glyph " +
                              std::to_string(g) + ".");
                Store(f, KeepInserted, d1, d2, d3);
                return;
            }
        }
        ApplyDeletion(f, fresh);
        RestoreCmapImages(f, images.cmapImages);
        RestoreRawImages(f, images.tables);
        RestoreTakenInReferences(f, images);
        std::vector<uint16_t> places;
        for (size_t i = 0; i < adjusted.size(); ++i) places.push_back(uint16_t(adjusted[i] - i * count));
        TIndexBlocks b = ListBlocks(places);
        Bytes c = U16Bytes(count);
        Store(f, InsertGlyphsAt, c, b.count, b.indices);
    }

    // The reverse of a refused removal: nothing was changed, so Redo changes
    // nothing and Undo may try the removal again.
    static void KeepInserted(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3) {
        Store(f, RemoveInsertedGlyphs, d1, d2, d3);
    }

    static void SaveSelection(TFTfont& f, TUndoBlock, TUndoBlock d2, TUndoBlock d3) {
        Store(f, RestoreSelection, {}, d2, d3);
    }
    static void RestoreSelection(TFTfont& f, TUndoBlock, TUndoBlock d2, TUndoBlock d3) {
        std::vector<uint16_t> list = ReadList(d2, d3);
        if (f.Glyf) f.Glyf->SetSelection(std::vector<int>(list.begin(), list.end()));
        Store(f, SaveSelection, {}, d2, d3);
    }
    static void MarkDeselect(TFTfont& f, TUndoBlock, TUndoBlock, TUndoBlock) { Store(f, DeselectAll); }
    static void DeselectAll(TFTfont& f, TUndoBlock, TUndoBlock, TUndoBlock) { RunDeselectAll(f); }
    static void RunDeselectAll(TFTfont& f) {
        if (f.Glyf) f.Glyf->SetSelection({});
        Store(f, MarkDeselect);
    }

    // Data1: the tags, 4 bytes each.
    static void RemoveRawTables(TFTfont& f, TUndoBlock d1, TUndoBlock, TUndoBlock) {
        LEReader r(d1);
        LEWriter w;
        while (r.Left() >= 4) {
            Tag t = r.U32();
            for (size_t i = 0; i < f.RawTables.size(); ++i) {
                if (f.RawTables[i].tag != t) continue;
                w.U32(uint32_t(i));
                w.U32(t);
                w.U32(uint32_t(f.RawTables[i].data.size()));
                w.Append(f.RawTables[i].data);
                f.RawTables.erase(f.RawTables.begin() + ptrdiff_t(i));
                break;
            }
        }
        Store(f, RestoreRawTables, w.Data());
    }

    // Data1: (position, tag, length, bytes) in the order they were removed,
    // so putting them back from the last restores every position.
    static void RestoreRawTables(TFTfont& f, TUndoBlock d1, TUndoBlock, TUndoBlock) {
        struct Item { uint32_t at; TFTunknown t; };
        std::vector<Item> items;
        LEReader r(d1);
        while (r.Left() > 0) {
            Item it;
            it.at = r.U32();
            it.t.tag = r.U32();
            auto s = r.Take(r.U32());
            if (!r.Ok()) Damaged("raw tables");
            it.t.data.assign(s.begin(), s.end());
            items.push_back(std::move(it));
        }
        LEWriter tags;
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            size_t at = std::min<size_t>(it->at, f.RawTables.size());
            f.RawTables.insert(f.RawTables.begin() + ptrdiff_t(at), it->t);
        }
        for (const Item& it : items) tags.U32(it.t.tag);
        Store(f, RemoveRawTables, tags.Data());
    }
};

// Opens the level; SaveSelection goes to the previous level, as the history
// expects before any record of the new one.
void BeginCommand(TFTfont& f, const std::vector<int>& selection) {
    TIndexBlocks b = ListBlocks(ToU16(selection));
    f.UndoManager.AddUndoToPrevious(TCallbacks::Proc(f, TCallbacks::SaveSelection), {}, b.count, b.indices);
}

// Asks about, or removes, the tables that would be left wrong.
bool HandleBlockingTables(TFTfont& f, bool confirmed, TGlyphSetResult& result) {
    std::vector<std::string> tags = TablesBlockingRenumbering(f);
    if (tags.empty()) return true;
    if (!confirmed) {
        std::string list;
        for (const auto& t : tags) list += (list.empty() ? "" : ", ") + t;
        result.status = TGlyphSetStatus::NeedsConfirmation;
        result.message = "This font has tables that refer to glyphs by number and cannot be renumbered (" + list +
                         "). Remove these tables and continue?";
        return false;
    }
    return true;
}

void RemoveBlockingTables(TFTfont& f) {
    std::vector<std::string> tags = TablesBlockingRenumbering(f);
    if (tags.empty()) return;
    LEWriter w;
    for (const auto& t : tags) w.U32(StringToTag(t));
    TCallbacks::RemoveRawTables(f, w.Data(), {}, {});
}

TGlyphSetResult Refuse(std::string message) { return {TGlyphSetStatus::Refused, std::move(message)}; }

// --- the clipboard block -----------------------------------------------------

struct TPasteRecord {
    uint16_t number = 0;
    int16_t kind = GlyphEmpty;
    TGlyphSimpleData simple;
};

bool ParseBlock(ByteSpan block, uint32_t& unitsPerEm, std::vector<TPasteRecord>& records, std::string& why) {
    LEReader r(block);
    uint32_t layout = r.U32();
    int32_t upem = r.S32();
    uint32_t n = r.U32();
    if (!r.Ok()) { why = "the block is shorter than its header"; return false; }
    if (layout != kGlyphSelectionLayout) { why = "unknown layout " + std::to_string(layout); return false; }
    if (upem <= 0 || upem > 16384) { why = "unitsPerEm " + std::to_string(upem) + " out of range"; return false; }
    if (n == 0) { why = "it holds no glyph"; return false; }
    if (!r.NeedRecords(n, 4)) { why = "it states " + std::to_string(n) + " glyphs but is too short for them"; return false; }
    records.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        TPasteRecord& rec = records[i];
        uint32_t head = r.U32();
        rec.number = uint16_t(head & 0xFFFF);
        rec.kind = int16_t(head >> 16);
        std::string at = "glyph record " + std::to_string(i + 1);
        if (rec.number == 0) { why = at + " has glyph number 0"; return false; }
        if (rec.kind != GlyphSimple && rec.kind != GlyphComposite && rec.kind != GlyphEmpty) {
            why = at + " has unknown kind " + std::to_string(rec.kind);
            return false;
        }
        if (rec.kind == GlyphSimple && !records::ReadOutline(r, rec.simple)) {
            why = at + ": outline sizes, flags or coordinates out of range";
            return false;
        }
    }
    if (r.Left() != 0) { why = "it holds bytes beyond its last glyph record"; return false; }
    unitsPerEm = uint32_t(upem);
    return true;
}

}  // namespace

std::vector<std::string> TablesBlockingRenumbering(const TFTfont& font) {
    std::vector<std::string> out;
    for (const auto& r : font.RawTables)
        if (IsBlocking(r.tag)) out.push_back(TagToString(r.tag));
    return out;
}

TGlyphSetResult ClearSelectedGlyphs(TFTfont& font) {
    if (!font.Glyf) return {};
    std::vector<int> sel = font.Glyf->Selection();
    if (std::none_of(sel.begin(), sel.end(), [&](int g) { return font.Glyf->Kind(g) == GlyphSimple; })) return {};
    TUndoUpdateScope level(font.UndoManager, "Clear Glyphs");
    BeginCommand(font, sel);
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        if (font.Glyf->Kind(*it) == GlyphSimple) {
            DropGlyphVariations(font, *it, font.UndoManager);  // the glyph becomes static
            Bytes g = U16Bytes(uint16_t(*it));
            TCallbacks::ClearGlyph(font, g, {}, {});
        }
    TCallbacks::MarkDeselect(font, {}, {}, {});
    return {TGlyphSetStatus::Done, {}};
}

TGlyphSetResult DeleteSelectedGlyphs(TFTfont& font, bool confirmed) {
    if (!font.Glyf) return {};
    std::vector<int> sel = font.Glyf->Selection();
    if (sel.empty()) return {};
    std::vector<uint8_t> used = UsedAsComponent(*font.Glyf);
    std::vector<uint16_t> go;
    for (int g : sel)
        if (font.Glyf->Kind(g) == GlyphSimple && !used[size_t(g - 1)]) go.push_back(uint16_t(g));
    if (go.empty()) {
        // Nothing opens a level: an empty one would still cut off Redo and
        // make the font look modified.
        const bool kept = std::any_of(sel.begin(), sel.end(), [&](int g) {
            return font.Glyf->Kind(g) == GlyphComposite || used[size_t(g - 1)];
        });
        return kept ? Refuse(kNothingDeletableMessage) : TGlyphSetResult{};
    }
    if (go.size() >= font.Glyf->Count()) return Refuse("A font needs at least one glyph: the glyphs cannot all be deleted.");
    TGlyphSetResult result{TGlyphSetStatus::Done, {}};
    if (!HandleBlockingTables(font, confirmed, result)) return result;
    TUndoUpdateScope level(font.UndoManager, "Delete Glyphs");
    BeginCommand(font, sel);
    RemoveBlockingTables(font);
    TIndexBlocks b = ListBlocks(go);
    TCallbacks::DeleteGlyph(font, {}, b.count, b.indices);
    TCallbacks::MarkDeselect(font, {}, {}, {});
    return result;
}

TGlyphSetResult InsertGlyphs(TFTfont& font, int mode, int count, bool confirmed) {
    if (!font.Glyf || count <= 0) return {};
    const size_t n = font.Glyf->Count();
    std::vector<uint16_t> places;
    std::vector<int> sel = font.Glyf->Selection();
    switch (mode) {
    case InsertAtTop: places = {1}; break;
    case InsertAfterLast: places = {uint16_t(std::min<size_t>(n + 1, kMaxGlyphs))}; break;
    case InsertAfterSelected:
        for (int g : sel) places.push_back(uint16_t(g + 1));
        break;
    default:
        for (int g : sel) places.push_back(uint16_t(g));
        break;
    }
    if (places.empty()) return {};
    if (n + uint64_t(count) * places.size() > kMaxGlyphs)
        return Refuse("A font cannot hold more than 65535 glyphs: " + std::to_string(uint64_t(count) * places.size()) +
                      " glyphs cannot be inserted into " + std::to_string(n) + ".");
    TGlyphSetResult result{TGlyphSetStatus::Done, {}};
    // Glyphs appended after the last one change no existing glyph's number.
    const bool appendOnly = places.front() > n;
    if (!appendOnly && !HandleBlockingTables(font, confirmed, result)) return result;
    TUndoUpdateScope level(font.UndoManager, "Insert Glyphs");
    if (!appendOnly) RemoveBlockingTables(font);
    TIndexBlocks b = ListBlocks(places);
    Bytes c = U16Bytes(uint16_t(count));
    TCallbacks::InsertGlyphsAt(font, c, b.count, b.indices);
    return result;
}

Bytes CopySelectedGlyphs(const TFTfont& font) {
    if (!font.Glyf) return {};
    std::vector<int> sel = font.Glyf->Selection();
    if (sel.empty()) return {};
    LEWriter w;
    w.U32(kGlyphSelectionLayout);
    w.U32(font.Head ? font.Head->unitsPerEm : 2048);
    w.U32(uint32_t(sel.size()));
    TGlyphSimpleData scratch;
    for (int g : sel) {
        int16_t kind = font.Glyf->Kind(g);
        w.U32(uint32_t(uint16_t(kind)) << 16 | uint32_t(g));
        if (const TGlyphSimpleData* s = font.Glyf->Outline(g, scratch)) records::WriteOutline(*s, w);
    }
    return w.Take();
}

namespace {

// Appends count empty glyphs for a paste, kept in step in every table as
// inserting after the last glyph keeps them. Undo removes exactly these
// glyphs; its redo is that insertion, which starts by clearing the selection,
// so the paste clears it here too and the redone paste matches the first.
void AppendGlyphsForPaste(TFTfont& f, uint16_t count) {
    const size_t n = f.Glyf->Count();
    TCallbacks::RunDeselectAll(f);
    std::vector<uint16_t> fresh;
    for (uint16_t i = 0; i < count; ++i)
        fresh.push_back(uint16_t(n + 1 + i));
    TCallbacks::InsertEmpty(f, fresh, count, {uint16_t(n + 1)});
}

}  // namespace

TGlyphSetResult PasteGlyphs(TFTfont& font, ByteSpan block) {
    if (!font.Glyf || font.Glyf->Count() == 0 || block.empty()) return {};
    uint32_t upem = 0;
    std::vector<TPasteRecord> records;
    std::string why;
    if (!ParseBlock(block, upem, records, why)) return Refuse("The glyphs cannot be pasted: " + why + ".");
    const double scale = double(font.Head ? font.Head->unitsPerEm : 2048) / upem;
    if (scale != 1.0) {
        for (TPasteRecord& r : records) {
            for (TGlyphPoint& p : r.simple.points) {
                p.x *= scale;
                p.y *= scale;
            }
        }
    }
    for (size_t i = 0; i < records.size(); ++i)
        for (const TGlyphPoint& p : records[i].simple.points)
            if (std::fabs(std::nearbyint(p.x)) > 32767 || std::fabs(std::nearbyint(p.y)) > 32767)
                return Refuse("The glyphs cannot be pasted: glyph record " + std::to_string(i + 1) +
                              " has coordinates beyond the range of a font.");

    std::vector<int> sel = font.Glyf->Selection();
    const bool bySelection = records.size() == sel.size();
    const int last = font.Glyf->Count();
    const size_t beyond = bySelection ? 0
                                      : size_t(std::count_if(records.begin(), records.end(),
                                                             [&](const TPasteRecord& r) { return r.number > last; }));
    if (size_t(last) + beyond > kMaxGlyphs)
        return Refuse("The glyphs cannot be pasted: a font cannot hold more than 65535 glyphs, and " +
                      std::to_string(beyond) + " would be added to " + std::to_string(last) + ".");
    TUndoUpdateScope level(font.UndoManager, "Paste Glyphs");
    BeginCommand(font, sel);
    if (beyond) AppendGlyphsForPaste(font, uint16_t(beyond));
    int appended = last;
    for (size_t i = 0; i < records.size(); ++i) {
        TPasteRecord& r = records[i];
        // Records from beyond this font's end take the appended glyphs in
        // their order, so none lands on another.
        int target = bySelection ? sel[i] : r.number <= last ? r.number : ++appended;
        Bytes num = U16Bytes(uint16_t(target));
        DropGlyphVariations(font, target, font.UndoManager);  // the glyph becomes static
        TCallbacks::Store(font, TCallbacks::RestoreGlyph, num, EntryBytes(*font.Glyf, font.Glyf->Entry(target)));
        TGlyphEntry e;
        e.kind = r.kind;
        e.selected = true;
        if (r.kind == GlyphSimple) e.simple = std::make_unique<TGlyphSimpleData>(std::move(r.simple));
        else if (r.kind == GlyphComposite) e.composite = std::make_unique<TGlyphCompositeData>();
        font.Glyf->Entry(target) = std::move(e);
    }
    TCallbacks::MarkDeselect(font, {}, {}, {});
    return {TGlyphSetStatus::Done, {}};
}

}  // namespace ovl
