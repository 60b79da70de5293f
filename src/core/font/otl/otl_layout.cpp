// The layout tables are read into objects (otl_graph.h) as they are walked:
// structures without glyph ids are copied as they stand, and those with glyph
// ids are rebuilt for the map. Each structure is read once per offset (a
// subtable shared by two lookups is one object), an offset met again while it
// is being read is a cycle, and every read is checked against the table's end.
#include "font/otl/otl_layout.h"

#include <map>
#include <set>

#include "font/otl/otl_common.h"
#include "font/otl/otl_graph.h"
#include "font/renumber/renumber.h"

namespace ovl::otl {

namespace {

// Thrown by Damaged and caught only in Run, which turns its reason into a false return, so no
// partly rebuilt table leaves this code.
struct TDamaged {
    std::string why;
};

// A zero offset resolves to this; At never returns it, since every position it accepts lies below
// the table size.
constexpr size_t kNoOffset = SIZE_MAX;
// Bounds the nesting of fresh builds in Once, so a long chain of offsets fails with a reason
// instead of deepening the recursion further.
constexpr int kMaxDepth = 64;

// What a memoised structure is, with its offset as the key.
enum TKind : int {
    // Kinds keep memo keys apart: one offset read as two different structures must give two
    // objects. KSubtable sits at 1000 so lookup types and the GPOS 100 added to it stay clear of
    // the other kinds.
    KCoverage = 1,
    KDevice,
    KAnchor,
    KScriptList,
    KFeatureList,
    KFeature,
    KFeatureVariations,
    KLookupList,
    KLookup,
    KClassDef,
    KVarStore,
    KLangSys,
    KScript,
    KConditionSet,
    KFeatureSubstitution,
    KVarData,
    KSequenceSet,  // + 1 for alternates
    KAlternateSet,
    KLigatureSet,
    KLigature,
    // KRule through KRule + 3 are all used (class and glyph rules, each plain or chained), which
    // is why KRuleSet starts four above.
    KRule,                         // + 1 chained, + 2 with glyphs
    KRuleSet = KRule + 4,          // + 1 chained
    KClassRuleSet = KRuleSet + 2,  // + 1 chained
    KPairSet = KClassRuleSet + 2,  // + value formats << 16
    KLigatureAttach,               // + classes << 16
    KAttachPoints,
    KLigatureGlyph,
    KBaseCoord,
    KMinMax,
    KMathKern,
    KGlyphConstruction,
    KJstfLangSys,
    KJstfPriority,
    KSubtable = 1000,  // + lookup type, + 100 for GPOS
};

// A structure's key: its kind (with what else its bytes depend on) and offset.
using TKey = std::pair<uint64_t, size_t>;

// Rebuilds one layout table for a glyph map: each method reads a structure at a position in t_,
// adds its rebuilt object to graph and returns the id, or kNull for a structure that goes. One
// instance serves one table; the memo, caches and feature tags all assume that.
class TLayout {
public:
    TLayout(ByteSpan table, const TGlyphIdMap& map) : t_(table), map_(map) {}

    TObjectGraph graph;

    // Every check throws, so a bad structure anywhere aborts the whole table rather than leaving a
    // half-built graph in use.
    [[noreturn]] void Damaged(const std::string& why) const { throw TDamaged{why}; }

    void Need(size_t at, uint64_t n, const char* what) const {
        // at is compared first so t_.size() - at cannot underflow; with 100 bytes, at 98 and n 4
        // fail since 4 exceeds the 2 bytes left.
        if (at > t_.size() || n > t_.size() - at)
            Damaged(std::string(what) + " runs past the end of the table");
    }
    uint16_t U16(size_t at) const {
        Need(at, 2, "a value");
        // Values are big-endian.
        return uint16_t(t_[at] << 8 | t_[at + 1]);
    }
    // Both halves go through U16, so each is bounds checked.
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) << 16 | U16(at + 2); }
    ByteSpan Span(size_t at, size_t n, const char* what) const {
        Need(at, n, what);
        return t_.subspan(at, n);
    }
    // The place an offset at `at` points to from `base`; kNoOffset for 0.
    size_t Off16(size_t base, size_t at) const {
        // Offsets count from base, the start of the structure that holds them, not from the
        // offset's own place at.
        uint16_t o = U16(at);
        return o ? At(base, o) : kNoOffset;
    }
    size_t Off32(size_t base, size_t at) const {
        uint32_t o = U32(at);
        return o ? At(base, o) : kNoOffset;
    }
    size_t At(size_t base, uint64_t o) const {
        // The target must land inside the table: with 100 bytes and base 60, an offset of 40 is
        // refused.
        if (o >= t_.size() - base)
            Damaged("an offset points past the end of the table");
        return size_t(base + o);
    }

    // The new id of a glyph; false when it goes.
    bool Map(uint16_t g, uint16_t& out) const {
        // Callers drop whatever needs a glyph for which this returns false.
        int32_t n = map_.NewOf(g);
        if (n == TGlyphIdMap::kNone)
            return false;
        out = uint16_t(n);
        return true;
    }
    bool Keeps(uint16_t g) const { return map_.NewOf(g) != TGlyphIdMap::kNone; }

    // Reads a structure once; a structure met again while it is read is a cycle.
    template <class F>
    int32_t Once(uint64_t kind, size_t off, F&& build) {
        // A zero offset yields kNull without building anything or touching the memo.
        if (off == kNoOffset)
            return kNull;
        const TKey key{kind, off};
        // A hit returns the earlier id, so a structure reached through several offsets to the same
        // place becomes one object.
        if (auto it = memo_.find(key); it != memo_.end())
            return it->second;
        // A key stays in busy_ only while its own build is on the stack, so a failed insert means
        // the offsets loop back to it.
        if (!busy_.insert(key).second)
            Damaged("its offsets form a cycle");
        if (++depth_ > kMaxDepth)
            Damaged("its structures nest too deeply");
        int32_t id = build();
        // depth_ and busy_ are restored only on a normal return; a throw ends the whole TLayout in
        // Run, so stale entries are never seen.
        --depth_;
        busy_.erase(key);
        // kNull results are memoised too, so a dropped structure is not rebuilt each time it is
        // met.
        memo_[key] = id;
        return id;
    }

    // --- shared structures -------------------------------------------------

    const TCoverage& Coverage(size_t off) {
        // A zero coverage offset is damage here, while most other zero offsets stay zero in the
        // output.
        if (off == kNoOffset)
            Damaged("a coverage offset is 0");
        // Parsed coverages are cached by offset apart from memo_, because callers need the glyph
        // list itself to index records, not only an object id.
        auto it = coverages_.find(off);
        if (it != coverages_.end())
            return it->second;
        TCoverage c;
        std::string why;
        if (!ReadCoverage(t_, off, c, why))
            Damaged(why);
        // std::map nodes do not move, so the returned reference stays valid as later coverages are
        // inserted.
        return coverages_.emplace(off, std::move(c)).first->second;
    }
    // The coverage at `off` renumbered; `kept` as RenumberCoverage gives it.
    TCoverage RenumberedCoverage(size_t off, std::vector<uint32_t>& kept) {
        return RenumberCoverage(Coverage(off), map_, kept);
    }
    // graph.Add merges equal bytes, so coverages that renumber to the same list share one object.
    int32_t CoverageObject(const TCoverage& c) { return graph.Add(WriteCoverage(c)); }
    int32_t PlainCoverage(size_t off) {
        // For coverages that no records follow, so the kept indices are thrown away.
        return Once(KCoverage, off, [&] {
            std::vector<uint32_t> kept;
            return CoverageObject(RenumberedCoverage(off, kept));
        });
    }
    int32_t ClassDef(size_t off) {
        return Once(KClassDef, off, [&] {
            TClassDef c;
            std::string why;
            if (!ReadClassDef(t_, off, c, why))
                Damaged(why);
            // Read, renumbered and rewritten in the smaller format, memoised by offset.
            return graph.Add(WriteClassDef(RenumberClassDef(c, map_)));
        });
    }

    int32_t Device(size_t off) {
        return Once(KDevice, off, [&] {
            uint16_t start = U16(off), end = U16(off + 2), format = U16(off + 4);
            size_t size = 6;
            // Formats 1 to 3 pack one delta per size from start to end into 16-bit words; any
            // other format is taken as its 6-byte header alone. Format 2 from 10 to 14 holds 5
            // deltas of 4 bits, 20 bits rounded up to 2 words, so 10 bytes in all.
            if (format >= 1 && format <= 3 && end >= start) {
                // 2, 4 or 8 bits per delta for formats 1, 2 and 3.
                size_t bits = size_t(2) << (format - 1);
                size += (size_t(end - start + 1) * bits + 15) / 16 * 2;
            }
            ByteSpan s = Span(off, size, "a device table");
            return graph.Add(Bytes(s.begin(), s.end()));
        });
    }

    int32_t Anchor(size_t off) {
        return Once(KAnchor, off, [&] {
            // Formats 1 and 2 hold no offsets and are copied as 6 or 8 bytes; format 3 copies its
            // first 6 bytes and rebuilds its two device offsets, both counted from the anchor's
            // start.
            uint16_t format = U16(off);
            TObjectWriter w;
            if (format == 1 || format == 2) {
                ByteSpan s = Span(off, format == 1 ? 6 : 8, "an anchor");
                w.w.Append(s);
            } else if (format == 3) {
                w.w.Append(Span(off, 6, "an anchor"));
                w.Off16(Device(Off16(off, off + 6)));
                w.Off16(Device(Off16(off, off + 8)));
            } else {
                Damaged("an anchor has the unknown format " + std::to_string(format));
            }
            return graph.Add(w.Take());
        });
    }

    // Copies the value record at `at` of `format`; device offsets are from `base`.
    static size_t ValueSize(uint16_t format) { return size_t(__builtin_popcount(format & 0xFF)) * 2; }
    void Value(TObjectWriter& w, size_t base, size_t at, uint16_t format) {
        // ValueSize counts the set bits of the low byte, 2 bytes each: format 0x0005 has two bits,
        // so 4 bytes; higher bits add nothing.
        Need(at, ValueSize(format), "a value record");
        for (int bit = 0; bit < 8; ++bit) {
            if (!(format & (1 << bit)))
                continue;
            // Bits 4 to 7 hold device offsets, rebuilt as links counted from base; bits 0 to 3 are
            // plain values copied. Fields follow bit order, so at advances 2 bytes per set bit.
            if (bit >= 4)
                w.Off16(Device(Off16(base, at)));
            else
                w.w.U16(U16(at));
            at += 2;
        }
    }

    // A math value record (value, device offset from `base`).
    void MathValue(TObjectWriter& w, size_t base, size_t at) {
        w.w.U16(U16(at));
        w.Off16(Device(Off16(base, at + 2)));
    }

    int32_t VarStore(size_t off) {
        return Once(KVarStore, off, [&] {
            TObjectWriter w;
            w.w.U16(U16(off));
            // The region list is copied as one leaf of 4 + axes * count * 6 bytes; 2 axes and 3
            // regions take 40.
            size_t regions = Off32(off, off + 2);
            int32_t regionId = kNull;
            if (regions != kNoOffset) {
                uint16_t axes = U16(regions), count = U16(regions + 2);
                ByteSpan s = Span(regions, 4 + size_t(axes) * count * 6, "a variation region list");
                regionId = graph.Add(Bytes(s.begin(), s.end()));
            }
            w.Off32(regionId);
            uint16_t n = U16(off + 6);
            w.w.U16(n);
            Need(off + 8, size_t(n) * 4, "a variation store");
            for (uint16_t i = 0; i < n; ++i) {
                const size_t d = Off32(off, off + 8 + 4 * size_t(i));
                w.Off32(Once(KVarData, d, [&] {
                    uint16_t items = U16(d), words = U16(d + 2), regionCount = U16(d + 4);
                    const bool longWords = words & 0x8000;
                    const size_t wc = words & 0x7FFF;
                    // Keeps regionCount - wc from wrapping in the row size below.
                    if (wc > regionCount)
                        Damaged("variation data has more word deltas than regions");
                    // Bytes per row: with the top bit of words clear, 2 per word delta and 1 per
                    // other region; with it set, 4 and 2. With 3 regions, 1 word delta and 5
                    // items, a row is 4 bytes and the data 6 + 6 + 20 = 32.
                    size_t row = longWords ? wc * 4 + (regionCount - wc) * 2 : wc * 2 + (regionCount - wc);
                    ByteSpan s = Span(d, 6 + 2 * size_t(regionCount) + row * items, "variation data");
                    return graph.Add(Bytes(s.begin(), s.end()));
                }));
            }
            return graph.Add(w.Take());
        });
    }

    // --- script, feature and feature-variation lists: no glyph ids -----------

    int32_t LangSys(size_t off) {
        return Once(KLangSys, off, [&] { return LangSysBuilt(off); });
    }
    int32_t LangSysBuilt(size_t off) {
        // A language system holds no glyph ids, so its count at +4 sizes a verbatim copy.
        uint16_t n = U16(off + 4);
        ByteSpan s = Span(off, 6 + 2 * size_t(n), "a language system");
        return graph.Add(Bytes(s.begin(), s.end()));
    }
    // A count at `at` and records of a tag and an offset from `base`, each
    // offset to what `child(tag, place)` rebuilds (a 0 offset stays 0).
    template <class F>
    void TaggedOffsets(TObjectWriter& w, size_t base, size_t at, const char* what, F&& child) {
        // Records are 6 bytes, a tag then an offset; the tag is handed to child because feature
        // parameters are sized by it.
        const uint16_t n = U16(at);
        w.w.U16(n);
        Need(at + 2, size_t(n) * 6, what);
        for (uint16_t i = 0; i < n; ++i) {
            const size_t r = at + 2 + 6 * size_t(i);
            const uint32_t tag = U32(r);
            w.w.U32(tag);
            const size_t o = Off16(base, r + 4);
            // A zero offset stays kNull, which Pack leaves as the 0 already in the bytes.
            w.Off16(o == kNoOffset ? kNull : child(tag, o));
        }
    }

    int32_t Script(size_t off) {
        return Once(KScript, off, [&] { return ScriptBuilt(off); });
    }
    int32_t ScriptBuilt(size_t off) {
        TObjectWriter w;
        // The default language system offset sits at the script's start, the tagged records right
        // after it.
        w.Off16(LangSysAt(off, off));
        TaggedOffsets(w, off, off + 2, "a script", [&](uint32_t, size_t ls) { return LangSys(ls); });
        return graph.Add(w.Take());
    }
    int32_t LangSysAt(size_t base, size_t at) {
        size_t ls = Off16(base, at);
        return ls == kNoOffset ? kNull : LangSys(ls);
    }
    int32_t ScriptList(size_t off) {
        return Once(KScriptList, off, [&] {
            TObjectWriter w;
            TaggedOffsets(w, off, off, "a script list", [&](uint32_t, size_t s) { return Script(s); });
            return graph.Add(w.Take());
        });
    }

    int32_t FeatureParams(uint32_t tag, size_t off) {
        if (off == kNoOffset)
            return kNull;
        // Parameters carry no length, so the size comes from the tag: 10 bytes for 'size', 4 for
        // tags starting with "ss", and for tags starting with "cv" 14 plus 3 per entry of the
        // count at +12, so a count of 2 gives 20. Any other tag with parameters is damage.
        const char a = char(tag >> 24), b = char(tag >> 16);
        size_t size = 0;
        if (tag == 0x73697A65u)
            size = 10;  // 'size'
        else if (a == 's' && b == 's')
            size = 4;
        else if (a == 'c' && b == 'v')
            size = 14 + 3 * size_t(U16(off + 12));
        else
            Damaged("a feature has parameters of an unknown kind");
        ByteSpan s = Span(off, size, "feature parameters");
        return graph.Add(Bytes(s.begin(), s.end()));
    }
    int32_t Feature(uint32_t tag, size_t off) {
        return Once(KFeature, off, [&] {
            TObjectWriter w;
            w.Off16(FeatureParams(tag, Off16(off, off)));
            uint16_t n = U16(off + 2);
            w.w.U16(n);
            w.w.Append(Span(off + 4, 2 * size_t(n), "a feature"));
            return graph.Add(w.Take());
        });
    }
    int32_t FeatureList(size_t off) {
        return Once(KFeatureList, off, [&] {
            TObjectWriter w;
            // The tags by index, for the substitutions of feature variations.
            const uint16_t n = U16(off);
            Need(off + 2, size_t(n) * 6, "a feature list");
            for (uint16_t i = 0; i < n; ++i)
                featureTags_.push_back(U32(off + 2 + 6 * size_t(i)));
            TaggedOffsets(w, off, off, "a feature list", [&](uint32_t tag, size_t f) { return Feature(tag, f); });
            return graph.Add(w.Take());
        });
    }
    int32_t FeatureVariations(size_t off) {
        return Once(KFeatureVariations, off, [&] {
            TObjectWriter w;
            w.w.U32(U32(off));
            uint32_t n = U32(off + 4);
            w.w.U32(n);
            // Each record is 8 bytes: a 32-bit offset to a condition set, then one to a feature
            // substitution, both from the FeatureVariations start.
            Need(off + 8, uint64_t(n) * 8, "feature variations");
            for (uint32_t i = 0; i < n; ++i) {
                size_t r = off + 8 + 8 * size_t(i);
                size_t cs = Off32(off, r);
                const int32_t csId = Once(KConditionSet, cs, [&] {
                    TObjectWriter c;
                    uint16_t k = U16(cs);
                    c.w.U16(k);
                    Need(cs + 2, size_t(k) * 4, "a condition set");
                    for (uint16_t j = 0; j < k; ++j) {
                        size_t cond = Off32(cs, cs + 2 + 4 * size_t(j));
                        if (cond == kNoOffset) {
                            c.Off32(kNull);
                            continue;
                        }
                        // Only format 1 conditions are accepted, copied as 8 bytes; a zero
                        // condition offset stays zero.
                        if (U16(cond) != 1)
                            Damaged("a condition has an unknown format");
                        ByteSpan s = Span(cond, 8, "a condition");
                        c.Off32(graph.Add(Bytes(s.begin(), s.end())));
                    }
                    return graph.Add(c.Take());
                });
                w.Off32(csId);
                size_t fs = Off32(off, r + 4);
                const int32_t fsId = Once(KFeatureSubstitution, fs, [&] {
                    TObjectWriter c;
                    c.w.U32(U32(fs));
                    uint16_t k = U16(fs + 4);
                    c.w.U16(k);
                    Need(fs + 6, size_t(k) * 6, "a feature substitution");
                    for (uint16_t j = 0; j < k; ++j) {
                        size_t rr = fs + 6 + 6 * size_t(j);
                        uint16_t index = U16(rr);
                        c.w.U16(index);
                        size_t f = Off32(fs, rr + 2);
                        // An index past the feature list gets tag 0, which FeatureParams accepts
                        // only for a feature without parameters.
                        uint32_t tag = index < featureTags_.size() ? featureTags_[index] : 0;
                        // Features are memoised by offset alone, so a substitute at the same place
                        // as a listed feature is the same object.
                        c.Off32(f == kNoOffset ? kNull : Feature(tag, f));
                    }
                    return graph.Add(c.Take());
                });
                w.Off32(fsId);
            }
            return graph.Add(w.Take());
        });
    }

    // --- lookups -----------------------------------------------------------

    int32_t LookupList(size_t off, bool gpos) {
        return Once(KLookupList, off, [&] {
            TObjectWriter w;
            uint16_t n = U16(off);
            w.w.U16(n);
            Need(off + 2, size_t(n) * 2, "a lookup list");
            for (uint16_t i = 0; i < n; ++i)
                w.Off16(Lookup(Off16(off, off + 2 + 2 * size_t(i)), gpos));
            return graph.Add(w.Take());
        });
    }

    int32_t Lookup(size_t off, bool gpos) {
        // Adding 100 for GPOS keeps the key apart from a GSUB lookup at the same offset.
        return Once(KLookup + (gpos ? 100 : 0), off, [&] {
            TObjectWriter w;
            uint16_t type = U16(off), flag = U16(off + 2), n = U16(off + 4);
            w.w.U16(type);
            w.w.U16(flag);
            w.w.U16(n);
            Need(off + 6, size_t(n) * 2, "a lookup");
            for (uint16_t i = 0; i < n; ++i)
                w.Off16(Subtable(gpos, type, Off16(off, off + 6 + 2 * size_t(i))));
            // Flag bit 0x10 adds one 16-bit value after the subtable offsets; it is bounds checked
            // by its own read and copied as is.
            if (flag & 0x10)
                w.w.U16(U16(off + 6 + 2 * size_t(n)));
            return graph.Add(w.Take());
        });
    }

    int32_t Subtable(bool gpos, uint16_t type, size_t off) {
        // A zero subtable offset is damage. The key holds type and table, so one offset read as
        // two types gives two objects.
        if (off == kNoOffset)
            Damaged("a lookup subtable offset is 0");
        return Once(KSubtable + type + (gpos ? 100 : 0), off, [&] {
            const uint16_t extension = gpos ? 9 : 7;
            // The extension type is 7 in GSUB and 9 in GPOS. Its inner subtable is rebuilt for its
            // own type and linked by a 32-bit offset, which Pack places after everything reached
            // by 16-bit ones; an extension inside an extension is refused.
            if (type == extension) {
                uint16_t format = U16(off), inner = U16(off + 2);
                if (format != 1 || inner == extension)
                    Damaged("an extension subtable is malformed");
                TObjectWriter w;
                w.w.U16(1);
                w.w.U16(inner);
                w.Off32(Subtable(gpos, inner, Off32(off, off + 4)));
                return graph.Add(w.Take());
            }
            if (gpos) {
                switch (type) {
                case 1: return SinglePos(off);
                case 2: return PairPos(off);
                case 3: return CursivePos(off);
                case 4:
                case 6: return MarkBasePos(off);
                case 5: return MarkLigPos(off);
                case 7: return Context(off);
                case 8: return ChainContext(off);
                }
            } else {
                switch (type) {
                case 1: return SingleSubst(off);
                case 2:
                case 3: return SequenceSubst(off, type == 3);
                case 4: return LigatureSubst(off);
                case 5: return Context(off);
                case 6: return ChainContext(off);
                case 8: return ReverseChain(off);
                }
            }
            // Types that neither switch handles end here.
            Damaged("a lookup has the unknown type " + std::to_string(type));
        });
    }

    // The records of a subtable in coverage order: kept[] of the renumbered
    // coverage, so a record can be dropped together with its glyph.
    struct TKept {
        TCoverage coverage;
        std::vector<uint32_t> old;  // old coverage index of each kept entry
    };
    TKept Covered(size_t off) {
        TKept k;
        // old comes from RenumberCoverage's kept indices, which index the source records since
        // those sit in old coverage order.
        k.coverage = RenumberedCoverage(off, k.old);
        return k;
    }
    // Keeps entry i of k only when keep(i) holds.
    template <class F>
    void Filter(TKept& k, F&& keep) {
        // keep runs once per entry, in order, which ReverseChain relies on to collect substitutes
        // in step.
        TKept out;
        for (size_t i = 0; i < k.old.size(); ++i)
            if (keep(i)) {
                out.coverage.glyphs.push_back(k.coverage.glyphs[i]);
                out.old.push_back(k.old[i]);
            }
        k = std::move(out);
    }
    // The coverage named by the offset at `base` + `cov`, with the count at
    // `base` + `count` of the records of `size` bytes that follow the count
    // (one per covered glyph at least).
    TKept CoveredRecords(size_t base, size_t cov, size_t count, size_t size, const char* what) {
        const size_t covOff = Off16(base, base + cov);
        TKept k = Covered(covOff);
        const uint16_t n = U16(base + count);
        // The count is checked against the source coverage, not the renumbered one, since old
        // indices reach into the source records. SinglePos format 2, for one, passes cov 2, count
        // 6 and its value record size.
        CheckCount(n, Coverage(covOff));
        Need(base + count + 2, size * n, what);
        return k;
    }
    // A coverage at the start of `list`, a count and one offset per covered
    // glyph to a record that `record` rebuilds; a deleted glyph's record goes.
    template <class F>
    int32_t CoveredOffsets(size_t list, uint64_t kind, const char* what, F&& record) {
        // Layout: coverage offset at +0, count at +2, record offsets from +4, all counted from the
        // list start.
        if (list == kNoOffset)
            return kNull;
        TKept k = CoveredRecords(list, 0, 2, 2, what);
        TObjectWriter a;
        a.Off16(CoverageObject(k.coverage));
        a.w.U16(uint16_t(k.old.size()));
        for (uint32_t i : k.old) {
            size_t p = Off16(list, list + 4 + 2 * size_t(i));
            if (p == kNoOffset)
                Damaged(std::string(what) + " holds an offset of 0");
            // Records are memoised under kind, so glyphs sharing a record keep sharing its object.
            a.Off16(Once(kind, p, [&] { return record(p); }));
        }
        return graph.Add(a.Take());
    }
    void CheckCount(size_t records, const TCoverage& c) const {
        if (records < c.glyphs.size())
            Damaged("a subtable has fewer records than its coverage");
    }

    // GSUB 1
    int32_t SingleSubst(size_t off) {
        // Pairs of new glyph and new substitute are collected where both survive; the output
        // format is then chosen afresh from those pairs.
        uint16_t format = U16(off);
        const TCoverage& cov = Coverage(Off16(off, off + 2));
        std::vector<std::pair<uint16_t, uint16_t>> pairs;  // new glyph, new substitute
        if (format == 1) {
            uint16_t delta = U16(off + 4);
            for (uint16_t g : cov.glyphs) {
                uint16_t ng = 0, ns = 0;
                // The substitute is glyph + delta mod 65536: glyph 0xFFFE with delta 3 gives glyph
                // 1.
                if (Map(g, ng) && Map(uint16_t(g + delta), ns))
                    pairs.emplace_back(ng, ns);
            }
        } else if (format == 2) {
            uint16_t n = U16(off + 4);
            CheckCount(n, cov);
            Need(off + 6, 2 * size_t(n), "a single substitution");
            for (size_t i = 0; i < cov.glyphs.size(); ++i) {
                uint16_t ng = 0, ns = 0;
                if (Map(cov.glyphs[i], ng) && Map(U16(off + 6 + 2 * i), ns))
                    pairs.emplace_back(ng, ns);
            }
        } else {
            Damaged("a single substitution has an unknown format");
        }
        TCoverage out;
        bool oneDelta = true;
        for (const auto& [g, s] : pairs) {
            out.glyphs.push_back(g);
            // oneDelta holds while every pair keeps the first pair's difference mod 65536 after
            // renumbering, so a format 2 source can come out as format 1.
            oneDelta = oneDelta && uint16_t(s - g) == uint16_t(pairs.front().second - pairs.front().first);
        }
        TObjectWriter w;
        // With no pairs left, a format 1 source keeps its old delta and a format 2 source stays
        // format 2 with count 0.
        if (oneDelta && (format == 1 || !pairs.empty())) {
            w.w.U16(1);
            w.Off16(CoverageObject(out));
            w.w.U16(pairs.empty() ? U16(off + 4) : uint16_t(pairs.front().second - pairs.front().first));
        } else {
            w.w.U16(2);
            w.Off16(CoverageObject(out));
            w.w.U16(uint16_t(pairs.size()));
            for (const auto& p : pairs)
                w.w.U16(p.second);
        }
        return graph.Add(w.Take());
    }

    // A list of glyphs (count, ids) renumbered; false when one of them goes.
    bool GlyphList(size_t at, size_t count, Writer& w) {
        // On the first missing glyph it stops with w partly written; both callers then discard w.
        Need(at, 2 * count, "a glyph list");
        for (size_t i = 0; i < count; ++i) {
            uint16_t g = 0;
            if (!Map(U16(at + 2 * i), g))
                return false;
            w.U16(g);
        }
        return true;
    }

    // A format 1 subtable of a coverage and one offset per covered glyph to a
    // set that `set` rebuilds, or drops (kNull) with its glyph.
    template <class F>
    int32_t CoveredSets(size_t off, uint64_t kind, const char* what, F&& set) {
        // Layout: format at +0, coverage offset at +2, count at +4, set offsets from +6; a zero
        // set offset is damage.
        if (U16(off) != 1)
            Damaged(std::string(what) + " has an unknown format");
        TKept k = CoveredRecords(off, 2, 4, 2, what);
        // Ids stay indexed by position in k until Filter, so the write loop below can skip the
        // kNull ones in the same order.
        std::vector<int32_t> sets(k.old.size(), kNull);
        for (size_t i = 0; i < k.old.size(); ++i) {
            size_t s = Off16(off, off + 6 + 2 * size_t(k.old[i]));
            if (s == kNoOffset)
                Damaged(std::string(what) + " holds a set offset of 0");
            sets[i] = Once(kind, s, [&] { return set(s); });
        }
        // Glyphs whose set went are dropped so coverage and set offsets stay aligned.
        Filter(k, [&](size_t i) { return sets[i] != kNull; });
        TObjectWriter w;
        w.w.U16(1);
        w.Off16(CoverageObject(k.coverage));
        w.w.U16(uint16_t(k.old.size()));
        for (int32_t id : sets)
            if (id != kNull)
                w.Off16(id);
        return graph.Add(w.Take());
    }

    // GSUB 2 and 3: sequences (every glyph is produced: one deleted drops the
    // rule) and alternate sets (a deleted alternate leaves the set).
    int32_t SequenceSubst(size_t off, bool alternates) {
        return CoveredSets(off, alternates ? KAlternateSet : KSequenceSet, "a multiple or alternate substitution",
                           [&](size_t s) {
                               uint16_t count = U16(s);
                               Need(s + 2, 2 * size_t(count), "a substitution set");
                               Writer set;
                               // A count placeholder, patched once the surviving glyphs are known.
                               set.U16(0);
                               uint16_t kept = 0;
                               for (size_t j = 0; j < count; ++j) {
                                   uint16_t g = 0;
                                   if (Map(U16(s + 2 + 2 * j), g)) {
                                       set.U16(g);
                                       ++kept;
                                   } else if (!alternates) {
                                       return kNull;
                                   }
                               }
                               // An alternate set emptied by deletion goes, while one that was
                               // empty to begin with is kept.
                               if (alternates && kept == 0 && count > 0)
                                   return kNull;
                               set.PatchU16(0, kept);
                               return graph.Add(set.Take());
                           });
    }

    // GSUB 4: a ligature that uses or produces a deleted glyph goes, and a
    // set left without ligatures goes with its first glyph.
    int32_t LigatureSubst(size_t off) {
        return CoveredSets(off, KLigatureSet, "a ligature substitution", [&](size_t s) {
            uint16_t count = U16(s);
            Need(s + 2, 2 * size_t(count), "a ligature set");
            std::vector<int32_t> ligs;
            for (size_t j = 0; j < count; ++j) {
                size_t l = Off16(s, s + 2 + 2 * j);
                if (l == kNoOffset)
                    Damaged("a ligature offset is 0");
                const int32_t id = Once(KLigature, l, [&] {
                    // Layout: ligature glyph, component count, then count - 1 component glyphs; a
                    // count of 0 writes no list. A missing glyph anywhere drops the ligature.
                    uint16_t lig = 0, comps = U16(l + 2);
                    Writer w;
                    if (!Map(U16(l), lig))
                        return kNull;
                    w.U16(lig);
                    w.U16(comps);
                    if (comps > 0 && !GlyphList(l + 4, comps - 1u, w))
                        return kNull;
                    return graph.Add(w.Take());
                });
                if (id != kNull)
                    ligs.push_back(id);
            }
            // As for alternates: a set emptied by deletion drops its glyph, an originally empty
            // one stays.
            if (ligs.empty() && count > 0)
                return kNull;
            TObjectWriter set;
            set.w.U16(uint16_t(ligs.size()));
            for (int32_t id : ligs)
                set.Off16(id);
            return graph.Add(set.Take());
        });
    }

    // Copies a rule or rule set of classes as it stands (classes keep their
    // numbers): count, offsets to rules.
    int32_t ClassRuleSet(size_t s, bool chained) {
        // Classes are not glyph ids, so class rules are copied and only their offsets are rebuilt
        // into links.
        return Once(KClassRuleSet + chained, s, [&] { return ClassRuleSetBuilt(s, chained); });
    }
    int32_t ClassRuleSetBuilt(size_t s, bool chained) {
        if (s == kNoOffset)
            return kNull;
        TObjectWriter w;
        uint16_t count = U16(s);
        w.w.U16(count);
        Need(s + 2, 2 * size_t(count), "a class rule set");
        for (size_t j = 0; j < count; ++j) {
            size_t r = Off16(s, s + 2 + 2 * j);
            if (r == kNoOffset)
                Damaged("a rule offset is 0");
            // Class rules use KRule + chained and glyph rules KRule + 2 + chained, since the same
            // bytes at one offset give different output when ids are renumbered.
            w.Off16(Once(KRule + chained, r, [&] { return graph.Add(RuleBytes(r, chained, false)); }));
        }
        return graph.Add(w.Take());
    }

    // The bytes of one sequence rule; with `glyphs` its glyph ids are
    // renumbered and an empty result means the rule goes.
    Bytes RuleBytes(size_t r, bool chained, bool glyphs) {
        // Chained layout: backtrack count and glyphs, input count and input - 1 glyphs, lookahead
        // count and glyphs, then lookup record count and 4-byte records. Plain layout: input
        // count, record count, input - 1 glyphs, records. A kept rule always writes its counts, so
        // empty bytes can only mean the rule goes.
        Writer w;
        auto list = [&](size_t at, size_t count) {
            if (glyphs)
                return GlyphList(at, count, w);
            w.Append(Span(at, 2 * count, "a rule"));
            return true;
        };
        size_t at = r;
        if (chained) {
            uint16_t back = U16(at);
            w.U16(back);
            if (!list(at + 2, back))
                return {};
            at += 2 + 2 * size_t(back);
        }
        uint16_t input = U16(at);
        // An input count of 0 is refused because input - 1u would wrap to a huge glyph count.
        if (input == 0)
            Damaged("a rule has no input glyph");
        if (chained) {
            w.U16(input);
            if (!list(at + 2, input - 1u))
                return {};
            at += 2 + 2 * size_t(input - 1u);
            uint16_t ahead = U16(at);
            w.U16(ahead);
            if (!list(at + 2, ahead))
                return {};
            at += 2 + 2 * size_t(ahead);
            uint16_t records = U16(at);
            // Lookup records hold indices, not glyphs, and are copied as they stand.
            w.U16(records);
            w.Append(Span(at + 2, 4 * size_t(records), "a rule's lookup records"));
        } else {
            uint16_t records = U16(at + 2);
            w.U16(input);
            w.U16(records);
            if (!list(at + 4, input - 1u))
                return {};
            w.Append(Span(at + 4 + 2 * size_t(input - 1u), 4 * size_t(records), "a rule's lookup records"));
        }
        return w.Take();
    }

    // GSUB 5, GPOS 7 and GSUB 6, GPOS 8: the three formats.
    int32_t Context(size_t off) { return AnyContext(off, false); }
    int32_t ChainContext(size_t off) { return AnyContext(off, true); }
    // Format 1 rebuilds rule sets per covered glyph with renumbered glyph rules, format 2 keeps
    // class rules and renumbers only the coverage and class definitions, format 3 renumbers one
    // coverage per position.
    int32_t AnyContext(size_t off, bool chained) {
        uint16_t format = U16(off);
        TObjectWriter w;
        w.w.U16(format);
        if (format == 1) {
            TKept k = CoveredRecords(off, 2, 4, 2, "a context subtable");
            std::vector<int32_t> sets;
            for (size_t i = 0; i < k.old.size(); ++i) {
                size_t s = Off16(off, off + 6 + 2 * size_t(k.old[i]));
                // Unlike CoveredSets, a zero rule set offset stays zero and its glyph stays in the
                // coverage.
                if (s == kNoOffset) {
                    sets.push_back(kNull);
                    continue;
                }
                sets.push_back(Once(KRuleSet + chained, s, [&] {
                    TObjectWriter set;
                    uint16_t count = U16(s);
                    Need(s + 2, 2 * size_t(count), "a rule set");
                    std::vector<int32_t> rules;
                    for (size_t j = 0; j < count; ++j) {
                        size_t r = Off16(s, s + 2 + 2 * j);
                        if (r == kNoOffset)
                            Damaged("a rule offset is 0");
                        const int32_t id = Once(KRule + 2 + chained, r, [&] {
                            Bytes b = RuleBytes(r, chained, true);
                            return b.empty() ? kNull : graph.Add(std::move(b));
                        });
                        // Rules that lose a glyph go; a set left empty is still written with count
                        // 0 and keeps its glyph.
                        if (id != kNull)
                            rules.push_back(id);
                    }
                    set.w.U16(uint16_t(rules.size()));
                    for (int32_t id : rules)
                        set.Off16(id);
                    return graph.Add(set.Take());
                }));
            }
            w.Off16(CoverageObject(k.coverage));
            w.w.U16(uint16_t(sets.size()));
            for (int32_t id : sets)
                w.Off16(id);
        } else if (format == 2) {
            // Rule sets here are indexed by class, not coverage index, so the coverage is
            // renumbered without keeping indices.
            w.Off16(PlainCoverage(Off16(off, off + 2)));
            size_t at = off + 4;
            // One class definition for plain, three for chained, in consecutive slots from +4; a
            // zero one stays zero.
            for (int c = 0; c < (chained ? 3 : 1); ++c, at += 2) {
                size_t cd = Off16(off, at);
                w.Off16(cd == kNoOffset ? kNull : ClassDef(cd));
            }
            uint16_t n = U16(at);
            w.w.U16(n);
            Need(at + 2, 2 * size_t(n), "a class context subtable");
            // Zero class rule set offsets become kNull through Once.
            for (size_t i = 0; i < n; ++i)
                w.Off16(ClassRuleSet(Off16(off, at + 2 + 2 * i), chained));
        } else if (format == 3) {
            size_t at = off + 2;
            // Each position's coverage is renumbered on its own; one left empty is still written,
            // so the rule keeps its count of positions.
            auto coverages = [&](size_t count) {
                Need(at, 2 * count, "a context subtable's coverages");
                for (size_t i = 0; i < count; ++i)
                    w.Off16(PlainCoverage(Off16(off, at + 2 * i)));
                at += 2 * count;
            };
            if (chained) {
                uint16_t back = U16(at);
                w.w.U16(back);
                at += 2;
                coverages(back);
                uint16_t input = U16(at);
                w.w.U16(input);
                at += 2;
                coverages(input);
                uint16_t ahead = U16(at);
                w.w.U16(ahead);
                at += 2;
                coverages(ahead);
                uint16_t records = U16(at);
                w.w.U16(records);
                w.w.Append(Span(at + 2, 4 * size_t(records), "lookup records"));
            } else {
                uint16_t input = U16(at), records = U16(at + 2);
                w.w.U16(input);
                w.w.U16(records);
                at += 4;
                coverages(input);
                w.w.Append(Span(at, 4 * size_t(records), "lookup records"));
            }
        } else {
            Damaged("a context subtable has an unknown format");
        }
        return graph.Add(w.Take());
    }

    // GSUB 8
    int32_t ReverseChain(size_t off) {
        // Layout: coverage, backtrack coverages, lookahead coverages, then one substitute per
        // covered glyph.
        if (U16(off) != 1)
            Damaged("a reverse chaining substitution has an unknown format");
        size_t covOff = Off16(off, off + 2);
        TKept k = Covered(covOff);
        TObjectWriter tail;
        size_t at = off + 4;
        for (int side = 0; side < 2; ++side) {
            uint16_t n = U16(at);
            tail.w.U16(n);
            Need(at + 2, 2 * size_t(n), "a reverse chaining substitution");
            for (size_t i = 0; i < n; ++i)
                tail.Off16(PlainCoverage(Off16(off, at + 2 + 2 * i)));
            at += 2 + 2 * size_t(n);
        }
        uint16_t n = U16(at);
        CheckCount(n, Coverage(covOff));
        Need(at + 2, 2 * size_t(n), "a reverse chaining substitution");
        std::vector<uint16_t> keptSubs;
        // Substitutes are found by old coverage index; a glyph stays only when it and its
        // substitute both survive.
        Filter(k, [&](size_t i) {
            uint16_t s = 0;
            bool keep = Map(U16(at + 2 + 2 * size_t(k.old[i])), s);
            if (keep)
                keptSubs.push_back(s);
            return keep;
        });
        TObjectWriter w;
        w.w.U16(1);
        w.Off16(CoverageObject(k.coverage));
        // The tail's offsets are from this subtable too: append them as they are.
        const size_t base = w.w.Size();
        w.w.Append(tail.w.Data());
        for (TObject::Link l : tail.links) {
            l.at += uint32_t(base);
            w.links.push_back(l);
        }
        // keptSubs was filled in the same pass as Filter, so it lines up with the filtered
        // coverage.
        w.w.U16(uint16_t(keptSubs.size()));
        for (uint16_t s : keptSubs)
            w.w.U16(s);
        return graph.Add(w.Take());
    }

    // GPOS 1
    int32_t SinglePos(size_t off) {
        uint16_t format = U16(off), vf = U16(off + 4);
        TObjectWriter w;
        w.w.U16(format);
        if (format == 1) {
            // Format 1 has one value for all glyphs, so only the coverage is renumbered.
            w.Off16(PlainCoverage(Off16(off, off + 2)));
            w.w.U16(vf);
            Value(w, off, off + 6, vf);
        } else if (format == 2) {
            const size_t size = ValueSize(vf);
            TKept k = CoveredRecords(off, 2, 6, size, "a single positioning");
            w.Off16(CoverageObject(k.coverage));
            w.w.U16(vf);
            w.w.U16(uint16_t(k.old.size()));
            // Record i sits at off + 8 + size * i in the source.
            for (uint32_t i : k.old)
                Value(w, off, off + 8 + size * i, vf);
        } else {
            Damaged("a single positioning has an unknown format");
        }
        return graph.Add(w.Take());
    }

    // GPOS 2
    int32_t PairPos(size_t off) {
        uint16_t format = U16(off), vf1 = U16(off + 4), vf2 = U16(off + 6);
        const size_t s1 = ValueSize(vf1), s2 = ValueSize(vf2);
        TObjectWriter w;
        w.w.U16(format);
        if (format == 1) {
            TKept k = CoveredRecords(off, 2, 8, 2, "a pair positioning");
            w.Off16(CoverageObject(k.coverage));
            w.w.U16(vf1);
            w.w.U16(vf2);
            w.w.U16(uint16_t(k.old.size()));
            // A pair value record is the second glyph and the two value records.
            const size_t rec = 2 + s1 + s2;
            for (uint32_t i : k.old) {
                size_t ps = Off16(off, off + 10 + 2 * size_t(i));
                if (ps == kNoOffset)
                    Damaged("a pair set offset is 0");
                // The value formats are ORed into the key from bit 32 up, since a pair set's size
                // depends on them.
                w.Off16(Once(KPairSet | uint64_t(vf1) << 32 | uint64_t(vf2) << 48, ps, [&] {
                    uint16_t count = U16(ps);
                    Need(ps + 2, rec * count, "a pair set");
                    TObjectWriter set;
                    // Pairs whose second glyph went are skipped, and the count is patched after.
                    set.w.U16(0);
                    uint16_t kept = 0;
                    for (size_t j = 0; j < count; ++j) {
                        size_t r = ps + 2 + rec * j;
                        uint16_t second = 0;
                        if (!Map(U16(r), second))
                            continue;
                        set.w.U16(second);
                        // Device offsets in pair values count from the pair set's start.
                        Value(set, ps, r + 2, vf1);
                        Value(set, ps, r + 2 + s1, vf2);
                        ++kept;
                    }
                    set.w.PatchU16(0, kept);
                    return graph.Add(set.Take());
                }));
            }
        } else if (format == 2) {
            // Class pairs hold no glyph ids, so all c1 * c2 records are copied, with device
            // offsets from the subtable.
            w.Off16(PlainCoverage(Off16(off, off + 2)));
            w.w.U16(vf1);
            w.w.U16(vf2);
            w.Off16(ClassDef(Off16(off, off + 8)));
            w.Off16(ClassDef(Off16(off, off + 10)));
            uint16_t c1 = U16(off + 12), c2 = U16(off + 14);
            w.w.U16(c1);
            w.w.U16(c2);
            // With 4-byte first values, empty second ones and 2 by 3 classes this needs 24 bytes.
            Need(off + 16, (s1 + s2) * c1 * c2, "a class pair positioning");
            size_t at = off + 16;
            for (size_t i = 0; i < size_t(c1) * c2; ++i, at += s1 + s2) {
                Value(w, off, at, vf1);
                Value(w, off, at + s1, vf2);
            }
        } else {
            Damaged("a pair positioning has an unknown format");
        }
        return graph.Add(w.Take());
    }

    // GPOS 3
    int32_t CursivePos(size_t off) {
        if (U16(off) != 1)
            Damaged("a cursive positioning has an unknown format");
        // Each record is an entry and an exit anchor offset, 4 bytes; a zero anchor stays zero.
        TKept k = CoveredRecords(off, 2, 4, 4, "a cursive positioning");
        TObjectWriter w;
        w.w.U16(1);
        w.Off16(CoverageObject(k.coverage));
        w.w.U16(uint16_t(k.old.size()));
        for (uint32_t i : k.old) {
            w.Off16(Anchor(Off16(off, off + 6 + 4 * size_t(i))));
            w.Off16(Anchor(Off16(off, off + 8 + 4 * size_t(i))));
        }
        return graph.Add(w.Take());
    }

    int32_t MarkArray(size_t ma, const TKept& marks) {
        // Records are a class and an anchor offset, written only for kept marks, found by old
        // index.
        uint16_t n = U16(ma);
        Need(ma + 2, 4 * size_t(n), "a mark array");
        TObjectWriter w;
        w.w.U16(uint16_t(marks.old.size()));
        for (uint32_t i : marks.old) {
            // The mark count here is not checked by CoveredRecords, so each old index is tested
            // against it.
            if (i >= n)
                Damaged("a mark array has fewer records than its coverage");
            w.w.U16(U16(ma + 2 + 4 * size_t(i)));
            w.Off16(Anchor(Off16(ma, ma + 4 + 4 * size_t(i))));
        }
        return graph.Add(w.Take());
    }

    // GPOS 4 and 6 (marks on bases, marks on marks) and 5 (marks on
    // ligatures): the marks' coverage and array, then the coverage and array
    // of what they attach to, whose records follow that coverage.
    int32_t MarkBasePos(size_t off) { return MarkAttachment(off, false); }
    int32_t MarkLigPos(size_t off) { return MarkAttachment(off, true); }
    int32_t MarkAttachment(size_t off, bool ligatures) {
        if (U16(off) != 1)
            Damaged("a mark positioning has an unknown format");
        // Mark and base coverages are renumbered on their own; a glyph going from one has no
        // effect on the other.
        TKept marks = Covered(Off16(off, off + 2));
        TKept bases = Covered(Off16(off, off + 4));
        const uint16_t classes = U16(off + 6);
        const size_t ma = Off16(off, off + 8), ba = Off16(off, off + 10);
        if (ma == kNoOffset || ba == kNoOffset)
            Damaged("a mark positioning lacks an array");
        TObjectWriter w;
        w.w.U16(1);
        w.Off16(CoverageObject(marks.coverage));
        w.Off16(CoverageObject(bases.coverage));
        w.w.U16(classes);
        w.Off16(MarkArray(ma, marks));
        // A base record is one anchor offset per class; a ligature record is
        // an offset to its components' anchors.
        const uint16_t n = U16(ba);
        // With 3 classes a base record is 6 bytes.
        const size_t rec = ligatures ? 2 : 2 * size_t(classes);
        Need(ba + 2, rec * n, "a base or ligature array");
        TObjectWriter b;
        b.w.U16(uint16_t(bases.old.size()));
        for (uint32_t i : bases.old) {
            if (i >= n)
                Damaged("a base or ligature array has fewer records than its coverage");
            if (!ligatures) {
                for (size_t c = 0; c < classes; ++c)
                    b.Off16(Anchor(Off16(ba, ba + 2 + rec * i + 2 * c)));
                continue;
            }
            const size_t at = Off16(ba, ba + 2 + 2 * size_t(i));
            if (at == kNoOffset)
                Damaged("a ligature attachment offset is 0");
            // The class count joins the key because it fixes how many anchors the attachment
            // holds.
            b.Off16(Once(KLigatureAttach | uint64_t(classes) << 32, at, [&] {
                const uint16_t comps = U16(at);
                // comps * classes anchor offsets follow the component count.
                Need(at + 2, 2 * size_t(classes) * comps, "a ligature attachment");
                TObjectWriter a;
                a.w.U16(comps);
                for (size_t c = 0; c < size_t(comps) * classes; ++c)
                    a.Off16(Anchor(Off16(at, at + 2 + 2 * c)));
                return graph.Add(a.Take());
            }));
        }
        w.Off16(graph.Add(b.Take()));
        return graph.Add(w.Take());
    }

    // --- whole tables --------------------------------------------------------

    int32_t GsubGpos(bool gpos) {
        // The lists are read in this order so FeatureList fills featureTags_ before
        // FeatureVariations needs them.
        uint16_t major = U16(0), minor = U16(2);
        if (major != 1)
            Damaged("its version is unknown");
        TObjectWriter w;
        w.w.U16(major);
        w.w.U16(minor);
        size_t sl = Off16(0, 4), fl = Off16(0, 6), ll = Off16(0, 8);
        w.Off16(sl == kNoOffset ? kNull : ScriptList(sl));
        w.Off16(fl == kNoOffset ? kNull : FeatureList(fl));
        w.Off16(ll == kNoOffset ? kNull : LookupList(ll, gpos));
        // From minor version 1 a 32-bit FeatureVariations offset follows at +10.
        if (minor >= 1) {
            size_t fv = Off32(0, 10);
            w.Off32(fv == kNoOffset ? kNull : FeatureVariations(fv));
        }
        return graph.Add(w.Take());
    }

    int32_t Gdef() {
        uint16_t major = U16(0), minor = U16(2);
        if (major != 1)
            Damaged("its version is unknown");
        TObjectWriter w;
        w.w.U16(major);
        w.w.U16(minor);
        size_t gc = Off16(0, 4);
        w.Off16(gc == kNoOffset ? kNull : ClassDef(gc));
        // Attachment points.
        w.Off16(CoveredOffsets(Off16(0, 6), KAttachPoints, "an attachment list", [&](size_t p) {
            // Attachment points hold point indices, no glyph ids, and are copied whole.
            ByteSpan s = Span(p, 2 + 2 * size_t(U16(p)), "attachment points");
            return graph.Add(Bytes(s.begin(), s.end()));
        }));
        // Ligature carets.
        w.Off16(CoveredOffsets(Off16(0, 8), KLigatureGlyph, "a ligature caret list", [&](size_t lg) {
            uint16_t carets = U16(lg);
            Need(lg + 2, 2 * size_t(carets), "a ligature glyph");
            TObjectWriter g;
            g.w.U16(carets);
            for (size_t c = 0; c < carets; ++c) {
                size_t cv = Off16(lg, lg + 2 + 2 * c);
                if (cv == kNoOffset)
                    Damaged("a caret offset is 0");
                // All three formats share 4 bytes copied; format 3 adds a device offset at +4.
                uint16_t format = U16(cv);
                if (format < 1 || format > 3)
                    Damaged("a caret has an unknown format");
                TObjectWriter v;
                v.w.Append(Span(cv, 4, "a caret"));
                if (format == 3)
                    v.Off16(Device(Off16(cv, cv + 4)));
                g.Off16(graph.Add(v.Take()));
            }
            return graph.Add(g.Take());
        }));
        size_t mac = Off16(0, 10);
        w.Off16(mac == kNoOffset ? kNull : ClassDef(mac));
        // Minor version 2 adds mark glyph sets at +12, each a coverage behind a 32-bit offset.
        if (minor >= 2) {
            size_t ms = Off16(0, 12);
            if (ms == kNoOffset) {
                w.Off16(kNull);
            } else {
                if (U16(ms) != 1)
                    Damaged("mark glyph sets have an unknown format");
                uint16_t n = U16(ms + 2);
                Need(ms + 4, 4 * size_t(n), "mark glyph sets");
                TObjectWriter s;
                s.w.U16(1);
                s.w.U16(n);
                for (size_t i = 0; i < n; ++i)
                    s.Off32(PlainCoverage(Off32(ms, ms + 4 + 4 * i)));
                w.Off16(graph.Add(s.Take()));
            }
        }
        // Minor version 3 adds a variation store at +14; a zero offset stays kNull through Once.
        if (minor >= 3)
            w.Off32(VarStore(Off32(0, 14)));
        return graph.Add(w.Take());
    }

    int32_t BaseCoord(size_t off) {
        return Once(KBaseCoord, off, [&] { return BaseCoordBuilt(off); });
    }
    int32_t BaseCoordBuilt(size_t off) {
        if (off == kNoOffset)
            return kNull;
        // Format 2 names a glyph: if it goes, the coordinate is written as format 1, keeping only
        // the value at +2.
        uint16_t format = U16(off);
        TObjectWriter w;
        if (format == 1) {
            w.w.Append(Span(off, 4, "a base coordinate"));
        } else if (format == 2) {
            uint16_t g = 0;
            if (Map(U16(off + 4), g)) {
                w.w.Append(Span(off, 4, "a base coordinate"));
                w.w.U16(g);
                w.w.U16(U16(off + 6));
            } else {
                w.w.U16(1);  // its glyph is gone: the coordinate alone stays
                w.w.U16(U16(off + 2));
            }
        } else if (format == 3) {
            w.w.Append(Span(off, 4, "a base coordinate"));
            w.Off16(Device(Off16(off, off + 4)));
        } else {
            Damaged("a base coordinate has an unknown format");
        }
        return graph.Add(w.Take());
    }
    int32_t MinMax(size_t off) {
        return Once(KMinMax, off, [&] { return MinMaxBuilt(off); });
    }
    int32_t MinMaxBuilt(size_t off) {
        if (off == kNoOffset)
            return kNull;
        TObjectWriter w;
        // Min and max coordinates first, then 8-byte records of a tag and two more coordinates.
        w.Off16(BaseCoord(Off16(off, off)));
        w.Off16(BaseCoord(Off16(off, off + 2)));
        uint16_t n = U16(off + 4);
        w.w.U16(n);
        Need(off + 6, 8 * size_t(n), "a min-max table");
        for (size_t i = 0; i < n; ++i) {
            size_t r = off + 6 + 8 * i;
            w.w.U32(U32(r));
            w.Off16(BaseCoord(Off16(off, r + 4)));
            w.Off16(BaseCoord(Off16(off, r + 6)));
        }
        return graph.Add(w.Take());
    }
    int32_t Axis(size_t off) {
        if (off == kNoOffset)
            return kNull;
        TObjectWriter w;
        size_t tags = Off16(off, off);
        if (tags == kNoOffset) {
            w.Off16(kNull);
        } else {
            // A baseline tag list holds tags only and is copied.
            ByteSpan s = Span(tags, 2 + 4 * size_t(U16(tags)), "a baseline tag list");
            w.Off16(graph.Add(Bytes(s.begin(), s.end())));
        }
        size_t sl = Off16(off, off + 2);
        if (sl == kNoOffset) {
            w.Off16(kNull);
            return graph.Add(w.Take());
        }
        TObjectWriter l;
        TaggedOffsets(l, sl, sl, "a base script list", [&](uint32_t, size_t bs) {
            TObjectWriter s;
            // Each base script: base values of coordinates, a default min-max, then tagged min-max
            // records from +4.
            size_t bv = Off16(bs, bs);
            if (bv == kNoOffset) {
                s.Off16(kNull);
            } else {
                TObjectWriter v;
                v.w.U16(U16(bv));
                uint16_t k = U16(bv + 2);
                v.w.U16(k);
                Need(bv + 4, 2 * size_t(k), "base values");
                for (size_t j = 0; j < k; ++j)
                    v.Off16(BaseCoord(Off16(bv, bv + 4 + 2 * j)));
                s.Off16(graph.Add(v.Take()));
            }
            s.Off16(MinMax(Off16(bs, bs + 2)));
            TaggedOffsets(s, bs, bs + 4, "a base script", [&](uint32_t, size_t mm) { return MinMax(mm); });
            return graph.Add(s.Take());
        });
        w.Off16(graph.Add(l.Take()));
        return graph.Add(w.Take());
    }
    int32_t Base() {
        uint16_t major = U16(0), minor = U16(2);
        if (major != 1)
            Damaged("its version is unknown");
        TObjectWriter w;
        w.w.U16(major);
        w.w.U16(minor);
        // Two axes at +4 and +6; minor version 1 adds a variation store at +8.
        w.Off16(Axis(Off16(0, 4)));
        w.Off16(Axis(Off16(0, 6)));
        if (minor >= 1)
            w.Off32(VarStore(Off32(0, 8)));
        return graph.Add(w.Take());
    }

    // MATH: coverage-indexed value records (italics correction, top accents).
    int32_t MathValues(size_t off) {
        if (off == kNoOffset)
            return kNull;
        // Records are a value and a device offset, 4 bytes each, kept by old coverage index.
        TKept k = CoveredRecords(off, 0, 2, 4, "math values");
        TObjectWriter w;
        w.Off16(CoverageObject(k.coverage));
        w.w.U16(uint16_t(k.old.size()));
        for (uint32_t i : k.old)
            MathValue(w, off, off + 4 + 4 * size_t(i));
        return graph.Add(w.Take());
    }
    int32_t MathKern(size_t off) {
        return Once(KMathKern, off, [&] { return MathKernBuilt(off); });
    }
    int32_t MathKernBuilt(size_t off) {
        if (off == kNoOffset)
            return kNull;
        uint16_t n = U16(off);
        // n correction heights and n + 1 kern values make 2 * n + 1 math value records, so n 2
        // reads 20 bytes.
        Need(off + 2, 4 * (2 * size_t(n) + 1), "a math kern");
        TObjectWriter w;
        w.w.U16(n);
        for (size_t i = 0; i < 2 * size_t(n) + 1; ++i)
            MathValue(w, off, off + 2 + 4 * i);
        return graph.Add(w.Take());
    }
    int32_t MathGlyphInfo(size_t off) {
        if (off == kNoOffset)
            return kNull;
        TObjectWriter w;
        w.Off16(MathValues(Off16(off, off)));
        w.Off16(MathValues(Off16(off, off + 2)));
        size_t ext = Off16(off, off + 4);
        // The third coverage has no records, so it is renumbered plainly.
        w.Off16(ext == kNoOffset ? kNull : PlainCoverage(ext));
        size_t ki = Off16(off, off + 6);
        if (ki == kNoOffset) {
            w.Off16(kNull);
        } else {
            // Each kern information record is 8 bytes of four math kern offsets.
            TKept k = CoveredRecords(ki, 0, 2, 8, "math kern information");
            TObjectWriter kw;
            kw.Off16(CoverageObject(k.coverage));
            kw.w.U16(uint16_t(k.old.size()));
            for (uint32_t i : k.old)
                for (size_t c = 0; c < 4; ++c)
                    kw.Off16(MathKern(Off16(ki, ki + 4 + 8 * size_t(i) + 2 * c)));
            w.Off16(graph.Add(kw.Take()));
        }
        return graph.Add(w.Take());
    }
    int32_t GlyphConstruction(size_t off) {
        return Once(KGlyphConstruction, off, [&] { return GlyphConstructionBuilt(off); });
    }
    int32_t GlyphConstructionBuilt(size_t off) {
        TObjectWriter w;
        size_t ga = Off16(off, off);
        int32_t assembly = kNull;
        if (ga != kNoOffset) {
            TObjectWriter a;
            // The assembly begins with a math value whose device offset counts from the assembly
            // itself.
            MathValue(a, ga, ga);
            uint16_t parts = U16(ga + 4);
            a.w.U16(parts);
            Need(ga + 6, 10 * size_t(parts), "a glyph assembly");
            bool whole = true;
            // The loop stops at the first missing part and the assembly is dropped, since the
            // glyph cannot be built from the rest.
            for (size_t p = 0; p < parts && whole; ++p) {
                size_t r = ga + 6 + 10 * p;
                uint16_t g = 0;
                whole = Map(U16(r), g);
                a.w.U16(g);
                a.w.Append(Span(r + 2, 8, "a glyph part"));
            }
            // An assembly missing a part cannot be built: it goes.
            if (whole)
                assembly = graph.Add(a.Take());
        }
        w.Off16(assembly);
        uint16_t n = U16(off + 2);
        Need(off + 4, 4 * size_t(n), "a glyph construction");
        // Variant records of glyph and advance are kept when their glyph survives, counted by
        // kept.
        Writer variants;
        uint16_t kept = 0;
        for (size_t i = 0; i < n; ++i) {
            uint16_t g = 0;
            if (!Map(U16(off + 4 + 4 * i), g))
                continue;
            variants.U16(g);
            variants.U16(U16(off + 6 + 4 * i));
            ++kept;
        }
        w.w.U16(kept);
        w.w.Append(variants.Data());
        return graph.Add(w.Take());
    }
    int32_t MathVariants(size_t off) {
        if (off == kNoOffset)
            return kNull;
        TObjectWriter w;
        w.w.U16(U16(off));
        size_t vc = Off16(off, off + 2), hc = Off16(off, off + 4);
        uint16_t vn = U16(off + 6), hn = U16(off + 8);
        Need(off + 10, 2 * (size_t(vn) + hn), "math variants");
        TKept kv, kh;
        // Either coverage may be absent; an empty TKept then writes count 0 and no offsets.
        if (vc != kNoOffset) {
            kv = Covered(vc);
            CheckCount(vn, Coverage(vc));
        }
        if (hc != kNoOffset) {
            kh = Covered(hc);
            CheckCount(hn, Coverage(hc));
        }
        w.Off16(vc == kNoOffset ? kNull : CoverageObject(kv.coverage));
        w.Off16(hc == kNoOffset ? kNull : CoverageObject(kh.coverage));
        w.w.U16(uint16_t(kv.old.size()));
        w.w.U16(uint16_t(kh.old.size()));
        auto constructions = [&](const TKept& k, size_t at) {
            for (uint32_t i : k.old) {
                size_t c = Off16(off, at + 2 * size_t(i));
                // Offsets count from the variants table start and are indexed by old coverage
                // index; horizontal ones start after all vn vertical ones in the source.
                w.Off16(c == kNoOffset ? kNull : GlyphConstruction(c));
            }
        };
        constructions(kv, off + 10);
        constructions(kh, off + 10 + 2 * size_t(vn));
        return graph.Add(w.Take());
    }
    int32_t Math() {
        if (U16(0) != 1)
            Damaged("its version is unknown");
        TObjectWriter w;
        w.w.U32(U32(0));
        size_t mc = Off16(0, 4);
        if (mc == kNoOffset) {
            w.Off16(kNull);
        } else {
            TObjectWriter c;
            c.w.Append(Span(mc, 8, "math constants"));
            // After 8 bytes copied come 51 math value records (204 bytes), then one 16-bit value
            // copied at mc + 212.
            for (size_t i = 0; i < 51; ++i)
                MathValue(c, mc, mc + 8 + 4 * i);
            c.w.U16(U16(mc + 8 + 204));
            w.Off16(graph.Add(c.Take()));
        }
        w.Off16(MathGlyphInfo(Off16(0, 6)));
        w.Off16(MathVariants(Off16(0, 8)));
        return graph.Add(w.Take());
    }

    // JSTF: extender glyphs, and the positioning lookups of its JstfMax tables.
    int32_t JstfPriority(size_t off) {
        return Once(KJstfPriority, off, [&] { return JstfPriorityBuilt(off); });
    }
    int32_t JstfPriorityBuilt(size_t off) {
        TObjectWriter w;
        // Ten offsets; slots 4 and 9 list GPOS lookups, rebuilt through Lookup, the rest are
        // count-prefixed 16-bit lists copied.
        for (size_t i = 0; i < 10; ++i) {
            size_t p = Off16(off, off + 2 * i);
            if (p == kNoOffset) {
                w.Off16(kNull);
            } else if (i == 4 || i == 9) {
                TObjectWriter m;
                uint16_t n = U16(p);
                m.w.U16(n);
                Need(p + 2, 2 * size_t(n), "a justification maximum");
                for (size_t j = 0; j < n; ++j)
                    m.Off16(Lookup(Off16(p, p + 2 + 2 * j), true));
                w.Off16(graph.Add(m.Take()));
            } else {
                ByteSpan s = Span(p, 2 + 2 * size_t(U16(p)), "a justification modification list");
                w.Off16(graph.Add(Bytes(s.begin(), s.end())));
            }
        }
        return graph.Add(w.Take());
    }
    int32_t JstfLangSys(size_t off) {
        return Once(KJstfLangSys, off, [&] { return JstfLangSysBuilt(off); });
    }
    int32_t JstfLangSysBuilt(size_t off) {
        if (off == kNoOffset)
            return kNull;
        TObjectWriter w;
        // Priorities are memoised by offset; a zero one is damage.
        uint16_t n = U16(off);
        w.w.U16(n);
        Need(off + 2, 2 * size_t(n), "a justification language system");
        for (size_t i = 0; i < n; ++i) {
            size_t p = Off16(off, off + 2 + 2 * i);
            if (p == kNoOffset)
                Damaged("a justification priority offset is 0");
            w.Off16(JstfPriority(p));
        }
        return graph.Add(w.Take());
    }
    int32_t Jstf() {
        if (U16(0) != 1)
            Damaged("its version is unknown");
        TObjectWriter w;
        w.w.U32(U32(0));
        // Script records start at +4 with offsets counted from the table start.
        TaggedOffsets(w, 0, 4, "justification scripts", [&](uint32_t, size_t js) {
            TObjectWriter s;
            size_t ex = Off16(js, js);
            if (ex == kNoOffset) {
                s.Off16(kNull);
            } else {
                // The extender glyphs that survive.
                uint16_t count = U16(ex);
                Need(ex + 2, 2 * size_t(count), "extender glyphs");
                Writer g;
                g.U16(0);
                uint16_t kept = 0;
                for (size_t j = 0; j < count; ++j) {
                    uint16_t ng = 0;
                    if (Map(U16(ex + 2 + 2 * j), ng)) {
                        g.U16(ng);
                        ++kept;
                    }
                }
                // The count is patched to the extender glyphs that survive.
                g.PatchU16(0, kept);
                s.Off16(graph.Add(g.Take()));
            }
            s.Off16(JstfLangSys(Off16(js, js + 2)));
            TaggedOffsets(s, js, js + 4, "a justification script",
                          [&](uint32_t, size_t ls) { return JstfLangSys(ls); });
            return graph.Add(s.Take());
        });
        return graph.Add(w.Take());
    }

private:
    ByteSpan t_;
    const TGlyphIdMap& map_;
    std::map<TKey, int32_t> memo_;
    std::set<TKey> busy_;
    std::map<size_t, TCoverage> coverages_;
    std::vector<uint32_t> featureTags_;
    int depth_ = 0;
};

// Each call builds a fresh TLayout, so memo, coverage cache and feature tags never span tables;
// TDamaged becomes the reason, and Pack's own failures pass through.
template <class F>
bool Run(ByteSpan in, const TGlyphIdMap& map, Bytes& out, std::string& why, F&& root) {
    try {
        TLayout l(in, map);
        int32_t id = root(l);
        // Pack puts the root, the table's header object, first in the output.
        return l.graph.Pack(id, out, why);
    } catch (const TDamaged& d) {
        why = d.why;
        return false;
    }
}

}  // namespace

bool RenumberGSUB(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    return Run(in, map, out, why, [](TLayout& l) { return l.GsubGpos(false); });
}
bool RenumberGPOS(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    return Run(in, map, out, why, [](TLayout& l) { return l.GsubGpos(true); });
}
bool RenumberGDEF(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    return Run(in, map, out, why, [](TLayout& l) { return l.Gdef(); });
}
bool RenumberBASE(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    return Run(in, map, out, why, [](TLayout& l) { return l.Base(); });
}
bool RenumberMATH(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    return Run(in, map, out, why, [](TLayout& l) { return l.Math(); });
}
bool RenumberJSTF(ByteSpan in, const TGlyphIdMap& map, const TFTfont&, Bytes& out, std::string& why) {
    return Run(in, map, out, why, [](TLayout& l) { return l.Jstf(); });
}

}  // namespace ovl::otl
