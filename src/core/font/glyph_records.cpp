/*
 * Serializes glyph outlines and composite data into a little-endian record layout and reads them
 * back through LEWriter and LEReader. Each outline is a header, then the point records, the end
 * points and the instruction bytes. The readers report malformed or short input by returning
 * false. ReadOutline also rejects any count, coordinate or flag byte outside its limits, and
 * changes its output only on success.
 */
#include "font/glyph_records.h"

#include <cmath>

namespace ovl::records {

namespace {

// One layout of a point record for writing and reading.
void WritePoint(const TGlyphPoint& p, LEWriter& w) {
    // Three zero bytes follow the flag so that each record is 20 bytes: 1 + 3 + 8 + 8.
    w.U8(p.onCurve ? 1 : 0);
    w.Zeros(3);
    w.F64(p.x);
    w.F64(p.y);
}

// The onCurve byte as stored (0 or 1 when written by this program).
uint8_t ReadPoint(LEReader& r, TGlyphPoint& p) {
    uint8_t on = r.U8();
    r.Skip(3);
    p.onCurve = on != 0;
    p.x = r.F64();
    p.y = r.F64();
    return on;
}

// Five 16-bit fields (glyphIndex, dx, dy, point1, point2), four doubles, one packed flag byte and
// highFlags, matching what WriteComposite writes for each component.
constexpr size_t kComponentSize = 2 * 5 + 8 * 4 + 1 + 2;

}  // namespace

TOutlineHeader HeaderOf(const TGlyphSimpleData& s) {
    return {s.NumberOfContours(), s.NumberOfPoints(), s.InstructionLength(), s.xMin, s.yMin, s.xMax, s.yMax};
}

// The two zero pads after contours and instructionLength must be skipped by ReadHeader in the same
// places.
void WriteHeader(const TOutlineHeader& h, LEWriter& w) {
    w.S16(h.contours);
    w.Zeros(2);
    w.S32(h.points);
    w.U16(h.instructionLength);
    w.Zeros(2);
    w.F64(h.xMin);
    w.F64(h.yMin);
    w.F64(h.xMax);
    w.F64(h.yMax);
}

bool ReadHeader(LEReader& r, TOutlineHeader& h) {
    // The whole header is required up front, so a short block fails here before any field is read.
    if (!r.Need(kHeaderSize))
        return false;
    h.contours = r.S16();
    r.Skip(2);
    h.points = r.S32();
    h.instructionLength = r.U16();
    r.Skip(2);
    h.xMin = r.F64();
    h.yMin = r.F64();
    h.xMax = r.F64();
    h.yMax = r.F64();
    return r.Ok();
}

void WritePoints(std::span<const TGlyphPoint> points, LEWriter& w) {
    for (const TGlyphPoint& p : points)
        WritePoint(p, w);
}

bool ReadPoints(std::span<const uint8_t> block, std::vector<TGlyphPoint>& points) {
    // A block that is not a whole number of records is rejected before anything is read.
    if (block.size() % kPointSize)
        return false;
    LEReader r(block);
    points.resize(block.size() / kPointSize);
    for (TGlyphPoint& p : points)
        ReadPoint(r, p);
    return r.Ok();
}

bool ReadCheckedPoints(std::span<const uint8_t> block, std::vector<TGlyphPoint>& points) {
    if (block.size() % kPointSize)
        return false;
    LEReader r(block);
    points.resize(block.size() / kPointSize);
    for (TGlyphPoint& p : points)
        if (ReadPoint(r, p) > 1 || !std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    return r.Ok();
}

void WriteEndPoints(std::span<const uint16_t> endPoints, LEWriter& w) {
    for (uint16_t e : endPoints)
        w.U16(e);
}

bool ReadEndPoints(std::span<const uint8_t> block, std::vector<uint16_t>& endPoints) {
    // An odd length is rejected: 6 bytes give 3 end points, while 5 bytes give false.
    if (block.size() % 2)
        return false;
    LEReader r(block);
    endPoints.resize(block.size() / 2);
    for (uint16_t& e : endPoints)
        e = r.U16();
    return r.Ok();
}

void WriteOutline(const TGlyphSimpleData& s, LEWriter& w) {
    WriteHeader(HeaderOf(s), w);
    WritePoints(s.points, w);
    WriteEndPoints(s.endPoints, w);
    w.Append(s.instructions);
}

bool ReadOutline(LEReader& r, TGlyphSimpleData& out) {
    TOutlineHeader h;
    if (!ReadHeader(r, h))
        return false;
    // Points are capped at 65535 because end points are 16-bit, so a larger count could not be
    // indexed by them.
    if (h.contours < 0 || h.points < 0 || h.points > 65535)
        return false;
    // The count is checked against the reader before the vector is resized from it.
    if (!r.NeedRecords(uint64_t(h.points), kPointSize))
        return false;
    TGlyphSimpleData d;
    d.xMin = h.xMin;
    d.yMin = h.yMin;
    d.xMax = h.xMax;
    d.yMax = h.yMax;
    d.points.resize(size_t(h.points));
    for (TGlyphPoint& p : d.points) {
        if (ReadPoint(r, p) > 1)
            return false;
        // Coordinates must be finite and within ±1e6 font units.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e6 || std::fabs(p.y) > 1e6)
            return false;
    }
    if (!r.NeedRecords(uint64_t(h.contours), 2))
        return false;
    d.endPoints.resize(size_t(h.contours));
    for (uint16_t& e : d.endPoints)
        e = r.U16();
    auto ins = r.Take(h.instructionLength);
    if (!r.Ok())
        return false;
    d.instructions.assign(ins.begin(), ins.end());
    // IsConsistent requires end points that ascend strictly and end at the last point, so contour
    // ranges derived from them stay in bounds.
    if (!d.IsConsistent())
        return false;
    for (double v : {d.xMin, d.yMin, d.xMax, d.yMax})
        if (!std::isfinite(v))
            return false;
    // Everything is decoded into `d` first, so `out` is unchanged when any check fails.
    out = std::move(d);
    return true;
}

void WriteComposite(const TGlyphCompositeData& c, LEWriter& w) {
    w.F64(c.xMin);
    w.F64(c.yMin);
    w.F64(c.xMax);
    w.F64(c.yMax);
    w.U16(uint16_t(c.components.size()));
    for (const TGlyphComponent& k : c.components) {
        w.U16(k.glyphIndex);
        w.S16(k.dx);
        w.S16(k.dy);
        w.U16(k.point1);
        w.U16(k.point2);
        w.F64(k.xscale);
        w.F64(k.yscale);
        w.F64(k.scale01);
        w.F64(k.scale10);
        // These are this record's own bit positions (bits 0–4), not the composite glyph format's
        // flag bits. ReadComposite unpacks them in the same order.
        w.U8(uint8_t(k.argsAreXYValues | k.roundXYToGrid << 1 | k.reserved0010 << 2 | k.twoByTwo << 3 |
                     k.useMyMetrics << 4));
        w.U16(k.highFlags);
    }
    w.U16(uint16_t(c.instructions.size()));
    w.Append(c.instructions);
}

bool ReadComposite(LEReader& r, TGlyphCompositeData& c) {
    // Fields are written straight into `c`, so a failed read can leave it partly filled.
    c.xMin = r.F64();
    c.yMin = r.F64();
    c.xMax = r.F64();
    c.yMax = r.F64();
    uint16_t n = r.U16();
    if (!r.NeedRecords(n, kComponentSize))
        return false;
    c.components.resize(n);
    for (TGlyphComponent& k : c.components) {
        k.glyphIndex = r.U16();
        k.dx = r.S16();
        k.dy = r.S16();
        k.point1 = r.U16();
        k.point2 = r.U16();
        k.xscale = r.F64();
        k.yscale = r.F64();
        k.scale01 = r.F64();
        k.scale10 = r.F64();
        uint8_t f = r.U8();
        k.argsAreXYValues = f & 1;
        k.roundXYToGrid = f & 2;
        k.reserved0010 = f & 4;
        k.twoByTwo = f & 8;
        k.useMyMetrics = f & 16;
        k.highFlags = r.U16();
    }
    uint16_t il = r.U16();
    auto ins = r.Take(il);
    c.instructions.assign(ins.begin(), ins.end());
    return r.Ok();
}

}  // namespace ovl::records
