#!/usr/bin/env bash
# The renumbering of the tables kept as bytes on real fonts and on generated
# fonts of every form, judged by fontTools and ots-sanitize
# (tests/tools/renumber_check.py says how).
# usage: renumber_raw_check.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
work=$build/renumber_raw_check
rm -rf "$work" && mkdir -p "$work"
py=/usr/bin/python3
status=0
run() {
  local name=$1 font=$2
  shift 2
  echo "== $name"
  if ! "$py" "$src/tests/tools/renumber_check.py" "$build/tests/tools/raw_renumber" "$here/ots_check.sh" \
      "$font" "$work/$name" --freetype "$build/tests/tools/ft_glyph_data" "$@"; then
    status=1
  fi
}
# Five glyphs deleted through the font, three inserted in the middle and two
# after the last glyph.
for f in OpenSans-VF OpenSans-Italic-VF; do
  run "$f" "$src/tests/data/variable/$f.ttf" --delete-spread 5 --insert 300:3 --insert 1150:2 --expect gvar,HVAR
done
# Deleting only: the advance map keeps its format.
run OpenSans-VF-delete "$src/tests/data/variable/OpenSans-VF.ttf" --delete 1,2,3,1149 --expect gvar,HVAR
# Colour layers of a real font: layers whose glyph goes, and a base glyph.
run AmiriQuranColored /usr/share/fonts/opentype/fonts-hosny-amiri/AmiriQuranColored.ttf \
  --delete-layers 5 --insert 900:3 --expect COLR

# Generated fonts of 40 glyphs with each table in every form.
"$py" "$src/tests/tools/make_renumber_fonts.py" "$work/fonts"
edit=(--delete 2,6,11,16,20,22,29 --insert 5:2 --insert 14:1 --insert 40:1)
run colr1 "$work/fonts/colr1.ttf" "${edit[@]}" --expect COLR
# A colour glyph that others draw goes (10), and the glyph before the first.
run colr1-base "$work/fonts/colr1.ttf" --delete 3,10 --insert 1:1 --expect COLR
run svg "$work/fonts/svg.ttf" "${edit[@]}" --expect "SVG "
run sbix "$work/fonts/sbix.ttf" "${edit[@]}" --expect sbix
run eblc "$work/fonts/eblc.ttf" "${edit[@]}" --expect EBLC
# Whole subtables go (formats 2 and 4), and one range loses its first glyphs.
run eblc-ranges "$work/fonts/eblc.ttf" --delete 8,9,10,11,12,14,15,21,23,24,26 --insert 30:2 --expect EBLC
run vvar "$work/fonts/vvar.ttf" "${edit[@]}" --expect gvar,HVAR,VVAR,VORG
exit $status
