// The Help menu: tips, the help pages and the About box.
#pragma once

#include <QPointer>

#include <memory>

#include "app/commands/command_group.h"
#include "common/help.h"

namespace ovl {

class THelpWindow;
class TTipOfTheDayForm;

class THelpCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId { Tip, Contents, Search, NewVersion, About, Count };

    THelpCommands(ICommandHost& host, QObject* parent);
    ~THelpCommands() override;
    QAction* Action(TId id) const { return At(id); }
    void UpdateState() override {}

    // Help > "&Tip of the Day...": modal; "New &Version..." then runs the update check.
    void HelpTipItemClick();
    // The tip at start-up: shown without a modal loop of its own, so that the
    // start goes on; returns the dialog (it deletes itself when closed).
    TTipOfTheDayForm* ShowStartupTip();
    void HelpContentsItemClick();
    void HelpSearchItemClick();
    void HelpNewVersionItemClick();
    void HelpAboutItemClick();

    // The help window, made at its first use.
    THelpWindow* HelpWindow();

private:
    std::unique_ptr<THelpWindow> Window;
    THelpViewer PreviousViewer;  // put back when this frame goes
};

}  // namespace ovl
