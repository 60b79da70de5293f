"""Reads a variable font's gvar with fontTools and checks that every glyph's
variations hold one delta per point (its outline's points, or one per
component, and the four phantom points).

usage: gvar_check.py FONT
"""
import sys

from fontTools.ttLib import TTFont


def main():
    font = TTFont(sys.argv[1])
    glyf, gvar = font["glyf"], font["gvar"]
    bad = 0
    for name, variations in gvar.variations.items():
        g = glyf[name]
        if g.isComposite():
            n = len(g.components)
        elif g.numberOfContours > 0:
            n = len(g.coordinates)
        else:
            n = 0
        for v in variations:
            if len(v.coordinates) != n + 4:
                print(f"{name}: {len(v.coordinates)} deltas for {n} points and 4 phantom points")
                bad += 1
                break
    print("gvar ok" if bad == 0 else f"{bad} glyphs with the wrong number of deltas")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
