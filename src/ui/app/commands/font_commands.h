// The Font and General menus: information about the active font, its test
// view and installation, and the dialogs that edit its tables.
#pragma once

#include "app/commands/command_group.h"

#include <cstdint>
#include <functional>

class QWidget;

namespace ovl {

class TFTfont;

class TFontCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId { Test, Install, Info, Header, Metrics, Platform, Post, Cmap, Name, Kerning, Grayscale, Count };

    TFontCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    void UpdateState() override;

    void Properties1Click();
    // Font > Test and Font > Install on the current font.
    void FontTestItemClick();
    void FontInstallItemClick();

private:
    // Opens a dialog that edits the tables of the current font in place, as
    // one edit of the document: `run` answers whether the dialog was closed
    // with OK. OK records one level captioned `caption` (when something
    // changed); any other way out puts the `parts` back as they were.
    void RunTableDialog(const char* caption, uint32_t parts, const std::function<bool(TFTfont&, QWidget*)>& run);
};

}  // namespace ovl
