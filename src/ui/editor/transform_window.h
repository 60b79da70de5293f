// The "Transform" tool window: six pages of numeric fields whose Apply
// buttons transform the active editor's selection. The rules (enabling,
// shown values, what Apply does) are TTransformWindowModel's; this is its view.
#pragma once

#include <QPointer>
#include <QTabWidget>

#include "edit/transform_window.h"

class QCheckBox;
class QPushButton;

namespace ovl {

class TGlyphEditForm;
class TvrcExtendedSpinEdit;

class TTransformWindow : public QTabWidget {
    Q_OBJECT
public:
    explicit TTransformWindow(QWidget* parent = nullptr);

    // The editor the pages act on (null: every page off).
    void SetEditor(TGlyphEditForm* editor);
    // Enabling and values from the editor's selection.
    void Sync();
    TTransformWindowModel& Model() { return State; }

signals:
    // A page changed the glyph: menus follow.
    void Applied();

private:
    void ToModel();
    void FromModel();
    void Apply(TEditResult (TTransformWindowModel::*apply)(const TEditorSelectionView&, TOutlineEditor&,
                                                           TvrcUndoRedoRepeat&),
               bool redrawLock);
    TEditorSelectionView SelectionView() const;

    TTransformWindowModel State;
    QPointer<TGlyphEditForm> Editor;
    TvrcExtendedSpinEdit* X = nullptr;
    TvrcExtendedSpinEdit* Y = nullptr;
    QCheckBox* OnCurve = nullptr;
    TvrcExtendedSpinEdit* Rotation = nullptr;
    TvrcExtendedSpinEdit* HScale = nullptr;
    TvrcExtendedSpinEdit* VScale = nullptr;
    QCheckBox* MirrorH = nullptr;
    QCheckBox* MirrorV = nullptr;
    TvrcExtendedSpinEdit* HSize = nullptr;
    TvrcExtendedSpinEdit* VSize = nullptr;
    TvrcExtendedSpinEdit* HSkew = nullptr;
    TvrcExtendedSpinEdit* VSkew = nullptr;
    QPushButton* ApplyPosition = nullptr;
    QList<QWidget*> Others;  // every field and button but Position's
};

}  // namespace ovl
