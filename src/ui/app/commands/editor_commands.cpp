/*
 * Builds the glyph editor's actions and routes each one to the editor the target names as active;
 * nothing happens when no editor is active. The Mode actions and the Drawing toolbar's tool and
 * point buttons sit in exclusive action groups. UpdateState, SyncMainWindow and
 * ActiveWindowChanged keep the check marks, the zoom field and the enabled states in step with
 * that editor. OpenGlyphEditor chooses by the glyph's kind whether an existing editor comes
 * forward, a new editor window opens, or the composite editor runs modally inside one table
 * transaction. Traced contours reach an editor through Deliverer.
 */
#include "app/commands/editor_commands.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "editor/composite_editor.h"
#include "editor/editor_host.h"
#include "editor/empty_glyph_form.h"
#include "editor/glyph_edit_form.h"
#include "font/font.h"
#include "font/table_transaction.h"
#include "font/variations/keep.h"
#include "overview/mdichild.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/settings.h"
#include "trace/generate_contours.h"
#include "undo/undo_redo_repeat.h"
#include "widgets/spin_edit.h"

namespace ovl {

TEditorCommands::TEditorCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    // An exclusive group, so checking Point unchecks Contour; Contour starts checked.
    auto* modes = new QActionGroup(this);
    for (const auto& [id, name, text, hint] : {std::tuple{ModeContour, "ModeContourItem", "&Contour", "Contour Mode"},
                                               std::tuple{ModePoint, "ModePointItem", "&Point", "Point Mode"}}) {
        const bool contour = id == ModeContour;
        QAction* a = Make(id, name, tr(text), tr(hint), [this, contour] {
            if (TGlyphEditForm* e = ActiveEditor())
                e->SetContourMode(contour);
        });
        a->setCheckable(true);
        modes->addAction(a);
    }
    At(ModeContour)->setChecked(true);

    // Each of these commands calls one TGlyphEditForm method through a member pointer on the
    // active editor, and does nothing when none is active.
    const auto editorCommand = [this](TId id, const char* name, const QString& text, const QString& hint,
                                      void (TGlyphEditForm::*run)()) {
        Make(id, name, text, hint, [this, run] {
            if (TGlyphEditForm* e = ActiveEditor())
                (e->*run)();
        });
    };
    editorCommand(ContoursNew, "ContoursNewItem", tr("&New..."), QString(), &TGlyphEditForm::StartNewContour);
    editorCommand(ContoursChangeDirection, "ContoursChangeDirectionItem", tr("&Change Direction"),
                  tr("Change the direction of the selected contour(s)"), &TGlyphEditForm::ChangeDirection);
    Make(ContoursImportImage, "ContoursImportImageItem", tr("&Import Image..."), QString(),
         [this] { ContoursImportImageItemClick(); });
    editorCommand(PointsAdd, "PointsAddItem", tr("&Add"), tr("Add Points between selected Points"),
                  &TGlyphEditForm::AddPoints);
    editorCommand(PointsDelete, "PointsDeleteItem", tr("&Delete"), tr("Delete selected Points"),
                  &TGlyphEditForm::DeletePoints);
    Make(PointsOnCurve, "PointsOnCurveItem", tr("&On Curve"), tr("Set selected Points On Curve"), [this] {
        if (TGlyphEditForm* e = ActiveEditor())
            e->SetCurve(true);
    });
    Make(PointsOffCurve, "PointsOffCurveItem", tr("O&ff Curve"), tr("Set selected Points Off Curve"), [this] {
        if (TGlyphEditForm* e = ActiveEditor())
            e->SetCurve(false);
    });

    // The drawing controls act on a glyph editor; they stay disabled until one is active.
    const auto control = [this](TId id, const char* name, const char* text, const char* hint, bool checkable,
                                bool down) {
        // Every drawing control goes through DrawingControl with its id; a checkable action has
        // already toggled its check when triggered fires, so DrawingControl reads the new state.
        QAction* a = Make(id, name, tr(text), tr(hint), [this, id] { DrawingControl(id); });
        a->setCheckable(checkable);
        a->setChecked(down);
        return a;
    };
    control(ZoomIn, "TBZoomIn", "+", "Zoom in", true, false);
    control(ZoomOut, "TBZoomOut", "-", "Zoom out", false, false);
    control(Center, "TBCenter", "Center", "Center Glyph", false, false);
    control(ShowGrid, "TBShowGrid", "Grid", "Show Grid", true, false);
    // Snap starts from the saved setting, and DrawingControl writes the setting back on each
    // click.
    control(SnapToGrid, "TBSnapToGrid", "Snap", "Snap to userdefined gridlines", true, Settings().SnapToGridlines);
    control(ShowBearings, "TBShowBearings", "Bearings", "Show bearings", true, true);
    auto* tools = new QActionGroup(this);
    tools->addAction(control(ToolContour, "TBContour", "Contour", "Contour Mode", true, true));
    tools->addAction(control(ToolPoint, "TBPoint", "Point", "Point Mode", true, false));
    // All and On form their own exclusive pair, separate from the Contour/Point tool pair.
    auto* shown = new QActionGroup(this);
    shown->addAction(control(ShowAllPoints, "TBShowAllPoints", "All", "Show All Points", true, true));
    shown->addAction(control(ShowOnPoints, "TBShowOnPoints", "On", "Show on curve Points", true, false));
}

void TEditorCommands::DrawingControl(TId id) {
    TGlyphEditForm* e = ActiveEditor();
    switch (id) {
    // With no active editor the click is undone by unchecking, so the button never stays down
    // without an editor to arm.
    case ZoomIn:
        // The zoom tool: the next click (or rectangle) in the editor zooms in;
        // the button comes up again after it.
        if (e)
            e->SetToolMode(At(ZoomIn)->isChecked() ? TToolMode::ZoomArmed : TToolMode::Idle);
        else
            At(ZoomIn)->setChecked(false);
        break;
    case ZoomOut:
        // Halves the editor's zoom: 400 becomes 200, and the zoom field, which shows a tenth of
        // it, reads 20.
        if (e)
            e->SetZoom(e->Zoom() / 2);
        break;
    case Center:
        if (e)
            e->FitGlyph();
        break;
    case ShowGrid:
        // The sign carries visibility and the magnitude carries the spacing: checking turns -50
        // into 50 and unchecking turns it back, while a zero spacing stays zero either way.
        GridDistance = At(ShowGrid)->isChecked() ? std::abs(GridDistance) : -std::abs(GridDistance);
        if (e)
            e->Repaint();
        break;
    // Only the shared setting changes; no editor is repainted.
    case SnapToGrid: Settings().SnapToGridlines = At(SnapToGrid)->isChecked(); break;
    case ShowBearings:
        if (e)
            e->Repaint();
        break;
    case ToolContour:
    case ToolPoint:
        if (e)
            e->SetContourMode(id == ToolContour);
        break;
    case ShowAllPoints:
    case ShowOnPoints:
        // Both buttons read the All button's check mark, so checking On passes false.
        if (e)
            e->SetShowAllPoints(At(ShowAllPoints)->isChecked());
        break;
    default: break;
    }
}

TGlyphEditForm* TEditorCommands::OpenGlyphEditor(TMDIChild* overview, int glyphNumber) {
    // Glyph numbers start at 1, so zero, a negative number or one past the glyph count opens
    // nothing.
    if (!overview || !overview->HasDocument() || glyphNumber < 1)
        return nullptr;
    TFTfont& font = *overview->Document();
    if (!font.Glyf || glyphNumber > font.Glyf->Count())
        return nullptr;
    // An editor already open on this glyph is brought to the front and returned instead of a
    // second one.
    for (QWidget* w : overview->GlyphEditors()) {
        auto* open = qobject_cast<TGlyphEditForm*>(w);
        if (open && open->Glyph() == glyphNumber) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
                sub->mdiArea()->setActiveSubWindow(sub);
            return open;
        }
    }
    // The limit is checked after the search for an open editor, so with five editors open an
    // existing one can still come forward.
    if (overview->GlyphEditors().size() >= kMaxEditorsPerFont) {
        // Said where the user looks after a double-click that did nothing.
        if (EditorHost)
            EditorHost->SetStatusText(1, tr("At most %1 glyph editors can be open for one font; "
                                            "close one to edit another glyph.")
                                             .arg(kMaxEditorsPerFont));
        return nullptr;
    }
    if (font.Glyf->Kind(glyphNumber) == GlyphEmpty) {
        // An empty glyph becomes simple or composite, or stays as it is.
        TEmptyGlyphForm ask(Host.DialogParent());
        if (!ModalDialogs().Accepted(ask))
            return nullptr;
        // The selection is read before the kind changes and is set again afterwards.
        const bool selected = font.Glyf->IsSelected(glyphNumber);
        TvrcUndoRedoRepeat noHistory;  // a new glyph in place of the empty one: it is static
        DropGlyphVariations(font, glyphNumber, noHistory);
        font.Glyf->SetKind(glyphNumber, ask.Kind());
        font.Glyf->SetSelected(glyphNumber, selected);
    }
    // Tested after the empty case, so an empty glyph the user just made composite goes straight to
    // the composite editor.
    if (font.Glyf->Kind(glyphNumber) == GlyphComposite) {
        OpenCompositeEditor(overview, glyphNumber);
        return nullptr;
    }
    // Any other kind opens nothing.
    if (font.Glyf->Kind(glyphNumber) != GlyphSimple)
        return nullptr;
    // The glyph's hinting instructions go with the outline's first change
    // (TOutlineEditor::Changed); looking changes nothing.
    auto* editor = new TGlyphEditForm(EditorHost, font, glyphNumber, TWindowTag::Editor(overview->Tag().FontNumber()));
    // The title is the file name, a space, and the glyph's name.
    editor->setWindowTitle(overview->FileName() + QLatin1Char(' ') + overview->GlyphName(glyphNumber));
    overview->AddGlyphEditor(editor);
    // The overview redraws each time one of its editors closes.
    connect(editor, &TGlyphEditForm::Closed, overview, [overview] { overview->Redraw(); });
    Host.AddChildWindow(editor);
    editor->FitGlyph();
    Host.UpdateMenuItems();
    return editor;
}

void TEditorCommands::OpenCompositeEditor(TMDIChild* overview, int glyphNumber) {
    TFTfont& font = *overview->Document();
    // A composite glyph without components is an empty glyph just made
    // composite: the edit starts from the empty glyph.
    const bool fresh = font.Glyf->Kind(glyphNumber) == GlyphComposite && font.Glyf->ComponentCount(glyphNumber) == 0;
    const bool selected = font.Glyf->IsSelected(glyphNumber);
    // Emptied before the transaction starts, so a rollback returns the empty glyph rather than a
    // composite glyph with no components.
    if (fresh)
        font.Glyf->MakeEmpty(glyphNumber);
    {
        // One edit of the document: Cancel puts the glyph back as it was,
        // OK is one level of the font's history.
        TTableTransaction edit(font, "Composite Glyph", 0, {glyphNumber});
        // Made composite again inside the transaction, so that this change is part of the one
        // edit.
        if (fresh) {
            font.Glyf->SetKind(glyphNumber, GlyphComposite);
            font.Glyf->SetSelected(glyphNumber, selected);
        }
        // The instructions go with the first change of the components
        // (they would no longer fit them); Cancel brings them back.
        bool accepted = false;
        {
            // The dialog lives in its own block, so it is destroyed before the edit is committed
            // or rolled back.
            TGlyphEditCompositeForm editor(font, glyphNumber, Host.DialogParent());
            editor.setWindowTitle(overview->FileName() + QLatin1Char(' ') + overview->GlyphName(glyphNumber));
            accepted = ModalDialogs().Exec(editor) == QDialog::Accepted;
        }
        // A composite glyph without components is an empty glyph, selected (as
        // the glyph editor leaves one) so that the overview shows which it was.
        if (accepted && font.Glyf->Kind(glyphNumber) == GlyphComposite && font.Glyf->ComponentCount(glyphNumber) == 0) {
            font.Glyf->MakeEmpty(glyphNumber);
            font.Glyf->SetSelected(glyphNumber, true);
        }
        // Only OK commits; every other result rolls the whole edit back.
        if (accepted)
            edit.Commit();
        else
            edit.Rollback();
    }
    // A cancelled fresh edit leaves the empty glyph; it is selected like one that was accepted
    // with no components.
    if (font.Glyf->Kind(glyphNumber) == GlyphEmpty && fresh)
        font.Glyf->SetSelected(glyphNumber, true);
    overview->Redraw();
    Host.UpdateMenuItems();
}

TvrcExtendedSpinEdit* TEditorCommands::CreateZoomField(QWidget* parent) {
    // Each call makes a new field and replaces the pointer kept here.
    Zoom = new TvrcExtendedSpinEdit(parent);
    Zoom->setObjectName(QStringLiteral("TBEditZoomFactor"));
    Zoom->setStatusTip(tr("Current zooming factor in percentage"));
    Zoom->setToolTip(tr("Current zooming factor in percentage"));
    Zoom->setMaximumWidth(70);
    Zoom->SetButtonsVisible(false);
    Zoom->SetAllowEmpty(true);
    // Empty text is allowed, so UpdateState can clear the field when no editor is active.
    Zoom->SetValue(20);
    // Text that is not a number gives back the last zoom.
    connect(Zoom, &QLineEdit::returnPressed, this, [this] {
        // The field shows percent and the editor's zoom is ten times that: typing 150 sets 1500.
        const double percent = Zoom->Value();
        if (TGlyphEditForm* e = ActiveEditor())
            e->SetZoom(percent * 10);
    });
    return Zoom;
}

void TEditorCommands::ContoursImportImageItemClick() {
    TGlyphEditForm* e = ActiveEditor();
    if (!e)
        return;
    // Contours reach the editor only through the deliverer, which checks that the editor still
    // exists.
    RunImportImage(Host.DialogParent(), Deliverer(e));
}

bool TEditorCommands::PasteBitmap(TGlyphEditForm* editor, const QMimeData* data) {
    return editor && TraceClipboardBitmap(Host.DialogParent(), data, Deliverer(editor));
}

std::function<void(const TContourList&)> TEditorCommands::Deliverer(TGlyphEditForm* editor) {
    // The editor may close while the image is traced: it then gets nothing.
    QPointer<TGlyphEditForm> target(editor);
    return [this, target](const TContourList& contours) {
        if (!target)
            return;
        target->AddConvertedContours(contours);
        // Menus are refreshed so that enabling follows the editor's new contents.
        Host.UpdateMenuItems();
    };
}

void TEditorCommands::ActiveWindowChanged(QMdiSubWindow* window) {
    // Activating the same window again keeps its tool mode.
    if (window == LastWindow)
        return;
    // The editor that was active is saved before LastEditor is overwritten.
    const QPointer<TGlyphEditForm> left = LastEditor;
    LastWindow = window;
    LastEditor = window ? qobject_cast<TGlyphEditForm*>(window->widget()) : nullptr;
    // The check against LastEditor keeps an editor that stays active from being reset twice.
    if (left && left != LastEditor)
        left->SetToolMode(TToolMode::Idle);
    if (LastEditor)
        LastEditor->SetToolMode(TToolMode::Idle);
    SyncMainWindow();
}

void TEditorCommands::SyncMainWindow() {
    // The zoom button comes up even when no editor is active.
    At(ZoomIn)->setChecked(false);
    TGlyphEditForm* e = ActiveEditor();
    if (!e)
        return;
    // The field is not overwritten while the user is typing in it.
    if (Zoom && !Zoom->hasFocus())
        Zoom->SetValue(e->Zoom() / 10);
    At(ShowAllPoints)->setChecked(e->ShowAllPoints());
    At(ShowOnPoints)->setChecked(!e->ShowAllPoints());
}

void TEditorCommands::UpdateState() {
    // The editor-only commands start disabled, and are enabled again below only when an editor is
    // active.
    EnableAll({ContoursNew, ContoursChangeDirection, ContoursImportImage, PointsAdd, PointsDelete, PointsOnCurve,
               PointsOffCurve},
              false);
    const std::initializer_list<int> drawing = {ModeContour, ModePoint, ZoomIn,        ZoomOut,
                                                Center,      ShowGrid,  SnapToGrid,    ShowBearings,
                                                ToolContour, ToolPoint, ShowAllPoints, ShowOnPoints};
    TGlyphEditForm* e = ActiveEditor();
    if (!e) {
        // With another window active that is not an editor, the drawing controls keep their
        // previous enabled state; they are turned off only when no window is open or the overview
        // is active.
        if (!Target.AnyWindow || Target.OverviewActive) {
            EnableAll(drawing, false);
            if (ZoomAction)
                ZoomAction->setEnabled(false);
            if (Zoom)
                Zoom->clear();
        }
        return;
    }
    EnableAll(drawing, true);
    At(ContoursImportImage)->setEnabled(true);
    At(ContoursNew)->setEnabled(e->ContourMode());
    At(ContoursChangeDirection)->setEnabled(e->AnyContourSelected());
    EnableAll({PointsAdd, PointsDelete, PointsOnCurve, PointsOffCurve}, e->AnyPointSelected());
    // Down while the editor is in either zoom tool mode.
    At(ZoomIn)->setChecked(e->ToolMode() == TToolMode::ZoomArmed || e->ToolMode() == TToolMode::ZoomRect);
    At(ModeContour)->setChecked(e->ContourMode());
    At(ModePoint)->setChecked(!e->ContourMode());
    At(ToolContour)->setChecked(e->ContourMode());
    At(ToolPoint)->setChecked(!e->ContourMode());
    At(ShowAllPoints)->setChecked(e->ShowAllPoints());
    At(ShowOnPoints)->setChecked(!e->ShowAllPoints());
    // The grid button follows the sign of the shared spacing.
    At(ShowGrid)->setChecked(GridDistance > 0);
    if (ZoomAction)
        ZoomAction->setEnabled(true);
    if (Zoom && !Zoom->hasFocus())
        Zoom->SetValue(e->Zoom() / 10);
}

}  // namespace ovl
