// Every table dialog is one edit of the document: a change then Cancel
// leaves the saved file byte for byte as it was; a change then OK is one
// level of the font's history whose Undo gives the same bytes again and
// whose Redo gives the change back, as fontTools reads it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <map>

#include "app/commands/editor_commands.h"
#include "dialogs/add_language_dialog.h"
#include "dialogs/advanced_naming_dialog.h"
#include "dialogs/gasp_dialog.h"
#include "dialogs/header_dialog.h"
#include "dialogs/kerning_dialog.h"
#include "dialogs/mapping_dialog.h"
#include "dialogs/metrics_dialog.h"
#include "dialogs/naming_dialog.h"
#include "dialogs/platform_dialog.h"
#include "dialogs/post_dialog.h"
#include "editor/comp_add_glyph.h"
#include "editor/composite_editor.h"
#include "editor/glyph_properties.h"
#include "font/table_transaction.h"
#include "outside_tools.h"
#include "real_x.h"
#include "screenshot.h"
#include "table_checks.h"
#include "ui_fixture.h"
#include "widgets/glyph_search.h"
#include "widgets/spin_edit.h"

namespace ovl::test {
namespace {

// Glyph 36 is also the glyph that the Post case renames to "A.transaction", so the Cmap and Glyph
// Properties cases, which run after it on the same font, look for that name.
constexpr int kA = 36;  // glyph id of "A" in DejaVu Sans

// Searches the post table's entries in order and returns the position of the first match plus one,
// so 0 means no glyph has that name. Callers subtract one to get a zero-based index. For example,
// a name found at entry 36 returns 37.
int Named(const TFTfont& font, const char* name) {
    const auto& entries = font.Post->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const TNameFormat2& e = entries[i];
        // An index below kFirstOwnIndex points into the standard Macintosh name list. Any other
        // index means the entry carries its own name string.
        const std::string n = e.index < TFTpost::kFirstOwnIndex ? StandardMacGlyphNames[e.index] : e.name;
        if (n == name)
            return int(i) + 1;
    }
    // Zero means not found. Callers check this with ASSERT_GT or ASSERT_GE before they use the
    // value.
    return 0;
}

// The dialog a handler is given, of the class the case expects.
template <typename T>
T& As(QDialog& d) {
    // qobject_cast gives null when the dialog is of another class, which is how a case notices
    // that the wrong command opened.
    T* t = qobject_cast<T*>(&d);
    if (!t) {
        ADD_FAILURE() << "another dialog opened: " << d.metaObject()->className();
        // A reference cannot be null, so the run stops here rather than continue with a dialog of
        // the wrong class. The failure is reported first so the class name is in the log.
        std::abort();
    }
    // Only reached when the cast succeeded, so the reference always points at the dialog itself.
    return *t;
}

// Adds two helpers to the shared UI fixture: saving the font to bytes, and running a menu command
// by its object name.
class DialogTransactions : public UiFixture {
protected:
    // Saves into the fixture's temporary directory and reads the file back. Comparing these bytes
    // is how the cases check Cancel, Undo and Redo. A failed save is reported, and the empty-bytes
    // check after the first call catches it.
    QByteArray Saved(TFTfont& font, const QString& name) {
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(font.SaveToFile(path.toStdString())) << name.toStdString();
        return FileBytes(path);
    }
    // FindCommand looks the action up by name. trigger() runs the command, and any modal dialog it
    // opens is handed to the handler queued on Modal.
    void Trigger(const char* command) { FindCommand(*Form, QString::fromLatin1(command))->trigger(); }
};

// One dialog: how to open it, the change it makes (as the user would, through
// the dialog's own controls or model) and how fontTools shows the change.
struct TCase {
    // Also the text expected after "&Undo " and "&Redo " in the Edit menu, and in the undo
    // captions checked at the end.
    const char* dialog;   // caption of the level
    // When this is null, the case opens the glyph editor on Aacute directly instead of triggering
    // a command.
    const char* command;  // the menu command, or null for the composite editor
    // Makes the edit while the dialog is open. The loop then accepts or rejects it.
    std::function<void(QDialog&, TFTfont&)> change;
    // Python run by FontTools on the redone file, with the loaded font bound to `font`.
    const char* check;     // fontTools, `font` bound
    // Compared with the script's printed output as a whole string.
    const char* expected;  // what it prints after the change
};

// All cases run on one font, and each ends with its change redone. The changes therefore pile up:
// every "before" holds the earlier cases' edits, and the undo stack grows by one level per case.
TEST_F(DialogTransactions, CancelRestoresOkIsOneLevelUndoAndRedoGiveExactBytes) {
    // Order matters: Post renames glyph 36 before Cmap and Glyph Properties check by that name.
    // The last case, "Composite Glyph", and the first, "Naming", are checked as the newest and
    // oldest captions.
    const TCase cases[] = {
        {"Naming", "GeneralNameItem",
         [](QDialog& d, TFTfont&) {
             // EditText changes the line held in the model. WriteLines then moves the edit into
             // the dialog's lines, so OK has something to store.
             TNamingModel& m = As<TNamingDlg>(d).Model();
             m.EditText(4, QStringLiteral("Transaction Sans"));
             m.WriteLines();
         },
         "print(any(r.toUnicode() == 'Transaction Sans' for r in font['name'].names if r.nameID == 4))", "True"},
        {"Post", "GeneralPostItem",
         [](QDialog& d, TFTfont&) {
             // The model edits the glyph set by SetCurrent. Commit must report Stored, or OK would
             // have no rename to keep.
             TPostModel& m = As<TPostForm>(d).Model();
             m.SetCurrent(kA);
             // Afterwards, fontTools sees glyph 36 under the new name in getGlyphOrder().
             EXPECT_EQ(m.Commit(QStringLiteral("A.transaction"), -1), TPostModel::Stored);
         },
         "print(font.getGlyphOrder()[36])", "A.transaction"},
        {"Header", "GeneralHeaderItem",
         [](QDialog& d, TFTfont&) { As<TFontHeaderForm>(d).Field(THeaderModel::LineGap)->SetValue(67); },
         "print(font['hhea'].lineGap)", "67"},
        {"Metrics", "GeneralMetricsItem",
         [](QDialog& d, TFTfont&) { As<TFontMetricsForm>(d).Field(TOs2Form::TypoLineGap)->SetValue(77); },
         "print(font['OS/2'].sTypoLineGap)", "77"},
        {"Kerning", "GeneralKerningItem",
         [](QDialog& d, TFTfont&) {
             // Select(0) makes the first pair current. SetValue then gives it -123, which the
             // check finds among the first kern subtable's values.
             TKerningModel& m = As<TKerningForm>(d).Model();
             // Selecting first is needed because SetValue acts on the current pair.
             m.Select(0);
             m.SetValue(-123);
         },
         "print(-123 in font['kern'].kernTables[0].kernTable.values())", "True"},
        {"Grayscale", "GeneralGrayscaleItem",
         [](QDialog& d, TFTfont&) { As<TGaspForm>(d).Model().Insert(20, true, false); },
         "print(font['gasp'].gaspRange.get(20))", "1"},
        {"Cmap", "GeneralCmapItem",
         [](QDialog& d, TFTfont&) {
             // Works the dialog's own controls in the order a user would: pick the subtable,
             // scroll to the glyph, type the code, press Add.
             auto& dlg = As<TMappingDlg>(d);
             // The row index refers to the dialog's list order, not to a platform number.
             dlg.Subtables()->setCurrentRow(3);  // (3,1)
             // The scroll bar value is the glyph that Add maps the code to. Here that is glyph 36,
             // which by now is named "A.transaction".
             dlg.ScrollBar()->setValue(kA);
             // The expected output names "A.transaction" because the Post case has already renamed
             // this glyph.
             dlg.CodeField()->SetValue(0xE123);
             // Add stores the mapping in the dialog's working copy. Only OK turns it into a level
             // of the font's history.
             dlg.AddClick();
         },
         "print(font['cmap'].getcmap(3, 1).cmap.get(0xE123))", "A.transaction"},
        {"Platform", "GeneralPlatformItem",
         [](QDialog& d, TFTfont&) {
             // The Macintosh pair: its subtable and its names go.
             TPlatformModel& m = As<TPlatformDlg>(d).Model();
             // Deletes only the first line whose PlatformID is 1 and then returns at once.
             // Deleting changes the line list, so the loop must not go on.
             for (size_t line = 0; line < m.Lines().size(); ++line)
                 if (m.Lines()[line].PlatformID == 1) {
                     // After this delete, the expected output keeps four cmap subtables and leaves
                     // only (3, 1) in the name records.
                     m.Delete(int(line));
                     // Returning here keeps the failure on the next line from firing once a line
                     // was found.
                     return;
                 }
             // Reached only when no line has platform 1. The case then goes on with no change
             // made.
             ADD_FAILURE() << "no Macintosh line";
         },
         "print([(t.platformID, t.platEncID) for t in font['cmap'].tables],\n"
         "      sorted(set((r.platformID, r.platEncID) for r in font['name'].names)))",
         "[(0, 3), (0, 4), (3, 1), (3, 10)] [(3, 1)]"},
        {"Glyph Properties", "GlyphPropertiesItem",
         [](QDialog& d, TFTfont&) {
             // The dialog acts on the selected glyph, which is glyph 36 because the setup selects
             // it.
             auto& dlg = As<TGlyphPropertiesForm>(d);
             // Asks the model first. No returned value means these numbers are accepted.
             EXPECT_FALSE(dlg.Model().StoreMetrics(-12, 1444).has_value());
             // The fields are set as well because, per the trailing comment, OK stores what the
             // fields hold. fontTools then reads (advance, bearing) as (1444, -12).
             dlg.LeftSideBearingField()->SetValue(-12);  // what OK stores
             // The advance is set through its own field, so the hmtx entry gets both numbers.
             dlg.AdvanceWidthField()->SetValue(1444);
         },
         "print(font['hmtx']['A.transaction'])", "(1444, -12)"},
        {"Composite Glyph", nullptr,
         [](QDialog& d, TFTfont&) {
             // Component 1 of Aacute becomes current. Its new offsets show up as components[0] in
             // fontTools, which counts from zero.
             TCompositeEditorModel& m = As<TGlyphEditCompositeForm>(d).Model();
             // SetOffsets acts on the current component, so this call must come first.
             m.SetCurrent(1);
             // A false result would mean the offsets were refused, and OK would then store
             // nothing.
             EXPECT_TRUE(m.SetOffsets(17, 29));
         },
         "c = font['glyf']['Aacute'].components[0]\nprint(c.x, c.y)", "17 29"},
    };

    // The fixture's copy of DejaVu Sans, saved under its own name so the test never writes to the
    // source font.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("transactions.ttf")));
    // The overview of the font just opened. Every case works on its document.
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    // One reference for the whole loop. The undo levels and the saved bytes of all cases come from
    // this font.
    TFTfont& font = *o->Document();
    // Named gives the one-based number that OpenGlyphEditor is called with below.
    const int aacute = Named(font, "Aacute");
    // Without Aacute, the composite case could not open.
    ASSERT_GT(aacute, 0);
    // Clears every selection, then selects glyph 36 alone, so Glyph Properties edits exactly one
    // known glyph.
    o->SetAllSelection(false);
    // ToggleSelection flips the state. The selection was just cleared, so this turns it on.
    o->ToggleSelection(kA);
    // The same two actions are used for every case. Their texts are checked after each
    // UpdateMenuItems.
    QAction* undo = FindCommand(*Form, QStringLiteral("EditUndoItem"));
    // Redo is triggered right after Undo, so each case ends with its change in place.
    QAction* redo = FindCommand(*Form, QStringLiteral("EditRedoItem"));

    // The trace names the current dialog in every failure message below.
    for (const TCase& c : cases) {
        // SCOPED_TRACE lasts for one pass of the loop, so each failure is tagged with the case it
        // came from.
        SCOPED_TRACE(c.dialog);
        // Opens the dialog the same way for all three passes of a case: Cancel, plain OK, and OK
        // with a change.
        const auto open = [&] {
            // A null command means the composite editor, which this case opens directly on Aacute.
            if (c.command)
                Trigger(c.command);
            else
                Form->Editor().OpenGlyphEditor(o, aacute);
        };
        // Queues the handler before opening, because the dialog runs modally inside open() and
        // takes the handler from the queue there.
        const auto run = [&](int result) {
            // result is copied into the handler. The handler runs before run() returns, so the
            // references to c and font are still valid.
            Modal.Queue([&, result](QDialog& d) {
                // The change always happens first. Only the button differs between the Cancel and
                // OK passes.
                c.change(d, font);
                if (result == QDialog::Accepted)
                    d.accept();
                else
                    d.reject();
                // The handler's return value is what the modal call reports to the code that
                // opened the dialog.
                return d.result();
            });
            // Returns after the dialog has closed and its outcome has been applied to the font.
            open();
            // An empty queue shows the handler was used, which means the dialog really opened.
            EXPECT_FALSE(Modal.Pending());
        };
        // The font as it stands before this case. It already holds the earlier cases' changes.
        const QByteArray before = Saved(font, QStringLiteral("before.ttf"));
        // An empty result would mean the save failed, and then every byte comparison below would
        // be meaningless.
        ASSERT_FALSE(before.isEmpty());
        // The level count of the undo stack before this case. It is compared after each pass.
        const int levels = font.UndoManager.LevelCount();
        // A font with levels to undo counts as changed, also after saving.
        const bool modified = font.Modified;

        // The change, then Cancel: nothing left, not even the Modified flag.
        run(QDialog::Rejected);
        // Cancel must leave the flag as it was, whether that was true or false.
        EXPECT_EQ(font.Modified, modified);
        // Cancel must not add a level.
        EXPECT_EQ(font.UndoManager.LevelCount(), levels);
        // Comparing the whole files catches any table that the dialog touched and did not restore.
        EXPECT_TRUE(Saved(font, QStringLiteral("cancelled.ttf")) == before) << "Cancel left a change";

        // OK without a change: no level, still unmodified.
        Modal.Queue([](QDialog& d) {
            // accept() closes the dialog as OK. result() then reports Accepted to the caller.
            d.accept();
            return d.result();
        });
        // The queued handler is used by this open().
        open();
        // OK with nothing changed must not mark the font modified.
        EXPECT_EQ(font.Modified, modified);
        // OK with nothing changed must not add a level.
        EXPECT_EQ(font.UndoManager.LevelCount(), levels);

        // The change, then OK: one level with the dialog's name.
        run(QDialog::Accepted);
        // True after any accepted change, whatever the flag was before.
        EXPECT_TRUE(font.Modified);
        // Exactly one more level, even when the dialog changed several tables, as Platform does
        // with cmap and name.
        EXPECT_EQ(font.UndoManager.LevelCount(), levels + 1);
        // Refreshes the Edit menu texts so they show the newest level before they are read.
        Form->UpdateMenuItems();
        // With a new level on the stack, Undo must be available.
        EXPECT_TRUE(undo->isEnabled());
        // The caption is the TCase dialog string after the fixed "&Undo " prefix.
        EXPECT_EQ(undo->text(), QStringLiteral("&Undo ") + QString::fromLatin1(c.dialog));
        // Kept so the Redo result can be compared with it byte for byte.
        const QByteArray changed = Saved(font, QStringLiteral("changed.ttf"));
        // Also proves that the change really reached the saved file.
        EXPECT_FALSE(changed == before);

        // Undo runs synchronously through the action, so the save right after it sees the undone
        // font.
        undo->trigger();
        // Undo must give back exactly the saved bytes from before the change.
        EXPECT_TRUE(Saved(font, QStringLiteral("undone.ttf")) == before) << "Undo did not give the bytes back";
        // Needed again, because the Redo text changes only after the menu is refreshed.
        Form->UpdateMenuItems();
        // After Undo, Redo carries the same caption that Undo had.
        EXPECT_EQ(redo->text(), QStringLiteral("&Redo ") + QString::fromLatin1(c.dialog));
        // Puts the change back. The next case starts from this state.
        redo->trigger();
        // The file is kept in Dir. After the loop it holds the last case's state, which includes
        // every change.
        const QString redone = Dir.filePath(QStringLiteral("redone.ttf"));
        // ASSERT stops this case here, since FontTools cannot read a file that was never written.
        ASSERT_TRUE(font.SaveToFile(redone.toStdString()));
        // Redo must give the same bytes as the first OK, not just an equal-looking font.
        EXPECT_TRUE(FileBytes(redone) == changed) << "Redo did not give the change back";
        // fontTools reads the redone file independently and prints exactly the expected text.
        EXPECT_EQ(FontTools(redone, QString::fromLatin1(c.check)).toStdString(), c.expected);
    }
    // Checks the file from the final pass with OTS, so the font with all ten changes together must
    // pass the sanitizer.
    const TOtsVerdict ots = OtsSanitize(Dir.filePath(QStringLiteral("redone.ttf")));
    // Every OTS message is joined into the failure text when the verdict is not clean.
    EXPECT_TRUE(ots.Clean()) << ots.Lines.join(QLatin1Char('\n')).toStdString();
    // Every level is still there, newest first.
    const std::vector<std::string> captions = font.UndoManager.UndoCaptions();
    // One level per case. Cancel and plain OK added none.
    ASSERT_EQ(captions.size(), std::size(cases));
    // Newest first: the last case in the table is the newest level.
    EXPECT_EQ(captions.front(), "Composite Glyph");
    // The first case in the table is the oldest level.
    EXPECT_EQ(captions.back(), "Naming");
}

}  // namespace
}  // namespace ovl::test

namespace ovl::test {
namespace {

// Under a real X server (the ui_xvfb_windows run): what the user sees.
using RealX = UiFixture;

// Waits for the screen to settle and saves it under `name`. Unlike the screenshot helpers of the
// other real-X tests, it does not show the widget itself.
void GrabScreen(QWidget& over, const QString& name) { EXPECT_TRUE(SaveScreenshot(SettledScreen(&over), name)); }

// Runs only when a real X display is present. The first part also leaves one "Naming" level that
// the Edit menu shot then shows.
TEST_F(RealX, TableDialogsAfterTransactions) {
    // Skips the test when no X display is available.
    OVL_NEED_X_DISPLAY();
    // Opens a copy of DejaVu Sans so the test never writes to the source file.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    // Waits until the main window is on screen before any dialog opens over it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // The test edits and reads this one document.
    TFTfont& font = *Form->CurrentOverview()->Document();

    // Every name id of the Windows English names, OK on a change.
    bool shown = false;
    // The outer handler opens the nested Advanced dialog from inside itself. So the inner handler
    // must be queued before AdvancedClick.
    Modal.Queue([&](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& naming = As<TNamingDlg>(d);
        // Shown on screen so the nested dialog has a visible parent.
        naming.show();
        // Selects the same list row as the naming screenshots, before Advanced is pressed.
        naming.PlatformList()->setCurrentRow(1);
        // Queued before the click, so the nested modal call takes it.
        Modal.Queue([&](QDialog& inner) {
            // Fails and stops the run if another dialog opened.
            auto& advanced = As<TAdvancedNamingForm>(inner);
            // A fixed size and position, so the grab holds the full list of lines.
            advanced.resize(660, 960);
            // Keeps the whole dialog inside the screen for the grab.
            advanced.move(20, 20);
            // Shown before the wait, so the window can be exposed.
            advanced.show();
            // The grab needs the window on screen.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&advanced));
            // The check box, the edit and the model all get the same change, so the shot and the
            // data stored on OK match.
            advanced.Check(advanced.LineOf(16))->setChecked(true);
            // Updates the edit that the screenshot shows.
            advanced.Edit(advanced.LineOf(16))->setText(QStringLiteral("DejaVu"));
            // Updates the model whose text is stored on OK.
            advanced.Model().EditText(advanced.LineOf(16), QStringLiteral("DejaVu"));
            // The grab is taken while the dialog is open with its changed line.
            GrabScreen(advanced, QStringLiteral("naming-all-ids"));
            // Confirms later that the nested dialog really opened.
            shown = true;
            // Accepting the inner dialog first hands its change to the naming dialog.
            advanced.accept();
            // Reports Accepted to the nested modal call.
            return advanced.result();
        });
        // Returns after the inner handler has accepted.
        naming.AdvancedClick();
        // Accepting the outer dialog turns the whole change into one "Naming" level.
        naming.accept();
        // Reports Accepted to the command that opened the dialog.
        return naming.result();
    });
    // Runs the naming command. The queued handlers drive both dialogs.
    FindCommand(*Form, QStringLiteral("GeneralNameItem"))->trigger();
    // False here means the nested dialog never opened.
    EXPECT_TRUE(shown);
    // The accepted dialogs leave exactly this caption on top of the undo stack.
    EXPECT_EQ(font.UndoManager.UndoCaption(), "Naming");

    // The Edit menu after the dialog.
    Form->UpdateMenuItems();
    // Found by its title among the menu bar's top-level actions, as none of them has another
    // handle here.
    QMenu* edit = nullptr;
    // Checks every top-level item of the menu bar.
    for (QAction* a : Form->menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Edit"))
            edit = a->menu();
    // Stops the test if there is no Edit menu.
    ASSERT_NE(edit, nullptr);
    // Opening the menu from the bar pops it up, so it appears in the screenshot.
    Form->menuBar()->setActiveAction(edit->menuAction());
    // The grab must wait until the popup is exposed.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(edit));
    // Confirms the caption that the screenshot shows.
    EXPECT_EQ(FindCommand(*Form, QStringLiteral("EditUndoItem"))->text(), QStringLiteral("&Undo Naming"));
    // The main window is grabbed with the Edit menu open over it.
    GrabScreen(*Form, QStringLiteral("undo-after-dialog"));
    // Closed so the popup does not stay over the next dialog.
    edit->close();

    // Codes in hex beside their characters.
    shown = false;
    // Rejected at the end, so this screenshot adds no level.
    Modal.Queue([&](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& dlg = As<TMappingDlg>(d);
        // Shown so the dialog can be grabbed.
        dlg.show();
        // The grab needs the window on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Uses the same row index as the Cmap transaction case.
        dlg.Subtables()->setCurrentRow(3);  // (3,1)
        // A glyph with several codes: the first one past ASCII.
        std::map<int, int> codes;
        // The fallback when no glyph has two such codes.
        int shownGlyph = kA;
        // Reads the font's cmap subtable 4 directly, not the dialog's model.
        for (const TCmapMapping& m : font.Cmap->Subtable(4)->mappings)
            if (m.code > 0x7F && m.glyphId != 0 && ++codes[m.glyphId] == 2) {
                // The first glyph to reach two codes is the one shown.
                shownGlyph = m.glyphId;
                // Stops the loop at the first glyph found.
                break;
            }
        // The scroll bar value picks the glyph shown.
        dlg.ScrollBar()->setValue(shownGlyph);
        // Text typed without Enter, so the shot shows the field in hex with nothing stored.
        dlg.CodeField()->setText(QStringLiteral("U+1F600"));
        // The dialog is grabbed with the chosen glyph and the typed code.
        GrabScreen(dlg, QStringLiteral("mapping-hex"));
        // Confirms later that the mapping dialog opened.
        shown = true;
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the mapping command. The queued handler drives the dialog.
    FindCommand(*Form, QStringLiteral("GeneralCmapItem"))->trigger();
    // False here means the mapping dialog never opened.
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace ovl::test

namespace ovl::test {
namespace {

// The one glyph search in every window that shows a glyph: Enter finds by
// name, character or number and never closes the dialog; what finds
// nothing says why and changes nothing.
TEST_F(DialogTransactions, OneGlyphSearchEverywhere) {
    // Opens a copy of DejaVu Sans just for this test.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("search.ttf")));
    // The overview of the font just opened.
    TMDIChild* o = Form->CurrentOverview();
    // Stops the test if no overview is current.
    ASSERT_NE(o, nullptr);
    // The searches act on this document.
    TFTfont& font = *o->Document();
    // Zero-based, matching the overview, scroll bars and model indexes below.
    const int aring = Named(font, "Aring") - 1;
    // Stops the test if the font has no "Aring".
    ASSERT_GE(aring, 0);
    // Finds the search field by object name, types the text and presses Return, as a user would. A
    // missing field is reported and skipped.
    const auto find = [](QWidget& w, const char* name, const QString& text) {
        // Searched by object name, so a dialog with two fields picks the named one.
        auto* field = w.findChild<TGlyphSearchField*>(QString::fromLatin1(name));
        // Reports which field name was missing.
        EXPECT_NE(field, nullptr) << name;
        // Skips the search when no field has that name.
        if (!field)
            return;
        // Focus first, so the Return key goes to this field.
        field->setFocus();
        // Sets the search text at once, without typing it.
        field->setText(text);
        // Return starts the search from the field.
        QTest::keyClick(field, Qt::Key_Return);
    };

    // Edit > Go to Glyph (Ctrl+G): a wrong name says so and stays; a character finds.
    QAction* go = FindCommand(*Form, QStringLiteral("EditGoToGlyphItem"));
    // Checks the keyboard shortcut given in the section comment.
    EXPECT_EQ(go->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // A dialog that has not been accepted keeps result() at Rejected. So a Rejected result here
    // shows the wrong name did not close it.
    Modal.Queue([&](QDialog& d) {
        // First a name that no glyph has.
        find(d, "GlyphSearch", QStringLiteral("no.such"));
        // The failed search is recorded through the fixture's message boxes.
        EXPECT_EQ(Boxes.Texts().value(0), QStringLiteral("No glyph of the font is named \"no.such\"."));
        // Rejected here means the dialog was not closed.
        EXPECT_EQ(d.result(), int(QDialog::Rejected)) << "still open";
        // Then the character, which finds Aring.
        find(d, "GlyphSearch", QStringLiteral("\u00c5"));
        // Reports to the command whatever the dialog's result now is.
        return d.result();
    });
    // Runs Go to Glyph. The queued handler drives the dialog.
    go->trigger();
    // The overview moves to Aring.
    EXPECT_EQ(o->CurrentGlyph(), aring);
    // The selection holds Aring alone, numbered one higher than the zero-based index.
    EXPECT_EQ(font.Glyf->Selection(), std::vector<int>{aring + 1});

    // Cmap and Post: the glyph shown follows the search; Enter leaves the dialog open.
    Modal.Queue([&](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& dlg = As<TMappingDlg>(d);
        // The field is searched for by its object name.
        find(d, "GlyphSearch", QStringLiteral("U+00C5"));
        // The scroll bar follows the search, so the dialog shows Aring.
        EXPECT_EQ(dlg.ScrollBar()->value(), aring);
        // The group title shows the zero-based number and the name.
        EXPECT_EQ(dlg.GlyphGroup()->title(), QStringLiteral(" Glyph: [%1] Aring ").arg(aring));
        // Enter in the search field did not close the dialog.
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the mapping command. The queued handler drives the dialog.
    FindCommand(*Form, QStringLiteral("GeneralCmapItem"))->trigger();
    // The same search is tried in the Post dialog.
    Modal.Queue([&](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& dlg = As<TPostForm>(d);
        // "#" searches by glyph number.
        find(d, "GlyphSearch", QStringLiteral("#36"));
        // Both the model's current glyph and the scroll bar must move.
        EXPECT_EQ(dlg.Model().Current(), 36);
        // The scroll bar shows glyph 36.
        EXPECT_EQ(dlg.ScrollBar()->value(), 36);
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the Post command. The queued handler drives the dialog.
    FindCommand(*Form, QStringLiteral("GeneralPostItem"))->trigger();

    // The kerning pair's two glyphs.
    Modal.Queue([&](QDialog& d) {
        // Queued before the Add click, because the pair dialog opens modally from inside it.
        Modal.Queue([&](QDialog& add) {
            // Fails and stops the run if another dialog opened.
            auto& pair = As<TAddKerningPairForm>(add);
            // The two fields search separately by object name.
            find(add, "GlyphSearchLeft", QStringLiteral("A"));
            // The right-hand field is searched for Aring.
            find(add, "GlyphSearchRight", QStringLiteral("Aring"));
            // The left field holds glyph 36.
            EXPECT_EQ(pair.LeftField()->Value(), 36);
            // The right field holds Aring's zero-based index.
            EXPECT_EQ(pair.RightField()->Value(), aring);
            // Rejected, so no pair is added.
            return int(QDialog::Rejected);
        });
        // Add opens the pair dialog, which takes the queued handler.
        As<TKerningForm>(d).AddButton()->click();
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the kerning command. The queued handlers drive both dialogs.
    FindCommand(*Form, QStringLiteral("GeneralKerningItem"))->trigger();

    // The composite editor's Add Glyph.
    const int aacute = Named(font, "Aacute");
    // The composite editor opens Add Glyph from inside its own handler.
    Modal.Queue([&](QDialog& d) {
        // Queued before the Add click.
        Modal.Queue([&](QDialog& add) {
            // Fails and stops the run if another dialog opened.
            auto& pick = As<TCompAddGlyphForm>(add);
            // A lowercase name: it must find "aring", not "Aring".
            find(add, "GlyphSearch", QStringLiteral("aring"));
            // The dialog holds the zero-based index of lowercase "aring".
            EXPECT_EQ(pick.GlyphIndex(), Named(font, "aring") - 1);
            // Rejected, so no component is added.
            return int(QDialog::Rejected);
        });
        // Add opens the Add Glyph dialog, which takes the queued handler.
        As<TGlyphEditCompositeForm>(d).AddButton()->click();
        // Rejected, so the composite is left as it was.
        return int(QDialog::Rejected);
    });
    // Opens the editor directly on Aacute.
    Form->Editor().OpenGlyphEditor(o, aacute);
    // The classes in the order they opened. This proves each handler, nested ones included, met
    // the dialog it expected.
    EXPECT_EQ(Modal.Shown(),
              (QStringList{"ovl::TGoToGlyphDlg", "ovl::TMappingDlg", "ovl::TPostForm", "ovl::TKerningForm",
                           "ovl::TAddKerningPairForm", "ovl::TGlyphEditCompositeForm", "ovl::TCompAddGlyphForm"}));
    // Only the first failed name search showed a message.
    EXPECT_EQ(Boxes.Texts().size(), 1);
    // Every dialog was cancelled, so no level was added.
    EXPECT_EQ(font.UndoManager.LevelCount(), 0) << "searching changes nothing";
}

// Screenshots of the search field before and after a search.
TEST_F(RealX, GlyphSearch) {
    // Skips the test when no X display is available.
    OVL_NEED_X_DISPLAY();
    // Opens a copy of DejaVu Sans so the test never writes to the source file.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    // Waits until the main window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // Confirms later that the Post dialog opened.
    bool shown = false;
    // Drives the Post dialog for the first screenshot.
    Modal.Queue([&](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& dlg = As<TPostForm>(d);
        // Shown so the dialog can be grabbed.
        dlg.show();
        // The grab needs the window on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Focus first, so the keys go to the field.
        dlg.SearchField()->setFocus();
        // keyClicks sends real key events one character at a time, unlike the setText used by the
        // other search test.
        QTest::keyClicks(dlg.SearchField(), QStringLiteral("U+00C5"));
        // Return runs the search.
        QTest::keyClick(dlg.SearchField(), Qt::Key_Return);
        // Grabbed after the search has moved the dialog to its result.
        GrabScreen(dlg, QStringLiteral("glyph-search"));
        // Marks that this handler ran.
        shown = true;
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the Post command. The queued handler drives the dialog.
    FindCommand(*Form, QStringLiteral("GeneralPostItem"))->trigger();
    // False here means the Post dialog never opened.
    EXPECT_TRUE(shown);
    // Drives the Go to Glyph dialog for the second screenshot.
    Modal.Queue([&](QDialog& d) {
        // Shown so the dialog can be grabbed.
        d.show();
        // The grab needs the window on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        // No object name is given, so the first search field is used. The text is typed without
        // Return, so the shot shows it unsearched.
        QTest::keyClicks(d.findChild<TGlyphSearchField*>(), QStringLiteral("Aring"));
        // Grabbed with the typed text in the field.
        GrabScreen(d, QStringLiteral("go-to-glyph"));
        // Rejected, so the dialog does nothing.
        return int(QDialog::Rejected);
    });
    // Runs Go to Glyph. The queued handler drives the dialog.
    FindCommand(*Form, QStringLiteral("EditGoToGlyphItem"))->trigger();
}

}  // namespace
}  // namespace ovl::test

namespace ovl::test {
namespace {

// Enter presses OK in every table dialog, from the field that has the focus.
TEST_F(DialogTransactions, EnterPressesOk) {
    // Opens a copy of DejaVu Sans just for this test.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("enter.ttf")));
    // The overview of the font just opened.
    TMDIChild* o = Form->CurrentOverview();
    // Stops the test if no overview is current.
    ASSERT_NE(o, nullptr);
    // Glyph 36 alone is selected, so Glyph Properties has one glyph to open on.
    o->SetAllSelection(false);
    // ToggleSelection turns glyph 36 on, since everything was just cleared.
    o->ToggleSelection(kA);
    // Each case names a command and the field that gets focus before Return.
    const struct {
        // The object name of the menu command to run.
        const char* command;
        // Returns the widget inside the open dialog that receives the Return key.
        std::function<QWidget*(QDialog&)> field;
    } cases[] = {
        {"GeneralHeaderItem", [](QDialog& d) { return As<TFontHeaderForm>(d).Field(THeaderModel::LineGap); }},
        {"GeneralMetricsItem", [](QDialog& d) { return As<TFontMetricsForm>(d).Field(TOs2Form::TypoLineGap); }},
        {"GeneralKerningItem", [](QDialog& d) { return As<TKerningForm>(d).ValueField(); }},
        {"GeneralGrayscaleItem", [](QDialog& d) { return As<TGaspForm>(d).LimitField(); }},
        {"GeneralPostItem", [](QDialog& d) { return As<TPostForm>(d).NameBox()->lineEdit(); }},
        {"GeneralCmapItem", [](QDialog& d) { return As<TMappingDlg>(d).CodeField(); }},
        {"GeneralNameItem",
         [](QDialog& d) {
             // Fails and stops the run if another dialog opened.
             auto& n = As<TNamingDlg>(d);
             // Selects the same row as the naming screenshots before the edit is picked.
             n.PlatformList()->setCurrentRow(1);
             // The field focused for this case.
             return n.Edit(1);
         }},
        {"GeneralPlatformItem", [](QDialog& d) { return As<TPlatformDlg>(d).List(); }},
        {"GlyphPropertiesItem", [](QDialog& d) { return As<TGlyphPropertiesForm>(d).AdvanceWidthField(); }},
    };
    // Each dialog in turn is opened, Return is pressed, and the result is checked.
    for (const auto& c : cases) {
        // -1 is neither Accepted nor Rejected, so a handler that never ran fails the check below.
        int result = -1;
        // The handler presses Return inside the dialog and reports what happened.
        Modal.Queue([&](QDialog& d) {
            // Shown so it can become the active window.
            d.show();
            // Key events go to the active window, so the test waits until the dialog is active
            // before sending Return.
            d.activateWindow();
            // Names the command when the dialog never became active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d)) << c.command;
            // Picks this case's field inside the open dialog.
            QWidget* field = c.field(d);
            // Return must act from this field.
            field->setFocus();
            // Return pressed in the focused field.
            QTest::keyClick(field, Qt::Key_Return);
            // Read right after the key: Accepted means Return pressed OK.
            result = d.result();
            // Reported to the command that opened the dialog.
            return result;
        });
        // Runs the command. The queued handler drives the dialog.
        FindCommand(*Form, QString::fromLatin1(c.command))->trigger();
        // Return pressed OK, so the dialog was accepted.
        EXPECT_EQ(result, int(QDialog::Accepted)) << c.command;
    }
    // OK with nothing changed must not raise any message box. Their texts are joined into the
    // failure message.
    EXPECT_TRUE(Boxes.Shown().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
}

}  // namespace
}  // namespace ovl::test

namespace ovl::test {
namespace {

// Every item of the Font and General menus has a mnemonic of its own
// (Test, Install, Info).
TEST_F(DialogTransactions, FontMenuMnemonicsAreUnique) {
    // Opens a copy of DejaVu Sans just for this test.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("menus.ttf")));
    // Collects the menus that were checked.
    QStringList checked;
    // Only the two menus with these exact titles are checked.
    for (QAction* top : Form->menuBar()->actions()) {
        // Top-level actions without a menu are skipped.
        QMenu* menu = top->menu();
        // Skips menus other than the Font and General menus.
        if (!menu || (top->text() != QStringLiteral("Fon&t") && top->text() != QStringLiteral("Ge&neral")))
            continue;
        // Sent as if the menu were opening, so items set up on show are present before they are
        // read.
        emit menu->aboutToShow();
        // Tracks each mnemonic key already used in this menu.
        std::map<QChar, QString> seen;
        // Walks every item of the menu.
        for (QAction* a : menu->actions()) {
            // The item text, which holds its mnemonic.
            const QString text = a->text();
            // The key is the character after the first '&'.
            const int at = text.indexOf(QLatin1Char('&'));
            // Separators, items without '&', and a '&' at the end have no key and are skipped.
            if (a->isSeparator() || at < 0 || at + 1 >= text.size())
                continue;
            // Lowercased, so "&A" and "&a" count as the same key.
            const QChar key = text[at + 1].toLower();
            // Fails when this key is already used in the same menu.
            EXPECT_FALSE(seen.count(key))
                << top->text().toStdString() << ": " << text.toStdString() << " and " << seen[key].toStdString();
            // Records the item that holds this key.
            seen[key] = text;
        }
        // Notes that this menu was checked.
        checked << top->text();
    }
    // Both menus must be found, so a renamed title fails rather than being skipped without notice.
    EXPECT_EQ(checked.size(), 2) << checked.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace ovl::test

namespace ovl::test {
namespace {

// Labels and lists read whole: every language name in the naming dialog's
// list, the gasp list's header with no sideways scrolling, "TypoDescender"
// clear of its field, twenty kerning pairs in view.
TEST_F(DialogTransactions, LabelsAndListsReadWhole) {
    // Opens a copy of DejaVu Sans just for this test.
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("look.ttf")));
    // Every language name must fit in the list's visible width.
    Modal.Queue([](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& naming = As<TNamingDlg>(d);
        // Shown so its widgets have their real sizes.
        naming.show();
        // The widths are read only once the window is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&naming));
        // The list's own font metrics measure the names.
        const QFontMetrics fm = naming.LanguageList()->fontMetrics();
        // Built from an empty list just to get the language names offered. Each one must fit the
        // viewport width.
        const TAddLanguageModel languages({});
        // Walks every language name offered.
        for (const QString& name : languages.Offered())
            EXPECT_LE(fm.horizontalAdvance(name), naming.LanguageList()->viewport()->width()) << name.toStdString();
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the naming command. The queued handler checks the list.
    FindCommand(*Form, QStringLiteral("GeneralNameItem"))->trigger();
    // The gasp list's header must fit without sideways scrolling.
    Modal.Queue([](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& gasp = As<TGaspForm>(d);
        // Shown so the list has its real size.
        gasp.show();
        // The sizes are read only once the window is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&gasp));
        // The list whose header is checked.
        QTreeWidget* list = gasp.List();
        // No horizontal scroll bar may show.
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        // The first column is at least as wide as its "Limit" title.
        EXPECT_GE(list->header()->sectionSize(0),
                  list->header()->fontMetrics().horizontalAdvance(QStringLiteral("Limit")));
        // The header's total length fits the viewport.
        EXPECT_LE(list->header()->length(), list->viewport()->width());
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the grayscale command. The queued handler checks the list.
    FindCommand(*Form, QStringLiteral("GeneralGrayscaleItem"))->trigger();
    // "TypoDescender" must keep clear of its field.
    Modal.Queue([](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& metrics = As<TFontMetricsForm>(d);
        // Shown so the page has its real layout.
        metrics.show();
        // Page index 2 holds the TypoDescender field that is measured below.
        metrics.Pages()->setCurrentIndex(2);
        // The positions are read only once the window is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&metrics));
        // The field whose label is measured.
        QWidget* field = metrics.Field(TOs2Form::TypoDescender);
        // Found by its text among the labels beside the field.
        QLabel* label = nullptr;
        // If several labels match, the last one found is used.
        for (QLabel* l : field->parentWidget()->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("TypoDescender"))
                label = l;
        // Reports a missing label.
        EXPECT_NE(label, nullptr);
        // Measured only when the label was found.
        if (label) {
            // The right edge of the drawn text, not of the label widget. For example, a label at x
            // 10 with text 90 pixels wide ends at 100, so the field must start at 108 or further
            // right.
            const int textRight = label->x() + label->fontMetrics().horizontalAdvance(label->text());
            // At least 8 pixels between the text and its field.
            EXPECT_GE(field->x() - textRight, 8) << "the label touches its field";
        }
        // The last label among the field's siblings must have text.
        EXPECT_EQ(field->parentWidget()->findChildren<QLabel*>().last()->text().isEmpty(), false);
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the metrics command. The queued handler checks the page.
    FindCommand(*Form, QStringLiteral("GeneralMetricsItem"))->trigger();
    // At least twenty kerning pairs must be in view at once.
    Modal.Queue([](QDialog& d) {
        // Fails and stops the run if another dialog opened.
        auto& kerning = As<TKerningForm>(d);
        // Shown so the table has its real size.
        kerning.show();
        // The sizes are read only once the window is on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&kerning));
        // The table whose rows are counted.
        QTableView* list = kerning.List();
        // Integer division counts whole rows only. For example, a 500-pixel viewport with 24-pixel
        // rows gives 20.
        EXPECT_GE(list->viewport()->height() / list->verticalHeader()->defaultSectionSize(), 20);
        // Rejected, so nothing is stored.
        return int(QDialog::Rejected);
    });
    // Runs the kerning command. The queued handler checks the table.
    FindCommand(*Form, QStringLiteral("GeneralKerningItem"))->trigger();
}

}  // namespace
}  // namespace ovl::test
