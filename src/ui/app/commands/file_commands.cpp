/*
 * Runs the File menu: each command id becomes an action whose handler creates, opens, saves,
 * prints or closes the font documents shown in the host's MDI windows. Opening ends in
 * OpenFontFile and creating ends in NewFont. Both build a document with NewDocument, attach it to
 * a window from the host, then lay out the grid and redraw. Saving passes through SaveOverview and
 * SaveOverviewAs into WriteDocument, which backs up, writes and clears the modified flag. A fixed
 * set of Reopen actions mirrors the Recent list, and RebuildReopenMenu refreshes it after every
 * change to that list.
 */
#include "app/commands/file_commands.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>

#include "dialogs/installed_fonts_dialog.h"
#include "dialogs/new_font_dialog.h"
#include "font/font.h"
#include "overview/mdichild.h"
#include "platform/filedialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/settings.h"
#include "print/print_job.h"
#include "print/print_options_dialog.h"

namespace ovl {

namespace {

// The core takes paths as std::string, so the path is converted to the local file system's 8-bit
// encoding rather than to UTF-8.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Start folder for Save As: the Documents location when Qt reports one that exists as a directory,
// otherwise the home folder.
QString DocumentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QMdiSubWindow* SubWindowOf(TMDIChild* overview) {
    // An overview lives inside a QMdiSubWindow as its parent widget. A null overview, or a parent
    // of another type, gives null, and every caller checks for that.
    return overview ? qobject_cast<QMdiSubWindow*>(overview->parentWidget()) : nullptr;
}

}  // namespace

TFileCommands::TFileCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    const auto key = [](int k) { return QKeySequence(k); };
    Make(
        New, "FileNewItem", tr("&New..."), tr("Create a new file..."), [this] { FileNewItemClick(); },
        key(Qt::CTRL | Qt::Key_N));
    Make(
        OpenInstalled, "FileInstalledFontItem", tr("&Installed Font..."), tr("Open an installed font..."),
        [this] { FileInstalledFontItemClick(); }, key(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    Make(
        OpenFile, "FileFontFileItem", tr("&Font File..."), tr("Open an existing font file..."),
        [this] { FileFontFileItemClick(); }, key(Qt::CTRL | Qt::Key_O));
    Make(
        Save, "FileSaveItem", tr("&Save"), tr("Save current font file"), [this] { FileSaveItemClick(); },
        key(Qt::CTRL | Qt::Key_S));
    Make(
        SaveAs, "FileSaveAsItem", tr("Save &As..."), QString(), [this] { FileSaveAsItemClick(); },
        key(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Make(SaveAll, "FileSaveAllItem", tr("Sa&ve All"), tr("Save all font files"), [this] { FileSaveAllItemClick(); });
    Make(Close, "FileCloseItem", tr("&Close"), tr("Close current font file"), [this] { FileCloseItemClick(); });
    Make(CloseAll, "FileCloseAllItem", tr("C&lose All"), QString(), [this] { FileCloseAllItemClick(); });
    Make(
        Print, "FilePrintItem", tr("&Print..."), tr("Print glyphs..."), [this] { FilePrintItemClick(); },
        key(Qt::CTRL | Qt::Key_P));
    // Exit only emits ExitRequested; whatever is connected to that signal decides how the program
    // quits.
    Make(
        Exit, "FileExitItem", tr("E&xit"), QString(), [this] { emit ExitRequested(); }, key(Qt::CTRL | Qt::Key_Q));

    // The submenu gets the dialog parent as its Qt parent, so that widget owns and deletes it.
    MenuReopen = new QMenu(tr("&Reopen"), host.DialogParent());
    // One action is made per possible recent entry, once, here; later changes only show, hide and
    // retitle them. Each lambda keeps its slot number k, so a click reopens whatever entry sits at
    // that position when it is clicked.
    for (int k = 0; k < TRecentFiles::kMaxEntries; ++k) {
        QAction* item = MenuReopen->addAction(QString());
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, k] { ReopenFile(k); });
        ReopenItems.append(item);
    }
    // Brings the new items into line with the recent list as it stands, hiding every slot past its
    // end.
    RebuildReopenMenu();
}

// Commands that need a document follow whether any window is open; New, the two Open commands and
// Exit are left enabled.
void TFileCommands::UpdateState() { EnableAll({Close, CloseAll, Save, SaveAs, SaveAll, Print}, Target.AnyWindow); }

std::unique_ptr<TFTfont> TFileCommands::NewDocument() {
    auto doc = std::make_unique<TFTfont>();
    // Reports from the core are shown as message boxes of the matching kind. The switch covers
    // three kinds, so any other value shows nothing.
    doc->OnMessage = [](const TMessage& m) {
        const QString text = QString::fromStdString(m.text);
        switch (m.kind) {
        case TMessageKind::Information: Messages().Info(text); break;
        case TMessageKind::Warning: Messages().Warning(text); break;
        case TMessageKind::Error: Messages().Error(text); break;
        }
    };
    // A callback that fails leaves the history discarded; the user must know.
    doc->UndoManager.SetOnError([](const std::string& m) { Messages().Error(QString::fromStdString(m)); });
    doc->UndoManager.SetMaxCount(Settings().UndoOptionOverviewMaxCount);
    // The setting is in kilobytes and the limit in bytes. Widening to 64 bits before multiplying
    // keeps large settings from overflowing int: 2048 gives 2,097,152 bytes.
    doc->UndoManager.SetMaxSize(int64_t(Settings().UndoOptionOverviewMaxSize) * 1024);
    return doc;
}

void TFileCommands::OpenFontFile(const QString& path) {
    // A file being opened is no longer "recently closed", so it leaves the Reopen list even if the
    // load below fails.
    RemoveFileFromMostRecentClosedFiles(path);
    // A file open already: its window comes forward, the file is not read twice.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (TMDIChild* open : Host.Overviews())
        if (!canonical.isEmpty() && open->HasDocument() && !open->Untitled() &&
            QFileInfo(open->FileName()).canonicalFilePath() == canonical) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget())) {
                // A minimized window is restored first; activating it alone would leave it as an
                // icon.
                if (sub->isMinimized())
                    sub->showNormal();
                Host.MdiArea()->setActiveSubWindow(sub);
            }
            Host.UpdateMenuItems();
            return;
        }
    auto doc = NewDocument();
    // On failure the new document is dropped here with its unique_ptr, and no window is made.
    if (!doc->LoadFromFile(LocalPath(path)))
        return;  // the document has told the user why
    // No backup is normal (setting off, or the first backup is kept); nothing to report.
    BackupOriginalFile(path, Settings().BackupOriginal, Settings().WindowsFontsFolder);
    TMDIChild* child = Host.CreateMDIChild(path, false);
    if (!child) {
        Messages().Info(QStringLiteral("CreateMDIChild(") + path);
        return;
    }
    // Ownership of the document moves to the window, and only then are the grid laid out and the
    // window drawn.
    child->AttachDocument(std::move(doc));
    Host.UpdateMenuItems();
    child->LayoutGrid();
    child->Redraw();
}

TMDIChild* TFileCommands::NewFont(TTemplateKind kind) {
    auto doc = NewDocument();
    if (!LoadTemplateFont(kind, *doc))
        return nullptr;
    // "Noname1.ttf", "Noname2.ttf", ...: the lowest number no open new font shows.
    QString name;
    // The window list is fetched again on each pass, and only untitled windows count. With
    // Noname1.ttf and Noname3.ttf open, n = 1 is taken and n = 2 is free, so the result is
    // Noname2.ttf. The loop ends because the windows are finite.
    for (int n = 1;; ++n) {
        name = QStringLiteral("Noname%1.ttf").arg(n);
        const QList<TMDIChild*> open = Host.Overviews();
        if (std::none_of(open.begin(), open.end(),
                         [&](const TMDIChild* o) { return o->Untitled() && o->FileName() == name; }))
            break;
    }
    TMDIChild* child = Host.CreateMDIChild(name, true);
    child->AttachDocument(std::move(doc));
    Host.UpdateMenuItems();
    child->LayoutGrid();
    child->Redraw();
    return child;
}

void TFileCommands::FileNewItemClick() {
    TNewFontDlg dlg(Host.DialogParent());
    if (ModalDialogs().Accepted(dlg))
        NewFont(dlg.Kind());
}

void TFileCommands::FileFontFileItemClick() {
    const QString path =
        FileDialogs().OpenFileName(tr("Open"), QString(), QStringLiteral("Font files (*.ttf);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // isFile is false both for a missing path and for a directory, so both are reported as not
    // found.
    if (!QFileInfo(path).isFile()) {
        Messages().Error(QStringLiteral("File not found: %1").arg(path));
        return;
    }
    // Made absolute so the window, the duplicate check and the recent list never hold a path
    // relative to the current folder.
    OpenFontFile(QFileInfo(path).absoluteFilePath());
}

void TFileCommands::FileInstalledFontItemClick() {
    TInstalledFontsDlg dlg(Host.DialogParent());
    if (!ModalDialogs().Accepted(dlg))
        return;
    const QString chosen = dlg.Path();
    if (chosen.isEmpty())
        return;  // OK stays off until a font is chosen; nothing to open
    if (!QFileInfo(chosen).isFile()) {
        Messages().Error(QStringLiteral("File not found: %1").arg(chosen));
        return;
    }
    OpenFontFile(chosen);
}

void TFileCommands::ReopenFile(int index) {
    // The menu has a fixed number of items, so an index past the current list is ignored.
    if (index < 0 || index >= Recent.Entries().size())
        return;
    const QString path = Recent.Entries().at(index);
    // A recent file that no longer exists is reported and not opened; it stays in the list.
    if (QFileInfo(path).isFile())
        OpenFontFile(path);
    else
        Messages().Error(QStringLiteral("File not found: %1").arg(path));
}

// Backs up, writes, clears Modified and posts what was written. On a failed write the flag stays
// set and no status line is posted, so the document still counts as unsaved.
bool TFileCommands::WriteDocument(TMDIChild* overview, const QString& path) {
    TFTfont* doc = overview->Document();
    if (!doc)
        return false;
    // The backup is made here, where the fonts folder and read-only folders are known.
    BackupBeforeSave(path, Settings().CreateBackup, Settings().WindowsFontsFolder);
    if (!doc->SaveToFile(LocalPath(path)))
        return false;
    // Cleared only after SaveToFile succeeded.
    doc->Modified = false;
    emit StatusMessage(
        tr("Saved %1: %2").arg(QFileInfo(path).fileName(), QString::fromStdString(FormatSaveReport(doc->LastSave))));
    return true;
}

bool TFileCommands::SaveOverview(TMDIChild* overview) {
    if (!overview || !overview->HasDocument())
        return false;
    // A new font has only a name ("Noname1.ttf"): writing it would put it
    // into whatever folder the program was started from.
    if (overview->Untitled())
        return SaveOverviewAs(overview);
    return WriteDocument(overview, overview->FileName());
}

bool TFileCommands::SaveOverviewAs(TMDIChild* overview) {
    if (!overview || !overview->HasDocument())
        return false;
    const QString fontsFolder = Settings().WindowsFontsFolder;
    // The proposed name comes from the current name, whether the font is untitled, the fonts
    // folder and the Documents folder.
    QString start = ProposedSaveAsName(overview->FileName(), overview->Untitled(), fontsFolder, DocumentsFolder());
    QString chosen;
    // Repeats until the dialog is cancelled, Cancel is chosen at the fonts-folder question, or a
    // name passes both questions. "No" at either question reopens the dialog at the name just
    // chosen, because start follows chosen.
    for (;;) {
        const QString answer = FileDialogs().SaveFileName(tr("Save As"), start, QStringLiteral("Font files (*.ttf)"));
        if (answer.isEmpty())
            return false;
        chosen = WithFontSuffix(QFileInfo(answer).absoluteFilePath());
        start = chosen;
        const TSaveAsChecks checks =
            CheckSaveAsName(chosen, overview->Untitled() ? QString() : overview->FileName(), fontsFolder);
        if (checks.AskFontsFolder) {
            const TMsgButton b = Messages().Warning(QString::fromLatin1(kFontsFolderQuestion),
                                                    TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel);
            if (b == TMsgButton::Cancel)
                return false;
            if (b == TMsgButton::No)
                continue;
        }
        if (checks.AskOverwrite) {
            const TMsgButton b = Messages().Question(OverwriteQuestion(chosen), TMsgButton::Yes | TMsgButton::No);
            if (b != TMsgButton::Yes)
                continue;
        }
        break;
    }
    // A failed write returns before the window is renamed, so it keeps its old name.
    if (!WriteDocument(overview, chosen))
        return false;
    // The window is leaving its old file, so that file becomes a reopen entry; an untitled font
    // had no file to reopen.
    if (!overview->Untitled())
        AddFileToMostRecentClosedFiles(overview->FileName());
    // Takes the new name and marks the window as titled from now on.
    overview->SetFileName(chosen, false);
    if (QMdiSubWindow* sub = SubWindowOf(overview))
        sub->setWindowTitle(chosen);
    return true;
}

void TFileCommands::FileSaveItemClick() { SaveOverview(CurrentOverview()); }

void TFileCommands::FileSaveAsItemClick() { SaveOverviewAs(CurrentOverview()); }

void TFileCommands::FileSaveAllItemClick() {
    QList<TMDIChild*> list = Host.Overviews();
    // Walks the windows from the last in the host's list to the first, and each one is saved on
    // its own.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        SaveOverview(*it);  // a failure or a cancelled Save As does not stop the others
}

void TFileCommands::FilePrintItemClick() {
    TMDIChild* overview = CurrentOverview();
    if (!overview || !overview->HasDocument())
        return;
    // The dialog and the print job both receive the document and its file name; printing runs only
    // after OK.
    TPrintingDlg dlg(*overview->Document(), overview->FileName(), Host.DialogParent());
    if (ModalDialogs().Accepted(dlg))
        PrintGlyphs(overview->Document(), overview->FileName(), dlg.PrintSelection(), dlg.PointSize(),
                    Host.DialogParent());
}

void TFileCommands::FileCloseItemClick() {
    // A null current overview gives a null sub-window, and nothing is closed.
    if (QMdiSubWindow* sub = SubWindowOf(CurrentOverview()))
        sub->close();
}

void TFileCommands::FileCloseAllItemClick() {
    // QPointer becomes null when its window is deleted, so a window gone while an earlier one
    // closes is skipped instead of being used after deletion. Prepending reverses the host's
    // order.
    QList<QPointer<QMdiSubWindow>> list;
    for (TMDIChild* o : Host.Overviews())
        list.prepend(SubWindowOf(o));
    for (const QPointer<QMdiSubWindow>& sub : list)
        if (sub)
            sub->close();
}

void TFileCommands::AddFileToMostRecentClosedFiles(const QString& path) {
    Recent.Add(path);
    RebuildReopenMenu();
}

void TFileCommands::RemoveFileFromMostRecentClosedFiles(const QString& path) {
    Recent.Remove(path);
    RebuildReopenMenu();
}

void TFileCommands::SetRecentFiles(const QStringList& paths) {
    Recent.Assign(paths);
    RebuildReopenMenu();
}

void TFileCommands::RebuildReopenMenu() {
    const QStringList& list = Recent.Entries();
    // Every slot is visited: slots within the list show its paths, and the rest are hidden and
    // blanked.
    for (int k = 0; k < ReopenItems.size(); ++k) {
        QAction* item = ReopenItems[k];
        item->setVisible(k < list.size());
        // '&' in a path must not become a mnemonic.
        item->setText(k < list.size() ? QString(list[k]).replace(QLatin1Char('&'), QStringLiteral("&&")) : QString());
    }
    // With an empty list the whole Reopen submenu is disabled.
    MenuReopen->setEnabled(!list.isEmpty());
}

}  // namespace ovl
