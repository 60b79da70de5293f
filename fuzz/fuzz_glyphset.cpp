// libFuzzer target: the glyph-set commands over any byte string that loads
// as a font. Traps when undoing them does not give the original bytes back
// or a written font does not read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "glyphset_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = ovl::fuzz::ExerciseGlyphSet(ovl::ByteSpan(data, size));
    if (!failure.empty()) {
        std::fprintf(stderr, "glyph-set commands: %s\n", failure.c_str());
        __builtin_trap();
    }
    return 0;
}
