#include "app/commands/menu_state.h"

namespace ovl {

THistoryCommandText HistoryCommandText(THistoryCommand command, bool possible, const QString& levelCaption) {
    struct TWords {
        const char* caption;  // with its accelerator
        const char* hint;
        const char* refused;  // hint when nothing can be done
        int captionMax;
        int hintMax;
    };
    // Menus and the status panel are narrow: longer texts are cut.
    static constexpr TWords kWords[] = {
        {"&Undo", "Undo", "Can't Undo", 31, 30},
        {"&Redo", "Redo", "Can't Redo", 31, 30},
        {"&Repeat", "Repeat", "Can't Repeat", 33, 32},
    };
    const TWords& w = kWords[int(command)];
    THistoryCommandText text;
    text.Enabled = possible;
    if (!possible) {
        text.Caption = QString::fromLatin1(w.caption);
        text.Hint = QString::fromLatin1(w.refused);
        return text;
    }
    text.Caption = (QString::fromLatin1(w.caption) + QLatin1Char(' ') + levelCaption).left(w.captionMax);
    text.Hint = (QString::fromLatin1(w.hint) + QLatin1Char(' ') + levelCaption).left(w.hintMax);
    return text;
}

}  // namespace ovl
