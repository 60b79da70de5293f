#!/usr/bin/env bash
# Times `ovalin-tool resave` against a FreeType pass over every glyph outline,
# fontTools (full decompile and save) and FontForge (open and generate), on
# DejaVuSans, DroidSansFallbackFull, HanaMinB (a 30 MB font of 11.5 million
# points) and BabelStoneHan (51 MB, 16.7 million points), in one run. Prints the median of RUNS runs (default 5),
# the ratios, and the peak memory of each program against the file's size and
# against fontTools'. With a second tool (BASELINE, for example an older
# build's ovalin-tool) its time and memory are printed beside.
# usage: bench/resave/bench_resave.sh [BUILD_DIR] [RUNS] [BASELINE]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runs=${2:-5}
baseline=${3:-}
tool=$build/ovalin-tool
ft=$build/bench/resave/ft_load_all
py=/usr/bin/python3
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
if ! command -v fontforge >/dev/null; then
  $SUDO apt-get install -y -qq fontforge-nox >/dev/null || echo "fontforge not available: its column stays empty"
fi
hana=/usr/share/fonts/truetype/hanazono/HanaMinB.ttf
if [ ! -f "$hana" ]; then
  $SUDO apt-get install -y -qq fonts-hanazono >/dev/null || echo "fonts-hanazono not available: HanaMinB is left out"
fi
babel=/usr/share/fonts/truetype/babelstone/BabelStoneHan.ttf
if [ ! -f "$babel" ]; then
  $SUDO apt-get install -y -qq fonts-babelstone-han >/dev/null || echo "fonts-babelstone-han not available: BabelStoneHan is left out"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# median elapsed seconds and max peak RSS (KiB) of a command over $runs runs
measure() {
  local times=() peak=0
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/t" "$@" >/dev/null 2>&1 || { echo "- -"; return; }
    read -r t m <"$work/t"
    times+=("$t")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  local med
  med=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$med $peak"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }

printf '%-26s %9s %9s %9s %9s %9s | %7s %9s %7s\n' font "ovalin s" "baseline" "freetype" "fonttools" "fontforge" \
  "ov/ft" "ftools/ov" "ff/ov"
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf "$hana" "$babel"; do
  [ -f "$f" ] || continue
  size=$(( $(stat -c %s "$f") / 1024 ))
  read -r ov ovm < <(measure "$tool" resave "$f" "$work/o.ttf")
  bl="-" blm="-"
  [ -n "$baseline" ] && read -r bl blm < <(measure "$baseline" resave "$f" "$work/b.ttf")
  read -r fr frm < <(measure "$ft" "$f")
  read -r fo fom < <(measure "$py" "$here/fonttools_resave.py" "$f" "$work/t.ttf")
  ff="-" ffm="-"
  if command -v fontforge >/dev/null; then
    read -r ff ffm < <(measure fontforge -lang=ff -c 'Open($1); Generate($2)' "$f" "$work/f.ttf")
  fi
  printf '%-26s %9s %9s %9s %9s %9s | %7s %9s %7s\n' "$(basename "$f")" "$ov" "$bl" "$fr" "$fo" "$ff" \
    "$(ratio "$ov" "$fr")" "$(ratio "$fo" "$ov")" "$(ratio "$ff" "$ov")"
  printf '%-26s %8sK %8sK %8sK %8sK %8sK | file %sK, ovalin/file %s, baseline/file %s, ovalin/fonttools %s\n' \
    "  peak memory" "$ovm" "$blm" "$frm" "$fom" "$ffm" "$size" "$(ratio "$ovm" "$size")" "$(ratio "$blm" "$size")" \
    "$(ratio "$ovm" "$fom")"
done
