#include <gtest/gtest.h>

#include <map>

#include "font/otl/gpos_kern.h"

namespace ovl::otl {
namespace {

// Pieces of a GPOS table laid out by offsets patched after the fact.
struct TPairRecord {
    uint16_t second;
    std::vector<int16_t> values;  // the fields of both value records
};

Bytes Format1(uint16_t vf1, uint16_t vf2, const std::map<uint16_t, std::vector<TPairRecord>>& sets) {
    Writer w;
    w.U16(1);
    w.U16(0);
    w.U16(vf1);
    w.U16(vf2);
    w.U16(uint16_t(sets.size()));
    const size_t offs = w.Size();
    w.Zeros(2 * sets.size());
    size_t k = 0;
    for (const auto& [first, records] : sets) {
        w.PatchU16(offs + 2 * k++, uint16_t(w.Size()));
        w.U16(uint16_t(records.size()));
        for (const TPairRecord& r : records) {
            w.U16(r.second);
            for (int16_t v : r.values)
                w.S16(v);
        }
    }
    w.PatchU16(2, uint16_t(w.Size()));
    TCoverage cov;
    for (const auto& [first, records] : sets)
        cov.glyphs.push_back(first);
    w.Append(WriteCoverage(cov));
    return w.Take();
}

Bytes Format2(uint16_t vf1, uint16_t vf2, std::vector<uint16_t> covered, TClassDef cd1, TClassDef cd2, uint16_t n1,
              uint16_t n2, const std::vector<int16_t>& values) {
    Writer w;
    w.U16(2);
    w.U16(0);
    w.U16(vf1);
    w.U16(vf2);
    w.U16(0);
    w.U16(0);
    w.U16(n1);
    w.U16(n2);
    for (int16_t v : values)
        w.S16(v);
    w.PatchU16(2, uint16_t(w.Size()));
    w.Append(WriteCoverage(TCoverage{covered}));
    w.PatchU16(8, uint16_t(w.Size()));
    w.Append(WriteClassDef(cd1));
    w.PatchU16(10, uint16_t(w.Size()));
    w.Append(WriteClassDef(cd2));
    return w.Take();
}

// A GPOS whose DFLT script names one kern feature with these lookups of
// type 2 (or type 9 around type 2 when `extension`).
struct TLookupSpec {
    std::vector<Bytes> subtables;
    bool extension = false;
    uint16_t flag = 0;
};

Bytes Gpos(const std::vector<TLookupSpec>& lookups) {
    Writer w;
    w.U16(1);
    w.U16(0);
    w.U16(10);  // script list
    w.U16(30);  // feature list
    const size_t lookupListField = w.Size();
    w.U16(0);
    // Script list: DFLT with a default LangSys naming feature 0.
    for (uint16_t v : {1, 0x4446, 0x4C54, 8, 4, 0, 0, 0xFFFF, 1, 0})
        w.U16(v);
    // Feature list: kern.
    w.U16(1);
    w.U32(0x6B65726E);
    w.U16(8);
    w.U16(0);
    w.U16(uint16_t(lookups.size()));
    for (size_t i = 0; i < lookups.size(); ++i)
        w.U16(uint16_t(i));
    const size_t list = w.Size();
    w.PatchU16(lookupListField, uint16_t(list));
    w.U16(uint16_t(lookups.size()));
    const size_t offs = w.Size();
    w.Zeros(2 * lookups.size());
    for (size_t i = 0; i < lookups.size(); ++i) {
        const TLookupSpec& l = lookups[i];
        const size_t at = w.Size();
        w.PatchU16(offs + 2 * i, uint16_t(at - list));
        w.U16(l.extension ? 9 : 2);
        w.U16(l.flag);
        w.U16(uint16_t(l.subtables.size()));
        const size_t subs = w.Size();
        w.Zeros(2 * l.subtables.size());
        std::vector<size_t> extFields;
        if (l.extension)
            for (size_t k = 0; k < l.subtables.size(); ++k) {
                w.PatchU16(subs + 2 * k, uint16_t(w.Size() - at));
                extFields.push_back(w.Size());
                w.U16(1);
                w.U16(2);
                w.U32(0);
            }
        for (size_t k = 0; k < l.subtables.size(); ++k) {
            if (l.extension)
                w.PatchU32(extFields[k] + 4, uint32_t(w.Size() - extFields[k]));
            else
                w.PatchU16(subs + 2 * k, uint16_t(w.Size() - at));
            w.Append(l.subtables[k]);
        }
    }
    return w.Take();
}

// Glyphs: 1 A, 2 V, 3 T, 4 o, 5 x; classes: first {1, 3} class 1, second
// {2, 4} class 1.
Bytes Sample() {
    const Bytes exceptions = Format1(0x0004, 0, {{1, {{2, {-50}}}}});
    const Bytes classes =
        Format2(0x0004, 0, {1, 3}, TClassDef{{{1, 1}, {3, 1}}}, TClassDef{{{2, 1}, {4, 1}}}, 2, 2, {0, 0, 0, -30});
    const Bytes blocked = Format1(0x0004, 0, {{3, {{5, {-99}}}}});
    // A second lookup with XPlacement and XAdvance first, XAdvance second.
    const Bytes wide = Format1(0x0005, 0x0004, {{1, {{4, {10, -7, 3}}}}});
    return Gpos({{{exceptions, classes, blocked}}, {{wide}, true}});
}

TKernApplied At(const TGposKerning& k, uint16_t l, uint16_t r) { return k.ValueOf(l, r); }

TEST(GposKerning, ReadsAsAShaperAppliesIt) {
    TGposKerning k;
    ASSERT_TRUE(k.Read(Sample(), {}, 10)) << k.Why();
    const struct {
        uint16_t l, r;
        int32_t value;
        TKernSource source;
    } cases[] = {
        {1, 2, -50, TKernSource::Pair},   // the first subtable wins over the class
        {3, 2, -30, TKernSource::Class},  // class 1 × class 1
        {1, 4, -34, TKernSource::Pair},   // class -30 plus -7 + 3 from the second lookup
        {3, 5, 0, TKernSource::Class},    // class 1 × class 0 applies (0): the pair record after it never does
        {2, 1, 0, TKernSource::None},     // not covered
    };
    for (const auto& c : cases) {
        const TKernApplied a = At(k, c.l, c.r);
        EXPECT_EQ(a.value, c.value) << c.l << "-" << c.r;
        EXPECT_EQ(a.source, c.source) << c.l << "-" << c.r;
    }
    EXPECT_EQ(k.Pairs(),
              (std::vector<uint32_t>{TGposKerning::Key(1, 2), TGposKerning::Key(1, 4), TGposKerning::Key(3, 5)}));
    ASSERT_EQ(k.ClassPairs().size(), 1u);
    EXPECT_EQ(k.FirstClassGlyphs(k.ClassPairs()[0]), (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(k.SecondClassGlyphs(k.ClassPairs()[0]), (std::vector<uint16_t>{2, 4}));
}

TEST(GposKerning, EditsReachExactlyTheirPairAfterWritingAndReadingBack) {
    TGposKerning k;
    ASSERT_TRUE(k.Read(Sample(), {}, 10));
    std::string why;
    const auto roundTrip = [&] {
        Bytes out;
        EXPECT_TRUE(k.Write(out, why)) << why;
        TGposKerning back;
        EXPECT_TRUE(back.Read(out, {}, 10)) << back.Why();
        return back;
    };
    ASSERT_TRUE(k.SetPair(3, 2, -100, why)) << why;  // a class pair: an exception
    ASSERT_TRUE(k.SetPair(1, 4, -10, why)) << why;   // the second lookup's -4 is allowed for
    TGposKerning back = roundTrip();
    const std::vector<std::pair<std::pair<uint16_t, uint16_t>, int32_t>> expected = {
        {{3, 2}, -100}, {{1, 4}, -10}, {{3, 4}, -30}, {{1, 2}, -50}, {{3, 5}, 0}};
    for (const auto& [pair, value] : expected)
        EXPECT_EQ(At(back, pair.first, pair.second).value, value) << pair.first << "-" << pair.second;
    EXPECT_EQ(At(back, 3, 2).source, TKernSource::Pair);

    // Deleting an exception falls back to the class; deleting a class pair
    // writes 0; the second read of the written table edits as well.
    ASSERT_TRUE(back.DeletePair(1, 2, why)) << why;
    EXPECT_EQ(At(back, 1, 2).value, -30);
    ASSERT_TRUE(back.DeletePair(3, 4, why)) << why;
    EXPECT_EQ(At(back, 3, 4).value, 0);
    EXPECT_EQ(At(back, 3, 4).source, TKernSource::Pair);
    EXPECT_FALSE(back.DeletePair(2, 1, why)) << "no kerning there";
    k = back;
    TGposKerning again = roundTrip();
    EXPECT_EQ(At(again, 1, 2).value, -30);
    EXPECT_EQ(At(again, 3, 4).value, 0);
    EXPECT_EQ(At(again, 3, 2).value, -100);
    EXPECT_EQ(At(again, 1, 4).value, -10);

    EXPECT_FALSE(k.SetPair(1, 4, -32768 - 10, why)) << "beyond 16 bits once the other lookup is allowed for";
}

// A pair whose record skipped the second glyph keeps skipping it, one that
// did not keeps not: a front subtable of the other kind gets a new one
// before it.
TEST(GposKerning, ANewFrontSubtableKeepsTheSecondGlyphSkipped) {
    const Bytes skipping = Format1(0x0004, 0x0004, {{1, {{2, {-40, 0}}}}});
    TGposKerning k;
    ASSERT_TRUE(k.Read(Gpos({{{skipping}}}), {}, 10));
    std::string why;
    ASSERT_TRUE(k.SetPair(1, 2, -60, why));
    ASSERT_TRUE(k.SetPair(1, 3, -20, why));
    Bytes out;
    ASSERT_TRUE(k.Write(out, why)) << why;
    TGposKerning back;
    ASSERT_TRUE(back.Read(out, {}, 10));
    EXPECT_EQ(At(back, 1, 2).value, -60);
    EXPECT_EQ(At(back, 1, 3).value, -20);
    // 1-2 stays in the skipping subtable (compatible: XAdvance both), 1-3,
    // which nothing kerned and so skipped nothing, goes into a new subtable
    // in front without a second value format.
    const auto u16 = [&](size_t at) { return size_t(out[at] << 8 | out[at + 1]); };
    const size_t list = u16(8), lookup = list + u16(list + 2);
    ASSERT_EQ(u16(lookup), 9u);
    ASSERT_EQ(u16(lookup + 4), 2u);
    std::vector<size_t> secondFormats;
    for (size_t k = 0; k < 2; ++k) {
        const size_t ext = lookup + u16(lookup + 6 + 2 * k);
        secondFormats.push_back(u16(ext + (u16(ext + 4) << 16 | u16(ext + 6)) + 6));
    }
    EXPECT_EQ(secondFormats, (std::vector<size_t>{0, 0x0004}));
}

// A lookup that lies near the 64 KB reach of the lookup list's offsets
// cannot be reached once the new front is put before it: it is copied as an
// extension lookup too, and every lookup still reads as before.
TEST(GposKerning, ALookupBeyondTheReachOfTheNewListIsCopiedToo) {
    std::vector<TPairRecord> many;
    const int n = 16363;  // puts the third lookup 65,520 bytes after the lookup list
    for (int k = 0; k < n; ++k)
        many.push_back({uint16_t(k), {int16_t(-(k % 50))}});
    const Bytes gpos = Gpos({{{Format1(0x0004, 0, {{1, {{2, {-50}}}}})}},
                             {{Format1(0x0004, 0, {{9, many}})}},
                             {{Format1(0x0004, 0, {{3, {{4, {-20}}}}})}}});
    const size_t list = size_t(gpos[8] << 8 | gpos[9]);
    ASSERT_EQ(gpos[list + 6] << 8 | gpos[list + 7], 65520);
    TGposKerning k;
    ASSERT_TRUE(k.Read(gpos, {}, 20000)) << k.Why();
    std::string why;
    ASSERT_TRUE(k.SetPair(1, 2, -70, why)) << why;
    Bytes out;
    ASSERT_TRUE(k.Write(out, why)) << why;
    TGposKerning back;
    ASSERT_TRUE(back.Read(out, {}, 20000)) << back.Why();
    EXPECT_EQ(At(back, 1, 2).value, -70);
    EXPECT_EQ(At(back, 3, 4).value, -20);
    EXPECT_EQ(At(back, 9, 16362).value, -(16362 % 50));
    const size_t newList = size_t(out[8] << 8 | out[9]);
    const size_t third = newList + size_t(out[newList + 6] << 8 | out[newList + 7]);
    EXPECT_EQ(out[third] << 8 | out[third + 1], 9) << "the third lookup became an extension lookup";
}

TEST(GposKerning, DamagedTablesAreReadOnlyWithTheReason) {
    const Bytes good = Sample();
    const auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        size_t k = at;
        for (uint8_t v : bytes)
            b[k++] = v;
        return b;
    };
    // Offsets in the sample: lookup list at 46, its first lookup at 52.
    ASSERT_EQ(good[8] << 8 | good[9], 46);
    const size_t firstSub = 46 + (good[48] << 8 | good[49]) + (good[52 + 6] << 8 | good[52 + 7]);
    TGposKerning plain;
    ASSERT_TRUE(plain.Read(good, {}, 10));
    const struct {
        const char* name;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"lookup list past the end", patched(8, {0xFF, 0x00}), "past the end"},
        {"reserved value format bits", patched(firstSub + 4, {0x01, 0x04}), "reserved"},
        {"value formats too wide for the pair set",
         [] {
             Bytes sub = Format1(0x0004, 0, {{1, {{2, {-50}}}}});
             sub[7] = 0xFF;  // eight more fields than each record holds
             return Gpos({{{sub}}});
         }(),
         "value formats"},
        {"cut short", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() - 20)), "GPOS"},
        {"unknown subtable format", patched(firstSub, {0x00, 0x03}), "unknown format"},
    };
    for (const auto& c : cases) {
        TGposKerning k;
        EXPECT_FALSE(k.Read(c.bytes, {}, 10)) << c.name;
        EXPECT_TRUE(k.Damaged()) << c.name;
        EXPECT_NE(k.Why().find(c.reason), std::string::npos) << c.name << ": " << k.Why();
        std::string why;
        EXPECT_FALSE(k.SetPair(1, 2, 5, why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        Bytes out;
        EXPECT_TRUE(k.Write(out, why)) << "unchanged: written as read";
        EXPECT_EQ(out, c.bytes) << c.name;
    }
    // Overlapping class ranges.
    Writer cd;
    for (uint16_t v : {2, 2, 1, 5, 1, 4, 8, 1})
        cd.U16(v);
    Bytes overlap = Format2(0x0004, 0, {1}, {}, {}, 1, 1, {0});
    const size_t cdAt = overlap.size();
    overlap.insert(overlap.end(), cd.Data().begin(), cd.Data().end());
    overlap[8] = uint8_t(cdAt >> 8);
    overlap[9] = uint8_t(cdAt);
    TGposKerning k;
    EXPECT_FALSE(k.Read(Gpos({{{overlap}}}), {}, 10));
    EXPECT_NE(k.Why().find("overlap"), std::string::npos) << k.Why();
    // No kern feature: not damaged, nothing to edit.
    TGposKerning none;
    EXPECT_FALSE(none.Read(Gpos({}), {}, 10));
    EXPECT_FALSE(none.HasKernFeature());
    EXPECT_FALSE(none.Damaged());
}

}  // namespace
}  // namespace ovl::otl
