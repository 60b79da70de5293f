/*
 * Builds the Help menu's five actions, each bound to its click method, and for the group's
 * lifetime routes help topics into a help window it makes on first use. The viewer that was
 * installed before is saved and put back by the destructor. Tip of the Day runs modally from the
 * menu; at start-up it runs without blocking. Both paths send a NewVersion outcome to the same
 * handler, which only shows a message.
 */
#include "app/commands/help_commands.h"

#include <QAction>
#include <QCoreApplication>

#include "app/help/help_index.h"
#include "app/help/help_window.h"
#include "common/help.h"
#include "dialogs/tip_dialog.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/settings.h"

namespace ovl {

THelpCommands::THelpCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    Make(Tip, "HelpTipItem", tr("&Tip of the Day..."), tr("Read those great tips!"), [this] { HelpTipItemClick(); });
    Make(Contents, "HelpContentsItem", tr("&Contents"), tr("Show helpfile"), [this] { HelpContentsItemClick(); });
    Make(Search, "HelpSearchItem", tr("&Search for Help On"), tr("Search in helpfile"),
         [this] { HelpSearchItemClick(); });
    Make(NewVersion, "HelpNewVersionItem", tr("&New Version..."), tr("Get your free update..."),
         [this] { HelpNewVersionItemClick(); });
    Make(About, "HelpAboutItem", tr("&About OVL..."), tr("Show about box"), [this] { HelpAboutItemClick(); });
    // SetHelpViewer hands back the viewer it replaces, so the destructor can put it back.
    PreviousViewer = SetHelpViewer([this](const QString& topic) { HelpWindow()->ShowTopic(topic); });
}

// Restoring the old viewer keeps later topic requests from reaching a lambda that captures a
// destroyed this.
THelpCommands::~THelpCommands() { SetHelpViewer(std::move(PreviousViewer)); }

THelpWindow* THelpCommands::HelpWindow() {
    // The window is owned by the unique_ptr, so it is destroyed with this group.
    if (!Window)
        Window = std::make_unique<THelpWindow>(THelpIndex::Builtin());
    return Window.get();
}

void THelpCommands::HelpTipItemClick() {
    TTipOfTheDayForm tip(Settings().TipFile, Host.DialogParent());
    // Exec returns only after the dialog closes, so Outcome is final when it is read.
    ModalDialogs().Exec(tip);
    if (tip.Outcome() == TTipOfTheDayForm::NewVersion)
        HelpNewVersionItemClick();
}

TTipOfTheDayForm* THelpCommands::ShowStartupTip() {
    auto* tip = new TTipOfTheDayForm(Settings().TipFile, Host.DialogParent());
    // The dialog deletes itself on close, so callers must not keep the returned pointer past that.
    tip->setAttribute(Qt::WA_DeleteOnClose);
    // Using this as the context drops the connection if the group dies before the dialog closes.
    connect(tip, &QDialog::finished, this, [this, tip] {
        if (tip->Outcome() == TTipOfTheDayForm::NewVersion)
            HelpNewVersionItemClick();
    });
    // open() shows the dialog and returns at once, so start-up goes on.
    tip->open();
    return tip;
}

void THelpCommands::HelpContentsItemClick() { HelpWindow()->ShowContents(); }

void THelpCommands::HelpSearchItemClick() { HelpWindow()->ShowSearch(); }

void THelpCommands::HelpNewVersionItemClick() {
    Messages().Info(QStringLiteral("Checking for a new version is not available in Ovalin."));
}

void THelpCommands::HelpAboutItemClick() {
    Messages().Info(
        QStringLiteral("Ovalin %1\nA TrueType font editor by Velloran.").arg(QCoreApplication::applicationVersion()));
}

}  // namespace ovl
