/*
 * Checks how 16-bit index lists are encoded into undo data blocks. A list is written either as a
 * two-byte little-endian count block plus an indices block, or as one block with the count in
 * front. The readers must give back the same list, or refuse blocks whose sizes do not agree. The
 * file also checks that blocks handed to AddUndo reach the callback as they were when stored.
 */
#include "undo/undo_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "undo/undo_redo_repeat.h"

namespace ovl {
namespace {

using Bytes = std::vector<uint8_t>;
using Indices = std::vector<uint16_t>;

// Each value is written low byte first: the count 3 becomes {3, 0} and 0x0102 becomes {0x02,
// 0x01}.
TEST(UndoBlocks, CountAndIndicesAreLittleEndian) {
    const Indices indices = {0x0102, 0xFFFE, 7};
    const auto blocks = MakeIndexBlocks(indices);
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->count, (Bytes{3, 0}));
    EXPECT_EQ(blocks->indices, (Bytes{0x02, 0x01, 0xFE, 0xFF, 7, 0}));
    // The single-block form is the count block followed directly by the indices block.
    EXPECT_EQ(MakeCountedIndices(indices), (Bytes{3, 0, 0x02, 0x01, 0xFE, 0xFF, 7, 0}));
}

TEST(UndoBlocks, ListsRoundTrip) {
    // 0xFFFF entries is the largest count two bytes can hold; i * 7 wraps to 16 bits, so the
    // values spread over the whole range.
    Indices longest(0xFFFF);
    for (size_t i = 0; i < longest.size(); ++i)
        longest[i] = static_cast<uint16_t>(i * 7);
    for (const Indices& list : {Indices{}, Indices{1}, Indices{65535, 0, 12}, longest}) {
        const auto blocks = MakeIndexBlocks(list);
        ASSERT_TRUE(blocks);
        EXPECT_EQ(ReadIndexBlocks(blocks->count, blocks->indices), list);
        const auto one = MakeCountedIndices(list);
        ASSERT_TRUE(one);
        EXPECT_EQ(ReadCountedIndices(*one), list);
    }
}

TEST(UndoBlocks, ListTooLongForItsCountIsRefused) {
    // 65536 entries need a count one past what two bytes can hold, so both makers refuse the list.
    const Indices tooLong(0x10000, 1);
    EXPECT_FALSE(MakeIndexBlocks(tooLong));
    EXPECT_FALSE(MakeCountedIndices(tooLong));
}

struct MalformedPair {
    const char* name;
    Bytes count;
    Bytes indices;
};

class MalformedIndexBlocks : public ::testing::TestWithParam<MalformedPair> {};

TEST_P(MalformedIndexBlocks, AreRefused) { EXPECT_FALSE(ReadIndexBlocks(GetParam().count, GetParam().indices)); }

// The count must be exactly two bytes and the indices exactly twice the count: HugeCount declares
// 65535 entries, which need 131070 bytes, but brings only two.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedIndexBlocks,
                         ::testing::Values(MalformedPair{"NoCount", {}, {}}, MalformedPair{"CountOneByte", {1}, {5, 0}},
                                           MalformedPair{"CountThreeBytes", {1, 0, 0}, {5, 0}},
                                           MalformedPair{"IndicesShort", {2, 0}, {5, 0, 6}},
                                           MalformedPair{"IndicesLong", {1, 0}, {5, 0, 6, 0}},
                                           MalformedPair{"HugeCount", {0xFF, 0xFF}, {1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MalformedSingle {
    const char* name;
    Bytes block;
};

class MalformedCountedIndices : public ::testing::TestWithParam<MalformedSingle> {};

TEST_P(MalformedCountedIndices, AreRefused) { EXPECT_FALSE(ReadCountedIndices(GetParam().block)); }

// MissingIndex declares two entries but holds one; TrailingByte has one extra byte after its only
// entry.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedCountedIndices,
                         ::testing::Values(MalformedSingle{"Empty", {}}, MalformedSingle{"HalfCount", {1}},
                                           MalformedSingle{"MissingIndex", {2, 0, 1, 0}},
                                           MalformedSingle{"TrailingByte", {1, 0, 1, 0, 9}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The blocks reach a callback as they were stored, as copies: changing the
// caller's buffers afterwards does not change the record.
TEST(UndoBlocks, CallbackReadsTheCopiedBlocks) {
    TvrcUndoRedoRepeat undo;
    auto blocks = MakeIndexBlocks(Indices{4, 9});
    ASSERT_TRUE(blocks);
    Bytes params = {42};
    Indices seen;
    Bytes seenParams;
    {
        TUndoUpdateScope level(undo, "Clear Glyphs");
        undo.AddUndo(
            [&](TUndoBlock d1, TUndoBlock d2, TUndoBlock d3) {
                seenParams.assign(d1.begin(), d1.end());
                // value_or turns a refused read into an empty list, which then fails the
                // comparison below.
                seen = ReadIndexBlocks(d2, d3).value_or(Indices{});
            },
            params, blocks->count, blocks->indices);
    }
    // 42 and the indices 4 and 9 must still arrive at the callback even though both source buffers
    // are overwritten here.
    params[0] = 0;
    blocks->indices.assign(4, 0xEE);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(seenParams, Bytes{42});
    EXPECT_EQ(seen, (Indices{4, 9}));
}

}  // namespace
}  // namespace ovl
