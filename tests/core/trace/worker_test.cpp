/*
 * Tests cancellation of TraceBitmap and the TTraceWorker class that runs a trace on a thread of
 * its own. A first run records every report text. Further runs set the stop flag at each report in
 * turn and must end as Cancelled, with no contours and no report after the stop. Worker tests
 * check that the worker traces its own copy of the image and that exactly one outcome reaches the
 * completion callback, whether the run finishes, is stopped or fails. They also check that a
 * joined worker can be started again and that destroying a worker still delivers its outcome.
 * Parameterised cases check the refusal of bad sizes, pixel counts and anchors, and the glyph
 * limits on contours, points, coordinates and steps.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "trace/trace_worker.h"
#include "trace/tracer.h"
#include "trace_test_util.h"

namespace ovl {
namespace {

// A few letters' worth of shapes: enough polygons for several fitting reports.
TTraceImage Shapes() {
    // A ring where 30 <= dx² + dy² <= 100 around (15, 20), plus a bar and a stem that together
    // form a T.
    TTraceImage img(60, 40, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            const int dx = x - 15, dy = y - 20;
            if (dx * dx + dy * dy <= 100 && dx * dx + dy * dy >= 30)
                img.At(x, y) = 0;  // ring
            if (x >= 32 && x < 50 && y >= 5 && y < 12)
                img.At(x, y) = 0;
            if (x >= 36 && x < 40 && y >= 12 && y < 35)
                img.At(x, y) = 0;
        }
    return img;
}

std::vector<std::string> AllReports(const TTraceImage& img, const TTraceSettings& s) {
    std::vector<std::string> texts;
    const auto out = TraceBitmap(img, s, [&](const std::string& t, int) { texts.push_back(t); });
    EXPECT_EQ(out.Status, TTraceStatus::Done);
    return texts;
}

TEST(Cancel, AtEveryReportEndsCleanlyWithNoFurtherReports) {
    const auto img = Shapes();
    const auto s = TTraceSettings::DialogDefaults();
    const auto all = AllReports(img, s);
    ASSERT_GT(all.size(), 18u);
    // Stops at every report from the first to the last, so each stage's check of the flag is
    // tested.
    for (std::size_t stopAt = 0; stopAt < all.size(); ++stopAt) {
        std::atomic<bool> stop{false};
        std::size_t seen = 0;
        const auto out = TraceBitmap(
            img, s,
            [&](const std::string&, int) {
                EXPECT_FALSE(stop.load());
                if (seen++ == stopAt)
                    stop = true;
            },
            &stop);
        // The report that sets the flag is the last one, so exactly stopAt + 1 reports arrive.
        EXPECT_EQ(seen, stopAt + 1);
        EXPECT_EQ(out.Status, TTraceStatus::Cancelled) << all[stopAt];
        EXPECT_TRUE(out.Contours.Empty());
    }
}

TEST(Cancel, StopBeforeStartReportsNothing) {
    // The flag is already set, so the run must end before its first report.
    std::atomic<bool> stop{true};
    int reports = 0;
    const auto out = TraceBitmap(
        Shapes(), TTraceSettings::DialogDefaults(), [&](const std::string&, int) { ++reports; }, &stop);
    EXPECT_EQ(out.Status, TTraceStatus::Cancelled);
    EXPECT_EQ(reports, 0);
}

// Takes the outcome under the mutex, counts the calls and wakes any waiters, so the tests can
// check that exactly one outcome came.
struct Collector {
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    std::optional<TTraceOutcome> outcome;
    void operator()(TTraceOutcome o) {
        std::lock_guard lock(m);
        ++calls;
        outcome = std::move(o);
        cv.notify_all();
    }
};

TEST(Worker, DeliversDoneOnceWithItsOwnCopy) {
    Collector got;
    TTraceWorker worker;
    {
        TTraceImage img = Shapes();
        ASSERT_TRUE(
            worker.Start(img, TTraceSettings::DialogDefaults(), {}, [&](TTraceOutcome o) { got(std::move(o)); }));
        img.Pixels.assign(img.Pixels.size(), 255);  // the worker traces its own copy
    }
    worker.Join();
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.outcome->Status, TTraceStatus::Done);
    EXPECT_EQ(got.outcome->Contours.Count(), 3);  // ring outside and inside, T shape
}

TEST(Worker, StopAtEveryStageGivesOneCancelledOutcome) {
    const auto img = Shapes();
    const auto s = TTraceSettings::DialogDefaults();
    const auto all = AllReports(img, s);
    for (std::size_t stopAt = 0; stopAt < all.size(); stopAt += 1) {
        Collector got;
        TTraceWorker worker;
        std::atomic<std::size_t> seen{0};
        ASSERT_TRUE(worker.Start(
            img, s,
            [&](const std::string&, int) {
                // The stop is asked for from inside a report, at each report index in turn.
                if (seen++ == stopAt)
                    worker.RequestStop();
            },
            [&](TTraceOutcome o) { got(std::move(o)); }));
        worker.Join();
        ASSERT_EQ(got.calls, 1);
        EXPECT_EQ(got.outcome->Status, TTraceStatus::Cancelled) << all[stopAt];
        EXPECT_EQ(seen.load(), stopAt + 1);
    }
}

TEST(Worker, StopFromOutsideWhileRunning) {
    Collector got;
    TTraceWorker worker;
    std::atomic<bool> started{false};
    // A large striped picture, so the trace is still running when the stop arrives from the test
    // thread.
    TTraceImage big(1500, 1500, 255);
    for (int y = 100; y < 1400; ++y)
        for (int x = 100; x < 1400; ++x)
            if ((x / 7 + y / 11) % 3 == 0)
                big.At(x, y) = 0;
    ASSERT_TRUE(worker.Start(
        big, TTraceSettings::DialogDefaults(), [&](const std::string&, int) { started = true; },
        [&](TTraceOutcome o) { got(std::move(o)); }));
    // Waits for the first report, so the stop comes after the trace has started.
    while (!started)
        std::this_thread::yield();
    worker.RequestStop();
    worker.Join();
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.outcome->Status, TTraceStatus::Cancelled);
}

TEST(Worker, FailureIsDeliveredWithAMessage) {
    Collector got;
    TTraceWorker worker;
    TTraceImage huge;
    huge.Width = 5000;
    huge.Height = 5000;  // refused before anything is allocated
    // Default settings with no report callback; the size alone makes the run fail.
    ASSERT_TRUE(worker.Start(huge, {}, {}, [&](TTraceOutcome o) { got(std::move(o)); }));
    worker.Join();
    ASSERT_EQ(got.calls, 1);
    EXPECT_EQ(got.outcome->Status, TTraceStatus::Failed);
    EXPECT_NE(got.outcome->Message.find("too large"), std::string::npos);
    // A joined worker can run again.
    EXPECT_TRUE(worker.Start(Shapes(), {}, {}, [&](TTraceOutcome o) { got(std::move(o)); }));
    EXPECT_FALSE(worker.Start(Shapes(), {}, {}, {}));  // still running or not joined
    worker.Join();
    EXPECT_EQ(got.calls, 2);
}

TEST(Worker, DestructorStopsAndJoins) {
    Collector got;
    {
        TTraceWorker worker;
        // The worker is destroyed without Join. The outcome check after the block shows the
        // destructor still let the trace deliver once.
        ASSERT_TRUE(
            worker.Start(Shapes(), TTraceSettings::DialogDefaults(), {}, [&](TTraceOutcome o) { got(std::move(o)); }));
    }
    EXPECT_EQ(got.calls, 1);
}

struct BadInputCase {
    const char* name;
    std::int32_t w, h;
    std::size_t pixels;
    int anchor;
    const char* words;
};

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInput, FailsWithAMessage) {
    const auto c = GetParam();
    TTraceImage img;
    img.Width = c.w;
    img.Height = c.h;
    img.Pixels.assign(c.pixels, 0);
    TTraceSettings s;
    s.Anchor = static_cast<std::uint8_t>(c.anchor);
    const auto out = TraceBitmap(img, s);
    EXPECT_EQ(out.Status, TTraceStatus::Failed);
    EXPECT_NE(out.Message.find(c.words), std::string::npos) << out.Message;
    EXPECT_TRUE(out.Contours.Empty());
}

// The cases are a 4097x4096 image; sides of two billion each; a negative width; 99 pixels for a
// 10x10 image; and an anchor of 9.
INSTANTIATE_TEST_SUITE_P(Cases, BadInput,
                         ::testing::Values(BadInputCase{"TooLarge", 4097, 4096, 0, 0, "too large"},
                                           BadInputCase{"HugeSides", 2000000000, 2000000000, 0, 0, "too large"},
                                           BadInputCase{"NegativeSize", -3, 4, 0, 0, "invalid size"},
                                           BadInputCase{"MissingPixels", 10, 10, 99, 0, "does not match"},
                                           BadInputCase{"AnchorOutOfRange", 3, 3, 9, 9, "anchor"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
    const char* name;
    int contours;
    int pointsEach;
    std::int32_t firstX;
    std::int32_t secondX;
    const char* words;  // nullptr: fits
};

class GlyphLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(GlyphLimits, RefusedWithAMessage) {
    const auto c = GetParam();
    TTraceImage img;
    TBitmapToContours t(img, {});
    for (int i = 0; i < c.contours; ++i) {
        TScreenTrueTypePointList l;
        // Each contour's first point is at firstX and its second at secondX; the rest go straight
        // up from there, so the step between the first two points is secondX - firstX.
        l.Points().push_back({c.firstX, 0, 1});
        l.Points().push_back({c.secondX, 0, 1});
        for (int k = 2; k < c.pointsEach; ++k)
            l.Points().push_back({c.secondX, k, 1});
        t.Contours.Add(std::move(l));
    }
    const std::string msg = t.CheckGlyphLimits();
    if (!c.words) {
        EXPECT_EQ(msg, "");
    } else {
        EXPECT_NE(msg.find(c.words), std::string::npos) << msg;
    }
    t.Settings.CheckGlyphLimits = false;
    // With the setting off, none of the limits is checked.
    EXPECT_EQ(t.CheckGlyphLimits(), "");
}

// Fits spans -32768 to -1, a step of 32767. 32767 contours pass and 32768 fail. 32768 points in
// one contour fail. A coordinate of 40000 is outside the range, and -30000 to 30000 is a step of
// 60000.
INSTANTIATE_TEST_SUITE_P(Cases, GlyphLimits,
                         ::testing::Values(LimitCase{"Fits", 10, 3, -32768, 32767 - 32768, nullptr},
                                           LimitCase{"TooManyContours", 32768, 2, 0, 1, "contours"},
                                           LimitCase{"MostContours", 32767, 2, 0, 1, nullptr},
                                           LimitCase{"TooManyPoints", 2, 32768, 0, 1, "points"},
                                           LimitCase{"CoordinateOutOfRange", 1, 3, 40000, 40001, "outside"},
                                           LimitCase{"StepTooLarge", 1, 3, -30000, 30000, "step"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlyphLimits, LargeMultiplierIsRefusedAndNothingIsDelivered) {
    TTraceImage img(40, 40, 255);
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 35; ++x)
            img.At(x, y) = 0;
    auto s = TTraceSettings::DialogDefaults();
    s.Multiplier = 2000;  // 30 pixels -> 60,000 units
    auto out = TraceBitmap(img, s);
    EXPECT_EQ(out.Status, TTraceStatus::Failed);
    EXPECT_TRUE(out.Contours.Empty());
    // A multiplier this large does not fit 32 bits; the run must still fail with a message.
    s.Multiplier = 100000000;  // does not even fit 32 bits
    out = TraceBitmap(img, s);
    EXPECT_EQ(out.Status, TTraceStatus::Failed);
    EXPECT_FALSE(out.Message.empty());
}

}  // namespace
}  // namespace ovl
