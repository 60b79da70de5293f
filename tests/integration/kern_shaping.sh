#!/usr/bin/env bash
# `ovalin-tool kern` on real GPOS-kerned fonts (and one made GPOS-only): after
# setting A-V -123, T-o +45 and one pair of a class, HarfBuzz applies exactly
# those values (the advance of the pair minus its advance without kern), the
# other pairs of that class keep theirs, a few hundred other lines shape as
# before, FreeType's FT_Get_Kerning follows the kern table, and ots-sanitize
# says nothing new.
# usage: kern_shaping.sh BUILD_DIR FT_KERNING
set -uo pipefail
build=$1
ftk=$2
here=$(cd "$(dirname "$0")" && pwd)
tool=$build/ovalin-tool
py=/usr/bin/python3
for need in hb-shape ots-sanitize "$py"; do
  command -v "$need" >/dev/null || { echo "missing: $need"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The change of a two-character line's advance that the kern feature makes.
kerning() {  # FONT TEXT
  local with without
  with=$(hb-shape "$1" "$2" --output-format=json | $py -c 'import json,sys; print(sum(g["ax"] for g in json.load(sys.stdin)))')
  without=$(hb-shape "$1" "$2" --features=-kern --output-format=json | $py -c 'import json,sys; print(sum(g["ax"] for g in json.load(sys.stdin)))')
  echo $((with - without))
}
char() { $py -c "import sys; print(chr(int(sys.argv[1], 16)), end='')" "$1"; }

# Lines of Latin letters, digits and punctuation, the same every run.
$py - > "$work/lines.txt" <<'PY'
import random
random.seed(19)
alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.,;:-'\"()0123456789 AVATTaToLYPF"
for n in range(400):
    print("".join(random.choice(alphabet) for _ in range(random.randint(4, 24))))
PY

# DejaVu Sans without its kern table: GPOS is all there is.
$py -c "
from fontTools.ttLib import TTFont
f = TTFont('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'); del f['kern']; f.save('$work/DejaVuSans-gpos-only.ttf')"

for font in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/freefont/FreeSerif.ttf \
            /usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf "$work/DejaVuSans-gpos-only.ttf"; do
  [ -f "$font" ] || { fail "missing font $font"; continue; }
  name=$(basename "$font" .ttf)
  pick=$($py "$here/kern_pick.py" "$font") || { fail "$name: cannot read its GPOS"; continue; }
  read -r _ idA _ idV _ idT _ ido <<<"$(echo "$pick" | tail -1)"
  if [ "$(echo "$pick" | head -1)" = - ]; then
    # Pair records only (Open Sans): the third pair is one of them.
    cl=L cr=T cu1=004c cu2=0054 s1u1=0059 s1u2=0041 s2u1=0050 s2u2=0041
  else
    read -r cl cr cu1 cu2 _ _ s1u1 s1u2 _ _ s2u1 s2u2 <<<"$(echo "$pick" | head -1)"
  fi
  class_text=$(char "$cu1")$(char "$cu2")
  sibling1=$(char "$s1u1")$(char "$s1u2")
  sibling2=$(char "$s2u1")$(char "$s2u2")
  before1=$(kerning "$font" "$sibling1")
  before2=$(kerning "$font" "$sibling2")
  class_value=$(( $(kerning "$font" "$class_text") + 77 ))

  out=$work/$name
  "$tool" kern "$font" "$out-1.ttf" A V -123 >/dev/null || { fail "$name: kern A V"; continue; }
  "$tool" kern "$out-1.ttf" "$out-2.ttf" "#$idT" "#$ido" 45 >/dev/null || { fail "$name: kern T o"; continue; }
  "$tool" kern "$out-2.ttf" "$out.ttf" "$cl" "$cr" "$class_value" >/dev/null || { fail "$name: kern $cl $cr"; continue; }

  [ "$(kerning "$out.ttf" AV)" = -123 ] || fail "$name: AV shapes with $(kerning "$out.ttf" AV), not -123"
  [ "$(kerning "$out.ttf" To)" = 45 ] || fail "$name: To shapes with $(kerning "$out.ttf" To), not 45"
  [ "$(kerning "$out.ttf" "$class_text")" = "$class_value" ] ||
    fail "$name: $class_text shapes with $(kerning "$out.ttf" "$class_text"), not $class_value"
  [ "$(kerning "$out.ttf" "$sibling1")" = "$before1" ] || fail "$name: $sibling1 changed from $before1"
  [ "$(kerning "$out.ttf" "$sibling2")" = "$before2" ] || fail "$name: $sibling2 changed from $before2"

  # Every other line shapes as before: those holding an edited pair are left out.
  grep -v -e AV -e To -F -e "$class_text" "$work/lines.txt" > "$work/other.txt"
  lines=$(wc -l < "$work/other.txt")
  hb-shape "$font" --text-file="$work/other.txt" --no-glyph-names > "$work/before.txt"
  hb-shape "$out.ttf" --text-file="$work/other.txt" --no-glyph-names > "$work/after.txt"
  [ "$lines" -ge 200 ] || fail "$name: only $lines other lines"
  cmp -s "$work/before.txt" "$work/after.txt" ||
    fail "$name: other lines shape differently: $(diff "$work/before.txt" "$work/after.txt" | head -4 | tr '\n' ' ')"

  # FreeType reads the kern table; a font without one reads 0 as before.
  ft=$("$ftk" "$out.ttf" "$idA" "$idV" "$idT" "$ido" | tr '\n' ' ')
  if $py -c "from fontTools.ttLib import TTFont; import sys; sys.exit('kern' not in TTFont('$font'))"; then
    [ "$ft" = "-123 45 " ] || fail "$name: FT_Get_Kerning gives '$ft' for A-V and T-o"
  else
    [ "$ft" = "0 0 " ] || fail "$name: FT_Get_Kerning gives '$ft' without a kern table"
  fi
  "$here/ots_check.sh" "$out.ttf" "$font" || fail "$name: ots-sanitize"
  echo "$name: AV -123, To 45, $class_text $class_value; $sibling1 $before1 and $sibling2 $before2 kept; $lines other lines as before"
done
# Refusals exit 1 with a message and write nothing.
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for args in "A nosuchglyph 5" "A V 32768" "#99999 V 5" "A V five"; do
  # shellcheck disable=SC2086
  if "$tool" kern "$dejavu" "$work/refused.ttf" $args 2>"$work/err.txt"; then
    fail "kern $args was accepted"
  else
    [ $? -eq 1 ] && [ -s "$work/err.txt" ] && [ ! -e "$work/refused.ttf" ] || fail "kern $args: not exit 1 with a message"
  fi
done
# A font with neither table gets a kern table, which FreeType reads.
"$tool" new unicode "$work/new.ttf" >/dev/null && "$tool" kern "$work/new.ttf" "$work/new-kern.ttf" "#1" "#2" -40 >/dev/null ||
  fail "kern on a new font"
[ "$("$ftk" "$work/new-kern.ttf" 1 2)" = -40 ] || fail "new font: FT_Get_Kerning gives $("$ftk" "$work/new-kern.ttf" 1 2)"
"$here/ots_check.sh" "$work/new-kern.ttf" "$work/new.ttf" || fail "new font: ots-sanitize"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "kern shaping: all passed"
