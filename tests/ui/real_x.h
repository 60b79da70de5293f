// The tests of the RealX... suites take pictures on a real (virtual) X
// display: ctest runs them under xvfb-run (ui_xvfb_windows,
// ui_xvfb_fonttest) and leaves them out of the headless runs.
#pragma once

#include <QGuiApplication>
#include <QString>

#include "../needs.h"

namespace ovl::test {

inline bool OnX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

}  // namespace ovl::test

// Returns from the test (or its SetUp) unless it runs on an X display;
// under CI that fails.
#define OVL_NEED_X_DISPLAY() \
    OVL_NEED(::ovl::test::OnX(), "An X display (ctest -R ui_xvfb runs these tests under xvfb-run)", "xvfb")
