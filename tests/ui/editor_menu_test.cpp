// The frame's commands with a glyph editor active: what is enabled, checked
// and captioned in contour and point mode, with and without a selection,
// and the document's Modified flag following the editor's history; a tool
// ends and the Drawing toolbar follows when another window becomes active.
#include "editor_fixture.h"
#include "ui_fixture.h"

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "app/commands/editor_commands.h"
#include "editor/glyph_edit_form.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using EditorMenus = UiFixture;

// Four checks in turn: contour mode, a selected contour, point mode and a selected point. The
// clipboard is cleared first, so the all-false EditPasteItem row does not depend on what the
// clipboard held before the test.
TEST_F(EditorMenus, MenuStateFollowsTheActiveEditor) {
    QGuiApplication::clipboard()->clear();
    // Each test opens its own named copy of the font, and this one saves it further down.
    const QString path = CopyOfDejaVu(QStringLiteral("menus.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    const int g = GlyphNamed(o, QStringLiteral("o"));
    TGlyphEditForm* e = Form->Editor().OpenGlyphEditor(o, g);
    ASSERT_NE(e, nullptr);

    // Columns: contour mode without and with a selected contour, point mode
    // without and with a selected point.
    struct TRow {
        // Each flag column is one of the four states that check() compares against, picked by a
        // pointer to member.
        const char* name;
        bool contour, contourSelected, point, pointSelected;
    };
    const TRow rows[] = {
        {"FileSaveItem", true, true, true, true},
        {"FileCloseItem", true, true, true, true},
        {"GlyphDeleteItem", false, false, false, false},
        {"GlyphClearItem", false, false, false, false},
        {"GlyphInsertItem", false, false, false, false},
        {"EditCutItem", false, true, false, false},
        {"EditCopyItem", false, true, false, false},
        {"EditPasteItem", false, false, false, false},
        {"ContoursDeleteItem", false, true, false, false},
        {"ContoursNewItem", true, true, false, false},
        {"ContoursChangeDirectionItem", false, true, false, false},
        {"PointsAddItem", false, false, false, true},
        {"PointsDeleteItem", false, false, false, true},
        {"PointsOnCurveItem", false, false, false, true},
        {"PointsOffCurveItem", false, false, false, true},
        {"ModeContourItem", true, true, true, true},
        {"ModePointItem", true, true, true, true},
        {"TBZoomIn", true, true, true, true},
        {"TBZoomOut", true, true, true, true},
        {"TBCenter", true, true, true, true},
        {"TBShowGrid", true, true, true, true},
        {"TBSnapToGrid", true, true, true, true},
        {"TBShowBearings", true, true, true, true},
        {"TBContour", true, true, true, true},
        {"TBPoint", true, true, true, true},
        {"TBShowAllPoints", true, true, true, true},
        {"TBShowOnPoints", true, true, true, true},
    };
    // state chooses the column for every row. contourMode must be the opposite of the
    // ModePointItem and TBPoint checks. The zoom field shows the editor's zoom divided by ten with
    // two decimals, so a zoom of 1234 reads "123.40".
    const auto check = [&](const char* column, bool TRow::*state, bool contourMode) {
        for (const TRow& r : rows)
            EXPECT_EQ(FindCommand(*Form, QString::fromLatin1(r.name))->isEnabled(), r.*state)
                << r.name << " with " << column;
        EXPECT_EQ(FindCommand(*Form, QStringLiteral("ModeContourItem"))->isChecked(), contourMode) << column;
        EXPECT_EQ(FindCommand(*Form, QStringLiteral("ModePointItem"))->isChecked(), !contourMode) << column;
        EXPECT_EQ(FindCommand(*Form, QStringLiteral("TBContour"))->isChecked(), contourMode) << column;
        EXPECT_EQ(FindCommand(*Form, QStringLiteral("TBPoint"))->isChecked(), !contourMode) << column;
        EXPECT_EQ(Form->ZoomField()->text(), QString::number(e->Zoom() / 10, 'f', 2)) << column;
    };
    check("contour mode", &TRow::contour, true);
    // The selection is written straight into the outline, and the test relies on Repaint to bring
    // the frame's commands up to date before they are read.
    e->Outline().SelectedContours = {1};
    e->Repaint();
    check("a selected contour", &TRow::contourSelected, true);
    // The menu command switches to point mode. The contour selection is then cleared, so the
    // point-mode column is checked with nothing selected of either kind.
    FindCommand(*Form, QStringLiteral("ModePointItem"))->trigger();
    e->Outline().SelectedContours.clear();
    e->Repaint();
    check("point mode", &TRow::point, false);
    // Points 1 and 2 are selected with no contour, which enables only the Points commands.
    e->Outline().SelectedPoints = {1, 2};
    e->Repaint();
    check("a selected point", &TRow::pointSelected, false);
    // The toolbar button must switch the editor back to contour mode itself, not just the checked
    // state of its button.
    FindCommand(*Form, QStringLiteral("TBContour"))->trigger();
    EXPECT_TRUE(e->ContourMode());

    // The zoom field shows the editor's zoom; the history's captions and the
    // document's Modified flag follow the editor.
    e->SetZoom(2500);
    // 2500 / 10 gives 250, shown with two decimals.
    EXPECT_EQ(Form->ZoomField()->text(), QStringLiteral("250.00"));
    // The same two contours are passed to RotateContours below.
    e->Outline().SelectedContours = {1, 2};
    {
        // The editor's operations run inside a level their command opens.
        TUndoUpdateScope level(e->UndoOption(), "Rotate contours");
        // A rotation that changed nothing would leave no undo step, which would make the history
        // checks below meaningless, so the test stops here instead.
        ASSERT_TRUE(e->Outline().RotateContours(0.5, 0, 0, {1, 2}).Changed());
    }
    // The enabled state and caption of the undo command are read only after this explicit refresh.
    Form->UpdateMenuItems();
    QAction* undo = FindCommand(*Form, QStringLiteral("EditUndoItem"));
    EXPECT_TRUE(undo->isEnabled());
    // The caption is "&Undo " followed by the name of the closed level. The ampersand marks the Qt
    // mnemonic.
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Rotate contours"));
    // Saving clears the document's Modified flag.
    Form->Files().FileSaveItemClick();
    EXPECT_FALSE(o->Document()->Modified);
    // The refresh derives Modified from the editor's history. A step that can still be undone
    // marks the document modified again right after the save cleared it.
    Form->UpdateMenuItems();
    EXPECT_TRUE(o->Document()->Modified) << "the editor can still undo after the save";
}

// Two editors are opened on one overview. Each arms a tool in the first editor and then activates
// another window. The tool must end, and the toolbar must switch to the state of whatever window
// is now active.
TEST_F(EditorMenus, ActivatingAnotherWindowEndsTheEditorsToolAndTheToolbarFollows) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("activation.ttf")));
    TMDIChild* o = Form->CurrentOverview();
    const auto glyph = [o](const char* name) { return GlyphNamed(o, QString::fromLatin1(name)); };
    TGlyphEditForm* a = Form->Editor().OpenGlyphEditor(o, glyph("o"));
    TGlyphEditForm* b = Form->Editor().OpenGlyphEditor(o, glyph("n"));
    ASSERT_TRUE(a && b);
    // The second editor is given its own state, with on-curve points only and a zoom of 1234. This
    // shows whether the toolbar reflects it or the first editor.
    b->SetShowAllPoints(false);
    b->SetZoom(1234);
    // An editor's parent widget is its MDI subwindow, and activation works on that window.
    const auto sub = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
    QAction* zoomIn = FindCommand(*Form, QStringLiteral("TBZoomIn"));
    QAction* allPoints = FindCommand(*Form, QStringLiteral("TBShowAllPoints"));
    // The dock is expected to be visible only while the New Contour tool is active.
    QDockWidget* newContour = Form->TWApplyCancel();

    struct TTool {
        const char* what;
        const char* command;
        TToolMode mode;
    };
    struct TTarget {
        const char* what;
        QMdiSubWindow* window;
    };
    // Two tools times two targets gives four rounds.
    const TTool tools[] = {{"the zoom tool", "TBZoomIn", TToolMode::ZoomArmed},
                           {"the New Contour tool", "ContoursNewItem", TToolMode::NewContour}};
    const TTarget targets[] = {{"another editor", sub(b)}, {"the overview", SubOf(o)}};
    for (const TTool& tool : tools)
        for (const TTarget& target : targets) {
            // Failures are labelled with the tool and target of the round.
            SCOPED_TRACE(testing::Message() << tool.what << ", then " << target.what);
            // Every round starts from the first editor, so the tool is always armed there.
            Form->MdiArea()->setActiveSubWindow(sub(a));
            ASSERT_EQ(Form->MdiArea()->currentSubWindow(), sub(a));
            FindCommand(*Form, QString::fromLatin1(tool.command))->trigger();
            ASSERT_EQ(a->ToolMode(), tool.mode);
            // Only the zoom tool checks TBZoomIn.
            EXPECT_EQ(zoomIn->isChecked(), tool.mode == TToolMode::ZoomArmed);
            EXPECT_EQ(newContour->isVisible(), tool.mode == TToolMode::NewContour);

            // Leaving the first editor must reset its tool to Idle, uncheck the zoom button and
            // hide the dock, whichever window takes over.
            Form->MdiArea()->setActiveSubWindow(target.window);
            ASSERT_EQ(Form->MdiArea()->currentSubWindow(), target.window);
            EXPECT_EQ(a->ToolMode(), TToolMode::Idle) << "the editor left goes back to selecting";
            EXPECT_FALSE(zoomIn->isChecked());
            EXPECT_FALSE(newContour->isVisible());
            // With the second editor active, the zoom field and the point buttons show its state:
            // 1234 / 10 reads "123.40", and TBShowOnPoints is checked instead of TBShowAllPoints.
            if (target.window == sub(b)) {
                EXPECT_EQ(b->ToolMode(), TToolMode::Idle);
                EXPECT_TRUE(zoomIn->isEnabled());
                EXPECT_EQ(Form->ZoomField()->text(), QStringLiteral("123.40"));
                EXPECT_FALSE(allPoints->isChecked()) << "the shown points of the editor now active";
                EXPECT_TRUE(FindCommand(*Form, QStringLiteral("TBShowOnPoints"))->isChecked());
            } else {
                // With the overview active there is no editor to zoom, so the command is disabled.
                EXPECT_FALSE(zoomIn->isEnabled());
            }
            // Back in the first editor: still selecting, its own state shown.
            Form->MdiArea()->setActiveSubWindow(sub(a));
            EXPECT_EQ(a->ToolMode(), TToolMode::Idle);
            EXPECT_FALSE(zoomIn->isChecked());
            EXPECT_TRUE(allPoints->isChecked());
            EXPECT_EQ(Form->ZoomField()->text(), QString::number(a->Zoom() / 10, 'f', 2));
        }

    // The editor armed last and then activated again keeps nothing either.
    Form->MdiArea()->setActiveSubWindow(sub(b));
    zoomIn->trigger();
    ASSERT_EQ(b->ToolMode(), TToolMode::ZoomArmed);
    Form->MdiArea()->setActiveSubWindow(sub(a));
    Form->MdiArea()->setActiveSubWindow(sub(b));
    EXPECT_EQ(b->ToolMode(), TToolMode::Idle);
    EXPECT_FALSE(zoomIn->isChecked());
}

// With the overview maximized, an editor opens maximized over the whole work
// area (not pushed down by its cascade place, with the work area scrolling),
// and restoring it gives that place back.
TEST_F(EditorMenus, AnEditorOpenedOverAMaximizedOverviewFillsTheWorkArea) {
    // Opening an editor while the overview is maximized must give a maximized editor that fills
    // exactly the viewport, with no vertical scrollbar. Restoring it must keep it inside the
    // viewport and leave the overview visible.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("maximized.ttf")));
    TMDIChild* o = Form->CurrentOverview();
    auto* overviewWindow = qobject_cast<QMdiSubWindow*>(o->parentWidget());
    ASSERT_NE(overviewWindow, nullptr);
    overviewWindow->showMaximized();
    // The maximize is processed before the editor opens, so the editor sees the overview already
    // maximized.
    QCoreApplication::processEvents();
    TGlyphEditForm* e = Form->Editor().OpenGlyphEditor(o, 40);
    ASSERT_NE(e, nullptr);
    QCoreApplication::processEvents();
    auto* sub = qobject_cast<QMdiSubWindow*>(e->parentWidget());
    ASSERT_NE(sub, nullptr);
    QMdiArea* area = Form->MdiArea();
    EXPECT_TRUE(sub->isMaximized());
    // The geometry is compared after events are processed. The failure message on the restore
    // check prints the top edge, because that edge is the one the cascade place would push down.
    EXPECT_EQ(sub->geometry(), area->viewport()->rect());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    sub->showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry())) << sub->geometry().y();
    EXPECT_TRUE(overviewWindow->isVisible());
}

}  // namespace
