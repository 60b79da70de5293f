// The parts of bench_glyph_dialogs, one source file each; main() runs them
// in turn and each prints its own figures beside its same-run reference.
#pragma once

#include <QString>

namespace ovl::bench {

// The glyph Properties dialog opened five times on `font`, against
// `ovalin-tool info` of the same file. Returns 0 on success.
int PropertiesFigures(const QString& font);

// The composite editor on the composite of `font` whose expansion has the
// most points: each x offset arrow step (store and both previews), against
// filling that glyph alone into the main picture. Returns 0 on success.
int CompositeEditorFigures(const QString& font);

}  // namespace ovl::bench
