// The glyph editor end to end on a real X display (the ui_xvfb_windows
// test; the headless run skips): "g" of a DejaVu Sans copy opened by a
// double-click in the overview, its contours turned a quarter and halved
// through the Transform window's Apply buttons, undone and redone from the
// Edit menu, saved. Outside tools then judge the file: ots-sanitize takes
// it, FreeType reads "g" as the rounded transform of the original and every
// other glyph as it was; undoing everything saves the very bytes saved
// right after the editor opened.
#include "editor_fixture.h"
#include "ui_fixture.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <map>
#include <set>

#include "editor/glyph_edit_form.h"
#include "editor/transform_window.h"
#include "outside_tools.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using RealX = UiFixture;

struct TFtPoint {
    long x, y;
};

std::vector<TFtPoint> PointsOf(const QString& line) {
    std::vector<TFtPoint> points;
    for (const QString& item : line.section(QLatin1Char(':'), 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!item.contains(QLatin1Char(',')))
            continue;
        const QString xy = item.left(item.size() - 1);
        points.push_back({xy.section(QLatin1Char(','), 0, 0).toLong(), xy.section(QLatin1Char(','), 1, 1).toLong()});
    }
    return points;
}

TEST_F(RealX, EditorRotatesAndScalesUndoesAndSavesWhatOutsideToolsRead) {
    OVL_NEED_X_DISPLAY();
    Settings().BackupOriginal = false;
    Form->resize(1200, 900);
    const QString path = CopyOfDejaVu(QStringLiteral("editor-e2e.ttf"));
    const QString original = Dir.filePath(QStringLiteral("original.ttf"));
    ASSERT_TRUE(QFile::copy(path, original));
    Form->Files().OpenFontFile(path);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    qobject_cast<QMdiSubWindow*>(o->parentWidget())->showMaximized();
    const int g = GlyphNamed(o, QStringLiteral("g"));
    ASSERT_GT(g, 0);

    // A double-click on the glyph's cell, scrolled into view.
    const QRect cell = ScrollCellIntoView(o, g);
    ASSERT_TRUE(o->viewport()->rect().contains(cell));
    QTest::mouseDClick(o->viewport(), Qt::LeftButton, {}, cell.center());
    const auto editor = [&] { return qobject_cast<TGlyphEditForm*>(Form->MdiArea()->currentSubWindow()->widget()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }));
    auto* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Glyph(), g);
    // It opened maximized over the maximized overview; a window of its own.
    Form->MdiArea()->currentSubWindow()->showNormal();
    Form->MdiArea()->currentSubWindow()->resize(700, 560);
    e->FitGlyph();
    Form->Files().FileSaveItemClick();
    const QByteArray opened = FileBytes(path);
    ASSERT_FALSE(opened.isEmpty());

    // Every contour selected through the editor; a quarter turn, then half size.
    const TGlyphSimpleData* s = e->Outline().Outline();
    ASSERT_NE(s, nullptr);
    e->Outline().SelectedContours.clear();
    for (size_t c = 1; c <= s->endPoints.size(); ++c)
        e->Outline().SelectedContours.push_back(uint16_t(c));
    e->Repaint();
    TTransformWindow* transform = Form->TransformWindow();
    transform->setCurrentIndex(1);
    transform->findChild<QLineEdit*>(QStringLiteral("VrcExtendedSpinEditRotation"))->setText(QStringLiteral("90"));
    transform->findChild<QPushButton*>(QStringLiteral("btnApplyRotation"))->click();
    transform->setCurrentIndex(2);
    for (const char* field : {"VrcExtendedSpinEditHScale", "VrcExtendedSpinEditVScale"})
        transform->findChild<QLineEdit*>(QString::fromLatin1(field))->setText(QStringLiteral("50"));
    transform->findChild<QPushButton*>(QStringLiteral("btnApplyScale"))->click();
    EXPECT_TRUE(SaveScreenshot(SettledScreen(Form.get()), QStringLiteral("editor-contour")));
    for (int page = 0; page < transform->count(); ++page) {
        transform->setCurrentIndex(page);
        EXPECT_TRUE(
            SaveScreenshot(SettledGrab(transform), QStringLiteral("transform-") + transform->tabText(page).toLower()));
    }

    QAction* undo = FindCommand(*Form, QStringLiteral("EditUndoItem"));
    QAction* redo = FindCommand(*Form, QStringLiteral("EditRedoItem"));
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Stretch contours"));
    undo->trigger();
    undo->trigger();
    EXPECT_FALSE(undo->isEnabled());
    redo->trigger();
    redo->trigger();
    EXPECT_FALSE(redo->isEnabled());
    Form->Files().FileSaveItemClick();
    const QString edited = Dir.filePath(QStringLiteral("edited.ttf"));
    ASSERT_TRUE(QFile::copy(path, edited));

    // Point mode for the picture.
    FindCommand(*Form, QStringLiteral("TBPoint"))->trigger();
    e->Outline().SelectedPoints = {1, 2, 3, 4};
    e->Repaint();
    EXPECT_TRUE(SaveScreenshot(SettledScreen(Form.get()), QStringLiteral("editor-point")));
    FindCommand(*Form, QStringLiteral("TBContour"))->trigger();

    EXPECT_EQ(NewOtsMessages(original, edited), std::set<std::string>{});
    EXPECT_EQ(FreeTypeErrors(edited), QStringList{});
    const std::map<int, QString> before = UnscaledOutlines(original), after = UnscaledOutlines(edited);
    ASSERT_EQ(before.size(), after.size());
    // Composites built on "g" (gbreve, gcommaaccent, ...) change with it.
    const std::set<int> usesG = GlyphsBuiltOn(*o->Document()->Glyf, g);
    ASSERT_GT(usesG.size(), 1u);
    for (const auto& [id, line] : before)
        if (!usesG.count(id + 1))
            ASSERT_EQ(after.at(id), line) << "glyph " << id;
    // "g": every point moved as the quarter turn clockwise at half size
    // moves it, up to rounding to whole units (compared relative to the
    // first point, so the centre of the turn does not matter).
    const std::vector<TFtPoint> p = PointsOf(before.at(g - 1)), q = PointsOf(after.at(g - 1));
    ASSERT_EQ(p.size(), q.size());
    ASSERT_GT(p.size(), 10u);
    for (size_t i = 1; i < p.size(); ++i) {
        const double dx = double(p[i].x - p[0].x), dy = double(p[i].y - p[0].y);
        const double wantX = 0.5 * dy, wantY = -0.5 * dx;  // (x, y) -> (y, -x), halved
        EXPECT_LE(std::abs(double(q[i].x - q[0].x) - wantX), 1.0) << "point " << i;
        EXPECT_LE(std::abs(double(q[i].y - q[0].y) - wantY), 1.0) << "point " << i;
    }

    // Undoing both gives back the bytes saved right after opening.
    undo->trigger();
    undo->trigger();
    Form->Files().FileSaveItemClick();
    EXPECT_TRUE(FileBytes(path) == opened) << "undo restores the exact outline";
}

}  // namespace
