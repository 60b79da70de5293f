// General > Platform on DejaVu Sans (names (1,0) and (3,1); subtables (0,3),
// (0,4), (1,0), (3,1), (3,10)): lines, Add with its filter, Delete asking
// for the button and the key, Change both ways and its refusals, and what
// outside tools read after a save.
#include "ui_fixture.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "dialogs/platform_dialog.h"
#include "outside_tools.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// A failed load is recorded as a test failure, yet the font is returned anyway.
std::unique_ptr<TFTfont> LoadDejaVu() {
    auto font = std::make_unique<TFTfont>();
    EXPECT_TRUE(font->LoadFromFile(kDejaVu));
    return font;
}

QStringList Texts(const TPlatformModel& m) {
    QStringList t;
    for (const auto& l : m.Lines())
        t << l.Text;
    return t;
}

// Gathers the name records whose platform and encoding IDs both match, in record order; records
// are fetched by 1-based index, from 1 through RecordCount().
std::vector<TOneRec> RecordsOf(const TFTfont& font, uint16_t p, uint16_t e) {
    std::vector<TOneRec> out;
    for (size_t i = 1; i <= font.Name->RecordCount(); ++i) {
        TOneRec r = font.Name->GetRecord(i);
        if (r.platformID == p && r.encodingID == e)
            out.push_back(r);
    }
    return out;
}

// On the loaded font the model shows two lines and lets only the second be changed; its Add list
// offers exactly Apple Unicode and ISO.
TEST(PlatformModel, LinesAddAndDelete) {
    auto font = LoadDejaVu();
    TPlatformModel m(*font);
    EXPECT_EQ(Texts(m), (QStringList{QStringLiteral("Macintosh"), QStringLiteral("Microsoft Unicode")}));
    EXPECT_FALSE(m.CanChange(0));
    EXPECT_TRUE(m.CanChange(1));
    QStringList offered;
    for (const auto& c : m.AddChoices())
        offered << c.Text;
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Apple Unicode"), QStringLiteral("ISO")}));

    // An empty returned string means success: pair (2,0) gets an empty format 4 subtable and one
    // name record with the values shown, and its line takes the middle of three.
    EXPECT_EQ(m.Add(2, 0), QString());
    // FindSubtable gives 0 for a pair it does not hold, so a nonzero result means the subtable was
    // made.
    const size_t iso = font->Cmap->FindSubtable(2, 0);
    ASSERT_NE(iso, 0u);
    EXPECT_EQ(font->Cmap->Subtable(iso)->format, 4);
    EXPECT_TRUE(font->Cmap->Subtable(iso)->mappings.empty());
    EXPECT_EQ(RecordsOf(*font, 2, 0), (std::vector<TOneRec>{{2, 0, 0, 2, ""}}));
    EXPECT_EQ(Texts(m),
              (QStringList{QStringLiteral("Macintosh"), QStringLiteral("ISO 0"), QStringLiteral("Microsoft Unicode")}));

    const size_t records = font->Name->RecordCount();
    const size_t macRecords = RecordsOf(*font, 1, 0).size();
    m.Delete(0);
    EXPECT_EQ(font->Name->RecordCount(), records - macRecords);
    EXPECT_EQ(font->Cmap->FindSubtable(1, 0), 0u) << "the subtable of the pair goes too";
    EXPECT_NE(font->Cmap->FindSubtable(0, 3), 0u);

    // A table kept as bytes is not replaced by a new one.
    auto raw = LoadDejaVu();
    // Write() serialises the parsed cmap into a raw entry under the cmap tag and reset() drops the
    // parsed copy, so HasCmap() is false from here on.
    raw->RawTables.push_back({StringToTag("cmap"), raw->Cmap->Write()});
    raw->Cmap.reset();
    TPlatformModel r(*raw);
    // A non-empty return is the refusal text; the checks after it show that neither a cmap nor any
    // (2,0) name record appeared.
    EXPECT_FALSE(r.Add(2, 0).isEmpty());
    EXPECT_FALSE(raw->HasCmap());
    EXPECT_TRUE(RecordsOf(*raw, 2, 0).empty()) << "a refusal changes nothing";
    // A font without the tables gets new ones.
    TFTfont bare;
    TPlatformModel b(bare);
    EXPECT_TRUE(b.Lines().empty());
    EXPECT_FALSE(b.CanDelete());
    // Add on the bare font succeeds and creates both a name record with the values shown and the
    // (3,1) subtable.
    EXPECT_EQ(b.Add(3, 1), QString());
    EXPECT_EQ(RecordsOf(bare, 3, 1), (std::vector<TOneRec>{{3, 1, 0x409, 2, ""}}));
    EXPECT_NE(bare.Cmap->FindSubtable(3, 1), 0u);
}

// Change moves a line between the pairs (3,1) and (3,0), carrying its name records and rewriting
// the codes of its subtable; each refusal is checked to leave the font as it was.
TEST(PlatformModel, ChangeBothWaysAndItsRefusals) {
    auto font = LoadDejaVu();
    TPlatformModel m(*font);
    const std::vector<TOneRec> unicodeNames = RecordsOf(*font, 3, 1);
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(RecordsOf(*font, 3, 1), unicodeNames) << what;
        EXPECT_TRUE(RecordsOf(*font, 3, 0).empty()) << what;
    };
    // DejaVu's Unicode subtable holds thousands of codes: 0xF100 + position passes 0xFFFE.
    EXPECT_TRUE(m.Change(1).contains(QStringLiteral("0xFFFE")));
    unchanged("overflow");

    // The subtable is cut to three mappings so the move no longer overflows; 0xF041 already lies
    // at or above 0xF000.
    TCmapSubtable* s = font->Cmap->MutableSubtable(font->Cmap->FindSubtable(3, 1));
    s->mappings = {{0x41, 36}, {0x42, 37}, {0xF041, 36}};
    // An existing (3,0) subtable makes Change refuse; it is deleted again before the move that
    // must succeed.
    font->Cmap->AddSubtable(3, 0, 4, 0);
    EXPECT_TRUE(m.Change(1).contains(QStringLiteral("mapping table already")));
    unchanged("target exists");
    font->Cmap->DeleteSubtable(font->Cmap->FindSubtable(3, 0));

    // On success every (3,1) name record turns into a (3,0) one with the same count and text; 0x41
    // and 0x42 become 0xF101 and 0xF102 while 0xF041 keeps its code, as the expected list shows.
    EXPECT_EQ(m.Change(1), QString());
    EXPECT_TRUE(RecordsOf(*font, 3, 1).empty());
    ASSERT_EQ(RecordsOf(*font, 3, 0).size(), unicodeNames.size());
    EXPECT_EQ(RecordsOf(*font, 3, 0)[0].text, unicodeNames[0].text);
    EXPECT_EQ(font->Cmap->Subtable(font->Cmap->FindSubtable(3, 0))->mappings,
              (std::vector<TCmapMapping>{{0xF041, 36}, {0xF101, 36}, {0xF102, 37}}));
    EXPECT_EQ(Texts(m).last(), QStringLiteral("Microsoft Symbol"));

    // Back: 0xF041 and 0xF101.. lose 0xF000; on two glyphs at one code it refuses.
    s = font->Cmap->MutableSubtable(font->Cmap->FindSubtable(3, 0));
    // Going back, 0xF041 loses 0xF000 and lands on 0x41, which already maps to glyph 40; two
    // glyphs at one code make Change refuse with a message naming 0x0041.
    s->mappings = {{0x41, 40}, {0xF041, 36}};
    const std::vector<TOneRec> symbolNames = RecordsOf(*font, 3, 0);
    const int line = int(m.Lines().size()) - 1;
    // gtest builds the streamed text only when the check fails, so the second Change call runs
    // only then.
    EXPECT_TRUE(m.Change(line).contains(QStringLiteral("0x0041"))) << m.Change(line).toStdString();
    EXPECT_EQ(RecordsOf(*font, 3, 0), symbolNames) << "names untouched";
    // Now 0xF041 and 0xF042 drop to 0x41 and 0x42; 0x41 already maps to glyph 36, the same glyph,
    // so the two entries become one.
    s->mappings = {{0x41, 36}, {0xF041, 36}, {0xF042, 37}};
    EXPECT_EQ(m.Change(line), QString()) << "codes meeting on one glyph merge";
    EXPECT_EQ(font->Cmap->Subtable(font->Cmap->FindSubtable(3, 1))->mappings,
              (std::vector<TCmapMapping>{{0x41, 36}, {0x42, 37}}));
    EXPECT_EQ(RecordsOf(*font, 3, 1), unicodeNames);

    // Names of the target pair already there: refused.
    font->Name->SetRecord({3, 0, 0x409, 1, "Other"});
    m.Refresh();
    EXPECT_TRUE(m.Change(int(m.Lines().size()) - 1).contains(QStringLiteral("names already")));
    EXPECT_EQ(RecordsOf(*font, 3, 1), unicodeNames);
}

using PlatformDialog = UiFixture;

// Row 0 disables Change and row 1 enables it, matching what CanChange gave for the model; the
// Delete key asks first and only a Yes deletes.
TEST_F(PlatformDialog, TheDeleteKeyAsksAndInsertAdds) {
    auto font = LoadDejaVu();
    TPlatformDlg dlg(*font);
    dlg.show();
    EXPECT_EQ(dlg.ChangeButton()->toolTip(), TPlatformModel::ChangeHint());
    dlg.List()->setCurrentRow(0);
    EXPECT_FALSE(dlg.ChangeButton()->isEnabled());
    dlg.List()->setCurrentRow(1);
    EXPECT_TRUE(dlg.ChangeButton()->isEnabled());
    Boxes.QueueAnswer(TMsgButton::No);
    QTest::keyClick(dlg.List(), Qt::Key_Delete);
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Delete Platform-specific coding?")});
    EXPECT_EQ(dlg.List()->count(), 2) << "No keeps everything";
    Boxes.QueueAnswer(TMsgButton::Yes);
    QTest::keyClick(dlg.List(), Qt::Key_Delete);
    EXPECT_EQ(dlg.List()->count(), 1);
    // Row 1 was the Microsoft Unicode line, so Yes removes the (3,1) subtable with it.
    EXPECT_EQ(font->Cmap->FindSubtable(3, 1), 0u);

    // Handles the add form opened by the Insert key: Microsoft Unicode must be offered again after
    // its deletion, and its row is picked before accepting.
    Modal.Queue([](QDialog& d) {
        auto* add = qobject_cast<TAddPlatformForm*>(&d);
        EXPECT_NE(add, nullptr);
        if (!add)
            return int(QDialog::Rejected);
        QStringList offered;
        for (int i = 0; i < add->List()->count(); ++i)
            offered << add->List()->item(i)->text();
        EXPECT_TRUE(offered.contains(QStringLiteral("Microsoft Unicode")));
        add->List()->setCurrentRow(int(offered.indexOf(QStringLiteral("Microsoft Unicode"))));
        return int(QDialog::Accepted);
    });
    QTest::keyClick(dlg.List(), Qt::Key_Insert);
    EXPECT_FALSE(Modal.Pending());
    EXPECT_EQ(dlg.List()->count(), 2);
    EXPECT_NE(font->Cmap->FindSubtable(3, 1), 0u);

    TFTfont bare;
    TPlatformDlg empty(bare);
    EXPECT_FALSE(empty.DeleteButton()->isEnabled());
    EXPECT_FALSE(empty.ChangeButton()->isEnabled());
}

// A copy of the font is opened through the main form, Apple Unicode is added via the menu command,
// and the saved file is read by OTS, FreeType and fontTools.
TEST_F(PlatformDialog, AnAddedPlatformIsReadBackByOutsideTools) {
    const QString path = CopyOfDejaVu(QStringLiteral("platform.ttf"));
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    // Queued handlers are used in the order the dialogs open: the Platform dialog first, then the
    // add form it opens from AddClick.
    Modal.Queue([](QDialog& d) {
        auto* dlg = qobject_cast<TPlatformDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (dlg)
            dlg->AddClick();  // the nested dialog comes next
        return int(QDialog::Accepted);
    });
    Modal.Queue([](QDialog& d) {
        auto* add = qobject_cast<TAddPlatformForm*>(&d);
        EXPECT_NE(add, nullptr);
        if (add)
            add->List()->setCurrentRow(0);  // Apple Unicode
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralPlatformItem"))->trigger();
    EXPECT_EQ(Modal.Shown(),
              (QStringList{QStringLiteral("ovl::TPlatformDlg"), QStringLiteral("ovl::TAddPlatformForm")}));
    EXPECT_TRUE(font.Modified);
    const QString saved = Dir.filePath(QStringLiteral("platform-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    EXPECT_TRUE(NewOtsMessages(path, saved).empty());
    EXPECT_TRUE(FreeTypeErrors(saved).isEmpty());
    EXPECT_EQ(FontTools(saved, {QStringLiteral("t:0,0"), QStringLiteral("n:0,0,0,2"), QStringLiteral("c:3,1,65")}),
              (QStringList{QStringLiteral("4 0"), QStringLiteral("''"), QStringLiteral("A")}));
}

}  // namespace
