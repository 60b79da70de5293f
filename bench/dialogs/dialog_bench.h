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
// Settings and data live in a temporary home, so a run neither reads nor
// changes the user's.
class TOffscreenRun {
public:
    TOffscreenRun(int& argc, char** argv) : Env(Home()), App(argc, argv) { SetMessages(&Boxes); }
    ~TOffscreenRun() { SetMessages(nullptr); }

    // The messages shown so far.
    const TScriptedMessages& Messages() const { return Boxes; }
    // A file in the temporary home.
    static QString HomeFile(const QString& name) { return HomeDir().filePath(name); }

private:
    static QTemporaryDir& HomeDir() {
        static QTemporaryDir home;
        return home;
    }
    static bool Home() {
        const QByteArray root = HomeDir().path().toLocal8Bit();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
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
