// The integration programs' checks: a failed condition prints its message
// and is counted; the program reports and exits by `failures` at the end.
#pragma once

#include <cstdio>

namespace ovl::check {
inline int failures = 0;
}  // namespace ovl::check

#define CHECK(cond, ...)                       \
    do {                                       \
        if (!(cond)) {                         \
            std::printf("FAIL: " __VA_ARGS__); \
            std::printf("\n");                 \
            ++ovl::check::failures;            \
        }                                      \
    } while (0)
