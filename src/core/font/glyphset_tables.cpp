// Every command renumbers all tables in one pass with an old-id to new-id
// map: applying one glyph at a time is quadratic, and a font with tens of
// thousands of glyphs would take minutes.
//
// Undo restores the exact font: a deletion keeps what it removed from every
// table (outline, metrics, PostScript name, kerning pairs and character
// mappings with their positions), and the tables that cannot be renumbered
// back exactly (cmap subtables kept as bytes, every table kept as bytes) keep
// their bytes from before the command.
#include "font/glyphset_tables.h"

#include <algorithm>
#include <array>

#include "font/font.h"

namespace ovl::glyphset {

namespace {

// An id beyond the font names no glyph: it stays as it is, in a command and
// in its undo alike, so undoing restores it exactly.
int32_t MapKeep(const TGlyphIdMap& m, uint32_t id) { return id < m.OldCount() ? m.NewOf(id) : int32_t(id); }
uint16_t Clamp16(int32_t v) { return uint16_t(std::clamp(v, 0, 0xFFFF)); }

// --- tables kept as bytes ----------------------------------------------------

// Tables that name glyphs by number in structures this program does not
// rebuild (the VTT sources with them). Parsed tables kept raw because they
// were damaged count too.
constexpr const char* kBlockingTags[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "morx", "mort", "kerx",
                                         "kern", "cmap", "post", "hmtx", "EBLC", "EBDT", "EBSC", "CBLC", "CBDT",
                                         "sbix", "COLR", "SVG ", "VORG", "gvar", "HVAR", "VVAR", "bloc", "bdat",
                                         "just", "lcar", "opbd", "prop", "ankr", "Zapf", "acnt", "MERG", "bsln",
                                         "fmtx", "TSI0", "TSI1", "TSI2", "TSI3", "TSI4", "TSI5"};

bool NamesGlyphs(Tag t) {
    for (const char* s : kBlockingTags)
        if (StringToTag(s) == t)
            return true;
    return false;
}

TFTunknown* FindRawTable(TFTfont& font, Tag t) {
    for (auto& r : font.RawTables)
        if (r.tag == t)
            return &r;
    return nullptr;
}

void SnapshotRawTables(const TFTfont& font, std::vector<TTableImage>& images) {
    for (const TFTunknown& r : font.RawTables)
        if (FindRawRenumberRow(r.tag))
            images.push_back({r.tag, r.data});
}

// Every row reads the font as it is before the command, so all new bytes are
// worked out before any is put in. A table its row cannot read stays as it
// is: the commands asked about it first (or ids do not shift at all).
void RenumberRawTables(TFTfont& font, const TGlyphIdMap& map) {
    std::vector<std::pair<size_t, Bytes>> out;
    for (size_t i = 0; i < font.RawTables.size(); ++i) {
        const TRawRenumberRow* row = FindRawRenumberRow(font.RawTables[i].tag);
        if (!row)
            continue;
        Bytes bytes;
        std::string why;
        if (row->renumber(font.RawTables[i].data, map, font, bytes, why))
            out.emplace_back(i, std::move(bytes));
    }
    for (auto& [i, bytes] : out)
        font.RawTables[i].data = std::move(bytes);
}

void RestoreRawImages(TFTfont& font, const std::vector<TTableImage>& images) {
    for (const TTableImage& im : images)
        if (TFTunknown* t = FindRawTable(font, im.tag))
            t->data = im.data;
}

void RawDelete(TFTfont& font, const TGlyphIdMap& map, TGlyphSetUndoData& taken) {
    SnapshotRawTables(font, taken.tables);
    RenumberRawTables(font, map);
}
void RawInsert(TFTfont& font, const TGlyphIdMap& map, TGlyphSetUndoData& given) {
    RenumberRawTables(font, map);
    RestoreRawImages(font, given.tables);
}

// --- cmap subtables kept as bytes ----------------------------------------------

// The images that may go back: their subtable (found by pair) is still
// there, of the same format, and holds the bytes the command left when
// those were recorded. Decided before an undo renumbers anything.
std::vector<bool> RestorableCmapImages(const TFTfont& font, const std::vector<TCmapImage>& images) {
    std::vector<bool> ok(images.size(), false);
    if (!font.Cmap)
        return ok;
    for (size_t i = 0; i < images.size(); ++i) {
        const TCmapImage& im = images[i];
        const TCmapSubtable* s = font.Cmap->Subtable(font.Cmap->FindSubtable(im.platformID, im.encodingID));
        ok[i] = s && s->format == im.format && (!im.hasAfter || s->raw == im.after);
    }
    return ok;
}

void RestoreCmapImages(TFTfont& font, const std::vector<TCmapImage>& images, const std::vector<bool>& restorable) {
    if (!font.Cmap)
        return;
    for (size_t i = 0; i < images.size(); ++i) {
        if (!restorable[i])
            continue;  // deleted, replaced or edited since: keeps its renumbered form
        const TCmapImage& im = images[i];
        if (TCmapSubtable* s = font.Cmap->MutableSubtable(font.Cmap->FindSubtable(im.platformID, im.encodingID)))
            s->raw = im.raw;
    }
}

void SnapshotCmap(const TFTfont& font, std::vector<TCmapImage>& images) {
    if (!font.Cmap)
        return;
    for (size_t p = 1; p <= font.Cmap->SubtableCount(); ++p) {
        const TCmapSubtable* s = font.Cmap->Subtable(p);
        if (!s->IsEditable())
            images.push_back({uint32_t(p), s->platformID, s->encodingID, s->format, s->raw, false, {}});
    }
}

// The mappings `back` (sorted by code) merged into `now`; with `nowWins` a
// code in both keeps the mapping of `now` (mapped since the command).
std::vector<TCmapMapping> MergeMappings(const std::vector<TCmapMapping>& now, const std::vector<TCmapMapping>& back,
                                        bool nowWins) {
    std::vector<TCmapMapping> o;
    o.reserve(now.size() + back.size());
    size_t i = 0, j = 0;
    while (i < now.size() || j < back.size()) {
        if (j == back.size() ||
            (i < now.size() && (nowWins ? now[i].code <= back[j].code : now[i].code < back[j].code))) {
            if (nowWins && j < back.size() && now[i].code == back[j].code)
                ++j;  // mapped meanwhile
            o.push_back(now[i++]);
        } else {
            if (!nowWins && i < now.size() && now[i].code == back[j].code)
                ++i;
            if (o.empty() || o.back().code != back[j].code)
                o.push_back(back[j]);
            ++j;
        }
    }
    return o;
}

std::vector<TCmapMapping> TakenMappings(const std::vector<TCmapItem>& items, const TCmapSubtable& st) {
    std::vector<TCmapMapping> back;
    for (const TCmapItem& it : items)
        if (it.platformID == st.platformID && it.encodingID == st.encodingID)
            back.push_back(it.mapping);
    std::stable_sort(back.begin(), back.end(),
                     [](const TCmapMapping& a, const TCmapMapping& b) { return a.code < b.code; });
    return back;
}

void CmapDelete(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    if (!font.Cmap)
        return;
    SnapshotCmap(font, d.cmapImages);
    for (size_t s = 1; s <= font.Cmap->SubtableCount(); ++s) {
        TCmapSubtable* st = font.Cmap->MutableSubtable(s);
        if (!st->IsEditable()) {
            TFTcmap::RemapRawSubtable(*st, m.NewOfAll(), 0);
            continue;
        }
        std::vector<TCmapMapping> out;
        out.reserve(st->mappings.size());
        for (size_t p = 0; p < st->mappings.size(); ++p) {
            int32_t id = MapKeep(m, st->mappings[p].glyphId);
            if (id < 0)
                d.cmap.push_back({uint32_t(s), uint32_t(p), st->mappings[p], st->platformID, st->encodingID});
            else
                out.push_back({st->mappings[p].code, uint16_t(std::min(id, 0xFFFF))});
        }
        st->mappings = std::move(out);
    }
    for (TCmapImage& im : d.cmapImages)
        if (const TCmapSubtable* st = font.Cmap->Subtable(font.Cmap->FindSubtable(im.platformID, im.encodingID))) {
            im.hasAfter = true;
            im.after = st->raw;
        }
}

void CmapInsert(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    if (!font.Cmap)
        return;
    const std::vector<bool> restorable = RestorableCmapImages(font, d.cmapImages);
    for (size_t s = 1; s <= font.Cmap->SubtableCount(); ++s) {
        TCmapSubtable* st = font.Cmap->MutableSubtable(s);
        if (!st->IsEditable()) {
            TFTcmap::RemapRawSubtable(*st, m.NewOfAll(), 0);
            continue;
        }
        std::vector<TCmapMapping> kept;
        kept.reserve(st->mappings.size());
        for (const auto& mp : st->mappings)
            kept.push_back({mp.code, uint16_t(std::min(MapKeep(m, mp.glyphId), 0xFFFF))});
        // The mappings taken out go back into the subtable of their pair at
        // their code's place; a code mapped again since keeps its new glyph.
        // With no edit between, this is the list as it was.
        std::vector<TCmapMapping> back = TakenMappings(d.cmap, *st);
        st->mappings = back.empty() ? std::move(kept) : MergeMappings(kept, back, true);
    }
    RestoreCmapImages(font, d.cmapImages, restorable);
}

// --- glyph entries, metrics, names, kerning, the glyph count -------------------

void RemapComponents(TGlyphEntry& e, const TGlyphIdMap& m) {
    if (e.kind != GlyphComposite || !e.composite)
        return;
    for (TGlyphComponent& c : e.composite->components)
        c.glyphIndex = Clamp16(MapKeep(m, c.glyphIndex));
}

void GlyfDelete(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    std::vector<TGlyphEntry> entries = font.Glyf->TakeEntries();
    std::vector<TGlyphEntry> kept;
    kept.reserve(m.NewCount());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (m.Deletes(uint32_t(i)))
            d.glyphs.push_back(std::move(entries[i]));
        else
            kept.push_back(std::move(entries[i]));
    }
    for (TGlyphEntry& e : kept)
        RemapComponents(e, m);
    font.Glyf->SetEntries(std::move(kept));
}

void GlyfInsert(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    std::vector<TGlyphEntry> entries = font.Glyf->TakeEntries();
    for (TGlyphEntry& e : entries)
        RemapComponents(e, m);
    std::vector<TGlyphEntry> out;
    out.reserve(m.NewCount());
    size_t k = 0;
    for (int32_t o : m.OldOfAll())
        out.push_back(o < 0 ? std::move(d.glyphs[k++]) : std::move(entries[size_t(o)]));
    font.Glyf->SetEntries(std::move(out));
}

// Rows of a per-glyph list: the deleted glyphs' rows go to `taken`, the new
// glyphs take theirs from `given` in order (a default when it runs out).
template <class T>
void DeleteRows(std::vector<T>& rows, const TGlyphIdMap& m, std::vector<T>& taken) {
    rows.resize(m.OldCount());
    std::vector<T> out;
    out.reserve(m.NewCount());
    for (size_t i = 0; i < rows.size(); ++i)
        (m.Deletes(uint32_t(i)) ? taken : out).push_back(std::move(rows[i]));
    rows = std::move(out);
}
template <class T>
void InsertRows(std::vector<T>& rows, const TGlyphIdMap& m, std::vector<T>& given) {
    rows.resize(m.OldCount());
    std::vector<T> out;
    out.reserve(m.NewCount());
    size_t k = 0;
    for (int32_t o : m.OldOfAll()) {
        if (o >= 0)
            out.push_back(std::move(rows[size_t(o)]));
        else
            out.push_back(k < given.size() ? std::move(given[k++]) : T{});
    }
    rows = std::move(out);
}

void HmtxDelete(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    if (!font.Hmtx)
        return;
    d.hasMetrics = true;
    DeleteRows(font.Hmtx->entries, m, d.metrics);
}
void HmtxInsert(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    if (font.Hmtx)
        InsertRows(font.Hmtx->entries, m, d.metrics);
}

bool HasPostNames(const TFTfont& f) { return f.Post && f.Post->format == TFTpost::kFormat2; }

void PostDelete(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    if (!HasPostNames(font))
        return;
    d.hasNames = true;
    std::vector<TNameFormat2> e = font.Post->Entries();
    DeleteRows(e, m, d.names);
    font.Post->SetEntries(std::move(e));
}
void PostInsert(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    if (!HasPostNames(font))
        return;
    std::vector<TNameFormat2> e = font.Post->Entries();
    InsertRows(e, m, d.names);
    font.Post->SetEntries(std::move(e));
}

// The order of a kern subtable's pairs: unsigned (left, right).
bool KernPairLess(const TovlKerningPair& a, const TovlKerningPair& b) {
    return (uint32_t(a.left) << 16 | a.right) < (uint32_t(b.left) << 16 | b.right);
}

void KernDelete(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    if (!font.Kern)
        return;
    for (size_t s = 0; s < font.Kern->SubtableCount(); ++s) {
        TKerningSubTable* st = font.Kern->GetSubtable(s);
        std::vector<TovlKerningPair> out;
        out.reserve(st->PairCount());
        const auto& pairs = st->Pairs();
        for (size_t p = 0; p < pairs.size(); ++p) {
            int32_t l = MapKeep(m, pairs[p].left), r = MapKeep(m, pairs[p].right);
            if (l < 0 || r < 0)
                d.kern.push_back({st->Id(), uint32_t(p), pairs[p]});
            else
                out.push_back({uint16_t(std::min(l, 0xFFFF)), uint16_t(std::min(r, 0xFFFF)), pairs[p].value});
        }
        st->SetPairs(std::move(out));
    }
}

void KernInsert(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData& d) {
    if (!font.Kern)
        return;
    for (size_t s = 0; s < font.Kern->SubtableCount(); ++s) {
        TKerningSubTable* st = font.Kern->GetSubtable(s);
        std::vector<TovlKerningPair> kept;
        kept.reserve(st->PairCount());
        for (const auto& p : st->Pairs())
            kept.push_back({uint16_t(std::min(MapKeep(m, p.left), 0xFFFF)),
                            uint16_t(std::min(MapKeep(m, p.right), 0xFFFF)), p.value});
        // Each pair goes back to its sorted place, at its old position among
        // equal pairs: exact when nothing changed the subtable in between,
        // sorted when the kerning dialog added or removed pairs. Pairs of a
        // subtable removed since then stay away.
        for (const TKernItem& it : d.kern) {
            if (it.subtable != st->Id())
                continue;
            const auto lo = std::lower_bound(kept.begin(), kept.end(), it.pair, KernPairLess);
            const auto hi = std::upper_bound(lo, kept.end(), it.pair, KernPairLess);
            const auto at = kept.begin() + std::clamp<std::ptrdiff_t>(std::ptrdiff_t(it.position), lo - kept.begin(),
                                                                      hi - kept.begin());
            kept.insert(at, it.pair);
        }
        st->SetPairs(std::move(kept));
    }
}

void MaxpCount(TFTfont& font, const TGlyphIdMap& m, TGlyphSetUndoData&) {
    if (font.Maxp)
        font.Maxp->numGlyphs = uint16_t(m.NewCount());
}

const std::array kRows = {
    TGlyphTableRow{"tables kept as bytes", RawDelete, RawInsert},
    TGlyphTableRow{"glyf", GlyfDelete, GlyfInsert},
    TGlyphTableRow{"hmtx", HmtxDelete, HmtxInsert},
    TGlyphTableRow{"post", PostDelete, PostInsert},
    TGlyphTableRow{"kern", KernDelete, KernInsert},
    TGlyphTableRow{"cmap", CmapDelete, CmapInsert},
    TGlyphTableRow{"maxp", MaxpCount, MaxpCount},
};

}  // namespace

std::span<const TGlyphTableRow> GlyphTableRows() { return kRows; }

TGlyphIdMap DeletionMap(size_t count, const std::vector<uint16_t>& numbers) {
    std::vector<uint8_t> gone(count, 0);
    for (uint16_t g : numbers)
        gone[size_t(g - 1)] = 1;
    std::vector<int32_t> oldOf;
    oldOf.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (!gone[i])
            oldOf.push_back(int32_t(i));
    return TGlyphIdMap(std::move(oldOf), count);
}

TGlyphIdMap InsertionMap(size_t count, const std::vector<uint16_t>& numbers) {
    const size_t total = count + numbers.size();
    std::vector<int32_t> oldOf(total, TGlyphIdMap::kNone);
    std::vector<uint8_t> fresh(total, 0);
    for (uint16_t g : numbers)
        fresh[size_t(g - 1)] = 1;
    int32_t old = 0;
    for (size_t i = 0; i < total; ++i)
        if (!fresh[i])
            oldOf[i] = old++;
    return TGlyphIdMap(std::move(oldOf), count);
}

std::vector<uint8_t> UsedAsComponent(const TFTglyf& glyf, const std::vector<TComponentRef>& except) {
    std::vector<uint8_t> used(glyf.Count(), 0);
    for (int g = 1; g <= glyf.Count(); ++g)
        if (const TGlyphCompositeData* c = glyf.Composite(g))
            for (size_t k = 0; k < c->components.size(); ++k) {
                const uint16_t id = c->components[k].glyphIndex;
                if (id >= used.size())
                    continue;
                bool excepted = false;
                for (const TComponentRef& e : except)
                    excepted = excepted || (e.glyph == g - 1 && e.component == k);
                if (!excepted)
                    used[id] = 1;
            }
    return used;
}

TGlyphSetUndoData ApplyDeletion(TFTfont& font, const std::vector<uint16_t>& numbers) {
    TGlyphSetUndoData d;
    const TGlyphIdMap m = DeletionMap(font.Glyf->Count(), numbers);
    for (const TGlyphTableRow& row : kRows)
        row.Delete(font, m, d);
    return d;
}

void ApplyInsertion(TFTfont& font, const std::vector<uint16_t>& numbers, TGlyphSetUndoData& d) {
    if (d.glyphs.size() != numbers.size())
        Damaged("glyph count");
    const TGlyphIdMap m = InsertionMap(font.Glyf->Count(), numbers);
    for (const TGlyphTableRow& row : kRows)
        row.Insert(font, m, d);
}

void SnapshotImages(TFTfont& font, TGlyphSetUndoData& images) {
    SnapshotCmap(font, images.cmapImages);
    SnapshotRawTables(font, images.tables);
}

void RestoreImages(TFTfont& font, const TGlyphSetUndoData& images) {
    RestoreCmapImages(font, images.cmapImages, RestorableCmapImages(font, images.cmapImages));
    RestoreRawImages(font, images.tables);
}

std::vector<std::string> BlockingTables(const TFTfont& font, const TGlyphIdMap& map, std::vector<std::string>* why) {
    std::vector<std::string> out;
    for (const TFTunknown& r : font.RawTables) {
        std::string reason;
        if (const TRawRenumberRow* row = FindRawRenumberRow(r.tag)) {
            Bytes bytes;
            if (row->renumber(r.data, map, font, bytes, reason))
                continue;
        } else if (!NamesGlyphs(r.tag)) {
            continue;
        }
        out.push_back(TagToString(r.tag));
        if (why)
            why->push_back(reason);
    }
    return out;
}

void KeepTakenInReferences(const TFTfont& f, uint32_t from, uint32_t to, TGlyphSetUndoData& d) {
    auto in = [&](uint32_t id) { return id >= from && id < to; };
    bool any = false;
    if (f.Kern)
        for (size_t s = 0; s < f.Kern->SubtableCount() && !any; ++s)
            for (const auto& p : f.Kern->GetSubtable(s)->Pairs())
                if (in(p.left) || in(p.right)) {
                    any = true;
                    break;
                }
    if (f.Cmap)
        for (size_t s = 1; s <= f.Cmap->SubtableCount() && !any; ++s)
            for (const auto& m : f.Cmap->Subtable(s)->mappings)
                if (in(m.glyphId)) {
                    any = true;
                    break;
                }
    for (int g = 1; f.Glyf && g <= f.Glyf->Count(); ++g)
        if (const TGlyphCompositeData* c = f.Glyf->Composite(g))
            for (size_t k = 0; k < c->components.size(); ++k)
                if (in(c->components[k].glyphIndex))
                    d.components.push_back({uint16_t(g - 1), uint16_t(k), c->components[k].glyphIndex});
    if (!any)
        return;
    for (size_t s = 0; f.Kern && s < f.Kern->SubtableCount(); ++s) {
        const auto& pairs = f.Kern->GetSubtable(s)->Pairs();
        for (size_t p = 0; p < pairs.size(); ++p)
            d.kern.push_back({f.Kern->GetSubtable(s)->Id(), uint32_t(p), pairs[p]});
    }
    for (size_t s = 1; f.Cmap && s <= f.Cmap->SubtableCount(); ++s) {
        const TCmapSubtable* st = f.Cmap->Subtable(s);
        for (size_t p = 0; p < st->mappings.size(); ++p)
            d.cmap.push_back({uint32_t(s), uint32_t(p), st->mappings[p], st->platformID, st->encodingID});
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
            if (recorded)
                st->SetPairs(std::move(pairs));
        }
        // Each subtable found by its pair takes its list back; a code mapped
        // since then that the list lacks stays. A subtable added since (no
        // items) keeps what it has; the items of one deleted since stay away.
        for (size_t s = 1; f.Cmap && s <= f.Cmap->SubtableCount(); ++s) {
            TCmapSubtable* st = f.Cmap->MutableSubtable(s);
            if (!st->IsEditable())
                continue;
            std::vector<TCmapMapping> back = TakenMappings(d.cmap, *st);
            if (!back.empty())
                st->mappings = MergeMappings(st->mappings, back, false);
        }
    }
    for (const TComponentRef& c : d.components) {
        TGlyphCompositeData* comp = f.Glyf ? f.Glyf->Composite(c.glyph + 1) : nullptr;
        if (!comp || c.component >= comp->components.size())
            Damaged("components");
        comp->components[c.component].glyphIndex = c.glyphIndex;
    }
}

}  // namespace ovl::glyphset
