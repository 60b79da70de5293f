// The glyph dialogs on large fonts (offscreen), each part with its
// same-run reference: glyph Properties on Droid Sans Fallback, the
// composite editor on FreeSerif.
//
// Usage: bench_glyph_dialogs [properties-font.ttf [composite-font.ttf]]
#include "dialog_bench.h"
#include "glyph_dialog_benches.h"

int main(int argc, char** argv) {
    ovl::bench::TOffscreenRun run(argc, argv);
    const QString large = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QStringLiteral("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    const QString serif =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf");
    const int properties = ovl::bench::PropertiesFigures(large);
    const int composite = ovl::bench::CompositeEditorFigures(serif);
    return properties || composite;
}
