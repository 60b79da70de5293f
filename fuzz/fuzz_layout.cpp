// libFuzzer target: the renumbering of the layout tables over any bytes.
// Traps when a table that reads is written so that it no longer reads.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "layout_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = ovl::fuzz::ExerciseLayout(ovl::ByteSpan(data, size));
    if (!failure.empty()) {
        std::fprintf(stderr, "layout renumbering: %s\n", failure.c_str());
        __builtin_trap();
    }
    return 0;
}
