#!/usr/bin/env bash
# Ovalin's tracer against potrace on DejaVu Sans letters at 64, 256 and 1024
# pixels per em and a 2000 x 2000 page of text; prints one table.
# Usage: bench/trace/bench_trace.sh [BUILD_DIR]   (default build-bench-trace)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench-trace}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
command -v potrace >/dev/null || { echo "potrace is not installed (apt-get install potrace)" >&2; exit 1; }
[ -f "$font" ] || { echo "$font is missing (apt-get install fonts-dejavu-core)" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target bench_trace >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/trace/bench_trace" "$font" "$work"
