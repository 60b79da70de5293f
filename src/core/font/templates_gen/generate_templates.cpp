// Builds the fonts stored in the program (the Unicode and Symbol templates of
// File > New and the samples font) with the program's own table classes and
// writes them as a C++ source of stored data blocks. Run by the build; the
// output is compiled into the font library.
//
// usage: generate_templates OUT.cpp
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numbers>

#include "font/datatypes.h"
#include "font/font.h"
#include "font/templates.h"

namespace ovl {

// This program makes the blocks, so it has none of its own yet.
ByteSpan TemplateBlock(TTemplateKind) { return {}; }

namespace {

// Seconds since 1904-01-01 00:00:00, the form of the head dates.
uint64_t LongDate(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    // Days from the civil calendar (proleptic Gregorian).
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = int64_t(era) * 146097 + int64_t(doe) - 719468;  // since 1970-01-01
    const int64_t days1904 = days + 24107;                               // 1904-01-01 to 1970-01-01
    return uint64_t(days1904 * 86400 + hh * 3600 + mm * 60 + ss);
}

void SetDates(TFThead& h, uint64_t created, uint64_t modified) {
    h.createdRaw = created;
    h.modifiedRaw = modified;
    h.created = LongDateTimeToDateTime(created);
    h.modified = LongDateTimeToDateTime(modified);
}

TGlyphEntry Outline(std::vector<std::vector<TGlyphPoint>> contours) {
    TGlyphEntry e;
    e.kind = GlyphSimple;
    e.simple = std::make_unique<TGlyphSimpleData>();
    for (auto& c : contours) {
        for (auto& p : c)
            e.simple->points.push_back(p);
        e.simple->endPoints.push_back(uint16_t(e.simple->points.size() - 1));
    }
    return e;
}

std::vector<TGlyphPoint> Poly(std::initializer_list<std::pair<double, double>> pts) {
    std::vector<TGlyphPoint> out;
    for (auto [x, y] : pts)
        out.push_back({true, x, y});
    return out;
}

// A frame of two contours: the outer one clockwise, the inner one against it.
TGlyphEntry Frame(double o0, double o1, double i0, double i1) {
    return Outline(
        {Poly({{o0, 0}, {o0, o1}, {o1, o1}, {o1, 0}}), Poly({{i0, i0 - o0}, {i1, i0 - o0}, {i1, i1}, {i0, i1}})});
}

// A circle of quadratic arcs: n off-curve points, the on-curve points implied.
std::vector<TGlyphPoint> Circle(double cx, double cy, double r, int n, bool clockwise) {
    std::vector<TGlyphPoint> out;
    const double k = r / std::cos(std::numbers::pi / n);
    for (int i = 0; i < n; ++i) {
        double a = 2 * std::numbers::pi * i / n * (clockwise ? -1 : 1);
        out.push_back({false, std::round(cx + k * std::cos(a)), std::round(cy + k * std::sin(a))});
    }
    return out;
}

// A star of `spikes` points, clockwise.
std::vector<TGlyphPoint> Star(double cx, double cy, double r0, double r1, int spikes) {
    std::vector<TGlyphPoint> out;
    for (int i = 0; i < 2 * spikes; ++i) {
        double a = std::numbers::pi / 2 - std::numbers::pi * i / spikes;
        double r = i % 2 ? r1 : r0;
        out.push_back({true, std::round(cx + r * std::cos(a)), std::round(cy + r * std::sin(a))});
    }
    return out;
}

void AddNames(TFTname& name, uint16_t platformID, uint16_t encodingID, uint16_t languageID,
              const std::vector<std::string>& texts) {
    for (size_t id = 0; id < texts.size(); ++id)
        name.SetRecord({platformID, encodingID, languageID, uint16_t(id), texts[id]});
}

struct TCoreValues {
    uint16_t unitsPerEm;
    uint16_t flags, lowestRecPPEM;
    uint64_t created, modified;
    int16_t ascender, descender;
    int16_t underlinePosition, underlineThickness;
};

std::unique_ptr<TFTfont> Base(const TCoreValues& v, std::vector<TGlyphEntry> glyphs, std::vector<THmtxEntry> metrics) {
    auto f = std::make_unique<TFTfont>();
    f->Head = std::make_unique<TFThead>();
    f->Head->unitsPerEm = v.unitsPerEm;
    f->Head->flags = v.flags;
    f->Head->lowestRecPPEM = v.lowestRecPPEM;
    f->Head->fontDirectionHint = 2;
    f->Head->indexToLocFormat = 1;
    SetDates(*f->Head, v.created, v.modified);
    f->Hhea = std::make_unique<TFThhea>();
    f->Hhea->ascender = v.ascender;
    f->Hhea->descender = v.descender;
    f->Hhea->lineGap = 0;
    f->Maxp = std::make_unique<TFTmaxp>();
    f->Maxp->numGlyphs = uint16_t(glyphs.size());
    f->Hmtx = std::make_unique<TFThmtx>();
    f->Hmtx->entries = std::move(metrics);
    f->Glyf = std::make_unique<TFTglyf>();
    for (auto& g : glyphs)
        f->Glyf->AppendEntry(std::move(g));
    f->Post = std::make_unique<TFTpost>();
    f->Post->format = TFTpost::kFormat2;
    std::vector<TNameFormat2> names;
    for (uint16_t i = 0; i < glyphs.size(); ++i)
        names.push_back({i < 4 ? i : uint16_t(0), ""});
    f->Post->SetEntries(names);
    f->Post->underlinePosition = v.underlinePosition;
    f->Post->underlineThickness = v.underlineThickness;
    f->Cmap = std::make_unique<TFTcmap>();
    f->Name = std::make_unique<TFTname>();
    f->OS2 = std::make_unique<TFTos_2>();
    f->OS2->version = 0;
    return f;
}

std::vector<std::string> NameTexts(const std::string& fullName) {
    return {"Copyright notice: replace this text with your own.",
            "Empty Font",
            "Regular",
            "Your own font",
            fullName,
            "Version 1.0",
            "Empty Symbol Font"};
}

std::unique_ptr<TFTfont> UnicodeTemplate() {
    std::vector<TGlyphEntry> glyphs;
    glyphs.push_back(Frame(150, 752, 169, 734));
    for (int i = 0; i < 3; ++i)
        glyphs.emplace_back();
    const uint64_t date = LongDate(1993, 6, 10, 17, 25, 11);
    auto f = Base({1204, 0, 3, date, date, 1158, -291, -193, 48}, std::move(glyphs),
                  {{962, 60}, {0, 0}, {602, 0}, {602, 0}});
    TFTos_2& os2 = *f->OS2;
    os2.usWeightClass = 400;  // normal (fontconfig read the old 5 as weight 0)
    os2.usWidthClass = 5;     // medium
    os2.fsSelection = 0x0040;
    os2.sTypoAscender = 1158;
    os2.sTypoDescender = -291;
    os2.sTypoLineGap = 0;
    os2.usWinAscent = 1158;
    os2.usWinDescent = 291;
    TFTcmap& cmap = *f->Cmap;
    for (auto [p, e] : {std::pair{0, 0}, std::pair{3, 1}}) {
        cmap.AddSubtable(uint16_t(p), uint16_t(e), 4, 0);
        cmap.SetMapping(uint16_t(p), uint16_t(e), 0x20, 3);
        cmap.SetMapping(uint16_t(p), uint16_t(e), 0xD7, 1);
        cmap.SetMapping(uint16_t(p), uint16_t(e), 0xFD, 1);
    }
    cmap.AddSubtable(1, 0, 0, 0);
    for (int code = 0; code < 256; ++code) {
        uint16_t g = 0;
        if (code == 0 || code == 8 || code == 29)
            g = 1;
        else if (code == 9 || code == 32)
            g = 3;
        else if (code == 13)
            g = 2;
        cmap.SetMapping(1, 0, uint16_t(code), g);
    }
    AddNames(*f->Name, 1, 0, 0, NameTexts("Empty Unicode Font"));
    AddNames(*f->Name, 3, 1, 0x409, NameTexts("Empty Unicode Font"));
    AddNames(*f->Name, 0, 3, 0, std::vector<std::string>(7, ""));
    return f;
}

std::unique_ptr<TFTfont> SymbolTemplate() {
    std::vector<TGlyphEntry> glyphs;
    glyphs.push_back(Frame(256, 1280, 288, 1248));
    for (int i = 0; i < 3; ++i)
        glyphs.emplace_back();
    auto f = Base(
        {2048, 0x0019, 12, LongDate(1997, 3, 14, 10, 39, 51), LongDate(1997, 5, 20, 17, 29, 36), 1638, -410, -273, 100},
        std::move(glyphs), {{1280, 160}, {1024, 128}, {1024, 128}, {1280, 160}});
    TFTos_2& os2 = *f->OS2;
    os2.xAvgCharWidth = 1989;
    os2.usWeightClass = 400;
    os2.usWidthClass = 5;  // medium; classes run from 1 to 9
    os2.sFamilyClass = 0x0C00;
    os2.ySubscriptXSize = os2.ySubscriptYSize = 1230;
    os2.ySuperscriptXSize = os2.ySuperscriptYSize = 1230;
    os2.ySubscriptYOffset = 0;
    os2.ySuperscriptYOffset = 790;
    os2.yStrikeoutSize = 100;
    os2.yStrikeoutPosition = 530;
    os2.fsSelection = 0x0040;
    os2.sTypoAscender = 1638;
    os2.sTypoDescender = -410;
    os2.sTypoLineGap = 0;
    os2.usWinAscent = 1638;
    os2.usWinDescent = 410;
    TFTcmap& cmap = *f->Cmap;
    cmap.AddSubtable(3, 0, 4, 0);
    cmap.SetMapping(3, 0, 0x20, 3);
    cmap.AddSubtable(1, 0, 0, 0);
    for (int code = 0; code < 256; ++code)
        cmap.SetMapping(1, 0, uint16_t(code), code == 32 ? 3 : 0);
    AddNames(*f->Name, 1, 0, 0, NameTexts("Empty Symbol Font"));
    AddNames(*f->Name, 3, 0, 0x409, NameTexts("Empty Symbol Font"));
    return f;
}

// Ten decorative glyphs for the samples strip: a frame, then ornaments on
// letters A to I.
std::unique_ptr<TFTfont> SamplesFont() {
    std::vector<TGlyphEntry> g;
    g.push_back(Frame(100, 700, 150, 650));
    g.push_back(Outline({Poly({{400, 0}, {50, 350}, {400, 700}, {750, 350}})}));              // diamond
    g.push_back(Outline({Star(400, 330, 360, 150, 5)}));                                      // star
    g.push_back(Outline({Circle(400, 350, 350, 8, true)}));                                   // disc
    g.push_back(Outline({Circle(400, 350, 350, 8, true), Circle(400, 350, 220, 8, false)}));  // ring
    g.push_back(Outline({Poly({{300, 0},
                               {300, 250},
                               {50, 250},
                               {50, 450},
                               {300, 450},
                               {300, 700},
                               {500, 700},
                               {500, 450},
                               {750, 450},
                               {750, 250},
                               {500, 250},
                               {500, 0}})}));                       // cross
    g.push_back(Outline({Poly({{50, 0}, {400, 700}, {750, 0}})}));  // triangle
    g.push_back(
        Outline({Poly({{50, 250}, {50, 450}, {450, 450}, {450, 650}, {750, 350}, {450, 50}, {450, 250}})}));  // arrow
    // A heart: two lobes of quadratic arcs down to a point.
    g.push_back(Outline({{{true, 400, 0},
                          {false, 50, 300},
                          {true, 100, 520},
                          {false, 150, 700},
                          {true, 280, 700},
                          {false, 380, 700},
                          {true, 400, 560},
                          {false, 420, 700},
                          {true, 520, 700},
                          {false, 650, 700},
                          {true, 700, 520},
                          {false, 750, 300}}}));
    g.push_back(Outline({Star(400, 350, 360, 250, 12)}));  // sun
    std::vector<THmtxEntry> metrics;
    for (int i = 0; i < 10; ++i)
        metrics.push_back({800, 0});
    const uint64_t date = LongDate(2024, 1, 1, 12, 0, 0);
    auto f = Base({1000, 0x000B, 8, date, date, 800, -200, -100, 50}, std::move(g), std::move(metrics));
    std::vector<TNameFormat2> names = {{0, ""}};
    for (const char* n : {"diamond", "star", "disc", "ring", "cross", "triangle", "arrow", "heart", "sun"})
        names.push_back({TFTpost::kFirstOwnIndex, n});
    f->Post->SetEntries(names);
    TFTos_2& os2 = *f->OS2;
    os2.usWeightClass = 400;
    os2.usWidthClass = 5;
    os2.fsSelection = 0x0040;
    os2.sTypoAscender = 800;
    os2.sTypoDescender = -200;
    os2.usWinAscent = 800;
    os2.usWinDescent = 200;
    TFTcmap& cmap = *f->Cmap;
    cmap.AddSubtable(3, 1, 4, 0);
    for (uint16_t i = 1; i < 10; ++i)
        cmap.SetMapping(3, 1, uint16_t('A' + i - 1), i);
    cmap.AddSubtable(1, 0, 0, 0);
    for (int code = 0; code < 256; ++code)
        cmap.SetMapping(1, 0, uint16_t(code), code >= 'A' && code < 'A' + 9 ? uint16_t(code - 'A' + 1) : 0);
    std::vector<std::string> texts = {"Copyright (c) Velloran.", "Ovalin Samples", "Regular",      "Ovalin Samples",
                                      "Ovalin Samples",          "Version 1.0",    "OvalinSamples"};
    AddNames(*f->Name, 1, 0, 0, texts);
    AddNames(*f->Name, 3, 1, 0x409, texts);
    return f;
}

void WriteArray(std::ostream& out, const char* name, const Bytes& b) {
    out << "const uint8_t " << name << "[] = {";
    for (size_t i = 0; i < b.size(); ++i) {
        if (i % 20 == 0)
            out << "\n   ";
        out << ' ' << unsigned(b[i]) << ',';
    }
    out << "\n};\n\n";
}

}  // namespace
}  // namespace ovl

int main(int argc, char** argv) {
    using namespace ovl;
    if (argc != 2) {
        std::cerr << "usage: generate_templates OUT.cpp\n";
        return 2;
    }
    struct Item {
        const char* name;
        std::unique_ptr<TFTfont> (*make)();
    };
    const Item items[] = {{"kUnicode", UnicodeTemplate}, {"kSymbol", SymbolTemplate}, {"kSamples", SamplesFont}};
    std::ofstream out(argv[1], std::ios::binary);
    out << "// Generated by generate_templates from the values of the built-in fonts. Do not edit.\n"
           "#include \"font/templates.h\"\n\n#include <cstdint>\n\nnamespace ovl {\n\nnamespace {\n\n";
    try {
        for (const Item& it : items) {
            auto f = it.make();
            f->RecalculateMetrics();
            Bytes image = f->BuildFileImage();
            WriteArray(out, it.name, MakeResourceBlock(image));
        }
    } catch (const std::exception& e) {
        std::cerr << "generate_templates: " << e.what() << "\n";
        return 1;
    }
    out << "}  // namespace\n\n"
           "ByteSpan TemplateBlock(TTemplateKind kind) {\n"
           "    switch (kind) {\n"
           "    case TTemplateKind::Unicode: return kUnicode;\n"
           "    case TTemplateKind::Symbol: return kSymbol;\n"
           "    case TTemplateKind::Samples: return kSamples;\n"
           "    }\n"
           "    return {};\n"
           "}\n\n}  // namespace ovl\n";
    return out.good() ? 0 : 1;
}
