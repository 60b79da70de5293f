# Picks, in a font's GPOS kern feature, a class pair of a format 2 subtable
# whose classes both hold several glyphs with characters, and prints: the
# glyph names and characters of one pair of it and of two other pairs of the
# same classes (as hex code points), or "-" for a font without class
# pairs, then the names of the glyphs A V T o with
# their ids. Run with /usr/bin/python3 (fontTools).
import sys
from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])


def ids():
    order = font.getGlyphOrder()
    best = font.getBestCmap()
    print(" ".join("%s %d" % (best[ord(c)], order.index(best[ord(c)])) for c in "AVTo"))


cmap = {}
for code, name in sorted(font.getBestCmap().items(), reverse=True):
    cmap[name] = code
avoid = set("AVTo")
gpos = font["GPOS"].table
lookups = sorted({i for fr in gpos.FeatureList.FeatureRecord if fr.FeatureTag == "kern"
                  for i in fr.Feature.LookupListIndex})
for li in lookups:
    lookup = gpos.LookupList.Lookup[li]
    for st in lookup.SubTable:
        if lookup.LookupType == 9:
            st = st.ExtSubTable
        if getattr(st, "Format", 0) != 2:
            continue
        c1 = {}
        for g in st.Coverage.glyphs:
            c1.setdefault(st.ClassDef1.classDefs.get(g, 0), []).append(g)
        c2 = {}
        for g, c in st.ClassDef2.classDefs.items():
            c2.setdefault(c, []).append(g)
        for a, firsts in sorted(c1.items()):
            firsts = [g for g in firsts if g in cmap and chr(cmap[g]) not in avoid and cmap[g] < 0x250]
            if len(firsts) < 2:
                continue
            for b, seconds in sorted(c2.items()):
                if b == 0:
                    continue
                seconds = [g for g in seconds if g in cmap and chr(cmap[g]) not in avoid and cmap[g] < 0x250]
                rec = st.Class1Record[a].Class2Record[b].Value1
                if len(seconds) < 2 or not getattr(rec, "XAdvance", 0):
                    continue
                pairs = [(firsts[0], seconds[0]), (firsts[1], seconds[0]), (firsts[0], seconds[1])]
                print(" ".join("%s %s %04x %04x" % (l, r, cmap[l], cmap[r]) for l, r in pairs))
                ids()
                sys.exit(0)
print("-")  # pair records only
ids()
