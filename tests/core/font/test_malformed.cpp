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
    if (!f.LoadFromMemory(image))
        return;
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
        if (cut > font.size())
            continue;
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
            for (int k = 0; k < 4; ++k)
                shortened[rec + 12 + size_t(k)] = uint8_t(len >> (24 - 8 * k));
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
        if (d.tag == "loca")
            loca = d;
        if (d.tag == "glyf")
            glyf = d;
    }
    struct Case {
        const char* name;
        size_t pos;
        uint8_t value;
    };
    for (auto c :
         {Case{"loca descending", loca.offset + 11, 0}, Case{"loca beyond glyf", loca.offset + 10, 0x7F},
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

// A file of no tables is refused; maxp claiming more glyphs than loca and
// the bytes after it can hold leaves the glyphs loca covers, with a warning.
TEST(Malformed, NoTablesAndALocaShortOfTheGlyphCount) {
    TFTfont none;
    EXPECT_FALSE(none.LoadFromMemory(Bytes{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_FALSE(none.Messages.empty());
    EXPECT_NE(none.Messages.back().text.find("the file holds no tables"), std::string::npos);

    std::vector<TGlyphEntry> g;
    g.push_back(SimpleEntry(Square(0, 0, 10, 10)));
    g.push_back(SimpleEntry(Square(0, 0, 20, 20)));
    auto font = MakeFont(std::move(g));
    Bytes image = ImageOf(*font);
    for (auto& d : Directory(image))
        if (d.tag == "maxp") {
            image[d.offset + 4] = 0x03;  // numGlyphs 1000
            image[d.offset + 5] = 0xE8;
        }
    TFTfont f;
    ASSERT_TRUE(f.LoadFromMemory(image));
    ASSERT_TRUE(f.HasGlyf());
    EXPECT_EQ(f.NumGlyphs(), 2);
    bool warned = false;
    for (const std::string& p : f.Problems)
        warned |= p.find("the font keeps the 2 glyphs they cover (maxp said 1000)") != std::string::npos;
    EXPECT_TRUE(warned);
    Exercise(image);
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

// A head whose magic number, unitsPerEm or indexToLocFormat is impossible is
// kept as it was read, with the reason, and the glyphs stay unparsed.
TEST(Malformed, HeadInvariantsKeepHeadRaw) {
    std::vector<TGlyphEntry> g;
    g.push_back(SimpleEntry(Square(0, 0, 10, 10)));
    Bytes image = ImageOf(*MakeFont(std::move(g)));
    DirEntry head{};
    for (auto& d : Directory(image))
        if (d.tag == "head")
            head = d;
    struct Case {
        const char* name;
        size_t at;  // a 16-bit field of head
        uint16_t value;
        const char* message;
    } cases[] = {
        {"magic number", 12, 0x1234, "head: magic number 0x12343CF5, not 0x5F0F3CF5"},
        {"unitsPerEm 0", 18, 0, "head: unitsPerEm 0 outside 16 to 16384"},
        {"unitsPerEm 15", 18, 15, "head: unitsPerEm 15 outside 16 to 16384"},
        {"unitsPerEm 16385", 18, 16385, "head: unitsPerEm 16385 outside 16 to 16384"},
        {"indexToLocFormat 2", 50, 2, "head: indexToLocFormat 2 is neither 0 nor 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bad = image;
        bad[head.offset + c.at] = uint8_t(c.value >> 8);
        bad[head.offset + c.at + 1] = uint8_t(c.value);
        TFTfont f;
        ASSERT_TRUE(f.LoadFromMemory(bad));
        EXPECT_FALSE(f.Head);
        ASSERT_NE(f.FindRaw("head"), nullptr);
        EXPECT_EQ(f.FindRaw("head")->data,
                  Bytes(bad.begin() + ptrdiff_t(head.offset), bad.begin() + ptrdiff_t(head.offset + head.length)));
        ASSERT_FALSE(f.Problems.empty());
        EXPECT_EQ(f.Problems.front().rfind(c.message, 0), 0u) << f.Problems.front();
        EXPECT_FALSE(f.HasGlyf());
    }
    // The edges of the range are fonts like any other.
    for (uint16_t upem : {16, 16384}) {
        Bytes ok = image;
        ok[head.offset + 18] = uint8_t(upem >> 8);
        ok[head.offset + 19] = uint8_t(upem);
        TFTfont f;
        ASSERT_TRUE(f.LoadFromMemory(ok));
        EXPECT_TRUE(f.Head) << upem;
    }
}
