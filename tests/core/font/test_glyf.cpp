/*
 * Tests the glyf encoder and decoder at the byte level: flag and coordinate encoding, flag repeat
 * runs, rounding, refusal of glyphs that cannot be encoded or are malformed, composite flags and
 * instructions, composite statistics and boxes through nested and transformed components,
 * component cycles, and the little-endian outline records. The GlyfForms tests take glyphs read
 * from files in their compact form, switch them to the editable form with EditSimple, and require
 * both forms to write the same bytes. Encode, EncodeC and Decode wrap the static coders with glyph
 * index 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "../../needs.h"
#include "fixtures.h"
#include "font/glyf.h"
#include "font/glyph_records.h"

using namespace ovl;
using namespace ovl::test;

namespace {

Bytes Encode(const TGlyphSimpleData& s) {
    Writer w;
    // Glyph index 0 is used only in error messages.
    TFTglyf::EncodeSimple(s, w, 0);
    return w.Take();
}

Bytes EncodeC(const TGlyphCompositeData& c) {
    Writer w;
    TFTglyf::EncodeComposite(c, w, 0);
    return w.Take();
}

TGlyphSimpleData Decode(const Bytes& b) {
    TGlyphSimpleData s;
    std::string e;
    // A failure is recorded with the decoder's message, and whatever outline was built is
    // returned.
    EXPECT_TRUE(TFTglyf::DecodeSimple(b, s, e)) << e;
    return s;
}

}  // namespace

TEST(Glyf, FlagsAndDeltasOfASmallOutline) {
    TGlyphSimpleData s;
    s.points = {{true, 0, 0}, {true, 100, 0}, {false, 100, 100}, {true, 0, 100}};
    s.endPoints = {3};
    s.xMax = s.yMax = 100;
    Bytes b = Encode(s);
    // header 10, endPoints 2, instructionLength 2
    Bytes tail(b.begin() + 14, b.end());
    // Flag bits: 0x01 on-curve, 0x02 and 0x04 one-byte x and y, 0x10 and 0x20 same or positive.
    // Point (0,0) is 0x31; (100,0) has dx +100 in a byte and dy 0, 0x33; off-curve (100,100) has
    // dy +100, 0x34; (0,100) has dx -100 in a byte, 0x23. Then come x bytes 100,100 and y byte
    // 100.
    EXPECT_EQ(tail, (Bytes{0x31, 0x33, 0x34, 0x23, 100, 100, 100}));
    EXPECT_EQ(Decode(b), s);
}

TEST(Glyf, FlagRunsAreCutAt256Points) {
    TGlyphSimpleData s;
    for (int i = 0; i < 300; ++i)
        s.points.push_back({true, 0, 0});
    s.endPoints = {299};
    Bytes b = Encode(s);
    Bytes flags(b.begin() + 14, b.end());
    // Every flag is 0x39, 0x31 plus repeat 0x08. A count of 255 covers 256 points and the second
    // run 1+43=44, 300 in all. There are no coordinate bytes because every step is zero.
    EXPECT_EQ(flags, (Bytes{0x39, 255, 0x39, 43}));
    EXPECT_EQ(Decode(b).points.size(), 300u);
}

TEST(Glyf, CoordinatesRoundHalfToEvenAndChooseTheirForm) {
    struct Case {
        double x;
        Bytes xdata;
        uint8_t flag;
    };
    // Second point's x relative to a first point at 0.
    for (const auto& c : {Case{255, {255}, 0x33}, Case{256, {0x01, 0x00}, 0x21}, Case{-256, {0xFF, 0x00}, 0x21},
                          Case{100.5, {100}, 0x33}, Case{101.5, {102}, 0x33}}) {
        TGlyphSimpleData s;
        s.points = {{true, 0, 0}, {true, c.x, 0}};
        s.endPoints = {1};
        Bytes b = Encode(s);
        Bytes tail(b.begin() + 14, b.end());
        ASSERT_GE(tail.size(), 2u + c.xdata.size()) << c.x;
        // tail[0] is the first point's flag and tail[1] the second's; the second point's x data
        // follows at tail[2].
        EXPECT_EQ(tail[1], c.flag) << c.x;
        EXPECT_EQ(Bytes(tail.begin() + 2, tail.begin() + 2 + ptrdiff_t(c.xdata.size())), c.xdata) << c.x;
    }
}

TEST(Glyf, UnencodableOutlinesFailNamingTheGlyph) {
    TGlyphSimpleData far;
    far.points = {{true, -20000, 0}, {true, 20000, 0}};  // step of 40000 does not fit 16 bits
    far.endPoints = {1};
    TGlyphSimpleData big = far;
    // x 40000 is itself out of range, and the step from -20000 is 60000.
    big.points[1].x = 40000;
    TGlyphSimpleData bad = far;
    // An end point beyond the two points.
    bad.endPoints = {5};
    for (const auto* s : {&far, &big, &bad}) {
        Writer w;
        try {
            // Index 7 must appear in the TFontWriteError's message.
            TFTglyf::EncodeSimple(*s, w, 7);
            ADD_FAILURE() << "encoded";
        } catch (const TFontWriteError& e) {
            EXPECT_NE(std::string(e.what()).find("glyph 7"), std::string::npos) << e.what();
        }
    }
}

TEST(Glyf, MalformedSimpleGlyphsAreRefused) {
    TGlyphSimpleData s = Square(0, 0, 10, 10);
    Bytes good = Encode(s);
    struct Case {
        const char* name;
        Bytes data;
    };
    Bytes descending = good;
    // With the contour count set to 2, the decoder reads end point 3 and then the zero instruction
    // length as a second end point 0, which goes backwards.
    descending[0] = 0;
    descending[1] = 2;                                                     // two contours: end points 3 then flags...
    // One contour ending at point 1, so two points, no instructions, then flag 0x39 asking for 5
    // repeats.
    Bytes repeat = {0, 1, 0, 0, 0, 0, 0, 10, 0, 10, 0, 1, 0, 0, 0x39, 5};  // repeat beyond 2 points
    for (const auto& c :
         {Case{"cut", Bytes(good.begin(), good.end() - 1)}, Case{"descending", descending}, Case{"repeat", repeat},
          Case{"header", Bytes{0, 1, 0}}, Case{"negative", Bytes{0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0}}}) {
        TGlyphSimpleData out;
        std::string e;
        EXPECT_FALSE(TFTglyf::DecodeSimple(c.data, out, e)) << c.name;
        EXPECT_FALSE(e.empty()) << c.name;
    }
}

TEST(Glyf, CompositeArgumentsAndScales) {
    struct Case {
        const char* name;
        TGlyphComponent k;
        uint16_t flags;
        size_t size;
    };
    auto comp = [](auto f) {
        // Each case starts from Component(3) and changes only what its lambda sets.
        TGlyphComponent k = Component(3);
        f(k);
        return k;
    };
    // Bit 0x0004 stays set in every case. "bytes" is 0x0006 with 6 bytes: flags, glyph, two
    // arguments. Words add 0x0001 and two bytes. Point arguments drop 0x0002, and point 300 needs
    // words. One scale adds 0x0008 and one F2Dot14, two scales 0x0040 and two, a 2x2 0x0080 and
    // four. Kept high bits add 0x0400 and 0x1000.
    std::vector<Case> cases = {
        {"bytes", comp([](auto& k) {
             k.dx = 127;
             k.dy = -128;
         }),
         0x0006, 6},
        {"words", comp([](auto& k) { k.dx = 128; }), 0x0007, 8},
        {"points in bytes", comp([](auto& k) {
             k.argsAreXYValues = false;
             k.point1 = 200;
             k.point2 = 3;
         }),
         0x0004, 6},
        {"points in words", comp([](auto& k) {
             k.argsAreXYValues = false;
             k.point1 = 300;
         }),
         0x0005, 8},
        {"one scale", comp([](auto& k) { k.xscale = k.yscale = 0.5; }), 0x000E, 8},
        {"two scales", comp([](auto& k) { k.xscale = 0.5; }), 0x0046, 10},
        {"two by two", comp([](auto& k) {
             k.twoByTwo = true;
             k.xscale = 0;
             k.yscale = 0;
             k.scale01 = -1;
             k.scale10 = 1;
         }),
         0x0086, 14},
        {"kept high bits",
         comp([](auto& k) { k.highFlags = CompFlag::OverlapCompound | CompFlag::UnscaledComponentOffset; }), 0x1406, 6},
    };
    for (const auto& c : cases) {
        TGlyphCompositeData d;
        d.components = {c.k};
        Bytes b = EncodeC(d);
        // A composite starts with the same 10-byte header as a simple glyph, so the first flags
        // are at bytes 10 and 11.
        ASSERT_EQ(b.size(), 10 + c.size) << c.name;
        EXPECT_EQ((b[10] << 8) | b[11], c.flags) << c.name;
        TGlyphCompositeData back;
        std::string e;
        ASSERT_TRUE(TFTglyf::DecodeComposite(b, back, e)) << c.name << e;
        EXPECT_EQ(back.components, d.components) << c.name;
    }
}

TEST(Glyf, CompositeInstructionsFollowTheLastComponentOnly) {
    TGlyphCompositeData d;
    d.components = {Component(1), Component(2, 5, 5)};
    d.instructions = {0xB0, 0x01};
    Bytes b = EncodeC(d);
    // The first record fills bytes 10 to 15. The second record's flags at 16 carry 0x0100 for
    // instructions, which close the glyph after a 2-byte length.
    EXPECT_EQ((b[10] << 8) | b[11], 0x0026);  // more components, no instructions bit
    EXPECT_EQ((b[16] << 8) | b[17], 0x0106);
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0, 2, 0xB0, 0x01}));
}

TEST(Glyf, CompositeStatisticsAndBoxes) {
    // 0: empty, 1 C, 2 D, 3 E simple; 4 B = D + E; 5 A = B + C; 6 F = B + B'
    std::vector<TGlyphEntry> g;
    g.push_back(TGlyphEntry{});
    g.push_back(SimpleEntry(Square(0, 0, 10, 10)));
    g.push_back(SimpleEntry(Square(0, 0, 20, 20)));
    g.push_back(SimpleEntry(Square(0, 0, 30, 30)));
    g.push_back(CompositeEntry({Component(2), Component(3, 100, 0)}));
    g.push_back(CompositeEntry({Component(4, 0, 50), Component(1)}));
    g.push_back(CompositeEntry({Component(4), Component(5)}));
    auto font = MakeFont(std::move(g));
    // AllCompositeStats is indexed by 0-based id, so st[5] is A: two components, depth 2, and
    // 4+4+4 points from D, E and C.
    auto st = font->Glyf->AllCompositeStats();
    EXPECT_EQ(st[5].elements, 2u);
    EXPECT_EQ(st[5].depth, 2u);
    EXPECT_EQ(st[5].points, 12u);
    EXPECT_EQ(st[6].depth, 4u);  // F, B, A and A's B
    TGlyphBox box;
    // ComputeBox numbers from 1, so 6 is A. B spans x 0 to 130 with E moved 100 right, and y 50 to
    // 80 after the shift up; C adds nothing beyond that.
    ASSERT_TRUE(font->Glyf->ComputeBox(6, box));  // A: B shifted up 50, C at origin
    EXPECT_EQ(box, (TGlyphBox{0, 0, 130, 80}));
}

TEST(Glyf, ScaledAndRotatedComponentsBound) {
    std::vector<TGlyphEntry> g;
    g.push_back(SimpleEntry(Square(0, 0, 100, 50)));
    TGlyphComponent rot = Component(0, 10, 0);
    rot.twoByTwo = true;
    rot.xscale = rot.yscale = 0;
    rot.scale01 = -1;  // 90 degrees: (x, y) -> (y, -x)
    rot.scale10 = 1;
    TGlyphComponent half = Component(0);
    half.xscale = half.yscale = 0.5;
    g.push_back(CompositeEntry({rot}));
    g.push_back(CompositeEntry({half}));
    g.push_back(CompositeEntry({Component(1, 0, 1000)}));  // nested: rotated, moved up
    auto font = MakeFont(std::move(g));
    TGlyphBox b;
    ASSERT_TRUE(font->Glyf->ComputeBox(2, b));
    // The 100 by 50 square rotated covers x 0 to 50 and y -100 to 0; dx 10 moves x to 10 to 60.
    EXPECT_EQ(b, (TGlyphBox{10, -100, 60, 0}));
    ASSERT_TRUE(font->Glyf->ComputeBox(3, b));
    // Half scale gives 0 to 50 by 0 to 25.
    EXPECT_EQ(b, (TGlyphBox{0, 0, 50, 25}));
    ASSERT_TRUE(font->Glyf->ComputeBox(4, b));
    // The nested rotated glyph moved up 1000 covers y 900 to 1000.
    EXPECT_EQ(b, (TGlyphBox{10, 900, 60, 1000}));
}

TEST(Glyf, ComponentCyclesEndEveryTraversal) {
    std::vector<TGlyphEntry> g;
    g.push_back(SimpleEntry(Square(0, 0, 10, 10)));
    // Ids 1 and 2 refer to each other, 3 refers to itself, and 4 refers to an id beyond the five
    // glyphs.
    g.push_back(CompositeEntry({Component(0), Component(2)}));
    g.push_back(CompositeEntry({Component(1)}));
    g.push_back(CompositeEntry({Component(3)}));      // itself
    g.push_back(CompositeEntry({Component(60000)}));  // beyond the count
    auto font = MakeFont(std::move(g));
    TGlyphBox b;
    // ComputeBox numbers from 1: 2 is a composite in the 1-2 cycle and 4 the one that refers to
    // itself, and both must return false.
    EXPECT_FALSE(font->Glyf->ComputeBox(2, b));
    EXPECT_FALSE(font->Glyf->ComputeBox(4, b));
    auto st = font->Glyf->AllCompositeStats();
    // Stats on a cycle must stay bounded, at most 2 for id 1.
    EXPECT_LE(st[1].depth, 2u);
    Bytes image = ImageOf(*font);  // must terminate
    auto back = Load(image);
    ASSERT_TRUE(back);
    // A component that points beyond the glyph count survives a save and reload unchanged.
    EXPECT_EQ(back->Glyf->Composite(4)->components, font->Glyf->Composite(4)->components);
}

TEST(Glyf, OutlineRecordsRoundTripAndRejectLies) {
    TGlyphSimpleData s = Square(0.25, 1, 10, 10);
    s.instructions = {1, 2, 3};
    LEWriter w;
    records::WriteOutline(s, w);
    // The test's size for 4 points, 1 contour end and 3 instruction bytes: 44, plus 20 per point,
    // 2 per end and 1 per instruction byte.
    EXPECT_EQ(w.Size(), 44u + 4 * 20 + 2 + 3);
    LEReader r(w.Data());
    TGlyphSimpleData back;
    ASSERT_TRUE(records::ReadOutline(r, back));
    EXPECT_EQ(back, s);

    Bytes lying = w.Data();
    // Byte 4 is raised so that the record claims far more points than its data holds.
    lying[4] = 0xFF;  // numberOfPoints far beyond the bytes
    LEReader r2(lying);
    TGlyphSimpleData untouched = Square(1, 1, 2, 2);
    EXPECT_FALSE(records::ReadOutline(r2, untouched));
    // A refused record leaves the output outline unchanged.
    EXPECT_EQ(untouched, Square(1, 1, 2, 2));
}

// An untouched glyph is written from its compact form; the result must be
// what the editable form of the same glyph gives, for every glyph of real
// fonts (boxes corrected at reading included).
TEST(GlyfForms, CompactGlyphsWriteWhatTheirEditableFormWrites) {
    // Each font comes with the package that installs it; Missing gets both when the file is
    // absent.
    const std::pair<const char*, const char*> fonts[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf", "fonts-dejavu-extra"},
        {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", "fonts-freefont-ttf"}};
    for (const auto& [path, package] : fonts) {
        if (!FileExists(path)) {
            Missing(path, package);
            continue;
        }
        SCOPED_TRACE(path);
        auto f = Load(ReadFile(path));
        ASSERT_TRUE(f);
        // Done before both writes, so any change it makes shows in both.
        f->RecalculateMetrics();
        Bytes compactGlyf, compactLoca, editableGlyf, editableLoca;
        // The first write, while every simple glyph is still compact.
        f->Glyf->Write(compactGlyf, compactLoca);
        int simple = 0;
        for (int g = 1; g <= f->Glyf->Count(); ++g) {
            if (f->Glyf->Kind(g) != GlyphSimple)
                continue;
            ++simple;
            ASSERT_TRUE(f->Glyf->IsCompact(g)) << g;
            const TOutlineCounts before = f->Glyf->Counts(g);
            const TGlyphBox box = f->Glyf->GlyphBox(g);
            // EditSimple switches the glyph to its editable form; the point count and the box must
            // not change.
            TGlyphSimpleData* s = f->Glyf->EditSimple(g);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->NumberOfPoints(), before.points);
            EXPECT_EQ(f->Glyf->GlyphBox(g), box) << g;
        }
        // Makes sure each font really has many simple glyphs to compare.
        EXPECT_GT(simple, 1000);
        f->Glyf->Write(editableGlyf, editableLoca);
        // Both glyf and loca must match, byte for byte.
        EXPECT_EQ(compactGlyf, editableGlyf);
        EXPECT_EQ(compactLoca, editableLoca);
    }
}

// A glyph whose 16-bit steps add up beyond 16 bits reads, but cannot be
// written: both forms refuse it with the same message.
TEST(GlyfForms, BothFormsRefuseCoordinatesBeyond16BitsAlike) {
    std::vector<TGlyphEntry> g;
    TGlyphSimpleData s;
    s.points = {{true, 20000, 0}, {true, 30000, 0}, {true, 30000, 10}};
    s.endPoints = {2};
    g.push_back(SimpleEntry(s));
    // The x steps are 20000 and 10000 as signed words, then 0, so 4E 20 27 10 is found in the x
    // data.
    Bytes image = ImageOf(*MakeFont(std::move(g)));
    // The second x step 10000 (0x2710) becomes 20000: x reaches 40000.
    const uint8_t step[] = {0x4E, 0x20, 0x27, 0x10};
    auto at = std::search(image.begin(), image.end(), std::begin(step), std::end(step));
    ASSERT_NE(at, image.end());
    // The second step also becomes 20000, so x reaches 20000+20000=40000, beyond a signed 16-bit
    // coordinate.
    at[2] = 0x4E;
    at[3] = 0x20;
    auto f = Load(image);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Glyf->IsCompact(1));
    TGlyphSimpleData scratch;
    // Reading accepts x 40000 for point 1; only writing refuses it.
    EXPECT_EQ(f->Glyf->Outline(1, scratch)->points[1].x, 40000);
    std::string compact, editable;
    Bytes glyf, loca;
    try {
        f->Glyf->Write(glyf, loca);
    } catch (const TFontWriteError& e) {
        compact = e.what();
    }
    // Switches glyph 1 to its editable form before the second write.
    f->Glyf->EditSimple(1);
    try {
        f->Glyf->Write(glyf, loca);
    } catch (const TFontWriteError& e) {
        editable = e.what();
    }
    EXPECT_NE(compact, "");
    EXPECT_EQ(compact, editable);
}

// A glyph read from a file is copied when its bytes are already the writer's
// encoding and re-encoded otherwise; either way the result is what its
// editable form writes.
TEST(GlyfForms, StoredEncodingsAreCopiedOnlyWhenTheWriterWouldWriteThem) {
    // One contour; the points' flags and x data vary, every y step is 0.
    auto glyph = [](uint16_t lastPoint, Bytes flagsAndX, size_t padding = 0) {
        // Header: one contour, box 0,0 to 200,100, one end point lastPoint and no instructions;
        // the flags and x data follow.
        Bytes b = {0, 1, 0, 0, 0, 0, 0, 200, 0, 100, 0, uint8_t(lastPoint), 0, 0};
        b.insert(b.end(), flagsAndX.begin(), flagsAndX.end());
        b.insert(b.end(), padding, 0);
        return b;
    };
    // In the canonical form 0x31 is the point (0,0), then 0x3B (0x33 with a repeat of 1) gives two
    // +100 x steps in bytes. Each other case is stored in a form that differs from what the writer
    // emits, so the glyph is re-encoded.
    struct Case {
        const char* name;
        Bytes data;
        bool copied;
    } cases[] = {
        {"canonical", glyph(2, {0x31, 0x3B, 1, 100, 100}), true},
        {"canonical with padding", glyph(2, {0x31, 0x3B, 1, 100, 100}, 3), true},
        {"flags not run-length encoded", glyph(2, {0x31, 0x33, 0x33, 100, 100}), false},
        {"repeat of no further point", glyph(2, {0x31, 0x3B, 0, 0x33, 100, 100}), false},
        {"zero step as a byte", glyph(2, {0x33, 0x3B, 1, 0, 100, 100}), false},
        {"short step as a word", glyph(2, {0x31, 0x21, 0x33, 0, 100, 100}), false},
        {"zero step as a word", glyph(2, {0x21, 0x3B, 1, 0, 0, 100, 100}), false},
        {"overlap flag", glyph(2, {0x71, 0x3B, 1, 100, 100}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Short loca stores offsets halved, so the end offset is size/2.
        Bytes loca = {0, 0, uint8_t(c.data.size() / 2 >> 8), uint8_t(c.data.size() / 2)};
        Bytes stored = c.data;
        // An odd size gets one zero byte so that the halved offset is exact.
        if (stored.size() % 2) {
            stored.push_back(0);
            loca[2] = uint8_t(stored.size() / 2 >> 8);
            loca[3] = uint8_t(stored.size() / 2);
        }
        TFTglyf glyf;
        std::string error;
        ASSERT_TRUE(glyf.Read(stored, loca, 0, 1, error, {})) << error;
        Bytes written, writtenLoca;
        glyf.Write(written, writtenLoca);
        // The expected bytes are what the editable form encodes, padded to an even length as the
        // writer pads.
        Bytes expected = Encode(Decode(stored));
        expected.resize((expected.size() + 1) / 2 * 2, 0);
        EXPECT_EQ(written, expected);
        // The data as stored, without padding: 14 bytes before the flags.
        const Bytes asStored(c.data.begin(), c.data.begin() + ptrdiff_t(std::min(c.data.size(), written.size())));
        const Bytes asWritten(written.begin(), written.begin() + ptrdiff_t(asStored.size()));
        // Copied glyphs keep their stored bytes; re-encoded ones must differ within the stored
        // length.
        if (c.copied)
            EXPECT_EQ(asWritten, asStored);
        else
            EXPECT_NE(asWritten, asStored);
    }
}
