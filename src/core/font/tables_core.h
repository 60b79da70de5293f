// head, hhea, maxp and hmtx: the font-wide header, the horizontal header, the
// maximum profile and the per-glyph horizontal metrics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

class TFThead {
public:
    static constexpr size_t kSize = 54;
    uint32_t version = 0x00010000;
    uint32_t fontRevision = 0x00010000;
    uint32_t checkSumAdjustment = 0;
    uint32_t magicNumber = 0x5F0F3CF5;
    uint16_t flags = 0;
    uint16_t unitsPerEm = 2048;
    double created = 0;  // date-time: days since 1899-12-30
    double modified = 0;
    // The raw 8-byte date fields as read: written back unchanged while the
    // date-time value was not edited, so no precision is lost.
    uint64_t createdRaw = 0, modifiedRaw = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t macStyle = 0;
    uint16_t lowestRecPPEM = 0;
    int16_t fontDirectionHint = 2;
    int16_t indexToLocFormat = 1;
    int16_t glyphDataFormat = 0;

    bool Read(ByteSpan data, std::string& error);
    Bytes Write() const;
};

class TFThhea {
public:
    static constexpr size_t kSize = 36;
    uint32_t version = 0x00010000;
    int16_t ascender = 0, descender = 0, lineGap = 0;
    uint16_t advanceWidthMax = 0;
    int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
    int16_t caretSlopeRise = 1, caretSlopeRun = 0;
    int16_t reserved[5] = {0, 0, 0, 0, 0};
    int16_t metricDataFormat = 0;
    uint16_t numberOfHMetrics = 0;

    bool Read(ByteSpan data, std::string& error);
    Bytes Write() const;
};

class TFTmaxp {
public:
    static constexpr size_t kSize = 32;
    uint32_t version = 0x00010000;
    uint16_t numGlyphs = 0;
    uint16_t maxPoints = 0, maxContours = 0;
    uint16_t maxCompositePoints = 0, maxCompositeContours = 0;
    uint16_t maxZones = 2, maxTwilightPoints = 0, maxStorage = 0;
    uint16_t maxFunctionDefs = 0, maxInstructionDefs = 0, maxStackElements = 0;
    uint16_t maxSizeOfInstructions = 0;
    uint16_t maxComponentElements = 0, maxComponentDepth = 0;

    bool Read(ByteSpan data, std::string& error);
    Bytes Write() const;
};

struct THmtxEntry {
    uint16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
    bool operator==(const THmtxEntry&) const = default;
};

class TFThmtx {
public:
    bool Read(ByteSpan data, uint16_t numberOfHMetrics, uint16_t numGlyphs, std::string& error);
    // Writes the compressed form; numberOfHMetrics receives the count of
    // long metrics (the start of the trailing run of equal advance widths).
    Bytes Write(uint16_t& numberOfHMetrics) const;

    // Glyph numbers from 1; 0 or beyond the count gives (0, 0).
    THmtxEntry Get(int glyph) const;
    void Set(int glyph, uint16_t advanceWidth, int16_t leftSideBearing);
    void Insert(int position, THmtxEntry e = {});
    void Delete(int position);
    size_t Count() const { return entries.size(); }

    std::vector<THmtxEntry> entries;
};

}  // namespace ovl
