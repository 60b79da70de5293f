// General > Post: the glyph-name rules on DejaVu Sans, the dialog's
// commits (focus, scrolling, Enter on OK, Escape) and what outside tools
// read after a save.
#include "ui_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include "dialogs/glyph_preview.h"
#include "dialogs/post_dialog.h"
#include "outside_tools.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// A failed load is reported as a test failure, and the font is returned anyway.
std::unique_ptr<TFTfont> LoadDejaVu() {
    auto font = std::make_unique<TFTfont>();
    EXPECT_TRUE(font->LoadFromFile(kDejaVu));
    return font;
}

// The first glyph id whose post entry carries its own name.
int FirstOwnNamed(const TFTfont& font) {
    // Entries() is indexed from 0, and the result is used as a glyph number directly, while
    // GetName is called with that number plus one; -1 means no entry reaches kFirstOwnIndex.
    const auto& e = font.Post->Entries();
    for (size_t i = 0; i < e.size(); ++i)
        if (e[i].index >= TFTpost::kFirstOwnIndex)
            return int(i);
    return -1;
}

// Each case pairs a preview width and height with the expected square size and origin; an area of
// 0 by 0 must give all zeros.
TEST(PostModel, PreviewGeometryAndGlyphSteps) {
    const struct {
        int w, h, size, x, y;
    } cases[] = {{137, 129, 60, 23, 34},
                 {274, 258, 119, 48, 69} /* 1.5 × 119 = 178.5 rounds to 178 */,
                 {23, 20, 10, 4, 5},
                 {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        const TPreviewGeometry g = PreviewGeometry(c.w, c.h);
        EXPECT_EQ(g.Size, c.size) << c.w;
        EXPECT_EQ(g.OriginX, c.x) << c.w;
        EXPECT_EQ(g.OriginY, c.y) << c.w;
    }
    // StepGlyph takes the current glyph, the key, the glyph count and the page step: PageDown from
    // 5 by 10 would reach 15 and stops at 11, the last of 12, while PageUp would reach -5 and
    // stops at 0.
    EXPECT_EQ(StepGlyph(5, Qt::Key_PageDown, 12, 10), 11) << "held at the last glyph";
    EXPECT_EQ(StepGlyph(5, Qt::Key_PageUp, 12, 10), 0);
    EXPECT_EQ(StepGlyph(5, Qt::Key_End, 12, 10), 11);
    EXPECT_EQ(StepGlyph(5, Qt::Key_Home, 12, 10), 0);
    EXPECT_EQ(StepGlyph(0, Qt::Key_Up, 12, 10), 0);
    EXPECT_EQ(StepGlyph(3, Qt::Key_Down, 12, 10), 4);
}

// The cases share one model and run in order, so later ones rely on earlier stores: "my.name_1" is
// stored on glyph 4 before glyph 5 is refused the same name.
TEST(PostModel, CommitRules) {
    auto font = LoadDejaVu();
    const int own = FirstOwnNamed(*font);
    // The first own-named glyph must come after glyph 3, whose standard name the first cases use.
    ASSERT_GT(own, 3);
    TPostModel m(*font);
    // Glyph 3 stores standard index 3, shown in the caption between spaces as [3] space.
    m.SetCurrent(3);
    EXPECT_EQ(m.StoredIndex(), 3);
    EXPECT_EQ(m.Caption(m.StoredName()), QStringLiteral(" Glyph: [3] space "));

    // Read before any commit, so it is the index that the typed name on glyph 4, a standard-named
    // glyph, must receive.
    const uint16_t next = font->Post->NextFreeIndex();
    const QString unused = QString::fromLatin1(StandardMacGlyphNames[210]);
    const int standard = 3, ownIndex = -2;  // ownIndex: an own index, as given
    // picked is a row of the name list, -1 when nothing was picked; for refused cases index and
    // name are not compared.
    const struct {
        const char* what;
        int glyph;
        QString text;
        int picked;
        TPostModel::TCommit result;
        int index;  // expected stored index; -2: the glyph's own index before
        QString name;
    } cases[] = {
        {"passing through a standard name stores nothing", 3, QStringLiteral("space"), -1, TPostModel::Unchanged,
         standard, QStringLiteral("space")},
        {"picking the stored item stores nothing", 3, QStringLiteral("space"), 3, TPostModel::Unchanged, standard,
         QStringLiteral("space")},
        {"typed text on a standard index takes the next free index", 4, QStringLiteral("my.name_1"), -1,
         TPostModel::Stored, next, QStringLiteral("my.name_1")},
        {"typed text on an own index keeps it", own, QStringLiteral("renamed"), -1, TPostModel::Stored, ownIndex,
         QStringLiteral("renamed")},
        // (the one standard name DejaVu Sans gives no glyph)
        {"text reading like a standard name, typed, is an own name", own, unused, -1, TPostModel::Stored, ownIndex,
         unused},
        {"picking a standard name drops the own one", own, unused, 210, TPostModel::Stored, 210, unused},
        {"a blank is refused", 5, QStringLiteral("a b"), -1, TPostModel::Refused, -1, {}},
        {"non-ASCII is refused", 5, QStringLiteral("caf\u00e9"), -1, TPostModel::Refused, -1, {}},
        {"129 characters are refused", 5, QString(129, QLatin1Char('x')), -1, TPostModel::Refused, -1, {}},
        {"another glyph's own name is refused", 5, QStringLiteral("my.name_1"), -1, TPostModel::Refused, -1, {}},
        {"another glyph's standard name, typed, is refused",
         5,
         QStringLiteral("space"),
         -1,
         TPostModel::Refused,
         -1,
         {}},
        {"another glyph's standard name, picked, is refused", 5, QString(), 3, TPostModel::Refused, -1, {}},
    };
    // SetCurrent chooses the glyph each commit applies to; index and name are read first so a
    // refusal can be shown to change neither.
    for (const auto& c : cases) {
        m.SetCurrent(c.glyph);
        const int before = m.StoredIndex();
        const QString beforeName = m.StoredName();
        EXPECT_EQ(m.Commit(c.text, c.picked), c.result) << c.what;
        if (c.result == TPostModel::Refused) {
            EXPECT_EQ(m.StoredIndex(), before) << c.what;
            EXPECT_EQ(m.StoredName(), beforeName) << c.what;
            continue;
        }
        // ownIndex stands for the index the glyph held before the commit, so an own index is kept,
        // not replaced.
        EXPECT_EQ(m.StoredIndex(), c.index == ownIndex ? before : c.index) << c.what;
        EXPECT_EQ(m.StoredName(), c.name) << c.what;
        // Indices below 258, the count of standard Macintosh names, are standard ones, and storing
        // one must leave the entry without an own name string.
        if (c.index < 258 && c.index >= 0) {
            EXPECT_TRUE(font->Post->Entries()[size_t(c.glyph)].name.empty()) << c.what;
        }
    }
}

// Every name that is refused says why, naming the character or the glyph.
TEST(PostModel, RefusedNamesSayWhy) {
    auto font = LoadDejaVu();
    TPostModel m(*font);
    m.SetCurrent(5);
    // Every character refusal starts with this text, then quotes the name and its first character
    // outside ! to ~ as U+XXXX, adding the character itself in quotes except for the tab, as the
    // cases show.
    const QString only = QStringLiteral("A glyph name may hold only the characters ! to ~ of ASCII, without spaces: ");
    // An empty text with row 36 picked is refused just like typing "A": row 36 is the standard
    // name that glyph 36 already holds.
    const struct {
        QString text;
        int picked;
        QString message;
    } cases[] = {
        {QString(), -1, QStringLiteral("A glyph name cannot be empty.")},
        {QStringLiteral("\u00dcn\u00efc\u00f8d\u00e9"), -1,
         only + QStringLiteral("\"\u00dcn\u00efc\u00f8d\u00e9\" holds U+00DC \"\u00dc\".")},
        {QStringLiteral("a b"), -1, only + QStringLiteral("\"a b\" holds U+0020 \" \".")},
        {QStringLiteral("tab\there"), -1, only + QStringLiteral("\"tab\there\" holds U+0009.")},
        {QString(129, QLatin1Char('x')), -1,
         QStringLiteral("A glyph name may hold at most 128 characters; this one has 129.")},
        {QStringLiteral("A"), -1,
         QStringLiteral("The glyph [36] is already named \"A\": two glyphs cannot share a name.")},
        {QString(), 36, QStringLiteral("The glyph [36] is already named \"A\": two glyphs cannot share a name.")},
    };
    // The stored name of glyph 5 is read once, and every refusal must leave it so.
    const QString before = m.StoredName();
    for (const auto& c : cases) {
        EXPECT_EQ(m.Commit(c.text, c.picked), TPostModel::Refused) << c.text.toStdString();
        EXPECT_EQ(m.Refusal().toStdString(), c.message.toStdString());
        EXPECT_EQ(m.StoredName(), before);
    }
    // A valid name afterwards is stored and clears the last refusal text.
    EXPECT_EQ(m.Commit(QStringLiteral("A.alt"), -1), TPostModel::Stored);
    EXPECT_TRUE(m.Refusal().isEmpty());
}

// Format 1 names glyphs by the standard order and format 3 stores no names; both make the model
// read-only with a note, while a font with no glyphs is read-only without one.
TEST(PostModel, FontsWithoutOwnNamesAreReadOnly) {
    auto font = LoadDejaVu();
    font->Post->format = TFTpost::kFormat1;
    TPostModel one(*font);
    one.SetCurrent(36);
    EXPECT_FALSE(one.Editable());
    EXPECT_FALSE(one.Note().isEmpty());
    EXPECT_EQ(one.StoredName(), QStringLiteral("A")) << "format 1.0 names glyphs by the standard order";
    EXPECT_EQ(one.Commit(QStringLiteral("x"), -1), TPostModel::Refused);
    // Glyph 300 lies past the 258 standard names, so format 1 gives it none.
    one.SetCurrent(300);
    EXPECT_EQ(one.StoredName(), QString());
    font->Post->format = TFTpost::kFormat3;
    TPostModel three(*font);
    three.SetCurrent(36);
    EXPECT_EQ(three.StoredName(), QString()) << "not \"notdef\" everywhere";
    // In format 3, picking a standard row is refused just as typing is.
    EXPECT_EQ(three.Commit(QString(), 3), TPostModel::Refused);
    TFTfont empty;
    TPostModel none(empty);
    EXPECT_EQ(none.GlyphCount(), 0);
    EXPECT_FALSE(none.Editable());
    EXPECT_TRUE(none.Note().isEmpty()) << "without glyphs there is nothing to explain";
}

using PostDialog = UiFixture;

// Three dialogs on one font in turn, each checking one way a typed name is stored or dropped; each
// later dialog sees what the earlier ones stored.
TEST_F(PostDialog, TypedNamesAreKeptByScrollingByEnterOnOkAndDroppedByEscape) {
    auto font = LoadDejaVu();
    // GetName takes the glyph number plus one; only the name string of the filled entry is
    // returned.
    auto nameOf = [&](int glyph) {
        TNameFormat2 e;
        font->Post->GetName(uint16_t(glyph + 1), e);
        return QString::fromStdString(e.name);
    };
    {
        TPostForm dlg(*font);
        dlg.show();
        EXPECT_EQ(dlg.focusWidget(), dlg.NameBox()) << "the name box has the first focus";
        EXPECT_EQ(dlg.GlyphGroup()->title(), QStringLiteral(" Glyph: [0] notdef "));
        // The scroll bar runs from glyph 0 to the last glyph and pages by 10.
        EXPECT_EQ(dlg.ScrollBar()->maximum(), font->NumGlyphs() - 1);
        EXPECT_EQ(dlg.ScrollBar()->pageStep(), 10);
        dlg.ScrollBar()->setValue(3);
        // Glyph 3 holds standard index 3, so list row 3 is selected.
        EXPECT_EQ(dlg.NameBox()->currentIndex(), 3);
        dlg.NameBox()->lineEdit()->selectAll();
        QTest::keyClicks(dlg.NameBox()->lineEdit(), QStringLiteral("sp"));
        // A key event carrying é as its text puts a non-ASCII character into the box between the
        // typed parts.
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
        QApplication::sendEvent(dlg.NameBox()->lineEdit(), &e);
        QTest::keyClicks(dlg.NameBox()->lineEdit(), QStringLiteral("ce"));
        EXPECT_EQ(dlg.NameBox()->currentText(), QStringLiteral("sp\u00e9ce")) << "nothing is cut as typed";
        EXPECT_EQ(dlg.GlyphGroup()->title(), QStringLiteral(" Glyph: [3] sp\u00e9ce ")) << "the caption follows typing";
        EXPECT_EQ(nameOf(3), QStringLiteral("space")) << "nothing stored while typing";
        // Moving on stores the name: refused with a message, the dialog stays
        // on the glyph with the text as typed.
        dlg.ScrollBar()->setValue(4);
        // Exactly one message box reports the refusal, ending with the name and its first bad
        // character.
        ASSERT_EQ(Boxes.Texts().size(), 1);
        EXPECT_TRUE(Boxes.Texts()[0].endsWith(QStringLiteral("\"sp\u00e9ce\" holds U+00E9 \"\u00e9\".")))
            << Boxes.Texts()[0].toStdString();
        EXPECT_EQ(nameOf(3), QStringLiteral("space"));
        // The scroll bar is moved back to glyph 3 and the typed text stays.
        EXPECT_EQ(dlg.ScrollBar()->value(), 3);
        EXPECT_EQ(dlg.NameBox()->currentText(), QStringLiteral("sp\u00e9ce"));
        // Once the text is replaced with a valid name, the same move to glyph 4 stores it on glyph
        // 3.
        dlg.NameBox()->lineEdit()->selectAll();
        QTest::keyClicks(dlg.NameBox()->lineEdit(), QStringLiteral("spce"));
        // The scroll bar never takes the focus: the name goes to the glyph it was typed for.
        dlg.ScrollBar()->setValue(4);
        EXPECT_EQ(nameOf(3), QStringLiteral("spce"));
        EXPECT_EQ(dlg.GlyphGroup()->title(), QStringLiteral(" Glyph: [4] exclam "));

        dlg.NameBox()->lineEdit()->selectAll();
        QTest::keyClicks(dlg.NameBox()->lineEdit(), QStringLiteral("dropped"));
        // Escape rejects the dialog, and the text typed for glyph 4 goes nowhere.
        QTest::keyClick(dlg.NameBox()->lineEdit(), Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), int(QDialog::Rejected));
        EXPECT_EQ(nameOf(4), QStringLiteral("exclam")) << "Escape stores nothing";
    }
    {
        TPostForm dlg(*font);
        dlg.show();
        // The caption follows the scroll bar to the last glyph and back.
        dlg.ScrollBar()->setValue(dlg.ScrollBar()->maximum());
        EXPECT_TRUE(dlg.GlyphGroup()->title().startsWith(QStringLiteral(" Glyph: [%1] ").arg(font->NumGlyphs() - 1)));
        dlg.ScrollBar()->setValue(4);
        dlg.NameBox()->lineEdit()->selectAll();
        // Text that reads like a list item, then Enter: stored as typed, and
        // Enter goes on to OK.
        // (a list item no glyph of the font has)
        const QString item = QString::fromLatin1(StandardMacGlyphNames[210]);
        QTest::keyClicks(dlg.NameBox()->lineEdit(), item);
        // Return both stores the text on glyph 4 and accepts the dialog, which then hides.
        QTest::keyClick(dlg.NameBox()->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
        EXPECT_FALSE(dlg.isVisible());
        TNameFormat2 e;
        // GetName(5) reads glyph 4, the glyph scrolled to.
        font->Post->GetName(5, e);
        EXPECT_GE(e.index, TFTpost::kFirstOwnIndex) << "typed, not picked";
        EXPECT_EQ(e.name, item.toStdString());
    }
    {
        // OK pressed while the box still has the focus (no focus-out first).
        TPostForm dlg(*font);
        dlg.show();
        dlg.ScrollBar()->setValue(6);
        dlg.NameBox()->lineEdit()->selectAll();
        QTest::keyClicks(dlg.NameBox()->lineEdit(), QStringLiteral("six.alt"));
        // accept() is called straight away, with no focus change before it, and the typed name
        // must still reach glyph 6.
        dlg.accept();
        EXPECT_EQ(nameOf(6), QStringLiteral("six.alt"));
    }
}

// own is the first glyph with an own name, so no list row matches it.
TEST_F(PostDialog, PickingFromTheListAndKeysOnThePreview) {
    auto font = LoadDejaVu();
    const int own = FirstOwnNamed(*font);
    TPostForm dlg(*font);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));  // focus changes need an active window
    dlg.ScrollBar()->setValue(own);
    EXPECT_EQ(dlg.NameBox()->currentIndex(), -1) << "an own name selects no list item";
    dlg.NameBox()->setFocus();
    // Emitting activated(210) acts as picking row 210; the caption shows the picked name at once.
    emit dlg.NameBox()->activated(210);  // a standard name no glyph has
    EXPECT_EQ(dlg.GlyphGroup()->title(),
              QStringLiteral(" Glyph: [%1] %2 ").arg(own).arg(QString::fromLatin1(StandardMacGlyphNames[210])));
    dlg.Preview()->setFocus();  // leaving the box commits
    TNameFormat2 e;
    font->Post->GetName(uint16_t(own + 1), e);
    // After focus leaves the box, the entry holds standard index 210 rather than an own name.
    EXPECT_EQ(e.index, 210);
    // Keys on the preview move the current glyph and the scroll bar together: PageDown by 10, Home
    // to 0, End to the last glyph and Up back by one.
    QTest::keyClick(dlg.Preview(), Qt::Key_PageDown);
    EXPECT_EQ(dlg.Model().Current(), own + 10);
    EXPECT_EQ(dlg.ScrollBar()->value(), own + 10);
    QTest::keyClick(dlg.Preview(), Qt::Key_Home);
    EXPECT_EQ(dlg.Model().Current(), 0);
    QTest::keyClick(dlg.Preview(), Qt::Key_End);
    EXPECT_EQ(dlg.Model().Current(), font->NumGlyphs() - 1);
    QTest::keyClick(dlg.Preview(), Qt::Key_Up);
    EXPECT_EQ(dlg.Model().Current(), font->NumGlyphs() - 2);
}

// Format 3 disables the name box and shows the note but leaves the scroll bar usable; with no
// glyphs both are disabled.
TEST_F(PostDialog, ReadOnlyWithoutOwnNames) {
    auto font = LoadDejaVu();
    font->Post->format = TFTpost::kFormat3;
    TPostForm dlg(*font);
    dlg.show();
    EXPECT_FALSE(dlg.NameBox()->isEnabled());
    EXPECT_TRUE(dlg.NoteLabel()->isVisible());
    EXPECT_TRUE(dlg.ScrollBar()->isEnabled()) << "the glyphs can still be looked at";
    TFTfont empty;
    TPostForm none(empty);
    none.show();
    EXPECT_FALSE(none.NameBox()->isEnabled());
    EXPECT_FALSE(none.ScrollBar()->isEnabled());
}

// Through the menu command, glyph 36 gets a typed name that the move to own stores, own gets row
// 210 picked, and accept() stores that pick; then OTS, FreeType and fontTools read the saved file.
TEST_F(PostDialog, TheCommandStoresNamesThatOutsideToolsReadBack) {
    const QString path = CopyOfDejaVu(QStringLiteral("post.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    TFTfont& font = *o->Document();
    const int own = FirstOwnNamed(font);
    Modal.Queue([&](QDialog& d) {
        auto* dlg = qobject_cast<TPostForm*>(&d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->ScrollBar()->setValue(36);
        dlg->NameBox()->lineEdit()->selectAll();
        QTest::keyClicks(dlg->NameBox()->lineEdit(), QStringLiteral("Alpha.ss01"));
        // Leaving glyph 36 by the scroll bar is what stores "Alpha.ss01".
        dlg->ScrollBar()->setValue(own);
        emit dlg->NameBox()->activated(210);  // a standard name no glyph has
        dlg->accept();
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralPostItem"))->trigger();
    // Pending() false shows the dialog was handled by the queued code.
    EXPECT_FALSE(Modal.Pending());
    EXPECT_TRUE(font.Modified);
    const QString saved = Dir.filePath(QStringLiteral("post-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    EXPECT_TRUE(NewOtsMessages(path, saved).empty());
    EXPECT_TRUE(FreeTypeErrors(saved).isEmpty());
    // fontTools calls index 210 "apple" (our display names differ only for a few).
    EXPECT_EQ(FontTools(saved, {QStringLiteral("g:36"), QStringLiteral("g:%1").arg(own), QStringLiteral("g:37")}),
              (QStringList{QStringLiteral("Alpha.ss01"), QStringLiteral("apple"), QStringLiteral("B")}));
}

}  // namespace
