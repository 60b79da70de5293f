/*
 * Tests the name table model. Records are kept in (platform, encoding, language, nameID) order and
 * addressed from 1. Their text is held as UTF-8, converted to and from Mac Roman or UTF-16, while
 * other encodings map one byte to one character. SetRecord and CheckRecord refuse text that cannot
 * be encoded or stored within 16-bit lengths and offsets, and Write throws a "name: " error in the
 * same cases. NameWith builds raw tables so that reading, format 1 language tags and malformed
 * input can be checked against exact bytes.
 */
#include "font/tables/name.h"

#include <gtest/gtest.h>

#include "sfnt_fixture.h"

namespace ovl {
namespace {

using test::BE16;
using test::W;

// The four numbers are written in the order shown as the leading fields of a record, and s is the
// string's raw stored bytes.
struct Rec {
    uint16_t p, e, l, n;
    Bytes s;
};

// A name table whose strings are stored one after the other as given.
Bytes NameWith(const std::vector<Rec>& recs, uint16_t format = 0, const std::vector<Bytes>& tags = {}) {
    W w;
    // The header is 6 bytes, plus 12 per record, plus in format 1 a 2-byte langTagCount and 4
    // bytes per tag. For one record with two tags that is 6 + 12 + 2 + 8 = 28.
    uint16_t stringOffset = uint16_t(6 + 12 * recs.size() + (format == 1 ? 2 + 4 * tags.size() : 0));
    w.u16(format).u16(uint16_t(recs.size())).u16(stringOffset);
    W storage;
    for (const Rec& r : recs) {
        // Strings are packed with no padding, so each offset is simply the storage size so far.
        w.u16(r.p).u16(r.e).u16(r.l).u16(r.n).u16(uint16_t(r.s.size())).u16(uint16_t(storage.size()));
        storage.append(r.s);
    }
    if (format == 1) {
        w.u16(uint16_t(tags.size()));
        for (const Bytes& t : tags) {
            w.u16(uint16_t(t.size())).u16(uint16_t(storage.size()));
            storage.append(t);
        }
    }
    return w.append(storage.bytes()).bytes();
}

Bytes Utf16(const std::u16string& s) {
    W w;
    for (char16_t c : s)
        w.u16(c);
    return w.bytes();
}
Bytes Latin(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The read must succeed; its warnings are discarded.
TFTname Read(const Bytes& b) {
    TFTname n;
    std::vector<std::string> warnings;
    EXPECT_TRUE(n.Read(b, warnings));
    return n;
}

TEST(Name, WindowsRecordRoundTripsItsText) {
    TFTname n;
    ASSERT_TRUE(n.SetRecord({3, 1, 0x409, 4, "Ovalin"}));
    Bytes out = n.Write();
    // The first record starts at 6 and its length field sits 8 bytes in. Six characters stored as
    // UTF-16 take 12 bytes.
    EXPECT_EQ(BE16(out, 6 + 8), 12);  // the record's length
    EXPECT_EQ(Read(out).GetRecord(1), (TOneRec{3, 1, 0x409, 4, "Ovalin"}));
}

TEST(Name, SixteenBitStringsStartOnAnEvenPosition) {
    TFTname n;
    n.SetRecord({1, 0, 0, 1, "Abc"});
    n.SetRecord({3, 1, 0x409, 1, "Abc"});
    Bytes out = n.Write();
    const size_t storage = 6 + 24;
    // The offset field of the second record sits at 6 + 12 + 10. Storage begins after two 12-byte
    // records.
    EXPECT_EQ(BE16(out, 6 + 12 + 10), 4);  // one padding byte after the 3 Mac bytes
    EXPECT_EQ(out.size(), storage + 3 + 1 + 6);
    EXPECT_EQ(out[storage + 3], 0);
}

TEST(Name, SetRecordInsertsInKeyOrderAndReplacesEqualKeys) {
    TFTname n;
    n.SetRecord({3, 1, 0x409, 4, "Full"});
    // After these calls the order is (1,0,0,4), (3,1,0x409,1), (3,1,0x409,4). The last call
    // replaces an existing key, so the count stays 3.
    n.SetRecord({3, 1, 0x409, 1, "Family"});
    n.SetRecord({1, 0, 0, 4, "Mac"});
    n.SetRecord({3, 1, 0x409, 4, "Full 2"});
    ASSERT_EQ(n.RecordCount(), 3u);
    EXPECT_EQ(n.GetRecord(1).platformID, 1);
    EXPECT_EQ(n.GetRecord(2).nameID, 1);
    EXPECT_EQ(n.GetRecord(3).text, "Full 2");
    // Index 0 and any index past the count both return this placeholder record.
    EXPECT_EQ(n.GetRecord(0), (TOneRec{0, 0, 0, 0, "no such name record"}));
    EXPECT_EQ(n.GetRecord(4).text, "no such name record");
    // Removing record 1 leaves two records, so index 3 no longer exists.
    EXPECT_TRUE(n.DeleteRecord(1));
    EXPECT_FALSE(n.DeleteRecord(3));
    EXPECT_EQ(n.RecordCount(), 2u);
}

// Lookup ignores the encoding. Get returns the text of the last matching platform 3 record, and
// Set rewrites every match but fails when there is none.
TEST(Name, WindowsNamesAreFoundAndReplacedButNeverCreated) {
    TFTname n;
    n.SetRecord({3, 0, 0x409, 1, "Symbolic"});
    n.SetRecord({3, 1, 0x409, 1, "Unicode"});
    std::string text;
    ASSERT_TRUE(n.GetWindowsName(1, 0x409, text));
    EXPECT_EQ(text, "Unicode");  // the last one
    EXPECT_TRUE(n.SetWindowsName(1, 0x409, "Both"));
    EXPECT_EQ(n.GetRecord(1).text, "Both");
    EXPECT_EQ(n.GetRecord(2).text, "Both");
    EXPECT_FALSE(n.SetWindowsName(2, 0x409, "Bold"));
    EXPECT_EQ(n.RecordCount(), 2u);
    EXPECT_FALSE(n.GetWindowsName(2, 0x409, text));
}

TEST(Name, TextIsUnicodeAndEncodedPerPlatform) {
    // "Café™!" in Mac Roman: é is 0x8E, ™ is 0xAA.
    Bytes mac = {'C', 'a', 'f', 0x8E, 0xAA, '!'};
    // The Windows string includes a surrogate pair for U+1F600. Both records decode to UTF-8 and
    // re-encode to the input bytes exactly.
    Bytes in = NameWith({{1, 0, 0, 1, mac}, {3, 1, 0x409, 1, Utf16(u"Caf\u00E9\u2122 \U0001F600")}});
    TFTname n = Read(in);
    EXPECT_EQ(n.GetRecord(1).text, "Caf\u00E9\u2122!");
    EXPECT_EQ(n.GetRecord(2).text, "Caf\u00E9\u2122 \U0001F600");
    EXPECT_EQ(n.Write(), in);
    // Mac Roman has no CJK; the record stays as it was.
    EXPECT_FALSE(n.SetRecord({1, 0, 0, 1, "\u4E2D"}));
    EXPECT_EQ(n.GetRecord(1).text, "Caf\u00E9\u2122!");
    EXPECT_FALSE(n.SetRecord({3, 1, 0x409, 1, "bad \xC3"}));  // cut UTF-8
}

TEST(Name, OtherEncodingsKeepTheirBytes) {
    Bytes sjis = {0x83, 0x65, 0x83, 0x58, 0x00, 0x67};  // kept even with a zero byte
    // Platform 1 encoding 1 and platform 2 are neither Mac Roman nor UTF-16, so their bytes are
    // stored as read.
    Bytes in = NameWith({{1, 1, 11, 1, sjis}, {2, 0, 0, 2, Latin("iso")}});
    TFTname n = Read(in);
    EXPECT_EQ(n.Write(), in);
    // Shown and taken back one byte per character.
    TOneRec r = n.GetRecord(1);
    // Each byte shows as one character and converts back to the same byte, so setting the record
    // unchanged alters nothing.
    ASSERT_TRUE(n.SetRecord(r));
    EXPECT_EQ(n.Write(), in);
    // A character above one byte cannot be taken back as a single byte.
    EXPECT_FALSE(n.SetRecord({1, 1, 11, 1, "\u4E2D"}));
}

TEST(Name, FormatOneKeepsItsLanguageTags) {
    // Format 1 with two tags; the record uses language 0x8000.
    Bytes in = NameWith({{3, 1, 0x8000, 1, Utf16(u"Name")}}, 1, {Utf16(u"en-GB"), Utf16(u"de")});
    TFTname n = Read(in);
    ASSERT_EQ(n.LangTags().size(), 2u);
    EXPECT_EQ(n.LangTag(0), "en-GB");
    EXPECT_EQ(n.Write(), in);
}

// 40000 characters make 80000 UTF-16 bytes, more than a 16-bit length holds. Three strings of
// 60000 bytes each put the third at offset 120000, past a 16-bit offset.
TEST(Name, StringsBeyondSixteenBitsFailTheSaveNamingTheTable) {
    TFTname tooLong;
    tooLong.SetRecord({3, 1, 0x409, 10, std::string(40000, 'x')});
    TFTname tooFar;
    for (uint16_t id = 1; id <= 3; ++id)
        tooFar.SetRecord({3, 1, 0x409, id, std::string(30000, 'x')});
    for (TFTname* n : {&tooLong, &tooFar}) {
        try {
            n->Write();
            FAIL() << "expected TFontWriteError";
        } catch (const TFontWriteError& e) {
            // rfind from position 0 checks that the message begins with "name: ".
            EXPECT_EQ(std::string(e.what()).rfind("name: ", 0), 0u) << e.what();
        }
    }
}

struct BadName {
    const char* name;
    Bytes data;
    const char* warning;
};

class NameMalformed : public testing::TestWithParam<BadName> {};

TEST_P(NameMalformed, IsRefusedWithAWarningNamingTheField) {
    TFTname n;
    std::vector<std::string> warnings;
    EXPECT_FALSE(n.Read(GetParam().data, warnings));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find(GetParam().warning), std::string::npos) << warnings.back();
}

// CountBeyond needs 6 + 12 * 30 bytes of records but has 6 in total. StringBeyond has a length of
// 8 with 4 storage bytes. OffsetBeyond starts its string at 60000. LangTagCountBeyond asks for 5
// tags with no data, and LangTagBeyond gives a 10-byte tag with no storage.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameMalformed,
    testing::Values(BadName{"Empty", {}, "name: table too short"},
                    BadName{"CountBeyond", W{}.u16s({0, 30, 6}).bytes(), "name: count 30"},
                    BadName{"StringOffsetBeyond", W{}.u16s({0, 0, 900}).bytes(), "stringOffset 900"},
                    BadName{"StringBeyond", W{}.u16s({0, 1, 18, 3, 1, 0x409, 1, 8, 0}).u16s({0x41, 0x42}).bytes(),
                            "record 1 string beyond"},
                    BadName{"OffsetBeyond", W{}.u16s({0, 1, 18, 3, 1, 0x409, 1, 2, 60000}).u16s({0x41}).bytes(),
                            "record 1 string beyond"},
                    BadName{"UnknownFormat", W{}.u16s({2, 0, 6}).bytes(), "format 2"},
                    BadName{"LangTagCountBeyond", W{}.u16s({1, 0, 8, 5}).bytes(), "langTagCount"},
                    BadName{"LangTagBeyond", W{}.u16s({1, 0, 12, 1, 10, 0}).bytes(), "language tag 1"}),
    [](const testing::TestParamInfo<BadName>& i) { return i.param.name; });

// Storage holds 60000 bytes for nameID 1 and then 5536 for nameID 3, which is 65536 in total. A
// record that sorts after both would start at 65536, past 0xFFFF. The same 6 bytes placed first
// push nameID 3 only to 60006. 32768 characters make 65536 bytes, too long for one string. 32767
// make 65534 bytes, and as a replacement for nameID 1 they leave nameID 3 starting at 65534.
TEST(Name, CheckRecordSaysWhyATextCannotBeStored) {
    TFTname n;
    n.SetRecord({3, 1, 0x409, 1, std::string(30000, 'x')});
    n.SetRecord({3, 1, 0x409, 3, std::string(2768, 'y')});  // storage ends at 65,536
    using C = TFTname::TSetCheck;
    const struct {
        TOneRec rec;
        C::TWhy why;
        char32_t character;
    } cases[] = {
        {{1, 0, 0, 1, "Caf\u00E9\u2122"}, C::Ok, 0},
        {{1, 0, 0, 1, "ab\u0416c"}, C::Character, 0x416},       // Mac Roman has no Cyrillic
        {{1, 1, 11, 1, "\u4E2D"}, C::Character, 0x4E2D},        // kept pairs take bytes only
        {{3, 1, 0x409, 4, "\U0001F600\n"}, C::StorageFull, 0},  // would start past 0xFFFF
        {{3, 1, 0x409, 0, "\U0001F600\n"}, C::Ok, 0},           // before the long ones: fits
        {{3, 1, 0x409, 1, std::string(32768, 'x')}, C::TooLong, 0},
        {{3, 1, 0x409, 1, std::string(32767, 'x')}, C::Ok, 0},  // replaces, still fits
        {{3, 1, 0x409, 1, "bad \xC3"}, C::NotUtf8, 0},
    };
    for (const auto& c : cases) {
        const C got = n.CheckRecord(c.rec);
        EXPECT_EQ(got.why, c.why) << c.rec.nameID << " " << c.rec.text.substr(0, 8);
        // character reports the code point that could not be encoded, and is 0 for any other
        // outcome.
        EXPECT_EQ(got.character, c.character);
    }
    // Whatever CheckRecord accepts, Write takes.
    ASSERT_TRUE(n.CheckRecord({3, 1, 0x409, 1, std::string(32767, 'x')}).ok());
    n.SetRecord({3, 1, 0x409, 1, std::string(32767, 'x')});
    EXPECT_NO_THROW(n.Write());
}

TEST(Name, OddUtf16LengthIsKeptAsBytesWithAWarning) {
    // A three-byte UTF-16 string decodes its first pair as "A", and its original bytes are kept
    // for Write.
    Bytes in = NameWith({{3, 1, 0x409, 1, {0, 0x41, 0}}});
    TFTname n;
    std::vector<std::string> warnings;
    ASSERT_TRUE(n.Read(in, warnings));
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(n.GetRecord(1).text, "A");
    EXPECT_EQ(n.Write(), in);
}

TEST(Name, RealFontsRoundTripTheirRecords) {
    for (const auto& path : test::RoundTripFonts()) {
        auto table = test::TableBytes(test::ReadFile(path), "name");
        if (!table)
            continue;
        TFTname n;
        std::vector<std::string> warnings;
        ASSERT_TRUE(n.Read(*table, warnings)) << path;
        EXPECT_TRUE(warnings.empty()) << path;
        TFTname back;
        // Comparison is record by record, since the test does not require identical bytes here.
        ASSERT_TRUE(back.Read(n.Write(), warnings)) << path;
        ASSERT_EQ(back.RecordCount(), n.RecordCount()) << path;
        for (size_t i = 1; i <= n.RecordCount(); ++i)
            EXPECT_EQ(back.GetRecord(i), n.GetRecord(i)) << path;
    }
}

}  // namespace
}  // namespace ovl
