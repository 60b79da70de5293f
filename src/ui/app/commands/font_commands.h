// The Font and General menus: information about the active font, its test
// view and installation, and the dialogs that edit its tables.
#pragma once

#include "app/commands/command_group.h"

namespace ovl {

class TFontCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId { Test, Install, Info, Header, Metrics, Platform, Post, Cmap, Name, Kerning, Grayscale, Count };

    TFontCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    void UpdateState() override;

    void Properties1Click();
};

}  // namespace ovl
