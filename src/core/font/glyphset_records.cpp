// The undo records of the glyph-set commands and the layout of their data.
#include "font/glyphset_records.h"

#include <algorithm>
#include <stdexcept>

#include "font/glyph_records.h"
#include "font/glyphset_tables.h"

namespace ovl::glyphset {

// Every mismatch between stored undo data and the font ends here as a std::runtime_error.
[[noreturn]] void Damaged(const char* what) {
    throw std::runtime_error(std::string("Glyph undo data does not match the font: ") + what);
}

Bytes U16Bytes(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

// Little-endian. Bytes after the first two are ignored, which RemoveInsertedGlyphs relies on
// because its Data1 carries the count followed by the image data.
static uint16_t ReadU16Block(TUndoBlock b) {
    if (b.size() < 2)
        Damaged("parameter");
    return uint16_t(b[0] | (b[1] << 8));
}

static std::vector<uint16_t> ReadList(TUndoBlock count, TUndoBlock list) {
    auto v = ReadIndexBlocks(count, list);
    if (!v)
        Damaged("glyph list");
    return *v;
}

TIndexBlocks ListBlocks(const std::vector<uint16_t>& v) {
    auto b = MakeIndexBlocks(v);
    if (!b)
        Damaged("glyph list too long");
    return *b;
}

// Narrows each int to 16 bits without a check; callers pass glyph numbers.
std::vector<uint16_t> ToU16(const std::vector<int>& v) { return std::vector<uint16_t>(v.begin(), v.end()); }

// --- glyph entries as bytes -----------------------------------------------

void WriteEntry(const TFTglyf& glyf, const TGlyphEntry& e, LEWriter& w) {
    // An entry is 3 bytes of kind and selected flag, then an outline when Outline gives one, else
    // the components of a composite, else nothing. This 3-byte minimum is the `least` that
    // Transfer gives for the glyph list.
    w.S16(e.kind);
    w.U8(e.selected ? 1 : 0);
    TGlyphSimpleData scratch;
    if (const TGlyphSimpleData* s = glyf.Outline(e, scratch))
        records::WriteOutline(*s, w);
    else if (e.kind == GlyphComposite && e.composite)
        records::WriteComposite(*e.composite, w);
}

bool ReadEntry(LEReader& r, TGlyphEntry& e) {
    // Starts from a default entry so a failed read leaves no old outline behind. Any kind other
    // than the three known ones, or a block too short for the header, gives false.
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

// --- the undo data as bytes ------------------------------------------------

namespace {

// The layout of TGlyphSetUndoData, stated once: Transfer writes it through a
// TPut and reads it back through a TGet.
struct TPut {
    LEWriter w;
    const TFTglyf* glyf = nullptr;
    void U8(bool& v) { w.U8(v ? 1 : 0); }
    void U16(uint16_t& v) { w.U16(v); }
    void S16(int16_t& v) { w.S16(v); }
    void U32(uint32_t& v) { w.U32(v); }
    // A blob is its U32 length followed by its bytes; a name uses a U16 length instead.
    void Blob(Bytes& b) {
        w.U32(uint32_t(b.size()));
        w.Append(b);
    }
    void Name(std::string& s) {
        w.U16(uint16_t(s.size()));
        w.Append(ByteSpan(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    }
    void Entry(TGlyphEntry& e) { WriteEntry(*glyf, e, w); }
    template <class T, class F>
    void List(std::vector<T>& v, uint64_t, const char*, F&& each) {
        w.U32(uint32_t(v.size()));
        for (T& x : v)
            each(x);
    }
};

struct TGet {
    LEReader r;
    void U8(bool& v) { v = r.U8() != 0; }
    void U16(uint16_t& v) { v = r.U16(); }
    void S16(int16_t& v) { v = r.S16(); }
    void U32(uint32_t& v) { v = r.U32(); }
    void Blob(Bytes& b) {
        // No length is checked here. Parse checks Ok() and the bytes left once the whole layout
        // has been read.
        auto s = r.Take(r.U32());
        b.assign(s.begin(), s.end());
    }
    void Name(std::string& s) {
        auto b = r.Take(r.U16());
        s.assign(b.begin(), b.end());
    }
    void Entry(TGlyphEntry& e) {
        if (!ReadEntry(r, e))
            Damaged("glyph");
    }
    // `least` is the smallest size of one item: a count that cannot fit is damage.
    template <class T, class F>
    void List(std::vector<T>& v, uint64_t least, const char* what, F&& each) {
        // NeedRecords rejects a count whose minimum size exceeds the bytes left, so resize never
        // allocates for a count the block cannot hold.
        uint32_t n = r.U32();
        if (!r.NeedRecords(n, least))
            Damaged(what);
        v.resize(n);
        for (T& x : v)
            each(x);
    }
};

template <class IO>
void Transfer(IO& io, TGlyphSetUndoData& d) {
    io.List(d.glyphs, 3, "glyphs", [&](TGlyphEntry& e) { io.Entry(e); });
    io.U8(d.hasMetrics);
    io.List(d.metrics, 4, "metrics", [&](THmtxEntry& m) {
        io.U16(m.advanceWidth);
        io.S16(m.leftSideBearing);
    });
    io.U8(d.hasNames);
    io.List(d.names, 4, "names", [&](TNameFormat2& n) {
        io.U16(n.index);
        io.Name(n.name);
    });
    // 14 bytes: subtable and position as U32 each, then left, right and value as 16-bit values.
    io.List(d.kern, 14, "kerning", [&](TKernItem& k) {
        io.U32(k.subtable);
        io.U32(k.position);
        io.U16(k.pair.left);
        io.U16(k.pair.right);
        io.S16(k.pair.value);
    });
    // 16 bytes: subtable and position as U32, then code, glyph id, platform and encoding as U16
    // each.
    io.List(d.cmap, 16, "mappings", [&](TCmapItem& c) {
        io.U32(c.subtable);
        io.U32(c.position);
        io.U16(c.mapping.code);
        io.U16(c.mapping.glyphId);
        io.U16(c.platformID);
        io.U16(c.encodingID);
    });
    io.List(d.cmapImages, 14, "cmap images", [&](TCmapImage& c) {
        io.U32(c.subtable);
        io.U16(c.platformID);
        io.U16(c.encodingID);
        io.U16(c.format);
        io.Blob(c.raw);
        io.U8(c.hasAfter);
        io.Blob(c.after);
    });
    io.List(d.tables, 8, "table images", [&](TTableImage& t) {
        io.U32(t.tag);
        io.Blob(t.data);
    });
    io.List(d.components, 6, "components", [&](TComponentRef& c) {
        io.U16(c.glyph);
        io.U16(c.component);
        io.U16(c.glyphIndex);
    });
}

}  // namespace

// The glyph table is needed only by WriteEntry, which asks it for each entry's outline.
Bytes TGlyphSetUndoData::Serialize(const TFTglyf* glyf) const {
    TPut put;
    put.glyf = glyf;
    // Transfer only reads through a TPut; the copy keeps this const.
    Transfer(put, const_cast<TGlyphSetUndoData&>(*this));
    return put.w.Take();
}

TGlyphSetUndoData TGlyphSetUndoData::Parse(ByteSpan b) {
    TGlyphSetUndoData d;
    TGet get{LEReader(b)};
    Transfer(get, d);
    // A layout that stops short or leaves bytes over does not fit the data, so the data is refused
    // as a whole.
    if (!get.r.Ok() || get.r.Left() != 0)
        Damaged("block size");
    return d;
}

namespace {

bool HasPostNames(const TFTfont& f) { return f.Post && f.Post->format == TFTpost::kFormat2; }

// --- undo callbacks ----------------------------------------------------------

class TCallbacks {
public:
    using Fn = void (*)(TFTfont&, TUndoBlock, TUndoBlock, TUndoBlock);
    // The returned step holds a plain pointer to the font, so the font must outlive its undo
    // records.
    static TUndoProc Proc(TFTfont& font, Fn fn) {
        TFTfont* f = &font;
        return [f, fn](TUndoBlock a, TUndoBlock b, TUndoBlock c) { fn(*f, a, b, c); };
    }
    // Each step stores its own reverse when it runs. ClearGlyph stores MakeGlyphSimple,
    // MakeGlyphSimple stores ClearGlyph, and so on, so undo and redo alternate through the same
    // functions.
    static void Store(TFTfont& f, Fn fn, TUndoBlock a = {}, TUndoBlock b = {}, TUndoBlock c = {}) {
        f.UndoManager.AddUndo(Proc(f, fn), a, b, c);
    }

    static TGlyphSimpleData& SimpleOf(TFTfont& f, uint16_t g) {
        TGlyphSimpleData* s = f.Glyf ? f.Glyf->EditSimple(g) : nullptr;
        if (!s)
            Damaged("not a simple glyph");
        return *s;
    }

    // Saves the outline, then empties the glyph.
    static void ClearGlyph(TFTfont& f, TUndoBlock d1, TUndoBlock, TUndoBlock) {
        uint16_t g = ReadU16Block(d1);
        TGlyphSimpleData scratch;
        const TGlyphSimpleData* s = f.Glyf ? f.Glyf->Outline(g, scratch) : nullptr;
        if (!s)
            return;  // composite and empty glyphs stay
        Bytes num = U16Bytes(g);
        LEWriter pts;
        records::WritePoints(s->points, pts);
        Store(f, RestorePoints, num, pts.Data());
        // End points are stored only when there are points, and instructions only when there are
        // some, so an outline without points gets no end-point step.
        if (!s->points.empty()) {
            LEWriter ends;
            records::WriteEndPoints(s->endPoints, ends);
            Store(f, RestoreEndPoints, num, ends.Data());
        }
        if (!s->instructions.empty())
            Store(f, RestoreInstructions, num, s->instructions);
        LEWriter head;
        records::WriteHeader(records::HeaderOf(*s), head);
        Store(f, RestoreHeader, num, head.Data());
        // Stored last because every restore step goes through SimpleOf, which throws until the
        // glyph is simple again; the steps therefore have to run back last-stored first.
        Store(f, MakeGlyphSimple, num);
        f.Glyf->MakeEmpty(g);
    }

    static void MakeGlyphSimple(TFTfont& f, TUndoBlock d1, TUndoBlock, TUndoBlock) {
        uint16_t g = ReadU16Block(d1);
        if (!f.Glyf || !f.Glyf->Valid(g))
            Damaged("glyph number");
        // Its reverse is ClearGlyph, which on redo saves the restored outline afresh before
        // emptying it.
        f.Glyf->MakeSimple(g);
        Store(f, ClearGlyph, d1);
    }

    static void RestoreHeader(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        TGlyphSimpleData& s = SimpleOf(f, ReadU16Block(d1));
        LEReader r(d2);
        records::TOutlineHeader h;
        if (!records::ReadHeader(r, h))
            Damaged("outline header");
        // Only the box is taken from the header; the point count and instruction length follow
        // from the restored vectors.
        s.xMin = h.xMin;
        s.yMin = h.yMin;
        s.xMax = h.xMax;
        s.yMax = h.yMax;
    }

    static void RestorePoints(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        TGlyphSimpleData& s = SimpleOf(f, ReadU16Block(d1));
        if (!records::ReadPoints(d2, s.points))
            Damaged("point records");
    }

    static void RestoreEndPoints(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        TGlyphSimpleData& s = SimpleOf(f, ReadU16Block(d1));
        if (!records::ReadEndPoints(d2, s.endPoints))
            Damaged("end points");
    }

    static void RestoreInstructions(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        SimpleOf(f, ReadU16Block(d1)).instructions.assign(d2.begin(), d2.end());
    }

    // Puts a whole glyph entry back (paste over any kind of glyph).
    static void RestoreGlyph(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock) {
        // Works as a swap: the entry now in place is serialised before being replaced and is
        // stored as the reverse, so undo and redo both run this same function.
        uint16_t g = ReadU16Block(d1);
        if (!f.Glyf || !f.Glyf->Valid(g))
            Damaged("glyph number");
        LEReader r(d2);
        TGlyphEntry e;
        if (!ReadEntry(r, e))
            Damaged("glyph entry");
        Bytes now = EntryBytes(*f.Glyf, f.Glyf->Entry(g));
        f.Glyf->Entry(g) = std::move(e);
        Store(f, RestoreGlyph, d1, now);
    }

    // Data2/Data3: ascending glyph numbers. Glyphs that a composite uses are
    // skipped: removing them would leave the composite pointing elsewhere.
    static void DeleteGlyph(TFTfont& f, TUndoBlock, TUndoBlock d2, TUndoBlock d3) {
        std::vector<uint16_t> numbers = ReadList(d2, d3);
        if (!f.Glyf)
            Damaged("no glyph table");
        std::vector<uint8_t> used = UsedAsComponent(*f.Glyf);
        std::vector<uint16_t> go;
        for (uint16_t g : numbers) {
            if (!f.Glyf->Valid(g) || (!go.empty() && g <= go.back()))
                Damaged("glyph number");
            if (!used[g - 1u])
                go.push_back(g);
        }
        // When nothing is left to delete, or the deletion would empty the font, no reverse is
        // stored at all.
        if (go.empty() || go.size() >= f.Glyf->Count())
            return;
        TGlyphSetUndoData d = ApplyDeletion(f, go);
        TIndexBlocks b = ListBlocks(go);
        // The reverse gets the numbers actually deleted, which may be fewer than were asked for,
        // together with what ApplyDeletion took out of every table.
        Store(f, ReinsertGlyph, d.Serialize(f.Glyf.get()), b.count, b.indices);
    }

    static void ReinsertGlyph(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3) {
        std::vector<uint16_t> numbers = ReadList(d2, d3);
        TGlyphSetUndoData d = TGlyphSetUndoData::Parse(d1);
        // The last number may reach the count after insertion: with 10 glyphs and 2 to insert, it
        // may be up to 12.
        if (!f.Glyf || numbers.empty() || size_t(f.Glyf->Count()) + numbers.size() > kMaxGlyphs ||
            !std::is_sorted(numbers.begin(), numbers.end()) || numbers.front() < 1 ||
            numbers.back() > f.Glyf->Count() + numbers.size())
            Damaged("glyph numbers");
        ApplyInsertion(f, numbers, d);
        // Redo deletes the same numbers again, and DeleteGlyph checks them against composites
        // again at that time.
        Store(f, DeleteGlyph, {}, d2, d3);
    }

    // The numbers the glyphs inserted at the places take: the i-th place
    // moves down by the glyphs inserted before it.
    static std::vector<uint16_t> NewNumbers(const std::vector<uint16_t>& adjusted, uint16_t count) {
        // With adjusted places {3, 7} and count 2 the result is {3, 4, 7, 8}.
        std::vector<uint16_t> out;
        out.reserve(adjusted.size() * count);
        for (uint16_t p : adjusted)
            for (uint16_t k = 0; k < count; ++k)
                out.push_back(uint16_t(p + k));
        return out;
    }

    static void InsertGlyphsAt(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3) {
        uint16_t count = ReadU16Block(d1);
        std::vector<uint16_t> places = ReadList(d2, d3);
        if (!f.Glyf)
            Damaged("no glyph table");
        const size_t n = f.Glyf->Count();
        if (count == 0 || places.empty())
            return;
        if (n + size_t(count) * places.size() > kMaxGlyphs) {
            // Only Repeat gets here: the command itself checks first.
            f.Message(TMessageKind::Warning, "A font cannot hold more than 65535 glyphs.");
            return;
        }
        std::vector<uint16_t> adjusted;
        for (size_t i = 0; i < places.size(); ++i) {
            // Places are held to 1..n+1 and must not decrease, and each adjusted place adds the
            // glyphs inserted at earlier places. With n = 10, places {3, 12} and count 2: clamped
            // {3, 11}, adjusted {3, 13}, new numbers 3, 4, 13 and 14.
            uint16_t p = uint16_t(std::clamp<size_t>(places[i], 1, n + 1));
            if (i && p < places[i - 1])
                Damaged("places");
            adjusted.push_back(uint16_t(p + i * count));
        }
        std::vector<uint16_t> fresh = NewNumbers(adjusted, count);
        // Outside the command (Repeat, Redo) nobody can be asked about tables
        // that would be left wrong, so the insertion is not made.
        if (fresh.front() <= n && !f.UndoManager.Updating() && !BlockingTables(f, InsertionMap(n, fresh)).empty()) {
            f.Message(TMessageKind::Warning,
                      "The glyphs were not inserted: the font has tables that refer to glyphs by number.");
            return;
        }
        // The selection is cleared first so that the new glyphs, which are created selected, form
        // the whole selection; the deselect stores its own reverse.
        RunDeselectAll(f);
        // Recorded for Repeat with the original places, so a repeat clamps and checks them against
        // the font as it is then.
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
        // Each new glyph copies glyph 1's metrics, or a default entry when there is no hmtx. Post
        // indexes count up from the next free one and stop at kLastOwnIndex, all with empty names.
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
        // Images and taken-in references are captured before ApplyInsertion changes any table, so
        // the undo can put them back as they were.
        SnapshotImages(f, images);
        KeepTakenInReferences(f, uint32_t(n), uint32_t(n + fresh.size()), images);
        ApplyInsertion(f, fresh, d);

        // Data1 is the count followed by the serialised images, which RemoveInsertedGlyphs reads
        // back from offset 2.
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
        if (!f.Glyf || adjusted.empty() || count == 0)
            Damaged("places");
        std::vector<uint16_t> fresh = NewNumbers(adjusted, count);
        // The rebuilt numbers must be strictly ascending, lie within the font and leave at least
        // one glyph; otherwise the data is treated as damaged.
        for (size_t i = 1; i < fresh.size(); ++i)
            if (fresh[i] <= fresh[i - 1])
                Damaged("places");
        if (fresh.back() > f.Glyf->Count() || fresh.size() >= f.Glyf->Count())
            Damaged("places");
        // Components that took in an inserted glyph get their ids back below.
        std::vector<uint8_t> used = UsedAsComponent(*f.Glyf, images.components);
        for (uint16_t g : fresh) {
            if (used[g - 1u]) {
                // Removing them would leave that composite pointing at another
                // glyph, so the glyphs stay; a later Undo may try again.
                f.Message(
                    TMessageKind::Warning,
                    "The inserted glyphs cannot be removed: a composite glyph uses glyph " + std::to_string(g) + ".");
                Store(f, KeepInserted, d1, d2, d3);
                return;
            }
        }
        ApplyDeletion(f, fresh);
        RestoreImages(f, images);
        RestoreTakenInReferences(f, images);
        std::vector<uint16_t> places;
        // The original places undo the shift: adjusted {3, 7} with count 2 give back {3, 5}, which
        // InsertGlyphsAt shifts again on redo.
        for (size_t i = 0; i < adjusted.size(); ++i)
            places.push_back(uint16_t(adjusted[i] - i * count));
        TIndexBlocks b = ListBlocks(places);
        Bytes c = U16Bytes(count);
        Store(f, InsertGlyphsAt, c, b.count, b.indices);
    }

    // The reverse of a refused removal: nothing was changed, so Redo changes
    // nothing and Undo may try the removal again.
    static void KeepInserted(TFTfont& f, TUndoBlock d1, TUndoBlock d2, TUndoBlock d3) {
        Store(f, RemoveInsertedGlyphs, d1, d2, d3);
    }

    // This pair keeps the list recorded by BeginCommand. SaveSelection changes nothing and stores
    // RestoreSelection, which applies the list and stores SaveSelection again.
    static void SaveSelection(TFTfont& f, TUndoBlock, TUndoBlock d2, TUndoBlock d3) {
        Store(f, RestoreSelection, {}, d2, d3);
    }
    static void RestoreSelection(TFTfont& f, TUndoBlock, TUndoBlock d2, TUndoBlock d3) {
        std::vector<uint16_t> list = ReadList(d2, d3);
        if (f.Glyf)
            f.Glyf->SetSelection(std::vector<int>(list.begin(), list.end()));
        Store(f, SaveSelection, {}, d2, d3);
    }
    static void MarkDeselect(TFTfont& f, TUndoBlock, TUndoBlock, TUndoBlock) { Store(f, DeselectAll); }
    static void DeselectAll(TFTfont& f, TUndoBlock, TUndoBlock, TUndoBlock) { RunDeselectAll(f); }
    // Deselects now and stores MarkDeselect, whose run only stores DeselectAll again, so
    // deselecting alternates with a step that merely re-stores it.
    static void RunDeselectAll(TFTfont& f) {
        if (f.Glyf)
            f.Glyf->SetSelection({});
        Store(f, MarkDeselect);
    }

    // Data1: the tags, 4 bytes each.
    static void RemoveRawTables(TFTfont& f, TUndoBlock d1, TUndoBlock, TUndoBlock) {
        LEReader r(d1);
        LEWriter w;
        // Each tag removes only the first table with that tag, and tags not present are passed
        // over. A trailing part shorter than 4 bytes is ignored, and positions are those at
        // removal time, after any earlier removals.
        while (r.Left() >= 4) {
            Tag t = r.U32();
            for (size_t i = 0; i < f.RawTables.size(); ++i) {
                if (f.RawTables[i].tag != t)
                    continue;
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
        struct Item {
            uint32_t at;
            TFTunknown t;
        };
        std::vector<Item> items;
        LEReader r(d1);
        while (r.Left() > 0) {
            Item it;
            it.at = r.U32();
            it.t.tag = r.U32();
            auto s = r.Take(r.U32());
            if (!r.Ok())
                Damaged("raw tables");
            it.t.data.assign(s.begin(), s.end());
            items.push_back(std::move(it));
        }
        LEWriter tags;
        // Tables are reinserted last-removed first. From [A, B, C, D], removing B (at 1) then D
        // (at 2) leaves [A, C]; D goes back at 2, then B at 1, giving [A, B, C, D]. Positions past
        // the end are held to the end.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            size_t at = std::min<size_t>(it->at, f.RawTables.size());
            f.RawTables.insert(f.RawTables.begin() + ptrdiff_t(at), it->t);
        }
        for (const Item& it : items)
            tags.U32(it.t.tag);
        // The reverse names the tags in their removal order, so redo removes the same tables in
        // the same order.
        Store(f, RemoveRawTables, tags.Data());
    }
};

}  // namespace

// Records, through AddUndoToPrevious, the selection as the caller captured it before changing
// anything, so undo can give it back.
void BeginCommand(TFTfont& f, const std::vector<int>& selection) {
    TIndexBlocks b = ListBlocks(ToU16(selection));
    f.UndoManager.AddUndoToPrevious(TCallbacks::Proc(f, TCallbacks::SaveSelection), {}, b.count, b.indices);
}

// These wrappers encode their arguments into blocks and call the callback itself, so the first run
// and every redo take one path.
void ClearGlyph(TFTfont& f, uint16_t g) {
    Bytes num = U16Bytes(g);
    TCallbacks::ClearGlyph(f, num, {}, {});
}

void DeleteGlyphs(TFTfont& f, const std::vector<uint16_t>& numbers) {
    TIndexBlocks b = ListBlocks(numbers);
    TCallbacks::DeleteGlyph(f, {}, b.count, b.indices);
}

void InsertGlyphsAt(TFTfont& f, uint16_t count, const std::vector<uint16_t>& places) {
    TIndexBlocks b = ListBlocks(places);
    Bytes c = U16Bytes(count);
    TCallbacks::InsertGlyphsAt(f, c, b.count, b.indices);
}

// Undo removes exactly these glyphs; its redo is that insertion, which starts
// by clearing the selection, so the paste clears it here too and the redone
// paste matches the first.
void AppendGlyphs(TFTfont& f, uint16_t count) {
    const size_t n = f.Glyf->Count();
    TCallbacks::RunDeselectAll(f);
    std::vector<uint16_t> fresh;
    for (uint16_t i = 0; i < count; ++i)
        fresh.push_back(uint16_t(n + 1 + i));
    TCallbacks::InsertEmpty(f, fresh, count, {uint16_t(n + 1)});
}

// Records the entry before the caller overwrites it, and RestoreGlyph swaps it back on undo.
void SaveGlyph(TFTfont& f, uint16_t g) {
    Bytes num = U16Bytes(g);
    TCallbacks::Store(f, TCallbacks::RestoreGlyph, num, EntryBytes(*f.Glyf, f.Glyf->Entry(g)));
}

void ClearSelection(TFTfont& f) { TCallbacks::MarkDeselect(f, {}, {}, {}); }

void RemoveRawTables(TFTfont& f, const std::vector<Tag>& tags) {
    LEWriter w;
    for (Tag t : tags)
        w.U32(t);
    TCallbacks::RemoveRawTables(f, w.Data(), {}, {});
}

}  // namespace ovl::glyphset
