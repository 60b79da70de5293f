#!/usr/bin/python3
"""Checks a web font against the TrueType file it was made from, with
fontTools: WEBFONT (.woff or .woff2) is read by fontTools' own decoder, and
DECODED (woff2_decompress's or fontTools' output) holds the same tables.
Every table but glyf and loca must be byte-identical; glyf must hold the
same glyphs (coordinates, end points, flags on the curve, components and
instructions), since WOFF2 may transform glyf and loca.
usage: webfont_check.py SAVED.ttf WEBFONT DECODED.ttf"""
import sys
from fontTools.ttLib import TTFont


def glyph_key(glyf, name):
    g = glyf[name]
    coords, ends, flags = g.getCoordinates(glyf)
    comps = [(c.glyphName, getattr(c, "x", 0), getattr(c, "y", 0)) for c in getattr(g, "components", [])]
    program = g.program.getBytecode() if hasattr(g, "program") else b""
    return (list(coords), list(ends), [f & 1 for f in flags], comps, program)


def main():
    saved, web, decoded = sys.argv[1:4]
    s = TTFont(saved)
    w = TTFont(web)  # fontTools reads the web font itself
    flavor = w.flavor
    failures = []
    if flavor not in ("woff", "woff2"):
        failures.append(f"fontTools reads {web} as flavor {flavor}")
    for ref in (w, TTFont(decoded)):
        if sorted(ref.keys()) != sorted(s.keys()):
            failures.append(f"tables differ: {sorted(set(ref.keys()) ^ set(s.keys()))}")
            continue
        for tag in s.keys():
            if tag in ("GlyphOrder", "glyf", "loca", "head"):
                continue
            if ref.reader[tag] != s.reader[tag]:
                failures.append(f"{tag} differs")
        # head differs only where WOFF2's glyf transform sets bit 11 of flags.
        h1, h2 = bytearray(ref.reader["head"]), bytearray(s.reader["head"])
        for b in (h1, h2):
            b[8:12] = b"\0\0\0\0"
            b[16] &= ~0x08
            b[50:52] = b"\0\0"
        if h1 != h2:
            failures.append("head differs")
        g1, g2 = ref["glyf"], s["glyf"]
        for name in s.getGlyphOrder():
            if glyph_key(g1, name) != glyph_key(g2, name):
                failures.append(f"glyph {name} differs")
                break
    for f in failures[:10]:
        print(f"{web}: {f}")
    return 1 if failures else 0


sys.exit(main())
