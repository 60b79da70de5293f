#!/usr/bin/env bash
# Glyph names of a font with more glyphs than post format 2.0's indices below
# 32768 can name: fontTools builds a small font of 33,000 glyphs, most with
# names of their own (indices up to 33,250) and a few standard Macintosh
# names; after `ovalin-tool resave` fontTools reads every glyph name as
# before, FreeType's FT_Get_Glyph_Name gives the same name for every glyph,
# and ots-sanitize says nothing new.
# usage: post_names.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(dirname "$0")
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$py" - "$work/many.ttf" <<'PY'
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

count = 33000
names = [".notdef"] + ["g%05d" % i for i in range(1, count)]
for i, std in ((3, "space"), (36, "A"), (20000, "Aring")):
    names[i] = std
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: names[32999]})
pen = TTGlyphPen(None)
pen.moveTo((100, 0)); pen.lineTo((100, 700)); pen.lineTo((500, 700)); pen.lineTo((500, 0)); pen.closePath()
square = pen.glyph()
empty = TTGlyphPen(None).glyph()
fb.setupGlyf({n: (square if i % 1000 == 0 else empty) for i, n in enumerate(names)})
fb.setupHorizontalMetrics({n: (600, 100 if i % 1000 == 0 else 0) for i, n in enumerate(names)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Many Names", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost(keepGlyphNames=True)
fb.save(sys.argv[1])
import struct
raw = TTFont(sys.argv[1]).reader["post"]
if max(struct.unpack(">%dH" % count, raw[34:34 + 2 * count])) < 33000:
    sys.exit("the generated font does not use name indices above 32767")
PY
fail=0
"$build/ovalin-tool" resave "$work/many.ttf" "$work/resaved.ttf" 2>"$work/err" || { echo "FAIL resave: $(cat "$work/err")"; exit 1; }
! grep -q "post" "$work/err" || { echo "FAIL: reading post warned: $(cat "$work/err")"; fail=1; }
"$py" - "$work/many.ttf" "$work/resaved.ttf" <<'PY' || fail=1
import sys
from fontTools.ttLib import TTFont
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
if b["post"].formatType != 2.0:
    sys.exit("FAIL: post format %s after resave" % b["post"].formatType)
if a.getGlyphOrder() != b.getGlyphOrder():
    lost = [(i, x, y) for i, (x, y) in enumerate(zip(a.getGlyphOrder(), b.getGlyphOrder())) if x != y]
    sys.exit("FAIL: fontTools reads %d glyph names differently, first %s" % (len(lost), lost[:3]))
print("fontTools: %d glyph names equal" % len(b.getGlyphOrder()))
PY
"$build/tests/tools/ft_query" names "$work/many.ttf" >"$work/a"
"$build/tests/tools/ft_query" names "$work/resaved.ttf" >"$work/b"
cmp -s "$work/a" "$work/b" || { echo "FAIL: FreeType names differ: $(diff "$work/a" "$work/b" | head -4)"; fail=1; }
grep -q '^32999 g32999$' "$work/b" || { echo "FAIL: FreeType does not name glyph 32999 g32999"; fail=1; }
echo "FreeType: $(wc -l <"$work/b") glyph names compared"
"$here/ots_check.sh" "$work/resaved.ttf" "$work/many.ttf" || fail=1
[ "$fail" -eq 0 ] && echo "post names passed"
exit "$fail"
