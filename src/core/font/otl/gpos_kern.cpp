/*
 * Reads the pair positioning lookups of one script's GPOS kern feature into editable form, gives
 * what a shaper would add for a glyph pair, edits single pairs, and writes the table back. Read
 * copies the bytes into OriginalCopy, resolves scripts, language systems, features and lookups,
 * and parses each pair subtable into TSub records that keep offsets into that copy. Index then
 * lists the pairs and class pairs. SetPair and DeletePair change only the parsed subtables,
 * marking them dirty or new, and re-index afterwards. Write keeps the whole old table as one block
 * behind a new header and lookup list, and routes each changed lookup through extension subtables
 * to rebuilt format 1 bodies appended after that block.
 */
#include "font/otl/gpos_kern.h"

#include <algorithm>
#include <bit>

namespace ovl::otl {

namespace {

constexpr uint16_t kPairPosType = 2;
constexpr uint16_t kExtensionType = 9;
constexpr uint16_t kXAdvance = 0x0004;
constexpr uint16_t kDeviceBits = 0x00F0;
constexpr uint16_t kReservedBits = 0xFF00;
constexpr uint16_t kIgnoreBaseGlyphs = 0x0002;
constexpr uint16_t kIgnoreLigatures = 0x0004;
constexpr uint16_t kIgnoreMarks = 0x0008;
constexpr uint16_t kUseMarkFilteringSet = 0x0010;
constexpr uint16_t kNoFeature = 0xFFFF;
constexpr uint32_t kKernTag = 0x6B65726Eu;       // 'kern'
constexpr uint32_t kLatnTag = 0x6C61746Eu;       // 'latn'
constexpr uint32_t kDfltTag = 0x44464C54u;       // 'DFLT'
constexpr uint32_t kLowerDfltTag = 0x64666C74u;  // 'dflt'

// Each set bit of a value format adds one 16-bit field: 0x0005 gives 4 bytes and 0x00FF gives 16.
size_t RecordSize(uint16_t vf) { return 2 * size_t(std::popcount(vf)); }

// The XAdvance of a value record at `at`, 0 when the format has none.
int32_t XAdvanceAt(ByteSpan t, size_t at, uint16_t vf) {
    if (!(vf & kXAdvance))
        return 0;
    // Only the fields of bits 0 and 1 come before XAdvance, so with format 0x0007 it lies 4 bytes
    // in. A read past the end of the table gives 0 instead of failing.
    const size_t pos = at + RecordSize(vf & 0x0003);
    return pos + 2 <= t.size() ? int16_t(t[pos] << 8 | t[pos + 1]) : 0;
}

// The list of every lookup: type, flag, the filtering set and the subtables'
// offsets in the table, extensions followed.
struct TLookupHead {
    uint16_t type = 0, flag = 0, filteringSet = 0;
    size_t offset = 0;  // of the lookup table
    std::vector<size_t> subs;
};

// Resolves each lookup's offsets, which count from the lookup list, and each subtable's, which
// count from its lookup. Extension lookups are followed to their real subtables, so h.subs holds
// absolute offsets into t and h.type the real type. Any read past the end fails with a reason.
bool ReadLookupHeads(ByteSpan t, size_t listAt, std::vector<TLookupHead>& out, std::string& why) {
    Reader r(t);
    r.Seek(listAt);
    const uint16_t count = r.U16();
    if (!r.NeedRecords(count, 2)) {
        why = "the lookup list runs past the end of the table";
        return false;
    }
    out.assign(count, {});
    std::vector<uint16_t> offsets(count);
    for (uint16_t& o : offsets)
        o = r.U16();
    for (size_t i = 0; i < count; ++i) {
        TLookupHead& h = out[i];
        h.offset = listAt + offsets[i];
        Reader l(t);
        l.Seek(h.offset);
        h.type = l.U16();
        h.flag = l.U16();
        const uint16_t n = l.U16();
        if (!l.NeedRecords(n, 2)) {
            why = "lookup " + std::to_string(i) + " runs past the end of the table";
            return false;
        }
        std::vector<uint16_t> subs(n);
        for (uint16_t& s : subs)
            s = l.U16();
        if (h.flag & kUseMarkFilteringSet)
            h.filteringSet = l.U16();
        if (!l.Ok()) {
            why = "lookup " + std::to_string(i) + " runs past the end of the table";
            return false;
        }
        uint16_t extType = 0;
        for (uint16_t s : subs) {
            size_t at = h.offset + s;
            if (h.type == kExtensionType) {
                Reader e(t);
                e.Seek(at);
                const uint16_t format = e.U16();
                const uint16_t type = e.U16();
                const uint32_t off = e.U32();
                // An extension subtable must be format 1. Its 32-bit offset counts from the
                // extension subtable and is compared with the room left rather than added, so the
                // sum is never formed.
                if (!e.Ok() || format != 1 || off > t.size() - at) {
                    why = "an extension subtable of lookup " + std::to_string(i) + " points past the end of the table";
                    return false;
                }
                // Mixed types inside one extension lookup are refused, because the lookup is given
                // a single real type.
                if (extType != 0 && type != extType) {
                    why = "the extension subtables of lookup " + std::to_string(i) + " differ in type";
                    return false;
                }
                extType = type;
                at += off;
            }
            if (at >= t.size()) {
                why = "a subtable of lookup " + std::to_string(i) + " lies past the end of the table";
                return false;
            }
            h.subs.push_back(at);
        }
        if (h.type == kExtensionType)
            h.type = extType;  // 0 for an extension lookup without subtables
    }
    return true;
}

struct THeader {
    uint16_t major = 0, minor = 0;
    size_t scripts = 0, features = 0, lookups = 0, variations = 0;
};

// Version 1.0 has a 10-byte header, and minor 1 or above adds a 32-bit feature variations offset.
// Offsets are checked only against the table's size, so a zero offset, meaning absent, passes.
bool ReadHeader(ByteSpan t, THeader& h, std::string& why) {
    Reader r(t);
    h.major = r.U16();
    h.minor = r.U16();
    h.scripts = r.U16();
    h.features = r.U16();
    h.lookups = r.U16();
    if (h.minor >= 1)
        h.variations = r.U32();
    if (!r.Ok()) {
        why = "the table is shorter than its header";
        return false;
    }
    if (h.major != 1) {
        why = "the table has the unknown version " + std::to_string(h.major) + "." + std::to_string(h.minor);
        return false;
    }
    if (h.scripts >= t.size() || h.features >= t.size() || h.lookups >= t.size() || h.variations >= t.size()) {
        why = "the header points past the end of the table";
        return false;
    }
    return true;
}

}  // namespace

// Records the reason and empties the parsed lookups and both indexes, so no half-read state
// remains. It always returns false, so callers can return its result directly.
bool TGposKerning::Fail(const std::string& why) {
    Why_ = "GPOS: " + why;
    Lookups.clear();
    PairKeys.clear();
    Classes.clear();
    return false;
}

// Everything read afterwards points into OriginalCopy, not into gpos, because Write later copies
// record bytes and whole blocks from OriginalCopy.
bool TGposKerning::Read(ByteSpan gpos, ByteSpan gdef, uint16_t numGlyphs, uint32_t script) {
    *this = TGposKerning();
    OriginalCopy.assign(gpos.begin(), gpos.end());
    NumGlyphs = numGlyphs;
    const ByteSpan t = OriginalCopy;
    std::string why;
    THeader h;
    if (!ReadHeader(t, h, why))
        return Fail(why);

    // Each script's language systems: its default one first.
    struct TScriptSys {
        uint32_t tag = 0;
        std::vector<size_t> langSys;
    };
    // Script records are 6 bytes, a tag and an offset. A nonzero default language system is placed
    // first so that it is preferred below.
    std::vector<TScriptSys> scripts;
    Reader r(t);
    if (h.scripts != 0) {
        r.Seek(h.scripts);
        const uint16_t count = r.U16();
        if (!r.NeedRecords(count, 6))
            return Fail("the script list runs past the end of the table");
        for (uint16_t s = 0; s < count; ++s) {
            TScriptSys sys;
            sys.tag = r.U32();
            const size_t script = h.scripts + r.U16();
            Reader sr(t);
            sr.Seek(script);
            const uint16_t def = sr.U16();
            const uint16_t n = sr.U16();
            if (!sr.NeedRecords(n, 6))
                return Fail("a script table runs past the end of the table");
            if (def != 0)
                sys.langSys.push_back(script + def);
            for (uint16_t k = 0; k < n; ++k) {
                // Skips each record's language tag; offsets count from the script table.
                sr.Skip(4);
                sys.langSys.push_back(script + sr.U16());
            }
            scripts.push_back(std::move(sys));
        }
    }
    // The feature records' tags and lookups.
    std::vector<uint32_t> featureTags;
    // featureLookups has an entry for every feature, empty unless the feature is 'kern', so it
    // keeps the same indices as featureTags.
    std::vector<std::vector<uint16_t>> featureLookups;
    if (h.features != 0) {
        r.Seek(h.features);
        const uint16_t features = r.U16();
        if (!r.NeedRecords(features, 6))
            return Fail("the feature list runs past the end of the table");
        for (uint16_t f = 0; f < features; ++f) {
            featureTags.push_back(r.U32());
            const size_t at = h.features + r.U16();
            featureLookups.emplace_back();
            if (featureTags.back() != kKernTag)
                continue;
            Reader fr(t);
            fr.Seek(at);
            // Skips the feature parameters offset to reach the lookup count.
            fr.Skip(2);
            const uint16_t count = fr.U16();
            if (!fr.NeedRecords(count, 2))
                return Fail("the kern feature table runs past the end of the table");
            for (uint16_t k = 0; k < count; ++k)
                featureLookups.back().push_back(fr.U16());
        }
    }
    // The kern lookups of each script: those of the first of its language
    // systems (the default one when it has one) that names a kern feature.
    std::vector<std::pair<uint32_t, std::set<uint16_t>>> kernOfScript;
    for (const TScriptSys& sys : scripts) {
        for (size_t at : sys.langSys) {
            Reader lr(t);
            lr.Seek(at);
            // Skips the lookup order offset. The extra pass with k == count adds the required
            // feature, and 0xFFFF marks none.
            lr.Skip(2);
            const uint16_t required = lr.U16();
            const uint16_t count = lr.U16();
            if (!lr.NeedRecords(count, 2))
                return Fail("a language system table runs past the end of the table");
            std::set<uint16_t> lookups;
            for (uint32_t k = 0; k <= count; ++k) {
                const uint16_t f = k == count ? required : lr.U16();
                if (f == kNoFeature)
                    continue;
                if (f >= featureTags.size())
                    return Fail("a language system names feature " + std::to_string(f) + " of " +
                                std::to_string(featureTags.size()));
                if (featureTags[f] == kKernTag)
                    lookups.insert(featureLookups[f].begin(), featureLookups[f].end());
            }
            // Only the first language system with kern lookups counts for a script; several kern
            // features within it are merged into one set.
            if (!lookups.empty()) {
                kernOfScript.emplace_back(sys.tag, std::move(lookups));
                break;
            }
        }
    }
    for (const auto& [tag, lookups] : kernOfScript)
        KernScripts_.push_back(tag);
    // The script asked for; else the one a shaper picks for Latin text:
    // 'latn', then 'DFLT', then 'dflt', whether or not it kerns (a shaper
    // then falls back to the kern table); else the first that kerns.
    std::set<uint16_t> kernLookups;
    const auto kernOf = [&](uint32_t tag) {
        return std::find_if(kernOfScript.begin(), kernOfScript.end(), [&](const auto& k) { return k.first == tag; });
    };
    const auto listed = [&](uint32_t tag) {
        return std::any_of(scripts.begin(), scripts.end(), [&](const TScriptSys& s) { return s.tag == tag; });
    };
    // Example: asked for 0 in a font that lists 'latn' without kern and 'cyrl' with it, 'latn' is
    // chosen. No lookups follow, KernFeature stays false and Read returns false, while
    // KernScripts_ still lists 'cyrl'. A requested script is taken only if it kerns.
    uint32_t chosen = 0;
    if (script != 0 && kernOf(script) != kernOfScript.end())
        chosen = script;
    for (uint32_t preferred : {kLatnTag, kDfltTag, kLowerDfltTag})
        if (chosen == 0 && listed(preferred))
            chosen = preferred;
    if (chosen == 0 && !kernOfScript.empty())
        chosen = kernOfScript.front().first;
    Script = chosen;
    if (kernOf(chosen) != kernOfScript.end())
        kernLookups = kernOf(chosen)->second;
    KernFeature = !kernLookups.empty();
    if (!KernFeature)
        return false;

    if (!gdef.empty()) {
        // Glyph classes for the lookup flags; a damaged GDEF is left unused.
        Reader g(gdef);
        // Skips GDEF's 4-byte version to reach the glyph class definition offset.
        g.Skip(4);
        const uint16_t classDef = g.U16();
        std::string ignored;
        if (g.Ok() && classDef != 0 && !ReadClassDef(gdef, classDef, GlyphClasses, ignored))
            GlyphClasses = {};
    }

    std::vector<TLookupHead> heads;
    if (h.lookups == 0)
        return Fail("the kern feature names lookups but the table has no lookup list");
    if (!ReadLookupHeads(t, h.lookups, heads, why))
        return Fail(why);
    // kernLookups is a std::set, so lookups are taken in increasing index order. Lookups of other
    // types are skipped and are neither edited nor counted in ValueOf.
    for (uint16_t index : kernLookups) {
        if (index >= heads.size())
            return Fail("the kern feature names lookup " + std::to_string(index) + " of " +
                        std::to_string(heads.size()));
        const TLookupHead& head = heads[index];
        if (head.type != kPairPosType)
            continue;
        TLookup l;
        l.index = index;
        l.flag = head.flag;
        for (size_t at : head.subs) {
            TSub sub;
            sub.offset = uint32_t(at);
            // ReadSub has already called Fail, so the reason is set.
            if (!ReadSub(t, at, sub))
                return false;
            l.subs.push_back(std::move(sub));
        }
        Lookups.push_back(std::move(l));
    }
    Index();
    return Editable();
}

// Reads the common header: format, coverage offset and the two value formats. The coverage must be
// strictly increasing, because IndexOf and SetPair's lower_bound depend on that order.
bool TGposKerning::ReadSub(ByteSpan t, size_t at, TSub& sub) {
    Reader r(t);
    r.Seek(at);
    sub.format = r.U16();
    const uint16_t coverage = r.U16();
    sub.vf1 = r.U16();
    sub.vf2 = r.U16();
    if (!r.Ok())
        return Fail("a pair positioning subtable runs past the end of the table");
    if ((sub.vf1 | sub.vf2) & kReservedBits)
        return Fail("a pair positioning subtable has a value format with reserved bits set");
    std::string why;
    if (sub.format != 1 && sub.format != 2)
        return Fail("a pair positioning subtable has the unknown format " + std::to_string(sub.format));
    if (!ReadCoverage(t, at + coverage, sub.coverage, why))
        return Fail(why);
    if (!std::is_sorted(sub.coverage.glyphs.begin(), sub.coverage.glyphs.end()) ||
        std::adjacent_find(sub.coverage.glyphs.begin(), sub.coverage.glyphs.end()) != sub.coverage.glyphs.end())
        return Fail("a kerning coverage table is not in increasing glyph order");
    const size_t len1 = RecordSize(sub.vf1), len2 = RecordSize(sub.vf2);
    if (sub.format == 1) {
        const uint16_t count = r.U16();
        if (!r.NeedRecords(count, 2))
            return Fail("a pair positioning subtable's pair sets run past the end of the table");
        // sets runs parallel to coverage.glyphs; pair set offsets beyond the coverage count name
        // no glyph and are skipped.
        sub.sets.resize(sub.coverage.glyphs.size());
        for (uint16_t k = 0; k < count; ++k) {
            const size_t set = at + r.U16();
            if (k >= sub.sets.size())
                continue;  // no glyph is covered with this index
            Reader s(t);
            s.Seek(set);
            const uint16_t pairs = s.U16();
            // Each pair record is the second glyph followed by the two value records: with vf1 =
            // 0x0004 and vf2 = 0 that is 4 bytes.
            if (!s.NeedRecords(pairs, 2 + len1 + len2))
                return Fail("a pair set runs past the end of the table for its value formats");
            auto& entries = sub.sets[k];
            entries.reserve(pairs);
            for (uint16_t p = 0; p < pairs; ++p) {
                TPairEntry e;
                e.second = s.U16();
                // record keeps where the value records start in OriginalCopy, so an untouched
                // entry is copied byte for byte when its subtable is rebuilt. value is the sum of
                // both XAdvances.
                e.record = uint32_t(s.Pos());
                e.value = XAdvanceAt(t, s.Pos(), sub.vf1) + XAdvanceAt(t, s.Pos() + len1, sub.vf2);
                s.Skip(len1 + len2);
                // Second glyphs must rise strictly, for the binary searches in Applying and
                // SetPair.
                if (!entries.empty() && e.second <= entries.back().second)
                    return Fail("a pair set is not in increasing glyph order");
                entries.push_back(e);
            }
        }
        return true;
    }
    const uint16_t cd1 = r.U16(), cd2 = r.U16();
    sub.count1 = r.U16();
    sub.count2 = r.U16();
    // The product is taken in 64 bits, because two 16-bit counts multiplied as int could overflow.
    const uint64_t records = uint64_t(sub.count1) * sub.count2;
    if (!r.NeedRecords(records, len1 + len2))
        return Fail("a class pair subtable's records run past the end of the table for its value formats");
    // values is stored row by row: class pair (c1, c2) is at c1 * count2 + c2.
    sub.values.resize(size_t(records));
    for (int32_t& v : sub.values) {
        v = XAdvanceAt(t, r.Pos(), sub.vf1) + XAdvanceAt(t, r.Pos() + len1, sub.vf2);
        r.Skip(len1 + len2);
    }
    if (!ReadClassDef(t, at + cd1, sub.class1, why) || !ReadClassDef(t, at + cd2, sub.class2, why))
        return Fail(why);
    // members1 holds only covered glyphs, grouped by first class, since a first glyph outside the
    // coverage is never kerned.
    sub.members1.resize(sub.count1);
    for (uint16_t g : sub.coverage.glyphs) {
        const uint16_t c = sub.class1.ClassOf(g);
        if (c < sub.count1 && g < NumGlyphs)
            sub.members1[c].push_back(g);
    }
    // members2 takes every glyph, and glyphs absent from the class definition count as class 0.
    // The merge with k walks class2.entries once and needs them in ascending glyph order.
    sub.members2.resize(sub.count2);
    size_t k = 0;
    for (uint32_t g = 0; g < NumGlyphs; ++g) {
        while (k < sub.class2.entries.size() && sub.class2.entries[k].first < g)
            ++k;
        const uint16_t c =
            k < sub.class2.entries.size() && sub.class2.entries[k].first == g ? sub.class2.entries[k].second : 0;
        if (c < sub.count2)
            sub.members2[c].push_back(uint16_t(g));
    }
    return true;
}

// Rebuilds the lists from Lookups. PairKeys holds every format 1 pair, sorted and deduplicated, so
// a pair held in several subtables appears once. Classes holds every nonzero class pair whose two
// classes both have glyphs.
void TGposKerning::Index() {
    PairKeys.clear();
    Classes.clear();
    for (size_t li = 0; li < Lookups.size(); ++li) {
        const TLookup& l = Lookups[li];
        for (size_t si = 0; si < l.subs.size(); ++si) {
            const TSub& s = l.subs[si];
            if (s.format == 1) {
                for (size_t ci = 0; ci < s.sets.size(); ++ci)
                    for (const TPairEntry& e : s.sets[ci])
                        PairKeys.push_back(Key(s.coverage.glyphs[ci], e.second));
                continue;
            }
            for (uint16_t c1 = 0; c1 < s.count1; ++c1) {
                if (s.members1[c1].empty())
                    continue;
                for (uint16_t c2 = 0; c2 < s.count2; ++c2) {
                    const int32_t v = s.values[size_t(c1) * s.count2 + c2];
                    if (v != 0 && !s.members2[c2].empty())
                        Classes.push_back({uint32_t(li), uint32_t(si), s.offset, c1, c2, v});
                }
            }
        }
    }
    std::sort(PairKeys.begin(), PairKeys.end());
    PairKeys.erase(std::unique(PairKeys.begin(), PairKeys.end()), PairKeys.end());
}

// The positions stored in a TKernClassPair match only the current Lookups; an edit that puts a
// subtable in front shifts them until Index runs again.
const std::vector<uint16_t>& TGposKerning::FirstClassGlyphs(const TKernClassPair& c) const {
    return Lookups[c.lookup].subs[c.subtable].members1[c.class1];
}

const std::vector<uint16_t>& TGposKerning::SecondClassGlyphs(const TKernClassPair& c) const {
    return Lookups[c.lookup].subs[c.subtable].members2[c.class2];
}

// Checks GDEF glyph classes 1 (base), 2 (ligature) and 3 (mark) against the matching lookup flag
// bits. With none of the three flags set, no class is read.
bool TGposKerning::Ignored(const TLookup& l, uint16_t glyph) const {
    if (!(l.flag & (kIgnoreBaseGlyphs | kIgnoreLigatures | kIgnoreMarks)))
        return false;
    const uint16_t c = GlyphClasses.ClassOf(glyph);
    return (c == 1 && (l.flag & kIgnoreBaseGlyphs)) || (c == 2 && (l.flag & kIgnoreLigatures)) ||
           (c == 3 && (l.flag & kIgnoreMarks));
}

// Returns the position of the first subtable that applies, where a shaper stops. In format 1, a
// covered left glyph without the right one in its set falls through to the next subtable. In
// format 2, any covered left glyph with both classes in range applies, even at value 0, which
// hides the pair from later subtables.
int TGposKerning::Applying(const TLookup& l, uint16_t left, uint16_t right, int32_t& value) const {
    for (size_t i = 0; i < l.subs.size(); ++i) {
        const TSub& s = l.subs[i];
        const int32_t ci = s.coverage.IndexOf(left);
        if (ci < 0)
            continue;
        if (s.format == 1) {
            if (size_t(ci) >= s.sets.size())
                continue;
            const auto& set = s.sets[size_t(ci)];
            auto it = std::lower_bound(set.begin(), set.end(), right,
                                       [](const TPairEntry& e, uint16_t g) { return e.second < g; });
            if (it == set.end() || it->second != right)
                continue;
            value = it->value;
            return int(i);
        }
        const uint16_t c1 = s.class1.ClassOf(left), c2 = s.class2.ClassOf(right);
        if (c1 >= s.count1 || c2 >= s.count2)
            continue;
        value = s.values[size_t(c1) * s.count2 + c2];
        return int(i);
    }
    return -1;
}

// Sums the applying value of every lookup that ignores neither glyph. source becomes Pair when any
// format 1 record contributed, and Class when only class values did. Example: a pair record of -20
// in one lookup and a class value of -10 in another give -30 with source Pair.
TKernApplied TGposKerning::ValueOf(uint16_t left, uint16_t right) const {
    TKernApplied a;
    for (const TLookup& l : Lookups) {
        if (Ignored(l, left) || Ignored(l, right))
            continue;
        int32_t v = 0;
        const int s = Applying(l, left, right, v);
        if (s < 0)
            continue;
        a.value += v;
        if (l.subs[size_t(s)].format == 1)
            a.source = TKernSource::Pair;
        else if (a.source == TKernSource::None)
            a.source = TKernSource::Class;
    }
    return a;
}

bool TGposKerning::SetPair(uint16_t left, uint16_t right, int32_t value, std::string& why) {
    if (!Editable()) {
        why = Damaged() ? Why_ : "the font has no GPOS pair kerning to edit";
        return false;
    }
    TLookup& first = Lookups.front();
    if (Ignored(first, left) || Ignored(first, right)) {
        why = "the first kerning lookup skips one of these glyphs by its glyph class";
        return false;
    }
    // The pair's total must equal value, so what the later lookups add is subtracted: if they add
    // -30 and -80 is requested, the first lookup gets -50.
    int32_t others = 0;
    for (size_t k = 1; k < Lookups.size(); ++k) {
        int32_t v = 0;
        if (!Ignored(Lookups[k], left) && !Ignored(Lookups[k], right) && Applying(Lookups[k], left, right, v) >= 0)
            others += v;
    }
    const int64_t own = int64_t(value) - others;
    if (own < -32768 || own > 32767) {
        why = "the value " + std::to_string(value) + " does not fit a 16-bit kerning record";
        return false;
    }
    int32_t ignored = 0;
    const int s = Applying(first, left, right, ignored);
    // A record with a second value format moves the shaper past the second
    // glyph; the new record must do the same or the next pair would change.
    const uint16_t vf2 = s >= 0 && first.subs[size_t(s)].vf2 != 0 ? kXAdvance : 0;
    // The pair goes into the first subtable of the first lookup, which Applying reaches before any
    // other. If that subtable is not format 1 with exactly XAdvance in its first value format and
    // the second format needed, a new subtable is put in front.
    TSub* front = first.subs.empty() ? nullptr : &first.subs.front();
    if (!front || front->format != 1 || front->vf1 != kXAdvance || front->vf2 != vf2) {
        TSub sub;
        sub.isNew = true;
        sub.format = 1;
        sub.vf1 = kXAdvance;
        sub.vf2 = vf2;
        first.subs.insert(first.subs.begin(), std::move(sub));
        front = &first.subs.front();
    }
    auto& glyphs = front->coverage.glyphs;
    auto at = std::lower_bound(glyphs.begin(), glyphs.end(), left);
    const size_t ci = size_t(at - glyphs.begin());
    // A new left glyph is inserted at its sorted place in the coverage, with an empty pair set at
    // the same index, so the two stay parallel.
    if (at == glyphs.end() || *at != left) {
        glyphs.insert(at, left);
        front->sets.insert(front->sets.begin() + std::ptrdiff_t(ci), std::vector<TPairEntry>{});
    }
    auto& set = front->sets[ci];
    auto e =
        std::lower_bound(set.begin(), set.end(), right, [](const TPairEntry& p, uint16_t g) { return p.second < g; });
    if (e == set.end() || e->second != right)
        e = set.insert(e, TPairEntry{right, 0, kNoRecord});
    // The record is cleared so that Write emits the new value instead of copying the old bytes.
    e->value = int32_t(own);
    e->record = kNoRecord;
    front->dirty = true;
    Edited = true;
    // The lists are rebuilt because the pair, and perhaps a new subtable, changed them.
    Index();
    return true;
}

bool TGposKerning::DeletePair(uint16_t left, uint16_t right, std::string& why) {
    if (!Editable()) {
        why = Damaged() ? Why_ : "the font has no GPOS pair kerning to edit";
        return false;
    }
    const TKernApplied a = ValueOf(left, right);
    if (a.source == TKernSource::None) {
        why = "the kern feature does not kern this pair";
        return false;
    }
    // A class value cannot be removed for one pair alone, so the pair gets a record that brings
    // its total to 0.
    if (a.source == TKernSource::Class)
        return SetPair(left, right, 0, why);
    bool removed = false;
    // Removes the pair from the applying format 1 subtable of each lookup. A class subtable later
    // in the same lookup may then apply to the pair.
    for (TLookup& l : Lookups) {
        if (Ignored(l, left) || Ignored(l, right))
            continue;
        int32_t v = 0;
        const int s = Applying(l, left, right, v);
        if (s < 0 || l.subs[size_t(s)].format != 1)
            continue;
        TSub& sub = l.subs[size_t(s)];
        if ((sub.vf1 | sub.vf2) & kDeviceBits) {
            // Its device tables lie at offsets from the subtable; a subtable
            // written elsewhere could not reach them.
            why = "this pair is stored with device tables and can only be given a value";
            continue;
        }
        // Applying found the pair in this set, so find_if does not return end.
        const size_t ci = size_t(sub.coverage.IndexOf(left));
        auto& set = sub.sets[ci];
        set.erase(std::find_if(set.begin(), set.end(), [&](const TPairEntry& e) { return e.second == right; }));
        // An emptied set leaves together with its coverage glyph, so the two stay parallel.
        if (set.empty()) {
            sub.sets.erase(sub.sets.begin() + std::ptrdiff_t(ci));
            sub.coverage.glyphs.erase(sub.coverage.glyphs.begin() + std::ptrdiff_t(ci));
        }
        sub.dirty = true;
        removed = true;
    }
    // Reached only when every record of the pair had device tables; why then holds the reason.
    if (!removed)
        return false;
    // Subtables made by SetPair that are now empty are dropped; subtables from the font stay and
    // are written even when empty.
    for (TLookup& l : Lookups)
        std::erase_if(l.subs, [](const TSub& s) { return s.isNew && s.coverage.glyphs.empty(); });
    Edited = true;
    Index();
    return true;
}

namespace {

// A format 1 subtable: its pair sets, then its coverage.
bool BuildFormat1(ByteSpan original, const TCoverage& coverage,
                  const std::vector<std::vector<std::pair<uint16_t, std::pair<int32_t, uint32_t>>>>& sets, uint16_t vf1,
                  uint16_t vf2, Bytes& out, std::string& why) {
    // Lays out a 10-byte header, the pair set offsets, the sets, and then the coverage. Offsets
    // are 16 bits from the subtable start, so the loop stops once the size passes 0xFFFF, and the
    // call then fails. Entries with a record copy len bytes from the old table. Entries whose
    // record is all ones write their value as the XAdvance, plus a 0 second XAdvance when vf2 is
    // set.
    const size_t len = RecordSize(vf1) + RecordSize(vf2);
    Writer w;
    w.U16(1);
    w.U16(0);  // coverage, patched
    w.U16(vf1);
    w.U16(vf2);
    w.U16(uint16_t(sets.size()));
    const size_t offsets = w.Size();
    w.Zeros(2 * sets.size());
    for (size_t k = 0; k < sets.size(); ++k) {
        if (w.Size() > 0xFFFF)
            break;
        w.PatchU16(offsets + 2 * k, uint16_t(w.Size()));
        w.U16(uint16_t(sets[k].size()));
        for (const auto& [second, rec] : sets[k]) {
            w.U16(second);
            if (rec.second != 0xFFFFFFFFu) {
                w.Append(original.subspan(rec.second, len));
                continue;
            }
            w.S16(int16_t(rec.first));
            if (vf2)
                w.S16(0);
        }
    }
    if (w.Size() > 0xFFFF) {
        why = "a kerning subtable would grow beyond the 64 KB its offsets reach";
        return false;
    }
    // The coverage offset at byte 2 is patched to the end of the sets, where the coverage is
    // appended.
    w.PatchU16(2, uint16_t(w.Size()));
    w.Append(WriteCoverage(coverage));
    out = w.Take();
    return true;
}

}  // namespace

// When unedited, the original bytes go back unchanged.
bool TGposKerning::Write(Bytes& out, std::string& why) const {
    if (!Edited) {
        out = OriginalCopy;
        return true;
    }
    if (!Editable()) {
        why = Why_;
        return false;
    }
    // The header and lookup list are read again from the original bytes, because Lookups holds
    // only kern lookups while the new list needs every lookup.
    const ByteSpan t = OriginalCopy;
    THeader h;
    std::vector<TLookupHead> heads;
    if (!ReadHeader(t, h, why) || !ReadLookupHeads(t, h.lookups, heads, why))
        return false;

    // Every lookup's subtables in the new table: an offset in the old bytes,
    // or a new body by its number.
    struct TTarget {
        bool isNew = false;
        size_t at = 0;
    };
    // targets starts with each lookup's old subtable offsets. Only lookups with a new or dirty
    // subtable get a fresh list and are marked copied.
    std::vector<std::vector<TTarget>> targets(heads.size());
    std::vector<uint16_t> types(heads.size());
    std::vector<bool> copied(heads.size(), false);
    std::vector<Bytes> bodies;
    for (size_t i = 0; i < heads.size(); ++i) {
        types[i] = heads[i].type;
        for (size_t at : heads[i].subs)
            targets[i].push_back({false, at});
    }
    for (const TLookup& l : Lookups) {
        bool changed = false;
        std::vector<TTarget> subs;
        for (const TSub& s : l.subs) {
            if (!s.isNew && !s.dirty) {
                // Unchanged subtables keep their offset in the old bytes.
                subs.push_back({false, s.offset});
                continue;
            }
            changed = true;
            std::vector<std::vector<std::pair<uint16_t, std::pair<int32_t, uint32_t>>>> sets(s.sets.size());
            for (size_t k = 0; k < s.sets.size(); ++k)
                for (const TPairEntry& e : s.sets[k])
                    sets[k].push_back({e.second, {e.value, e.record}});
            Bytes body;
            if (!BuildFormat1(t, s.coverage, sets, s.vf1, s.vf2, body, why))
                return false;
            // Rebuilt bodies are referred to by their index in bodies.
            subs.push_back({true, bodies.size()});
            bodies.push_back(std::move(body));
        }
        if (changed) {
            targets[l.index] = std::move(subs);
            copied[l.index] = true;
        }
    }

    // Lay out the front: header, lookup list, the copied lookups with their
    // extension subtables. A lookup the new list cannot reach in 16 bits is
    // copied too.
    const size_t headerSize = h.minor >= 1 ? 14 : 10;
    // The new lookup list sits right after the header, so its offset is headerSize. Each copied
    // lookup takes 6 bytes, plus 2 per subtable offset, 2 for a filtering set and 8 per extension
    // subtable.
    const size_t listSize = 2 + 2 * heads.size();
    size_t front = 0;
    // The old table follows the front, so an uncopied lookup's offset from the new list is front +
    // old offset - headerSize. If that passes 0xFFFF the lookup is copied too, which enlarges the
    // front, so the sizing repeats until no lookup is added. Example: with a front of 200 and a
    // header of 10, a lookup at 65400 would need 65590 and is copied.
    for (;;) {
        front = headerSize + listSize;
        for (size_t i = 0; i < heads.size(); ++i)
            if (copied[i])
                front += 6 + 2 * targets[i].size() + ((heads[i].flag & kUseMarkFilteringSet) ? 2 : 0) +
                         8 * targets[i].size();
        // Rounded up to a multiple of 4: 201 becomes 204.
        front = (front + 3) & ~size_t(3);
        bool more = false;
        for (size_t i = 0; i < heads.size(); ++i)
            if (!copied[i] && front + heads[i].offset - headerSize > 0xFFFF)
                copied[i] = more = true;
        if (!more)
            break;
    }
    // The script and feature lists stay in the old bytes, and their 16-bit offsets from the header
    // grow by front.
    if ((h.scripts && front + h.scripts > 0xFFFF) || (h.features && front + h.features > 0xFFFF)) {
        why = "GPOS: the table's script or feature list would lie beyond 64 KB";
        return false;
    }
    // New bodies follow the old bytes, each starting on a 4-byte boundary.
    const size_t bodiesAt = (front + t.size() + 3) & ~size_t(3);
    std::vector<size_t> bodyAt(bodies.size());
    size_t end = bodiesAt;
    for (size_t b = 0; b < bodies.size(); ++b) {
        bodyAt[b] = end;
        end = (end + bodies[b].size() + 3) & ~size_t(3);
    }
    // Table lengths and extension offsets are 32-bit.
    if (end > 0xFFFFFFFFu) {
        why = "GPOS: the table would grow beyond 4 GB";
        return false;
    }

    Writer w;
    w.Reserve(end);
    w.U16(1);
    w.U16(h.minor);
    // A zero offset stays zero and any other grows by front; the 32-bit variations offset moves
    // the same way.
    w.U16(uint16_t(h.scripts ? front + h.scripts : 0));
    w.U16(uint16_t(h.features ? front + h.features : 0));
    w.U16(uint16_t(headerSize));
    if (h.minor >= 1)
        w.U32(uint32_t(h.variations ? front + h.variations : 0));
    w.U16(uint16_t(heads.size()));
    const size_t listAt = w.Size();
    w.Zeros(2 * heads.size());
    for (size_t i = 0; i < heads.size(); ++i) {
        if (!copied[i]) {
            w.PatchU16(listAt + 2 * i, uint16_t(front + heads[i].offset - headerSize));
            continue;
        }
        // A copied lookup is written as an extension lookup with the old flag and filtering set.
        // Each of its extension subtables carries the real type and a 32-bit offset from itself
        // either to the old subtable, now at front plus its old offset, or to a new body.
        const size_t lookupAt = w.Size();
        w.PatchU16(listAt + 2 * i, uint16_t(lookupAt - headerSize));
        const size_t n = targets[i].size();
        w.U16(kExtensionType);
        w.U16(heads[i].flag);
        w.U16(uint16_t(n));
        const size_t subsAt = w.Size();
        w.Zeros(2 * n);
        if (heads[i].flag & kUseMarkFilteringSet)
            w.U16(heads[i].filteringSet);
        for (size_t k = 0; k < n; ++k) {
            const size_t extAt = w.Size();
            w.PatchU16(subsAt + 2 * k, uint16_t(extAt - lookupAt));
            const TTarget& target = targets[i][k];
            const size_t abs = target.isNew ? bodyAt[target.at] : front + target.at;
            w.U16(1);
            w.U16(types[i]);
            w.U32(uint32_t(abs - extAt));
        }
    }
    // Pads up to front, then appends the whole old table, so every offset inside it keeps its
    // meaning relative to the moved block.
    w.Zeros(front - w.Size());
    w.Append(t);
    for (size_t b = 0; b < bodies.size(); ++b) {
        w.Zeros(bodyAt[b] - w.Size());
        w.Append(bodies[b]);
    }
    // Pads the last body out to the 4-byte boundary counted in end.
    w.Zeros(end - w.Size());
    out = w.Take();
    return true;
}

}  // namespace ovl::otl
