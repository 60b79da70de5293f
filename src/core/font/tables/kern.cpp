/*
 * Reads, edits and writes the format 0 kerning subtables of a version 0 kern table. Each subtable
 * keeps its pairs sorted by the unsigned (left, right) key that PairLess builds, so AddPair and
 * FindPair can binary-search them. Read and AddSubtable sort pairs that arrive out of order. Every
 * subtable that joins the table, through Read or AddSubtable, takes a fresh id from one
 * process-wide atomic counter. Write recomputes each subtable's length and binary-search fields
 * from its pair count instead of keeping the values read.
 */
#include "font/tables/kern.h"

#include "font/datatypes.h"

#include <algorithm>
#include <atomic>

namespace ovl {

namespace {

// Packs left into the high 16 bits and right into the low 16 bits, so pairs compare by left first
// and then by right. For example, (1, 0xFFFF) gives 0x0001FFFF, which sorts below (2, 0) at
// 0x00020000.
bool PairLess(const TovlKerningPair& a, const TovlKerningPair& b) {
    // Unsigned: glyph ids above 32767 must not sort before small ones.
    return (uint32_t(a.left) << 16 | a.right) < (uint32_t(b.left) << 16 | b.right);
}

uint32_t NextSubtableId() {
    // The counter starts at 0 and is pre-incremented, so the first id handed out is 1 and 0 stays
    // the value of a subtable that has joined no table. Because the counter is atomic, concurrent
    // callers still get distinct ids.
    static std::atomic<uint32_t> last{0};
    return ++last;
}

// Sizes in bytes. The subtable header holds version, length and coverage. The format 0 header adds
// nPairs, searchRange, entrySelector and rangeShift. Each pair holds left, right and value.
constexpr size_t kSubtableHeaderSize = 6;
constexpr size_t kFormat0HeaderSize = 8;
constexpr size_t kPairSize = 6;

}  // namespace

size_t TKerningSubTable::AddPair(const TovlKerningPair& pair) {
    // upper_bound places the new pair after any pair with the same glyphs. Duplicates are
    // therefore allowed and stay in insertion order, and FindPair returns the earliest of them.
    auto at = std::upper_bound(pairs_.begin(), pairs_.end(), pair, PairLess);
    at = pairs_.insert(at, pair);
    return static_cast<size_t>(at - pairs_.begin());
}

bool TKerningSubTable::DeletePair(size_t position) {
    if (position >= pairs_.size())
        return false;
    pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

const TovlKerningPair* TKerningSubTable::GetPair(size_t position) const {
    return position < pairs_.size() ? &pairs_[position] : nullptr;
}

TovlKerningPair* TKerningSubTable::GetPair(size_t position) {
    return position < pairs_.size() ? &pairs_[position] : nullptr;
}

long TKerningSubTable::FindPair(uint16_t left, uint16_t right) const {
    TovlKerningPair key{left, right, 0};
    // The key's value is 0, but PairLess ignores values, so lower_bound finds the first pair whose
    // glyphs are not below (left, right).
    auto at = std::lower_bound(pairs_.begin(), pairs_.end(), key, PairLess);
    if (at == pairs_.end() || at->left != left || at->right != right)
        return -1;
    return static_cast<long>(at - pairs_.begin());
}

uint16_t TKerningSubTable::Coverage() const {
    // Only the four flag bits are rebuilt and the high byte stays 0. That is the format 0 marker
    // Write relies on when it stores this value as the coverage field.
    return uint16_t((horizontal ? kHorizontal : 0) | (minimum ? kMinimum : 0) | (crossStream ? kCrossStream : 0) |
                    (override_ ? kOverride : 0));
}

void TKerningSubTable::SetCoverage(uint16_t coverage) {
    // Any other coverage bits, including the format in the high byte, are dropped here.
    horizontal = coverage & kHorizontal;
    minimum = coverage & kMinimum;
    crossStream = coverage & kCrossStream;
    override_ = coverage & kOverride;
}

size_t TFTkern::AddSubtable(const TKerningSubTable& subtable) {
    // The stored copy receives the id and the sorting, so pairs passed in any order still meet the
    // sorted invariant.
    subtables_.push_back(subtable);
    subtables_.back().id_ = NextSubtableId();
    // stable_sort keeps duplicate pairs in the order they were given.
    std::stable_sort(subtables_.back().pairs_.begin(), subtables_.back().pairs_.end(), PairLess);
    return subtables_.size() - 1;
}

bool TFTkern::DeleteSubtable(size_t position) {
    if (position >= subtables_.size())
        return false;
    subtables_.erase(subtables_.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

TKerningSubTable* TFTkern::GetSubtable(size_t position) {
    return position < subtables_.size() ? &subtables_[position] : nullptr;
}

const TKerningSubTable* TFTkern::GetSubtable(size_t position) const {
    return position < subtables_.size() ? &subtables_[position] : nullptr;
}

bool TFTkern::Read(ByteSpan data, std::vector<std::string>& warnings) {
    Reader r(data);
    uint16_t ver = r.U16();
    uint16_t nTables = r.U16();
    if (!r.Ok()) {
        warnings.push_back("kern: table too short for its header");
        return false;
    }
    // A version 1.0 header begins with the 32-bit value 0x00010000, which reads as the two 16-bit
    // fields 1 and 0. Returning false leaves this object's state as it was.
    if (ver == 1 && nTables == 0) {
        // The 32-bit version 1.0 header of the Apple layout: nothing in it
        // can be edited here, so it is kept as it is rather than emptied.
        warnings.push_back("kern: version 1.0 (32-bit header) table not supported; kept unparsed");
        return false;
    }
    // Subtables are collected in a local vector and moved into subtables_ only at the end. A
    // failure part way through therefore leaves the previous contents in place.
    std::vector<TKerningSubTable> subtables;
    for (uint16_t i = 0; i < nTables; ++i) {
        const std::string which = "kern: subtable " + std::to_string(i + 1);
        size_t start = r.Pos();
        uint16_t subVersion = r.U16();
        uint16_t length = r.U16();
        uint16_t coverage = r.U16();
        if (!r.Ok()) {
            warnings.push_back(which + " header beyond the table");
            return false;
        }
        // The subtable format sits in the high byte of the coverage field.
        uint8_t format = uint8_t(coverage >> 8);
        if (format != 0) {
            // A subtable of another format can only be stepped over by its length field. A length
            // below the 6-byte header, or one reaching past the data, stops the read.
            if (length < kSubtableHeaderSize || !r.Seek(start + length)) {
                warnings.push_back(which + " length " + std::to_string(length) + " beyond the table");
                return false;
            }
            warnings.push_back(which + " has format " + std::to_string(format) + "; dropped");
            continue;
        }
        uint16_t nPairs = r.U16();
        r.Skip(6);  // searchRange, entrySelector, rangeShift: derived, recomputed on writing
        if (!r.Ok()) {
            warnings.push_back(which + " header beyond the table");
            return false;
        }
        if (!r.NeedRecords(nPairs, kPairSize)) {
            warnings.push_back(which + " nPairs " + std::to_string(nPairs) + " beyond the table");
            return false;
        }
        // The length field is not trusted: fonts with more than 10920 pairs
        // store it wrapped to 16 bits, so nPairs decides the extent.
        const uint64_t trueLength = kSubtableHeaderSize + kFormat0HeaderSize + kPairSize * uint64_t(nPairs);
        // Only a warning: the read continues, because the extent was already checked through
        // nPairs.
        if (trueLength > 0xFFFF)
            warnings.push_back(which + " is " + std::to_string(trueLength) +
                               " bytes, more than its 16-bit length holds: "
                               "the length is kept modulo 65536 and its " +
                               std::to_string(nPairs) + " pairs decide its extent");
        TKerningSubTable sub;
        sub.version = subVersion;
        sub.SetCoverage(coverage);
        sub.pairs_.reserve(nPairs);
        bool sorted = true;
        for (uint16_t k = 0; k < nPairs; ++k) {
            TovlKerningPair p;
            p.left = r.U16();
            p.right = r.U16();
            p.value = r.S16();
            // Comparing each pair only with the previous one is enough to detect any disorder.
            if (!sub.pairs_.empty() && PairLess(p, sub.pairs_.back()))
                sorted = false;
            sub.pairs_.push_back(p);
        }
        if (!sorted) {
            std::stable_sort(sub.pairs_.begin(), sub.pairs_.end(), PairLess);
            warnings.push_back(which + " pairs not sorted; sorted");
        }
        if (sub.pairs_.empty()) {
            warnings.push_back(which + " has no pairs; dropped");
            continue;
        }
        // Ids are given only to subtables that are kept, after the empty ones have been dropped.
        sub.id_ = NextSubtableId();
        subtables.push_back(std::move(sub));
    }
    version = ver;
    subtables_ = std::move(subtables);
    return true;
}

Bytes TFTkern::Write() const {
    Writer w;
    w.U16(version);
    w.CheckedU16(static_cast<int64_t>(subtables_.size()), "kern: nTables");
    for (size_t i = 0; i < subtables_.size(); ++i) {
        const TKerningSubTable& s = subtables_[i];
        // n and length are 64-bit, so multiplying by the pair size cannot overflow before the
        // checks below.
        uint64_t n = s.pairs_.size();
        uint64_t length = kSubtableHeaderSize + kFormat0HeaderSize + kPairSize * n;
        if (n > 0xFFFF) {
            throw TFontWriteError("kern: subtable " + std::to_string(i + 1) + " has " + std::to_string(n) +
                                  " pairs, more than its 16-bit nPairs holds");
        }
        // The output written so far plus this whole subtable is checked against 32 bits before any
        // of it is written.
        if (w.Size() + length > 0xFFFFFFFFu)
            throw TFontWriteError("kern: table longer than 32-bit offsets can address");
        // Real fonts with more than 10920 pairs (Open Sans: 18694) store the
        // length's low 16 bits, and readers go by nPairs; so does fontTools.
        w.U16(s.version);
        // For example, 10921 pairs give 14 + 65526 = 65540 bytes, which is written as 4, while
        // nPairs still holds 10921.
        w.U16(uint16_t(length & 0xFFFF));
        w.U16(s.Coverage());  // format 0 in the high byte
        w.U16(uint16_t(n));
        // The search fields are derived from n at write time, so they match the pair count after
        // any edits.
        SearchHeader h = BinarySearchHeader(uint32_t(n), kPairSize);
        w.U16(h.searchRange);
        w.U16(h.entrySelector);
        w.U16(h.rangeShift);
        for (const TovlKerningPair& p : s.pairs_) {
            w.U16(p.left);
            w.U16(p.right);
            w.S16(p.value);
        }
    }
    return w.Take();
}

}  // namespace ovl
