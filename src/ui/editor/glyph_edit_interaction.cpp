// The glyph editor's interaction: the mouse through the tool machine, the
// keys, the two context menus, guides from the rulers, the drag previews,
// the point and contour commands and the sample drop target.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "editor/editor_host.h"
#include "editor/glyph_edit_form.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace ovl {

namespace {

// Maps a Qt button to the tool machine's three kinds; the middle button and any other button
// become Other.
TMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return TMouseButton::Left;
    case Qt::RightButton: return TMouseButton::Right;
    default: return TMouseButton::Other;
    }
}

// Rounds and clamps into [-limit, limit] so far-off points stay in a range the painter can take:
// with limit 5700, 1e9 gives 5700 and -2.6 gives -3.
int ClampCoordinate(double v, int limit) {
    return int(std::clamp(std::round(v), double(-limit), double(limit)));
}

}  // namespace

// The default reads the event's own source; it is a function pointer so a test can swap in a
// lookup for drops it builds itself.
QObject* (*TGlyphEditForm::DragSourceOf)(const QDropEvent*) = [](const QDropEvent* e) -> QObject* {
    return e->source();
};

// Builds both context menus. UpdateMenus finds the actions again by object name with findChild, so
// a name changed here must also change there.
void TGlyphEditForm::CreateMenus() {
    // Each action gets its object name and a triggered connection to a slot that owns the moved
    // callback; the action is returned so the caller can adjust it further.
    const auto add = [this](QMenu* menu, const char* name, const QString& text, std::function<void()> run) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return a;
    };
    // Undo, Redo and Repeat (k = 0, 1, 2) only forward to the host's matching history action;
    // without a host, or when the host gives no action, they do nothing.
    const auto history = [this, add](QMenu* menu) {
        menu->addSeparator();
        const char* names[] = {"PopupUndoItem", "PopupRedoItem", "PopupRepeatItem"};
        const QString texts[] = {tr("&Undo"), tr("&Redo"), tr("Re&peat")};
        for (int k = 0; k < 3; ++k)
            add(menu, names[k], texts[k], [this, k] {
                if (QAction* h = Host ? Host->HistoryAction(k) : nullptr)
                    h->trigger();
            });
        menu->addSeparator();
    };
    // The point-mode menu (PopupMenu1).
    Popup1 = new QMenu(this);
    Popup1->setObjectName(QStringLiteral("PopupMenu1"));
    add(Popup1, "PopupAddPointsItem", tr("&Add Points"), [this] { AddPoints(); });
    add(Popup1, "PopupDeletePointsItem", tr("&Delete Points"), [this] { DeletePoints(); });
    add(Popup1, "PopupOnCurveItem", tr("&On Curve"), [this] { SetCurve(true); });
    add(Popup1, "PopupOffCurveItem", tr("O&ff Curve"), [this] { SetCurve(false); });
    Popup1->addSeparator();
    for (QAction* a : {add(Popup1, "PopupJoinItem", tr("&Join"), [] {}), add(Popup1, "PopupSplitItem", tr("&Split"), [] {})}) {
        a->setStatusTip(tr("Not avaible yet!"));
        a->setEnabled(false);
    }
    history(Popup1);
    add(Popup1, "PopupPropertiesItem", tr("P&roperties..."), [this] { ShowProperties(); });

    // The contour-mode menu (PopupMenu2). Both menus hold a "PopupPropertiesItem", which does not
    // clash because each lookup searches only its own menu.
    Popup2 = new QMenu(this);
    Popup2->setObjectName(QStringLiteral("PopupMenu2"));
    add(Popup2, "PopupNewItem", tr("New..."), [this] { StartNewContour(); });
    add(Popup2, "PopupDeleteItem", tr("&Delete"), [this] { DeleteContours(); });
    add(Popup2, "PopupChangeDirectionItem", tr("&Change Direction"), [this] { ChangeDirection(); });
    history(Popup2);
    add(Popup2, "PopupPropertiesItem", tr("P&roperties..."), [this] { ShowProperties(); });
    // Refreshing on aboutToShow keeps the enabled states current however the menu is opened.
    for (QMenu* m : {Popup1, Popup2})
        connect(m, &QMenu::aboutToShow, this, [this] { UpdateMenus(); });
}

// Enables each item only when its command has a subject in the current mode, and mirrors the
// host's history actions.
void TGlyphEditForm::UpdateMenus() {
    const auto item = [](QMenu* m, const char* name) { return m->findChild<QAction*>(QString::fromLatin1(name)); };
    const bool points = AnyPointSelected();
    for (const char* name : {"PopupAddPointsItem", "PopupDeletePointsItem", "PopupOnCurveItem", "PopupOffCurveItem"})
        item(Popup1, name)->setEnabled(points);
    // Properties needs exactly one selected point in point mode; with two points selected it stays
    // disabled.
    item(Popup1, "PopupPropertiesItem")->setEnabled(!Contours && Ops->SelectedPoints.size() == 1);
    const bool contours = AnyContourSelected();
    item(Popup2, "PopupDeleteItem")->setEnabled(contours);
    item(Popup2, "PopupChangeDirectionItem")->setEnabled(contours);
    item(Popup2, "PopupPropertiesItem")->setEnabled(Contours && Ops->SelectedContours.size() == 1);
    // The history items copy both the enabled state and the text of the host's actions, so their
    // labels follow whatever the host shows.
    const char* names[] = {"PopupUndoItem", "PopupRedoItem", "PopupRepeatItem"};
    for (QMenu* m : {Popup1, Popup2})
        for (int k = 0; k < 3; ++k) {
            QAction* a = item(m, names[k]);
            QAction* h = Host ? Host->HistoryAction(k) : nullptr;
            a->setEnabled(h && h->isEnabled());
            if (h)
                a->setText(h->text());
        }
}

// Picks the menu by mode and turns the area position into a screen position.
void TGlyphEditForm::OpenContextMenu(QPoint inArea) {
    QMenu* menu = Contours ? Popup2 : Popup1;
    UpdateMenus();
    menu->popup(Area->mapToGlobal(inArea));
}

// A snapshot for the tool machine. EnsureBuilt comes first because the polygons, their contours
// and the selection box are results of the drawing and may be stale.
TToolScene TGlyphEditForm::Scene() {
    EnsureBuilt();
    TToolScene s;
    s.View = &ViewState;
    s.Polygons = PixelGlyph.Polygons();
    s.PolygonContours = PixelGlyph.PolygonContours;
    s.SelectionRect = Selection;
    // Without a host the guide spans stay empty, so no guide can be hit.
    if (Host) {
        s.HorizontalGuides = std::span<const int>(Host->HorizontalGuides().constData(),
                                                  size_t(Host->HorizontalGuides().size()));
        s.VerticalGuides =
            std::span<const int>(Host->VerticalGuides().constData(), size_t(Host->VerticalGuides().size()));
    }
    s.ContourMode = Contours;
    // The snap setting is read again for every event.
    s.Snap = Settings().SnapToGridlines;
    return s;
}

// The event filter for the editing area and both rulers; returning true consumes the event, and
// anything other than the four mouse types passes on.
bool TGlyphEditForm::MouseEvent(QWidget* source, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* m = static_cast<QMouseEvent*>(event);
    // The rulers are siblings of the editing area: map through the form.
    const QPoint at = Area->mapFrom(this, source->mapTo(this, m->position().toPoint()));
    const bool ruler = source != Area;
    switch (type) {
    case QEvent::MouseButtonPress:
        if (ruler) {
            // A left press on a ruler pulls out a new guide.
            if (m->button() == Qt::LeftButton && Machine->ToolMode() != TToolMode::NewContour) {
                Machine->RulerPress(source == TopRuler);
                RulerDrag = true;
                setFocus();
            }
            return true;
        }
        if (Machine->ToolMode() != TToolMode::NewContour)
            setFocus();
        // Shift counts only when it is the sole modifier: Shift+Ctrl compares unequal and reaches
        // the machine as not shifted.
        TakeResult(Machine->Press(Scene(), ButtonOf(m->button()), m->modifiers() == Qt::ShiftModifier, at.x(), at.y()),
                   at);
        return true;
    case QEvent::MouseMove:
        // Recorded for ruler moves too; Escape's cancel reports at this position.
        LastMouse = at;
        // The ruler markers follow the mouse.
        TopRuler->update();
        LeftRuler->update();
        // Plain moves over a ruler are not consumed unless a guide is being pulled.
        if (ruler && !RulerDrag)
            return false;
        // During New Contour only the rubber end moves, so a scene with just the view is enough
        // and no rebuild is forced; a Redraw asks only for a paint.
        if (Machine->ToolMode() == TToolMode::NewContour) {
            // The rubber end follows the mouse (only the view is needed).
            TToolScene view;
            view.View = &ViewState;
            if (Machine->Move(view, at.x(), at.y()).Redraw)
                Area->update();
            return true;
        }
        TakeResult(Machine->Move(Scene(), at.x(), at.y()), at);
        return true;
    case QEvent::MouseButtonRelease:
        // A release on a ruler with no guide drag is swallowed.
        if (ruler && !RulerDrag)
            return true;
        RulerDrag = false;
        // RulerDrag is cleared before the release is handed over, and status slot 1 is emptied
        // afterwards.
        TakeResult(Machine->Release(Scene(), ButtonOf(m->button()), at.x(), at.y()), at);
        if (Host)
            Host->SetStatusText(1, QString());
        return true;
    case QEvent::MouseButtonDblClick:
        // A left double-click in the area toggles between contour and point mode, except during
        // New Contour.
        if (!ruler && Machine->ToolMode() != TToolMode::NewContour && m->button() == Qt::LeftButton) {
            SetContourMode(!Contours);
            if (Host)
                Host->EditorChanged(this);
        }
        return true;
    default: return false;
    }
}

// Applies a tool result in a fixed order: view, guides, cursor, edit report, status text, drag
// preview, redraw, tool-mode change, and last the context menu.
void TGlyphEditForm::TakeResult(const TToolResult& r, QPoint inArea) {
    if (r.NewView) {
        // The area size is taken as at least 1×1 even when the widget has collapsed.
        ViewState.Width = std::max(1, Area->width());
        ViewState.Height = std::max(1, Area->height());
        ViewState.Zoom = TEditorView::ClampZoom(r.NewView->Zoom);
        ViewState.ScrollTo(r.NewView->ScrollX, r.NewView->ScrollY);
        Repaint();
    }
    if (r.Guide.Kind != TGuideChange::None && Host) {
        // A guide change edits a copy of the host's list and hands the whole list back through
        // SetGuides.
        QList<int> list = r.Guide.Horizontal ? Host->HorizontalGuides() : Host->VerticalGuides();
        // Guide indexes are 1-based: Index 1 is element 0. A Move or Remove outside the list
        // changes nothing, and an Add beyond kMaxGuides is dropped, yet the list is still written
        // back.
        const qsizetype k = r.Guide.Index - 1;
        switch (r.Guide.Kind) {
        case TGuideChange::Add:
            if (list.size() < TToolMachine::kMaxGuides)
                list.append(r.Guide.Value);
            break;
        case TGuideChange::Move:
            if (k >= 0 && k < list.size())
                list[k] = r.Guide.Value;
            break;
        case TGuideChange::Remove:
            if (k >= 0 && k < list.size())
                list.removeAt(k);
            break;
        default: break;
        }
        Host->SetGuides(r.Guide.Horizontal, list);
        Area->update();
    }
    // Unchanged leaves the current cursor; Default restores the area's inherited one.
    switch (r.Cursor) {
    case TToolCursor::Unchanged: break;
    case TToolCursor::Default: Area->unsetCursor(); break;
    case TToolCursor::Cross: Area->setCursor(Qt::CrossCursor); break;
    case TToolCursor::SizeNS: Area->setCursor(Qt::SizeVerCursor); break;
    case TToolCursor::SizeWE: Area->setCursor(Qt::SizeHorCursor); break;
    case TToolCursor::SizeNESW: Area->setCursor(Qt::SizeBDiagCursor); break;
    case TToolCursor::SizeNWSE: Area->setCursor(Qt::SizeFDiagCursor); break;
    case TToolCursor::SplitV: Area->setCursor(Qt::SplitVCursor); break;
    case TToolCursor::SplitH: Area->setCursor(Qt::SplitHCursor); break;
    }
    Report(r.Edit);
    if (Host)
        Host->SetStatusText(1, QString::fromStdString(Machine->StatusText()));
    UpdatePreviewCopy();
    // Repaint marks the drawing stale so it is rebuilt; Area->update only paints, which is enough
    // when the change is all in the overlays.
    if (r.Redraw || Machine->GuideLine().Shown) {
        // Selection changes need the frame's box again; previews and a
        // dragged guide line (both drawn over the drawing) only a paint.
        if (Machine->Preview().Kind == TToolPreview::None && !PreviewDrawn && !Machine->GuideLine().Shown)
            Repaint();
        else
            Area->update();
    }
    // The cursor is set here only for Idle and the zoom modes; other modes keep the one from
    // r.Cursor. The host hears of each mode change.
    if (Machine->ToolMode() != LastToolMode) {
        LastToolMode = Machine->ToolMode();
        if (LastToolMode == TToolMode::Idle || LastToolMode == TToolMode::ZoomArmed || LastToolMode == TToolMode::ZoomRect)
            Area->setCursor(LastToolMode == TToolMode::Idle ? Qt::ArrowCursor : Qt::CrossCursor);
        if (Host)
            Host->EditorChanged(this);
    }
    if (r.OpenMenu)
        OpenContextMenu(inArea);
}

// With "redraw while moving" on, a move drag of points or a box replaces the drawn outline with a
// moved copy of the document's outline.
void TGlyphEditForm::UpdatePreviewCopy() {
    const TToolPreview& pv = Machine->Preview();
    const TGlyphSimpleData* s = Ops->Outline();
    const bool wanted = Settings().RedrawWhileMoving && s && !pv.Points.empty() &&
                        (pv.Kind == TToolPreview::MoveBox || pv.Kind == TToolPreview::MovePoints);
    // When the copy is no longer wanted it is dropped and the drawing marked stale, so the next
    // paint draws the document's outline again; the hidden cursor is restored.
    if (!wanted) {
        if (PreviewDrawn) {
            PreviewDrawn = false;
            Area->unsetCursor();
            PreviewOutline = TGlyphSimpleData();
            Stale = true;
            Area->update();
        }
        return;
    }
    // On the first call the whole outline is copied and the cursor hidden; every call then writes
    // the moved points into the copy through MovedCopy, working from the document's outline.
    if (!PreviewDrawn) {
        PreviewOutline = *s;
        Area->setCursor(Qt::BlankCursor);  // the moved glyph shows where the mouse is
    }
    MovedCopy(*s, pv.Points, pv.Dx, pv.Dy, PreviewOutline.points);
    PreviewDrawn = true;
    // Only marked stale, not Repaint: the next paint rebuilds from PreviewOutline.
    Stale = true;
    Area->update();
}

// Overlays are painted with an inverting raster op, so the black pen shows against both white and
// black pixels; the mode is reset at the end.
void TGlyphEditForm::PaintOverlays(QPainter& p) {
    const int w = Area->width(), h = Area->height();
    const TToolPreview& pv = Machine->Preview();
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    // The bound for clamped overlay coordinates: for an 800×600 area it is 4·1400+100 = 5700
    // pixels.
    const int far = 4 * (w + h) + 100;
    switch (pv.Kind) {
    case TToolPreview::RubberBand:
    case TToolPreview::ZoomRect:
    case TToolPreview::MoveBox:
    case TToolPreview::ScaleBox: {
        // Frame previews use the same clamping as the drawing.
        const TPixelRect r = ClampForDrawing(pv.Rect, w, h);
        p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
        break;
    }
    case TToolPreview::RotateQuad:
    case TToolPreview::SkewQuad: {
        QPolygon quad;
        for (const TPointD& q : pv.Quad)
            quad << QPoint(ClampCoordinate(q.X, far), ClampCoordinate(q.Y, far));
        p.drawPolygon(quad);
        break;
    }
    case TToolPreview::MovePoints:
        // The grey point squares are drawn only without the moved copy; with it, the redrawn glyph
        // already shows the moved points.
        if (!PreviewDrawn)
            if (const TGlyphSimpleData* s = Ops->Outline()) {
                p.setPen(QColor(128, 128, 128));
                p.setBrush(QColor(128, 128, 128));
                for (const uint16_t n : pv.Points) {
                    // Point numbers are 1-based; 0 and numbers past the last point are skipped.
                    if (n < 1 || n > s->points.size())
                        continue;
                    const TPointD q = ViewState.FontToScreen(s->points[n - 1u].x, s->points[n - 1u].y);
                    const int x = ClampCoordinate(q.X + double(pv.Offset.X), far);
                    const int y = ClampCoordinate(q.Y + double(pv.Offset.Y), far);
                    p.drawRect(QRect(x - 3, y - 3, 6, 6));
                }
            }
        break;
    default: break;
    }
    // The guide being pulled or dragged spans the whole area.
    if (const TGuideLine& g = Machine->GuideLine(); g.Shown) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1, Qt::DashDotDotLine));
        const int pos = ClampCoordinate(double(g.Pos), far);
        if (g.Horizontal)
            p.drawLine(0, pos, w, pos);
        else
            p.drawLine(pos, 0, pos, h);
    }
    // The rubber path comes from NewContourPath and ends at the current rubber end.
    if (Machine->ToolMode() == TToolMode::NewContour && !Machine->NewContourPoints().empty()) {
        // The contour drawn so far up to the rubber end, inverted: squares
        // for on-curve points (a smaller one for the first), circles for
        // off-curve points, a square at the rubber end.
        const auto at = [far](TPointD q) { return QPoint(ClampCoordinate(q.X, far), ClampCoordinate(q.Y, far)); };
        QPolygon line;
        for (const TPointD& q : Machine->NewContourPath(ViewState))
            line << at(q);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
        bool first = true;
        for (const TGlyphPoint& pt : Machine->NewContourPoints()) {
            const QPoint c = at(ViewState.FontToScreen(pt.x, pt.y));
            // The first point gets a 4×4 square, so the start of the contour can be told apart;
            // every later point is 6×6.
            const int half = first ? 2 : 3;
            const QRect r(c.x() - half, c.y() - half, 2 * half, 2 * half);
            if (pt.onCurve)
                p.drawRect(r);
            else
                p.drawEllipse(r);
            first = false;
        }
        const QPoint end = at(Machine->NewContourEnd());
        p.drawRect(QRect(end.x() - 3, end.y() - 3, 6, 6));
    }
    // Restores normal composition so later painting is not inverted.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Handles drag enter, move and drop; every drag event is consumed, including refused ones.
bool TGlyphEditForm::DropEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* d = static_cast<QDropEvent*>(event);
    const QObject* source = DragSourceOf(d);
    const QString format = QString::fromLatin1(kGlyphContoursFormat);
    // Only drops from the samples strip carrying the contour format are taken, and none during New
    // Contour.
    const bool acceptable = source && source->objectName() == QLatin1String(kSamplesDragSource) && d->mimeData() &&
                            d->mimeData()->hasFormat(format) && Machine->ToolMode() != TToolMode::NewContour;
    if (!acceptable) {
        d->ignore();
        return true;
    }
    // Enter and move are accepted so the drag shows it may drop; the paste happens only on Drop.
    d->acceptProposedAction();
    if (type != QEvent::Drop)
        return true;
    const QByteArray bytes = d->mimeData()->data(format);
    // The span views the QByteArray's bytes, which live until this function returns, past the
    // paste.
    const ByteSpan block(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    // A block that does not fit is ignored without a word.
    if (!PasteContours(block, "Drag Sample").Changed())
        return true;
    // After a successful drop the editor's MDI subwindow becomes active and takes focus, so the
    // edited glyph is the current one.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    activateWindow();
    setFocus();
    return true;
}

void TGlyphEditForm::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Only Shift, Ctrl, Alt and Meta count, so the keypad modifier does not stop arrows from
    // nudging.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Escape) {
        // Escape ends the New Contour tool and any drag; nothing changes.
        if (Machine->ToolMode() != TToolMode::Idle || RulerDrag || Machine->GuideLine().Shown) {
            RulerDrag = false;
            TakeResult(Machine->Cancel(), LastMouse);
            if (Host)
                Host->SetStatusText(1, QString());
            Repaint();
        }
        return;
    }
    // The Menu key or Shift+F10 opens the context menu at the selection's centre, or at the area's
    // centre when nothing is selected.
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        QPoint at(Area->width() / 2, Area->height() / 2);
        // Builds the drawing first, because Selection is one of its results.
        EnsureBuilt();
        if (Contours && !Ops->SelectedContours.empty()) {
            int64_t cx = 0, cy = 0;
            SelectionCentre(Selection, cx, cy);
            ClampForDrawing(cx, cy, Area->width(), Area->height());
            at = QPoint(int(cx), int(cy));
        } else if (const TGlyphSimpleData* s = Ops->Outline(); !Contours && s && !Ops->SelectedPoints.empty()) {
            // The screen box of the selected points; if none of them exists, l stays above r and
            // the menu opens at the area's centre.
            double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
            for (const uint16_t n : Ops->SelectedPoints)
                if (n >= 1 && n <= s->points.size()) {
                    const TPointD q = ViewState.FontToScreen(s->points[n - 1u].x, s->points[n - 1u].y);
                    l = std::min(l, q.X), r = std::max(r, q.X), t = std::min(t, q.Y), b = std::max(b, q.Y);
                }
            if (l <= r)
                at = QPoint(std::clamp(int(std::lround((l + r) / 2)), 0, Area->width()),
                            std::clamp(int(std::lround((t + b) / 2)), 0, Area->height()));
        }
        OpenContextMenu(at);
        return;
    }
    if (mods == Qt::NoModifier || mods == Qt::ShiftModifier) {
        // Arrows nudge by 1, or by 10 with Shift; up is positive. Outside Idle the arrows fall
        // through to the base handler.
        const double step = mods == Qt::ShiftModifier ? 10 : 1;
        double right = 0, up = 0;
        switch (key) {
        case Qt::Key_Left: right = -step; break;
        case Qt::Key_Right: right = step; break;
        case Qt::Key_Up: up = step; break;
        case Qt::Key_Down: up = -step; break;
        default: break;
        }
        if ((right != 0 || up != 0) && Machine->ToolMode() == TToolMode::Idle) {
            Report(Machine->Nudge(Contours, right, up));
            return;
        }
    }
    // Each of these keys is consumed even when the current mode gives it nothing to do.
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_Delete:
            if (Contours)
                DeleteContours();
            else
                DeletePoints();
            return;
        case Qt::Key_C:
            if (Contours)
                ChangeDirection();
            return;
        case Qt::Key_Insert:
            if (!Contours)
                AddPoints();
            return;
        case Qt::Key_N:
            if (!Contours)
                SetCurve(true);
            return;
        case Qt::Key_F:
            if (!Contours)
                SetCurve(false);
            return;
        default: break;
        }
    }
    // Unhandled keys and combinations go to the base class.
    QWidget::keyPressEvent(event);
}

// --- Commands ----------------------------------------------------------------

void TGlyphEditForm::Report(const TEditResult& result) {
    // A refusal is shown only when it has a message; the host hears of every result except
    // Nothing, refusals included.
    if (result.Status == TEditStatus::Refused && !result.Message.empty())
        Messages().Warning(QString::fromStdString(result.Message));
    if (result.Status != TEditStatus::Nothing && Host)
        Host->EditorChanged(this);
}

void TGlyphEditForm::SetToolMode(TToolMode mode) {
    // Entering the current mode again does nothing, and there is no mode switch before the machine
    // exists.
    if (!Machine || mode == Machine->ToolMode())
        return;
    Machine->SetToolMode(mode);
    RulerDrag = false;
    // Drops any moved-outline preview, since the drag it belonged to has ended.
    UpdatePreviewCopy();
    LastToolMode = mode;
    // The zoom modes get a cross cursor and every other mode an arrow.
    Area->setCursor(mode == TToolMode::ZoomArmed || mode == TToolMode::ZoomRect ? Qt::CrossCursor : Qt::ArrowCursor);
    if (Host) {
        Host->SetStatusText(1, QString());
        Host->EditorChanged(this);
    }
    Area->update();
}

void TGlyphEditForm::DeleteContours() {
    // These commands run only when the mode has a selection to work on, as declared in the header.
    if (AnyContourSelected())
        Report(ContourOps->DeleteContoursCommand());
}

void TGlyphEditForm::ChangeDirection() {
    if (AnyContourSelected())
        Report(ContourOps->ChangeDirection());
}

void TGlyphEditForm::AddPoints() {
    if (AnyPointSelected())
        Report(ContourOps->AddPoints());
}

void TGlyphEditForm::DeletePoints() {
    if (AnyPointSelected())
        Report(ContourOps->DeletePointsCommand());
}

void TGlyphEditForm::SetCurve(bool onCurve) {
    if (AnyPointSelected())
        Report(onCurve ? ContourOps->OnCurve() : ContourOps->OffCurve());
}

void TGlyphEditForm::StartNewContour() {
    // New Contour starts only in contour mode and not a second time.
    if (!Contours || Machine->ToolMode() == TToolMode::NewContour)
        return;
    Machine->StartNewContour();
    LastToolMode = TToolMode::NewContour;
    Area->unsetCursor();
    Repaint();
}

void TGlyphEditForm::ApplyNewContour() {
    if (Machine->ToolMode() != TToolMode::NewContour)
        return;
    // The machine leaves New Contour on apply, so LastToolMode is read back from it.
    const TEditResult r = Machine->NewContourApply(*ContourOps);
    LastToolMode = Machine->ToolMode();
    Report(r);
    Repaint();
}

void TGlyphEditForm::NewContourBack() {
    if (Machine->ToolMode() != TToolMode::NewContour)
        return;
    Machine->NewContourBack();
    Area->update();
}

void TGlyphEditForm::NewContourEndToStart() {
    // This is not limited to New Contour; it repaints only when the machine reports a change.
    if (Machine->NewContourEndToStart(ViewState))
        Area->update();
}

void TGlyphEditForm::CancelNewContour() {
    if (Machine->ToolMode() != TToolMode::NewContour)
        return;
    // Cancelling is a switch to Idle, which drops the points without an edit.
    SetToolMode(TToolMode::Idle);
    Repaint();
}

void TGlyphEditForm::ShowProperties() {
    std::string text;
    // Information is shown only for exactly one selected contour or point; anything else shows
    // nothing.
    if (Contours && Ops->SelectedContours.size() == 1)
        text = ContourOps->ContourInformation(Ops->SelectedContours.front());
    else if (!Contours && Ops->SelectedPoints.size() == 1)
        text = ContourOps->PointInformation(Ops->SelectedPoints.front());
    if (!text.empty())
        Messages().Info(QString::fromStdString(text));
}

Bytes TGlyphEditForm::CopyContours() const {
    // Returns an empty block outside contour mode or without a selection.
    return AnyContourSelected() ? ContourOps->CopyContours() : Bytes{};
}

void TGlyphEditForm::CutContours() {
    if (AnyContourSelected())
        Report(ContourOps->DeleteContoursCommand("Cut contours"));
}

TEditResult TGlyphEditForm::PasteContours(ByteSpan block, const char* caption) {
    // Any tool mode, New Contour included, is left before pasting.
    if (Machine->ToolMode() != TToolMode::Idle)
        SetToolMode(TToolMode::Idle);
    const TEditResult r = ContourOps->PasteContours(block, caption);
    // After a successful paste the machine's HandleMode is set to 1 and the host is told; a
    // refusal is returned for the caller to show or not.
    if (r.Changed()) {
        Machine->HandleMode = 1;
        if (Host)
            Host->EditorChanged(this);
    }
    return r;
}

void TGlyphEditForm::AddConvertedContours(const TContourList& contours) {
    if (Machine->ToolMode() != TToolMode::Idle)
        SetToolMode(TToolMode::Idle);
    const TEditResult r = ContourOps->AddConvertedContours(contours);
    // Unlike PasteContours, a refusal is shown here, and the tool mode has already been reset by
    // then.
    if (r.Status == TEditStatus::Refused) {
        Messages().Warning(QString::fromStdString(r.Message));
        return;
    }
    if (r.Changed()) {
        Machine->HandleMode = 1;
        if (Host)
            Host->EditorChanged(this);
    }
}

}  // namespace ovl
