#!/usr/bin/env bash
# Round trip of every real TrueType font of Debian's DejaVu, FreeFont and
# Open Sans packages through `ovalin-tool resave`:
#  - ots-sanitize gives the result the original's verdict and draws no
#    message it did not draw for the original (Open Sans's kern subtable of
#    18,694 pairs is too large for it in both);
#  - FreeType loads every glyph with the same points and contours, unscaled
#    and hinted (so no glyph moves), and kerns every pair of the first 200
#    glyphs alike;
#  - fontTools decompiles every table, and unparsed tables are byte-identical;
#    it reads the same kerning pairs (all 18,694 of Open Sans Regular, whose
#    subtable length past 16 bits `ovalin-tool info` warns of);
#  - a second resave gives a byte-identical file.
# usage: roundtrip.sh BUILD_DIR PARSED_TAGS
set -uo pipefail
build=$1
parsed=$2
tool=$build/ovalin-tool
ft=$build/tests/tools/ft_outlines
query=$build/tests/tools/ft_query
here=$(dirname "$0")
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fonts=(/usr/share/fonts/truetype/dejavu/*.ttf /usr/share/fonts/truetype/freefont/*.ttf
       /usr/share/fonts/truetype/open-sans/*.ttf)
failures=0 checked=0
for f in "${fonts[@]}"; do
  [ -f "$f" ] || continue
  b=$(basename "$f" .ttf)
  checked=$((checked + 1))
  fail() { echo "FAIL $b: $*"; failures=$((failures + 1)); }
  if ! "$tool" resave "$f" "$work/$b.ttf" 2>"$work/$b.err"; then fail "resave: $(cat "$work/$b.err")"; continue; fi
  "$here/ots_check.sh" "$work/$b.ttf" "$f" >"$work/$b.ots" || fail "$(cat "$work/$b.ots")"
  "$ft" "$f" >"$work/$b.a" && "$ft" "$work/$b.ttf" >"$work/$b.b"
  cmp -s "$work/$b.a" "$work/$b.b" || fail "FreeType outlines differ: $(diff "$work/$b.a" "$work/$b.b" | head -4 | cut -c1-200)"
  "$query" kerning "$f" 200 >"$work/$b.a" 2>/dev/null && "$query" kerning "$work/$b.ttf" 200 >"$work/$b.b" 2>/dev/null
  cmp -s "$work/$b.a" "$work/$b.b" || fail "FreeType kerning differs: $(diff "$work/$b.a" "$work/$b.b" | head -4)"
  "$py" "$here/fonttools_check.py" "$f" "$work/$b.ttf" "$parsed" || fail "fontTools"
  if [ "$b" = OpenSans-Regular ]; then
    pairs=$("$py" -c 'import sys; from fontTools.ttLib import TTFont
print(sum(len(t.kernTable) for t in TTFont(sys.argv[1])["kern"].kernTables))' "$work/$b.ttf" 2>/dev/null)
    [ "$pairs" = 18694 ] || fail "fontTools reads $pairs kerning pairs, not 18694"
    "$tool" info "$f" 2>/dev/null | grep -q "warning: kern: subtable 1 is 112178 bytes, more than its 16-bit length" ||
      fail "ovalin-tool info does not warn of the kern subtable's length"
  fi
  "$tool" resave "$work/$b.ttf" "$work/$b.2.ttf" 2>/dev/null && cmp -s "$work/$b.ttf" "$work/$b.2.ttf" || fail "second resave differs"
  rm -f "$work/$b".*
done
[ -f /usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf ] ||
  { echo "FAIL: Open Sans is not installed (scripts/install-deps.sh)"; failures=$((failures + 1)); }
echo "round trip: $checked fonts checked, $failures failures"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
