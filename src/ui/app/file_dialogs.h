// Qt's file dialogs, except that the save dialog does not ask about
// overwriting: Save As first appends ".ttf" and then asks about the file
// that will really be written.
#pragma once

#include "platform/filedialogs.h"

namespace ovl {

class TOvlFileDialogs : public TQtFileDialogs {
public:
    using TQtFileDialogs::TQtFileDialogs;
    QStringList Ask(const TFileDialogRequest& request) override;
};

}  // namespace ovl
