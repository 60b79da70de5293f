// Finding a glyph by number, character, code or name, on DejaVu Sans.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "font/glyph_search.h"

namespace ovl::test {
namespace {

// Each typed string goes to FindGlyph, which must give either a glyph id with an empty refusal, or
// -1 with exactly the refusal text listed.
TEST(GlyphSearch, NumbersCharactersCodesAndNames) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Expected ids such as 36 for "A" hold only for this installed font, so the test stops here
    // without it.
    ASSERT_TRUE(FileExists(path)) << "fonts-dejavu-core is needed";
    auto font = Load(ReadFile(path));
    ASSERT_NE(font, nullptr);
    const int count = font->NumGlyphs();
    // With count glyphs the valid numbers run 0 to count - 1, and the refusal for 99999 quotes
    // that upper end.
    const std::string last = std::to_string(count - 1);
    // The ids for Å and å come from the font's own mapping, not fixed numbers; a positive id
    // confirms Å is mapped before any case relies on it.
    const int aring = GlyphOfCharacter(*font, 0xC5);
    ASSERT_GT(aring, 0);
    // A lone character such as "5" is read as that character, while "#5" and multi-digit strings
    // are glyph numbers.
    const struct {
        const char* typed;
        int glyph;
        std::string refusal;
    } cases[] = {
        {"36", 36, ""},
        {" #36 ", 36, ""},
        {"#5", 5, ""},
        {"5", GlyphOfCharacter(*font, '5'), ""},  // one character: the digit
        {"A", 36, ""},
        {"\xc3\x85", aring, ""},  // Å
        {"U+00C5", aring, ""},
        {"u+c5", aring, ""},
        {"0xC5", aring, ""},
        {"Aring", aring, ""},
        {"aring", GlyphOfCharacter(*font, 0xE5), ""},  // exact before case-folded
        {"ARING", aring, ""},                          // only case-folded matches the first
        {"", -1, "Type a glyph name, a character, a code such as U+0041, or a glyph number."},
        {"99999", -1, "The font has the glyphs 0 to " + last + "; there is no glyph 99999."},
        {"U+E000", -1, "No glyph of the font is mapped to U+E000."},
        {"U+110000", -1, "\"U+110000\" is not a character code (U+0000 to U+10FFFF)."},
        {"0xZZ", -1, "\"0xZZ\" is not a character code (U+0000 to U+10FFFF)."},
        {"\xee\x80\x80", -1, "No glyph of the font is mapped to \"\xee\x80\x80\" (U+E000), and none is named so."},
        {"no.such.glyph", -1, "No glyph of the font is named \"no.such.glyph\"."},
    };
    for (const auto& c : cases) {
        const TGlyphSearchResult r = FindGlyph(*font, c.typed);
        EXPECT_EQ(r.glyphId, c.glyph) << c.typed;
        EXPECT_EQ(r.refusal, c.refusal) << c.typed;
    }
    EXPECT_EQ(GlyphNameOf(*font, aring), "Aring");
    // count is one past the last glyph, so its name is empty.
    EXPECT_EQ(GlyphNameOf(*font, count), "");
}

}  // namespace
}  // namespace ovl::test
