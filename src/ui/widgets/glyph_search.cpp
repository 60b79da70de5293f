/*
 * Turns the field's text into a glyph id with FindGlyph and reports a hit through GlyphFound; a
 * miss shows FindGlyph's own refusal text as a warning. Return and Enter run the search here and
 * are consumed before the base line edit sees them.
 */
#include "widgets/glyph_search.h"

#include <QKeyEvent>

#include "font/glyph_search.h"
#include "platform/messages.h"

namespace ovl {

TGlyphSearchField::TGlyphSearchField(const TFTfont& font, QWidget* parent) : QLineEdit(parent), Font(font) {
    setObjectName(QStringLiteral("GlyphSearch"));
    setPlaceholderText(tr("Find: name, U+0041, #36"));
    setToolTip(tr("Find a glyph by its name, a character, a code such as U+0041 or 0x41, or its number (#36)"));
    setClearButtonEnabled(true);
}

int TGlyphSearchField::Search() {
    const TGlyphSearchResult r = FindGlyph(Font, text().toStdString());
    if (r.glyphId < 0) {
        Messages().Warning(QString::fromStdString(r.refusal));
        // Focus and selection come back to the field so the rejected text can be typed over at
        // once.
        setFocus();
        selectAll();
        return -1;
    }
    emit GlyphFound(r.glyphId);
    return r.glyphId;
}

void TGlyphSearchField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Search();
        event->accept();  // not the dialog's default button
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace ovl
