#!/usr/bin/env bash
# Times `ovalin-tool resave` against a FreeType pass over every glyph outline,
# fontTools (full decompile and save) and FontForge (open and generate), on
# DejaVuSans and DroidSansFallbackFull, in one run. Prints the median of
# RUNS runs (default 5), peak memory, and the ratios.
# usage: bench/resave/bench_resave.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
runs=${2:-5}
tool=$build/ovalin-tool
ft=$build/bench/resave/ft_load_all
py=/usr/bin/python3
if ! command -v fontforge >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get install -y -qq fontforge-nox >/dev/null || echo "fontforge not available: its column stays empty"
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

printf '%-26s %10s %10s %10s %10s | %9s %9s %9s\n' font "ovalin s" "freetype" "fonttools" "fontforge" "ov/ft" "ftools/ov" "ff/ov"
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf; do
  [ -f "$f" ] || continue
  read -r ov ovm < <(measure "$tool" resave "$f" "$work/o.ttf")
  read -r fr frm < <(measure "$ft" "$f")
  read -r fo fom < <(measure "$py" "$here/fonttools_resave.py" "$f" "$work/t.ttf")
  ff="-" ffm="-"
  if command -v fontforge >/dev/null; then
    read -r ff ffm < <(measure fontforge -lang=ff -c 'Open($1); Generate($2)' "$f" "$work/f.ttf")
  fi
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
  printf '%-26s %10s %10s %10s %10s | %9s %9s %9s\n' "$(basename "$f")" "$ov" "$fr" "$fo" "$ff" \
    "$(ratio "$ov" "$fr")" "$(ratio "$fo" "$ov")" "$(ratio "$ff" "$ov")"
  printf '%-26s %9sK %9sK %9sK %9sK | memory ovalin/fonttools %s\n' "  peak memory" "$ovm" "$frm" "$fom" "$ffm" "$(ratio "$ovm" "$fom")"
done
