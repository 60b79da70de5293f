// The main window: a multiple-document frame holding one overview window per
// open font, its menus, the "Menu" and "Drawing" toolbars, the tool windows,
// the two-panel status bar and the recently closed list. UpdateMenuItems
// brings every command in step with the active child window.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <memory>
#include <optional>

#include "app/document_rules.h"
#include "font/templates.h"

class QAction;
class QDialog;
class QKeySequence;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace ovl {

class TFTfont;
class TMDIChild;
class TvrcUndoRedoRepeat;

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
    // The overview's share of the menu state: Cut, Copy and the glyph
    // commands that need a selection.
    void SetSelectionCommandsEnabled(bool anySelected);
    // Limits of the settings on every open history.
    void UpdateAllUndoObjects();
    // Repaints every child window with the current settings (F5).
    void ViewUpdateWindowsItemClick();

    // Edit menu.
    void EditUndo();
    void EditRedo();
    void EditRepeat();
    // Undoes the newest `levels` levels at once (the Undo button's list).
    void EditUndoLevels(int levels);
    void EditRedoLevels(int levels);
    void EditCut();
    void EditCopy();
    void EditPaste();
    void EditOptionsItemClick();
    // Glyph menu and the overview's popup menu.
    void GlyphInsertItemClick();
    void GlyphDeleteItemClick();
    void GlyphClearItemClick();
    void GlyphAddItemClick();
    void GlyphSelectAllItemClick();
    void GlyphClearSelectionItemClick();
    // Font menu.
    void Properties1Click();

    // Glyph editors are not part of the frame yet; closing a font closes
    // whatever windows carry its tag.
    void CloseGlyphEditors(TMDIChild* overview);
    // True when no glyph editor of the active font is open, or the user let
    // them be closed.
    bool ConfirmCloseGlyphEditors();
    bool CanEditGlyphs() const { return false; }
    // True when `child` is the window of the active sub-window.
    bool IsActiveChild(const QWidget* child) const;
    // True when the clipboard holds a glyph selection block.
    static bool ClipboardHasGlyphs();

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
    // The Insert dialog: nullopt when cancelled, else (mode, count). Given
    // the number of selected glyphs.
    std::function<std::optional<std::pair<int, int>>(int selected)> AskInsertGlyphs;
    // Runs a modal dialog; tests replace it to drive the dialog before it ends.
    std::function<int(QDialog&)> ExecDialog;

    QAction* ActionSave() const { return ActSave; }
    QMenu* WindowMenu() const { return MenuWindow; }
    QMenu* ReopenMenu() const { return MenuReopen; }
    // Every command by its object name ("EditUndoItem", "TBButtonCut", ...).
    QAction* Command(const QString& name) const;
    QToolBar* ToolbarMenu() const { return TbMenu; }
    QToolBar* ToolbarDrawing() const { return TbDrawing; }
    QDockWidget* ToolbarWindowSamples() const { return DockSamples; }
    QDockWidget* ToolbarWindowTransformation() const { return DockTransformation; }
    QDockWidget* TWApplyCancel() const { return DockApplyCancel; }
    QLineEdit* ZoomField() const { return TBEditZoomFactor; }
    QLabel* StatusPanel(int index) const { return index == 0 ? StatusPanel0 : StatusPanel1; }
    QMenu* OverviewPopupCommands() const { return MenuGlyph; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateMenus();
    void CreateToolbars();
    void CreateToolWindows();
    void RestoreToolbarLayout();
    QAction* MakeCommand(const QString& name, const QString& text, const QString& hint,
                         std::function<void()> handler, const QKeySequence& shortcut = {});
    void NotReady(const QAction* command);
    void SetUndoCommands(TvrcUndoRedoRepeat* history);
    void DisableUndoCommands();
    void UpdatePasteCommand();
    void AfterGlyphCommand(TMDIChild* overview, bool changed);
    void FillUndoList(QMenu* menu, bool undo);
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

    QMenu* MenuGlyph = nullptr;
    QMenu* MenuView = nullptr;
    QToolBar* TbMenu = nullptr;
    QToolBar* TbDrawing = nullptr;
    QDockWidget* DockSamples = nullptr;
    QDockWidget* DockTransformation = nullptr;
    QDockWidget* DockApplyCancel = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLineEdit* TBEditZoomFactor = nullptr;
    QString RememberedZoomText;
    QList<QAction*> DrawingControls;
    QToolButton* UndoButton = nullptr;
    QToolButton* RedoButton = nullptr;
    bool Closing = false;
    bool PlaceToolWindows = false;
};

}  // namespace ovl
