/*
 * Builds the View menu's toolbar toggles from a table, plus Grid Options, Refresh (F5), Options
 * and Go to Glyph (Ctrl+G). The toggles act on widgets registered by SetBars and held as
 * QPointers. SyncBarChecks then sets the check marks from the real visibility. Accepting Options
 * applies the settings' undo limits to every open history and then repaints all child windows.
 * Grid Options needs SetGridOwner first, or its result is dropped.
 */
#include "app/commands/view_commands.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/commands/editor_commands.h"
#include "dialogs/options_dialog.h"
#include "editor/grid_options.h"
#include "font/font.h"
#include "overview/go_to_glyph_dialog.h"
#include "overview/mdichild.h"
#include "platform/modal.h"
#include "platform/settings.h"

namespace ovl {

TViewCommands::TViewCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    // Only ToolbarMenu through Statusbar are in the table. Those ids are contiguous, so Bars can
    // be indexed by id.
    const struct {
        TId id;
        const char* name;
        const char* text;
        const char* hint;
    } bars[] = {
        {ToolbarMenu, "ViewToolbarMenuItem", "&Menu", "The menu toolbar"},
        {ToolbarDrawing, "ViewToolbarDrawingItem", "&Drawing", "The drawing toolbar"},
        {ToolbarSamples, "ViewToolbarSamplesItem", "&Samples", "The samples toolbar"},
        {ToolbarTransformation, "ViewToolbarTransformationItem", "&Transformation", "The transformation toolbar"},
        {Statusbar, "ViewStatusbarItem", "Statusbar", "The statusbar"},
    };
    for (const auto& b : bars) {
        // The id is copied because the table is local to the constructor and must not be
        // referenced from the lambda.
        const TId id = b.id;
        QAction* a = Make(id, b.name, tr(b.text), tr(b.hint), [this, id] {
            // The QPointer is null before SetBars or after the bar is destroyed, and the toggle
            // then does nothing.
            if (QWidget* bar = Bars[id])
                bar->setVisible(!bar->isVisible());
        });
        a->setCheckable(true);
    }
    Make(GridOptions, "ViewGridOptionsItem", tr("&Grid Options..."), tr("Change grid options"),
         [this] { ViewGridOptionsItemClick(); });
    Make(
        Refresh, "ViewRefreshItem", tr("&Refresh"), tr("Repaint all windows"), [this] { ViewUpdateWindowsItemClick(); },
        QKeySequence(Qt::Key_F5));
    Make(Options, "EditOptionsItem", tr("&Options..."), tr("The Ovalin options"), [this] { EditOptionsItemClick(); });
    Make(
        GoToGlyph, "EditGoToGlyphItem", tr("&Go to Glyph..."), tr("Find a glyph by name, character or number"),
        [this] { EditGoToGlyphItemClick(); }, QKeySequence(Qt::CTRL | Qt::Key_G));
}

void TViewCommands::EditGoToGlyphItemClick() {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    TGoToGlyphDlg dlg(*o->Document(), Host.DialogParent());
    // A negative GlyphId is handled like Cancel.
    if (ModalDialogs().Exec(dlg) != QDialog::Accepted || dlg.GlyphId() < 0)
        return;
    // The overview's sub-window is made active first, so the glyph is selected in the active
    // window. The cast skips this when the parent is not a sub-window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(o->parentWidget()))
        Host.MdiArea()->setActiveSubWindow(sub);
    o->GoToGlyph(dlg.GlyphId());
    Host.UpdateMenuItems();
}

void TViewCommands::SetBars(QWidget* menu, QWidget* drawing, QWidget* samples, QWidget* transformation,
                            QWidget* statusBar) {
    Bars[ToolbarMenu] = menu;
    Bars[ToolbarDrawing] = drawing;
    Bars[ToolbarSamples] = samples;
    Bars[ToolbarTransformation] = transformation;
    Bars[Statusbar] = statusBar;
}

void TViewCommands::SyncBarChecks() {
    // A bar that is unset or destroyed leaves its item unchecked.
    for (int id = ToolbarMenu; id <= Statusbar; ++id)
        At(id)->setChecked(Bars[id] && Bars[id]->isVisible());
}

void TViewCommands::UpdateState() {
    // UpdateState leaves GridOptions, Options and the toolbar items untouched.
    At(Refresh)->setEnabled(Target.AnyWindow);
    At(GoToGlyph)->setEnabled(Target.AnyWindow);
}

void TViewCommands::ViewUpdateWindowsItemClick() {
    const QList<QMdiSubWindow*> windows = Host.MdiArea()->subWindowList();
    // subWindowList defaults to creation order, so this walks from the newest window to the
    // oldest.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (auto* o = qobject_cast<TMDIChild*>((*it)->widget())) {
            // The grid is laid out again before Redraw, so the redraw uses the current settings.
            o->LayoutGrid();
            o->Redraw();
        } else if (auto* editor = qobject_cast<TGlyphEditForm*>((*it)->widget())) {
            editor->Repaint();
        } else if ((*it)->widget()) {
            (*it)->widget()->update();
        }
    }
    // Emitted only after every window has been repainted.
    emit Refreshed();
    Host.UpdateMenuItems();
}

void TViewCommands::ViewGridOptionsItemClick() {
    // Without a grid owner the dialog opens with -50, and whatever is entered is dropped.
    TChangeGridDistanceForm dlg(Grid ? Grid->GridDistance : -50, Host.DialogParent());
    if (ModalDialogs().Accepted(dlg) && Grid) {
        Grid->GridDistance = dlg.Model().GridDistance();
        // The ShowGrid check follows the sign: a distance of 25 checks it, while 0 or -25 clears
        // it.
        Grid->Action(TEditorCommands::ShowGrid)->setChecked(Grid->GridDistance > 0);
    }
    // The editor repaints even when the dialog was cancelled.
    if (Target.Editor)
        Target.Editor->Repaint();
    Host.UpdateMenuItems();
}

void TViewCommands::EditOptionsItemClick() {
    TOVLOptionsForm dlg(Host.DialogParent());
    if (!ModalDialogs().Accepted(dlg))
        return;
    // The limits are applied before the repaint, so both reflect the new settings.
    UpdateAllUndoObjects();
    ViewUpdateWindowsItemClick();
}

void TViewCommands::UpdateAllUndoObjects() {
    const TOVLSettings& s = Settings();
    for (TMDIChild* o : Host.Overviews()) {
        if (!o->HasDocument())
            continue;
        o->Document()->UndoManager.SetMaxCount(s.UndoOptionOverviewMaxCount);
        // The size is widened to 64 bits before multiplying by 1024, so 2048 becomes 2,097,152
        // without int overflow.
        o->Document()->UndoManager.SetMaxSize(int64_t(s.UndoOptionOverviewMaxSize) * 1024);
    }
    // Editors are found through the MDI sub-windows and get the simple-edit limits, not the
    // overview limits.
    for (QMdiSubWindow* w : Host.MdiArea()->subWindowList()) {
        if (auto* editor = qobject_cast<TGlyphEditForm*>(w->widget())) {
            editor->UndoOption().SetMaxCount(s.UndoOptionSimpleEditMaxCount);
            editor->UndoOption().SetMaxSize(int64_t(s.UndoOptionSimpleEditMaxSize) * 1024);
        }
    }
    Host.UpdateMenuItems();
}

}  // namespace ovl
