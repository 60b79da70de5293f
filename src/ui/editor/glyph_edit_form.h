// The editing window of one simple glyph: rulers, the editing area with the
// glyph, grid, bearings, guides, selection frame and point markers, and its
// own history. It edits the document's outline in place through the
// core's outline operations and draws through the editor's rasteriser.
#pragma once

#include <array>

#include <QImage>
#include <QWidget>

#include <memory>

#include "common/window_tag.h"
#include "edit/contour_block.h"
#include "edit/contour_ops.h"
#include "edit/outline_ops.h"
#include "edit/tool_mode.h"
#include "edit/view.h"
#include "render/pixel_coordinates.h"
#include "render/scanline_fill.h"
#include "undo/undo_redo_repeat.h"

class QDropEvent;
class QMenu;
class QScrollBar;

namespace ovl {

// The samples strip's image control: the only source whose drops the editor takes.
inline constexpr const char* kSamplesDragSource = "SamplesImagePresentation";

class IEditorHost;
class TContourList;
class TFTfont;

class TGlyphEditForm : public QWidget {
    Q_OBJECT
public:
    TGlyphEditForm(IEditorHost* host, TFTfont& font, int glyph, TWindowTag tag, QWidget* parent = nullptr);
    ~TGlyphEditForm() override;

    int Glyph() const { return GlyphNumber; }
    TFTfont& Document() const { return Font; }
    TvrcUndoRedoRepeat& UndoOption() { return History; }
    TOutlineEditor& Outline() { return *Ops; }
    const TEditorView& View() const { return ViewState; }
    double Zoom() const { return ViewState.Zoom; }
    bool ContourMode() const { return Contours; }
    void SetContourMode(bool contourMode);
    bool ShowAllPoints() const { return AllPoints; }
    void SetShowAllPoints(bool show);

    void SetZoom(double zoom);
    // Scroll positions in pixels, held in their ranges (0, 0 shows font
    // point (0, 0) in the middle).
    void ScrollTo(int64_t x, int64_t y);
    void FitGlyph();
    // After every change of the glyph, the view or the settings: marks the
    // drawing stale and schedules a paint. Whatever reads the drawing's
    // results (paint, hit tests, the selection box) rebuilds it first, once
    // for any number of changes in between.
    void Repaint();
    void BeginRedrawLock() { ++RedrawLock; }
    void EndRedrawLock();

    // The pixel box of the selected contours.
    TPixelRect SelectionRect() {
        EnsureBuilt();
        return Selection;
    }
    // The image of the editing area (glyph, band, grid).
    const QImage& AreaImage() {
        EnsureBuilt();
        return Cache;
    }
    // How many times the drawing was rebuilt (for tests and benchmarks).
    int64_t RebuildCount() const { return Rebuilds; }
    QWidget* EditingArea() const { return Area; }
    QWidget* TopRulerWidget() const { return TopRuler; }
    QWidget* LeftRulerWidget() const { return LeftRuler; }

    // --- Interaction: the mouse's tool machine and the point and contour
    // commands. Each command reports a refusal through Messages() and
    // tells the host; without a selection it changes nothing.
    TToolMachine& Tool() { return *Machine; }
    TContourEditor& ContourCommands() { return *ContourOps; }
    TToolMode ToolMode() const { return Machine->ToolMode(); }
    // Enters a tool mode (1 the zoom tool, 0 idle); any drag ends.
    void SetToolMode(TToolMode mode);
    void DeleteContours();
    void ChangeDirection();
    void AddPoints();
    void DeletePoints();
    void SetCurve(bool onCurve);
    // The New Contour tool: started from the menus, ended by Apply, Cancel or Escape.
    void StartNewContour();
    void ApplyNewContour();
    void NewContourBack();
    void CancelNewContour();
    // The mouse is over the tool window's buttons: the rubber end goes to the first point.
    void NewContourEndToStart();
    // The information messages of "P&roperties...".
    void ShowProperties();
    // The contour block of the selected contours (contour mode), empty without.
    Bytes CopyContours() const;
    // Deletes the selected contours as "Cut contours" (the caller has built
    // its clipboard data first).
    void CutContours();
    // Appends the block's contours; a bad block changes nothing and gives
    // the refusal (the caller decides whether to show it).
    TEditResult PasteContours(ByteSpan block, const char* caption = "Paste contours");
    // Appends traced contours as one "Add converted bitmap" level; a refusal
    // (limits, editing square) is shown and changes nothing.
    void AddConvertedContours(const TContourList& contours);
    // Whether the mode's commands have a subject.
    bool AnyContourSelected() const { return Contours && !Ops->SelectedContours.empty(); }
    bool AnyPointSelected() const { return !Contours && !Ops->SelectedPoints.empty(); }
    // The mode's context menu (PopupMenu2 in contour mode, PopupMenu1 in
    // point mode), opened at a point of the editing area.
    void OpenContextMenu(QPoint inArea);
    QMenu* PointMenu() const { return Popup1; }
    QMenu* ContourMenu() const { return Popup2; }
    // Where a drop comes from (QDropEvent::source(); tests hand in their own).
    static QObject* (*DragSourceOf)(const QDropEvent* event);

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnsureBuilt();
    std::vector<TMarker> MarkersShown(const TGlyphSimpleData& outline, int w, int h) const;
    void InvertMarkers(QImage& image, const std::vector<TMarker>& shown) const;
    void InvertBearings(QImage& image) const;
    void ShowPointerPosition(QPoint inArea);
    void SyncGeometry();
    void Rebuild();
    void PaintArea(QPainter& p);
    void PaintTopRuler(QPainter& p);
    void PaintLeftRuler(QPainter& p);
    void UpdateScrollBars();
    void CreateMenus();
    void UpdateMenus();
    TToolScene Scene();
    bool MouseEvent(QWidget* source, QEvent* event);
    bool DropEvent(QEvent* event);
    void TakeResult(const TToolResult& result, QPoint inArea);
    void Report(const TEditResult& result);
    void PaintOverlays(QPainter& p);
    void UpdatePreviewCopy();

    std::unique_ptr<TContourEditor> ContourOps;
    std::unique_ptr<TToolMachine> Machine;
    TToolMode LastToolMode = TToolMode::Idle;
    bool RulerDrag = false;          // a new guide is being pulled from a ruler
    QPoint LastMouse{-1000, -1000};  // editing-area position of the last move (the New Contour rubber end)
    // "Redraw while moving": the outline drawn in place of the document's.
    bool PreviewDrawn = false;
    TGlyphSimpleData PreviewOutline;
    QMenu* Popup1 = nullptr;
    QMenu* Popup2 = nullptr;
    // The context menus' actions by id: the point menu's and the contour
    // menu's (an id a menu lacks stays null).
    enum class TPopupItem {
        AddPoints,
        DeletePoints,
        OnCurve,
        OffCurve,
        Join,
        Split,
        NewContour,
        DeleteContours,
        ChangeDirection,
        Undo,
        Redo,
        Repeat,
        Properties,
        Count
    };
    std::array<QAction*, size_t(TPopupItem::Count)> PointItems{}, ContourItems{};

    IEditorHost* Host;
    TFTfont& Font;
    int GlyphNumber;
    TvrcUndoRedoRepeat History;
    std::unique_ptr<TOutlineEditor> Ops;
    TEditorView ViewState;
    bool Contours = true;
    bool AllPoints = true;
    int RedrawLock = 0;
    bool Stale = true;
    int64_t Rebuilds = 0;
    bool SettingScroll = false;
    TPixelCoordinatesGlyphSimple PixelGlyph;
    TPixelRect Selection{123456, 123456, -123456, -123456};
    QImage Cache;
    QImage Composed;  // the drawing with the markers and bearings inverted into it
    // The grid and the margin of the view they were drawn for.
    struct TBackdropKey {
        int Width = 0, Height = 0;
        double Zoom = 0;
        int64_t ScrollX = 0, ScrollY = 0;
        int GridDistance = 0;
        bool operator==(const TBackdropKey&) const = default;
    };
    TBackdropKey BackdropKey;
    TPixelBuffer Backdrop;

    QWidget* TopRuler = nullptr;
    QWidget* LeftRuler = nullptr;
    QWidget* Area = nullptr;
    QScrollBar* HBar = nullptr;
    QScrollBar* VBar = nullptr;
};

}  // namespace ovl
