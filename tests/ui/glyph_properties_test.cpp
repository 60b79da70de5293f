// The overview popup's Properties and View > Grid Options: the rules on
// DejaVu Sans, the dialogs' commits (Enter on OK, Cancel keeping stored
// mappings) and what outside tools read after a save.
#include "ui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include "app/commands/editor_commands.h"
#include "editor/glyph_properties.h"
#include "editor/grid_options.h"
#include "outside_tools.h"
#include "table_checks.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using GlyphProperties = UiFixture;

// Glyf, Hmtx and the post table's GetName are indexed one above these ids, so the tests pass kA +
// 1 to them, while the models and mappings take kA itself.
constexpr int kSpace = 3, kA = 36, kAgrave = 130;  // glyph ids in DejaVu Sans

// Uses EXPECT_TRUE because gtest's ASSERT_ macros need a function returning void; a failed load is
// reported and the font is still returned.
std::unique_ptr<TFTfont> Load(const QString& path) {
    auto font = std::make_unique<TFTfont>();
    EXPECT_TRUE(font->LoadFromFile(path.toStdString()));
    return font;
}

// Returns the position of the first post entry whose index is kFirstOwnIndex or above, that is a
// name held in the table rather than a standard one, or -1 when there is none; the test uses that
// position as a glyph id.
int FirstOwnNamed(const TFTfont& font) {
    const auto& e = font.Post->Entries();
    for (size_t i = 0; i < e.size(); ++i)
        if (e[i].index >= TFTpost::kFirstOwnIndex)
            return int(i);
    return -1;
}

TEST_F(GlyphProperties, KindsNamesAndMetrics) {
    auto font = Load(CopyOfDejaVu(QStringLiteral("p.ttf")));
    int unused = -1;  // a simple glyph no composite uses
    // Runs from 1 to NumGlyphs because Glyf counts one above the glyph id, stops at the first hit,
    // and gives unused back as g - 1, a glyph id.
    for (int g = 1; g <= font->NumGlyphs() && unused < 0; ++g)
        if (font->Glyf->Kind(g) == GlyphSimple && !font->Glyf->IsUsedAsComponent(g))
            unused = g - 1;
    ASSERT_GE(unused, 0);
    // The composite row expects "Number of glyphs : 2", so the two components are checked before
    // the table is built.
    ASSERT_EQ(font->Glyf->ComponentCount(kAgrave + 1), 2);
    // Each row holds the type text and count text a glyph's model must show: contour counts for
    // simple glyphs, the component count for the composite, and an empty count for the empty glyph
    // kSpace.
    const struct {
        int glyph;
        const char* type;
        QString count;
    } kinds[] = {
        {kA, "Simple glyph with dependancy",
         QStringLiteral("Number of contours : %1").arg(font->Glyf->Counts(kA + 1).contours)},
        {unused, "Simple glyph",
         QStringLiteral("Number of contours : %1").arg(font->Glyf->Counts(unused + 1).contours)},
        {kSpace, "Empty glyph", QString()},
        {kAgrave, "Composite glyph", QStringLiteral("Number of glyphs : 2")},
    };
    for (const auto& k : kinds) {
        TGlyphProperties m(*font, k.glyph);
        EXPECT_EQ(m.TypeText(), QString::fromLatin1(k.type)) << k.glyph;
        EXPECT_EQ(m.CountText(), k.count) << k.glyph;
    }
    // The empty glyph has no outline, so its box equals a default TGlyphBox.
    EXPECT_EQ(TGlyphProperties(*font, kSpace).Box(), TGlyphBox{});
    EXPECT_EQ(TGlyphProperties(*font, kA).Caption(), QStringLiteral("Properties [A]"));

    // Names: typed on a standard name takes the next free own index, an own
    // index (258 and up) is kept, a standard one picked takes its index.
    const int own = FirstOwnNamed(*font);
    // own must be above 0; -1 means no glyph with an own name was found.
    ASSERT_GT(own, 0);
    // The table index of that own name, which a rename must keep.
    const uint16_t ownIndex = font->Post->Entries()[size_t(own)].index;
    const QString free = QString::fromLatin1(StandardMacGlyphNames[210]);  // no glyph of DejaVu Sans has it
    // Read before any row runs: the first row's typed name is expected to land on this index.
    const uint16_t next = font->Post->NextFreeIndex();
    // The rows run in order on one font and build on each other: row one gives kA the name
    // "A.alt", so the same name on kA + 1 is refused as taken; "B" is kA + 1's current name and so
    // Unchanged; picking standard index 3, a name with a blank and a 129-character name are
    // refused. picked is the standard index chosen from the list, -1 for typed text.
    const struct {
        int glyph;
        QString text;
        int picked;
        TPostModel::TCommit result;
        int index;
        QString name;
    } names[] = {
        {kA, QStringLiteral("A.alt"), -1, TPostModel::Stored, next, QStringLiteral("A.alt")},
        {own, QStringLiteral("renamed"), -1, TPostModel::Stored, ownIndex, QStringLiteral("renamed")},
        {own, free, 210, TPostModel::Stored, 210, free},
        {kA + 1, QStringLiteral("A.alt"), -1, TPostModel::Refused, 37, QStringLiteral("B")},  // glyph 36's name
        {kA + 1, QStringLiteral("space"), 3, TPostModel::Refused, 37, QStringLiteral("B")},
        {kA + 1, QStringLiteral("B"), -1, TPostModel::Unchanged, 37, QStringLiteral("B")},
        {kA + 1, QStringLiteral("a b"), -1, TPostModel::Refused, 37, QStringLiteral("B")},
        {kA + 1, QString(129, QLatin1Char('x')), -1, TPostModel::Refused, 37, QStringLiteral("B")},
    };
    for (const auto& n : names) {
        // Cleared for each row so the check below sees only this row's commit.
        font->Modified = false;
        TGlyphProperties m(*font, n.glyph);
        EXPECT_EQ(m.CommitName(n.text, n.picked), n.result) << n.text.toStdString();
        EXPECT_EQ(m.StoredIndex(), n.index) << n.text.toStdString();
        EXPECT_EQ(m.StoredName(), n.name);
        // Changed follows the commit result: only Stored counts as a change.
        EXPECT_EQ(m.Changed(), n.result == TPostModel::Stored);
        EXPECT_EQ(font->Modified, n.result == TPostModel::Stored) << "every stored change marks the font";
    }
    // Format 1.0 shows the standard name, 3.0 none; neither can be edited.
    font->Post->format = TFTpost::kFormat1;
    TGlyphProperties one(*font, kA);
    EXPECT_FALSE(one.NameEditable());
    EXPECT_EQ(one.Caption(), QStringLiteral("Properties [A]"));
    EXPECT_FALSE(one.NameNote().isEmpty());
    EXPECT_EQ(one.CommitName(QStringLiteral("x"), -1), TPostModel::Refused);
    // Format 3.0 holds no names, so the caption's brackets are empty.
    font->Post->format = TFTpost::kFormat3;
    EXPECT_EQ(TGlyphProperties(*font, kA).Caption(), QStringLiteral("Properties []"));

    // Metrics: out of their 16-bit ranges nothing is stored.
    const THmtxEntry before = font->Hmtx->Get(kA + 1);
    // The left side bearing is signed 16-bit (-32768 to 32767), the advance width unsigned (0 to
    // 65535): 40000 and -32769 fail on the bearing, 70000 fails on the width while its bearing 16
    // is fine, and both ends of the ranges are stored. field names the input the error points at
    // and is left empty for stored rows.
    const struct {
        double lsb, aw;
        bool stored;
        TGlyphProperties::TMetric field;
    } metrics[] = {
        {40000, 1401, false, TGlyphProperties::LeftSideBearingField},
        {-32769, 1401, false, TGlyphProperties::LeftSideBearingField},
        {16, 70000, false, TGlyphProperties::AdvanceWidthField},
        {-32768, 65535, true, {}},
        {-7, 1333, true, {}},
    };
    for (const auto& c : metrics) {
        // Set takes the advance width before the left side bearing.
        font->Hmtx->Set(kA + 1, before.advanceWidth, before.leftSideBearing);
        TGlyphProperties m(*font, kA);
        // An empty error means both values were written; otherwise the entry must be untouched.
        const auto error = m.StoreMetrics(c.lsb, c.aw);
        EXPECT_EQ(!error, c.stored) << c.lsb << " " << c.aw;
        if (error) {
            EXPECT_EQ(error->Field, c.field);
            EXPECT_EQ(font->Hmtx->Get(kA + 1), before);
        } else {
            // THmtxEntry lists the advance width first, then the left side bearing.
            EXPECT_EQ(font->Hmtx->Get(kA + 1), (THmtxEntry{uint16_t(c.aw), int16_t(c.lsb)}));
        }
    }
}

// Add and Delete on glyph B's code list in the first cmap subtable, with the question answered by
// the lambdas below.
TEST_F(GlyphProperties, MappingAddsAsksAndDeletes) {
    auto font = Load(CopyOfDejaVu(QStringLiteral("p.ttf")));
    // Answers Yes and checks the question asked when the code already maps to another glyph.
    const auto yes = [](const QString& q) {
        EXPECT_EQ(q, QStringLiteral("Already exists, remove old one ?"));
        return true;
    };
    // Answers No to any question.
    const auto no = [](const QString&) { return false; };
    TGlyphProperties b(*font, kA + 1);  // "B"
    b.ChooseSubtable(0);                // (0, 3), format 4
    ASSERT_TRUE(b.Mapping().Editable());
    // Code 65 starts on glyph A, so adding it to B must ask first.
    EXPECT_EQ(b.Mapping().GlyphOf(65), kA);
    // No leaves both glyphs as they were; Yes moves the code.
    EXPECT_FALSE(b.Add(65, 0, no).Changed);
    // After No, 65 still maps to A and B keeps only 66.
    EXPECT_EQ(b.Mapping().GlyphOf(65), kA);
    EXPECT_EQ(b.Mapping().Codes(), (std::vector<uint32_t>{66}));
    // The second argument is the selected line; after the move Select gives that line back, and
    // the codes are listed in ascending order.
    const TGlyphProperties::TMappingEdit moved = b.Add(65, 0, yes);
    EXPECT_TRUE(moved.Changed);
    EXPECT_EQ(moved.Select, 0) << "the line selected before";
    EXPECT_EQ(b.Mapping().Codes(), (std::vector<uint32_t>{65, 66}));
    // A code the glyph already holds yields only an information text.
    EXPECT_EQ(b.Add(66, -1, no).Information, QStringLiteral("Is already mapped to this glyph."));
    // Still true from the Yes move, though the last Add changed nothing.
    EXPECT_TRUE(b.Changed());

    // Deleting the second of three lines leaves two, the second selected.
    b.Add(0xE000, -1, no);
    // 0xE000 was unmapped, so it was added without a question, giving 65, 66 and 0xE000.
    ASSERT_EQ(b.Mapping().Codes().size(), 3u);
    const TGlyphProperties::TMappingEdit gone = b.Delete(1);
    EXPECT_EQ(gone.Deleted, std::optional<uint32_t>(66));
    EXPECT_EQ(gone.Select, 1);
    EXPECT_EQ(b.Mapping().Codes(), (std::vector<uint32_t>{65, 0xE000}));
    // Removes 0xE000, now the last line, so nothing is left after it to select.
    EXPECT_EQ(b.Delete(1).Select, -1) << "no line follows the last";
    // An index past the end deletes nothing.
    EXPECT_FALSE(b.Delete(5).Deleted);
}

// Through the form: name and bearing commit together on Enter, a refusal keeps the dialog open,
// and Cancel cannot undo a mapping added before it.
TEST_F(GlyphProperties, TypedNameWithEnterOnOkIsStoredAndCancelKeepsAMapping) {
    auto font = Load(CopyOfDejaVu(QStringLiteral("p.ttf")));
    {
        TGlyphPropertiesForm dlg(*font, kA);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Properties [A]"));
        EXPECT_EQ(dlg.focusWidget(), dlg.OkButton()) << "OK has the first focus";
        EXPECT_EQ(dlg.Pages()->currentIndex(), 0);
        // Box labels 0 and 3 show xMin and yMax of the glyph's box, read from Glyf one above kA.
        EXPECT_EQ(dlg.BoxLabel(0)->text(), QString::number(font->Glyf->GlyphBox(kA + 1).xMin));
        EXPECT_EQ(dlg.BoxLabel(3)->text(), QString::number(font->Glyf->GlyphBox(kA + 1).yMax));
        dlg.NameBox()->lineEdit()->setFocus();
        dlg.NameBox()->lineEdit()->selectAll();
        // The whole name is selected, so typing replaces it; é then goes in as one key event
        // carrying its text, and ".sc" follows.
        QTest::keyClicks(dlg.NameBox()->lineEdit(), QStringLiteral("A "));
        QKeyEvent eacute(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
        QApplication::sendEvent(dlg.NameBox()->lineEdit(), &eacute);
        QTest::keyClicks(dlg.NameBox()->lineEdit(), QStringLiteral(".sc"));
        EXPECT_EQ(dlg.NameBox()->currentText(), QStringLiteral("A \u00e9.sc")) << "nothing is cut as typed";
        // Set before the refused Enter; it must survive the refusal and be stored with the
        // accepted commit.
        dlg.LeftSideBearingField()->setText(QStringLiteral("21"));
        // Enter stores the name: refused with a message naming the blank, the
        // dialog stays open with the text as typed.
        QTest::keyClick(dlg.NameBox()->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        // Boxes holds the message boxes shown; exactly one is expected, for the refused name.
        ASSERT_EQ(Boxes.Texts().size(), 1);
        // The message ends by naming the blank through its code point and the character itself.
        EXPECT_TRUE(Boxes.Texts()[0].endsWith(QStringLiteral("holds U+0020 \" \"."))) << Boxes.Texts()[0].toStdString();
        EXPECT_EQ(dlg.NameBox()->currentText(), QStringLiteral("A \u00e9.sc"));
        // Replacing the text with a valid name; Enter now accepts and closes the dialog.
        dlg.NameBox()->lineEdit()->selectAll();
        QTest::keyClicks(dlg.NameBox()->lineEdit(), QStringLiteral("A.sc"));
        QTest::keyClick(dlg.NameBox()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_FALSE(dlg.isVisible());
    }
    // Read back after the dialog is gone: "A.sc" is no standard name, so it gets an own index.
    TNameFormat2 e;
    font->Post->GetName(kA + 1, e);
    EXPECT_GE(e.index, TFTpost::kFirstOwnIndex);
    EXPECT_EQ(e.name, "A.sc");
    // The bearing typed before the first Enter was stored with the name.
    EXPECT_EQ(font->Hmtx->Get(kA + 1).leftSideBearing, 21);
    {
        // A bearing out of range: the message names it, the dialog stays with it focused.
        TGlyphPropertiesForm dlg(*font, kA);
        dlg.show();
        // Waits for the window to be active, not only exposed, since the focus is checked below.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        dlg.LeftSideBearingField()->setText(QStringLiteral("40000"));
        dlg.OkButton()->click();
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_FALSE(Boxes.Shown().isEmpty());
        EXPECT_TRUE(Boxes.Shown().back().Text.contains(QStringLiteral("left side bearing")));
        EXPECT_EQ(dlg.focusWidget(), dlg.LeftSideBearingField());
        // The 21 stored by the first dialog is kept.
        EXPECT_EQ(font->Hmtx->Get(kA + 1).leftSideBearing, 21);
        // Closes the dialog that the refusal left open.
        dlg.reject();
    }
    {
        // Cancel after Add: the mapping stays, typed text does not.
        TGlyphPropertiesForm dlg(*font, kA + 1);
        dlg.show();
        // Page 1 holds the subtable list and the code list.
        dlg.Pages()->setCurrentIndex(1);
        EXPECT_EQ(dlg.Subtables()->count(), 5);
        EXPECT_EQ(dlg.Subtables()->item(0)->text(), QStringLiteral("Apple Unicode 3"));
        // 0xE001 is unmapped, so Add asks nothing and the list shows 66 and 0xE001.
        dlg.CodeField()->SetValue(0xE001);
        dlg.AddButton()->click();
        EXPECT_EQ(dlg.CodesList()->model()->rowCount(), 2);
        // Qt emits textEdited only for user edits, not for setEditText, so the signal is raised by
        // hand to make the text count as typed.
        dlg.NameBox()->setEditText(QStringLiteral("dropped"));
        emit dlg.NameBox()->lineEdit()->textEdited(QStringLiteral("dropped"));
        dlg.reject();
        // Add wrote the mapping at once, so the model is changed even after Cancel.
        EXPECT_TRUE(dlg.Model().Changed());
    }
    // A fresh model reads the font: the added mapping is there, the typed name is not.
    TGlyphProperties b(*font, kA + 1);
    b.ChooseSubtable(0);
    EXPECT_EQ(b.Mapping().GlyphOf(0xE001), kA + 1);
    EXPECT_EQ(b.StoredName(), QStringLiteral("B"));
    EXPECT_TRUE(font->Modified);

    // Without a format 2.0 post table the box is read-only and says why.
    font->Post->format = TFTpost::kFormat3;
    TGlyphPropertiesForm ro(*font, kA);
    EXPECT_TRUE(ro.NameBox()->lineEdit()->isReadOnly());
    EXPECT_FALSE(ro.NameBox()->toolTip().isEmpty());
    EXPECT_EQ(ro.NameBox()->count(), 0);
}

// The menu command opens the properties of the selected glyph; the dialog's edits are saved and
// read back by OTS, FreeType and fontTools.
TEST_F(GlyphProperties, TheCommandOpensForTheSelectedGlyphAndToolsReadTheChangesBack) {
    const QString path = CopyOfDejaVu(QStringLiteral("props.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    // No glyph is current, so the command has to take its glyph from the selection.
    ASSERT_EQ(o->CurrentGlyph(), -1);
    TFTfont& font = *o->Document();
    // Clearing and then toggling leaves kA as the only selected glyph.
    o->SetAllSelection(false);
    o->ToggleSelection(kA);
    // The queued callback runs when the command shows its modal dialog; its return value is taken
    // as the dialog's result.
    Modal.Queue([&](QDialog& d) {
        auto* dlg = qobject_cast<TGlyphPropertiesForm*>(&d);
        EXPECT_NE(dlg, nullptr);
        // Rejects a dialog of another type rather than using a null pointer.
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_EQ(dlg->Model().Glyph(), kA);
        dlg->NameBox()->setEditText(QStringLiteral("A.ss02"));
        emit dlg->NameBox()->lineEdit()->textEdited(QStringLiteral("A.ss02"));
        // Checked later through hmtx, looked up by the new name.
        dlg->AdvanceWidthField()->SetValue(1444);
        dlg->LeftSideBearingField()->SetValue(-12);
        dlg->Subtables()->setCurrentRow(3);  // (3, 1)
        dlg->CodeField()->SetValue(0x410);   // Cyrillic A, mapped to another glyph
        // Answers the question Add asks, since 0x410 maps to another glyph.
        Boxes.QueueAnswer(TMsgButton::Yes);
        dlg->AddButton()->click();
        dlg->accept();
        return dlg->result();
    });
    FindCommand(*Form, QStringLiteral("GlyphPropertiesItem"))->trigger();
    // An empty queue shows the dialog was opened and handled.
    EXPECT_FALSE(Modal.Pending());
    EXPECT_TRUE(font.Modified);
    const QString saved = Dir.filePath(QStringLiteral("props-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    const TOtsVerdict ots = OtsSanitize(saved);
    EXPECT_TRUE(ots.Clean()) << ots.Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(FreeTypeErrors(saved).isEmpty());
    // Glyph kA's name and the glyphs that codes 0x410 and 65 map to in subtable (3, 1): all three
    // are A.ss02, since 0x410 was moved to A and 65 already mapped to it.
    EXPECT_EQ(FontTools(saved, QStringList{QStringLiteral("g:%1").arg(kA), QStringLiteral("c:3,1,0x410"),
                                           QStringLiteral("c:3,1,65")}),
              (QStringList{QStringLiteral("A.ss02"), QStringLiteral("A.ss02"), QStringLiteral("A.ss02")}));
    // fontTools gives the hmtx entry as (advance width, left side bearing).
    EXPECT_EQ(FontTools(saved, QStringLiteral("print(font['hmtx']['A.ss02'])")), QStringLiteral("(1444, -12)"));
}

// --- grid options ------------------------------------------------------------------

TEST(GridOptions, Presets) {
    // A negative distance means the grid is hidden at that spacing, so shown is false and the
    // shown distance is its absolute value; 5, 50, 200 and 1000 sit at positions 0, 4, 6 and 9,
    // while 30 and 0 fall back to position 9 and 1000, 0 also hidden.
    const struct {
        int distance;
        int position;
        bool shown;
        int shownDistance;
    } cases[] = {{-50, 4, false, 50}, {30, 9, true, 1000},   {200, 6, true, 200},
                 {-5, 0, false, 5},   {1000, 9, true, 1000}, {0, 9, false, 1000}};
    for (const auto& c : cases) {
        const TGridOptions m(c.distance);
        EXPECT_EQ(m.Position(), c.position) << c.distance;
        EXPECT_EQ(m.ShowGrid(), c.shown) << c.distance;
        EXPECT_EQ(m.Distance(), c.shownDistance) << c.distance;
    }
}

using GridOptionsDialog = UiFixture;

TEST_F(GridOptionsDialog, OkStoresTheDistanceAndPressesTheGridButton) {
    auto* grid = Form->findChild<TEditorCommands*>();
    ASSERT_NE(grid, nullptr);
    // The fixture starts with the grid hidden at 50.
    ASSERT_EQ(grid->GridDistance, -50);
    // Its checked state follows the sign of the stored distance.
    QAction* showGrid = FindCommand(*Form, QStringLiteral("TBShowGrid"));
    Modal.Queue([](QDialog& d) {
        auto& dlg = static_cast<TChangeGridDistanceForm&>(d);
        // Hidden at 50 opens at position 4, unchecked, with the slider disabled until the box is
        // checked.
        EXPECT_EQ(dlg.TrackBar()->value(), 4);
        EXPECT_EQ(dlg.DistanceLabel()->text(), QStringLiteral("50"));
        EXPECT_FALSE(dlg.ShowGridBox()->isChecked());
        EXPECT_FALSE(dlg.TrackBar()->isEnabled());
        dlg.ShowGridBox()->setChecked(true);
        EXPECT_TRUE(dlg.TrackBar()->isEnabled());
        dlg.TrackBar()->setValue(6);
        EXPECT_EQ(dlg.DistanceLabel()->text(), QStringLiteral("200"));
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("ViewGridOptionsItem"))->trigger();
    // A positive value means shown, and the toolbar button is pressed to match.
    EXPECT_EQ(grid->GridDistance, 200);
    EXPECT_TRUE(showGrid->isChecked());

    // Cancel stores nothing; unchecking on OK keeps the spacing, hidden.
    Modal.Queue([](QDialog& d) {
        // Moving the slider and then cancelling must leave 200.
        static_cast<TChangeGridDistanceForm&>(d).TrackBar()->setValue(0);
        return int(QDialog::Rejected);
    });
    FindCommand(*Form, QStringLiteral("ViewGridOptionsItem"))->trigger();
    EXPECT_EQ(grid->GridDistance, 200);
    Modal.Queue([](QDialog& d) {
        auto& dlg = static_cast<TChangeGridDistanceForm&>(d);
        // The dialog reopens at the stored 200.
        EXPECT_EQ(dlg.TrackBar()->value(), 6);
        dlg.ShowGridBox()->setChecked(false);
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("ViewGridOptionsItem"))->trigger();
    // Unchecked on OK stores the spacing negated and releases the button.
    EXPECT_EQ(grid->GridDistance, -200);
    EXPECT_FALSE(showGrid->isChecked());
}

}  // namespace
