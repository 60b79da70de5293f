// A print job of glyph sheets and its progress window "Printing". The
// window's job reads the document ten glyphs at a time from the event loop
// and hands the prepared cells to a painting thread, which draws them, starts
// the pages and ends the document: the printer's writer compresses a whole
// page at once when the next begins, too long a stop for the event loop.
// Nothing calls processEvents.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "print/print_layout.h"
#include "render/pixel_coordinates.h"

class QLabel;
class QPushButton;
class QTimer;

namespace ovl {

class TFTfont;
class TOVLPrinter;

// One job: pages begun, cells drawn slice by slice, the document ended or
// aborted. With PDF output the pages go to a file beside the target, which
// replaces the target only when the job ends well.
class TPrintJob {
public:
    enum class TOutcome { Running, Printed, Aborted, Failed };
    static constexpr int kSlice = 10;

    TPrintJob(const TFTfont& font, bool selection, double pointSize, const QString& path, TOVLPrinter& printer);
    ~TPrintJob();

    // Draws glyph g (glyph id + 1) at size cell with its baseline on row
    // round(2 * cell) / 2 + originY and x = 0 on column originX, within clip;
    // false when it cannot. The default is the font's own outlines through
    // the rasteriser; the benchmark puts a reference in its place.
    using TGlyphPainter =
        std::function<bool(QPainter&, int g, double cell, int originY, int originX, const QRect& clip)>;
    void SetGlyphPainter(TGlyphPainter painter) { GlyphPainter = std::move(painter); }

    // Opens the output and draws the first header; false (with Error() set)
    // when the page takes no cell or the output cannot be written.
    bool Begin();
    // Draws up to `glyphs` more cells; false when every cell is drawn.
    bool Step(int glyphs = kSlice);
    // Noted now, acted on at the next Step, cell painted or Finish.
    void Abort();
    bool AbortRequested() const { return AbortFlag; }
    // Ends (or aborts) the document; for PDF renames or removes the file.
    TOutcome Finish();
    // Begin, every Step and Finish at once.
    TOutcome Run();

    // After Begin, the same job with its painting on a thread of its own:
    // Feed prepares cells from the document on the caller's thread (up to
    // `glyphs`, fewer when enough wait to be painted) and is false once
    // every cell is handed over or the job is aborted; the thread paints
    // them and then finishes the document. Nothing else may paint meanwhile.
    void StartPainting();
    bool Feed(int glyphs = kSlice);
    // True while few enough cells wait to be painted for Feed to add more.
    bool Hungry();
    bool Painting() const { return !PaintingDone; }
    // Waits for the painting thread; the outcome.
    TOutcome Wait();

    TOutcome Outcome() const { return Result; }
    QString Error() const { return ErrorText; }
    int Count() const { return GlyphCount; }
    int Done() const { return Painted; }
    int Failures() const { return FailedGlyphs; }
    int Page() const { return CurrentPage; }
    int Pages() const { return Layout.Pages; }
    const TPrintLayout& SheetLayout() const { return Layout; }
    QString Title() const { return JobTitle; }

    // "i of count" and "page of pages" as the progress window shows them.
    QString GlyphText() const;
    QString PageText() const;

private:
    // A cell with everything read from the document: where it goes, the
    // glyph's outline in page pixels and its name.
    struct TCell {
        int Glyph = 0;
        int Page = 0;
        int X = 0, Y = 0, Column = 0;
        // The glyph square the outline is clipped to, and the glyph's origin.
        TPixelRect Clip{};
        int OriginX = 0, OriginY = 0;
        bool Drawn = false;
        QPainterPath Outline;
        std::string Name;
    };
    TCell PrepareCell(int i);
    void PaintCell(const TCell& cell);
    void PaintingThread();
    void DrawHeader(int y);
    bool EndOutput(bool keep);

    const TFTfont& Font;
    TOVLPrinter& Printer;
    bool Selection;
    double PointSize;
    QString Path;
    std::vector<int> Glyphs;  // the selection when printing it
    int GlyphCount = 0;
    TPrintLayout Layout;
    QString JobTitle;
    QString Target;   // the PDF asked for
    QString Partial;  // the PDF being written
    QPainter Painter;
    TGlyphPainter GlyphPainter;
    QFont CaptionFont, HeaderFont;
    int TextHeight12 = 0;   // height of a 12-point line, the header's place on later pages
    long long PageTop = 0;  // of the page being prepared
    int PreparedPage = 1;
    std::atomic<int> CurrentPage = 0;  // the page being painted
    int Next = 1;                      // the next glyph to prepare, from 1
    std::atomic<int> Painted = 0;
    std::atomic<int> FailedGlyphs = 0;
    std::atomic<bool> AbortFlag = false;
    // Cells handed to the painting thread.
    std::thread PaintingWorker;
    std::mutex QueueLock;
    std::condition_variable QueueChanged;
    std::deque<TCell> Queue;
    bool InputEnded = false;
    std::atomic<bool> PaintingDone = true;
    TOutcome Result = TOutcome::Running;
    QString ErrorText;
};

// The progress window: "Page number:", "Printing glyph:" and Cancel. The
// job starts 100 ms after the window shows; the window closes with OK when
// the job printed, otherwise rejected.
class TFormPrintAbort : public QDialog {
    Q_OBJECT
public:
    TFormPrintAbort(const TFTfont& font, bool selection, double pointSize, const QString& path, TOVLPrinter& printer,
                    QWidget* parent = nullptr);
    ~TFormPrintAbort() override;

    TPrintJob& Job() { return *PrintJob; }
    QLabel* PageValue() const { return PageLabel; }
    QLabel* GlyphValue() const { return GlyphLabel; }
    QPushButton* CancelButton() const { return BitBtn1; }

    // Cancel: the current slice ends, then the job is aborted.
    void BitBtn1Click();
    // Brings "Page number:" and "Printing glyph:" up to date now. Between
    // slices they follow at most 20 times a second: repainting the window
    // after every ten glyphs would cost more than drawing them.
    void ShowProgress();
    void reject() override { BitBtn1Click(); }

signals:
    // After each slice, with the labels brought up to date.
    void Progressed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer1Timer();
    void PrintPages();

    std::unique_ptr<TPrintJob> PrintJob;
    QLabel* PageLabel = nullptr;
    QLabel* GlyphLabel = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QTimer* Timer1 = nullptr;
    bool Started = false;
    QElapsedTimer LastShown;
};

// Prints the font's glyphs (or its selected glyphs) at pointSize on the
// program's printer, with the progress window; tells the user when the
// printer is busy, the job was cancelled, or glyphs could not be drawn.
// True when the sheets were printed.
bool PrintGlyphs(const TFTfont* font, const QString& path, bool selection, double pointSize, QWidget* parent = nullptr);

}  // namespace ovl
