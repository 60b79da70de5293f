// Holds a trace's worker at one progress stage until the test lets it go:
// the progress window can then be cancelled while the run is known to be
// at that stage.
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

}  // namespace ovl::test
