// Deleting 10,000 selected glyphs and undoing it, against one resave of the
// same font by ovalin-tool in the same run. The commands renumber every table
// in one pass, so both should cost about as much as a resave.
//
// With "middle", COUNT neighbouring deletable glyphs from the middle of the
// font go instead (10 in a large font with GSUB, GPOS and GDEF: the layout
// tables are rebuilt while the glyphs barely move).
//
// usage: bench_glyphset OVALIN-TOOL FONT [COUNT [middle]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "font/font.h"
#include "font/glyphset.h"

using namespace ovl;
using Clock = std::chrono::steady_clock;

static double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_glyphset OVALIN-TOOL FONT [COUNT]\n");
        return 2;
    }
    const int want = argc > 3 ? std::atoi(argv[3]) : 10000;
    const std::string out = "/tmp/bench_glyphset_resave.ttf";
    const std::string cmd = std::string(argv[1]) + " resave '" + argv[2] + "' " + out;
    auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0)
        return 1;
    const double resave = Seconds(t0, Clock::now());

    TFTfont font;
    if (!font.LoadFromFile(argv[2]))
        return 1;
    // Spread the selection over the font among glyphs that can go (simple,
    // used by no composite), so the deletion touches every part of the tables.
    const int n = font.NumGlyphs();
    std::vector<uint8_t> used(size_t(n) + 1, 0);
    for (int g = 1; g <= n; ++g)
        if (const auto* c = font.Glyf->Composite(g))
            for (const auto& k : c->components)
                if (k.glyphIndex < n)
                    used[k.glyphIndex + 1u] = 1;
    std::vector<int> candidates;
    for (int g = 2; g <= n; ++g)
        if (font.Glyf->Kind(g) == GlyphSimple && !used[size_t(g)])
            candidates.push_back(g);
    std::vector<int> sel;
    const bool middle = argc > 4 && std::string(argv[4]) == "middle";
    if (middle) {
        auto mid = std::lower_bound(candidates.begin(), candidates.end(), n / 2);
        for (; mid != candidates.end() && int(sel.size()) < want; ++mid)
            sel.push_back(*mid);
    }
    const double step = std::max(1.0, double(candidates.size()) / want);
    for (double i = 0; !middle && size_t(i) < candidates.size() && int(sel.size()) < want; i += step)
        sel.push_back(candidates[size_t(i)]);
    // Fonts built mostly of composites have fewer deletable glyphs than asked
    // for: the rest of the selection is glyphs the command must skip.
    for (int g = 2; !middle && g <= n && int(sel.size()) < want; g += 3)
        if (font.Glyf->Kind(g) != GlyphSimple || used[size_t(g)])
            sel.push_back(g);
    std::sort(sel.begin(), sel.end());
    font.Glyf->SetSelection(sel);

    std::vector<std::string> tablesBefore;
    for (const auto& t : font.RawTables)
        tablesBefore.push_back(TagToString(t.tag));
    t0 = Clock::now();
    TGlyphSetResult r = DeleteSelectedGlyphs(font, true);
    const double del = Seconds(t0, Clock::now());
    if (!r.Changed()) {
        std::fprintf(stderr, "delete: %s\n", r.message.c_str());
        return 1;
    }
    const int64_t mem = font.UndoManager.MemSize();
    std::string removed;
    for (const auto& t : tablesBefore)
        if (!font.FindRaw(t))
            removed += " " + t;
    const int after = font.NumGlyphs();
    t0 = Clock::now();
    bool undone = font.UndoManager.Undo();
    const double undo = Seconds(t0, Clock::now());
    std::printf("font: %s (%d glyphs)\n", argv[2], n);
    std::printf("selected: %zu (%zu deletable), deleted: %d, undo %s\n", sel.size(),
                std::min(candidates.size(), size_t(want)), n - after, undone ? "ok" : "FAILED");
    std::printf("resave (ovalin-tool):  %.3f s\n", resave);
    std::printf("delete:                %.3f s  ratio %.2f\n", del, del / resave);
    std::printf("undo:                  %.3f s  ratio %.2f\n", undo, undo / resave);
    std::printf("undo level memory:     %lld bytes (%.1f MB)\n", static_cast<long long>(mem), mem / 1048576.0);
    std::printf("tables removed:       %s\n", removed.empty() ? " none" : removed.c_str());
    std::remove(out.c_str());
    return undone ? 0 : 1;
}
