#!/usr/bin/env bash
# `ovalin-tool trace` against potrace, each a whole run of its program, on a
# 1600 x 500 scan of five bold letters dithered to black and white (drawn
# by make_letters from DejaVu Sans Bold). Prints the best and the median of
# RUNS runs of each and the ratio of the medians.
# Usage: bench/trace/bench_tool_trace.sh [BUILD_DIR] [RUNS]   (default build, 15)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
runs=${2:-15}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
command -v potrace >/dev/null || { echo "potrace is not installed (apt-get install potrace)" >&2; exit 1; }
[ -f "$font" ] || { echo "$font is missing (apt-get install fonts-dejavu-core)" >&2; exit 1; }
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target ovalin-tool make_letters >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/trace/make_letters" "$font" "$work/letters.pbm"

# Wall time of one run in milliseconds.
run_ms() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
}
# Best and median of a list of numbers.
stats() { sort -n | awk '{a[NR] = $1} END {printf "%d %d\n", a[1], a[int((NR + 1) / 2)]}'; }

ours=() theirs=()
"$build/ovalin-tool" trace "$work/letters.pbm" "$work/letters.ttf" >/dev/null  # warm the file cache
for ((i = 0; i < runs; i++)); do  # interleaved, so both see the same load
    ours+=("$(run_ms "$build/ovalin-tool" trace "$work/letters.pbm" "$work/letters.ttf")")
    theirs+=("$(run_ms potrace -b svg -o "$work/letters.svg" "$work/letters.pbm")")
done
read -r ob om < <(printf '%s\n' "${ours[@]}" | stats)
read -r tb tm < <(printf '%s\n' "${theirs[@]}" | stats)
echo "$("$build/ovalin-tool" trace "$work/letters.pbm" "$work/letters.ttf")"
printf '| program | best ms | median ms |\n|---|---|---|\n'
printf '| ovalin-tool trace | %d | %d |\n| potrace -b svg | %d | %d |\n' "$ob" "$om" "$tb" "$tm"
awk -v a="$om" -v b="$tm" 'BEGIN {printf "ovalin-tool trace / potrace (medians): %.1fx\n", (b > 0 ? a / b : 0)}'
