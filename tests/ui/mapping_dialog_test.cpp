// General > Cmap on DejaVu Sans (subtables (0,3) format 4, (0,4) format 12,
// (1,0) format 6, (3,1) format 4, (3,10) format 12): the Add and Delete
// rules per format, the dialog's keys and enabling, and what outside tools
// read after a save.
#include "ui_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "dialogs/mapping_dialog.h"
#include "outside_tools.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// Uses EXPECT rather than ASSERT because the helper returns a value; a failed load is reported and
// the font is still returned.
std::unique_ptr<TFTfont> LoadDejaVu() {
    auto font = std::make_unique<TFTfont>();
    EXPECT_TRUE(font->LoadFromFile(kDejaVu));
    return font;
}

// Turns a brace list into the vector type Codes() returns, so EXPECT_EQ can compare them.
std::vector<uint32_t> Codes(std::initializer_list<uint32_t> c) { return c; }

TEST(MappingModel, SubtableLines) {
    const struct {
        int p, e;
        const char* line;
    } cases[] = {{0, 0, "Apple Unicode"},   {0, 3, "Apple Unicode 3"}, {1, 0, "Macintosh"},
                 {1, 2, "Macintosh 2"},     {2, 1, "ISO 1"},           {3, 0, "Microsoft Symbol"},
                 {3, 6, "Microsoft Johab"}, {3, 10, "Microsoft 10"},   {7, 2, "Platform: 7,2"}};
    // Known platform and encoding pairs get names, other encodings show their number after the
    // platform name, and an unknown platform shows both numbers.
    for (const auto& c : cases)
        EXPECT_EQ(CmapSubtableLine(c.p, c.e), QString::fromLatin1(c.line));
}

TEST(MappingModel, AddAndDeleteRulesPerFormat) {
    auto font = LoadDejaVu();
    TFTcmap& cmap = *font->Cmap;
    // FindSubtable gives the index used by SetSubtable; the test needs all three to be nonzero.
    const size_t unicode = cmap.FindSubtable(3, 1), full = cmap.FindSubtable(3, 10), mac = cmap.FindSubtable(1, 0);
    ASSERT_TRUE(unicode && full && mac);
    TGlyphMappingModel m(*font);
    QStringList asked;
    bool answer = false;
    // Records every question asked and replies with whatever the current case set in answer.
    const auto ask = [&](const QString& q) {
        asked << q;
        return answer;
    };
    const struct {
        const char* what;
        size_t subtable;
        int glyph;
        uint32_t code;
        bool yes;
        bool changed;
        const char* question;
        const char* info;
        // -1 means the code maps to no glyph.
        long glyphAfter;  // what the code maps to afterwards
    } cases[] = {
        {"the same glyph again", unicode, 36, 65, false, false, "", "Is already mapped to this glyph.", 36},
        {"another glyph's code, answered No", unicode, 36, 66, false, false, "Already exists, remove old one ?", "",
         37},
        {"another glyph's code, answered Yes", unicode, 36, 66, true, true, "Already exists, remove old one ?", "", 36},
        {"the last code the field takes", unicode, 36, 0xFFFE, false, true, "", "", 36},
        {"0xFFFF closes the subtable", unicode, 36, 0xFFFF, false, false, "", "", -1},
        {"format 12 beyond the BMP", full, 36, 0x1F9FF, false, true, "", "", 36},
        {"format 12's last code", full, 36, 0x10FFFF, false, true, "", "", 36},
        {"format 12 beyond Unicode", full, 36, 0x110000, false, false, "", "", -1},
        {"format 6 is only shown", mac, 36, 0x41, true, false, "", "", 36},
    };
    // The cases share one model and run in order, so the Yes case leaves 66 on glyph 36 for the
    // checks below.
    for (const auto& c : cases) {
        m.SetSubtable(c.subtable);
        m.SetGlyph(c.glyph);
        asked.clear();
        answer = c.yes;
        const auto r = m.Add(c.code, ask);
        EXPECT_EQ(r.Changed, c.changed) << c.what;
        EXPECT_EQ(r.Information, QString::fromLatin1(c.info)) << c.what;
        EXPECT_EQ(asked.join(QString()), QString::fromLatin1(c.question)) << c.what;
        // Format 6 is read-only, so its lookup is not checked; Add reports no change there even
        // when answered Yes.
        if (c.subtable != mac)
            EXPECT_EQ(m.GlyphOf(c.code), c.glyphAfter) << c.what;
    }
    m.SetSubtable(unicode);
    m.SetGlyph(36);
    // Codes are listed in ascending order; Delete takes a row index and returns the code removed.
    EXPECT_EQ(m.Codes(), Codes({65, 66, 0xFFFE}));
    EXPECT_EQ(m.Delete(1), 66u);
    EXPECT_EQ(m.Codes(), Codes({65, 0xFFFE}));
    EXPECT_EQ(m.GlyphOf(66), -1) << "the old mapping went with Yes";
    // A row past the end deletes nothing.
    EXPECT_EQ(m.Delete(5), std::nullopt);
    m.SetSubtable(full);
    EXPECT_EQ(m.Codes(), Codes({65, 0x1F9FF, 0x10FFFF}));
    EXPECT_EQ(m.Delete(1), 0x1F9FFu);
    EXPECT_EQ(m.GlyphOf(0x1F9FF), -1);
    m.SetSubtable(mac);
    EXPECT_FALSE(m.Editable());
    EXPECT_EQ(m.Note(), QStringLiteral("format 6: not editable here"));
    EXPECT_EQ(m.Delete(0), std::nullopt);
    m.SetSubtable(unicode);
    // The format 4 subtable's note mentions format 12, presumably for codes beyond its range; the
    // format 12 subtable has no note.
    EXPECT_TRUE(m.Note().contains(QStringLiteral("format 12"))) << m.Note().toStdString();
    m.SetSubtable(full);
    EXPECT_TRUE(m.Note().isEmpty());
    EXPECT_EQ(m.MaxCode(), 0x10FFFFu);
}

TEST(MappingModel, AFullSubtableSaysSoAndFormatZeroGrowsIntoFour) {
    TFTfont font;
    font.Cmap = std::make_unique<TFTcmap>();
    // A format 0 subtable as read from a file: all 256 codes.
    Bytes cmap = {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 1, 6, 0, 0};
    // Glyph ids are c % 50, so glyph 7 holds the codes 7, 57, 107, 157 and 207.
    for (int c = 0; c < 256; ++c)
        cmap.push_back(uint8_t(c % 50));
    std::vector<std::string> warnings;
    ASSERT_TRUE(font.Cmap->Read(cmap, warnings));
    ASSERT_EQ(font.Cmap->Subtable(1)->format, 0);
    TGlyphMappingModel m(font);
    m.SetSubtable(1);
    m.SetGlyph(300);
    const auto no = [](const QString&) { return false; };
    const auto yes = [](const QString&) { return true; };
    EXPECT_TRUE(m.Add(65, yes).Changed);
    // Glyph 300 doesn't fit a byte-sized format 0 entry, so the subtable is rewritten as format 4.
    EXPECT_EQ(font.Cmap->Subtable(1)->format, 4) << "glyph 300 does not fit format 0";

    // Reading again restores the format 0 subtable for the second case.
    ASSERT_TRUE(font.Cmap->Read(cmap, warnings));
    m.SetSubtable(1);
    m.SetGlyph(7);
    EXPECT_EQ(m.Codes(), Codes({7, 57, 107, 157, 207}));
    EXPECT_EQ(m.Delete(0), 7u);
    // Code 256 is free, so nothing is asked and No is never used; it lies past format 0's 256
    // codes, so the subtable grows again.
    EXPECT_TRUE(m.Add(256, no).Changed);
    EXPECT_EQ(font.Cmap->Subtable(1)->format, 4) << "code 256 after a Delete";

    // 65530 mappings: a new code is refused with a reason, a code of
    // another glyph can still move.
    font.Cmap = std::make_unique<TFTcmap>();
    font.Cmap->AddSubtable(3, 1, 4, 0);
    TCmapSubtable* s = font.Cmap->MutableSubtable(1);
    // Fills exactly kMaxMappings entries, which the refusal text gives as 65530: codes 0..65529 on
    // glyphs c % 40.
    for (uint32_t c = 0; c < TFTcmap::kMaxMappings; ++c)
        s->mappings.push_back({uint16_t(c), uint16_t(c % 40)});
    m.SetSubtable(1);
    m.SetGlyph(3);
    const auto r = m.Add(0xFFFD, no);
    EXPECT_FALSE(r.Changed);
    EXPECT_EQ(r.Information, QStringLiteral("This subtable holds 65530 mappings and cannot take more."));
    // Code 10 belongs to glyph 10 (10 % 40); moving it keeps the count, so the full subtable still
    // allows it.
    EXPECT_TRUE(m.Add(10, yes).Changed);
    EXPECT_EQ(m.GlyphOf(10), 3);
}

// The code field's text: every way to write a code, and every bad text with
// the message it gets (no bad text ever becomes another code).
TEST(MappingModel, CodesAreReadWholeOrRefusedWithAMessage) {
    const QString how = QStringLiteral("Type a character code as a number (128512), as U+1F600 or as 0x1F600.");
    const struct {
        const char* text;
        uint32_t max;
        std::optional<uint32_t> code;
        QString refusal;
    } cases[] = {
        {"65", 0xFFFE, 65, {}},
        {" U+1F600 ", 0x10FFFF, 0x1F600, {}},
        {"u+1f600", 0x10FFFF, 0x1F600, {}},
        {"0x1F600", 0x10FFFF, 0x1F600, {}},
        {"65534", 0xFFFE, 65534, {}},
        {"", 0xFFFE, std::nullopt, how},
        {"U+", 0xFFFE, std::nullopt, QStringLiteral("\"U+\" is not a character code. ") + how},
        {"-1", 0xFFFE, std::nullopt, QStringLiteral("\"-1\" is not a character code. ") + how},
        {"6x5", 0xFFFE, std::nullopt, QStringLiteral("\"6x5\" is not a character code. ") + how},
        {"\u0661", 0xFFFE, std::nullopt, QStringLiteral("\"\u0661\" is not a character code. ") + how},
        {"65535", 0xFFFE, std::nullopt,
         QStringLiteral("The code 65535 (U+FFFF) is beyond this subtable's range: its codes go up to 65534 (U+FFFE).")},
        {"U+1F600", 0xFFFE, std::nullopt,
         QStringLiteral(
             "The code 128512 (U+1F600) is beyond this subtable's range: its codes go up to 65534 (U+FFFE).")},
        {"1114112", 0x10FFFF, std::nullopt,
         QStringLiteral("The code 1114112 (U+110000) is beyond this subtable's range: its codes go up to 1114111 "
                        "(U+10FFFF).")},
        {"99999999999999999999", 0x10FFFF, std::nullopt,
         QStringLiteral("\"99999999999999999999\" is not a character code. ") + how},
    };
    for (const auto& c : cases) {
        const TGlyphMappingModel::TCodeRead r = TGlyphMappingModel::ReadCode(QString::fromUtf8(c.text), c.max);
        EXPECT_EQ(r.Code, c.code) << c.text;
        EXPECT_EQ(r.Refusal.toStdString(), c.refusal.toStdString()) << c.text;
    }
}

using MappingDialog = UiFixture;

TEST_F(MappingDialog, KeysButtonsAndEnabling) {
    auto font = LoadDejaVu();
    TMappingDlg dlg(*font);
    dlg.show();
    ASSERT_EQ(dlg.Subtables()->count(), 5);
    EXPECT_EQ(dlg.Subtables()->item(3)->text(), QStringLiteral("Microsoft Unicode"));
    // PageStep moves ten glyphs; the scroll bar covers glyph 0 to the last glyph.
    EXPECT_EQ(dlg.ScrollBar()->pageStep(), 10);
    EXPECT_EQ(dlg.ScrollBar()->maximum(), font->NumGlyphs() - 1);
    // List row 3 is the (3,1) subtable, and glyph 36 is A, code 65.
    dlg.Subtables()->setCurrentRow(3);
    dlg.ScrollBar()->setValue(36);
    EXPECT_EQ(dlg.GlyphGroup()->title(), QStringLiteral(" Glyph: [36] A "));
    ASSERT_EQ(dlg.CodesList()->model()->rowCount(), 1);
    EXPECT_EQ(dlg.CodesList()->model()->index(0, 0).data().toString(), QStringLiteral("65  U+0041  A"));
    // Delete (key) puts the code into the field; the empty list disables Delete.
    QTest::keyClick(dlg.CodesList(), Qt::Key_Delete);
    EXPECT_EQ(dlg.CodesList()->model()->rowCount(), 0);
    EXPECT_EQ(dlg.CodeField()->text(), QStringLiteral("65"));
    EXPECT_FALSE(dlg.DeleteButton()->isEnabled());
    // Insert brings it back.
    QTest::keyClick(dlg.CodesList(), Qt::Key_Insert);
    EXPECT_EQ(dlg.CodesList()->model()->rowCount(), 1);
    EXPECT_TRUE(dlg.DeleteButton()->isEnabled());
    // Shift+Insert is not Add.
    dlg.CodeField()->SetValue(500);
    // Shift+Insert must not count as Insert, so the list keeps its single row.
    QTest::keyClick(dlg.CodesList(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(dlg.CodesList()->model()->rowCount(), 1);
    // A code is typed whole, never cut; Add refuses one past the subtable's
    // range with a message and changes nothing.
    dlg.CodeField()->clear();
    QTest::keyClicks(dlg.CodeField(), QStringLiteral("65535"));
    EXPECT_EQ(dlg.CodeField()->text(), QStringLiteral("65535"));
    // List row 3 is the subtable with index 4.
    const int before = font->Cmap->Subtable(4)->mappings.size();
    dlg.AddButton()->click();
    EXPECT_EQ(
        Boxes.Texts().value(0),
        QStringLiteral("The code 65535 (U+FFFF) is beyond this subtable's range: its codes go up to 65534 (U+FFFE)."));
    EXPECT_EQ(int(font->Cmap->Subtable(4)->mappings.size()), before);
    EXPECT_EQ(dlg.CodeField()->text(), QStringLiteral("65535"));
    // Row 4 is the (3,10) subtable, read by LongCodeGlyph as index 5.
    dlg.Subtables()->setCurrentRow(4);  // (3,10) format 12
    dlg.CodeField()->clear();
    QTest::keyClicks(dlg.CodeField(), QStringLiteral("1114112"));
    EXPECT_EQ(dlg.CodeField()->text(), QStringLiteral("1114112"));
    dlg.AddButton()->click();
    EXPECT_EQ(Boxes.Texts().value(1), QStringLiteral("The code 1114112 (U+110000) is beyond this subtable's range: its "
                                                     "codes go up to 1114111 (U+10FFFF)."));
    EXPECT_LT(font->Cmap->LongCodeGlyph(5, 1114112), 0);
    // Decimal, U+ and 0x all name a code.
    dlg.CodeField()->clear();
    QTest::keyClicks(dlg.CodeField(), QStringLiteral("U+F0000"));
    dlg.AddButton()->click();
    EXPECT_EQ(font->Cmap->LongCodeGlyph(5, 0xF0000), 36);
    dlg.CodeField()->setText(QStringLiteral("0xf0001"));
    dlg.AddButton()->click();
    EXPECT_EQ(font->Cmap->LongCodeGlyph(5, 0xF0001), 36);
    dlg.CodeField()->clear();
    QTest::keyClicks(dlg.CodeField(), QStringLiteral("129535"));
    dlg.AddButton()->click();
    // Adding valid codes shows no box, so only the two range refusals were shown.
    EXPECT_EQ(Boxes.Texts().size(), 2);
    EXPECT_EQ(font->Cmap->LongCodeGlyph(5, 129535), 36);
    dlg.Subtables()->setCurrentRow(2);  // (1,0) format 6
    EXPECT_FALSE(dlg.AddButton()->isEnabled());
    EXPECT_FALSE(dlg.DeleteButton()->isEnabled());
    EXPECT_EQ(dlg.NoteLabel()->text(), QStringLiteral("format 6: not editable here"));

    TFTfont empty;
    TMappingDlg none(empty);
    // A font without a cmap leaves all three group boxes disabled.
    EXPECT_FALSE(none.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->isEnabled());
    EXPECT_FALSE(none.GlyphGroup()->isEnabled());
    EXPECT_FALSE(none.findChild<QGroupBox*>(QStringLiteral("GroupBox3"))->isEnabled());
}

TEST_F(MappingDialog, TheCommandsEditsAreReadBackByOutsideTools) {
    const QString path = CopyOfDejaVu(QStringLiteral("cmap.ttf"));
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    // Yes answers the question raised when adding 66, which already belongs to B.
    Boxes.QueueAnswer(TMsgButton::Yes);
    Modal.Queue([&](QDialog& d) {
        auto* dlg = qobject_cast<TMappingDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Subtables()->setCurrentRow(3);  // (3,1)
        dlg->ScrollBar()->setValue(36);
        dlg->CodeField()->SetValue(0xE000);
        dlg->AddClick();
        dlg->CodeField()->SetValue(66);  // B: asks, Yes
        dlg->AddClick();
        dlg->Subtables()->setCurrentRow(4);  // (3,10)
        dlg->CodeField()->SetValue(0x1F9FF);
        dlg->AddClick();
        // Codes are sorted, so row 0 of (3,10) is 65.
        dlg->CodesList()->setCurrentIndex(dlg->CodesList()->model()->index(0, 0));
        dlg->DeleteClick();  // 65 leaves (3,10)
        dlg->accept();
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralCmapItem"))->trigger();
    // Only adding 66 asked anything; moving it applies to (3,1) alone.
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Already exists, remove old one ?")});
    EXPECT_TRUE(font.Modified);
    const QString saved = Dir.filePath(QStringLiteral("cmap-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    // OTS reports nothing new for the saved file compared with the original, and FreeType reports
    // no errors.
    EXPECT_TRUE(NewOtsMessages(path, saved).empty());
    EXPECT_TRUE(FreeTypeErrors(saved).isEmpty());
    // Each query expects a glyph name: 65 is "-" in (3,10) after the Delete, and 66 in (3,10) is
    // still B because the move applied to (3,1) only.
    EXPECT_EQ(
        FontTools(saved, {QStringLiteral("c:3,1,0xE000"), QStringLiteral("c:3,1,66"), QStringLiteral("c:3,1,65"),
                          QStringLiteral("c:3,10,0x1F9FF"), QStringLiteral("c:3,10,65"), QStringLiteral("c:3,10,66")}),
        (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"),
                     QStringLiteral("-"), QStringLiteral("B")}));
}

}  // namespace
