// A dialog's edit as one transaction: rollback, one level, exact undo and redo.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "font/font.h"
#include "font/table_transaction.h"

namespace ovl::test {
namespace {

std::unique_ptr<TFTfont> TwoGlyphs() {
    auto f = MakeFont({SimpleEntry(Square(0, 0, 100, 100)), CompositeEntry({Component(0, 10, 20)})});
    f->RawTables.push_back({MakeTag("kern"), {0, 1, 0, 0, 0, 0, 0, 0}});  // kept unread
    f->Name = std::make_unique<TFTname>();
    return f;
}

TEST(TableTransaction, CancelPutsBackTablesCreatedOrDroppedAndTheModifiedFlag) {
    auto f = TwoGlyphs();
    const Bytes before = ImageOf(*f);
    f->Modified = false;
    {
        TTableTransaction edit(*f, "Kerning", kPartKern | kPartRaw | kPartName);
        // A new table replaces the raw one; the name table goes.
        f->Kern = std::make_unique<TFTkern>();
        TKerningSubTable sub;
        sub.AddPair({0, 1, -50});
        f->Kern->AddSubtable(sub);
        f->RemoveTableRecord("kern");
        f->Name.reset();
        f->Modified = true;
        EXPECT_TRUE(edit.Changed());
        edit.Rollback();
    }
    EXPECT_FALSE(f->Modified);
    EXPECT_EQ(f->Kern, nullptr);
    ASSERT_NE(f->Name, nullptr);
    EXPECT_EQ(ImageOf(*f), before);
    EXPECT_EQ(f->UndoManager.LevelCount(), 0);
    {
        // Left without Commit (an error on the way out): rolled back as well.
        TTableTransaction edit(*f, "Naming", kPartName);
        f->Name.reset();
    }
    EXPECT_NE(f->Name, nullptr);
}

TEST(TableTransaction, OnlyAWrittenChangeMakesALevelAndUndoRedoSwapTheBytes) {
    auto f = TwoGlyphs();
    const Bytes before = ImageOf(*f);
    f->Modified = false;
    {
        // An empty gasp table is not written: nothing changed for the file.
        TTableTransaction edit(*f, "Grayscale", kPartGasp);
        f->Gasp = std::make_unique<TFTGasp>();
        EXPECT_FALSE(edit.Changed());
        EXPECT_FALSE(edit.Commit());
    }
    EXPECT_FALSE(f->Modified);
    EXPECT_EQ(f->UndoManager.LevelCount(), 0);

    {
        TTableTransaction edit(*f, "Composite Glyph", kPartHhea, {2, 99});  // 99: no such glyph
        f->Glyf->Composite(2)->components[0].dx = 70;
        EXPECT_TRUE(edit.Commit());
    }
    EXPECT_TRUE(f->Modified);
    const Bytes after = ImageOf(*f);
    EXPECT_NE(after, before);
    ASSERT_EQ(f->UndoManager.LevelCount(), 1);
    EXPECT_EQ(f->UndoManager.UndoCaption(), "Composite Glyph");
    // The level counts the glyph it holds against the history's memory limit.
    const int64_t held = f->UndoManager.MemSize() - TvrcUndoRedoRepeat::kRecordOverhead;
    EXPECT_GE(held, 10 + 4);  // a composite glyph's header and one component
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(ImageOf(*f), before);
    ASSERT_TRUE(f->UndoManager.Redo());
    EXPECT_EQ(ImageOf(*f), after);
    ASSERT_TRUE(f->UndoManager.Undo());
    EXPECT_EQ(f->Glyf->Composite(2)->components[0].dx, 10);
}

}  // namespace
}  // namespace ovl::test
