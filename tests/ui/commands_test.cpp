// The main window's command surface: the menu state for each kind of active
// window, the history captions, the glyph clipboard between two fonts and
// the toolbar layout across a restart.
#include "screenshot.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>

#include "app/commands/menu_state.h"
#include "font/glyphset.h"
#include "font/templates.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using Commands = UiFixture;

// Looks the action up by object name. A missing action fails the expectation with its name and
// counts as disabled, so a table check reports every missing row instead of stopping on a null
// pointer.
bool Enabled(TOVLMainForm& form, const char* name) {
    QAction* a = FindCommand(form, QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a && a->isEnabled();
}

// ots-sanitize accepts the file (and, with it, every other careful reader).
bool Sanitizes(const QString& path) {
    QProcess ots;
    ots.start(QStringLiteral("ots-sanitize"), {path});
    // A run that has not finished within 60000 ms counts as a rejection, so a hanging sanitizer
    // fails the test instead of blocking it.
    if (!ots.waitForFinished(60000))
        return false;
    // A crash and a nonzero exit code both count as rejection; only a normal exit with code 0
    // passes.
    return ots.exitStatus() == QProcess::NormalExit && ots.exitCode() == 0;
}

// The selection is emptied first, so calls do not add up. Glyph numbers here start at 1 and
// ToggleSelection takes a zero-based index, so {2, 3} toggles indices 1 and 2.
void Select(TMDIChild* o, std::initializer_list<int> glyphNumbers) {
    o->SetAllSelection(false);
    for (int g : glyphNumbers)
        o->ToggleSelection(g - 1);
}

TEST_F(Commands, MenuStateFollowsTheActiveWindow) {
    // Emptying the clipboard keeps EditPasteItem off in every column, whatever an earlier test or
    // another program left there.
    QApplication::clipboard()->clear();
    // Columns: no child window; an overview without a selection; an overview
    // with a selection. Glyph editors and the composite editor get their
    // columns when those windows exist.
    struct TRow {
        // The action's object name, as FindCommand looks it up.
        const char* name;
        // The expected enabled state in each of the three columns, in the order the columns are
        // checked.
        bool none, overview, selected;
    };
    const TRow rows[] = {
        {"FileNewItem", true, true, true},
        {"FileInstalledFontItem", true, true, true},
        {"FileFontFileItem", true, true, true},
        {"FileSaveItem", false, true, true},
        {"FileSaveAsItem", false, true, true},
        {"FileSaveAllItem", false, true, true},
        {"FileCloseItem", false, true, true},
        {"FileCloseAllItem", false, true, true},
        {"FilePrintItem", false, true, true},
        {"FileExitItem", true, true, true},
        {"EditUndoItem", false, false, false},
        {"EditRedoItem", false, false, false},
        {"EditRepeatItem", false, false, false},
        {"EditCutItem", false, false, true},
        {"EditCopyItem", false, false, true},
        {"EditPasteItem", false, false, false},
        {"EditOptionsItem", true, true, true},
        {"FontTestItem", false, true, true},
        {"FontInstallItem", false, true, true},
        {"FontInfoItem", false, true, true},
        {"GeneralHeaderItem", false, true, true},
        {"GeneralMetricsItem", false, true, true},
        {"GeneralPlatformItem", false, true, true},
        {"GeneralPostItem", false, true, true},
        {"GeneralCmapItem", false, true, true},
        {"GeneralNameItem", false, true, true},
        {"GeneralKerningItem", false, true, true},
        {"GeneralGrayscaleItem", false, true, true},
        {"GlyphInsertItem", false, true, true},
        {"GlyphDeleteItem", false, false, true},
        {"GlyphClearItem", false, false, true},
        {"GlyphSelectAllItem", false, true, true},
        {"GlyphClearSelectionItem", false, false, true},
        {"ModeContourItem", false, false, false},
        {"ModePointItem", false, false, false},
        {"ContoursNewItem", false, false, false},
        {"ContoursDeleteItem", false, false, false},
        {"ContoursChangeDirectionItem", false, false, false},
        {"ContoursImportImageItem", false, false, false},
        {"PointsAddItem", false, false, false},
        {"PointsDeleteItem", false, false, false},
        {"PointsOnCurveItem", false, false, false},
        {"PointsOffCurveItem", false, false, false},
        {"ViewRefreshItem", false, true, true},
        {"ViewGridOptionsItem", true, true, true},
        {"WindowCascadeItem", false, true, true},
        {"WindowTileItem", false, true, true},
        {"WindowArrangeItem", false, true, true},
        {"WindowMinimizeItem", false, true, true},
        {"HelpTipItem", true, true, true},
        {"HelpAboutItem", true, true, true},
        {"TBZoomIn", false, false, false},
        {"TBSnapToGrid", false, false, false},
        {"TBContour", false, false, false},
        {"TBShowOnPoints", false, false, false},
    };
    // The pointer to member picks one column of every row. For example, &TRow::overview compares
    // each action with the second bool, so one lambda serves all three states.
    const auto check = [&](const char* column, bool TRow::*state) {
        for (const TRow& r : rows)
            EXPECT_EQ(Enabled(*Form, r.name), r.*state) << r.name << " with " << column;
        // The zoom field must stay empty and disabled in every state this lambda checks.
        EXPECT_TRUE(Form->ZoomField()->text().isEmpty()) << column;
        EXPECT_FALSE(Form->ZoomField()->isEnabled()) << column;
        // Without a window only the hints change; a history that cannot
        // repeat also gives Repeat its plain caption.
        const struct {
            const char* name;
            const char* caption;
            const char* hint;
        } history[] = {{"EditUndoItem", "&Undo", "Can't Undo"},
                       {"EditRedoItem", "&Redo", "Can't Redo"},
                       {"EditRepeatItem", state == &TRow::none ? "Repea&t" : "&Repeat", "Can't Repeat"}};
        // The Repeat caption is the one entry that depends on the column: with no window the
        // accelerator sits on the "t" ("Repea&t"), otherwise on the "R".
        for (const auto& h : history) {
            QAction* a = FindCommand(*Form, QString::fromLatin1(h.name));
            EXPECT_EQ(a->text(), QString::fromLatin1(h.caption)) << h.name << " with " << column;
            EXPECT_EQ(a->statusTip(), QString::fromLatin1(h.hint)) << h.name << " with " << column;
        }
    };
    // The first pass runs before any font exists, so the none column applies.
    check("no window", &TRow::none);
    // Grid Options needs no font.
    FindCommand(*Form, QStringLiteral("ViewGridOptionsItem"))->trigger();
    // Modal.Shown lists the class names of the modal dialogs shown; exactly one, the grid distance
    // form, is expected.
    EXPECT_EQ(Modal.Shown(), QStringList{QStringLiteral("ovl::TChangeGridDistanceForm")});
    // The new font's overview becomes the current one that the later lines read.
    Form->Files().NewFont(TTemplateKind::Unicode);
    check("an overview", &TRow::overview);
    // Selecting glyph numbers 2 and 3 switches the expectations to the selected column.
    Select(Form->CurrentOverview(), {2, 3});
    check("a selection", &TRow::selected);

    // The table dialogs of the General menu: each opens its dialog for the
    // current font; cancelled, it leaves the font as it was.
    const struct {
        // The object name of the menu action.
        const char* name;
        // The class name Modal.Shown must report for that action.
        const char* dialog;
    } dialogs[] = {
        {"GeneralMetricsItem", "ovl::TFontMetricsForm"}, {"GeneralKerningItem", "ovl::TKerningForm"},
        {"GeneralGrayscaleItem", "ovl::TGaspForm"},      {"GeneralPlatformItem", "ovl::TPlatformDlg"},
        {"GeneralCmapItem", "ovl::TMappingDlg"},         {"GeneralPostItem", "ovl::TPostForm"},
        {"GeneralHeaderItem", "ovl::TFontHeaderForm"},   {"GeneralNameItem", "ovl::TNamingDlg"},
    };
    // Every dialog acts on this one font, so its Modified flag tells whether a cancelled dialog
    // changed anything.
    TFTfont& font = *Form->CurrentOverview()->Document();
    for (const auto& d : dialogs) {
        // Clearing the flag before each dialog makes each iteration test only its own dialog.
        font.Modified = false;
        // Clearing the record lets Shown list only the dialog this trigger opened.
        Modal.Clear();
        FindCommand(*Form, QString::fromLatin1(d.name))->trigger();
        EXPECT_EQ(Modal.Shown(), QStringList{QString::fromLatin1(d.dialog)}) << d.name;
        EXPECT_FALSE(font.Modified) << d.name;
        // The whole menu table and the history captions are checked again after each dialog, so a
        // dialog that leaves any command state changed is caught.
        check(d.name, &TRow::selected);
    }

    // The overview popup's Properties: exactly one glyph selected.
    TMDIChild* o = Form->CurrentOverview();
    Select(o, {2, 3});
    // The Enabled check follows UpdatePopupMenu so that it reads the state for the selection just
    // made.
    o->UpdatePopupMenu();
    // Two selected glyphs: Properties is off.
    EXPECT_FALSE(Enabled(*Form, "GlyphPropertiesItem"));
    Select(o, {2});
    o->UpdatePopupMenu();
    // One selected glyph: Properties is on.
    EXPECT_TRUE(Enabled(*Form, "GlyphPropertiesItem"));
    Modal.Clear();
    FindCommand(*Form, QStringLiteral("GlyphPropertiesItem"))->trigger();
    EXPECT_EQ(Modal.Shown(), QStringList{QStringLiteral("ovl::TGlyphPropertiesForm")});
}

TEST_F(Commands, HistoryCaptionsAndTheirCuts) {
    // 39 characters, more than any cut below keeps.
    const QString longCaption = QStringLiteral("A caption far longer than any level has");
    const struct {
        // Which history command's text is asked for.
        THistoryCommand command;
        // Whether the command can run; it is expected back as Enabled.
        bool possible;
        // The level's caption.
        QString level;
        // The expected menu caption, with its ampersand.
        QString caption;
        // The expected status hint.
        QString hint;
    } cases[] = {
        {THistoryCommand::Undo, true, QStringLiteral("Move contours"), QStringLiteral("&Undo Move contours"),
         QStringLiteral("Undo Move contours")},
        {THistoryCommand::Redo, true, QStringLiteral("Clear Glyphs"), QStringLiteral("&Redo Clear Glyphs"),
         QStringLiteral("Redo Clear Glyphs")},
        {THistoryCommand::Repeat, true, QStringLiteral("Insert Glyphs"), QStringLiteral("&Repeat Insert Glyphs"),
         QStringLiteral("Repeat Insert Glyphs")},
        {THistoryCommand::Undo, true, longCaption, (QStringLiteral("&Undo ") + longCaption).left(31),
         (QStringLiteral("Undo ") + longCaption).left(30)},
        {THistoryCommand::Redo, true, longCaption, (QStringLiteral("&Redo ") + longCaption).left(31),
         (QStringLiteral("Redo ") + longCaption).left(30)},
        {THistoryCommand::Repeat, true, longCaption, (QStringLiteral("&Repeat ") + longCaption).left(33),
         (QStringLiteral("Repeat ") + longCaption).left(32)},
        {THistoryCommand::Undo, false, QStringLiteral("ignored"), QStringLiteral("&Undo"),
         QStringLiteral("Can't Undo")},
        {THistoryCommand::Redo, false, QString(), QStringLiteral("&Redo"), QStringLiteral("Can't Redo")},
        {THistoryCommand::Repeat, false, QString(), QStringLiteral("&Repeat"), QStringLiteral("Can't Repeat")},
    };
    // Worked cut: "&Undo " (6) plus the 39-character level is 45, cut to 31, which keeps "A
    // caption far longer than" (25 characters). The hint "Undo " (5) cut to 30 and "&Repeat " (8)
    // cut to 33 keep the same 25 characters.
    for (const auto& c : cases) {
        // When the command cannot run, the level is not used ("ignored" and an empty string give
        // the same result), and the caption is the bare verb with the hint "Can't …".
        const THistoryCommandText t = HistoryCommandText(c.command, c.possible, c.level);
        EXPECT_EQ(t.Enabled, c.possible);
        EXPECT_EQ(t.Caption, c.caption);
        EXPECT_EQ(t.Hint, c.hint);
    }
    // The length is checked directly, so a change in the cut shows up as a count and not only as a
    // text difference.
    EXPECT_EQ(HistoryCommandText(THistoryCommand::Undo, true, longCaption).Caption.size(), 31);
}

TEST_F(Commands, InsertUndoRedoRepeatFromTheEditMenu) {
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* o = Form->CurrentOverview();
    TFTfont& font = *o->Document();
    const int before = font.NumGlyphs();
    // The queued handler answers the next modal dialog. A dialog of the wrong class is rejected at
    // once, so findChild is never called through a null pointer.
    Modal.Queue([](QDialog& d) {
        auto* insert = qobject_cast<TInsertDlg*>(&d);
        EXPECT_NE(insert, nullptr);
        if (!insert)
            return int(QDialog::Rejected);
        // The new font has no selection, so the mode that inserts before the selection must be
        // unavailable.
        EXPECT_FALSE(insert->Rules().ModeEnabled(InsertBeforeSelected)) << "nothing is selected";
        // Mode2 is chosen by its object name with a count of 3. The dialog's own accept() is
        // called so that the test drives its acceptance path.
        insert->findChild<QRadioButton*>(QStringLiteral("Mode2"))->click();
        insert->findChild<QLineEdit*>(QStringLiteral("CountEdit"))->setText(QStringLiteral("3"));
        insert->accept();
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GlyphInsertItem"))->trigger();
    // The accepted dialog added exactly the count of glyphs.
    EXPECT_EQ(font.NumGlyphs(), before + 3);
    QAction* undo = FindCommand(*Form, QStringLiteral("EditUndoItem"));
    QAction* repeat = FindCommand(*Form, QStringLiteral("EditRepeatItem"));
    EXPECT_EQ(undo->text(), "&Undo Insert Glyphs");
    EXPECT_EQ(undo->statusTip(), "Undo Insert Glyphs");
    EXPECT_EQ(repeat->text(), "&Repeat Insert Glyphs");
    // The expectation message states the rule: an undoable history marks the font changed.
    EXPECT_TRUE(font.Modified) << "a history that can undo marks the font changed";

    // Repeat runs the last level again with the same count, adding three more: before + 6.
    repeat->trigger();
    EXPECT_EQ(font.NumGlyphs(), before + 6);
    // The Undo button's list: newest first; choosing the second undoes both.
    auto* undoButton = Form->ToolbarMenu()->findChild<QToolButton*>(QStringLiteral("TBButtonUndo"));
    ASSERT_NE(undoButton, nullptr);
    QMenu* levels = undoButton->menu();
    // The level list is built when the menu is about to show, so the signal is emitted by hand
    // because the menu is never opened.
    emit levels->aboutToShow();
    // Two levels, a separator and the footer, which counts to the entry
    // under the mouse.
    ASSERT_EQ(levels->actions().size(), 4);
    EXPECT_EQ(levels->actions().at(0)->text(), "Insert Glyphs");
    // Index 3 is the footer: indices 0 and 1 are the two levels, and index 2 is the separator.
    QAction* footer = levels->actions().at(3);
    // With nothing hovered, the footer counts zero and is disabled.
    EXPECT_EQ(footer->text(), "Undo 0 actions");
    EXPECT_FALSE(footer->isEnabled());
    // Hovering index 1, the second level, makes the footer count 2 (index + 1); hovering index 0
    // then gives the singular "1 action".
    emit levels->hovered(levels->actions().at(1));
    EXPECT_EQ(footer->text(), "Undo 2 actions");
    SaveScreenshot(levels, QStringLiteral("undo-list"));
    emit levels->hovered(levels->actions().at(0));
    EXPECT_EQ(footer->text(), "Undo 1 action");
    // Choosing the second entry undoes both inserts, returning to the starting count.
    levels->actions().at(1)->trigger();
    EXPECT_EQ(font.NumGlyphs(), before);
    // Both levels are undone, so Undo is off and shows its bare caption.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo") << "the caption of an impossible undo";
    QAction* redo = FindCommand(*Form, QStringLiteral("EditRedoItem"));
    EXPECT_EQ(redo->text(), "&Redo Insert Glyphs");
    // One Redo restores one level only: before + 3.
    redo->trigger();
    EXPECT_EQ(font.NumGlyphs(), before + 3);

    // Add: one glyph after each selected glyph.
    Select(o, {1, 2});
    // Add puts one glyph after each of the two selected glyphs: before + 3 + 2 = before + 5.
    FindCommand(*Form, QStringLiteral("GlyphAddItem"))->trigger();
    EXPECT_EQ(font.NumGlyphs(), before + 5);
    // No message box may appear. On failure, their texts are joined with "|" into the message.
    EXPECT_TRUE(Boxes.Shown().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Commands, GlyphsTravelBetweenTwoFontsThroughTheClipboard) {
    QClipboard* clipboard = QApplication::clipboard();
    // Starting from an empty clipboard is what lets the check below see Paste off before the copy.
    clipboard->clear();
    // A is a copy of DejaVu Sans, opened from disk.
    const QString pathA = CopyOfDejaVu(QStringLiteral("a.ttf"));
    Form->Files().OpenFontFile(pathA);
    TMDIChild* a = Form->CurrentOverview();
    const QString pathB = Dir.filePath(QStringLiteral("b.ttf"));
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* b = Form->CurrentOverview();
    // B is written to disk and given that file name, so the save loop and the reread at the end
    // work on pathB.
    b->Document()->SaveToFile(QFile::encodeName(pathB).toStdString());
    b->SetFileName(pathB, false);
    TFTfont& fa = *a->Document();
    TFTfont& fb = *b->Document();
    QAction* paste = FindCommand(*Form, QStringLiteral("EditPasteItem"));

    // Copy three simple glyphs of A ("A", "B", "C" in DejaVu Sans).
    Form->MdiArea()->setActiveSubWindow(SubOf(a));
    // Glyph numbers 37 to 39 are one-based, as Select expects.
    Select(a, {37, 38, 39});
    for (int g : {37, 38, 39})
        ASSERT_EQ(fa.Glyf->Kind(g), GlyphSimple);
    // Paste is off with an empty clipboard, even though a font window is active.
    EXPECT_FALSE(paste->isEnabled());
    FindCommand(*Form, QStringLiteral("EditCopyItem"))->trigger();
    // The copy must put its block under this custom MIME format; the paste tests below use the
    // same name.
    ASSERT_TRUE(clipboard->mimeData()->hasFormat(QStringLiteral("OVL Glyph Selection")));
    EXPECT_TRUE(paste->isEnabled()) << "the clipboard change enables Paste";
    // Copy records no undo level.
    EXPECT_FALSE(fa.UndoManager.CanUndo()) << "Copy changes nothing";

    // Paste into three selected glyphs of B: scaled from 2048 to 1204 units.
    Form->MdiArea()->setActiveSubWindow(SubOf(b));
    EXPECT_TRUE(paste->isEnabled());
    Select(b, {2, 3, 4});
    paste->trigger();
    // The units-per-em ratio. For example, an x of 1000 in A becomes 1000 × 1204 / 2048 =
    // 587.890625 in B. The 1e-9 tolerance means the pasted coordinate is not rounded to an
    // integer.
    const double scale = 1204.0 / 2048.0;
    for (int k = 0; k < 3; ++k) {
        const TGlyphSimpleData* from = fa.Glyf->EditSimple(37 + k);
        const TGlyphSimpleData* to = fb.Glyf->EditSimple(2 + k);
        ASSERT_NE(to, nullptr);
        ASSERT_EQ(to->points.size(), from->points.size());
        EXPECT_NEAR(to->points[0].x, from->points[0].x * scale, 1e-9);
    }
    QAction* undo = FindCommand(*Form, QStringLiteral("EditUndoItem"));
    EXPECT_EQ(undo->text(), "&Undo Paste Glyphs");
    undo->trigger();
    // After the undo, either a missing simple glyph or an empty point list counts as undone.
    EXPECT_EQ(fb.Glyf->EditSimple(2) ? fb.Glyf->EditSimple(2)->points.size() : 0u, 0u) << "undone";
    FindCommand(*Form, QStringLiteral("EditRedoItem"))->trigger();
    ASSERT_NE(fb.Glyf->EditSimple(2), nullptr);
    EXPECT_EQ(fb.Glyf->EditSimple(2)->points.size(), fa.Glyf->EditSimple(37)->points.size());

    // Cut glyph 3 of B: on the clipboard and out of the font; undo puts it back.
    const size_t cutPoints = fb.Glyf->EditSimple(3)->points.size();
    Select(b, {3});
    FindCommand(*Form, QStringLiteral("EditCutItem"))->trigger();
    // The template font has four glyphs (the undo below gives 4 back), so cutting one leaves 3.
    // The Cut level is captioned as a delete.
    EXPECT_EQ(fb.NumGlyphs(), 3);
    EXPECT_EQ(undo->text(), "&Undo Delete Glyphs");
    undo->trigger();
    EXPECT_EQ(fb.NumGlyphs(), 4);
    FindCommand(*Form, QStringLiteral("EditRedoItem"))->trigger();
    EXPECT_EQ(fb.NumGlyphs(), 3);

    // ... and into one selected glyph of A, scaled back up.
    Form->MdiArea()->setActiveSubWindow(SubOf(a));
    // One glyph is selected in A for the one cut glyph on the clipboard.
    Select(a, {40});
    paste->trigger();
    ASSERT_NE(fa.Glyf->EditSimple(40), nullptr);
    // The pasted glyph must keep the cut glyph's point count after scaling back up.
    EXPECT_EQ(fa.Glyf->EditSimple(40)->points.size(), cutPoints);

    EXPECT_TRUE(Boxes.Shown().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    // Each font is saved through the menu handler. The save must clear Modified, and ots-sanitize
    // must accept the file written.
    for (TMDIChild* o : {a, b}) {
        Form->MdiArea()->setActiveSubWindow(SubOf(o));
        Form->Files().FileSaveItemClick();
        EXPECT_FALSE(o->Document()->Modified);
        EXPECT_TRUE(Sanitizes(o->FileName())) << o->FileName().toStdString();
    }
    // Rereading B from disk shows that the cut reached the saved file: 3 glyphs.
    TFTfont reread;
    ASSERT_TRUE(reread.LoadFromFile(QFile::encodeName(pathB).toStdString()));
    EXPECT_EQ(reread.NumGlyphs(), 3);
}

TEST_F(Commands, ABadBlockFromAnotherProgramChangesNothing) {
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* o = Form->CurrentOverview();
    TFTfont& font = *o->Document();
    Select(o, {2});
    // A valid block built from glyph 2 of this font, used as the base for the altered copies.
    const QByteArray good = [&] {
        const Bytes block = CopySelectedGlyphs(font);
        return QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    }();
    // At least 16 bytes, so that bytes 0 and 8 exist to overwrite.
    ASSERT_GE(good.size(), 16);
    QByteArray wrongLayout = good;
    wrongLayout[0] = 99;
    QByteArray tooManyRecords = good;
    tooManyRecords[8] = 100;
    // Six blocks: empty, five bytes of text, the two altered copies, the good block missing its
    // last byte, and the good block with three zero bytes appended.
    const QByteArray blocks[] = {QByteArray(),   QByteArray("short"),        wrongLayout,
                                 tooManyRecords, good.left(good.size() - 1), good + QByteArray(3, '\0')};
    QAction* paste = FindCommand(*Form, QStringLiteral("EditPasteItem"));
    for (const QByteArray& bytes : blocks) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("OVL Glyph Selection"), bytes);
        QApplication::clipboard()->setMimeData(data);
        // Paste is on whenever the format is present, whatever the bytes are, so each bad block
        // really reaches the paste code.
        ASSERT_TRUE(paste->isEnabled());
        paste->trigger();
        // A refused block leaves no undo level; the block's size in the message tells which one
        // failed.
        EXPECT_FALSE(font.UndoManager.CanUndo()) << bytes.size();
        EXPECT_FALSE(font.Modified);
    }
    // Each refusal but the empty block's was told; none changed the font.
    EXPECT_EQ(Boxes.Shown().size(), 5);
    // Every refusal is a warning.
    for (const auto& shown : Boxes.Shown())
        EXPECT_EQ(shown.Kind, TMsgKind::Warning);

    // Another program takes the clipboard: Paste goes off at once.
    QApplication::clipboard()->setText(QStringLiteral("plain text"));
    // Paste follows the clipboard: plain text from elsewhere turns it off with no further call.
    EXPECT_FALSE(paste->isEnabled());
}

TEST_F(Commands, OpenGlyphEditorsAreClosedOnlyWithConsent) {
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* o = Form->CurrentOverview();
    // A stand-in window carrying the tag of a glyph editor of this font.
    auto* editor = new QWidget;
    // The tag ties the widget to this font's number, so the overview treats it as one of its glyph
    // editors.
    TWindowTag::Editor(o->Tag().FontNumber()).AttachTo(editor);
    o->AddGlyphEditor(editor);
    // QPointer becomes null once the subwindow is deleted, which is how the close is observed
    // below.
    QPointer<QMdiSubWindow> sub = Form->MdiArea()->addSubWindow(editor);
    // With WA_DeleteOnClose, closing the subwindow schedules its deletion.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    Form->MdiArea()->setActiveSubWindow(SubOf(o));
    Select(o, {2});
    const int before = o->Document()->NumGlyphs();

    // Cancel refuses to close the editors. Clear then must not run: one question, no undo level,
    // and the subwindow still exists.
    Boxes.QueueAnswer(TMsgButton::Cancel);
    Form->GlyphSet().GlyphClearItemClick();
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_EQ(Boxes.Texts().first(), QStringLiteral("Can't perform this operation when \"Glyph Edit Windows\" are "
                                                    "open.\n\rDo you want to close these Windows?"));
    EXPECT_FALSE(o->Document()->UndoManager.CanUndo());
    EXPECT_TRUE(sub);

    // Ok lets the editors close, and the insert then goes ahead with Mode1, adding one glyph.
    Boxes.QueueAnswer(TMsgButton::Ok);
    Modal.Queue([](QDialog& d) {
        qobject_cast<TInsertDlg*>(&d)->findChild<QRadioButton*>(QStringLiteral("Mode1"))->click();
        d.accept();
        return int(QDialog::Accepted);
    });
    Form->GlyphSet().GlyphInsertItemClick();
    // The close deletes through deferred deletion, so pending deletions are run here. Without
    // this, the QPointer would still hold the subwindow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sub) << "the editor was closed";
    EXPECT_EQ(o->Document()->NumGlyphs(), before + 1);
}

TEST_F(Commands, HintsGoToTheFirstStatusPanel) {
    // The first panel is 400 wide and the second is 50.
    EXPECT_EQ(Form->StatusPanel(0)->width(), 400);
    EXPECT_EQ(Form->StatusPanel(1)->width(), 50);
    // A status tip event sent to the form, like the one a hovered menu item sends, must land in
    // panel 0.
    QStatusTipEvent tip(FindCommand(*Form, QStringLiteral("FileSaveItem"))->statusTip());
    QApplication::sendEvent(Form.get(), &tip);
    EXPECT_EQ(Form->StatusPanel(0)->text(), QStringLiteral("Save current font file"));
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* o = Form->CurrentOverview();
    const QRect cell = o->CellRect(1);
    // Asking for the glyph at the centre of cell 1 sets the overview's hint, which must also show
    // in panel 0.
    o->GlyphAt(cell.center().x(), cell.center().y());
    EXPECT_FALSE(o->Hint().isEmpty());
    EXPECT_EQ(Form->StatusPanel(0)->text(), o->Hint());
}

TEST_F(Commands, ToolbarLayoutSurvivesARestart) {
    Form->addToolBar(Qt::LeftToolBarArea, Form->ToolbarDrawing());
    Form->addDockWidget(Qt::TopDockWidgetArea, Form->ToolbarWindowSamples());
    Form->ToolbarWindowTransformation()->hide();
    Form->ToolbarMenu()->hide();
    // close() must be accepted. The new form must come back with these placements, so the layout
    // is stored when this form closes.
    ASSERT_TRUE(Form->close());
    // The old form is destroyed before the new one is built, so the layout can only come from the
    // stored settings.
    Form.reset();

    Form = std::make_unique<TOVLMainForm>();
    Form->show();
    EXPECT_EQ(Form->toolBarArea(Form->ToolbarDrawing()), Qt::LeftToolBarArea);
    EXPECT_EQ(Form->dockWidgetArea(Form->ToolbarWindowSamples()), Qt::TopDockWidgetArea);
    EXPECT_FALSE(Form->ToolbarWindowTransformation()->isVisible());
    EXPECT_FALSE(Form->ToolbarMenu()->isVisible());
    EXPECT_TRUE(Form->ToolbarDrawing()->isVisible());
    // TWApplyCancel stays hidden after the restart.
    EXPECT_FALSE(Form->TWApplyCancel()->isVisible());

    // Put the default layout back for the tests that follow.
    auto s = OpenUserSettings();
    s->remove(QStringLiteral("1.0/Toolbars"));
    // sync() writes the removal out at once, so the next form built in another test reads the
    // default layout.
    s->sync();
}

}  // namespace

namespace {

// Delete with only composite glyphs selected deletes nothing: it says why,
// records no level and leaves the font unchanged; a mix deletes the simple
// glyphs in one level.
TEST_F(Commands, DeleteOfOnlyCompositesChangesNothingAndSaysWhy) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("composites.ttf")));
    TMDIChild* o = Form->CurrentOverview();
    TFTfont& font = *o->Document();
    QList<int> composites;
    // The scan goes upward from glyph 1 and stops at the first two composites.
    for (int g = 1; g <= font.Glyf->Count() && composites.size() < 2; ++g)
        if (font.Glyf->Kind(g) == GlyphComposite)
            composites.append(g);
    // The font's last simple glyph: no composite of DejaVu Sans uses it.
    int simple = 0;
    // The scan goes downward and stops at the first simple glyph found, the font's last one.
    for (int g = font.Glyf->Count(); g > 0 && simple == 0; --g)
        if (font.Glyf->Kind(g) == GlyphSimple)
            simple = g;
    ASSERT_EQ(composites.size(), 2);
    ASSERT_GT(simple, 0);
    Select(o, {composites[0], composites[1]});
    const int before = font.NumGlyphs();
    // Both selected glyphs are composites, so the delete must refuse with one message.
    FindCommand(*Form, QStringLiteral("GlyphDeleteItem"))->trigger();
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("None of the selected glyphs can be deleted: composite glyphs "
                                                        "and glyphs used by a composite are kept.")});
    EXPECT_EQ(font.NumGlyphs(), before);
    EXPECT_FALSE(font.UndoManager.CanUndo());
    // A refused delete leaves no undo level and Modified stays false.
    EXPECT_FALSE(font.Modified) << "closing must not ask to save";
    EXPECT_FALSE(FindCommand(*Form, QStringLiteral("EditUndoItem"))->isEnabled());

    // A mix: only the simple glyph goes, in one level. The layout tables
    // DejaVu Sans carries follow the glyphs, so nothing is asked.
    Boxes.Clear();
    // One composite and one simple glyph: only the simple one may go.
    Select(o, {composites[0], simple});
    FindCommand(*Form, QStringLiteral("GlyphDeleteItem"))->trigger();
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(font.NumGlyphs(), before - 1);
    for (const char* tag : {"GSUB", "GPOS", "GDEF"})
        EXPECT_NE(font.FindRaw(tag), nullptr) << tag;
    // One caption means the delete made one level, not one per glyph.
    EXPECT_EQ(font.UndoManager.UndoCaptions().size(), 1u);
    EXPECT_TRUE(font.Modified);
}

}  // namespace

namespace {

// Insert and Delete on a Devanagari font: its layout tables follow the
// glyphs without a question; a VTT source table still gets the question,
// and Yes removes only it.
TEST_F(Commands, LayoutTablesFollowInsertAndDeleteWithoutAQuestion) {
    const QString path = Dir.filePath(QStringLiteral("lohit.ttf"));
    // The test needs the installed Lohit Devanagari font; the ASSERT stops the test if the copy
    // fails.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"), path));
    // The copy of a read-only system file is made writable by its owner, so the save below can
    // overwrite it.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    TFTfont& font = *o->Document();
    const int before = font.NumGlyphs();
    // The bytes are copied, so they can be compared after the table is renumbered and after the
    // undo.
    const Bytes gsub = font.FindRaw("GSUB")->data;

    // The middle glyph is selected, so glyphs after the insertion point exist and must move.
    Select(o, {before / 2});
    Modal.Queue([](QDialog& d) {
        auto* insert = qobject_cast<TInsertDlg*>(&d);
        EXPECT_NE(insert, nullptr);
        if (!insert)
            return int(QDialog::Rejected);
        // Mode3 is chosen by its object name with a count of 3.
        insert->findChild<QRadioButton*>(QStringLiteral("Mode3"))->click();
        insert->findChild<QLineEdit*>(QStringLiteral("CountEdit"))->setText(QStringLiteral("3"));
        insert->accept();
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GlyphInsertItem"))->trigger();
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(font.NumGlyphs(), before + 3);
    for (const char* tag : {"GSUB", "GPOS", "GDEF"})
        EXPECT_NE(font.FindRaw(tag), nullptr) << tag;
    // Glyph ids after the insertion point moved up, so the GSUB bytes must differ.
    EXPECT_NE(font.FindRaw("GSUB")->data, gsub) << "the ids after the new glyphs moved up";
    // Undo puts every table back as it was.
    FindCommand(*Form, QStringLiteral("EditUndoItem"))->trigger();
    EXPECT_EQ(font.NumGlyphs(), before);
    // The undo restores GSUB byte for byte.
    EXPECT_EQ(font.FindRaw("GSUB")->data, gsub);

    // A simple glyph that no composite uses, in the middle of the font.
    int simple = 0;
    // Components hold zero-based ids while g is one-based, hence g - 1. For example, g = 100 is
    // used when a component has glyphIndex 99. The scan takes the first simple, unused glyph from
    // the middle upward.
    for (int g = before / 2; g <= before && simple == 0; ++g) {
        bool used = false;
        for (int c = 1; c <= before && !used; ++c)
            if (const TGlyphCompositeData* comp = font.Glyf->Composite(c))
                for (const TGlyphComponent& k : comp->components)
                    used = used || k.glyphIndex == g - 1;
        if (font.Glyf->Kind(g) == GlyphSimple && !used)
            simple = g;
    }
    ASSERT_GT(simple, 0);
    Select(o, {simple});
    FindCommand(*Form, QStringLiteral("GlyphDeleteItem"))->trigger();
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(font.NumGlyphs(), before - 1);
    // The font is saved before the TSI1 table is added, so ots-sanitize checks a file with
    // renumbered layout tables.
    ASSERT_TRUE(Form->Files().SaveOverview(o));
    EXPECT_TRUE(Sanitizes(path));

    // A VTT source table cannot follow: the question names it, Yes removes it alone.
    font.RawTables.push_back({MakeTag("TSI1"), Bytes(8, 0)});
    // The delete is undone, so the same glyph can be deleted again with TSI1 present.
    FindCommand(*Form, QStringLiteral("EditUndoItem"))->trigger();
    // The queued Yes answers the question about the tables that cannot be renumbered.
    Boxes.QueueAnswer(TMsgButton::Yes);
    Select(o, {simple});
    FindCommand(*Form, QStringLiteral("GlyphDeleteItem"))->trigger();
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_EQ(Boxes.Texts().first(),
              QStringLiteral("This font has tables that refer to glyphs by number and cannot be renumbered (TSI1). "
                             "Remove these tables and continue?"));
    // After Yes, the delete goes ahead: TSI1 is gone and GSUB stays.
    EXPECT_EQ(font.NumGlyphs(), before - 1);
    EXPECT_EQ(font.FindRaw("TSI1"), nullptr);
    EXPECT_NE(font.FindRaw("GSUB"), nullptr);
}

// A variable font: its variations follow the glyphs too, without a question.
TEST_F(Commands, VariableFontKeepsItsVariationsThroughDelete) {
    const QString path = Dir.filePath(QStringLiteral("vf.ttf"));
    // The font's path is built from OVALIN_TESTS_UI_DIR; the ASSERT stops the test if the copy
    // fails.
    ASSERT_TRUE(QFile::copy(QStringLiteral(OVALIN_TESTS_UI_DIR "/../data/variable/OpenSans-VF.ttf"), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    ASSERT_NE(o, nullptr);
    TFTfont& font = *o->Document();
    const int before = font.NumGlyphs();
    // A simple glyph in the middle that no composite uses.
    int simple = 0;
    // The same search as in the Devanagari test: ids are offset by one and the scan starts in the
    // middle.
    for (int g = before / 2; g <= before && simple == 0; ++g) {
        bool used = false;
        for (int c = 1; c <= before && !used; ++c)
            if (const TGlyphCompositeData* comp = font.Glyf->Composite(c))
                for (const TGlyphComponent& k : comp->components)
                    used = used || k.glyphIndex == g - 1;
        if (font.Glyf->Kind(g) == GlyphSimple && !used)
            simple = g;
    }
    ASSERT_GT(simple, 0);
    Select(o, {simple});
    FindCommand(*Form, QStringLiteral("GlyphDeleteItem"))->trigger();
    // The delete needs no answer; the empty Boxes check shows that no question was asked.
    EXPECT_EQ(font.NumGlyphs(), before - 1);
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    for (const char* tag : {"gvar", "HVAR", "GSUB", "GPOS", "GDEF", "fvar"})
        EXPECT_NE(font.FindRaw(tag), nullptr) << tag;
}

}  // namespace
