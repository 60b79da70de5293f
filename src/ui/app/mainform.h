// The main window: a multiple-document frame holding one overview window
// per open font (and later the glyph editors), its menus and toolbars built
// from the command controllers, the tool windows, the two-panel status bar,
// start-up and close. The commands themselves live in the controllers under
// app/commands; UpdateMenuItems brings all of them in step with the active
// child window.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>

#include "app/commands/command_group.h"
#include "editor/editor_host.h"
#include "overview/overview_host.h"

class QDockWidget;
class QLabel;
class QMenu;
class QToolBar;

namespace ovl {

class TVariationsPanel;

class TEditorCommands;
class TFileCommands;
class TFontCommands;
class TFormatCommands;
class TGlyphSetCommands;
class THelpCommands;
class THistoryCommands;
class TViewCommands;
class TSamplesStrip;
class TTransformWindow;
class TvrcExtendedSpinEdit;

class TOVLMainForm : public QMainWindow, public ICommandHost, public IOverviewHost, public IEditorHost {
    Q_OBJECT
public:
    explicit TOVLMainForm(QWidget* parent = nullptr);
    ~TOVLMainForm() override;

    // ICommandHost
    QWidget* DialogParent() override { return this; }
    QMdiArea* MdiArea() const override { return Area; }
    QList<TMDIChild*> Overviews() const override;
    TMDIChild* CreateMDIChild(const QString& path, bool untitled) override;
    QMdiSubWindow* AddChildWindow(QWidget* child) override;
    void UpdateMenuItems() override;

    // IEditorHost
    int GridDistance() const override;
    bool ShowBearings() const override;
    const QList<int>& HorizontalGuides() const override { return GuidesH; }
    const QList<int>& VerticalGuides() const override { return GuidesV; }
    void EditorChanged(TGlyphEditForm* editor) override;
    void SetStatusText(int panel, const QString& text) override;
    void SetGuides(bool horizontal, const QList<int>& guides) override;
    QAction* HistoryAction(int which) const override;

    // IOverviewHost
    bool SaveOverview(TMDIChild* overview) override;
    bool IsActiveOverview(const TMDIChild* overview) const override;
    QList<QAction*> PopupCommands() const override;
    bool CanEditGlyphs() const override;

    // The overview of the font the active child window belongs to.
    TMDIChild* CurrentOverview() const;
    static TMDIChild* OverviewOf(QMdiSubWindow* window);

    TFileCommands& Files() const { return *FileCmds; }
    THistoryCommands& History() const { return *HistoryCmds; }
    TGlyphSetCommands& GlyphSet() const { return *GlyphSetCmds; }
    TFontCommands& Fonts() const { return *FontCmds; }
    TViewCommands& View() const { return *ViewCmds; }
    TEditorCommands& Editor() const { return *EditorCmds; }
    THelpCommands& Help() const { return *HelpCmds; }
    TFormatCommands& Formats() const { return *FormatCmds; }

    // Window menu.
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();

    // Start-up: the hand-over is refused until everything exists.
    bool StartupComplete = false;
    bool StartupPending = true;
    // The first idle moment: opens the command-line file, or a new Unicode
    // font when there is none.
    void StartupIdle(const QString& commandLineFile);
    // A file handed over by a second instance (empty: only come to the front).
    void OnOpenFileRequested(const QString& path);
    void RestorePlacement();

    QMenu* WindowMenu() const { return MenuWindow; }
    QToolBar* ToolbarMenu() const { return TbMenu; }
    QToolBar* ToolbarDrawing() const { return TbDrawing; }
    QDockWidget* ToolbarWindowSamples() const { return DockSamples; }
    TSamplesStrip* SamplesStrip() const { return Samples; }
    QDockWidget* ToolbarWindowTransformation() const { return DockTransformation; }
    QDockWidget* TWApplyCancel() const { return DockApplyCancel; }
    QDockWidget* ToolWindowVariations() const { return DockVariations; }
    TVariationsPanel* VariationsPanel() const { return Variations; }
    TTransformWindow* TransformWindow() const { return TransformPages; }
    TvrcExtendedSpinEdit* ZoomField() const;
    QLabel* StatusPanel(int index) const { return index == 0 ? StatusPanel0 : StatusPanel1; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TCommandTarget ActiveTarget() const;
    bool IsActiveChildWidget(const QWidget* child) const;
    // Where Tile, Cascade and new windows go: the work area less what
    // floating tool windows cover.
    QRect ArrangeArea() const;
    // Adds child to the work area at a free cascade place of size `wanted`,
    // shown and active.
    QMdiSubWindow* PlaceChildWindow(QWidget* child, QSize wanted);
    QList<QMdiSubWindow*> ArrangedWindows() const;
    void CreateMenus();
    void CreateToolbars();
    void CreateToolWindows();
    void RestoreToolbarLayout();
    void RebuildWindowMenu();
    void ConnectOverview(TMDIChild* child);
    void AskToLeaveClipboardData();
    void SaveAtExit();

    QMdiArea* Area = nullptr;
    TFileCommands* FileCmds = nullptr;
    THistoryCommands* HistoryCmds = nullptr;
    TGlyphSetCommands* GlyphSetCmds = nullptr;
    TFontCommands* FontCmds = nullptr;
    TViewCommands* ViewCmds = nullptr;
    TEditorCommands* EditorCmds = nullptr;
    THelpCommands* HelpCmds = nullptr;
    TFormatCommands* FormatCmds = nullptr;
    QList<TCommandGroup*> Controllers;

    QMenu* MenuWindow = nullptr;
    QList<QAction*> WindowCommands;
    QToolBar* TbMenu = nullptr;
    QToolBar* TbDrawing = nullptr;
    QDockWidget* DockSamples = nullptr;
    TSamplesStrip* Samples = nullptr;
    QDockWidget* DockTransformation = nullptr;
    QDockWidget* DockApplyCancel = nullptr;
    QDockWidget* DockVariations = nullptr;
    void SyncVariationsDock(const TCommandTarget& target);
    TVariationsPanel* Variations = nullptr;
    // The font the Variations window was last shown for.
    const TFTfont* VariationsShownFor = nullptr;
    TTransformWindow* TransformPages = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QList<int> GuidesH;
    QList<int> GuidesV;
    bool Closing = false;
    bool PlaceToolWindows = false;
};

}  // namespace ovl
