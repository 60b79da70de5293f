// "Add Glyph": picks the glyph a composite glyph gets as a new component,
// one glyph at a time with its picture.
#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QScrollBar;

namespace ovl {

class TFTfont;
class TGlyphPreview;
class TGlyphSearchField;

// The dialog's rules: which glyph id is shown.
class TCompAddGlyphModel {
public:
    static constexpr int kLargeChange = 10;

    explicit TCompAddGlyphModel(const TFTfont& font);
    const TFTfont& Font() const { return Doc; }
    int GlyphCount() const;
    // The glyph id chosen, from 0.
    int GlyphIndex() const { return Index; }
    // Held within the glyphs.
    void SetGlyphIndex(int index);
    // " Glyph: n ".
    QString Caption() const;

private:
    const TFTfont& Doc;
    int Index = 0;
};

class TCompAddGlyphForm : public QDialog {
    Q_OBJECT
public:
    TCompAddGlyphForm(const TFTfont& font, QWidget* parent = nullptr);
    TCompAddGlyphModel& Model() { return State; }
    int GlyphIndex() const { return State.GlyphIndex(); }
    // Shows glyph id `index` (the scroll bar follows).
    void SetGlyphIndex(int index);
    QScrollBar* ScrollBar() const { return ScrollBar1; }
    TGlyphPreview* Preview() const { return Image1; }
    QGroupBox* Group() const { return GroupBox2; }
    TGlyphSearchField* SearchField() const { return Search; }

private:
    void Draw();

    TCompAddGlyphModel State;
    QGroupBox* GroupBox2 = nullptr;
    TGlyphPreview* Image1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    TGlyphSearchField* Search = nullptr;
};

}  // namespace ovl
