// The glyph editor's commands that change the structure of the outline:
// deleting, re-inserting and reversing contours, adding and deleting points,
// on- and off-curve, new contours, the contour clipboard (cut, copy, paste,
// a dropped sample) and contours traced from an image. They work beside
// TOutlineEditor on the same glyph, selection and history.
//
// Each command is one history level. Its operations store the operation
// that reverses them (a deletion stores the deleted contours as a contour
// block and the numbers to put them back at; an insertion stores the numbers
// to delete), so data is moved back, never recomputed: undo gives the very
// bytes of before and redo the very bytes of after. Both selections are
// stored at both ends of every level and come back exactly too.
//
// Every operation is one pass over the outline (a merge of old and new),
// never one vector insert or erase per point.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "edit/contour_block.h"
#include "edit/outline_ops.h"
#include "font/binary.h"
#include "font/glyf.h"
#include "font/variations/keep.h"
#include "trace/tracer.h"
#include "undo/undo_redo_repeat.h"

namespace ovl {

class TContourList;

// kMaxGlyphContours and kMaxGlyphPoints (the 16-bit end points) come with
// the tracer, which checks its results against them too.
inline constexpr const char* kTooManyContoursOrPoints =
    "A glyph can hold at most 32767 contours and 65535 points. Nothing was changed.";

class TContourEditor {
public:
    // Works on `outline`'s glyph, selection and history; `outline` must
    // outlive this object, and both must outlive the history's records.
    explicit TContourEditor(TOutlineEditor& outline);

    // --- Commands: one level each, with the caption shown; the selection
    // of the current mode is their subject. Without one, or when nothing
    // is left to do, they change nothing and make no level.

    // "Delete contours" (or `caption`: Cut uses "Cut contours" after it has
    // built its clipboard data from CopyContours): the selected contours.
    TEditResult DeleteContoursCommand(const char* caption = "Delete contours");
    // "Change direction": reverses the point order of the selected contours.
    TEditResult ChangeDirection();
    // "Add points": after each selected point, the midpoint to the next point
    // of its contour (the first for the last), with the selected point's
    // on-curve flag. The new points become the selection.
    TEditResult AddPoints();
    // "Delete points": the selected points except the first and the last of
    // each contour (those leave the selection and stay).
    TEditResult DeletePointsCommand();
    // "On curve" / "Off curve" on the selected points.
    TEditResult OnCurve() { return SetCurveFlag(true); }
    TEditResult OffCurve() { return SetCurveFlag(false); }
    // "New contour": more than two points become a new last contour, the
    // only one selected. Two or fewer: nothing.
    TEditResult NewContour(const std::vector<TGlyphPoint>& points);

    // The contour block of the selected contours (Copy); the glyph stays.
    Bytes CopyContours() const;
    // "Paste contours" (or `caption`, "Drag Sample" for a dropped sample):
    // the block's contours appended, scaled by this font's unitsPerEm / the
    // block's, and selected. A block that fails ParseContourBlock changes
    // nothing and gives kUnusableContourBlock.
    TEditResult PasteContours(ByteSpan block, const char* caption = "Paste contours");
    // "Add converted bitmap": the traced contours of more than two points,
    // on-curve where Kind is 1, appended and selected (only they); checked
    // against the square and the totals first.
    TEditResult AddConvertedContours(const TContourList& contours);

    // The information texts of "P&roperties...".
    std::string PointInformation(uint16_t point) const;
    std::string ContourInformation(uint16_t contour) const;

    // --- Operations: call inside an open update. Each stores its reverse;
    // those that come from outside the history check their input and
    // return false, changing nothing, when it does not fit the glyph.

    // Deletes the listed contours (ascending, each once).
    bool DeleteContours(const std::vector<uint16_t>& contours);
    // Puts the block's contours back so that contour i gets numbers[i]
    // (ascending, numbers of the outline after all insertions); unscaled.
    bool InsertContours(const TContourBlock& block, const std::vector<uint16_t>& numbers);
    bool ReverseContours(const std::vector<uint16_t>& contours);
    // Point k goes after the point numbered after[k] before any insertion
    // (after ascending, repeats allowed); it ends up as after[k] + k (k from 1).
    bool InsertPoints(const std::vector<uint16_t>& after, const std::vector<TGlyphPoint>& points);
    // Deletes the listed points (ascending, each once), never the first point
    // of a contour (the reverse could not tell its contour back).
    bool DeletePoints(const std::vector<uint16_t>& points);
    // New last contours, one per list entry (each with at least one point),
    // added to the contour selection; records nothing itself.
    bool AppendContours(const std::vector<std::vector<TGlyphPoint>>& contours);

    // Whether the glyph can take that many more contours and points.
    bool FitsTotals(size_t moreContours, size_t morePoints) const;

private:
    TEditResult SetCurveFlag(bool onCurve);
    // What a command acts on: the outline, and in `list` its selected
    // contours (or points) that exist, in order. Null when there is no
    // outline or no such selection: the command then does nothing.
    const TGlyphSimpleData* Selection(bool points, std::vector<uint16_t>& list) const;
    // The selection records at both ends of a level.
    void StoreSelection(bool last);
    void StoreSelectionRecord(TUndoBlock lists, bool last);
    void RestoreSelection(TUndoBlock block, TUndoBlock flag);
    // The redo form of an insertion: select the list, delete it.
    void StoreDeleteRecord(const std::vector<uint16_t>& contours);
    void Changed();
    // The glyph's variation data follow a change of its points (new point k
    // is old point oldOf[k], or new when negative).
    void KeepVariations(const std::vector<int32_t>& oldOf);
    // False when the font's variations for this glyph cannot be read and
    // the user does not want them removed (or cannot be asked); `remove`
    // when they agreed.
    bool VariationsAllowEdit(bool& remove) const;
    // One history level around `change`: the selection stored at both ends,
    // then the editor told.
    template <typename F>
    TEditResult Level(const char* caption, F&& change) {
        bool removeVariations = false;
        if (!VariationsAllowEdit(removeVariations))
            return {Outline.OnConfirm ? TEditStatus::Nothing : TEditStatus::Refused,
                    Outline.OnConfirm ? std::string() : std::string(kDamagedVariationsRefused)};
        TUndoUpdateScope level(History, caption);
        if (removeVariations)
            RemoveGlyphVariations(Outline.Document(), History);
        StoreSelection(true);
        change();
        StoreSelection(false);
        Changed();
        return {TEditStatus::Changed, {}};
    }

    TGlyphSimpleData* Edit() const { return Outline.EditOutline(); }
    uint32_t UnitsPerEm() const;

    TOutlineEditor& Outline;
    TvrcUndoRedoRepeat& History;
};

}  // namespace ovl
