// The composite glyph editor: steps through the components of a composite
// glyph, adds and deletes components, and sets a component's offset, its
// scale in x and y or a rotation by 90 or 270 degrees, with a picture of the
// whole glyph and one of the current component's glyph. It has no history:
// every change goes into the document at once and marks it modified.
#pragma once

#include <QDialog>
#include <QSpinBox>
#include <QString>

#include "font/glyf.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace ovl {

class TFTfont;
class TGlyphPreview;

// The editor's rules, without widgets.
class TCompositeEditorModel {
public:
    static constexpr int kMinOffset = -32768;
    static constexpr int kMaxOffset = 32767;
    // Scales in thousandths, as F2Dot14 holds them.
    static constexpr int kMinDirection = -2000;
    static constexpr int kMaxDirection = 1999;
    static constexpr int kStep = 100;

    enum TRotation { RotationNone, Rotation90, Rotation270, RotationOther };
    enum TAddResult { Added, SourceGlyph, ContainsSource, NotAdded };

    // `glyph` is the composite glyph's number (glyph id + 1).
    TCompositeEditorModel(TFTfont& font, int glyph);

    TFTfont& Font() const { return Doc; }
    int Glyph() const { return GlyphNumber; }
    int Count() const;
    // The component shown, from 1; 0 when the glyph has none.
    int Current() const { return CurrentComponent; }
    // Shows component k (held within 1 .. Count, 0 without components) and
    // takes a fresh copy of it from the document.
    void SetCurrent(int k);
    const TGlyphComponent& Component() const { return Copy; }
    // The glyph number of the current component's glyph, 0 when none.
    int ComponentGlyph() const;

    // "2 of 3 glyphs", "0 glyphs".
    QString CountText() const;
    bool CanDelete() const { return Count() > 0; }
    bool GroupsEnabled() const { return CurrentComponent != 0; }
    // A component placed by point numbers has no offset to edit.
    bool PositionEnabled() const { return GroupsEnabled() && Copy.argsAreXYValues; }
    // "Placed by points p1 and p2" for such a component, otherwise empty.
    QString PositionNote() const;
    bool ScaleEnabled() const;
    // The radio button the component's matrix checks: none of the three for
    // a two-by-two matrix that is no rotation the editor makes.
    TRotation Rotation() const;

    int XOffset() const { return Copy.dx; }
    int YOffset() const { return Copy.dy; }
    int XDirection() const;
    int YDirection() const;

    // Each sets the copy and stores the whole record; false when nothing
    // changed (no component, a component placed by points, the same values).
    // Values are held within their ranges.
    bool SetOffsets(int x, int y);
    bool SetDirections(int x, int y);
    bool SetRotation(TRotation rotation);

    // Appends glyph id `glyphIndex` as a component, which becomes the
    // current one. Refuses the glyph itself, a glyph whose components lead
    // back to it and one that would nest composites deeper than drawing
    // follows (TFTglyf::kMaxComponentDepth), anywhere in the font.
    TAddResult Add(int glyphIndex);
    static QString RefusalText(TAddResult result);
    // Deletes the current component; the one before it becomes current.
    bool Delete();

    // The main picture's size factor: 1 ("Normal"), 0.5 ("Small"), 0.25 ("Tiny").
    double PreviewFactor() const { return Factor; }
    void SetPreviewFactor(double factor) { Factor = factor; }
    // Double-click: Normal → Small → Tiny → Normal.
    void NextPreviewFactor();

    // Whether adding glyph id `glyphIndex` to glyph number `glyph` of
    // `glyf` is refused, and why (Added when it is not).
    static TAddResult Check(const TFTglyf& glyf, int glyph, int glyphIndex);

private:
    TGlyphCompositeData* Data() const;
    bool Store();
    void Changed();

    TFTfont& Doc;
    int GlyphNumber;
    int CurrentComponent = 0;
    TGlyphComponent Copy;
    double Factor = 1.0;
};

// A QSpinBox that takes any whole number typed and holds it within its
// range (2500 in a field up to 1999 gives 1999), and beeps at text that is
// no number, which shows the value again.
class TIntegerField : public QSpinBox {
    Q_OBJECT
public:
    explicit TIntegerField(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    mutable bool BeepPending = false;
};

class TGlyphEditCompositeForm : public QDialog {
    Q_OBJECT
public:
    TGlyphEditCompositeForm(TFTfont& font, int glyph, QWidget* parent = nullptr);
    TCompositeEditorModel& Model() { return State; }

    TGlyphPreview* MainPreview() const { return Image1; }
    TGlyphPreview* ComponentPreview() const { return Image2; }
    QScrollBar* ScrollBar() const { return ScrollBar1; }
    QPushButton* AddButton() const { return Button3; }
    QPushButton* DeleteButton() const { return Button4; }
    QSpinBox* XOffset() const { return EditXOffset; }
    QSpinBox* YOffset() const { return EditYOffset; }
    QSpinBox* XDirection() const { return EditXDirection; }
    QSpinBox* YDirection() const { return EditYDirection; }
    QMenu* PreviewMenu() const { return PopupMenu1; }

    // "Add...": the Add Glyph dialog, then the component.
    void AddClick();
    void DeleteClick();
    void SetPreviewFactor(double factor);

    // Escape and Cancel drop text being typed; stored changes stay.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateControls();
    void UpdatePreviews();
    void OffsetsChanged();
    void DirectionsChanged();

    TCompositeEditorModel State;
    TGlyphPreview* Image1 = nullptr;
    TGlyphPreview* Image2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* FactorItems[3] = {};
    QScrollBar* ScrollBar1 = nullptr;
    QLabel* LabelNOG = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QGroupBox* GroupBoxOffset = nullptr;
    QGroupBox* GroupBoxScale = nullptr;
    QGroupBox* GroupBoxRotation = nullptr;
    QLabel* PositionNote = nullptr;
    TIntegerField* EditXOffset = nullptr;
    TIntegerField* EditYOffset = nullptr;
    TIntegerField* EditXDirection = nullptr;
    TIntegerField* EditYDirection = nullptr;
    QRadioButton* RadioButtonNone = nullptr;
    QRadioButton* RadioButton90 = nullptr;
    QRadioButton* RadioButton270 = nullptr;
    bool Filling = false;
    bool Closing = false;
};

}  // namespace ovl
