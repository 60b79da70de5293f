"""Checks a resaved font with fontTools against its original.

usage: fonttools_check.py ORIGINAL RESAVED PARSED_TAGS

Every table of RESAVED must decompile (every glyph expanded); every table not
in PARSED_TAGS (comma separated) must be byte-identical to the original's;
the data of the parsed tables (cmap mappings, name records, glyph names,
OS/2, kern pairs, gasp ranges, head, hhea and maxp fields) must read the
same, except the fields that saving recomputes.
"""
import sys

from fontTools.ttLib import TTFont

RECOMPUTED = {
    "head": {"checkSumAdjustment", "xMin", "yMin", "xMax", "yMax", "indexToLocFormat"},
    "hhea": {"advanceWidthMax", "minLeftSideBearing", "minRightSideBearing", "xMaxExtent",
             "numberOfHMetrics"},
    "maxp": {"maxPoints", "maxContours", "maxCompositePoints", "maxCompositeContours",
             "maxComponentElements", "maxComponentDepth", "maxSizeOfInstructions"},
    "OS/2": {"usFirstCharIndex", "usLastCharIndex"},
}


def plain(v):
    return vars(v) if hasattr(v, "__dict__") else v


def fields(table, skip):
    return {k: plain(v) for k, v in vars(table).items()
            if not k.startswith("_") and k not in skip and k not in ("tableTag", "data")}


def cmap_data(font):
    return sorted((t.platformID, t.platEncID, t.format, getattr(t, "language", None),
                   tuple(sorted(t.cmap.items())) if hasattr(t, "cmap") and t.cmap is not None
                   else repr(getattr(t, "uvsDict", None)))
                  for t in font["cmap"].tables)


def name_data(font):
    out = []
    for r in font["name"].names:
        try:
            text = r.toUnicode()
        except Exception:  # noqa: BLE001 - undecodable records compare by bytes
            text = r.string
        out.append((r.platformID, r.platEncID, r.langID, r.nameID, text))
    return sorted(out, key=repr)


def kern_data(font):
    return [(getattr(t, "format", None), getattr(t, "coverage", None),
             sorted(t.kernTable.items()) if hasattr(t, "kernTable") else None)
            for t in font["kern"].kernTables]


def main():
    original, resaved, parsed = sys.argv[1], sys.argv[2], set(sys.argv[3].split(","))
    a = TTFont(original, lazy=False)
    b = TTFont(resaved, lazy=False)
    problems = []
    for tag in b.keys():
        if tag == "GlyphOrder":
            continue
        try:
            table = b[tag]
            if tag == "glyf":
                for name in b.getGlyphOrder():
                    table[name].expand(table)
        except Exception as e:  # noqa: BLE001 - report any decoder failure
            problems.append(f"{tag}: fontTools cannot decompile: {e}")
    for tag in a.reader.keys():
        if tag in parsed:
            continue
        if tag not in b.reader:
            problems.append(f"{tag}: missing after resave")
        elif a.reader[tag] != b.reader[tag]:
            problems.append(f"{tag}: raw table changed")
    if a.getGlyphOrder() != b.getGlyphOrder():
        problems.append("glyph order (glyph names) changed")
    checks = {
        "cmap": cmap_data,
        "name": name_data,
        "kern": kern_data,
        "gasp": lambda f: sorted(f["gasp"].gaspRange.items()),
        "hmtx": lambda f: [f["hmtx"][g][0] for g in f.getGlyphOrder()],  # advance widths
        "post": lambda f: fields(f["post"], {"mapping", "extraNames", "glyphOrder"}),
    }
    for tag in ("head", "hhea", "maxp", "OS/2"):
        checks[tag] = (lambda t: lambda f: fields(f[t], RECOMPUTED.get(t, set())))(tag)
    for tag, get in checks.items():
        if tag not in a or tag not in parsed:
            continue
        if tag not in b:
            problems.append(f"{tag}: missing after resave")
            continue
        try:
            if get(a) != get(b):
                problems.append(f"{tag}: data differ after resave")
        except Exception as e:  # noqa: BLE001
            problems.append(f"{tag}: cannot compare: {e}")
    for p in problems:
        print(f"{resaved}: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
