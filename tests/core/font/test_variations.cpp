// The glyph variations codec: its byte layout, round trips through decoding,
// encoding and splicing, damaged tables found when a font is read, and the
// deltas inferred for untouched points.
#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "font/variations/gvar.h"
#include "font/variations/instance.h"
#include "font/variations/keep.h"

namespace ovl {
namespace {

using test::Load;
using test::MakeFont;
using test::SimpleEntry;
using test::Square;

// A gvar of `glyphs` glyphs without data: one axis, one shared peak (+1.0).
Bytes EmptyGvar(uint16_t glyphs) {
    Writer w;
    w.U16(1);
    w.U16(0);
    w.U16(1);  // axes
    w.U16(1);  // shared tuples
    const uint32_t offsetsEnd = 20 + 2u * (glyphs + 1u);
    w.U32(offsetsEnd);
    w.U16(glyphs);
    w.U16(0);
    w.U32(offsetsEnd + 2);
    for (uint32_t g = 0; g <= glyphs; ++g)
        w.U16(0);
    w.S16(0x4000);
    return w.Take();
}

TTupleVariation Tuple(int16_t peak, std::vector<uint8_t> touched, std::vector<int32_t> dx, std::vector<int32_t> dy) {
    TTupleVariation t;
    t.peak = {peak};
    t.touched = std::move(touched);
    t.dx = std::move(dx);
    t.dy = std::move(dy);
    return t;
}

// Two squares, glyph 0 with a tuple at the shared peak (points 0 and 2
// named) and one intermediate tuple over every point.
Bytes TwoSquareGvar() {
    TGvarTable t;
    std::string why;
    Bytes bytes = EmptyGvar(2);
    EXPECT_TRUE(t.Parse(bytes, 2, why)) << why;
    TGlyphVariations v;
    v.tuples.push_back(Tuple(0x4000, {1, 0, 1, 0, 0, 0, 0, 0}, {10, 0, 30, 0, 0, 0, 0, 0}, {0, 0, -5, 0, 0, 0, 0, 0}));
    TTupleVariation mid =
        Tuple(0x2000, std::vector<uint8_t>(8, 1), {1, 2, 3, 4, 5, 6, 7, 8}, {-1, 200, 0, 0, 0, 0, 0, 9});
    mid.start = {0x1000};
    mid.end = {0x4000};
    v.tuples.push_back(mid);
    bytes = t.Splice(0, t.Encode(v));
    return bytes;
}

std::unique_ptr<TFTfont> FontWith(Bytes gvar) {
    auto f = MakeFont({SimpleEntry(Square(0, 0, 100, 100)), SimpleEntry(Square(0, 0, 200, 200))},
                      {{MakeTag("gvar"), std::move(gvar)}});
    return Load(test::ImageOf(*f));
}

TEST(GlyphVariations, PackedLayoutOfOneTuple) {
    TGvarTable t;
    std::string why;
    const Bytes empty = EmptyGvar(1);
    ASSERT_TRUE(t.Parse(empty, 1, why)) << why;
    TGlyphVariations v;
    v.tuples.push_back(Tuple(0x4000, {1, 1, 0, 0, 0, 0, 0, 0}, {1, 300, 0, 0, 0, 0, 0, 0}, std::vector<int32_t>(8, 0)));
    // Count 1 (private points), data at 8; the tuple: 10 bytes, shared peak 0
    // with private points; points 0 and 1 (two byte differences); x deltas
    // as a byte run and a word run; y deltas as one run of zeros.
    const Bytes expected = {0x00, 0x01, 0x00, 0x08, 0x00, 0x0A, 0x20, 0x00, 0x02,
                            0x01, 0x00, 0x01, 0x00, 0x01, 0x40, 0x01, 0x2C, 0x81};
    EXPECT_EQ(t.Encode(v), expected);
    TGlyphVariations back;
    ASSERT_TRUE(DecodeGlyphVariations(expected, 1, t.SharedTuples(), 8, back, why)) << why;
    EXPECT_EQ(back, v);
}

TEST(GlyphVariations, SplicingKeepsEveryOtherGlyphAndSwitchesToLongOffsets) {
    const Bytes bytes = TwoSquareGvar();
    TGvarTable t;
    std::string why;
    ASSERT_TRUE(t.Parse(bytes, 2, why)) << why;
    TGlyphVariations v;
    ASSERT_TRUE(t.Decode(0, 8, v, why)) << why;
    ASSERT_EQ(v.tuples.size(), 2u);
    EXPECT_TRUE(v.tuples[1].Intermediate());
    EXPECT_EQ(v.tuples[1].dy[1], 200);
    EXPECT_EQ(v.tuples[0].touched, (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0}));

    // Glyph 1 takes glyph 0's tuples; glyph 0's bytes stay.
    const Bytes encoded = t.Encode(v);
    const Bytes spliced = t.Splice(1, encoded);
    TGvarTable s;
    ASSERT_TRUE(s.Parse(spliced, 2, why)) << why;
    EXPECT_TRUE(std::ranges::equal(s.GlyphData(0), t.GlyphData(0)));
    TGlyphVariations w;
    ASSERT_TRUE(s.Decode(1, 8, w, why)) << why;
    EXPECT_EQ(w, v);
    // Splicing back what was there gives the very bytes.
    EXPECT_EQ(s.Splice(1, t.GlyphData(1)), bytes);

    // Data beyond what short offsets reach: long offsets, glyph 0 unchanged.
    Bytes big(140000, 0);
    big[1] = 0;  // no tuples
    bool changed = false;
    const Bytes longer = t.Splice(1, big, &changed);
    EXPECT_TRUE(changed);
    TGvarTable l;
    ASSERT_TRUE(l.Parse(longer, 2, why)) << why;
    EXPECT_TRUE(l.LongOffsets());
    EXPECT_TRUE(std::ranges::equal(l.GlyphData(0), t.GlyphData(0)));
    EXPECT_EQ(l.GlyphData(1).size(), big.size());
    EXPECT_EQ(l.SharedTuples(), t.SharedTuples());
}

TEST(GlyphVariations, DamagedTablesAreFoundWhenReadAndNeverReadPastTheirEnd) {
    const Bytes good = TwoSquareGvar();
    {
        auto f = FontWith(good);
        ASSERT_TRUE(f);
        for (const auto& p : f->Problems)
            EXPECT_EQ(p.find("gvar"), std::string::npos) << p;
        EXPECT_FALSE(GlyphVariationsDamaged(*f, 1));
    }
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* phrase;
        bool wholeTable;  // the header or offsets, not one glyph's data
    };
    const uint32_t data = 20 + 2 * 3 + 2;  // where glyph 0's data start
    const std::vector<Case> cases = {
        {"offsets out of order", [](Bytes& b) { b[24] = b[25] = 0; }, "out of order", true},
        {"offsets beyond the table",
         [](Bytes& b) {
             b[24] = 0x7F;
             b[22] = 0x7F;
         },
         "past the table", true},
        {"cut short", [](Bytes& b) { b.resize(30); }, "past the table", true},
        {"tuple count past the data", [&](Bytes& b) { b[data + 1] = 0x0F; }, "tuple count", false},
        {"point number beyond the glyph",
         // The first tuple's private points: count 2, a run of two, 0 then +2.
         [&](Bytes& b) {
             const size_t body = data + (uint32_t(b[data + 2]) << 8 | b[data + 3]);
             b[body + 3] = 40;
         },
         "beyond the glyph", false},
        {"wrong glyph count", [](Bytes& b) { b[13] = 3; }, "glyphs", true},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        auto f = FontWith(bad);
        ASSERT_TRUE(f) << c.name;
        bool found = false;
        for (const auto& p : f->Problems)
            found |= p.rfind("gvar: ", 0) == 0 && p.find(c.phrase) != std::string::npos;
        EXPECT_TRUE(found) << c.name << ": " << (f->Problems.empty() ? "" : f->Problems.back());
        EXPECT_TRUE(GlyphVariationsDamaged(*f, 1)) << c.name;
        EXPECT_EQ(GlyphVariationsDamaged(*f), c.wholeTable) << c.name;
        // Kept as it was, byte for byte.
        ASSERT_TRUE(f->FindRaw("gvar")) << c.name;
        EXPECT_EQ(f->FindRaw("gvar")->data, bad) << c.name;
    }
}

TEST(GlyphVariations, UntouchedPointsAreInferredAlongTheirContour) {
    // One contour: (0,0) (100,0) (100,100) (0,100) (50,50) and a second
    // contour with nothing touched.
    TGlyphSimpleData s;
    s.points = {{true, 0, 0},   {true, 100, 0},   {true, 100, 100}, {true, 0, 100},
                {true, 50, 50}, {true, 500, 500}, {true, 600, 500}};
    s.endPoints = {4, 6};
    const std::vector<uint8_t> touched = {1, 0, 1, 0, 0, 0, 0};
    const std::vector<double> dx = {10, 0, 30, 0, 0, 0, 0}, dy = {-4, 0, 8, 0, 0, 0, 0};
    std::vector<double> ox, oy;
    InferUntouched(s, touched, dx, dy, ox, oy);
    // Point 1 lies at x 100 = point 2's x (delta 30), y 0 = point 0's y (-4).
    EXPECT_DOUBLE_EQ(ox[1], 30);
    EXPECT_DOUBLE_EQ(oy[1], -4);
    // Points 3 and 4 between points 2 and 0, round the contour.
    EXPECT_DOUBLE_EQ(ox[3], 10);
    EXPECT_DOUBLE_EQ(oy[3], 8);
    EXPECT_DOUBLE_EQ(ox[4], 20);
    EXPECT_DOUBLE_EQ(oy[4], 2);
    // A contour without touched points moves nowhere.
    EXPECT_DOUBLE_EQ(ox[5], 0);
    EXPECT_DOUBLE_EQ(oy[6], 0);
}

TEST(GlyphVariations, AxesAreNormalisedThroughAvar) {
    TDesignSpace d;
    d.Axes = {{MakeTag("wght"), 300, 400, 800, 0, 256}};
    d.Maps = {{{-1, -1}, {0, 0}, {0.5, 0.25}, {1, 1}}};
    EXPECT_DOUBLE_EQ(d.Normalize({300})[0], -1);
    EXPECT_DOUBLE_EQ(d.Normalize({400})[0], 0);
    EXPECT_DOUBLE_EQ(d.Normalize({600})[0], 0.25);
    EXPECT_DOUBLE_EQ(d.Normalize({700})[0], 0.625);
    EXPECT_DOUBLE_EQ(d.Normalize({2000})[0], 1);
    std::vector<double> user;
    std::string why;
    EXPECT_TRUE(d.ParseSettings("wght=650", user, why));
    EXPECT_EQ(user, std::vector<double>{650});
    EXPECT_FALSE(d.ParseSettings("wdth=75", user, why));
    EXPECT_FALSE(d.ParseSettings("wght=bold", user, why));
}

}  // namespace
}  // namespace ovl
