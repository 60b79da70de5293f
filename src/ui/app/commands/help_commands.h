// The Help menu: tips, the help pages and the About box.
#pragma once

#include "app/commands/command_group.h"

namespace ovl {

class THelpCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId { Tip, Contents, Search, NewVersion, About, Count };

    THelpCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    void UpdateState() override {}

    void HelpAboutItemClick();
};

}  // namespace ovl
