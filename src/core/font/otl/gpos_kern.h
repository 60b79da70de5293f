// Pair kerning in GPOS as HarfBuzz applies it to horizontal text, and the
// edits that change exactly one pair there.
//
// Which lookups: a shaper applies the kern lookups of the script of the text
// (and of its language). They are gathered here for one script: the lookups
// of every kern feature that the script's default LangSys names (its first
// LangSys that names one when the default does not), in increasing index
// order, as a shaper applies the lookups of one stage. The script is the one
// asked for when it has a kern feature, else the one a shaper picks for Latin
// text ('latn', 'DFLT' or 'dflt', the first the font lists, even without a
// kern feature: shapers then apply the kern table), else the first that has
// one; KernScripts() lists those that do. Fonts kern scripts
// with lookups of their own (FreeSerif: Latin 39 and 40, Greek 40, Cyrillic
// 44), so an edit reaches the text of the script read. FeatureVariations are
// not followed (the default instance is read).
//
// Within a lookup the first subtable that applies to a pair wins: a format 1
// subtable applies when the first glyph is covered and the second is in its
// pair set; a format 2 subtable applies whenever the first glyph is covered
// and both classes are below their counts, whatever its value. Across
// lookups the values add up. A pair's value is the change of the line's
// advance: the first record's XAdvance plus the second's. Device tables are
// not applied (a shaper applies them only at a hinted size). Lookups that are
// not pair positioning (contextual, single) are not modelled. A lookup that
// ignores base glyphs, ligatures or marks (by GDEF's glyph classes) does not
// apply to a pair with such a glyph.
//
// Edits go where a shaper reads them first: into a format 1 subtable at the
// front of the first pair lookup of the feature (made when missing), with
// the value less what the other kern lookups add. Writing keeps every byte
// of the table as it was read and puts before it a new header, lookup list
// and the changed lookups as extension lookups, whose 32-bit offsets reach
// both the old subtables and the new ones written after the old bytes.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "font/binary.h"
#include "font/otl/otl_common.h"

namespace ovl::otl {

enum class TKernSource { None, Pair, Class };

// What the kern feature does to a pair of glyphs.
struct TKernApplied {
    int32_t value = 0;                       // font units, over all the feature's lookups
    TKernSource source = TKernSource::None;  // Pair when any lookup applies a pair record
};

// One class pair of a format 2 subtable with a nonzero value.
struct TKernClassPair {
    uint32_t lookup = 0;    // position among the feature's pair lookups
    uint32_t subtable = 0;  // position in that lookup
    uint32_t origin = 0;    // the subtable's offset in the table as read: names it across edits
    uint16_t class1 = 0, class2 = 0;
    int32_t value = 0;
};

class TGposKerning {
public:
    // Reads `gpos` (the GDEF table may be empty) for the script tag `script`
    // (0: the first choice above). False when there is no GPOS kern feature or
    // the table is damaged; Damaged() tells which, with the reason in Why().
    bool Read(ByteSpan gpos, ByteSpan gdef, uint16_t numGlyphs, uint32_t script = 0);
    // The scripts whose language systems name a kern feature, in list order,
    // and the one read.
    const std::vector<uint32_t>& KernScripts() const { return KernScripts_; }
    uint32_t ScriptRead() const { return Script; }

    bool HasKernFeature() const { return KernFeature; }
    bool Damaged() const { return !Why_.empty(); }
    const std::string& Why() const { return Why_; }
    // Read without damage and holding at least one pair lookup.
    bool Editable() const { return KernFeature && !Damaged() && !Lookups.empty(); }

    TKernApplied ValueOf(uint16_t left, uint16_t right) const;

    // Every pair some pair record of the feature names, once, in (left,
    // right) order: the exceptions to the classes.
    const std::vector<uint32_t>& Pairs() const { return PairKeys; }
    // Every class pair with a nonzero value, subtable by subtable.
    const std::vector<TKernClassPair>& ClassPairs() const { return Classes; }
    // The glyphs of a class pair's first and second class. A second class 0
    // holds every glyph of the font that the class definition leaves out.
    const std::vector<uint16_t>& FirstClassGlyphs(const TKernClassPair& c) const;
    const std::vector<uint16_t>& SecondClassGlyphs(const TKernClassPair& c) const;

    // The pair gets `value` in all; false with `why` when it cannot (the
    // table is not editable, the value left for the first lookup does not
    // fit 16 bits).
    bool SetPair(uint16_t left, uint16_t right, int32_t value, std::string& why);
    // A pair from pair records loses them (it falls back to what the
    // classes give); a pair that only a class gives is set to 0.
    bool DeletePair(uint16_t left, uint16_t right, std::string& why);
    bool Changed() const { return Edited; }

    // The table with the edits; false with `why` when it cannot be laid out
    // (offsets beyond 16 bits).
    bool Write(Bytes& out, std::string& why) const;

    static constexpr uint32_t Key(uint16_t l, uint16_t r) { return uint32_t(l) << 16 | r; }

private:
    struct TPairEntry {
        uint16_t second = 0;
        int32_t value = 0;
        uint32_t record = kNoRecord;  // offset of the stored records in the table
    };
    static constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

    struct TSub {
        uint32_t offset = 0;  // in the table; unused for a new subtable
        bool isNew = false, dirty = false;
        uint16_t format = 0, vf1 = 0, vf2 = 0;
        TCoverage coverage;
        std::vector<std::vector<TPairEntry>> sets;  // format 1, by coverage index
        TClassDef class1, class2;                   // format 2
        uint16_t count1 = 0, count2 = 0;
        std::vector<int32_t> values;                  // format 2, count1 × count2
        std::vector<std::vector<uint16_t>> members1;  // format 2, glyphs by class
        std::vector<std::vector<uint16_t>> members2;
    };
    struct TLookup {
        uint16_t index = 0;  // in the lookup list
        uint16_t flag = 0;
        std::vector<TSub> subs;
    };

    bool ReadLookup(ByteSpan t, uint16_t index, size_t at, TLookup& out);
    bool ReadSub(ByteSpan t, size_t at, TSub& sub);
    // Position in `l.subs` of the subtable that applies; -1 for none.
    int Applying(const TLookup& l, uint16_t left, uint16_t right, int32_t& value) const;
    bool Ignored(const TLookup& l, uint16_t glyph) const;
    void Index();
    bool Fail(const std::string& why);

    Bytes OriginalCopy;
    bool KernFeature = false;
    bool Edited = false;
    std::string Why_;
    uint16_t NumGlyphs = 0;
    TClassDef GlyphClasses;
    std::vector<TLookup> Lookups;  // the feature's pair lookups, by index
    std::vector<uint32_t> PairKeys;
    std::vector<TKernClassPair> Classes;
    std::vector<uint32_t> KernScripts_;
    uint32_t Script = 0;
};

}  // namespace ovl::otl
