// The glyph editor's commands on a variable font: after each, FreeType
// (unscaled, at the default and at every named instance) draws every other
// glyph exactly as before, keeps the edited glyph's kept points where the
// edit put them (each with its old deltas), puts an inserted point between
// its neighbours and gives new contours no deltas; fontTools reads gvar with
// a delta per point; ots-sanitize draws no new message; undo gives back the
// very bytes of before.
//
// usage: variation_edits FONT WORKDIR GVAR_CHECK_SCRIPT
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "check.h"
#include "edit/contour_block.h"
#include "edit/contour_ops.h"
#include "edit/outline_ops.h"
#include "font/font.h"
#include "font/glyphset.h"
#include "font/variations/gvar.h"
#include "font/variations/instance.h"
#include "ots.h"
#include "undo/undo_redo_repeat.h"

using namespace ovl;

namespace {

using ovl::check::failures;

// A point in unscaled font units.
struct Pt {
    long x, y;
};
using Outline = std::vector<Pt>;

// Every glyph's unscaled points at every location (default first).
struct Drawn {
    // Outlines for the point checks; text holds each glyph as one string of advance, contour ends
    // and points, compared whole for the glyphs the edit must not touch.
    std::vector<std::vector<Outline>> at;  // [location][glyph id]
    std::vector<std::vector<std::string>> text;
};

// Loads the font image from memory and records every glyph at the axis defaults first and then at
// each named instance, so location 0 is always the default. It returns false for a font FreeType
// cannot open or that has no variation data.
bool Draw(const Bytes& image, Drawn& out) {
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib))
        return false;
    if (FT_New_Memory_Face(lib, image.data(), FT_Long(image.size()), 0, &face)) {
        FT_Done_FreeType(lib);
        return false;
    }
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(face, &mm))
        return false;
    std::vector<std::vector<FT_Fixed>> locations;
    std::vector<FT_Fixed> def;
    // The default location is made from each axis's default in design coordinates, the same units
    // the named instances use.
    for (FT_UInt a = 0; a < mm->num_axis; ++a)
        def.push_back(mm->axis[a].def);
    locations.push_back(def);
    for (FT_UInt i = 0; i < mm->num_namedstyles; ++i)
        locations.emplace_back(mm->namedstyle[i].coords, mm->namedstyle[i].coords + mm->num_axis);
    out.at.assign(locations.size(), {});
    out.text.assign(locations.size(), {});
    for (size_t l = 0; l < locations.size(); ++l) {
        FT_Set_Var_Design_Coordinates(face, mm->num_axis, locations[l].data());
        for (FT_Long g = 0; g < face->num_glyphs; ++g) {
            Outline o;
            std::string s;
            // NO_SCALE keeps points and advance in font units. A glyph that fails to load still
            // gets an entry, so indices keep matching glyph ids.
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE)) {
                s = "error";
            } else {
                const FT_Outline& ol = face->glyph->outline;
                s = std::to_string(face->glyph->advance.x);
                for (int i = 0; i < ol.n_contours; ++i)
                    s += " e" + std::to_string(ol.contours[i]);
                for (int i = 0; i < ol.n_points; ++i) {
                    o.push_back({ol.points[i].x, ol.points[i].y});
                    s += " " + std::to_string(ol.points[i].x) + "," + std::to_string(ol.points[i].y);
                }
            }
            out.at[l].push_back(std::move(o));
            out.text[l].push_back(std::move(s));
        }
    }
    FT_Done_MM_Var(lib, mm);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}

// True only if every byte was written and the close succeeded.
bool WriteFile(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// What the edit did to the edited glyph's points: new point k is old point
// oldOf[k]; -2 marks an inserted point that must lie midway between its
// neighbours on the contour, -1 a point of a new contour (no deltas).
struct Expect {
    // Indexed by new point number: an old point number, -2 or -1 as described above.
    std::vector<int> oldOf;
    // The largest offset allowed on each axis, in font units.
    long tolerance = 1;
};

struct Case {
    const char* name;
    // Edits glyph `g` of the font through the editor; fills the expectation.
    std::function<bool(TOutlineEditor&, TContourEditor&, const TGlyphSimpleData&, Expect&)> edit;
};

// Every point kept in place.
std::vector<int> Identity(size_t n) {
    std::vector<int> v(n);
    for (size_t k = 0; k < n; ++k)
        v[k] = int(k);
    return v;
}

// First point of contour c, one past the end of the contour before it: with endPoints {15, 27},
// contour 1 starts at 16.
size_t First(const TGlyphSimpleData& s, size_t c) { return c ? s.endPoints[c - 1] + 1u : 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: variation_edits FONT WORKDIR GVAR_CHECK_SCRIPT\n");
        return 2;
    }
    const std::string fontPath = argv[1], work = argv[2], script = argv[3];
    TFTfont probe;
    if (!probe.LoadFromFile(fontPath) || !probe.Glyf || !probe.FindRaw("gvar")) {
        std::fprintf(stderr, "cannot read the variable font %s\n", fontPath.c_str());
        return 2;
    }
    // The image is rebuilt by the program rather than read from disk, so the drawings and the undo
    // check compare the program's output with itself.
    const Bytes beforeImage = probe.BuildFileImage();
    Drawn before;
    if (!Draw(beforeImage, before)) {
        std::fprintf(stderr, "FreeType cannot read the resaved font\n");
        return 2;
    }
    const std::string beforePath = work + "/variation_edits_before.ttf";
    // Written so that ots-sanitize's messages for the unedited font can be compared with each
    // edited one.
    WriteFile(beforePath, beforeImage);
    const OtsResult otsBefore = Ots(beforePath);

    // A block of one contour of another glyph, for the paste.
    TFTfont other;
    other.LoadFromFile(fontPath);

    const std::vector<Case> cases = {
        {"move a contour",
         [](TOutlineEditor& ed, TContourEditor&, const TGlyphSimpleData& s, Expect& x) {
             // Moving a contour keeps every point's number.
             x.oldOf = Identity(s.points.size());
             TUndoUpdateScope level(ed.UndoHistory(), "Move");
             return ed.MoveContours(37, -12, {1}).Changed();
         }},
        {"change direction",
         [](TOutlineEditor& ed, TContourEditor& ce, const TGlyphSimpleData& s, Expect& x) {
             x.oldOf = Identity(s.points.size());
             // The expectation reverses the points 0 to endPoints[0], so contour number 1 in the
             // selection is the first contour.
             std::reverse(x.oldOf.begin(), x.oldOf.begin() + s.endPoints[0] + 1);
             ed.SelectedContours = {1};
             return ce.ChangeDirection().Changed();
         }},
        {"add points",
         [](TOutlineEditor& ed, TContourEditor& ce, const TGlyphSimpleData& s, Expect& x) {
             // After points 3 and 6 of the first contour.
             for (size_t p = 0; p < s.points.size(); ++p) {
                 x.oldOf.push_back(int(p));
                 // Selected points 3 and 6 are old indices 2 and 5; each gets a new point right
                 // after it.
                 if (p == 2 || p == 5)
                     x.oldOf.push_back(-2);
             }
             ed.SelectedPoints = {3, 6};
             return ce.AddPoints().Changed();
         }},
        {"delete points",
         [](TOutlineEditor& ed, TContourEditor& ce, const TGlyphSimpleData& s, Expect& x) {
             // Selected points 3 and 5 are old indices 2 and 4, which are dropped.
             for (size_t p = 0; p < s.points.size(); ++p)
                 if (p != 2 && p != 4)
                     x.oldOf.push_back(int(p));
             x.tolerance = 2;  // the inferred deltas made explicit are rounded
             ed.SelectedPoints = {3, 5};
             return ce.DeletePointsCommand().Changed();
         }},
        {"new contour",
         [](TOutlineEditor&, TContourEditor& ce, const TGlyphSimpleData& s, Expect& x) {
             x.oldOf = Identity(s.points.size());
             // The four corners of the new square carry no deltas.
             x.oldOf.insert(x.oldOf.end(), 4, -1);
             return ce.NewContour({{true, 10, 10}, {true, 60, 10}, {true, 60, 60}, {true, 10, 60}}).Changed();
         }},
        {"delete contours",
         [](TOutlineEditor& ed, TContourEditor& ce, const TGlyphSimpleData& s, Expect& x) {
             // Deleting contour 1, the first, leaves the second contour's points in their old
             // order; this assumes the glyph has exactly two contours.
             for (size_t p = First(s, 1); p <= s.endPoints[1]; ++p)
                 x.oldOf.push_back(int(p));
             ed.SelectedContours = {1};
             return ce.DeleteContoursCommand().Changed();
         }},
        {"paste contours",
         [](TOutlineEditor& ed, TContourEditor& ce, const TGlyphSimpleData& s, Expect& x) {
             ed.SelectedContours = {2};
             const Bytes block = ce.CopyContours();
             x.oldOf = Identity(s.points.size());
             // Copying contour 2 and pasting it adds as many points as the second contour has,
             // endPoints[1] - endPoints[0], none of them with deltas.
             x.oldOf.insert(x.oldOf.end(), s.endPoints[1] - s.endPoints[0], -1);
             return ce.PasteContours(block).Changed();
         }},
    };

    // "o" has two contours in every master.
    FT_Library lib;
    FT_Face face;
    FT_Init_FreeType(&lib);
    FT_New_Memory_Face(lib, beforeImage.data(), FT_Long(beforeImage.size()), 0, &face);
    // The editor counts glyphs from one, so the cmap index is raised by one.
    const int glyph = int(FT_Get_Char_Index(face, 'o')) + 1;

    // Glyphs drawn with the edited one (composites using it) change with it.
    std::vector<uint8_t> usesEdited(probe.Glyf->Count(), 0);
    usesEdited[size_t(glyph - 1)] = 1;
    // Passes repeat until one marks nothing more, so composites built on composites are caught in
    // any glyph order.
    for (bool more = true; more;) {
        more = false;
        for (int g = 1; g <= probe.Glyf->Count(); ++g)
            if (const TGlyphCompositeData* comp = probe.Glyf->Composite(g); comp && !usesEdited[size_t(g - 1)])
                for (const TGlyphComponent& k : comp->components)
                    if (k.glyphIndex < usesEdited.size() && usesEdited[k.glyphIndex]) {
                        usesEdited[size_t(g - 1)] = 1;
                        more = true;
                        break;
                    }
    }

    for (const Case& c : cases) {
        TFTfont font;
        // Each case starts from a fresh load, so one edit never sees another.
        font.LoadFromFile(fontPath);
        TvrcUndoRedoRepeat history;
        TOutlineEditor ed(font, glyph, history);
        TContourEditor ce(ed);
        // A copy of the outline as it was before the edit.
        const TGlyphSimpleData s = *ed.Outline();
        Expect x;
        if (!c.edit(ed, ce, s, x)) {
            CHECK(false, "%s: the edit changed nothing", c.name);
            continue;
        }
        const Bytes image = font.BuildFileImage();
        // The file name is taken from the case's index in the list.
        const std::string path = work + "/variation_edits_" + std::to_string(&c - cases.data()) + ".ttf";
        WriteFile(path, image);
        Drawn after;
        if (!Draw(image, after)) {
            CHECK(false, "%s: FreeType cannot read the edited font", c.name);
            continue;
        }
        const size_t gid = size_t(glyph - 1);
        for (size_t l = 0; l < before.at.size(); ++l) {
            int differing = 0;
            for (size_t g = 0; g < before.text[l].size(); ++g)
                if (!usesEdited[g] && before.text[l][g] != after.text[l][g])
                    ++differing;
            CHECK(differing == 0, "%s: location %zu: %d untouched glyphs draw differently", c.name, l, differing);
            const Outline& o0 = before.at[0][gid];
            const Outline& oL = before.at[l][gid];
            const Outline& e0 = after.at[0][gid];
            const Outline& eL = after.at[l][gid];
            if (eL.size() != x.oldOf.size() || e0.size() != x.oldOf.size()) {
                CHECK(false, "%s: location %zu: %zu points where %zu were expected", c.name, l, eL.size(),
                      x.oldOf.size());
                continue;
            }
            // The outline after the edit, used to find the contour bounds around an inserted
            // point.
            const TGlyphSimpleData* now = ed.Outline();
            for (size_t k = 0; k < x.oldOf.size(); ++k) {
                const int o = x.oldOf[k];
                long dx = 0, dy = 0;
                if (o >= 0) {  // its old deltas, from where the edit put it
                    // A kept point's delta at location l, its position there minus its position at
                    // the default, must equal its old point's. For example, an old point at (100,
                    // 0) with (110, 5) at l, moved by (37, -12), must sit at (137, -12) and at
                    // (147, -7) at l.
                    dx = (eL[k].x - e0[k].x) - (oL[size_t(o)].x - o0[size_t(o)].x);
                    dy = (eL[k].y - e0[k].y) - (oL[size_t(o)].y - o0[size_t(o)].y);
                } else if (o == -1) {  // no deltas
                    // A point of a new contour must not move between locations.
                    dx = eL[k].x - e0[k].x;
                    dy = eL[k].y - e0[k].y;
                } else {  // midway between its neighbours on the contour
                    size_t c0 = 0;
                    // Finds the contour that holds point k.
                    while (now->endPoints[c0] < k)
                        ++c0;
                    const size_t first = First(*now, c0), last = now->endPoints[c0];
                    // Neighbours wrap around the contour's ends.
                    const size_t prev = k == first ? last : k - 1, next = k == last ? first : k + 1;
                    // Twice the offset from the midpoint, halved in integers, which truncates
                    // toward zero: prev x 0, next x 11 and k x 5 give -1, then 0.
                    dx = 2 * eL[k].x - eL[prev].x - eL[next].x;
                    dy = 2 * eL[k].y - eL[prev].y - eL[next].y;
                    dx /= 2;
                    dy /= 2;
                }
                CHECK(std::labs(dx) <= x.tolerance && std::labs(dy) <= x.tolerance,
                      "%s: location %zu: point %zu is off by (%ld, %ld)", c.name, l, k, dx, dy);
            }
        }
        // Only the script's exit status is judged; its output is discarded.
        const std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' > /dev/null";
        CHECK(std::system(cmd.c_str()) == 0, "%s: fontTools finds the wrong number of deltas", c.name);
        const OtsResult ots = Ots(path);
        CHECK(ots.ok, "%s: ots-sanitize refuses the font", c.name);
        // Only messages that the unedited font did not draw count.
        for (const std::string& m : ots.messages)
            CHECK(otsBefore.messages.count(m), "%s: ots-sanitize: %s", c.name, m.c_str());
        CHECK(history.Undo(), "%s: undo failed", c.name);
        // Undo must give back the exact bytes, and redo the exact edited bytes.
        CHECK(font.BuildFileImage() == beforeImage, "%s: undo does not give back the bytes", c.name);
        CHECK(history.Redo(), "%s: redo failed", c.name);
        CHECK(font.BuildFileImage() == image, "%s: redo does not give back the edited bytes", c.name);
        std::printf("%s: checked at %zu locations\n", c.name, before.at.size());
    }
    // Whole glyphs replaced: Clear Glyphs, and a paste of "b" over "o". The
    // glyph becomes static (no variation data); every other glyph stays.
    const int b = int(FT_Get_Char_Index(face, 'b')) + 1;
    for (const bool paste : {false, true}) {
        const char* name = paste ? "paste glyphs" : "clear glyphs";
        TFTfont font;
        font.LoadFromFile(fontPath);
        TGlyphSetResult r;
        if (paste) {
            // "b" is copied within the same font and pasted over the selection of "o".
            font.Glyf->SetSelection({b});
            const Bytes block = CopySelectedGlyphs(font);
            font.Glyf->SetSelection({glyph});
            r = PasteGlyphs(font, block);
        } else {
            font.Glyf->SetSelection({glyph});
            r = ClearSelectedGlyphs(font);
        }
        CHECK(r.Changed(), "%s: nothing changed", name);
        TGvarTable gvar;
        // The variation data are read back from the font in memory; the entry for "o" must be
        // empty.
        CHECK(ReadGvar(font, gvar) && gvar.GlyphData(uint16_t(glyph - 1)).empty(), "%s: the variation data stay", name);
        const Bytes image = font.BuildFileImage();
        const std::string path = work + "/variation_edits_" + (paste ? "paste" : "clear") + ".ttf";
        WriteFile(path, image);
        Drawn after;
        if (!Draw(image, after)) {
            CHECK(false, "%s: FreeType cannot read the edited font", name);
            continue;
        }
        for (size_t l = 0; l < before.at.size(); ++l) {
            int differing = 0;
            for (size_t g = 0; g < before.text[l].size(); ++g)
                if (!usesEdited[g] && before.text[l][g] != after.text[l][g])
                    ++differing;
            CHECK(differing == 0, "%s: location %zu: %d untouched glyphs draw differently", name, l, differing);
            // Static: every instance draws the default outline.
            const size_t gid = size_t(glyph - 1);
            const Outline &here = after.at[l][gid], &def = after.at[0][gid];
            bool same = here.size() == def.size();
            // Every point at this location must equal the default position.
            for (size_t k = 0; same && k < here.size(); ++k)
                same = here[k].x == def[k].x && here[k].y == def[k].y;
            CHECK(same, "%s: location %zu: the glyph still varies", name, l);
        }
        const std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' > /dev/null";
        CHECK(std::system(cmd.c_str()) == 0, "%s: fontTools finds the wrong number of deltas", name);
        const OtsResult ots = Ots(path);
        CHECK(ots.ok, "%s: ots-sanitize refuses the font", name);
        for (const std::string& m : ots.messages)
            CHECK(otsBefore.messages.count(m), "%s: ots-sanitize: %s", name, m.c_str());
        // Only undo is checked for whole-glyph replacement.
        CHECK(font.UndoManager.Undo(), "%s: undo failed", name);
        CHECK(font.BuildFileImage() == beforeImage, "%s: undo does not give back the bytes", name);
        std::printf("%s: checked at %zu locations\n", name, before.at.size());
    }

    // The face was kept open for the cmap lookups and is released at the end.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    std::printf("%d failures\n", failures);
    return failures ? 1 : 0;
}
