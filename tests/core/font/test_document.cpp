/*
 * Tests the font document model end to end: the table directory and checksums of built images,
 * metrics recalculation, hmtx compression, refusal of broken directories, handling of duplicate,
 * empty and missing tables, the old-format warning, box correction at load, and saving to disk.
 * Most tests build a font with TwoGlyphFont, turn it into bytes with ImageOf, patch bytes at
 * offsets found with Directory, and reload with Load. The saving tests work in a TempDir so that
 * permissions and leftover files can be checked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

#include <cstdlib>
#include <filesystem>

#include "fixtures.h"

using namespace ovl;
using namespace ovl::test;
namespace fs = std::filesystem;

namespace {

// Glyph 1 is a 200-unit square centred on the origin and glyph 2 is empty; MakeFont adds the OS/2
// placeholder unless raw holds one.
std::unique_ptr<TFTfont> TwoGlyphFont(std::vector<TFTunknown> raw = {}) {
    std::vector<TGlyphEntry> g;
    g.push_back(SimpleEntry(Square(-100, -100, 100, 100)));
    g.push_back(TGlyphEntry{});
    return MakeFont(std::move(g), std::move(raw));
}

TFTunknown Raw(const char* tag, Bytes data) { return {StringToTag(tag), std::move(data)}; }

struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp replaces the six Xs in place, so the template must be a writable array, not a
        // string literal.
        char tmpl[] = "/tmp/ovalin-test-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may leave the folder read-only, so owner rights are restored before remove_all
        // deletes it. Errors go into ec so the destructor cannot throw.
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
};

}  // namespace

TEST(Document, RawTablesKeepTheirBytesAndOrderAfterTheParsedOnes) {
    auto font = TwoGlyphFont({Raw("prep", {1, 2, 3, 4, 5}), Raw("cvt ", {0, 10}), Raw("fpgm", {9, 9, 9, 9})});
    Bytes image = ImageOf(*font);
    auto dir = Directory(image);
    // Directory sorted by tag; data in the fixed order with raw tables last.
    for (size_t i = 1; i < dir.size(); ++i)
        EXPECT_LT(dir[i - 1].tag, dir[i].tag);
    auto at = [&](const std::string& tag) {
        for (auto& d : dir)
            if (d.tag == tag)
                return d;
        ADD_FAILURE() << tag;
        return DirEntry{};
    };
    // In the data, glyf comes before head even though head sorts first in the directory; the raw
    // tables follow, in the order they were given.
    EXPECT_LT(at("glyf").offset, at("head").offset);
    EXPECT_LT(at("loca").offset, at("maxp").offset);
    EXPECT_LT(at("maxp").offset, at("prep").offset);
    EXPECT_LT(at("prep").offset, at("cvt ").offset);
    EXPECT_LT(at("cvt ").offset, at("fpgm").offset);
    // A 5-byte table: length 5, padded with 3 zeros, checksum over 8 bytes.
    DirEntry prep = at("prep");
    EXPECT_EQ(prep.length, 5u);
    EXPECT_EQ(Bytes(image.begin() + prep.offset, image.begin() + prep.offset + 8), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));
    // The checksum covers the padded bytes as big-endian words: 01 02 03 04 and 05 00 00 00.
    EXPECT_EQ(prep.checkSum, 0x01020304u + 0x05000000u);
    EXPECT_EQ(image.size() % 4, 0u);

    auto back = Load(image);
    ASSERT_TRUE(back);
    ASSERT_NE(back->FindRaw("cvt "), nullptr);
    EXPECT_EQ(back->FindRaw("cvt ")->data, (Bytes{0, 10}));
    // The reloaded font counts every table in the directory, parsed or raw.
    EXPECT_EQ(back->TableCount(), dir.size());
}

TEST(Document, WholeFileChecksumAdjustment) {
    auto font = TwoGlyphFont();
    Bytes image = ImageOf(*font);
    uint32_t sum = 0;
    // Sums the whole file as big-endian 32-bit words with wraparound; the size is a multiple of
    // four, so i+3 stays in range.
    for (size_t i = 0; i < image.size(); i += 4)
        sum += (uint32_t(image[i]) << 24) | (image[i + 1] << 16) | (image[i + 2] << 8) | image[i + 3];
    // head's checkSumAdjustment is chosen so that the whole-file sum is the TrueType constant
    // 0xB1B0AFBA.
    EXPECT_EQ(sum, 0xB1B0AFBAu);
    // Saving, loading and saving again must give byte-identical images.
    EXPECT_EQ(ImageOf(*Load(image)), image);  // a second save is identical
}

TEST(Document, MetricsFromGlyphs) {
    auto font = TwoGlyphFont();
    font->RecalculateMetrics();
    EXPECT_EQ(font->Head->xMin, -100);
    EXPECT_EQ(font->Head->yMax, 100);

    std::vector<TGlyphEntry> empty(2);
    auto blank = MakeFont(std::move(empty));
    // With no outline anywhere, the box stays 0 and the test expects 32000 for both bearings and
    // -32000 for the extent.
    blank->RecalculateMetrics();
    EXPECT_EQ(blank->Head->xMin, 0);
    EXPECT_EQ(blank->Head->xMax, 0);
    EXPECT_EQ(blank->Hhea->minLeftSideBearing, 32000);
    EXPECT_EQ(blank->Hhea->minRightSideBearing, 32000);
    EXPECT_EQ(blank->Hhea->xMaxExtent, -32000);

    // A composite's own width counts for advanceWidthMax (all hmtx entries);
    // its box counts for the bearings.
    std::vector<TGlyphEntry> g;
    g.push_back(SimpleEntry(Square(10, 0, 110, 100)));
    g.push_back(CompositeEntry({Component(0, -50, 0)}));
    auto comp = MakeFont(std::move(g));
    // Glyph numbers in Set start at 1, so 2 is the composite: advance 900, lsb -40. Component(0)
    // refers to the square by its 0-based id.
    comp->Hmtx->Set(2, 900, -40);
    comp->RecalculateMetrics();
    EXPECT_EQ(comp->Hhea->advanceWidthMax, 900);
    EXPECT_EQ(comp->Hhea->minLeftSideBearing, -40);
    // The square has lsb 10 and width 100, giving 110. The composite's box is the square moved 50
    // left, -40 to 60, so its extent is -40+100=60 and the square's extent is the larger.
    EXPECT_EQ(comp->Hhea->xMaxExtent, 110);  // lsb 10 + width 100
}

TEST(Document, HmtxCompression) {
    struct Case {
        std::vector<uint16_t> widths;
        uint16_t longMetrics;
    };
    // Trailing widths equal to the last long metric are stored as lsb only. So 500,600,600,600
    // keeps two long metrics, three 600s keep one, and 600,500 keeps both.
    for (const auto& c : {Case{{500, 600, 600, 600}, 2}, Case{{600, 600, 600}, 1}, Case{{600, 500}, 2}}) {
        TFThmtx h;
        for (auto w : c.widths)
            h.entries.push_back({w, 7});
        uint16_t n = 0;
        Bytes b = h.Write(n);
        EXPECT_EQ(n, c.longMetrics);
        // Long metrics take 4 bytes and the rest 2, so the size is 4n + 2(count-n) = 2*count + 2n;
        // for the first case that is 2*4+2*2=12.
        EXPECT_EQ(b.size(), 2 * c.widths.size() + 2 * n);
        TFThmtx back;
        std::string e;
        ASSERT_TRUE(back.Read(b, n, uint16_t(c.widths.size()), e));
        EXPECT_EQ(back.entries, h.entries);
    }
    TFThmtx h;
    h.entries = {{1, 2}};
    // Get numbers glyphs from 1; 0 and numbers past the entries both give a zero entry.
    EXPECT_EQ(h.Get(0), (THmtxEntry{0, 0}));
    EXPECT_EQ(h.Get(2), (THmtxEntry{0, 0}));
}

TEST(Document, DirectoryEdgeCases) {
    auto font = TwoGlyphFont({Raw("cvt ", {1, 2})});
    Bytes good = ImageOf(*font);
    auto dir = Directory(good);

    struct Case {
        const char* name;
        Bytes image;
        bool loads;
    };
    std::vector<Case> cases;
    // Eleven bytes is shorter than the 12-byte header.
    cases.push_back({"short file", Bytes(good.begin(), good.begin() + 11), false});
    Bytes many = good;
    // Byte 4 is the high byte of numTables, which now asks for at least 0x0F00 records.
    many[4] = 0x0F;  // numTables far beyond the file
    cases.push_back({"directory beyond the end", many, false});
    Bytes beyond = good;
    {
        // last table one byte beyond the file end
        size_t last = 0;
        // The table stored last in the data is found by its largest offset, not by its position in
        // the directory.
        for (size_t i = 0; i < dir.size(); ++i)
            if (dir[i].offset > dir[last].offset)
                last = i;
        // The length is chosen so that offset + length is one more than the file size.
        uint32_t len = uint32_t(good.size()) - dir[last].offset + 1;
        // That table's record starts at 12 + 16*index, and its length field is 12 bytes in.
        size_t rec = 12 + 16 * last + 12;
        for (int k = 0; k < 4; ++k)
            beyond[rec + size_t(k)] = uint8_t(len >> (24 - 8 * k));
    }
    cases.push_back({"table one byte beyond", beyond, false});
    Bytes wrapped = good;
    {
        // offset + length wraps around 32 bits
        size_t rec = 12 + 8;
        for (int k = 0; k < 4; ++k)
            wrapped[rec + size_t(k)] = 0xFF;
        wrapped[rec + 7] = 0x20;
        wrapped[rec + 4] = wrapped[rec + 5] = wrapped[rec + 6] = 0;
    }
    cases.push_back({"wrapped offset", wrapped, false});
    Bytes ttc = good;
    // A collection header and CFF outlines are both refused, with the same message prefix as
    // damaged files.
    ttc[0] = 't';
    ttc[1] = 't';
    ttc[2] = 'c';
    ttc[3] = 'f';
    cases.push_back({"collection", ttc, false});
    Bytes otto = good;
    otto[0] = 'O';
    otto[1] = 'T';
    otto[2] = 'T';
    otto[3] = 'O';
    cases.push_back({"CFF outlines", otto, false});
    for (const auto& c : cases) {
        TFTfont f;
        EXPECT_EQ(f.LoadFromMemory(c.image), c.loads) << c.name;
        // Every refusal must leave a message, and the first message must carry the corrupted-file
        // prefix.
        ASSERT_FALSE(f.Messages.empty()) << c.name;
        EXPECT_EQ(f.Messages[0].text.rfind("Corrupted TrueType Font File: ", 0), 0u) << c.name;
    }
}

TEST(Document, DuplicateAndEmptyRecords) {
    // Two cvt records, plus a one-byte table that is made empty below.
    auto font = TwoGlyphFont({Raw("cvt ", {1, 2}), Raw("zero", {1}), Raw("cvt ", {3, 4})});
    Bytes image = ImageOf(*font);
    // Make the "zero" record's length 0.
    auto dir = Directory(image);
    for (size_t i = 0; i < dir.size(); ++i)
        if (dir[i].tag == "zero")
            image[12 + 16 * i + 15] = 0;
    auto back = Load(image);
    ASSERT_TRUE(back);
    // The empty record is dropped, only one of the duplicate cvt records survives, and Problems
    // must not be empty.
    EXPECT_EQ(back->FindRaw("zero"), nullptr);
    int cvts = 0;
    for (auto& r : back->RawTables)
        cvts += r.tag == StringToTag("cvt ");
    EXPECT_EQ(cvts, 1);
    EXPECT_FALSE(back->Problems.empty());
    auto again = Directory(ImageOf(*back));
    // After a resave, the sorted directory holds no tag twice.
    for (size_t i = 1; i < again.size(); ++i)
        EXPECT_NE(again[i - 1].tag, again[i].tag);
}

TEST(Document, MissingTablesKeepTheRestRaw) {
    auto font = TwoGlyphFont();
    // Without head, glyf and loca are not parsed, but their bytes are still kept as raw tables.
    font->Head.reset();
    Bytes image = font->BuildFileImage();
    auto back = Load(image);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->HasGlyf());
    EXPECT_NE(back->FindRaw("glyf"), nullptr);
    EXPECT_NE(back->FindRaw("loca"), nullptr);

    auto noMaxp = TwoGlyphFont();
    // Without maxp the glyph count is 0 and hmtx stays raw; the resave has the same size, so no
    // bytes are lost.
    noMaxp->Maxp.reset();
    auto b2 = Load(noMaxp->BuildFileImage());
    ASSERT_TRUE(b2);
    EXPECT_EQ(b2->NumGlyphs(), 0);
    EXPECT_NE(b2->FindRaw("hmtx"), nullptr);
    EXPECT_EQ(b2->BuildFileImage().size(), noMaxp->BuildFileImage().size());
}

TEST(Document, OldFormatWarningOnlyWithoutOS2) {
    auto font = TwoGlyphFont();
    // Removes the OS/2 placeholder that MakeFont added, the only raw table here.
    font->RawTables.clear();
    TFTfont f;
    // Exactly one message, the warning, is expected; the second font keeps OS/2 and gets no
    // message.
    ASSERT_TRUE(f.LoadFromMemory(ImageOf(*font)));
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages[0].kind, TMessageKind::Warning);
    EXPECT_EQ(f.Messages[0].text.rfind("Ovalin does not support this old TrueType font format.", 0), 0u);
    TFTfont g;
    ASSERT_TRUE(g.LoadFromMemory(ImageOf(*TwoGlyphFont())));
    EXPECT_TRUE(g.Messages.empty());
}

TEST(Document, BoxesThatDisagreeWithPointsMoveTheBearingToo) {
    auto font = TwoGlyphFont();
    Bytes image = ImageOf(*font);
    // Store a box whose xMin is 3 units left of the points, as some fonts do.
    auto dir = Directory(image);
    for (auto& d : dir)
        if (d.tag == "glyf") {
            // Bytes 2 and 3 of glyph 1's data, after its 2-byte contour count, are its xMin; glyph
            // 1 is the first glyph in glyf.
            int16_t wrong = -103;
            image[d.offset + 2] = uint8_t(uint16_t(wrong) >> 8);
            image[d.offset + 3] = uint8_t(wrong);
        }
    auto back = Load(image);
    ASSERT_TRUE(back);
    // Loading recomputes the box from the points.
    EXPECT_EQ(back->Glyf->GlyphBox(1).xMin, -100);
    // lsb was -100 against xMin -103: the difference (3) is kept.
    EXPECT_EQ(back->Hmtx->Get(1).leftSideBearing, -97);
}

TEST(Document, SaveIsAtomicAndFailuresLeaveTheFile) {
    TempDir dir;
    fs::path file = dir.path / "font.ttf";
    auto font = TwoGlyphFont();
    ASSERT_TRUE(font->SaveToFile(file.string()));
    Bytes before = ReadFile(file.string());

    // A step between two points that cannot be stored in 16 bits.
    font->Glyf->EditSimple(1)->points[0].x = -20000;
    font->Glyf->EditSimple(1)->points[1].x = 20000;
    font->Hmtx->Set(1, 500, -20000);
    EXPECT_FALSE(font->SaveToFile(file.string()));
    ASSERT_FALSE(font->Messages.empty());
    EXPECT_EQ(font->Messages.back().text.rfind("Could not save file: ", 0), 0u);
    // EditSimple numbers glyphs from 1, while the message names the glyph by its 0-based id, 0.
    EXPECT_NE(font->Messages.back().text.find("glyph 0"), std::string::npos) << font->Messages.back().text;
    // The failed save leaves the earlier file unchanged, byte for byte.
    EXPECT_EQ(ReadFile(file.string()), before);

    // An unwritable folder (root may write anywhere: skip then).
    font->Glyf->EditSimple(1)->points[0].x = -100;
    font->Glyf->EditSimple(1)->points[1].x = 100;
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
    // access checks the real permission, so the expectations run only when writing is actually
    // denied.
    if (::access(dir.path.c_str(), W_OK) != 0) {
        EXPECT_FALSE(font->SaveToFile(file.string()));
        EXPECT_EQ(ReadFile(file.string()), before);
    }
    fs::permissions(dir.path, fs::perms::owner_all);
    // No temporary file of the form .font.ttf.XXXXXX may remain after any of the saves.
    for (auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".font.ttf."), std::string::npos) << "temporary file left";
}

// Partial files that killed saves of older versions left beside the font
// (".NAME.XXXXXX") go with the next save once they are a minute old; a
// younger one (a save running now) and other names stay. A save into a new
// file and over an old one leaves no name of its own behind, and keeps the
// old file's permissions.
TEST(Document, SavesRemoveStalePartialFilesOfTheirOwnPattern) {
    TempDir dir;
    const fs::path file = dir.path / "font.ttf";
    const auto make = [&](const char* name, bool old) {
        const fs::path p = dir.path / name;
        std::FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("partial", f);
        std::fclose(f);
        if (old)
            fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2));
    };
    // Only these first two are old and match .font.ttf. followed by six characters. toolong has
    // seven characters and young1 is new; the other two have a different name or no leading dot.
    make(".font.ttf.a1B2c3", true);
    make(".font.ttf.Zz9yX8", true);
    make(".font.ttf.young1", false);
    make(".font.ttf.toolong", true);
    make(".other.ttf.a1B2c3", true);
    make("font.ttf.a1B2c3", true);
    auto font = TwoGlyphFont();
    ASSERT_TRUE(font->SaveToFile(file.string()));
    // Set between the two saves; the second save replaces the file and must keep these
    // permissions.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(font->SaveToFile(file.string()));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::set<std::string> left;
    for (auto& e : fs::directory_iterator(dir.path))
        left.insert(e.path().filename().string());
    // The two stale partial files are gone, and the saves left no temporary file.
    EXPECT_EQ(left, (std::set<std::string>{"font.ttf", ".font.ttf.young1", ".font.ttf.toolong", ".other.ttf.a1B2c3",
                                           "font.ttf.a1B2c3"}));
    EXPECT_TRUE(Load(ReadFile(file.string())));
}

TEST(Document, ParsedTablesInTheFileAndEmptiedOnesLeftOut) {
    auto font = TwoGlyphFont();
    font->RawTables.clear();
    font->OS2 = std::make_unique<TFTos_2>();
    font->OS2->version = 1;
    font->Cmap = std::make_unique<TFTcmap>();
    // A (3,1) format 4 subtable with mappings for 0x41 and 0x20; the save derives OS/2's first and
    // last character index from them.
    ASSERT_TRUE(font->Cmap->AddSubtable(3, 1, 4, 0));
    ASSERT_TRUE(font->Cmap->SetMapping(3, 1, 0x41, 0));
    ASSERT_TRUE(font->Cmap->SetMapping(3, 1, 0x20, 1));
    // An empty kern table, which the save leaves out.
    font->Kern = std::make_unique<TFTkern>();
    font->Gasp = std::make_unique<TFTGasp>();
    // One range, so gasp is not empty and is written.
    font->Gasp->AddRange({0xFFFF, 2});
    auto back = Load(ImageOf(*font));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->HasOS2());
    EXPECT_TRUE(back->HasGasp());
    EXPECT_FALSE(back->HasKern());  // an empty kern table is not written
    EXPECT_EQ(back->OS2->usFirstCharIndex, 0x20);
    EXPECT_EQ(back->OS2->usLastCharIndex, 0x41);
    EXPECT_TRUE(back->Messages.empty());  // OS/2 parsed: no old-format warning
    auto dir = Directory(ImageOf(*back));
    EXPECT_EQ(dir.size(), back->TableCount());
    for (auto& d : dir)
        EXPECT_GT(d.length, 0u) << d.tag;
}
