// Whole-font commands: a font image taken over as one undo level and the
// removal of all hinting, undone to the exact bytes Save wrote before.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "font/whole_font.h"

namespace ovl {
namespace {

// Path of a system font that every test here loads; when it is absent, RealFont reports the
// install hint and the loaded font is expected to be null.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Reads the file, then loads it even when the read came back empty; EXPECT_FALSE records the
// failure without stopping, so each caller ASSERTs on the pointer before using it.
std::unique_ptr<TFTfont> RealFont() {
    const Bytes file = test::ReadFile(kFont);
    EXPECT_FALSE(file.empty()) << kFont << " is missing (scripts/install-deps.sh installs it)";
    return test::Load(file);
}

TEST(WholeFont, RemoveHintingIsOneLevelUndoneToTheExactBytes) {
    auto font = RealFont();
    ASSERT_TRUE(font);
    // Glyphs 5 and 9 are selected before the command so the later check can show that removing
    // hinting leaves the glyph selection as it was.
    font->Glyf->SetSelection({5, 9});
    // The image from before the command; undo must bring back exactly these bytes, not just an
    // equivalent font.
    const Bytes before = test::ImageOf(*font);
    ASSERT_TRUE(HasHinting(*font));
    const TGlyphSetResult r = RemoveHinting(*font);
    ASSERT_EQ(r.status, TGlyphSetStatus::Done) << r.message;
    EXPECT_TRUE(font->Modified);
    EXPECT_EQ(font->UndoManager.LevelCount(), 1);
    EXPECT_EQ(font->UndoManager.UndoCaption(), "Remove Hinting");
    EXPECT_FALSE(HasHinting(*font));
    // Every tag in kHintingTables must be gone as a raw table, and maxp must no longer reserve
    // room for instructions.
    for (const char* tag : kHintingTables)
        EXPECT_EQ(font->FindRaw(tag), nullptr) << tag;
    EXPECT_EQ(font->Maxp->maxSizeOfInstructions, 0);
    EXPECT_EQ(font->Glyf->Selection(), (std::vector<int>{5, 9}));
    // Kept so that redo can be compared byte for byte with what the command itself produced.
    const Bytes after = test::ImageOf(*font);
    // Nothing left to remove: no second level.
    EXPECT_EQ(RemoveHinting(*font).status, TGlyphSetStatus::Nothing);
    EXPECT_EQ(font->UndoManager.LevelCount(), 1);

    // Undo, redo, then undo again: each direction must give the exact saved image, and the level
    // must still be usable after a redo.
    ASSERT_TRUE(font->UndoManager.Undo()) << font->UndoManager.LastError();
    EXPECT_EQ(test::ImageOf(*font), before);
    EXPECT_TRUE(HasHinting(*font));
    ASSERT_TRUE(font->UndoManager.Redo()) << font->UndoManager.LastError();
    EXPECT_EQ(test::ImageOf(*font), after);
    ASSERT_TRUE(font->UndoManager.Undo());
    EXPECT_EQ(test::ImageOf(*font), before);
}

TEST(WholeFont, ReplacingTakesTheImageOrRefusesAndChangesNothing) {
    auto font = RealFont();
    ASSERT_TRUE(font);
    const Bytes before = test::ImageOf(*font);
    // What Save writes now: nothing to do.
    EXPECT_EQ(ReplaceFontContents(*font, before, "Autohint").status, TGlyphSetStatus::Nothing);
    // Bytes that are no font: refused with the reader's reason.
    const Bytes junk(40, 0x55);
    // Forty identical bytes cannot be read as a font, so the command is refused and the reader's
    // message is passed through.
    const TGlyphSetResult bad = ReplaceFontContents(*font, junk, "Autohint");
    EXPECT_EQ(bad.status, TGlyphSetStatus::Refused);
    EXPECT_NE(bad.message.find("Corrupted TrueType Font File"), std::string::npos) << bad.message;
    // A refusal adds no undo level and leaves the image untouched.
    EXPECT_EQ(font->UndoManager.LevelCount(), 0);
    EXPECT_EQ(test::ImageOf(*font), before);

    // A different font's image is taken over whole: the glyph count and the bytes become those of
    // the other font, and one undo restores the original.
    auto other = test::Load(test::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(other);
    const Bytes replacement = test::ImageOf(*other);
    ASSERT_EQ(ReplaceFontContents(*font, replacement, "Autohint").status, TGlyphSetStatus::Done);
    EXPECT_EQ(font->NumGlyphs(), other->NumGlyphs());
    EXPECT_EQ(test::ImageOf(*font), replacement);
    ASSERT_TRUE(font->UndoManager.Undo());
    EXPECT_EQ(test::ImageOf(*font), before);
}

TEST(WholeFont, AFontTheWriterRefusesIsRefusedWithItsReason) {
    auto font = RealFont();
    ASSERT_TRUE(font);
    // A vendor ID that the writer will not accept makes RemoveHinting refuse with a message naming
    // the field; it leaves no undo level and keeps the hinting.
    font->OS2->achVendID = "TOOLONG";
    const TGlyphSetResult r = RemoveHinting(*font);
    EXPECT_EQ(r.status, TGlyphSetStatus::Refused);
    EXPECT_NE(r.message.find("achVendID"), std::string::npos) << r.message;
    EXPECT_EQ(font->UndoManager.LevelCount(), 0);
    EXPECT_TRUE(HasHinting(*font));
}

}  // namespace
}  // namespace ovl

namespace ovl {
namespace {

TEST(SaveReport, SaysWhichTablesASaveRewroteAndWhichItKeptAsRead) {
    auto font = std::make_unique<TFTfont>();
    ASSERT_TRUE(font->LoadFromFile(kFont)) << kFont;
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/ovalin-save-report.ttf";
    ASSERT_TRUE(font->SaveToFile(path));
    // A reference to LastSave, so it is read only before the next SaveToFile replaces the report.
    const TSaveReport& first = font->LastSave;
    // Tables kept as bytes come out as read; loca is written long.
    for (const char* tag : {"fpgm", "prep", "cvt "})
        EXPECT_NE(std::find(first.Kept.begin(), first.Kept.end(), tag), first.Kept.end()) << tag;
    EXPECT_NE(std::find(first.Rewritten.begin(), first.Rewritten.end(), "loca"), first.Rewritten.end());
    EXPECT_TRUE(first.Dropped.empty());

    // Saved again unchanged: every table as it was.
    ASSERT_TRUE(font->SaveToFile(path));
    // A second save with nothing changed rewrites no table.
    EXPECT_TRUE(font->LastSave.Rewritten.empty()) << FormatSaveReport(font->LastSave);

    // One advance changed (hhea holds the metrics count); a raw table removed.
    const THmtxEntry e = font->Hmtx->Get(40);
    // Widening one advance by 3 units and removing prep must rewrite exactly hhea and hmtx and
    // report prep as dropped.
    font->Hmtx->Set(40, uint16_t(e.advanceWidth + 3), e.leftSideBearing);
    font->RemoveTableRecord("prep");
    ASSERT_TRUE(font->SaveToFile(path));
    const TSaveReport& r = font->LastSave;
    EXPECT_EQ(r.Rewritten, (std::vector<std::string>{"hhea", "hmtx"})) << FormatSaveReport(r);
    EXPECT_EQ(r.Dropped, (std::vector<std::string>{"prep"}));
    EXPECT_EQ(FormatSaveReport(r).substr(0, 38), "rewrote hhea, hmtx; kept 15 tables as ") << FormatSaveReport(r);
    EXPECT_NE(FormatSaveReport(r).find("; dropped prep"), std::string::npos);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace ovl
