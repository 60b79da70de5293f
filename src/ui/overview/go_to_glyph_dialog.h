// Edit > "Go to Glyph...": one search field; the glyph found is selected
// and scrolled into view in the overview.
#pragma once

#include <QDialog>

namespace ovl {

class TFTfont;
class TGlyphSearchField;

class TGoToGlyphDlg : public QDialog {
    Q_OBJECT
public:
    TGoToGlyphDlg(const TFTfont& font, QWidget* parent = nullptr);
    TGlyphSearchField* SearchField() const { return Search; }
    // The glyph id found, -1 before one was.
    int GlyphId() const { return Found; }

    void accept() override;

private:
    TGlyphSearchField* Search = nullptr;
    int Found = -1;
};

}  // namespace ovl
