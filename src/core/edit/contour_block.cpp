/*
 * Turns chosen contours of a simple outline into a contour block and reads such a block back.
 * BuildContourBlock cleans the contour list, writes the header, then one running point total per
 * contour, then the points themselves. ParseContourBlock checks every field and the exact size
 * before any point is returned, and can rescale the points to another unitsPerEm. The contour
 * editor pairs the two for copy and paste and for the undo records of deleted contours.
 */
#include "edit/contour_block.h"

#include <algorithm>
#include <cmath>

#include "edit/view.h"
#include "font/glyph_records.h"

namespace ovl {

Bytes BuildContourBlock(const TGlyphSimpleData& outline, std::span<const uint16_t> contours, uint32_t unitsPerEm) {
    std::vector<uint16_t> list;
    for (const uint16_t c : contours)
        if (c >= 1 && c <= outline.endPoints.size())
            list.push_back(c);
    // Sorting and then unique leaves each contour number once, in ascending order, whatever order
    // or repeats the caller gave.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());

    LEWriter w;
    w.U32(kContourBlockMarker);
    w.U32(unitsPerEm);
    w.U32(uint32_t(list.size()));
    uint32_t total = 0;
    for (const uint16_t c : list) {
        // Index of the contour's first point. With endPoints {3,7,12} and list {2,3}, contour 2
        // holds points 4..7 (4 points) and contour 3 holds 8..12 (5), so the counts written are 4
        // and 9.
        const uint32_t first = c == 1 ? 0 : uint32_t(outline.endPoints[c - 2u]) + 1;
        total += uint32_t(outline.endPoints[c - 1u]) + 1 - first;
        w.U16(uint16_t(total));
    }
    for (const uint16_t c : list) {
        const uint32_t first = c == 1 ? 0 : uint32_t(outline.endPoints[c - 2u]) + 1;
        const uint32_t last = outline.endPoints[c - 1u];
        records::WritePoints(std::span(outline.points).subspan(first, last + 1 - first), w);
    }
    return w.Take();
}

std::optional<TContourBlock> ParseContourBlock(ByteSpan block, uint32_t targetUnitsPerEm) {
    if (block.size() < kContourBlockHeader)
        return std::nullopt;
    LEReader r(block);
    if (r.U32() != kContourBlockMarker)
        return std::nullopt;
    TContourBlock b;
    b.UnitsPerEm = r.U32();
    const uint32_t n = r.U32();
    // A unitsPerEm of 0 would make the scale factor below a division by zero.
    if (b.UnitsPerEm == 0 || n > 32767)
        return std::nullopt;
    if (!r.NeedRecords(n, 2))
        return std::nullopt;
    b.Counts.resize(n);
    uint32_t previous = 0;
    for (uint16_t& c : b.Counts) {
        c = r.U16();
        // Strictly ascending from 0 means the first count is at least 1 and every contour has at
        // least one point.
        if (c <= previous)
            return std::nullopt;
        previous = c;
    }
    // The size must be exactly what the counts say: nothing missing, nothing after.
    if (r.Left() != uint64_t(previous) * records::kPointSize)
        return std::nullopt;
    if (!records::ReadCheckedPoints(block.subspan(r.Pos()), b.Points))
        return std::nullopt;
    if (targetUnitsPerEm > 0) {
        // For example a block from a 1000-unit font pasted into a 2048-unit font gives f = 2.048,
        // so x = 100 becomes 204.8.
        const double f = double(targetUnitsPerEm) / double(b.UnitsPerEm);
        for (TGlyphPoint& p : b.Points) {
            if (f != 1) {
                p.x *= f;
                p.y *= f;
            }
            // Written as a negation so that NaN coordinates fail the check too.
            if (!(p.x >= kEditMin && p.x <= kEditMax && p.y >= kEditMin && p.y <= kEditMax))
                return std::nullopt;
        }
    }
    return b;
}

}  // namespace ovl
