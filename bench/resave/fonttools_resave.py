"""fontTools' full round trip: decompile every table, then save."""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1], lazy=False)
for tag in font.keys():
    font[tag]
if "glyf" in font:
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        glyf[name].expand(glyf)
font.save(sys.argv[2])
