/*
 * Runs a trace on a worker thread behind a modal progress window, then hands the contours to the
 * caller's delivery function. RunTrace starts the TTraceWorker. Its progress and outcome reports
 * travel through a TTraceHandOff to the user-interface thread, where they update or close
 * TGenerateContoursCancelForm. The window's Finished flag decides whether later reports are
 * dropped and whether the run counts as cancelled. After the worker is joined, the outcome is
 * checked for failure, for having no contours and for the -16384 ... 16383 area before it is
 * delivered. RunImportImage and TraceClipboardBitmap supply the image and the settings.
 */
#include "trace/generate_contours.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>
#include <optional>

#include "edit/outline_ops.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "trace/image_loader.h"
#include "trace/import_image_dialog.h"
#include "trace/trace_hand_off.h"
#include "trace/trace_worker.h"

namespace ovl {

namespace {

// Guards every read and write of ProgressHook, which tests set from outside a run.
std::mutex HookLock;
std::function<void(const std::string&, int)> ProgressHook;

// Returns a copy taken under the lock, so the caller can invoke it without holding HookLock and a
// later SetTraceProgressHook does not change it.
std::function<void(const std::string&, int)> CurrentHook() {
    std::lock_guard<std::mutex> lock(HookLock);
    return ProgressHook;
}

}  // namespace

void SetTraceProgressHook(std::function<void(const std::string& text, int position)> hook) {
    std::lock_guard<std::mutex> lock(HookLock);
    ProgressHook = std::move(hook);
}

// The window hints reduce the title bar to a title without the default window buttons, which
// leaves Cancel as the visible way out.
TGenerateContoursCancelForm::TGenerateContoursCancelForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TGenerateContoursCancelForm"));
    setWindowTitle(tr("Generate Contours"));
    setFixedSize(430, 130);
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setFrameShape(QFrame::StyledPanel);
    // The wait cursor covers the panel only; the Cancel button keeps the normal cursor.
    frame->setCursor(Qt::WaitCursor);
    auto* inner = new QVBoxLayout(frame);
    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // 0 ... 100 matches the positions the tracer reports.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    inner->addWidget(Label1);
    inner->addWidget(ProgressBar1);
    layout->addWidget(frame);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Button1 = new QPushButton(tr("Cancel"));
    Button1->setObjectName(QStringLiteral("Button1"));
    row->addWidget(Button1);
    row->addStretch();
    layout->addLayout(row);
    // Cancel rejects the dialog, which ends the Exec in RunTrace with a result other than
    // Accepted.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

void TGenerateContoursCancelForm::ShowProgress(const QString& text, int position) {
    // After the outcome or a cancel, reports still arriving no longer change the window.
    if (Ended)
        return;
    // The label is set only when the stage text changes, so repeated reports of one stage only
    // move the bar.
    if (Label1->text() != text)
        Label1->setText(text);
    ProgressBar1->setValue(position);
}

QString OutsideEditingAreaMessage() { return QString::fromLatin1(kOutsideEditingArea); }

bool InsideEditingArea(const TContourList& contours) {
    // An empty list counts as inside; a single point at X = 16384 puts the whole result outside.
    for (const TScreenTrueTypePointList& list : contours)
        for (const TScreenTrueTypePoint& p : list.Points())
            if (p.X < -16384 || p.X > 16383 || p.Y < -16384 || p.Y > 16383)
                return false;
    return true;
}

void RunTrace(QWidget* parent, TTraceImage image, const TTraceSettings& settings, const TContoursDelivery& deliver) {
    // The window lives on this stack frame and the hand-off's callback refers to it, so the worker
    // must be joined before the function returns.
    TGenerateContoursCancelForm progress(parent);
    QPointer<TGenerateContoursCancelForm> window(&progress);
    // Written on the user-interface thread only, when the outcome is taken.
    std::optional<TTraceOutcome> result;

    // Declared before the worker, so it outlives it: the worker posts to it
    // until it is joined below.
    TTraceHandOff handOff([&progress, &result](std::vector<TTraceReport>& reports) {
        for (TTraceReport& report : reports) {
            // A cancelled window is marked finished: what follows is dropped.
            if (progress.Finished())
                return;
            if (!report.Outcome) {
                progress.ShowProgress(QString::fromStdString(report.Text), report.Position);
                continue;
            }
            // Finished is set before done(), so a Rejected close caused by a non-Done outcome is
            // not read as a cancel below.
            progress.MarkFinished();
            result = std::move(*report.Outcome);
            progress.done(result->Status == TTraceStatus::Done ? QDialog::Accepted : QDialog::Rejected);
        }
    });

    TTraceWorker worker;
    // Taken once before the worker starts, so a hook set during the run does not reach it.
    const auto hook = CurrentHook();
    auto onProgress = [&handOff, hook](const std::string& text, int position) {
        if (hook)
            hook(text, position);
        // The hook runs first, on the worker thread, so a test hook that blocks also holds back
        // the report.
        handOff.Post(TTraceReport{text, position, std::nullopt});
    };
    auto onFinished = [&handOff](TTraceOutcome outcome) { handOff.Post(TTraceReport{{}, 0, std::move(outcome)}); };
    // When the worker does not start, no window is shown and nothing is delivered.
    if (!worker.Start(std::move(image), settings, onProgress, onFinished))
        return;
    const int answer = ModalDialogs().Exec(progress);
    // A Failed outcome closes the window with Rejected but has already set Finished, so it is not
    // a cancel; only Cancel before any outcome counts as one.
    const bool cancelled = !progress.Finished() && answer != QDialog::Accepted;
    if (cancelled) {
        // After the stop request, MarkFinished makes the hand-off callback drop anything the
        // worker still posts, its outcome included.
        worker.RequestStop();
        progress.MarkFinished();
    }
    // The worker waits for nothing but the hand-off's mutex, which this
    // thread holds only while it takes the list, so this cannot lock.
    worker.Join();
    if (cancelled || !window)
        return;
    // No outcome was taken: nothing to show.
    if (!result)
        return;
    if (result->Status == TTraceStatus::Failed) {
        Messages().Error(QString::fromStdString(result->Message));
        return;
    }
    // Any status other than Done, or a Done run without contours, ends quietly without a message.
    if (result->Status != TTraceStatus::Done || result->Contours.Empty())
        return;
    if (!InsideEditingArea(result->Contours)) {
        Messages().Error(OutsideEditingAreaMessage());
        return;
    }
    // Called once, after the join, with the window already closed.
    deliver(result->Contours);
}

void RunImportImage(QWidget* parent, const TContoursDelivery& deliver) {
    TConvertBitmapToContoursForm form(parent);
    // Cancel in the dialog starts no trace.
    if (!ModalDialogs().Accepted(form))
        return;
    // ReadControls refreshes the model from the widgets before its settings are taken.
    const TTraceSettings settings = form.ReadControls().Settings();
    TTraceImage image = *form.Source();
    RunTrace(parent, std::move(image), settings, deliver);
}

bool TraceClipboardBitmap(QWidget* parent, const QMimeData* data, const TContoursDelivery& deliver) {
    if (!data)
        return false;
    TLoadedImage loaded;
    const QString name = QStringLiteral("on the clipboard");
    // PNG bytes are tried before BMP bytes, and Qt's decoded image only when neither is offered.
    if (data->hasFormat(QStringLiteral("image/png")))
        loaded = LoadImageBytes(data->data(QStringLiteral("image/png")), name, "png", false);
    else if (data->hasFormat(QStringLiteral("image/bmp")))
        loaded = LoadImageBytes(data->data(QStringLiteral("image/bmp")), name, "bmp", false);
    else if (data->hasImage())
        loaded = LoadDecodedImage(qvariant_cast<QImage>(data->imageData()), name, false);
    else
        return false;
    // True even when the image cannot be read: the data did hold an image, and its message has
    // been shown.
    if (!loaded.Ok()) {
        Messages().Error(loaded.Error);
        return true;
    }
    RunTrace(parent, std::move(loaded.Grey), TTraceSettings::PasteDefaults(), deliver);
    return true;
}

}  // namespace ovl
