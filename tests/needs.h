// What a test does when something it needs from outside the source tree (a
// font package, a tool, a display) is not there. Under CI (the variable CI
// set, as CI services set it) the test fails naming what is missing, so a
// missing install step cannot hide behind a green run; elsewhere it is
// skipped with what to install. Every such test goes through Missing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ovl::test {

// The variable CI is set to a text that is not empty.
inline bool UnderCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci;
}

// The message for `what` missing, which `install` (a package of
// scripts/install-deps.sh, or a way to run the test) brings.
inline std::string MissingMessage(const std::string& what, const std::string& install) {
    if (UnderCi())
        return what + " is missing, and CI is set, so this fails instead of skipping: install " + install +
               " (scripts/install-deps.sh)";
    return what + " is missing, so this is skipped: install " + install + " (scripts/install-deps.sh)";
}

// Records that `what` is missing on the running test: a fatal failure under
// CI, a skip elsewhere. The test goes on unless its caller returns (OVL_NEED
// does); whatever else it checks still counts.
inline void Missing(const std::string& what, const std::string& install, const char* file = __builtin_FILE(),
                    int line = __builtin_LINE()) {
    const std::string message = MissingMessage(what, install);
    if (UnderCi())
        GTEST_MESSAGE_AT_(file, line, message.c_str(), ::testing::TestPartResult::kFatalFailure);
    else
        GTEST_MESSAGE_AT_(file, line, message.c_str(), ::testing::TestPartResult::kSkip);
}

}  // namespace ovl::test

// Unless `have`, records `what` as missing (see Missing) and returns from
// the test or from its SetUp.
#define OVL_NEED(have, what, install)                                    \
    do {                                                                 \
        if (!(have)) {                                                   \
            ::ovl::test::Missing((what), (install), __FILE__, __LINE__); \
            return;                                                      \
        }                                                                \
    } while (false)
