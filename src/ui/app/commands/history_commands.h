// Undo, Redo and Repeat of the active window's history, with the level
// lists of the toolbar buttons.
#pragma once

#include "app/commands/command_group.h"

class QMenu;

namespace ovl {

class TvrcUndoRedoRepeat;

class THistoryCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId { Undo, Redo, Repeat, Count };

    THistoryCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    void UpdateState() override;

    void EditUndo();
    void EditRedo();
    void EditRepeat();
    // Undoes (redoes) the newest `levels` levels at once (the buttons' lists).
    void EditUndoLevels(int levels);
    void EditRedoLevels(int levels);
    // Fills the drop-down list of the Undo or Redo button.
    void FillUndoList(QMenu* menu, bool undo);
    // The drop-down's last line: "Undo 3 actions", "Redo 1 action".
    static QString UndoListFooter(bool undo, int levels);

private:
    void RunLevels(int levels, bool undo);
    void Disable();
    void ShowHistory(TvrcUndoRedoRepeat& history);
};

}  // namespace ovl
