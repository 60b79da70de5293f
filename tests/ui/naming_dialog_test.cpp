// General > Name: the naming dialog's lines, checks and enabling over a
// German and an American English language, the write rule (unchecking
// removes, placeholders are never stored, untouched text survives exactly),
// Copy/Paste, Advanced Naming on its own key, refused text, and what
// outside tools read after a save.
#include "ui_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

#include "dialogs/add_language_dialog.h"
#include "dialogs/advanced_naming_dialog.h"
#include "dialogs/naming_dialog.h"
#include "outside_tools.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// Windows records (3, 1, 1031, 1 to 2) and (3, 1, 1033, 0 to 6).
std::unique_ptr<TFTfont> GermanAndEnglish() {
    // Windows Unicode records: German (1031) name ids 1 to 2, American English (1033) name ids 0
    // to 6.
    auto font = std::make_unique<TFTfont>();
    font->Name = std::make_unique<TFTname>();
    // A record is given as platform, encoding, language, name id, text.
    font->Name->SetRecord({3, 1, 1031, 1, "Schrift"});
    font->Name->SetRecord({3, 1, 1031, 2, "Fett"});
    const char* english[] = {"(c) OVL", "Font", "Bold", "OVL: Font Bold", "Font Bold", "Version 1.0", "Font-Bold"};
    // english[id] holds the text for name id id.
    for (uint16_t id = 0; id <= 6; ++id)
        font->Name->SetRecord({3, 1, 1033, id, english[id]});
    return font;
}

// GetRecord is indexed from 1 to RecordCount inclusive.
std::vector<TOneRec> Records(const TFTfont& font) {
    std::vector<TOneRec> out;
    for (size_t i = 1; i <= font.Name->RecordCount(); ++i)
        out.push_back(font.Name->GetRecord(i));
    return out;
}

// Gives the text of the first record with this key and name id, or nullopt when there is none.
// This tells a removed record from one stored empty.
std::optional<std::string> TextOf(const TFTfont& font, uint16_t p, uint16_t e, uint16_t l, uint16_t n) {
    for (const TOneRec& r : Records(font))
        if (r.platformID == p && r.encodingID == e && r.languageID == l && r.nameID == n)
            return r.text;
    return std::nullopt;
}

// The eight lines as bits: line i is bit i.
int CheckedMask(const TNamingModel& m) {
    int mask = 0;
    for (int i = 0; i < TNamingModel::kLines; ++i)
        mask |= m.Lines()[size_t(i)].Checked ? 1 << i : 0;
    return mask;
}
int FixedMask(const TNamingModel& m) {
    // The bit is set for a line whose check box is disabled, a line whose check cannot be changed.
    int mask = 0;
    for (int i = 0; i < TNamingModel::kLines; ++i)
        mask |= m.Lines()[size_t(i)].CheckEnabled ? 0 : 1 << i;
    return mask;
}

// The captions the language list shows for 1031 and 1033 in these tests.
const QString kGerman = QStringLiteral("German, German (Standard)");
const QString kEnglish = QStringLiteral("English, American");

TEST(NamingModel, LanguagesLinesAndTheirEnabling) {
    auto font = GermanAndEnglish();
    TNamingModel m(*font);
    // Each step runs act and then checks the whole visible state. All steps share m and the font,
    // so their order matters.
    struct TStep {
        const char* what;
        std::function<void()> act;
        QStringList languages;
        int language;
        int checked, fixed;
        bool remove, advanced, add;
    };
    const std::vector<TStep> steps = {
        {"shown: the first language", [] {}, {kGerman, kEnglish}, 0, 0b110, 0, true, false, true},
        {"English: family, subfamily, full name forced",
         [&] { m.ChooseLanguage(1); },
         {kGerman, kEnglish},
         1,
         0b1111111,
         0b10110,
         false,
         true,
         true},
        {"unchecking a line removes its record at once",
         [&] { m.SetChecked(6, false); },
         {kGerman, kEnglish},
         1,
         0b0111111,
         0b10110,
         false,
         true,
         true},
        {"a new language: eight empty records, first language shown",
         [&] { m.AddLanguage(2067); },
         {kGerman, kEnglish, QStringLiteral("Dutch, Belgian (Flemish)")},
         0,
         0b110,
         0,
         true,
         false,
         true},
        {"the new language",
         [&] { m.ChooseLanguage(2); },
         {kGerman, kEnglish, QStringLiteral("Dutch, Belgian (Flemish)")},
         2,
         0xFF,
         0,
         true,
         false,
         true},
        {"Delete: its eight strings go with the line",
         [&] { m.Delete(); },
         {kGerman, kEnglish},
         0,
         0b110,
         0,
         true,
         false,
         true},
    };
    // A failing expectation carries the step's description.
    for (const TStep& s : steps) {
        s.act();
        EXPECT_EQ(m.LanguageTexts(), s.languages) << s.what;
        EXPECT_EQ(m.Language(), s.language) << s.what;
        EXPECT_EQ(CheckedMask(m), s.checked) << s.what;
        EXPECT_EQ(FixedMask(m), s.fixed) << s.what;
        EXPECT_EQ(m.CanDelete(), s.remove) << s.what;
        EXPECT_EQ(m.CanAdvanced(), s.advanced) << s.what;
        EXPECT_EQ(m.CanAdd(), s.add) << s.what;
    }
    // Only Microsoft Unicode is present before the Mac record below is added.
    EXPECT_EQ(m.Platforms().size(), 1u);
    EXPECT_EQ(m.Platforms()[0].Text, QStringLiteral("Microsoft Unicode"));
    EXPECT_FALSE(TextOf(*font, 3, 1, 1033, 6)) << "unchecked postscript name";
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 5), "Version 1.0");
    EXPECT_FALSE(TextOf(*font, 3, 1, 2067, 0)) << "deleted language";

    // Other languages: "Unknown [n]" on Windows, the number elsewhere; a
    // language's record beyond the eight keeps its line after Delete.
    font->Name->SetRecord({1, 0, 0, 1, "Mac"});
    // Language 1024 gets a record among the eight lines (id 1) and one beyond them (id 8).
    font->Name->SetRecord({3, 1, 1024, 1, "?"});
    font->Name->SetRecord({3, 1, 1024, 8, "Vendor"});
    // A new model shows the first platform, now Mac (1, 0), whose only language is shown as its
    // number. Add, Advanced and Delete are all off there.
    TNamingModel o(*font);
    EXPECT_EQ(o.LanguageTexts(), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(o.CanAdd());
    EXPECT_FALSE(o.CanAdvanced());
    EXPECT_FALSE(o.CanDelete()) << "one language only";
    // Platform 1 is Microsoft Unicode. Its languages appear here as 1024, 1031, 1033, and 1024 has
    // no caption of its own.
    o.ChoosePlatform(1);
    EXPECT_EQ(o.LanguageTexts(), (QStringList{QStringLiteral("Unknown [1024]"), kGerman, kEnglish}));
    // Delete removes the 1024 records of the eight lines. The id 8 record keeps the language in
    // the list, now first and with nothing checked.
    o.Delete();
    EXPECT_EQ(o.LanguageTexts().first(), QStringLiteral("Unknown [1024]"));
    EXPECT_EQ(CheckedMask(o), 0);
    EXPECT_EQ(TextOf(*font, 3, 1, 1024, 8), "Vendor");

    // Offered languages leave out present ones whatever their case.
    TAddLanguageModel add({QStringLiteral("german, german (standard)"), kEnglish});
    EXPECT_EQ(add.Offered().size(), 48);
    // "Britsh" is spelled as the offered list spells it.
    EXPECT_TRUE(add.Offered().contains(QStringLiteral("English, Britsh")));
    EXPECT_FALSE(add.Offered().contains(kGerman));
    // LcidOf turns a caption back into its language id.
    EXPECT_EQ(TAddLanguageModel::LcidOf(QStringLiteral("English, Britsh")), 2057);
}

TEST(NamingModel, MissingStringsAreStoredEmptyNeverAsPlaceholder) {
    auto font = std::make_unique<TFTfont>();
    font->Name = std::make_unique<TFTname>();
    font->Name->SetRecord({3, 1, 1033, 0, "(c)"});
    TNamingModel m(*font);
    EXPECT_EQ(CheckedMask(m), 0b10111) << "family, subfamily and full name forced on";
    for (int id : {1, 2, 4})
        EXPECT_EQ(m.Lines()[size_t(id)].Text, QString()) << id;
    // Building the model shows empty forced lines but stores nothing until a write.
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 1), std::nullopt) << "showing writes nothing";
    m.EditText(0, QStringLiteral("(c) OVL"));
    // WriteLines returns an empty string on success.
    EXPECT_EQ(m.WriteLines(), QString());
    // Writing stores the forced lines as empty strings, not leaves them absent.
    for (int id : {1, 2, 4})
        EXPECT_EQ(TextOf(*font, 3, 1, 1033, uint16_t(id)), "") << id;
    // The "not included." placeholder that the dialog's edits show is never stored as text.
    for (const TOneRec& r : Records(*font))
        EXPECT_EQ(r.text.find("not included"), std::string::npos);
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 0), "(c) OVL");
}

TEST(NamingModel, CopyAndPasteCarryTextsAndChecks) {
    auto font = GermanAndEnglish();
    // A German trademark line (7), so that Paste has to add a line English lacks.
    font->Name->SetRecord({3, 1, 1031, 7, "Marke"});
    TNamingModel m(*font);
    // Paste is off until something has been copied.
    EXPECT_FALSE(m.CanPaste());
    // Copies the lines of the language shown, German.
    m.Copy();
    m.ChooseLanguage(1);
    EXPECT_EQ(m.Paste(), QString());
    // Lines 0, 3, 5, 6 unchecked and deleted, 7 added; the forced 1, 2, 4 keep
    // their check and take the copied text (German has no full name: empty).
    EXPECT_EQ(CheckedMask(m), 0b10010110);
    // nullopt marks a record Paste removed, and an empty string marks a forced line written empty.
    const std::vector<std::pair<uint16_t, std::optional<std::string>>> want = {
        {0, std::nullopt}, {1, "Schrift"},    {2, "Fett"},       {3, std::nullopt},
        {4, ""},           {5, std::nullopt}, {6, std::nullopt}, {7, "Marke"}};
    for (const auto& [id, text] : want)
        EXPECT_EQ(TextOf(*font, 3, 1, 1033, id), text) << id;
    EXPECT_EQ(TextOf(*font, 3, 1, 1031, 1), "Schrift") << "the source stays";
}

TEST(NamingModel, AdvancedNamingReadsAndWritesItsKeyOnly) {
    auto font = GermanAndEnglish();
    // Id 8 records under other keys must neither show in nor be changed by English's Advanced
    // Naming.
    font->Name->SetRecord({1, 0, 0, 8, "Mac vendor"});
    font->Name->SetRecord({3, 1, 1031, 8, "Hersteller"});
    font->Name->SetRecord({3, 1, 1033, 9, "Designer"});
    font->Name->SetRecord({3, 1, 1033, 10, "About"});
    TNamingModel m(*font);
    // Platform 1, Microsoft Unicode, and language 1, English, the key Advanced Naming opens for.
    m.ChoosePlatform(1);
    m.ChooseLanguage(1);
    ASSERT_TRUE(m.CanAdvanced());
    const TNameKey key = m.AdvancedKey();
    EXPECT_EQ(key.LanguageID, 1033);
    {
        // This model goes out of scope without Write, so its unchecking never reaches the table
        // and the checks below see it as read.
        TAdvancedNamingModel cancelled(m.Table(), key);
        cancelled.SetChecked(1, false);  // never written: no OK
    }
    TAdvancedNamingModel a(m.Table(), key);
    // LineOf maps a name id to its line index in the advanced list.
    const int vendor = a.LineOf(8), designer = a.LineOf(9), about = a.LineOf(10);
    EXPECT_FALSE(a.Lines()[vendor].Checked) << "other keys' vendors are not shown";
    EXPECT_EQ(a.Lines()[vendor].Text, QString());
    EXPECT_TRUE(a.Lines()[designer].Checked);
    EXPECT_EQ(a.Lines()[designer].Text, QStringLiteral("Designer"));
    a.SetChecked(vendor, true);
    a.EditText(vendor, QStringLiteral("OVL"));
    a.SetChecked(about, false);
    // Write applies every line at once: vendor added, designer kept, about removed. It returns an
    // empty string on success.
    EXPECT_EQ(a.Write(), QString());
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 8), "OVL");
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 9), "Designer");
    EXPECT_FALSE(TextOf(*font, 3, 1, 1033, 10));
    EXPECT_EQ(TextOf(*font, 1, 0, 0, 8), "Mac vendor");
    EXPECT_EQ(TextOf(*font, 3, 1, 1031, 8), "Hersteller");

    // A refused line: nothing is written, the line shows its stored text.
    TAdvancedNamingModel big(m.Table(), key);
    big.EditText(designer, QString(1025, QLatin1Char('x')));
    big.SetChecked(about, true);
    big.EditText(about, QStringLiteral("New"));
    EXPECT_EQ(big.Write(), QStringLiteral("\"9 Designer\" cannot be stored: a text here holds at most 1,024 "
                                          "characters; this one has 1,025."));
    // The refused line goes back to the stored text.
    EXPECT_EQ(big.Lines()[designer].Text, QStringLiteral("Designer"));
    EXPECT_FALSE(TextOf(*font, 3, 1, 1033, 10));
}

// Every name id can be edited: 0 to 25 with their OpenType names, the
// font-specific ones from 256, none beyond its range.
TEST(NamingModel, AdvancedNamingOffersEveryNameId) {
    auto font = GermanAndEnglish();
    font->Name->SetRecord({3, 1, 1033, 300, "Swash"});
    font->Name->SetRecord({3, 1, 1033, 256, "Alternate a"});
    TAdvancedNamingModel a(*font->Name, {3, 1, 1033});
    // 26 lines for ids 0 to 25, then the records present at 256 and 300.
    ASSERT_EQ(a.Lines().size(), 28u);
    for (uint16_t id = 0; id <= 25; ++id)
        EXPECT_EQ(a.Lines()[id].NameID, id);
    EXPECT_EQ(a.Lines()[13].Caption, QStringLiteral("13 License description"));
    EXPECT_EQ(a.Lines()[14].Caption, QStringLiteral("14 License info URL"));
    EXPECT_EQ(a.Lines()[16].Caption, QStringLiteral("16 Typographic family name"));
    EXPECT_EQ(a.Lines()[17].Caption, QStringLiteral("17 Typographic subfamily name"));
    EXPECT_EQ(a.Lines()[19].Caption, QStringLiteral("19 Sample text"));
    EXPECT_EQ(a.Lines()[21].Caption, QStringLiteral("21 WWS family name"));
    EXPECT_EQ(a.Lines()[22].Caption, QStringLiteral("22 WWS subfamily name"));
    EXPECT_EQ(a.Lines()[25].Caption, QStringLiteral("25 Variations PostScript name prefix"));
    // A font-specific line gets a generic caption, not its stored text.
    EXPECT_EQ(a.Lines()[26].Caption, QStringLiteral("256 Font-specific name"));
    EXPECT_EQ(a.Lines()[27].Text, QStringLiteral("Swash"));
    QString why;
    // AddId gives the new line's index, or -1 with the reason in why. 255 is below and 32768 above
    // the range 256 to 32767.
    EXPECT_EQ(a.AddId(255, why), -1);
    EXPECT_EQ(why, QStringLiteral("Font-specific names take the ids 256 to 32767; 255 is not one of them."));
    EXPECT_EQ(a.AddId(32768, why), -1);
    EXPECT_EQ(a.AddId(256, why), 26) << "an id already shown is not added twice";
    const int added = a.AddId(257, why);
    ASSERT_EQ(added, 28);
    a.EditText(added, QStringLiteral("Small caps"));
    a.SetChecked(a.LineOf(16), true);
    a.EditText(a.LineOf(16), QStringLiteral("Ovalin"));
    a.SetChecked(a.LineOf(13), true);
    a.EditText(a.LineOf(13), QStringLiteral("Line one\nline two"));  // the licence keeps its line breaks
    EXPECT_EQ(a.Write(), QString());
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 257), "Small caps");
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 16), "Ovalin");
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 13), "Line one\nline two");
    // A font-specific record that was not edited stays.
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 300), "Swash");
}

// Characters no name may hold are refused, naming the character; nothing
// is written.
TEST(NamingModel, ControlCharactersAndNonCharactersAreRefused) {
    // Name id 4 refuses line breaks. Name id 13 keeps CR LF but still refuses a tab. Beyond the
    // BMP is accepted.
    const struct {
        uint16_t id;
        QString text;
        QString refusal;  // empty: stored
    } cases[] = {
        {4, QStringLiteral("a\tb"), QStringLiteral("the control character U+0009")},
        {4, QString(QChar(0)) + QStringLiteral("x"), QStringLiteral("the control character U+0000")},
        {4, QStringLiteral("a\x01"), QStringLiteral("the control character U+0001")},
        {4, QStringLiteral("a\x1f"), QStringLiteral("the control character U+001F")},
        {4, QStringLiteral("a\x7f"), QStringLiteral("the control character U+007F")},
        {4, QStringLiteral("a\nb"), QStringLiteral("the control character U+000A")},
        {4, QStringLiteral("a") + QChar(0xFFFE), QStringLiteral("the non-character U+FFFE")},
        {4, QStringLiteral("a") + QChar(0xFFFF), QStringLiteral("the non-character U+FFFF")},
        {13, QStringLiteral("a\tb"), QStringLiteral("the control character U+0009")},
        {13, QStringLiteral("a\r\nb"), QString()},
        {4, QStringLiteral("caf\u00e9 \U0001F600"), QString()},
    };
    // A fresh font for each case, so a stored text cannot affect the next one.
    for (const auto& c : cases) {
        auto font = GermanAndEnglish();
        TAdvancedNamingModel a(*font->Name, {3, 1, 1033});
        const int line = a.LineOf(c.id);
        // Kept so that a refusal can be shown to leave the record as it was, present or absent.
        const std::optional<std::string> before = TextOf(*font, 3, 1, 1033, c.id);
        a.SetChecked(line, true);
        a.EditText(line, c.text);
        const QString why = a.Write();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(why, QString()) << c.text.toStdString();
            // Stored text is compared as UTF-8, so the character beyond the BMP has to come back
            // exact.
            EXPECT_EQ(TextOf(*font, 3, 1, 1033, c.id), c.text.toStdString());
            continue;
        }
        // The message names the line by its caption and the character by its kind and code point.
        EXPECT_EQ(why, QStringLiteral("\"%1\" cannot be stored: the text holds %2, which a name cannot hold.")
                           .arg(a.Lines()[size_t(line)].Caption, c.refusal))
            << c.text.toStdString();
        EXPECT_EQ(TextOf(*font, 3, 1, 1033, c.id), before) << "nothing written";
    }
}

TEST(NamingModel, WithoutRecordsNothingCanBeEdited) {
    TFTfont bare;
    // A font with no name table: nothing is editable, and a write must not create the table.
    TNamingModel m(bare);
    EXPECT_FALSE(m.HasRecords());
    EXPECT_FALSE(m.CanAdd());
    EXPECT_EQ(m.WriteLines(), QString());
    EXPECT_FALSE(bare.HasName());
}

using NamingDialog = UiFixture;

TEST_F(NamingDialog, ShowsTheModelAndDisablesEmptyTables) {
    auto font = GermanAndEnglish();
    TNamingDlg dlg(*font);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Naming Dialog"));
    EXPECT_EQ(dlg.LanguageList()->count(), 2);
    EXPECT_EQ(dlg.Check(2)->text(), QStringLiteral("Include font subfamily name:"));
    EXPECT_FALSE(dlg.Edit(0)->isEnabled());
    EXPECT_EQ(dlg.Edit(0)->placeholderText(), QStringLiteral("not included."));
    EXPECT_FALSE(dlg.PasteButton()->isEnabled());
    // Row 1 is English, where all seven lines have records.
    dlg.LanguageList()->setCurrentRow(1);
    EXPECT_TRUE(dlg.Edit(0)->isEnabled());
    EXPECT_EQ(dlg.Edit(0)->text(), QStringLiteral("(c) OVL"));
    // Family name is forced: checked and disabled.
    EXPECT_FALSE(dlg.Check(1)->isEnabled());
    EXPECT_TRUE(dlg.Check(1)->isChecked());
    EXPECT_FALSE(dlg.DeleteButton()->isEnabled());
    EXPECT_TRUE(dlg.AdvancedButton()->isEnabled());
    // Unchecking removes record 5 at once. The edit keeps its text, so checking again at 706
    // stores the same text.
    dlg.Check(5)->click();  // unchecking writes at once
    EXPECT_FALSE(TextOf(*font, 3, 1, 1033, 5));
    EXPECT_FALSE(dlg.Edit(5)->isEnabled());
    EXPECT_EQ(dlg.Edit(5)->text(), QStringLiteral("Version 1.0")) << "a disabled box keeps its text";
    dlg.Check(5)->click();
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 5), "Version 1.0");

    // Add... through the nested dialog.
    Modal.Queue([](QDialog& d) {
        auto* add = qobject_cast<TAddLocalLanguageDataForm*>(&d);
        EXPECT_NE(add, nullptr);
        if (!add)
            return int(QDialog::Rejected);
        EXPECT_EQ(add->List()->count(), 48);
        const auto found = add->List()->findItems(QStringLiteral("English, Britsh"), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        if (!found.isEmpty())
            add->List()->setCurrentItem(found.first());
        return int(QDialog::Accepted);
    });
    // Insert on the language list opens Add.
    QTest::keyClick(dlg.LanguageList(), Qt::Key_Insert);
    // The added language gets records for its lines stored empty; id 7 stands for them.
    EXPECT_EQ(TextOf(*font, 3, 1, 2057, 7), "");
    EXPECT_EQ(dlg.LanguageList()->count(), 3);
    // After Add the first language is shown again, as in the model.
    EXPECT_EQ(dlg.LanguageList()->currentRow(), 0);

    // An empty name table disables all three groups.
    TFTfont bare;
    bare.Name = std::make_unique<TFTname>();
    TNamingDlg empty(bare);
    for (int g = 0; g < 3; ++g)
        EXPECT_FALSE(empty.Group(g)->isEnabled()) << g;
}

TEST_F(NamingDialog, RefusedCharactersAndExactTextThroughFocusChanges) {
    auto font = std::make_unique<TFTfont>();
    font->Name = std::make_unique<TFTname>();
    font->Name->SetRecord({1, 0, 0, 1, "Caf\u00E9"});
    const std::string exact = "Line\nbreak \U0001F600";
    font->Name->SetRecord({3, 1, 1033, 1, exact});
    font->Name->SetRecord({3, 1, 1033, 2, "Regular"});
    TNamingDlg dlg(*font);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));  // focus changes need an active window

    // Mac Roman has no Cyrillic: typing it is refused, pasting it too.
    ASSERT_EQ(dlg.PlatformList()->currentRow(), 0);
    TvrcExtendedEdit* mac = dlg.Edit(1);
    mac->setFocus();
    // Moves the cursor to the end without selecting, so a key would be appended.
    mac->end(false);
    // A key press carrying U+0416 as text, sent straight to the edit. The edit drops it.
    QKeyEvent zhe(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u0416"));
    QApplication::sendEvent(mac, &zhe);
    EXPECT_EQ(mac->text(), QStringLiteral("Caf\u00E9")) << "not typed";
    // Pasting is not filtered as typing is: the text appears, and the refusal comes when the box
    // is left.
    QGuiApplication::clipboard()->setText(QStringLiteral("s \u0416"));
    QTest::keyClick(mac, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(mac->text(), QStringLiteral("Caf\u00E9s \u0416"));
    dlg.LanguageList()->setFocus();  // leaving the box writes
    // The message names the line's caption and the code point. The box then shows the stored text
    // again.
    ASSERT_FALSE(Boxes.Texts().isEmpty());
    EXPECT_TRUE(Boxes.Texts().first().contains(QStringLiteral("\"Include font family name:\"")));
    EXPECT_TRUE(Boxes.Texts().first().contains(QStringLiteral("U+0416")));
    EXPECT_EQ(mac->text(), QStringLiteral("Caf\u00E9")) << "the stored text again";
    EXPECT_EQ(TextOf(*font, 1, 0, 0, 1), "Caf\u00E9");

    // The Windows line holds a line break and a character beyond the BMP:
    // moving through the boxes and editing another line keeps it exact.
    dlg.PlatformList()->setCurrentRow(1);
    ASSERT_TRUE(dlg.Edit(1)->isEnabled());
    // Each focus change leaves a box, which writes it. The untouched text must come back as stored
    // each time.
    for (int i : {1, 2, 1, 4})
        dlg.Edit(i)->setFocus();
    dlg.Edit(2)->setFocus();
    dlg.Edit(2)->selectAll();
    QTest::keyClicks(dlg.Edit(2), QStringLiteral("Bold"));
    dlg.Edit(1)->setFocus();
    dlg.LanguageList()->setFocus();
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 1), exact);
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 2), "Bold");
    // Switching platform and back rebuilds the lines from the table, and accept writes once more.
    dlg.PlatformList()->setCurrentRow(0);
    dlg.PlatformList()->setCurrentRow(1);
    dlg.accept();
    EXPECT_EQ(TextOf(*font, 3, 1, 1033, 1), exact);
    // The only box shown is the Mac refusal.
    EXPECT_EQ(Boxes.Texts().size(), 1) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(NamingDialog, EditedNamesAreReadBackByOutsideTools) {
    const QString path = CopyOfDejaVu(QStringLiteral("naming.ttf"));
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    // The handler edits the dialog the command opens and queues the two nested dialogs before the
    // clicks that open them.
    Modal.Queue([this](QDialog& d) {
        auto* dlg = qobject_cast<TNamingDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        dlg->PlatformList()->setCurrentRow(1);  // Microsoft Unicode, English
        dlg->Edit(1)->setFocus();
        dlg->Edit(1)->selectAll();
        QTest::keyClicks(dlg->Edit(1), QStringLiteral("Ovalin Sans"));
        dlg->Model().EditText(3, QStringLiteral("Zeile zwei \U0001F600"));  // as an input method would
        dlg->Check(7)->setFocus();
        Modal.Queue([](QDialog& add) {
            auto* form = qobject_cast<TAddLocalLanguageDataForm*>(&add);
            if (form)
                form->List()->setCurrentItem(form->List()->findItems(kGerman, Qt::MatchExactly).value(0));
            return int(QDialog::Accepted);
        });
        // Adds German to the font, which only had English under Microsoft Unicode.
        dlg->AddClick();
        // German, at row 0, gets the family text "Schrift".
        dlg->PlatformList()->setCurrentRow(1);
        dlg->LanguageList()->setCurrentRow(0);
        dlg->Edit(1)->setFocus();
        QTest::keyClicks(dlg->Edit(1), QStringLiteral("Schrift"));
        dlg->Check(7)->click();  // the German trademark goes again; the family is written too
        // Advanced Naming, opened for English, checks the designer line and sets it to "Velloran".
        Modal.Queue([](QDialog& adv) {
            auto* a = qobject_cast<TAdvancedNamingForm*>(&adv);
            if (a) {
                const int designer = a->LineOf(9);
                a->Check(designer)->setChecked(true);
                a->Edit(designer)->selectAll();
                QTest::keyClicks(a->Edit(designer), QStringLiteral("Velloran"));
                a->accept();
            }
            return a ? a->result() : int(QDialog::Rejected);
        });
        // Selects English, so Advanced Naming works on the 1033 key.
        dlg->LanguageList()->setCurrentRow(1);
        dlg->AdvancedClick();
        dlg->accept();
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralNameItem"))->trigger();
    EXPECT_EQ(Modal.Shown(),
              (QStringList{QStringLiteral("ovl::TNamingDlg"), QStringLiteral("ovl::TAddLocalLanguageDataForm"),
                           QStringLiteral("ovl::TAdvancedNamingForm")}));
    EXPECT_TRUE(font.Modified);
    const QString saved = Dir.filePath(QStringLiteral("naming-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    // The sanitizer must report nothing for the saved file beyond what it reports for the copied
    // original.
    EXPECT_TRUE(NewOtsMessages(path, saved).empty());
    // Each "n:platform,encoding,language,id" key prints that name quoted, or "-" where no record
    // exists, as for the unchecked German trademark. The Mac family stays as DejaVu had it.
    EXPECT_EQ(FontTools(saved,
                        {QStringLiteral("n:3,1,1033,1"), QStringLiteral("n:3,1,1033,3"), QStringLiteral("n:3,1,1031,1"),
                         QStringLiteral("n:3,1,1031,7"), QStringLiteral("n:3,1,1033,9"), QStringLiteral("n:1,0,0,1")}),
              (QStringList{QStringLiteral("'Ovalin Sans'"), QStringLiteral("'Zeile zwei \U0001F600'"),
                           QStringLiteral("'Schrift'"), QStringLiteral("-"), QStringLiteral("'Velloran'"),
                           QStringLiteral("'DejaVu Sans'")}));
}

}  // namespace
