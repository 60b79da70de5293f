"""Glyph-set commands on a font with OpenType layout, judged from outside.

usage: layout_renumber.py BUILD_DIR WORKDIR FONT [--variations AXES]...

Five glyphs that layout rules name are deleted and three empty glyphs are
inserted in the middle (glyphset_layout, which also checks that undo gives
back the exact bytes). Then:
- ots-sanitize draws no message it did not draw for the original;
- fontTools decompiles every table;
- hb-shape shapes a few hundred lines of the font's own characters exactly
  as before, glyph ids mapped old to new, except the lines whose original
  shaping used a deleted glyph; at the default and at each AXES instance
  (an hb-shape --variations value).
When the font holds tables that cannot be renumbered yet, they are removed
(the command's Yes) and said so; positions at the instances are then not
compared, since the variations of advances went with them.
"""
import bisect
import os
import random
import re
import subprocess
import sys

from fontTools.ttLib import TTFont

HERE = os.path.dirname(os.path.abspath(__file__))


def rule_glyphs(font):
    """Glyph names that some GSUB/GPOS subtable names, in glyph order."""
    names = set(font.getGlyphOrder())
    found = set()

    def walk(v, depth=0):
        if depth > 40:
            return
        if isinstance(v, str):
            if v in names:
                found.add(v)
        elif isinstance(v, dict):
            for k, x in v.items():
                walk(k, depth + 1)
                walk(x, depth + 1)
        elif isinstance(v, (list, tuple)):
            for x in v:
                walk(x, depth + 1)
        elif hasattr(v, "__dict__"):
            for k, x in vars(v).items():
                if not k.startswith("_"):
                    walk(x, depth + 1)

    for tag in ("GSUB", "GPOS"):
        if tag in font:
            for lookup in font[tag].table.LookupList.Lookup:
                walk(lookup.SubTable)
    order = font.getGlyphOrder()
    return sorted((font.getGlyphID(n) for n in found), key=int), order


def pick(font):
    ids, order = rule_glyphs(font)
    glyf = font["glyf"]
    used = set()
    for name in order:
        g = glyf[name]
        if g.isComposite():
            used.update(c.glyphName for c in g.components)
    n = len(order)
    ok = [i for i in ids if n // 10 < i < n - n // 10 and order[i] not in used
          and glyf[order[i]].numberOfContours > 0]
    if len(ok) < 5:
        sys.exit(f"FAIL: {font.reader.file.name}: only {len(ok)} deletable glyphs that rules use")
    return [ok[k * (len(ok) - 1) // 4] for k in range(5)], n


def ligature_inputs(font):
    """The character strings of the ligatures whose glyphs all have characters."""
    char = {}
    for code, name in sorted(font.getBestCmap().items(), reverse=True):
        char[name] = chr(code)
    out = []
    if "GSUB" not in font:
        return out
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for st in lookup.SubTable:
            st = getattr(st, "ExtSubTable", st)
            for first, ligs in getattr(st, "ligatures", {}).items():
                for lig in ligs:
                    names = [first] + list(lig.Component)
                    if all(n in char for n in names):
                        out.append("".join(char[n] for n in names))
    return sorted(set(out))


def lines_of(font, count=300):
    chars = sorted(c for c in font.getBestCmap() if c > 0x20 and not 0x7F <= c < 0xA0 and c < 0x10000
                   and not 0xD800 <= c < 0xE000)
    rnd = random.Random(17)
    ligs = ligature_inputs(font)
    rnd.shuffle(ligs)
    # A third of the lines hold ligature inputs among other characters.
    lines = ["".join(chr(rnd.choice(chars)) for _ in range(rnd.randint(0, 3))) + lig
             + "".join(chr(rnd.choice(chars)) for _ in range(rnd.randint(0, 3))) for lig in ligs[:count // 3]]
    while len(lines) < count:
        lines.append("".join(chr(rnd.choice(chars)) for _ in range(rnd.randint(1, 8))))
    return lines


GLYPH = re.compile(r"(\d+)=(\d+)(?:@(-?\d+),(-?\d+))?\+(-?\d+)")


def shape(path, text_file, variations):
    cmd = ["hb-shape", path, f"--text-file={text_file}", "--no-glyph-names"]
    if variations:
        cmd.append(f"--variations={variations}")
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout.splitlines()
    return [[tuple(int(x or 0) for x in m.groups()) for m in GLYPH.finditer(line)] for line in out]


def main():
    build, work, path = sys.argv[1:4]
    instances = [sys.argv[i + 1] for i, a in enumerate(sys.argv) if a == "--variations"]
    base = os.path.splitext(os.path.basename(path))[0]
    os.makedirs(work, exist_ok=True)
    out = os.path.join(work, base + "-edited.ttf")
    font = TTFont(path)
    deleted, n = pick(font)
    before = (n - len(deleted)) // 2
    tool = os.path.join(build, "tests", "integration", "glyphset_layout")
    args = [tool, path, out, str(before)] + [str(i) for i in deleted]
    run = subprocess.run(args, capture_output=True, text=True)
    removed = ""
    if run.returncode != 0 and "cannot be renumbered" in run.stderr:
        removed = re.search(r"renumbered \(([^)]*)\)", run.stderr).group(1)
        print(f"NOTE: {base}: tables removed, not renumbered yet: {removed}")
        run = subprocess.run(args + ["--remove-tables"], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"FAIL: {base}: glyphset_layout: {run.stderr.strip()}")
    failures = []

    ots = subprocess.run([os.path.join(HERE, "ots_check.sh"), out, path], capture_output=True, text=True)
    if ots.returncode != 0:
        failures.append(ots.stdout.strip())

    edited = TTFont(out)
    for tag in edited.keys():
        if tag == "GlyphOrder":
            continue
        try:
            table = edited[tag]
            if hasattr(table, "ensureDecompiled"):
                table.ensureDecompiled()
            if tag == "glyf":
                for name in edited.getGlyphOrder():
                    table[name].expand(table)
        except Exception as e:  # noqa: BLE001 - any failure to read is the finding
            failures.append(f"fontTools cannot decompile {tag}: {e!r}")

    gone = sorted(deleted)

    def new_id(old):
        i = bisect.bisect_left(gone, old)
        if i < len(gone) and gone[i] == old:
            return None
        mid = old - i
        return mid + 3 if mid >= before else mid

    text = os.path.join(work, base + "-lines.txt")
    lines = lines_of(font)
    with open(text, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    # A line uses a deleted glyph when its shaping shows one, or when one of
    # its characters maps to one (it may be substituted away).
    cmap = font.getBestCmap()
    gone_chars = {chr(c) for c, name in cmap.items() if font.getGlyphID(name) in deleted}
    for inst in [""] + instances:
        positions = not (inst and removed)
        a, b = shape(path, text, inst), shape(out, text, inst)
        compared, alike, first = 0, 0, None
        for k, (x, y) in enumerate(zip(a, b)):
            if any(new_id(g[0]) is None for g in x) or any(c in gone_chars for c in lines[k]):
                continue
            compared += 1
            want = [(new_id(g[0]),) + (g[1:] if positions else g[1:2]) for g in x]
            got = [g if positions else g[:2] for g in y]
            if want == got:
                alike += 1
            elif first is None:
                first = f"line {k + 1} {inst or 'default'}: {x} became {y}"
        if first:
            failures.append(first)
        if len(a) != len(b) or compared < len(a) // 2:
            failures.append(f"{inst or 'default'}: only {compared} of {len(a)} lines could be compared")
        print(f"{base} {inst or 'default'}: {alike} of {compared} lines shaped alike ({len(a)} shaped)"
              + ("" if positions else " (glyphs and clusters only)"))
    for f in failures:
        print(f"FAIL: {base}: {f}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
