"""Renumbers a font's tables kept as bytes and judges the result with fontTools
and ots-sanitize.

usage: renumber_check.py RAW_RENUMBER OTS_CHECK FONT WORKDIR
           [--delete ID,...] [--delete-spread N] [--insert BEFORE:COUNT]...
           [--expect TAG,...]

The glyphs are deleted and inserted (before the glyph BEFORE of the original
font) by fontTools in every table it rewrites by name (glyf, hmtx, cmap,
post, ...); the tables with glyph ids kept as bytes come from RAW_RENUMBER.
Tables that neither side renumbers (GSUB, GPOS, GDEF, ...) are left out of both
the edited font and the reference it is compared with. Every expected table
must have been renumbered; then every table of the edited font decompiles, and
each surviving glyph reads in it as its original glyph does (variations,
metrics deltas at the axis extremes, vertical origins, colour layers and
paints, bitmaps, SVG documents with their glyph ids renamed); an inserted glyph
has none of these. ots-sanitize says nothing of the edited font that it does
not say of the reference.
"""
import argparse
import itertools
import os
import re
import subprocess
import sys

from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._g_l_y_f import Glyph
from fontTools.ttLib.tables.DefaultTable import DefaultTable

# Tables outside this check: glyph-indexed tables renumbered elsewhere, and
# the signature that no edit keeps.
LEFT_OUT = ["GSUB", "GPOS", "GDEF", "BASE", "MATH", "JSTF", "kern", "hdmx", "LTSH", "DSIG", "morx", "mort",
            "kerx", "TSI0", "TSI1", "TSI2", "TSI3", "TSI5"]
# The tables this check splices in from RAW_RENUMBER; its other rows (layout,
# vertical metrics, ...) are checked elsewhere, and fontTools rewrites those
# tables itself here.
CHECKED = {"gvar", "HVAR", "VVAR", "VORG", "COLR", "sbix", "CBLC", "EBLC", "SVG "}
# Data tables that the renumbered tables point into, kept byte for byte.
KEPT_RAW = {"CBLC": "CBDT", "EBLC": "EBDT"}


class Edit:
    def __init__(self, order, deleted, inserts):
        self.old_order = order
        self.deleted = set(deleted)
        at = {}
        for before, count in inserts:
            at.setdefault(before, 0)
            at[before] += count
        self.old_of = []  # old id of each new glyph, None for an inserted one
        k = 0
        for g in range(len(order) + 1):
            for _ in range(at.get(g, 0)):
                self.old_of.append(None)
            if g < len(order) and g not in self.deleted:
                self.old_of.append(g)
        self.new_of = {o: n for n, o in enumerate(self.old_of) if o is not None}
        self.new_order = []
        for o in self.old_of:
            if o is None:
                self.new_order.append("ovl.inserted.%d" % k)
                k += 1
            else:
                self.new_order.append(order[o])
        # The old name of each new name; None for an inserted glyph.
        self.old_name = {self.new_order[n]: (order[o] if o is not None else None)
                         for n, o in enumerate(self.old_of)}


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def components_in_use(font):
    used = set()
    if "glyf" in font:
        glyf = font["glyf"]
        for name in font.getGlyphOrder():
            g = glyf[name]
            if g.isComposite():
                used.update(c.glyphName for c in g.components)
    return used


def build_edited(path, edit, tables, out_path, reference_path):
    font = TTFont(path)
    for tag in LEFT_OUT:
        if tag in font:
            del font[tag]
    kept = set(tables) | {KEPT_RAW[t] for t in tables if t in KEPT_RAW}
    raw = {tag: font.reader[tag] for tag in kept}
    for tag in font.keys():
        if tag != "GlyphOrder" and tag not in kept:
            font[tag]  # decompiled while the glyph order is the old one
    font.save(reference_path)

    deleted_names = {edit.old_order[g] for g in edit.deleted}
    inserted = [n for n in edit.new_order if edit.old_name[n] is None]
    if "glyf" in font:
        glyf = font["glyf"]
        for n in deleted_names:
            del glyf.glyphs[n]
        for n in inserted:
            glyf.glyphs[n] = Glyph()
        glyf.glyphOrder = edit.new_order
    for tag in ("hmtx", "vmtx"):
        if tag in font:
            for n in deleted_names:
                del font[tag].metrics[n]
            for n in inserted:
                font[tag].metrics[n] = (0, 0)
    if "cmap" in font:
        for sub in font["cmap"].tables:
            if getattr(sub, "cmap", None):
                sub.cmap = {u: n for u, n in sub.cmap.items() if n not in deleted_names}
    if "post" in font and hasattr(font["post"], "extraNames"):
        font["post"].extraNames = []
        font["post"].mapping = {}
    font.setGlyphOrder(edit.new_order)
    if "glyf" in font:
        font["glyf"].setGlyphOrder(edit.new_order)
    for tag in kept:
        t = DefaultTable(tag)
        t.data = tables[tag] if tag in tables else raw[tag]
        font[tag] = t
    font.save(out_path)


def var_deltas(font, tag, instancers):
    """{glyph name: tuple of metric deltas at each instancer}, per map."""
    t = font[tag].table
    order = font.getGlyphOrder()
    maps = [m for m in ("AdvWidthMap", "LsbMap", "RsbMap", "AdvHeightMap", "TsbMap", "BsbMap", "VOrgMap")
            if hasattr(t, m)]
    out = {}
    for m in maps:
        mapping = getattr(t, m)
        if mapping is None:
            if m not in ("AdvWidthMap", "AdvHeightMap"):
                continue
            idx = {n: g for g, n in enumerate(order)}
        else:
            idx = mapping.mapping
        for n in order:
            v = idx[n]
            out[(m, n)] = tuple(inst[v] for inst in instancers(t.VarStore))
    return out


def instancers_for(font):
    from fontTools.varLib.varStore import VarStoreInstancer
    axes = font["fvar"].axes

    def make(store):
        locs = []
        for corner in itertools.product((-1.0, 0.0, 1.0), repeat=min(len(axes), 3)):
            loc = {a.axisTag: c for a, c in zip(axes, corner)}
            locs.append(loc)
        return [VarStoreInstancer(store, axes, loc) for loc in locs]
    return make


def rename_ids(doc, edit):
    """The SVG document with its glyph ids renamed as the renumbering renames them."""
    def new_id(m):
        old = int(m.group(2))
        n = edit.new_of.get(old)
        return m.group(1) + ("glyph%d" % n if n is not None else "deleted-glyph%d" % old)
    return re.sub(r'(id\s*=\s*["\']|#)glyph(\d+)(?![\w.-])', new_id, doc)


def paint_tree(colr, paint, name_of, depth=0):
    """A paint as nested tuples, layers expanded, glyphs by name_of(name)."""
    if depth > 64:
        fail("COLR paint graph too deep")
    fmt = paint.Format
    if fmt == 1:  # PaintColrLayers
        layers = colr.LayerList.Paint[paint.FirstLayerIndex:paint.FirstLayerIndex + paint.NumLayers]
        return ("layers", tuple(paint_tree(colr, p, name_of, depth + 1) for p in layers))
    fields = []
    for k, v in sorted(vars(paint).items()):
        if k.startswith("_") or k == "Format":
            continue
        if k == "Glyph":
            v = name_of(v)
            if v is None:
                return ("layers", ())
        elif hasattr(v, "Format") and hasattr(v, "getChildren") and k in ("Paint", "SourcePaint", "BackdropPaint"):
            v = paint_tree(colr, v, name_of, depth + 1)
        elif hasattr(v, "__dict__"):
            v = repr(sorted((a, repr(b)) for a, b in vars(v).items() if not a.startswith("_")))
        fields.append((k, v))
    return (fmt, tuple(fields))


def colr_view(font, name_of):
    t = font["COLR"]
    view = {}
    if t.version == 0 or getattr(t, "ColorLayers", None) is not None and t.version == 0:
        for base, layers in t.ColorLayers.items():
            nb = name_of(base)
            kept = [(name_of(l.name), l.colorID) for l in layers if name_of(l.name) is not None]
            if nb is not None and kept:
                view[("v0", nb)] = tuple(kept)
        return view
    colr = t.table
    if colr.BaseGlyphRecordCount:
        layers = colr.LayerRecordArray.LayerRecord
        for rec in colr.BaseGlyphRecordArray.BaseGlyphRecord:
            nb = name_of(rec.BaseGlyph)
            kept = [(name_of(l.LayerGlyph), l.PaletteIndex)
                    for l in layers[rec.FirstLayerIndex:rec.FirstLayerIndex + rec.NumLayers]
                    if name_of(l.LayerGlyph) is not None]
            if nb is not None and kept:
                view[("v0", nb)] = tuple(kept)
    if colr.BaseGlyphList:
        for rec in colr.BaseGlyphList.BaseGlyphPaintRecord:
            nb = name_of(rec.BaseGlyph)
            if nb is not None:
                view[("v1", nb)] = paint_tree(colr, rec.Paint, name_of)
    if colr.ClipList:
        for g, box in colr.ClipList.clips.items():
            if name_of(g) is not None:
                view[("clip", name_of(g))] = repr(sorted(vars(box).items()))
    return view


def bitmap_view(font, tag, name_of):
    view = {}
    for s, strike in enumerate(font[tag].strikeData):
        size = font[KEY_LOC[tag]].strikes[s].bitmapSizeTable
        for name, glyph in strike.items():
            if name_of(name) is None:
                continue
            glyph.ensureDecompiled()
            metrics = getattr(glyph, "metrics", None)
            view[(size.ppemX, size.ppemY, size.bitDepth, name_of(name))] = (
                glyph.imageData, repr(sorted(vars(metrics).items())) if metrics else None)
    return view


KEY_LOC = {"CBDT": "CBLC", "EBDT": "EBLC"}


def sbix_view(font, name_of):
    """A record that showed a deleted glyph's image ('dupe') shows that image itself."""
    view = {}
    for ppem, strike in font["sbix"].strikes.items():
        for name, g in strike.glyphs.items():
            if name_of(name) is None or g.graphicType is None:
                continue
            for _ in range(8):
                if g.graphicType != "dupe" or name_of(g.referenceGlyphName) is not None:
                    break
                g = strike.glyphs[g.referenceGlyphName]
            data = g.imageData
            if g.graphicType == "dupe":
                data = name_of(g.referenceGlyphName)
            view[(ppem, strike.resolution, name_of(name))] = (g.graphicType, g.originOffsetX, g.originOffsetY, data)
    return view


def svg_view(font, edit, is_original):
    view = {}
    order = font.getGlyphOrder()
    for doc in font["SVG "].docList:
        data, start, end = doc.data, doc.startGlyphID, doc.endGlyphID
        for g in range(start, end + 1):
            if is_original:
                if g in edit.deleted:
                    continue
                # A compressed document keeps its bytes (when no glyph of it moves).
                view[edit.new_order[edit.new_of[g]]] = data if doc.compressed else rename_ids(data, edit)
            else:
                view[order[g]] = data
    return view


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("ots_check")
    ap.add_argument("font")
    ap.add_argument("workdir")
    ap.add_argument("--delete", default="")
    ap.add_argument("--delete-spread", type=int, default=0)
    ap.add_argument("--delete-layers", type=int, default=0,
                    help="delete this many glyphs that COLR version 0 uses as layers, and one base glyph")
    ap.add_argument("--insert", action="append", default=[])
    ap.add_argument("--expect", default="")
    ap.add_argument("--freetype", help="ft_glyph_data: colour layers and bitmaps as FreeType reads them")
    a = ap.parse_args()
    os.makedirs(a.workdir, exist_ok=True)
    original = TTFont(a.font)
    order = original.getGlyphOrder()
    deleted = [int(x) for x in a.delete.split(",") if x]
    if a.delete_spread:
        used = components_in_use(original)
        step = max(1, (len(order) - 2) // (a.delete_spread + 1))
        g, picked = step, 0
        while picked < a.delete_spread:
            if g >= len(order):
                fail("not enough glyphs to delete")
            if order[g] not in used and g not in deleted:
                deleted.append(g)
                picked += 1
                g += step
            else:
                g += 1
    if a.delete_layers:
        used = components_in_use(original)
        colr = original["COLR"]
        layers = sorted({order.index(l.name) for ls in colr.ColorLayers.values() for l in ls} - {0})
        bases = sorted(order.index(b) for b in colr.ColorLayers)
        picks = [g for g in layers[::max(1, len(layers) // a.delete_layers)] if order[g] not in used]
        deleted += picks[:a.delete_layers] + [g for g in bases[len(bases) // 2:] if order[g] not in used][:1]
    if any(g >= len(order) for g in deleted):
        fail("glyph beyond the font in --delete")
    inserts = []
    for spec in a.insert:
        before, count = spec.split(":")
        inserts.append((int(before), int(count)))
    edit = Edit(order, deleted, inserts)
    print("deleting %s, inserting %s, %d glyphs -> %d" % (sorted(deleted), inserts, len(order), len(edit.new_order)))

    map_path = os.path.join(a.workdir, "map.txt")
    with open(map_path, "w") as f:
        f.write("%d\n" % len(order))
        f.write("\n".join(str(o if o is not None else -1) for o in edit.old_of) + "\n")
    run = subprocess.run([a.tool, a.font, map_path, a.workdir], capture_output=True, text=True)
    if run.returncode != 0:
        fail("raw_renumber: " + run.stderr.strip())
    tags = run.stdout.split("\n")
    tables = {}
    for tag in tags:
        if tag in CHECKED:
            with open(os.path.join(a.workdir, tag.replace(" ", "_") + ".bin"), "rb") as f:
                tables[tag] = f.read()
    for tag in a.expect.split(","):
        if tag and tag not in tables:
            fail("%s was not renumbered" % tag)
    print("renumbered: " + ", ".join(sorted(tables)))

    edited_path = os.path.join(a.workdir, "edited.ttf")
    reference_path = os.path.join(a.workdir, "reference.ttf")
    build_edited(a.font, edit, tables, edited_path, reference_path)

    ref = TTFont(reference_path)
    new = TTFont(edited_path)
    for tag in new.keys():
        if tag != "GlyphOrder":
            try:
                new[tag]
                if tag == "gvar":
                    for n in new.getGlyphOrder():
                        new[tag].variations.get(n)
            except Exception as e:  # noqa: BLE001 - any failure to decompile is the finding
                fail("%s does not decompile: %r" % (tag, e))
    if "glyf" in new:
        for n in new.getGlyphOrder():
            new["glyf"][n].expand(new["glyf"])

    old_name = edit.old_name  # new name -> old name
    deleted_names = {order[g] for g in edit.deleted}

    def as_new(n):  # an original glyph name as the edited font names it
        return None if n in deleted_names else n

    checked = []
    if "gvar" in tables:
        rv, nv = ref["gvar"].variations, new["gvar"].variations
        for n in new.getGlyphOrder():
            want = rv.get(old_name[n], []) if old_name[n] else []
            if nv.get(n, []) != want:
                fail("gvar: variations of %s differ" % n)
        checked.append("gvar %d glyphs" % len(new.getGlyphOrder()))
    for tag in ("HVAR", "VVAR"):
        if tag in tables:
            make = instancers_for(ref)
            rd, nd = var_deltas(ref, tag, make), var_deltas(new, tag, make)
            zero = None
            for (m, n), d in nd.items():
                if old_name[n] is None:
                    if any(d):
                        fail("%s: inserted glyph %s varies in %s: %s" % (tag, n, m, d))
                elif rd[(m, old_name[n])] != d:
                    fail("%s: %s of %s: %s, was %s" % (tag, m, n, d, rd[(m, old_name[n])]))
            checked.append("%s %d entries" % (tag, len(nd)))
    if "VORG" in tables:
        rr, nr = ref["VORG"].VOriginRecords, new["VORG"].VOriginRecords
        want = {n: y for n, y in rr.items() if as_new(n)}
        if nr != want or new["VORG"].defaultVertOriginY != ref["VORG"].defaultVertOriginY:
            fail("VORG records differ")
        checked.append("VORG %d records" % len(nr))
    if "COLR" in tables:
        rv, nv = colr_view(ref, as_new), colr_view(new, lambda n: n)
        if rv != nv:
            for k in sorted(set(rv) | set(nv), key=repr):
                if rv.get(k) != nv.get(k):
                    fail("COLR: %s: %r, want %r" % (k, nv.get(k), rv.get(k)))
        checked.append("COLR %d entries" % len(nv))
    for tag in ("CBLC", "EBLC"):
        if tag in tables:
            data = KEPT_RAW[tag]
            KEY_LOC[data] = tag
            rv, nv = bitmap_view(ref, data, as_new), bitmap_view(new, data, lambda n: n)
            if rv != nv:
                missing = sorted(set(rv) ^ set(nv), key=repr)[:3]
                fail("%s: bitmaps differ (%d vs %d, e.g. %s)" % (tag, len(rv), len(nv), missing))
            checked.append("%s %d bitmaps" % (tag, len(nv)))
    if "sbix" in tables:
        rv, nv = sbix_view(ref, as_new), sbix_view(new, lambda n: n)
        if rv != nv:
            fail("sbix: glyph data differ: %s" % sorted(set(rv.items()) ^ set(nv.items()), key=repr)[:2])
        checked.append("sbix %d records" % len(nv))
    if "SVG " in tables:
        rv, nv = svg_view(ref, edit, True), svg_view(new, edit, False)
        if rv != nv:
            fail("SVG: documents differ for %s" % sorted(set(rv) ^ set(nv) or
                                                        {k for k in rv if rv[k] != nv.get(k)})[:3])
        checked.append("SVG %d glyphs" % len(nv))

    if a.freetype:
        def lines(path):
            out = subprocess.run([a.freetype, path], capture_output=True, text=True, check=True).stdout
            return [l.split(" ", 2) for l in out.splitlines()]
        want = set()
        for g, kind, rest in lines(reference_path):
            if int(g) in edit.deleted:
                continue
            if kind == "layers":  # a layer whose glyph is deleted goes
                kept = ["#%d:%s" % (edit.new_of[int(t[1:].split(":")[0])], t.split(":")[1]) for t in rest.split()
                        if int(t[1:].split(":")[0]) not in edit.deleted]
                if not kept:
                    continue
                rest = " ".join(kept)
            want.add((edit.new_of[int(g)], kind, rest))
        got = set()
        for g, kind, rest in lines(edited_path):
            if edit.old_of[int(g)] is None:  # an inserted glyph: empty, advance 0 at every instance
                if not ((kind.startswith("bitmap") and rest.startswith("0x0 ")) or
                        (kind.startswith("var") and rest.startswith("adv 0 c 0 p 0 "))):
                    fail("FreeType reads inserted glyph %s: %s %s" % (g, kind, rest))
                continue
            got.add((int(g), kind, rest))
        if got != want:
            fail("FreeType reads otherwise: %s" % sorted(got ^ want)[:4])
        checked.append("FreeType %d lines" % len(got))

    ots = subprocess.run([a.ots_check, edited_path, reference_path], capture_output=True, text=True)
    if ots.returncode != 0:
        fail(ots.stdout.strip())
    print("ok: " + "; ".join(checked) + "; ots-sanitize as for the reference")


if __name__ == "__main__":
    main()
