/*
 * Prints a font's glyphs, or only its selected ones, as captioned cells laid out over pages, on a
 * printer or into a PDF. Begin lays out the job, opens the output and draws the first header;
 * cells are then prepared in order on the calling thread and painted either at once by Step, as
 * Run does, or by a painting thread that takes them from a queue filled by Feed and guarded by
 * QueueLock and QueueChanged. Finish ends the output exactly once, and PDF pages go to a hidden
 * file beside the target that is renamed over it only on success. TFormPrintAbort drives the
 * threaded path from timers and offers Cancel, and PrintGlyphs runs that dialog modally, makes
 * sure the job is stopped and finished, then reports the outcome.
 */
#include "print/print_job.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "font/datatypes.h"
#include "font/font.h"
#include "font/glyf.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/printer.h"
#include "print/painter_canvas.h"
#include "render/glyph_drawing.h"

namespace ovl {

namespace {

// Goes through RoundHalfEven before truncating to int; used for the glyph origin offsets inside a
// cell.
int Round(double v) { return static_cast<int>(RoundHalfEven(v)); }

// One device pixel wide. Cosmetic, so that PDF output strokes natively
// instead of filling a computed outline of every stroke.
QPen BlackPen() {
    QPen pen(Qt::black, 1);
    pen.setCosmetic(true);
    return pen;
}

// The header uses 12 points and the captions the layout's CaptionPt.
QFont SheetFont(double points) {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(points);
    return f;
}

}  // namespace

// Only stores the settings; nothing is laid out or opened until Begin.
TPrintJob::TPrintJob(const TFTfont& font, bool selection, double pointSize, const QString& path, TOVLPrinter& printer)
    : Font(font), Printer(printer), Selection(selection), PointSize(pointSize), Path(path) {}

// A running painting thread uses the painter and the queue, so it is aborted and joined before
// anything else; a job begun on the Step path but never finished is then aborted, which closes the
// output and removes a partial PDF.
TPrintJob::~TPrintJob() {
    if (PaintingWorker.joinable()) {
        Abort();
        Wait();
    }
    if (Result == TOutcome::Running && Painter.isActive()) {
        Abort();
        Finish();
    }
}

QString TPrintJob::GlyphText() const { return QStringLiteral("%1 of %2").arg(Done()).arg(GlyphCount); }

QString TPrintJob::PageText() const { return QStringLiteral("%1 of %2").arg(CurrentPage.load()).arg(Layout.Pages); }

// The flag is set under the lock so a painting thread between its predicate check and its wait
// cannot miss it; notify_all then wakes it.
void TPrintJob::Abort() {
    {
        std::lock_guard lock(QueueLock);
        AbortFlag = true;
    }
    QueueChanged.notify_all();
}

bool TPrintJob::Begin() {
    const auto fail = [this](const QString& text) {
        ErrorText = text;
        Result = TOutcome::Failed;
        return false;
    };
    // With a selection, cell i prints Glyphs[i - 1]; otherwise cells are numbered 1 to GlyphCount
    // and that number is the glyph itself. A font without Glyf prints nothing.
    if (Selection && Font.Glyf)
        Glyphs = Font.Glyf->Selection();
    GlyphCount = Selection ? int(Glyphs.size()) : (Font.Glyf ? Font.Glyf->Count() : 0);
    const TPrintPage page{Printer.Dpi(), Printer.PageWidth(), Printer.PageHeight()};
    Layout = ComputePrintLayout(page, PointSize, GlyphCount);
    // A layout that does not fit fails before any printer job or file is opened.
    if (!Layout.Fits())
        return fail(QStringLiteral("Printing not allowed."));

    QPrinter& device = Printer.Printer();
    JobTitle = QString::fromStdString(PrintJobTitle(QCoreApplication::applicationVersion().toStdString(),
                                                    QFileInfo(Path).fileName().toStdString(), Selection));
    device.setDocName(JobTitle);
    device.setCreator(QStringLiteral("Ovalin"));

    if (Printer.PdfOutput()) {
        Target = Printer.OutputFile();
        if (Target.isEmpty())
            return fail(QStringLiteral("No PDF file was chosen to print to."));
        // For a target /a/b.pdf the pages go to /a/.b.pdf.XXXXXX, with the Xs filled in by
        // QTemporaryFile, in the same folder so the final rename stays within one directory.
        Target = QFileInfo(Target).absoluteFilePath();
        // The pages go beside the target first: a cancelled or failed job
        // leaves an earlier file of that name as it was.
        QTemporaryFile partial(QFileInfo(Target).absolutePath() + QStringLiteral("/.") + QFileInfo(Target).fileName() +
                               QStringLiteral(".XXXXXX"));
        // The file must outlive this block because the printer writes into it by name; closing it
        // frees it for the printer.
        partial.setAutoRemove(false);
        if (!partial.open())
            return fail(QStringLiteral("Cannot write the PDF file %1: %2").arg(Target, partial.errorString()));
        Partial = partial.fileName();
        partial.close();
        Printer.SetOutputFile(Partial);
    }
    if (!Painter.begin(&device)) {
        // The printer is pointed back at the chosen file so its settings still show the user's
        // target.
        if (!Partial.isEmpty()) {
            QFile::remove(Partial);
            Printer.SetOutputFile(Target);
        }
        return fail(Target.isEmpty() ? QStringLiteral("The printer cannot start the print job.")
                                     : QStringLiteral("Cannot write the PDF file %1").arg(Target));
    }
    // Kept from the sheets' first printer driver, which needed a mark outside
    // the printable area before the first page prints.
    Painter.drawLine(-200, -200, -190, -190);
    Painter.drawText(-180, -180, QStringLiteral("."));

    // A white brush is needed for the caption boxes; the pen is the one every cell border uses.
    Painter.setPen(BlackPen());
    Painter.setBrush(Qt::white);
    HeaderFont = SheetFont(12);
    CaptionFont = SheetFont(Layout.CaptionPt);
    Painter.setFont(HeaderFont);
    // Later pages put their header at this height, while the first page uses y 10.
    TextHeight12 = Painter.fontMetrics().height();
    CurrentPage = 1;
    PageTop = 0;
    DrawHeader(10);
    return true;
}

void TPrintJob::DrawHeader(int y) {
    Painter.setFont(HeaderFont);
    const QString text = QString::fromStdString(
        PrintHeader(Path.toStdString(), GlyphCount, Layout.PointSize, CurrentPage, Layout.Pages));
    // Texts are placed by their top-left corner.
    Painter.drawText(10, y + Painter.fontMetrics().ascent(), text);
    // Ends with the caption font selected, because PaintCell measures and draws captions with the
    // painter's current font.
    Painter.setFont(CaptionFont);
}

// Cells must be prepared in order, i from 1 to GlyphCount. PreparedPage and PageTop track the
// preparing side separately from CurrentPage, since preparation may run ahead of the painting
// thread. PageTop is the RowY of the first cell on a page, so a cell whose RowY is 120 below it
// sits at 120 + HeaderH.
TPrintJob::TCell TPrintJob::PrepareCell(int i) {
    TCell cell;
    cell.Glyph = Selection ? Glyphs[size_t(i - 1)] : i;
    const TCellPlace place = CellPlace(Layout, i);
    if (place.Page != PreparedPage) {
        PreparedPage = place.Page;
        PageTop = place.RowY;
    }
    cell.Page = place.Page;
    cell.Column = place.Column;
    cell.X = place.X;
    cell.Y = int(place.RowY - PageTop) + Layout.HeaderH;
    cell.Name = PrintGlyphName(Font, cell.Glyph);
    const int S = Layout.S, textH = Layout.TextH, x = cell.X, y = cell.Y;
    // Example: x 100, y 50, textH 20 and S 80 give the clip {99, 69, 179, 149}, the square below
    // the caption box.
    cell.Clip = {x - 1, y + textH - 1, x + S - 1, y + textH + S - 1};
    // A Cell of 80 puts the origin 40 below the caption and 20 in from the left.
    cell.OriginY = y + textH + Round(Layout.Cell / 2);
    cell.OriginX = x + Round(Layout.Cell / 4);
    // Without a GlyphPainter, the outline path is built here on the preparing thread, so the
    // painting thread only fills a ready path.
    if (!GlyphPainter) {
        TPathGlyphCanvas canvas;
        cell.Drawn = DrawGlyphOnCanvas(Font, cell.Glyph, canvas, Layout.Cell, cell.OriginY, cell.OriginX, cell.Clip);
        cell.Outline = std::move(canvas.Path);
    }
    return cell;
}

void TPrintJob::PaintCell(const TCell& cell) {
    // The first cell of a new page starts that page; newPage is followed by resetting the pen and
    // brush, then the header is drawn.
    if (cell.Page != CurrentPage) {
        Printer.Printer().newPage();
        Painter.setBrush(Qt::white);
        Painter.setPen(BlackPen());
        CurrentPage = cell.Page;
        DrawHeader(TextHeight12);
    }
    const int S = Layout.S, textH = Layout.TextH, x = cell.X, y = cell.Y;
    bool drawn = cell.Drawn;
    if (GlyphPainter) {
        const TPixelRect& c = cell.Clip;
        drawn = GlyphPainter(Painter, cell.Glyph, Layout.Cell, cell.OriginY, cell.OriginX,
                             QRect(QPoint(c.left, c.top), QPoint(c.right, c.bottom)));
    } else if (!cell.Outline.isEmpty()) {
        Painter.setBrush(Qt::black);
        Painter.drawPath(cell.Outline);
    }
    // Only a cell reported as not drawn counts as a failure; an empty outline that was drawn does
    // not.
    if (!drawn)
        ++FailedGlyphs;

    Painter.setBrush(Qt::white);
    Painter.drawRect(QRect(x - 1, y - 1, S, textH));

    const QFontMetrics metrics = Painter.fontMetrics();
    int pad = 0;
    const std::string caption = FitCaption(
        cell.Name, S, [&metrics](const std::string& s) { return metrics.horizontalAdvance(QString::fromStdString(s)); },
        &pad);
    if (!caption.empty()) {
        // A face whose descenders reach below its stated descent stays in
        // the caption box instead of marking the glyph square.
        Painter.save();
        Painter.setClipRect(QRect(x - 1, y - 1, S, textH), Qt::IntersectClip);
        Painter.drawText(x + pad, y + 1 + metrics.ascent(), QString::fromStdString(caption));
        Painter.restore();
    }

    // With the 1-pixel cosmetic pen, x 100 and S 80, the right edge falls at 179. Each cell draws
    // only its bottom and right edges, and the first column adds the left edge at x - 1, so
    // neighbouring cells share a single line.
    const int pw = Painter.pen().width();
    const int bottom = y + textH + S - 1;
    Painter.drawLine(x, bottom, x + S - pw, bottom);
    Painter.drawLine(x + S - pw, bottom, x + S - pw, y);
    if (cell.Column == 0)
        Painter.drawLine(x - 1, bottom, x - 1, y);
    ++Painted;
}

// The Step path, used by Run, paints up to `glyphs` cells and returns true while cells remain and
// no abort was asked; it returns false at once if Begin failed or the job has already finished.
bool TPrintJob::Step(int glyphs) {
    if (Result != TOutcome::Running || !Painter.isActive())
        return false;
    for (int k = 0; k < glyphs && Next <= GlyphCount && !AbortFlag; ++k, ++Next)
        PaintCell(PrepareCell(Next));
    return Next <= GlyphCount && !AbortFlag;
}

void TPrintJob::StartPainting() {
    // Needs a successful Begin; a second call while the thread exists does nothing.
    if (Result != TOutcome::Running || !Painter.isActive() || PaintingWorker.joinable())
        return;
    PaintingDone = false;
    PaintingWorker = std::thread([this] { PaintingThread(); });
}

// Enough cells to keep the painter busy for a while, few enough that their
// outlines take little memory.
constexpr size_t kWaiting = 200;

// Lets the feeding loop stop preparing cells once 200 are waiting or the last one has been queued.
bool TPrintJob::Hungry() {
    std::lock_guard lock(QueueLock);
    return Queue.size() < kWaiting && !InputEnded;
}

// Cells are prepared outside the lock, since only the preparing side touches Next, PreparedPage
// and PageTop. A full queue returns true without any work, and a batch can push the queue past
// 200: 195 waiting plus 10 gives 205. InputEnded is set with the last cell, so the thread stops
// once it has drained the queue.
bool TPrintJob::Feed(int glyphs) {
    if (!PaintingWorker.joinable() || AbortFlag)
        return false;
    std::vector<TCell> cells;
    {
        std::lock_guard lock(QueueLock);
        if (InputEnded)
            return false;
        if (Queue.size() >= kWaiting)
            return true;
    }
    for (int k = 0; k < glyphs && Next <= GlyphCount; ++k, ++Next)
        cells.push_back(PrepareCell(Next));
    const bool more = Next <= GlyphCount;
    {
        std::lock_guard lock(QueueLock);
        for (TCell& c : cells)
            Queue.push_back(std::move(c));
        InputEnded = !more;
    }
    QueueChanged.notify_all();
    return more;
}

void TPrintJob::PaintingThread() {
    for (;;) {
        TCell cell;
        {
            std::unique_lock lock(QueueLock);
            QueueChanged.wait(lock, [this] { return AbortFlag || !Queue.empty() || InputEnded; });
            // An abort leaves the queued cells unpainted, while an ended input stops only once the
            // queue is empty.
            if (AbortFlag || Queue.empty())
                break;
            cell = std::move(Queue.front());
            Queue.pop_front();
        }
        PaintCell(cell);
    }
    // Finish runs on this thread, so the painter ends on the thread that painted.
    Finish();
    PaintingDone = true;
}

TPrintJob::TOutcome TPrintJob::Wait() {
    if (PaintingWorker.joinable()) {
        {
            std::lock_guard lock(QueueLock);
            // Without this, a thread waiting on an empty queue would block the join forever; cells
            // still queued are painted first unless an abort was asked.
            InputEnded = true;
        }
        QueueChanged.notify_all();
        PaintingWorker.join();
    }
    return Result;
}

// Ending the painter writes the pages out. For a PDF the printer is pointed back at Target, and
// the hidden file, created readable by its owner alone, gets read access for group and others
// before it replaces the target. Any other case removes the file.
bool TPrintJob::EndOutput(bool keep) {
    bool ok = Painter.end();
    if (Partial.isEmpty())
        return ok;
    Printer.SetOutputFile(Target);
    if (keep && ok) {
        QFile::setPermissions(Partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        // rename replaces the target in one step.
        if (std::rename(QFile::encodeName(Partial).constData(), QFile::encodeName(Target).constData()) != 0) {
            ErrorText = QStringLiteral("Cannot write the PDF file %1: %2")
                            .arg(Target, QString::fromLocal8Bit(std::strerror(errno)));
            ok = false;
        }
    } else if (keep) {
        ErrorText = QStringLiteral("Cannot write the PDF file %1").arg(Target);
    }
    if (!(keep && ok))
        QFile::remove(Partial);
    Partial.clear();
    return ok;
}

// After the first call it only returns the stored outcome. A painter that never started means
// Begin never succeeded, so the job counts as aborted. A real printer job is aborted on the device
// before the output ends.
TPrintJob::TOutcome TPrintJob::Finish() {
    if (Result != TOutcome::Running)
        return Result;
    if (!Painter.isActive()) {
        Result = TOutcome::Aborted;  // never begun
        return Result;
    }
    if (AbortFlag) {
        if (!Printer.PdfOutput())
            Printer.Printer().abort();
        EndOutput(false);
        Result = TOutcome::Aborted;
    } else {
        Result = EndOutput(true) ? TOutcome::Printed : TOutcome::Failed;
        if (Result == TOutcome::Failed && ErrorText.isEmpty())
            ErrorText = QStringLiteral("The printer could not finish the print job.");
    }
    return Result;
}

TPrintJob::TOutcome TPrintJob::Run() {
    if (!Begin())
        return Result;
    while (Step()) {
    }
    return Finish();
}

// ---------------------------------------------------------------------------

TFormPrintAbort::TFormPrintAbort(const TFTfont& font, bool selection, double pointSize, const QString& path,
                                 TOVLPrinter& printer, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      PrintJob(std::make_unique<TPrintJob>(font, selection, pointSize, path, printer)) {
    // The window flags give a title bar without a close button, and the dialog stays on top.
    setObjectName(QStringLiteral("TFormPrintAbort"));
    setWindowTitle(QStringLiteral("Printing"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Page number:")), 0, 0);
    PageLabel = new QLabel(QStringLiteral("0"));
    grid->addWidget(PageLabel, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Printing glyph:")), 1, 0);
    GlyphLabel = new QLabel(QStringLiteral("Initialising..."));
    grid->addWidget(GlyphLabel, 1, 1);
    grid->setColumnStretch(1, 1);

    BitBtn1 = new QPushButton(QStringLiteral("Cancel"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormPrintAbort::BitBtn1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addStretch();

    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch();
    box->addLayout(buttons);
    // The dialog is at least 258 by 104 and larger if the layout needs it.
    setFixedSize(QSize(258, 104).expandedTo(sizeHint()));

    Timer1 = new QTimer(this);
    // Started on the first show, so the dialog can appear before Begin runs; Started keeps a later
    // show from printing twice.
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TFormPrintAbort::Timer1Timer);
}

TFormPrintAbort::~TFormPrintAbort() = default;

void TFormPrintAbort::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!Started) {
        Started = true;
        Timer1->start();
    }
}

// Only sets the abort flag; the slices timer sees the painting end and closes the dialog.
// Disabling the button stops repeated presses.
void TFormPrintAbort::BitBtn1Click() {
    PrintJob->Abort();
    BitBtn1->setEnabled(false);
}

void TFormPrintAbort::Timer1Timer() { PrintPages(); }

void TFormPrintAbort::PrintPages() {
    // A Cancel before the start finishes as Aborted, and a failed Begin keeps Failed; either way
    // the dialog is rejected.
    if (PrintJob->AbortRequested() || !PrintJob->Begin()) {
        PrintJob->Finish();
        done(QDialog::Rejected);
        return;
    }
    ShowProgress();
    emit Progressed();
    PrintJob->StartPainting();
    // Each turn of the event loop prepares slices of ten cells for a few
    // milliseconds at most; paints, input and Cancel come in between.
    auto* slices = new QTimer(this);
    slices->setInterval(5);
    connect(slices, &QTimer::timeout, this, [this, slices] {
        // The page is taken before feeding, so a page change refreshes the labels at once;
        // otherwise they refresh at most every 50 ms.
        const int page = PrintJob->Page();
        QElapsedTimer turn;
        turn.start();
        while (turn.elapsed() < 10 && PrintJob->Hungry() && PrintJob->Feed()) {
        }
        if (PrintJob->Painting()) {
            if (PrintJob->Page() != page || LastShown.elapsed() >= 50)
                ShowProgress();
            emit Progressed();
            return;
        }
        // Once painting has ended, Wait joins the thread and returns the outcome Finish set there;
        // only Printed accepts the dialog.
        slices->stop();
        const bool printed = PrintJob->Wait() == TPrintJob::TOutcome::Printed;
        ShowProgress();
        emit Progressed();
        done(printed ? QDialog::Accepted : QDialog::Rejected);
    });
    slices->start();
}

void TFormPrintAbort::ShowProgress() {
    GlyphLabel->setText(PrintJob->GlyphText());
    PageLabel->setText(PrintJob->PageText());
    LastShown.start();
}

// ---------------------------------------------------------------------------

bool PrintGlyphs(const TFTfont* font, const QString& path, bool selection, double pointSize, QWidget* parent) {
    TOVLPrinter& printer = ThePrinter();
    // One job at a time: a busy printer is reported even when the font is null.
    if (printer.Busy()) {
        Messages().Info(QStringLiteral("Printer is busy."));
        return false;
    }
    if (!font)
        return false;
    // Clears the busy mark on every return path.
    struct TBusy {
        TOVLPrinter& P;
        explicit TBusy(TOVLPrinter& p) : P(p) { P.SetBusy(true); }
        ~TBusy() { P.SetBusy(false); }
    } busy(printer);

    TFormPrintAbort form(*font, selection, pointSize, path, printer, parent);
    ModalDialogs().Exec(form);
    TPrintJob& job = form.Job();
    // The job may still be running after the dialog returns, so the thread is stopped first, and
    // then a job that was begun but never finished is closed as aborted.
    if (job.Painting()) {
        job.Abort();
        job.Wait();
    }
    if (job.Outcome() == TPrintJob::TOutcome::Running) {
        job.Abort();
        job.Finish();
    }
    // Printed with undrawn glyphs still returns true after telling their number; Failed shows the
    // job's error, and any other outcome counts as aborted.
    switch (job.Outcome()) {
    case TPrintJob::TOutcome::Printed:
        if (job.Failures() > 0)
            Messages().Info(QStringLiteral("The glyphs were printed, but %1 glyph%2 could not be drawn.")
                                .arg(job.Failures())
                                .arg(QString::fromLatin1(Plural(job.Failures()))));
        return true;
    case TPrintJob::TOutcome::Failed: Messages().Error(job.Error()); return false;
    default: Messages().Info(QStringLiteral("Print job aborted.")); return false;
    }
}

}  // namespace ovl
