// The glyph search field of the dialogs that show one glyph at a time and
// of Go to Glyph: Enter finds a glyph by number, character, code or name
// (FindGlyph) and reports it; what finds none is said in a message. Enter
// in the field never closes its dialog.
#pragma once

#include <QLineEdit>

namespace ovl {

class TFTfont;

class TGlyphSearchField : public QLineEdit {
    Q_OBJECT
public:
    TGlyphSearchField(const TFTfont& font, QWidget* parent = nullptr);
    // Searches the text now: the glyph id found, -1 (after the message).
    int Search();

signals:
    void GlyphFound(int glyphId);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TFTfont& Font;
};

}  // namespace ovl
