"""Reads a saved font back with fontTools, for the dialog tests.

usage: read_back.py FONT QUERY...

One output line per query:
  g:ID            the glyph name of glyph ID
  c:P,E,CODE      the glyph name CODE maps to in subtable (P, E), "-" when
                  unmapped, "no subtable" when the pair has none
  t:P,E           the subtable's format and mapping count, "format count"
  n:P,E,L,N       the name record's text (toUnicode, repr), "-" when missing
  k:ID            the components of glyph ID, "name x y" or "name p=P1,P2",
                  then " t=XX,XY,YX,YY" when scaled (file order), joined by
                  ";"; "-" when the glyph is not composite
"""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
order = font.getGlyphOrder()
for q in sys.argv[2:]:
    kind, _, arg = q.partition(":")
    if kind == "g":
        print(order[int(arg)])
    elif kind in ("c", "t"):
        p, e, *rest = (int(x, 0) for x in arg.split(","))
        table = font["cmap"].getcmap(p, e) if "cmap" in font else None
        if table is None:
            print("no subtable")
        elif kind == "t":
            print(table.format, len(table.cmap))
        else:
            print(table.cmap.get(rest[0], "-"))
    elif kind == "n":
        p, e, lang, nid = (int(x, 0) for x in arg.split(","))
        rec = font["name"].getName(nid, p, e, lang) if "name" in font else None
        print("-" if rec is None else repr(rec.toUnicode()))
    elif kind == "k":
        glyph = font["glyf"][order[int(arg)]]
        if not glyph.isComposite():
            print("-")
            continue
        parts = []
        for c in glyph.components:
            if hasattr(c, "x"):
                s = "%s %d %d" % (c.glyphName, c.x, c.y)
            else:
                s = "%s p=%d,%d" % (c.glyphName, c.firstPt, c.secondPt)
            if hasattr(c, "transform"):
                (xx, xy), (yx, yy) = c.transform
                s += " t=" + ",".join("%g" % round(v, 4) for v in (xx, xy, yx, yy))
            parts.append(s)
        print(";".join(parts))
    else:
        sys.exit("unknown query " + q)
