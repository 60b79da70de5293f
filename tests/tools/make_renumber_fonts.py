"""Writes small TrueType fonts with the tables that hold glyph data by glyph id
in every form the renumbering rewrites, for renumber_check.py.

usage: make_renumber_fonts.py OUTDIR

  colr1.ttf   COLR version 1 (layers, colour glyphs, transforms, composites,
              clip boxes) with its version 0 records, and CPAL
  svg.ttf     SVG documents: ranges, a shared document, references by id, a
              compressed document at the start
  sbix.ttf    two sbix strikes with images and 'dupe' records
  eblc.ttf    an EBLC/EBDT strike with index formats 1 to 5
  vvar.ttf    a variable font with gvar, HVAR without an advance map whose
              every delta set varies, VVAR with a vertical origin map, VORG
"""
import gzip
import os
import struct
import sys
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables import otTables as ot
from fontTools.ttLib.tables.S_V_G_ import SVGDocument
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.ttLib.tables.sbixGlyph import Glyph as SbixGlyph
from fontTools.ttLib.tables.sbixStrike import Strike as SbixStrike
from fontTools.varLib.varStore import OnlineVarStoreBuilder

COUNT = 40


def base_font(count=COUNT):
    names = [".notdef"] + ["g%d" % i for i in range(1, count)]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x41 + i: names[i] for i in range(1, min(count, 27))})
    glyphs = {}
    for i, n in enumerate(names):
        pen = TTGlyphPen(None)
        w = 100 + 10 * i
        pen.moveTo((50, 0))
        pen.lineTo((50, w))
        pen.lineTo((w, w))
        pen.lineTo((w, 0))
        pen.closePath()
        glyphs[n] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (600, 50) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Renumber Test", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    return fb, names


def solid(i):
    return {"Format": ot.PaintFormat.PaintSolid, "PaletteIndex": i, "Alpha": 1.0}


def glyph(n, paint):
    return {"Format": ot.PaintFormat.PaintGlyph, "Glyph": n, "Paint": paint}


def colr1(path):
    fb, names = base_font()
    layers = lambda *ls: {"Format": ot.PaintFormat.PaintColrLayers, "Layers": list(ls)}  # noqa: E731
    color = {
        # version 0 records
        "g1": [("g2", 0), ("g3", 1)],
        "g4": [("g5", 1)],
        "g6": [("g3", 0), ("g7", 1), ("g8", 0)],
    }
    v1 = {
        "g10": layers(glyph("g11", solid(0)), glyph("g12", solid(1)), glyph("g13", solid(0))),
        "g14": {"Format": ot.PaintFormat.PaintColrGlyph, "Glyph": "g10"},
        "g15": {"Format": ot.PaintFormat.PaintTranslate, "dx": 10, "dy": 20,
                "Paint": glyph("g16", solid(1))},
        "g17": {"Format": ot.PaintFormat.PaintComposite, "CompositeMode": 3,
                "SourcePaint": glyph("g18", solid(0)),
                "BackdropPaint": {"Format": ot.PaintFormat.PaintColrGlyph, "Glyph": "g20"}},
        "g20": layers(glyph("g21", solid(1)), glyph("g22", solid(0))),
        "g23": layers(glyph("g11", solid(0)), glyph("g12", solid(1)), glyph("g24", solid(1))),
        "g25": {"Format": ot.PaintFormat.PaintScale, "scaleX": 0.5, "scaleY": 1.0,
                "Paint": {"Format": ot.PaintFormat.PaintColrGlyph, "Glyph": "g14"}},
    }
    color.update(v1)
    fb.setupCPAL([[(1, 0, 0, 1), (0, 0, 1, 1)]])
    clips = {n: (0, 0, 500 + i, 700) for i, n in enumerate(["g10", "g14", "g15", "g17", "g20", "g23", "g25"])}
    fb.setupCOLR(color, clipBoxes=clips)
    fb.save(path)


def svg(path):
    fb, names = base_font()
    fb.save(path)
    font = TTFont(path)
    doc = lambda ids, extra="": (  # noqa: E731
        '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">' +
        "".join('<path id="glyph%d" d="M0 0h%dv-%dz"/>' % (i, 100 + i, 100 + i) for i in ids) + extra + "</svg>")
    shared = doc([5, 6, 9], '<use xlink:href="#glyph6" x="10"/>')
    t = newTable("SVG ")
    t.docList = [
        SVGDocument(doc([1, 2]), 1, 2, True),
        SVGDocument(doc([3]), 3, 3, False),
        SVGDocument(shared, 5, 6, False),
        SVGDocument(shared, 9, 9, False),
        SVGDocument(doc(range(12, 20)), 12, 19, False),
        SVGDocument(doc([25]), 25, 25, False),
    ]
    font["SVG "] = t
    font.save(path)


def png(width, height, rgb):
    """A PNG image of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def sbix(path):
    fb, names = base_font()
    fb.save(path)
    font = TTFont(path)
    t = newTable("sbix")
    t.version = 1
    t.flags = 1
    t.strikes = {}
    for ppem in (20, 40):
        s = SbixStrike(ppem=ppem, resolution=72)
        for i, n in enumerate(names):
            if i % 7 == 3:
                continue  # no bitmap
            if i % 5 == 4:
                ref = names[i - 1] if (i - 1) % 7 != 3 else names[i - 2]
                s.glyphs[n] = SbixGlyph(glyphName=n, graphicType="dupe",
                                        imageData=struct.pack(">H", names.index(ref)))
            else:
                s.glyphs[n] = SbixGlyph(glyphName=n, graphicType="png ", originOffsetX=i, originOffsetY=-i,
                                        imageData=png(2 + i % 3, ppem // 10, (i * 6, 255 - i, ppem)))
        t.strikes[ppem] = s
    font["sbix"] = t
    font.save(path)


BIG = "<BigGlyphMetrics>" + "".join('<%s value="%d"/>' % (k, v) for k, v in [
    ("height", 8), ("width", 8), ("horiBearingX", 0), ("horiBearingY", 8), ("horiAdvance", 9),
    ("vertBearingX", 0), ("vertBearingY", 0), ("vertAdvance", 9)]) + "</BigGlyphMetrics>"
LINE = "".join('<%s value="%d"/>' % (k, v) for k, v in [
    ("ascender", 8), ("descender", -2), ("widthMax", 9), ("caretSlopeNumerator", 0),
    ("caretSlopeDenominator", 0), ("caretOffset", 0), ("minOriginSB", 0), ("minAdvanceSB", 0),
    ("maxBeforeBL", 0), ("minAfterBL", 0), ("pad1", 0), ("pad2", 0)])


def eblc(path):
    fb, names = base_font()
    fb.save(path)
    # index format -> (image format, glyph ids)
    subtables = [(1, 6, range(1, 7)), (2, 5, range(8, 13)), (3, 7, range(14, 20)), (4, 6, [21, 23, 24, 26]),
                 (5, 5, [28, 29, 31, 33])]
    data, index = [], []
    for fmt, image, ids in subtables:
        for g in ids:
            rows = "%02X" % (g * 7 % 256) * 8
            if image in (6, 7):
                data.append('<ebdt_bitmap_format_%d name="%s">%s<rawimagedata>%s</rawimagedata>'
                            '</ebdt_bitmap_format_%d>' % (image, names[g], BIG, rows, image))
            else:
                data.append('<ebdt_bitmap_format_5 name="%s"><rawimagedata>%s</rawimagedata>'
                            '</ebdt_bitmap_format_5>' % (names[g], rows))
        extra = '<imageSize value="8"/>' + BIG if fmt in (2, 5) else ""
        index.append('<eblc_index_sub_table_%d imageFormat="%d" firstGlyphIndex="%d" lastGlyphIndex="%d">%s%s'
                     '</eblc_index_sub_table_%d>' % (fmt, image, min(ids), max(ids), extra,
                                                     "".join('<glyphLoc name="%s"/>' % names[g] for g in ids), fmt))
    xml = ('<?xml version="1.0" encoding="UTF-8"?><ttFont sfntVersion="\\x00\\x01\\x00\\x00">'
           '<EBDT><header version="2.0"/><strikedata index="0">%s</strikedata></EBDT>'
           '<EBLC><header version="2.0"/><strike index="0"><bitmapSizeTable>'
           '<sbitLineMetrics direction="hori">%s</sbitLineMetrics><sbitLineMetrics direction="vert">%s'
           '</sbitLineMetrics><colorRef value="0"/><startGlyphIndex value="1"/><endGlyphIndex value="33"/>'
           '<ppemX value="8"/><ppemY value="8"/><bitDepth value="1"/><flags value="1"/></bitmapSizeTable>'
           '%s</strike></EBLC></ttFont>') % ("".join(data), LINE, LINE, "".join(index))
    xml_path = path + ".ttx"
    with open(xml_path, "w") as f:
        f.write(xml)
    font = TTFont(path)
    font.importXML(xml_path)
    os.remove(xml_path)
    font.save(path)


def vvar(path):
    fb, names = base_font()
    fb.setupFvar([("wght", 100, 400, 900, "Weight")], [])
    variations = {}
    for i, n in enumerate(names):
        if i % 3 == 0:
            continue  # no variations: an empty block
        deltas = [(i, 0), (i, i), (0, i), (-i, 0), (0, 0), (0, 0), (0, 0), (0, 0)]
        variations[n] = [TupleVariation({"wght": (0, 1, 1)}, deltas)]
    fb.setupGvar(variations)
    fb.setupVerticalHeader(ascent=800, descent=-200)
    fb.setupVerticalMetrics({n: (1000, 100) for n in names})
    fb.save(path)
    font = TTFont(path)

    def store(deltas_of):
        b = OnlineVarStoreBuilder(["wght"])
        b.setSupports([{"wght": (0, 1, 1)}])
        idx = [b.storeDeltas([deltas_of(i)]) for i in range(len(names))]
        return b.finish(), idx

    # HVAR: every glyph's advance varies, each differently, in glyph order:
    # the implicit map, and no delta set of zeros.
    hstore, hidx = store(lambda i: 10 + i)
    assert hidx == list(range(len(names))), hidx
    h = ot.HVAR()
    h.Version = 0x00010000
    h.VarStore = hstore
    h.AdvWidthMap = h.LsbMap = h.RsbMap = None
    font["HVAR"] = newTable("HVAR")
    font["HVAR"].table = h
    # VVAR: advances in pairs, with an explicit map; origins for a few.
    vstore, vidx = store(lambda i: (i // 2) * 3)
    vorg_store_idx = [vidx[i] for i in range(len(names))]
    v = ot.VVAR()
    v.Version = 0x00010000
    v.VarStore = vstore
    m = ot.VarIdxMap()
    m.mapping = {n: vidx[i] for i, n in enumerate(names)}
    v.AdvHeightMap = m
    o = ot.VarIdxMap()
    o.mapping = {n: vorg_store_idx[(i * 5) % len(names)] for i, n in enumerate(names)}
    v.VOrgMap = o
    v.TsbMap = v.BsbMap = None
    font["VVAR"] = newTable("VVAR")
    font["VVAR"].table = v
    vorg = newTable("VORG")
    vorg.majorVersion, vorg.minorVersion = 1, 0
    vorg.defaultVertOriginY = 880
    vorg.VOriginRecords = {n: 800 + i for i, n in enumerate(names) if i % 4 == 1}
    vorg.numVertOriginYMetrics = len(vorg.VOriginRecords)
    font["VORG"] = vorg
    font.save(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make in [("colr1", colr1), ("svg", svg), ("sbix", sbix), ("eblc", eblc), ("vvar", vvar)]:
        make(os.path.join(out, name + ".ttf"))


if __name__ == "__main__":
    main()
