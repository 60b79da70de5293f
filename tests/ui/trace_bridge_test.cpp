// The tracer's worker and its bridge to the user-interface thread, built
// with AddressSanitizer and with ThreadSanitizer (the bridge's own code, the
// worker and the tracer; Qt and the rest of the program as they are): Cancel at every stage and at moments
// spread over a run, with the reports still queued when the progress window
// has been freed; a Failed outcome and a refusal with their message. No
// contour is delivered after a Cancel, and nothing touches freed memory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/modal.h"
#include "trace/generate_contours.h"
#include "trace/trace_hand_off.h"
#include "trace_stage_gate.h"

namespace ovl::test {
namespace {

// A ring with a hole, its outlines long enough for many fitting reports.
TTraceImage Ring(int size) {
    TTraceImage img(size, size, 255);
    const double c = size / 2.0, outer = size * 0.4, inner = size * 0.25;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d2 = (x - c) * (x - c) + (y - c) * (y - c);
            if (d2 <= outer * outer && d2 >= inner * inner)
                img.At(x, y) = 0;
        }
    return img;
}

class TraceBridge : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessages(&Boxes);
        SetModalDialogs(&Modal);
    }
    void TearDown() override {
        SetTraceProgressHook({});
        SetMessages(nullptr);
        SetModalDialogs(nullptr);
    }
    TScriptedMessages Boxes;
    TScriptedModalDialogs Modal;
};

// The hand-off alone: every report posted on another thread arrives, in
// order; reports posted while none has been taken share one wake-up; a
// hand-off that goes first drops what was still queued for it.
TEST(TraceHandOff, ReportsArriveAllInOrderAndDieWithIt) {
    std::vector<int> got;
    int deliveries = 0;
    auto handOff = std::make_unique<TTraceHandOff>([&](std::vector<TTraceReport>& reports) {
        ++deliveries;
        for (const TTraceReport& r : reports)
            got.push_back(r.Position);
    });
    const auto post = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            handOff->Post(TTraceReport{"", i, std::nullopt});
    };
    // Posted while this thread handles nothing: one wake-up for them all.
    std::thread(post, 0, 1000).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 1000; }, 10000));
    EXPECT_EQ(deliveries, 1);
    // Posted while this thread takes them.
    std::thread worker(post, 1000, 3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 3000; }, 30000));
    worker.join();
    std::vector<int> expected(3000);
    for (int i = 0; i < 3000; ++i)
        expected[size_t(i)] = i;
    EXPECT_EQ(got, expected);

    std::thread(post, 0, 10).join();
    handOff.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(got.size(), 3000u);
}

TEST_F(TraceBridge, CancelAtEveryStageDeliversNothingAndTouchesNothingFreed) {
    const TTraceImage img = Ring(400);
    const char* stages[] = {"Start Generating",           "Analyze Image",
                            "Retrieving Contours",        "Assign Contours",
                            "Finding The Contour Points", "Found The Contour Points",
                            "Remove Double Points",       "Remove Invalid Contours"};
    for (const char* stage : stages) {
        SCOPED_TRACE(stage);
        TStageGate gate(stage);
        Modal.Queue([&](QDialog& d) {
            EXPECT_TRUE(gate.WaitReached(30));
            auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
            p.Button1->click();
            gate.Release();
            return p.result();
        });
        int deliveries = 0;
        RunTrace(nullptr, img, TTraceSettings::DialogDefaults(), [&](const TContourList&) { ++deliveries; });
        // Whatever was still queued for the freed window runs now.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(deliveries, 0);
        EXPECT_TRUE(Boxes.Texts().isEmpty());
    }
}

TEST_F(TraceBridge, CancelWhileReportsAreQueued) {
    const TTraceImage img = Ring(900);
    TTraceSettings s = TTraceSettings::DialogDefaults();
    s.Multiplier = 1;
    // Every run reports at least 16 times (its stages); the last count
    // cancels a run that may have queued its outcome already.
    TReportCount reports;
    for (int made : {0, 1, 4, 10, 16}) {
        SCOPED_TRACE(made);
        reports.Reset();
        Modal.Queue([&reports, made](QDialog& d) {
            auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
            // The window is cancelled without handling the reports first:
            // this thread waits for the worker, not for its events.
            EXPECT_TRUE(reports.WaitFor(made, 60)) << reports.Made();
            p.Button1->click();
            return p.result();
        });
        int deliveries = 0;
        RunTrace(nullptr, img, s, [&](const TContourList&) { ++deliveries; });
        // Whatever was still queued runs now.
        QCoreApplication::sendPostedEvents();
        EXPECT_LE(deliveries, 0);
    }
    // A run left alone delivers once.
    Modal.Queue([](QDialog& d) {
        auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
        EXPECT_TRUE(QTest::qWaitFor([&p] { return p.Finished(); }, 60000));
        return p.result();
    });
    int deliveries = 0;
    RunTrace(nullptr, img, s, [&](const TContourList& c) { deliveries += c.Count() == 2; });
    EXPECT_EQ(deliveries, 1);
}

TEST_F(TraceBridge, FailedAndRefusedRunsShowTheirMessage) {
    auto wait = [this] {
        Modal.Queue([](QDialog& d) {
            auto& p = dynamic_cast<TGenerateContoursCancelForm&>(d);
            EXPECT_TRUE(QTest::qWaitFor([&p] { return p.Finished(); }, 30000));
            return p.result();
        });
    };
    TTraceSettings s = TTraceSettings::DialogDefaults();
    s.Multiplier = 100;
    s.BoundByContours = false;
    int deliveries = 0;
    // A white w x h image with black ink over columns x0 ... x1 - 1 and rows y0 ... y1 - 1.
    const auto inked = [](int w, int h, int x0, int x1, int y0, int y1) {
        TTraceImage img(w, h, 255);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                img.At(x, y) = 0;
        return img;
    };
    // Beyond the glyph's 16-bit limits: the tracer fails.
    const TTraceImage bar = inked(400, 20, 5, 395, 5, 15);
    wait();
    RunTrace(nullptr, bar, s, [&](const TContourList&) { ++deliveries; });
    EXPECT_EQ(Boxes.Texts().size(), 1);
    // Inside 16 bits, outside the editing area: refused.
    const TTraceImage wide = inked(200, 40, 170, 190, 10, 30);
    wait();
    RunTrace(nullptr, wide, s, [&](const TContourList&) { ++deliveries; });
    ASSERT_EQ(Boxes.Texts().size(), 2);
    EXPECT_EQ(Boxes.Texts()[1], OutsideEditingAreaMessage());
    EXPECT_EQ(deliveries, 0);
}

}  // namespace
}  // namespace ovl::test
