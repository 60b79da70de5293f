// Glyph-set commands on a real font: glyphs are inserted before and after
// selected glyphs, deleted, cleared and pasted over, and after every step the
// saved font must pass ots-sanitize, map every character to the same glyph
// with the same FreeType outline, and keep every kerning pair and composite
// pointing at the same glyphs; ots-sanitize draws no message it did not draw
// for the original. Undoing everything gives the original bytes.
//
// usage: glyphset_steps FONT WORKDIR
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "font/font.h"
#include "font/glyphset.h"
#include "ots.h"

using namespace ovl;

namespace {

using ovl::check::failures;

// Turns a glyph into a comparable string from its unscaled FreeType data: the advance, each
// contour's end-point index, then each point with n or f from bit 0 of its tag, which marks
// on-curve points; a glyph FreeType cannot load becomes "error", so two failed loads still compare
// equal.
std::string Outline(FT_Face face, FT_UInt g) {
    if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE))
        return "error";
    const FT_Outline& o = face->glyph->outline;
    std::string s = std::to_string(face->glyph->advance.x) + ":";
    for (int i = 0; i < o.n_contours; ++i)
        s += " e" + std::to_string(o.contours[i]);
    for (int i = 0; i < o.n_points; ++i)
        s += " " + std::to_string(o.points[i].x) + "," + std::to_string(o.points[i].y) + ((o.tags[i] & 1) ? "n" : "f");
    return s;
}

// A snapshot of the unedited font in original glyph ids: the character map and the outlines as
// FreeType reads them, indexed by id, plus kerning triples of left, right and value, the
// composites' component lists and the messages ots-sanitize gives for the original file.
struct Original {
    std::map<FT_ULong, FT_UInt> chars;
    std::vector<std::string> outlines;
    std::set<std::tuple<int, int, int>> pairs;   // origin ids
    std::map<int, std::vector<int>> components;  // origin id -> origin ids
    std::set<std::string> ots;                   // ots-sanitize's messages
};

// Kerning ids are 0-based and index origin directly, turning each pair into original ids; a pair
// that touches an inserted glyph gets -1 and so can never match an original pair, and an id past
// the end makes at() throw.
std::set<std::tuple<int, int, int>> Pairs(const TFTfont& f, const std::vector<int>& origin) {
    std::set<std::tuple<int, int, int>> out;
    if (!f.Kern)
        return out;
    for (size_t s = 0; s < f.Kern->SubtableCount(); ++s)
        for (const auto& p : f.Kern->GetSubtable(s)->Pairs())
            out.insert({origin.at(p.left), origin.at(p.right), p.value});
    return out;
}

std::map<int, std::vector<int>> Components(const TFTfont& f, const std::vector<int>& origin) {
    std::map<int, std::vector<int>> out;
    // Glyf numbers glyphs from 1, so number g is id g-1; composites at inserted glyphs are
    // skipped, while their components are translated through origin like kerning ids.
    for (int g = 1; g <= f.Glyf->Count(); ++g)
        if (const auto* c = f.Glyf->Composite(g); c && origin[size_t(g - 1)] >= 0)
            for (const auto& k : c->components)
                out[origin[size_t(g - 1)]].push_back(origin.at(k.glyphIndex));
    return out;
}

void Check(TFTfont& font, const std::vector<int>& origin, const std::set<int>& changed, const Original& orig,
           FT_Library lib, const std::string& work, const char* step) {
    // Every step overwrites the same file in the work folder.
    std::string path = work + "/step.ttf";
    CHECK(font.SaveToFile(path), "%s: save", step);
    const OtsResult ots = Ots(path);
    CHECK(ots.ok, "%s: ots-sanitize refused the font", step);
    // ots-sanitize may already warn about the original font, so only messages it did not give for
    // the original count as failures.
    for (const std::string& m : ots.messages)
        CHECK(orig.ots.count(m), "%s: new ots-sanitize message: %s", step, m.c_str());
    FT_Face face;
    if (FT_New_Face(lib, path.c_str(), 0, &face)) {
        CHECK(false, "%s: FreeType cannot open the font", step);
        return;
    }
    // Inverts origin: for each surviving original id, its id in the edited font; inserted glyphs,
    // marked -1, get no entry.
    std::map<int, int> position;  // origin id -> new id
    for (size_t i = 0; i < origin.size(); ++i)
        if (origin[i] >= 0)
            position[origin[i]] = int(i);
    size_t compared = 0;
    for (auto [code, g] : orig.chars) {
        auto it = position.find(int(g));
        if (it == position.end())
            continue;  // the glyph was deleted
        FT_UInt now = FT_Get_Char_Index(face, code);
        CHECK(int(now) == it->second, "%s: U+%04lX maps to %u instead of %d", step, code, now, it->second);
        // Outlines are compared only for glyphs that were neither cleared nor pasted over, since
        // those are meant to look different now.
        if (!changed.count(int(g))) {
            CHECK(Outline(face, now) == orig.outlines[g], "%s: U+%04lX outline differs", step, code);
            ++compared;
        }
    }
    std::set<std::tuple<int, int, int>> pairs = Pairs(font, origin);
    // Deleted glyphs may take pairs with them, but each pair that remains must be an original
    // pair, with the same value, in original ids.
    for (const auto& p : pairs)
        CHECK(orig.pairs.count(p), "%s: a kerning pair names other glyphs", step);
    // Cleared or pasted composites are skipped; any other must list the same original components,
    // and at() throws if an unchanged glyph that was not a composite has become one.
    for (const auto& [g, comps] : Components(font, origin))
        if (!changed.count(g))
            CHECK(orig.components.at(g) == comps, "%s: composite %d names other glyphs", step, g);
    std::printf("%s: %zu glyphs, %zu characters compared, %zu kerning pairs\n", step, origin.size(), compared,
                pairs.size());
    FT_Done_Face(face);
}

// Glyphs with numbers in [from, to) every `step`-th, simple and not used as a
// component when `deletable`.
std::vector<int> Pick(const TFTfont& f, int from, int to, int step, bool deletable) {
    // Collects the numbers of all glyphs used as components (glyphIndex is a 0-based id, hence
    // +1), so a deletable pick never leaves a composite pointing at a deleted glyph.
    std::set<int> used;
    for (int g = 1; g <= f.Glyf->Count(); ++g)
        if (const auto* c = f.Glyf->Composite(g))
            for (const auto& k : c->components)
                used.insert(k.glyphIndex + 1);
    std::vector<int> out;
    // Example: from 5 with step 97 gives 5, 102, 199 and so on up to the last glyph; the result is
    // ascending, which the origin rebuilding in main relies on.
    for (int g = from; g < to && g <= f.Glyf->Count(); g += step)
        if (!deletable || (f.Glyf->Kind(g) == GlyphSimple && !used.count(g)))
            out.push_back(g);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glyphset_steps FONT WORKDIR\n");
        return 2;
    }
    const std::string work = argv[2];
    TFTfont font;
    if (!font.LoadFromFile(argv[1]))
        return 1;
    // Metrics are recalculated here just as before the final image, so the closing byte comparison
    // sees the same recalculation on both sides.
    font.RecalculateMetrics();
    const Bytes before = font.BuildFileImage();

    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    if (FT_New_Face(lib, argv[1], 0, &face))
        return 1;
    Original orig;
    FT_UInt gi;
    // FreeType's character walk ends when it returns glyph index 0.
    for (FT_ULong c = FT_Get_First_Char(face, &gi); gi; c = FT_Get_Next_Char(face, c, &gi))
        orig.chars[c] = gi;
    for (FT_Long g = 0; g < face->num_glyphs; ++g)
        orig.outlines.push_back(Outline(face, FT_UInt(g)));
    FT_Done_Face(face);
    // origin maps each current glyph id to the original id it came from, -1 for an inserted glyph;
    // it starts as the identity and is kept in step with every command below.
    std::vector<int> origin(font.NumGlyphs());
    for (size_t i = 0; i < origin.size(); ++i)
        origin[i] = int(i);
    orig.pairs = Pairs(font, origin);
    orig.components = Components(font, origin);
    orig.ots = Ots(argv[1]).messages;
    std::set<int> changed;

    // Insert 2 before every 97th glyph, then 1 after every 89th.
    for (auto [mode, count, every] :
         {std::tuple{InsertBeforeSelected, 2, 97}, std::tuple{InsertAfterSelected, 1, 89}}) {
        std::vector<int> sel = Pick(font, 5, font.NumGlyphs(), every, false);
        font.Glyf->SetSelection(sel);
        TGlyphSetResult r = InsertGlyphs(font, mode, count);
        // When the command asks for confirmation, it runs again with the fourth argument true, the
        // argument glyphset_layout fills from its remove-tables switch.
        if (r.status == TGlyphSetStatus::NeedsConfirmation)
            r = InsertGlyphs(font, mode, count, true);
        CHECK(r.Changed(), "insert: %s", r.message.c_str());
        std::vector<int> next;
        // Walks the old ids with s pointing into the ascending selection of 1-based numbers: at a
        // selected glyph, count -1 entries go before or after its origin entry. Example: inserting
        // 2 before numbers 5 and 102 moves original id 120 to id 124.
        for (size_t i = 0, s = 0; i < origin.size(); ++i) {
            bool at = s < sel.size() && sel[s] == int(i + 1);
            if (at && mode == InsertBeforeSelected)
                next.insert(next.end(), size_t(count), -1);
            next.push_back(origin[i]);
            if (at && mode == InsertAfterSelected)
                next.insert(next.end(), size_t(count), -1);
            if (at)
                ++s;
        }
        origin = next;
        Check(font, origin, changed, orig, lib, work, mode == InsertBeforeSelected ? "insert before" : "insert after");
    }
    {
        std::vector<int> sel = Pick(font, 3, font.NumGlyphs(), 7, true);
        font.Glyf->SetSelection(sel);
        TGlyphSetResult r = DeleteSelectedGlyphs(font, true);
        CHECK(r.Changed(), "delete: %s", r.message.c_str());
        // Erasing from the highest number down keeps the lower numbers in sel pointing at the
        // right entries.
        for (auto it = sel.rbegin(); it != sel.rend(); ++it)
            origin.erase(origin.begin() + (*it - 1));
        Check(font, origin, changed, orig, lib, work, "delete");
    }
    {
        std::vector<int> sel = Pick(font, 10, font.NumGlyphs(), 53, true);
        font.Glyf->SetSelection(sel);
        CHECK(ClearSelectedGlyphs(font).Changed(), "clear");
        // Clearing keeps the glyph count, so origin stays as it is; the cleared glyphs' original
        // ids go into changed so their outlines and components are no longer compared, and
        // inserted glyphs have no original id to add.
        for (int g : sel)
            if (origin[size_t(g - 1)] >= 0)
                changed.insert(origin[size_t(g - 1)]);
        Check(font, origin, changed, orig, lib, work, "clear");
    }
    {
        std::vector<int> from = Pick(font, 40, font.NumGlyphs(), 61, true);
        font.Glyf->SetSelection(from);
        Bytes block = CopySelectedGlyphs(font);
        std::vector<int> to = Pick(font, 45, font.NumGlyphs(), 61, true);
        // Both lists are cut to the same length, so the copied block and the target selection hold
        // the same number of glyphs.
        to.resize(std::min(to.size(), from.size()));
        from.resize(to.size());
        font.Glyf->SetSelection(from);
        block = CopySelectedGlyphs(font);
        font.Glyf->SetSelection(to);
        CHECK(PasteGlyphs(font, block).Changed(), "paste");
        for (int g : to)
            if (origin[size_t(g - 1)] >= 0)
                changed.insert(origin[size_t(g - 1)]);
        Check(font, origin, changed, orig, lib, work, "paste");
    }
    // Undo runs until nothing is left; a failed undo is reported with LastError and ends the loop
    // instead of being tried again while CanUndo stays true.
    while (font.UndoManager.CanUndo())
        if (!font.UndoManager.Undo()) {
            CHECK(false, "undo: %s", font.UndoManager.LastError().c_str());
            break;
        }
    font.RecalculateMetrics();
    CHECK(font.BuildFileImage() == before, "undoing everything does not give the original bytes");
    FT_Done_FreeType(lib);
    // The result comes from the shared counter that CHECK increments, so any failed check makes
    // the exit code 1.
    std::printf("%s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
