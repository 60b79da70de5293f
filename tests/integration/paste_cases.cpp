// Pasting glyphs copied from a real font, one case per way a record finds its
// place: into a matching selection, to its stored number inside the font, and
// appended after the last glyph when its number lies beyond the font (the new
// 4-glyph font of the program). For every case the saved font passes
// ots-sanitize without a message the unpasted font did not draw, FreeType
// reads every pasted glyph with the outline it has in the source font, and
// undo and redo give the bytes from before and after the paste.
//
// usage: paste_cases SOURCE_FONT TARGET_FONT WORKDIR
//   TARGET_FONT should share SOURCE_FONT's unitsPerEm: there the pasted
//   glyphs must also render to the very same pixels.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "font/font.h"
#include "font/glyphset.h"
#include "font/templates.h"
#include "ots.h"

using namespace ovl;

namespace {

using ovl::check::failures;

struct Outline {
    std::vector<FT_Vector> points;
    std::vector<short> contours;
    std::vector<char> onCurve;
};

bool LoadOutline(FT_Face face, FT_UInt g, Outline& out) {
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE))
        return false;
    const FT_Outline& o = face->glyph->outline;
    out.points.assign(o.points, o.points + o.n_points);
    out.contours.assign(o.contours, o.contours + o.n_contours);
    out.onCurve.clear();
    for (int i = 0; i < o.n_points; ++i)
        out.onCurve.push_back(char(o.tags[i] & 1));
    return true;
}

// The unhinted monochrome bitmap at the face's size, the outline first moved
// right by dx font units.
std::string Bitmap(FT_Face face, FT_UInt g, long dx) {
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO))
        return "error";
    FT_Outline_Translate(&face->glyph->outline, FT_MulFix(dx, face->size->metrics.x_scale), 0);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO))
        return "error";
    const FT_Bitmap& b = face->glyph->bitmap;
    std::string s = std::to_string(face->glyph->bitmap_left) + "," + std::to_string(face->glyph->bitmap_top) + ":" +
                    std::to_string(b.width) + "x" + std::to_string(b.rows) + ":";
    for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < (b.width + 7) / 8; ++x)
            s += char(b.buffer[y * b.pitch + int(x)]);
    return s;
}

struct Case {
    const char* what;
    bool newFont;               // the program's new Unicode font, else TARGET_FONT
    std::vector<int> copied;    // source glyph numbers
    std::vector<int> selected;  // target glyph numbers
    std::vector<int> expected;  // where each copied glyph lands
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: paste_cases SOURCE_FONT TARGET_FONT WORKDIR\n");
        return 2;
    }
    const std::string work = argv[3];
    TFTfont source;
    if (!source.LoadFromFile(argv[1]))
        return 1;
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face srcFace;
    if (FT_New_Face(lib, argv[1], 0, &srcFace))
        return 1;

    // In DejaVu Sans glyph numbers 8, 9 and 11 are dollar, percent and
    // quotesingle, 1 is .notdef and 4 the empty space.
    const Case cases[] = {
        {"matching selection", false, {8, 9, 11}, {40, 41, 42}, {40, 41, 42}},
        {"no selection, records inside the font", false, {8, 9, 11}, {}, {8, 9, 11}},
        {"records beyond the font", true, {8, 9, 11}, {}, {5, 6, 7}},
        {"a mix, selection of another count", true, {1, 4, 8, 11}, {2}, {1, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        TFTfont target;
        bool loaded = c.newFont ? LoadTemplateFont(TTemplateKind::Unicode, target) : target.LoadFromFile(argv[2]);
        if (!loaded) {
            CHECK(false, "%s: target does not load", c.what);
            continue;
        }
        const std::string orig = work + "/paste-orig.ttf", path = work + "/paste.ttf";
        // What ots-sanitize says of the target as it is, written by the program
        // for the new font and as installed otherwise.
        if (c.newFont)
            CHECK(target.SaveToFile(orig), "%s: save new font", c.what);
        const OtsResult base = Ots(c.newFont ? orig : std::string(argv[2]));
        target.RecalculateMetrics();
        const Bytes before = target.BuildFileImage();

        source.Glyf->SetSelection(c.copied);
        const Bytes block = CopySelectedGlyphs(source);
        target.Glyf->SetSelection(c.selected);
        TGlyphSetResult r = PasteGlyphs(target, block);
        CHECK(r.Changed(), "%s: paste: %s", c.what, r.message.c_str());
        // Undo and redo first: a save raises maxp's instruction size for the
        // pasted hinting, and no undo level takes that back.
        const Bytes after = target.BuildFileImage();
        CHECK(target.UndoManager.Undo(), "%s: undo: %s", c.what, target.UndoManager.LastError().c_str());
        CHECK(target.BuildFileImage() == before, "%s: undo does not give the bytes before the paste", c.what);
        CHECK(target.UndoManager.Redo(), "%s: redo: %s", c.what, target.UndoManager.LastError().c_str());
        CHECK(target.BuildFileImage() == after, "%s: redo does not give the bytes after the paste", c.what);
        CHECK(target.SaveToFile(path), "%s: save", c.what);

        const OtsResult now = Ots(path);
        CHECK(now.ok, "%s: ots-sanitize refused the font", c.what);
        for (const std::string& m : now.messages)
            CHECK(base.messages.count(m), "%s: new ots-sanitize message: %s", c.what, m.c_str());

        FT_Face face;
        if (FT_New_Face(lib, path.c_str(), 0, &face)) {
            CHECK(false, "%s: FreeType cannot open the font", c.what);
            continue;
        }
        const double scale = double(face->units_per_EM) / srcFace->units_per_EM;
        FT_Set_Pixel_Sizes(face, 0, 64);
        FT_Set_Pixel_Sizes(srcFace, 0, 64);
        for (size_t i = 0; i < c.copied.size(); ++i) {
            const FT_UInt s = FT_UInt(c.copied[i] - 1), t = FT_UInt(c.expected[i] - 1);
            Outline a, b;
            if (!LoadOutline(srcFace, s, a) || !LoadOutline(face, t, b)) {
                CHECK(false, "%s: glyph %u does not load", c.what, t + 1);
                continue;
            }
            bool same = a.contours == b.contours && a.onCurve == b.onCurve && a.points.size() == b.points.size();
            // FreeType places a glyph by its left side bearing: the paste keeps
            // the target glyph's metrics, so the outline may stand shifted
            // sideways by whole units; its shape must not change. Scaled
            // coordinates are rounded to whole units once.
            const long dx = same && !a.points.empty() ? std::lround(b.points[0].x - a.points[0].x * scale) : 0;
            for (size_t k = 0; same && k < a.points.size(); ++k)
                same = std::fabs(double(b.points[k].x - dx) - a.points[k].x * scale) <= 0.5 + 1e-9 &&
                       std::fabs(double(b.points[k].y) - a.points[k].y * scale) <= 0.5 + 1e-9;
            CHECK(same, "%s: glyph %u does not have the outline of source glyph %u", c.what, t + 1, s + 1);
            if (scale == 1.0)
                CHECK(Bitmap(face, t, 0) == Bitmap(srcFace, s, dx), "%s: glyph %u renders unlike source glyph %u",
                      c.what, t + 1, s + 1);
        }
        std::printf("%s: %zu glyphs pasted, %d in the font, %zu ots-sanitize messages\n", c.what, c.copied.size(),
                    int(face->num_glyphs), now.messages.size());
        FT_Done_Face(face);
    }
    FT_Done_Face(srcFace);
    FT_Done_FreeType(lib);
    std::printf("%s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
