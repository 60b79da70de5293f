// Commands on whole glyphs of the active overview: the glyph clipboard
// (Cut, Copy, Paste), Insert, Delete, Clear, Add and the selection.
#pragma once

#include "app/commands/command_group.h"

namespace ovl {

class TGlyphSetCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId {
        Cut,
        Copy,
        Paste,
        Insert,
        Delete,
        Clear,
        SelectAll,
        ClearSelection,
        Add,
        Properties,
        // Contours > Delete: the glyph Delete while an overview is active.
        ContoursDelete,
        Count
    };

    TGlyphSetCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    void UpdateState() override;

    // The active overview's share of the menu state: the commands that need a selection.
    void SelectionChanged(bool anySelected);
    // Brings Paste in step with what the clipboard holds.
    void UpdatePasteCommand();
    // The overview's popup menu is about to show.
    void PopupAboutToShow(TMDIChild* overview);
    // True when the clipboard holds a glyph selection block.
    static bool ClipboardHasGlyphs();

    void EditCut();
    void EditCopy();
    void EditPaste();
    void GlyphInsertItemClick();
    void GlyphDeleteItemClick();
    void GlyphClearItemClick();
    void GlyphAddItemClick();
    void GlyphSelectAllItemClick();
    void GlyphClearSelectionItemClick();
    // The overview popup's "&Properties...".
    void GlyphPropertiesItemClick();

private:
    void AfterGlyphCommand(TMDIChild* overview, bool changed);
};

}  // namespace ovl
