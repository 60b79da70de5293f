// Fonts through outside libraries: File > Export (WOFF2 and WOFF web fonts)
// and Font > Autohint and Remove Hinting.
#pragma once

#include <QString>

#include "app/commands/command_group.h"
#include "formats/autohint.h"
#include "formats/webfont.h"

class QMenu;

namespace ovl {

class TFormatCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId { ExportWoff2, ExportWoff, Autohint, RemoveHinting, Count };

    TFormatCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    // File > Export, holding the two web font commands.
    QMenu* ExportMenu() const { return MenuExport; }
    void UpdateState() override;

    // Asks for a file name, then writes the font as Save would, compressed;
    // the document keeps its name and state. True when a file was written.
    bool ExportWebFontItemClick(TWebFontFormat format);
    void AutohintItemClick();
    void RemoveHintingItemClick();

    // The options of the last Autohint in this session (the dialog starts there).
    TAutohintOptions LastAutohintOptions;

signals:
    // A line for the status bar.
    void StatusMessage(const QString& text);

private:
    QMenu* MenuExport = nullptr;
};

}  // namespace ovl
