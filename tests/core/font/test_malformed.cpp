// Bad fonts are refused or repaired with a message, never crash. These run
// under AddressSanitizer and UndefinedBehaviorSanitizer in CI.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../needs.h"
#include "fixtures.h"
#include "glyphset_exercise.h"
#include "layout_exercise.h"

using namespace ovl;
using namespace ovl::test;
namespace fs = std::filesystem;

namespace {

// Loading must not crash; a font that loads is either refused on writing,
// with a message, or written into a font that loads again: a save that
// writes an unreadable file would lose the user's work.
void Exercise(const Bytes& image) {
    TFTfont f;
    if (!f.LoadFromMemory(image)) return;
    Bytes out;
    try {
        f.RecalculateMetrics();
        out = f.BuildFileImage();
    } catch (const TFontWriteError&) {
        return;
    }
    TFTfont again;
    EXPECT_TRUE(again.LoadFromMemory(out)) << "the saved font does not load";
    EXPECT_EQ(again.NumGlyphs(), f.NumGlyphs()) << "the saved font has another glyph count";
}

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

TEST(Malformed, TruncationAtEveryTableBoundary) {
    OVL_NEED(FileExists(kDejaVu), kDejaVu, "fonts-dejavu-core");
    Bytes font = ReadFile(kDejaVu);
    auto dir = Directory(font);
    std::vector<size_t> cuts = {0, 1, 11, 12, 13, 12 + 16 * dir.size() - 1};
    for (const auto& d : dir) {
        cuts.push_back(d.offset);
        cuts.push_back(d.offset + 1);
        cuts.push_back(d.offset + d.length / 2);
        cuts.push_back(d.offset + d.length - 1);
    }
    for (size_t cut : cuts) {
        if (cut > font.size()) continue;
        Bytes image(font.begin(), font.begin() + ptrdiff_t(cut));
        TFTfont f;
        EXPECT_FALSE(f.LoadFromMemory(image)) << cut;  // some table now lies beyond the end
        // Also with a directory that agrees with the cut: each table shortened.
        Bytes shortened = font;
        shortened.resize(cut);
        for (size_t i = 0; i < dir.size() && 12 + 16 * i + 16 <= shortened.size(); ++i) {
            size_t rec = 12 + 16 * i;
            uint64_t off = dir[i].offset;
            uint32_t len = off >= cut ? 0 : uint32_t(std::min<uint64_t>(dir[i].length, cut - off));
            for (int k = 0; k < 4; ++k) shortened[rec + 12 + size_t(k)] = uint8_t(len >> (24 - 8 * k));
        }
        Exercise(shortened);
    }
}

TEST(Malformed, BadLocaAndGlyphDataKeepGlyfRaw) {
    std::vector<TGlyphEntry> g;
    g.push_back(SimpleEntry(Square(0, 0, 10, 10)));
    g.push_back(SimpleEntry(Square(0, 0, 20, 20)));
    auto font = MakeFont(std::move(g));
    Bytes image = ImageOf(*font);
    auto dir = Directory(image);
    DirEntry loca{}, glyf{};
    for (auto& d : dir) {
        if (d.tag == "loca") loca = d;
        if (d.tag == "glyf") glyf = d;
    }
    struct Case { const char* name; size_t pos; uint8_t value; };
    for (auto c : {Case{"loca descending", loca.offset + 11, 0}, Case{"loca beyond glyf", loca.offset + 10, 0x7F},
                   Case{"end point beyond data", glyf.offset + 11, 0x70}, Case{"contours negative", glyf.offset, 0x80}}) {
        Bytes bad = image;
        bad[c.pos] = c.value;
        TFTfont f;
        ASSERT_TRUE(f.LoadFromMemory(bad)) << c.name;
        EXPECT_FALSE(f.HasGlyf()) << c.name;
        ASSERT_NE(f.FindRaw("glyf"), nullptr) << c.name;
        EXPECT_FALSE(f.Problems.empty()) << c.name;
        // Saved again, the raw glyf and loca are written unchanged.
        Bytes out = f.BuildFileImage();
        auto back = Load(out);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->FindRaw("loca")->data, f.FindRaw("loca")->data) << c.name;
    }
}

TEST(Malformed, FuzzRegressionInputs) {
    fs::path dir = fs::path(OVALIN_TEST_DATA) / "fuzz-regressions";
    // Part of the source tree: its absence is a broken checkout.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& e : fs::directory_iterator(dir)) {
        SCOPED_TRACE(e.path().string());
        const Bytes input = ReadFile(e.path().string());
        // Findings of fuzz_layout: a table behind its 4-byte prefix.
        if (e.path().filename().string().rfind("layout-", 0) == 0) {
            EXPECT_EQ(fuzz::ExerciseLayout(input), "");
            continue;
        }
        Exercise(input);
        EXPECT_EQ(fuzz::ExerciseGlyphSet(input), "");
    }
}
