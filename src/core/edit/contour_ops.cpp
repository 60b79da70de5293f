/*
 * Edits the contours and points of the simple outline open in a TOutlineEditor and records each
 * edit in that editor's undo history. Command methods read and clean the current selection, check
 * limits, and run one or more primitive operations through Level with a caption. Each primitive
 * first passes KeepVariations an old-of map (for every new point its old index, or -1 for an added
 * point), then changes points and endPoints, and stores an undo record that calls its inverse.
 * DeleteContours and InsertContours undo each other, as do InsertPoints and DeletePoints, and
 * ReverseContours undoes itself. Selections hold contour and point numbers counted from 1.
 */
#include "edit/contour_ops.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "edit/view.h"
#include "font/font.h"
#include "font/glyph_records.h"
#include "font/variations/keep.h"
#include "trace/contours.h"

namespace ovl {

namespace {

// Thrown by replayed undo records when the stored data no longer fits the glyph.
[[noreturn]] void Mismatch() { throw std::runtime_error("The glyph no longer matches its editing history."); }

// The count is two little-endian bytes; ReadNumbers reads it back paired with the block from
// NumbersBlock.
Bytes CountBlock(size_t n) {
    LEWriter w;
    w.U16(uint16_t(n));
    return w.Take();
}

Bytes NumbersBlock(const std::vector<uint16_t>& list) {
    LEWriter w;
    for (const uint16_t v : list)
        w.U16(v);
    return w.Take();
}

// A count block and a block of that many numbers, as the records store lists.
std::vector<uint16_t> ReadNumbers(TUndoBlock count, TUndoBlock numbers) {
    // The count must read completely and the numbers block must be exactly 2 bytes per number, so
    // a count of 3 needs 6 bytes.
    LEReader c(count);
    const uint16_t n = c.U16();
    if (!c.Ok() || numbers.size() != size_t(n) * 2)
        Mismatch();
    std::vector<uint16_t> list(n);
    LEReader r(numbers);
    for (uint16_t& v : list)
        v = r.U16();
    return list;
}

void WriteList(const std::vector<uint16_t>& list, LEWriter& w) {
    // A length-prefixed list, so that two lists can follow each other in one block, as
    // StoreSelection writes them.
    w.U16(uint16_t(list.size()));
    for (const uint16_t v : list)
        w.U16(v);
}

std::vector<uint16_t> ReadList(LEReader& r) {
    const uint16_t n = r.U16();
    // Checks that n two-byte values remain before reading any of them.
    if (!r.NeedRecords(n, 2))
        Mismatch();
    std::vector<uint16_t> list(n);
    for (uint16_t& v : list)
        v = r.U16();
    return list;
}

// Numbers from 1 to max, strictly ascending.
bool Ascending(const std::vector<uint16_t>& list, size_t max) {
    // Rejects 0, values above max, repeats and descending order; an empty list passes, so callers
    // check for empty on their own.
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k] < 1 || list[k] > max || (k && list[k] <= list[k - 1]))
            return false;
    return true;
}

// The valid part of a selection: inside the range, ascending, each once.
std::vector<uint16_t> Valid(std::vector<uint16_t> list, size_t max) {
    // For example {5,2,2,0,9} with max 5 becomes {0,2,2,5,9}, then {0,2,5,9}, then {2,5}.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::erase_if(list, [&](uint16_t v) { return v < 1 || v > max; });
    return list;
}

size_t FirstOf(const TGlyphSimpleData& s, size_t contour) {  // 0-based contour
    // With endPoints {3,7}, contour 1 starts at point 4.
    return contour == 0 ? 0 : size_t(s.endPoints[contour - 1]) + 1;
}

// The identity map of a glyph's n points, to be edited into a command's.
std::vector<int32_t> Identity(size_t n) {
    // Commands reverse ranges of it or add -1 entries to describe how new points map to old ones.
    std::vector<int32_t> m(n);
    for (size_t k = 0; k < n; ++k)
        m[k] = int32_t(k);
    return m;
}

// isfinite comes first so that NaN and infinities are refused.
bool InSquare(double v) { return std::isfinite(v) && v >= kEditMin && v <= kEditMax; }

}  // namespace

// Undo records capture this editor, so they must not run after it is gone.
TContourEditor::TContourEditor(TOutlineEditor& outline) : Outline(outline), History(outline.UndoHistory()) {}

uint32_t TContourEditor::UnitsPerEm() const {
    const TFTfont& font = Outline.Document();
    // 1000 when the font has no head table or its unitsPerEm is 0; this value tags copied blocks
    // and is the target for pasted ones.
    return font.Head && font.Head->unitsPerEm ? font.Head->unitsPerEm : 1000;
}

void TContourEditor::KeepVariations(const std::vector<int32_t>& oldOf) {
    // Does nothing without a simple outline; the point count passed is the outline's size at the
    // time of the call, before the edit.
    if (const TGlyphSimpleData* s = Outline.Outline())
        KeepVariationsInStep(Outline.Document(), Outline.Glyph(), oldOf, uint32_t(s->points.size()), History, s);
}

bool TContourEditor::VariationsAllowEdit(bool& remove) const {
    // remove becomes true only when the variations are damaged and the user agrees; without an
    // OnConfirm callback the edit is refused.
    remove = false;
    if (!GlyphVariationsDamaged(Outline.Document(), Outline.Glyph()))
        return true;
    if (!Outline.OnConfirm || !Outline.OnConfirm(kDamagedVariationsQuestion))
        return false;
    remove = true;
    return true;
}

void TContourEditor::Changed() { Outline.Changed(); }

bool TContourEditor::FitsTotals(size_t moreContours, size_t morePoints) const {
    const TGlyphSimpleData* s = Outline.Outline();
    if (!s)
        return false;
    // False without an outline; otherwise the new totals are compared with the glyph format's
    // limits.
    return s->endPoints.size() + moreContours <= size_t(kMaxGlyphContours) &&
           s->points.size() + morePoints <= size_t(kMaxGlyphPoints);
}

// --- Selection records ---------------------------------------------------
//
// A level starts and ends with one, holding the selection of before and of
// after: undo runs the first last and redo the last last, so each direction
// ends with the exact selection of its side, whatever was selected in the
// meantime. Run, a record stores itself again with the other role. Only the
// one that runs last tells the window (one rebuild per step).

void TContourEditor::StoreSelection(bool last) {
    // Contours first, then points, the order RestoreSelection reads them in.
    LEWriter lists;
    WriteList(Outline.SelectedContours, lists);
    WriteList(Outline.SelectedPoints, lists);
    StoreSelectionRecord(lists.Data(), last);
}

void TContourEditor::StoreSelectionRecord(TUndoBlock lists, bool last) {
    // One byte: 1 marks the record that runs last in its direction.
    const uint8_t flag = last ? 1 : 0;
    History.AddUndo([this](TUndoBlock a, TUndoBlock b, TUndoBlock) { RestoreSelection(a, b); }, lists,
                    TUndoBlock(&flag, 1));
}

void TContourEditor::RestoreSelection(TUndoBlock block, TUndoBlock flag) {
    LEReader r(block);
    std::vector<uint16_t> contours = ReadList(r);
    std::vector<uint16_t> points = ReadList(r);
    const bool last = !flag.empty() && flag[0] != 0;
    // Undo and redo replay records in opposite orders, so the record that ran last here runs first
    // on the way back; flipping the flag keeps the rebuild on the record that runs last.
    StoreSelectionRecord(block, !last);
    Outline.SelectedContours = std::move(contours);
    Outline.SelectedPoints = std::move(points);
    // Only the record that runs last tells the window, so each step causes one rebuild.
    if (last)
        Changed();
}

void TContourEditor::StoreDeleteRecord(const std::vector<uint16_t>& contours) {
    History.AddUndo(
        [this](TUndoBlock count, TUndoBlock numbers, TUndoBlock) {
            // The undo of an insertion: it selects the inserted contours and deletes them;
            // DeleteContours stores the insertion that redo needs.
            std::vector<uint16_t> list = ReadNumbers(count, numbers);
            Outline.SelectedContours = list;
            if (!DeleteContours(list))
                Mismatch();
        },
        CountBlock(contours.size()), NumbersBlock(contours));
}

// --- Operations ------------------------------------------------------------

bool TContourEditor::DeleteContours(const std::vector<uint16_t>& contours) {
    TGlyphSimpleData* s = Edit();
    // The list must be non-empty and strictly ascending within the glyph's contours.
    if (!s || contours.empty() || !Ascending(contours, s->endPoints.size()))
        return false;
    {
        // Old indices of the points that stay. With endPoints {2,5,9} and contour 2 deleted, the
        // map is 0,1,2,6,7,8,9.
        std::vector<int32_t> oldOf;
        size_t next = 0;
        for (size_t c = 0; c < s->endPoints.size(); ++c) {
            if (next < contours.size() && contours[next] == c + 1) {
                ++next;
                continue;
            }
            for (size_t p = FirstOf(*s, c); p <= s->endPoints[c]; ++p)
                oldOf.push_back(int32_t(p));
        }
        KeepVariations(oldOf);
    }
    // Built before the points are removed, from the same outline, so undo puts back the same
    // points at the same contour numbers; ParseContourBlock(b, 0) then keeps them unscaled.
    const Bytes block = BuildContourBlock(*s, contours, UnitsPerEm());
    History.AddUndo(
        [this](TUndoBlock b, TUndoBlock count, TUndoBlock numbers) {
            const std::optional<TContourBlock> parsed = ParseContourBlock(b, 0);
            if (!parsed || !InsertContours(*parsed, ReadNumbers(count, numbers)))
                Mismatch();
        },
        block, CountBlock(contours.size()), NumbersBlock(contours));

    std::vector<TGlyphPoint> points;
    std::vector<uint16_t> ends;
    points.reserve(s->points.size());
    ends.reserve(s->endPoints.size() - contours.size());
    size_t next = 0;  // index in contours
    for (size_t c = 0; c < s->endPoints.size(); ++c) {
        if (next < contours.size() && contours[next] == c + 1) {
            ++next;
            continue;
        }
        points.insert(points.end(), s->points.begin() + ptrdiff_t(FirstOf(*s, c)),
                      s->points.begin() + ptrdiff_t(s->endPoints[c]) + 1);
        // The new end is the last index written so far.
        ends.push_back(uint16_t(points.size() - 1));
    }
    s->points = std::move(points);
    s->endPoints = std::move(ends);
    // The old contour numbers no longer match the outline, so the selection is emptied.
    Outline.SelectedContours.clear();
    return true;
}

bool TContourEditor::InsertContours(const TContourBlock& block, const std::vector<uint16_t>& numbers) {
    TGlyphSimpleData* s = Edit();
    const size_t n = block.Counts.size();
    // The block's last running count must equal its point count, and there must be one target
    // number per contour.
    if (!s || n == 0 || numbers.size() != n || block.Points.size() != block.Counts.back())
        return false;
    const size_t total = s->endPoints.size() + n;
    // The numbers are positions in the finished outline, 1 to the new total, strictly ascending.
    if (!Ascending(numbers, total) || !FitsTotals(n, block.Points.size()))
        return false;
    {
        std::vector<int32_t> oldOf;
        size_t old = 0, next = 0;
        // Walks the positions of the finished outline. With two old contours and numbers {2}:
        // position 1 takes old contour 0, 2 the block's contour, 3 old contour 1.
        for (size_t t = 1; t <= total; ++t) {
            if (next < n && numbers[next] == t) {
                const size_t from = next ? block.Counts[next - 1] : 0;
                // Every point from the block is new, so it maps to -1.
                oldOf.insert(oldOf.end(), block.Counts[next] - from, -1);
                ++next;
            } else {
                for (size_t p = FirstOf(*s, old); p <= s->endPoints[old]; ++p)
                    oldOf.push_back(int32_t(p));
                ++old;
            }
        }
        KeepVariations(oldOf);
    }

    std::vector<TGlyphPoint> points;
    std::vector<uint16_t> ends;
    points.reserve(s->points.size() + block.Points.size());
    ends.reserve(total);
    size_t old = 0, next = 0;
    for (size_t t = 1; t <= total; ++t) {
        if (next < n && numbers[next] == t) {
            const size_t from = next ? block.Counts[next - 1] : 0;
            points.insert(points.end(), block.Points.begin() + ptrdiff_t(from),
                          block.Points.begin() + ptrdiff_t(block.Counts[next]));
            ++next;
        } else {
            points.insert(points.end(), s->points.begin() + ptrdiff_t(FirstOf(*s, old)),
                          s->points.begin() + ptrdiff_t(s->endPoints[old]) + 1);
            ++old;
        }
        ends.push_back(uint16_t(points.size() - 1));
    }
    s->points = std::move(points);
    s->endPoints = std::move(ends);
    // The inserted contours become the selection, and their deletion is stored as the undo.
    Outline.SelectedContours = numbers;
    StoreDeleteRecord(numbers);
    return true;
}

bool TContourEditor::ReverseContours(const std::vector<uint16_t>& contours) {
    TGlyphSimpleData* s = Edit();
    if (!s || contours.empty() || !Ascending(contours, s->endPoints.size()))
        return false;
    {
        // Reversing the same ranges of the identity map gives the old indices; a contour on points
        // 0..3 maps to 3,2,1,0.
        std::vector<int32_t> oldOf = Identity(s->points.size());
        for (const uint16_t c : contours)
            std::reverse(oldOf.begin() + ptrdiff_t(FirstOf(*s, c - 1u)),
                         oldOf.begin() + ptrdiff_t(s->endPoints[c - 1u]) + 1);
        KeepVariations(oldOf);
    }
    Outline.SelectedContours = contours;
    for (const uint16_t c : contours)
        std::reverse(s->points.begin() + ptrdiff_t(FirstOf(*s, c - 1u)),
                     s->points.begin() + ptrdiff_t(s->endPoints[c - 1u]) + 1);
    History.AddUndo(
        [this](TUndoBlock count, TUndoBlock numbers, TUndoBlock) {
            // Reversing twice restores the order, so the undo runs this method again with the same
            // list, and that run stores the redo.
            if (!ReverseContours(ReadNumbers(count, numbers)))
                Mismatch();
        },
        CountBlock(contours.size()), NumbersBlock(contours));
    return true;
}

// after[k] is how many old points come before added point k (0 puts it first of all); the list may
// repeat values so several points can follow one point.
bool TContourEditor::InsertPoints(const std::vector<uint16_t>& after, const std::vector<TGlyphPoint>& added) {
    TGlyphSimpleData* s = Edit();
    const size_t n = after.size();
    if (!s || n == 0 || added.size() != n || s->endPoints.empty() || !FitsTotals(0, n))
        return false;
    for (size_t k = 0; k < n; ++k)
        if (after[k] > s->points.size() || (k && after[k] < after[k - 1]))
            return false;

    // How many points each contour takes: the one holding the point each
    // new point follows (the first contour for a point put first of all).
    std::vector<uint32_t> grow(s->endPoints.size(), 0);
    size_t c = 0;
    for (size_t k = 0; k < n; ++k) {
        // Moves to the contour holding old point after[k]-1. A value of 0 stays in contour 0, and
        // the value points.size() ends in the last contour.
        while (int64_t(s->endPoints[c]) < int64_t(after[k]) - 1)
            ++c;
        ++grow[c];
    }
    {
        std::vector<int32_t> oldOf;
        oldOf.reserve(s->points.size() + n);
        size_t o = 0;
        for (size_t k = 0; k < n; ++k) {
            while (o < after[k])
                oldOf.push_back(int32_t(o++));
            oldOf.push_back(-1);
        }
        while (o < s->points.size())
            oldOf.push_back(int32_t(o++));
        KeepVariations(oldOf);
    }
    std::vector<TGlyphPoint> points;
    points.reserve(s->points.size() + n);
    std::vector<uint16_t> numbers(n);
    size_t old = 0;
    for (size_t k = 0; k < n; ++k) {
        while (old < after[k])
            points.push_back(s->points[old++]);
        points.push_back(added[k]);
        // The new point's number in the finished outline. With after {2,2} the result starts p0 p1
        // A B p2, so numbers is {3,4}.
        numbers[k] = uint16_t(points.size());
    }
    points.insert(points.end(), s->points.begin() + ptrdiff_t(old), s->points.end());
    uint32_t shift = 0;
    for (size_t e = 0; e < s->endPoints.size(); ++e) {
        // Each end moves by the growth of its own contour and of all contours before it.
        shift += grow[e];
        s->endPoints[e] = uint16_t(s->endPoints[e] + shift);
    }
    s->points = std::move(points);
    History.AddUndo(
        [this](TUndoBlock count, TUndoBlock list, TUndoBlock) {
            // The undo deletes exactly the inserted point numbers.
            if (!DeletePoints(ReadNumbers(count, list)))
                Mismatch();
        },
        CountBlock(n), NumbersBlock(numbers));
    Outline.SelectedPoints = std::move(numbers);
    return true;
}

bool TContourEditor::DeletePoints(const std::vector<uint16_t>& list) {
    TGlyphSimpleData* s = Edit();
    if (!s || list.empty() || !Ascending(list, s->points.size()))
        return false;
    // Never the first point of a contour: its reverse puts points back
    // after the point before them, which would then be in another contour.
    std::vector<uint32_t> removed(s->endPoints.size(), 0);
    size_t c = 0;
    for (const uint16_t p : list) {
        // p - 1u is the 0-based index; the loop finds the contour holding it.
        while (s->endPoints[c] < p - 1u)
            ++c;
        // One first point refuses the whole call before anything changes.
        if (p - 1u == FirstOf(*s, c))
            return false;
        ++removed[c];
    }
    {
        std::vector<int32_t> oldOf;
        size_t next = 0;
        for (size_t p = 0; p < s->points.size(); ++p) {
            if (next < list.size() && list[next] == p + 1) {
                ++next;
                continue;
            }
            oldOf.push_back(int32_t(p));
        }
        KeepVariations(oldOf);
    }
    LEWriter records;
    std::vector<uint16_t> after(list.size());
    for (size_t k = 0; k < list.size(); ++k) {
        // The number of kept points before this one. Removing numbers {3,5} from p0..p5 gives
        // after {2,3}, and InsertPoints then rebuilds p0 p1 p2 p3 p4 p5.
        after[k] = uint16_t(list[k] - (k + 1));
        // The removed points are saved in list order, matching the after list, for the undo.
        records::WritePoints(std::span(&s->points[list[k] - 1u], 1), records);
    }
    History.AddUndo(
        [this](TUndoBlock count, TUndoBlock numbers, TUndoBlock recs) {
            std::vector<TGlyphPoint> points;
            if (!records::ReadPoints(recs, points) || !InsertPoints(ReadNumbers(count, numbers), points))
                Mismatch();
        },
        CountBlock(list.size()), NumbersBlock(after), records.Data());

    std::vector<TGlyphPoint> points;
    points.reserve(s->points.size() - list.size());
    size_t next = 0;
    for (size_t p = 0; p < s->points.size(); ++p) {
        if (next < list.size() && list[next] == p + 1) {
            ++next;
            continue;
        }
        points.push_back(s->points[p]);
    }
    uint32_t shift = 0;
    for (size_t e = 0; e < s->endPoints.size(); ++e) {
        shift += removed[e];
        // Each end moves down by the points removed from its own contour and from all contours
        // before it.
        s->endPoints[e] = uint16_t(s->endPoints[e] - shift);
    }
    s->points = std::move(points);
    Outline.SelectedPoints.clear();
    return true;
}

bool TContourEditor::AppendContours(const std::vector<std::vector<TGlyphPoint>>& contours) {
    // No undo record is stored here; callers store the deletion of the appended contours
    // themselves.
    TGlyphSimpleData* s = Edit();
    size_t total = 0;
    for (const auto& c : contours) {
        if (c.empty())
            return false;
        total += c.size();
    }
    if (!s || contours.empty() || !FitsTotals(contours.size(), total))
        return false;
    {
        std::vector<int32_t> oldOf = Identity(s->points.size());
        oldOf.insert(oldOf.end(), total, -1);
        KeepVariations(oldOf);
    }
    s->points.reserve(s->points.size() + total);
    for (const auto& c : contours) {
        s->points.insert(s->points.end(), c.begin(), c.end());
        s->endPoints.push_back(uint16_t(s->points.size() - 1));
        // Each appended contour's number is added to the selection, which the callers then store
        // for undo.
        Outline.SelectedContours.push_back(uint16_t(s->endPoints.size()));
    }
    return true;
}

// --- Commands --------------------------------------------------------------

const TGlyphSimpleData* TContourEditor::Selection(bool points, std::vector<uint16_t>& list) const {
    const TGlyphSimpleData* s = Outline.Outline();
    if (!s)
        return nullptr;
    // Valid cleans the selection first, so out-of-range or repeated numbers are dropped rather
    // than refused.
    list =
        points ? Valid(Outline.SelectedPoints, s->points.size()) : Valid(Outline.SelectedContours, s->endPoints.size());
    return list.empty() ? nullptr : s;
}

TEditResult TContourEditor::DeleteContoursCommand(const char* caption) {
    std::vector<uint16_t> list;
    if (!Selection(false, list))
        return {};
    return Level(caption, [&] { DeleteContours(list); });
}

TEditResult TContourEditor::ChangeDirection() {
    std::vector<uint16_t> list;
    if (!Selection(false, list))
        return {};
    return Level("Change direction", [&] { ReverseContours(list); });
}

TEditResult TContourEditor::AddPoints() {
    std::vector<uint16_t> list;
    const TGlyphSimpleData* s = Selection(true, list);
    if (!s)
        return {};
    // Checked before the level starts, so a refusal leaves no undo step.
    if (!FitsTotals(0, list.size()))
        return {TEditStatus::Refused, kTooManyContoursOrPoints};
    std::vector<TGlyphPoint> added;
    added.reserve(list.size());
    size_t c = 0;
    for (const uint16_t p : list) {
        const size_t a = p - 1u;
        while (s->endPoints[c] < a)
            ++c;
        // The point after the selected one on its contour, wrapping from the contour's last point
        // back to its first.
        const size_t b = a == s->endPoints[c] ? FirstOf(*s, c) : a + 1;
        const TGlyphPoint& pa = s->points[a];
        const TGlyphPoint& pb = s->points[b];
        // The midpoint, with the selected point's flag: between (0,0) and (100,50) it is (50,25).
        added.push_back({pa.onCurve, (pa.x + pb.x) / 2, (pa.y + pb.y) / 2});
    }
    // after[k] = p places the new point after old index p - 1, the selected point itself.
    return Level("Add points", [&] { InsertPoints(list, added); });
}

TEditResult TContourEditor::DeletePointsCommand() {
    std::vector<uint16_t> selected;
    const TGlyphSimpleData* s = Selection(true, selected);
    if (!s)
        return {};
    std::vector<uint16_t> list;
    size_t c = 0;
    for (const uint16_t p : selected) {
        const size_t a = p - 1u;
        while (s->endPoints[c] < a)
            ++c;
        // Only points that are neither first nor last in their contour are deleted; the others are
        // skipped quietly.
        if (a != FirstOf(*s, c) && a != s->endPoints[c])
            list.push_back(p);
    }
    // Nothing to delete gives an empty result and no undo step.
    if (list.empty())
        return {};
    return Level("Delete points", [&] { DeletePoints(list); });
}

TEditResult TContourEditor::SetCurveFlag(bool onCurve) {
    std::vector<uint16_t> list;
    if (!Selection(true, list))
        return {};
    TUndoUpdateScope level(History, onCurve ? "On curve" : "Off curve");
    return Outline.SetOnCurve(list, onCurve);
}

TEditResult TContourEditor::NewContour(const std::vector<TGlyphPoint>& points) {
    // A new contour needs at least three points.
    if (!Outline.Outline() || points.size() <= 2)
        return {};
    for (const TGlyphPoint& p : points)
        if (!InSquare(p.x) || !InSquare(p.y))
            return {TEditStatus::Refused, kOutsideEditingArea};
    if (!FitsTotals(1, points.size()))
        return {TEditStatus::Refused, kTooManyContoursOrPoints};
    return Level("New contour", [&] {
        // Cleared first so that the selection after AppendContours is exactly the new contour,
        // which the deletion record then stores.
        Outline.SelectedContours.clear();
        AppendContours({points});
        StoreDeleteRecord(Outline.SelectedContours);
    });
}

Bytes TContourEditor::CopyContours() const {
    const TGlyphSimpleData* s = Outline.Outline();
    // Without an outline the result is the 12-byte header with a count of 0.
    if (!s)
        return BuildContourBlock(TGlyphSimpleData{}, {}, UnitsPerEm());
    return BuildContourBlock(*s, Outline.SelectedContours, UnitsPerEm());
}

TEditResult TContourEditor::PasteContours(ByteSpan bytes, const char* caption) {
    const TGlyphSimpleData* s = Outline.Outline();
    if (!s)
        return {};
    // The points are scaled to this font's unitsPerEm; a point outside the editing square refuses
    // the whole paste.
    const std::optional<TContourBlock> block = ParseContourBlock(bytes, UnitsPerEm());
    if (!block)
        return {TEditStatus::Refused, kUnusableContourBlock};
    // A valid block with no contours changes nothing.
    if (block->Counts.empty())
        return {};
    if (!FitsTotals(block->Counts.size(), block->Points.size()))
        return {TEditStatus::Refused, kTooManyContoursOrPoints};
    std::vector<uint16_t> numbers(block->Counts.size());
    // Pasted contours go after the existing ones: with 3 contours and 2 pasted, numbers is {4,5}.
    for (size_t k = 0; k < numbers.size(); ++k)
        numbers[k] = uint16_t(s->endPoints.size() + k + 1);
    return Level(caption, [&] { InsertContours(*block, numbers); });
}

TEditResult TContourEditor::AddConvertedContours(const TContourList& traced) {
    if (!Outline.Outline())
        return {};
    std::vector<std::vector<TGlyphPoint>> contours;
    size_t total = 0;
    for (const TScreenTrueTypePointList& list : traced) {
        // Traced lists of two points or fewer are left out.
        if (list.Count() <= 2)
            continue;
        std::vector<TGlyphPoint>& c = contours.emplace_back();
        c.reserve(size_t(list.Count()));
        for (const TScreenTrueTypePoint& p : list.Points()) {
            // One point outside the editing square refuses the whole conversion.
            if (p.X < kEditMin || p.X > kEditMax || p.Y < kEditMin || p.Y > kEditMax)
                return {TEditStatus::Refused, kOutsideEditingArea};
            c.push_back({p.Kind == TScreenTrueTypePoint::OnCurve, double(p.X), double(p.Y)});
        }
        total += c.size();
    }
    if (contours.empty())
        return {};
    if (!FitsTotals(contours.size(), total))
        return {TEditStatus::Refused, kTooManyContoursOrPoints};
    return Level("Add converted bitmap", [&] {
        Outline.SelectedContours.clear();
        AppendContours(contours);
        StoreDeleteRecord(Outline.SelectedContours);
    });
}

std::string TContourEditor::PointInformation(uint16_t point) const {
    const TGlyphSimpleData* s = Outline.Outline();
    if (!s || point < 1 || point > s->points.size())
        return {};
    const TGlyphPoint& p = s->points[point - 1u];
    return std::string(p.onCurve ? "Point on Curve: [" : "Point off Curve: [") + std::to_string(RoundEven(p.x)) + "," +
           std::to_string(RoundEven(p.y)) + "]";
}

std::string TContourEditor::ContourInformation(uint16_t contour) const {
    const TGlyphSimpleData* s = Outline.Outline();
    if (!s || contour < 1 || contour > s->endPoints.size())
        return {};
    // The point count of the contour, from its first index to its end index.
    const size_t count = size_t(s->endPoints[contour - 1u]) + 1 - FirstOf(*s, contour - 1u);
    return "Contour : [" + std::to_string(contour) + "] with " + std::to_string(count) + " Points";
}

}  // namespace ovl
