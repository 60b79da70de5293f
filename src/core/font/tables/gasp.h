// gasp: for ranges of sizes (pixels per em), whether the rasteriser should
// grid-fit and whether it should draw in grayscale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

struct TovlGaspRange {
    uint16_t rangeMaxPPEM = 0;       // largest size the range covers
    uint16_t rangeGaspBehavior = 0;  // see the flag constants below
    bool operator==(const TovlGaspRange&) const = default;
};

class TFTGasp {
public:
    static constexpr uint16_t kGridFit = 0x0001;
    static constexpr uint16_t kDoGray = 0x0002;

    uint16_t version = 0;

    // Inserts before the first range with a larger rangeMaxPPEM, so ranges
    // with equal sizes keep the order in which they were added.
    void AddRange(const TovlGaspRange& range);
    // Position from 0; false when there is no such range.
    bool DeleteRange(size_t position);
    size_t RangeCount() const { return ranges_.size(); }
    // Position from 0; nullptr when out of range.
    const TovlGaspRange* GetRange(size_t position) const;
    TovlGaspRange* GetRange(size_t position);

    // An emptied table is left out of the file by the document.
    bool IsEmpty() const { return ranges_.empty(); }

    bool Read(ByteSpan data, std::vector<std::string>& warnings);
    Bytes Write() const;

private:
    std::vector<TovlGaspRange> ranges_;  // ascending by rangeMaxPPEM
};

}  // namespace ovl
