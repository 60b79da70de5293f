#include "app/commands/help_commands.h"

#include <QAction>
#include <QCoreApplication>

#include "platform/messages.h"

namespace ovl {

THelpCommands::THelpCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    Later(Tip, "HelpTipItem", tr("&Tip of the Day..."), tr("Read those great tips!"));
    Later(Contents, "HelpContentsItem", tr("&Contents"), tr("Show helpfile"));
    Later(Search, "HelpSearchItem", tr("&Search for Help On"), tr("Search in helpfile"));
    // The update check is not part of Ovalin on Linux.
    Later(NewVersion, "HelpNewVersionItem", tr("&New Version..."), tr("Get your free update..."));
    Make(About, "HelpAboutItem", tr("&About OVL..."), tr("Show about box"), [this] { HelpAboutItemClick(); });
}

void THelpCommands::HelpAboutItemClick() {
    Messages().Info(
        QStringLiteral("Ovalin %1\nA TrueType font editor by Velloran.").arg(QCoreApplication::applicationVersion()));
}

}  // namespace ovl
