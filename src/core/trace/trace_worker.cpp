#include "trace/trace_worker.h"

#include <exception>
#include <utility>

namespace ovl {

TTraceWorker::~TTraceWorker() {
    RequestStop();
    Join();
}

bool TTraceWorker::Start(TTraceImage image, TTraceSettings settings, TTraceProgress onProgress, TFinished onFinished) {
    if (Thread_.joinable())
        return false;
    Stop_.store(false, std::memory_order_relaxed);
    try {
        Thread_ = std::thread(
            [this, image = std::move(image), settings, onProgress = std::move(onProgress), onFinished]() mutable {
                TTraceOutcome outcome = TraceBitmap(image, settings, onProgress, &Stop_);
                // A stop that came after the last stage still wins: the starter
                // has stopped waiting for a result.
                if (StopRequested() && outcome.Status != TTraceStatus::Failed) {
                    outcome.Status = TTraceStatus::Cancelled;
                    outcome.Contours.Clear();
                }
                if (onFinished) {
                    try {
                        onFinished(std::move(outcome));
                    } catch (...) {
                        // Nothing above this thread could catch it.
                    }
                }
            });
    } catch (const std::exception& e) {
        // No thread: deliver the failure here so the starter still hears once.
        if (onFinished) {
            TTraceOutcome out;
            out.Status = TTraceStatus::Failed;
            out.Message = std::string("The tracing could not be started: ") + e.what();
            onFinished(std::move(out));
        }
    }
    return true;
}

void TTraceWorker::Join() {
    if (Thread_.joinable() && Thread_.get_id() != std::this_thread::get_id())
        Thread_.join();
}

}  // namespace ovl
