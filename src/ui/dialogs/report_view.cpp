/*
 * Two helpers for report lists: a Courier New font marked fixed-pitch, and a palette whose
 * inactive selection colours copy the active ones.
 */
#include "dialogs/report_view.h"

#include <QAbstractItemView>
#include <QPalette>

namespace ovl {

QFont FixedPitchFont() {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

void ShowSelectionWithoutFocus(QAbstractItemView* view) {
    QPalette p = view->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    view->setPalette(p);
}

}  // namespace ovl
