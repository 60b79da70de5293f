#!/bin/bash
# The built-in fonts as ovalin-tool new writes them: ots-sanitize passes and
# says nothing, FreeType loads every glyph, fontconfig reads a normal weight
# and width, and fontTools reads the expected values.
set -e
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for kind in unicode symbol samples; do
  "$build/ovalin-tool" new $kind "$work/$kind.ttf"
  ots-sanitize "$work/$kind.ttf" "$work/$kind.ots.ttf" > /dev/null 2>"$work/$kind.ots" || { echo "ots-sanitize: $kind"; exit 1; }
  [ ! -s "$work/$kind.ots" ] || { echo "ots-sanitize on $kind: $(cat "$work/$kind.ots")"; exit 1; }
  # Regular weight (80) and normal width (100) as fontconfig reads them.
  fc=$(fc-query --format '%{weight} %{width}\n' "$work/$kind.ttf")
  [ "$fc" = "80 100" ] || { echo "fc-query on $kind: weight and width $fc"; exit 1; }
  "$build/tests/tools/ft_outlines" "$work/$kind.ttf" > "$work/$kind.ft" || { echo "FreeType: $kind"; exit 1; }
  if grep -q error "$work/$kind.ft"; then echo "FreeType glyph error: $kind"; exit 1; fi
done
/usr/bin/python3 - "$work" <<'PY'
import sys
from fontTools.ttLib import TTFont
w = sys.argv[1]
def check(cond, what):
    if not cond:
        print("fontTools:", what); sys.exit(1)
u = TTFont(w + "/unicode.ttf"); s = TTFont(w + "/symbol.ttf"); m = TTFont(w + "/samples.ttf")
check(u["head"].unitsPerEm == 1204 and s["head"].unitsPerEm == 2048, "unitsPerEm")
check(len(u.getGlyphOrder()) == 4 and len(s.getGlyphOrder()) == 4 and len(m.getGlyphOrder()) == 10, "glyph counts")
g = u["glyf"][u.getGlyphOrder()[0]]
check(list(g.endPtsOfContours) == [3, 7] and list(g.coordinates)[:4] == [(150, 0), (150, 752), (752, 752), (752, 0)], "frame")
g = s["glyf"][s.getGlyphOrder()[0]]
check(list(g.coordinates)[4:] == [(288, 32), (1248, 32), (1248, 1248), (288, 1248)], "symbol frame")
order = u.getGlyphOrder()
check(u["cmap"].getcmap(3, 1).cmap[0x20] == order[3] and u["cmap"].getcmap(0, 0).cmap[0xD7] == order[1], "unicode cmap")
check(u["cmap"].getcmap(1, 0).cmap[13] == order[2], "mac cmap")
check(s["cmap"].getcmap(3, 0).cmap[0x20] == s.getGlyphOrder()[3], "symbol cmap")
check(u["name"].getName(4, 3, 1, 0x409).toUnicode() == "Empty Unicode Font", "unicode name")
check(s["name"].getName(4, 3, 0, 0x409).toUnicode() == "Empty Symbol Font", "symbol name")
check(u["hmtx"][order[0]] == (962, 60) and s["OS/2"].xAvgCharWidth == 1989, "metrics")
for f in (u, s, m):
    check(f["OS/2"].usWeightClass == 400 and f["OS/2"].usWidthClass == 5, "weight and width classes")
check(u["post"].formatType == 2.0 and u["post"].underlinePosition == -193, "post")
print("templates passed")
PY
