/*
 * Builds small GSUB, GPOS, GDEF, BASE, JSTF and MATH tables by hand, runs the matching Renumber
 * function with a test::Map glyph-id mapping, and walks the written bytes to check that each
 * structure follows the new glyph numbers. Layout wraps subtables into a one-lookup table;
 * Renumbered runs a renumber function against an empty TFTfont and fails the test if it returns
 * false; TOut then follows offsets from the header through the lookup list and lookups to
 * subtables and coverages. The cases cover changes of format, removal of rules, shared subtables,
 * refusal of damaged input, and the tables outside GSUB and GPOS.
 */
#include <gtest/gtest.h>

#include "font/font.h"
#include "font/otl/otl_common.h"
#include "font/otl/otl_layout.h"
#include "font/renumber/renumber.h"
#include "otl_fixture.h"

namespace ovl::otl {
namespace {

using test::Be;
using test::Map;

// A GSUB or GPOS table with no scripts or features and one lookup of `type`
// holding each subtable given (each subtable's offsets from its own start).
Bytes Layout(uint16_t type, std::vector<Bytes> subtables) {
    Writer w;
    const uint16_t n = uint16_t(subtables.size());
    w.Append(Be({1, 0, 10, 12, 14, 0, 0, 1, 4, type, 0, n}));
    // Subtable offsets are relative to the lookup, whose header is three fields plus n offsets;
    // for subtables of 8 and 10 bytes the offsets are 10 and 18.
    size_t at = 6 + 2 * n;
    for (const Bytes& s : subtables) {
        w.U16(uint16_t(at));
        at += s.size();
    }
    for (const Bytes& s : subtables)
        w.Append(s);
    return w.Take();
}

// Reads what a renumbering wrote.
struct TOut {
    Bytes t;
    uint16_t U16(size_t at) const {
        EXPECT_LE(at + 2, t.size());
        // Reads big-endian; an out-of-range read fails the test through EXPECT_LE and returns 0,
        // so later walks read garbage instead of crashing.
        return at + 2 <= t.size() ? uint16_t(t[at] << 8 | t[at + 1]) : 0;
    }
    size_t Lookup(int i) const {
        // The lookup list offset is read at byte 8 of the header, and each lookup's offset is
        // relative to that list.
        size_t list = U16(8);
        return list + U16(list + 2 + 2 * size_t(i));
    }
    size_t Sub(int lookup, int i) const {
        size_t l = Lookup(lookup);
        return l + U16(l + 6 + 2 * size_t(i));
    }
    // field is where the subtable stores its coverage offset, 2 by default; the offset is relative
    // to the subtable.
    std::vector<uint16_t> Coverage(size_t sub, size_t field = 2) const {
        TCoverage c;
        std::string why;
        EXPECT_TRUE(ReadCoverage(t, sub + U16(sub + field), c, why)) << why;
        return c.glyphs;
    }
};

TOut Renumbered(bool (*fn)(ByteSpan, const TGlyphIdMap&, const TFTfont&, Bytes&, std::string&), const Bytes& in,
                const TGlyphIdMap& map) {
    TFTfont font;
    TOut out;
    std::string why;
    // The font is empty; these tables need only the id map and the bytes.
    EXPECT_TRUE(fn(in, map, font, out.t, why)) << why;
    return out;
}

using G = std::vector<uint16_t>;

TEST(LayoutRenumber, StructuresChangeFormWhereTheNumbersAskForIt) {
    // Single substitution by delta (10-12 -> 15-17).
    const Bytes delta = Layout(1, {Be({1, 6, 5, 1, 3, 10, 11, 12})});
    {
        SCOPED_TRACE("deleting a glyph between keeps one delta");
        // Glyph 13 lies between the inputs 10-12 and the outputs 15-17: the inputs keep their
        // numbers and the outputs drop to 14-16, so format 1 survives with delta 4.
        TOut o = Renumbered(RenumberGSUB, delta, Map(30, {13}));
        size_t s = o.Sub(0, 0);
        EXPECT_EQ(o.U16(s), 1);
        EXPECT_EQ(o.U16(s + 4), 4);
        EXPECT_EQ(o.Coverage(s), (G{10, 11, 12}));
    }
    {
        SCOPED_TRACE("deleting a covered glyph splits the delta: format 2");
        // With 11 deleted, 10 maps to 14 (delta 4) and the old 12, now 11, maps to 16 (delta 5);
        // the deltas differ, so the subtable is written as a list of substitutes.
        TOut o = Renumbered(RenumberGSUB, delta, Map(30, {11}));
        size_t s = o.Sub(0, 0);
        EXPECT_EQ(o.U16(s), 2);
        EXPECT_EQ(o.Coverage(s), (G{10, 11}));
        EXPECT_EQ(o.U16(s + 4), 2);
        EXPECT_EQ(o.U16(s + 6), 14);  // 10 -> 15, now 14
        EXPECT_EQ(o.U16(s + 8), 16);  // 12 -> 17, now 11 -> 16
    }
    {
        SCOPED_TRACE("a coverage range split by an insertion");
        TOut o =
            Renumbered(RenumberGSUB, Layout(1, {Be({2, 16, 5, 20, 21, 22, 23, 24, 2, 1, 5, 9, 0})}), Map(30, {}, 7, 1));
        size_t s = o.Sub(0, 0);
        EXPECT_EQ(o.Coverage(s), (G{5, 6, 8, 9, 10}));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(o.U16(s + 6 + 2 * size_t(i)), 21 + i);
    }
    // Ligatures f+i -> 20 and f+l -> 21 (f 10, i 11, l 12).
    const Bytes ligatures = Layout(4, {Be({1, 8, 1, 14, 1, 1, 10, 2, 6, 12, 20, 2, 11, 21, 2, 12})});
    {
        SCOPED_TRACE("a ligature losing a component goes");
        TOut o = Renumbered(RenumberGSUB, ligatures, Map(30, {11}));
        size_t s = o.Sub(0, 0);
        EXPECT_EQ(o.Coverage(s), (G{10}));
        // The ligature set offset sits at subtable+6 and the first ligature's offset at set+2; a
        // ligature holds its glyph, its component count, then its components.
        size_t set = s + o.U16(s + 6);
        ASSERT_EQ(o.U16(set), 1);
        size_t lig = set + o.U16(set + 2);
        EXPECT_EQ(o.U16(lig), 20);  // 21 -> 20
        EXPECT_EQ(o.U16(lig + 2), 2);
        EXPECT_EQ(o.U16(lig + 4), 11);  // l 12 -> 11
    }
    {
        SCOPED_TRACE("a subtable left empty stays, so lookup indices keep");
        TOut o = Renumbered(RenumberGSUB, ligatures, Map(30, {11, 12}));
        // The lookup list still has one lookup of type 4 with one subtable, whose coverage and set
        // count are now empty.
        ASSERT_EQ(o.U16(o.U16(8)), 1);
        size_t l = o.Lookup(0);
        EXPECT_EQ(o.U16(l), 4);
        EXPECT_EQ(o.U16(l + 4), 1);
        size_t s = o.Sub(0, 0);
        EXPECT_EQ(o.Coverage(s), G{});
        EXPECT_EQ(o.U16(s + 4), 0);
    }
    {
        SCOPED_TRACE("a mark whose base is deleted keeps its other bases");
        // marks {50} class 0, bases {10, 11} with anchors at x 100 and 111.
        Bytes markBase = Layout(4, {Be({1, 12, 18, 1,  26,  38,                 // header
                                        1, 1,  50,                              // mark coverage
                                        1, 2,  10, 11,                          // base coverage
                                        1, 0,  6,  1,  5,   5,                  // mark array, anchor
                                        2, 6,  12, 1,  100, 0,  1, 111, 0})});  // base array, anchors
        // Deleting base 10 moves mark 50 to 49 and base 11 to 10; only the anchor of 111 stays in
        // the base array, and the mark anchor with x 5 is kept.
        TOut o = Renumbered(RenumberGPOS, markBase, Map(60, {10}));
        size_t s = o.Sub(0, 0);
        EXPECT_EQ(o.Coverage(s), (G{49}));
        EXPECT_EQ(o.Coverage(s, 4), (G{10}));
        size_t bases = s + o.U16(s + 10);
        ASSERT_EQ(o.U16(bases), 1);
        EXPECT_EQ(o.U16(bases + o.U16(bases + 2) + 2), 111);
        size_t marks = s + o.U16(s + 8);
        ASSERT_EQ(o.U16(marks), 1);
        EXPECT_EQ(o.U16(marks + o.U16(marks + 4) + 2), 5);
    }
    {
        SCOPED_TRACE("class definitions of format 1 follow; a pair with a deleted second glyph goes");
        // Pair format 2: classDef1 format 1 from 20: classes 1, 2, 1.
        Bytes pairs = Layout(2, {Be({2, 22, 4, 0, 32, 44, 3, 1, 0, 0, 0, 1, 3, 20, 21, 22, 1, 20, 3, 1, 2, 1, 2, 0})});
        // With 21 deleted, the old 22 becomes 21 and keeps class 1.
        TOut o = Renumbered(RenumberGPOS, pairs, Map(40, {21}));
        size_t s = o.Sub(0, 0);
        EXPECT_EQ(o.Coverage(s), (G{20, 21}));
        TClassDef cd;
        std::string why;
        ASSERT_TRUE(ReadClassDef(o.t, s + o.U16(s + 8), cd, why)) << why;
        EXPECT_EQ(cd.entries, (std::vector<std::pair<uint16_t, uint16_t>>{{20, 1}, {21, 1}}));
        // Pair format 1: 10 with 11 (-50) and with 12 (-60); 11 deleted.
        Bytes list = Layout(2, {Be({1, 12, 4, 0, 1, 18, 1, 1, 10, 2, 11, uint16_t(-50), 12, uint16_t(-60)})});
        // The record for 11 goes with its glyph; the record for 12 is renumbered to 11 and keeps
        // -60.
        o = Renumbered(RenumberGPOS, list, Map(40, {11}));
        s = o.Sub(0, 0);
        size_t set = s + o.U16(s + 10);
        ASSERT_EQ(o.U16(set), 1);
        EXPECT_EQ(o.U16(set + 2), 11);
        EXPECT_EQ(int16_t(o.U16(set + 4)), -60);
    }
    {
        SCOPED_TRACE("a chained rule naming a deleted glyph goes; the others stay");
        // Chain format 1: at 10, rules "10 | lookahead 11" and "10 | lookahead 12".
        Bytes chain = Layout(6, {Be({1, 8, 1, 14, 1, 1, 10, 2, 6, 16, 0, 1, 1, 11, 0, 0, 1, 1, 12, 0})});
        // Only the rule whose lookahead named 11 is removed; the set keeps one rule.
        TOut o = Renumbered(RenumberGSUB, chain, Map(30, {11}));
        size_t s = o.Sub(0, 0);
        size_t set = s + o.U16(s + 6);
        ASSERT_EQ(o.U16(set), 1);
        size_t rule = set + o.U16(set + 2);
        EXPECT_EQ(o.U16(rule + 6), 11);  // lookahead 12 -> 11
    }
}

TEST(LayoutRenumber, SharedSubtablesAreWrittenOnce) {
    // Two lookups whose subtable offsets meet at one single substitution.
    Bytes t = Be({1, 0, 10, 12, 14, 0, 0, 2, 6, 14, 1, 0, 1, 16, 1, 0, 1, 8,  // lookups at 20 and 28
                  1, 6, 1,  1,  1,  10});                                     // subtable at 36
    // Both lookups point at the same subtable, and the output keeps them sharing one offset; glyph
    // 10 becomes 9 because deleted glyph 3 lies below it.
    TOut o = Renumbered(RenumberGSUB, t, Map(20, {3}));
    EXPECT_EQ(o.Sub(0, 0), o.Sub(1, 0));
    EXPECT_EQ(o.Coverage(o.Sub(0, 0)), (G{9}));
}

TEST(LayoutRenumber, DamagedTablesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool (*fn)(ByteSpan, const TGlyphIdMap&, const TFTfont&, Bytes&, std::string&);
    } cases[] = {
        {"lookup list past the end", Be({1, 0, 10, 12, 400, 0, 0}), RenumberGSUB},
        {"truncated header", Bytes{0, 1, 0}, RenumberGPOS},
        {"unknown version", Be({2, 0, 10, 12, 14, 0, 0, 0}), RenumberGSUB},
        {"ligature count past the end", Layout(4, {Be({1, 8, 1, 14, 1, 1, 10, 100, 6})}), RenumberGSUB},
        {"fewer records than coverage", Layout(2, {Be({1, 10, 0, 0, 0, 1, 2, 10, 11})}), RenumberGPOS},
        {"unknown lookup type", Layout(9, {Be({1, 8, 3, 0, 0, 0})}), RenumberGSUB},
        {"extension of an extension", Layout(7, {Be({1, 7, 0, 8})}), RenumberGSUB},
        {"GDEF class definition past the end", Be({1, 0, 200, 0, 0, 0}), RenumberGDEF},
        {"MATH constants cut short", Be({1, 0, 10, 0, 0, 1, 2}), RenumberMATH},
    };
    // Every case uses the same mapping; each must return false with a non-empty reason, whatever
    // the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFTfont font;
        Bytes out;
        std::string why;
        EXPECT_FALSE(c.fn(c.bytes, Map(30, {5}), font, out, why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(LayoutRenumber, GdefClassesCaretsAndMarkSetsFollow) {
    // GDEF 1.2: glyph classes {10: 1, 12: 3}, no attachment list, carets
    // for 12 (one caret at 300), mark attachment classes {12: 1}, one mark
    // glyph set {12}.
    Bytes fixed = Be({1, 2,  14, 0,  30, 50, 58,             // header
                      2, 2,  10, 10, 1,  12, 12, 3,          // glyph classes
                      6, 1,  12, 1,  1,  12, 1,  4, 1, 300,  // caret list, its coverage, ligature glyph, caret
                      1, 12, 1,  1,                          // mark attachment classes
                      1, 1,  0,  8,  1,  1,  12});           // mark glyph sets, the set's coverage
    TFTfont font;
    Bytes out;
    std::string why;
    // Deleting 11 moves 12 to 11, so the glyph classes, the caret coverage, the mark attachment
    // classes and the mark set all name 11.
    ASSERT_TRUE(RenumberGDEF(fixed, Map(20, {11}), font, out, why)) << why;
    TOut o{out};
    TClassDef cd;
    ASSERT_TRUE(ReadClassDef(out, o.U16(4), cd, why)) << why;
    EXPECT_EQ(cd.entries, (std::vector<std::pair<uint16_t, uint16_t>>{{10, 1}, {11, 3}}));
    size_t carets = o.U16(8);
    // The caret list holds its coverage offset at its own start, hence field 0.
    EXPECT_EQ(o.Coverage(carets, 0), (G{11}));
    size_t lig = carets + o.U16(carets + 4);
    EXPECT_EQ(o.U16(lig), 1);
    EXPECT_EQ(o.U16(lig + o.U16(lig + 2) + 2), 300);
    ASSERT_TRUE(ReadClassDef(out, o.U16(10), cd, why)) << why;
    EXPECT_EQ(cd.entries, (std::vector<std::pair<uint16_t, uint16_t>>{{11, 1}}));
    size_t sets = o.U16(12);
    ASSERT_EQ(o.U16(sets + 2), 1);
    TCoverage cov;
    // The mark glyph set offsets are 32 bits, built from two 16-bit reads and taken relative to
    // the set list.
    ASSERT_TRUE(ReadCoverage(out, sets + (size_t(o.U16(sets + 4)) << 16 | o.U16(sets + 6)), cov, why)) << why;
    EXPECT_EQ(cov.glyphs, (G{11}));
}

TEST(LayoutRenumber, BaseCoordinatesAndJustificationExtendersFollow) {
    // BASE: a horizontal axis with one script whose one baseline coordinate
    // is placed by glyph 5, point 3.
    const Bytes base = Be({1, 0, 8, 0, 4, 10, 1, 0x726F, 0x6D6E, 1, 0x6C61, 0x746E, 8, 6, 0, 0, 0, 1, 6, 2, 100, 5, 3});
    // Follows offsets from the horizontal axis through its script list and first script to the
    // first baseline coordinate; each offset is relative to the table that holds it.
    auto coord = [](const TOut& o) {
        size_t axis = o.U16(4);
        size_t list = axis + o.U16(axis + 2);
        size_t script = list + o.U16(list + 6);
        size_t values = script + o.U16(script);
        return values + o.U16(values + 4);
    };
    // Deleting 3 moves glyph 5 to 4, so the coordinate keeps its glyph-placed form, now naming 4.
    TOut o = Renumbered(RenumberBASE, base, Map(10, {3}));
    size_t c = coord(o);
    EXPECT_EQ(o.U16(c), 2);
    EXPECT_EQ(o.U16(c + 4), 4);
    // Its glyph deleted, the coordinate stays without it.
    o = Renumbered(RenumberBASE, base, Map(10, {5}));
    c = coord(o);
    EXPECT_EQ(o.U16(c), 1);
    EXPECT_EQ(o.U16(c + 2), 100);

    // JSTF: one script whose extender glyphs are 4, 5 and 6.
    o = Renumbered(RenumberJSTF, Be({1, 0, 1, 0x6C61, 0x746E, 12, 6, 0, 0, 3, 4, 5, 6}), Map(10, {5}));
    size_t js = o.U16(10);
    size_t ex = js + o.U16(js);
    EXPECT_EQ(o.U16(ex), 2);
    EXPECT_EQ(o.U16(ex + 2), 4);
    EXPECT_EQ(o.U16(ex + 4), 5);
}

}  // namespace
}  // namespace ovl::otl
