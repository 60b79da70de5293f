// Images of windows written by the tests into <build>/screenshots/, for
// looking at what the tests saw.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace ovl::test {

inline bool SaveScreenshot(const QImage& image, const QString& name) {
    const QString dir = QStringLiteral(OVALIN_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline bool SaveScreenshot(QWidget* window, const QString& name) {
    return SaveScreenshot(window->grab().toImage(), name);
}

// What `take` gives once it has stopped changing: it is called again and
// again, with the events handled in between, until its value has stayed the
// same for quietMs (and at most timeoutMs, a failure after that). A window
// still being laid out, painted, animated or framed by the window manager
// shows as a change, where a fixed pause would be too short on a loaded
// machine and wasted on an idle one.
template <class Take>
auto Settled(const Take& take, int quietMs = 100, int timeoutMs = 10000) {
    // Empty at first: the first call of the condition comes before any
    // event has been handled, so it only takes the first value.
    std::optional<decltype(take())> last;
    QElapsedTimer unchanged;
    const bool settled = QTest::qWaitFor(
        [&] {
            auto now = take();
            if (!last || !(now == *last)) {
                last = std::move(now);
                unchanged.start();
                return false;
            }
            return unchanged.elapsed() >= quietMs;
        },
        timeoutMs);
    EXPECT_TRUE(settled) << "still changing after " << timeoutMs << " ms";
    return std::move(*last);
}

// The whole screen of `w` as the display shows it, once it has settled.
inline QImage SettledScreen(QWidget* w) {
    return Settled([w] { return w->screen()->grabWindow(0).toImage(); });
}

// The picture of `w` alone, once it has settled.
inline QImage SettledGrab(QWidget* w) {
    return Settled([w] { return w->grab().toImage(); });
}

}  // namespace ovl::test
