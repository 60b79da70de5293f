// Glyph-set commands: their guards, their questions and the one undo level
// each. The records they store are in glyphset_records.cpp; the renumbering of
// every table that names glyphs, in glyphset_tables.cpp.
#include "font/glyphset.h"

#include <algorithm>
#include <cmath>

#include "font/font.h"
#include "font/glyph_records.h"
#include "font/glyphset_records.h"
#include "font/glyphset_tables.h"
#include "font/variations/keep.h"

namespace ovl {

using namespace glyphset;

namespace {

// Asks about the tables that would be left wrong; true when the command goes on.
bool Confirmed(const std::vector<std::string>& tags, bool confirmed, TGlyphSetResult& result) {
    // No question is asked when nothing blocks or the user has already said Yes. Otherwise
    // `result` becomes the question, and the caller must return it before opening an undo level.
    if (tags.empty() || confirmed)
        return true;
    std::string list;
    for (const auto& t : tags)
        list += (list.empty() ? "" : ", ") + t;
    result.status = TGlyphSetStatus::NeedsConfirmation;
    result.message = "This font has tables that refer to glyphs by number and cannot be renumbered (" + list +
                     "). Remove these tables and continue?";
    return false;
}

// The removal goes through the undo callbacks, so it belongs to whatever level the caller has
// open.
void RemoveTables(TFTfont& f, const std::vector<std::string>& tags) {
    if (tags.empty())
        return;
    std::vector<Tag> t;
    for (const auto& s : tags)
        t.push_back(StringToTag(s));
    RemoveRawTables(f, t);
}

TGlyphSetResult Refuse(std::string message) { return {TGlyphSetStatus::Refused, std::move(message)}; }

// --- the clipboard block -----------------------------------------------------

struct TPasteRecord {
    uint16_t number = 0;
    int16_t kind = GlyphEmpty;
    TGlyphSimpleData simple;
};

// Block layout, all little-endian: layout U32, unitsPerEm, glyph count U32, then for each glyph a
// U32 whose low half is the glyph number and high half the kind. An outline follows only for
// simple glyphs. On failure `why` names the first fault and `unitsPerEm` is left unchanged, though
// `records` may be partly filled.
bool ParseBlock(ByteSpan block, uint32_t& unitsPerEm, std::vector<TPasteRecord>& records, std::string& why) {
    LEReader r(block);
    uint32_t layout = r.U32();
    // Read as signed although CopySelectedGlyphs writes it as U32. A value of 2^31 or more
    // therefore comes out negative and is refused below, together with anything else outside 1 to
    // 16384.
    int32_t upem = r.S32();
    uint32_t n = r.U32();
    if (!r.Ok()) {
        why = "the block is shorter than its header";
        return false;
    }
    if (layout != kGlyphSelectionLayout) {
        why = "unknown layout " + std::to_string(layout);
        return false;
    }
    if (upem <= 0 || upem > 16384) {
        why = "unitsPerEm " + std::to_string(upem) + " out of range";
        return false;
    }
    if (n == 0) {
        why = "it holds no glyph";
        return false;
    }
    // Each record is at least its 4-byte head, so a count larger than the bytes left can hold is
    // refused before resize allocates for it.
    if (!r.NeedRecords(n, 4)) {
        why = "it states " + std::to_string(n) + " glyphs but is too short for them";
        return false;
    }
    records.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        TPasteRecord& rec = records[i];
        uint32_t head = r.U32();
        rec.number = uint16_t(head & 0xFFFF);
        rec.kind = int16_t(head >> 16);
        std::string at = "glyph record " + std::to_string(i + 1);
        if (rec.number == 0) {
            why = at + " has glyph number 0";
            return false;
        }
        if (rec.kind != GlyphSimple && rec.kind != GlyphComposite && rec.kind != GlyphEmpty) {
            why = at + " has unknown kind " + std::to_string(rec.kind);
            return false;
        }
        if (rec.kind == GlyphSimple && !records::ReadOutline(r, rec.simple)) {
            why = at + ": outline sizes, flags or coordinates out of range";
            return false;
        }
    }
    // Trailing bytes mean the counts and the data disagree, so the whole block is refused.
    if (r.Left() != 0) {
        why = "it holds bytes beyond its last glyph record";
        return false;
    }
    unitsPerEm = uint32_t(upem);
    return true;
}

}  // namespace

std::vector<std::string> TablesBlockingRenumbering(const TFTfont& font, const TGlyphIdMap& map) {
    return BlockingTables(font, map);
}

TGlyphSetResult ClearSelectedGlyphs(TFTfont& font) {
    if (!font.Glyf)
        return {};
    std::vector<int> sel = font.Glyf->Selection();
    // When no selected glyph is simple, nothing is recorded, so no empty undo level appears.
    if (std::none_of(sel.begin(), sel.end(), [&](int g) { return font.Glyf->Kind(g) == GlyphSimple; }))
        return {};
    TUndoUpdateScope level(font.UndoManager, "Clear Glyphs");
    BeginCommand(font, sel);
    for (auto it = sel.rbegin(); it != sel.rend(); ++it)
        if (font.Glyf->Kind(*it) == GlyphSimple) {
            DropGlyphVariations(font, *it, font.UndoManager);  // the glyph becomes static
            ClearGlyph(font, uint16_t(*it));
        }
    // This does not deselect now; it stores the step that deselects every glyph when the level is
    // run back.
    ClearSelection(font);
    return {TGlyphSetStatus::Done, {}};
}

TGlyphSetResult DeleteSelectedGlyphs(TFTfont& font, bool confirmed) {
    if (!font.Glyf)
        return {};
    std::vector<int> sel = font.Glyf->Selection();
    if (sel.empty())
        return {};
    // UsedAsComponent is indexed by glyph number minus one, because glyph numbers are 1-based
    // here.
    std::vector<uint8_t> used = UsedAsComponent(*font.Glyf);
    std::vector<uint16_t> go;
    // DeleteGlyph throws unless the numbers are strictly ascending, so this relies on the
    // selection coming in ascending order.
    for (int g : sel)
        if (font.Glyf->Kind(g) == GlyphSimple && !used[size_t(g - 1)])
            go.push_back(uint16_t(g));
    if (go.empty()) {
        // Nothing opens a level: an empty one would still cut off Redo and
        // make the font look modified.
        const bool kept = std::any_of(
            sel.begin(), sel.end(), [&](int g) { return font.Glyf->Kind(g) == GlyphComposite || used[size_t(g - 1)]; });
        return kept ? Refuse(kNothingDeletableMessage) : TGlyphSetResult{};
    }
    // Deleting every glyph is refused here, because DeleteGlyph would otherwise silently do
    // nothing.
    if (go.size() >= font.Glyf->Count())
        return Refuse("A font needs at least one glyph: the glyphs cannot all be deleted.");
    TGlyphSetResult result{TGlyphSetStatus::Done, {}};
    // Blocking tables are found and confirmed before any undo level opens, so a NeedsConfirmation
    // answer leaves the history untouched. With confirmed = true they are removed in the same
    // level as the deletion.
    const std::vector<std::string> blocking = BlockingTables(font, DeletionMap(font.Glyf->Count(), go));
    if (!Confirmed(blocking, confirmed, result))
        return result;
    TUndoUpdateScope level(font.UndoManager, "Delete Glyphs");
    BeginCommand(font, sel);
    RemoveTables(font, blocking);
    DeleteGlyphs(font, go);
    ClearSelection(font);
    return result;
}

TGlyphSetResult InsertGlyphs(TFTfont& font, int mode, int count, bool confirmed) {
    if (!font.Glyf || count <= 0)
        return {};
    const size_t n = font.Glyf->Count();
    std::vector<uint16_t> places;
    std::vector<int> sel = font.Glyf->Selection();
    switch (mode) {
    // At top inserts before glyph 1, and after last uses n + 1, held to kMaxGlyphs. After selected
    // uses g + 1, and any other mode, InsertBeforeSelected included, uses g itself.
    case InsertAtTop: places = {1}; break;
    case InsertAfterLast: places = {uint16_t(std::min<size_t>(n + 1, kMaxGlyphs))}; break;
    case InsertAfterSelected:
        for (int g : sel)
            places.push_back(uint16_t(g + 1));
        break;
    default:
        for (int g : sel)
            places.push_back(uint16_t(g));
        break;
    }
    if (places.empty())
        return {};
    // Computed in 64 bits so count times places cannot wrap; for example, 3 places of 30000 glyphs
    // each are refused even for an empty font.
    if (n + uint64_t(count) * places.size() > kMaxGlyphs)
        return Refuse("A font cannot hold more than 65535 glyphs: " + std::to_string(uint64_t(count) * places.size()) +
                      " glyphs cannot be inserted into " + std::to_string(n) + ".");
    TGlyphSetResult result{TGlyphSetStatus::Done, {}};
    // Glyphs appended after the last one change no existing glyph's number.
    const bool appendOnly = places.front() > n;
    std::vector<std::string> blocking;
    if (!appendOnly) {
        std::vector<uint16_t> fresh;
        for (size_t i = 0; i < places.size(); ++i)
            for (int k = 0; k < count; ++k)
                fresh.push_back(uint16_t(places[i] + i * size_t(count) + size_t(k)));
        blocking = BlockingTables(font, InsertionMap(n, fresh));
    }
    if (!Confirmed(blocking, confirmed, result))
        return result;
    TUndoUpdateScope level(font.UndoManager, "Insert Glyphs");
    RemoveTables(font, blocking);
    InsertGlyphsAt(font, uint16_t(count), places);
    return result;
}

Bytes CopySelectedGlyphs(const TFTfont& font) {
    if (!font.Glyf)
        return {};
    std::vector<int> sel = font.Glyf->Selection();
    if (sel.empty())
        return {};
    LEWriter w;
    w.U32(kGlyphSelectionLayout);
    // 2048 is used when the font has no head table, and PasteGlyphs assumes the same default on
    // its side.
    w.U32(font.Head ? font.Head->unitsPerEm : 2048);
    w.U32(uint32_t(sel.size()));
    TGlyphSimpleData scratch;
    for (int g : sel) {
        int16_t kind = font.Glyf->Kind(g);
        // The kind goes in the high half and the glyph number in the low half, as ParseBlock
        // splits them.
        w.U32(uint32_t(uint16_t(kind)) << 16 | uint32_t(g));
        // ParseBlock reads an outline only for a simple record, so the block reads back only while
        // Outline gives one for simple glyphs alone.
        if (const TGlyphSimpleData* s = font.Glyf->Outline(g, scratch))
            records::WriteOutline(*s, w);
    }
    return w.Take();
}

TGlyphSetResult PasteGlyphs(TFTfont& font, ByteSpan block) {
    if (!font.Glyf || font.Glyf->Count() == 0 || block.empty())
        return {};
    uint32_t upem = 0;
    std::vector<TPasteRecord> records;
    std::string why;
    if (!ParseBlock(block, upem, records, why))
        return Refuse("The glyphs cannot be pasted: " + why + ".");
    // Outlines are scaled to this font's em. A block from a 1000-unit font pasted into a 2048-unit
    // one gives scale 2.048, so x = 500 becomes 1024. Composite and empty records have no points
    // and are untouched.
    const double scale = double(font.Head ? font.Head->unitsPerEm : 2048) / upem;
    if (scale != 1.0) {
        for (TPasteRecord& r : records) {
            for (TGlyphPoint& p : r.simple.points) {
                p.x *= scale;
                p.y *= scale;
            }
        }
    }
    // Checked after scaling and before any undo level opens, so a refused paste changes nothing.
    // Each coordinate, once rounded, must fit a signed 16-bit value.
    for (size_t i = 0; i < records.size(); ++i)
        for (const TGlyphPoint& p : records[i].simple.points)
            if (std::fabs(std::nearbyint(p.x)) > 32767 || std::fabs(std::nearbyint(p.y)) > 32767)
                return Refuse("The glyphs cannot be pasted: glyph record " + std::to_string(i + 1) +
                              " has coordinates beyond the range of a font.");

    std::vector<int> sel = font.Glyf->Selection();
    // The selection is matched by count alone; any other record count places records by their
    // stored numbers.
    const bool bySelection = records.size() == sel.size();
    const int last = font.Glyf->Count();
    // Only the stored-number case can add glyphs; when pasting by selection, every target already
    // exists.
    const size_t beyond = bySelection ? 0
                                      : size_t(std::count_if(records.begin(), records.end(),
                                                             [&](const TPasteRecord& r) { return r.number > last; }));
    if (size_t(last) + beyond > kMaxGlyphs)
        return Refuse("The glyphs cannot be pasted: a font cannot hold more than 65535 glyphs, and " +
                      std::to_string(beyond) + " would be added to " + std::to_string(last) + ".");
    TUndoUpdateScope level(font.UndoManager, "Paste Glyphs");
    BeginCommand(font, sel);
    // Appended glyphs are kept in step in every table, as inserting after the
    // last glyph keeps them.
    if (beyond)
        AppendGlyphs(font, uint16_t(beyond));
    int appended = last;
    for (size_t i = 0; i < records.size(); ++i) {
        TPasteRecord& r = records[i];
        // Records from beyond this font's end take the appended glyphs in
        // their order, so none lands on another.
        int target = bySelection ? sel[i] : r.number <= last ? r.number : ++appended;
        DropGlyphVariations(font, target, font.UndoManager);  // the glyph becomes static
        // SaveGlyph records the whole entry as it is now, so undo restores any kind of glyph. A
        // target that occurs twice is saved and restored once per occurrence.
        SaveGlyph(font, uint16_t(target));
        TGlyphEntry e;
        e.kind = r.kind;
        e.selected = true;
        if (r.kind == GlyphSimple)
            e.simple = std::make_unique<TGlyphSimpleData>(std::move(r.simple));
        else if (r.kind == GlyphComposite)
            e.composite = std::make_unique<TGlyphCompositeData>();
        font.Glyf->Entry(target) = std::move(e);
    }
    ClearSelection(font);
    return {TGlyphSetStatus::Done, {}};
}

}  // namespace ovl
