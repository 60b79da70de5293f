// How a trace's worker hands its reports and its outcome to the
// user-interface thread. The worker appends to a list guarded by a mutex of
// our own; the user-interface thread takes the whole list at once. Qt only
// carries the wake-up: an event with nothing in it, posted while the mutex is
// held, at most one outstanding at a time. Every byte that crosses threads
// (the texts, the outcome's contours, the wake-up event itself) is written
// before the worker lets the mutex go and read only after the
// user-interface thread has taken it, an order that ThreadSanitizer sees. Qt's own queue
// (built without ThreadSanitizer) orders nothing the sanitizer has to trust.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "trace/tracer.h"

namespace ovl {

// A progress report (a stage text and a position 0 ... 100), or the run's
// outcome, which is its last report.
struct TTraceReport {
    std::string Text;
    int Position = 0;
    std::optional<TTraceOutcome> Outcome;
};

class TTraceHandOff : public QObject {
public:
    using TDeliver = std::function<void(std::vector<TTraceReport>& reports)>;

    // Lives on the thread that creates it; deliver runs there, with every
    // report posted since the last delivery, oldest first.
    explicit TTraceHandOff(TDeliver deliver) : Deliver(std::move(deliver)) {}
    // A wake-up still queued is dropped with the object (Qt removes the
    // events posted to it), and so are the reports it would have taken.
    ~TTraceHandOff() override = default;
    TTraceHandOff(const TTraceHandOff&) = delete;
    TTraceHandOff& operator=(const TTraceHandOff&) = delete;

    // Any thread. Never waits for the owning thread, only for the mutex,
    // which the owning thread holds just long enough to take the list.
    void Post(TTraceReport report) {
        std::lock_guard<std::mutex> lock(M);
        Pending.push_back(std::move(report));
        if (WakePosted)
            return;
        WakePosted = true;
        // Posted under the mutex, so the event's memory, allocated here and
        // read and freed on the owning thread once it has taken the mutex,
        // is ordered by it too.
        QCoreApplication::postEvent(this, new QEvent(WakeType()));
    }

protected:
    bool event(QEvent* e) override {
        std::vector<TTraceReport> reports;
        {
            // Taken before the event is read: the event was allocated on
            // the posting thread, under this mutex.
            std::unique_lock<std::mutex> lock(M);
            if (e->type() != WakeType()) {
                lock.unlock();
                return QObject::event(e);
            }
            reports.swap(Pending);
            // The next Post wakes this thread again.
            WakePosted = false;
        }
        if (!reports.empty())
            Deliver(reports);
        return true;
    }

private:
    static QEvent::Type WakeType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    TDeliver Deliver;
    std::mutex M;
    std::vector<TTraceReport> Pending;
    bool WakePosted = false;
};

}  // namespace ovl
