// Commands on whole glyphs of the active overview: the glyph clipboard
// (Cut, Copy, Paste), Insert, Delete, Clear, Add and the selection.
#pragma once

#include <functional>

#include "app/commands/command_group.h"

class QMimeData;

namespace ovl {

class TGlyphSetCommands : public TCommandGroup {
    Q_OBJECT
public:
    // Clipboard data this program instance posted carries a mark of the
    // instance: on quitting, only data of its own is asked about.
    static void MarkAsOurs(QMimeData* data);
    static bool IsOurs(const QMimeData* data);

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
    // Whether the clipboard holds what a glyph editor pastes: contours or an image.
    static bool ClipboardHasContoursOrImage();
    // Turns a pasted image into contours of the editor's glyph; empty until
    // image tracing is there (Paste then says so).
    // Traces a pasted image into the editor; false when the data holds none.
    std::function<bool(TGlyphEditForm* editor, const QMimeData* data)> TraceClipboardBitmap;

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
