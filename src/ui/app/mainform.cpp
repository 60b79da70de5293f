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
#include <QActionGroup>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include "app/dialogs.h"
#include "app/menu_state.h"
#include "font/font.h"
#include "font/glyphset.h"
#include "overview/mdichild.h"
#include "platform/filedialogs.h"
#include "platform/files.h"
#include "platform/formposition.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace ovl {

namespace {

constexpr const char* kTagProperty = "OvlTag";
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
    CreateToolbars();
    CreateToolWindows();
    connect(Area, &QMdiArea::subWindowActivated, this, [this] { UpdateMenuItems(); });
    // Paste follows what the clipboard holds, whoever changed it.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdatePasteCommand(); });
    ExecDialog = [](QDialog& dialog) { return dialog.exec(); };

    if (auto s = OpenUserSettings()) {
        QStringList list;
        LoadStringList(*s, QString::fromLatin1(kSubkeyClosedFontFiles), QString::fromLatin1(kClosedFilesPrefix), list);
        Recent.Assign(list);
    }
    RebuildReopenMenu();
    resize(900, 650);
    RestoreToolbarLayout();
    UpdateMenuItems();
}

TOVLMainForm::~TOVLMainForm() {
    // The child windows go after this body has run; what they signal on the
    // way out must not reach the half-destroyed frame.
    Closing = true;
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
    disconnect(Area, nullptr, this, nullptr);
}

QAction* TOVLMainForm::MakeCommand(const QString& name, const QString& text, const QString& hint,
                                   std::function<void()> handler, const QKeySequence& shortcut) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    a->setStatusTip(hint);
    a->setToolTip(hint.isEmpty() ? QString(text).remove(QLatin1Char('&')) : hint);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return a;
}

QAction* TOVLMainForm::Command(const QString& name) const { return findChild<QAction*>(name); }

void TOVLMainForm::NotReady(const QAction* command) {
    const QString what = command ? QString(command->text()).remove(QLatin1Char('&')) : QString();
    Messages().Info(QStringLiteral("\"%1\" is not available in this version of Ovalin yet.").arg(what));
}

void TOVLMainForm::CreateMenus() {
    // A command whose window or dialog does not exist yet: it shows and
    // enables as it will, and says so when chosen.
    auto later = [this](const QString& name, const QString& text, const QString& hint,
                        const QKeySequence& shortcut = {}) {
        return MakeCommand(name, text, hint, [this, name] { NotReady(Command(name)); }, shortcut);
    };
    auto menu = [this](const QString& title, const QString& hint) {
        QMenu* m = menuBar()->addMenu(title);
        m->setStatusTip(hint);
        m->menuAction()->setStatusTip(hint);
        return m;
    };
    const auto key = [](int k) { return QKeySequence(k); };

    MenuFile = menu(tr("&File"), tr("File related commands such as Open and Save"));
    ActNew = MakeCommand(QStringLiteral("FileNewItem"), tr("&New..."), tr("Create a new file..."),
                         [this] { FileNewItemClick(); }, key(Qt::CTRL | Qt::Key_N));
    MenuFile->addAction(ActNew);
    QMenu* open = MenuFile->addMenu(tr("&Open"));
    ActOpenInstalled = MakeCommand(QStringLiteral("FileInstalledFontItem"), tr("&Installed Font..."),
                                   tr("Open an installed font..."), [this] { FileInstalledFontItemClick(); },
                                   key(Qt::CTRL | Qt::Key_O));
    ActOpenFile = MakeCommand(QStringLiteral("FileFontFileItem"), tr("&Font File..."),
                              tr("Open an existing font file..."), [this] { FileFontFileItemClick(); });
    open->addAction(ActOpenInstalled);
    open->addAction(ActOpenFile);
    MenuReopen = MenuFile->addMenu(tr("&Reopen"));
    for (int k = 0; k < TRecentFiles::kMaxEntries; ++k) {
        QAction* item = MenuReopen->addAction(QString());
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, k] { ReopenFile(k); });
        ReopenItems.append(item);
    }
    ActSave = MakeCommand(QStringLiteral("FileSaveItem"), tr("&Save"), tr("Save current font file"),
                          [this] { FileSaveItemClick(); }, key(Qt::CTRL | Qt::Key_S));
    ActSaveAs = MakeCommand(QStringLiteral("FileSaveAsItem"), tr("Save &As..."), QString(),
                            [this] { FileSaveAsItemClick(); });
    ActSaveAll = MakeCommand(QStringLiteral("FileSaveAllItem"), tr("Sa&ve All"), tr("Save all font files"),
                             [this] { FileSaveAllItemClick(); });
    ActClose = MakeCommand(QStringLiteral("FileCloseItem"), tr("&Close"), tr("Close current font file"),
                           [this] { FileCloseItemClick(); });
    ActCloseAll = MakeCommand(QStringLiteral("FileCloseAllItem"), tr("C&lose All"), QString(),
                              [this] { FileCloseAllItemClick(); });
    ActExit = MakeCommand(QStringLiteral("FileExitItem"), tr("E&xit"), QString(), [this] { FileExitItemClick(); });
    MenuFile->addActions({ActSave, ActSaveAs, ActSaveAll, ActClose, ActCloseAll});
    MenuFile->addSeparator();
    MenuFile->addAction(later(QStringLiteral("FilePrintItem"), tr("&Print..."), tr("Print glyphs..."),
                              key(Qt::CTRL | Qt::Key_P)));
    MenuFile->addSeparator();
    MenuFile->addAction(ActExit);

    QMenu* edit = menu(tr("&Edit"), tr("Edit related commands"));
    edit->addAction(MakeCommand(QStringLiteral("EditUndoItem"), tr("&Undo"), tr("Can't Undo"), [this] { EditUndo(); },
                                key(Qt::CTRL | Qt::Key_Z)));
    edit->addAction(MakeCommand(QStringLiteral("EditRedoItem"), tr("&Redo"), tr("Can't Redo"), [this] { EditRedo(); },
                                key(Qt::CTRL | Qt::Key_Y)));
    edit->addAction(MakeCommand(QStringLiteral("EditRepeatItem"), tr("Repea&t"), tr("Can't Repeat"),
                                [this] { EditRepeat(); }, key(Qt::CTRL | Qt::Key_R)));
    edit->addSeparator();
    edit->addAction(MakeCommand(QStringLiteral("EditCutItem"), tr("Cu&t"), tr("Cut to clipboard"), [this] { EditCut(); },
                                key(Qt::CTRL | Qt::Key_X)));
    edit->addAction(MakeCommand(QStringLiteral("EditCopyItem"), tr("&Copy"), tr("Copy to clipboard"),
                                [this] { EditCopy(); }, key(Qt::CTRL | Qt::Key_C)));
    edit->addAction(MakeCommand(QStringLiteral("EditPasteItem"), tr("&Paste"), tr("Paste from clipboard"),
                                [this] { EditPaste(); }, key(Qt::CTRL | Qt::Key_V)));
    edit->addSeparator();
    edit->addAction(MakeCommand(QStringLiteral("EditOptionsItem"), tr("&Options..."), tr("The Ovalin options"),
                                [this] { EditOptionsItemClick(); }));

    QMenu* font = menu(tr("Fon&t"), tr("Font related commands"));
    font->addAction(later(QStringLiteral("FontTestItem"), tr("&Test..."), tr("Test current font")));
    font->addAction(later(QStringLiteral("FontInstallItem"), tr("&Install..."), tr("Install current font")));
    font->addSeparator();
    font->addAction(MakeCommand(QStringLiteral("FontInfoItem"), tr("&Info..."), tr("View font info"),
                                [this] { Properties1Click(); }));

    QMenu* general = menu(tr("Ge&neral"), tr("Advanced commands"));
    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } generalItems[] = {
        {"GeneralHeaderItem", "&Header..", "Header specific information"},
        {"GeneralMetricsItem", "&Metrics...", "Metrics specific information"},
        {"GeneralPlatformItem", "&Platform...", "Platform options"},
        {"GeneralPostItem", "P&ost...", "Postscript glyph names"},
        {"GeneralCmapItem", "&Cmap...", "Mapping characters to glyphs"},
        {"GeneralNameItem", "&Name...", "Font name and other info"},
        {"GeneralKerningItem", "&Kerning...", "Change distance between glyphs"},
        {"GeneralGrayscaleItem", "&Grayscale...", ""},
    };
    for (const auto& g : generalItems)
        general->addAction(later(QString::fromLatin1(g.name), tr(g.text), tr(g.hint)));

    MenuGlyph = menu(tr("&Glyph"), tr("Glyph related commands"));
    MenuGlyph->addAction(MakeCommand(QStringLiteral("GlyphInsertItem"), tr("&Insert..."), tr("Insert glyphs"),
                                     [this] { GlyphInsertItemClick(); }));
    MenuGlyph->addAction(MakeCommand(QStringLiteral("GlyphDeleteItem"), tr("&Delete"), tr("Delete selected glyphs"),
                                     [this] { GlyphDeleteItemClick(); }));
    MenuGlyph->addAction(MakeCommand(QStringLiteral("GlyphClearItem"), tr("&Clear"), tr("Clear selected glyphs"),
                                     [this] { GlyphClearItemClick(); }));
    MenuGlyph->addSeparator();
    MenuGlyph->addAction(MakeCommand(QStringLiteral("GlyphSelectAllItem"), tr("Select &All"), tr("Select all glyphs"),
                                     [this] { GlyphSelectAllItemClick(); }, key(Qt::CTRL | Qt::Key_A)));
    MenuGlyph->addAction(MakeCommand(QStringLiteral("GlyphClearSelectionItem"), tr("Clear &Selection"),
                                     tr("Delete the selected glyphs"), [this] { GlyphClearSelectionItemClick(); }));
    // The overview's popup "&Add..." and "&Properties..." live with the
    // other glyph commands so that there is one action per command.
    MakeCommand(QStringLiteral("GlyphAddItem"), tr("&Add..."), QString(), [this] { GlyphAddItemClick(); });
    later(QStringLiteral("GlyphPropertiesItem"), tr("&Properties..."), QString());

    QMenu* mode = menu(tr("&Mode"), tr("Mode related commands"));
    auto* modes = new QActionGroup(this);
    QAction* contourMode = later(QStringLiteral("ModeContourItem"), tr("&Contour"), tr("Contour Mode"));
    QAction* pointMode = later(QStringLiteral("ModePointItem"), tr("&Point"), tr("Point Mode"));
    for (QAction* a : {contourMode, pointMode}) {
        a->setCheckable(true);
        modes->addAction(a);
        mode->addAction(a);
    }
    contourMode->setChecked(true);

    QMenu* contours = menu(tr("&Contours"), tr("Contour related commands"));
    contours->addAction(later(QStringLiteral("ContoursNewItem"), tr("&New..."), QString()));
    // In the overview this is the glyph Delete.
    contours->addAction(MakeCommand(QStringLiteral("ContoursDeleteItem"), tr("&Delete"),
                                    tr("Delete selected Contour(s)"), [this] { GlyphDeleteItemClick(); }));
    contours->addAction(later(QStringLiteral("ContoursChangeDirectionItem"), tr("&Change Direction"),
                              tr("Change the direction of the selected contour(s)")));
    contours->addSeparator();
    contours->addAction(later(QStringLiteral("ContoursImportImageItem"), tr("&Import Image..."), QString()));

    QMenu* points = menu(tr("&Points"), tr("Point related commands"));
    points->addAction(later(QStringLiteral("PointsAddItem"), tr("&Add"), tr("Add Points between selected Points")));
    points->addAction(later(QStringLiteral("PointsDeleteItem"), tr("&Delete"), tr("Delete selected Points")));
    points->addAction(later(QStringLiteral("PointsOnCurveItem"), tr("&On Curve"), tr("Set selected Points On Curve")));
    points->addAction(later(QStringLiteral("PointsOffCurveItem"), tr("O&ff Curve"), tr("Set selected Points Off Curve")));

    MenuView = menu(tr("&View"), tr("View related commands"));
    QMenu* toolbars = MenuView->addMenu(tr("&Toolbars"));
    toolbars->menuAction()->setStatusTip(tr("All available toolbars"));
    toolbars->setObjectName(QStringLiteral("ViewToolbarsMenu"));
    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } bars[] = {
        {"ViewToolbarMenuItem", "&Menu", "The menu toolbar"},
        {"ViewToolbarDrawingItem", "&Drawing", "The drawing toolbar"},
        {"ViewToolbarSamplesItem", "&Samples", "The samples toolbar"},
        {"ViewToolbarTransformationItem", "&Transformation", "The transformation toolbar"},
        {"ViewStatusbarItem", "Statusbar", "The statusbar"},
    };
    for (const auto& b : bars) {
        const QString name = QString::fromLatin1(b.name);
        QAction* a = MakeCommand(name, tr(b.text), tr(b.hint), [this, name] {
            QWidget* bar = name == QLatin1String("ViewToolbarMenuItem")       ? static_cast<QWidget*>(TbMenu)
                           : name == QLatin1String("ViewToolbarDrawingItem")  ? static_cast<QWidget*>(TbDrawing)
                           : name == QLatin1String("ViewToolbarSamplesItem")  ? static_cast<QWidget*>(DockSamples)
                           : name == QLatin1String("ViewToolbarTransformationItem") ? static_cast<QWidget*>(DockTransformation)
                                                                              : static_cast<QWidget*>(statusBar());
            bar->setVisible(!bar->isVisible());
        });
        a->setCheckable(true);
        if (name == QLatin1String("ViewStatusbarItem"))
            toolbars->addSeparator();
        toolbars->addAction(a);
    }
    connect(MenuView, &QMenu::aboutToShow, this, [this] {
        Command(QStringLiteral("ViewToolbarMenuItem"))->setChecked(TbMenu->isVisible());
        Command(QStringLiteral("ViewToolbarDrawingItem"))->setChecked(TbDrawing->isVisible());
        Command(QStringLiteral("ViewToolbarSamplesItem"))->setChecked(DockSamples->isVisible());
        Command(QStringLiteral("ViewToolbarTransformationItem"))->setChecked(DockTransformation->isVisible());
        Command(QStringLiteral("ViewStatusbarItem"))->setChecked(statusBar()->isVisible());
    });
    MenuView->addSeparator();
    MenuView->addAction(later(QStringLiteral("ViewGridOptionsItem"), tr("&Grid Options..."), tr("Change grid options")));
    MenuView->addSeparator();
    MenuView->addAction(MakeCommand(QStringLiteral("ViewRefreshItem"), tr("&Refresh"), tr("Repaint all windows"),
                                    [this] { ViewUpdateWindowsItemClick(); }, key(Qt::Key_F5)));

    MenuWindow = menu(tr("&Window"), tr("Window related commands such as Tile and Cascade"));
    connect(MenuWindow, &QMenu::aboutToShow, this, &TOVLMainForm::RebuildWindowMenu);
    RebuildWindowMenu();

    QMenu* help = menu(tr("&Help"), tr("Help commands"));
    help->addAction(later(QStringLiteral("HelpTipItem"), tr("&Tip of the Day..."), tr("Read those great tips!")));
    help->addSeparator();
    help->addAction(later(QStringLiteral("HelpContentsItem"), tr("&Contents"), tr("Show helpfile")));
    help->addAction(later(QStringLiteral("HelpSearchItem"), tr("&Search for Help On"), tr("Search in helpfile")));
    help->addSeparator();
    help->addAction(later(QStringLiteral("HelpNewVersionItem"), tr("&New Version..."), tr("Get your free update...")));
    help->addSeparator();
    help->addAction(MakeCommand(QStringLiteral("HelpAboutItem"), tr("&About OVL..."), tr("Show about box"), [] {
        Messages().Info(QStringLiteral("Ovalin %1\nA TrueType font editor by Velloran.")
                            .arg(QCoreApplication::applicationVersion()));
    }));
}

void TOVLMainForm::CreateToolbars() {
    TbMenu = addToolBar(tr("Menu"));
    TbMenu->setObjectName(QStringLiteral("ToolbarMenu"));
    const auto button = [this](const char* name, const char* command, QStyle::StandardPixmap icon) {
        QAction* a = Command(QString::fromLatin1(command));
        if (a->icon().isNull())
            a->setIcon(style()->standardIcon(icon));
        TbMenu->addAction(a);
        if (QWidget* w = TbMenu->widgetForAction(a))
            w->setObjectName(QString::fromLatin1(name));
    };
    button("TBButtonNew", "FileNewItem", QStyle::SP_FileIcon);
    button("TBButtonOpenInstalledFont", "FileInstalledFontItem", QStyle::SP_DriveHDIcon);
    button("TBButtonOpenFontFile", "FileFontFileItem", QStyle::SP_DialogOpenButton);
    button("TBButtonClose", "FileCloseItem", QStyle::SP_DialogCloseButton);
    button("TBButtonSave", "FileSaveItem", QStyle::SP_DialogSaveButton);
    button("TBButtonSaveAll", "FileSaveAllItem", QStyle::SP_DriveFDIcon);
    TbMenu->addSeparator();
    button("TBButtonPrint", "FilePrintItem", QStyle::SP_FileDialogDetailedView);
    TbMenu->addSeparator();
    button("TBButtonCut", "EditCutItem", QStyle::SP_TrashIcon);
    button("TBButtonCopy", "EditCopyItem", QStyle::SP_FileDialogNewFolder);
    button("TBButtonPaste", "EditPasteItem", QStyle::SP_FileDialogContentsView);
    TbMenu->addSeparator();
    // Undo and Redo carry a list of the levels they would run.
    const auto history = [this](const char* name, const char* command, QStyle::StandardPixmap icon, bool undo) {
        QAction* a = Command(QString::fromLatin1(command));
        a->setIcon(style()->standardIcon(icon));
        auto* b = new QToolButton(TbMenu);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(a);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        auto* list = new QMenu(b);
        connect(list, &QMenu::aboutToShow, this, [this, list, undo] { FillUndoList(list, undo); });
        b->setMenu(list);
        TbMenu->addWidget(b);
        return b;
    };
    UndoButton = history("TBButtonUndo", "EditUndoItem", QStyle::SP_ArrowBack, true);
    RedoButton = history("TBButtonRedo", "EditRedoItem", QStyle::SP_ArrowForward, false);
    button("TBButtonRepeat", "EditRepeatItem", QStyle::SP_BrowserReload);
    TbMenu->addSeparator();
    button("TBButtonTestInstallFont", "FontTestItem", QStyle::SP_MediaPlay);
    button("TBButtonPermanentInstallFont", "FontInstallItem", QStyle::SP_DialogApplyButton);
    button("TBRedrawOverviews", "ViewRefreshItem", QStyle::SP_BrowserReload);

    addToolBarBreak(Qt::TopToolBarArea);
    TbDrawing = addToolBar(tr("Drawing"));
    TbDrawing->setObjectName(QStringLiteral("ToolbarDrawing"));
    // The drawing controls act on a glyph editor; they stay disabled until
    // one is active.
    const auto control = [this](const char* name, const char* text, const char* hint, bool checkable, bool down) {
        auto* a = new QAction(tr(text), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setStatusTip(tr(hint));
        a->setToolTip(tr(hint));
        a->setCheckable(checkable);
        a->setChecked(down);
        TbDrawing->addAction(a);
        DrawingControls.append(a);
        return a;
    };
    control("TBZoomIn", "+", "Zoom in", true, false);
    control("TBZoomOut", "-", "Zoom out", false, false);
    TbDrawing->addSeparator();
    TBEditZoomFactor = new QLineEdit(QStringLiteral("20.00"), TbDrawing);
    TBEditZoomFactor->setObjectName(QStringLiteral("TBEditZoomFactor"));
    TBEditZoomFactor->setStatusTip(tr("Current zooming factor in percentage"));
    TBEditZoomFactor->setToolTip(tr("Current zooming factor in percentage"));
    TBEditZoomFactor->setMaximumWidth(70);
    TBEditZoomFactor->installEventFilter(this);
    connect(TBEditZoomFactor, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        TBEditZoomFactor->text().toDouble(&ok);
        if (!ok)
            TBEditZoomFactor->setText(RememberedZoomText);
        // Without a glyph editor there is nothing to zoom.
        RememberedZoomText = TBEditZoomFactor->text().left(20);
    });
    DrawingControls.append(TbDrawing->addWidget(TBEditZoomFactor));
    TbDrawing->addSeparator();
    control("TBCenter", "Center", "Center Glyph", false, false);
    control("TBShowGrid", "Grid", "Show Grid", true, false);
    control("TBSnapToGrid", "Snap", "Snap to userdefined gridlines", true, Settings().SnapToGridlines);
    control("TBShowBearings", "Bearings", "Show bearings", true, true);
    TbDrawing->addSeparator();
    auto* modeGroup = new QActionGroup(this);
    modeGroup->addAction(control("TBContour", "Contour", "Contour Mode", true, true));
    modeGroup->addAction(control("TBPoint", "Point", "Point Mode", true, false));
    TbDrawing->addSeparator();
    auto* pointsGroup = new QActionGroup(this);
    pointsGroup->addAction(control("TBShowAllPoints", "All", "Show All Points", true, true));
    pointsGroup->addAction(control("TBShowOnPoints", "On", "Show on curve Points", true, false));
}

void TOVLMainForm::CreateToolWindows() {
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    DockSamples = new QDockWidget(tr("Samples"), this);
    DockSamples->setObjectName(QStringLiteral("ToolbarWindowSamples"));
    DockSamples->setAllowedAreas(Qt::TopDockWidgetArea | Qt::LeftDockWidgetArea);
    auto* samples = new QWidget(DockSamples);
    samples->setObjectName(QStringLiteral("SamplesImagePresentation"));
    samples->setMinimumSize(73, 120);
    DockSamples->setWidget(samples);
    addDockWidget(Qt::LeftDockWidgetArea, DockSamples);

    DockTransformation = new QDockWidget(tr("Transform"), this);
    DockTransformation->setObjectName(QStringLiteral("ToolbarWindowTransformation"));
    DockTransformation->setAllowedAreas(Qt::NoDockWidgetArea);
    DockTransformation->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                                    QDockWidget::DockWidgetFloatable);
    auto* pages = new QTabWidget(DockTransformation);
    pages->setObjectName(QStringLiteral("TransformPages"));
    pages->addTab(new QWidget(pages), tr("Position"));
    DockTransformation->setWidget(pages);
    addDockWidget(Qt::RightDockWidgetArea, DockTransformation);
    DockTransformation->setFloating(true);

    DockApplyCancel = new QDockWidget(tr("New Contour"), this);
    DockApplyCancel->setObjectName(QStringLiteral("TWApplyCancel"));
    DockApplyCancel->setAllowedAreas(Qt::NoDockWidgetArea);
    DockApplyCancel->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    DockApplyCancel->setWidget(new QWidget(DockApplyCancel));
    addDockWidget(Qt::RightDockWidgetArea, DockApplyCancel);
    DockApplyCancel->setFloating(true);
    DockApplyCancel->hide();

    StatusPanel0 = new QLabel(statusBar());
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(400);
    StatusPanel1 = new QLabel(statusBar());
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(50);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);
}

void TOVLMainForm::RestoreToolbarLayout() {
    auto s = OpenUserSettings();
    if (!s)
        return;
    const QByteArray state = LoadToolbarLayout(*s);
    if (state.isEmpty() || !restoreState(state)) {
        PlaceToolWindows = true;
        return;
    }
    // A tool window floating on a screen that is gone would be out of reach.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    for (QDockWidget* dock : {DockSamples, DockTransformation, DockApplyCancel}) {
        if (!dock->isFloating() || available.intersects(dock->geometry()))
            continue;
        dock->move(available.topLeft());
    }
}

bool TOVLMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TBEditZoomFactor) {
        if (event->type() == QEvent::FocusIn) {
            RememberedZoomText = TBEditZoomFactor->text().left(20);
        } else if (event->type() == QEvent::FocusOut && !QCoreApplication::closingDown()) {
            bool ok = false;
            TBEditZoomFactor->text().toDouble(&ok);
            if (!ok)
                TBEditZoomFactor->setText(RememberedZoomText);
            RememberedZoomText = TBEditZoomFactor->text().left(20);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TOVLMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!PlaceToolWindows)
        return;
    // First run: the floating tool windows start at the frame's right edge,
    // below the toolbars, rather than wherever the window system puts them.
    PlaceToolWindows = false;
    const QPoint corner = mapToGlobal(QPoint(width(), 0));
    DockTransformation->adjustSize();
    DockTransformation->move(corner.x() - DockTransformation->width() - 24, corner.y() + 96);
    DockApplyCancel->adjustSize();
    DockApplyCancel->move(corner.x() - DockApplyCancel->width() - 24, corner.y() + 96 + DockTransformation->height() + 8);
}

bool TOVLMainForm::event(QEvent* event) {
    // Hints go to the first panel; the status bar's own message line would
    // cover both panels.
    if (event->type() == QEvent::StatusTip) {
        StatusPanel0->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TOVLMainForm::RebuildWindowMenu() {
    MenuWindow->clear();
    auto add = [this](const char* name, const QString& text, void (TOVLMainForm::*slot)()) {
        QAction* a = MenuWindow->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    ActCascade = add("WindowCascadeItem", tr("&Cascade"), &TOVLMainForm::WindowCascadeItemClick);
    ActTile = add("WindowTileItem", tr("&Tile"), &TOVLMainForm::WindowTileItemClick);
    ActArrange = add("WindowArrangeItem", tr("&Arrange Icons"), &TOVLMainForm::WindowArrangeItemClick);
    ActMinimizeAll = add("WindowMinimizeItem", tr("&Minimize All"), &TOVLMainForm::WindowMinimizeItemClick);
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
    // A callback that fails leaves the history discarded; the user must know.
    doc->UndoManager.SetOnError([](const std::string& m) { Messages().Error(QString::fromStdString(m)); });
    doc->UndoManager.SetMaxCount(Settings().UndoOptionOverviewMaxCount);
    doc->UndoManager.SetMaxSize(int64_t(Settings().UndoOptionOverviewMaxSize) * 1024);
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
    connect(child, &TMDIChild::HintChanged, this, [this](const QString& hint) { StatusPanel0->setText(hint); });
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

bool TOVLMainForm::IsActiveChild(const QWidget* child) const {
    const QMdiSubWindow* active = Area->currentSubWindow();
    return active && child && active->widget() == child;
}

void TOVLMainForm::DisableUndoCommands() {
    for (const auto& [name, command] : {std::pair{"EditUndoItem", THistoryCommand::Undo},
                                        std::pair{"EditRedoItem", THistoryCommand::Redo},
                                        std::pair{"EditRepeatItem", THistoryCommand::Repeat}}) {
        QAction* a = Command(QString::fromLatin1(name));
        a->setEnabled(false);
        // Only the hint changes: the caption keeps its last text.
        a->setStatusTip(HistoryCommandText(command, false, QString()).Hint);
        a->setToolTip(a->statusTip());
    }
}

void TOVLMainForm::SetUndoCommands(TvrcUndoRedoRepeat* history) {
    const auto set = [this](const char* name, const THistoryCommandText& t) {
        QAction* a = Command(QString::fromLatin1(name));
        a->setEnabled(t.Enabled);
        a->setText(t.Caption);
        a->setStatusTip(t.Hint);
        a->setToolTip(t.Hint);
    };
    set("EditUndoItem", HistoryCommandText(THistoryCommand::Undo, history->CanUndo(),
                                           QString::fromStdString(history->UndoCaption())));
    set("EditRedoItem", HistoryCommandText(THistoryCommand::Redo, history->CanRedo(),
                                           QString::fromStdString(history->RedoCaption())));
    set("EditRepeatItem", HistoryCommandText(THistoryCommand::Repeat, history->CanRepeat(),
                                             QString::fromStdString(history->RepeatCaption())));
}

bool TOVLMainForm::ClipboardHasGlyphs() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(kGlyphSelectionFormat));
}

void TOVLMainForm::UpdatePasteCommand() {
    QMdiSubWindow* active = Area->currentSubWindow();
    if (!active)
        return;
    // Glyph editors (the contour format and bitmaps) get their own rule when they exist.
    if (OverviewOf(active))
        Command(QStringLiteral("EditPasteItem"))->setEnabled(ClipboardHasGlyphs());
}

void TOVLMainForm::UpdateMenuItems() {
    if (Closing)
        return;
    const QList<QMdiSubWindow*> windows = Area->subWindowList();
    const bool any = !windows.isEmpty();
    const auto enable = [this](std::initializer_list<const char*> names, bool on) {
        for (const char* name : names)
            if (QAction* a = Command(QString::fromLatin1(name)))
                a->setEnabled(on);
    };
    for (QAction* a : {ActClose, ActCloseAll, ActSave, ActSaveAs, ActSaveAll})
        a->setEnabled(any);
    enable({"FilePrintItem", "FontTestItem", "FontInstallItem", "GlyphDeleteItem", "GlyphClearItem", "GlyphInsertItem",
            "GlyphSelectAllItem", "GlyphClearSelectionItem", "ContoursDeleteItem", "ViewRefreshItem", "FontInfoItem",
            "GeneralHeaderItem", "GeneralMetricsItem", "GeneralPlatformItem", "GeneralPostItem", "GeneralCmapItem",
            "GeneralNameItem", "GeneralKerningItem", "GeneralGrayscaleItem", "WindowCascadeItem", "WindowTileItem",
            "WindowArrangeItem", "WindowMinimizeItem"},
           any);
    enable({"ContoursNewItem", "ModeContourItem", "ModePointItem"}, false);

    const auto noEditor = [&] {
        enable({"ContoursChangeDirectionItem", "ContoursImportImageItem", "PointsAddItem", "PointsDeleteItem",
                "PointsOnCurveItem", "PointsOffCurveItem"},
               false);
        for (QAction* a : DrawingControls)
            a->setEnabled(false);
        TBEditZoomFactor->clear();
    };

    QMdiSubWindow* active = Area->currentSubWindow();
    if (!any) {
        enable({"EditCutItem", "EditCopyItem", "EditPasteItem", "ContoursDeleteItem"}, false);
        DisableUndoCommands();
        noEditor();
    } else if (TMDIChild* overview = OverviewOf(active)) {
        Command(QStringLiteral("EditPasteItem"))->setEnabled(ClipboardHasGlyphs());
        if (overview->HasDocument()) {
            TvrcUndoRedoRepeat& history = overview->Document()->UndoManager;
            SetUndoCommands(&history);
            // A font whose changes can still be undone is a changed font,
            // also after Save.
            if (history.CanUndo())
                overview->Document()->Modified = true;
        }
        enable({"GlyphDeleteItem", "GlyphClearItem", "GlyphInsertItem"}, true);
        enable({"ContoursDeleteItem"}, false);
        noEditor();
        overview->UpdateSelectionCommands();
    }
    // Glyph editors and the composite editor: their rows come with them; until
    // then any other active child keeps what the previous window set.
    update();
}

void TOVLMainForm::SetSelectionCommandsEnabled(bool anySelected) {
    AnySelected = anySelected;
    for (const char* name : {"EditCutItem", "EditCopyItem", "GlyphDeleteItem", "GlyphClearItem",
                             "GlyphClearSelectionItem"})
        Command(QString::fromLatin1(name))->setEnabled(anySelected);
}

void TOVLMainForm::UpdateAllUndoObjects() {
    const TOVLSettings& s = Settings();
    for (TMDIChild* o : Overviews()) {
        if (!o->HasDocument())
            continue;
        o->Document()->UndoManager.SetMaxCount(s.UndoOptionOverviewMaxCount);
        o->Document()->UndoManager.SetMaxSize(int64_t(s.UndoOptionOverviewMaxSize) * 1024);
    }
    // Glyph editors' histories join here when the editors exist.
    UpdateMenuItems();
}

void TOVLMainForm::ViewUpdateWindowsItemClick() {
    const QList<QMdiSubWindow*> windows = Area->subWindowList();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (TMDIChild* o = OverviewOf(*it)) {
            o->LayoutGrid();
            o->Redraw();
        } else if (*it && (*it)->widget()) {
            (*it)->widget()->update();
        }
    }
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
