// The progress window of a trace and the two ways a trace starts: the
// Import Image dialog and a bitmap pasted into a glyph editor.
//
// The starter owns one TTraceWorker for the run. The worker's reports and
// its single outcome reach the user-interface thread through a
// TTraceHandOff (trace_hand_off.h) and from there the progress window; the
// starter waits for the worker before it returns, so nothing arrives later.
// After Cancel the outcome is dropped.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

#include "trace/tracer.h"

class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;

namespace ovl {

class TGenerateContoursCancelForm : public QDialog {
    Q_OBJECT
public:
    explicit TGenerateContoursCancelForm(QWidget* parent = nullptr);

    // The tracer's report: a stage text and a position 0 ... 100.
    void ShowProgress(const QString& text, int position);
    // The outcome has arrived and the window was closed by it.
    bool Finished() const { return Ended; }
    void MarkFinished() { Ended = true; }

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Cancel"

private:
    bool Ended = false;
};

// What a finished trace hands over: the traced contours, in font units.
using TContoursDelivery = std::function<void(const TContourList& contours)>;

// The message when a traced point lies outside -16384 ... 16383.
QString OutsideEditingAreaMessage();
// Every point of contours lies inside the editing area.
bool InsideEditingArea(const TContourList& contours);

// Traces image with settings while the progress window is shown modally.
// deliver is called once, after the worker has ended and the window has
// closed, when the run is Done with at least one contour lying inside the
// editing area; a Failed run and a result outside the area show their
// message; Cancel delivers nothing. Returns when the worker has ended.
void RunTrace(QWidget* parent, TTraceImage image, const TTraceSettings& settings, const TContoursDelivery& deliver);

// Contours > Import Image: the dialog, then the trace with its settings.
void RunImportImage(QWidget* parent, const TContoursDelivery& deliver);

// Paste into a glyph editor: when data offers an image ("image/png",
// "image/bmp", else the decoded image as a checked fallback) it is traced
// with TTraceSettings::PasteDefaults() and true is returned; false when
// data holds no image. An image that cannot be read shows its message.
bool TraceClipboardBitmap(QWidget* parent, const QMimeData* data, const TContoursDelivery& deliver);

// For tests: called on the worker thread with each report before it is
// passed on; it may block the worker to cancel at a chosen stage.
void SetTraceProgressHook(std::function<void(const std::string& text, int position)> hook);

}  // namespace ovl
