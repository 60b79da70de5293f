"""Checks a resaved font with fontTools against its original.

usage: fonttools_check.py ORIGINAL RESAVED PARSED_TAGS

Every table of RESAVED must decompile; every table not in PARSED_TAGS (comma
separated) must be byte-identical to the original's.
"""
import sys

from fontTools.ttLib import TTFont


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
        problems.append("glyph order changed")
    for p in problems:
        print(f"{resaved}: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
