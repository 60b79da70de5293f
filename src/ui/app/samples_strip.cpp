/*
 * Implements the Samples tool window in three layers. TSamplesGeometry does the cell arithmetic
 * without widgets: columns, visible rows, snapping to whole cells, and which glyph lies under a
 * point. TSamplesImage is the painted surface; it holds the current bitmap and turns mouse, leave
 * and resize events into signals. TSamplesStrip owns the samples font, the scroll bar and the
 * context menu, and reacts to those signals. It keeps image, scroll range and dock size in step:
 * each resize queues one fit, and each fit redraws and updates the range. A drag carries the block
 * the handed-in builder makes for the hovered glyph.
 */
#include "app/samples_strip.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "edit/contour_block.h"
#include "font/font.h"
#include "font/glyf.h"
#include "font/templates.h"
#include "overview/overview_layout.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "render/glyph_drawing.h"
#include "render/scanline_fill.h"

namespace ovl {

// --- geometry -----------------------------------------------------------------------

int TSamplesGeometry::Columns(int imageWidth) const {
    // A strip narrower than a cell still shows one column.
    return W > 0 ? std::max(1, imageWidth / W) : 1;
}

// Only whole rows count: a 120-pixel image with 56-pixel cells shows 2 rows; a non-positive cell
// height gives 0.
int TSamplesGeometry::VisibleRows(int imageHeight) const { return H > 0 ? std::max(0, imageHeight / H) : 0; }

namespace {
// Rounds a side down to whole cells but never below one cell: side 150 with cell 64 gives 128,
// side 40 gives 64; a non-positive cell leaves the side as it is.
int Snap(int side, int cell) {
    if (cell <= 0)
        return side;
    if (side < cell)
        return cell;
    return side - side % cell;
}
}  // namespace

// Docked left only the width snaps, docked at the top only the height; floating, both sides snap.
QSize TSamplesGeometry::Fit(QSize image, TSamplesDock dock) const {
    QSize out = image;
    if (dock != TSamplesDock::Left)
        out.setHeight(Snap(image.height(), H));
    if (dock != TSamplesDock::Top)
        out.setWidth(Snap(image.width(), W));
    return out;
}

// A floating window keeps its size.
QSize TSamplesGeometry::Docked(QSize image, TSamplesDock dock) const {
    QSize out = image;
    if (dock == TSamplesDock::Top)
        out.setHeight(H);
    else if (dock == TSamplesDock::Left)
        out.setWidth(W);
    return out;
}

// Rows count from the scroll position. With 64x56 cells and 3 columns, position 2 and the point
// (130, 60), the row is 60/56+2 = 3 and the index is 3*3+130/64 = 11.
int TSamplesGeometry::HoveredSample(int x, int y, QSize image, int position, int glyphCount) const {
    const int columns = Columns(image.width());
    if (x < 0 || y < 0 || W <= 0 || H <= 0 || x >= columns * W)
        return -1;
    const int i = (y / H + position) * columns + x / W;
    return i < glyphCount ? i : -1;
}

// --- image -------------------------------------------------------------------------

TSamplesImage::TSamplesImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SamplesImagePresentation"));
    // Tracking makes Hovered fire with no button held, so the hovered sample follows the pointer.
    setMouseTracking(true);
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TSamplesImage::SetBitmap(QImage bitmap) {
    Picture = std::move(bitmap);
    update();
}

// Repaints only the damaged rectangle; any part outside the bitmap, as right after a grow, shows
// the window colour.
void TSamplesImage::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = event->rect();
    p.fillRect(r, palette().window());
    if (!Picture.isNull()) {
        const QRect part = r & Picture.rect();
        if (!part.isEmpty())
            p.drawImage(part.topLeft(), Picture, part);
    }
}

void TSamplesImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit Hovered(at);
    // Clearing Pressed lets each press emit DragWanted at most once, however long the mouse keeps
    // moving.
    if (Pressed && (event->buttons() & Qt::LeftButton) &&
        (at - PressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        Pressed = false;
        emit DragWanted();
    }
}

void TSamplesImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Pressed = true;
        PressedAt = event->position().toPoint();
        // Emitting on press sets the hovered sample even when the pointer did not move before the
        // click.
        emit Hovered(PressedAt);
    }
    QWidget::mousePressEvent(event);
}

void TSamplesImage::mouseReleaseEvent(QMouseEvent* event) {
    // Any release ends a pending drag gesture.
    Pressed = false;
    QWidget::mouseReleaseEvent(event);
    emit Released();
}

void TSamplesImage::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit Left();
}

void TSamplesImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Resized();
}

// --- strip -------------------------------------------------------------------------

TSamplesStrip::TSamplesStrip(QMainWindow& frame, QDockWidget& dock, TSampleBlockBuilder builder)
    : QWidget(&dock), Frame(frame), Dock(dock), Builder(std::move(builder)) {
    setObjectName(QStringLiteral("SamplesStrip"));
    // Cell sizes are clamped to at least 1, so Columns and VisibleRows never divide by zero.
    Geo.W = std::max(1, Settings().SamplesSingleWidth);
    Geo.H = std::max(1, Settings().SamplesSingleHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    SamplesImagePresentation = new TSamplesImage(this);
    SamplesPanel = new QWidget(this);
    SamplesPanel->setObjectName(QStringLiteral("SamplesPanel"));
    // The panel has a fixed width, so the image gets the rest of the strip's width through its
    // stretch factor.
    SamplesPanel->setFixedWidth(TSamplesGeometry::kPanelWidth);
    auto* panel = new QVBoxLayout(SamplesPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    SamplesScrollBar = new QScrollBar(Qt::Vertical, SamplesPanel);
    SamplesScrollBar->setObjectName(QStringLiteral("SamplesScrollBar"));
    SamplesScrollBar->setFixedWidth(TSamplesGeometry::kPanelWidth);
    SamplesScrollBar->setMinimumHeight(0);
    // An empty range until UpdateSamplesScrollRange sets it for a loaded, sized font.
    SamplesScrollBar->setRange(0, 0);
    panel->addWidget(SamplesScrollBar);
    row->addWidget(SamplesImagePresentation, 1);
    row->addWidget(SamplesPanel);
    // Panel plus one pixel keeps the image at least one pixel wide.
    setMinimumSize(TSamplesGeometry::kPanelWidth + 1, 1);

    PMSamplesWindow = new QMenu(this);
    PMSamplesWindow->setObjectName(QStringLiteral("PMSamplesWindow"));
    PMSamplesRows = PMSamplesWindow->addMenu(tr("&Rows"));
    PMSamplesRows->setObjectName(QStringLiteral("PMSamplesRows"));
    PMSamplesColumns = PMSamplesWindow->addMenu(tr("&Columns"));
    PMSamplesColumns->setObjectName(QStringLiteral("PMSamplesColumns"));
    // Each action's lambda captures its own n, so "&3 rows" calls SetRows(3).
    for (int n : {1, 2, 3, 4, 6, 12}) {
        QAction* r = PMSamplesRows->addAction(n == 1 ? tr("&1 row") : tr("&%1 rows").arg(n));
        r->setObjectName(QStringLiteral("N%1rows1").arg(n));
        connect(r, &QAction::triggered, this, [this, n] { SetRows(n); });
        QAction* c = PMSamplesColumns->addAction(n == 1 ? tr("&1 column") : tr("&%1 columns").arg(n));
        c->setObjectName(QStringLiteral("N%1columns1").arg(n));
        connect(c, &QAction::triggered, this, [this, n] { SetColumns(n); });
    }
    PMSamplesWindow->addSeparator();
    QAction* hide = PMSamplesWindow->addAction(tr("&Hide"));
    hide->setObjectName(QStringLiteral("Hide1"));
    connect(hide, &QAction::triggered, &Dock, &QWidget::hide);

    // Scrolling redraws from the new top row.
    connect(SamplesScrollBar, &QScrollBar::valueChanged, this, [this] { RedrawSamples(); });
    connect(SamplesImagePresentation, &TSamplesImage::Hovered, this,
            [this](QPoint at) { SamplesImagePresentationMouseMove(at); });
    connect(SamplesImagePresentation, &TSamplesImage::DragWanted, this, [this] { StartSampleDrag(); });
    connect(SamplesImagePresentation, &TSamplesImage::Released, this, [this] {
        Frame.raise();
        Frame.activateWindow();
    });
    // Fitted once the layout has settled, never from inside it.
    connect(SamplesImagePresentation, &TSamplesImage::Resized, this, [this] {
        if (FitQueued)
            return;
        FitQueued = true;
        QTimer::singleShot(0, this, [this] {
            FitQueued = false;
            FitSamplesWindow();
        });
    });
    // Moving to another side and floating or re-docking both re-apply the docked size.
    connect(&Dock, &QDockWidget::dockLocationChanged, this, [this] { DockLocationChanged(); });
    connect(&Dock, &QDockWidget::topLevelChanged, this, [this] { DockLocationChanged(); });

    LoadSamplesFont();
}

TSamplesStrip::~TSamplesStrip() = default;

TSamplesDock TSamplesStrip::DockSide() const {
    if (Dock.isFloating())
        return TSamplesDock::Floating;
    return Frame.dockWidgetArea(&Dock) == Qt::TopDockWidgetArea ? TSamplesDock::Top : TSamplesDock::Left;
}

void TSamplesStrip::LoadSamplesFont() {
    Font = std::make_unique<TFTfont>();
    Font->OnMessage = [](const TMessage& m) { Messages().Error(QString::fromStdString(m.text)); };
    const QString path = Settings().SamplesFilename;
    // An empty path or a missing file skips LoadFromFile entirely, so no error message is raised
    // for it.
    Loaded = !path.isEmpty() && QFileInfo(path).isFile() && Font->LoadFromFile(QFile::encodeName(path).toStdString());
    if (!Loaded) {
        // The built-in samples, without a message of their own.
        Font = std::make_unique<TFTfont>();
        Loaded = LoadTemplateFont(TTemplateKind::Samples, *Font);
    }
    // An index from the old font may not exist in the new one.
    Hovered = -1;
    // Returns at once while the strip is hidden, as it is during the constructor.
    FitSamplesWindow();
}

void TSamplesStrip::ReloadSamplesFont() {
    // The cell sizes of the Preferences apply at once.
    Geo.W = std::max(1, Settings().SamplesSingleWidth);
    Geo.H = std::max(1, Settings().SamplesSingleHeight);
    // The old font and any drag block are dropped first, so nothing drawn or dragged afterwards
    // refers to the previous font.
    Font.reset();
    Loaded = false;
    DragBlock.clear();
    LoadSamplesFont();
    RedrawSamples();
    UpdateSamplesScrollRange();
    FitSamplesWindow();
}

bool TSamplesStrip::DrawSamples(QImage& bitmap, double size) {
    if (!Loaded || !Font)
        return false;
    // The early return above comes before this, so the override is restored on every path that
    // sets it.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int W = Geo.W, H = Geo.H;
    const int columns = Geo.Columns(bitmap.width());
    const int rows = Geo.VisibleRows(bitmap.height());
    const int p = SamplesScrollBar->value();
    const int n = Font->NumGlyphs();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Falls back to 96 dpi when there is no primary screen.
    const int dpi = screen ? int(std::lrint(screen->logicalDotsPerInchY())) : 96;
    // Alpha is forced opaque so the cell face matches the opaque RGB32 target.
    const uint32_t face = palette().button().color().rgb() | 0xFF000000u;
    // The glyph box is 1.5 times the size, centred: cell 64x56 and size 20 give side 30, originX
    // 17 and originY 13.
    const int glyphSide = int(std::lrint(1.5 * size));
    const int originY = (H - glyphSide) / 2;
    const int originX = (W - glyphSide) / 2;
    bool ok = true;
    const int first = std::max(1, p * columns);
    // The loop ends one row below the visible rows: 3 columns, p 2 and 4 rows give last = min(n,
    // 21), and glyph 21 sits in row 6, the partly shown one.
    const int last = std::min(n, (p + rows + 1) * columns);
    for (int g = first; g <= last; ++g) {
        TPixelBuffer cell(W, H, face);
        cell.Pen = 0xFF000080u;  // navy
        if (!DrawGlyphToBitmap(*Font, g, size, -1, originY, originX, TScreenResolution{dpi, dpi}, cell)) {
            // One failed glyph makes the call return false, but the other cells are still drawn;
            // the failed cell is wiped back to the plain face.
            ok = false;
            cell.Reset(W, H, face);
        }
        // The black bottom row and right column of each cell form the grid lines between
        // neighbours.
        for (int x = 0; x < W; ++x)
            cell.Set(x, H - 1, 0xFF000000u);
        for (int y = 0; y < H; ++y)
            cell.Set(W - 1, y, 0xFF000000u);
        // Cell position comes from the glyph's 0-based index: with 3 columns, p 2 and g 10, left
        // is 0 and top is (3-2)*H.
        const int left = ((g - 1) % columns) * W;
        const int top = ((g - 1) / columns - p) * H;
        for (int y = 0; y < H; ++y) {
            const int by = top + y;
            if (by < 0 || by >= bitmap.height())
                continue;
            // Clips horizontally, so only the columns that fall inside the bitmap are copied; the
            // cast relies on RGB32's 32 bits per pixel.
            const int from = std::max(0, -left);
            const int to = std::min(W, bitmap.width() - left);
            if (to <= from)
                continue;
            std::copy(cell.Row(y) + from, cell.Row(y) + to,
                      reinterpret_cast<uint32_t*>(bitmap.scanLine(by)) + left + from);
        }
    }
    QGuiApplication::restoreOverrideCursor();
    return ok;
}

void TSamplesStrip::RedrawSamples() {
    // With nothing loaded, the last bitmap stays shown.
    if (!Loaded)
        return;
    const QSize size = SamplesImagePresentation->size();
    // An empty presentation would give a null image.
    if (size.isEmpty())
        return;
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(palette().window().color());
    // The result is ignored: failed glyphs just show blank cells.
    DrawSamples(bitmap, Settings().SamplesGlyphSize);
    SamplesImagePresentation->SetBitmap(std::move(bitmap));
}

void TSamplesStrip::UpdateSamplesScrollRange() {
    if (!Loaded || !Font)
        return;
    const QSize image = SamplesImagePresentation->size();
    // Uses the overview window's scrolling arithmetic, fed with this font's glyph count and the
    // sample cell size.
    const TOverviewGeometry g =
        TOverviewGeometry::Compute(Font->NumGlyphs(), image.width(), image.height(), Geo.W, Geo.H);
    // The blocker keeps clamping from redrawing through valueChanged; the check at the end redraws
    // once, only if the value actually moved.
    const QSignalBlocker block(SamplesScrollBar);
    const int before = SamplesScrollBar->value();
    if (g.ScrollEnabled) {
        SamplesScrollBar->setPageStep(g.PageStep);
        SamplesScrollBar->setMaximum(g.ScrollMaximum);
        SamplesScrollBar->setEnabled(true);
    } else {
        SamplesScrollBar->setPageStep(std::max(1, g.PageStep));
        // With scrolling off, the view goes back to the top and the page step stays at least 1.
        SamplesScrollBar->setValue(0);
        SamplesScrollBar->setMaximum(0);
        SamplesScrollBar->setEnabled(false);
    }
    if (SamplesScrollBar->value() != before)
        RedrawSamples();
}

void TSamplesStrip::Resize(QSize strip) {
    // Works on the change in strip size; no change means no resize request.
    const QSize delta = strip - size();
    if (delta.isNull())
        return;
    // Docked, only the dimension across the dock changes: width at the left, height at the top.
    // Floating, the dock window itself grows by delta.
    switch (DockSide()) {
    case TSamplesDock::Left: Frame.resizeDocks({&Dock}, {Dock.width() + delta.width()}, Qt::Horizontal); break;
    case TSamplesDock::Top: Frame.resizeDocks({&Dock}, {Dock.height() + delta.height()}, Qt::Vertical); break;
    case TSamplesDock::Floating: Dock.resize(Dock.size() + delta); break;
    }
}

void TSamplesStrip::FitSamplesWindow() {
    // Each resize may raise another: the size is worked out once, applied
    // once, and whatever the dock layout then grants is kept.
    if (Fitting || !isVisible())
        return;
    // Guards re-entry, since Resize can raise resize events before it returns.
    Fitting = true;
    const QSize image = SamplesImagePresentation->size();
    const QSize target = Geo.Fit(image, DockSide());
    // At most two corrections in a row: if the layout keeps granting another size, the third call
    // accepts it. For an image 150 wide with W 64 docked left, the target is 128 and the strip
    // shrinks by 22.
    if (target != image && FitAttempts < 2) {
        ++FitAttempts;
        Resize(size() + (target - image));
    } else {
        FitAttempts = 0;
    }
    Fitting = false;
    // Redraw and scroll range follow the size the widget has now, whether or not a resize was
    // asked for.
    RedrawSamples();
    UpdateSamplesScrollRange();
    // A floating window stays within reach.
    if (Dock.isFloating()) {
        if (const QScreen* screen = Dock.screen()) {
            const QRect s = screen->geometry();
            QPoint at = Dock.pos();
            // Keeps at least 48 pixels reachable: on a 1920-wide screen, x 1900 moves to 1872.
            if (at.x() + Dock.width() < 48)
                at.setX(48 - Dock.width());
            if (at.x() >= s.width() - 48)
                at.setX(s.width() - 48);
            if (at.y() >= s.height() - 48)
                at.setY(s.height() - 48);
            if (at != Dock.pos())
                Dock.move(at);
        }
    }
}

// Docking at the top leaves one row of height, at the left one column of width; the attempt count
// restarts for the next fit.
void TSamplesStrip::DockLocationChanged() {
    const QSize image = SamplesImagePresentation->size();
    const QSize target = Geo.Docked(image, DockSide());
    FitAttempts = 0;
    if (target != image)
        Resize(size() + (target - image));
    RedrawSamples();
    UpdateSamplesScrollRange();
}

void TSamplesStrip::SetRows(int n) {
    FitAttempts = 0;
    // For example, 3 rows at H 56 ask for a strip 168 pixels tall, keeping the width.
    Resize(QSize(width(), Geo.RowsHeight(n)));
}

void TSamplesStrip::SetColumns(int n) {
    FitAttempts = 0;
    // ColumnsWidth counts one cell more than n: 2 columns at W 64 ask for a strip 192 wide.
    Resize(QSize(Geo.ColumnsWidth(n), height()));
}

void TSamplesStrip::PMSamplesWindowPopup() {
    // The side that follows the dock cannot be set.
    const TSamplesDock side = DockSide();
    PMSamplesColumns->setEnabled(side != TSamplesDock::Top);
    PMSamplesRows->setEnabled(side != TSamplesDock::Left);
}

void TSamplesStrip::contextMenuEvent(QContextMenuEvent* event) {
    // Enabling is refreshed just before each popup, so it matches the dock side at that moment.
    PMSamplesWindowPopup();
    PMSamplesWindow->popup(event->globalPos());
}

void TSamplesStrip::SamplesImagePresentationMouseMove(QPoint at) {
    if (!Loaded || !Font)
        return;
    // Kept for SampleMimeData when a drag begins; -1 when off the cells.
    Hovered = Geo.HoveredSample(at.x(), at.y(), SamplesImagePresentation->size(), SamplesScrollBar->value(),
                                Font->NumGlyphs());
}

QMimeData* TSamplesStrip::SampleMimeData() {
    // Cleared first, so a refused drag leaves no stale block behind.
    DragBlock.clear();
    if (!Loaded || !Font || Hovered < 0 || !Builder || !Font->Glyf)
        return nullptr;
    // Hovered is 0-based; glyph numbers start at 1.
    const int g = Hovered + 1;
    // Only simple glyphs with at least one contour can be dragged.
    if (!Font->Glyf->Valid(g) || Font->Glyf->Kind(g) != GlyphSimple || Font->Glyf->Counts(g).contours <= 0)
        return nullptr;
    DragBlock = Builder(*Font, g);
    if (DragBlock.isEmpty())
        return nullptr;
    // The block also stays in DragBlock, readable through SampleDragBlock.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kGlyphContoursFormat), DragBlock);
    return mime;
}

bool TSamplesStrip::StartSampleDrag() {
    QMimeData* mime = SampleMimeData();
    if (!mime)
        return false;
    auto* drag = new QDrag(SamplesImagePresentation);
    drag->setMimeData(mime);
    // Blocks until the drop or a cancel; a cancelled drag still returns true.
    drag->exec(Qt::CopyAction);
    return true;
}

}  // namespace ovl
