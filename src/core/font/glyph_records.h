// The program's own little-endian records of glyph data, exchanged with
// itself through the glyph clipboard and undo records. One codec for every
// user, so a block written by one command reads back in any other.
//
// A simple glyph's outline: a 44-byte header (numberOfContours 2, zeros 2,
// numberOfPoints 4, instructionLength 2, zeros 2, xMin, yMin, xMax, yMax as
// IEEE 754 doubles), then 20-byte point records (onCurve 1, zeros 3, x 8,
// y 8), 2-byte end points and the instruction bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "font/binary.h"
#include "font/glyf.h"

namespace ovl::records {

constexpr size_t kHeaderSize = 44;
constexpr size_t kPointSize = 20;

struct TOutlineHeader {
    int16_t contours = 0;
    int32_t points = 0;
    uint16_t instructionLength = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

TOutlineHeader HeaderOf(const TGlyphSimpleData& s);

void WriteHeader(const TOutlineHeader& h, LEWriter& w);
// False when fewer than 44 bytes are left.
bool ReadHeader(LEReader& r, TOutlineHeader& h);

void WritePoints(std::span<const TGlyphPoint> points, LEWriter& w);
// Reads every point record left in the block; false unless the block holds
// whole records.
bool ReadPoints(std::span<const uint8_t> block, std::vector<TGlyphPoint>& points);
// The same for records from outside the program (the clipboard, drops):
// false unless every on-curve byte is 0 or 1 and every coordinate finite.
bool ReadCheckedPoints(std::span<const uint8_t> block, std::vector<TGlyphPoint>& points);

void WriteEndPoints(std::span<const uint16_t> endPoints, LEWriter& w);
// False unless the block holds whole 2-byte values.
bool ReadEndPoints(std::span<const uint8_t> block, std::vector<uint16_t>& endPoints);

// The whole outline: header, points, end points, instructions.
void WriteOutline(const TGlyphSimpleData& s, LEWriter& w);
// Reads what WriteOutline wrote; false (and `out` unchanged) on any
// inconsistency: counts against the bytes left, ascending end points, finite
// coordinates.
bool ReadOutline(LEReader& r, TGlyphSimpleData& out);

// A composite glyph's components with its box and instructions.
void WriteComposite(const TGlyphCompositeData& c, LEWriter& w);
bool ReadComposite(LEReader& r, TGlyphCompositeData& c);

}  // namespace ovl::records
