#!/usr/bin/env bash
# `ovalin-tool trace` against potrace, each a whole run of its program, on
# 1600 x 500 pages of five bold letters (drawn by make_letters from DejaVu
# Sans Bold) dithered to black and white by ImageMagick's -monochrome: the
# smooth letters, and the same blurred and noised as from a scanner first.
# Without ImageMagick, make_letters dithers the pages itself. Prints the best and the median
# of RUNS runs of each program on each page and the ratio of the medians.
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
if command -v convert >/dev/null; then
    "$build/bench/trace/make_letters" "$font" "$work/letters.pgm" --grey
    "$build/bench/trace/make_letters" "$font" "$work/scanned.pgm" --scan --grey
    for page in letters scanned; do convert "$work/$page.pgm" -monochrome "$work/$page.pbm"; done
    echo "pages dithered by ImageMagick (convert -monochrome)"
else
    "$build/bench/trace/make_letters" "$font" "$work/letters.pbm"
    "$build/bench/trace/make_letters" "$font" "$work/scanned.pbm" --scan
    echo "pages dithered by make_letters (ImageMagick's convert is not installed)"
fi

# Wall time of one run in milliseconds, read from bash's own clock (no
# process is started to read it).
run_ms() {
    local t0=${EPOCHREALTIME/./} t1
    "$@" >/dev/null
    t1=${EPOCHREALTIME/./}
    echo $(((t1 - t0) / 1000))
}
# Best and median of a list of numbers.
stats() { sort -n | awk '{a[NR] = $1} END {printf "%d %d\n", a[1], a[int((NR + 1) / 2)]}'; }

printf '| page | program | best ms | median ms | ratio of medians |\n|---|---|---|---|---|\n'
for page in letters scanned; do
    pbm=$work/$page.pbm
    ours=() theirs=()
    "$build/ovalin-tool" trace "$pbm" "$work/$page.ttf" >/dev/null  # warm the file cache
    for ((i = 0; i < runs; i++)); do  # interleaved, so both see the same load
        ours+=("$(run_ms "$build/ovalin-tool" trace "$pbm" "$work/$page.ttf")")
        theirs+=("$(run_ms potrace -b svg -o "$work/$page.svg" "$pbm")")
    done
    read -r ob om < <(printf '%s\n' "${ours[@]}" | stats)
    read -r tb tm < <(printf '%s\n' "${theirs[@]}" | stats)
    ratio=$(awk -v a="$om" -v b="$tm" 'BEGIN {printf "%.1fx", (b > 0 ? a / b : 0)}')
    printf '| %s (%s) | ovalin-tool trace | %d | %d | %s |\n' "$page" \
        "$("$build/ovalin-tool" trace "$pbm" "$work/$page.ttf")" "$ob" "$om" "$ratio"
    printf '| %s | potrace -b svg | %d | %d | |\n' "$page" "$tb" "$tm"
done
