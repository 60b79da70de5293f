/*
 * The simple glyph editor: two rulers, a paint area and two scroll bars around one view state.
 * Edits go through the outline editor (Ops), which the contour editor and the tool machine also
 * work on, with an undo history sized from settings. Repaint only marks the drawing stale, syncs
 * the scroll bars, schedules updates and tells the host. The next paint calls EnsureBuilt, which
 * rebuilds a cached raster (grid and margin backdrop, instance outline, filled glyph, selection
 * box). Markers, bearings, frames, guides and overlays are then laid over that raster on each
 * paint.
 */
#include "editor/glyph_edit_form.h"
#include "platform/messages.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <cstring>

#include "editor/editor_host.h"
#include "font/font.h"
#include "font/variations/instance.h"
#include "platform/settings.h"
#include "render/scanline_fill.h"

namespace ovl {

namespace {

// Thickness of both rulers in pixels, and the size of the square corner between them.
constexpr int kRuler = 18;
// Opaque ARGB values, written straight into RGB32 pixel memory.
constexpr uint32_t kSilver = 0xFFC0C0C0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kGray = 0xFF808080u;
// The outline of the instance drawn behind the default master.
constexpr uint32_t kInstanceGrey = 0xFF8C8C8Cu;

// A plain child whose painting and events the form handles.
class TPaintBox : public QWidget {
public:
    using QWidget::QWidget;
    // Set by the form to one of its Paint methods; while it is unset the box paints nothing.
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (OnPaint)
            OnPaint(p);
    }
};

QString ShortestText(double v) {
    QString t = QString::number(v, 'f', 6);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t.left(20);
}

}  // namespace

TGlyphEditForm::TGlyphEditForm(IEditorHost* host, TFTfont& font, int glyph, TWindowTag tag, QWidget* parent)
    : QWidget(parent), Host(host), Font(font), GlyphNumber(glyph) {
    tag.AttachTo(this);
    setObjectName(QStringLiteral("GlyphEditForm"));
    setWindowTitle(tr("Simple Glyph"));
    History.SetAllowGroupUndo(false);
    History.SetMaxCount(Settings().UndoOptionSimpleEditMaxCount);
    // Widened to 64 bits before the multiplication by 1024, so a large setting cannot overflow
    // int.
    History.SetMaxSize(int64_t(Settings().UndoOptionSimpleEditMaxSize) * 1024);
    // Ops must exist before the contour editor and the tool machine, which are both built on *Ops.
    // Every change it reports goes through Repaint.
    Ops = std::make_unique<TOutlineEditor>(font, glyph, History);
    Ops->OnChanged = [this] { Repaint(); };
    Ops->OnConfirm = [](const std::string& question) {
        return Messages().Question(QString::fromStdString(question)) == TMsgButton::Yes;
    };
    ContourOps = std::make_unique<TContourEditor>(*Ops);
    Machine = std::make_unique<TToolMachine>(*Ops);

    auto* corner = new QWidget(this);
    corner->setObjectName(QStringLiteral("Panel2"));
    corner->setFixedSize(kRuler, kRuler);
    auto* top = new TPaintBox(this);
    top->setObjectName(QStringLiteral("ImageGridWidth"));
    top->setFixedHeight(kRuler);
    top->OnPaint = [this](QPainter& p) { PaintTopRuler(p); };
    auto* left = new TPaintBox(this);
    left->setObjectName(QStringLiteral("ImageGridHeight"));
    left->setFixedWidth(kRuler);
    left->OnPaint = [this](QPainter& p) { PaintLeftRuler(p); };
    auto* area = new TPaintBox(this);
    area->setObjectName(QStringLiteral("PaintBox1"));
    area->setMinimumSize(64, 64);
    area->OnPaint = [this](QPainter& p) { PaintArea(p); };
    // Drops on the area reach DropEvent through this filter.
    area->installEventFilter(this);
    area->setAcceptDrops(true);
    // Mouse tracking lets moves with no button held reach eventFilter, which then reports the
    // pointer position on all three widgets.
    for (QWidget* tracked : {static_cast<QWidget*>(area), static_cast<QWidget*>(top), static_cast<QWidget*>(left)}) {
        tracked->setMouseTracking(true);
        tracked->installEventFilter(this);
    }
    TopRuler = top;
    LeftRuler = left;
    Area = area;
    HBar = new QScrollBar(Qt::Horizontal, this);
    HBar->setObjectName(QStringLiteral("ScrollBarWidth"));
    VBar = new QScrollBar(Qt::Vertical, this);
    VBar->setObjectName(QStringLiteral("ScrollBarHeight"));
    for (QScrollBar* bar : {HBar, VBar}) {
        bar->setFocusPolicy(Qt::NoFocus);  // the scroll bars never keep the keyboard focus
        bar->setSingleStep(10);
        bar->setPageStep(200);
        // Ignored while UpdateScrollBars sets ranges and values itself. Without the guard, each
        // setRange or setValue there would write half-updated values into ViewState and call
        // Repaint, which calls UpdateScrollBars again.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (SettingScroll)
                return;
            ViewState.ScrollX = HBar->value();
            ViewState.ScrollY = VBar->value();
            Repaint();
        });
    }
    // Row 0 holds the corner and the top ruler, row 1 the left ruler, the area and the vertical
    // bar, and row 2 the horizontal bar under the area.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(top, 0, 1);
    grid->addWidget(left, 1, 0);
    grid->addWidget(area, 1, 1);
    grid->addWidget(VBar, 1, 2);
    grid->addWidget(HBar, 2, 1);
    resize(505, 308);
    setFocusPolicy(Qt::StrongFocus);
    CreateMenus();
}

TGlyphEditForm::~TGlyphEditForm() = default;

// Selections are cleared on each switch between contour and point mode; nothing happens when the
// mode does not change.
void TGlyphEditForm::SetContourMode(bool contourMode) {
    if (Contours == contourMode)
        return;
    Contours = contourMode;
    Ops->SelectedContours.clear();
    Ops->SelectedPoints.clear();
    Repaint();
}

void TGlyphEditForm::SetShowAllPoints(bool show) {
    if (AllPoints == show)
        return;
    AllPoints = show;
    Repaint();
}

void TGlyphEditForm::UpdateScrollBars() {
    // Guards the valueChanged handlers until both bars hold the range and value that ViewState
    // computed.
    SettingScroll = true;
    const TScrollRange h = ViewState.HorizontalRange(), v = ViewState.VerticalRange();
    HBar->setRange(int(h.Low), int(h.High));
    VBar->setRange(int(v.Low), int(v.High));
    HBar->setEnabled(h.Enabled());
    VBar->setEnabled(v.Enabled());
    HBar->setValue(int(ViewState.ScrollX));
    VBar->setValue(int(ViewState.ScrollY));
    SettingScroll = false;
}

// Ends any tool action, then gives ViewState the area's current size. It repaints only when
// ViewState.SetZoom reports a change.
void TGlyphEditForm::SetZoom(double zoom) {
    SetToolMode(TToolMode::Idle);
    ViewState.Width = Area->width();
    ViewState.Height = Area->height();
    if (ViewState.SetZoom(zoom))
        Repaint();
}

void TGlyphEditForm::ScrollTo(int64_t x, int64_t y) {
    // Sizes are kept at least 1, so an area not yet laid out still gives ViewState a usable size.
    ViewState.Width = std::max(1, Area->width());
    ViewState.Height = std::max(1, Area->height());
    ViewState.ScrollTo(x, y);
    Repaint();
}

// The outline is measured at scale 1, so FontExtents comes out in font units, with the clip at
// plus and minus kPixelLimit/2. A glyph with no points, or one AddOutline refuses, passes
// kNoExtent as its low sides and -kNoExtent as its high sides instead of a measured box.
void TGlyphEditForm::FitGlyph() {
    SetToolMode(TToolMode::Idle);
    ViewState.Width = Area->width();
    ViewState.Height = Area->height();
    const TGlyphSimpleData* s = Ops->Outline();
    if (!s)
        return;
    // The box of the points as they are now (the header is written back
    // from them on every repaint).
    TPixelCoordinatesGlyphSimple measure;
    measure.ScaleX = measure.ScaleY = 1;
    measure.ClipRect = {-kPixelLimit / 2, -kPixelLimit / 2, kPixelLimit / 2, kPixelLimit / 2};
    if (!s->points.empty() && measure.AddOutline(*s)) {
        const TPixelRect e = measure.FontExtents;
        ViewState.FitGlyph(e.left, e.top, e.right, e.bottom);
    } else {
        ViewState.FitGlyph(TPixelCoordinatesGlyphSimple::kNoExtent, TPixelCoordinatesGlyphSimple::kNoExtent,
                           -TPixelCoordinatesGlyphSimple::kNoExtent, -TPixelCoordinatesGlyphSimple::kNoExtent);
    }
    Repaint();
}

// Pairs with a lock count that suppresses Repaint. The count is held at 0, so an extra End cannot
// make it negative; the deferred Repaint runs once, when the count reaches 0.
void TGlyphEditForm::EndRedrawLock() {
    if (--RedrawLock <= 0) {
        RedrawLock = 0;
        Repaint();
    }
}

// Nothing is redrawn here: Stale makes the next paint rebuild the cache, and the widgets' update()
// calls only schedule that paint.
void TGlyphEditForm::Repaint() {
    if (RedrawLock > 0)
        return;
    Stale = true;
    SyncGeometry();
    Area->update();
    TopRuler->update();
    LeftRuler->update();
    if (Host)
        Host->EditorChanged(this);
}

// Re-applies the current scroll through ViewState.ScrollTo at the area's present size, then
// mirrors the result in the scroll bars.
void TGlyphEditForm::SyncGeometry() {
    ViewState.Width = std::max(1, Area->width());
    ViewState.Height = std::max(1, Area->height());
    ViewState.ScrollTo(ViewState.ScrollX, ViewState.ScrollY);
    UpdateScrollBars();
}

// Rebuilds when something changed or when the area's size (at least 1 by 1) no longer matches the
// cache, as after a resize.
void TGlyphEditForm::EnsureBuilt() {
    if (!Stale && Cache.width() == std::max(1, Area->width()) && Cache.height() == std::max(1, Area->height()))
        return;
    Rebuild();
}

// The font origin sits at (ox, oy) on screen, with scale = Zoom/1000 pixels per font unit. With w
// = 400 and ScrollX = 50, ox = 150; at Zoom 1000, a point at x = 100 lands on pixel 250.
void TGlyphEditForm::Rebuild() {
    Stale = false;
    ++Rebuilds;
    SyncGeometry();
    const int w = std::max(1, Area->width()), h = std::max(1, Area->height());
    const double scale = ViewState.Zoom / 1000;
    const int64_t ox = w / 2 - ViewState.ScrollX, oy = h / 2 - ViewState.ScrollY;

    // The grid and the silver margin depend on the view alone: drawn once
    // for it and copied under each new drawing of the glyph.
    const int distance = Host ? Host->GridDistance() : -50;
    const TBackdropKey key{w, h, ViewState.Zoom, ViewState.ScrollX, ViewState.ScrollY, distance};
    // The backdrop is redrawn only when the view key or the area size changed, so edits that move
    // no part of the view reuse it.
    if (!(key == BackdropKey) || Backdrop.Width() != w || Backdrop.Height() != h) {
        BackdropKey = key;
        TPixelBuffer& buffer = Backdrop;
        buffer.Reset(w, h, 0xFFFFFFFFu);
        // Grid dots first, under the glyph: the rows and columns they fall on,
        // each found once.
        const TGridDots dots = GridDots(ViewState, distance);
        if (dots.Visible) {
            std::vector<int32_t> columns, rows;
            for (int64_t x = dots.FirstX; x <= dots.LastX; x += dots.Step)
                if (const int64_t px = RoundEven(ViewState.FontToScreen(double(x), 0).X); px >= 0 && px < w)
                    columns.push_back(int32_t(px));
            for (int64_t y = dots.FirstY; y <= dots.LastY; y += dots.Step)
                if (const int64_t py = RoundEven(ViewState.FontToScreen(0, double(y)).Y); py >= 0 && py < h)
                    rows.push_back(int32_t(py));
            for (const int32_t py : rows) {
                uint32_t* row = buffer.Row(py);
                for (const int32_t px : columns)
                    row[px] = kGray;
            }
        }
        // Silver outside the editing square, a row or the two ends of a row at a time.
        const int64_t l = RoundEven(double(ox) + kEditMin * scale), r = RoundEven(double(ox) + kEditMax * scale);
        const int64_t t = RoundEven(double(oy) - kEditMax * scale), b = RoundEven(double(oy) - kEditMin * scale);
        const int32_t inLeft = int32_t(std::clamp<int64_t>(l, 0, w));            // [0, inLeft) is outside
        const int32_t inRight = int32_t(std::clamp<int64_t>(r + 1, inLeft, w));  // [inRight, w) is outside
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* row = buffer.Row(y);
            if (y < t || y > b) {
                std::fill_n(row, w, kSilver);
            } else {
                std::fill_n(row, inLeft, kSilver);
                std::fill(row + inRight, row + w, kSilver);
            }
        }
    }
    // The glyph is drawn straight into the image's memory (kept from one
    // drawing to the next; bits() copies it first only while someone else
    // still shares the last one).
    if (Cache.width() != w || Cache.height() != h || Cache.format() != QImage::Format_RGB32)
        Cache = QImage(w, h, QImage::Format_RGB32);
    uchar* bits = Cache.bits();
    const qsizetype stride = Cache.bytesPerLine();
    // Copied row by row because the image's bytesPerLine may exceed w * 4. The target's stride is
    // therefore given in 32-bit pixels, that is bytesPerLine / 4.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(bits + y * stride, Backdrop.Row(y), size_t(w) * 4);
    const TPixelTarget target{reinterpret_cast<uint32_t*>(bits), w, h, ptrdiff_t(stride / 4)};

    // The origin is clamped to the pixel coordinate limit, and the clip reaches one pixel past
    // every edge of the area.
    PixelGlyph.Restart();
    PixelGlyph.ScaleX = PixelGlyph.ScaleY = scale;
    PixelGlyph.OriginX = int32_t(std::clamp<int64_t>(ox, -kPixelLimit / 2, kPixelLimit / 2));
    PixelGlyph.OriginY = int32_t(std::clamp<int64_t>(oy, -kPixelLimit / 2, kPixelLimit / 2));
    PixelGlyph.ClipRect = {-1, -1, w + 1, h + 1};
    // While a drag redraws as it moves, the moved copy is drawn; the
    // document and the selection box stay as they are.
    const TGlyphSimpleData* s = PreviewDrawn ? &PreviewOutline : Ops->Outline();
    // The instance chosen in the Variations window, as a grey outline behind
    // the default master (which stays the one edited).
    if (s && !s->points.empty() && !Font.DrawLocation.empty()) {
        // The instance is drawn only when the instancer is active and yields an outline for this
        // glyph. It is stroked before the glyph is filled, so the glyph covers it wherever the two
        // overlap.
        const TGlyphInstancer instance(Font, Font.DrawLocation);
        TGlyphSimpleData varied;
        if (instance.Active() && instance.Simple(GlyphNumber, *s, varied)) {
            TPixelCoordinatesGlyphSimple other;
            other.ScaleX = other.ScaleY = scale;
            other.OriginX = PixelGlyph.OriginX;
            other.OriginY = PixelGlyph.OriginY;
            other.ClipRect = PixelGlyph.ClipRect;
            if (other.AddOutline(varied) && other.BuildPolygons())
                StrokePolygons(target, other.Polygons(), kInstanceGrey, TPixelRect{-1, -1, w, h});
        }
    }
    // A glyph whose contours are all gone draws nothing and fails nothing.
    if (s && !s->points.empty() && PixelGlyph.AddOutline(*s) && PixelGlyph.BuildPolygons())
        FillAndStrokePolygons(target, PixelGlyph.Polygons(), kBlack, kSilver, TPixelRect{-1, -1, w, h});

    // A drag preview keeps the Selection from the last full drawing.
    if (PreviewDrawn)
        return;
    // Selected contours are numbered from 1: contour 3 takes ContourRects[2], and numbers beyond
    // the rectangles built are skipped.
    std::vector<TPixelRect> rects;
    for (const uint16_t c : Ops->SelectedContours)
        if (c >= 1 && size_t(c) <= PixelGlyph.ContourRects.size())
            rects.push_back(PixelGlyph.ContourRects[c - 1u]);
    Selection = ovl::SelectionRect(rects);
}

namespace {

// The four point markers (on or off the curve, selected or not) as 7 x 7
// pictures on white; white pixels leave what is under them alone.
const std::array<QImage, 4>& MarkerSprites() {
    // Built once, on first use. Bit 1 of k means on the curve and bit 0 means selected, so k = 3
    // is a selected on-curve point. On-curve points are squares (black centre when unselected) and
    // off-curve points are circles; selected markers are filled grey.
    static const std::array<QImage, 4> sprites = [] {
        std::array<QImage, 4> made;
        for (int k = 0; k < 4; ++k) {
            const bool onCurve = k >= 2, selected = (k & 1) != 0;
            QImage image(7, 7, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            const QColor c = selected ? QColor(128, 128, 128) : QColor(Qt::black);
            p.setPen(c);
            p.setBrush(selected ? c : QColor(Qt::white));
            if (onCurve) {
                p.drawRect(QRect(0, 0, 6, 6));
                if (!selected)
                    p.fillRect(QRect(2, 2, 3, 3), Qt::black);
            } else {
                p.drawEllipse(QRect(0, 0, 6, 6));
            }
            p.end();
            made[size_t(k)] = image;
        }
        return made;
    }();
    return sprites;
}

}  // namespace

// Point k has number k + 1, and the ascending selection list is walked once alongside the points.
// The pointer advances before hidden off-curve points are skipped, so it stays in step with every
// point.
std::vector<TMarker> TGlyphEditForm::MarkersShown(const TGlyphSimpleData& outline, int w, int h) const {
    // The points' places on screen; those outside the area or hidden are
    // left out here already (VisibleMarkers would drop them anyway).
    std::vector<TMarker> markers;
    markers.reserve(outline.points.size());
    const std::vector<uint16_t>& selected = Ops->SelectedPoints;  // ascending
    auto nextSelected = selected.begin();
    for (size_t k = 0; k < outline.points.size(); ++k) {
        const TGlyphPoint& point = outline.points[k];
        // With points 2 and 5 selected: at k = 1 the pointer rests on 2, so the point is selected;
        // at k = 2 it moves on to 5.
        while (nextSelected != selected.end() && *nextSelected < k + 1)
            ++nextSelected;
        if (!point.onCurve && !AllPoints)
            continue;
        const TPointD q = ViewState.FontToScreen(point.x, point.y);
        const int64_t x = RoundEven(q.X), y = RoundEven(q.Y);
        // Positions equal to w or h are kept here, and VisibleMarkers applies its own bounds
        // afterwards.
        if (x < 0 || x > w || y < 0 || y > h)
            continue;
        markers.push_back({x, y, point.onCurve, nextSelected != selected.end() && *nextSelected == k + 1});
    }
    return VisibleMarkers(markers, w, h, AllPoints);
}

// The precomputed flip is ~source & 0xFFFFFF, with each dot centred on the point by its -3
// offsets. A black sprite pixel gives 0xFFFFFF and fully inverts what lies under it; a grey
// 0x808080 pixel gives 0x7F7F7F. Alpha is forced back to opaque after the xor.
void TGlyphEditForm::InvertMarkers(QImage& image, const std::vector<TMarker>& shown) const {
    // Each sprite as the list of its pixels that are not white, with what an
    // inverting pen does to them: not (source xor destination), that is
    // destination xor (not source).
    struct TDot {
        int dx, dy;
        uint32_t flip;
    };
    static const std::array<std::vector<TDot>, 4> dots = [] {
        std::array<std::vector<TDot>, 4> made;
        const auto& sprites = MarkerSprites();
        for (size_t k = 0; k < 4; ++k)
            for (int dy = 0; dy < 7; ++dy) {
                const auto* src = reinterpret_cast<const uint32_t*>(sprites[k].constScanLine(dy));
                for (int dx = 0; dx < 7; ++dx)
                    if ((src[dx] & 0xFFFFFFu) != 0xFFFFFFu)
                        made[k].push_back({dx - 3, dy - 3, ~src[dx] & 0xFFFFFFu});
            }
        return made;
    }();
    const int iw = image.width(), ih = image.height();
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto pixel = [&](int64_t x, int64_t y) { return reinterpret_cast<uint32_t*>(bits + y * stride) + x; };
    for (const TMarker& m : shown) {
        const std::vector<TDot>& sprite = dots[size_t((m.OnCurve ? 2 : 0) + (m.Selected ? 1 : 0))];
        // Fast path when the whole 7 x 7 box lies inside the image; markers near an edge check
        // every pixel instead.
        if (m.X >= 3 && m.Y >= 3 && m.X + 3 < iw && m.Y + 3 < ih) {
            for (const TDot& d : sprite) {
                uint32_t* at = pixel(m.X + d.dx, m.Y + d.dy);
                *at = (*at ^ d.flip) | 0xFF000000u;
            }
        } else {
            for (const TDot& d : sprite) {
                const int64_t x = m.X + d.dx, y = m.Y + d.dy;
                if (x >= 0 && x < iw && y >= 0 && y < ih) {
                    uint32_t* at = pixel(x, y);
                    *at = (*at ^ d.flip) | 0xFF000000u;
                }
            }
        }
    }
}

// A font without hmtx gives default metrics, and a font without OS/2 gives ascent and descent 0.
// Each line is bitwise-inverted with alpha kept opaque, so a pixel where two lines cross returns
// to its original colour.
void TGlyphEditForm::InvertBearings(QImage& image) const {
    const THmtxEntry metrics = Font.Hmtx ? Font.Hmtx->Get(GlyphNumber) : THmtxEntry{};
    const TGlyphSimpleData* s = Ops->Outline();
    const TBearings b =
        BearingsLines(ViewState, s ? s->xMin : 0, metrics.leftSideBearing, metrics.advanceWidth,
                      Font.OS2 ? uint16_t(Font.OS2->usWinAscent) : 0, Font.OS2 ? uint16_t(Font.OS2->usWinDescent) : 0);
    // Inverted across the whole area, however large, as a black inverting
    // pen would: where two lines cross, the pixel is inverted twice.
    const int iw = image.width(), ih = image.height();
    for (const int64_t x : {b.OriginX, b.AdvanceX})
        if (x >= 0 && x < iw)
            for (int y = 0; y < ih; ++y) {
                uint32_t* at = reinterpret_cast<uint32_t*>(image.scanLine(y)) + x;
                *at = ~*at | 0xFF000000u;
            }
    for (const int64_t y : {b.AscentY, b.DescentY})
        if (y >= 0 && y < ih) {
            uint32_t* row = reinterpret_cast<uint32_t*>(image.scanLine(int(y)));
            for (int x = 0; x < iw; ++x)
                row[x] = ~row[x] | 0xFF000000u;
        }
}

// EnsureBuilt runs first, so the cache always matches the area before anything is laid over it.
// Markers are shown only in point mode; in contour mode the selection frame takes their place.
void TGlyphEditForm::PaintArea(QPainter& p) {
    EnsureBuilt();
    const int w = Area->width(), h = Area->height();
    // Point markers and the bearings lines are inverted into a copy of the
    // drawing: tens of thousands of markers cost a few milliseconds that
    // way, where one painter call per marker costs tens, and a line costs a
    // pass over one row or column where an inverting pen costs far more.
    const TGlyphSimpleData* markerOutline = nullptr;
    if (!Contours)
        markerOutline = PreviewDrawn ? &PreviewOutline : Ops->Outline();
    const bool bearings = Host && Host->ShowBearings();
    if (markerOutline || bearings) {
        // Into a copy kept from one paint to the next: copying the rows
        // costs less than inverting every marker a second time to undo it.
        if (Composed.size() != Cache.size() || Composed.format() != Cache.format())
            Composed = QImage(Cache.size(), Cache.format());
        // Composed has the same size and format as Cache, so a single copy of sizeInBytes covers
        // every row.
        uchar* to = Composed.bits();
        const uchar* from = Cache.constBits();
        std::memcpy(to, from, size_t(Cache.sizeInBytes()));
        if (markerOutline)
            InvertMarkers(Composed, MarkersShown(*markerOutline, w, h));
        if (bearings)
            InvertBearings(Composed);
        p.drawImage(0, 0, Composed);
    } else {
        p.drawImage(0, 0, Cache);
    }
    // Overlays invert what is under them, as the selection and markers always have.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // A drag's preview takes the place of the frame or of the markers' old places.
    const TToolPreview::TKind preview = Machine->Preview().Kind;
    const bool dragging = preview == TToolPreview::MoveBox || preview == TToolPreview::ScaleBox ||
                          preview == TToolPreview::RotateQuad || preview == TToolPreview::SkewQuad;
    if (Contours) {
        // The frame is hidden while a new contour is being drawn, and during drags whose preview
        // shows the moved box instead.
        if (!Ops->SelectedContours.empty() && !dragging && Machine->ToolMode() != TToolMode::NewContour) {
            const TPixelRect r = ClampForDrawing(Selection, w, h);
            int64_t cx = 0, cy = 0;
            SelectionCentre(Selection, cx, cy);
            ClampForDrawing(cx, cy, w, h);
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
            // Handle mode 2 shows rotation arcs and skew bars. Any other mode shows eight 7 x 7
            // scale squares at the corners and edge middles, two pixels clear of the frame (a left
            // square spans left - 8 to left - 2).
            if (Machine->HandleMode == 2) {
                // Rotation arcs at the corners, skew bars at the edge middles.
                p.setPen(QPen(Qt::black, 2));
                p.drawArc(QRect(r.left - 8, r.top - 8, 10, 10), 90 * 16, 90 * 16);
                p.drawArc(QRect(r.right - 2, r.top - 8, 10, 10), 0, 90 * 16);
                p.drawArc(QRect(r.right - 2, r.bottom - 2, 10, 10), 270 * 16, 90 * 16);
                p.drawArc(QRect(r.left - 8, r.bottom - 2, 10, 10), 180 * 16, 90 * 16);
                p.drawLine(int(cx) - 3, r.top - 5, int(cx) + 3, r.top - 5);
                p.drawLine(int(cx) - 3, r.bottom + 5, int(cx) + 3, r.bottom + 5);
                p.drawLine(r.left - 5, int(cy) - 3, r.left - 5, int(cy) + 3);
                p.drawLine(r.right + 5, int(cy) - 3, r.right + 5, int(cy) + 3);
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                const QPoint handles[] = {{r.left - 8, r.top - 8},    {r.right + 2, r.top - 8},
                                          {r.left - 8, r.bottom + 2}, {r.right + 2, r.bottom + 2},
                                          {int(cx) - 3, r.top - 8},   {int(cx) - 3, r.bottom + 2},
                                          {r.left - 8, int(cy) - 3},  {r.right + 2, int(cy) - 3}};
                for (const QPoint& at : handles)
                    p.drawRect(QRect(at, QSize(7, 7)));
            }
        }
    }
    // Guides are drawn plainly, not inverted, and only those that fall within the area.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (Host) {
        p.setPen(QPen(QColor(192, 192, 192), 1, Qt::DashDotDotLine));
        for (const int y : Host->HorizontalGuides()) {
            const int64_t py = RoundEven(ViewState.FontToScreen(0, y).Y);
            if (py >= 0 && py <= h)
                p.drawLine(0, int(py), w, int(py));
        }
        for (const int x : Host->VerticalGuides()) {
            const int64_t px = RoundEven(ViewState.FontToScreen(x, 0).X);
            if (px >= 0 && px <= w)
                p.drawLine(int(px), 0, int(px), h);
        }
    }
    // Overlays are drawn last, over everything else.
    PaintOverlays(p);
}

// Labels fall only between 26 pixels and w - 35, clear of the corner and the "units" text. Each
// step carries ten ticks: 7 pixels long at the step, 6 at its half and 4 elsewhere, each with a
// silver line one pixel to its right. At most 10000 steps are drawn.
void TGlyphEditForm::PaintTopRuler(QPainter& p) {
    const int width = TopRuler->width(), w = Area->width();
    p.fillRect(TopRuler->rect(), palette().button());
    p.setPen(Qt::black);
    p.drawLine(0, kRuler - 1, width, kRuler - 1);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(7);
    p.setFont(f);
    const double step = RulerStep(40000 / ViewState.Zoom);
    int64_t first = 0, last = 0;
    RulerIndices(ViewState.ScreenToFont(30, 0).X, ViewState.ScreenToFont(w - 30, 0).X, step, first, last);
    for (int64_t i = first; i <= last && i - first < 10000; ++i) {
        const int64_t a = RoundEven(ViewState.FontToScreen(double(i) * step, 0).X);
        const int64_t c = RoundEven(ViewState.FontToScreen(double(i + 1) * step, 0).X);
        if (a >= 26 && a < w - 35) {
            const QString label = ShortestText(double(i) * step);
            p.setPen(Qt::black);
            p.drawText(int(a) + 1 - p.fontMetrics().horizontalAdvance(label) / 2, p.fontMetrics().ascent(), label);
        }
        for (int j = 0; j < 10; ++j) {
            const int x = int(a + RoundEven(double(c - a) * j / 10));
            const int len = j == 0 ? 7 : j == 5 ? 6 : 4;
            p.setPen(Qt::black);
            p.drawLine(x, kRuler - 1, x, kRuler - 1 - len);
            p.setPen(QColor(192, 192, 192));
            p.drawLine(x + 1, kRuler, x + 1, kRuler - 1 - len);
        }
    }
    // A dotted mark shows the pointer's last x on the ruler.
    if (LastMouse.x() >= 0 && LastMouse.x() <= w) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(LastMouse.x(), 0, LastMouse.x(), kRuler - 1);
    }
    p.setPen(Qt::black);
    const QString units = QStringLiteral("units");
    p.drawText(width - 10 - p.fontMetrics().horizontalAdvance(units), p.fontMetrics().ascent(), units);
}

// Font y runs opposite to screen y, so the two ends are put in order before the steps are found.
void TGlyphEditForm::PaintLeftRuler(QPainter& p) {
    const int h = Area->height();
    p.fillRect(LeftRuler->rect(), palette().button());
    p.setPen(Qt::black);
    p.drawLine(kRuler - 1, 0, kRuler - 1, LeftRuler->height());
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSize(7);
    p.setFont(f);
    const double step = RulerStep(65000 / ViewState.Zoom);
    int64_t first = 0, last = 0;
    const double y0 = ViewState.ScreenToFont(0, 30).Y, y1 = ViewState.ScreenToFont(0, h - 30).Y;
    RulerIndices(std::min(y0, y1), std::max(y0, y1), step, first, last);
    for (int64_t i = first; i <= last && i - first < 10000; ++i) {
        const int64_t a = RoundEven(ViewState.FontToScreen(0, double(i) * step).Y);
        const int64_t c = RoundEven(ViewState.FontToScreen(0, double(i + 1) * step).Y);
        if (a >= 26 && a < h - 25) {
            const QString label = ShortestText(double(i) * step);
            const int n = int(label.size());
            p.setPen(Qt::black);
            for (int k = 0; k < n; ++k) {
                const QString ch = label.mid(k, 1);
                // Labels stand as a column of single characters centred on the tick: with n = 3,
                // the first character's top is 1.35 line heights above it.
                const int top = int(a) + 1 + int(RoundEven(p.fontMetrics().height() * (k - n * 0.5) * 0.9));
                p.drawText(6 - p.fontMetrics().horizontalAdvance(ch) / 2, top + p.fontMetrics().ascent(), ch);
            }
        }
        for (int j = 0; j < 10; ++j) {
            const int y = int(a + RoundEven(double(c - a) * j / 10));
            const int len = j == 0 ? 7 : j == 5 ? 6 : 4;
            p.setPen(Qt::black);
            p.drawLine(kRuler - 1, y, kRuler - 1 - len, y);
            p.setPen(QColor(192, 192, 192));
            p.drawLine(kRuler, y + 1, kRuler - 1 - len, y + 1);
        }
    }
    if (LastMouse.y() >= 0 && LastMouse.y() <= h) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(0, LastMouse.y(), kRuler - 1, LastMouse.y());
    }
}

// This applies the view's transform in reverse: x = (pixel + ScrollX - w/2) * 1000/Zoom. With w =
// 400, ScrollX = 0 and Zoom 1000, pixel 250 gives 50. Y is negated because screen y grows
// downward.
void TGlyphEditForm::ShowPointerPosition(QPoint inArea) {
    if (!Host)
        return;
    const int w = std::max(1, Area->width()), h = std::max(1, Area->height());
    const double k = 1000 / ViewState.Zoom;
    const int64_t x = RoundEven((double(inArea.x()) + double(ViewState.ScrollX) - w / 2) * k);
    const int64_t y = -RoundEven((double(inArea.y()) + double(ViewState.ScrollY) - h / 2) * k);
    Host->SetStatusText(0, QString::number(x) + QLatin1Char(',') + QString::number(y));
}

bool TGlyphEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && (watched == Area || watched == TopRuler || watched == LeftRuler)) {
        auto* move = static_cast<QMouseEvent*>(event);
        // Moves over a ruler are mapped into area coordinates, so they may lie outside the area
        // and be negative.
        ShowPointerPosition(
            Area->mapFrom(this, static_cast<QWidget*>(watched)->mapTo(this, move->position().toPoint())));
    }
    if ((watched == Area || watched == TopRuler || watched == LeftRuler) &&
        MouseEvent(static_cast<QWidget*>(watched), event))
        return true;
    if (watched == Area && DropEvent(event))
        return true;
    if (watched == Area) {
        // A resize marks the cache stale and rebuilds it at once, without waiting for the next
        // paint.
        if (event->type() == QEvent::Resize) {
            // Resizing keeps the middle of the view where it was.
            Stale = true;
            EnsureBuilt();
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // One notch is 120: finer deltas under a notch give 0 steps and do nothing. Ctrl
            // doubles or halves the zoom per notch; Shift scrolls sideways, and a plain wheel
            // scrolls up or down, by three single steps (30 pixels) per notch. Returning true
            // keeps the area from handling the wheel too.
            const int steps = wheel->angleDelta().y() / 120;
            if (wheel->modifiers() & Qt::ControlModifier)
                SetZoom(ViewState.Zoom * std::pow(2.0, steps));
            else if (wheel->modifiers() & Qt::ShiftModifier)
                HBar->setValue(HBar->value() - steps * HBar->singleStep() * 3);
            else
                VBar->setValue(VBar->value() - steps * VBar->singleStep() * 3);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Selections are cleared before the check, and Closed is emitted only after the close is accepted.
void TGlyphEditForm::closeEvent(QCloseEvent* event) {
    Ops->SelectedContours.clear();
    Ops->SelectedPoints.clear();
    // A glyph left without contours becomes an empty glyph, selected so
    // that the overview shows which one it was.
    if (const TGlyphSimpleData* s = Ops->Outline(); s && s->endPoints.empty() && Font.Glyf) {
        Font.Glyf->MakeEmpty(GlyphNumber);
        Font.Glyf->Entry(GlyphNumber).selected = true;
    }
    event->accept();
    emit Closed();
}

}  // namespace ovl
