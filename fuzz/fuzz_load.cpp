// libFuzzer target: any byte string given to the document as a font image
// is read and, when it loads, written and read again without a crash; what
// is written must load again with the same glyph count, or the input is
// reported as a finding.
#include <cstddef>
#include <cstdint>

#include "font/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ovl::TFTfont font;
    if (!font.LoadFromMemory(ovl::ByteSpan(data, size)))
        return 0;
    ovl::Bytes image;
    try {
        font.RecalculateMetrics();
        image = font.BuildFileImage();
    } catch (const ovl::TFontWriteError&) {
        // A font whose data cannot be written is refused with a message.
        return 0;
    }
    ovl::TFTfont again;
    if (!again.LoadFromMemory(image) || again.NumGlyphs() != font.NumGlyphs())
        __builtin_trap();
    return 0;
}
