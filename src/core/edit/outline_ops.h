// The glyph editor's operations on one simple glyph of a font: moving,
// scaling, rotating and skewing contours, moving points and setting their
// on-curve flags. They change the document's outline in place (the editor
// keeps no copy), record their undo in the editor's history and their
// repeat record, and check their results before anything changes.
//
// Undo and redo are exact: each change stores the old point records of
// what it touches (in the one glyph record codec) and the selection, and
// restoring them stores the records it replaces, so undoing gives back the
// very coordinates and redoing the very state after the command. Undoing by
// the inverse operation (-dx, 1/s, -a) in doubles would miss the old bits,
// and .5 coordinates would then round the other way on save.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "edit/view.h"
#include "font/glyf.h"
#include "undo/undo_redo_repeat.h"

namespace ovl {

class TFTfont;
class TvrcUndoRedoRepeat;

enum class TEditStatus { Changed, Nothing, Refused };

struct TEditResult {
    TEditStatus Status = TEditStatus::Nothing;
    std::string Message;  // for Refused
    bool Changed() const { return Status == TEditStatus::Changed; }
};

inline constexpr const char* kOutsideEditingArea =
    "The result would lie outside the editing area (-16384 to 16383 units). Nothing was changed.";

class TOutlineEditor {
public:
    // `glyph` is a glyph number (from 1) of a simple glyph of `font`.
    TOutlineEditor(TFTfont& font, int glyph, TvrcUndoRedoRepeat& history);

    // The editor's selection: contour numbers and point numbers (over all
    // contours), from 1, ascending.
    std::vector<uint16_t> SelectedContours;
    std::vector<uint16_t> SelectedPoints;
    // Told after every change, undo and redo included (the editor repaints).
    std::function<void()> OnChanged;
    // Asks the user a Yes/No question (true for Yes); without it commands
    // that need an answer are refused.
    std::function<bool(const std::string&)> OnConfirm;

    int Glyph() const { return GlyphNumber; }
    TFTfont& Document() const { return Font; }
    TvrcUndoRedoRepeat& UndoHistory() const { return History; }
    // The outline to change in place (null when the glyph is not simple);
    // for the sibling operations that share this editor's selection.
    TGlyphSimpleData* EditOutline();
    // The outline as it is now (null when the glyph is no longer simple).
    const TGlyphSimpleData* Outline() const;

    // Contour operations act on every point of the listed contours and
    // select them; dy is measured downwards, as on the screen.
    TEditResult MoveContours(double dx, double dy, const std::vector<uint16_t>& contours);
    TEditResult MovePoints(double dx, double dy, const std::vector<uint16_t>& points);
    TEditResult ScaleContours(double sx, double sy, double cx, double cy, const std::vector<uint16_t>& contours);
    // Clockwise by `angle` radians about (cx, cy).
    TEditResult RotateContours(double angle, double cx, double cy, const std::vector<uint16_t>& contours);
    // h != 0: x += h (y - cy); otherwise v != 0: y += v (x - cx).
    TEditResult SkewContours(double h, double v, double cx, double cy, const std::vector<uint16_t>& contours);
    // The on-curve flag of the listed points.
    TEditResult SetOnCurve(const std::vector<uint16_t>& points, bool onCurve);

    // While dragging: the same change, nothing recorded, nothing told.
    bool MoveContoursPreview(double dx, double dy, const std::vector<uint16_t>& contours);
    bool MovePointsPreview(double dx, double dy, const std::vector<uint16_t>& points);

    // Point numbers (from 1) of the listed contours, ascending.
    std::vector<uint16_t> PointsOfContours(const std::vector<uint16_t>& contours) const;

    // Tells OnChanged of a change. Inside a command's level the glyph's
    // hinting instructions, which no longer fit the changed outline, are
    // removed with an undo record in that level: only looking at a glyph
    // keeps them, and undoing its first change gives them back.
    void Changed();

private:
    void RestoreInstructions(TUndoBlock instructions);
    void ClearInstructions();

    using TMap = std::function<TGlyphPoint(const TGlyphPoint&)>;
    // Applies `map` to the points, refusing results outside the editing
    // square or not finite; records undo (old points and selection) and the
    // repeat record, then changes the outline.
    TEditResult Apply(const std::vector<uint16_t>& points, const TMap& map, const std::vector<uint8_t>& repeatParams,
                      int repeatKind, const std::vector<uint16_t>& repeatList, const std::vector<uint16_t>* select);
    void StoreRestore(const std::vector<uint16_t>& points);
    void Restore(TUndoBlock points, TUndoBlock contoursSelected, TUndoBlock pointsSelected);
    void RunRepeat(TUndoBlock params, TUndoBlock count, TUndoBlock list);
    bool Preview(const std::vector<uint16_t>& points, double dx, double dy);

    TFTfont& Font;
    int GlyphNumber;
    TvrcUndoRedoRepeat& History;
};

}  // namespace ovl
