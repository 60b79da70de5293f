// Font > Test: the edited font, under a name of its own, in the test window.
#include "ui_fixture.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "app/commands/font_commands.h"
#include "font/language_ids.h"
#include "fonttest/font_test.h"
#include "fonttest/view_current_form.h"

using namespace ovl;
using namespace ovl::test;

namespace {

class FontTest : public UiFixture {
protected:
    // The sample text file lives in the test's work folder, so the window reads and writes no text
    // outside it.
    void SetUp() override {
        UiFixture::SetUp();
        Settings().TestViewTextFile = Dir.filePath(QStringLiteral("data/ovlpreview.txt"));
    }
};

int GlyphOf(const TFTfont& font, uint16_t code) {
    // Both lookups use the Unicode subtable for platform 3 and encoding 1. FindSubtable gives 0
    // and FindCode a negative position when nothing is found, and either case, like a failed
    // Mapping, returns -1.
    const size_t sub = font.Cmap->FindSubtable(3, 1);
    const long pos = font.Cmap->FindCode(3, 1, code);
    TCmapMapping m;
    if (sub == 0 || pos < 0 || !font.Cmap->Mapping(sub, size_t(pos), m))
        return -1;
    return m.glyphId;
}

// Glyph "A" becomes the square (100,0)-(1100,1000).
void MakeASquare(TFTfont& font) {
    const int id = GlyphOf(font, 'A');
    ASSERT_GT(id, 0);
    // EditSimple takes the glyph ID plus one.
    TGlyphSimpleData* s = font.Glyf->EditSimple(id + 1);
    ASSERT_NE(s, nullptr);
    // The old points are replaced by four on-curve corners. They run (100,0), (100,1000),
    // (1100,1000), (1100,0), forming one contour that ends at point 3.
    s->points.assign(4, TGlyphPoint{});
    const double xy[4][2] = {{100, 0}, {100, 1000}, {1100, 1000}, {1100, 0}};
    for (int i = 0; i < 4; ++i) {
        s->points[size_t(i)].x = xy[i][0];
        s->points[size_t(i)].y = xy[i][1];
        s->points[size_t(i)].onCurve = true;
    }
    s->endPoints = {3};
    // The instructions are cleared so no hinting code is left for the replaced points.
    s->instructions.clear();
}

// Runs the command with the overview's font; `check` sees the open window.
bool RunTest(TOVLMainForm& form, const std::function<void(TViewCurrentForm&)>& check) {
    TMDIChild* o = form.CurrentOverview();
    return FontTestItemClick(*o->Document(), &form, check);
}

TEST_F(FontTest, TheWindowWritesWithTheEditedFontAndLeavesTheDocumentAlone) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("square.ttf")));
    TFTfont& doc = *Form->CurrentOverview()->Document();
    MakeASquare(doc);
    // The flag is cleared and the file image taken after the edit, so the final checks show the
    // test window itself changed neither.
    doc.Modified = false;
    const Bytes before = doc.BuildFileImage();
    // With the text file removed, the first window starts from InitialText.
    QFile::remove(Settings().TestViewTextFile);

    QStringList families;
    // The same check runs for both windows. `families` tells the runs apart: size 1 means the
    // first run.
    const auto look = [&](TViewCurrentForm& w) {
        families << w.Family();
        const QFont f = w.Editor()->font();
        // Qt takes the family from the renamed names, not from "DejaVu Sans".
        EXPECT_TRUE(w.Family().startsWith(QStringLiteral("OVL test view"))) << w.Family().toStdString();
        EXPECT_TRUE(QFontDatabase::families().contains(w.Family()));
        EXPECT_EQ(QFontInfo(f).family(), w.Family());
        EXPECT_EQ(QFontInfo(f).bold(), f.bold());
        EXPECT_EQ(QFontInfo(f).italic(), f.italic());
        // "A" is drawn square: the outline fills its box, corners included.
        const QRawFont raw = QRawFont::fromFont(f);
        ASSERT_TRUE(raw.isValid());
        const QList<quint32> ids = raw.glyphIndexesForString(QStringLiteral("A"));
        ASSERT_EQ(ids.size(), 1);
        const QPainterPath path = raw.pathForGlyph(ids[0]);
        const QRectF box = path.boundingRect();
        EXPECT_NEAR(box.width(), box.height(), box.height() * 0.02);
        for (const QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
            // Each corner is moved 5 % of the way toward the centre. All four points lie inside
            // only if the outline fills its box out to the corners.
            const QPointF inside = corner + (box.center() - corner) * 0.05;
            EXPECT_TRUE(path.contains(inside));
        }
        // Sizes outside 6 to 512 leave the text as it is.
        const struct { int typed, size; } sizes[] = {{5, 32}, {6, 6}, {513, 6}, {512, 512}, {0, 512}, {40, 40}};
        for (const auto& s : sizes) {
            w.SizeField()->setValue(s.typed);
            EXPECT_EQ(w.Editor()->font().pointSize(), s.size) << s.typed;
        }
        // DejaVu Sans covers Latin, Greek and Cyrillic at least; the first is chosen.
        QStringList sets;
        for (int i = 0; i < w.CharSets()->count(); ++i)
            sets << w.CharSets()->itemText(i);
        EXPECT_EQ(sets.value(0), QStringLiteral("ANSI"));
        EXPECT_TRUE(sets.contains(QStringLiteral("GREEK")) && sets.contains(QStringLiteral("RUSSIAN")))
            << sets.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(w.CharSets()->currentIndex(), 0);
        EXPECT_EQ(w.CharSet(), 0);
        // Styles, italic included.
        for (const char* name : {"BoldButton", "ItalicButton", "UnderlineButton", "StrikeOutButton"})
            w.findChild<QToolButton*>(QLatin1String(name))->click();
        const QFont styled = w.Editor()->font();
        EXPECT_TRUE(styled.bold() && styled.italic() && styled.underline() && styled.strikeOut());
        // Text typed in the first window reaches the second through the sample text file, and that
        // file is read back at the end.
        if (families.size() == 1) {
            EXPECT_EQ(w.Text(), TViewCurrentForm::InitialText());
            w.SetText(QStringLiteral("Typed in the first run\nsecond line"));
        } else {
            EXPECT_EQ(w.Text(), QStringLiteral("Typed in the first run\nsecond line"));
        }
    };
    // Two runs check that each window registers a different family.
    ASSERT_TRUE(RunTest(*Form, look));
    ASSERT_TRUE(RunTest(*Form, look));
    ASSERT_EQ(families.size(), 2);
    EXPECT_NE(families[0], families[1]);
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    // Gone after closing; the document is as it was, bytes and flag.
    for (const QString& f : families)
        EXPECT_FALSE(QFontDatabase::families().contains(f)) << f.toStdString();
    EXPECT_FALSE(doc.Modified);
    EXPECT_TRUE(doc.BuildFileImage() == before);
    QFile text(Settings().TestViewTextFile);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("Typed in the first run\nsecond line"));
}

TEST_F(FontTest, ALatinOnlyFontListsAnsiAlone) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("latin.ttf")));
    TFTfont& doc = *Form->CurrentOverview()->Document();
    // Keep Basic Latin to Latin Extended-B only, in every subtable.
    for (size_t i = doc.Cmap->SubtableCount(); i >= 1; --i) {
        TCmapSubtable* sub = doc.Cmap->MutableSubtable(i);
        if (!sub->IsEditable()) {
            doc.Cmap->DeleteSubtable(i);
            continue;
        }
        // 0x24F is the last code of Latin Extended-B. Codes above it are dropped, which leaves
        // nothing for the Greek or Cyrillic sets.
        std::erase_if(sub->mappings, [](const TCmapMapping& m) { return m.code > 0x24F; });
    }
    QStringList sets;
    ASSERT_TRUE(RunTest(*Form, [&](TViewCurrentForm& w) {
        for (int i = 0; i < w.CharSets()->count(); ++i)
            sets << w.CharSets()->itemText(i);
    }));
    EXPECT_EQ(sets, QStringList{QStringLiteral("ANSI")});
}

TEST_F(FontTest, RefusalsAndBadSampleText) {
    // No OS/2: the old-format warning and no window.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("old.ttf")));
    TFTfont& doc = *Form->CurrentOverview()->Document();
    // OS/2 is moved out to make it absent, then moved back before the next case.
    auto os2 = std::move(doc.OS2);
    bool shown = false;
    EXPECT_FALSE(RunTest(*Form, [&](TViewCurrentForm&) { shown = true; }));
    EXPECT_FALSE(shown);
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_TRUE(Boxes.Texts()[0].startsWith(QStringLiteral("Ovalin does not support this old TrueType font format.")));
    doc.OS2 = std::move(os2);
    Boxes.Clear();

    // A font without names would show under a family the font database
    // makes up (or its own, maybe installed, one): refused.
    auto names = std::move(doc.Name);
    EXPECT_FALSE(RunTest(*Form, [&](TViewCurrentForm&) { shown = true; }));
    EXPECT_FALSE(shown);
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_TRUE(Boxes.Texts()[0].startsWith(QStringLiteral("Install Error ErrorCode: ")))
        << Boxes.Texts()[0].toStdString();
    EXPECT_TRUE(Boxes.Texts()[0].endsWith(
        QStringLiteral("\n\rProbably removed all platforms or cleared the sub family name.")));
    doc.Name = std::move(names);
    Boxes.Clear();

    // A sample text over 1 MB is not read: "Errr", the window opens with the
    // initial text and the text is written back.
    QDir().mkpath(QFileInfo(Settings().TestViewTextFile).absolutePath());
    QFile big(Settings().TestViewTextFile);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over 1 MB is just past the limit. The window falls back to InitialText and writes
    // it back, so the file ends at InitialText's UTF-8 size.
    big.write(QByteArray(1024 * 1024 + 1, 'x'));
    big.close();
    EXPECT_TRUE(RunTest(*Form, [&](TViewCurrentForm& w) { EXPECT_EQ(w.Text(), TViewCurrentForm::InitialText()); }));
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Errr")});
    EXPECT_EQ(QFileInfo(Settings().TestViewTextFile).size(), TViewCurrentForm::InitialText().toUtf8().size());

    // Through the menu command, Escape closes the window.
    Boxes.Clear();
    bool escaped = false;
    // This case goes through the menu command, so the window is run by the modal queue: it is
    // shown, then Escape is pressed. `escaped` is true only if this hid the window with a Rejected
    // result.
    Modal.Queue([&](QDialog& d) {
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        escaped = !d.isVisible() && d.result() == QDialog::Rejected;
        return d.result();
    });
    FindCommand(*Form, QStringLiteral("FontTestItem"))->trigger();
    EXPECT_TRUE(escaped);
    // value() on an empty Shown() gives an empty string, so this fails instead of reading out of
    // range.
    EXPECT_EQ(Modal.Shown().value(Modal.Shown().size() - 1), QStringLiteral("ovl::TViewCurrentForm"));
}

TEST(LanguageIds, LocaleNamesGiveMicrosoftLanguageIds) {
    const struct {
        const char* locale;
        uint16_t id;
    } cases[] = {{"en_US.UTF-8", 1033},
                 {"de_DE", 0x0407},
                 {"de_AT@euro", 0x0C07},
                 {"pt-BR", 0x0416},
                 {"pt_PT", 0x0816},
                 {"fr_SN", 0x040C},
                 {"zh_TW", 0x0404},
                 {"ja_JP.eucJP", 0x0411},
                 {"C", 1033},
                 {"POSIX", 1033},
                 {"", 1033},
                 {"xx_YY", 1033}};
    for (const auto& c : cases)
        EXPECT_EQ(WindowsLanguageId(c.locale), c.id) << c.locale;
}

}  // namespace
