// Random sequences of commands, nested updates, undo, redo, repeat, limit
// changes and failing callbacks, checked step by step against a reference
// model that keeps the document state after every level instead of records.

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "undo/undo_redo_repeat.h"
#include "undo_test_doc.h"

namespace ovl {
namespace {

using undotest::TestDoc;
using undotest::Throwing;
using State = std::vector<int64_t>;

// One change made inside an update, kept so the model can apply it again on Repeat; pad is the
// number of extra bytes attached to its record, which only affects the memory count.
struct RepeatEntry {
    bool assign;  // Assign(index, value) rather than Add(index, delta)
    uint16_t index;
    int32_t value;
    size_t pad;

    void ApplyTo(State& doc) const {
        if (assign)
            doc[index] = value;
        else
            doc[index] += value;
    }
};

// Reference history that stores the whole document after every level instead of records, so undo
// and redo are plain copies of stored states. Each per-level vector has levelCount + 1 entries,
// index 0 being the base: states[0] is the document before level 1, and records[0] counts records
// attached to the base through AddUndoToPrevious.
class Model {
public:
    explicit Model(const State& initial) : doc(initial), states{initial} {}

    // What the document should hold.
    State doc;
    // Level l (0..levelCount): document after it, its record count and memory,
    // whether its oldest record fails when run.
    std::vector<State> states;
    std::vector<int> records{0};
    std::vector<int64_t> memory{0};
    std::vector<bool> poisoned{false};
    std::vector<std::string> captions;  // of levels 1..levelCount
    // Number of levels currently applied; outside an update, doc equals states[position].
    int position = 0;

    std::vector<RepeatEntry> repeat;
    int64_t repeatMemory = 0;
    std::string repeatCaption;

    bool updating = false;
    int depth = 0;
    // Whether the open level has a record yet; AddUndoToPrevious is only modelled while it has
    // none.
    bool recordedInUpdate = false;
    // True only right after an outermost End; the next Begin can group with the last level only
    // then.
    bool lastWasUpdate = false;
    bool allowGroup = true;
    int64_t maxSize = 0;
    int maxCount = 0;
    int misuse = 0;  // messages expected so far
    int drops = 0;
    int groups = 0;

    int LevelCount() const { return static_cast<int>(captions.size()); }
    // The repeat list's memory is added to that of every level, because the manager counts both.
    int64_t Mem() const { return std::accumulate(memory.begin(), memory.end(), int64_t{0}) + repeatMemory; }
    int Records() const { return std::accumulate(records.begin(), records.end(), 0); }

    void ClearRepeat() {
        repeat.clear();
        repeatMemory = 0;
    }

    // Keeps levels 0..levels; captions has no entry for the base, so it stays one shorter than the
    // others.
    void Truncate(int levels) {
        captions.resize(static_cast<size_t>(levels));
        states.resize(static_cast<size_t>(levels) + 1);
        records.resize(static_cast<size_t>(levels) + 1);
        memory.resize(static_cast<size_t>(levels) + 1);
        poisoned.resize(static_cast<size_t>(levels) + 1);
    }

    // A nested Begin only deepens the update. An outermost one drops the repeat list and every
    // redo level, then either continues the last level or opens a new one at position.
    void Begin(const std::string& caption) {
        if (updating) {
            ++depth;
            return;
        }
        ClearRepeat();
        Truncate(position);
        // Continuing needs grouping allowed, the previous step to have been an update end, and the
        // same already-cut caption: after "Move points" ends at position 1, a second "Move points"
        // reuses level 1 instead of opening level 2.
        const bool continues = position > 0 && allowGroup && lastWasUpdate && captions[position - 1] == caption;
        if (!continues) {
            ++position;
            Truncate(position);
        } else {
            ++groups;
        }
        captions[position - 1] = caption;
        repeatCaption = caption;
        updating = true;
        depth = 1;
        recordedInUpdate = false;
    }

    void Record(size_t bytes) {
        records[position] += 1;
        // Each record costs its data bytes plus 16.
        memory[position] += static_cast<int64_t>(bytes) + 16;
        recordedInUpdate = true;
    }

    void End() {
        if (!updating)
            return;
        if (--depth > 0)
            return;
        // After the outermost End, position falls back to the newest level holding records; with
        // none at all, not even on the base, the history is empty and the repeat list goes too.
        // With levels 1 and 2 filled and an empty level 3, last is 2 and position returns to 2.
        int last = -1;
        for (int l = 0; l <= position; ++l)
            if (records[l] > 0)
                last = l;
        if (last < 0) {
            position = 0;
            ClearRepeat();
        } else {
            position = std::min(last, position);
        }
        // An abandoned level must have left the document untouched; a kept level stores the
        // document as its state.
        const bool abandoned = LevelCount() != position;
        Truncate(position);
        if (abandoned)
            EXPECT_EQ(doc, states[position]) << "model: an abandoned level changed the document";
        else
            states[position] = doc;
        updating = false;
        ApplyLimits();
        lastWasUpdate = true;
    }

    // Removes the oldest undoable data to meet a limit and reports whether anything went. At
    // position 0 or 1 the whole history is cleared, and the current document becomes the new base.
    bool DropOldest() {
        if (position <= 1) {
            if (Records() == 0 && LevelCount() == 0)
                return false;
            states = {doc};
            records = {0};
            memory = {0};
            poisoned = {false};
            captions.clear();
            position = 0;
            ++drops;
            return true;
        }
        // Otherwise the base's records go first if it has any, else level 1. Erasing states[0] and
        // captions[0] turns the former level 1 into the new base, whose records, now at index 0,
        // are never run again.
        const size_t oldest = records[0] > 0 ? 0 : 1;
        // The drop is refused when the oldest holds every record, which ends the loops in
        // ApplyLimits.
        if (records[oldest] != 0 && records[oldest] == Records())
            return false;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(oldest));
        memory.erase(memory.begin() + static_cast<std::ptrdiff_t>(oldest));
        poisoned.erase(poisoned.begin() + static_cast<std::ptrdiff_t>(oldest));
        states.erase(states.begin());
        captions.erase(captions.begin());
        --position;
        ++drops;
        return true;
    }

    // Size is enforced before count, and 0 disables a limit. Each loop stops once DropOldest
    // refuses, so a repeat list that alone exceeds the size limit cannot keep it spinning.
    void ApplyLimits() {
        if (updating)
            return;
        while (maxSize != 0 && Mem() > maxSize)
            if (!DropOldest())
                break;
        while (maxCount != 0 && LevelCount() > maxCount)
            if (!DropOldest())
                break;
    }

    // Clears the history and the repeat list but keeps the current document as the new base.
    void DiscardAll() {
        ClearRepeat();
        repeatCaption.clear();
        position = 0;
        Truncate(0);
        records = {0};
        memory = {0};
        poisoned = {false};
        states = {doc};
    }

    // Returns the expected result of Undo.
    bool Undo() {
        bool result = false;
        if (updating) {
            ++misuse;
        } else if (position != 0) {
            ClearRepeat();
            // The oldest record of a poisoned level throws after the newer ones were reversed. The
            // document therefore reaches the state below the level, the whole history is
            // discarded, and Undo reports false.
            if (poisoned[position]) {
                // Everything but the failing first record was reversed.
                doc = states[position - 1];
                DiscardAll();
            } else {
                --position;
                doc = states[position];
                result = true;
            }
        }
        // Limits are rechecked even when nothing was undone, and any Undo or Redo stops the next
        // Begin from grouping.
        ApplyLimits();
        lastWasUpdate = false;
        return result;
    }

    bool Redo() {
        bool result = false;
        if (updating) {
            ++misuse;
        } else if (position != LevelCount()) {
            ClearRepeat();
            ++position;
            doc = states[position];
            result = true;
        }
        ApplyLimits();
        lastWasUpdate = false;
        return result;
    }

    bool Repeat() {
        if (updating) {
            ++misuse;
            return false;
        }
        if (repeat.empty()) {
            ApplyLimits();
            return false;
        }
        for (const RepeatEntry& e : repeat)
            e.ApplyTo(doc);
        // Repeat opens a new level after the current one and drops redo levels; each entry stores
        // one record, so the level's record count and memory equal the repeat list's.
        Truncate(position);
        ++position;
        Truncate(position);
        captions[position - 1] = repeatCaption;
        records[position] = static_cast<int>(repeat.size());
        memory[position] = repeatMemory;
        states[position] = doc;
        ApplyLimits();
        return true;
    }

    std::vector<std::string> UndoCaptions() const {
        if (updating || position == 0)
            return {};
        std::vector<std::string> list;
        // Newest first, in the order the manager lists them.
        for (int l = position; l >= 1; --l)
            list.push_back(captions[l - 1]);
        return list;
    }

    std::vector<std::string> RedoCaptions() const {
        if (updating || position == LevelCount())
            return {};
        return {captions.begin() + position, captions.end()};
    }
};

// Stores itself again when run and changes nothing: the shape of the
// selection records that commands attach to the previous level.
TUndoProc SelfStoring(TvrcUndoRedoRepeat& undo) {
    // When run, the callback stores a fresh copy of itself with the same block, so the record
    // lives through every undo and redo of its level without touching the document.
    return [&undo](TUndoBlock d1, TUndoBlock, TUndoBlock) { undo.AddUndo(SelfStoring(undo), d1); };
}

// Compares every observable value of the manager with the model after each step; the trace names
// the seed and step so a failure can be replayed.
void CheckSame(const TestDoc& doc, const Model& m, int misuseSeen, uint32_t seed, int step) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
    const TvrcUndoRedoRepeat& u = doc.undo;
    ASSERT_EQ(doc.values, m.doc);
    ASSERT_EQ(u.Updating(), m.updating);
    ASSERT_EQ(u.Position(), m.position);
    ASSERT_EQ(u.LevelCount(), m.LevelCount());
    ASSERT_EQ(u.MemSize(), m.Mem());
    ASSERT_EQ(u.RecordCount(), static_cast<size_t>(m.Records()));
    ASSERT_EQ(u.RepeatRecordCount(), m.repeat.size());
    ASSERT_EQ(u.CanUndo(), !m.updating && m.position != 0);
    ASSERT_EQ(u.CanRedo(), !m.updating && m.position != m.LevelCount());
    ASSERT_EQ(u.CanRepeat(), !m.updating && !m.repeat.empty());
    ASSERT_EQ(u.UndoCaptions(), m.UndoCaptions());
    ASSERT_EQ(u.RedoCaptions(), m.RedoCaptions());
    ASSERT_EQ(u.RepeatCaption(), u.CanRepeat() ? m.repeatCaption : "");
    ASSERT_EQ(misuseSeen, m.misuse);
    // Outside an update, the level count never exceeds a set count limit.
    if (m.maxCount != 0 && !m.updating) {
        ASSERT_LE(u.LevelCount(), m.maxCount);
    }
}

enum class Op { Begin, Change, Previous, Poison, End, Undo, Redo, Repeat, MaxCount, MaxSize, Group, Inactive };

// Inside an update mostly changes and the end of the level; outside mostly
// new commands and walks through the history. Every operation stays possible
// in both states where it is meaningful (misuse included).
Op NextOp(bool updating, uint32_t roll) {
    struct Weight {
        Op op;
        uint32_t inUpdate, idle;
    };
    static constexpr Weight weights[] = {
        {Op::Begin, 5, 30},   {Op::Change, 45, 0}, {Op::Previous, 6, 0}, {Op::Poison, 2, 0},
        {Op::End, 28, 3},     {Op::Undo, 2, 26},   {Op::Redo, 2, 18},    {Op::Repeat, 2, 9},
        {Op::MaxCount, 3, 5}, {Op::MaxSize, 3, 5}, {Op::Group, 2, 2},    {Op::Inactive, 0, 2},
    };
    // Walks the weights for the current state: each column sums to 100, so a roll of 0..99 always
    // lands on an entry. With roll 52 inside an update, Begin takes 5 and Change 45, leaving 2,
    // which falls in Previous.
    for (const Weight& w : weights) {
        const uint32_t weight = updating ? w.inUpdate : w.idle;
        if (roll < weight)
            return w.op;
        roll -= weight;
    }
    // Only reached with a roll of 100 or more.
    return Op::End;
}

// How often the interesting paths were taken, so that a change to the
// generator cannot quietly stop exercising them.
struct Coverage {
    int undone = 0, redone = 0, repeated = 0, failed = 0, dropped = 0, nested = 0, previous = 0, grouped = 0;
};

void RunRandom(uint32_t seed, int steps, Coverage& seen) {
    std::mt19937 rng(seed);
    auto pick = [&rng](uint32_t n) { return rng() % n; };
    const std::vector<std::string> captions = {"Move points", "Clear Glyphs", "Insert Glyphs",
                                               "A caption far longer than twenty-five characters"};

    TestDoc doc;
    Model m(doc.values);
    int misuseSeen = 0;
    int failures = 0;
    // Callback failures carry " failed: " in their message; every other message counts as misuse.
    doc.undo.SetOnError([&](const std::string& msg) {
        if (msg.find(" failed: ") != std::string::npos)
            ++failures;
        else
            ++misuseSeen;
    });

    for (int step = 0; step < steps; ++step) {
        const Op op = NextOp(m.updating, pick(100));
        if (op == Op::Begin) {
            const std::string& caption = captions[pick(static_cast<uint32_t>(captions.size()))];
            if (m.updating)
                ++seen.nested;
            doc.undo.BeginUpdate(caption);
            // The model keeps the caption cut to 25 characters, as the manager shows it; the
            // fourth caption is longer than that.
            m.Begin(caption.substr(0, 25));
        } else if (op == Op::Change) {
            if (m.updating) {
                // Few cells, so that the records of one level often meet.
                const RepeatEntry change{pick(2) == 0, static_cast<uint16_t>(pick(4)),
                                         static_cast<int32_t>(pick(2001)) - 1000, pick(4) == 0 ? pick(200) : 0};
                const std::vector<uint8_t> padding(change.pad, 0xAB);
                change.ApplyTo(m.doc);
                // A change record counts 6 bytes plus its padding.
                m.Record(6 + change.pad);
                // One change in three is also put on the repeat list, which costs a record of the
                // same size.
                if (pick(3) == 0) {
                    if (change.assign)
                        doc.AssignRepeatable(change.index, change.value, padding);
                    else
                        doc.ApplyRepeatable(change.index, change.value, padding);
                    m.repeat.push_back(change);
                    m.repeatMemory += static_cast<int64_t>(6 + change.pad) + 16;
                } else if (change.assign) {
                    doc.Assign(change.index, change.value, padding);
                } else {
                    doc.Apply(change.index, change.value, padding);
                }
            }
        } else if (op == Op::Previous) {
            // Only before the open level has its own record; the record lands on the level below,
            // which may be the base.
            if (m.updating && !m.recordedInUpdate) {
                const std::vector<uint8_t> saved(pick(12), 1);
                doc.undo.AddUndoToPrevious(SelfStoring(doc.undo), saved);
                ++seen.previous;
                m.records[m.position - 1] += 1;
                m.memory[m.position - 1] += static_cast<int64_t>(saved.size()) + 16;
            }
        } else if (op == Op::Poison) {
            // A command whose first record cannot be undone.
            if (m.updating && m.records[m.position] == 0 && pick(3) == 0) {
                // Only as the level's first record, so that an undo reverses all the others before
                // it fails.
                doc.undo.AddUndo(Throwing());
                m.Record(0);
                m.poisoned[m.position] = true;
            }
        } else if (op == Op::End) {
            doc.undo.EndUpdate();
            m.End();
        } else if (op == Op::Undo) {
            // Must be read before the model's Undo moves position.
            const bool failing = !m.updating && m.position != 0 && m.poisoned[m.position];
            const bool expect = m.Undo();
            const int failuresBefore = failures;
            ASSERT_EQ(doc.undo.Undo(), expect) << "seed " << seed << " step " << step;
            ASSERT_EQ(failures - failuresBefore, failing ? 1 : 0);
            // LastError is set only by a failing callback.
            ASSERT_EQ(doc.undo.LastError().empty(), !failing);
            seen.undone += expect ? 1 : 0;
            seen.failed += failing ? 1 : 0;
        } else if (op == Op::Redo) {
            const bool expect = m.Redo();
            ASSERT_EQ(doc.undo.Redo(), expect) << "seed " << seed << " step " << step;
            seen.redone += expect ? 1 : 0;
        } else if (op == Op::Repeat) {
            const bool expect = m.Repeat();
            ASSERT_EQ(doc.undo.Repeat(), expect) << "seed " << seed << " step " << step;
            seen.repeated += expect ? 1 : 0;
        } else if (op == Op::MaxCount) {
            // One time in three the limit is removed; otherwise it is 1..6.
            const int count = pick(3) == 0 ? 0 : static_cast<int>(pick(6)) + 1;
            doc.undo.SetMaxCount(count);
            m.maxCount = count;
            m.ApplyLimits();
        } else if (op == Op::MaxSize) {
            const int64_t size = pick(3) == 0 ? 0 : static_cast<int64_t>(pick(1500)) + 1;
            doc.undo.SetMaxSize(size);
            m.maxSize = size;
            m.ApplyLimits();
        } else if (op == Op::Group) {
            m.allowGroup = !m.allowGroup;
            doc.undo.SetAllowGroupUndo(m.allowGroup);
        } else if (op == Op::Inactive) {
            // Switched off, the history neither runs nor answers.
            doc.undo.SetActive(false);
            EXPECT_FALSE(doc.undo.Undo());
            EXPECT_FALSE(doc.undo.Redo());
            EXPECT_FALSE(doc.undo.Repeat());
            EXPECT_FALSE(doc.undo.CanUndo() || doc.undo.CanRedo() || doc.undo.CanRepeat());
            doc.undo.SetActive(true);
        }
        CheckSame(doc, m, misuseSeen, seed, step);
        // Later steps would only compare against a model that has already diverged.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    seen.dropped += m.drops;
    seen.grouped += m.groups;
}

TEST(UndoModel, RandomHistoriesMatchTheModel) {
    Coverage seen;
    for (uint32_t seed : {1u, 2u, 3u, 17u, 99u, 1234u, 20240u, 777777u}) {
        RunRandom(seed, 3000, seen);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // Floors on how often each path ran across all seeds; a generator change that stops reaching a
    // path fails here.
    EXPECT_GT(seen.undone, 100);
    EXPECT_GT(seen.redone, 100);
    EXPECT_GT(seen.repeated, 20);
    EXPECT_GT(seen.failed, 0);
    EXPECT_GT(seen.dropped, 100);
    EXPECT_GT(seen.nested, 20);
    EXPECT_GT(seen.previous, 20);
    EXPECT_GT(seen.grouped, 0);
}

}  // namespace
}  // namespace ovl
