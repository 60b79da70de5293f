// General > Header: what the boxes show and what OK writes back on DejaVu
// Sans, and what outside tools read from the saved font.
#include "ui_fixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>

#include "dialogs/header_dialog.h"
#include "font/datatypes.h"
#include "font/tables_core.h"
#include "outside_tools.h"
#include "table_checks.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using HeaderDialog = UiFixture;
using F = THeaderModel;

// Seconds since 1904-01-01 00:00 UTC, as the file stores them.
int64_t SecondsOf(const QDateTime& utc) { return F::FirstDate().secsTo(utc); }

// Builds a UTC date and time to compare dates shown and stored.
QDateTime Utc(int y, int m, int d, int hh, int mm, int ss) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss), Qt::UTC);
}

TEST_F(HeaderDialog, ShowsTheFieldsAndOkWithoutEditsChangesNothing) {
    TFTfont font;
    ASSERT_TRUE(font.LoadFromFile(CopyOfDejaVu(QStringLiteral("h.ttf")).toStdString()));
    // fontRevision is 16.16 fixed point shown as two fields of the same sign: 0x00018000 is 1 and
    // 32768, its negation is -1 and -32768. The boxes show flag bits 0 to 4 (0x000B sets 0, 1 and
    // 3; 0xFFE0 none), bold and italic are macStyle bits 0 and 1, and directions 0, 1, 2, -1 and
    // -2 check items 0 to 4 while 3 checks none.
    const struct {
        uint32_t revision;
        uint16_t flags, macStyle;
        int16_t direction;
        uint64_t created;
        int major, minor;
        bool boxes[5];
        bool bold, italic;
        int item;
    } cases[] = {
        {0x00018000, 0x000B, 0x0021, 2, 0, 1, 32768, {true, true, false, true, false}, true, false, 2},
        {uint32_t(-0x00018000),
         0x022B,
         0x0002,
         -2,
         4323456000ull,
         -1,
         -32768,
         {true, true, false, true, false},
         false,
         true,
         4},
        {0x00020000, 0x0000, 0x0000, -1, 0x0000000400000000ull, 2, 0, {}, false, false, 3},
        {0x00010000, 0x001F, 0x0003, 3, 3000000000ull, 1, 0, {true, true, true, true, true}, true, true, -1},
        {0x00010000, 0xFFE0, 0xFFFC, 0, 1, 1, 0, {}, false, false, 0},
        {0x00010000, 0x0004, 0x0000, 1, 17000000000ull, 1, 0, {false, false, true, false, false}, false, false, 1},
    };
    for (const auto& c : cases) {
        TFThead& head = *font.Head;
        head.fontRevision = c.revision;
        head.flags = c.flags;
        head.macStyle = c.macStyle;
        head.fontDirectionHint = c.direction;
        head.createdRaw = c.created;
        head.created = LongDateTimeToDateTime(c.created);
        // Serialized before the dialog opens, so OK without edits must give the same bytes,
        // keeping bits no box shows and the unlisted direction 3.
        const Bytes headBefore = head.Write(), hheaBefore = font.Hhea->Write();

        // The dialog edits head in place and hhea through the pointer.
        TFontHeaderForm dlg(head, font.Hhea.get());
        EXPECT_EQ(dlg.Field(F::Major)->Value(), c.major) << c.revision;
        EXPECT_EQ(dlg.Field(F::Minor)->Value(), c.minor) << c.revision;
        for (int bit = 0; bit < 5; ++bit)
            EXPECT_EQ(dlg.FlagBox(bit)->isChecked(), c.boxes[bit]) << c.flags << " bit " << bit;
        EXPECT_EQ(dlg.BoldBox()->isChecked(), c.bold) << c.macStyle;
        EXPECT_EQ(dlg.ItalicBox()->isChecked(), c.italic) << c.macStyle;
        EXPECT_EQ(dlg.Directions()->checkedId(), c.item) << c.direction;
        EXPECT_EQ(dlg.Field(F::UnitsPerEm)->Value(), 2048);
        EXPECT_EQ(dlg.Field(F::Ascender)->Value(), font.Hhea->ascender);
        // accept runs the commit without the dialog ever being shown.
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_EQ(head.Write(), headBefore) << "OK without edits, revision " << c.revision;
        EXPECT_EQ(font.Hhea->Write(), hheaBefore);
    }
    // Dates past 2040 read to the second; one past the pickers' range is
    // shown at its nearest end and kept as stored.
    EXPECT_EQ(F::ShownDate(LongDateTimeToDateTime(4323456000ull)), Utc(2041, 1, 1, 0, 0, 0));
    EXPECT_EQ(F::ShownDate(LongDateTimeToDateTime(0x0000000400000000ull)), F::FirstDate());
    EXPECT_EQ(F::ShownDate(LongDateTimeToDateTime(17000000000ull)), F::LastDate());
}

// Each row edits one thing on a fresh dialog over the same starting head and hhea, then checks
// what OK wrote.
TEST_F(HeaderDialog, OkWritesWhatTheBoxesShow) {
    TFTfont font;
    ASSERT_TRUE(font.LoadFromFile(CopyOfDejaVu(QStringLiteral("h.ttf")).toStdString()));
    TFThead& head = *font.Head;
    // Flag bits 5 and 9, macStyle bit 5 and direction 3 have no box or item, so every row also
    // shows that they are kept.
    head.flags = 0x022B;
    head.macStyle = 0x0021;
    head.fontDirectionHint = 3;
    // Copied so each row starts from the same head.
    const TFThead before = head;
    // The creation date as shown, for the row that changes only the time.
    const QDateTime created = F::ShownDate(head.created);

    const struct {
        const char* what;
        std::function<void(TFontHeaderForm&)> edit;
        std::function<void(const TFThead&, const TFThhea&)> check;
    } cases[] = {
        {"revision 1.5",
         [](TFontHeaderForm& d) {
             // 1 + 32768/65536 = 1.5, stored as 0x00018000.
             d.Field(F::Major)->SetValue(1);
             d.Field(F::Minor)->SetValue(32768);
         },
         [](const TFThead& h, const TFThhea&) { EXPECT_EQ(h.fontRevision, 0x00018000u); }},
        {"a negative revision",
         [](TFontHeaderForm& d) {
             // -1 - 32768/65536 = -1.5, stored as -0x00018000.
             d.Field(F::Major)->SetValue(-1);
             d.Field(F::Minor)->SetValue(-32768);
         },
         [](const TFThead& h, const TFThhea&) { EXPECT_EQ(int32_t(h.fontRevision), -0x00018000); }},
        {"flag boxes write bits 0 to 4 only",
         [](TFontHeaderForm& d) {
             // 0x022B with bit 0 cleared and bit 4 set gives 0x023A; bits 5 and 9 stay.
             d.FlagBox(0)->setChecked(false);
             d.FlagBox(4)->setChecked(true);
         },
         [](const TFThead& h, const TFThhea&) { EXPECT_EQ(h.flags, 0x023Au); }},
        {"Mac style boxes write bits 0 and 1 only", [](TFontHeaderForm& d) { d.ItalicBox()->setChecked(true); },
         [](const TFThead& h, const TFThhea&) { EXPECT_EQ(h.macStyle, 0x0023u); }},
        {"direction -2", [](TFontHeaderForm& d) { d.Directions()->button(4)->setChecked(true); },
         [](const TFThead& h, const TFThhea&) { EXPECT_EQ(h.fontDirectionHint, -2); }},
        {"direction 3, shown as none, is kept", [](TFontHeaderForm&) {},
         [](const TFThead& h, const TFThhea&) { EXPECT_EQ(h.fontDirectionHint, 3); }},
        {"units per em 10 become 16", [](TFontHeaderForm& d) { d.Field(F::UnitsPerEm)->setText(QStringLiteral("10")); },
         [](const TFThead& h, const TFThhea&) { EXPECT_EQ(h.unitsPerEm, 16); }},
        {"units per em 20000 become 16384",
         [](TFontHeaderForm& d) { d.Field(F::UnitsPerEm)->setText(QStringLiteral("20000")); },
         [](const TFThead& h, const TFThhea&) { EXPECT_EQ(h.unitsPerEm, 16384); }},
        {"line metrics",
         [](TFontHeaderForm& d) {
             // Ascender, descender and line gap land in hhea, the lowest recommended size in head.
             d.Field(F::Ascender)->SetValue(1901);
             d.Field(F::Descender)->SetValue(-483);
             d.Field(F::LineGap)->SetValue(67);
             d.Field(F::LowestRecPPEM)->SetValue(9);
         },
         [](const TFThead& h, const TFThhea& hh) {
             EXPECT_EQ(hh.ascender, 1901);
             EXPECT_EQ(hh.descender, -483);
             EXPECT_EQ(hh.lineGap, 67);
             EXPECT_EQ(h.lowestRecPPEM, 9);
         }},
        {"dates to the second past 2040",
         [](TFontHeaderForm& d) {
             d.DateField(F::Created)->setDate(QDate(2040, 2, 7));
             d.TimeField(F::Created)->setTime(QTime(6, 28, 17));
             d.DateField(F::Modified)->setDate(QDate(2100, 1, 1));
             d.TimeField(F::Modified)->setTime(QTime(0, 0, 1));
         },
         [](const TFThead& h, const TFThhea&) {
             // Written to the file and read back.
             Bytes b = h.Write();
             // Parsing the written bytes makes the check cover serialization as well as the
             // dialog.
             TFThead again;
             std::string error;
             ASSERT_TRUE(again.Read(ByteSpan(b.data(), b.size()), error));
             EXPECT_EQ(F::ShownDate(again.created), Utc(2040, 2, 7, 6, 28, 17));
             EXPECT_EQ(F::ShownDate(again.modified), Utc(2100, 1, 1, 0, 0, 1));
             // createdRaw keeps the seconds since 1904 in full, past the 32-bit range.
             EXPECT_EQ(again.createdRaw, uint64_t(SecondsOf(Utc(2040, 2, 7, 6, 28, 17))));
         }},
        {"only the created time", [](TFontHeaderForm& d) { d.TimeField(F::Created)->setTime(QTime(23, 59, 58)); },
         [created](const TFThead& h, const TFThhea&) {
             // The date part is kept when only the time changes.
             EXPECT_EQ(F::ShownDate(h.created), QDateTime(created.date(), QTime(23, 59, 58), Qt::UTC));
         }},
    };
    for (const auto& c : cases) {
        head = before;
        // Saved per row and restored after it, since OK writes hhea as well.
        const TFThhea hheaBefore = *font.Hhea;
        TFontHeaderForm dlg(head, font.Hhea.get());
        c.edit(dlg);
        dlg.accept();
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted)) << c.what;
        // Labels failures inside the check with the row's text.
        SCOPED_TRACE(c.what);
        c.check(head, *font.Hhea);
        *font.Hhea = hheaBefore;
    }

    // A revision outside 32 bits: a message, the dialog stays, nothing written.
    head = before;
    TFontHeaderForm dlg(head, font.Hhea.get());
    dlg.show();
    // -32768 and -1 give -32768 * 65536 - 1 = -2147483649, one below the smallest 32-bit value.
    dlg.Field(F::Major)->SetValue(-32768);
    dlg.Field(F::Minor)->SetValue(-1);
    // A flag edit in the same commit must not be written either.
    dlg.FlagBox(2)->setChecked(true);
    dlg.accept();
    // Exactly one message, the revision range text.
    ASSERT_EQ(Boxes.Shown().size(), 1);
    EXPECT_EQ(Boxes.Shown().front().Text, F::RevisionRangeMessage());
    EXPECT_TRUE(dlg.isVisible());
    // The bytes match those before, so the flag change was dropped with the revision.
    EXPECT_EQ(head.Write(), before.Write());
    dlg.reject();
}

// Through the menu command on an open font: edits are saved and read back by OTS, FreeType,
// fontTools and the program itself.
TEST_F(HeaderDialog, TheCommandMarksTheFontAndOutsideToolsReadTheValuesBack) {
    const QString path = CopyOfDejaVu(QStringLiteral("header.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    TFTfont& font = *o->Document();
    ASSERT_FALSE(font.Modified);
    font.Head->flags = 0x022B;  // bits the boxes do not show
    Modal.Queue([&](QDialog& d) {
        auto* dlg = qobject_cast<TFontHeaderForm*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        // 3 and 32768 give 0x00038000.
        dlg->Field(F::Major)->SetValue(3);
        dlg->Field(F::Minor)->SetValue(32768);
        // 0x022B without bit 1 gives 0x0229, the flags expected below.
        dlg->FlagBox(1)->setChecked(false);
        // Sets macStyle bit 1; bit 0 stays as loaded, which the check below expects to be clear.
        dlg->ItalicBox()->setChecked(true);
        // Item 3 is direction -1.
        dlg->Directions()->button(3)->setChecked(true);
        // 10 is raised to the lowest accepted value, 16.
        dlg->Field(F::UnitsPerEm)->setText(QStringLiteral("10"));
        dlg->Field(F::Ascender)->SetValue(1901);
        dlg->Field(F::Descender)->SetValue(-483);
        dlg->Field(F::LineGap)->SetValue(67);
        dlg->DateField(F::Created)->setDate(QDate(2040, 2, 7));
        dlg->TimeField(F::Created)->setTime(QTime(6, 28, 17));
        dlg->DateField(F::Modified)->setDate(QDate(2100, 1, 1));
        dlg->TimeField(F::Modified)->setTime(QTime(12, 0, 1));
        dlg->accept();
        return dlg->result();
    });
    FindCommand(*Form, QStringLiteral("GeneralHeaderItem"))->trigger();
    EXPECT_FALSE(Modal.Pending());
    const QString saved = Dir.filePath(QStringLiteral("header-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));

    const TOtsVerdict ots = OtsSanitize(saved);
    EXPECT_TRUE(ots.Clean()) << ots.Lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(FreeTypeErrors(saved).isEmpty());
    // In order: revision, flags, units per em, macStyle in hex taken from the table itself,
    // direction, ascender, descender, line gap, and the created and modified seconds.
    const QString expected = QStringLiteral("0x38000 0x229 16 0x%1 -1 1901 -483 67 %2 %3")
                                 .arg(QString::number(font.Head->macStyle, 16))
                                 .arg(SecondsOf(Utc(2040, 2, 7, 6, 28, 17)))
                                 .arg(SecondsOf(Utc(2100, 1, 1, 12, 0, 1)));
    EXPECT_EQ(font.Head->macStyle & 3, 2);
    // fontTools' head reader drops the top four bytes of the dates (it
    // takes them for junk before 2040): the dates are read from the table's bytes.
    EXPECT_EQ(FontTools(saved, QStringLiteral("import struct\nh = font['head']; hh = font['hhea']\n"
                                              "created, modified = struct.unpack('>QQ', font.reader['head'][20:36])\n"
                                              "print(hex(round(h.fontRevision * 65536)), hex(h.flags), h.unitsPerEm,"
                                              " hex(h.macStyle), h.fontDirectionHint, hh.ascent, hh.descent,"
                                              " hh.lineGap, created, modified)"))
                  .toStdString(),
              expected.toStdString());

    // Read back by the program itself, to the second.
    TFTfont again;
    // The saved file is loaded again into a separate font object.
    ASSERT_TRUE(again.LoadFromFile(saved.toStdString()));
    EXPECT_EQ(F::ShownDate(again.Head->created), Utc(2040, 2, 7, 6, 28, 17));
    EXPECT_EQ(F::ShownDate(again.Head->modified), Utc(2100, 1, 1, 12, 0, 1));

    // Without a parsed header there is nothing to edit.
    font.Head.reset();
    font.Modified = false;
    // Drops any queued callback, so a dialog that did open could not be answered by one.
    Modal.Clear();
    FindCommand(*Form, QStringLiteral("GeneralHeaderItem"))->trigger();
    // No modal dialog was opened.
    EXPECT_TRUE(Modal.Shown().isEmpty());
    ASSERT_FALSE(Boxes.Shown().isEmpty());
    EXPECT_EQ(Boxes.Shown().back().Text, QStringLiteral("This font has no header table that Ovalin can edit."));
}

}  // namespace
