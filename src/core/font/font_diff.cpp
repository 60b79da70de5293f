/*
 * Compares two font images and reports which tables were added, removed or changed, with one
 * detail entry per differing field, glyph, metric, name record, mapping, kerning pair or glyph
 * name. DiffFonts loads each image into its own TFTfont through ReadSide, which also slices each
 * table's bytes out of the directory. TDiffer walks the sorted union of tags. head, hhea, maxp and
 * OS/2 are read field by field from fixed layouts. glyf, hmtx, name, cmap, kern and post are
 * compared through their parsed objects, so a table encoded differently with equal content is not
 * a change. FormatFontDiff and FormatFontDiffJson render the result as text or JSON.
 */
#include "font/font_diff.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "font/font.h"

namespace ovl {

namespace {

// How a field's bytes are turned into text; FieldSize gives each kind's width in bytes.
enum class TField { U16, S16, U32, Tag, Panose, Date, Fixed };

// One named field at a byte offset from the start of its table.
struct TFieldDef {
    const char* Name;
    size_t Offset;
    TField Type;
};

// Field layouts from the OpenType specification. head's checksum adjustment
// and loca format, and hhea's count of full metrics, describe the encoding
// and are left out.
const TFieldDef kHeadFields[] = {
    {"version", 0, TField::Fixed},
    {"fontRevision", 4, TField::Fixed},
    {"magicNumber", 12, TField::U32},
    {"flags", 16, TField::U16},
    {"unitsPerEm", 18, TField::U16},
    {"created", 20, TField::Date},
    {"modified", 28, TField::Date},
    {"xMin", 36, TField::S16},
    {"yMin", 38, TField::S16},
    {"xMax", 40, TField::S16},
    {"yMax", 42, TField::S16},
    {"macStyle", 44, TField::U16},
    {"lowestRecPPEM", 46, TField::U16},
    {"fontDirectionHint", 48, TField::S16},
    {"glyphDataFormat", 52, TField::S16},
};
// Byte offsets whose differences Fields ignores in its whole-table check: 8 to 11 are the checksum
// adjustment and 50 to 51 the loca format. They are absent from kHeadFields, so they are never
// reported either.
const size_t kHeadSkipped[] = {8, 9, 10, 11, 50, 51};

// Later fields lie past the end of a shorter, older table. FieldValue gives them an empty value,
// so comparing a short table with a longer one reports each extra field as "(none)" against its
// value.
const TFieldDef kOs2Fields[] = {
    {"version", 0, TField::U16},
    {"xAvgCharWidth", 2, TField::S16},
    {"usWeightClass", 4, TField::U16},
    {"usWidthClass", 6, TField::U16},
    {"fsType", 8, TField::U16},
    {"ySubscriptXSize", 10, TField::S16},
    {"ySubscriptYSize", 12, TField::S16},
    {"ySubscriptXOffset", 14, TField::S16},
    {"ySubscriptYOffset", 16, TField::S16},
    {"ySuperscriptXSize", 18, TField::S16},
    {"ySuperscriptYSize", 20, TField::S16},
    {"ySuperscriptXOffset", 22, TField::S16},
    {"ySuperscriptYOffset", 24, TField::S16},
    {"yStrikeoutSize", 26, TField::S16},
    {"yStrikeoutPosition", 28, TField::S16},
    {"sFamilyClass", 30, TField::S16},
    {"panose", 32, TField::Panose},
    {"ulUnicodeRange1", 42, TField::U32},
    {"ulUnicodeRange2", 46, TField::U32},
    {"ulUnicodeRange3", 50, TField::U32},
    {"ulUnicodeRange4", 54, TField::U32},
    {"achVendID", 58, TField::Tag},
    {"fsSelection", 62, TField::U16},
    {"usFirstCharIndex", 64, TField::U16},
    {"usLastCharIndex", 66, TField::U16},
    {"sTypoAscender", 68, TField::S16},
    {"sTypoDescender", 70, TField::S16},
    {"sTypoLineGap", 72, TField::S16},
    {"usWinAscent", 74, TField::U16},
    {"usWinDescent", 76, TField::U16},
    {"ulCodePageRange1", 78, TField::U32},
    {"ulCodePageRange2", 82, TField::U32},
    {"sxHeight", 86, TField::S16},
    {"sCapHeight", 88, TField::S16},
    {"usDefaultChar", 90, TField::U16},
    {"usBreakChar", 92, TField::U16},
    {"usMaxContext", 94, TField::U16},
    {"usLowerOpticalPointSize", 96, TField::U16},
    {"usUpperOpticalPointSize", 98, TField::U16},
};

// Offsets 24 to 31 are not listed, so a difference there marks hhea changed through the byte check
// without a detail line.
const TFieldDef kHheaFields[] = {
    {"version", 0, TField::Fixed},
    {"ascender", 4, TField::S16},
    {"descender", 6, TField::S16},
    {"lineGap", 8, TField::S16},
    {"advanceWidthMax", 10, TField::U16},
    {"minLeftSideBearing", 12, TField::S16},
    {"minRightSideBearing", 14, TField::S16},
    {"xMaxExtent", 16, TField::S16},
    {"caretSlopeRise", 18, TField::S16},
    {"caretSlopeRun", 20, TField::S16},
    {"caretOffset", 22, TField::S16},
    {"metricDataFormat", 32, TField::S16},
};
// The two bytes of the count of full metrics, which depends on how hmtx is encoded.
const size_t kHheaSkipped[] = {34, 35};

// A short maxp holds only version and numGlyphs, so the remaining fields read as empty for it.
const TFieldDef kMaxpFields[] = {
    {"version", 0, TField::Fixed},
    {"numGlyphs", 4, TField::U16},
    {"maxPoints", 6, TField::U16},
    {"maxContours", 8, TField::U16},
    {"maxCompositePoints", 10, TField::U16},
    {"maxCompositeContours", 12, TField::U16},
    {"maxZones", 14, TField::U16},
    {"maxTwilightPoints", 16, TField::U16},
    {"maxStorage", 18, TField::U16},
    {"maxFunctionDefs", 20, TField::U16},
    {"maxInstructionDefs", 22, TField::U16},
    {"maxStackElements", 24, TField::U16},
    {"maxSizeOfInstructions", 26, TField::U16},
    {"maxComponentElements", 28, TField::U16},
    {"maxComponentDepth", 30, TField::U16},
};

// Only the post header fields are listed; glyph names are compared by GlyphNames. For post,
// TableDiffers does not use the result of Fields, so only these fields and the names decide
// whether post changed.
const TFieldDef kPostFields[] = {
    {"version", 0, TField::Fixed},           {"italicAngle", 4, TField::Fixed}, {"underlinePosition", 8, TField::S16},
    {"underlineThickness", 10, TField::S16}, {"isFixedPitch", 12, TField::U32},
};

// Width of a field in bytes. A Date is eight bytes and a Panose ten; the trailing return is
// reached only by a value outside the enum.
size_t FieldSize(TField t) {
    switch (t) {
    case TField::U16:
    case TField::S16: return 2;
    case TField::U32:
    case TField::Tag:
    case TField::Fixed: return 4;
    case TField::Panose: return 10;
    case TField::Date: return 8;
    }
    return 0;
}

// Upper-case hex, zero-padded to at least `digits`: Hex(0x10000, 8) gives "0x00010000", and
// Hex(0x409, 1) gives "0x409".
std::string Hex(uint64_t v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(v));
    return buf;
}

// The field's value as text; empty when the table is too short to hold it.
std::string FieldValue(ByteSpan t, const TFieldDef& f) {
    // The whole field must fit, so a truncated table gives an empty value rather than a partial
    // read.
    const size_t n = FieldSize(f.Type);
    if (t.size() < f.Offset + n)
        return {};
    // Big-endian assembly of up to eight bytes: 00 01 00 00 gives 0x10000. Panose is skipped here
    // because its ten bytes would overflow the 64-bit value, and it is read byte by byte below.
    uint64_t v = 0;
    for (size_t i = 0; i < n && f.Type != TField::Panose; ++i)
        v = (v << 8) | t[f.Offset + i];
    switch (f.Type) {
    case TField::U16: return std::to_string(v);
    // Keeps the low 16 bits as signed, so 0xFFFF shows as -1.
    case TField::S16: return std::to_string(int16_t(uint16_t(v)));
    case TField::U32: return Hex(v, 8);
    case TField::Fixed: return Hex(v, 8);
    // The eight stored bytes shown as a signed count, with no conversion to a calendar date.
    case TField::Date: return std::to_string(int64_t(v));
    case TField::Tag: {
        std::string s;
        for (size_t i = 0; i < 4; ++i) {
            const uint8_t c = t[f.Offset + i];
            // Unprintable bytes show as '?', so two IDs can give the same text. OS/2 has no
            // skipped bytes, so the byte check in Fields still marks the table changed.
            s += (c >= 32 && c < 127) ? char(c) : '?';
        }
        return "\"" + s + "\"";
    }
    case TField::Panose: {
        std::string s;
        for (size_t i = 0; i < 10; ++i)
            s += (i ? " " : "") + std::to_string(t[f.Offset + i]);
        return s;
    }
    }
    return {};
}

// One font under comparison: its parsed form and, by tag string, spans of its table bytes. The
// spans point into the caller's image, so they are valid only while that image lives. The map
// keeps tags in byte order.
struct TSide {
    TFTfont Font;
    std::map<std::string, ByteSpan> Tables;
};

// The error is the reader's last message, or a generic one naming the side, with line breaks
// turned into spaces so it fits on one line.
bool ReadSide(ByteSpan image, TSide& side, const char* which, std::string& error) {
    if (!side.Font.LoadFromMemory(image, which)) {
        error = side.Font.Messages.empty() ? std::string(which) + ": the font cannot be read"
                                           : side.Font.Messages.back().text;
        std::replace(error.begin(), error.end(), '\r', ' ');
        std::replace(error.begin(), error.end(), '\n', ' ');
        return false;
    }
    // The directory was checked by the reader: every table lies inside.
    Reader r(image);
    // numTables sits at offset 4, and the 16-byte table records start at offset 12: tag, checksum
    // (skipped), offset and length.
    r.Seek(4);
    const uint16_t n = r.U16();
    r.Seek(12);
    // r.Ok() ends the loop on a short read. emplace keeps the first record of a repeated tag.
    for (uint16_t i = 0; i < n && r.Ok(); ++i) {
        const Tag tag = r.U32();
        r.U32();
        const uint32_t offset = r.U32(), length = r.U32();
        side.Tables.emplace(TagToString(tag), image.subspan(offset, length));
    }
    return true;
}

// Compares two sides and fills Out. Each per-table check notes the detail count on entry and
// reports a difference only when it added entries.
class TDiffer {
public:
    TDiffer(TSide& a, TSide& b, TFontDiff& out) : A(a), B(b), Out(out) {}

    // Tags only in A go to Removed and tags only in B go to Added; the set keeps each list in byte
    // order, so "OS/2" sorts before "cmap".
    void Run() {
        std::set<std::string> tags;
        for (const auto& [t, _] : A.Tables)
            tags.insert(t);
        for (const auto& [t, _] : B.Tables)
            tags.insert(t);
        for (const std::string& t : tags) {
            const bool inA = A.Tables.count(t) != 0, inB = B.Tables.count(t) != 0;
            if (!inB)
                Out.Removed.push_back(t);
            else if (!inA)
                Out.Added.push_back(t);
            else if (t != "loca" && TableDiffers(t, A.Tables[t], B.Tables[t]))
                Out.Changed.push_back(t);
        }
        // loca indexes glyf: it differs when the glyphs do.
        if (A.Tables.count("loca") && B.Tables.count("loca") &&
            std::find(Out.Changed.begin(), Out.Changed.end(), "glyf") != Out.Changed.end()) {
            // loca is skipped in the loop because its bytes follow glyf's encoding. It is added
            // here only when glyf differs and both sides have loca, then re-sorted:
            // {"cmap","glyf"} becomes {"cmap","glyf","loca"}.
            Out.Changed.push_back("loca");
            std::sort(Out.Changed.begin(), Out.Changed.end());
        }
    }

private:
    // Appends a detail entry with its members in aggregate order: table, kind, what, then A's and
    // B's values.
    void Add(const std::string& table, const std::string& kind, const std::string& what, std::string a, std::string b) {
        Out.Details.push_back({table, kind, what, std::move(a), std::move(b)});
    }

    // Tables of different lengths always differ; a byte may differ only at a skipped offset. Two
    // head tables differing only at byte 9 count as the same.
    static bool SameBytesExcept(ByteSpan a, ByteSpan b, std::span<const size_t> skipped) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i] && std::find(skipped.begin(), skipped.end(), i) == skipped.end())
                return false;
        return true;
    }

    // Reports every listed field whose text differs. It returns true if anything was reported or
    // if any byte outside `skipped` differs, so unlisted bytes or a length change still mark the
    // table changed without a detail.
    bool Fields(const std::string& table, ByteSpan a, ByteSpan b, std::span<const TFieldDef> fields,
                std::span<const size_t> skipped) {
        const size_t before = Out.Details.size();
        for (const TFieldDef& f : fields) {
            std::string va = FieldValue(a, f), vb = FieldValue(b, f);
            if (va != vb)
                Add(table, "field", f.Name, va, vb);
        }
        return Out.Details.size() != before || !SameBytesExcept(a, b, skipped);
    }

    // `g` is the parsed table's 1-based index and the label shows the 0-based glyph ID, taking the
    // name from B's post before A's: g = 5 with name "b" gives "glyph 4 'b'".
    std::string GlyphLabel(int g) const {
        std::string label = "glyph " + std::to_string(g - 1);
        for (const TSide* s : {&B, &A}) {
            TNameFormat2 e;
            if (s->Font.Post && s->Font.Post->GetName(uint16_t(g), e) && !e.name.empty())
                return label + " '" + e.name + "'";
        }
        return label;
    }

    static std::string Num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }

    // A size for display, e.g. "12 bytes".
    static std::string Bytes(size_t n) { return std::to_string(n) + " bytes"; }

    // A count mismatch is reported once, then only the first min(count) glyphs are compared. The
    // result is true only when a detail was added, so glyf bytes that differ with equal decoded
    // glyphs give no change.
    bool Glyphs() {
        const TFTglyf* ga = A.Font.Glyf.get();
        const TFTglyf* gb = B.Font.Glyf.get();
        if (!ga || !gb)
            return false;
        const size_t before = Out.Details.size();
        if (ga->Count() != gb->Count())
            Add("glyf", "glyph", "glyph count", std::to_string(ga->Count()), std::to_string(gb->Count()));
        const int n = std::min(ga->Count(), gb->Count());
        for (int g = 1; g <= n; ++g) {
            const TGlyphKind ka = TGlyphKind(ga->Kind(g)), kb = TGlyphKind(gb->Kind(g));
            auto kindName = [](TGlyphKind k) {
                return k == GlyphSimple ? "simple" : k == GlyphComposite ? "composite" : "empty";
            };
            std::vector<uint8_t> ia, ib;
            // A change of kind counts as an outline difference; otherwise the simple or composite
            // block below decides it from the points and contour ends, or from the components.
            bool outline = ka != kb;
            std::string va, vb;
            if (ka == GlyphSimple || kb == GlyphSimple) {
                TGlyphSimpleData sa, sb;
                const TGlyphSimpleData* pa = ka == GlyphSimple ? ga->Outline(g, sa) : nullptr;
                const TGlyphSimpleData* pb = kb == GlyphSimple ? gb->Outline(g, sb) : nullptr;
                if (pa)
                    ia = pa->instructions;
                if (pb)
                    ib = pb->instructions;
                if (pa && pb) {
                    outline = pa->points != pb->points || pa->endPoints != pb->endPoints;
                    va = std::to_string(pa->NumberOfContours()) + " contours, " + std::to_string(pa->NumberOfPoints()) +
                         " points";
                    vb = std::to_string(pb->NumberOfContours()) + " contours, " + std::to_string(pb->NumberOfPoints()) +
                         " points";
                }
            }
            if (ka == GlyphComposite || kb == GlyphComposite) {
                const TGlyphCompositeData* ca = ga->Composite(g);
                const TGlyphCompositeData* cb = gb->Composite(g);
                if (ca)
                    ia = ca->instructions;
                if (cb)
                    ib = cb->instructions;
                if (ca && cb) {
                    outline = ca->components != cb->components;
                    va = std::to_string(ca->components.size()) + " components";
                    vb = std::to_string(cb->components.size()) + " components";
                }
            }
            // With different kinds, the reported values are the kind names, e.g. "simple ->
            // composite", in place of any contour or component counts set above.
            if (ka != kb) {
                va = kindName(ka);
                vb = kindName(kb);
            }
            if (outline)
                Add("glyf", "outline", GlyphLabel(g), va, vb);
            // Instructions are compared by content but reported only by size, so two different
            // programs of the same length both show as the same number of bytes.
            if (ia != ib)
                Add("glyf", "instructions", GlyphLabel(g), Bytes(ia.size()), Bytes(ib.size()));
        }
        return Out.Details.size() != before;
    }

    // Advances and left side bearings are compared entry by entry for the first min(count)
    // entries, using the same 1-based index as GlyphLabel.
    bool Metrics() {
        const TFThmtx* ha = A.Font.Hmtx.get();
        const TFThmtx* hb = B.Font.Hmtx.get();
        if (!ha || !hb)
            return false;
        const size_t before = Out.Details.size();
        if (ha->Count() != hb->Count())
            Add("hmtx", "glyph", "metrics count", std::to_string(ha->Count()), std::to_string(hb->Count()));
        const size_t n = std::min(ha->Count(), hb->Count());
        for (size_t g = 1; g <= n; ++g) {
            const THmtxEntry ea = ha->Get(int(g)), eb = hb->Get(int(g));
            if (ea.advanceWidth != eb.advanceWidth)
                Add("hmtx", "advance", GlyphLabel(int(g)), std::to_string(ea.advanceWidth),
                    std::to_string(eb.advanceWidth));
            if (ea.leftSideBearing != eb.leftSideBearing)
                Add("hmtx", "side bearing", GlyphLabel(int(g)), std::to_string(ea.leftSideBearing),
                    std::to_string(eb.leftSideBearing));
        }
        return Out.Details.size() != before;
    }

    // Records are keyed by (platform, encoding, language, name ID); emplace keeps the first of
    // duplicate keys. A record on one side only has an empty value, shown as "(none)". The label
    // looks like "(3,1,0x409) id 1".
    bool Names() {
        if (!A.Font.Name || !B.Font.Name)
            return false;
        using Key = std::tuple<uint16_t, uint16_t, uint16_t, uint16_t>;
        auto records = [](const TFTname& n) {
            std::map<Key, std::string> m;
            for (size_t i = 1; i <= n.RecordCount(); ++i) {
                const TOneRec r = n.GetRecord(i);
                m.emplace(Key{r.platformID, r.encodingID, r.languageID, r.nameID}, r.text);
            }
            return m;
        };
        const auto ra = records(*A.Font.Name), rb = records(*B.Font.Name);
        std::set<Key> keys;
        for (const auto& [k, _] : ra)
            keys.insert(k);
        for (const auto& [k, _] : rb)
            keys.insert(k);
        const size_t before = Out.Details.size();
        for (const Key& k : keys) {
            const auto ia = ra.find(k), ib = rb.find(k);
            const std::string va = ia == ra.end() ? "" : "\"" + ia->second + "\"";
            const std::string vb = ib == rb.end() ? "" : "\"" + ib->second + "\"";
            if (va == vb)
                continue;
            const auto [p, e, l, id] = k;
            Add("name", "record",
                "(" + std::to_string(p) + "," + std::to_string(e) + "," + Hex(l, 1) + ") id " + std::to_string(id), va,
                vb);
        }
        return Out.Details.size() != before;
    }

    // Subtables are keyed by (platform, encoding, format), and one present on one side only is
    // reported as "present" against empty.
    bool Mappings() {
        const TFTcmap* ca = A.Font.Cmap.get();
        const TFTcmap* cb = B.Font.Cmap.get();
        if (!ca || !cb)
            return false;
        using Key = std::tuple<uint16_t, uint16_t, uint16_t>;
        auto subtables = [](const TFTcmap& c) {
            std::map<Key, const TCmapSubtable*> m;
            for (size_t i = 1; i <= c.SubtableCount(); ++i) {
                const TCmapSubtable* s = c.Subtable(i);
                m.emplace(Key{s->platformID, s->encodingID, s->format}, s);
            }
            return m;
        };
        const auto sa = subtables(*ca), sb = subtables(*cb);
        std::set<Key> keys;
        for (const auto& [k, _] : sa)
            keys.insert(k);
        for (const auto& [k, _] : sb)
            keys.insert(k);
        const size_t before = Out.Details.size();
        for (const Key& k : keys) {
            const auto [p, e, f] = k;
            const std::string name =
                "(" + std::to_string(p) + "," + std::to_string(e) + ") format " + std::to_string(f);
            const auto ia = sa.find(k), ib = sb.find(k);
            if (ia == sa.end() || ib == sb.end()) {
                Add("cmap", "subtable", name, ia == sa.end() ? "" : "present", ib == sb.end() ? "" : "present");
                continue;
            }
            const TCmapSubtable& x = *ia->second;
            const TCmapSubtable& y = *ib->second;
            // Whether a subtable is compared by raw bytes or by mappings depends on A's subtable
            // alone.
            if (!x.IsEditable()) {
                if (x.raw != y.raw)
                    Add("cmap", "subtable", name, Bytes(x.raw.size()), Bytes(y.raw.size()));
                continue;
            }
            std::map<uint16_t, uint16_t> mx, my;
            for (const auto& m : x.mappings)
                mx[m.code] = m.glyphId;
            for (const auto& m : y.mappings)
                my[m.code] = m.glyphId;
            std::set<uint16_t> codes;
            for (const auto& [c, _] : mx)
                codes.insert(c);
            for (const auto& [c, _] : my)
                codes.insert(c);
            for (uint16_t c : codes) {
                const auto gx = mx.find(c), gy = my.find(c);
                const std::string vx = gx == mx.end() ? "" : "glyph " + std::to_string(gx->second);
                const std::string vy = gy == my.end() ? "" : "glyph " + std::to_string(gy->second);
                if (vx == vy)
                    continue;
                char code[16];
                // Platforms 0 and 3 show codes as Unicode values, others as plain hex: "(3,1)
                // format 4 U+0041".
                std::snprintf(code, sizeof code, p == 0 || p == 3 ? "U+%04X" : "0x%04X", c);
                Add("cmap", "mapping", name + " " + code, vx, vy);
            }
            if (x.language != y.language)
                Add("cmap", "subtable", name + " language", std::to_string(x.language), std::to_string(y.language));
        }
        return Out.Details.size() != before;
    }

    // Subtables are matched by position, and a subtable missing on one side contributes no pairs.
    // Pairs hold 0-based glyph IDs, hence the +1 before GlyphLabel. The "subtable N" prefix
    // appears only when either side has more than one.
    bool Kerning() {
        const TFTkern* ka = A.Font.Kern.get();
        const TFTkern* kb = B.Font.Kern.get();
        if (!ka || !kb)
            return false;
        const size_t before = Out.Details.size();
        const size_t n = std::max(ka->SubtableCount(), kb->SubtableCount());
        for (size_t s = 0; s < n; ++s) {
            std::map<std::pair<uint16_t, uint16_t>, int16_t> pa, pb;
            if (s < ka->SubtableCount())
                for (const auto& p : ka->GetSubtable(s)->Pairs())
                    pa[{p.left, p.right}] = p.value;
            if (s < kb->SubtableCount())
                for (const auto& p : kb->GetSubtable(s)->Pairs())
                    pb[{p.left, p.right}] = p.value;
            std::set<std::pair<uint16_t, uint16_t>> keys;
            for (const auto& [k, _] : pa)
                keys.insert(k);
            for (const auto& [k, _] : pb)
                keys.insert(k);
            for (const auto& k : keys) {
                const auto ia = pa.find(k), ib = pb.find(k);
                const std::string va = ia == pa.end() ? "" : std::to_string(ia->second);
                const std::string vb = ib == pb.end() ? "" : std::to_string(ib->second);
                if (va == vb)
                    continue;
                std::string what = "pair " + GlyphLabel(k.first + 1) + ", " + GlyphLabel(k.second + 1);
                if (n > 1)
                    what = "subtable " + std::to_string(s + 1) + " " + what;
                Add("kern", "kerning", what, va, vb);
            }
        }
        return Out.Details.size() != before;
    }

    // Compares names for the first min(numGlyphs) glyphs, passing 1-based indices to GetName. A
    // name present on one side only shows as empty against it.
    bool GlyphNames() {
        const TFTpost* pa = A.Font.Post.get();
        const TFTpost* pb = B.Font.Post.get();
        if (!pa || !pb || !A.Font.Maxp || !B.Font.Maxp)
            return false;
        const size_t before = Out.Details.size();
        const int n = std::min(A.Font.Maxp->numGlyphs, B.Font.Maxp->numGlyphs);
        for (int g = 1; g <= n; ++g) {
            TNameFormat2 ea, eb;
            const bool ha = pa->GetName(uint16_t(g), ea), hb = pb->GetName(uint16_t(g), eb);
            if (ha != hb || ea.name != eb.name)
                Add("post", "glyph name", "glyph " + std::to_string(g - 1), ha ? ea.name : "", hb ? eb.name : "");
        }
        return Out.Details.size() != before;
    }

    // The four header tables always go through Fields, even with equal bytes, where it returns
    // false. Other tables with equal bytes are the same. Otherwise they are compared by content
    // when both sides parsed them, and any byte difference counts for the rest.
    bool TableDiffers(const std::string& t, ByteSpan a, ByteSpan b) {
        if (t == "head")
            return Fields(t, a, b, kHeadFields, kHeadSkipped);
        if (t == "hhea")
            return Fields(t, a, b, kHheaFields, kHheaSkipped);
        if (t == "maxp")
            return Fields(t, a, b, kMaxpFields, {});
        if (t == "OS/2")
            return Fields(t, a, b, kOs2Fields, {});
        const bool bytes = !std::equal(a.begin(), a.end(), b.begin(), b.end());
        if (!bytes)
            return false;
        // Tables the program reads are compared by content, so that one
        // encoded differently is no difference; the details say what differs.
        const size_t before = Out.Details.size();
        if (t == "glyf" && A.Font.Glyf && B.Font.Glyf)
            return Glyphs();
        if (t == "hmtx" && A.Font.Hmtx && B.Font.Hmtx)
            return Metrics();
        // Language tags are compared too, but a difference there marks name changed without a
        // detail.
        if (t == "name" && A.Font.Name && B.Font.Name)
            return Names() || A.Font.Name->LangTags() != B.Font.Name->LangTags();
        if (t == "cmap" && A.Font.Cmap && B.Font.Cmap)
            return Mappings();
        if (t == "kern" && A.Font.Kern && B.Font.Kern)
            return Kerning();
        if (t == "post" && A.Font.Post && B.Font.Post) {
            Fields(t, a, b, kPostFields, {});
            GlyphNames();
            return Out.Details.size() != before;
        }
        return true;
    }

    TSide& A;
    TSide& B;
    TFontDiff& Out;
};

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else
            out += char(c);
    }
    return out + "\"";
}

// Joins with `sep` between items: {"a","b"} with ", " gives "a, b".
std::string Join(const std::vector<std::string>& list, const char* sep) {
    std::string s;
    for (size_t i = 0; i < list.size(); ++i)
        s += (i ? sep : "") + list[i];
    return s;
}

}  // namespace

// `diff` is cleared first, so a failed read leaves it empty. A is read before B, and B is not read
// when A fails; the error names the side that failed.
bool DiffFonts(ByteSpan a, ByteSpan b, TFontDiff& diff, std::string& error) {
    diff = {};
    TSide sa, sb;
    if (!ReadSide(a, sa, "A", error) || !ReadSide(b, sb, "B", error))
        return false;
    TDiffer(sa, sb, diff).Run();
    return true;
}

// Lines read "table: kind what: A -> B". The kind is left out for header fields, and " of " joins
// it to a glyph label: "hmtx: advance of glyph 4 'b': 500 -> 520", "head: unitsPerEm: 1000 ->
// 2048". Empty values print as "(none)".
std::string FormatFontDiff(const TFontDiff& d) {
    if (d.Same())
        return "same\n";
    std::string out;
    if (!d.Added.empty())
        out += "tables added: " + Join(d.Added, ", ") + "\n";
    if (!d.Removed.empty())
        out += "tables removed: " + Join(d.Removed, ", ") + "\n";
    if (!d.Changed.empty())
        out += "tables changed: " + Join(d.Changed, ", ") + "\n";
    for (const TFontDifference& x : d.Details) {
        // The "glyph count" entry also starts with "glyph " but has kind "glyph", so it keeps a
        // plain space rather than " of ".
        const bool ofGlyph = x.What.rfind("glyph ", 0) == 0 && x.Kind != "glyph";
        out += x.Table + ": " + (x.Kind == "field" ? "" : x.Kind + (ofGlyph ? " of " : " ")) + x.What + ": " +
               (x.A.empty() ? "(none)" : x.A) + " -> " + (x.B.empty() ? "(none)" : x.B) + "\n";
    }
    return out;
}

// One object with "same", the three tag lists and a "differences" array holding one object per
// line. Values are the raw strings, with empty ones left empty rather than "(none)".
std::string FormatFontDiffJson(const TFontDiff& d) {
    auto list = [](const std::vector<std::string>& v) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i)
            s += (i ? ", " : "") + JsonString(v[i]);
        return s + "]";
    };
    std::string out = "{\n  \"same\": " + std::string(d.Same() ? "true" : "false") + ",\n";
    out += "  \"added\": " + list(d.Added) + ",\n  \"removed\": " + list(d.Removed) + ",\n";
    out += "  \"changed\": " + list(d.Changed) + ",\n  \"differences\": [";
    for (size_t i = 0; i < d.Details.size(); ++i) {
        const TFontDifference& x = d.Details[i];
        out += std::string(i ? "," : "") + "\n    {\"table\": " + JsonString(x.Table) +
               ", \"kind\": " + JsonString(x.Kind) + ", \"what\": " + JsonString(x.What) +
               ", \"a\": " + JsonString(x.A) + ", \"b\": " + JsonString(x.B) + "}";
    }
    // An empty array closes on the same line as "[", giving "[]".
    out += d.Details.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace ovl
