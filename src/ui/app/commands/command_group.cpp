/*
 * Implements the machinery shared by the command controllers. Make builds each QAction, wires its
 * handler and records it in a table indexed by command id, which At, EnableAll and Later read
 * back. The target stored by SetTarget decides which overview the helpers return.
 * ConfirmCloseGlyphEditors asks the user before a command that cannot run while glyph editors are
 * open.
 */
#include "app/commands/command_group.h"

#include <QAction>

#include "font/font.h"
#include "overview/mdichild.h"
#include "platform/messages.h"
#include "widgets/icons.h"

namespace ovl {

namespace {
constexpr const char* kCloseEditorsQuestion =
    "Can't perform this operation when \"Glyph Edit Windows\" are open.\n\rDo you want to close these Windows?";
}

TCommandGroup::TCommandGroup(ICommandHost& host, QObject* parent) : QObject(parent), Host(host) {}

void TCommandGroup::NotReady(const QAction* command) {
    // The caption without its mnemonic ampersands, so "&Open..." reads "Open..."; a null command
    // gives an empty name in the message.
    const QString what = command ? QString(command->text()).remove(QLatin1Char('&')) : QString();
    Messages().Info(QStringLiteral("\"%1\" is not available in this version of Ovalin yet.").arg(what));
}

QAction* TCommandGroup::Make(int id, const char* name, const QString& text, const QString& hint,
                             std::function<void()> handler, const QKeySequence& shortcut) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setStatusTip(hint);
    // With no hint, the tooltip falls back to the caption without ampersands.
    a->setToolTip(hint.isEmpty() ? QString(text).remove(QLatin1Char('&')) : hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // The same picture in the menu and on the toolbar.
    if (const QIcon icon = CommandIcon(a->objectName()); !icon.isNull())
        a->setIcon(icon);
    // The handler is moved into the slot; the triggered signal's checked argument is not passed
    // on.
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    // The table grows to fit the id and leaves null slots for ids not made yet, so At on such an
    // id returns null; a second Make with the same id replaces the table entry.
    if (Actions.size() <= size_t(id))
        Actions.resize(size_t(id) + 1, nullptr);
    Actions[size_t(id)] = a;
    return a;
}

QAction* TCommandGroup::Later(int id, const char* name, const QString& text, const QString& hint,
                              const QKeySequence& shortcut) {
    return Make(
        id, name, text, hint, [this, id] { NotReady(At(id)); }, shortcut);
}

void TCommandGroup::EnableAll(std::initializer_list<int> ids, bool on) const {
    for (const int id : ids)
        At(id)->setEnabled(on);
}

TMDIChild* TCommandGroup::ActiveOverview() const {
    // Null unless all three hold: the overview is the active window itself, it still exists, and
    // it holds a document.
    return Target.OverviewActive && Target.Overview && Target.Overview->HasDocument() ? Target.Overview : nullptr;
}

TMDIChild* TCommandGroup::CurrentOverview() const { return Target.Overview; }

bool TCommandGroup::ConfirmCloseGlyphEditors() const {
    TMDIChild* o = Target.Overview;
    if (!o || o->GlyphEditors().isEmpty())
        return true;
    // Any answer but OK keeps the editors and refuses the command; after OK the result is what
    // CloseGlyphEditors reports.
    if (Messages().Info(QString::fromLatin1(kCloseEditorsQuestion), TMsgButton::Ok | TMsgButton::Cancel) !=
        TMsgButton::Ok)
        return false;
    return o->CloseGlyphEditors();
}

}  // namespace ovl
