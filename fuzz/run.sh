#!/usr/bin/env bash
# Runs the font-loading fuzz target for SECONDS (default 60).
# Crashes land in fuzz/crashes/; minimise them (./fuzz_load -minimize_crash=1)
# and keep them in tests/data/fuzz-regressions/, which the tests replay.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOVALIN_FUZZ=ON -DOVALIN_CORE_ONLY=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build build-fuzz -j2 --target fuzz_load
mkdir -p fuzz/corpus fuzz/crashes
# Seed the corpus with small real fonts and the regression inputs.
for f in /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf tests/data/*.ttf tests/data/fuzz-regressions/*; do
  [ -f "$f" ] && cp -n "$f" fuzz/corpus/ 2>/dev/null || true
done
build-fuzz/fuzz/fuzz_load fuzz/corpus -max_total_time="$seconds" -max_len=200000 \
  -artifact_prefix=fuzz/crashes/ -print_final_stats=1
