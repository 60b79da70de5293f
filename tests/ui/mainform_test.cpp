/*
 * Drives the main window through its File, Edit and Preferences commands and checks the windows,
 * message boxes, file-dialog requests, recent-file list, clipboard and settings that result. Each
 * test runs on the fixture's form. Dialog replies are queued in advance: Modal takes a handler for
 * the next modal dialog, Boxes an answer for the next message box, and Dialogs a path for the next
 * file dialog. The tests then read back what each of them recorded. Fonts come from fresh copies
 * of DejaVu in the fixture's temporary Dir, so every test can write, back up and delete files
 * freely.
 */
#include "ui_fixture.h"

#include <functional>
#include <map>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

#include "app/samples_strip.h"
#include "dialogs/options_dialog.h"
#include "font/glyphset.h"
#include "font/templates.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using MainForm = UiFixture;

// Reads the file back through the font loader. The saving tests use it to prove that what was
// written is a whole font and not just some bytes.
bool Parses(const QString& path) {
    TFTfont font;
    return font.LoadFromFile(QFile::encodeName(path).toStdString());
}

// The cancelled first attempt uses up no name number, so the accepted Unicode font is still
// Noname1 and the Symbol font that follows is Noname2.
TEST_F(MainForm, NewFontFromEitherTemplate) {
    Form->Files().FileNewItemClick();  // the scripted dialog is cancelled
    EXPECT_EQ(WindowCount(), 0) << "Cancel makes nothing";

    struct {
        TTemplateKind kind;
        int unitsPerEm;
        const char* name;
    } cases[] = {{TTemplateKind::Unicode, 1204, "Noname1.ttf"}, {TTemplateKind::Symbol, 2048, "Noname2.ttf"}};
    for (const auto& c : cases) {
        // Capturing c by reference is sound because the handler runs inside FileNewItemClick in
        // the same loop pass.
        Modal.Queue([&](QDialog& d) {
            qobject_cast<TNewFontDlg*>(&d)->SetKind(c.kind);
            return int(QDialog::Accepted);
        });
        Form->Files().FileNewItemClick();
        TMDIChild* o = Form->CurrentOverview();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->windowTitle(), c.name);
        EXPECT_TRUE(o->Untitled());
        ASSERT_TRUE(o->HasDocument());
        // Both templates start with 4 glyphs and only differ in units per em, and a fresh template
        // does not count as modified.
        EXPECT_EQ(o->Document()->NumGlyphs(), 4);
        EXPECT_EQ(o->Document()->Head->unitsPerEm, c.unitsPerEm);
        EXPECT_FALSE(o->Document()->Modified);
    }
    // Neither cancelling nor creating shows any message box.
    EXPECT_EQ(Boxes.Shown().size(), 0);
}

TEST_F(MainForm, OpenMakesBackupOnceAndReusesTags) {
    const QString path = CopyOfDejaVu(QStringLiteral("A.ttf"));
    const QString backup = Dir.filePath(QStringLiteral("A.~bk"));
    // The path is put into Reopen first, so the later check can show that opening takes it out
    // again.
    Form->Files().AddFileToMostRecentClosedFiles(path);
    Form->Files().OpenFontFile(path);
    ASSERT_EQ(WindowCount(), 1);
    TMDIChild* first = Form->CurrentOverview();
    EXPECT_EQ(first->windowTitle(), path);
    // Tags count up in steps of 100 per open window; the reopened file at the end gets 100 again
    // once the slot is free.
    EXPECT_EQ(first->Tag().Value(), 100);
    EXPECT_FALSE(Form->Files().RecentFiles().contains(path)) << "opening removes the file from Reopen";
    ASSERT_TRUE(QFileInfo::exists(backup));
    // The backup's timestamp is kept so that a second open can be shown to leave the backup
    // untouched.
    const QDateTime made = QFileInfo(backup).lastModified();

    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("B.ttf")));
    TMDIChild* second = Form->CurrentOverview();
    EXPECT_EQ(second->Tag().Value(), 200);
    // A file open already comes forward, by any spelling of its path.
    Form->Files().OpenFontFile(Dir.path() + QStringLiteral("/./A.ttf"));
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_EQ(Form->CurrentOverview(), first);
    EXPECT_EQ(QFileInfo(backup).lastModified(), made) << "an existing backup is kept";

    // Closing only the MDI subwindow needs the event loop to run before the window count and the
    // tag slot reflect it.
    SubOf(first)->close();
    QCoreApplication::processEvents();
    Form->Files().OpenFontFile(path);
    EXPECT_EQ(Form->CurrentOverview()->Tag().Value(), 100);
    // B.ttf plus the reopened A.ttf.
    EXPECT_EQ(WindowCount(), 2);
    EXPECT_TRUE(Boxes.Shown().isEmpty());
}

TEST_F(MainForm, BrokenFileLeavesNoWindow) {
    const QString path = Dir.filePath(QStringLiteral("broken.ttf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a font at all, only some text");
    f.close();
    // Putting it into Reopen shows that a failed open also removes the entry.
    Form->Files().AddFileToMostRecentClosedFiles(path);
    Form->Files().OpenFontFile(path);
    EXPECT_EQ(WindowCount(), 0);
    // One box reports the parse failure and no half-made window is left behind.
    ASSERT_EQ(Boxes.Shown().size(), 1);
    EXPECT_FALSE(Form->Files().RecentFiles().contains(path));
}

TEST_F(MainForm, ReopenOfAMissingFileKeepsTheEntry) {
    const QString gone = Dir.filePath(QStringLiteral("gone.ttf"));
    Form->Files().AddFileToMostRecentClosedFiles(gone);
    // Index 0 is the entry just added, which is the newest one.
    Form->Files().ReopenFile(0);
    ASSERT_EQ(Boxes.Texts(), QStringList{QStringLiteral("File not found: ") + gone});
    // The missing file stays in Reopen, so the user can retry after restoring it.
    EXPECT_EQ(Form->Files().RecentFiles().first(), gone);

    // OK in the installed fonts list without a click opens the row that
    // looks chosen; an empty list has nothing to accept.
    Boxes.Clear();
    // The chosen font is a system font: no backup beside it.
    Settings().BackupOriginal = false;
    // The machine may have no installed fonts, so the count before is kept and compared with at
    // least, not exactly.
    const int windows = WindowCount();
    Modal.Queue([](QDialog& d) {
        auto* list = qobject_cast<TInstalledFontsDlg*>(&d);
        EXPECT_NE(list, nullptr);
        // Rejecting when the cast fails lets the test report the failure without dereferencing
        // null.
        if (!list)
            return int(QDialog::Rejected);
        EXPECT_EQ(list->List()->currentRow(), list->Model().Fonts().isEmpty() ? -1 : 0);
        EXPECT_EQ(list->Path(), list->Model().Fonts().isEmpty() ? QString() : list->Model().Fonts().first().File);
        return int(QDialog::Accepted);
    });
    Form->Files().FileInstalledFontItemClick();
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(WindowCount(), windows);
    // Dialogs built directly on given lists check the accept rule and Path without running them:
    // an empty list can't accept, and Path follows the current row, starting at row 0.
    TInstalledFontsDlg empty({}, nullptr);
    EXPECT_FALSE(empty.Model().CanAccept());
    EXPECT_TRUE(empty.Path().isEmpty());
    const QList<TInstalledFont> two = {{QStringLiteral("A"), QStringLiteral("/a.ttf")},
                                       {QStringLiteral("B"), QStringLiteral("/b.ttf")}};
    TInstalledFontsDlg chosen(two, nullptr);
    EXPECT_EQ(chosen.Path(), QStringLiteral("/a.ttf"));
    chosen.List()->setCurrentRow(1);
    EXPECT_EQ(chosen.Path(), QStringLiteral("/b.ttf"));
}

TEST_F(MainForm, NewFontIsSavedOnlyWhereTheUserSays) {
    const QString cwd = QDir::currentPath();
    // With the working directory set to Dir, any write made relative to it would land in Dir and
    // be caught by the Noname1.ttf checks below.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* o = Form->CurrentOverview();

    const QString target = Dir.filePath(QStringLiteral("out"));
    const QString written = target + QStringLiteral(".ttf");
    QFile old(written);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // Save of a new font asks for a name; the existing "out.ttf" is asked
    // about before anything is written, "No" shows the dialog again, then Cancel.
    Dialogs.QueueAnswer(target);
    Boxes.QueueAnswer(TMsgButton::No);
    Form->Files().FileSaveItemClick();
    // Two requests: the first is answered with target, and No after the overwrite question brings
    // the dialog back.
    ASSERT_EQ(Dialogs.Requests().size(), 2);
    EXPECT_TRUE(QFileInfo(Dialogs.Requests().first().Start).isAbsolute());
    // The first Save As starts from an absolute folder other than the current directory.
    EXPECT_NE(QFileInfo(Dialogs.Requests().first().Start).absolutePath(), Dir.path());
    ASSERT_EQ(Boxes.Texts().size(), 1);
    // The typed name has no extension; the question already names it with .ttf added.
    EXPECT_TRUE(Boxes.Texts().first().startsWith(written + QStringLiteral(" already exists")));
    EXPECT_EQ(QFileInfo(written).size(), 3) << "nothing written";
    EXPECT_EQ(o->windowTitle(), "Noname1.ttf");
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("Noname1.ttf"))));

    // Yes: written, parsed again, and the window now carries the new name.
    Dialogs.QueueAnswer(target);
    Boxes.QueueAnswer(TMsgButton::Yes);
    // Marking the font modified shows that a successful save clears the flag.
    o->Document()->Modified = true;
    Form->Files().FileSaveItemClick();
    EXPECT_TRUE(Parses(written));
    EXPECT_EQ(o->FileName(), written);
    EXPECT_EQ(o->windowTitle(), written);
    EXPECT_FALSE(o->Untitled());
    EXPECT_FALSE(o->Document()->Modified);
    // An untitled name never enters the recent list.
    EXPECT_FALSE(Form->Files().RecentFiles().contains(QStringLiteral("Noname1.ttf")));

    // Save All also goes through Save As for a new font; Cancel skips it.
    Form->Files().NewFont(TTemplateKind::Symbol);
    // An empty answer is the cancelled Save As; Save All then skips this font instead of writing
    // it under its Noname name.
    Dialogs.QueueAnswer(QString());
    Form->Files().FileSaveAllItemClick();
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("Noname1.ttf"))));
    QDir::setCurrent(cwd);
}

TEST_F(MainForm, FailedSaveAsKeepsTheName) {
    const QString path = CopyOfDejaVu(QStringLiteral("keep.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    // A folder that doesn't exist makes the write fail after the name was chosen.
    Dialogs.QueueAnswer(Dir.filePath(QStringLiteral("no/such/folder/x")));
    Form->Files().FileSaveAsItemClick();
    EXPECT_EQ(Boxes.Shown().size(), 1) << "the save failure is told";
    // The window keeps its old file name and title when the save fails.
    EXPECT_EQ(o->FileName(), path);
    EXPECT_EQ(o->windowTitle(), path);
}

TEST_F(MainForm, FontsFolderQuestion) {
    const QString path = CopyOfDejaVu(QStringLiteral("f.ttf"));
    Form->Files().OpenFontFile(path);
    // No: the dialog again; Cancel: nothing saved.
    Dialogs.QueueAnswer(FontsFolder + QStringLiteral("/g"));
    Dialogs.QueueAnswer(FontsFolder + QStringLiteral("/g"));
    Boxes.QueueAnswer(TMsgButton::No);
    Boxes.QueueAnswer(TMsgButton::Cancel);
    Form->Files().FileSaveAsItemClick();
    EXPECT_EQ(Dialogs.Requests().size(), 2);
    EXPECT_EQ(Boxes.Texts(), QStringList(2, QString::fromLatin1(kFontsFolderQuestion)));
    EXPECT_FALSE(QFileInfo::exists(FontsFolder + QStringLiteral("/g.ttf")));
}

TEST_F(MainForm, CloseAsksToSave) {
    const QString path = CopyOfDejaVu(QStringLiteral("c.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    // Setting the flag by hand is enough to make closing ask about saving.
    o->Document()->Modified = true;
    const QString question = QStringLiteral("Save changes to %1?").arg(path);

    Boxes.QueueAnswer(TMsgButton::Cancel);
    Form->Files().FileCloseItemClick();
    // Closing is finished in the event loop, so the count is read only after it has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowCount(), 1);
    EXPECT_EQ(Boxes.Texts(), QStringList{question});

    Boxes.QueueAnswer(TMsgButton::No);
    Form->Files().FileCloseItemClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowCount(), 0);
    // Closing without saving still puts the path at the front of Reopen.
    EXPECT_EQ(Form->Files().RecentFiles().first(), path);

    // Yes for a new font asks for a name; cancelling that keeps the window.
    Form->Files().NewFont(TTemplateKind::Unicode);
    Form->CurrentOverview()->Document()->Modified = true;
    Boxes.Clear();
    Boxes.QueueAnswer(TMsgButton::Yes);
    Form->Files().FileCloseItemClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Save changes to Noname1.ttf?")});
    // Yes on an untitled font opens one Save As request; no reply is queued and the window stays.
    EXPECT_EQ(Dialogs.Requests().size(), 1);
    EXPECT_EQ(WindowCount(), 1);
}

TEST_F(MainForm, ExitStopsAtTheFontTheUserKeeps) {
    for (const char* name : {"e1.ttf", "e2.ttf", "e3.ttf"}) {
        Form->Files().OpenFontFile(CopyOfDejaVu(QString::fromLatin1(name)));
        Form->CurrentOverview()->Document()->Modified = true;
    }
    ASSERT_EQ(WindowCount(), 3);
    // Two answers for three modified fonts: No closes the first font asked about without saving,
    // Cancel stops the exit, and the remaining font is never asked about.
    Boxes.QueueAnswer(TMsgButton::No);
    Boxes.QueueAnswer(TMsgButton::Cancel);
    EXPECT_FALSE(Form->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(Form->isVisible());
    ASSERT_EQ(Boxes.Texts().size(), 2) << "the third font is not asked about";
    EXPECT_EQ(WindowCount(), 2);
    // The two windows still open keep their documents; nothing was unloaded by the stopped exit.
    for (TMDIChild* o : Form->Overviews())
        EXPECT_TRUE(o->HasDocument());
}

TEST_F(MainForm, ExitSavesPlacementWhileShown) {
    Form->move(40, 50);
    // The form was shown while it closed, and the stored Position record is expected to start with
    // "1,".
    EXPECT_TRUE(Form->close());
    auto s = OpenUserSettings();
    QString record;
    ASSERT_TRUE(ReadSettingString(*s, QString::fromLatin1(kSubkeyMainWindow), QStringLiteral("Position"), record));
    EXPECT_TRUE(record.startsWith(QStringLiteral("1,"))) << record.toStdString();
}

TEST_F(MainForm, CurrentGlyphBelongsToItsWindow) {
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* a = Form->CurrentOverview();
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* b = Form->CurrentOverview();
    // The click lands in window a's viewport only.
    QTest::mouseClick(a->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(52 + 10, 30));
    EXPECT_EQ(a->CurrentGlyph(), 1);
    // b has no current glyph (-1) and nothing selected, so the state of one overview never leaks
    // into another.
    EXPECT_EQ(b->CurrentGlyph(), -1);
    EXPECT_TRUE(a->Document()->Glyf->IsSelected(2));
    EXPECT_FALSE(b->Document()->Glyf->IsSelected(2));
    // The active window decides which font the commands act on.
    Form->MdiArea()->setActiveSubWindow(SubOf(a));
    EXPECT_EQ(Form->CurrentOverview(), a);
}

}  // namespace

namespace {

TEST_F(MainForm, HandOverAndFirstIdleMoment) {
    const QString path = CopyOfDejaVu(QStringLiteral("h.ttf"));
    // Requests before start-up has finished are dropped.
    Form->StartupComplete = false;
    Form->OnOpenFileRequested(path);
    EXPECT_EQ(WindowCount(), 0);
    Form->StartupComplete = true;
    // An empty path opens nothing; it only raises the window.
    Form->OnOpenFileRequested(QString());
    EXPECT_EQ(WindowCount(), 0) << "an empty path only raises the window";
    Form->OnOpenFileRequested(path);
    ASSERT_EQ(WindowCount(), 1);
    EXPECT_EQ(Form->CurrentOverview()->FileName(), path);

    // Without a command-line file the first idle moment starts a new Unicode
    // font; later idle moments do nothing.
    Form->StartupIdle(QString());
    EXPECT_EQ(WindowCount(), 2);
    // The idle start-up font is the Unicode template, with 1204 units per em as in the first test.
    EXPECT_EQ(Form->CurrentOverview()->Document()->Head->unitsPerEm, 1204);
    // A second idle call does nothing, even when it is given a path.
    Form->StartupIdle(path);
    EXPECT_EQ(WindowCount(), 2);
}

}  // namespace

namespace {

// Quitting asks about the clipboard only when this instance filled it.
TEST_F(MainForm, QuittingAsksOnlyAboutClipboardDataOfItsOwn) {
    const QString question = QStringLiteral(
        "Leave data on Clipboard for other applications?\n"
        "It stays there after Ovalin ends only if a clipboard manager keeps it.");
    // Glyphs another instance copied: no question, the data stays.
    auto* other = new QMimeData;
    other->setData(QString::fromLatin1(kGlyphSelectionFormat), QByteArray("another instance's glyphs"));
    other->setData(QStringLiteral("application/x-ovalin-instance"), QByteArray("4242 1 2"));
    QApplication::clipboard()->setMimeData(other);
    ASSERT_TRUE(Form->close());
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kGlyphSelectionFormat)));

    // Glyphs of its own: asked, and No empties the clipboard.
    Form = std::make_unique<TOVLMainForm>();
    Form->show();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("clip.ttf")));
    Form->CurrentOverview()->Document()->Glyf->SetSelection({40});
    // Refreshing the menu state after changing the selection lets the Copy command act on glyph
    // 40.
    Form->UpdateMenuItems();
    // Clearing first means the format found next can only have come from this Copy.
    QApplication::clipboard()->clear();
    FindCommand(*Form, QStringLiteral("EditCopyItem"))->trigger();
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kGlyphSelectionFormat)));
    Boxes.QueueAnswer(TMsgButton::No);
    ASSERT_TRUE(Form->close());
    EXPECT_EQ(Boxes.Texts(), QStringList{question});
    const QMimeData* left = QApplication::clipboard()->mimeData();
    // After No, either the clipboard is empty or it no longer holds glyph data.
    EXPECT_TRUE(!left || !left->hasFormat(QString::fromLatin1(kGlyphSelectionFormat)));
}

}  // namespace

namespace {

// The Samples cell sizes chosen in Preferences apply at once.
TEST_F(MainForm, SamplesSizesApplyAtOnce) {
    TSamplesStrip* strip = Form->SamplesStrip();
    ASSERT_NE(strip, nullptr);
    // The handler fills the three Samples fields, accepts, and returns the dialog's own result, so
    // the command sees a real accept.
    Modal.Queue([](QDialog& d) {
        auto& options = dynamic_cast<TOVLOptionsForm&>(d);
        options.Field(TOptionsModel::SamplesWidth)->SetValue(90);
        options.Field(TOptionsModel::SamplesHeight)->SetValue(75);
        options.Field(TOptionsModel::SamplesSize)->SetValue(40);
        options.accept();
        return options.result();
    });
    FindCommand(*Form, QStringLiteral("EditOptionsItem"))->trigger();
    // An empty queue shows that the handler ran, so the Preferences dialog really opened.
    EXPECT_FALSE(Modal.Pending());
    EXPECT_EQ(Settings().SamplesSingleWidth, 90);
    EXPECT_EQ(strip->Geometry().W, 90);
    EXPECT_EQ(strip->Geometry().H, 75);
    // The docked strip's image is whole columns of the new width.
    QTest::qWaitFor([strip] { return strip->SamplesImagePresentation->width() % 90 == 0; }, 2000);
    EXPECT_EQ(strip->SamplesImagePresentation->width() % 90, 0) << strip->SamplesImagePresentation->width();
    SaveScreenshot(Form.get(), QStringLiteral("samples-resized"));
}

}  // namespace

namespace {

// The keys a Linux user expects, shown in the menus, and no key taken twice.
TEST_F(MainForm, MenusShowTheUsualKeysAndNoKeyTwice) {
    using F = TFileCommands;
    const struct {
        F::TId id;
        QKeySequence key;
    } keys[] = {
        {F::OpenFile, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {F::OpenInstalled, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {F::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {F::Exit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    // The action's object name in the message tells which command has the wrong key.
    for (const auto& k : keys)
        EXPECT_EQ(Form->Files().Action(k.id)->shortcut(), k.key)
            << Form->Files().Action(k.id)->objectName().toStdString();

    // Maps each shortcut's text to the object name of the first action seen with it.
    std::map<QString, QString> taken;
    // Recurses into submenus before checking each action's own key.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            if (a->shortcut().isEmpty())
                continue;
            const QString key = a->shortcut().toString();
            // emplace keeps the first entry; the same action reached again through another menu is
            // allowed, a different action is not.
            const auto [at, fresh] = taken.emplace(key, a->objectName());
            EXPECT_TRUE(fresh || at->second == a->objectName())
                << key.toStdString() << ": " << at->second.toStdString() << " and " << a->objectName().toStdString();
        }
    };
    for (QAction* top : Form->menuBar()->actions())
        if (top->menu())
            walk(top->menu());
    // At least 10 distinct keys were found, so the walk really reached the menus.
    EXPECT_GE(taken.size(), 10u);
}

}  // namespace
