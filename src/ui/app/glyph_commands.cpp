// The main window's commands on whole glyphs of the active overview, the
// history commands of the Edit menu and the font-level dialogs.
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>

#include "app/mainform.h"
#include "app/options_dialog.h"
#include "font/font.h"
#include "font/glyphset.h"
#include "overview/font_info_dialog.h"
#include "overview/insert_dialog.h"
#include "overview/mdichild.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace ovl {

namespace {

// Shown by ConfirmCloseGlyphEditors, which only goes on when the user answers Ok.
constexpr const char* kCloseEditorsQuestion =
    "Can't perform this operation when \"Glyph Edit Windows\" are open.\n\rDo you want to close these Windows?";

// Runs a glyph-set command, asking first when the core needs the user's
// consent (tables it would have to drop); tells why when it refuses.
TGlyphSetResult RunConfirmed(const std::function<TGlyphSetResult(bool confirmed)>& command) {
    // The first call never carries consent; only when the core answers NeedsConfirmation and the
    // user says Yes is the command run again with confirmed set, so a No leaves the font untouched
    // and returns an empty result.
    TGlyphSetResult result = command(false);
    if (result.status == TGlyphSetStatus::NeedsConfirmation) {
        if (Messages().Question(QString::fromStdString(result.message)) != TMsgButton::Yes)
            return {};
        result = command(true);
    }
    // A refusal can come from either call; its message is shown and the result is still returned,
    // so the caller decides from it whether to redraw.
    if (result.status == TGlyphSetStatus::Refused)
        Messages().Warning(QString::fromStdString(result.message));
    return result;
}

}  // namespace

// The overview the glyph commands act on: only when it is the active child
// itself (a glyph editor routes these commands to its own contours).
static TMDIChild* ActiveOverview(const TOVLMainForm& form) {
    // OverviewOf gives the overview of the current subwindow or null; an overview without a loaded
    // document counts as none, so every command that uses this returns early.
    TMDIChild* o = TOVLMainForm::OverviewOf(form.MdiArea()->currentSubWindow());
    return o && o->HasDocument() ? o : nullptr;
}

bool TOVLMainForm::ConfirmCloseGlyphEditors() {
    // With no current subwindow, or one without a widget, there is nothing to group by and the
    // command may go on.
    QMdiSubWindow* active = Area->currentSubWindow();
    if (!active || !active->widget())
        return true;
    // Windows are grouped by an integer tag: tag / 100 picks the font and tag % 100 is zero for
    // the overview and nonzero for its glyph editors; with the overview tagged 300, windows tagged
    // 301 and 302 are its editors, while 400 or 401 belong to another font.
    const int font = active->widget()->property("OvlTag").toInt() / 100;
    QList<QMdiSubWindow*> editors;
    for (QMdiSubWindow* w : Area->subWindowList()) {
        const int tag = w->widget() ? w->widget()->property("OvlTag").toInt() : 0;
        if (tag / 100 == font && tag % 100 != 0)
            editors.append(w);
    }
    if (editors.isEmpty())
        return true;
    if (Messages().Info(QString::fromLatin1(kCloseEditorsQuestion), TMsgButton::Ok | TMsgButton::Cancel) !=
        TMsgButton::Ok)
        return false;
    // Windows are closed only after Ok; Cancel returns false and every caller then drops its
    // command.
    for (QMdiSubWindow* w : editors)
        w->close();
    // Lets the close events and what they trigger be handled before the caller goes on to change
    // the font.
    QCoreApplication::processEvents();
    return true;
}

void TOVLMainForm::AfterGlyphCommand(TMDIChild* overview, bool changed) {
    // Only a change needs a repaint, but the menu items are refreshed in every case.
    if (changed)
        overview->Redraw();
    UpdateMenuItems();
}

// --- history -----------------------------------------------------------------

void TOVLMainForm::EditUndoLevels(int levels) {
    TMDIChild* o = ActiveOverview(*this);
    // Nothing happens for a zero or negative count, or when the user keeps the glyph editors open.
    if (!o || levels <= 0 || !ConfirmCloseGlyphEditors())
        return;
    // One repaint for the whole run, not one per level.
    o->LockRedraw();
    // Stops early when Undo returns false, so a count larger than the history undoes all of it:
    // asking for 5 with 3 entries runs 3 undos and one failed call.
    for (int k = 0; k < levels && o->Document()->UndoManager.Undo(); ++k) {
    }
    o->UnlockRedraw();
    UpdateMenuItems();
}

void TOVLMainForm::EditRedoLevels(int levels) {
    TMDIChild* o = ActiveOverview(*this);
    if (!o || levels <= 0 || !ConfirmCloseGlyphEditors())
        return;
    o->LockRedraw();
    // As with undo, the loop ends at the requested count or at the first Redo that returns false.
    for (int k = 0; k < levels && o->Document()->UndoManager.Redo(); ++k) {
    }
    o->UnlockRedraw();
    UpdateMenuItems();
}

void TOVLMainForm::EditUndo() { EditUndoLevels(1); }

void TOVLMainForm::EditRedo() { EditRedoLevels(1); }

void TOVLMainForm::EditRepeat() {
    TMDIChild* o = ActiveOverview(*this);
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    // Repeat's return value says whether the font changed, and so whether a repaint is due.
    AfterGlyphCommand(o, o->Document()->UndoManager.Repeat());
}

void TOVLMainForm::FillUndoList(QMenu* menu, bool undo) {
    // The menu is rebuilt on each fill, so it keeps no actions of an earlier document; with no
    // overview it stays empty.
    menu->clear();
    TMDIChild* o = ActiveOverview(*this);
    if (!o)
        return;
    const TvrcUndoRedoRepeat& history = o->Document()->UndoManager;
    const std::vector<std::string> captions = undo ? history.UndoCaptions() : history.RedoCaptions();
    for (size_t k = 0; k < captions.size(); ++k) {
        // The caption at index k is the (k+1)-th step, so choosing it undoes or redoes that many
        // levels: the third entry runs EditUndoLevels(3).
        const int levels = int(k) + 1;
        QAction* a = menu->addAction(QString::fromStdString(captions[k]));
        // The lambda captures only the direction and count, not the overview, so it acts on
        // whichever overview is active when the entry is chosen.
        connect(a, &QAction::triggered, this, [this, undo, levels] {
            if (undo)
                EditUndoLevels(levels);
            else
                EditRedoLevels(levels);
        });
    }
}

// --- clipboard ---------------------------------------------------------------

void TOVLMainForm::EditCopy() {
    TMDIChild* o = ActiveOverview(*this);
    if (!o)
        return;
    // An empty block leaves the clipboard as it was.
    const Bytes block = CopySelectedGlyphs(*o->Document());
    if (!block.empty()) {
        // The clipboard takes ownership of the QMimeData handed to setMimeData.
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kGlyphSelectionFormat),
                      QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
        QApplication::clipboard()->setMimeData(data);
    }
    UpdateMenuItems();
}

void TOVLMainForm::EditCut() {
    TMDIChild* o = ActiveOverview(*this);
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    // The glyphs go to the clipboard before they are deleted; EditCopy checks the overview again
    // and refreshes the menus itself.
    EditCopy();
    TFTfont& font = *o->Document();
    const TGlyphSetResult r = RunConfirmed([&](bool confirmed) { return DeleteSelectedGlyphs(font, confirmed); });
    AfterGlyphCommand(o, r.Changed());
}

void TOVLMainForm::EditPaste() {
    TMDIChild* o = ActiveOverview(*this);
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Only data under the program's own glyph format is pasted; any other clipboard content is
    // ignored without a message.
    if (!data || !data->hasFormat(QString::fromLatin1(kGlyphSelectionFormat)))
        return;
    // Any program can put bytes under this name: the core checks the whole
    // block before it changes anything and refuses a bad one.
    const QByteArray bytes = data->data(QString::fromLatin1(kGlyphSelectionFormat));
    const ByteSpan block(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    TFTfont& font = *o->Document();
    // PasteGlyphs takes no confirmation flag, so the bool passed by RunConfirmed is not used.
    const TGlyphSetResult r = RunConfirmed([&](bool) { return PasteGlyphs(font, block); });
    AfterGlyphCommand(o, r.Changed());
}

// --- glyph set ---------------------------------------------------------------

void TOVLMainForm::GlyphDeleteItemClick() {
    TMDIChild* o = ActiveOverview(*this);
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TFTfont& font = *o->Document();
    // An empty font has nothing to delete, so no question is asked.
    if (font.NumGlyphs() == 0)
        return;
    const TGlyphSetResult r = RunConfirmed([&](bool confirmed) { return DeleteSelectedGlyphs(font, confirmed); });
    // Unlike the other commands, a deletion also refreshes the overview's selection commands, and
    // nothing is redrawn or updated when it changed nothing.
    if (r.Changed()) {
        o->Redraw();
        UpdateMenuItems();
        o->UpdateSelectionCommands();
    }
}

void TOVLMainForm::GlyphClearItemClick() {
    TMDIChild* o = ActiveOverview(*this);
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TFTfont& font = *o->Document();
    AfterGlyphCommand(o, RunConfirmed([&](bool) { return ClearSelectedGlyphs(font); }).Changed());
}

void TOVLMainForm::GlyphInsertItemClick() {
    TMDIChild* o = ActiveOverview(*this);
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TFTfont& font = *o->Document();
    // Without a glyf table the dialog is told that no glyphs are selected.
    const int selected = font.HasGlyf() ? font.Glyf->SelectedCount() : 0;
    std::optional<std::pair<int, int>> choice;
    // When AskInsertGlyphs is set it replaces the dialog and gives the mode and count directly;
    // either way an empty choice means the user cancelled.
    if (AskInsertGlyphs) {
        choice = AskInsertGlyphs(selected);
    } else {
        TInsertDlg dlg(selected, this);
        if (ExecDialog(dlg) == QDialog::Accepted)
            choice = std::pair{dlg.Rules().Mode(), dlg.Rules().Count()};
    }
    if (!choice)
        return;
    const auto [mode, count] = *choice;
    AfterGlyphCommand(o, RunConfirmed([&](bool confirmed) { return InsertGlyphs(font, mode, count, confirmed); })
                             .Changed());
}

void TOVLMainForm::GlyphAddItemClick() {
    TMDIChild* o = ActiveOverview(*this);
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TFTfont& font = *o->Document();
    const bool any = font.HasGlyf() && font.Glyf->SelectedCount() > 0;
    // Adds one glyph, placed after the selection when any glyph is selected, otherwise after the
    // last glyph.
    const int mode = any ? InsertAfterSelected : InsertAfterLast;
    AfterGlyphCommand(o, RunConfirmed([&](bool confirmed) { return InsertGlyphs(font, mode, 1, confirmed); })
                             .Changed());
}

void TOVLMainForm::GlyphSelectAllItemClick() {
    if (TMDIChild* o = ActiveOverview(*this))
        o->SetAllSelection(true);
}

void TOVLMainForm::GlyphClearSelectionItemClick() {
    if (TMDIChild* o = ActiveOverview(*this))
        o->SetAllSelection(false);
}

// --- dialogs -----------------------------------------------------------------

void TOVLMainForm::Properties1Click() {
    // Unlike the glyph commands, this takes CurrentOverview and checks for a document itself.
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    TFTfont& font = *o->Document();
    // The values shown are those the next save would write.
    try {
        // A failed recalculation is reported, but the dialog still opens with the font's values as
        // they stand.
        font.RecalculateMetrics();
    } catch (const std::exception& e) {
        Messages().Error(QString::fromLocal8Bit(e.what()));
    }
    TFontInfoDlg dlg(font, this);
    ExecDialog(dlg);
    UpdateMenuItems();
}

void TOVLMainForm::EditOptionsItemClick() {
    TOVLOptionsForm dlg(this);
    // A cancelled dialog changes nothing; after Ok the undo objects and every window are brought
    // up to date.
    if (ExecDialog(dlg) != QDialog::Accepted)
        return;
    UpdateAllUndoObjects();
    ViewUpdateWindowsItemClick();
}

}  // namespace ovl
