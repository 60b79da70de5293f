/*
 * Takes a before-image of chosen parsed tables, the raw tables with their table info, and chosen
 * glyph entries, along with byte snapshots of how the font writer would write them. A transaction
 * is built before an edit and then committed, rolled back, or rolled back by its destructor.
 * Commit compares new snapshots with the old ones and adds one undo level holding only what
 * changed. Undo and redo each swap that image with the font's current state and add the reverse
 * record.
 */
#include "font/table_transaction.h"

#include <utility>

#include "font/binary.h"
#include "font/font.h"
#include "undo/undo_redo_repeat.h"

namespace ovl {

// `parts` says which slots count: a null pointer under a set bit means the table was absent, and
// restoring it removes the table.
struct TTablesImage {
    uint32_t parts = 0;
    std::unique_ptr<TFThead> head;
    std::unique_ptr<TFThhea> hhea;
    std::unique_ptr<TFTmaxp> maxp;
    std::unique_ptr<TFThmtx> hmtx;
    std::unique_ptr<TFTos_2> os2;
    std::unique_ptr<TFTcmap> cmap;
    std::unique_ptr<TFTGasp> gasp;
    std::unique_ptr<TFTkern> kern;
    std::unique_ptr<TFTname> name;
    std::unique_ptr<TFTpost> post;
    std::vector<TFTunknown> raw;
    std::vector<TTableInfo> info;
    std::vector<std::pair<int, TGlyphEntry>> glyphs;  // glyph number, entry
    // Used as the size passed to the undo manager's memory accounting.
    int64_t bytes = 0;                                // about what it holds, as the font writer would write it
};

namespace {

template <typename T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& t) {
    return t ? std::make_unique<T>(*t) : nullptr;
}

// Puts `image` into `slot`, in place when both exist, so that whoever holds
// the table object keeps a valid one.
template <typename T>
void PutBack(std::unique_ptr<T>& slot, const std::unique_ptr<T>& image) {
    // A null image removes the table from the font.
    if (!image)
        slot.reset();
    else if (slot)
        *slot = *image;
    else
        slot = std::make_unique<T>(*image);
}

// Only glyphs valid at capture are listed, so snapshot entries line up one to one with
// image.glyphs.
std::vector<int> GlyphNumbers(const TTablesImage& image) {
    std::vector<int> numbers;
    for (const auto& g : image.glyphs)
        numbers.push_back(g.first);
    return numbers;
}

// Only flagged parts are copied; raw tables and table info travel together under kPartRaw.
std::shared_ptr<TTablesImage> Capture(const TFTfont& f, uint32_t parts, const std::vector<int>& glyphs) {
    auto im = std::make_shared<TTablesImage>();
    im->parts = parts;
    if (parts & kPartHead)
        im->head = CopyOf(f.Head);
    if (parts & kPartHhea)
        im->hhea = CopyOf(f.Hhea);
    if (parts & kPartMaxp)
        im->maxp = CopyOf(f.Maxp);
    if (parts & kPartHmtx)
        im->hmtx = CopyOf(f.Hmtx);
    if (parts & kPartOS2)
        im->os2 = CopyOf(f.OS2);
    if (parts & kPartCmap)
        im->cmap = CopyOf(f.Cmap);
    if (parts & kPartGasp)
        im->gasp = CopyOf(f.Gasp);
    if (parts & kPartKern)
        im->kern = CopyOf(f.Kern);
    if (parts & kPartName)
        im->name = CopyOf(f.Name);
    if (parts & kPartPost)
        im->post = CopyOf(f.Post);
    if (parts & kPartRaw) {
        im->raw = f.RawTables;
        im->info = f.TableInfo;
    }
    if (f.Glyf)
        for (int g : glyphs)
            if (f.Glyf->Valid(g))
                im->glyphs.emplace_back(g, f.Glyf->Entry(g));
    return im;
}

void Restore(TFTfont& f, const TTablesImage& im) {
    if (im.parts & kPartHead)
        PutBack(f.Head, im.head);
    if (im.parts & kPartHhea)
        PutBack(f.Hhea, im.hhea);
    if (im.parts & kPartMaxp)
        PutBack(f.Maxp, im.maxp);
    if (im.parts & kPartHmtx)
        PutBack(f.Hmtx, im.hmtx);
    if (im.parts & kPartOS2)
        PutBack(f.OS2, im.os2);
    if (im.parts & kPartCmap)
        PutBack(f.Cmap, im.cmap);
    if (im.parts & kPartGasp)
        PutBack(f.Gasp, im.gasp);
    if (im.parts & kPartKern)
        PutBack(f.Kern, im.kern);
    if (im.parts & kPartName)
        PutBack(f.Name, im.name);
    if (im.parts & kPartPost)
        PutBack(f.Post, im.post);
    if (im.parts & kPartRaw) {
        f.RawTables = im.raw;
        f.TableInfo = im.info;
    }
    // A glyph that is no longer valid in the font is skipped, not recreated.
    if (f.Glyf)
        for (const auto& [g, entry] : im.glyphs)
            if (f.Glyf->Valid(g))
                f.Glyf->Entry(g) = entry;
}

// The parsed tables; the raw tables are compared as they are held.
constexpr uint32_t kAllParts[] = {kPartHead, kPartHhea, kPartMaxp, kPartHmtx, kPartOS2,
                                  kPartCmap, kPartGasp, kPartKern, kPartName, kPartPost};

// Tags and data are compared in order, and of the table info only `removed` and `tag`.
bool SameRaw(const TFTfont& f, const TTablesImage& im) {
    if (!(im.parts & kPartRaw))
        return true;
    if (f.RawTables.size() != im.raw.size() || f.TableInfo.size() != im.info.size())
        return false;
    for (size_t i = 0; i < im.raw.size(); ++i)
        if (f.RawTables[i].tag != im.raw[i].tag || f.RawTables[i].data != im.raw[i].data)
            return false;
    for (size_t i = 0; i < im.info.size(); ++i)
        if (f.TableInfo[i].removed != im.info[i].removed || f.TableInfo[i].tag != im.info[i].tag)
            return false;
    return true;
}

// What the font writer would write for one part: a first byte 0 (absent),
// 1 (these bytes follow) or 2 (the writer refuses, its message follows).
template <typename Fn>
Bytes Written(bool present, Fn&& write) {
    // For example, an absent part gives {0}, and a writer that throws "bad" gives {2,'b','a','d'}.
    // So the same refusal before and after compares equal.
    if (!present)
        return {0};
    Bytes out{1};
    try {
        Bytes b = write();
        out.insert(out.end(), b.begin(), b.end());
    } catch (const std::exception& e) {
        out = {2};
        const std::string m = e.what();
        out.insert(out.end(), m.begin(), m.end());
    }
    return out;
}

Bytes PartBytes(const TFTfont& f, uint32_t part) {
    switch (part) {
    case kPartHead: return Written(bool(f.Head), [&] { return f.Head->Write(); });
    case kPartHhea: return Written(bool(f.Hhea), [&] { return f.Hhea->Write(); });
    case kPartMaxp: return Written(bool(f.Maxp), [&] { return f.Maxp->Write(); });
    case kPartHmtx:
        return Written(bool(f.Hmtx), [&] {
            uint16_t n = 0;
            return f.Hmtx->Write(n);
        });
    case kPartOS2: return Written(bool(f.OS2), [&] { return f.OS2->Write(); });
    case kPartCmap: return Written(bool(f.Cmap), [&] { return f.Cmap->Write(); });
    // An empty gasp or kern table is not written at all.
    case kPartGasp: return Written(f.Gasp && !f.Gasp->IsEmpty(), [&] { return f.Gasp->Write(); });
    case kPartKern: return Written(f.Kern && !f.Kern->IsEmpty(), [&] { return f.Kern->Write(); });
    case kPartName: return Written(bool(f.Name), [&] { return f.Name->Write(); });
    // The entry count comes from maxp's numGlyphs, or from post itself when there is no maxp.
    case kPartPost:
        return Written(bool(f.Post),
                       [&] { return f.Post->Write(f.Maxp ? f.Maxp->numGlyphs : uint16_t(f.Post->EntryCount())); });
    default: return {0};
    }
}

// An invalid glyph or a missing glyf table gives {0}; otherwise the bytes are the kind followed by
// the encoded outline.
Bytes GlyphBytes(const TFTfont& f, int g) {
    if (!f.Glyf || !f.Glyf->Valid(g))
        return {0};
    return Written(true, [&] {
        Writer w;
        const TGlyphEntry& e = f.Glyf->Entry(g);
        w.U16(uint16_t(e.kind));
        TGlyphSimpleData scratch;
        // A composite with no composite data writes only its kind.
        if (e.kind == GlyphComposite && e.composite)
            TFTglyf::EncodeComposite(*e.composite, w, uint16_t(g - 1));
        else if (const TGlyphSimpleData* s = e.kind == GlyphSimple ? f.Glyf->Outline(e, scratch) : nullptr)
            TFTglyf::EncodeSimple(*s, w, uint16_t(g - 1));
        return w.Take();
    });
}

// Every part of `parts` in the order of kAllParts, then every glyph.
std::vector<Bytes> Snapshot(const TFTfont& f, uint32_t parts, const std::vector<int>& glyphs) {
    // Commit indexes this vector in this order: parts by kAllParts, then glyphs.
    std::vector<Bytes> out;
    for (uint32_t p : kAllParts)
        if (parts & p)
            out.push_back(PartBytes(f, p));
    for (int g : glyphs)
        out.push_back(GlyphBytes(f, g));
    return out;
}

// What an image of the document's present parts holds, for the history's
// memory limit.
int64_t HeldBytes(const TFTfont& f, const TTablesImage& im) {
    // The serialized size of the parts and glyphs, plus the raw tables' data, which Snapshot
    // leaves out.
    int64_t n = 0;
    for (const Bytes& b : Snapshot(f, im.parts, GlyphNumbers(im)))
        n += int64_t(b.size());
    if (im.parts & kPartRaw)
        for (const TFTunknown& t : im.raw)
            n += int64_t(t.data.size());
    return n;
}

// Undo and redo alike: the tables now held go into the reversing record, the
// image comes back.
TUndoProc SwapProc(TFTfont& f, std::shared_ptr<TTablesImage> image) {
    // The current state of the same parts and glyphs is captured first, then the image is
    // restored, and a new SwapProc over the captured state is added. So each undo creates its redo
    // and vice versa. The record holds the font by reference.
    return [&f, image](TUndoBlock, TUndoBlock, TUndoBlock) {
        std::shared_ptr<TTablesImage> now = Capture(f, image->parts, GlyphNumbers(*image));
        now->bytes = HeldBytes(f, *now);
        Restore(f, *image);
        const int64_t held = now->bytes;
        f.UndoManager.AddUndoHolding(held, SwapProc(f, std::move(now)));
    };
}

}  // namespace

TTableTransaction::TTableTransaction(TFTfont& font, std::string caption, uint32_t parts, std::vector<int> glyphs)
    : Font(font), Caption_(std::move(caption)), WasModified(font.Modified) {
    // The image must be taken before any edit, which is why the transaction is built first.
    Before = Capture(font, parts, glyphs);
    // GlyphNumbers(*Before) is used rather than `glyphs`, so invalid numbers are dropped and
    // indexes match Before->glyphs.
    BeforeBytes = Snapshot(font, parts, GlyphNumbers(*Before));
}

TTableTransaction::~TTableTransaction() {
    // A transaction neither committed nor rolled back puts everything back on destruction.
    if (!Done)
        Rollback();
}

bool TTableTransaction::Changed() const {
    // Raw tables are checked by SameRaw because Snapshot does not include them.
    return Snapshot(Font, Before->parts, GlyphNumbers(*Before)) != BeforeBytes || !SameRaw(Font, *Before);
}

void TTableTransaction::Rollback() {
    Done = true;
    // All captured parts are restored, not only changed ones, and the font's modified flag returns
    // to its value before the transaction.
    Restore(Font, *Before);
    Font.Modified = WasModified;
}

bool TTableTransaction::Commit() {
    // A second Commit, or one after Rollback, does nothing and reports false.
    if (Done)
        return false;
    Done = true;
    const std::vector<Bytes> now = Snapshot(Font, Before->parts, GlyphNumbers(*Before));
    // Only the parts that changed go into the level: undoing it must not put
    // back what later edits outside this history (a glyph editor) changed.
    auto changed = std::make_shared<TTablesImage>();
    // `i` walks `now` and BeforeBytes together: first the captured parts in kAllParts order, then
    // the glyphs.
    size_t i = 0;
    for (uint32_t p : kAllParts) {
        if (!(Before->parts & p))
            continue;
        if (now[i] != BeforeBytes[i]) {
            changed->parts |= p;
            // A part counts by the size of its before-image, the one the level will hold.
            changed->bytes += int64_t(BeforeBytes[i].size());
        }
        ++i;
    }
    if (!SameRaw(Font, *Before))
        changed->parts |= kPartRaw;
    for (auto& g : Before->glyphs) {
        if (now[i] != BeforeBytes[i]) {
            changed->bytes += int64_t(BeforeBytes[i].size());
            // Moving out of Before is possible because Done is already set, so Before is never
            // restored again.
            changed->glyphs.push_back(std::move(g));
        }
        ++i;
    }
    // With nothing changed, no level is added and the modified flag is put back.
    if (changed->parts == 0 && changed->glyphs.empty()) {
        Font.Modified = WasModified;
        return false;
    }
    // Only the images of changed parts move into the level; the others stay out, so undo leaves
    // them alone.
    const uint32_t p = changed->parts;
    if (p & kPartHead)
        changed->head = std::move(Before->head);
    if (p & kPartHhea)
        changed->hhea = std::move(Before->hhea);
    if (p & kPartMaxp)
        changed->maxp = std::move(Before->maxp);
    if (p & kPartHmtx)
        changed->hmtx = std::move(Before->hmtx);
    if (p & kPartOS2)
        changed->os2 = std::move(Before->os2);
    if (p & kPartCmap)
        changed->cmap = std::move(Before->cmap);
    if (p & kPartGasp)
        changed->gasp = std::move(Before->gasp);
    if (p & kPartKern)
        changed->kern = std::move(Before->kern);
    if (p & kPartName)
        changed->name = std::move(Before->name);
    if (p & kPartPost)
        changed->post = std::move(Before->post);
    if (p & kPartRaw) {
        changed->raw = std::move(Before->raw);
        changed->info = std::move(Before->info);
        for (const TFTunknown& t : changed->raw)
            changed->bytes += int64_t(t.data.size());
    }
    {
        // The scope groups the record into one level under the caption.
        TUndoUpdateScope level(Font.UndoManager, Caption_);
        const int64_t held = changed->bytes;
        Font.UndoManager.AddUndoHolding(held, SwapProc(Font, std::move(changed)));
    }
    // A committed change always marks the font modified, whatever the flag was before.
    Font.Modified = true;
    return true;
}

}  // namespace ovl
