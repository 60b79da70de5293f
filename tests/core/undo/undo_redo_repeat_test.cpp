/*
 * Tests the undo, redo and repeat manager through TestDoc, whose Command and RepeatableCommand
 * open a level, change cells and store records that log "+index:delta" when run. The cases cover
 * abandoning empty levels and dropping redo levels, grouping of levels with the same caption, and
 * the count and memory limits. They also cover captions cut to 25 characters and the menu texts
 * built from them, the repeat list, switching the manager off, misuse messages, nested updates,
 * failing callbacks, and records attached to the level below the open one. Each parameterised
 * suite names its tests after the case's name field.
 */
#include "undo/undo_redo_repeat.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "undo_test_doc.h"

namespace ovl {
namespace {

using undotest::EncodeAdd;
using undotest::TestDoc;
using undotest::Throwing;
using Strings = std::vector<std::string>;

// --- Levels: abandoning, redo removal, order of records ---------------------

struct EmptyLevelCase {
    const char* name;
    int commands;      // levels made before the empty update
    int undos;         // undone before it
    int wantPosition;  // after the empty update
};

class EmptyLevel : public ::testing::TestWithParam<EmptyLevelCase> {};

// An update that stores nothing leaves no level behind but still removes redo levels. With three
// levels and one undone, position is 2, level 3 is gone and the empty level is abandoned, so
// position and count are both 2.
TEST_P(EmptyLevel, IsAbandonedAndRemovesRedoLevels) {
    const EmptyLevelCase& c = GetParam();
    TestDoc doc;
    // Without this, the repeated "Move points" commands would merge into one level.
    doc.undo.SetAllowGroupUndo(false);
    for (int i = 0; i < c.commands; ++i)
        doc.Command("Move points", {{0, 1}});
    for (int i = 0; i < c.undos; ++i)
        ASSERT_TRUE(doc.undo.Undo());

    doc.undo.BeginUpdate("Nothing");
    doc.undo.EndUpdate();

    EXPECT_EQ(doc.undo.Position(), c.wantPosition);
    EXPECT_EQ(doc.undo.LevelCount(), c.wantPosition);
    EXPECT_FALSE(doc.undo.CanRedo());
    EXPECT_EQ(doc.undo.CanUndo(), c.wantPosition > 0);
    EXPECT_EQ(doc.undo.UndoCaptions().size(), static_cast<size_t>(c.wantPosition));
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyLevel,
                         ::testing::Values(EmptyLevelCase{"EmptyHistory", 0, 0, 0},
                                           EmptyLevelCase{"TwoApplied", 2, 0, 2},
                                           EmptyLevelCase{"OneOfThreeUndone", 3, 1, 2},
                                           EmptyLevelCase{"AllUndone", 2, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UndoRedoRepeat, NewCommandAfterUndoDropsTheUndoneLevel) {
    TestDoc doc;
    doc.Command("First", {{0, 1}});
    doc.Command("Second", {{1, 2}});
    ASSERT_TRUE(doc.undo.Undo());
    ASSERT_TRUE(doc.undo.CanRedo());
    const size_t recordsBefore = doc.undo.RecordCount();

    doc.undo.BeginUpdate("Third");
    // BeginUpdate already drops the redo level, so its record stops counting before anything new
    // is stored.
    EXPECT_EQ(doc.undo.RecordCount(), recordsBefore - 1);  // the redo record of "Second" is gone
    doc.Apply(2, 3);
    doc.undo.EndUpdate();

    EXPECT_FALSE(doc.undo.CanRedo());
    EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"Third", "First"}));
    // Second stays undone: its change to cell 1 went away with the dropped level.
    EXPECT_EQ(doc.values[1], 0);
}

TEST(UndoRedoRepeat, UndoRunsLastToFirstAndRedoRunsReversalOfFirstFirst) {
    TestDoc doc;
    doc.Command("Three", {{0, 1}, {1, 2}, {2, 3}});
    doc.log.clear();

    ASSERT_TRUE(doc.undo.Undo());
    // Undo runs the records newest first, each storing a reversing record; Redo then runs those
    // records so that the reversal of the first change comes first, as the logged +0:1 shows.
    EXPECT_EQ(doc.log, (Strings{"+2:-3", "+1:-2", "+0:-1"}));
    doc.log.clear();

    ASSERT_TRUE(doc.undo.Redo());
    EXPECT_EQ(doc.log, (Strings{"+0:1", "+1:2", "+2:3"}));
    doc.log.clear();

    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_EQ(doc.log, (Strings{"+2:-3", "+1:-2", "+0:-1"}));
    // A second undo after the redo behaves like the first, and all eight cells are back at zero.
    EXPECT_EQ(doc.values, std::vector<int64_t>(8, 0));
}

TEST(UndoRedoRepeat, AddUndoOutsideAnUpdateStoresNothing) {
    TestDoc doc;
    doc.Apply(0, 5);
    // Apply outside an update is not recorded, so nothing counts and there is nothing to undo.
    EXPECT_EQ(doc.undo.RecordCount(), 0u);
    EXPECT_EQ(doc.undo.MemSize(), 0);
    EXPECT_FALSE(doc.undo.CanUndo());
}

struct GroupCase {
    const char* name;
    bool allowGroup;
    const char* second;
    bool undoBetween;  // Undo + Redo between the two commands
    int wantLevels;
};

class GroupUndo : public ::testing::TestWithParam<GroupCase> {};

// The second command continues the first level only when grouping is allowed, the caption is the
// same and no undo or redo came between; "Move Points" shows that the comparison is
// case-sensitive.
TEST_P(GroupUndo, SameCaptionRightAfterAnUpdateContinuesTheLevel) {
    const GroupCase& c = GetParam();
    TestDoc doc;
    doc.undo.SetAllowGroupUndo(c.allowGroup);
    doc.Command("Move points", {{0, 1}});
    if (c.undoBetween) {
        ASSERT_TRUE(doc.undo.Undo());
        ASSERT_TRUE(doc.undo.Redo());
    }
    doc.Command(c.second, {{0, 10}});
    EXPECT_EQ(doc.undo.LevelCount(), c.wantLevels);

    // Undoing everything must bring cell 0 back to zero whether the two commands share one level
    // or not.
    while (doc.undo.Undo()) {
    }
    EXPECT_EQ(doc.values[0], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupUndo,
                         ::testing::Values(GroupCase{"AllowedSameCaption", true, "Move points", false, 1},
                                           GroupCase{"AllowedOtherCaption", true, "Move Points", false, 2},
                                           GroupCase{"NotAllowed", false, "Move points", false, 2},
                                           GroupCase{"AllowedButUndoneBetween", true, "Move points", true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Limits ---------------------------------------------------------------

TEST(UndoRedoRepeat, MaxCountDropsTheOldestLevel) {
    TestDoc doc;
    doc.undo.SetMaxCount(2);
    doc.Command("First", {{0, 1}});
    doc.Command("Second", {{1, 1}});
    doc.Command("Third", {{2, 1}});

    // With at most two levels allowed, "First" was dropped when the third arrived.
    EXPECT_EQ(doc.undo.Position(), 2);
    EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"Third", "Second"}));
    EXPECT_TRUE(doc.undo.Undo());
    EXPECT_TRUE(doc.undo.Undo());
    EXPECT_FALSE(doc.undo.Undo());
    EXPECT_EQ(doc.values[0], 1);  // the first command can no longer be undone
}

TEST(UndoRedoRepeat, LoweringMaxCountAppliesAtOnce) {
    TestDoc doc;
    for (int i = 0; i < 5; ++i)
        doc.Command("Level " + std::to_string(i + 1), {{0, 1}});
    doc.undo.SetMaxCount(3);
    EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"Level 5", "Level 4", "Level 3"}));
    // A negative count is stored as 0, which means no limit.
    doc.undo.SetMaxCount(-4);
    EXPECT_EQ(doc.undo.MaxCount(), 0);
}

TEST(UndoRedoRepeat, MaxSizeBelowOneCommandEmptiesTheHistoryButKeepsRepeat) {
    TestDoc doc;
    // The open level's record and the repeat record together count 44 bytes, over 30; dropping the
    // level leaves only the 22-byte repeat record, which fits.
    doc.undo.SetMaxSize(30);  // one Add record alone counts 6 + 16 = 22 bytes
    doc.undo.BeginUpdate("Insert Glyphs");
    doc.ApplyRepeatable(0, 1);
    doc.undo.EndUpdate();

    EXPECT_FALSE(doc.undo.CanUndo());
    EXPECT_EQ(doc.undo.RecordCount(), 0u);
    EXPECT_TRUE(doc.undo.CanRepeat());
    EXPECT_EQ(doc.undo.RepeatCaption(), "Insert Glyphs");
    EXPECT_EQ(doc.undo.MemSize(), 22);
}

// A callback holding data of its own counts it, through undo and redo,
// and the memory limit drops the oldest level for it.
TEST(UndoRedoRepeat, HeldBytesCountAgainstTheMemoryLimit) {
    TvrcUndoRedoRepeat undo;
    undo.SetAllowGroupUndo(false);  // as a font's history
    int state = 0;
    // Each run swaps state and stores its own inverse holding 1000 bytes, so undo and redo keep
    // one such record per level.
    std::function<TUndoProc(int)> swap = [&](int value) -> TUndoProc {
        return [&, value](TUndoBlock, TUndoBlock, TUndoBlock) {
            const int was = state;
            state = value;
            undo.AddUndoHolding(1000, swap(was));
        };
    };
    for (int level = 1; level <= 2; ++level) {
        TUndoUpdateScope scope(undo, "Naming");
        undo.AddUndoHolding(1000, swap(state));
        state = level;
    }
    EXPECT_EQ(undo.MemSize(), 2 * (1000 + TvrcUndoRedoRepeat::kRecordOverhead));
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(state, 1);
    // After the undo, the reversing records hold the same amount, so memory is unchanged.
    EXPECT_EQ(undo.MemSize(), 2 * (1000 + TvrcUndoRedoRepeat::kRecordOverhead));
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(state, 2);
    // Two held records no longer fit under 1500, so the older level is dropped.
    undo.SetMaxSize(1500);
    EXPECT_EQ(undo.LevelCount(), 1);
    EXPECT_EQ(undo.MemSize(), 1000 + TvrcUndoRedoRepeat::kRecordOverhead);
}

TEST(UndoRedoRepeat, RepeatListLargerThanMaxSizeDoesNotHang) {
    TestDoc doc;
    // Even after the history is emptied, the 22-byte repeat record stays over the limit, and
    // nothing more can be dropped.
    doc.undo.SetMaxSize(10);  // smaller than even the repeat record
    doc.undo.BeginUpdate("Insert Glyphs");
    doc.ApplyRepeatable(0, 1);
    doc.undo.EndUpdate();
    EXPECT_FALSE(doc.undo.CanUndo());
    // Repeat still runs from the kept list and adds 1 again.
    EXPECT_TRUE(doc.undo.Repeat());
    EXPECT_EQ(doc.values[0], 2);
    doc.undo.SetMaxSize(5);
    EXPECT_EQ(doc.undo.RecordCount(), 0u);
}

TEST(UndoRedoRepeat, SizeLimitAboveFourGigabytesIsKept) {
    TestDoc doc;
    // CanUndo shows that the two-record command stayed, which a limit of 10 would have dropped.
    const int64_t limit = (int64_t{1} << 32) + 10;  // 10 if it were cut to 32 bits
    doc.undo.SetMaxSize(limit);
    doc.Command("First", {{0, 1}, {1, 1}});
    EXPECT_EQ(doc.undo.MaxSize(), limit);
    EXPECT_TRUE(doc.undo.CanUndo());
    // Negative sizes are stored as 0, meaning no limit.
    doc.undo.SetMaxSize(-1);
    EXPECT_EQ(doc.undo.MaxSize(), 0);
}

TEST(UndoRedoRepeat, MemSizeCountsBlocksPlusSixteenPerRecord) {
    TestDoc doc;
    doc.undo.BeginUpdate("Padded");
    doc.Apply(0, 1, std::vector<uint8_t>(100, 7));  // 6 + 100 + 16
    doc.Apply(1, 1);                                // 6 + 16
    doc.undo.EndUpdate();
    EXPECT_EQ(doc.undo.MemSize(), 122 + 22);
    ASSERT_TRUE(doc.undo.Undo());  // the reversing records have the same sizes
    EXPECT_EQ(doc.undo.MemSize(), 122 + 22);
}

// --- Captions and menus -----------------------------------------------------

struct CaptionCase {
    const char* name;
    std::string caption;
    std::string kept;
};

class CaptionCut : public ::testing::TestWithParam<CaptionCase> {};

// Every place a caption appears shows at most its first 25 characters. The cut counts characters,
// not bytes, so in the Utf8 case 24 letters plus one whole two-byte character are kept, 26 bytes.
TEST_P(CaptionCut, EveryQueryShowsAtMostTwentyFiveCharacters) {
    const CaptionCase& c = GetParam();
    TestDoc doc;
    doc.undo.BeginUpdate(c.caption);
    doc.ApplyRepeatable(0, 1);
    doc.undo.EndUpdate();
    EXPECT_EQ(doc.undo.UndoCaption(), c.kept);
    EXPECT_EQ(doc.undo.RepeatCaption(), c.kept);
    EXPECT_EQ(doc.undo.UndoCaptions(), Strings{c.kept});
    // The undo menu text is "&Undo " followed by the cut caption.
    EXPECT_EQ(doc.undo.UndoMenuState().caption, "&Undo " + c.kept);
    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_EQ(doc.undo.RedoCaption(), c.kept);
    EXPECT_EQ(doc.undo.RedoCaptions(), Strings{c.kept});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionCut,
    ::testing::Values(CaptionCase{"Short", "Clear Glyphs", "Clear Glyphs"},
                      CaptionCase{"Exactly25", "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrstuvwxy"},
                      CaptionCase{"Is26", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwxy"},
                      CaptionCase{"Long", std::string(80, 'x'), std::string(25, 'x')},
                      // 24 ASCII characters, then two two-byte characters: one is kept whole
                      CaptionCase{"Utf8", std::string(24, 'a') + "\xC3\xA9\xC3\xA9", std::string(24, 'a') + "\xC3\xA9"},
                      CaptionCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UndoRedoRepeat, CaptionListsAndMenuStates) {
    TestDoc doc;
    doc.Command("One", {{0, 1}});
    doc.Command("Two", {{0, 1}});
    doc.Command("Three", {{0, 1}});
    ASSERT_TRUE(doc.undo.Undo());

    EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"Two", "One"}));
    EXPECT_EQ(doc.undo.RedoCaptions(), (Strings{"Three"}));
    EXPECT_EQ(doc.undo.UndoMenuState().caption, "&Undo Two");
    EXPECT_TRUE(doc.undo.UndoMenuState().enabled);
    EXPECT_EQ(doc.undo.RedoMenuState().caption, "&Redo Three");
    // "Three" was an ordinary command, so there is no repeat list: the menu shows the bare text,
    // disabled.
    EXPECT_EQ(doc.undo.RepeatMenuState().caption, "R&epeat");
    EXPECT_FALSE(doc.undo.RepeatMenuState().enabled);
}

// --- Repeat -----------------------------------------------------------------

TEST(UndoRedoRepeat, RepeatMakesLevelsWithTheSameCaptionUndoneOneByOne) {
    TestDoc doc;
    doc.Command("Move points", {{1, 1}});
    doc.RepeatableCommand("Insert Glyphs", 0, 5);
    ASSERT_TRUE(doc.undo.Repeat());
    ASSERT_TRUE(doc.undo.Repeat());
    ASSERT_TRUE(doc.undo.Repeat());

    // 5 from the command plus three repeats of 5 makes 20; each repeat is a level of its own, so
    // each undo takes back 5.
    EXPECT_EQ(doc.values[0], 20);
    EXPECT_EQ(doc.undo.UndoCaptions(),
              (Strings{"Insert Glyphs", "Insert Glyphs", "Insert Glyphs", "Insert Glyphs", "Move points"}));
    // Repeat keeps the list it ran, so it can run again.
    EXPECT_TRUE(doc.undo.CanRepeat());

    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_EQ(doc.values[0], 15);
    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_EQ(doc.values[0], 10);
}

TEST(UndoRedoRepeat, UndoAndRedoEmptyTheRepeatList) {
    TestDoc doc;
    doc.RepeatableCommand("Insert Glyphs", 0, 1);
    ASSERT_TRUE(doc.undo.CanRepeat());
    ASSERT_TRUE(doc.undo.Undo());
    // Undo clears the repeat list and Redo does not bring it back; only a new repeatable command
    // fills it again.
    EXPECT_FALSE(doc.undo.CanRepeat());
    EXPECT_FALSE(doc.undo.Repeat());
    EXPECT_EQ(doc.undo.RepeatCaption(), "");
    ASSERT_TRUE(doc.undo.Redo());
    EXPECT_FALSE(doc.undo.CanRepeat());
    doc.RepeatableCommand("Insert Glyphs", 0, 1);
    EXPECT_TRUE(doc.undo.CanRepeat());
}

TEST(UndoRedoRepeat, RepeatLevelOfSeveralRecordsIsUndoneNewestFirst) {
    TestDoc doc;
    doc.undo.BeginUpdate("Two steps");
    doc.ApplyRepeatable(0, 1);
    doc.ApplyRepeatable(1, 2);
    doc.undo.EndUpdate();
    ASSERT_TRUE(doc.undo.Repeat());
    doc.log.clear();
    ASSERT_TRUE(doc.undo.Undo());
    // The repeat level's two records are undone newest first, as in a normal level.
    EXPECT_EQ(doc.log, (Strings{"+1:-2", "+0:-1"}));
}

// --- Active, misuse ---------------------------------------------------------

TEST(UndoRedoRepeat, InactiveManagerDoesNothingAndRefreshesNothing) {
    TestDoc doc;
    doc.RepeatableCommand("Insert Glyphs", 0, 1);
    doc.Command("Move points", {{1, 1}});
    ASSERT_TRUE(doc.undo.Undo());
    int refreshes = 0;
    // While the manager is inactive, nothing runs or records and no change notification is sent;
    // queries answer as if the history were empty, and the menu shows the bare text.
    doc.undo.SetActive(false);
    doc.undo.SetOnChange([&] { ++refreshes; });

    EXPECT_FALSE(doc.undo.Undo());
    EXPECT_FALSE(doc.undo.Redo());
    EXPECT_FALSE(doc.undo.Repeat());
    doc.Command("Ignored", {{2, 1}});
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(doc.undo.CanUndo());
    EXPECT_FALSE(doc.undo.CanRedo());
    EXPECT_TRUE(doc.undo.UndoCaptions().empty());
    EXPECT_EQ(doc.undo.UndoMenuState().caption, "&Undo");

    doc.undo.SetActive(true);
    // Reactivating sends one notification and shows the history as it was, without the ignored
    // command.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(doc.undo.UndoCaption(), "Insert Glyphs");
    EXPECT_EQ(doc.undo.RedoCaption(), "Move points");
}

enum class Misuse { UndoInUpdate, RedoInUpdate, RepeatInUpdate, BeginInCallback, UndoInCallback };

struct MisuseCase {
    const char* name;
    Misuse what;
    const char* message;
};

class MisuseReport : public ::testing::TestWithParam<MisuseCase> {};

// Each case runs with debugging on and then off: the message appears only with it on, and the
// history ends the same either way.
TEST_P(MisuseReport, IsReportedOnlyWhenDebuggingAndChangesNothing) {
    const MisuseCase& c = GetParam();
    for (bool debugging : {true, false}) {
        TestDoc doc;
        Strings messages;
        doc.undo.SetDebugging(debugging);
        doc.undo.SetOnError([&](const std::string& m) { messages.push_back(m); });
        doc.RepeatableCommand("Insert Glyphs", 0, 1);
        doc.Command("Move points", {{1, 1}});
        ASSERT_TRUE(doc.undo.Undo());

        bool ran = false;
        switch (c.what) {
        case Misuse::UndoInUpdate:
        case Misuse::RedoInUpdate:
        case Misuse::RepeatInUpdate: {
            TUndoUpdateScope level(doc.undo, "Open");
            doc.Apply(2, 1);
            // Inside an open update, Undo, Redo and Repeat are refused.
            ran = c.what == Misuse::UndoInUpdate   ? doc.undo.Undo()
                  : c.what == Misuse::RedoInUpdate ? doc.undo.Redo()
                                                   : doc.undo.Repeat();
            break;
        }
        case Misuse::BeginInCallback:
        case Misuse::UndoInCallback: {
            TUndoUpdateScope level(doc.undo, "Meddler");
            // While the manager runs this level's undo, the callback tries to start an update or
            // to undo.
            doc.undo.AddUndo([&](TUndoBlock, TUndoBlock, TUndoBlock) {
                if (c.what == Misuse::BeginInCallback) {
                    doc.undo.BeginUpdate("Inner");
                    doc.undo.EndUpdate();
                } else {
                    EXPECT_FALSE(doc.undo.Undo());
                }
            });
            break;
        }
        }
        if (c.what == Misuse::BeginInCallback || c.what == Misuse::UndoInCallback) {
            // The outer undo still succeeds, leaving "Insert Glyphs" as the only undo level.
            ASSERT_TRUE(doc.undo.Undo());
            EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"Insert Glyphs"}));
        } else {
            EXPECT_FALSE(ran);
            // The refused call leaves the open level intact, and its recorded change keeps the
            // level when the scope closes.
            EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"Open", "Insert Glyphs"}));
        }
        EXPECT_EQ(messages, debugging ? Strings{c.message} : Strings{}) << "debugging " << debugging;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MisuseReport,
    ::testing::Values(MisuseCase{"UndoInUpdate", Misuse::UndoInUpdate, "Can't Undo, in updating mode!"},
                      MisuseCase{"RedoInUpdate", Misuse::RedoInUpdate, "Can't Redo, in updating mode!"},
                      MisuseCase{"RepeatInUpdate", Misuse::RepeatInUpdate, "Can't Repeat, in updating mode!"},
                      MisuseCase{"BeginInCallback", Misuse::BeginInCallback, "Already in some other undo mode!"},
                      MisuseCase{"UndoInCallback", Misuse::UndoInCallback, "Already in some other undo mode!"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Nesting ----------------------------------------------------------------

TEST(UndoRedoRepeat, BeginUpdateInsideAnUpdateNests) {
    TestDoc doc;
    Strings messages;
    doc.undo.SetOnError([&](const std::string& m) { messages.push_back(m); });
    {
        // The inner scope only deepens the update: its caption is ignored, no message is sent, and
        // every change belongs to one level.
        TUndoUpdateScope outer(doc.undo, "Paste Glyphs");
        doc.Apply(0, 1);
        {
            TUndoUpdateScope inner(doc.undo, "Clear Glyphs");
            doc.Apply(1, 1);
        }
        EXPECT_TRUE(doc.undo.Updating());
        doc.Apply(2, 1);  // still part of the outer level
    }
    EXPECT_FALSE(doc.undo.Updating());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"Paste Glyphs"}));
    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_EQ(doc.values, std::vector<int64_t>(8, 0));

    doc.undo.EndUpdate();  // a stray EndUpdate changes nothing
    // The undone outer level is still there to redo.
    EXPECT_TRUE(doc.undo.CanRedo());
}

// --- Failing callbacks ------------------------------------------------------

enum class Step { Undo, Redo, Repeat };

struct FailureCase {
    const char* name;
    Step step;
    const char* prefix;
};

class CallbackFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CallbackFailure, ClearsTheHistoryReportsAndLeavesTheManagerUsable) {
    const FailureCase& c = GetParam();
    TestDoc doc;
    Strings messages;
    doc.undo.SetDebugging(false);  // a failure is not misuse: it is reported anyway
    doc.undo.SetOnError([&](const std::string& m) { messages.push_back(m); });
    doc.Command("Before", {{0, 1}});

    bool result = true;
    {
        TUndoUpdateScope level(doc.undo, "Fragile");
        switch (c.step) {
        case Step::Undo:
            doc.Apply(1, 1);
            doc.undo.AddUndo(Throwing());
            break;
        case Step::Redo:
            // Its reverse throws, so the level fails when it is redone.
            doc.undo.AddUndo([&](TUndoBlock, TUndoBlock, TUndoBlock) { doc.undo.AddUndo(Throwing()); });
            break;
        case Step::Repeat:
            // The throwing record goes on the repeat list; the Apply gives the level an undo
            // record, so the level is kept.
            doc.undo.AddRepeat(Throwing());
            doc.Apply(1, 1);
            break;
        }
    }
    switch (c.step) {
    case Step::Undo: result = doc.undo.Undo(); break;
    case Step::Redo:
        ASSERT_TRUE(doc.undo.Undo());
        result = doc.undo.Redo();
        break;
    case Step::Repeat: result = doc.undo.Repeat(); break;
    }

    EXPECT_FALSE(result);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], doc.undo.LastError());
    // The message starts with the step's name, then " failed: " and the thrown text.
    EXPECT_EQ(messages[0].rfind(std::string(c.prefix) + " failed: disk on fire", 0), 0u) << messages[0];
    // A failure discards the whole history and the repeat list, down to zero memory.
    EXPECT_FALSE(doc.undo.CanUndo());
    EXPECT_FALSE(doc.undo.CanRedo());
    EXPECT_FALSE(doc.undo.CanRepeat());
    EXPECT_EQ(doc.undo.MemSize(), 0);

    // The manager works normally afterwards, and the next successful undo leaves LastError empty.
    doc.Command("After", {{3, 4}});
    EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"After"}));
    EXPECT_TRUE(doc.undo.Undo());
    EXPECT_TRUE(doc.undo.LastError().empty());
    EXPECT_EQ(doc.values[3], 0);
    EXPECT_TRUE(doc.undo.Redo());
    EXPECT_EQ(doc.values[3], 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, CallbackFailure,
                         ::testing::Values(FailureCase{"InUndo", Step::Undo, "Undo"},
                                           FailureCase{"InRedo", Step::Redo, "Redo"},
                                           FailureCase{"InRepeat", Step::Repeat, "Repeat"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UndoRedoRepeat, NonStandardExceptionIsCaughtToo) {
    TestDoc doc;
    {
        TUndoUpdateScope level(doc.undo, "Odd");
        // A thrown value that is not a standard exception is reported as an unknown error and also
        // clears the history.
        doc.undo.AddUndo([](TUndoBlock, TUndoBlock, TUndoBlock) { throw 42; });
    }
    EXPECT_FALSE(doc.undo.Undo());
    EXPECT_NE(doc.undo.LastError().find("unknown error"), std::string::npos);
    EXPECT_EQ(doc.undo.RecordCount(), 0u);
}

// --- A level with nothing to redo -------------------------------------------

TEST(UndoRedoRepeat, LevelWhoseCallbacksStoreNoReverseIsSteppedOver) {
    TestDoc doc;
    int runs = 0;
    doc.Command("First", {{0, 1}});
    {
        TUndoUpdateScope level(doc.undo, "One way");
        // This callback stores no reverse, so undoing the level leaves nothing to run on redo.
        doc.undo.AddUndo([&](TUndoBlock, TUndoBlock, TUndoBlock) { ++runs; });
    }
    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_EQ(runs, 1);
    // The level stays in the redo list under its caption.
    EXPECT_EQ(doc.undo.RedoCaption(), "One way");
    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_EQ(doc.values[0], 0);
    // Redoing "First" must not run anything of the empty level above it.
    ASSERT_TRUE(doc.undo.Redo());
    EXPECT_EQ(doc.values[0], 1);
    // Redoing the empty level succeeds without running the callback again.
    ASSERT_TRUE(doc.undo.Redo());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(doc.undo.UndoCaption(), "One way");
    ASSERT_TRUE(doc.undo.Undo());
    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_EQ(doc.values[0], 0);
}

// --- Records for the previous level (selection saved by a command) ----------

// The glyph selection as a document keeps it, with the SaveSelection /
// RestoreSelection pair of callbacks that each store the other.
struct SelectionDoc : TestDoc {
    std::vector<uint16_t> selection;

    // SaveSelection and RestoreSelection each store the other when run, so the pair keeps swapping
    // through undo and redo; each selection element goes into the block as one byte.
    TUndoProc SaveSelection() {
        return [this](TUndoBlock d1, TUndoBlock, TUndoBlock) { undo.AddUndo(RestoreSelection(), d1); };
    }
    TUndoProc RestoreSelection() {
        return [this](TUndoBlock d1, TUndoBlock, TUndoBlock) {
            selection.assign(d1.begin(), d1.end());
            undo.AddUndo(SaveSelection(), d1);
        };
    }
    // Before changing the selection, the command stores the old one on the level below the open
    // one. Redoing that earlier level then restores the selection the user had just before this
    // command.
    void SelectingCommand(const std::string& caption, std::vector<uint16_t> newSelection, uint16_t index) {
        TUndoUpdateScope level(undo, caption);
        const std::vector<uint8_t> saved(selection.begin(), selection.end());
        undo.AddUndoToPrevious(SaveSelection(), saved);
        selection = std::move(newSelection);
        Apply(index, 1);
    }
};

TEST(UndoRedoRepeat, RecordForThePreviousLevelBringsBackTheSelectionOnRedo) {
    SelectionDoc doc;
    doc.SelectingCommand("Clear Glyphs", {1, 2}, 0);
    doc.selection = {5, 6};  // the user selects other glyphs
    doc.SelectingCommand("Delete Glyphs", {}, 1);

    ASSERT_TRUE(doc.undo.Undo());
    ASSERT_TRUE(doc.undo.Undo());
    ASSERT_TRUE(doc.undo.Redo());
    // Redoing "Clear Glyphs" restores {5, 6}, the selection saved when "Delete Glyphs" began, not
    // the {1, 2} that Clear Glyphs set.
    EXPECT_EQ(doc.selection, (std::vector<uint16_t>{5, 6}));
    EXPECT_EQ(doc.values[0], 1);
}

TEST(UndoRedoRepeat, RecordForThePreviousLevelStaysWhenTheOpenLevelIsAbandoned) {
    SelectionDoc doc;
    doc.Command("First", {{0, 1}});
    {
        TUndoUpdateScope level(doc.undo, "Nothing done");
        // The saved record goes to "First", so it survives even though this level stores nothing
        // and is abandoned: one record of First plus this one.
        doc.undo.AddUndoToPrevious(doc.SaveSelection(), std::vector<uint8_t>{9});
    }
    EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"First"}));
    EXPECT_EQ(doc.undo.RecordCount(), 2u);
    // Too late once the open level has a record of its own.
    {
        TUndoUpdateScope level(doc.undo, "Second");
        doc.Apply(1, 1);
        // Refused once the open level has a record: only the Apply counts, three records in all.
        doc.undo.AddUndoToPrevious(doc.SaveSelection(), std::vector<uint8_t>{9});
    }
    EXPECT_EQ(doc.undo.RecordCount(), 3u);
}

TEST(UndoRedoRepeat, LevelZeroRecordsAreNeverRunAndGoWithTheFirstDrop) {
    SelectionDoc doc;
    doc.selection = {3};
    doc.SelectingCommand("First", {4}, 0);  // its saved selection lands on level 0
    doc.Command("Second", {{1, 1}});
    doc.Command("Third", {{2, 1}});
    const int64_t memory = doc.undo.MemSize();

    // Three levels over a count of two: the one drop removes only the 1-byte base record, 17 bytes
    // with overhead, and the former level 1 becomes the new base.
    doc.undo.SetMaxCount(2);  // drops the level-0 record; "First" becomes unreachable
    EXPECT_EQ(doc.undo.MemSize(), memory - (1 + 16));
    EXPECT_EQ(doc.undo.UndoCaptions(), (Strings{"Third", "Second"}));
    ASSERT_TRUE(doc.undo.Undo());
    ASSERT_TRUE(doc.undo.Undo());
    EXPECT_FALSE(doc.undo.Undo());
    EXPECT_EQ(doc.values, (std::vector<int64_t>{1, 0, 0, 0, 0, 0, 0, 0}));
    // The base record never ran, so the selection stays as First set it.
    EXPECT_EQ(doc.selection, (std::vector<uint16_t>{4}));
}

}  // namespace
}  // namespace ovl
