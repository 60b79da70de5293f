// "Empty glyph options": asked when an empty glyph is opened for editing,
// whether it becomes a simple glyph (drawn in the glyph editor) or a
// composite glyph (built in the composite editor).
#pragma once

#include <QDialog>

#include <cstdint>

class QRadioButton;

namespace ovl {

class TEmptyGlyphForm : public QDialog {
    Q_OBJECT
public:
    explicit TEmptyGlyphForm(QWidget* parent = nullptr);
    // The kind chosen: GlyphSimple (0) or GlyphComposite (-1).
    int16_t Kind() const;
    void SetKind(int16_t kind);
    QRadioButton* SimpleButton() const { return Simple; }
    QRadioButton* CompositeButton() const { return Composite; }

private:
    QRadioButton* Simple = nullptr;
    QRadioButton* Composite = nullptr;
};

}  // namespace ovl
