// The glyph editor window opened from the overview: where it opens, what it
// shows, its history through the Edit menu, and a valid font after saving.
#include "ui_fixture.h"

#include <QLabel>
#include "editor_fixture.h"

#include <QProcess>
#include <QPushButton>

#include "app/commands/editor_commands.h"
#include "edit/transform_window.h"
#include "editor/glyph_edit_form.h"
#include "editor/transform_window.h"
#include "font/glyph_records.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using Editor = UiFixture;

TEST_F(Editor, OpensFitsUndoesThroughTheMenuAndSavesAValidFont) {
    const QString path = CopyOfDejaVu(QStringLiteral("editor.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    const int g = GlyphNamed(o, QStringLiteral("g"));
    ASSERT_GT(g, 0);
    ASSERT_FALSE(o->Document()->Modified);

    emit o->EditGlyphRequested(g);  // as a double-click or Enter does
    auto* e = qobject_cast<TGlyphEditForm*>(Form->MdiArea()->currentSubWindow()->widget());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(TWindowTag::Of(e).Value(), o->Tag().Value() + 1);
    EXPECT_EQ(e->windowTitle(), path + QStringLiteral(" g"));
    // Looking changes nothing: the glyph keeps its hinting.
    EXPECT_FALSE(o->Document()->Modified);
    const std::vector<uint8_t> hinting = e->Outline().Outline()->instructions;
    ASSERT_FALSE(hinting.empty()) << "DejaVu Sans hints its glyphs";
    EXPECT_EQ(o->GlyphEditors().size(), 1);
    // Fitted: the glyph's box fills 95 % of the area one way.
    const QImage& area = e->AreaImage();
    ASSERT_FALSE(area.isNull());
    int black = 0;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            black += area.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(black, area.width() * area.height() / 20);
    EXPECT_FALSE(FindCommand(*Form, QStringLiteral("EditUndoItem"))->isEnabled());
    EXPECT_TRUE(FindCommand(*Form, QStringLiteral("TBCenter"))->isEnabled());
    EXPECT_EQ(Form->ZoomField()->text(), QString::number(e->Zoom() / 10, 'f', 2));

    // The same glyph again brings the same editor; a sixth glyph of the font gets none.
    emit o->EditGlyphRequested(g);
    EXPECT_EQ(o->GlyphEditors().size(), 1);
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_NE(Form->Editor().OpenGlyphEditor(o, GlyphNamed(o, QString::fromLatin1(name))), nullptr) << name;
    EXPECT_EQ(Form->Editor().OpenGlyphEditor(o, GlyphNamed(o, QStringLiteral("e"))), nullptr);
    EXPECT_EQ(Form->StatusPanel(1)->text(),
              QStringLiteral("At most 5 glyph editors can be open for one font; close one to edit another glyph."));
    EXPECT_EQ(o->GlyphEditors().size(), TEditorCommands::kMaxEditorsPerFont);
    Form->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(e->parentWidget()));

    // Rotate the glyph's contours through the Transform window's fields, undo
    // and redo from the Edit menu.
    const Bytes before = OutlineBytes(e);
    TTransformWindow* transform = Form->TransformWindow();
    auto* applyRotation = transform->findChild<QPushButton*>(QStringLiteral("btnApplyRotation"));
    EXPECT_FALSE(applyRotation->isEnabled()) << "nothing selected yet";
    e->Outline().SelectedContours = {1, 2};
    e->Repaint();
    EXPECT_TRUE(applyRotation->isEnabled());
    transform->findChild<QLineEdit*>(QStringLiteral("VrcExtendedSpinEditRotation"))->setText(QStringLiteral("90"));
    applyRotation->click();
    EXPECT_NE(OutlineBytes(e), before);
    // The first change takes the hinting with it, in its own level.
    EXPECT_TRUE(e->Outline().Outline()->instructions.empty());
    EXPECT_TRUE(o->Document()->Modified);
    QAction* undo = FindCommand(*Form, QStringLiteral("EditUndoItem"));
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Rotate contours"));
    undo->trigger();
    EXPECT_EQ(OutlineBytes(e), before);
    EXPECT_EQ(e->Outline().Outline()->instructions, hinting);
    FindCommand(*Form, QStringLiteral("EditRedoItem"))->trigger();
    EXPECT_NE(OutlineBytes(e), before);
    EXPECT_TRUE(e->Outline().Outline()->instructions.empty());

    // Point mode shows the markers; zoom out until the band shows.
    FindCommand(*Form, QStringLiteral("TBPoint"))->trigger();
    EXPECT_FALSE(e->ContourMode());
    e->Outline().SelectedPoints = {1, 2, 3};
    e->Repaint();
    e->SetZoom(1);
    EXPECT_EQ(e->AreaImage().pixel(0, 0), qRgb(192, 192, 192)) << "outside the editing square";

    // Saved: ots-sanitize takes the file.
    Form->Files().FileSaveItemClick();
    QProcess ots;
    ots.start(QStringLiteral("ots-sanitize"), {path});
    ASSERT_TRUE(ots.waitForFinished(60000));
    EXPECT_EQ(ots.exitCode(), 0) << ots.readAllStandardError().toStdString();
    TFTfont reread;
    ASSERT_TRUE(reread.LoadFromFile(QFile::encodeName(path).toStdString()));
}

}  // namespace
