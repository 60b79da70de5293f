// Captions and hints of the Undo, Redo and Repeat commands for one history.
#pragma once

#include <QString>

namespace ovl {

enum class THistoryCommand { Undo, Redo, Repeat };

struct THistoryCommandText {
    bool Enabled = false;
    QString Caption;
    QString Hint;
};

// `levelCaption` is the caption of the level the command would run; it is
// ignored when the command is not possible.
THistoryCommandText HistoryCommandText(THistoryCommand command, bool possible, const QString& levelCaption);

}  // namespace ovl
