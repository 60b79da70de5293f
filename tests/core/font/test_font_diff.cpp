// The font diff on DejaVu Sans: a resave is the same font; each kind of edit
// shows as what it is, by table, kind and glyph.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "font/font_diff.h"

namespace ovl {
namespace {

// The tests below need this system font; SetUp fails when it is absent.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The glyph number (from 1) of a glyph named by one letter.
int GlyphOf(const TFTfont& f, char letter) {
    // post names are looked up by glyph number from 1. A missing letter records a failure and
    // falls back to 1, so the case still runs.
    for (uint16_t g = 1; g <= f.NumGlyphs(); ++g) {
        TNameFormat2 e;
        if (f.Post->GetName(g, e) && e.name == std::string(1, letter))
            return g;
    }
    ADD_FAILURE() << "no glyph " << letter;
    return 1;
}

class FontDiff : public ::testing::Test {
protected:
    void SetUp() override {
        Original = test::ReadFile(kFont);
        ASSERT_FALSE(Original.empty()) << kFont << " is missing (scripts/install-deps.sh installs it)";
        // Cases compare against a resave, not the shipped file, because a save recalculates some
        // OS/2 and maxp fields, as the first test shows.
        Saved = test::ImageOf(*test::Load(Original));
    }
    TFontDiff Diff(const Bytes& a, const Bytes& b) {
        TFontDiff d;
        std::string error;
        // A failed DiffFonts is recorded with its error, and the default-constructed diff is
        // returned.
        EXPECT_TRUE(DiffFonts(a, b, d, error)) << error;
        return d;
    }
    Bytes Original, Saved;
};

TEST_F(FontDiff, AFontAndItsResaveAreTheSame) {
    const Bytes again = test::ImageOf(*test::Load(Saved));
    const TFontDiff d = Diff(Saved, again);
    EXPECT_TRUE(d.Same()) << FormatFontDiff(d);
    // A diff with no changes formats to exactly one line.
    EXPECT_EQ(FormatFontDiff(d), "same\n");
    // The loca format and head's checksum adjustment are encoding only: the
    // file as shipped (short loca) against its save differs only in what
    // the save recalculates.
    const TFontDiff shipped = Diff(Original, Saved);
    for (const auto& x : shipped.Details)
        EXPECT_TRUE(x.Table == "OS/2" || x.Table == "maxp") << FormatFontDiff(shipped);
}

TEST_F(FontDiff, EachKindOfEditShowsAsWhatItIs) {
    struct Case {
        const char* name;
        std::function<void(TFTfont&)> edit;
        const char* table;  // the table listed as changed, added or removed
        const char* list;   // "changed", "added", "removed"
        const char* kind;   // the detail's kind, "" for none
        const char* what;   // the detail's subject
        const char* a;
        const char* b;
    };
    // The diff names glyphs by 0-based id with their post name, one less than GlyphOf's number, so
    // 'A' is glyph 36 and the cmap case subtracts 1 to point 'A' at B. A case with an empty kind
    // expects its edit to show only as a listed table.
    const Case cases[] = {
        {"outline", [](TFTfont& f) { f.Glyf->EditSimple(GlyphOf(f, 'A'))->points[0].x += 7; }, "glyf", "changed",
         "outline", "glyph 36 'A'", "2 contours, 11 points", "2 contours, 11 points"},
        {"advance",
         [](TFTfont& f) { f.Hmtx->Set(GlyphOf(f, 'B'), 1500, f.Hmtx->Get(GlyphOf(f, 'B')).leftSideBearing); }, "hmtx",
         "changed", "advance", "glyph 37 'B'", "1405", "1500"},
        {"instructions",
         [](TFTfont& f) {
             f.Glyf->EditSimple(GlyphOf(f, 'C'))->instructions = {0xB0, 0x01};
         },
         "glyf", "changed", "instructions", "glyph 38 'C'", "54 bytes", "2 bytes"},
        {"name record", [](TFTfont& f) { f.Name->SetWindowsName(1, 0x409, "Other Sans"); }, "name", "changed", "record",
         "(3,1,0x409) id 1", "\"DejaVu Sans\"", "\"Other Sans\""},
        {"cmap mapping", [](TFTfont& f) { f.Cmap->SetMapping(3, 1, 'A', uint16_t(GlyphOf(f, 'B') - 1)); }, "cmap",
         "changed", "mapping", "(3,1) format 4 U+0041", "glyph 36", "glyph 37"},
        {"kerning pair",
         [](TFTfont& f) {
             // Adds 11 to the first pair of the first kern subtable; the case checks only the
             // kind, not the subject or the values.
             auto* s = f.Kern->GetSubtable(0);
             auto pairs = s->Pairs();
             pairs[0].value = int16_t(pairs[0].value + 11);
             s->SetPairs(pairs);
         },
         "kern", "changed", "kerning", "", "", ""},
        {"OS/2 field", [](TFTfont& f) { f.OS2->usWeightClass = 700; }, "OS/2", "changed", "field", "usWeightClass",
         "400", "700"},
        {"head field", [](TFTfont& f) { f.Head->macStyle = 1; }, "head", "changed", "field", "macStyle", "0", "1"},
        {"glyph name",
         [](TFTfont& f) {
             f.Post->SetName(uint16_t(GlyphOf(f, 'D')), TNameFormat2{258, "Dee"});
         },
         "post", "changed", "glyph name", "glyph 39", "D", "Dee"},
        {"table added",
         [](TFTfont& f) {
             // A new raw table must show as added, not as changed.
             f.RawTables.push_back({MakeTag("TEST"), {1, 2, 3, 4}});
         },
         "TEST", "added", "", "", "", ""},
        {"table removed", [](TFTfont& f) { f.RemoveTableRecord("GPOS"); }, "GPOS", "removed", "", "", "", ""},
        {"raw table changed", [](TFTfont& f) { const_cast<TFTunknown*>(f.FindRaw("prep"))->data[0] ^= 1; }, "prep",
         "changed", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a fresh load of the resave, so edits do not pile up across cases.
        auto font = test::Load(Saved);
        c.edit(*font);
        const TFontDiff d = Diff(Saved, test::ImageOf(*font));
        // Chooses the table list that the case names.
        const auto& list = std::string(c.list) == "added"     ? d.Added
                           : std::string(c.list) == "removed" ? d.Removed
                                                              : d.Changed;
        EXPECT_NE(std::find(list.begin(), list.end(), c.table), list.end()) << FormatFontDiff(d);
        // Table-level changes only: no details, and exactly one table across the three lists.
        if (!*c.kind) {
            EXPECT_TRUE(d.Details.empty()) << FormatFontDiff(d);
            EXPECT_EQ(d.Added.size() + d.Removed.size() + d.Changed.size(), 1u) << FormatFontDiff(d);
            continue;
        }
        // Each detailed edit must give exactly one detail.
        ASSERT_EQ(d.Details.size(), 1u) << FormatFontDiff(d);
        const TFontDifference& x = d.Details[0];
        EXPECT_EQ(x.Table, c.table);
        EXPECT_EQ(x.Kind, c.kind);
        // Cases with no subject do not check What, A or B.
        if (*c.what) {
            EXPECT_EQ(x.What, c.what);
            EXPECT_EQ(x.A, c.a);
            EXPECT_EQ(x.B, c.b);
        }
        // Glyph edits change loca with glyf; nothing else is listed.
        for (const auto& t : d.Changed)
            EXPECT_TRUE(t == c.table || (t == "loca" && x.Table == "glyf")) << t;
    }
}

TEST_F(FontDiff, ReportsForPeopleAndScripts) {
    auto font = test::Load(Saved);
    font->OS2->usWeightClass = 700;
    font->Name->SetWindowsName(1, 0x409, "Quote \" and \\ back");
    const TFontDiff d = Diff(Saved, test::ImageOf(*font));
    const std::string text = FormatFontDiff(d);
    // The text lists changed tables in the order shown, and each detail as table: subject: old ->
    // new.
    EXPECT_NE(text.find("tables changed: OS/2, name\n"), std::string::npos) << text;
    EXPECT_NE(text.find("OS/2: usWeightClass: 400 -> 700\n"), std::string::npos) << text;
    const std::string json = FormatFontDiffJson(d);
    EXPECT_NE(json.find("\"same\": false"), std::string::npos) << json;
    // B holds the name in quotes, so JSON escapes that outer quote as well as the inner quote and
    // the backslash.
    EXPECT_NE(json.find("\"b\": \"\\\"Quote \\\" and \\\\ back\\\"\""), std::string::npos) << json;
}

TEST_F(FontDiff, AFileThatIsNoFontIsTrouble) {
    const Bytes text = {'n', 'o', ' ', 'f', 'o', 'n', 't', ' ', 'a', 't', ' ', 'a', 'l', 'l'};
    TFontDiff d;
    std::string error;
    EXPECT_FALSE(DiffFonts(Saved, text, d, error));
    // The error must say which input failed, here the second one, B.
    EXPECT_NE(error.find("B"), std::string::npos) << error;
}

}  // namespace
}  // namespace ovl
