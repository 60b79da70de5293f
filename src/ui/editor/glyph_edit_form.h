// The editing window of one simple glyph: rulers, the editing area with the
// glyph, grid, bearings, guides, selection frame and point markers, and its
// own history. It edits the document's outline in place through the
// core's outline operations and draws through the editor's rasteriser.
#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

#include "common/window_tag.h"
#include "edit/outline_ops.h"
#include "edit/view.h"
#include "render/pixel_coordinates.h"
#include "undo/undo_redo_repeat.h"

class QScrollBar;

namespace ovl {

class IEditorHost;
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
    TPixelRect SelectionRect() { EnsureBuilt(); return Selection; }
    // The image of the editing area (glyph, band, grid).
    const QImage& AreaImage() { EnsureBuilt(); return Cache; }
    // How many times the drawing was rebuilt (for tests and benchmarks).
    int64_t RebuildCount() const { return Rebuilds; }
    QWidget* EditingArea() const { return Area; }

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnsureBuilt();
    void ShowPointerPosition(QPoint inArea);
    void SyncGeometry();
    void Rebuild();
    void PaintArea(QPainter& p);
    void PaintTopRuler(QPainter& p);
    void PaintLeftRuler(QPainter& p);
    void UpdateScrollBars();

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

    QWidget* TopRuler = nullptr;
    QWidget* LeftRuler = nullptr;
    QWidget* Area = nullptr;
    QScrollBar* HBar = nullptr;
    QScrollBar* VBar = nullptr;
};

}  // namespace ovl
