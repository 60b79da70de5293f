// The Samples tool window: the glyphs of a samples font in equal cells with
// a scroll bar, docked at the left or top or floating. A glyph dragged from
// it into a glyph editor carries its contours as "OVL Glyph Contours".
#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QDockWidget;
class QMainWindow;
class QMenu;
class QMimeData;
class QScrollBar;

namespace ovl {

class TFTfont;

// Where the samples window lies.
enum class TSamplesDock { Left, Top, Floating };

// The strip's arithmetic, free of widgets: cells are W x H pixels, the image
// is the strip less the 16-pixel scroll bar panel at its right.
struct TSamplesGeometry {
    static constexpr int kPanelWidth = 16;
    int W = 64;
    int H = 56;

    int Columns(int imageWidth) const;  // at least 1
    int VisibleRows(int imageHeight) const;
    // The image size FitSamplesWindow settles on: a side it snaps (not the
    // one that follows the dock) grows to one cell or shrinks to whole cells.
    QSize Fit(QSize image, TSamplesDock dock) const;
    // Docking at the top leaves one row, at the left one column.
    QSize Docked(QSize image, TSamplesDock dock) const;
    // "&n rows" and "&n columns": the strip (image and panel) they ask for.
    int RowsHeight(int n) const { return n * H; }
    int ColumnsWidth(int n) const { return (n + 1) * W; }
    // 0-based glyph under (x, y) of the image with the top row `position`,
    // -1 right of the columns or past the last glyph.
    int HoveredSample(int x, int y, QSize image, int position, int glyphCount) const;
};

// Builds the "OVL Glyph Contours" block of glyph number `glyph` (from 1) of
// font; the frame hands in the glyph editor's block builder.
using TSampleBlockBuilder = std::function<QByteArray(const TFTfont& font, int glyph)>;

// The image of the strip: draws the cells and starts the drags.
class TSamplesImage : public QWidget {
    Q_OBJECT
public:
    explicit TSamplesImage(QWidget* parent);
    void SetBitmap(QImage bitmap);
    const QImage& Bitmap() const { return Picture; }

signals:
    void Hovered(QPoint at);
    void Left();
    void DragWanted();
    void Released();
    void Resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage Picture;
    QPoint PressedAt;
    bool Pressed = false;
};

class TSamplesStrip : public QWidget {
    Q_OBJECT
public:
    // The strip goes into dock, a tool window of frame.
    TSamplesStrip(QMainWindow& frame, QDockWidget& dock, TSampleBlockBuilder builder);
    ~TSamplesStrip() override;

    void LoadSamplesFont();
    void ReloadSamplesFont();
    // Draws the visible rows and the one below into bitmap, from the scroll
    // position; false when nothing is loaded or a glyph failed.
    bool DrawSamples(QImage& bitmap, double size);
    void RedrawSamples();
    void UpdateSamplesScrollRange();
    void FitSamplesWindow();
    // "&n rows" / "&n columns".
    void SetRows(int n);
    void SetColumns(int n);
    // Enables "&Rows" and "&Columns" for the dock side (before the menu shows).
    void PMSamplesWindowPopup();
    // Starts the drag of the hovered sample; returns whether one started.
    bool StartSampleDrag();

    TSamplesDock DockSide() const;
    const TSamplesGeometry& Geometry() const { return Geo; }
    int HoveredSample() const { return Hovered; }
    bool SamplesLoaded() const { return Loaded; }
    const TFTfont* SamplesFont() const { return Font.get(); }
    const QByteArray& SampleDragBlock() const { return DragBlock; }
    // The mime data a drag of the hovered sample carries; null when the
    // hovered glyph is not a simple glyph with contours.
    QMimeData* SampleMimeData();

    TSamplesImage* SamplesImagePresentation = nullptr;
    QWidget* SamplesPanel = nullptr;
    QScrollBar* SamplesScrollBar = nullptr;
    QMenu* PMSamplesWindow = nullptr;
    QMenu* PMSamplesRows = nullptr;
    QMenu* PMSamplesColumns = nullptr;

    QSize sizeHint() const override { return QSize(73, 267); }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SamplesImagePresentationMouseMove(QPoint at);
    void DockLocationChanged();
    void Resize(QSize strip);

    QMainWindow& Frame;
    QDockWidget& Dock;
    TSampleBlockBuilder Builder;
    TSamplesGeometry Geo;
    std::unique_ptr<TFTfont> Font;
    bool Loaded = false;
    int Hovered = -1;
    QByteArray DragBlock;
    bool Fitting = false;
    bool FitQueued = false;
    int FitAttempts = 0;
};

}  // namespace ovl
