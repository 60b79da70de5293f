#include "app/mainform.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStandardPaths>
#include <QStatusBar>

#include "app/dialogs.h"
#include "font/font.h"
#include "overview/mdichild.h"
#include "platform/filedialogs.h"
#include "platform/files.h"
#include "platform/formposition.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace ovl {

namespace {

constexpr const char* kTagProperty = "OvlTag";
constexpr const char* kGlyphSelectionFormat = "OVL Glyph Selection";
constexpr const char* kGlyphContoursFormat = "OVL Glyph Contours";

int TagOf(const QMdiSubWindow* window) {
    return window && window->widget() ? window->widget()->property(kTagProperty).toInt() : 0;
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString DocumentsFolder() {
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

}  // namespace

TOVLMainForm::TOVLMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TOVLMainForm"));
    const QString version = Settings().ProductVersion.isEmpty() ? QCoreApplication::applicationVersion()
                                                                : Settings().ProductVersion;
    setWindowTitle(version.isEmpty() ? QStringLiteral("Ovalin") : QStringLiteral("Ovalin ") + version);
    Area = new QMdiArea(this);
    Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(Area);
    statusBar();
    CreateMenus();
    connect(Area, &QMdiArea::subWindowActivated, this, [this] { UpdateMenuItems(); });

    if (auto s = OpenUserSettings()) {
        QStringList list;
        LoadStringList(*s, QString::fromLatin1(kSubkeyClosedFontFiles), QString::fromLatin1(kClosedFilesPrefix), list);
        Recent.Assign(list);
    }
    RebuildReopenMenu();
    UpdateMenuItems();
    resize(900, 650);
}

TOVLMainForm::~TOVLMainForm() = default;

void TOVLMainForm::CreateMenus() {
    MenuFile = menuBar()->addMenu(tr("&File"));
    MenuFile->setStatusTip(tr("File related commands such as Open and Save"));
    auto add = [this](QMenu* menu, const QString& text, const QString& tip, void (TOVLMainForm::*slot)()) {
        QAction* a = menu->addAction(text);
        a->setStatusTip(tip);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    ActNew = add(MenuFile, tr("&New..."), tr("Create a new file..."), &TOVLMainForm::FileNewItemClick);
    ActNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    QMenu* open = MenuFile->addMenu(tr("&Open"));
    ActOpenInstalled = add(open, tr("&Installed Font..."), tr("Open an installed font..."),
                           &TOVLMainForm::FileInstalledFontItemClick);
    ActOpenInstalled->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ActOpenFile = add(open, tr("&Font File..."), tr("Open an existing font file..."), &TOVLMainForm::FileFontFileItemClick);
    MenuReopen = MenuFile->addMenu(tr("&Reopen"));
    for (int k = 0; k < TRecentFiles::kMaxEntries; ++k) {
        QAction* item = MenuReopen->addAction(QString());
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, k] { ReopenFile(k); });
        ReopenItems.append(item);
    }
    ActSave = add(MenuFile, tr("&Save"), tr("Save current font file"), &TOVLMainForm::FileSaveItemClick);
    ActSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ActSaveAs = add(MenuFile, tr("Save &As..."), QString(), &TOVLMainForm::FileSaveAsItemClick);
    ActSaveAll = add(MenuFile, tr("Sa&ve All"), tr("Save all font files"), &TOVLMainForm::FileSaveAllItemClick);
    ActClose = add(MenuFile, tr("&Close"), tr("Close current font file"), &TOVLMainForm::FileCloseItemClick);
    ActCloseAll = add(MenuFile, tr("C&lose All"), QString(), &TOVLMainForm::FileCloseAllItemClick);
    MenuFile->addSeparator();
    ActExit = add(MenuFile, tr("E&xit"), QString(), &TOVLMainForm::FileExitItemClick);

    MenuWindow = menuBar()->addMenu(tr("&Window"));
    MenuWindow->setStatusTip(tr("Window related commands such as Tile and Cascade"));
    connect(MenuWindow, &QMenu::aboutToShow, this, &TOVLMainForm::RebuildWindowMenu);
    RebuildWindowMenu();
}

void TOVLMainForm::RebuildWindowMenu() {
    MenuWindow->clear();
    auto add = [this](const QString& text, void (TOVLMainForm::*slot)()) {
        QAction* a = MenuWindow->addAction(text);
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    ActCascade = add(tr("&Cascade"), &TOVLMainForm::WindowCascadeItemClick);
    ActTile = add(tr("&Tile"), &TOVLMainForm::WindowTileItemClick);
    ActArrange = add(tr("&Arrange Icons"), &TOVLMainForm::WindowArrangeItemClick);
    ActMinimizeAll = add(tr("&Minimize All"), &TOVLMainForm::WindowMinimizeItemClick);
    const QList<QMdiSubWindow*> windows = Area->subWindowList();
    const bool any = !windows.isEmpty();
    for (QAction* a : {ActCascade, ActTile, ActArrange, ActMinimizeAll})
        a->setEnabled(any);
    if (!any)
        return;
    MenuWindow->addSeparator();
    int number = 1;
    for (QMdiSubWindow* w : windows) {
        const QString text = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(w->windowTitle())
                                         : QStringLiteral("%1 %2").arg(number).arg(w->windowTitle());
        QAction* a = MenuWindow->addAction(text);
        a->setCheckable(true);
        a->setChecked(w == Area->currentSubWindow());
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                Area->setActiveSubWindow(target);
        });
        ++number;
    }
}

QList<TMDIChild*> TOVLMainForm::Overviews() const {
    QList<TMDIChild*> list;
    for (QMdiSubWindow* w : Area->subWindowList())
        if (TMDIChild* o = OverviewOf(w))
            list.append(o);
    return list;
}

TMDIChild* TOVLMainForm::OverviewOf(QMdiSubWindow* window) {
    return window ? qobject_cast<TMDIChild*>(window->widget()) : nullptr;
}

TMDIChild* TOVLMainForm::CurrentOverview() const {
    // currentSubWindow survives the frame losing focus (a dialog, another
    // program), activeSubWindow does not.
    QMdiSubWindow* active = Area->currentSubWindow();
    if (!active)
        return nullptr;
    const int tag = OverviewTagOf(TagOf(active));
    for (TMDIChild* o : Overviews())
        if (o->Tag() == tag)
            return o;
    return nullptr;
}

std::unique_ptr<TFTfont> TOVLMainForm::NewDocument() const {
    auto doc = std::make_unique<TFTfont>();
    doc->OnMessage = [](const TMessage& m) {
        const QString text = QString::fromStdString(m.text);
        switch (m.kind) {
        case TMessageKind::Information: Messages().Info(text); break;
        case TMessageKind::Warning: Messages().Warning(text); break;
        case TMessageKind::Error: Messages().Error(text); break;
        }
    };
    return doc;
}

TMDIChild* TOVLMainForm::CreateMDIChild(const QString& path, bool untitled) {
    QList<int> tags;
    for (QMdiSubWindow* w : Area->subWindowList())
        tags.append(TagOf(w));
    const int tag = FreeOverviewTag(tags);
    auto* child = new TMDIChild(this, tag);
    child->setProperty(kTagProperty, tag);
    child->SetFileName(path, untitled);
    connect(child, &TMDIChild::HintChanged, this, [this](const QString& hint) { statusBar()->showMessage(hint); });
    QMdiSubWindow* sub = Area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->resize(560, 420);
    connect(sub, &QObject::destroyed, this, [this] { UpdateMenuItems(); });
    sub->show();
    Area->setActiveSubWindow(sub);
    return child;
}

void TOVLMainForm::OpenFontFile(const QString& path) {
    RemoveFileFromMostRecentClosedFiles(path);
    auto doc = NewDocument();
    if (!doc->LoadFromFile(LocalPath(path)))
        return;  // the document has told the user why
    // No backup is normal (setting off, or the first backup is kept); nothing to report.
    BackupOriginalFile(path, Settings().BackupOriginal, Settings().WindowsFontsFolder);
    TMDIChild* child = CreateMDIChild(path);
    if (!child) {
        Messages().Info(QStringLiteral("CreateMDIChild(") + path);
        return;
    }
    child->AttachDocument(std::move(doc));
    UpdateMenuItems();
    child->LayoutGrid();
    child->Redraw();
}

TMDIChild* TOVLMainForm::NewFont(TTemplateKind kind) {
    auto doc = NewDocument();
    if (!LoadTemplateFont(kind, *doc))
        return nullptr;
    TMDIChild* child = CreateMDIChild(QString::fromLatin1(kUntitledFontName), true);
    child->AttachDocument(std::move(doc));
    UpdateMenuItems();
    child->LayoutGrid();
    child->Redraw();
    return child;
}

void TOVLMainForm::FileNewItemClick() {
    std::optional<TTemplateKind> kind;
    if (AskNewFontKind) {
        kind = AskNewFontKind();
    } else {
        TNewFontDlg dlg(this);
        if (dlg.exec() == QDialog::Accepted)
            kind = dlg.Kind();
    }
    if (kind)
        NewFont(*kind);
}

void TOVLMainForm::FileFontFileItemClick() {
    const QString path = FileDialogs().OpenFileName(tr("Open"), QString(),
                                                    QStringLiteral("Font files (*.ttf);;All files (*)"));
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        Messages().Error(QStringLiteral("File not found: %1").arg(path));
        return;
    }
    OpenFontFile(QFileInfo(path).absoluteFilePath());
}

void TOVLMainForm::FileInstalledFontItemClick() {
    std::optional<QString> chosen;
    if (AskInstalledFont) {
        chosen = AskInstalledFont();
    } else {
        TInstalledFontsDlg dlg(this);
        if (dlg.exec() == QDialog::Accepted)
            chosen = dlg.Path();
    }
    if (!chosen)
        return;
    if (chosen->isEmpty() || !QFileInfo(*chosen).isFile()) {
        Messages().Error(QStringLiteral("File not found: %1").arg(*chosen));
        return;
    }
    OpenFontFile(*chosen);
}

void TOVLMainForm::ReopenFile(int index) {
    if (index < 0 || index >= Recent.Entries().size())
        return;
    const QString path = Recent.Entries().at(index);
    if (QFileInfo(path).isFile())
        OpenFontFile(path);
    else
        Messages().Error(QStringLiteral("File not found: %1").arg(path));
}

bool TOVLMainForm::WriteDocument(TMDIChild* overview, const QString& path) {
    TFTfont* doc = overview->Document();
    if (!doc)
        return false;
    BackupBeforeSave(path, Settings().CreateBackup, Settings().WindowsFontsFolder);
    // The backup is made above, where the fonts folder and read-only folders are known.
    if (!doc->SaveToFile(LocalPath(path), TFTfont::TSaveOptions{}))
        return false;
    doc->Modified = false;
    return true;
}

bool TOVLMainForm::SaveOverview(TMDIChild* overview) {
    if (!overview || !overview->HasDocument())
        return false;
    // A new font has only the name "Noname.ttf": writing it would put it
    // into whatever folder the program was started from.
    if (overview->Untitled())
        return SaveOverviewAs(overview);
    return WriteDocument(overview, overview->FileName());
}

bool TOVLMainForm::SaveOverviewAs(TMDIChild* overview) {
    if (!overview || !overview->HasDocument())
        return false;
    const QString fontsFolder = Settings().WindowsFontsFolder;
    QString start = ProposedSaveAsName(overview->FileName(), overview->Untitled(), fontsFolder, DocumentsFolder());
    QString chosen;
    for (;;) {
        const QString answer = FileDialogs().SaveFileName(tr("Save As"), start, QStringLiteral("Font files (*.ttf)"));
        if (answer.isEmpty())
            return false;
        chosen = WithFontSuffix(QFileInfo(answer).absoluteFilePath());
        start = chosen;
        const TSaveAsChecks checks = CheckSaveAsName(chosen, overview->Untitled() ? QString() : overview->FileName(),
                                                     fontsFolder);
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
    if (!WriteDocument(overview, chosen))
        return false;
    if (!overview->Untitled())
        AddFileToMostRecentClosedFiles(overview->FileName());
    overview->SetFileName(chosen, false);
    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(overview->parentWidget()))
        sub->setWindowTitle(chosen);
    return true;
}

void TOVLMainForm::FileSaveItemClick() { SaveOverview(CurrentOverview()); }

void TOVLMainForm::FileSaveAsItemClick() { SaveOverviewAs(CurrentOverview()); }

void TOVLMainForm::FileSaveAllItemClick() {
    QList<TMDIChild*> list = Overviews();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        SaveOverview(*it);  // a failure or a cancelled Save As does not stop the others
}

void TOVLMainForm::FileCloseItemClick() {
    if (TMDIChild* o = CurrentOverview())
        if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(o->parentWidget()))
            sub->close();
}

void TOVLMainForm::FileCloseAllItemClick() {
    QList<QPointer<QMdiSubWindow>> list;
    for (TMDIChild* o : Overviews())
        list.prepend(qobject_cast<QMdiSubWindow*>(o->parentWidget()));
    for (const QPointer<QMdiSubWindow>& sub : list)
        if (sub)
            sub->close();
}

void TOVLMainForm::FileExitItemClick() { close(); }

void TOVLMainForm::WindowCascadeItemClick() { Area->cascadeSubWindows(); }

void TOVLMainForm::WindowTileItemClick() { Area->tileSubWindows(); }

void TOVLMainForm::WindowArrangeItemClick() {
    // Minimised windows in a row along the bottom of the frame, wrapping upwards.
    int x = 0;
    int y = Area->viewport()->height();
    for (QMdiSubWindow* w : Area->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        if (x > 0 && x + size.width() > Area->viewport()->width()) {
            x = 0;
            y -= size.height();
        }
        w->move(x, y - size.height());
        x += size.width();
    }
}

void TOVLMainForm::WindowMinimizeItemClick() {
    for (QMdiSubWindow* w : Area->subWindowList())
        w->showMinimized();
}

void TOVLMainForm::AddFileToMostRecentClosedFiles(const QString& path) {
    Recent.Add(path);
    RebuildReopenMenu();
}

void TOVLMainForm::RemoveFileFromMostRecentClosedFiles(const QString& path) {
    Recent.Remove(path);
    RebuildReopenMenu();
}

void TOVLMainForm::RebuildReopenMenu() {
    const QStringList& list = Recent.Entries();
    for (int k = 0; k < ReopenItems.size(); ++k) {
        QAction* item = ReopenItems[k];
        item->setVisible(k < list.size());
        // '&' in a path must not become a mnemonic.
        item->setText(k < list.size() ? QString(list[k]).replace(QLatin1Char('&'), QStringLiteral("&&")) : QString());
    }
    MenuReopen->setEnabled(!list.isEmpty());
}

void TOVLMainForm::UpdateMenuItems() {
    const bool any = !Area->subWindowList().isEmpty();
    for (QAction* a : {ActClose, ActCloseAll, ActSave, ActSaveAs, ActSaveAll})
        a->setEnabled(any);
    if (TMDIChild* o = CurrentOverview())
        if (o->HasDocument() && o->Document()->UndoManager.CanUndo())
            o->Document()->Modified = true;
}

void TOVLMainForm::SetSelectionCommandsEnabled(bool anySelected) { AnySelected = anySelected; }

void TOVLMainForm::EditUndo() {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    if (o->Document()->UndoManager.Undo())
        o->Redraw();
    UpdateMenuItems();
}

void TOVLMainForm::EditRedo() {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    if (o->Document()->UndoManager.Redo())
        o->Redraw();
    UpdateMenuItems();
}

void TOVLMainForm::CloseGlyphEditors(TMDIChild* overview) {
    const int font = overview->Tag() / 100;
    for (QMdiSubWindow* w : Area->subWindowList())
        if (w->widget() != overview && TagOf(w) / 100 == font)
            w->close();
}

void TOVLMainForm::StartupIdle(const QString& commandLineFile) {
    if (!StartupPending)
        return;
    StartupPending = false;
    if (!commandLineFile.isEmpty())
        OpenFontFile(commandLineFile);
    else
        NewFont(TTemplateKind::Unicode);
}

void TOVLMainForm::OnOpenFileRequested(const QString& path) {
    if (!StartupComplete)
        return;
    if (!path.isEmpty())
        OpenFontFile(path);
    RaiseWindow(this);
}

void TOVLMainForm::RestorePlacement() {
    if (auto s = OpenUserSettings())
        RestoreFormPosition(this, *s, QString::fromLatin1(kSubkeyMainWindow), QStringLiteral("Position"), true);
    else
        show();
}

void TOVLMainForm::AskToLeaveClipboardData() {
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    if (!data)
        return;
    // On Linux the data outlives the program only if a clipboard manager takes
    // it over; the question says so rather than promising it.
    const QString question = QStringLiteral(
        "Leave data on Clipboard for other applications?\n"
        "It stays there after Ovalin ends only if a clipboard manager keeps it.");
    bool cleared = false;
    if (data->hasFormat(QString::fromLatin1(kGlyphSelectionFormat))) {
        if (Messages().Question(question) == TMsgButton::No) {
            clipboard->clear();
            cleared = true;
        }
    }
    if (!cleared) {
        data = clipboard->mimeData();
        if (data && data->hasFormat(QString::fromLatin1(kGlyphContoursFormat)))
            if (Messages().Question(question) == TMsgButton::No)
                clipboard->clear();
    }
}

void TOVLMainForm::SaveAtExit() {
    auto s = OpenUserSettings();
    if (!s)
        return;
    SaveStringList(*s, QString::fromLatin1(kSubkeyClosedFontFiles), QString::fromLatin1(kClosedFilesPrefix),
                   Recent.Entries());
    // Saved here, while the window is still shown: later it reports itself hidden.
    SaveFormPosition(this, *s, QString::fromLatin1(kSubkeyMainWindow), QStringLiteral("Position"), true);
    SaveToolbarLayout(*s, saveState());
    Settings().SaveAtExit(*s);
}

void TOVLMainForm::closeEvent(QCloseEvent* event) {
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* w : Area->subWindowList())
        windows.prepend(w);
    for (const QPointer<QMdiSubWindow>& w : windows) {
        if (!w || !OverviewOf(w))
            continue;
        w->close();
        QCoreApplication::processEvents();
        if (w && w->isVisible() && OverviewOf(w) && OverviewOf(w)->HasDocument()) {
            event->ignore();
            return;
        }
    }
    QCoreApplication::processEvents();
    if (!Area->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    AskToLeaveClipboardData();
    SaveAtExit();
    event->accept();
}

}  // namespace ovl
