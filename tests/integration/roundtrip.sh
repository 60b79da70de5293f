#!/usr/bin/env bash
# Round trip of every real TrueType font of Debian's DejaVu and FreeFont
# packages through `ovalin-tool resave`:
#  - the result passes ots-sanitize;
#  - FreeType loads every glyph with the same points and contours, unscaled
#    and hinted (so no glyph moves);
#  - fontTools decompiles every table, and unparsed tables are byte-identical;
#  - a second resave gives a byte-identical file.
# usage: roundtrip.sh BUILD_DIR PARSED_TAGS
set -uo pipefail
build=$1
parsed=$2
tool=$build/ovalin-tool
ft=$build/tests/tools/ft_outlines
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fonts=(/usr/share/fonts/truetype/dejavu/*.ttf /usr/share/fonts/truetype/freefont/*.ttf)
failures=0 checked=0
for f in "${fonts[@]}"; do
  [ -f "$f" ] || continue
  b=$(basename "$f" .ttf)
  checked=$((checked + 1))
  fail() { echo "FAIL $b: $*"; failures=$((failures + 1)); }
  if ! "$tool" resave "$f" "$work/$b.ttf" 2>"$work/$b.err"; then fail "resave: $(cat "$work/$b.err")"; continue; fi
  ots-sanitize "$work/$b.ttf" >/dev/null 2>"$work/$b.ots" || fail "ots-sanitize: $(head -5 "$work/$b.ots")"
  "$ft" "$f" >"$work/$b.a" && "$ft" "$work/$b.ttf" >"$work/$b.b"
  cmp -s "$work/$b.a" "$work/$b.b" || fail "FreeType outlines differ: $(diff "$work/$b.a" "$work/$b.b" | head -4 | cut -c1-200)"
  "$py" "$(dirname "$0")/fonttools_check.py" "$f" "$work/$b.ttf" "$parsed" || fail "fontTools"
  "$tool" resave "$work/$b.ttf" "$work/$b.2.ttf" 2>/dev/null && cmp -s "$work/$b.ttf" "$work/$b.2.ttf" || fail "second resave differs"
  rm -f "$work/$b".*
done
echo "round trip: $checked fonts checked, $failures failures"
[ "$checked" -gt 0 ] && [ "$failures" -eq 0 ]
