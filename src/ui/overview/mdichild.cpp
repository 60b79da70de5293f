/*
 * Shows an open font as a scrolling grid of glyph cells and owns that font. The vertical scroll
 * bar counts rows, and LayoutGrid turns the settings and the viewport size into the grid and the
 * scroll range. paintEvent draws each visible cell from a cache of rendered images keyed by
 * 0-based glyph index. When many cells are missing it renders them in parallel through
 * DrawNewCells, otherwise one at a time through CellImage. Selection lives in the document's glyph
 * table, which numbers glyphs from 1, and is shown by inverting cached images, so selecting never
 * re-renders. Commands go to the host as signals, and Redraw rebuilds the captions and empties the
 * cache unless LockRedraw holds it off.
 */
#include "overview/mdichild.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "font/font.h"
#include "overview/overview_host.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace ovl {

namespace {
// Rendered cells kept for scrolling back; about 15 MB with the default cell size.
constexpr int kMaxCachedCells = 1024;
}  // namespace

TMDIChild::TMDIChild(IOverviewHost* host, TWindowTag tag, QWidget* parent)
    : QAbstractScrollArea(parent), Host(host), WindowTag(tag) {
    tag.AttachTo(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    // paintEvent fills the damaged area with white itself.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_DeleteOnClose, false);  // the sub-window owns and deletes us
    BuildPopupMenu();
    // No document is attached yet, so this only fills the cell style from the settings.
    LayoutGrid();
}

TMDIChild::~TMDIChild() = default;

void TMDIChild::AddGlyphEditor(QWidget* editor) {
    // Null editors and editors already in the list are ignored.
    if (editor && !Editors.contains(editor))
        Editors.append(editor);
}

QList<QWidget*> TMDIChild::GlyphEditors() const {
    QList<QWidget*> list;
    // Entries become null once their editor is destroyed, and only live editors are returned.
    for (const QPointer<QWidget>& e : Editors)
        if (e)
            list.append(e);
    return list;
}

bool TMDIChild::CloseGlyphEditors() {
    for (QWidget* e : GlyphEditors()) {
        // An editor inside a sub-window closes with its frame.
        QWidget* window = e->parentWidget() && e->parentWidget()->inherits("QMdiSubWindow") ? e->parentWidget() : e;
        // The first editor that refuses to close stops the loop; the list is left as it was and
        // the caller gets false.
        if (!window->close())
            return false;
    }
    Editors.clear();
    return true;
}

void TMDIChild::AttachDocument(std::unique_ptr<TFTfont> document) {
    Doc = std::move(document);
    HasDoc = Doc != nullptr;
    // Cached cells belong to the previous document and are dropped; captions are built only when a
    // document was passed in.
    Cells.clear();
    if (HasDoc)
        Captions.Build(*Doc);
}

void TMDIChild::SetFileName(const QString& fileName, bool untitled) {
    Name = fileName;
    IsUntitled = untitled;
    setWindowTitle(fileName);
}

int TMDIChild::TopRow() const { return verticalScrollBar()->value(); }

void TMDIChild::LayoutGrid() {
    const TOVLSettings& s = Settings();
    CellStyle.SingleWidth = s.SingleWidth;
    CellStyle.SingleHeight = s.SingleHeight;
    CellStyle.GlyphSize = s.GlyphSize;
    CellStyle.UseColor = s.UseColor;
    CellStyle.CaptionFont = font();
    // Falls back to the primary screen before the widget is on a screen; the vertical logical DPI
    // scales the glyph size.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        CellStyle.Dpi = screen->logicalDotsPerInchY();
    if (!HasDoc)
        return;
    const QSize size = viewport()->size();
    // A font without a glyf table counts as zero glyphs.
    Grid = TOverviewGeometry::Compute(Doc->HasGlyf() ? Doc->Glyf->Count() : 0, size.width(), size.height(),
                                      CellStyle.SingleWidth, CellStyle.CellHeight());
    QScrollBar* bar = verticalScrollBar();
    // The bar's signals are held while its range changes, so a clamped value does not call
    // scrollContentsBy; the callers repaint themselves.
    const QSignalBlocker block(bar);
    bar->setRange(0, Grid.ScrollMaximum);
    bar->setPageStep(Grid.PageStep);
    bar->setSingleStep(1);
    bar->setEnabled(Grid.ScrollEnabled);
}

void TMDIChild::Redraw() {
    // While locked, Redraw does nothing; UnlockRedraw runs it once the count drops back to zero.
    if (Lock > 0)
        return;
    LayoutGrid();
    if (HasDoc) {
        Captions.Build(*Doc);
        Cells.clear();
        viewport()->update();
    }
    UpdateSelectionCommands();
}

void TMDIChild::LockRedraw() { ++Lock; }

void TMDIChild::UnlockRedraw() {
    if (--Lock <= 0) {
        // An unlock without a matching lock leaves the count at zero rather than negative.
        Lock = 0;
        Redraw();
    }
}

void TMDIChild::UpdateSelectionCommands() {
    // Only the active window's selection decides what the commands can do.
    if (HasDoc && Host != nullptr && Host->IsActiveOverview(this))
        emit SelectionChanged(Doc->HasGlyf() && Doc->Glyf->SelectedCount() > 0);
}

// Rows are placed relative to the top row; e.g. with 10 columns, width 52 and cell height 70,
// index 23 with top row 1 lies at (156, 70).
QRect TMDIChild::CellRect(int index) const {
    const int column = index % Grid.Columns;
    const int row = index / Grid.Columns;
    return QRect(column * CellStyle.SingleWidth, (row - TopRow()) * CellStyle.CellHeight(), CellStyle.SingleWidth,
                 CellStyle.CellHeight());
}

void TMDIChild::ToggleSelection(int index) {
    // index is 0-based, while the glyph table counts from 1.
    if (!HasDoc || !Doc->HasGlyf() || !Doc->Glyf->Valid(index + 1))
        return;
    Doc->Glyf->SetSelected(index + 1, !Doc->Glyf->IsSelected(index + 1));
    viewport()->update(CellRect(index));
    UpdateSelectionCommands();
}

void TMDIChild::SetAllSelection(bool value) {
    if (!HasDoc || !Doc->HasGlyf())
        return;
    const auto [first, last] = Grid.VisibleGlyphs(TopRow(), Doc->Glyf->Count());
    for (int g = 1; g <= Doc->Glyf->Count(); ++g) {
        if (Doc->Glyf->IsSelected(g) == value)
            continue;
        Doc->Glyf->SetSelected(g, value);
        // Only changed cells that are on screen are repainted; first to last is a half-open range
        // of 0-based indices.
        if (g - 1 >= first && g - 1 < last)
            viewport()->update(CellRect(g - 1));
    }
    UpdateSelectionCommands();
}

void TMDIChild::GlyphAt(int x, int y) {
    if (!HasDoc)
        return;
    const int count = Doc->HasGlyf() ? Doc->Glyf->Count() : 0;
    Current = Grid.GlyphAt(x, y, TopRow(), count, CellStyle.SingleWidth, CellStyle.CellHeight());
    const QString hint =
        Current < 0 ? QString() : GlyphHint(Captions.Kind(Current), Captions.Name(Current), Captions.Mapped(Current));
    // HintChanged fires only when the text differs, so moving within one cell emits nothing.
    if (hint != HintText) {
        HintText = hint;
        emit HintChanged(HintText);
    }
}

// The returned reference points into the cache and holds only until the cache next changes;
// paintEvent draws each cell before its next call.
const QImage& TMDIChild::CellImage(int index) {
    auto it = Cells.find(index);
    if (it != Cells.end())
        return *it;
    // Rendered counts every cell rendered, both here and in DrawNewCells.
    ++Rendered;
    QImage cell =
        RenderCell(*Doc, index + 1, Captions.Name(index), Captions.Kind(index), Captions.Mapped(index), CellStyle);
    return *Cells.insert(index, std::move(cell));
}

void TMDIChild::DrawNewCells(int first, int last, const QRect& area) {
    std::vector<int> missing;
    for (int i = first; i < last; ++i)
        if (CellRect(i).intersects(area) && !Cells.contains(i))
            missing.push_back(i);
    // hardware_concurrency may return 0, so at least one core is assumed.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    // A row or two of new cells (a scroll step) costs less than starting
    // threads: CellImage draws those one by one.
    const int workers = std::min(cores, int(missing.size()) / 32);
    if (workers < 2)
        return;
    // The document is read here, on the UI thread; the workers draw each
    // cell's prepared outline into its own pixels, in contiguous runs of
    // cells, and are joined before anything is painted.
    std::vector<TCellDrawing> cells;
    cells.reserve(missing.size());
    for (const int i : missing)
        cells.push_back(PrepareCell(*Doc, i + 1, CellStyle));
    std::vector<std::thread> threads;
    // E.g. 100 cells on 3 workers give chunk 34 and runs 0-34, 34-68 and 68-100; each thread
    // writes only its own elements, and the vector is not resized while they run.
    const size_t n = cells.size(), chunk = (n + size_t(workers) - 1) / size_t(workers);
    for (size_t from = 0; from < n; from += chunk)
        threads.emplace_back([&cells, from, to = std::min(n, from + chunk)] {
            for (size_t k = from; k < to; ++k)
                DrawCellGlyph(cells[k]);
        });
    for (std::thread& t : threads)
        t.join();
    // The captions and the cache are touched only here, after the join, on the UI thread.
    for (size_t k = 0; k < n; ++k) {
        const int i = missing[k];
        ++Rendered;
        Cells.insert(i, FinishCell(cells[k], Captions.Name(i), Captions.Kind(i), Captions.Mapped(i), CellStyle));
    }
}

void TMDIChild::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    if (!HasDoc || !Doc->HasGlyf())
        return;
    const auto [first, last] = Grid.VisibleGlyphs(TopRow(), Doc->Glyf->Count());
    // At 1024 cached cells, those more than 256 before the first visible cell, or 256 or more past
    // the last, are dropped.
    if (Cells.size() >= kMaxCachedCells) {
        // Drop the cells farthest from view; those on screen must survive, or
        // every step after the limit would render the whole page again.
        const int keep = kMaxCachedCells / 2;
        for (auto it = Cells.begin(); it != Cells.end();)
            it = (it.key() < first - keep / 2 || it.key() >= last + keep / 2) ? Cells.erase(it) : std::next(it);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // DrawNewCells fills the cache ahead of the loop, so the loop mostly finds its cells cached.
    DrawNewCells(first, last, event->rect());
    for (int i = first; i < last; ++i) {
        const QRect r = CellRect(i);
        if (!r.intersects(event->rect()))
            continue;
        const QImage& cell = CellImage(i);
        // The cached image stays unselected, and a selected cell draws an inverted copy of it.
        if (Doc->Glyf->IsSelected(i + 1)) {
            QImage inverted = cell;
            inverted.invertPixels();
            p.drawImage(r.topLeft(), inverted);
        } else {
            p.drawImage(r.topLeft(), cell);
        }
    }
    QApplication::restoreOverrideCursor();
}

void TMDIChild::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    LayoutGrid();
    viewport()->update();
}

// Cell positions depend on TopRow, so any scroll repaints the whole viewport instead of moving
// pixels.
void TMDIChild::scrollContentsBy(int, int) { viewport()->update(); }

void TMDIChild::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    GlyphAt(pos.x(), pos.y());
    setFocus(Qt::MouseFocusReason);
    if (!HasDoc)
        return;
    if (event->button() == Qt::LeftButton) {
        // A plain click replaces the selection, while a Ctrl-click toggles the clicked glyph on
        // top of it; a plain click on no glyph only clears the selection.
        if (!(event->modifiers() & Qt::ControlModifier))
            SetAllSelection(false);
        if (Current >= 0)
            ToggleSelection(Current);
        UpdateSelectionCommands();
    } else if (event->button() == Qt::RightButton) {
        // A right click on a selected glyph keeps the selection the menu acts on.
        if (Current >= 0 && !Doc->Glyf->IsSelected(Current + 1))
            SelectOnly(Current);
        UpdatePopupMenu();
        Popup->popup(event->globalPosition().toPoint());
    }
}

void TMDIChild::mouseMoveEvent(QMouseEvent* event) {
    // The move that merely reports where the pointer rests when the window
    // appears must not change the current glyph.
    if (!FirstMouseMoveSeen) {
        FirstMouseMoveSeen = true;
        return;
    }
    const QPoint pos = event->position().toPoint();
    GlyphAt(pos.x(), pos.y());
}

void TMDIChild::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    GlyphAt(pos.x(), pos.y());
    // EditGlyphRequested carries the 1-based glyph number.
    if (Current >= 0)
        emit EditGlyphRequested(Current + 1);
}

void TMDIChild::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse opens the menu on the button press; this is the menu key.
    if (event->reason() == QContextMenuEvent::Mouse || !HasDoc)
        return;
    UpdatePopupMenu();
    const QRect r = Current >= 0 ? CellRect(Current) : QRect();
    // From the keyboard, the menu opens at the current cell's centre, or at the viewport's
    // top-left when there is no current glyph.
    Popup->popup(viewport()->mapToGlobal(r.isValid() ? r.center() : QPoint(0, 0)));
}

void TMDIChild::GoToGlyph(int glyphId) {
    // glyphId is 0-based here, like Current.
    if (!HasDoc || glyphId < 0 || glyphId >= Document()->NumGlyphs())
        return;
    // Scrolls first, so the cell rects that SelectOnly repaints are the ones now on screen.
    EnsureVisible(glyphId);
    SelectOnly(glyphId);
    Current = glyphId;
    viewport()->update();
}

void TMDIChild::SelectOnly(int index) {
    SetAllSelection(false);
    ToggleSelection(index);
}

void TMDIChild::EnsureVisible(int index) {
    const int row = index / Grid.Columns;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls only as far as needed; e.g. with 10 columns, 4 visible rows and top row 0, index 57
    // (row 5) sets the top row to 2.
    if (row < bar->value())
        bar->setValue(row);
    else if (Grid.VisibleRows > 0 && row >= bar->value() + Grid.VisibleRows)
        bar->setValue(row - Grid.VisibleRows + 1);
}

void TMDIChild::keyPressEvent(QKeyEvent* event) {
    // Other modifiers such as Meta and keypad are masked out, so they do not affect the matches
    // below.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Undo and redo are sent to the host, and only when there is one.
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Z && Host) {
        emit UndoRequested();
        return;
    }
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Y && Host) {
        emit RedoRequested();
        return;
    }
    if (mods == Qt::NoModifier && Host && HasDoc) {
        if (event->key() == Qt::Key_Delete) {
            emit DeleteRequested();
            return;
        }
        if (event->key() == Qt::Key_Backspace) {
            emit ClearRequested();
            return;
        }
    }
    if (mods == Qt::NoModifier && HasDoc && Doc->HasGlyf() && Doc->Glyf->Count() > 0) {
        const int count = Doc->Glyf->Count();
        const int from = Current;
        std::optional<int> target;
        switch (event->key()) {
        case Qt::Key_Left: target = from - 1; break;
        // With no current glyph, Right and Down start at the first glyph, while Left and Up give
        // negative targets and do nothing.
        case Qt::Key_Right: target = from < 0 ? 0 : from + 1; break;
        case Qt::Key_Up: target = from - Grid.Columns; break;
        case Qt::Key_Down: target = from < 0 ? 0 : from + Grid.Columns; break;
        case Qt::Key_Home: target = 0; break;
        case Qt::Key_End: target = count - 1; break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (Current >= 0)
                emit EditGlyphRequested(Current + 1);
            return;
        default: break;
        }
        if (target) {
            // Moving past either end keeps the current glyph.
            if (*target >= 0 && *target < count) {
                Current = *target;
                EnsureVisible(Current);
                SelectOnly(Current);
                // Unlike GlyphAt, this sends the hint even when it is unchanged.
                HintText = GlyphHint(Captions.Kind(Current), Captions.Name(Current), Captions.Mapped(Current));
                emit HintChanged(HintText);
            }
            return;
        }
    }
    // Keys not handled here, including all keys when there is no document, go to the scroll area.
    QAbstractScrollArea::keyPressEvent(event);
}

bool TMDIChild::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        GlyphAt(help->pos().x(), help->pos().y());
        // HintText is empty when the pointer is off the glyphs; a shown tip stays while the
        // pointer is inside that glyph's cell.
        if (HintText.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), HintText, viewport(), CellRect(Current));
        // Returning true ends tooltip handling here in both cases.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TMDIChild::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Gaining focus can make this window the active overview, so the selection state is sent
    // again.
    UpdateSelectionCommands();
}

void TMDIChild::BuildPopupMenu() {
    Popup = new QMenu(this);
    ActEdit = Popup->addAction(tr("&Edit"), this, [this] {
        if (Current >= 0)
            emit EditGlyphRequested(Current + 1);
    });
    Popup->addSeparator();
    if (Host) {
        // The shared commands: one action each, kept in step by their owner.
        for (QAction* a : Host->PopupCommands()) {
            if (!a)
                Popup->addSeparator();
            else
                Popup->addAction(a);
        }
        // With a host, ActSelectAll and ActClearSelection stay null; UpdatePopupMenu touches them
        // only when there is no host.
        return;
    }
    ActSelectAll = Popup->addAction(tr("Select &All"), this, [this] { SetAllSelection(true); });
    ActSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    ActSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ActSelectAll);
    ActClearSelection = Popup->addAction(tr("Clear &Selection"), this, [this] { SetAllSelection(false); });
}

void TMDIChild::UpdatePopupMenu() {
    const int selected = HasDoc && Doc->HasGlyf() ? Doc->Glyf->SelectedCount() : 0;
    // "&Edit" opens the editor of the one selected glyph.
    ActEdit->setEnabled(selected == 1 && Host != nullptr && Host->CanEditGlyphs());
    if (!Host) {
        ActSelectAll->setEnabled(HasDoc);
        ActClearSelection->setEnabled(selected > 0);
        return;
    }
    // With a host, the host updates its shared actions when it receives this signal.
    emit PopupAboutToShow();
}

void TMDIChild::closeEvent(QCloseEvent* event) {
    if (HasDoc && Doc->Modified) {
        const TMsgButton answer = Messages().Question(QStringLiteral("Save changes to %1?").arg(Name),
                                                      TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel);
        // Cancel keeps the window open, and so does Yes when there is no host or the save fails.
        if (answer == TMsgButton::Cancel || (answer == TMsgButton::Yes && !(Host && Host->SaveOverview(this)))) {
            event->ignore();
            return;
        }
    }
    // The editors work on this document in place: they go first.
    if (!CloseGlyphEditors()) {
        event->ignore();
        return;
    }
    // The document is released only after the editors are gone; Closed carries the name and the
    // untitled flag, which are still set.
    HasDoc = false;
    Doc.reset();
    event->accept();
    emit Closed(Name, IsUntitled);
}

}  // namespace ovl
