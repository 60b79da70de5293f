#!/bin/bash
# Directories that lie, through ovalin-tool: a file of no tables is refused
# with a message; a loca whose directory length is too short for the glyph
# count is read on as FreeType reads it, with a warning, and a resave keeps
# every glyph FreeType sees in it.
set -eu
build=$1
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$font" "$work" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
work = sys.argv[2]
# No tables: the offset table alone, numTables 0.
open(work + "/none.ttf", "wb").write(data[:4] + b"\0" * 8)
n = struct.unpack(">H", data[4:6])[0]
for i in range(n):
    rec = 12 + 16 * i
    if data[rec:rec + 4] == b"loca":
        length = struct.unpack(">I", data[rec + 12:rec + 16])[0]
        data[rec + 12:rec + 16] = struct.pack(">I", length - 400)
open(work + "/short.ttf", "wb").write(data)
PY
if "$build/ovalin-tool" info "$work/none.ttf" > "$work/none.out" 2>&1; then
  echo "a file of no tables was taken"; cat "$work/none.out"; exit 1
fi
grep -q "holds no tables" "$work/none.out" || { echo "no message for no tables:"; cat "$work/none.out"; exit 1; }
"$build/ovalin-tool" info "$work/short.ttf" > "$work/short.out" 2>&1
grep -q "loca: the directory gives" "$work/short.out" || { echo "no warning for the short loca:"; cat "$work/short.out"; exit 1; }
"$build/ovalin-tool" resave "$work/short.ttf" "$work/resaved.ttf" 2>/dev/null
"$build/tests/tools/ft_outlines" "$work/short.ttf" > "$work/short.ft"
"$build/tests/tools/ft_outlines" "$work/resaved.ttf" > "$work/resaved.ft"
cmp -s "$work/short.ft" "$work/resaved.ft" || { echo "the resave lost glyphs FreeType reads"; diff "$work/short.ft" "$work/resaved.ft" | head; exit 1; }
ots-sanitize "$work/resaved.ttf" "$work/ots.ttf" > /dev/null 2> "$work/ots.err" || { cat "$work/ots.err"; exit 1; }
echo "no tables refused; the short loca read whole and resaved"
