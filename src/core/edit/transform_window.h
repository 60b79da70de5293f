// The rules of the "Transform" tool window, without widgets: which pages
// and fields are enabled for the active editor, what the fields show, and
// what each page's Apply does to the glyph (as one history level with its
// caption). The window's widgets only mirror these fields.
#pragma once

#include <optional>

#include "edit/outline_ops.h"
#include "edit/view.h"

namespace ovl {

enum class TCheck { Unchecked, Checked, Grayed };

struct TTransformFields {
    // Position: empty fields leave that coordinate alone (point mode).
    std::optional<double> X = 0, Y = 0;
    TCheck OnCurve = TCheck::Grayed;
    double Rotation = 0;                // degrees, clockwise
    double HScale = 100, VScale = 100;  // percent
    bool MirrorHorizontal = false, MirrorVertical = false;
    double HSize = 100, VSize = 100;  // font units
    double HSkew = 0, VSkew = 0;      // shear factors (1 is 45 degrees)
    bool operator==(const TTransformFields&) const = default;
};

struct TTransformEnabling {
    bool Position = false;  // Apply, X and Y of the Position page
    bool OnCurve = false;   // the "On curve" box (point mode only)
    bool Others = false;    // every other page's fields and Apply
};

// What the editor shows of its selection, for the window.
struct TEditorSelectionView {
    bool ContourMode = true;
    TEditorView View;
    // The pixel box of the selected contours (contour mode).
    TPixelRect SelectionRect{123456, 123456, -123456, -123456};
};

class TTransformWindowModel {
public:
    TTransformFields Fields;

    // The window follows the active editor: enabling, and in contour mode
    // the fields reset when nothing is selected; in point mode X, Y and the
    // on-curve box show what the selected points share.
    TTransformEnabling Update(const TEditorSelectionView& selection, const TOutlineEditor& editor);

    // Each page's Apply: one level with the page's caption ("Move contours",
    // "Change points", "Rotate contours", "Stretch contours", "Mirror
    // contours", "Resize contours", "Skew contours"). A refusal leaves no
    // level and nothing changed.
    TEditResult ApplyPosition(const TEditorSelectionView& s, TOutlineEditor& e, TvrcUndoRedoRepeat& history);
    TEditResult ApplyRotation(const TEditorSelectionView& s, TOutlineEditor& e, TvrcUndoRedoRepeat& history);
    TEditResult ApplyScale(const TEditorSelectionView& s, TOutlineEditor& e, TvrcUndoRedoRepeat& history);
    TEditResult ApplyMirror(const TEditorSelectionView& s, TOutlineEditor& e, TvrcUndoRedoRepeat& history);
    TEditResult ApplySize(const TEditorSelectionView& s, TOutlineEditor& e, TvrcUndoRedoRepeat& history);
    TEditResult ApplySkew(const TEditorSelectionView& s, TOutlineEditor& e, TvrcUndoRedoRepeat& history);

    // The centre of the selection's pixel box in font units.
    static TPointD Centre(const TEditorSelectionView& s);
};

}  // namespace ovl
