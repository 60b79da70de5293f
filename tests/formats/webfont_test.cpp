// Web font export: the file Save writes, wrapped; a font the writer refuses
// is refused with the writer's reason and nothing is written; the document
// keeps its state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "font/font.h"
#include "formats/autohint.h"
#include "formats/webfont.h"

namespace ovl {
namespace {

// The tests that use the fixture need this font file on disk; SetUp fails each of them when the
// file cannot be loaded.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class WebFont : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Font.LoadFromFile(kFont)) << kFont << " is missing (scripts/install-deps.sh installs it)";
        // The process id in the folder name keeps test runs that happen at the same time out of
        // each other's folder; TearDown removes the folder with everything exported into it.
        Dir = std::filesystem::temp_directory_path() / ("ovalin-webfont-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    TFTfont Font;
    std::filesystem::path Dir;
};

TEST(WebFontFormat, TheExtensionNamesTheFormat) {
    struct Case {
        const char* path;
        bool ok;
        TWebFontFormat format;
    };
    // The cases show the rules: the extension is compared without regard to case, and only the
    // last extension of the last path part counts, so a folder named .woff or a trailing .bak is
    // refused, and so is a name with no dot.
    for (const Case& c : {Case{"a.woff2", true, TWebFontFormat::Woff2}, Case{"/x/A.WOFF", true, TWebFontFormat::Woff},
                          Case{"a.Woff2", true, TWebFontFormat::Woff2}, Case{"a.ttf", false, {}},
                          Case{"woff2", false, {}}, Case{"dir.woff/font", false, {}}, Case{"a.woff2.bak", false, {}}}) {
        // Starting from Woff means the Woff2 cases pass only if WebFontFormatOf writes the format;
        // on refusal the value is not checked.
        TWebFontFormat f = TWebFontFormat::Woff;
        EXPECT_EQ(WebFontFormatOf(c.path, f), c.ok) << c.path;
        if (c.ok)
            EXPECT_EQ(f, c.format) << c.path;
    }
}

TEST_F(WebFont, WoffHoldsEveryTableOfTheSavedFile) {
    Bytes sfnt, woff;
    std::string error;
    ASSERT_TRUE(Font.BuildSaveImage(sfnt, error)) << error;
    ASSERT_TRUE(EncodeWoff(sfnt, woff, error)) << error;
    Reader r(woff);
    EXPECT_EQ(r.U32(), MakeTag("wOFF"));
    EXPECT_EQ(r.U32(), 0x00010000u);
    // The third header field is the total length and must equal the size of the whole WOFF buffer.
    EXPECT_EQ(r.U32(), woff.size());
    // The fourth field, the table count, must equal the count the sfnt header keeps at byte 4, so
    // every table of the saved image is carried over; the compressed result must also come out
    // smaller than the sfnt.
    EXPECT_EQ(r.U16(), (Reader(ByteSpan(sfnt).subspan(4)).U16()));
    EXPECT_LT(woff.size(), sfnt.size());
}

TEST_F(WebFont, ExportLeavesTheDocumentAsItWas) {
    // Cleared first, so a true flag after an export could only come from the export itself.
    Font.Modified = false;
    for (auto format : {TWebFontFormat::Woff, TWebFontFormat::Woff2}) {
        const auto path = Dir / (format == TWebFontFormat::Woff ? "a.woff" : "a.woff2");
        std::string error;
        ASSERT_TRUE(ExportWebFont(Font, format, path.string(), error)) << error;
        // More than 1000 bytes shows real font data was written, not an empty file.
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
        EXPECT_FALSE(Font.Modified);
    }
}

TEST_F(WebFont, AFontTheWriterRefusesIsRefusedWithItsReason) {
    // A vendor id of seven characters, which the writer rejects with the OS/2 message checked
    // below.
    Font.OS2->achVendID = "TOOLONG";
    const auto path = Dir / "refused.woff2";
    std::string error;
    EXPECT_FALSE(ExportWebFont(Font, TWebFontFormat::Woff2, path.string(), error));
    EXPECT_NE(error.find("OS/2: achVendID \"TOOLONG\" longer than 4 characters"), std::string::npos) << error;
    // A refused font leaves nothing at the target path.
    EXPECT_FALSE(std::filesystem::exists(path));
    // A folder that does not exist: the system's reason.
    Font.OS2->achVendID = "OVL ";
    // With a valid vendor id again, this second failure can only come from the missing folder.
    EXPECT_FALSE(ExportWebFont(Font, TWebFontFormat::Woff, (Dir / "no" / "a.woff").string(), error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(Autohint, OptionsAreCheckedBeforeTheLibraryRuns) {
    struct Case {
        const char* name;
        // Captureless lambdas convert to this plain function pointer, so each case's edit fits on
        // one line.
        void (*edit)(TAutohintOptions&);
        const char* rule;  // "" when sound
    };
    const Case cases[] = {
        {"defaults", [](TAutohintOptions&) {}, ""},
        {"minimum 1", [](TAutohintOptions& o) { o.HintingRangeMin = 1; }, "minimum must be 2"},
        {"max below min", [](TAutohintOptions& o) { o.HintingRangeMax = 7; }, "maximum must not be below"},
        {"limit below max", [](TAutohintOptions& o) { o.HintingLimit = 40; }, "hinting limit"},
        {"no limit", [](TAutohintOptions& o) { o.HintingLimit = 0; }, ""},
        {"x height 5", [](TAutohintOptions& o) { o.IncreaseXHeight = 5; }, "x-height"},
        {"x height off", [](TAutohintOptions& o) { o.IncreaseXHeight = 0; }, ""},
        {"unknown script", [](TAutohintOptions& o) { o.FallbackScript = "xxxx"; }, "no script \"xxxx\""},
        {"latin", [](TAutohintOptions& o) { o.FallbackScript = "latn"; }, ""},
    };
    for (const Case& c : cases) {
        TAutohintOptions o;
        c.edit(o);
        const std::string rule = CheckAutohintOptions(o);
        // Sound cases must return exactly an empty string; refused ones only have to contain the
        // expected phrase, so the rest of the wording is not pinned down.
        if (!*c.rule)
            EXPECT_EQ(rule, "") << c.name;
        else
            EXPECT_NE(rule.find(c.rule), std::string::npos) << c.name << ": " << rule;
        // Each refused option also makes AutohintFont refuse although it gets no font bytes at
        // all, showing the options are checked before the library looks at the font.
        if (*c.rule)
            EXPECT_EQ(AutohintFont({}, o).Status, TAutohintStatus::Refused) << c.name;
    }
    EXPECT_EQ(AutohintScripts().front().Tag, "none");
    EXPECT_GT(AutohintScripts().size(), 20u);
}

TEST_F(WebFont, AutohintReportsProgressAndStopsWhenAsked) {
    Bytes sfnt;
    std::string error;
    ASSERT_TRUE(Font.BuildSaveImage(sfnt, error)) << error;
    long calls = 0, last = -1, total = 0;
    // The callback receives the glyphs done and the total, and stops the run by returning true;
    // here it asks to stop once 10 glyphs are done.
    const TAutohintResult stopped = AutohintFont(sfnt, {}, [&](long done, long n) {
        ++calls;
        last = done;
        total = n;
        return done >= 10;
    });
    EXPECT_EQ(stopped.Status, TAutohintStatus::Cancelled);
    EXPECT_TRUE(stopped.Font.empty());
    // A last value of exactly 10 shows the callback was not called again after it asked to stop.
    EXPECT_EQ(last, 10);
    EXPECT_EQ(total, Font.NumGlyphs());
    // The library's refusal in the program's words: a licence that forbids changes.
    Font.OS2->fsType = 0x0002;
    // The image is rebuilt so the changed fsType reaches the bytes handed to the library.
    ASSERT_TRUE(Font.BuildSaveImage(sfnt, error)) << error;
    const TAutohintResult refused = AutohintFont(sfnt, {});
    EXPECT_EQ(refused.Status, TAutohintStatus::Refused);
    EXPECT_NE(refused.Message.find("licence"), std::string::npos) << refused.Message;
}

}  // namespace
}  // namespace ovl
