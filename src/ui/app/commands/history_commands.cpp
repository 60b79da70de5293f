/*
 * Builds Undo, Redo and Repeat (Ctrl+Z, Ctrl+Y, Ctrl+R) and runs them on one history: the active
 * glyph editor's own history, or else the active overview font's UndoManager. The editor always
 * wins when both exist. UpdateState shows that history's captions and hints through
 * HistoryCommandText. Each run locks redrawing for all its levels and then calls
 * Host.UpdateMenuItems, so the captions follow the new state. FillUndoList builds the buttons'
 * drop-downs; entry k runs k+1 levels.
 */
#include "app/commands/history_commands.h"

#include <QAction>
#include <QMenu>

#include "app/commands/menu_state.h"
#include "font/font.h"
#include "overview/mdichild.h"
#include "platform/messages.h"

namespace ovl {

THistoryCommands::THistoryCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    const auto key = [](int k) { return QKeySequence(k); };
    Make(
        Undo, "EditUndoItem", tr("&Undo"), tr("Can't Undo"), [this] { EditUndo(); }, key(Qt::CTRL | Qt::Key_Z));
    Make(
        Redo, "EditRedoItem", tr("&Redo"), tr("Can't Redo"), [this] { EditRedo(); }, key(Qt::CTRL | Qt::Key_Y));
    Make(
        Repeat, "EditRepeatItem", tr("Repea&t"), tr("Can't Repeat"), [this] { EditRepeat(); },
        key(Qt::CTRL | Qt::Key_R));
}

void THistoryCommands::Disable() {
    // The three pairs map each action to its THistoryCommand, so one loop serves all three.
    for (const auto [id, command] : {std::pair{Undo, THistoryCommand::Undo}, std::pair{Redo, THistoryCommand::Redo},
                                     std::pair{Repeat, THistoryCommand::Repeat}}) {
        QAction* a = At(id);
        a->setEnabled(false);
        // Only the hint changes: the caption keeps its last text.
        a->setStatusTip(HistoryCommandText(command, false, QString()).Hint);
        a->setToolTip(a->statusTip());
    }
}

void THistoryCommands::ShowHistory(TvrcUndoRedoRepeat& history) {
    // Enabled state, caption, hint and tooltip are all set from one THistoryCommandText, so they
    // cannot drift apart.
    const auto set = [this](TId id, const THistoryCommandText& t) {
        QAction* a = At(id);
        a->setEnabled(t.Enabled);
        a->setText(t.Caption);
        a->setStatusTip(t.Hint);
        a->setToolTip(t.Hint);
    };
    set(Undo,
        HistoryCommandText(THistoryCommand::Undo, history.CanUndo(), QString::fromStdString(history.UndoCaption())));
    set(Redo,
        HistoryCommandText(THistoryCommand::Redo, history.CanRedo(), QString::fromStdString(history.RedoCaption())));
    set(Repeat, HistoryCommandText(THistoryCommand::Repeat, history.CanRepeat(),
                                   QString::fromStdString(history.RepeatCaption())));
}

void THistoryCommands::UpdateState() {
    // With no window open, all three commands are disabled.
    if (!Target.AnyWindow) {
        Disable();
        return;
    }
    TvrcUndoRedoRepeat* history = nullptr;
    TFTfont* font = nullptr;
    if (TGlyphEditForm* editor = Target.Editor) {
        history = &editor->UndoOption();
        font = &editor->Document();
    } else if (TMDIChild* overview = ActiveOverview()) {
        history = &overview->Document()->UndoManager;
        font = overview->Document();
    }
    // If there is neither an editor nor an overview, the actions keep whatever state they last
    // showed.
    if (!history)
        return;
    ShowHistory(*history);
    // A font whose changes can still be undone is a changed font, also after Save.
    if (history->CanUndo())
        font->Modified = true;
}

void THistoryCommands::RunLevels(int levels, bool undo) {
    if (TGlyphEditForm* editor = Target.Editor) {
        // The editor's own history, with one repaint for the whole run.
        TvrcUndoRedoRepeat& history = editor->UndoOption();
        editor->BeginRedrawLock();
        // The empty body is intended: the condition does the work and stops at the first Undo/Redo
        // that returns false. For example, levels 5 against three undoable steps runs three. A
        // levels value of 0 or less runs nothing.
        for (int k = 0; k < levels && (undo ? history.Undo() : history.Redo()); ++k) {
        }
        editor->EndRedrawLock();
        Host.UpdateMenuItems();
        return;
    }
    TMDIChild* o = ActiveOverview();
    // The levels check comes first, so ConfirmCloseGlyphEditors is not asked for an empty run. A
    // false answer from it cancels the run.
    if (!o || levels <= 0 || !ConfirmCloseGlyphEditors())
        return;
    TvrcUndoRedoRepeat& history = o->Document()->UndoManager;
    // One repaint for the whole run, not one per level.
    o->LockRedraw();
    for (int k = 0; k < levels && (undo ? history.Undo() : history.Redo()); ++k) {
    }
    o->UnlockRedraw();
    Host.UpdateMenuItems();
}

void THistoryCommands::EditUndoLevels(int levels) { RunLevels(levels, true); }

void THistoryCommands::EditRedoLevels(int levels) { RunLevels(levels, false); }

void THistoryCommands::EditUndo() { EditUndoLevels(1); }

void THistoryCommands::EditRedo() { EditRedoLevels(1); }

// The editor's Repeat result is read inside the lock, and a warning shows only when it failed and
// LastRefused is set.
void THistoryCommands::EditRepeat() {
    if (TGlyphEditForm* editor = Target.Editor) {
        editor->BeginRedrawLock();
        const bool repeated = editor->UndoOption().Repeat();
        editor->EndRedrawLock();
        Host.UpdateMenuItems();
        // A refused repeat is told as the refused command is.
        if (!repeated && editor->UndoOption().LastRefused())
            Messages().Warning(QString::fromStdString(editor->UndoOption().LastError()));
        return;
    }
    TMDIChild* o = ActiveOverview();
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TvrcUndoRedoRepeat& history = o->Document()->UndoManager;
    // Only a successful repeat redraws. The warning below depends on LastRefused alone.
    if (history.Repeat())
        o->Redraw();
    Host.UpdateMenuItems();
    if (history.LastRefused())
        Messages().Warning(QString::fromStdString(history.LastError()));
}

// For example, (true, 3) gives "Undo 3 actions", (false, 1) gives "Redo 1 action" and (true, 0)
// gives "Undo 0 actions".
QString THistoryCommands::UndoListFooter(bool undo, int levels) {
    return (undo ? tr("Undo") : tr("Redo")) + QLatin1Char(' ') + QString::number(levels) +
           (levels == 1 ? tr(" action") : tr(" actions"));
}

void THistoryCommands::FillUndoList(QMenu* menu, bool undo) {
    // clear() deletes the menu-owned entries and footer from the last fill, which also ends their
    // connections.
    menu->clear();
    TMDIChild* o = ActiveOverview();
    TGlyphEditForm* editor = Target.Editor;
    if (!o && !editor)
        return;
    // The same choice as UpdateState: the editor's history first, else the overview's.
    const TvrcUndoRedoRepeat& history = editor ? editor->UndoOption() : o->Document()->UndoManager;
    const std::vector<std::string> captions = undo ? history.UndoCaptions() : history.RedoCaptions();
    QList<QAction*> entries;
    for (size_t k = 0; k < captions.size(); ++k) {
        // The first entry runs one level and the third runs three, so choosing an entry takes back
        // everything above it as well.
        const int levels = int(k) + 1;
        QAction* a = menu->addAction(QString::fromStdString(captions[k]));
        entries.append(a);
        connect(a, &QAction::triggered, this, [this, undo, levels] {
            if (undo)
                EditUndoLevels(levels);
            else
                EditRedoLevels(levels);
        });
    }
    if (entries.isEmpty())
        return;
    // The footer counts the entries from the top to the one under the mouse.
    menu->addSeparator();
    // The footer starts at 0 and is disabled, so it only shows a count.
    QAction* footer = menu->addAction(UndoListFooter(undo, 0));
    footer->setObjectName(QStringLiteral("UndoListFooter"));
    footer->setEnabled(false);
    // The footer is the context object, so the lambda goes away when the next clear() deletes it.
    // The separator and the footer are not in entries, so indexOf gives -1 for them and the text
    // stays as it is.
    connect(menu, &QMenu::hovered, footer, [footer, entries, undo](QAction* a) {
        const qsizetype k = entries.indexOf(a);
        if (k >= 0)
            footer->setText(UndoListFooter(undo, int(k) + 1));
    });
}

}  // namespace ovl
