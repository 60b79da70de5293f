/*
 * Checks that spreading the fitting stage over several threads changes nothing a caller can see.
 * Images are traced once with FittingThreads set to 1, and the resulting contour list is the
 * reference. They are then traced again with other thread counts, including 0, and each result
 * must equal the reference exactly. The tests use random overlapping discs and rings and one large
 * wavy ring. Progress reports must arrive on the calling thread with positions that never go down.
 * A stop flag set from a fitting report must end the run as Cancelled, with no contours and no
 * later report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "trace/tracer.h"

namespace ovl {
namespace {

// Discs, rings and bars of many sizes: polygons of very different lengths,
// so the threads finish them in an order of their own.
TTraceImage ManyShapes(unsigned seed) {
    std::mt19937 rng(seed);
    TTraceImage img(420, 300, 255);
    for (int d = 0; d < 40; ++d) {
        const int cx = static_cast<int>(rng() % 420), cy = static_cast<int>(rng() % 300);
        // About one disc in three (rng() % 3 == 0) gets a hole of half its radius; the rest get
        // -1.
        const int r = 3 + static_cast<int>(rng() % 40), hole = static_cast<int>(rng() % 3) == 0 ? r / 2 : -1;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 420; ++x) {
                const int e = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // With a hole the pixel flips only between the two circles: for r = 10 and hole =
                // 5, exactly those with 25 < e <= 100. With hole -1 the factor (hole > 0) makes
                // the bound 0.
                if (e <= r * r && e > hole * hole * (hole > 0))
                    img.At(x, y) ^= 255;
            }
    }
    return img;
}

// Takes the settings by value, so each run gets a changed copy and the base defaults are left
// untouched.
TTraceSettings WithThreads(TTraceSettings s, int threads) {
    s.FittingThreads = threads;
    return s;
}

TEST(ParallelFitting, SameContoursOnAnyNumberOfThreads) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto img = ManyShapes(seed);
        for (const auto& base : {TTraceSettings::DialogDefaults(), TTraceSettings::PasteDefaults()}) {
            // The one-thread run is the reference. More than 20 contours makes sure there is
            // enough work to share between threads.
            const auto one = TraceBitmap(img, WithThreads(base, 1));
            ASSERT_EQ(one.Status, TTraceStatus::Done) << one.Message;
            ASSERT_GT(one.Contours.Count(), 20);
            for (int threads : {0, 2, 3}) {
                const auto many = TraceBitmap(img, WithThreads(base, threads));
                ASSERT_EQ(many.Status, TTraceStatus::Done) << many.Message;
                // Whole contour lists are compared, so the order of polygons and every point in
                // them must match the one-thread run.
                EXPECT_EQ(many.Contours, one.Contours) << "seed " << seed << ", " << threads << " threads";
            }
        }
    }
}

// One wavy disc with a wavy hole: two long polygons, whose pieces the
// threads share out once they are split.
TEST(ParallelFitting, OneLargeShapeGivesTheSameContours) {
    TTraceImage img(700, 700, 255);
    for (int y = 0; y < 700; ++y)
        for (int x = 0; x < 700; ++x) {
            // The outer edge lies between radius 275 and 325 with seven waves, the inner between
            // 105 and 135 with five. Pixels between the two edges turn black.
            const double dx = x - 350, dy = y - 350, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            if (r < 300 + 25 * std::sin(7 * a) && r > 120 + 15 * std::sin(5 * a))
                img.At(x, y) = 0;
        }
    const auto one = TraceBitmap(img, WithThreads(TTraceSettings::DialogDefaults(), 1));
    ASSERT_EQ(one.Status, TTraceStatus::Done) << one.Message;
    // Exactly two contours: the outer outline and the hole.
    ASSERT_EQ(one.Contours.Count(), 2);
    for (int threads : {0, 2, 5}) {
        const auto many = TraceBitmap(img, WithThreads(TTraceSettings::DialogDefaults(), threads));
        ASSERT_EQ(many.Status, TTraceStatus::Done) << many.Message;
        EXPECT_EQ(many.Contours, one.Contours) << threads << " threads";
    }
}

TEST(ParallelFitting, ReportsComeFromTheCallerAndNeverGoBack) {
    const auto img = ManyShapes(4);
    const auto caller = std::this_thread::get_id();
    using Reports = std::vector<std::pair<std::string, int>>;
    auto run = [&](int threads) {
        Reports reports;
        const auto out = TraceBitmap(img, WithThreads(TTraceSettings::DialogDefaults(), threads),
                                     [&](const std::string& text, int pos) {
                                         // Every report must come on the test's own thread, even
                                         // when fitting runs on two threads.
                                         EXPECT_EQ(std::this_thread::get_id(), caller);
                                         reports.emplace_back(text, pos);
                                     });
        EXPECT_EQ(out.Status, TTraceStatus::Done);
        return reports;
    };
    const Reports one = run(1), two = run(2);
    // Positions in the two-thread run must never go down.
    for (std::size_t i = 1; i < two.size(); ++i)
        EXPECT_LE(two[i - 1].second, two[i].second);
    // From the last polygon on, both runs say the same.
    auto fromLastPolygon = [](const Reports& r) {
        // Searches from the end for the last report starting with "Converted ". The base of a
        // reverse iterator points one past its element, so std::prev gives the element itself.
        // With no match, the whole list is used.
        const auto last =
            std::find_if(r.rbegin(), r.rend(), [](const auto& e) { return e.first.rfind("Converted ", 0) == 0; });
        return Reports(last == r.rend() ? r.begin() : std::prev(last.base()), r.end());
    };
    const Reports tail = fromLastPolygon(one);
    // At least six reports after the last polygon, so the comparison below checks more than a line
    // or two.
    ASSERT_GT(tail.size(), 5u);
    EXPECT_EQ(fromLastPolygon(two), tail);
}

TEST(ParallelFitting, StopDuringFittingCancelsWithNoFurtherReports) {
    const auto img = ManyShapes(5);
    // Stops are taken well before the last fitting report: a stop asked for
    // at the very end may come after the workers' last look at the flag, and
    // the run then rightly ends as done.
    int total = 0;
    // A first, uncancelled run counts the fitting reports: those starting with "Found " and
    // containing a '%'.
    TraceBitmap(img, WithThreads(TTraceSettings::DialogDefaults(), 2), [&](const std::string& text, int) {
        if (text.rfind("Found ", 0) == 0 && text.find('%') != std::string::npos)
            ++total;
    });
    ASSERT_GE(total, 8);
    // Because total is at least 8, total / 3 is at least 2, so every stop comes well before the
    // last fitting report.
    for (int stopAfter : {1, 2, total / 3}) {
        std::atomic<bool> stop{false};
        int fitting = 0;
        const auto out = TraceBitmap(
            img, WithThreads(TTraceSettings::DialogDefaults(), 2),
            [&](const std::string& text, int) {
                // After stop is set, any further report fails this check.
                EXPECT_FALSE(stop.load());
                if (text.rfind("Found ", 0) == 0 && text.find('%') != std::string::npos && ++fitting == stopAfter)
                    stop = true;
            },
            &stop);
        EXPECT_EQ(out.Status, TTraceStatus::Cancelled);
        EXPECT_TRUE(out.Contours.Empty());
    }
}

}  // namespace
}  // namespace ovl
