/*
 * Keeps the gasp ranges in a vector ordered by rangeMaxPPEM. AddRange inserts each new range at
 * its sorted place. Read loads the header and records, re-sorts an out-of-order table and warns
 * about it. Write emits the version, the count and the ranges in their stored order. DeleteRange
 * and GetRange take positions from 0 and check them against the vector size.
 */
#include "font/tables/gasp.h"

#include <algorithm>

namespace ovl {

void TFTGasp::AddRange(const TovlGaspRange& range) {
    // upper_bound with a strict less-than lands after every range of equal size. For example, with
    // sizes 8, 16, 16, 24, adding a 16 inserts it at index 3.
    auto at = std::upper_bound(
        ranges_.begin(), ranges_.end(), range,
        [](const TovlGaspRange& a, const TovlGaspRange& b) { return a.rangeMaxPPEM < b.rangeMaxPPEM; });
    ranges_.insert(at, range);
}

bool TFTGasp::DeleteRange(size_t position) {
    if (position >= ranges_.size())
        return false;
    ranges_.erase(ranges_.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

const TovlGaspRange* TFTGasp::GetRange(size_t position) const {
    return position < ranges_.size() ? &ranges_[position] : nullptr;
}

TovlGaspRange* TFTGasp::GetRange(size_t position) { return position < ranges_.size() ? &ranges_[position] : nullptr; }

bool TFTGasp::Read(ByteSpan data, std::vector<std::string>& warnings) {
    Reader r(data);
    uint16_t ver = r.U16();
    uint16_t numRanges = r.U16();
    if (!r.Ok()) {
        warnings.push_back("gasp: table too short for its header");
        return false;
    }
    // Checks that numRanges records of 4 bytes each fit in the bytes left, before anything is
    // assigned. A failed read therefore leaves version and ranges_ as they were.
    if (!r.NeedRecords(numRanges, 4)) {
        warnings.push_back("gasp: numRanges " + std::to_string(numRanges) + " beyond the table");
        return false;
    }
    version = ver;
    ranges_.clear();
    ranges_.reserve(numRanges);
    bool sorted = true;
    for (uint16_t i = 0; i < numRanges; ++i) {
        TovlGaspRange range;
        range.rangeMaxPPEM = r.U16();
        range.rangeGaspBehavior = r.U16();
        if (!ranges_.empty() && range.rangeMaxPPEM < ranges_.back().rangeMaxPPEM)
            sorted = false;
        ranges_.push_back(range);
    }
    // Each range is compared only with the one before it, and a single descent marks the table.
    // stable_sort then keeps ranges of equal size in their file order, as AddRange does.
    if (!sorted) {
        // Rasterisers search the ranges in order; an unsorted table would
        // pick the wrong behaviour for some sizes.
        std::stable_sort(ranges_.begin(), ranges_.end(), [](const TovlGaspRange& a, const TovlGaspRange& b) {
            return a.rangeMaxPPEM < b.rangeMaxPPEM;
        });
        warnings.push_back("gasp: ranges not sorted by rangeMaxPPEM; sorted");
    }
    return true;
}

Bytes TFTGasp::Write() const {
    Writer w;
    w.U16(version);
    // AddRange can grow ranges_ past 65535 entries, so the count goes through the checked writer
    // labelled with its field name.
    w.CheckedU16(static_cast<int64_t>(ranges_.size()), "gasp: numRanges");
    for (const TovlGaspRange& range : ranges_) {
        w.U16(range.rangeMaxPPEM);
        w.U16(range.rangeGaspBehavior);
    }
    return w.Take();
}

}  // namespace ovl
