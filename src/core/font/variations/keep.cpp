/*
 * Keeps a glyph's gvar bytes consistent with point edits and makes each such change undoable.
 * Every change first calls StoreRecord, which queues a three-byte head (mode, then a 16-bit value
 * stored low byte first) plus the old bytes. When the history runs a record, RunRecord puts those
 * bytes back and first stores the opposite record, so undo and redo alternate through the same
 * function. GlyphBytes records splice one glyph's data. WholeTable and NoTable records restore or
 * remove the whole table at its saved place among the raw tables.
 */
#include "font/variations/keep.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "font/font.h"
#include "font/variations/gvar.h"
#include "font/variations/instance.h"
#include "undo/undo_redo_repeat.h"

namespace ovl {

namespace {

constexpr Tag kGvar = MakeTag("gvar");

// GlyphBytes carries a glyph index (from 0) in the value, WholeTable carries the table's index in
// RawTables, and NoTable carries nothing.
enum TRecordMode : uint8_t { GlyphBytes = 0, WholeTable = 1, NoTable = 2 };

TFTunknown* FindGvar(TFTfont& font) {
    for (auto& r : font.RawTables)
        if (r.tag == kGvar)
            return &r;
    return nullptr;
}

size_t GvarIndex(const TFTfont& font) {
    for (size_t i = 0; i < font.RawTables.size(); ++i)
        if (font.RawTables[i].tag == kGvar)
            return i;
    // Returns RawTables.size() when there is no gvar; callers only use the index after FindGvar
    // has found one.
    return font.RawTables.size();
}

void StoreRecord(TFTfont& font, TvrcUndoRedoRepeat& history, TRecordMode mode, uint16_t value, ByteSpan bytes);

// Puts back what the record holds and stores the record that reverses it.
void RunRecord(TFTfont& font, TvrcUndoRedoRepeat& history, TUndoBlock head, TUndoBlock bytes) {
    if (head.size() != 3)
        throw std::runtime_error("A variation record of the history is damaged.");
    const auto mode = TRecordMode(head[0]);
    // Rebuilds the 16-bit value from the two head bytes StoreRecord wrote, low byte first: bytes
    // 0x2C, 0x01 give 300.
    const uint16_t value = uint16_t(head[1] | head[2] << 8);
    TFTunknown* gvar = FindGvar(font);
    if (mode == GlyphBytes) {
        TGvarTable table;
        std::string why;
        // The table is parsed again each time because earlier records may have changed it; a glyph
        // index beyond the current count means the history and the table have drifted apart.
        if (!gvar || !table.Parse(gvar->data, font.NumGlyphs(), why) || value >= table.GlyphCount())
            throw std::runtime_error("The glyph variations no longer match the editing history.");
        const ByteSpan now = table.GlyphData(value);
        // The reverse record is stored before the splice, while the glyph's current bytes can
        // still be read.
        StoreRecord(font, history, GlyphBytes, value, Bytes(now.begin(), now.end()));
        gvar->data = table.Splice(value, bytes);
        return;
    }
    // The whole table, or its absence, with its place among the raw tables.
    if (gvar) {
        const size_t at = GvarIndex(font);
        StoreRecord(font, history, WholeTable, uint16_t(at), gvar->data);
        if (mode == NoTable)
            font.RawTables.erase(font.RawTables.begin() + ptrdiff_t(at));
        else
            gvar->data.assign(bytes.begin(), bytes.end());
    } else {
        StoreRecord(font, history, NoTable, 0, {});
        if (mode == WholeTable) {
            TFTunknown t;
            t.tag = kGvar;
            t.data.assign(bytes.begin(), bytes.end());
            // The saved index is clamped, so a table list that has become shorter still takes the
            // table, at its end.
            const size_t at = std::min<size_t>(value, font.RawTables.size());
            font.RawTables.insert(font.RawTables.begin() + ptrdiff_t(at), std::move(t));
        }
    }
}

void StoreRecord(TFTfont& font, TvrcUndoRedoRepeat& history, TRecordMode mode, uint16_t value, ByteSpan bytes) {
    const uint8_t head[3] = {uint8_t(mode), uint8_t(value), uint8_t(value >> 8)};
    // The lambda holds references to font and history, so both must outlive the record. The third
    // block is unused.
    history.AddUndo([&font, &history](TUndoBlock h, TUndoBlock b, TUndoBlock) { RunRecord(font, history, h, b); },
                    TUndoBlock(head, 3), bytes);
}

// Replaces glyph g's variation bytes, recording what was there.
void ReplaceGlyphData(TFTfont& font, TFTunknown& gvar, const TGvarTable& table, uint16_t g, const Bytes& data,
                      TvrcUndoRedoRepeat& history) {
    bool formatChanged = false;
    // Splicing first shows whether the table's offset format must change. If it does, every offset
    // moves, and only a copy of the whole table can undo that exactly.
    Bytes spliced = table.Splice(g, data, &formatChanged);
    if (formatChanged) {
        StoreRecord(font, history, WholeTable, uint16_t(GvarIndex(font)), gvar.data);
    } else {
        const ByteSpan now = table.GlyphData(g);
        StoreRecord(font, history, GlyphBytes, g, Bytes(now.begin(), now.end()));
    }
    // gvar.data changes only after the record holding its old bytes has been stored.
    gvar.data = std::move(spliced);
}

}  // namespace

bool GlyphVariationsDamaged(const TFTfont& font, int glyph) {
    const TFTunknown* raw = font.FindRaw("gvar");
    // A font without gvar has nothing that could go wrong, so it is not damaged.
    if (!raw)
        return false;
    TGvarTable table;
    std::string why;
    if (!table.Parse(raw->data, font.NumGlyphs(), why))
        return true;
    // Glyph 0, the default, and any number outside the table only check that the table parses.
    if (glyph < 1 || glyph > table.GlyphCount())
        return false;
    TGlyphVariations v;
    return !table.Decode(uint16_t(glyph - 1), VariationPointCount(font, glyph), v, why);
}

void KeepVariationsInStep(TFTfont& font, int glyph, const std::vector<int32_t>& oldOf, uint32_t oldPoints,
                          TvrcUndoRedoRepeat& history, const TGlyphSimpleData* before) {
    // While records are replayed they restore the bytes themselves; editing here as well would
    // change the data twice.
    if (history.Replaying())
        return;
    TFTunknown* gvar = FindGvar(font);
    if (!gvar)
        return;
    TGvarTable table;
    std::string why;
    if (!table.Parse(gvar->data, font.NumGlyphs(), why) || glyph < 1 || glyph > table.GlyphCount())
        return;
    const uint16_t g = uint16_t(glyph - 1);
    if (table.GlyphData(g).empty())
        return;
    TGlyphVariations v;
    // Decoding counts the old points plus the four phantom points; data that fail to decode, or
    // that hold no tuples, are dropped.
    if (!table.Decode(g, oldPoints + 4, v, why) || v.Empty()) {
        // Data that do not fit the glyph any more cannot be kept in step.
        ReplaceGlyphData(font, *gvar, table, g, {}, history);
        return;
    }
    const size_t n = oldOf.size();
    // kept[p] is 1 for each old point that some new point maps to; deleted points stay 0.
    std::vector<uint8_t> kept(oldPoints, 0);
    for (const int32_t o : oldOf)
        if (o >= 0 && uint32_t(o) < oldPoints)
            kept[size_t(o)] = 1;
    // Deltas are inferred only when the old outline matches oldPoints, because InferUntouched
    // walks its contours.
    if (before && before->points.size() == oldPoints) {
        std::vector<double> dx, dy, ix, iy;
        for (TTupleVariation& t : v.tuples) {
            size_t first = 0;
            bool inferred = false;
            // Contours are walked by end point. With endPoints {3, 7}, the first pass covers
            // points 0..3 and the next pass starts at 4.
            for (const uint16_t e : before->endPoints) {
                bool lost = false, untouched = false;
                for (size_t p = first; p <= e && p < oldPoints; ++p) {
                    lost |= t.touched[p] && !kept[p];
                    untouched |= !t.touched[p];
                }
                // If a contour loses a touched point, inference over the remaining points would
                // give its untouched points different deltas. Their old inferred deltas are
                // therefore written out explicitly.
                if (lost && untouched) {
                    // Inference is done once per tuple and only when some contour needs it. It
                    // covers every contour, using the outline before the edit.
                    if (!inferred) {
                        dx.assign(t.dx.begin(), t.dx.begin() + oldPoints);
                        dy.assign(t.dy.begin(), t.dy.begin() + oldPoints);
                        InferUntouched(*before, t.touched, dx, dy, ix, iy);
                        inferred = true;
                    }
                    for (size_t p = first; p <= e && p < oldPoints; ++p)
                        if (!t.touched[p]) {
                            t.touched[p] = 1;
                            t.dx[p] = int32_t(std::lround(ix[p]));
                            t.dy[p] = int32_t(std::lround(iy[p]));
                        }
                }
                first = size_t(e) + 1;
            }
        }
    }
    for (TTupleVariation& t : v.tuples) {
        TTupleVariation u;
        u.peak = t.peak;
        u.start = t.start;
        u.end = t.end;
        u.touched.assign(n + 4, 0);
        u.dx.assign(n + 4, 0);
        u.dy.assign(n + 4, 0);
        for (size_t k = 0; k < n + 4; ++k) {
            // New point k takes old point oldOf[k]. Phantom k ≥ n takes old phantom k−n: with
            // oldPoints 5 and n 3, k 4 reads old entry 6. New points (oldOf < 0) stay untouched
            // with zero deltas.
            const int64_t o = k < n ? oldOf[k] : int64_t(oldPoints) + int64_t(k - n);
            if (o < 0 || o >= int64_t(oldPoints) + 4)
                continue;
            u.touched[k] = t.touched[size_t(o)];
            u.dx[k] = t.dx[size_t(o)];
            u.dy[k] = t.dy[size_t(o)];
        }
        t = std::move(u);
    }
    ReplaceGlyphData(font, *gvar, table, g, table.Encode(v), history);
}

void DropGlyphVariations(TFTfont& font, int glyph, TvrcUndoRedoRepeat& history) {
    if (history.Replaying())
        return;
    TFTunknown* gvar = FindGvar(font);
    if (!gvar)
        return;
    TGvarTable table;
    std::string why;
    if (!table.Parse(gvar->data, font.NumGlyphs(), why) || glyph < 1 || glyph > table.GlyphCount())
        return;
    if (table.GlyphData(uint16_t(glyph - 1)).empty())
        return;
    // Empty bytes leave the glyph with no variation data.
    ReplaceGlyphData(font, *gvar, table, uint16_t(glyph - 1), {}, history);
}

void RemoveGlyphVariations(TFTfont& font, TvrcUndoRedoRepeat& history) {
    if (history.Replaying())
        return;
    TFTunknown* gvar = FindGvar(font);
    if (!gvar)
        return;
    const size_t at = GvarIndex(font);
    // The record keeps the table's index, so undo puts the table back at the same place among the
    // raw tables.
    StoreRecord(font, history, WholeTable, uint16_t(at), gvar->data);
    font.RawTables.erase(font.RawTables.begin() + ptrdiff_t(at));
}

}  // namespace ovl
