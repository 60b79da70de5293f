/*
 * The main window of the editor: it builds the menus, toolbars, dock windows and status panels
 * from eight command groups, and hosts font overviews and glyph editors as sub-windows of a
 * multiple-document area. Each group receives a TCommandTarget snapshot built by ActiveTarget and
 * recomputes its actions in UpdateMenuItems, which runs at construction, on every sub-window
 * activation and destruction, after a transform is applied and when the active editor reports a
 * change. Settings are read during construction and RestorePlacement, and written by SaveAtExit,
 * which closeEvent calls only after every sub-window has agreed to close. The Closing flag, set in
 * the destructor, keeps late signals from re-targeting commands while the children are torn down.
 * StartupComplete holds back open requests from another instance, and StartupPending makes
 * StartupIdle run once.
 */
#include "app/mainform.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <numeric>
#include <vector>

#include "app/child_placement.h"
#include "app/commands/editor_commands.h"
#include "app/commands/file_commands.h"
#include "app/commands/font_commands.h"
#include "app/commands/format_commands.h"
#include "app/commands/glyphset_commands.h"
#include "app/commands/help_commands.h"
#include "app/commands/history_commands.h"
#include "app/commands/view_commands.h"
#include "app/new_contour_dock.h"
#include "app/samples_strip.h"
#include "app/variations_dock.h"
#include "common/window_tag.h"
#include "edit/contour_block.h"
#include "editor/glyph_edit_form.h"
#include "editor/transform_window.h"
#include "font/font.h"
#include "font/glyphset.h"
#include "overview/mdichild.h"
#include "platform/formposition.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "widgets/icons.h"
#include "widgets/spin_edit.h"

namespace ovl {

// The order of steps matters: the command groups must exist before the menus and toolbars ask them
// for actions, and the bars and docks must exist before SetBars and RestoreToolbarLayout use them.
TOVLMainForm::TOVLMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TOVLMainForm"));
    setWindowIcon(ProgramIcon());
    // The stored product version wins; main fills it from the application version when the
    // settings have none. If both are empty, the title is the bare program name.
    const QString version =
        Settings().ProductVersion.isEmpty() ? QCoreApplication::applicationVersion() : Settings().ProductVersion;
    setWindowTitle(version.isEmpty() ? QStringLiteral("Ovalin") : QStringLiteral("Ovalin ") + version);
    Area = new QMdiArea(this);
    Area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(Area);
    // Called for its side effect. QMainWindow creates the status bar on first request, so it
    // exists before the status panels are added to it and before SetBars receives it.
    statusBar();

    // Every group is parented to the frame, so Qt deletes them with it. Each also keeps a
    // reference to the frame as its host.
    FileCmds = new TFileCommands(*this, this);
    HistoryCmds = new THistoryCommands(*this, this);
    GlyphSetCmds = new TGlyphSetCommands(*this, this);
    FontCmds = new TFontCommands(*this, this);
    ViewCmds = new TViewCommands(*this, this);
    EditorCmds = new TEditorCommands(*this, this);
    HelpCmds = new THelpCommands(*this, this);
    FormatCmds = new TFormatCommands(*this, this);
    // One list lets UpdateMenuItems and the destructor retarget every group in a single loop. A
    // group missing from it would keep stale enable states.
    Controllers = {FileCmds, HistoryCmds, GlyphSetCmds, FontCmds, ViewCmds, EditorCmds, HelpCmds, FormatCmds};
    EditorCmds->SetEditorHost(this);
    ViewCmds->SetGridOwner(EditorCmds);
    // The glyph-set group reaches the editor group's bitmap paste only through this lambda; it
    // holds no pointer to the editor group itself.
    GlyphSetCmds->TraceClipboardBitmap = [this](TGlyphEditForm* editor, const QMimeData* data) {
        return EditorCmds->PasteBitmap(editor, data);
    };
    // Exit goes through close(), and so through closeEvent with its save questions, rather than
    // quitting the application directly.
    connect(FileCmds, &TFileCommands::ExitRequested, this, &QWidget::close);
    connect(FileCmds, &TFileCommands::StatusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    connect(FormatCmds, &TFormatCommands::StatusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text); });

    CreateMenus();
    CreateToolbars();
    CreateToolWindows();
    // SetBars needs TbMenu, TbDrawing, DockSamples and DockTransformation, which exist only after
    // the three Create calls above.
    ViewCmds->SetBars(TbMenu, TbDrawing, DockSamples, DockTransformation, statusBar());
    connect(Area, &QMdiArea::subWindowActivated, this, [this] {
        // Activating or leaving an editor ends its tool (currentSubWindow
        // stays while another application has the focus: nothing ends then).
        UpdateMenuItems();
        if (!Closing)
            EditorCmds->ActiveWindowChanged(Area->currentSubWindow());
    });

    // The list of recently closed font files is read once here. SaveAtExit writes it back.
    if (auto s = OpenUserSettings()) {
        QStringList list;
        LoadStringList(*s, QString::fromLatin1(kSubkeyClosedFontFiles), QString::fromLatin1(kClosedFilesPrefix), list);
        FileCmds->SetRecentFiles(list);
    }
    // A fallback size only; RestorePlacement, called by main after construction, sizes and places
    // the frame from settings or from the screen.
    resize(900, 650);
    // This must follow CreateToolbars and CreateToolWindows, because restoreState matches the
    // saved state to toolbars and docks by object name.
    RestoreToolbarLayout();
    // With no sub-window yet, AnyWindow is false, so the Window commands start disabled.
    UpdateMenuItems();
}

TOVLMainForm::~TOVLMainForm() {
    // The child windows go while the frame is still whole: what they signal
    // on the way out reaches a frame that ignores it, never one whose
    // interfaces are already gone.
    Closing = true;
    // Stops the subWindowActivated handler: deleting the area below would otherwise activate other
    // windows and call back into this frame.
    disconnect(Area, nullptr, this, nullptr);
    // An empty target makes the groups drop their pointers to windows that are about to be
    // destroyed.
    for (TCommandGroup* c : Controllers)
        c->SetTarget({});
    // Removes each sub-window's destroyed handler, which would call UpdateMenuItems during the
    // teardown.
    for (QMdiSubWindow* w : Area->subWindowList())
        disconnect(w, nullptr, this, nullptr);
    // The area is deleted explicitly, while the derived frame's members still exist, rather than
    // later by the base destructor's deletion of children.
    delete Area;
    Area = nullptr;
}

void TOVLMainForm::CreateMenus() {
    // The hint is set both on the menu and on its menu-bar entry, so hovering either one produces
    // a StatusTip event, which event() routes to StatusPanel0.
    auto menu = [this](const QString& title, const QString& hint) {
        QMenu* m = menuBar()->addMenu(title);
        m->setStatusTip(hint);
        m->menuAction()->setStatusTip(hint);
        return m;
    };
    using F = TFileCommands;
    QMenu* file = menu(tr("&File"), tr("File related commands such as Open and Save"));
    // The same QAction objects appear in the menus, the toolbars and the popups, so one setEnabled
    // call in a group updates every place it is shown.
    file->addAction(FileCmds->Action(F::New));
    QMenu* open = file->addMenu(tr("&Open"));
    open->addAction(FileCmds->Action(F::OpenInstalled));
    open->addAction(FileCmds->Action(F::OpenFile));
    file->addMenu(FileCmds->ReopenMenu());
    for (const F::TId id : {F::Save, F::SaveAs, F::SaveAll, F::Close, F::CloseAll})
        file->addAction(FileCmds->Action(id));
    file->addMenu(FormatCmds->ExportMenu());
    file->addSeparator();
    file->addAction(FileCmds->Action(F::Print));
    file->addSeparator();
    file->addAction(FileCmds->Action(F::Exit));

    using H = THistoryCommands;
    using G = TGlyphSetCommands;
    QMenu* edit = menu(tr("&Edit"), tr("Edit related commands"));
    edit->addActions({HistoryCmds->Action(H::Undo), HistoryCmds->Action(H::Redo), HistoryCmds->Action(H::Repeat)});
    edit->addSeparator();
    edit->addActions({GlyphSetCmds->Action(G::Cut), GlyphSetCmds->Action(G::Copy), GlyphSetCmds->Action(G::Paste)});
    edit->addSeparator();
    edit->addAction(ViewCmds->Action(TViewCommands::GoToGlyph));
    edit->addSeparator();
    edit->addAction(ViewCmds->Action(TViewCommands::Options));

    using T = TFontCommands;
    QMenu* font = menu(tr("Fon&t"), tr("Font related commands"));
    font->addActions({FontCmds->Action(T::Test), FontCmds->Action(T::Install)});
    font->addSeparator();
    font->addAction(FontCmds->Action(T::Info));
    font->addSeparator();
    font->addActions(
        {FormatCmds->Action(TFormatCommands::Autohint), FormatCmds->Action(TFormatCommands::RemoveHinting)});
    // General is a top-level menu of its own, placed after Font, not a submenu of it.
    QMenu* general = menu(tr("Ge&neral"), tr("Advanced commands"));
    for (const T::TId id : {T::Header, T::Metrics, T::Platform, T::Post, T::Cmap, T::Name, T::Kerning, T::Grayscale})
        general->addAction(FontCmds->Action(id));

    QMenu* glyph = menu(tr("&Glyph"), tr("Glyph related commands"));
    glyph->addActions(
        {GlyphSetCmds->Action(G::Insert), GlyphSetCmds->Action(G::Delete), GlyphSetCmds->Action(G::Clear)});
    glyph->addSeparator();
    glyph->addActions({GlyphSetCmds->Action(G::SelectAll), GlyphSetCmds->Action(G::ClearSelection)});

    using E = TEditorCommands;
    QMenu* mode = menu(tr("&Mode"), tr("Mode related commands"));
    mode->addActions({EditorCmds->Action(E::ModeContour), EditorCmds->Action(E::ModePoint)});
    QMenu* contours = menu(tr("&Contours"), tr("Contour related commands"));
    contours->addActions({EditorCmds->Action(E::ContoursNew), GlyphSetCmds->Action(G::ContoursDelete),
                          EditorCmds->Action(E::ContoursChangeDirection)});
    contours->addSeparator();
    contours->addAction(EditorCmds->Action(E::ContoursImportImage));
    QMenu* points = menu(tr("&Points"), tr("Point related commands"));
    for (const E::TId id : {E::PointsAdd, E::PointsDelete, E::PointsOnCurve, E::PointsOffCurve})
        points->addAction(EditorCmds->Action(id));

    using V = TViewCommands;
    QMenu* view = menu(tr("&View"), tr("View related commands"));
    QMenu* toolbars = view->addMenu(tr("&Toolbars"));
    toolbars->menuAction()->setStatusTip(tr("All available toolbars"));
    toolbars->setObjectName(QStringLiteral("ViewToolbarsMenu"));
    toolbars->addActions({ViewCmds->Action(V::ToolbarMenu), ViewCmds->Action(V::ToolbarDrawing),
                          ViewCmds->Action(V::ToolbarSamples), ViewCmds->Action(V::ToolbarTransformation)});
    toolbars->addSeparator();
    toolbars->addAction(ViewCmds->Action(V::Statusbar));
    // The check marks are refreshed each time the View menu opens, so they match the bars'
    // visibility at that moment.
    connect(view, &QMenu::aboutToShow, ViewCmds, &TViewCommands::SyncBarChecks);
    view->addSeparator();
    view->addAction(ViewCmds->Action(V::GridOptions));
    view->addSeparator();
    view->addAction(ViewCmds->Action(V::Refresh));

    // Kept as a member, because RebuildWindowMenu refills it.
    MenuWindow = menu(tr("&Window"), tr("Window related commands such as Tile and Cascade"));
    // These actions are collected in WindowCommands rather than being added to the menu here.
    // UpdateMenuItems enables them only while at least one sub-window exists.
    const auto window = [this](const char* name, const QString& text, void (TOVLMainForm::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        WindowCommands.append(a);
    };
    window("WindowCascadeItem", tr("&Cascade"), &TOVLMainForm::WindowCascadeItemClick);
    window("WindowTileItem", tr("&Tile"), &TOVLMainForm::WindowTileItemClick);
    window("WindowArrangeItem", tr("&Arrange Icons"), &TOVLMainForm::WindowArrangeItemClick);
    window("WindowMinimizeItem", tr("&Minimize All"), &TOVLMainForm::WindowMinimizeItemClick);
    connect(MenuWindow, &QMenu::aboutToShow, this, &TOVLMainForm::RebuildWindowMenu);
    // Built once now as well, so the menu has content before it is first opened.
    RebuildWindowMenu();

    using P = THelpCommands;
    QMenu* help = menu(tr("&Help"), tr("Help commands"));
    help->addAction(HelpCmds->Action(P::Tip));
    help->addSeparator();
    help->addActions({HelpCmds->Action(P::Contents), HelpCmds->Action(P::Search)});
    help->addSeparator();
    help->addAction(HelpCmds->Action(P::NewVersion));
    help->addSeparator();
    help->addAction(HelpCmds->Action(P::About));
}

void TOVLMainForm::CreateToolbars() {
    TbMenu = addToolBar(tr("Menu"));
    TbMenu->setObjectName(QStringLiteral("ToolbarMenu"));
    // The commands carry their icons (the theme's, or our own drawings).
    const auto button = [this](const char* name, QAction* a) {
        TbMenu->addAction(a);
        if (QWidget* w = TbMenu->widgetForAction(a))
            w->setObjectName(QString::fromLatin1(name));
    };
    using F = TFileCommands;
    button("TBButtonNew", FileCmds->Action(F::New));
    button("TBButtonOpenInstalledFont", FileCmds->Action(F::OpenInstalled));
    button("TBButtonOpenFontFile", FileCmds->Action(F::OpenFile));
    button("TBButtonClose", FileCmds->Action(F::Close));
    button("TBButtonSave", FileCmds->Action(F::Save));
    button("TBButtonSaveAll", FileCmds->Action(F::SaveAll));
    TbMenu->addSeparator();
    button("TBButtonPrint", FileCmds->Action(F::Print));
    TbMenu->addSeparator();
    using G = TGlyphSetCommands;
    button("TBButtonCut", GlyphSetCmds->Action(G::Cut));
    button("TBButtonCopy", GlyphSetCmds->Action(G::Copy));
    button("TBButtonPaste", GlyphSetCmds->Action(G::Paste));
    TbMenu->addSeparator();
    // Undo and Redo carry a list of the levels they would run.
    const auto history = [this](const char* name, QAction* a, bool undo) {
        auto* b = new QToolButton(TbMenu);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(a);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        auto* list = new QMenu(b);
        // HistoryCmds is the context object, so the connection is dropped if the group is
        // destroyed first.
        connect(list, &QMenu::aboutToShow, HistoryCmds, [this, list, undo] { HistoryCmds->FillUndoList(list, undo); });
        b->setMenu(list);
        TbMenu->addWidget(b);
    };
    history("TBButtonUndo", HistoryCmds->Action(THistoryCommands::Undo), true);
    history("TBButtonRedo", HistoryCmds->Action(THistoryCommands::Redo), false);
    button("TBButtonRepeat", HistoryCmds->Action(THistoryCommands::Repeat));
    TbMenu->addSeparator();
    button("TBButtonTestInstallFont", FontCmds->Action(TFontCommands::Test));
    button("TBButtonPermanentInstallFont", FontCmds->Action(TFontCommands::Install));
    button("TBRedrawOverviews", ViewCmds->Action(TViewCommands::Refresh));

    // The break puts the Drawing toolbar on its own row, below the Menu toolbar.
    addToolBarBreak(Qt::TopToolBarArea);
    TbDrawing = addToolBar(tr("Drawing"));
    TbDrawing->setObjectName(QStringLiteral("ToolbarDrawing"));
    using E = TEditorCommands;
    TbDrawing->addActions({EditorCmds->Action(E::ZoomIn), EditorCmds->Action(E::ZoomOut)});
    TbDrawing->addSeparator();
    // QToolBar::addWidget returns the action that controls the zoom field's visibility in the
    // toolbar; the editor group keeps it.
    EditorCmds->SetZoomFieldAction(TbDrawing->addWidget(EditorCmds->CreateZoomField(TbDrawing)));
    TbDrawing->addSeparator();
    TbDrawing->addActions({EditorCmds->Action(E::Center), EditorCmds->Action(E::ShowGrid),
                           EditorCmds->Action(E::SnapToGrid), EditorCmds->Action(E::ShowBearings)});
    TbDrawing->addSeparator();
    TbDrawing->addActions({EditorCmds->Action(E::ToolContour), EditorCmds->Action(E::ToolPoint)});
    TbDrawing->addSeparator();
    TbDrawing->addActions({EditorCmds->Action(E::ShowAllPoints), EditorCmds->Action(E::ShowOnPoints)});
}

void TOVLMainForm::CreateToolWindows() {
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    DockSamples = new QDockWidget(tr("Samples"), this);
    DockSamples->setObjectName(QStringLiteral("ToolbarWindowSamples"));
    DockSamples->setAllowedAreas(Qt::TopDockWidgetArea | Qt::LeftDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, DockSamples);
    // A sample dragged into an editor carries all its contours as the
    // editor's contour block.
    Samples = new TSamplesStrip(*this, *DockSamples, [](const TFTfont& font, int glyph) {
        TGlyphSimpleData scratch;
        const TGlyphSimpleData* outline = font.Glyf ? font.Glyf->Outline(glyph, scratch) : nullptr;
        if (!outline || !font.Head)
            return QByteArray();
        std::vector<uint16_t> all(outline->endPoints.size());
        std::iota(all.begin(), all.end(), uint16_t(1));
        const Bytes block = BuildContourBlock(*outline, all, font.Head->unitsPerEm);
        return QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
    });
    DockSamples->setWidget(Samples);
    // After a Refresh command, the strip reloads its sample font.
    connect(ViewCmds, &TViewCommands::Refreshed, Samples, &TSamplesStrip::ReloadSamplesFont);

    DockTransformation = new QDockWidget(tr("Transform"), this);
    DockTransformation->setObjectName(QStringLiteral("ToolbarWindowTransformation"));
    // With no allowed area, the dock can only float. addDockWidget is still needed, so that
    // saveState and restoreState include it.
    DockTransformation->setAllowedAreas(Qt::NoDockWidgetArea);
    DockTransformation->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                    QDockWidget::DockWidgetFloatable);
    TransformPages = new TTransformWindow(DockTransformation);
    connect(TransformPages, &TTransformWindow::Applied, this, [this] { UpdateMenuItems(); });
    DockTransformation->setWidget(TransformPages);
    addDockWidget(Qt::RightDockWidgetArea, DockTransformation);
    DockTransformation->setFloating(true);

    // This dock has no Closable feature, so the user cannot close it. It starts hidden, and
    // SyncNewContourDock decides when it appears.
    DockApplyCancel = new QDockWidget(tr("New Contour"), this);
    DockApplyCancel->setObjectName(QStringLiteral("TWApplyCancel"));
    DockApplyCancel->setAllowedAreas(Qt::NoDockWidgetArea);
    DockApplyCancel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // The callback looks up the active editor on each call, rather than holding one pointer,
    // because the active editor changes.
    BuildNewContourDock(DockApplyCancel, [this] { return ActiveTarget().Editor.data(); });
    addDockWidget(Qt::RightDockWidgetArea, DockApplyCancel);
    DockApplyCancel->setFloating(true);
    DockApplyCancel->hide();

    DockVariations = new QDockWidget(tr("Variations"), this);
    DockVariations->setObjectName(QStringLiteral("ToolWindowVariations"));
    DockVariations->setAllowedAreas(Qt::NoDockWidgetArea);
    DockVariations->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                QDockWidget::DockWidgetFloatable);
    Variations = new TVariationsPanel(DockVariations);
    DockVariations->setWidget(Variations);
    addDockWidget(Qt::RightDockWidgetArea, DockVariations);
    DockVariations->setFloating(true);
    DockVariations->hide();
    // A new instance: the font's overview and glyph editors draw it.
    connect(Variations, &TVariationsPanel::LocationChanged, this, [this](TFTfont* font) {
        for (TMDIChild* o : Overviews()) {
            if (o->Document() != font)
                continue;
            o->Redraw();
            for (QWidget* w : o->GlyphEditors())
                if (auto* editor = qobject_cast<TGlyphEditForm*>(w))
                    editor->Repaint();
        }
    });

    StatusPanel0 = new QLabel(statusBar());
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    // Panel 0 has a fixed width of 400 pixels because it holds the hints that event() and the
    // overviews send; a changing width would shift panel 1.
    StatusPanel0->setFixedWidth(400);
    StatusPanel1 = new QLabel(statusBar());
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    // At least 50 pixels, wider when a drag's text needs it.
    StatusPanel1->setMinimumWidth(50);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);
}

void TOVLMainForm::RestoreToolbarLayout() {
    auto s = OpenUserSettings();
    if (!s)
        return;
    const QByteArray state = LoadToolbarLayout(*s);
    // With no stored layout, or one that restoreState rejects, the flag lets showEvent place the
    // floating docks itself.
    if (state.isEmpty() || !restoreState(state)) {
        PlaceToolWindows = true;
        return;
    }
    // A tool window floating on a screen that is gone would be out of reach.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Only floating docks are checked, and only those lying wholly outside the primary screen's
    // work area move. For example, a dock saved at x = 3000 on a 1920-wide screen goes to the work
    // area's top left; a dock that partly overlaps stays where it is.
    for (QDockWidget* dock : {DockSamples, DockTransformation, DockApplyCancel, DockVariations}) {
        if (!dock->isFloating() || available.intersects(dock->geometry()))
            continue;
        dock->move(available.topLeft());
    }
}

TvrcExtendedSpinEdit* TOVLMainForm::ZoomField() const { return EditorCmds->ZoomField(); }

// Runs on every show. The flag is cleared first, so the placement happens at most once.
void TOVLMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!PlaceToolWindows)
        return;
    // First run: the floating tool windows start at the frame's right edge,
    // below the toolbars, rather than wherever the window system puts them.
    PlaceToolWindows = false;
    // Worked example: a frame 900 wide whose top left is at (100, 50) gives corner (1000, 50). A
    // Transform dock 250 wide then goes to x = 726, y = 146. New Contour goes below it with an
    // 8-pixel gap, and Variations goes to its left with a further 24-pixel gap.
    const QPoint corner = mapToGlobal(QPoint(width(), 0));
    DockTransformation->adjustSize();
    DockTransformation->move(corner.x() - DockTransformation->width() - 24, corner.y() + 96);
    DockApplyCancel->adjustSize();
    DockApplyCancel->move(corner.x() - DockApplyCancel->width() - 24,
                          corner.y() + 96 + DockTransformation->height() + 8);
    DockVariations->adjustSize();
    DockVariations->move(corner.x() - DockTransformation->width() - DockVariations->width() - 48, corner.y() + 96);
}

bool TOVLMainForm::event(QEvent* event) {
    // Hints go to the first panel; the status bar's own message line would
    // cover both panels.
    if (event->type() == QEvent::StatusTip) {
        // Returning true consumes the event, so QMainWindow never shows the tip in the status
        // bar's message line. An empty tip, sent when the pointer leaves, clears the panel.
        StatusPanel0->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Only sub-windows whose widget is a TMDIChild are listed, in the area's default creation order;
// glyph editors are skipped.
QList<TMDIChild*> TOVLMainForm::Overviews() const {
    QList<TMDIChild*> list;
    for (QMdiSubWindow* w : Area->subWindowList())
        if (TMDIChild* o = OverviewOf(w))
            list.append(o);
    return list;
}

// A null window, or one holding another kind of widget, gives null.
TMDIChild* TOVLMainForm::OverviewOf(QMdiSubWindow* window) {
    return window ? qobject_cast<TMDIChild*>(window->widget()) : nullptr;
}

TMDIChild* TOVLMainForm::CurrentOverview() const {
    // currentSubWindow survives the frame losing focus (a dialog, another
    // program), activeSubWindow does not.
    QMdiSubWindow* active = Area->currentSubWindow();
    if (!active)
        return nullptr;
    // When the current window is a glyph editor, the overview of the same font is found by
    // comparing window tags, so font commands still have an overview. The result is null when
    // nothing is current or no overview shares that font.
    const TWindowTag tag = TWindowTag::Of(active->widget());
    for (TMDIChild* o : Overviews())
        if (o->Tag().SameFont(tag))
            return o;
    return nullptr;
}

TCommandTarget TOVLMainForm::ActiveTarget() const {
    TCommandTarget t;
    // AnyWindow counts every sub-window, hidden or minimized ones too. Overview can be set while
    // an editor is current, but OverviewActive is true only when the current window is the
    // overview itself.
    t.AnyWindow = !Area->subWindowList().isEmpty();
    t.Window = Area->currentSubWindow();
    t.Overview = CurrentOverview();
    t.OverviewActive = t.Window && OverviewOf(t.Window) != nullptr;
    t.Editor = t.Window ? qobject_cast<TGlyphEditForm*>(t.Window->widget()) : nullptr;
    return t;
}

void TOVLMainForm::UpdateMenuItems() {
    // Skipped during destruction, so groups that were just cleared are not given windows that are
    // being deleted.
    if (Closing)
        return;
    const TCommandTarget target = ActiveTarget();
    for (TCommandGroup* c : Controllers) {
        // Each group receives the target before its UpdateState, which reads it.
        c->SetTarget(target);
        c->UpdateState();
    }
    for (QAction* a : WindowCommands)
        a->setEnabled(target.AnyWindow);
    if (TransformPages)
        TransformPages->SetEditor(target.Editor);
    SyncNewContourDock(DockApplyCancel, target.Editor.data());
    SyncVariationsDock(target);
    update();
}

void TOVLMainForm::SyncVariationsDock(const TCommandTarget& target) {
    if (!Variations)
        return;
    // A font counts as variable when it has a raw fvar table.
    TFTfont* font = target.Overview && target.Overview->HasDocument() ? target.Overview->Document() : nullptr;
    const bool variable = font && font->FindRaw("fvar");
    Variations->SetFont(variable ? font : nullptr);
    // Shown when a variable font becomes the active one (closing it keeps it
    // closed for that font), hidden for any other.
    if (!variable) {
        DockVariations->hide();
        VariationsShownFor = nullptr;
    } else if (VariationsShownFor != font) {
        VariationsShownFor = font;
        DockVariations->show();
    }
}

bool TOVLMainForm::IsActiveChildWidget(const QWidget* child) const {
    const QMdiSubWindow* active = Area->currentSubWindow();
    // False for a null child, or when no sub-window is current.
    return active && child && active->widget() == child;
}

bool TOVLMainForm::IsActiveOverview(const TMDIChild* overview) const { return IsActiveChildWidget(overview); }

bool TOVLMainForm::SaveOverview(TMDIChild* overview) { return FileCmds->SaveOverview(overview); }

QList<QAction*> TOVLMainForm::PopupCommands() const {
    using G = TGlyphSetCommands;
    const auto a = [this](G::TId id) { return GlyphSetCmds->Action(id); };
    // The nullptr entries fall between the groups: edit, add, selection and properties.
    return {a(G::Cut), a(G::Copy),      a(G::Paste),          a(G::Delete), nullptr,         a(G::Add),
            nullptr,   a(G::SelectAll), a(G::ClearSelection), nullptr,      a(G::Properties)};
}

bool TOVLMainForm::CanEditGlyphs() const { return EditorCmds->CanEditGlyphs(); }

// Each connection uses the receiving group, or this frame, as its context object, so it is dropped
// when that receiver is destroyed.
void TOVLMainForm::ConnectOverview(TMDIChild* child) {
    connect(child, &TMDIChild::HintChanged, this, [this](const QString& hint) { StatusPanel0->setText(hint); });
    connect(child, &TMDIChild::SelectionChanged, GlyphSetCmds, &TGlyphSetCommands::SelectionChanged);
    connect(child, &TMDIChild::PopupAboutToShow, GlyphSetCmds,
            [this, child] { GlyphSetCmds->PopupAboutToShow(child); });
    connect(child, &TMDIChild::UndoRequested, HistoryCmds, &THistoryCommands::EditUndo);
    connect(child, &TMDIChild::RedoRequested, HistoryCmds, &THistoryCommands::EditRedo);
    connect(child, &TMDIChild::DeleteRequested, GlyphSetCmds, &TGlyphSetCommands::GlyphDeleteItemClick);
    connect(child, &TMDIChild::ClearRequested, GlyphSetCmds, &TGlyphSetCommands::GlyphClearItemClick);
    connect(child, &TMDIChild::EditGlyphRequested, EditorCmds,
            [this, child](int glyphNumber) { EditorCmds->OpenGlyphEditor(child, glyphNumber); });
    connect(child, &TMDIChild::Closed, FileCmds, [this](const QString& fileName, bool untitled) {
        // A font that never had a file of its own has nothing to reopen.
        if (!untitled)
            FileCmds->AddFileToMostRecentClosedFiles(fileName);
    });
}

TMDIChild* TOVLMainForm::CreateMDIChild(const QString& path, bool untitled) {
    // The tags of all sub-windows, editors included, are collected, so the new overview gets the
    // first free number.
    QList<TWindowTag> tags;
    for (QMdiSubWindow* w : Area->subWindowList())
        tags.append(TWindowTag::Of(w->widget()));
    auto* child = new TMDIChild(this, TWindowTag::FirstFreeOverview(tags));
    child->SetFileName(path, untitled);
    ConnectOverview(child);
    // Wholly inside the work area, cascaded from the top left.
    PlaceChildWindow(child, QSize(560, 420));
    return child;
}

// For example, a child of 400×300 asks for a sub-window of 408×332.
QMdiSubWindow* TOVLMainForm::AddChildWindow(QWidget* child) {
    // The window's own size plus the sub-window's frame and title bar.
    return PlaceChildWindow(child, child->size() + QSize(8, 32));
}

QMdiSubWindow* TOVLMainForm::PlaceChildWindow(QWidget* child, QSize wanted) {
    QList<QRect> open;
    // The open rectangles are gathered before the new window is added, so it does not count
    // itself. Hidden and minimized windows are ignored by the placement.
    for (QMdiSubWindow* w : Area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            open.append(w->geometry());
    QMdiSubWindow* sub = Area->addSubWindow(child);
    // Closing a sub-window destroys it, and its destroyed signal then refreshes the commands
    // through UpdateMenuItems.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(ProgramIcon());
    connect(sub, &QObject::destroyed, this, [this] { UpdateMenuItems(); });
    // Placed before it shows: when the active window is maximized the new
    // one opens maximized too, and this stays its normal place.
    sub->setGeometry(TChildPlacement::NewWindow(ArrangeArea(), open, wanted));
    sub->show();
    // Activating the window emits subWindowActivated, which retargets the commands to it.
    Area->setActiveSubWindow(sub);
    return sub;
}

int TOVLMainForm::GridDistance() const { return EditorCmds->GridDistance; }

bool TOVLMainForm::ShowBearings() const { return EditorCmds->Action(TEditorCommands::ShowBearings)->isChecked(); }

void TOVLMainForm::EditorChanged(TGlyphEditForm* editor) {
    if (IsActiveChildWidget(editor))
        UpdateMenuItems();
}

// At most the first 100 guides are kept; a list of 150 keeps entries 0 to 99. The guides live on
// the frame and are shared, so every editor's editing area is repainted.
void TOVLMainForm::SetGuides(bool horizontal, const QList<int>& guides) {
    (horizontal ? GuidesH : GuidesV) = guides.mid(0, 100);
    // Every editor shows the shared guides.
    for (QMdiSubWindow* sub : Area->subWindowList())
        if (auto* e = qobject_cast<TGlyphEditForm*>(sub->widget()))
            e->EditingArea()->update();
}

// Only 0, 1 and 2 are cast straight to a history id; any other value gives null.
QAction* TOVLMainForm::HistoryAction(int which) const {
    if (which < 0 || which > 2)
        return nullptr;
    return HistoryCmds->Action(THistoryCommands::TId(which));
}

void TOVLMainForm::SetStatusText(int panel, const QString& text) {
    // Nothing happens when StatusPanel returns null for the given index.
    if (QLabel* label = StatusPanel(panel))
        label->setText(text);
}

void TOVLMainForm::StartupIdle(const QString& commandLineFile) {
    // StartupPending makes this one-shot. Without a command-line file, a new font from the Unicode
    // template is opened instead.
    if (!StartupPending)
        return;
    StartupPending = false;
    if (!commandLineFile.isEmpty())
        FileCmds->OpenFontFile(commandLineFile);
    else
        FileCmds->NewFont(TTemplateKind::Unicode);
    // Without a modal loop of its own: the start goes on behind the tip.
    if (Settings().ShowOnStartup != 0)
        HelpCmds->ShowStartupTip();
}

// Requests that arrive before StartupComplete is set are dropped, not queued. An empty path only
// raises the frame.
void TOVLMainForm::OnOpenFileRequested(const QString& path) {
    if (!StartupComplete)
        return;
    if (!path.isEmpty())
        FileCmds->OpenFontFile(path);
    RaiseWindow(this);
}

void TOVLMainForm::RestorePlacement() {
    auto s = OpenUserSettings();
    QString record;
    // A first run uses the screen: three quarters of it, centred.
    if (!s || !ReadSettingString(*s, QString::fromLatin1(kSubkeyMainWindow), QStringLiteral("Position"), record)) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            QRect g(QPoint(0, 0), available.size() * 3 / 4);
            g.moveCenter(available.center());
            resize(g.size());
            move(g.topLeft());
        }
    }
    // Without settings, the frame is shown here directly.
    if (s)
        RestoreFormPosition(this, *s, QString::fromLatin1(kSubkeyMainWindow), QStringLiteral("Position"), true);
    else
        show();
}

void TOVLMainForm::AskToLeaveClipboardData() {
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    // Data another instance (or program) posted is none of this one's business.
    if (!data || !TGlyphSetCommands::IsOurs(data))
        return;
    // On Linux the data outlives the program only if a clipboard manager takes
    // it over; the question says so rather than promising it.
    const QString question = QStringLiteral(
        "Leave data on Clipboard for other applications?\n"
        "It stays there after Ovalin ends only if a clipboard manager keeps it.");
    bool cleared = false;
    // A No to either question clears the clipboard. The data is read again before the second
    // check, because it may have changed while the first dialog ran; once cleared, the second
    // question is skipped.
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
    // When the settings cannot be opened, nothing is saved.
    if (!s)
        return;
    SaveStringList(*s, QString::fromLatin1(kSubkeyClosedFontFiles), QString::fromLatin1(kClosedFilesPrefix),
                   FileCmds->RecentFiles());
    // Saved here, while the window is still shown: later it reports itself hidden.
    SaveFormPosition(this, *s, QString::fromLatin1(kSubkeyMainWindow), QStringLiteral("Position"), true);
    SaveToolbarLayout(*s, saveState());
    Settings().SaveAtExit(*s);
}

void TOVLMainForm::closeEvent(QCloseEvent* event) {
    // Newest first; a window that refuses (Cancel on its save question) keeps
    // the program open. Closing is synchronous: no events are run here.
    QList<QPointer<QMdiSubWindow>> windows;
    // subWindowList's default order is creation order, so prepending yields newest first.
    for (QMdiSubWindow* w : Area->subWindowList())
        windows.prepend(w);
    // QPointer turns a window that was already destroyed by an earlier close (they delete on
    // close) into null, and the loop skips it.
    for (const QPointer<QMdiSubWindow>& w : windows) {
        if (w && w->isVisible() && !w->close()) {
            event->ignore();
            return;
        }
    }
    // The clipboard question and the settings save come only after every window has agreed to
    // close, so a Cancel leaves both untouched.
    AskToLeaveClipboardData();
    SaveAtExit();
    event->accept();
}

}  // namespace ovl
