#!/usr/bin/env bash
# Runs a fuzz target for SECONDS (default 60): fuzz_load (reading and writing
# any byte string, the default), fuzz_glyphset (the glyph-set commands and
# their undo over any font that loads), fuzz_renumber (the renumbering of
# the tables kept as bytes, seeded with real tables by renumber_seeds.py),
# fuzz_layout (renumbering GSUB, GPOS, GDEF, BASE, MATH and JSTF; seeded with
# those tables of real fonts), fuzz_gpos_kern (a GPOS table's pair kerning
# read, edited, written and read again) or fuzz_gvar (the glyph variations
# codec over any byte string read as a gvar table).
# Crashes land in fuzz/crashes/; minimise them (build-fuzz/fuzz/TARGET
# -minimize_crash=1) and keep them in tests/data/fuzz-regressions/, which the
# tests replay through both targets' checks.
# usage: fuzz/run.sh [SECONDS] [TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
target=${2:-fuzz_load}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOVALIN_FUZZ=ON -DOVALIN_CORE_ONLY=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build build-fuzz -j2 --target "$target"
corpus=fuzz/corpus
[ "$target" = fuzz_load ] || corpus=fuzz/corpus-$target
mkdir -p "$corpus" fuzz/crashes
# Seed the corpus with small real fonts and the regression inputs.
for f in /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf tests/data/*.ttf tests/data/layout/*.ttf \
         tests/data/fuzz-regressions/*; do
  [ -f "$f" ] && cp -n "$f" "$corpus"/ 2>/dev/null || true
done
[ "$target" = fuzz_renumber ] && /usr/bin/python3 fuzz/renumber_seeds.py "$corpus"
if [ "$target" = fuzz_layout ]; then
  # The layout tables of the small fonts, each behind its 4-byte prefix.
  /usr/bin/python3 - "$corpus" tests/data/layout/*.ttf <<'PY'
import os, sys
from fontTools.ttLib import TTFont
tags = ["GSUB", "GPOS", "GDEF", "BASE", "MATH", "JSTF"]
for path in sys.argv[2:]:
    f = TTFont(path)
    n = f["maxp"].numGlyphs - 1
    for i, tag in enumerate(tags):
        if tag in f:
            data = bytes([i, n >> 8, n & 255, 3]) + f.reader[tag]
            with open(os.path.join(sys.argv[1], os.path.basename(path) + "." + tag), "wb") as out:
                out.write(data)
PY
fi
# fuzz_gpos_kern reads GPOS tables alone: seed it with those of real fonts.
if [ "$target" = fuzz_gpos_kern ]; then
  for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/freefont/FreeSerif.ttf \
           /usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf; do
    [ -f "$f" ] && /usr/bin/python3 -c "import sys; from fontTools.ttLib import TTFont
open(sys.argv[2], 'wb').write(TTFont(sys.argv[1]).reader['GPOS'])" "$f" "$corpus/$(basename "$f" .ttf).gpos" || true
  done
fi
build-fuzz/fuzz/"$target" "$corpus" -max_total_time="$seconds" -max_len=200000 \
  -artifact_prefix=fuzz/crashes/ -print_final_stats=1
