/*
 * A dialog that runs a glyph search on OK or Enter and closes only when the search finds a glyph,
 * whose id it keeps in Found.
 */
#include "overview/go_to_glyph_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/glyph_search.h"

namespace ovl {

TGoToGlyphDlg::TGoToGlyphDlg(const TFTfont& font, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Go to Glyph"));
    auto* label = new QLabel(tr("&Glyph name, character, code (U+0041, 0x41) or number (#36):"), this);
    label->setWordWrap(true);
    Search = new TGlyphSearchField(font, this);
    label->setBuddy(Search);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TGoToGlyphDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the field searches: a glyph found closes the dialog.
    connect(Search, &TGlyphSearchField::GlyphFound, this, [this](int glyph) {
        Found = glyph;
        QDialog::accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(Search);
    layout->addWidget(buttons);
    resize(380, sizeHint().height());
    Search->setFocus();
}

void TGoToGlyphDlg::accept() {
    // OK reaches here through the accepted signal; a failed search leaves Found at -1.
    Search->Search();  // found: closes through GlyphFound; not found: says why and stays
}

}  // namespace ovl
