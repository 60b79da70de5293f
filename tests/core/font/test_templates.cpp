/*
 * Checks the built-in template fonts: LoadTemplateFont fills a TFTfont for each kind, and the
 * tests compare fixed values from its head, glyf, hmtx, hhea, OS/2, cmap, post and name tables.
 * The templates are also checked as stored blocks. ResourcePayload unwraps a block,
 * MakeResourceBlock wraps the payload back into the same bytes, and the loaded font writes that
 * payload again unchanged. A damaged, short or empty block yields a fixed corrupt-data text, which
 * does not load as a font.
 */
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "font/templates.h"

namespace ovl::test {
namespace {

// EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning void; a
// failed load is reported and the font is returned as left.
std::unique_ptr<TFTfont> Template(TTemplateKind kind) {
    auto f = std::make_unique<TFTfont>();
    EXPECT_TRUE(LoadTemplateFont(kind, *f));
    return f;
}

// Looks the code up in the (p, e) subtable and reads its mapping; 0xFFFF marks a code not found or
// an unreadable mapping, so it is never confused with glyph 0.
uint16_t GlyphFor(const TFTfont& f, uint16_t p, uint16_t e, uint16_t code) {
    long at = f.Cmap->FindCode(p, e, code);
    TCmapMapping m;
    if (at < 0 || !f.Cmap->Mapping(f.Cmap->FindSubtable(p, e), size_t(at), m))
        return 0xFFFF;
    return m.glyphId;
}

TEST(Templates, UnicodeTemplateHasItsValues) {
    auto f = Template(TTemplateKind::Unicode);
    EXPECT_FALSE(f->Modified);
    EXPECT_EQ(f->Head->unitsPerEm, 1204);
    EXPECT_EQ(f->Head->lowestRecPPEM, 3);
    EXPECT_EQ(f->NumGlyphs(), 4);
    const TGlyphSimpleData* frame = f->Glyf->EditSimple(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->endPoints, (std::vector<uint16_t>{3, 7}));
    EXPECT_EQ(frame->points[2], (TGlyphPoint{true, 752, 752}));
    EXPECT_EQ(frame->points[4], (TGlyphPoint{true, 169, 19}));
    for (int g = 2; g <= 4; ++g)
        EXPECT_EQ(f->Glyf->Kind(g), GlyphEmpty);
    EXPECT_EQ(f->Hmtx->Get(1), (THmtxEntry{962, 60}));
    EXPECT_EQ(f->Hmtx->Get(3), (THmtxEntry{602, 0}));
    EXPECT_EQ(f->Hhea->ascender, 1158);
    EXPECT_EQ(f->Hhea->descender, -291);
    EXPECT_EQ(f->OS2->version, 0);
    EXPECT_EQ(f->OS2->usWinDescent, 291);
    // Platform 0 encoding 0 and platform 3 encoding 1 must map the same codes to the same glyphs.
    for (auto [p, e] : {std::pair{0, 0}, std::pair{3, 1}}) {
        EXPECT_EQ(GlyphFor(*f, p, e, 0x20), 3);
        EXPECT_EQ(GlyphFor(*f, p, e, 0xD7), 1);
        EXPECT_EQ(GlyphFor(*f, p, e, 0xFD), 1);
    }
    // An expected 0 means the code is listed and mapped to glyph 0, since an unlisted code gives
    // 0xFFFF.
    struct {
        uint16_t code, glyph;
    } mac[] = {{0, 1}, {8, 1}, {29, 1}, {9, 3}, {32, 3}, {13, 2}, {65, 0}, {255, 0}};
    for (auto m : mac)
        EXPECT_EQ(GlyphFor(*f, 1, 0, m.code), m.glyph) << m.code;
    EXPECT_EQ(f->Post->format, TFTpost::kFormat2);
    EXPECT_EQ(f->Post->underlinePosition, -193);
    std::string s;
    ASSERT_TRUE(f->Name->GetWindowsName(4, 0x409, s));
    EXPECT_EQ(s, "Empty Unicode Font");
    ASSERT_TRUE(f->Name->GetWindowsName(6, 0x409, s));
    EXPECT_EQ(s, "Empty Symbol Font");
}

TEST(Templates, SymbolTemplateHasASymbolSubtableAnd2048Units) {
    auto f = Template(TTemplateKind::Symbol);
    EXPECT_EQ(f->Head->unitsPerEm, 2048);
    EXPECT_EQ(f->Head->flags, 0x0019);
    // A FindSubtable result of 0 stands for no such subtable.
    EXPECT_NE(f->Cmap->FindSubtable(3, 0), 0u);
    EXPECT_EQ(f->Cmap->FindSubtable(3, 1), 0u);
    EXPECT_EQ(GlyphFor(*f, 3, 0, 0x20), 3);
    EXPECT_EQ(f->Glyf->EditSimple(1)->points[6], (TGlyphPoint{true, 1248, 1248}));
    EXPECT_EQ(f->OS2->xAvgCharWidth, 1989);
    EXPECT_EQ(f->OS2->ySuperscriptYOffset, 790);
    EXPECT_EQ(f->Hmtx->Get(2), (THmtxEntry{1024, 128}));
    std::string s;
    ASSERT_TRUE(f->Name->GetWindowsName(4, 0x409, s));
    EXPECT_EQ(s, "Empty Symbol Font");
}

TEST(Templates, SamplesFontHasTenGlyphs) {
    auto f = Template(TTemplateKind::Samples);
    EXPECT_EQ(f->NumGlyphs(), 10);
    for (int g = 1; g <= 10; ++g)
        EXPECT_EQ(f->Glyf->Kind(g), GlyphSimple) << g;
}

TEST(Templates, StoredBlocksRoundTripTheirPayload) {
    for (TTemplateKind k : {TTemplateKind::Unicode, TTemplateKind::Symbol, TTemplateKind::Samples}) {
        ByteSpan block = TemplateBlock(k);
        ASSERT_GT(block.size(), 64u);
        EXPECT_EQ(block[0], 63);
        EXPECT_EQ(std::string(block.begin() + 1, block.begin() + 26), "vrcResourceInline v1.0 - ");
        Bytes payload = ResourcePayload(block);
        // Re-wrapping the payload must give the stored block byte for byte.
        EXPECT_EQ(MakeResourceBlock(payload), Bytes(block.begin(), block.end()));
        // The stored font is what the document writes again.
        auto f = Load(payload);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->BuildFileImage(), payload);
    }
}

TEST(Templates, DamagedBlockGivesTheCorruptTextWhichIsNoFont) {
    const std::string corrupt = "Corrupt resource data.";
    Bytes block = MakeResourceBlock(Bytes{1, 2, 3});
    std::string header(block.begin() + 1, block.begin() + 64);
    // The word is located in the header text rather than at a fixed offset, and one of its letters
    // is changed.
    size_t at = header.find("Velloran");
    ASSERT_NE(at, std::string::npos);
    block[1 + at] = 'W';
    Bytes shortBlock = {200, 'V', 'e'};
    for (const Bytes& b : {block, shortBlock, Bytes{}}) {
        Bytes p = ResourcePayload(b);
        EXPECT_EQ(std::string(p.begin(), p.end()), corrupt);
        TFTfont f;
        EXPECT_FALSE(f.LoadFromMemory(p));
    }
}

}  // namespace
}  // namespace ovl::test
