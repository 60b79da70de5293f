#!/usr/bin/python3
"""Compares the hinting of two fonts with fontTools: the tables fpgm, prep,
cvt and gasp, and every glyph's instructions, must be equal; outlines and
advances too. With --none, checks that FONT holds no hinting at all.
usage: hinting_check.py OURS THEIRS | hinting_check.py --none FONT"""
import sys
from fontTools.ttLib import TTFont


def program(glyph):
    if not hasattr(glyph, "program"):
        return b""
    return glyph.program.getBytecode()


def main():
    if sys.argv[1] == "--none":
        f = TTFont(sys.argv[2])
        bad = [t for t in ("fpgm", "prep", "cvt ", "hdmx", "LTSH", "VDMX") if t in f]
        glyf = f["glyf"]
        hinted = [n for n in f.getGlyphOrder() if program(glyf[n])]
        if bad or hinted:
            print(f"still hinted: tables {bad}, {len(hinted)} glyphs with instructions, e.g. {hinted[:3]}")
            return 1
        return 0
    a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
    failures = []
    for tag in ("fpgm", "prep", "cvt ", "gasp"):
        if (tag in a) != (tag in b):
            failures.append(f"{tag}: in one font only")
        elif tag in a and a.getTableData(tag) != b.getTableData(tag):
            failures.append(f"{tag}: differs")
    if a.getGlyphOrder() != b.getGlyphOrder():
        failures.append("glyph order differs")
    else:
        ga, gb = a["glyf"], b["glyf"]
        ha, hb = a["hmtx"], b["hmtx"]
        for name in a.getGlyphOrder():
            x, y = ga[name], gb[name]
            if program(x) != program(y):
                failures.append(f"instructions of {name} differ")
            if x.getCoordinates(ga)[0] != y.getCoordinates(gb)[0]:
                failures.append(f"outline of {name} differs")
            if ha[name][0] != hb[name][0]:
                failures.append(f"advance of {name} differs")
    for f in failures[:10]:
        print(f)
    return 1 if failures else 0


sys.exit(main())
