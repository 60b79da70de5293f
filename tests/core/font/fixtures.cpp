/*
 * Builds small fonts in memory for the tests and inspects the saved images. Square, SimpleEntry,
 * CompositeEntry and Component make glyph entries, and MakeFont wraps them with the minimal parsed
 * tables plus any raw tables. ImageOf turns a font into file bytes and Load parses the bytes back,
 * so tests usually go MakeFont, edit, ImageOf, Load. Directory reads the table records straight
 * from the bytes, without the loader. ReadFile and FileExists reach real font files on disk.
 */
#include "fixtures.h"

#include <sys/stat.h>
#include <fstream>
#include <iterator>

namespace ovl::test {

TGlyphSimpleData Square(double x0, double y0, double x1, double y1) {
    TGlyphSimpleData s;
    s.points = {{true, x0, y0}, {true, x1, y0}, {true, x1, y1}, {true, x0, y1}};
    // One contour whose last point is index 3, so all four corners belong to it; the box is the
    // corners as given.
    s.endPoints = {3};
    s.xMin = x0;
    s.yMin = y0;
    s.xMax = x1;
    s.yMax = y1;
    return s;
}

TGlyphEntry SimpleEntry(TGlyphSimpleData s) {
    TGlyphEntry e;
    e.kind = GlyphSimple;
    e.simple = std::make_unique<TGlyphSimpleData>(std::move(s));
    return e;
}

TGlyphEntry CompositeEntry(std::vector<TGlyphComponent> comps) {
    TGlyphEntry e;
    e.kind = GlyphComposite;
    e.composite = std::make_unique<TGlyphCompositeData>();
    e.composite->components = std::move(comps);
    return e;
}

TGlyphComponent Component(uint16_t glyphId, int16_t dx, int16_t dy) {
    TGlyphComponent k;
    k.glyphIndex = glyphId;
    k.dx = dx;
    k.dy = dy;
    return k;
}

std::unique_ptr<TFTfont> MakeFont(std::vector<TGlyphEntry> glyphs, std::vector<TFTunknown> raw) {
    auto f = std::make_unique<TFTfont>();
    f->Head = std::make_unique<TFThead>();
    f->Head->unitsPerEm = 1000;
    f->Hhea = std::make_unique<TFThhea>();
    f->Maxp = std::make_unique<TFTmaxp>();
    // The count is cut to 16 bits; the fixture fonts stay far below that.
    f->Maxp->numGlyphs = uint16_t(glyphs.size());
    f->Hmtx = std::make_unique<TFThmtx>();
    f->Glyf = std::make_unique<TFTglyf>();
    for (auto& g : glyphs) {
        // Only simple glyphs get their xMin as lsb; composite and empty entries get 0.
        int16_t lsb = g.simple ? int16_t(g.simple->xMin) : 0;
        f->Hmtx->entries.push_back({500, lsb});
        f->Glyf->AppendEntry(std::move(g));
    }
    f->RawTables = std::move(raw);
    // Every test font has OS/2 so that loading it gives no old-format warning.
    if (!f->FindRaw("OS/2"))
        f->RawTables.push_back({MakeTag("OS/2"), Bytes(78, 0)});
    return f;
}

Bytes ImageOf(TFTfont& font) {
    // Metrics are recalculated first so that head and hhea match the glyphs before the bytes are
    // built.
    font.RecalculateMetrics();
    return font.BuildFileImage();
}

std::unique_ptr<TFTfont> Load(const Bytes& image) {
    auto f = std::make_unique<TFTfont>();
    // Any failed load gives nullptr; tests that need the loader's messages use TFTfont directly.
    if (!f->LoadFromMemory(image))
        return nullptr;
    return f;
}

std::vector<DirEntry> Directory(const Bytes& image) {
    Reader r(image);
    // numTables is the 16-bit field at offset 4; the 16-byte records start at 12, each holding
    // tag, checksum, offset and length.
    r.Seek(4);
    uint16_t n = r.U16();
    r.Seek(12);
    std::vector<DirEntry> out;
    // Stops when the reader runs out, so a truncated image gives fewer entries instead of reading
    // past the end.
    for (uint16_t i = 0; i < n && r.Ok(); ++i) {
        DirEntry d;
        d.tag = TagToString(r.U32());
        d.checkSum = r.U32();
        d.offset = r.U32();
        d.length = r.U32();
        out.push_back(d);
    }
    return out;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty result, which the FontDiff setup checks for.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // True for any existing path, directories included.
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace ovl::test
