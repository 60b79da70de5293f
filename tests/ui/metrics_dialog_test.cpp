// General > Metrics: what the lists show and what OK writes, on the table
// alone; then through the command on real fonts, whose OS/2 bytes must stay
// as read when nothing is edited, and whose edits fontTools reads back.
#include "ui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "dialogs/metrics_dialog.h"
#include "table_checks.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// What a list shows for a value read, and what OK writes untouched and
// after choosing an item.
TEST(Os2Form, ListsShowTheirItemAndKeepValuesOffTheLists) {
    using L = TOs2Form;
    // Each case sets one OS/2 field, reads the caption of the item the list shows, checks that
    // Apply with nothing chosen leaves the serialized table unchanged, then chooses item `choose`
    // and reads the field. For example, weight 450 falls between items yet shows "Normal
    // (Regular)" and is still written as 450 until item 6 is chosen, which writes 700.
    const struct {
        const char* what;
        L::TList list;
        int value;  // usWeightClass, usWidthClass, fsType or sFamilyClass
        const char* shown;
        int choose;   // item chosen afterwards, -1 none
        int written;  // after choosing
    } cases[] = {
        {"weight 450", L::Weight, 450, "Normal (Regular)", 6, 700},
        {"weight 50", L::Weight, 50, "Medium", -1, 50},
        {"weight 1000", L::Weight, 1000, "Medium", 0, 100},
        {"width 0", L::Width, 0, "Medium (normal)", -1, 0},
        {"width 10", L::Width, 10, "Medium (normal)", 2, 3},
        {"fsType 6", L::Embedding, 6, "Restricted License", -1, 6},
        {"fsType 0x0306", L::Embedding, 0x0306, "Restricted License", 1, 4},
        {"fsType 8", L::Embedding, 8, "Editable", 0, 2},
        {"family 0x080F", L::FamilyClass, 0x080F, "Sans Serif", -1, 0x080F},
        {"family 0x0105", L::FamilyClass, 0x0105, "OldStyle Serifs", -1, 0x0105},
        {"Freedom Serifs", L::FamilyClass, 0x0105, "OldStyle Serifs", 7, 0x0700},
        {"a one-item class", L::FamilyClass, 0x0105, "OldStyle Serifs", 6, 0x0600},
    };
    // A fresh default table for each case keeps a value written by one case out of the next.
    for (const auto& c : cases) {
        TFTos_2 t;
        // For FamilyClass the pointer falls through to fsType but is neither written nor read.
        // sFamilyClass is signed and is handled on its own below.
        uint16_t* field = c.list == L::Weight ? &t.usWeightClass : c.list == L::Width ? &t.usWidthClass : &t.fsType;
        if (c.list == L::FamilyClass)
            t.sFamilyClass = int16_t(c.value);
        else
            *field = uint16_t(c.value);
        // The form is built after the field is set, so it reads the value under test.
        TOs2Form m(t);
        // QList::value gives an empty string for an index out of range, so a list that shows no
        // item fails the comparison instead of crashing.
        EXPECT_EQ(m.Items(c.list).value(m.Item(c.list)), QString::fromLatin1(c.shown)) << c.what;
        // Applying to a copy compares every byte of the serialized table, not just the field under
        // test. A value kept off the lists, such as weight 450, must come back exactly as read.
        TFTos_2 untouched = t;
        m.Apply(untouched);
        EXPECT_EQ(untouched.Write(), t.Write()) << c.what << ": nothing chosen, nothing changes";
        // With choose -1 nothing is picked, so the second Apply must write back the value read,
        // for example 50 for "weight 50".
        if (c.choose >= 0)
            m.Choose(c.list, c.choose);
        m.Apply(t);
        // sFamilyClass is read through uint16_t so that the expected values can be written as the
        // hex pattern of class and subclass, class in the high byte.
        const int written = c.list == L::FamilyClass ? int(uint16_t(t.sFamilyClass)) : int(*field);
        EXPECT_EQ(written, c.written) << c.what;
    }
    // Subclasses: 15 shows the last item and is written back as 15; 5 of
    // class 1 is "Dutch Modern"; the last item of a changed list gives 15.
    TFTos_2 t;
    // Class 8 in the high byte, subclass 15 in the low byte.
    t.sFamilyClass = 0x080F;
    TOs2Form sans(t);
    EXPECT_EQ(sans.Items(L::FamilySubclass).value(sans.Item(L::FamilySubclass)), "Miscellaneous");
    t.sFamilyClass = 0x0105;
    TOs2Form dutch(t);
    EXPECT_EQ(dutch.Items(L::FamilySubclass).value(dutch.Item(L::FamilySubclass)), "Dutch Modern");
    // Choosing class 7 rebuilds the subclass list and selects its first item.
    dutch.Choose(L::FamilyClass, 7);
    EXPECT_EQ(dutch.Item(L::FamilySubclass), 0);
    // The last item of the rebuilt list is written as subclass 15, so Apply gives 0x0700 | 0x0F =
    // 0x070F.
    dutch.Choose(L::FamilySubclass, int(dutch.Items(L::FamilySubclass).size()) - 1);
    EXPECT_EQ(dutch.Items(L::FamilySubclass).value(dutch.Item(L::FamilySubclass)), "Miscellaneous");
    dutch.Apply(t);
    EXPECT_EQ(t.sFamilyClass, 0x070F);
}

// A vendor identification of fewer than four characters is stored padded with spaces to four. An
// identification not in the list gets entry -1, and its name is the text itself.
TEST(Os2Form, VendorRangesStyleBitsAndVersion) {
    const struct {
        const char* typed;
        int entry;
        const char* name;
        const char* stored;
    } vendors[] = {
        {"adbe", 1, "Adobe", "adbe"},
        {"ms", 28, "Microsoft", "ms  "},
        {"VL", 14, "Velloran", "VL  "},
        {"zz", -1, "zz", "zz  "},
    };
    for (const auto& v : vendors) {
        TFTos_2 t;
        TOs2Form m(t);
        m.SetVendor(QString::fromUtf8(v.typed));
        EXPECT_TRUE(m.VendorProblem().isEmpty()) << v.typed;
        // "adbe" is found at entry 1 even though the dialog's list shows "ADBE" (see
        // EditsReachTheSavedFile), so the lookup matches without regard to case.
        EXPECT_EQ(TOs2Form::LookUpVendor(m.Vendor()), v.entry) << v.typed;
        EXPECT_EQ(TOs2Form::VendorName(m.Vendor()), QString::fromLatin1(v.name)) << v.typed;
        m.Apply(t);
        // "ms" is stored as "ms" plus two spaces; "adbe" already has four characters and is stored
        // as typed.
        EXPECT_EQ(t.achVendID, v.stored) << v.typed;
    }
    // What a vendor identification cannot hold is refused whole, never cut.
    const struct {
        const char* typed;
        const char* refusal;
    } refused[] = {
        {"ab\xc3\xa9"
         "c",
         "A vendor identification may hold only the printable characters of ASCII: \"ab\xc3\xa9"
         "c\" holds U+00E9 "
         "\"\xc3\xa9\"."},
        {"ab\tc", "A vendor identification may hold only the printable characters of ASCII: \"ab\tc\" holds U+0009."},
        {"abcde", "A vendor identification holds at most four characters: \"abcde\" has 5."},
    };
    // Each refusal names either the first character that is not printable ASCII, by code point
    // (and by the character itself when it is beyond ASCII), or the length over four.
    for (const auto& r : refused) {
        TFTos_2 t;
        // A valid identification read from the table must raise no problem before anything is
        // typed.
        t.achVendID = "PfEd";
        TOs2Form m(t);
        EXPECT_TRUE(m.VendorProblem().isEmpty()) << "the table's own identification is kept";
        m.SetVendor(QString::fromUtf8(r.typed));
        EXPECT_EQ(m.VendorProblem().toStdString(), r.refusal);
    }
    // RangeLabel draws the 32 bits from bit 0 up, with "X" for a set bit: 1 gives X and then 31
    // dashes, and 0x80000000 gives 31 dashes and then X.
    EXPECT_EQ(TOs2Form::RangeLabel(1), "X" + QString(31, QLatin1Char('-')));
    EXPECT_EQ(TOs2Form::RangeLabel(0x80000000u), QString(31, QLatin1Char('-')) + "X");
    // 128 Unicode range bits over four 32-bit fields, and 64 code page bits over two. The item
    // index is the bit number, so item 63 is the top bit of the second field.
    EXPECT_EQ(TUnicodeRangeForm::ItemNames().size(), 128);
    EXPECT_EQ(TCodePageRangeForm::ItemNames().size(), 64);
    EXPECT_EQ(TCodePageRangeForm::ItemNames().value(29), "Macintosh Character Set (US Roman)");
    EXPECT_EQ(TCodePageRangeForm::ItemNames().value(63), "US");

    // Bits 7 to 15 of fsSelection stay; the boxes change bits 0 to 6.
    TFTos_2 t;
    // 0x00C0 sets bits 6 and 7.
    t.fsSelection = 0x00C0;  // regular, use typographic metrics
    TOs2Form m(t);
    EXPECT_TRUE(m.Style(6));
    m.SetStyle(6, false);
    m.SetStyle(5, true);
    m.Apply(t);
    // 0x00C0 without bit 6 (0x40) and with bit 5 (0x20) gives 0x00A0. Bit 7 (0x80) is outside the
    // boxes and survives.
    EXPECT_EQ(t.fsSelection, 0x00A0);

    // "Available" says only whether code page ranges are written: every
    // version keeps its later fields; unchecked, the ranges are zero; on for
    // a version 0 table (which has none) gives version 1.
    const struct {
        // Expected sizes 78, 86, 96 and 100 bytes for versions 0, 1, 4 and 5. Version 1 is 8 bytes
        // longer than version 0, the two 32-bit code page fields.
        uint16_t version;
        bool available;
        uint16_t written;
        size_t bytes;
        uint32_t range1;
    } versions[] = {{4, true, 4, 96, 0x20000001}, {4, false, 4, 96, 0}, {0, true, 1, 86, 0x20000001},
                    {0, false, 0, 78, 0},         {1, false, 1, 86, 0}, {5, false, 5, 100, 0},
                    {5, true, 5, 100, 0x20000001}};
    // Each row sets code page range 1 and two later fields, so that turning "Available" off has to
    // zero the ranges while sxHeight and usMaxContext stay.
    for (const auto& v : versions) {
        TFTos_2 os;
        os.version = v.version;
        os.sxHeight = 500;
        os.usMaxContext = 3;
        os.ulCodePageRange1 = 0x20000001;
        TOs2Form f(os);
        // "Available" starts checked exactly when the version is above 0.
        EXPECT_EQ(f.CodePagesAvailable(), v.version != 0);
        f.SetCodePagesAvailable(v.available);
        f.Apply(os);
        // Only version 0 with "Available" on changes, to 1, the first version with code page
        // ranges. Every other version is written as read.
        EXPECT_EQ(os.version, v.written) << v.version << " " << v.available;
        EXPECT_EQ(os.Write().size(), v.bytes) << v.version << " " << v.available;
        EXPECT_EQ(os.ulCodePageRange1, v.range1) << v.version << " " << v.available;
        // For version 0 these fields are not serialized (78 bytes), but they stay in memory.
        EXPECT_EQ(os.sxHeight, 500);
        EXPECT_EQ(os.usMaxContext, 3);
    }
    // WinAscent and WinDescent are unsigned.
    TFTos_2 win;
    // 40000 does not fit int16, so the signed field holds its bit pattern, 40000 - 65536 = -25536.
    win.usWinAscent = int16_t(uint16_t(40000));
    TOs2Form w(win);
    // Value reads the win metrics as unsigned, so the bit pattern shows as 40000 again.
    EXPECT_EQ(w.Value(TOs2Form::WinAscent), 40000);
    EXPECT_EQ(TOs2Form::Maximum(TOs2Form::WinDescent), 65535);
    EXPECT_EQ(TOs2Form::Minimum(TOs2Form::WinDescent), 0);
    // 70000 is above Maximum, and the expectation below shows it written as 65535.
    w.SetValue(TOs2Form::WinDescent, 70000);
    w.Apply(win);
    EXPECT_EQ(uint16_t(win.usWinDescent), 65535);
    EXPECT_EQ(uint16_t(win.usWinAscent), 40000);
}

// fontTools prints the raw OS/2 table as hex, so the comparisons are byte for byte. 124 hex digits
// are the table's first 62 bytes.
QByteArray Os2Bytes(const QString& path) {
    return FontTools(path, QStringLiteral("print(font.reader['OS/2'].hex())")).toLatin1();
}

using MetricsDialog = UiFixture;

// OK without an edit: the OS/2 table of the saved file is the one a save
// without the dialog writes (FreeSerif's version 4 with fsSelection bit 7,
// DejaVu Sans); saving recomputes only the character index range.
TEST_F(MetricsDialog, OkWithoutEditsKeepsTheTable) {
    // Two fonts: FreeSerif's version 4 table with fsSelection bit 7, and the fixture's DejaVu
    // Sans.
    for (const char* file : {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", kDejaVu}) {
        const QString path = Dir.filePath(QStringLiteral("os2.ttf"));
        // QFile::copy fails when the target exists, and each loop pass copies to the same name.
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(file), path));
        // Gives the owner read and write on the copy, whatever permissions came from the installed
        // font.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Form->Files().OpenFontFile(path);
        TMDIChild* o = Form->CurrentOverview();
        ASSERT_NE(o, nullptr);
        TFTfont& font = *o->Document();
        const QString before = Dir.filePath(QStringLiteral("os2-before.ttf"));
        // A save without the dialog is the reference. Compared with the original file, it can
        // differ in the character index range that saving recomputes.
        ASSERT_TRUE(font.SaveToFile(before.toStdString()));
        // The queued handler runs when the command opens its modal dialog, and the int it returns
        // stands as the dialog's result. It checks that the first page is shown and accepts with
        // no edit.
        Modal.Queue([](QDialog& d) {
            auto* form = qobject_cast<TFontMetricsForm*>(&d);
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            EXPECT_EQ(form->Pages()->currentIndex(), 0);
            form->accept();
            return int(QDialog::Accepted);
        });
        // trigger runs the command synchronously, so the queued handler has run by the next line.
        FindCommand(*Form, QStringLiteral("GeneralMetricsItem"))->trigger();
        EXPECT_FALSE(font.Modified) << "OK without an edit changes nothing";
        const QString saved = Dir.filePath(QStringLiteral("os2-saved.ttf"));
        ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
        EXPECT_EQ(Os2Bytes(saved).toStdString(), Os2Bytes(before).toStdString()) << file;
        // Against the original file only the first 62 bytes are compared, the part that saving
        // does not recompute.
        EXPECT_EQ(Os2Bytes(saved).left(124).toStdString(), Os2Bytes(path).left(124).toStdString())
            << file << ": the same up to usFirstCharIndex";
        // Clears Modified before the window closes, and the next pass opens another font under the
        // same path.
        font.Modified = false;
        o->close();
    }
}

// Edits through the widgets reach the saved file as entered.
TEST_F(MetricsDialog, EditsReachTheSavedFile) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("metrics.ttf")));
    TFTfont& font = *Form->CurrentOverview()->Document();
    Modal.Queue([&](QDialog& d) {
        auto* form = qobject_cast<TFontMetricsForm*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        // Shown, so that focus and key clicks reach the widgets.
        form->show();
        QComboBox* weight = form->List(TOs2Form::Weight);
        // setCurrentIndex does not emit activated, so the signal is sent by hand as a user's
        // choice would send it. Item 6 writes weight 700, as in the form cases.
        weight->setCurrentIndex(6);
        emit weight->activated(6);
        // 40000 is above the int16 range and so exercises the unsigned handling of WinAscent.
        form->Field(TOs2Form::WinAscent)->setText(QStringLiteral("40000"));
        form->Field(TOs2Form::TypoLineGap)->setText(QStringLiteral("-7"));
        form->VendorList()->setFocus();
        // Selecting all first makes the typed keys replace the identification read from the font.
        form->VendorList()->lineEdit()->selectAll();
        // Typed whole; OK refuses what an identification cannot hold and stays open.
        QTest::keyClicks(form->VendorList()->lineEdit(), QStringLiteral("adbe5"));
        EXPECT_EQ(form->VendorList()->currentText(), QStringLiteral("adbe5"));
        form->Pages()->setCurrentIndex(2);
        // Five characters are refused. The dialog stays open with result Rejected, shows one
        // message, and goes back from page 2 to page 0, where the vendor field is.
        form->accept();
        EXPECT_EQ(form->result(), int(QDialog::Rejected));
        EXPECT_EQ(
            Boxes.Texts(),
            QStringList{QStringLiteral("A vendor identification holds at most four characters: \"adbe5\" has 5.")});
        EXPECT_EQ(form->Pages()->currentIndex(), 0);
        form->VendorList()->lineEdit()->selectAll();
        QTest::keyClicks(form->VendorList()->lineEdit(), QStringLiteral("adbe"));
        EXPECT_EQ(form->VendorNameLabel()->text(), "Adobe");
        // The keyboard's drop-down key looks the vendor up: the entry is selected.
        form->VendorList()->setCurrentIndex(-1);
        form->VendorList()->setEditText(QStringLiteral("adbe"));
        QTest::keyClick(form->VendorList()->lineEdit(), Qt::Key_F4);
        form->VendorList()->hidePopup();
        EXPECT_EQ(form->VendorList()->currentIndex(), form->VendorList()->findText(QStringLiteral("ADBE")));
        EXPECT_GE(form->VendorList()->currentIndex(), 0);
        // The handler for the nested range dialog checks only bits 0 and 127 and clears every
        // other bit, including those DejaVu had set.
        Modal.Queue([](QDialog& r) {
            auto* ranges = qobject_cast<TUnicodeRangeForm*>(&r);
            if (!ranges)
                return int(QDialog::Rejected);
            for (int i = 0; i < ranges->List()->count(); ++i)
                ranges->List()->item(i)->setCheckState(i == 0 || i == 127 ? Qt::Checked : Qt::Unchecked);
            return int(QDialog::Accepted);
        });
        form->UnicodeEditButton()->click();
        // Label 0 shows ulUnicodeRange1, now only bit 0.
        EXPECT_EQ(form->UnicodeLabel(0)->text(), "X" + QString(31, QLatin1Char('-')));
        form->accept();
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralMetricsItem"))->trigger();
    // Shown lists dialog class names in the order they were opened.
    EXPECT_EQ(Modal.Shown(), (QStringList{"ovl::TFontMetricsForm", "ovl::TUnicodeRangeForm"}));
    const QString saved = Dir.filePath(QStringLiteral("metrics-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    EXPECT_TRUE(OtsSanitize(saved).Clean());
    // Bit 0 gives ulUnicodeRange1 = 1. Bit 127 is the top bit of ulUnicodeRange4, 0x80000000 =
    // 2147483648. "adbe" prints as stored.
    EXPECT_EQ(FontTools(saved, QStringLiteral("t = font['OS/2']\nprint(t.usWeightClass, t.usWinAscent, t.sTypoLineGap, "
                                              "t.achVendID, t.ulUnicodeRange1, t.ulUnicodeRange4)"))
                  .toStdString(),
              "700 40000 -7 adbe 1 2147483648");
}

// FreeSerif's OS/2 table is version 4: "Available" off and on again leaves
// the table byte for byte; off alone keeps version 4 and every field after
// the code page ranges, which are written as zero.
TEST_F(MetricsDialog, AVersion4TableKeepsEveryFieldThroughAvailable) {
    const QString path = Dir.filePath(QStringLiteral("serif.ttf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf"), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    // The test relies on a version 4 table, whose fields after the code page ranges must survive.
    ASSERT_EQ(font.OS2->version, 4);
    const QString fields = QStringLiteral(
        "o = font['OS/2']\n"
        "print(o.version, o.sxHeight, o.sCapHeight, o.usDefaultChar, o.usBreakChar, o.usMaxContext, "
        "o.ulCodePageRange1, o.ulCodePageRange2)");
    const QString before = Dir.filePath(QStringLiteral("serif-before.ttf"));
    ASSERT_TRUE(font.SaveToFile(before.toStdString()));
    // The eight printed values are split on spaces. Indexes 6 and 7 are the two code page ranges.
    const QStringList original = FontTools(before, fields).split(QLatin1Char(' '));
    ASSERT_EQ(original.size(), 8) << original.join(QLatin1Char(' ')).toStdString();
    // A non-zero first range makes the zeroing in the second pass visible.
    ASSERT_NE(original[6], "0");

    // Off-then-on runs first and must give the reference bytes. The off-only pass then starts from
    // that same unchanged table.
    for (const bool again : {true, false}) {
        Modal.Queue([again](QDialog& d) {
            auto* form = qobject_cast<TFontMetricsForm*>(&d);
            if (!form)
                return int(QDialog::Rejected);
            form->AvailableBox()->setChecked(false);
            if (again)
                form->AvailableBox()->setChecked(true);
            form->accept();
            // After accept, result() is Accepted, and that is passed on as the dialog's outcome.
            return form->result();
        });
        FindCommand(*Form, QStringLiteral("GeneralMetricsItem"))->trigger();
        const QString saved = Dir.filePath(QStringLiteral("serif-saved.ttf"));
        ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
        if (again) {
            EXPECT_EQ(Os2Bytes(saved).toStdString(), Os2Bytes(before).toStdString());
            continue;
        }
        QStringList expected = original;
        // Only the code page ranges become zero. The version and the later fields stay as read.
        expected[6] = expected[7] = QStringLiteral("0");
        EXPECT_EQ(FontTools(saved, fields).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
        const TOtsVerdict ots = OtsSanitize(saved);
        EXPECT_TRUE(ots.Clean()) << ots.Lines.join(QLatin1Char('\n')).toStdString();
    }
}

// A font with no OS/2 table gets a message box instead of the dialog and is not modified.
TEST_F(MetricsDialog, AFontWithoutOs2GetsTheOldFormatWarning) {
    Form->Files().NewFont(TTemplateKind::Unicode);
    TFTfont& font = *Form->CurrentOverview()->Document();
    // Drops the OS/2 table from a new font. Clearing Modified afterwards makes the check at the
    // end measure only the command.
    font.OS2.reset();
    font.Modified = false;
    FindCommand(*Form, QStringLiteral("GeneralMetricsItem"))->trigger();
    EXPECT_TRUE(Modal.Shown().isEmpty());
    ASSERT_EQ(Boxes.Shown().size(), 1);
    EXPECT_TRUE(Boxes.Shown()[0].Text.startsWith("Ovalin does not support this old TrueType font format."));
    EXPECT_FALSE(font.Modified);
}

}  // namespace
