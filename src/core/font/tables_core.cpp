/*
 * Reads and writes the head, hhea, maxp and hmtx tables as plain fields, using Reader and Writer.
 * Each Read takes the fields in table order and returns false when the data run short; head and
 * maxp also refuse values that fail fixed checks. Each Write emits the same fields in the same
 * order. hmtx depends on the other tables: Read needs hhea's numberOfHMetrics and maxp's
 * numGlyphs, and Write returns the numberOfHMetrics that hhea must then store. In memory hmtx
 * keeps one full entry per glyph, numbered from 1 by Get, Set, Insert and Delete.
 */
#include "font/tables_core.h"

#include <cstdio>

#include "font/datatypes.h"

namespace ovl {

bool TFThead::Read(ByteSpan data, std::string& error) {
    Reader r(data);
    // The size is checked once up front so the message can give the actual byte count; kSize 54 is
    // the sum of the fields read below.
    if (!r.Need(kSize)) {
        error = "head: table too short (" + std::to_string(data.size()) + " bytes, 54 needed)";
        return false;
    }
    version = r.U32();
    fontRevision = r.U32();
    checkSumAdjustment = r.U32();
    magicNumber = r.U32();
    flags = r.U16();
    unitsPerEm = r.U16();
    createdRaw = r.U64();
    modifiedRaw = r.U64();
    created = LongDateTimeToDateTime(createdRaw);
    modified = LongDateTimeToDateTime(modifiedRaw);
    xMin = r.S16();
    yMin = r.S16();
    xMax = r.S16();
    yMax = r.S16();
    macStyle = r.U16();
    lowestRecPPEM = r.U16();
    fontDirectionHint = r.S16();
    indexToLocFormat = r.S16();
    glyphDataFormat = r.S16();
    if (!r.Ok())
        return false;
    // The invariants every reader relies on, checked where they are read.
    char hex[16];
    // These checks run only after every field is assigned, so a Read that fails here still leaves
    // all the fields filled from the data.
    if (magicNumber != 0x5F0F3CF5) {
        std::snprintf(hex, sizeof hex, "0x%08X", magicNumber);
        error = std::string("head: magic number ") + hex + ", not 0x5F0F3CF5";
        return false;
    }
    if (unitsPerEm < 16 || unitsPerEm > 16384) {
        error = "head: unitsPerEm " + std::to_string(unitsPerEm) + " outside 16 to 16384";
        return false;
    }
    // Under the font format, 0 and 1 select short or long glyph location offsets; any other value
    // leaves those readers with no format to use.
    if (indexToLocFormat != 0 && indexToLocFormat != 1) {
        error = "head: indexToLocFormat " + std::to_string(indexToLocFormat) + " is neither 0 nor 1";
        return false;
    }
    return true;
}

// A date field is written back as read unless its value was edited, so
// that fields beyond 32 bits of seconds survive a round trip.
static uint64_t DateField(double value, uint64_t raw) {
    // A raw value of 0 means no date was read, so the double is converted. Otherwise the double is
    // compared with a fresh conversion of raw: if the user edited created, the two differ and the
    // new value is converted instead of reusing raw.
    if (raw != 0 && LongDateTimeToDateTime(raw) == value)
        return raw;
    return DateTimeToLongDateTime(value);
}

// Fields are written in exactly the order Read consumes them, so reading the output gives the same
// values; checkSumAdjustment is written as stored, not recomputed.
Bytes TFThead::Write() const {
    Writer w;
    w.U32(version);
    w.U32(fontRevision);
    w.U32(checkSumAdjustment);
    w.U32(magicNumber);
    w.U16(flags);
    w.U16(unitsPerEm);
    w.U64(DateField(created, createdRaw));
    w.U64(DateField(modified, modifiedRaw));
    w.S16(xMin);
    w.S16(yMin);
    w.S16(xMax);
    w.S16(yMax);
    w.U16(macStyle);
    w.U16(lowestRecPPEM);
    w.S16(fontDirectionHint);
    w.S16(indexToLocFormat);
    w.S16(glyphDataFormat);
    return w.Take();
}

bool TFThhea::Read(ByteSpan data, std::string& error) {
    Reader r(data);
    if (!r.Need(kSize)) {
        error = "hhea: table too short (" + std::to_string(data.size()) + " bytes, 36 needed)";
        return false;
    }
    version = r.U32();
    ascender = r.S16();
    descender = r.S16();
    lineGap = r.S16();
    advanceWidthMax = r.U16();
    minLeftSideBearing = r.S16();
    minRightSideBearing = r.S16();
    xMaxExtent = r.S16();
    caretSlopeRise = r.S16();
    caretSlopeRun = r.S16();
    for (auto& v : reserved)
        v = r.S16();
    metricDataFormat = r.S16();
    numberOfHMetrics = r.U16();
    return r.Ok();
}

Bytes TFThhea::Write() const {
    Writer w;
    w.U32(version);
    w.S16(ascender);
    w.S16(descender);
    w.S16(lineGap);
    w.U16(advanceWidthMax);
    w.S16(minLeftSideBearing);
    w.S16(minRightSideBearing);
    w.S16(xMaxExtent);
    w.S16(caretSlopeRise);
    w.S16(caretSlopeRun);
    for (auto v : reserved)
        w.S16(v);
    w.S16(metricDataFormat);
    // Written as stored; it must equal the count TFThmtx::Write reports, or the hmtx bytes will
    // not read back.
    w.U16(numberOfHMetrics);
    return w.Take();
}

bool TFTmaxp::Read(ByteSpan data, std::string& error) {
    Reader r(data);
    version = r.U32();
    // version is read first because the required size depends on it. Data under 4 bytes fail
    // through r.Ok(); otherwise the size is tested against kSize 32.
    if (!r.Ok() || version != 0x00010000 || data.size() < kSize) {
        // Version 0.5 (6 bytes) belongs to fonts without TrueType outlines.
        error = "maxp: not a version 1.0 table of 32 bytes";
        return false;
    }
    numGlyphs = r.U16();
    maxPoints = r.U16();
    maxContours = r.U16();
    maxCompositePoints = r.U16();
    maxCompositeContours = r.U16();
    maxZones = r.U16();
    maxTwilightPoints = r.U16();
    maxStorage = r.U16();
    maxFunctionDefs = r.U16();
    maxInstructionDefs = r.U16();
    maxStackElements = r.U16();
    maxSizeOfInstructions = r.U16();
    maxComponentElements = r.U16();
    maxComponentDepth = r.U16();
    return r.Ok();
}

Bytes TFTmaxp::Write() const {
    Writer w;
    w.U32(version);
    // Fourteen 16-bit fields follow the version: 4 + 14 * 2 = 32 bytes, matching kSize.
    for (uint16_t v : {numGlyphs, maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones,
                       maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements,
                       maxSizeOfInstructions, maxComponentElements, maxComponentDepth})
        w.U16(v);
    return w.Take();
}

bool TFThmtx::Read(ByteSpan data, uint16_t numberOfHMetrics, uint16_t numGlyphs, std::string& error) {
    // 0 < numberOfHMetrics <= numGlyphs; a larger count is read as numGlyphs
    // (the extra long metrics are ignored), a count of 0 cannot be read.
    if (numberOfHMetrics == 0 && numGlyphs > 0) {
        error = "hmtx: numberOfHMetrics is 0";
        return false;
    }
    // Example: numberOfHMetrics 3 and numGlyphs 5 give longCount 3, so need = 4 * 3 + 2 * 2 = 16
    // bytes.
    uint32_t longCount = std::min<uint32_t>(numberOfHMetrics, numGlyphs);
    uint64_t need = 4ull * longCount + 2ull * (numGlyphs - longCount);
    if (need > data.size()) {
        error = "hmtx: table too short for " + std::to_string(longCount) + " long metrics and " +
                std::to_string(numGlyphs - longCount) + " side bearings";
        return false;
    }
    Reader r(data);
    // Every glyph gets a full entry. Glyphs past the long metrics repeat the last advance width
    // read.
    entries.assign(numGlyphs, {});
    uint16_t lastAdvance = 0;
    for (uint32_t i = 0; i < numGlyphs; ++i) {
        if (i < longCount) {
            lastAdvance = r.U16();
            // In a braced list the operands are evaluated left to right, so the width read above
            // comes before the bearing, matching the 4-byte record.
            entries[i] = {lastAdvance, r.S16()};
        } else {
            entries[i] = {lastAdvance, r.S16()};
        }
    }
    return r.Ok();
}

// Every entry up to and including the first one of the trailing run of equal widths is written as
// a long record. Example: widths 500, 600, 600, 600 give first 1 and numberOfHMetrics 2, so 2 * 4
// + 2 * 2 = 12 bytes are written.
Bytes TFThmtx::Write(uint16_t& numberOfHMetrics) const {
    size_t n = entries.size();
    if (n == 0) {
        numberOfHMetrics = 0;
        return {};
    }
    size_t first = n - 1;
    const uint16_t w = entries[n - 1].advanceWidth;
    while (first > 0 && entries[first - 1].advanceWidth == w)
        --first;
    numberOfHMetrics = static_cast<uint16_t>(first + 1);
    Writer out;
    out.Reserve(4 * n);
    for (size_t i = 0; i < n; ++i) {
        if (i < numberOfHMetrics)
            out.U16(entries[i].advanceWidth);
        out.S16(entries[i].leftSideBearing);
    }
    return out.Take();
}

THmtxEntry TFThmtx::Get(int glyph) const {
    if (glyph < 1 || size_t(glyph) > entries.size())
        return {};
    return entries[size_t(glyph - 1)];
}

void TFThmtx::Set(int glyph, uint16_t advanceWidth, int16_t leftSideBearing) {
    if (glyph < 1 || size_t(glyph) > entries.size())
        return;
    entries[size_t(glyph - 1)] = {advanceWidth, leftSideBearing};
}

// position is clamped to the range 1 to Count()+1, so Insert always adds an entry; Count()+1
// appends.
void TFThmtx::Insert(int position, THmtxEntry e) {
    if (position < 1)
        position = 1;
    if (size_t(position) > entries.size() + 1)
        position = int(entries.size() + 1);
    entries.insert(entries.begin() + (position - 1), e);
}

// An out-of-range position is ignored here, whereas Insert clamps it.
void TFThmtx::Delete(int position) {
    if (position < 1 || size_t(position) > entries.size())
        return;
    entries.erase(entries.begin() + (position - 1));
}

}  // namespace ovl
