"""Writes seed inputs for fuzz_renumber (see renumber_exercise.h for their
layout): each renumbered table of the Open Sans variable fonts, Amiri Quran
Colored and the generated fonts of tests/tools/make_renumber_fonts.py, with
its font's glyph count.

usage: /usr/bin/python3 fuzz/renumber_seeds.py CORPUS_DIR
"""
import os
import struct
import subprocess
import sys
import tempfile

from fontTools.ttLib import TTFont

TAGS = ["gvar", "HVAR", "VVAR", "VORG", "COLR", "sbix", "CBLC", "EBLC", "SVG "]
here = os.path.dirname(os.path.abspath(__file__))
corpus = sys.argv[1]
os.makedirs(corpus, exist_ok=True)
fonts = [os.path.join(here, "..", "tests", "data", "variable", "OpenSans-VF.ttf"),
         "/usr/share/fonts/opentype/fonts-hosny-amiri/AmiriQuranColored.ttf"]
generated = tempfile.mkdtemp()
subprocess.run(["/usr/bin/python3", os.path.join(here, "..", "tests", "tools", "make_renumber_fonts.py"), generated],
               check=True)
fonts += [os.path.join(generated, f) for f in sorted(os.listdir(generated))]
for path in fonts:
    if not os.path.exists(path):
        continue
    font = TTFont(path)
    count = font["maxp"].numGlyphs
    for tag in TAGS:
        if tag in font.reader:
            for seed in (0x00, 0x13, 0x26):
                name = "%s-%s-%02x" % (os.path.basename(path), tag.strip(), seed)
                with open(os.path.join(corpus, name), "wb") as f:
                    f.write(tag.encode() + struct.pack(">HB", count, seed) + font.reader[tag])
