// Holds a trace's worker at one progress stage until the test lets it go:
// the progress window can then be cancelled while the run is known to be
// at that stage. And counts a run's reports, so the test can wait until the
// worker has made some (without handling them) before it cancels.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "trace/generate_contours.h"

namespace ovl::test {

class TStageGate {
public:
    // From now on the worker waits when it reports `stage`.
    explicit TStageGate(std::string stage) : Stage(std::move(stage)) {
        SetTraceProgressHook([this](const std::string& text, int) {
            if (text != Stage)
                return;
            std::unique_lock<std::mutex> g(M);
            Reached = true;
            Cv.notify_all();
            Cv.wait(g, [this] { return Released; });
        });
    }
    ~TStageGate() {
        Release();
        SetTraceProgressHook({});
    }
    TStageGate(const TStageGate&) = delete;
    TStageGate& operator=(const TStageGate&) = delete;

    // True once the worker waits at the stage, false after `seconds`.
    bool WaitReached(int seconds) {
        std::unique_lock<std::mutex> g(M);
        return Cv.wait_for(g, std::chrono::seconds(seconds), [this] { return Reached; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> g(M);
            Released = true;
        }
        Cv.notify_all();
    }

private:
    std::string Stage;
    std::mutex M;
    std::condition_variable Cv;
    bool Reached = false, Released = false;
};

// Counts the reports of the runs started while it lives.
class TReportCount {
public:
    TReportCount() {
        SetTraceProgressHook([this](const std::string&, int) {
            {
                std::lock_guard<std::mutex> g(M);
                ++Count;
            }
            Cv.notify_all();
        });
    }
    ~TReportCount() { SetTraceProgressHook({}); }
    TReportCount(const TReportCount&) = delete;
    TReportCount& operator=(const TReportCount&) = delete;

    // Starts counting again from 0.
    void Reset() {
        std::lock_guard<std::mutex> g(M);
        Count = 0;
    }
    // True once the worker has made `count` reports, false after `seconds`.
    bool WaitFor(int count, int seconds) {
        std::unique_lock<std::mutex> g(M);
        return Cv.wait_for(g, std::chrono::seconds(seconds), [this, count] { return Count >= count; });
    }
    int Made() {
        std::lock_guard<std::mutex> g(M);
        return Count;
    }

private:
    std::mutex M;
    std::condition_variable Cv;
    int Count = 0;
};

}  // namespace ovl::test
