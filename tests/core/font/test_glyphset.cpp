#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "fixtures.h"
#include "font/glyphset.h"

namespace ovl::test {
namespace {

// A font of `count` simple glyphs (glyph number g is a square of size 10g,
// advance 500 + g, PostScript name "gN"), a (3,1) cmap mapping code 0x40 + g
// to glyph number g, and an empty kern subtable for the test to fill.
std::unique_ptr<TFTfont> MakeRichFont(int count, std::vector<TFTunknown> raw = {}) {
    std::vector<TGlyphEntry> glyphs;
    for (int g = 1; g <= count; ++g)
        glyphs.push_back(SimpleEntry(Square(0, 0, 10 * g, 10 * g)));
    auto f = MakeFont(std::move(glyphs), std::move(raw));
    for (int g = 1; g <= count; ++g)
        f->Hmtx->Set(g, uint16_t(500 + g), 0);
    f->Cmap = std::make_unique<TFTcmap>();
    f->Cmap->AddSubtable(3, 1, 4, 0);
    for (int g = 1; g <= count; ++g)
        f->Cmap->SetMapping(3, 1, uint16_t(0x40 + g), uint16_t(g - 1));
    f->Post = std::make_unique<TFTpost>();
    f->Post->format = TFTpost::kFormat2;
    std::vector<TNameFormat2> names;
    for (int g = 1; g <= count; ++g)
        names.push_back({uint16_t(257 + g), "g" + std::to_string(g)});
    f->Post->SetEntries(names);
    f->Kern = std::make_unique<TFTkern>();
    f->Kern->AddSubtable(TKerningSubTable{});
    return f;
}

void AddPair(TFTfont& f, uint16_t l, uint16_t r, int16_t v) { f.Kern->GetSubtable(0)->AddPair({l, r, v}); }

std::vector<TovlKerningPair> Pairs(const TFTfont& f) { return f.Kern->GetSubtable(0)->Pairs(); }

// Glyph id the (3,1) subtable gives a code, -1 when unmapped.
int GlyphOf(const TFTfont& f, uint16_t code) {
    long at = f.Cmap->FindCode(3, 1, code);
    if (at < 0)
        return -1;
    TCmapMapping m;
    f.Cmap->Mapping(f.Cmap->FindSubtable(3, 1), size_t(at), m);
    return m.glyphId;
}

double Width(const TFTfont& f, int g) {
    const TGlyphSimpleData* s = f.Glyf->EditSimple(g);
    return s && !s->points.empty() ? s->points[1].x - s->points[0].x : -1;
}

void UndoAll(TFTfont& f) {
    while (f.UndoManager.CanUndo())
        ASSERT_TRUE(f.UndoManager.Undo()) << f.UndoManager.LastError();
}

TEST(GlyphSetDelete, KerningPairsFollowAndPairsOfTheDeletedGlyphGo) {
    auto f = MakeRichFont(25);
    AddPair(*f, 12, 20, -30);
    AddPair(*f, 9, 3, -40);
    Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({10});
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    ASSERT_EQ(Pairs(*f).size(), 1u);
    EXPECT_EQ(Pairs(*f)[0], (TovlKerningPair{11, 19, -30}));
    EXPECT_EQ(f->NumGlyphs(), 24);
    EXPECT_EQ(f->Hmtx->Count(), 24u);
    EXPECT_EQ(f->Post->EntryCount(), 24u);
    EXPECT_EQ(GlyphOf(*f, 0x40 + 10), -1);
    EXPECT_EQ(GlyphOf(*f, 0x40 + 11), 9);
    EXPECT_EQ(Width(*f, 10), 110);
    UndoAll(*f);
    EXPECT_EQ(ImageOf(*f), before);
}

TEST(GlyphSetDelete, GlyphUsedAsComponentStaysOthersGo) {
    auto f = MakeRichFont(6);
    f->Glyf->Entry(6) = CompositeEntry({Component(2, 5, 5), Component(3)});  // numbers 3 and 4
    f->Glyf->SetSelection({2, 3, 5, 6});
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    // 2 and 5 went; 3 (a component) and 6 (composite) stayed.
    ASSERT_EQ(f->NumGlyphs(), 4);
    EXPECT_EQ(Width(*f, 2), 30);
    ASSERT_EQ(f->Glyf->Kind(4), GlyphComposite);
    EXPECT_EQ(f->Glyf->Composite(4)->components[0].glyphIndex, 1);
    EXPECT_EQ(f->Glyf->Composite(4)->components[1].glyphIndex, 2);
}

// The kerning dialog may remove a subtable or add pairs between a delete
// and its undo: the pairs taken away go back to their own subtable (found by
// its id), at their sorted place; those of a removed subtable stay away.
TEST(GlyphSetDelete, UndoAfterKerningEditsKeepsPairsInTheirSubtablesSorted) {
    using Pairs = std::vector<TovlKerningPair>;
    const Pairs a0{{2, 5, -1}, {3, 3, -2}, {5, 2, -3}, {6, 6, -4}};
    const Pairs b0{{3, 5, -5}, {5, 5, -6}, {7, 1, -7}};
    const struct {
        const char* what;
        std::function<void(TFTfont&)> edit;  // ids after deleting glyph id 5
        std::vector<Pairs> after;
    } cases[] = {
        {"no edit", [](TFTfont&) {}, {a0, b0}},
        {"the first subtable removed", [](TFTfont& f) { f.Kern->DeleteSubtable(0); }, {b0}},
        {"pairs added",
         [](TFTfont& f) {
             f.Kern->GetSubtable(1)->AddPair({4, 4, -9});
             f.Kern->GetSubtable(1)->AddPair({8, 0, -10});
             f.Kern->GetSubtable(1)->AddPair({3, 5, -11});  // (3, 6) again after the undo
         },
         {a0, {{3, 5, -5}, {3, 6, -11}, {4, 4, -9}, {5, 5, -6}, {7, 1, -7}, {9, 0, -10}}}},
        {"a subtable added in front of none",
         [](TFTfont& f) {
             TKerningSubTable extra;
             extra.AddPair({1, 5, -12});
             f.Kern->AddSubtable(extra);
             f.Kern->DeleteSubtable(0);
         },
         {b0, {{1, 6, -12}}}},
    };
    for (const auto& c : cases) {
        auto f = MakeRichFont(10);
        for (const auto& p : a0)
            AddPair(*f, p.left, p.right, p.value);
        TKerningSubTable b;
        for (const auto& p : b0)
            b.AddPair(p);
        f->Kern->AddSubtable(b);
        const Bytes before = ImageOf(*f);
        f->Glyf->SetSelection({6});
        ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed()) << c.what;
        c.edit(*f);
        ASSERT_TRUE(f->UndoManager.Undo()) << c.what << ": " << f->UndoManager.LastError();
        std::vector<Pairs> got;
        for (size_t s = 0; s < f->Kern->SubtableCount(); ++s)
            got.push_back(f->Kern->GetSubtable(s)->Pairs());
        EXPECT_EQ(got, c.after) << c.what;
        if (std::string(c.what) == "no edit") {
            EXPECT_EQ(ImageOf(*f), before);
        }
        EXPECT_NO_THROW(f->Kern->Write()) << c.what;
    }
}

TEST(GlyphSetDelete, UndoBringsBackMetricsNameKerningAndMappings) {
    auto f = MakeRichFont(8);
    AddPair(*f, 2, 3, -10);
    AddPair(*f, 3, 2, -11);
    AddPair(*f, 3, 3, -12);
    AddPair(*f, 6, 1, -13);
    f->Cmap->SetMapping(3, 1, 0x20, 3);  // a second code for glyph id 3
    Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({4, 8});
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    ASSERT_EQ(Pairs(*f).size(), 1u);
    EXPECT_EQ(GlyphOf(*f, 0x20), -1);
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(f->Hmtx->Get(4).advanceWidth, 504);
    TNameFormat2 name;
    f->Post->GetName(4, name);
    EXPECT_EQ(name.name, "g4");
    EXPECT_EQ(GlyphOf(*f, 0x20), 3);
    EXPECT_EQ(ImageOf(*f), before);
    // Redo deletes again, undo restores again.
    ASSERT_TRUE(f->UndoManager.Redo());
    EXPECT_EQ(f->NumGlyphs(), 6);
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(ImageOf(*f), before);
}

// A command that would change nothing opens no level: the history, Redo
// included, and Modified stay as they were. Delete tells why only when
// composites or their components hold it back.
TEST(GlyphSetNoChange, NoLevelNoModifiedAndDeleteSaysWhy) {
    struct Case {
        const char* what;
        bool clear;  // Clear instead of Delete
        std::vector<int> selected;
        TGlyphSetStatus status;
        int count;  // glyphs afterwards
    };
    // Glyph 5 is a composite using glyph 2; glyph 6 is empty.
    const Case cases[] = {
        {"delete a composite and its component", false, {2, 5}, TGlyphSetStatus::Refused, 6},
        {"delete a composite", false, {5}, TGlyphSetStatus::Refused, 6},
        {"delete an empty glyph", false, {6}, TGlyphSetStatus::Nothing, 6},
        {"clear a composite and an empty glyph", true, {5, 6}, TGlyphSetStatus::Nothing, 6},
        {"delete a mix", false, {2, 3, 5, 6}, TGlyphSetStatus::Done, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = MakeRichFont(6);
        f->Glyf->Entry(5) = CompositeEntry({Component(1)});
        f->Glyf->Entry(6) = TGlyphEntry{};
        // One undone level, so a level opened by mistake would show as lost Redo.
        f->Glyf->SetSelection({4});
        ASSERT_TRUE(ClearSelectedGlyphs(*f).Changed());
        ASSERT_TRUE(f->UndoManager.Undo());
        const Bytes before = ImageOf(*f);
        f->Glyf->SetSelection(c.selected);
        TGlyphSetResult r = c.clear ? ClearSelectedGlyphs(*f) : DeleteSelectedGlyphs(*f);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.status == TGlyphSetStatus::Refused ? kNothingDeletableMessage : "");
        EXPECT_FALSE(f->Modified);
        EXPECT_EQ(f->NumGlyphs(), c.count);
        if (c.status != TGlyphSetStatus::Done) {
            EXPECT_FALSE(f->UndoManager.CanUndo());
            EXPECT_TRUE(f->UndoManager.CanRedo());
            EXPECT_EQ(ImageOf(*f), before);
            EXPECT_EQ(f->Glyf->Selection(), c.selected);
            continue;
        }
        // Only glyph 3 could go: one level, composite and component kept.
        EXPECT_EQ(f->UndoManager.LevelCount(), 1);
        EXPECT_EQ(f->UndoManager.UndoCaption(), "Delete Glyphs");
        EXPECT_EQ(Width(*f, 2), 20);
        EXPECT_EQ(Width(*f, 3), 40);
        EXPECT_EQ(f->Glyf->Kind(4), GlyphComposite);
        ASSERT_TRUE(f->UndoManager.Undo());
        EXPECT_EQ(ImageOf(*f), before);
    }
}

TEST(GlyphSetDelete, RefusesToDeleteEveryGlyph) {
    auto f = MakeRichFont(3);
    Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({1, 2, 3});
    TGlyphSetResult r = DeleteSelectedGlyphs(*f);
    EXPECT_EQ(r.status, TGlyphSetStatus::Refused);
    EXPECT_FALSE(r.message.empty());
    EXPECT_FALSE(f->UndoManager.CanUndo());
    EXPECT_EQ(ImageOf(*f), before);
}

TEST(GlyphSetInsert, BeforeSelectedGlyphsEverythingFollows) {
    auto f = MakeRichFont(12);
    f->Glyf->Entry(12) = CompositeEntry({Component(4), Component(8)});  // glyph numbers 5 and 9
    AddPair(*f, 4, 8, -7);
    Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({5, 9});
    ASSERT_TRUE(InsertGlyphs(*f, InsertBeforeSelected, 2).Changed());
    ASSERT_EQ(f->NumGlyphs(), 16);
    for (int g : {5, 6, 11, 12}) {
        EXPECT_EQ(f->Glyf->Kind(g), GlyphEmpty) << g;
        EXPECT_TRUE(f->Glyf->IsSelected(g)) << g;
        EXPECT_EQ(f->Hmtx->Get(g).advanceWidth, 501) << g;  // glyph 1's metrics
    }
    EXPECT_EQ(f->Glyf->SelectedCount(), 4);
    EXPECT_EQ(Width(*f, 7), 50);
    EXPECT_EQ(Width(*f, 13), 90);
    EXPECT_EQ(GlyphOf(*f, 0x45), 6);
    EXPECT_EQ(GlyphOf(*f, 0x49), 12);
    EXPECT_EQ(Pairs(*f)[0], (TovlKerningPair{6, 12, -7}));
    EXPECT_EQ(f->Glyf->Composite(16)->components[0].glyphIndex, 6);
    EXPECT_EQ(f->Glyf->Composite(16)->components[1].glyphIndex, 12);
    TNameFormat2 name;
    f->Post->GetName(7, name);
    EXPECT_EQ(name.name, "g5");

    // Repeat inserts the same number again at the same places.
    ASSERT_TRUE(f->UndoManager.CanRepeat());
    ASSERT_TRUE(f->UndoManager.Repeat());
    EXPECT_EQ(f->NumGlyphs(), 20);
    EXPECT_EQ(f->Glyf->Selection(), (std::vector<int>{5, 6, 11, 12}));
    UndoAll(*f);
    EXPECT_EQ(ImageOf(*f), before);
}

TEST(GlyphSetInsert, PlacesOfEachMode) {
    struct Case {
        int mode;
        std::vector<int> selected;
        std::vector<int> fresh;  // the new glyphs' numbers
    };
    const Case cases[] = {
        {InsertAtTop, {3}, {1, 2}},
        {InsertAfterLast, {3}, {5, 6}},
        // The second place moves down by the glyphs inserted at the first.
        {InsertBeforeSelected, {1, 4}, {1, 2, 6, 7}},
        {InsertAfterSelected, {1, 4}, {2, 3, 7, 8}},
        {InsertAfterSelected, {}, {}},
    };
    for (const Case& c : cases) {
        auto f = MakeRichFont(4);
        f->Glyf->SetSelection(c.selected);
        InsertGlyphs(*f, c.mode, 2);
        EXPECT_EQ(f->Glyf->Selection(), c.fresh) << "mode " << c.mode;
        EXPECT_EQ(f->NumGlyphs(), 4 + int(c.fresh.size()));
    }
}

TEST(GlyphSetInsert, RefusedBeyond65535Glyphs) {
    auto f = MakeRichFont(3);
    f->Glyf->SetSelection({1, 2});
    TGlyphSetResult r = InsertGlyphs(*f, InsertBeforeSelected, 32767);
    EXPECT_EQ(r.status, TGlyphSetStatus::Refused);
    EXPECT_EQ(f->NumGlyphs(), 3);
    EXPECT_TRUE(InsertGlyphs(*f, InsertBeforeSelected, 32766).Changed());
    EXPECT_EQ(f->NumGlyphs(), 65535);
}

TEST(GlyphSetInsert, UndoRefusedWhileACompositeUsesAnInsertedGlyph) {
    auto f = MakeRichFont(3);
    f->Glyf->SetSelection({2});
    ASSERT_TRUE(InsertGlyphs(*f, InsertBeforeSelected, 1).Changed());
    f->Glyf->Entry(4) = CompositeEntry({Component(1)});  // uses the inserted glyph 2
    f->UndoManager.Undo();
    EXPECT_EQ(f->NumGlyphs(), 4);
    ASSERT_FALSE(f->Messages.empty());
    EXPECT_NE(f->Messages.back().text.find("composite"), std::string::npos);
    // Once the composite lets go, the insertion can be undone.
    f->UndoManager.Redo();
    f->Glyf->Entry(4).composite->components[0].glyphIndex = 0;
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(f->NumGlyphs(), 3);
}

TEST(GlyphSetRawTables, BlockingTablesAskOnceThenGoAndComeBackOnUndo) {
    // A GSUB whose script list lies past its end cannot be renumbered.
    auto f = MakeRichFont(4, {{MakeTag("GSUB"), Bytes{0, 1, 0, 0, 0, 0x40, 0, 0, 0, 0}}});
    Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({2});
    TGlyphSetResult r = DeleteSelectedGlyphs(*f);
    ASSERT_EQ(r.status, TGlyphSetStatus::NeedsConfirmation);
    EXPECT_NE(r.message.find("GSUB"), std::string::npos);
    EXPECT_EQ(f->NumGlyphs(), 4);
    EXPECT_FALSE(f->UndoManager.CanUndo());
    ASSERT_TRUE(DeleteSelectedGlyphs(*f, true).Changed());
    EXPECT_EQ(f->FindRaw("GSUB"), nullptr);
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(ImageOf(*f), before);

    // Appending needs no question; inserting at the top does.
    EXPECT_TRUE(InsertGlyphs(*f, InsertAfterLast, 1).Changed());
    EXPECT_NE(f->FindRaw("GSUB"), nullptr);
    EXPECT_EQ(InsertGlyphs(*f, InsertAtTop, 1).status, TGlyphSetStatus::NeedsConfirmation);
}

TEST(GlyphSetRawTables, VmtxHdmxAndLTSHFollowTheGlyphs) {
    // 3 glyphs; vmtx with two long metrics; hdmx one record at 10 ppem; LTSH.
    Bytes vhea(36, 0);
    vhea[35] = 2;
    Bytes vmtx = {0, 100, 0, 1, 0, 101, 0, 2, 0, 3};
    Bytes hdmx = {0, 0, 0, 1, 0, 0, 0, 8, 10, 9, 1, 2, 3, 0, 0, 0};
    Bytes ltsh = {0, 0, 0, 3, 7, 8, 9};
    auto f = MakeRichFont(
        3, {{MakeTag("vhea"), vhea}, {MakeTag("vmtx"), vmtx}, {MakeTag("hdmx"), hdmx}, {MakeTag("LTSH"), ltsh}});
    Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({2});
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    EXPECT_EQ(f->FindRaw("LTSH")->data, (Bytes{0, 0, 0, 2, 7, 9}));
    EXPECT_EQ(f->FindRaw("hdmx")->data, (Bytes{0, 0, 0, 1, 0, 0, 0, 4, 10, 9, 1, 3}));
    EXPECT_EQ(f->FindRaw("vmtx")->data, (Bytes{0, 100, 0, 1, 0, 101, 0, 3}));
    EXPECT_EQ(f->FindRaw("vhea")->data[35], 2);
    f->Glyf->SetSelection({1});
    ASSERT_TRUE(InsertGlyphs(*f, InsertAfterSelected, 1).Changed());
    EXPECT_EQ(f->FindRaw("LTSH")->data, (Bytes{0, 0, 0, 3, 7, 1, 9}));
    UndoAll(*f);
    EXPECT_EQ(ImageOf(*f), before);
}

// A cmap with a (3,10) format 12 subtable: codes 0x10000..0x10004 -> ids 1..5.
std::unique_ptr<TFTcmap> Format12Cmap() {
    Writer w;
    w.U16(0);
    w.U16(1);
    w.U16(3);
    w.U16(10);
    w.U32(12);
    w.U16(12);
    w.U16(0);
    w.U32(28);
    w.U32(0);
    w.U32(1);
    w.U32(0x10000);
    w.U32(0x10004);
    w.U32(1);
    auto c = std::make_unique<TFTcmap>();
    std::vector<std::string> warnings;
    EXPECT_TRUE(c->Read(w.Data(), warnings));
    c->AddSubtable(3, 1, 4, 0);
    return c;
}

TEST(GlyphSetRawTables, Format12IsSplitAndRestoredExactly) {
    auto f = MakeRichFont(7);
    f->Cmap = Format12Cmap();
    Bytes before = ImageOf(*f);
    const Bytes raw = f->Cmap->Subtable(f->Cmap->FindSubtable(3, 10))->raw;
    f->Glyf->SetSelection({3, 6});  // ids 2 and 5
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    const Bytes& now = f->Cmap->Subtable(f->Cmap->FindSubtable(3, 10))->raw;
    Reader r(now);
    r.Seek(12);
    ASSERT_EQ(r.U32(), 2u);  // (0x10000 -> 1), (0x10002..0x10003 -> 2)
    EXPECT_EQ(r.U32(), 0x10000u);
    EXPECT_EQ(r.U32(), 0x10000u);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0x10002u);
    EXPECT_EQ(r.U32(), 0x10003u);
    EXPECT_EQ(r.U32(), 2u);
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(f->Cmap->Subtable(f->Cmap->FindSubtable(3, 10))->raw, raw);
    EXPECT_EQ(ImageOf(*f), before);
}

// Mapping edits between a deletion and its undo (the Cmap and Platform
// dialogs store at once, outside the history): the undo puts mappings back
// by their subtable's pair and code, never a code twice, never into another
// subtable, and a raw subtable edited since keeps the edit.
TEST(GlyphSetDelete, UndoAfterMappingEditsKeepsTheCmapSortedAndUnique) {
    const struct {
        const char* what;
        std::function<void(TFTfont&)> edit;
        std::vector<TCmapMapping> unicode;  // (3,1) after the undo
    } cases[] = {
        {"nothing between: exact", [](TFTfont&) {}, {{0x41, 0}, {0x42, 1}, {0x43, 2}, {0x44, 3}, {0x45, 4}}},
        {"the deleted glyph's code mapped again",
         [](TFTfont& f) { f.Cmap->SetMapping(3, 1, 0x43, 0); },
         {{0x41, 0}, {0x42, 1}, {0x43, 0}, {0x44, 3}, {0x45, 4}}},
        {"a subtable added before",
         [](TFTfont& f) { f.Cmap->AddSubtable(0, 3, 4, 0); },
         {{0x41, 0}, {0x42, 1}, {0x43, 2}, {0x44, 3}, {0x45, 4}}},
        {"the subtable deleted", [](TFTfont& f) { f.Cmap->DeleteSubtable(f.Cmap->FindSubtable(3, 1)); }, {}},
    };
    for (const auto& c : cases) {
        auto f = MakeRichFont(5);
        f->Glyf->SetSelection({3});  // glyph id 2, code 0x43
        ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
        c.edit(*f);
        ASSERT_TRUE(f->UndoManager.Undo()) << c.what;
        const size_t at = f->Cmap->FindSubtable(3, 1);
        EXPECT_EQ(at ? f->Cmap->Subtable(at)->mappings : std::vector<TCmapMapping>{}, c.unicode) << c.what;
        if (const size_t added = f->Cmap->FindSubtable(0, 3)) {
            EXPECT_TRUE(f->Cmap->Subtable(added)->mappings.empty()) << c.what << ": nothing lands in another subtable";
        }
    }
    // A format 12 subtable edited after the deletion keeps the edit.
    auto f = MakeRichFont(7);
    f->Cmap = Format12Cmap();
    const size_t full = f->Cmap->FindSubtable(3, 10);
    f->Glyf->SetSelection({3});
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    ASSERT_TRUE(f->Cmap->SetLongMapping(full, 0x1F600, 1));
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(f->Cmap->LongCodeGlyph(f->Cmap->FindSubtable(3, 10), 0x1F600), 1) << "renumbered, not overwritten";
}

// Undoing an insertion that took in ids beyond the font gives each subtable
// (found by pair) its own list back, sorted and unique, whatever subtable or
// code was added in between.
TEST(GlyphSetInsert, UndoAfterMappingEditsKeepsMappingsInTheirSubtables) {
    const struct {
        const char* what;
        std::function<void(TFTfont&)> edit;
        std::vector<TCmapMapping> unicode;  // (3,1) after the undo
    } cases[] = {
        {"nothing between: exact", [](TFTfont&) {}, {{0x41, 0}, {0x42, 1}, {0x43, 2}, {0x50, 4}}},
        {"a subtable added before",
         [](TFTfont& f) { f.Cmap->AddSubtable(0, 3, 4, 0); },
         {{0x41, 0}, {0x42, 1}, {0x43, 2}, {0x50, 4}}},
        {"a code added",
         [](TFTfont& f) { f.Cmap->SetMapping(3, 1, 0x44, 0); },
         {{0x41, 0}, {0x42, 1}, {0x43, 2}, {0x44, 0}, {0x50, 4}}},
        {"the subtable deleted", [](TFTfont& f) { f.Cmap->DeleteSubtable(f.Cmap->FindSubtable(3, 1)); }, {}},
    };
    for (const auto& c : cases) {
        auto f = MakeRichFont(3);
        f->Cmap->SetMapping(3, 1, 0x50, 4);  // beyond the font: taken in by the insertion
        f->Glyf->SetSelection({2});
        ASSERT_TRUE(InsertGlyphs(*f, InsertBeforeSelected, 2).Changed()) << c.what;
        c.edit(*f);
        ASSERT_TRUE(f->UndoManager.Undo()) << c.what << f->UndoManager.LastError();
        const size_t at = f->Cmap->FindSubtable(3, 1);
        EXPECT_EQ(at ? f->Cmap->Subtable(at)->mappings : std::vector<TCmapMapping>{}, c.unicode) << c.what;
        if (const size_t added = f->Cmap->FindSubtable(0, 3)) {
            EXPECT_TRUE(f->Cmap->Subtable(added)->mappings.empty()) << c.what << ": nothing lands in another subtable";
        }
    }
}

TEST(GlyphSetClear, SimpleGlyphsEmptiedOthersKeptUndoRestores) {
    auto f = MakeRichFont(4);
    f->Glyf->EditSimple(2)->instructions = {0xB0, 0x01};
    f->Glyf->Entry(4) = CompositeEntry({Component(0)});
    Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({2, 3, 4});
    ASSERT_TRUE(ClearSelectedGlyphs(*f).Changed());
    EXPECT_EQ(f->Glyf->Kind(2), GlyphEmpty);
    EXPECT_EQ(f->Glyf->Kind(3), GlyphEmpty);
    EXPECT_EQ(f->Glyf->Kind(4), GlyphComposite);
    EXPECT_EQ(f->Glyf->SelectedCount(), 1);  // the composite stays selected
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(f->Glyf->EditSimple(2)->instructions, (std::vector<uint8_t>{0xB0, 0x01}));
    EXPECT_EQ(ImageOf(*f), before);
    f->Glyf->SetSelection({});
    EXPECT_EQ(ClearSelectedGlyphs(*f).status, TGlyphSetStatus::Nothing);
}

TEST(GlyphSetPaste, ScalesToThisFontsUnitsPerEm) {
    auto src = MakeRichFont(5);
    src->Head->unitsPerEm = 2048;
    src->Glyf->SetSelection({2, 3, 4});
    Bytes block = CopySelectedGlyphs(*src);
    auto dst = MakeRichFont(6);  // 1000 units
    dst->Glyf->SetSelection({1, 5, 6});
    ASSERT_TRUE(PasteGlyphs(*dst, block).Changed());
    EXPECT_DOUBLE_EQ(Width(*dst, 1), 20 * 1000.0 / 2048);
    EXPECT_DOUBLE_EQ(Width(*dst, 5), 30 * 1000.0 / 2048);
    EXPECT_DOUBLE_EQ(Width(*dst, 6), 40 * 1000.0 / 2048);
}

TEST(GlyphSetPaste, CountsDifferGlyphsGoToTheirNumbersAndUndoRestoresComposites) {
    auto src = MakeRichFont(9);
    src->Glyf->Entry(3) = CompositeEntry({Component(0)});
    src->Glyf->SetSelection({3, 5, 6});
    Bytes block = CopySelectedGlyphs(*src);
    auto dst = MakeRichFont(6);
    dst->Glyf->Entry(5) = CompositeEntry({Component(1, 3, 4)});
    dst->Glyf->Entry(6) = TGlyphEntry{};
    Bytes before = ImageOf(*dst);
    dst->Glyf->SetSelection({1});
    ASSERT_TRUE(PasteGlyphs(*dst, block).Changed());
    ASSERT_EQ(dst->Glyf->Kind(3), GlyphComposite);
    EXPECT_TRUE(dst->Glyf->Composite(3)->components.empty());  // no components travel
    EXPECT_EQ(Width(*dst, 5), 50);
    EXPECT_EQ(Width(*dst, 6), 60);
    ASSERT_TRUE(dst->UndoManager.Undo());
    ASSERT_EQ(dst->Glyf->Kind(5), GlyphComposite);
    EXPECT_EQ(dst->Glyf->Composite(5)->components[0], Component(1, 3, 4));
    EXPECT_EQ(dst->Glyf->Kind(6), GlyphEmpty);
    EXPECT_EQ(ImageOf(*dst), before);
}

// Where each pasted record lands: by selection when the counts match, else by
// its stored number, appended in order when that lies beyond the font. Glyph
// number g of the source is a square of width 1000 + g, of the target one of
// width 10g, so the widths name what each glyph holds.
TEST(GlyphSetPaste, PlacesOfRecordsAndExactUndoRedo) {
    struct Case {
        const char* what;
        std::vector<int> copied;      // source glyph numbers (of 12)
        std::vector<int> selected;    // in the 6-glyph target
        std::map<int, double> width;  // target glyph number -> width after the paste
        int count;                    // glyphs after the paste
    };
    const Case cases[] = {
        {"matching selection", {2, 5, 12}, {1, 3, 4}, {{1, 1002}, {3, 1005}, {4, 1012}, {2, 20}, {6, 60}}, 6},
        {"no selection, inside the font", {2, 5}, {}, {{2, 1002}, {5, 1005}, {1, 10}, {6, 60}}, 6},
        {"beyond the font", {8, 10, 12}, {}, {{7, 1008}, {8, 1010}, {9, 1012}, {6, 60}}, 9},
        {"a mix, selection of another count", {2, 9, 11}, {1}, {{2, 1002}, {7, 1009}, {8, 1011}, {1, 10}}, 8},
    };
    auto src = MakeRichFont(12);
    for (int g = 1; g <= 12; ++g)
        *src->Glyf->EditSimple(g) = Square(0, 0, 1000 + g, 1000 + g);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        src->Glyf->SetSelection(c.copied);
        const Bytes block = CopySelectedGlyphs(*src);
        auto f = MakeRichFont(6);
        AddPair(*f, 1, 5, -40);
        const Bytes before = ImageOf(*f);
        f->Glyf->SetSelection(c.selected);
        ASSERT_TRUE(PasteGlyphs(*f, block).Changed());
        EXPECT_EQ(f->UndoManager.LevelCount(), 1);
        ASSERT_EQ(f->NumGlyphs(), c.count);
        for (auto [g, w] : c.width)
            EXPECT_EQ(Width(*f, g), w) << "glyph " << g;
        for (int g = 7; g <= c.count; ++g) {
            // Appended as Add appends: the first glyph's metrics, an own name.
            EXPECT_EQ(f->Hmtx->Get(g).advanceWidth, 501) << g;
            TNameFormat2 name;
            ASSERT_TRUE(f->Post->GetName(g, name));
            EXPECT_GE(name.index, 258) << g;
            EXPECT_TRUE(f->Glyf->IsSelected(g)) << g;
        }
        EXPECT_EQ(GlyphOf(*f, 0x46), 5);
        EXPECT_EQ(Pairs(*f)[0], (TovlKerningPair{1, 5, -40}));
        const Bytes after = ImageOf(*f);
        ASSERT_TRUE(f->UndoManager.Undo()) << f->UndoManager.LastError();
        EXPECT_EQ(f->NumGlyphs(), 6);
        EXPECT_EQ(ImageOf(*f), before);
        ASSERT_TRUE(f->UndoManager.Redo()) << f->UndoManager.LastError();
        EXPECT_EQ(ImageOf(*f), after);
        ASSERT_TRUE(f->UndoManager.Undo());
        EXPECT_EQ(ImageOf(*f), before);
    }
}

TEST(GlyphSetPaste, RefusedWhenTheAppendedGlyphsWouldPass65535) {
    std::vector<TGlyphEntry> glyphs(65534);
    auto f = MakeFont(std::move(glyphs));
    auto src = MakeRichFont(3);
    src->Glyf->Entry(1) = TGlyphEntry{};
    src->Glyf->Entry(2) = TGlyphEntry{};
    src->Glyf->SetSelection({1, 2});
    Bytes block = CopySelectedGlyphs(*src);
    ASSERT_EQ(block.size(), 20u);
    // Records numbered 1 and 2 stay inside any font; number both 65535.
    for (size_t at : {12, 13, 16, 17})
        block[at] = 0xFF;
    TGlyphSetResult r = PasteGlyphs(*f, block);
    EXPECT_EQ(r.status, TGlyphSetStatus::Refused);
    EXPECT_FALSE(f->UndoManager.CanUndo());
    EXPECT_EQ(f->NumGlyphs(), 65534);
}

Bytes GoodBlock() {
    auto src = MakeRichFont(2);
    src->Glyf->SetSelection({1, 2});
    return CopySelectedGlyphs(*src);
}

TEST(GlyphSetPaste, MalformedBlocksChangeNothing) {
    auto put32 = [](Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    const Bytes good = GoodBlock();
    // Offsets: 0 layout, 4 unitsPerEm, 8 n, 12 first record head, 16 its
    // 44-byte header (numberOfContours at 16, numberOfPoints at 20), 60 its points.
    struct Case {
        const char* what;
        Bytes block;
    };
    Bytes truncated(good.begin(), good.end() - 1);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes badFlag = good;
    badFlag[60] = 2;
    Bytes hugeX = good;
    double big = 1e300;
    std::memcpy(&hugeX[64], &big, 8);
    const Case cases[] = {
        {"header only", Bytes(good.begin(), good.begin() + 10)},
        {"truncated", truncated},
        {"trailing bytes", trailing},
        {"layout", put32(good, 0, 99)},
        {"zero unitsPerEm", put32(good, 4, 0)},
        {"negative unitsPerEm", put32(good, 4, 0xFFFFFFFF)},
        {"count beyond size", put32(good, 8, 0x7FFFFFFF)},
        {"glyph number 0", put32(good, 12, 0)},
        {"unknown kind", put32(good, 12, 0x00050001)},
        {"point count beyond size", put32(good, 20, 1000)},
        {"negative contours", put32(good, 16, 0xFFFF)},
        {"on-curve flag", badFlag},
        {"coordinate", hugeX},
    };
    for (const Case& c : cases) {
        auto f = MakeRichFont(3);
        f->Glyf->SetSelection({1});
        Bytes before = ImageOf(*f);
        TGlyphSetResult r = PasteGlyphs(*f, c.block);
        EXPECT_EQ(r.status, TGlyphSetStatus::Refused) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
        EXPECT_FALSE(f->UndoManager.CanUndo()) << c.what;
        EXPECT_EQ(ImageOf(*f), before) << c.what;
    }
    // Coordinates that only leave the range once scaled are refused too.
    auto f = MakeRichFont(3);
    auto src = MakeRichFont(2);
    src->Glyf->EditSimple(2)->points[2].x = 20000;
    src->Head->unitsPerEm = 16;
    src->Glyf->SetSelection({2});
    EXPECT_EQ(PasteGlyphs(*f, CopySelectedGlyphs(*src)).status, TGlyphSetStatus::Refused);
}

TEST(GlyphSetSequence, UndoingEverythingGivesTheOriginalBytes) {
    auto f = MakeRichFont(20);
    f->Glyf->Entry(20) = CompositeEntry({Component(1), Component(15)});
    for (uint16_t l = 0; l < 19; l += 3)
        AddPair(*f, l, uint16_t(18 - l), int16_t(-l));
    f->Cmap->SetMapping(3, 1, 0x20, 7);
    const Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({3, 4, 10});
    ASSERT_TRUE(InsertGlyphs(*f, InsertAfterSelected, 3).Changed());
    f->Glyf->SetSelection({1, 2, 9, 17});
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    f->Glyf->SetSelection({5, 6});
    Bytes block = CopySelectedGlyphs(*f);
    f->Glyf->SetSelection({3, 8, 22});
    ASSERT_TRUE(ClearSelectedGlyphs(*f).Changed());
    f->Glyf->SetSelection({7, 23});
    ASSERT_TRUE(PasteGlyphs(*f, block).Changed());
    ASSERT_TRUE(InsertGlyphs(*f, InsertAtTop, 2).Changed());
    f->Glyf->SetSelection({4, 5, 6});
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    UndoAll(*f);
    EXPECT_EQ(ImageOf(*f), before);
    while (f->UndoManager.CanRedo())
        ASSERT_TRUE(f->UndoManager.Redo());
    UndoAll(*f);
    EXPECT_EQ(ImageOf(*f), before);
}

// A simple glyph is held compact from reading until something changes it,
// then editable. Both forms must give the same file, the same clipboard
// block and the same undo records, whatever mix of them a command meets.
TEST(GlyphForms, CommandsGiveTheSameBytesWhateverFormTheGlyphsAreIn) {
    auto made = MakeRichFont(24);
    made->Glyf->EditSimple(3)->instructions = {0xB0, 0x01, 0x2C};
    made->Glyf->EditSimple(7)->points[2] = {false, 333, 171};
    made->Glyf->Entry(24) = CompositeEntry({Component(2, 5, 5), Component(9)});
    AddPair(*made, 4, 9, -20);
    const Bytes image = ImageOf(*Load(ImageOf(*made)));  // as this program writes it
    struct Case {
        const char* name;
        int editableFrom, editableStep;  // glyph numbers turned editable before the commands
    };
    const Case cases[] = {{"all compact", 0, 0}, {"every other editable", 1, 2}, {"all editable", 1, 1}};
    std::vector<std::vector<Bytes>> results;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Load(image);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->Glyf->IsCompact(1));
        for (int g = c.editableFrom; c.editableStep && g <= 23; g += c.editableStep)
            ASSERT_TRUE(f->Glyf->EditSimple(g));
        EXPECT_EQ(ImageOf(*f), image);
        std::vector<Bytes> steps;
        auto record = [&](Bytes b) {
            steps.push_back(std::move(b));
            steps.push_back(ImageOf(*f));
            const std::string size = "undo bytes " + std::to_string(f->UndoManager.MemSize());
            steps.push_back(Bytes(size.begin(), size.end()));
        };
        f->Glyf->SetSelection({2, 3, 7, 24});
        record(CopySelectedGlyphs(*f));
        f->Glyf->SetSelection({3, 7, 11});
        ASSERT_TRUE(ClearSelectedGlyphs(*f).Changed());
        record({});
        f->Glyf->SetSelection({5, 6, 8, 9});
        ASSERT_TRUE(PasteGlyphs(*f, steps[0]).Changed());
        record({});
        f->Glyf->SetSelection({4, 10});
        ASSERT_TRUE(InsertGlyphs(*f, InsertBeforeSelected, 2).Changed());
        record({});
        f->Glyf->SetSelection({1, 13, 14, 20});
        ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
        record({});
        UndoAll(*f);
        EXPECT_EQ(ImageOf(*f), image);
        while (f->UndoManager.CanRedo())
            ASSERT_TRUE(f->UndoManager.Redo());
        record({});
        UndoAll(*f);
        EXPECT_EQ(ImageOf(*f), image);
        results.push_back(std::move(steps));
    }
    for (size_t i = 1; i < results.size(); ++i) {
        ASSERT_EQ(results[i].size(), results[0].size());
        for (size_t k = 0; k < results[0].size(); ++k)
            EXPECT_EQ(results[i][k], results[0][k]) << cases[i].name << " step " << k;
    }
}

// Undoing a command over a compact glyph brings the outline back in the
// editable form; the file stays the same bytes.
TEST(GlyphForms, UndoneGlyphsWriteTheBytesTheyWereReadFrom) {
    auto f = Load(ImageOf(*MakeRichFont(6)));
    ASSERT_TRUE(f);
    const Bytes before = ImageOf(*f);
    f->Glyf->SetSelection({2});
    ASSERT_TRUE(ClearSelectedGlyphs(*f).Changed());
    Bytes block = CopySelectedGlyphs(*f);
    f->Glyf->SetSelection({1, 3});
    block = CopySelectedGlyphs(*f);
    f->Glyf->SetSelection({4, 5});
    ASSERT_TRUE(PasteGlyphs(*f, block).Changed());
    UndoAll(*f);
    for (int g : {2, 4, 5})
        EXPECT_FALSE(f->Glyf->IsCompact(g)) << g;
    EXPECT_TRUE(f->Glyf->IsCompact(6));
    EXPECT_EQ(ImageOf(*f), before);
}

// A fuzzed font mapped code 0x25 to glyph 65,491 of 212; inserting, pasting,
// clearing and deleting then undoing left it at 65,464. Ids that name no
// glyph stay as they are in every command and its undo, also those that
// name an inserted glyph for a while.
TEST(GlyphSetBadInput, IdsBeyondTheFontStayAsTheyAreAndUndoGivesTheBytesBack) {
    auto made = MakeRichFont(20);
    made->Glyf->Entry(20) = CompositeEntry({Component(1), Component(22), Component(60000)});
    made->Cmap->SetMapping(3, 1, 0x25, 65491);
    made->Cmap->SetMapping(3, 1, 0x26, 21);  // names an inserted glyph while the insertion stands
    AddPair(*made, 5, 60000, -7);
    AddPair(*made, 21, 3, -9);
    auto f = Load(ImageOf(*made));
    ASSERT_TRUE(f);
    int warnings = 0;
    for (const auto& p : f->Problems)
        if (p.find("beyond") != std::string::npos) {
            ++warnings;
            EXPECT_EQ(p,
                      "cmap, kern, glyf components: glyph ids beyond the font's 20 glyphs refer to no glyph and "
                      "are kept as they are");
        }
    EXPECT_EQ(warnings, 1);
    const Bytes before = ImageOf(*f);

    f->Glyf->SetSelection({3, 8, 15});
    ASSERT_TRUE(InsertGlyphs(*f, InsertBeforeSelected, 2).Changed());
    EXPECT_EQ(GlyphOf(*f, 0x25), 65491);
    EXPECT_EQ(GlyphOf(*f, 0x26), 21);
    EXPECT_EQ(Pairs(*f)[0].right, 60000);
    EXPECT_EQ(f->Glyf->Composite(26)->components[2].glyphIndex, 60000);
    f->Glyf->SetSelection({1, 2});
    Bytes block = CopySelectedGlyphs(*f);
    f->Glyf->SetSelection({5, 6});
    ASSERT_TRUE(PasteGlyphs(*f, block).Changed());
    f->Glyf->SetSelection({4, 9});
    ASSERT_TRUE(ClearSelectedGlyphs(*f).Changed());
    f->Glyf->SetSelection({1, 2, 12});
    ASSERT_TRUE(DeleteSelectedGlyphs(*f).Changed());
    EXPECT_EQ(GlyphOf(*f, 0x25), 65491);
    UndoAll(*f);
    EXPECT_EQ(ImageOf(*f), before);
    while (f->UndoManager.CanRedo())
        ASSERT_TRUE(f->UndoManager.Redo());
    UndoAll(*f);
    EXPECT_EQ(ImageOf(*f), before);

    // Pasting glyphs numbered beyond the font appends them.
    auto other = MakeRichFont(22);
    other->Glyf->SetSelection({21, 22});
    const Bytes beyond = CopySelectedGlyphs(*other);
    f->Glyf->SetSelection({2});
    ASSERT_TRUE(PasteGlyphs(*f, beyond).Changed());
    EXPECT_EQ(f->NumGlyphs(), 22);
    EXPECT_EQ(GlyphOf(*f, 0x26), 21);
    UndoAll(*f);
    EXPECT_EQ(ImageOf(*f), before);
}

}  // namespace
}  // namespace ovl::test
