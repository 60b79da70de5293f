// libFuzzer target: any byte string given to the document as a font image
// is read and, when it loads, written and read again without a crash.
#include <cstddef>
#include <cstdint>

#include "font/font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ovl::TFTfont font;
    if (!font.LoadFromMemory(ovl::ByteSpan(data, size))) return 0;
    try {
        font.RecalculateMetrics();
        ovl::Bytes image = font.BuildFileImage();
        ovl::TFTfont again;
        again.LoadFromMemory(image);
    } catch (const ovl::TFontWriteError&) {
        // A font whose data cannot be written is refused with a message.
    }
    return 0;
}
