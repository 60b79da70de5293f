// Runs one trace on a thread of its own.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "trace/tracer.h"

namespace ovl {

// Owns one worker thread at a time. The worker keeps its own copy of the
// image and settings, so the starter may change or drop its own at once.
//
// Both callbacks run on the worker thread; a user interface hands them on to
// its own thread. onFinished is called exactly once per Start, with Done,
// Failed or Cancelled, and is the last thing the worker does. Progress is
// not reported once a stop has been requested.
class TTraceWorker {
public:
    using TFinished = std::function<void(TTraceOutcome outcome)>;

    TTraceWorker() = default;
    TTraceWorker(const TTraceWorker&) = delete;
    TTraceWorker& operator=(const TTraceWorker&) = delete;
    // Requests a stop and waits for the worker.
    ~TTraceWorker();

    // False, and no callback, when a previous run has not been joined yet.
    // When no thread can be had, onFinished gets Failed before this returns.
    bool Start(TTraceImage image, TTraceSettings settings, TTraceProgress onProgress, TFinished onFinished);
    // Safe from any thread, any number of times.
    void RequestStop() { Stop_.store(true, std::memory_order_relaxed); }
    bool StopRequested() const { return Stop_.load(std::memory_order_relaxed); }
    // Waits for the worker to end; must not be called from onFinished.
    void Join();
    bool Joinable() const { return Thread_.joinable(); }

private:
    std::atomic<bool> Stop_{false};
    std::thread Thread_;
};

}  // namespace ovl
