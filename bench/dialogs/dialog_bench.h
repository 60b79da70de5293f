// What the dialog benchmarks share: a headless application with a private
// settings folder and message boxes that answer themselves, and the median.
#pragma once

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/messages.h"

namespace ovl::bench {

// Set the environment before the application exists: construct this first.
class TOffscreenRun {
public:
    TOffscreenRun(int& argc, char** argv) : Env(Home()), App(argc, argv) { SetMessages(&Boxes); }
    ~TOffscreenRun() { SetMessages(nullptr); }

private:
    static bool Home() {
        static QTemporaryDir home;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", (home.path().toLocal8Bit() + "/config").constData(), 1);
        return true;
    }
    bool Env;
    QApplication App;
    TScriptedMessages Boxes;
};

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace ovl::bench
