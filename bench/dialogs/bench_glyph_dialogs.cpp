// The glyph dialogs on large fonts (offscreen), each part with its
// same-run reference: the composite editor on FreeSerif.
//
// Usage: bench_glyph_dialogs [freeserif.ttf]
#include "dialog_bench.h"
#include "glyph_dialog_benches.h"

int main(int argc, char** argv) {
    ovl::bench::TOffscreenRun run(argc, argv);
    const QString serif = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                   : QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf");
    return ovl::bench::CompositeEditorFigures(serif);
}
