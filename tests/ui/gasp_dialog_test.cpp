// General > Grayscale: the rules of the range list on small tables, then the
// dialog through its command on a real font, saved and read back by
// ots-sanitize and fontTools.
#include "ui_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "dialogs/gasp_dialog.h"
#include "table_checks.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using Ranges = std::vector<std::pair<int, int>>;  // (limit, behaviour)

// Replaces any gasp table with a new one and adds the pairs in the order given. uint16_t keeps
// only the low 16 bits, so callers pass values up to 65535.
void SetRanges(TFTfont& font, const Ranges& ranges) {
    font.Gasp = std::make_unique<TFTGasp>();
    for (const auto& [limit, behavior] : ranges)
        font.Gasp->AddRange(TovlGaspRange{uint16_t(limit), uint16_t(behavior)});
}

// Returns an empty list when the font holds no gasp table, so a removed table compares equal to
// {}.
Ranges RangesOf(const TFTfont& font) {
    Ranges r;
    if (font.Gasp)
        for (size_t k = 0; k < font.Gasp->RangeCount(); ++k)
            r.emplace_back(font.Gasp->GetRange(k)->rangeMaxPPEM, font.Gasp->GetRange(k)->rangeGaspBehavior);
    return r;
}

// SetLimit returns an empty string on success and a message on refusal. The selection follows the
// edited range. For example, row 0 (8,1) set to 100 is sorted behind 16, giving 16, 100, 65535
// with row 1 selected. A refused edit leaves both the ranges and the selection as they were. A
// limit equal to the current one counts as accepted.
TEST(GaspModel, LimitEditsKeepTheRangesUniqueAscendingAndClosedBy65535) {
    const struct {
        const char* what;
        Ranges before;
        int row, limit;
        bool refused;
        Ranges after;
        int selectedAfter;
    } cases[] = {
        {"passes another range and is sorted again",
         {{8, 1}, {16, 2}, {65535, 3}},
         0,
         100,
         false,
         {{16, 2}, {100, 1}, {65535, 3}},
         1},
        {"moves down", {{8, 1}, {16, 2}, {65535, 3}}, 1, 4, false, {{4, 2}, {8, 1}, {65535, 3}}, 0},
        {"a limit in use", {{8, 1}, {16, 2}, {65535, 3}}, 0, 16, true, {{8, 1}, {16, 2}, {65535, 3}}, 0},
        {"65535 is in use too", {{8, 1}, {65535, 3}}, 0, 65535, true, {{8, 1}, {65535, 3}}, 0},
        {"the closing 65535 keeps its limit", {{8, 1}, {65535, 3}}, 1, 20, true, {{8, 1}, {65535, 3}}, 1},
        {"also when it is alone", {{65535, 3}}, 0, 20, true, {{65535, 3}}, 0},
        {"beyond 16 bits", {{8, 1}, {65535, 3}}, 0, 65536, true, {{8, 1}, {65535, 3}}, 0},
        {"the same limit", {{8, 1}, {65535, 3}}, 0, 8, false, {{8, 1}, {65535, 3}}, 0},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh font, so no edit carries over to the next case.
        TFTfont font;
        SetRanges(font, c.before);
        TGaspModel m(font);
        m.Select(c.row);
        EXPECT_EQ(m.SetLimit(c.limit).isEmpty(), !c.refused) << c.what;
        EXPECT_EQ(RangesOf(font), c.after) << c.what;
        EXPECT_EQ(m.Selected(), c.selectedAfter) << c.what;
    }
}

// Row -1 means nothing is selected, and then both the field and Delete are off. Delete returns
// whether a range went, and the size check shows exactly one range left when it did.
TEST(GaspModel, LimitFieldAndDeleteAreOffOnTheClosingRangeOnly) {
    const struct {
        Ranges ranges;
        int row;
        bool limit, remove;
    } cases[] = {
        {{{8, 1}, {65535, 3}}, 0, true, true},    {{{8, 1}, {65535, 3}}, 1, false, false},
        {{{65535, 3}}, 0, false, true},      // the only range may go, with the table
        {{{8, 1}, {16, 3}}, 1, true, true},  // read without a closing 65535: nothing locked
        {{{8, 1}, {65535, 3}}, -1, false, false},
    };
    for (const auto& c : cases) {
        TFTfont font;
        SetRanges(font, c.ranges);
        TGaspModel m(font);
        m.Select(c.row);
        EXPECT_EQ(m.LimitEnabled(), c.limit) << c.row << " of " << c.ranges.size();
        EXPECT_EQ(m.DeleteEnabled(), c.remove) << c.row << " of " << c.ranges.size();
        EXPECT_EQ(m.Delete(), c.remove);
        EXPECT_EQ(RangesOf(font).size() + (c.remove ? 1 : 0), c.ranges.size());
    }
}

// Bit 0 drives the Gridfitting box and bit 1 the Grayscale box. Any other bit is kept through a
// click. For example, 13 with Gridfitting cleared gives 12. With bit 0 restored and Grayscale set
// it gives 15. The grid bit is put back before the gray click, so each clicked value starts from
// the original behaviour.
TEST(GaspModel, BoxesShowBitsZeroAndOneAndAClickChangesOnlyItsBit) {
    // Version 1 tables (FreeMono, Carlito) also set the symmetric bits 2 and 3.
    const struct {
        int behavior;
        const char* text;
        bool grid, gray;
        int gridClicked, grayClicked;  // after a click on either box
    } cases[] = {
        {0, "", false, false, 1, 2},
        {1, "Gridfitting", true, false, 0, 3},
        {2, "Grayscale rendering", false, true, 3, 0},
        {3, "Gridfitting and grayscale rendering", true, true, 2, 1},
        {5, "Gridfitting", true, false, 4, 7},
        {10, "Grayscale rendering", false, true, 11, 8},
        {13, "Gridfitting", true, false, 12, 15},
        {14, "Grayscale rendering", false, true, 15, 12},
        {15, "Gridfitting and grayscale rendering", true, true, 14, 13},
        {0x8004, "", false, false, 0x8005, 0x8006},
    };
    for (const auto& c : cases) {
        TFTfont font;
        SetRanges(font, {{65535, c.behavior}});
        TGaspModel m(font);
        m.Select(0);
        EXPECT_EQ(m.FlagsText(0), QString::fromLatin1(c.text)) << c.behavior;
        EXPECT_EQ(m.Gridfitting(), c.grid) << c.behavior;
        EXPECT_EQ(m.GrayscaleRendering(), c.gray) << c.behavior;
        m.SetGridfitting(!c.grid);
        EXPECT_EQ(RangesOf(font)[0].second, c.gridClicked) << c.behavior;
        m.SetGridfitting(c.grid);
        m.SetGrayscaleRendering(!c.gray);
        EXPECT_EQ(RangesOf(font)[0].second, c.grayClicked) << c.behavior;
    }
}

TEST(GaspModel, InsertCreatesTheTableAndTheLastDeleteRemovesIt) {
    TFTfont font;
    TGaspModel m(font);
    const uint16_t tables = font.TableCount();
    ASSERT_TRUE(m.Editable());
    EXPECT_TRUE(m.InsertLimitFixed());
    // While the table is empty the limit is fixed to 65535, so the 12 passed here is ignored. The
    // table is created and the font's table count rises by one.
    m.Insert(12, true, false);  // only 65535 is offered for the first range
    EXPECT_EQ(RangesOf(font), (Ranges{{65535, 1}}));
    EXPECT_EQ(font.TableCount(), tables + 1);
    EXPECT_FALSE(m.InsertLimitFixed());
    m.Insert(8, false, true);
    EXPECT_EQ(m.Selected(), 0);
    // An existing limit takes the new flags and adds no range; bits beyond
    // the two shown stay.
    font.Gasp->GetRange(0)->rangeGaspBehavior = 0x000E;
    m.Insert(8, true, false);
    EXPECT_EQ(RangesOf(font), (Ranges{{8, 0x000D}, {65535, 1}}));
    EXPECT_EQ(m.Selected(), 0);
    m.Select(1);
    EXPECT_FALSE(m.Delete()) << "65535 stays while another range is there";
    m.Select(0);
    // Deleting row 0 clears the selection to -1. Deleting the closing range once it is alone also
    // removes the table, and the table count returns to its start.
    EXPECT_TRUE(m.Delete());
    EXPECT_EQ(m.Selected(), -1);
    m.Select(0);
    EXPECT_TRUE(m.Delete());
    EXPECT_FALSE(font.HasGasp());
    EXPECT_EQ(font.TableCount(), tables);
    EXPECT_EQ(m.RowCount(), 0);
}

TEST(GaspModel, ATableKeptUnreadIsNotReplaced) {
    TFTfont font;
    // A gasp table held only as raw bytes makes the model read-only with a notice. Insert must
    // leave those exact bytes in place and create no parsed table.
    font.RawTables.push_back(TFTunknown{StringToTag("gasp"), Bytes{0, 2, 0, 1}});
    TGaspModel m(font);
    EXPECT_FALSE(m.Editable());
    EXPECT_FALSE(m.Notice().isEmpty());
    m.Insert(65535, true, true);
    EXPECT_FALSE(font.HasGasp());
    ASSERT_NE(font.FindRaw("gasp"), nullptr);
    EXPECT_EQ(font.FindRaw("gasp")->data, (Bytes{0, 2, 0, 1}));
}

using GaspDialog = UiFixture;

// DejaVu Sans holds the ranges 8 (grayscale) and 65535 (both). Through the
// command: the closing range refuses the Delete key, the Insert key inserts
// through the Add Gasp dialog, a typed limit passes another and is sorted,
// a limit in use is refused; Cancel keeps every edit, and the saved table
// reads back the same elsewhere.
TEST_F(GaspDialog, EditsThroughTheCommandReachTheSavedFile) {
    const QString path = CopyOfDejaVu(QStringLiteral("gasp.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    TFTfont& font = *o->Document();
    ASSERT_EQ(RangesOf(font), (Ranges{{8, 2}, {65535, 3}}));
    ASSERT_FALSE(font.Modified);
    bool ran = false;
    Modal.Queue([&](QDialog& d) {
        auto* form = qobject_cast<TGaspForm*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        QTreeWidget* list = form->List();
        EXPECT_EQ(list->topLevelItemCount(), 2);
        // Limits are padded to five characters, like "  100" further down.
        EXPECT_EQ(list->topLevelItem(0)->text(0), "    8");
        EXPECT_EQ(list->topLevelItem(0)->text(1), "Grayscale rendering");
        EXPECT_EQ(list->topLevelItem(1)->text(1), "Gridfitting and grayscale rendering");
        EXPECT_EQ(form->Model().Selected(), 0) << "the first row is selected on showing";

        // With the closing 65535 row current, the field is empty and disabled, Delete is off, and
        // the Delete key does nothing.
        list->setCurrentItem(list->topLevelItem(1));
        EXPECT_FALSE(form->LimitField()->isEnabled());
        EXPECT_TRUE(form->LimitField()->text().isEmpty());
        EXPECT_FALSE(form->DeleteButton()->isEnabled());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_EQ(RangesOf(font), (Ranges{{8, 2}, {65535, 3}})) << "the Delete key spares the closing range";

        // The handler for the Add dialog is queued before the Insert key opens that dialog inside
        // this one.
        Modal.Queue([](QDialog& add) {
            auto* a = qobject_cast<TAddGaspForm*>(&add);
            EXPECT_NE(a, nullptr);
            if (!a)
                return int(QDialog::Rejected);
            EXPECT_TRUE(a->LimitField()->isEnabled());
            a->LimitField()->setText(QStringLiteral("16"));
            a->GridfittingBox()->setChecked(true);
            a->accept();
            return int(QDialog::Accepted);
        });
        QTest::keyClick(list, Qt::Key_Insert);
        EXPECT_EQ(RangesOf(font), (Ranges{{8, 2}, {16, 1}, {65535, 3}}));
        EXPECT_EQ(list->currentItem(), list->topLevelItem(1)) << "the new range is selected";

        // 8 becomes 100: typed digits pass through 1 and 10 without a word,
        // leaving the field applies and the list follows the new order.
        list->setCurrentItem(list->topLevelItem(0));
        // selectAll makes the typed "100" replace "8". Typing passes through 1 and 10, but only
        // ApplyLimit changes the table.
        form->LimitField()->setFocus();
        form->LimitField()->selectAll();
        QTest::keyClicks(form->LimitField(), QStringLiteral("100"));
        EXPECT_EQ(RangesOf(font)[0].first, 8) << "nothing applies while typing";
        EXPECT_TRUE(form->ApplyLimit());
        EXPECT_EQ(RangesOf(font), (Ranges{{16, 1}, {100, 2}, {65535, 3}}));
        EXPECT_EQ(list->topLevelItem(1)->text(0), "  100");
        EXPECT_EQ(form->Model().Selected(), 1);
        EXPECT_TRUE(Boxes.Shown().isEmpty());

        // 100 into 16, which is in use, then Enter: refused with a message,
        // unchanged, the dialog still open.
        form->LimitField()->selectAll();
        QTest::keyClicks(form->LimitField(), QStringLiteral("16"));
        QTest::keyClick(form->LimitField(), Qt::Key_Return);
        EXPECT_EQ(RangesOf(font), (Ranges{{16, 1}, {100, 2}, {65535, 3}}));
        EXPECT_EQ(Boxes.Shown().size(), 1);
        EXPECT_EQ(form->LimitField()->text(), "100");
        EXPECT_EQ(form->result(), int(QDialog::Rejected)) << "still open";

        // A click on a box changes its bit and the row's text.
        form->GridfittingBox()->click();
        EXPECT_EQ(RangesOf(font)[1].second, 3);
        EXPECT_EQ(list->topLevelItem(1)->text(1), "Gridfitting and grayscale rendering");
        // Enter with a limit that fits presses OK, as in every dialog.
        form->LimitField()->setFocus();
        QTest::keyClick(form->LimitField(), Qt::Key_Return);
        EXPECT_EQ(form->result(), int(QDialog::Accepted));
        ran = true;
        return form->result();
    });
    FindCommand(*Form, QStringLiteral("GeneralGrayscaleItem"))->trigger();
    ASSERT_TRUE(ran);
    // Shown lists the dialogs' class names in the order they were opened.
    EXPECT_EQ(Modal.Shown(), (QStringList{"ovl::TGaspForm", "ovl::TAddGaspForm"}));
    EXPECT_TRUE(font.Modified) << "OK keeps the edits";
    EXPECT_EQ(RangesOf(font), (Ranges{{16, 1}, {100, 3}, {65535, 3}}));

    const QString saved = Dir.filePath(QStringLiteral("gasp-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    const TOtsVerdict ots = OtsSanitize(saved);
    EXPECT_TRUE(ots.Clean()) << ots.Lines.join(QLatin1Char('\n')).toStdString();
    // fontTools prints the table version and the sorted (limit, behaviour) pairs of the saved
    // file.
    EXPECT_EQ(FontTools(saved, QStringLiteral("g = font['gasp']\nprint(g.version, sorted(g.gaspRange.items()))")),
              "0 [(16, 1), (100, 3), (65535, 3)]");
}

// Deleting every range removes the table from the file.
TEST_F(GaspDialog, DeletingTheLastRangeDropsTheTableFromTheFile) {
    const QString path = CopyOfDejaVu(QStringLiteral("nogasp.ttf"));
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    const uint16_t tables = font.TableCount();
    Modal.Queue([&](QDialog& d) {
        auto* form = qobject_cast<TGaspForm*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        // The first row, 8, is selected on showing, so this click deletes it. Reselecting row 0
        // then picks 65535, which is alone and may go.
        form->DeleteButton()->click();  // the first row, 8
        form->List()->setCurrentItem(form->List()->topLevelItem(0));
        EXPECT_TRUE(form->DeleteButton()->isEnabled()) << "65535 alone may go";
        form->DeleteButton()->click();
        EXPECT_EQ(form->List()->topLevelItemCount(), 0);
        EXPECT_FALSE(form->DeleteButton()->isEnabled());
        EXPECT_TRUE(form->InsertButton()->isEnabled());
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralGrayscaleItem"))->trigger();
    EXPECT_FALSE(font.HasGasp());
    EXPECT_EQ(font.TableCount(), tables - 1);
    const QString saved = Dir.filePath(QStringLiteral("nogasp-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    EXPECT_TRUE(OtsSanitize(saved).Clean());
    // fontTools counts GlyphOrder among the font's keys, so after losing gasp the count still
    // equals the original table count.
    EXPECT_EQ(FontTools(saved, QStringLiteral("print('gasp' in font, len(font.keys()))")),
              QStringLiteral("False %1").arg(tables));  // fontTools also lists GlyphOrder
}

}  // namespace
