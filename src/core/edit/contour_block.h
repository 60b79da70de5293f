// The contour block: whole contours as the editor exchanges them through
// the clipboard ("OVL Glyph Contours"), sample drags and its own undo
// records. Little-endian: marker 100 (4 bytes), the unitsPerEm of the font
// the contours come from (4), the contour count n (4), for each contour the
// number of points of it and all before it (2 each), then the point records
// of the one glyph record codec (20 each). 12 + 2n + 20P bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "font/binary.h"
#include "font/glyf.h"

namespace ovl {

// The registered clipboard format of a contour block.
inline constexpr const char* kGlyphContoursFormat = "OVL Glyph Contours";

inline constexpr uint32_t kContourBlockMarker = 100;
inline constexpr size_t kContourBlockHeader = 12;
inline constexpr const char* kUnusableContourBlock = "The clipboard does not hold usable glyph contours.";

struct TContourBlock {
    uint32_t UnitsPerEm = 0;
    // For contour k, the points of contours 1 ... k together.
    std::vector<uint16_t> Counts;
    std::vector<TGlyphPoint> Points;
    size_t ContourCount() const { return Counts.size(); }
};

// The listed contours (numbers from 1, taken in ascending order, each once)
// of an outline. Numbers outside the outline are left out; none at all gives
// the 12-byte header with n = 0.
Bytes BuildContourBlock(const TGlyphSimpleData& outline, std::span<const uint16_t> contours, uint32_t unitsPerEm);

// Reads a block that may come from any program, checking all of it before
// anything is used: at least 12 bytes, marker 100, unitsPerEm above 0,
// n <= 32767, size exactly 12 + 2n + 20P, counts strictly ascending, flags 0
// or 1, finite coordinates. With a target unitsPerEm above 0 the points are
// scaled by target / the block's unitsPerEm (when that is not 1) and every
// result must lie inside the editing square; with 0 they are kept as stored.
// Nothing on any fault.
std::optional<TContourBlock> ParseContourBlock(ByteSpan block, uint32_t targetUnitsPerEm);

}  // namespace ovl
