// The glyph editor end to end on a real X display with the mouse and the
// keyboard only (the ui_xvfb_windows test; the headless run skips): "o" of
// a DejaVu Sans copy opened by a double-click in the overview; its inner
// contour dragged; point mode by double-click; the inner contour's points
// taken by a rubber band, then Insert, F, N and Delete; a new contour drawn
// with the New Contour tool (left, right, left) and its Apply button; the
// inner contour cut and pasted. Undoing everything saves the very bytes
// saved right after opening; redoing everything and saving gives a font
// that ots-sanitize takes, whose "o" FreeType reads with the expected
// contours and points, and whose other glyphs are unchanged.
#include "editor_fixture.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "editor/glyph_edit_form.h"
#include "font/glyph_records.h"
#include "outside_tools.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using RealX = UiFixture;

// "u 82 adv 1253 c 2 p 34: e16 e33 x,yn ...": the end points and the points.
struct TFtGlyph {
    std::vector<int> Ends;
    std::vector<TGlyphPoint> Points;  // whole units
};

TFtGlyph Parse(const QString& line) {
    TFtGlyph g;
    for (const QString& item : line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (item.startsWith(QLatin1Char('e'))) {
            g.Ends.push_back(item.mid(1).toInt());
            continue;
        }
        const QString xy = item.left(item.size() - 1);
        g.Points.push_back({item.endsWith(QLatin1Char('n')), xy.section(QLatin1Char(','), 0, 0).toDouble(),
                            xy.section(QLatin1Char(','), 1, 1).toDouble()});
    }
    return g;
}

// Keys go where a real keyboard's would: to the widget with the focus.
void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, mods);
    QApplication::processEvents();
}

// A press, moves in ten steps with the button held, a release.
void Drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int k = 1; k <= 10; ++k)
        QTest::mouseMove(w, from + (to - from) * k / 10);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// A double-click as the window system delivers it.
void DoubleClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

TEST_F(RealX, EditorByMouseAndKeysUndoesRedoesAndSavesWhatOutsideToolsRead) {
    OVL_NEED_X_DISPLAY();
    Settings().BackupOriginal = false;
    Settings().SnapToGridlines = false;
    QApplication::clipboard()->clear();
    Form->resize(1200, 900);
    const QString path = CopyOfDejaVu(QStringLiteral("editor-keys.ttf"));
    const QString original = Dir.filePath(QStringLiteral("original.ttf"));
    ASSERT_TRUE(QFile::copy(path, original));
    Form->Files().OpenFontFile(path);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Form->activateWindow();
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    qobject_cast<QMdiSubWindow*>(o->parentWidget())->showMaximized();
    const int glyph = GlyphNamed(o, QStringLiteral("o"));
    ASSERT_GT(glyph, 0);

    // "o" opened by a double-click on its cell, scrolled into view.
    const QRect cell = ScrollCellIntoView(o, glyph);
    ASSERT_TRUE(o->viewport()->rect().contains(cell));
    DoubleClick(o->viewport(), cell.center());
    const auto editor = [&] { return qobject_cast<TGlyphEditForm*>(Form->MdiArea()->currentSubWindow()->widget()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }));
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Glyph(), glyph);
    // Fitted by the toolbar's "Center" button once the window has its size.
    Settled([area = e->EditingArea()] { return area->size(); });
    QAction* centre = FindCommand(*Form, QStringLiteral("TBCenter"));
    QWidget* centreButton = nullptr;
    for (QToolBar* bar : Form->findChildren<QToolBar*>())
        if (QWidget* w = bar->widgetForAction(centre); w && w->isVisible())
            centreButton = w;
    ASSERT_NE(centreButton, nullptr);
    QTest::mouseClick(centreButton, Qt::LeftButton);
    QWidget* area = e->EditingArea();
    const auto pixel = [&](double x, double y) {
        const TPointD p = e->View().FontToScreen(x, y);
        return QPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
    };
    const auto outline = [&]() -> const TGlyphSimpleData& { return *e->Outline().Outline(); };
    const auto first = [&](int c) { return c == 1 ? 0 : outline().endPoints[size_t(c) - 2] + 1; };
    const auto count = [&](int c) { return outline().endPoints[size_t(c) - 1] - first(c) + 1; };
    const auto undoText = [&] { return FindCommand(*Form, QStringLiteral("EditUndoItem"))->text(); };
    ASSERT_EQ(outline().endPoints.size(), 2u);
    const auto boxOf = [&](int c) {
        double l = 1e9, r = -1e9, b = 1e9, t = -1e9;
        for (int k = first(c); k < first(c) + count(c); ++k) {
            l = std::min(l, outline().points[size_t(k)].x), r = std::max(r, outline().points[size_t(k)].x);
            b = std::min(b, outline().points[size_t(k)].y), t = std::max(t, outline().points[size_t(k)].y);
        }
        return std::array<double, 4>{l, b, r, t};
    };
    const auto centreOf = [&](int c) {
        const std::array<double, 4> box = boxOf(c);
        return pixel((box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
    };
    // The ring is the wider contour, the counter the other.
    const int outer = boxOf(1)[2] - boxOf(1)[0] > boxOf(2)[2] - boxOf(2)[0] ? 1 : 2, inner = 3 - outer;
    const int outerPoints = count(outer), innerPoints = count(inner), firstPoints = count(1);

    // Saved once opened: opening drops the glyph's instructions.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, 5));
    Key(Qt::Key_S, Qt::ControlModifier);
    const QByteArray opened = FileBytes(path);
    ASSERT_FALSE(opened.isEmpty());
    ASSERT_EQ(QApplication::focusWidget(), e) << "a press in the editing area takes the keyboard";

    // 1. The inner contour, clicked in the counter, dragged 12 pixels
    // right and 8 up: it lands on whole units, the ring stays.
    const std::vector<TGlyphPoint> before = outline().points;
    QTest::mouseClick(area, Qt::LeftButton, {}, centreOf(inner));
    EXPECT_EQ(e->Outline().SelectedContours, std::vector<uint16_t>{uint16_t(inner)});
    Drag(area, centreOf(inner), centreOf(inner) + QPoint(12, -8));
    EXPECT_EQ(undoText(), QStringLiteral("&Undo Move contours"));
    const double dx = outline().points[size_t(first(inner))].x - before[size_t(first(inner))].x;
    const double dy = outline().points[size_t(first(inner))].y - before[size_t(first(inner))].y;
    EXPECT_NEAR(dx, 12 * 1000 / e->Zoom(), 1000 / e->Zoom() + 1);
    EXPECT_NEAR(dy, 8 * 1000 / e->Zoom(), 1000 / e->Zoom() + 1);
    for (int k = 0; k < outerPoints + innerPoints; ++k) {
        const bool moved = k >= first(inner) && k < first(inner) + innerPoints;
        EXPECT_NEAR(outline().points[size_t(k)].x, before[size_t(k)].x + (moved ? dx : 0), 1e-9) << k;
        EXPECT_NEAR(outline().points[size_t(k)].y, before[size_t(k)].y + (moved ? dy : 0), 1e-9) << k;
    }

    // 2. A double-click on empty space: point mode.
    DoubleClick(area, QPoint(5, 5));
    EXPECT_FALSE(e->ContourMode());
    EXPECT_TRUE(FindCommand(*Form, QStringLiteral("ModePointItem"))->isChecked());

    // 3. A rubber band around the counter takes exactly its points.
    int l = 100000, t = 100000, r = -100000, b = -100000;
    for (int k = first(inner); k < first(inner) + innerPoints; ++k) {
        const QPoint q = pixel(outline().points[size_t(k)].x, outline().points[size_t(k)].y);
        l = std::min(l, q.x()), r = std::max(r, q.x()), t = std::min(t, q.y()), b = std::max(b, q.y());
    }
    Drag(area, QPoint(l - 2, t - 2), QPoint(r + 2, b + 2));
    std::vector<uint16_t> innerNumbers;
    for (int k = first(inner); k < first(inner) + innerPoints; ++k)
        innerNumbers.push_back(uint16_t(k + 1));
    EXPECT_EQ(e->Outline().SelectedPoints, innerNumbers);

    // 4. Insert: a midpoint after each (the last wraps to the first); the
    // new points are selected. F, N: off and on the curve. Delete: the new
    // points go but the contour's last.
    Key(Qt::Key_Insert);
    EXPECT_EQ(undoText(), QStringLiteral("&Undo Add points"));
    ASSERT_EQ(count(inner), 2 * innerPoints);
    EXPECT_EQ(e->Outline().SelectedPoints.size(), size_t(innerPoints));
    Key(Qt::Key_F);
    EXPECT_EQ(undoText(), QStringLiteral("&Undo Off curve"));
    for (const uint16_t n : e->Outline().SelectedPoints)
        EXPECT_FALSE(outline().points[n - 1u].onCurve) << n;
    Key(Qt::Key_N);
    EXPECT_EQ(undoText(), QStringLiteral("&Undo On curve"));
    for (const uint16_t n : e->Outline().SelectedPoints)
        EXPECT_TRUE(outline().points[n - 1u].onCurve) << n;
    Key(Qt::Key_Delete);
    EXPECT_EQ(undoText(), QStringLiteral("&Undo Delete points"));
    EXPECT_EQ(count(inner), innerPoints + 1);

    // 5. Back to contour mode; "New..." from the context menu; three
    // clicks (left, right, left) in the top left corner.
    DoubleClick(area, QPoint(5, 5));
    ASSERT_TRUE(e->ContourMode());
    QTest::mouseClick(area, Qt::RightButton, {}, QPoint(5, 5));
    QMenu* menu = e->ContourMenu();
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    QAction* newItem = menu->findChild<QAction*>(QStringLiteral("PopupNewItem"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(newItem).center());
    ASSERT_EQ(e->ToolMode(), TToolMode::NewContour);
    QDockWidget* dock = Form->TWApplyCancel();
    ASSERT_TRUE(QTest::qWaitFor([dock] { return dock->isVisible(); }, 2000));
    const QPoint clicks[] = {QPoint(30, 40), QPoint(90, 20), QPoint(100, 90)};
    QTest::mouseClick(area, Qt::LeftButton, {}, clicks[0]);
    QTest::mouseClick(area, Qt::RightButton, {}, clicks[1]);
    QTest::mouseClick(area, Qt::LeftButton, {}, clicks[2]);
    ASSERT_EQ(e->Tool().NewContourPoints().size(), 3u);
    const std::vector<TGlyphPoint> drawn = e->Tool().NewContourPoints();
    // The pointer over "Apply": the rubber end sits on the first point.
    QPushButton* apply = dock->findChild<QPushButton*>(QStringLiteral("ButtonApply"));
    QTest::mouseMove(area, QPoint(140, 120));
    QTest::mouseMove(apply, apply->rect().center());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return e->Tool().NewContourEnd().X == clicks[0].x() && e->Tool().NewContourEnd().Y == clicks[0].y(); },
        3000));
    EXPECT_TRUE(SaveScreenshot(SettledScreen(Form.get()), QStringLiteral("new-contour-closed")));
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(e->ToolMode(), TToolMode::Idle);
    EXPECT_TRUE(QTest::qWaitFor([dock] { return !dock->isVisible(); }, 2000));
    EXPECT_EQ(undoText(), QStringLiteral("&Undo New contour"));
    ASSERT_EQ(outline().endPoints.size(), 3u);
    EXPECT_EQ(e->Outline().SelectedContours, std::vector<uint16_t>{3});

    // 6. The inner contour cut and pasted: it comes back as the last one.
    QTest::mouseClick(area, Qt::LeftButton, {}, centreOf(inner));
    ASSERT_EQ(e->Outline().SelectedContours, std::vector<uint16_t>{uint16_t(inner)});
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(undoText(), QStringLiteral("&Undo Cut contours"));
    ASSERT_EQ(outline().endPoints.size(), 2u);
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kGlyphContoursFormat)));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(undoText(), QStringLiteral("&Undo Paste contours"));
    ASSERT_EQ(outline().endPoints.size(), 3u);
    EXPECT_EQ(e->Outline().SelectedContours, std::vector<uint16_t>{3});
    EXPECT_EQ(count(2), 3);
    EXPECT_EQ(count(3), innerPoints + 1);
    const Bytes edited = OutlineBytes(e);

    // 7. Undo everything: the bytes saved right after opening.
    const QStringList levels = {"Paste contours", "Cut contours", "New contour", "Delete points",
                                "On curve",       "Off curve",    "Add points",  "Move contours"};
    QAction* undo = FindCommand(*Form, QStringLiteral("EditUndoItem"));
    QAction* redo = FindCommand(*Form, QStringLiteral("EditRedoItem"));
    for (const QString& level : levels) {
        EXPECT_EQ(undo->text(), QStringLiteral("&Undo ") + level);
        Key(Qt::Key_Z, Qt::ControlModifier);
    }
    EXPECT_FALSE(undo->isEnabled());
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(FileBytes(path) == opened) << "undo restores the exact glyph";

    // 8. Redo everything and save.
    for (qsizetype k = levels.size() - 1; k >= 0; --k) {
        EXPECT_EQ(redo->text(), QStringLiteral("&Redo ") + levels[k]);
        Key(Qt::Key_Y, Qt::ControlModifier);
    }
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(OutlineBytes(e), edited) << "redo gives back the exact edit";
    Key(Qt::Key_S, Qt::ControlModifier);
    const QString saved = Dir.filePath(QStringLiteral("saved.ttf"));
    ASSERT_TRUE(QFile::copy(path, saved));

    // Outside tools.
    EXPECT_EQ(NewOtsMessages(original, saved), std::set<std::string>{});
    EXPECT_EQ(FreeTypeErrors(saved), QStringList{});
    const std::map<int, QString> was = UnscaledOutlines(original), now = UnscaledOutlines(saved);
    ASSERT_EQ(was.size(), now.size());
    // Composites built on "o" (oacute, ograve, ...) change with it.
    const std::set<int> usesO = GlyphsBuiltOn(*o->Document()->Glyf, glyph);
    for (const auto& [id, line] : was)
        if (!usesO.count(id + 1))
            ASSERT_EQ(now.at(id), line) << "glyph " << id;
    // "o": the ring, the drawn contour (on, off, on at the clicked font
    // positions rounded), the counter with one point more than it had.
    const TFtGlyph before0 = Parse(was.at(glyph - 1)), after0 = Parse(now.at(glyph - 1));
    ASSERT_EQ(before0.Ends, (std::vector<int>{firstPoints - 1, outerPoints + innerPoints - 1}));
    const size_t outerAt = outer == 1 ? 0 : size_t(firstPoints), innerAt = inner == 1 ? 0 : size_t(firstPoints);
    EXPECT_EQ(after0.Ends, (std::vector<int>{outerPoints - 1, outerPoints + 2, outerPoints + 3 + innerPoints}));
    ASSERT_EQ(after0.Points.size(), size_t(outerPoints + 3 + innerPoints + 1));
    // FreeType puts the origin at xMin - leftSideBearing. The drawn contour
    // lies left of the ring and the stored bearing stays, so every point
    // reads shifted right by the fall of xMin.
    double oldMin = 1e9, newMin = 1e9;
    for (const TGlyphPoint& p : before)
        oldMin = std::min(oldMin, p.x);
    for (const TGlyphPoint& p : outline().points)
        newMin = std::min(newMin, p.x);
    const double shift = oldMin - double(RoundEven(newMin));
    EXPECT_GT(shift, 0);
    for (int k = 0; k < outerPoints; ++k) {
        EXPECT_EQ(after0.Points[size_t(k)].x, before0.Points[outerAt + size_t(k)].x + shift) << k;
        EXPECT_EQ(after0.Points[size_t(k)].y, before0.Points[outerAt + size_t(k)].y) << k;
    }
    for (size_t k = 0; k < 3; ++k) {
        const TGlyphPoint& p = after0.Points[size_t(outerPoints) + k];
        EXPECT_EQ(p.onCurve, k != 1) << k;
        EXPECT_LE(std::abs(p.x - (drawn[k].x + shift)), 0.5) << k;
        EXPECT_LE(std::abs(p.y - drawn[k].y), 0.5) << k;
    }
    // The counter's first point moved by the drag.
    const TGlyphPoint& moved = after0.Points[size_t(outerPoints) + 3];
    EXPECT_LE(std::abs(moved.x - (before0.Points[innerAt].x + dx + shift)), 0.5);
    EXPECT_LE(std::abs(moved.y - (before0.Points[innerAt].y + dy)), 0.5);
}

}  // namespace
