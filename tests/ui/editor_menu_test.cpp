// The frame's commands with a glyph editor active: what is enabled, checked
// and captioned in contour and point mode, with and without a selection,
// and the document's Modified flag following the editor's history.
#include "ui_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include "app/commands/editor_commands.h"
#include "editor/glyph_edit_form.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using EditorMenus = UiFixture;

TEST_F(EditorMenus, MenuStateFollowsTheActiveEditor) {
    QGuiApplication::clipboard()->clear();
    const QString path = CopyOfDejaVu(QStringLiteral("menus.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    int g = 0;
    for (int k = 1; k <= o->Document()->NumGlyphs() && !g; ++k)
        if (o->GlyphName(k) == QStringLiteral("o"))
            g = k;
    TGlyphEditForm* e = Form->Editor().OpenGlyphEditor(o, g);
    ASSERT_NE(e, nullptr);

    // Columns: contour mode without and with a selected contour, point mode
    // without and with a selected point.
    struct TRow {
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
    e->Outline().SelectedContours = {1};
    e->Repaint();
    check("a selected contour", &TRow::contourSelected, true);
    FindCommand(*Form, QStringLiteral("ModePointItem"))->trigger();
    e->Outline().SelectedContours.clear();
    e->Repaint();
    check("point mode", &TRow::point, false);
    e->Outline().SelectedPoints = {1, 2};
    e->Repaint();
    check("a selected point", &TRow::pointSelected, false);
    FindCommand(*Form, QStringLiteral("TBContour"))->trigger();
    EXPECT_TRUE(e->ContourMode());

    // The zoom field shows the editor's zoom; the history's captions and the
    // document's Modified flag follow the editor.
    e->SetZoom(2500);
    EXPECT_EQ(Form->ZoomField()->text(), QStringLiteral("250.00"));
    e->Outline().SelectedContours = {1, 2};
    ASSERT_TRUE(e->Outline().RotateContours(0.5, 0, 0, {1, 2}).Changed());
    QAction* undo = FindCommand(*Form, QStringLiteral("EditUndoItem"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("&Undo Rotate contours"));
    Form->Files().FileSaveItemClick();
    EXPECT_FALSE(o->Document()->Modified);
    Form->UpdateMenuItems();
    EXPECT_TRUE(o->Document()->Modified) << "the editor can still undo after the save";
}

}  // namespace
