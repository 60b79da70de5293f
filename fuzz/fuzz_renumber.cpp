// libFuzzer target: the renumbering of every table kept as bytes, on any
// byte string (renumber_exercise.h says how the input is read). Traps when a
// renumbered table does not read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "renumber_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = ovl::fuzz::ExerciseRawRenumber(ovl::ByteSpan(data, size));
    if (!failure.empty()) {
        std::fprintf(stderr, "renumbering: %s\n", failure.c_str());
        __builtin_trap();
    }
    return 0;
}
