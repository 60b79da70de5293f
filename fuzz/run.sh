#!/usr/bin/env bash
# Runs a fuzz target for SECONDS (default 60): fuzz_load (reading and writing
# any byte string, the default) or fuzz_glyphset (the glyph-set commands and
# their undo over any font that loads) or fuzz_gvar (the glyph variations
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
for f in /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf tests/data/*.ttf tests/data/fuzz-regressions/*; do
  [ -f "$f" ] && cp -n "$f" "$corpus"/ 2>/dev/null || true
done
build-fuzz/fuzz/"$target" "$corpus" -max_total_time="$seconds" -max_len=200000 \
  -artifact_prefix=fuzz/crashes/ -print_final_stats=1
