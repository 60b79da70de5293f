// The glyph editor driven by mouse and keys on a copy of DejaVu Sans "o":
// selecting, dragging, handles, keys, context menus, guides from the
// rulers, the zoom tool, the New Contour tool, the contour clipboard and
// sample drops. Mouse events go straight to the editing area (offscreen
// mouse moves lose the held button).
#include "editor_fixture.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QDropEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "app/commands/editor_commands.h"
#include "edit/contour_block.h"
#include "editor/glyph_edit_form.h"
#include "font/glyph_records.h"
#include "real_x.h"
#include "screenshot.h"
#include "trace/generate_contours.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// Builds a mouse event at the widget-local point `at`, with its global position from mapToGlobal,
// and delivers it at once with sendEvent straight to `w`, so no window system takes part. `button`
// is the button whose state changed and `held` the buttons down after the event.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent ev(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, held, mods);
    QApplication::sendEvent(w, &ev);
}
// The pressed button is also the only button reported as held.
void Press(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) {
    Send(w, QEvent::MouseButtonPress, at, b, b, mods);
}
// A move changes no button but reports the left button as held, which is what drag handling reads.
// Hover moves that hold nothing are sent through Send directly.
void MoveHeld(QWidget* w, QPoint at) { Send(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
// After a release no button is held.
void Release(QWidget* w, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    Send(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
}
// Press and release at one spot with no move between, so no drag threshold can be crossed.
void Click(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(w, at, mods);
    Release(w, at);
}
// A drag in ten steps, `midway` called before the release.
void Drag(QWidget* w, QPoint from, QPoint to, const std::function<void()>& midway = {}) {
    // The moves go to from + (to - from) * k / 10 for k = 1 to 10, rounded to whole pixels, so the
    // last move lands exactly on `to`. For example, from (0, 0) to (40, 20), k = 3 gives (12, 6).
    Press(w, from);
    for (int k = 1; k <= 10; ++k)
        MoveHeld(w, from + (to - from) * k / 10);
    // `midway` runs while the button is still down, so it sees the mid-drag tool mode and preview.
    if (midway)
        midway();
    Release(w, to);
}

// Starts inverted: left and bottom very large, right and top very small. The first point's min and
// max then replace all four, and a contour with no points leaves the box inverted.
struct TBox {
    double l = 1e9, b = 1e9, r = -1e9, t = -1e9;
};

class EditorInteraction : public UiFixture {
protected:
    // Each test starts with the clipboard emptied, so Paste begins disabled. The test then opens
    // its own copy of the font and the "o" in an editor at the fixture's default size, with the
    // glyph fitted.
    void SetUp() override {
        UiFixture::SetUp();
        QApplication::clipboard()->clear();
        Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("interaction.ttf")));
        TMDIChild* o = Form->CurrentOverview();
        Glyph = GlyphNamed(o, QStringLiteral("o"));
        E = OpenFittedEditor(*Form, o, Glyph);
        ASSERT_NE(E, nullptr);
        Area = E->EditingArea();
        // Outer and Inner below are worked out only for a glyph of exactly two contours.
        ASSERT_EQ(Contours(), 2);
        // The outer contour is the larger one.
        Outer = ContourBox(1).r - ContourBox(1).l > ContourBox(2).r - ContourBox(2).l ? 1 : 2;
        // With contours numbered 1 and 2, this picks whichever one Outer is not.
        Inner = 3 - Outer;
    }
    // Each contour has one entry in endPoints, holding the index of its last point.
    int Contours() const { return int(E->Outline().Outline()->endPoints.size()); }
    int Points() const { return int(E->Outline().Outline()->points.size()); }
    // Contour c counts from 1. Its points run from one past the previous contour's end point, or
    // from 0 for the first contour, up to its own end point. For example, with endPoints {16, 33},
    // contour 2 covers points 17 through 33.
    TBox ContourBox(int c) const {
        const TGlyphSimpleData& s = *E->Outline().Outline();
        TBox box;
        const int first = c == 1 ? 0 : s.endPoints[c - 2] + 1;
        for (int k = first; k <= s.endPoints[c - 1]; ++k) {
            box.l = std::min(box.l, s.points[k].x), box.r = std::max(box.r, s.points[k].x);
            box.b = std::min(box.b, s.points[k].y), box.t = std::max(box.t, s.points[k].y);
        }
        return box;
    }
    // Font units go to editing-area pixels, rounded to the nearest pixel.
    QPoint Pixel(double x, double y) const {
        const TPointD p = E->View().FontToScreen(x, y);
        return {int(std::lround(p.X)), int(std::lround(p.Y))};
    }
    // The middle of the inner contour's bounding box.
    QPoint Counter() const {
        const TBox b = ContourBox(Inner);
        return Pixel((b.l + b.r) / 2, (b.b + b.t) / 2);
    }
    // x lies halfway between the left edges of the outer and the inner boxes, and y at the inner
    // box's vertical middle. That puts the point between the two contours on the left side of the
    // letter.
    QPoint Ring() const {
        const TBox o = ContourBox(Outer), i = ContourBox(Inner);
        return Pixel((o.l + i.l) / 2, (i.b + i.t) / 2);
    }
    // A point near the area's top-left corner, which the fitted glyph leaves clear in these tests.
    QPoint Empty() const { return {5, 5}; }
    // The undo action's caption names the latest level, for example "&Undo Move contours".
    QString UndoText() const { return FindCommand(*Form, QStringLiteral("EditUndoItem"))->text(); }
    void Undo() { FindCommand(*Form, QStringLiteral("EditUndoItem"))->trigger(); }
    void Trigger(const char* name) { FindCommand(*Form, QString::fromLatin1(name))->trigger(); }
    std::vector<uint16_t> ContourSel() const { return E->Outline().SelectedContours; }
    // Ten pixels beyond the outer box's top-left corner. Font y grows upward, so o.t maps to the
    // top pixel row. A band from here to AllBottomRight encloses both contours, since the inner
    // one lies inside the outer.
    QPoint AllTopLeft() const {
        const TBox o = ContourBox(Outer);
        return Pixel(o.l, o.t) - QPoint(10, 10);
    }
    QPoint AllBottomRight() const {
        const TBox o = ContourBox(Outer);
        return Pixel(o.r, o.b) + QPoint(10, 10);
    }

    // The glyph number of "o", counted from 1.
    int Glyph = 0;
    // Contour numbers from 1, set in SetUp from the box widths.
    int Outer = 1, Inner = 2;
    TGlyphEditForm* E = nullptr;
    QWidget* Area = nullptr;
};

using TSel = std::vector<uint16_t>;

// In contour mode a click selects the contour under the mouse. Shift-click toggles one contour in
// or out of the selection, and a click on nothing clears it.
TEST_F(EditorInteraction, ClicksShiftClicksRubberBandsAndDoubleClick) {
    Click(Area, Counter());
    EXPECT_EQ(ContourSel(), TSel{uint16_t(Inner)}) << "the counter of the o is the inner contour";
    Click(Area, Ring());
    EXPECT_EQ(ContourSel(), TSel{uint16_t(Outer)}) << "the ring is the outer contour";
    Click(Area, Counter(), Qt::ShiftModifier);
    // The selection comes out sorted, {1, 2}, whichever contour was added first.
    EXPECT_EQ(ContourSel(), (TSel{1, 2}));
    Click(Area, Counter(), Qt::ShiftModifier);
    EXPECT_EQ(ContourSel(), TSel{uint16_t(Outer)});
    Click(Area, Empty());
    EXPECT_TRUE(ContourSel().empty());
    EXPECT_FALSE(FindCommand(*Form, QStringLiteral("EditCutItem"))->isEnabled());

    // A 4-pixel move is still a click; the rubber band takes what lies wholly inside.
    Press(Area, Empty());
    // A move of 4 pixels each way keeps the press a click; 5 pixels each way starts the rubber
    // band.
    MoveHeld(Area, Empty() + QPoint(4, 4));
    EXPECT_EQ(E->ToolMode(), TToolMode::RubberPressed);
    MoveHeld(Area, Empty() + QPoint(5, 5));
    EXPECT_EQ(E->ToolMode(), TToolMode::RubberBand);
    // A band from (5, 5) to (10, 10) encloses no contour, so the selection stays empty.
    Release(Area, Empty() + QPoint(5, 5));
    EXPECT_TRUE(ContourSel().empty());
    Drag(Area, AllTopLeft(), AllBottomRight());
    EXPECT_EQ(ContourSel(), (TSel{1, 2}));
    EXPECT_TRUE(FindCommand(*Form, QStringLiteral("EditCutItem"))->isEnabled());
    EXPECT_TRUE(FindCommand(*Form, QStringLiteral("ContoursChangeDirectionItem"))->isEnabled());

    // Double-click: point mode, selections cleared; the band takes every point.
    Send(Area, QEvent::MouseButtonDblClick, Empty(), Qt::LeftButton, Qt::LeftButton);
    // The release that ends the double-click gesture.
    Release(Area, Empty());
    EXPECT_FALSE(E->ContourMode());
    EXPECT_TRUE(FindCommand(*Form, QStringLiteral("ModePointItem"))->isChecked());
    EXPECT_TRUE(ContourSel().empty());
    // In point mode the same band selects every point of the glyph, which enables Add points.
    Drag(Area, AllTopLeft(), AllBottomRight());
    EXPECT_EQ(int(E->Outline().SelectedPoints.size()), Points());
    EXPECT_TRUE(FindCommand(*Form, QStringLiteral("PointsAddItem"))->isEnabled());
    // A click on a selected point keeps the selection; after a click on
    // nothing, it selects just that point.
    const TGlyphPoint& p = E->Outline().Outline()->points[0];
    Click(Area, Pixel(p.x, p.y));
    EXPECT_EQ(int(E->Outline().SelectedPoints.size()), Points());
    Click(Area, Empty());
    EXPECT_TRUE(E->Outline().SelectedPoints.empty());
    Click(Area, Pixel(p.x, p.y));
    EXPECT_EQ(E->Outline().SelectedPoints.size(), 1u);
    // A second double-click on nothing switches back to contour mode.
    Send(Area, QEvent::MouseButtonDblClick, Empty(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(E->ContourMode());
}

TEST_F(EditorInteraction, MoveDragWithRedrawWhileMovingThenUndoRestoresTheBytes) {
    // Snapping is off so that the drag's pixel offset is not pulled onto gridlines.
    Settings().RedrawWhileMoving = true;
    Settings().SnapToGridlines = false;
    const Bytes before = OutlineBytes(E);
    Click(Area, Ring());
    // A deep copy of the picture before the drag, to compare with what is drawn mid-drag.
    const QImage still = E->AreaImage().copy();
    Drag(Area, Ring(), Ring() + QPoint(37, 23), [&] {
        EXPECT_EQ(E->ToolMode(), TToolMode::MovingContours);
        EXPECT_EQ(OutlineBytes(E), before) << "a preview never touches the document";
        EXPECT_NE(E->AreaImage(), still) << "the moved copy is drawn";
    });
    // Only the release writes the move into the document, as a single undo level.
    EXPECT_EQ(E->ToolMode(), TToolMode::Idle);
    EXPECT_NE(OutlineBytes(E), before);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Move contours"));
    Undo();
    EXPECT_EQ(OutlineBytes(E), before);

    // Arrow keys: whole units, Shift ten.
    const size_t first = Outer == 1 ? 0 : size_t(E->Outline().Outline()->endPoints[0]) + 1;
    const double x0 = E->Outline().Outline()->points[first].x;
    // Right moves the selection 1 unit and Shift+Right moves it 10, 11 in all. Each key press
    // makes its own level, hence the two Undo calls.
    QTest::keyClick(E, Qt::Key_Right);
    QTest::keyClick(E, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(E->Outline().Outline()->points[first].x, x0 + 11);
    Undo();
    Undo();
    EXPECT_EQ(OutlineBytes(E), before);
    // Escape during a move drag: nothing changes.
    Press(Area, Ring());
    MoveHeld(Area, Ring() + QPoint(30, 0));
    QTest::keyClick(E, Qt::Key_Escape);
    Release(Area, Ring() + QPoint(30, 0));
    EXPECT_EQ(E->ToolMode(), TToolMode::Idle);
    EXPECT_EQ(OutlineBytes(E), before);
}

TEST_F(EditorInteraction, ScaleAndRotateHandles) {
    Settings().SnapToGridlines = false;
    Click(Area, Ring());
    // The selection frame in area pixels. Handles sit 5 pixels outside its edges.
    const TPixelRect r = E->SelectionRect();
    const TBox old = ContourBox(Outer);
    // Handle 5, bottom right, 40 pixels out both ways.
    const QPoint handle(r.right + 5, r.bottom + 5);
    // Dragging the bottom-right handle 40 pixels outward widens the contour. During the drag,
    // status panel 1 shows the scale, and it is emptied afterward.
    Drag(Area, handle, handle + QPoint(40, 40), [&] {
        EXPECT_EQ(E->ToolMode(), TToolMode::DraggingHandle);
        EXPECT_TRUE(Form->StatusPanel(1)->text().startsWith(QStringLiteral("Scale: (")))
            << Form->StatusPanel(1)->text().toStdString();
    });
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Stretch contours"));
    EXPECT_GT(ContourBox(Outer).r - ContourBox(Outer).l, old.r - old.l);
    EXPECT_TRUE(Form->StatusPanel(1)->text().isEmpty());
    Undo();

    // A second click on the selected contour shows the rotate handles.
    Click(Area, Ring());
    EXPECT_EQ(E->Tool().HandleMode, 2);
    const TPixelRect s = E->SelectionRect();
    const QPoint corner(s.right + 5, s.top - 5);
    // The top-right corner handle, dragged 60 pixels straight down, rotates the contour instead of
    // stretching it.
    Drag(Area, corner, corner + QPoint(0, 60),
         [&] { EXPECT_TRUE(Form->StatusPanel(1)->text().startsWith(QStringLiteral("rotating: "))); });
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Rotate contours"));
}

TEST_F(EditorInteraction, KeysRunThePointAndContourCommands) {
    const Bytes before = OutlineBytes(E);
    Click(Area, Counter());
    // With the inner contour selected, C reverses its direction and Delete removes it. Each key
    // adds one level.
    QTest::keyClick(E, Qt::Key_C);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Change direction"));
    QTest::keyClick(E, Qt::Key_Delete);
    EXPECT_EQ(Contours(), 1);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Delete contours"));
    Undo();
    Undo();
    EXPECT_EQ(OutlineBytes(E), before);

    Trigger("ModePointItem");
    Drag(Area, AllTopLeft(), AllBottomRight());
    const int n = Points();
    // Insert adds as many points as were selected, so selecting all of them doubles the count.
    QTest::keyClick(E, Qt::Key_Insert);
    EXPECT_EQ(Points(), 2 * n);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Add points"));
    QTest::keyClick(E, Qt::Key_F);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Off curve"));
    QTest::keyClick(E, Qt::Key_N);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo On curve"));
    QTest::keyClick(E, Qt::Key_Up);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Move points"));
    QTest::keyClick(E, Qt::Key_Delete);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Delete points"));
    EXPECT_LT(Points(), 2 * n);
    // One Undo for each of the five keys: Insert, F, N, Up and Delete.
    for (int k = 0; k < 5; ++k)
        Undo();
    EXPECT_EQ(OutlineBytes(E), before);
    // Without a selection the keys do nothing.
    E->Outline().SelectedPoints.clear();
    QTest::keyClick(E, Qt::Key_Insert);
    EXPECT_EQ(OutlineBytes(E), before);
}

TEST_F(EditorInteraction, ContextMenusFollowModeAndSelection) {
    const auto item = [](QMenu* m, const char* name) { return m->findChild<QAction*>(QString::fromLatin1(name)); };
    QMenu* contour = E->ContourMenu();
    QMenu* point = E->PointMenu();
    // A right click on nothing in contour mode opens the contour menu. Only New is enabled there,
    // since nothing is selected.
    Press(Area, Empty(), Qt::NoModifier, Qt::RightButton);
    Release(Area, Empty(), Qt::RightButton);
    EXPECT_TRUE(contour->isVisible());
    EXPECT_TRUE(item(contour, "PopupNewItem")->isEnabled());
    EXPECT_FALSE(item(contour, "PopupDeleteItem")->isEnabled());
    EXPECT_FALSE(item(contour, "PopupPropertiesItem")->isEnabled());
    contour->close();
    // A right click first selects the contour under the mouse, so the menu's selection items are
    // enabled. Undo stays disabled because no level exists yet.
    Press(Area, Counter(), Qt::NoModifier, Qt::RightButton);
    Release(Area, Counter(), Qt::RightButton);
    EXPECT_EQ(ContourSel(), TSel{uint16_t(Inner)});
    EXPECT_TRUE(item(contour, "PopupDeleteItem")->isEnabled());
    EXPECT_TRUE(item(contour, "PopupChangeDirectionItem")->isEnabled());
    EXPECT_TRUE(item(contour, "PopupPropertiesItem")->isEnabled());
    EXPECT_FALSE(item(contour, "PopupUndoItem")->isEnabled());
    const Bytes before = OutlineBytes(E);
    item(contour, "PopupChangeDirectionItem")->trigger();
    EXPECT_NE(OutlineBytes(E), before);
    contour->close();
    // The history items copy the frame's captions when the menu opens.
    QTest::keyClick(E, Qt::Key_Menu);
    EXPECT_TRUE(contour->isVisible());
    EXPECT_EQ(item(contour, "PopupUndoItem")->text(), QStringLiteral("&Undo Change direction"));
    EXPECT_TRUE(item(contour, "PopupUndoItem")->isEnabled());
    item(contour, "PopupUndoItem")->trigger();
    EXPECT_EQ(OutlineBytes(E), before);
    contour->close();

    // In point mode the point menu opens instead. With no point selected, every one of its items
    // is disabled.
    Trigger("TBPoint");
    Press(Area, Empty(), Qt::NoModifier, Qt::RightButton);
    Release(Area, Empty(), Qt::RightButton);
    EXPECT_TRUE(point->isVisible());
    for (const char* name : {"PopupAddPointsItem", "PopupDeletePointsItem", "PopupOnCurveItem", "PopupOffCurveItem",
                             "PopupJoinItem", "PopupSplitItem", "PopupPropertiesItem"})
        EXPECT_FALSE(item(point, name)->isEnabled()) << name;
    point->close();
    const TGlyphPoint& p = E->Outline().Outline()->points[0];
    // A right click on point 0 selects it. Every item but Join becomes enabled, and Join keeps its
    // status tip.
    Press(Area, Pixel(p.x, p.y), Qt::NoModifier, Qt::RightButton);
    Release(Area, Pixel(p.x, p.y), Qt::RightButton);
    for (const char* name : {"PopupAddPointsItem", "PopupDeletePointsItem", "PopupOnCurveItem", "PopupOffCurveItem",
                             "PopupPropertiesItem"})
        EXPECT_TRUE(item(point, name)->isEnabled()) << name;
    EXPECT_FALSE(item(point, "PopupJoinItem")->isEnabled());
    EXPECT_EQ(item(point, "PopupJoinItem")->statusTip(), QStringLiteral("Not available yet!"));
    point->close();
}

TEST_F(EditorInteraction, GuidesFromTheRulers) {
    QWidget* top = E->TopRulerWidget();
    const QPoint inArea(100, 120);
    // The ruler column that lies over x = 100 of the area, found by mapping through the editor.
    const QPoint onRuler = top->mapFrom(E, Area->mapTo(E, inArea));
    // Pressing on the ruler and releasing over area row 120 adds one horizontal guide. Its value
    // is that row's font y, rounded.
    Press(top, QPoint(onRuler.x(), 5));
    MoveHeld(top, onRuler);
    Release(top, onRuler);
    ASSERT_EQ(Form->HorizontalGuides().size(), 1);
    EXPECT_EQ(Form->HorizontalGuides()[0], int(std::lround(E->View().ScreenToFont(0, 120).Y)));
    // Dragged off the area, it goes.
    const int row = int(std::lround(E->View().FontToScreen(0, Form->HorizontalGuides()[0]).Y));
    // The dragged line is drawn over the drawing: moving it rebuilds nothing.
    Press(Area, QPoint(200, row));
    MoveHeld(Area, QPoint(210, row + 10));
    // The drawing is brought up to date first, so that only rebuilds caused by the later moves are
    // counted.
    E->AreaImage();
    const int64_t rebuilds = E->RebuildCount();
    // Moves the guide upward in 20-pixel steps, from row + 5 until y drops to -30 or below, which
    // leaves the area.
    for (int y = row + 5; y > -30; y -= 20)
        MoveHeld(Area, QPoint(220, y));
    E->AreaImage();
    EXPECT_EQ(E->RebuildCount(), rebuilds);
    // Releasing above the area removes the guide.
    Release(Area, QPoint(220, -30));
    EXPECT_TRUE(Form->HorizontalGuides().isEmpty());
    // No 101st guide.
    QList<int> full;
    for (int k = 0; k < 100; ++k)
        full.append(k * 10000);
    Form->SetGuides(false, full);
    QWidget* left = E->LeftRulerWidget();
    const QPoint at = left->mapFrom(E, Area->mapTo(E, QPoint(150, 100)));
    // A drag from the left ruler into the area would add a vertical guide, but with 100 already
    // present the count stays the same.
    Press(left, QPoint(5, at.y()));
    MoveHeld(left, at);
    Release(left, at);
    EXPECT_EQ(Form->VerticalGuides().size(), 100);
}

TEST_F(EditorInteraction, ZoomToolClickDoublesTheZoomAndComesUp) {
    QAction* zoomIn = FindCommand(*Form, QStringLiteral("TBZoomIn"));
    const double zoom = E->Zoom();
    // Arming the tool checks its button. One click at the area's centre then doubles the zoom,
    // disarms the tool and unchecks it.
    zoomIn->trigger();
    EXPECT_TRUE(zoomIn->isChecked());
    EXPECT_EQ(E->ToolMode(), TToolMode::ZoomArmed);
    Click(Area, QPoint(Area->width() / 2, Area->height() / 2));
    EXPECT_DOUBLE_EQ(E->Zoom(), zoom * 2);
    EXPECT_EQ(E->ToolMode(), TToolMode::Idle);
    EXPECT_FALSE(zoomIn->isChecked());
    // A zoom rectangle, then Escape during another one changes nothing.
    zoomIn->trigger();
    // The press-and-drag rectangle is ended by Escape before the release, so the zoom stays at
    // twice the start.
    Press(Area, QPoint(10, 10));
    MoveHeld(Area, QPoint(60, 60));
    QTest::keyClick(E, Qt::Key_Escape);
    Release(Area, QPoint(60, 60));
    EXPECT_DOUBLE_EQ(E->Zoom(), zoom * 2);
    EXPECT_EQ(E->ToolMode(), TToolMode::Idle);
}

TEST_F(EditorInteraction, NewContourToolWithTheDock) {
    const Bytes before = OutlineBytes(E);
    QDockWidget* dock = Form->TWApplyCancel();
    // The tool opens the Apply/Cancel dock. Each click adds one point, and Back removes the last
    // one.
    Trigger("ContoursNewItem");
    EXPECT_EQ(E->ToolMode(), TToolMode::NewContour);
    EXPECT_TRUE(dock->isVisible());
    for (const QPoint at : {QPoint(50, 50), QPoint(120, 60), QPoint(90, 140), QPoint(40, 120)})
        Click(Area, at);
    EXPECT_EQ(E->Tool().NewContourPoints().size(), 4u);
    dock->findChild<QPushButton*>(QStringLiteral("ButtonBack"))->click();
    EXPECT_EQ(E->Tool().NewContourPoints().size(), 3u);
    // The rubber end follows the mouse; over the window's buttons it sits
    // on the first point and the preview closes.
    const auto end = [&] { return QPoint(int(E->Tool().NewContourEnd().X), int(E->Tool().NewContourEnd().Y)); };
    // A hover move with no button held, which moves the rubber end.
    Send(Area, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(end(), QPoint(150, 150));
    const QImage open = Area->grab().toImage();
    QPushButton* apply = dock->findChild<QPushButton*>(QStringLiteral("ButtonApply"));
    // An enter event for the Apply button, given its local, window-relative and global positions.
    // It stands for the mouse leaving the area for the dock.
    QEnterEvent enter(QPointF(5, 5), QPointF(apply->mapTo(apply->window(), QPoint(5, 5))),
                      QPointF(apply->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(apply, &enter);
    EXPECT_EQ(end(), QPoint(50, 50));
    const QImage closed = Area->grab().toImage();
    // The rubber end's square moved from the mouse to the first point.
    EXPECT_NE(closed.pixel(147, 147), open.pixel(147, 147));
    EXPECT_NE(closed.pixel(47, 47), open.pixel(47, 47));
    Send(Area, QEvent::MouseMove, QPoint(150, 150), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Area->grab().toImage(), open) << "back over the area, the end follows the mouse again";
    // Entering the button again puts the end back on the first point before Apply takes the
    // contour.
    QApplication::sendEvent(apply, &enter);
    dock->findChild<QPushButton*>(QStringLiteral("ButtonApply"))->click();
    EXPECT_EQ(E->ToolMode(), TToolMode::Idle);
    EXPECT_FALSE(dock->isVisible());
    // Three points become contour 3. It is selected and adds one level.
    EXPECT_EQ(Contours(), 3);
    EXPECT_EQ(ContourSel(), TSel{3});
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo New contour"));
    Undo();
    EXPECT_EQ(OutlineBytes(E), before);
    // Escape cancels the tool.
    Trigger("ContoursNewItem");
    // Escape after one point closes the tool and the dock and writes nothing.
    Click(Area, QPoint(50, 50));
    QTest::keyClick(E, Qt::Key_Escape);
    EXPECT_EQ(E->ToolMode(), TToolMode::Idle);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(OutlineBytes(E), before);
}

TEST_F(EditorInteraction, CutCopyPasteThroughTheClipboard) {
    const Bytes before = OutlineBytes(E);
    const TGlyphSimpleData start = *E->Outline().Outline();
    QAction* paste = FindCommand(*Form, QStringLiteral("EditPasteItem"));
    // SetUp emptied the clipboard, so Paste starts disabled.
    EXPECT_FALSE(paste->isEnabled());
    Drag(Area, AllTopLeft(), AllBottomRight());
    // Copy puts the selected contours on the clipboard as a block under the glyph-contours format.
    // The parser must accept that block.
    Trigger("EditCopyItem");
    const QString format = QString::fromLatin1(kGlyphContoursFormat);
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(format));
    const QByteArray block = QApplication::clipboard()->mimeData()->data(format);
    ASSERT_TRUE(
        ParseContourBlock(ByteSpan(reinterpret_cast<const uint8_t*>(block.constData()), size_t(block.size())), 0));
    // Paste's enabled state is recomputed here from the clipboard's contents.
    Form->UpdateMenuItems();
    EXPECT_TRUE(paste->isEnabled());
    // The pasted copies are added after the existing contours, as 3 and 4, and are selected.
    paste->trigger();
    EXPECT_EQ(Contours(), 4);
    EXPECT_EQ(ContourSel(), (TSel{3, 4}));
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Paste contours"));
    Undo();
    EXPECT_EQ(OutlineBytes(E), before);

    // Cut then paste gives the glyph's contours back (renumbered at the end).
    E->Outline().SelectedContours = {1, 2};
    E->Repaint();
    Trigger("EditCutItem");
    EXPECT_EQ(Contours(), 0);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Cut contours"));
    Trigger("EditPasteItem");
    // The cut took the glyph's hinting, which no longer fits its outline.
    TGlyphSimpleData unhinted = start;
    unhinted.instructions.clear();
    LEWriter w;
    records::WriteOutline(unhinted, w);
    EXPECT_EQ(OutlineBytes(E), w.Data());
    Undo();
    Undo();
    EXPECT_EQ(OutlineBytes(E), before);

    // A malformed block from another program: a message, nothing changed, no level.
    const QString undoBefore = UndoText();
    // setMimeData takes ownership of the data, so it is not deleted here.
    auto* junk = new QMimeData;
    QByteArray bad = block;
    // The only byte that differs from the valid block.
    bad[8] = char(0x7f);  // a contour count that does not fit the size
    junk->setData(format, bad);
    QApplication::clipboard()->setMimeData(junk);
    // Boxes is cleared so that only messages from this paste are counted.
    Boxes.Clear();
    Trigger("EditPasteItem");
    EXPECT_EQ(Boxes.Texts(), QStringList{QString::fromLatin1(kUnusableContourBlock)});
    EXPECT_EQ(OutlineBytes(E), before);
    // The caption is unchanged, so the failed paste added no level.
    EXPECT_EQ(UndoText(), undoBefore);

    // An image enables Paste and is traced with the paste settings: ink of
    // grey 100 lies above their threshold and adds nothing, without a word;
    // black ink becomes one "Add converted bitmap" level.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto ink = [&](QRgb colour) {
        for (int y = 16; y < 48; ++y)
            for (int x = 16; x < 48; ++x)
                image.setPixel(x, y, colour);
        // Putting the image on the clipboard replaces the contour block. The menus are recomputed
        // so Paste reflects the image.
        QApplication::clipboard()->setImage(image);
        Form->UpdateMenuItems();
    };
    // The progress window runs through the dialog seam: wait for the outcome.
    const auto waitForTrace = [this] {
        Modal.Queue([](QDialog& d) {
            auto& progress = dynamic_cast<TGenerateContoursCancelForm&>(d);
            EXPECT_TRUE(QTest::qWaitFor([&progress] { return progress.Finished(); }, 30000));
            return progress.result();
        });
    };
    ink(qRgb(100, 100, 100));
    EXPECT_TRUE(paste->isEnabled());
    Boxes.Clear();
    waitForTrace();
    paste->trigger();
    EXPECT_EQ(Boxes.Texts(), QStringList{});
    EXPECT_EQ(OutlineBytes(E), before);
    EXPECT_EQ(UndoText(), undoBefore);
    ink(qRgb(0, 0, 0));
    waitForTrace();
    paste->trigger();
    EXPECT_EQ(Boxes.Texts(), QStringList{});
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Add converted bitmap"));
    Undo();
    EXPECT_EQ(OutlineBytes(E), before);
    // Plain text is neither a contour block nor an image, so Paste goes disabled.
    QApplication::clipboard()->setText(QStringLiteral("neither"));
    Form->UpdateMenuItems();
    EXPECT_FALSE(paste->isEnabled());
}

// The source the replaced hook reports. The hook is a captureless lambda stored as a function
// pointer, so it reads this global instead of capturing.
QObject* DropSource = nullptr;

TEST_F(EditorInteraction, DropsOnlyFromTheSamplesStrip) {
    Drag(Area, AllTopLeft(), AllBottomRight());
    // The block the editor itself would produce from the selection, both contours here.
    const Bytes block = E->CopyContours();
    const Bytes before = OutlineBytes(E);
    QWidget samples, other;
    samples.setObjectName(QString::fromLatin1(kSamplesDragSource));
    other.setObjectName(QStringLiteral("SomethingElse"));
    // The hook is swapped so the editor sees whichever object `drop` names as the drag's source,
    // and it is restored at the end.
    auto* saved = TGlyphEditForm::DragSourceOf;
    TGlyphEditForm::DragSourceOf = [](const QDropEvent*) { return DropSource; };
    // Sends a drag-enter, then a drop, at the area's centre, and reports whether each was
    // accepted.
    const auto drop = [&](QObject* source, const QByteArray& bytes) {
        DropSource = source;
        QMimeData data;
        data.setData(QString::fromLatin1(kGlyphContoursFormat), bytes);
        const QPointF at(Area->width() / 2, Area->height() / 2);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Area, &enter);
        QDropEvent ev(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Area, &ev);
        return std::pair{enter.isAccepted(), ev.isAccepted()};
    };
    const QByteArray bytes(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    // From any other source both the enter and the drop are refused.
    EXPECT_EQ(drop(&other, bytes), std::pair(false, false));
    EXPECT_EQ(OutlineBytes(E), before);
    Boxes.Clear();
    // The first 20 bytes pass the source check and are accepted, but they add nothing and raise no
    // message.
    EXPECT_EQ(drop(&samples, bytes.left(20)), std::pair(true, true));
    EXPECT_EQ(OutlineBytes(E), before) << "a bad block is ignored";
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << "silently";
    // The whole block adds both contours as 3 and 4, in one level.
    EXPECT_EQ(drop(&samples, bytes), std::pair(true, true));
    EXPECT_EQ(Contours(), 4);
    EXPECT_EQ(UndoText(), QStringLiteral("&Undo Drag Sample"));
    Undo();
    EXPECT_EQ(OutlineBytes(E), before);
    TGlyphEditForm::DragSourceOf = saved;
}

// The pictures of the interaction on a real X display (the ui_xvfb_windows
// run; the headless run skips): rotate handles, a rubber band mid-drag,
// guides, the New Contour tool with its window, and both context menus.
using RealX = UiFixture;

TEST_F(RealX, EditorInteractionScreenshots) {
    // Skips the test when no X display is present.
    OVL_NEED_X_DISPLAY();
    Form->resize(1200, 900);
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shots.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TMDIChild* o = Form->CurrentOverview();
    const int g = GlyphNamed(o, QStringLiteral("o"));
    TGlyphEditForm* e = Form->Editor().OpenGlyphEditor(o, g);
    ASSERT_NE(e, nullptr);
    // Resizes the sub-window that holds the new editor.
    Form->MdiArea()->currentSubWindow()->resize(700, 560);
    // Fitted once the editing area has its new size.
    Settled([area = e->EditingArea()] { return area->size(); });
    e->FitGlyph();
    QWidget* area = e->EditingArea();
    // Each call takes a fresh capture of the form once it has settled.
    const auto screen = [&] { return SettledScreen(Form.get()); };
    const auto pixel = [&](double x, double y) {
        const TPointD p = e->View().FontToScreen(x, y);
        return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
    };
    const TGlyphSimpleData& s = *e->Outline().Outline();
    // A point on the ring: halfway between the first points of both contours.
    const TGlyphPoint& a = s.points[0];
    const TGlyphPoint& b = s.points[size_t(s.endPoints[0]) + 1];
    const QPoint ring = pixel((a.x + b.x) / 2, (a.y + b.y) / 2);
    // The first click selects the outer contour; the second shows the rotate handles.
    Click(area, ring);
    Click(area, ring);
    EXPECT_TRUE(SaveScreenshot(screen(), QStringLiteral("editor-rotate-handles")));

    // The screenshot is taken mid-drag, before the release ends the band.
    Press(area, QPoint(20, 20));
    MoveHeld(area, QPoint(200, 160));
    EXPECT_TRUE(SaveScreenshot(screen(), QStringLiteral("editor-rubber-band")));
    Release(area, QPoint(200, 160));

    Form->SetGuides(true, {0, 1100});
    Form->SetGuides(false, {600});
    QWidget* top = e->TopRulerWidget();
    // A guide being dragged from the top ruler into the area, captured before its release.
    Press(top, QPoint(300, 5));
    MoveHeld(top, top->mapFrom(e, area->mapTo(e, QPoint(300, 250))));
    EXPECT_TRUE(SaveScreenshot(screen(), QStringLiteral("editor-guides")));
    Release(top, top->mapFrom(e, area->mapTo(e, QPoint(300, 250))));

    // Three points and a hover move show the rubber end. Escape then cancels the tool without
    // changing the glyph.
    FindCommand(*Form, QStringLiteral("ContoursNewItem"))->trigger();
    for (const QPoint at : {QPoint(60, 60), QPoint(160, 40), QPoint(220, 140)})
        Click(area, at);
    Send(area, QEvent::MouseMove, QPoint(120, 200), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(SaveScreenshot(screen(), QStringLiteral("new-contour")));
    QTest::keyClick(e, Qt::Key_Escape);

    Click(area, ring);
    // Opens the contour menu at the ring point directly, with the contour selected by the click
    // just before.
    e->OpenContextMenu(ring);
    EXPECT_TRUE(SaveScreenshot(screen(), QStringLiteral("popup-contour")));
    e->ContourMenu()->close();
    // Point mode, point a selected, then the point menu at that point.
    FindCommand(*Form, QStringLiteral("TBPoint"))->trigger();
    Click(area, pixel(a.x, a.y));
    e->OpenContextMenu(pixel(a.x, a.y));
    EXPECT_TRUE(SaveScreenshot(screen(), QStringLiteral("popup-point")));
    e->PointMenu()->close();
}

}  // namespace
