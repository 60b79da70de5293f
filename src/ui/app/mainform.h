// The main window: a multiple-document frame holding one overview window per
// open font, with the File and Window menus and the recently closed list.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "app/document_rules.h"
#include "font/templates.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace ovl {

class TFTfont;
class TMDIChild;

class TOVLMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TOVLMainForm(QWidget* parent = nullptr);
    ~TOVLMainForm() override;

    QMdiArea* MdiArea() const { return Area; }

    // The overview of the font the active child window belongs to.
    TMDIChild* CurrentOverview() const;
    // Overview windows in the frame's child order.
    QList<TMDIChild*> Overviews() const;
    static TMDIChild* OverviewOf(QMdiSubWindow* window);

    // Every way of opening a file ends here; failures are told to the user.
    void OpenFontFile(const QString& path);
    TMDIChild* CreateMDIChild(const QString& path, bool untitled = false);
    // A new font from a built-in template, named "Noname.ttf".
    TMDIChild* NewFont(TTemplateKind kind);

    // Commands of the File and Window menus.
    void FileNewItemClick();
    void FileFontFileItemClick();
    void FileInstalledFontItemClick();
    void ReopenFile(int index);
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    void FileSaveAllItemClick();
    void FileCloseItemClick();
    void FileCloseAllItemClick();
    void FileExitItemClick();
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();

    // Save to the window's file (Save As for a font that has none); true on success.
    bool SaveOverview(TMDIChild* overview);
    // Asks for a name, then saves; the window takes the new name only when
    // the save succeeded. False when cancelled or failed.
    bool SaveOverviewAs(TMDIChild* overview);

    void AddFileToMostRecentClosedFiles(const QString& path);
    void RemoveFileFromMostRecentClosedFiles(const QString& path);
    void RebuildReopenMenu();
    QStringList RecentFiles() const { return Recent.Entries(); }

    void UpdateMenuItems();
    void SetSelectionCommandsEnabled(bool anySelected);
    void EditUndo();
    void EditRedo();
    // Glyph editors are not part of the frame yet; closing a font closes
    // whatever windows carry its tag.
    void CloseGlyphEditors(TMDIChild* overview);
    bool CanEditGlyphs() const { return false; }

    // Start-up: the hand-over is refused until everything exists.
    bool StartupComplete = false;
    bool StartupPending = true;
    // The first idle moment: opens the command-line file, or a new Unicode
    // font when there is none.
    void StartupIdle(const QString& commandLineFile);
    // A file handed over by a second instance (empty: only come to the front).
    void OnOpenFileRequested(const QString& path);

    void RestorePlacement();

    // Modal choices, replaceable so that tests can answer them.
    std::function<std::optional<TTemplateKind>()> AskNewFontKind;
    // nullopt: cancelled; otherwise the chosen path (possibly empty).
    std::function<std::optional<QString>()> AskInstalledFont;

    QAction* ActionSave() const { return ActSave; }
    QMenu* WindowMenu() const { return MenuWindow; }
    QMenu* ReopenMenu() const { return MenuReopen; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void RebuildWindowMenu();
    std::unique_ptr<TFTfont> NewDocument() const;
    bool WriteDocument(TMDIChild* overview, const QString& path);
    void AskToLeaveClipboardData();
    void SaveAtExit();

    QMdiArea* Area = nullptr;
    TRecentFiles Recent;

    QMenu* MenuFile = nullptr;
    QMenu* MenuReopen = nullptr;
    QMenu* MenuWindow = nullptr;
    QList<QAction*> ReopenItems;
    QAction* ActNew = nullptr;
    QAction* ActOpenInstalled = nullptr;
    QAction* ActOpenFile = nullptr;
    QAction* ActSave = nullptr;
    QAction* ActSaveAs = nullptr;
    QAction* ActSaveAll = nullptr;
    QAction* ActClose = nullptr;
    QAction* ActCloseAll = nullptr;
    QAction* ActExit = nullptr;
    QAction* ActCascade = nullptr;
    QAction* ActTile = nullptr;
    QAction* ActArrange = nullptr;
    QAction* ActMinimizeAll = nullptr;
    bool AnySelected = false;
};

}  // namespace ovl
