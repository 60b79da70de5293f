# Writes a copy of a GPOS-kerned font whose first kern lookup starts with a
# class pair subtable covering every glyph: 16 first and 16 second classes,
# every class pair kerned, so its classes expand to numGlyphs^2 pairs (36
# million for DejaVu Sans). For bench_gpos_kerning's worst case.
# usage: /usr/bin/python3 make_big_classes.py IN.ttf OUT.ttf
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables as ot

font = TTFont(sys.argv[1])
order = font.getGlyphOrder()
gpos = font["GPOS"].table
kern = sorted({i for fr in gpos.FeatureList.FeatureRecord if fr.FeatureTag == "kern"
               for i in fr.Feature.LookupListIndex})
lookup = gpos.LookupList.Lookup[kern[0]]
st = ot.PairPos()
st.Format = 2
st.Coverage = ot.Coverage()
st.Coverage.glyphs = list(order)
st.ValueFormat1, st.ValueFormat2 = 4, 0
st.ClassDef1, st.ClassDef2 = ot.ClassDef(), ot.ClassDef()
st.ClassDef1.classDefs = {g: i % 16 for i, g in enumerate(order) if i % 16}
st.ClassDef2.classDefs = {g: i % 16 for i, g in enumerate(order) if i % 16}
st.Class1Count = st.Class2Count = 16
st.Class1Record = []
for a in range(16):
    rec = ot.Class1Record()
    rec.Class2Record = []
    for b in range(16):
        c2 = ot.Class2Record()
        c2.Value1 = ot.ValueRecord()
        c2.Value1.XAdvance = -(a + b + 1)
        c2.Value2 = None
        rec.Class2Record.append(c2)
    st.Class1Record.append(rec)
lookup.SubTable.append(st)
lookup.SubTableCount = len(lookup.SubTable)
font.save(sys.argv[2])
