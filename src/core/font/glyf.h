// The glyph table: glyf and loca together, the outline of simple glyphs and
// the components of composite glyphs. Glyph operations take glyph numbers
// (glyph id + 1, from 1 to the glyph count); data inside the tables
// (component glyphIndex) hold glyph ids from 0, as the file format does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "font/binary.h"

namespace ovl {

enum TGlyphKind : int16_t { GlyphSimple = 0, GlyphComposite = -1, GlyphEmpty = -2 };

struct TGlyphPoint {
    bool onCurve = true;
    double x = 0;  // font units, y upwards
    double y = 0;
    bool operator==(const TGlyphPoint&) const = default;
};

// Outline of one simple glyph. Contour k runs from endPoints[k-1]+1 (0 for
// the first) to endPoints[k]; two consecutive off-curve points imply an
// on-curve point midway.
struct TGlyphSimpleData {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<TGlyphPoint> points;
    std::vector<uint16_t> endPoints;
    std::vector<uint8_t> instructions;

    int16_t NumberOfContours() const { return static_cast<int16_t>(endPoints.size()); }
    int32_t NumberOfPoints() const { return static_cast<int32_t>(points.size()); }
    uint16_t InstructionLength() const { return static_cast<uint16_t>(instructions.size()); }
    // End points ascend strictly and the last one is the last point.
    bool IsConsistent() const;
    bool operator==(const TGlyphSimpleData&) const = default;
};

// Component flag bits of the composite glyph format.
namespace CompFlag {
constexpr uint16_t Arg1And2AreWords = 0x0001;
constexpr uint16_t ArgsAreXYValues = 0x0002;
constexpr uint16_t RoundXYToGrid = 0x0004;
constexpr uint16_t WeHaveAScale = 0x0008;
constexpr uint16_t Reserved0010 = 0x0010;
constexpr uint16_t MoreComponents = 0x0020;
constexpr uint16_t WeHaveXAndYScale = 0x0040;
constexpr uint16_t WeHaveTwoByTwo = 0x0080;
constexpr uint16_t WeHaveInstructions = 0x0100;
constexpr uint16_t UseMyMetrics = 0x0200;
constexpr uint16_t OverlapCompound = 0x0400;
constexpr uint16_t ScaledComponentOffset = 0x0800;
constexpr uint16_t UnscaledComponentOffset = 0x1000;
// Bits 0x0400 and above are kept as read and written back.
constexpr uint16_t KeptHighBits = 0xFC00;
}  // namespace CompFlag

struct TGlyphComponent {
    uint16_t glyphIndex = 0;          // glyph id from 0
    int16_t dx = 0, dy = 0;           // with argsAreXYValues
    uint16_t point1 = 0, point2 = 0;  // point numbers otherwise (unsigned)
    double xscale = 1.0, yscale = 1.0, scale01 = 0.0, scale10 = 0.0;
    bool argsAreXYValues = true;
    bool roundXYToGrid = true;
    bool reserved0010 = false;
    bool twoByTwo = false;
    bool useMyMetrics = false;
    uint16_t highFlags = 0;  // flag bits 0x0400 and above, kept
    bool operator==(const TGlyphComponent&) const = default;

    // Places a point of the component glyph.
    void Place(double x, double y, double& ox, double& oy) const;
};

struct TGlyphCompositeData {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::vector<TGlyphComponent> components;
    std::vector<uint8_t> instructions;
    bool operator==(const TGlyphCompositeData&) const = default;
};

// Integer glyph box.
struct TGlyphBox {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool operator==(const TGlyphBox&) const = default;
};

// A simple glyph as read and not changed since: where its checked bytes lie
// in the table's store, and what readers ask without decoding its points.
// Large fonts hold millions of points; as doubles they would cost ten times
// the file.
struct TCompactGlyph {
    uint32_t at = 0, size = 0;  // the glyph's bytes in the store
    uint32_t points = 0;        // up to 65,536 (the last end point + 1)
    int16_t contours = 0;
    uint16_t instructionLength = 0;
    TGlyphBox box;       // the glyph's box: as read, corrected or recomputed
    TGlyphBox pointBox;  // the box of its points, when it has any
    // The length of its data when the bytes are already those the writer
    // would write (they are then copied), 0 otherwise.
    uint32_t canonicalLength = 0;
};

// One glyph. A simple glyph is held either compact (`compact` set, `simple`
// empty) or editable (`simple`); TFTglyf::Outline reads both forms and
// TFTglyf::EditSimple turns the first into the second.
struct TGlyphEntry {
    int16_t kind = GlyphEmpty;
    bool selected = false;
    bool compact = false;
    TCompactGlyph packed;
    std::unique_ptr<TGlyphSimpleData> simple;
    std::unique_ptr<TGlyphCompositeData> composite;

    TGlyphEntry() = default;
    TGlyphEntry(const TGlyphEntry& o);
    TGlyphEntry& operator=(const TGlyphEntry& o);
    TGlyphEntry(TGlyphEntry&&) = default;
    TGlyphEntry& operator=(TGlyphEntry&&) = default;
};

// What readers ask of a simple glyph without its points.
struct TOutlineCounts {
    int16_t contours = 0;
    int32_t points = 0;
    uint16_t instructionLength = 0;
};

class TFTglyf {
public:
    // Composite nesting is bounded in every traversal (drawing, boxes, maxp).
    static constexpr int kMaxComponentDepth = 16;

    // Reads glyf with loca. Validates every glyph; false with a message in
    // `error` when any glyph is malformed (the caller keeps both tables raw).
    // `owner`, when it holds the glyf bytes, is kept instead of a copy of them.
    bool Read(ByteSpan glyf, ByteSpan loca, int16_t indexToLocFormat, uint16_t numGlyphs, std::string& error,
              const TSharedBytes& owner = {});
    // Writes glyf and loca (long offsets). Raises TFontWriteError naming the
    // glyph when a value cannot be encoded.
    void Write(Bytes& glyf, Bytes& loca) const;
    // The same, appending glyf to `out`; loca offsets count from where glyf
    // starts, which must be an even position.
    void Write(Writer& out, Bytes& loca) const;
    // A size to reserve for the glyf data Write produces.
    size_t EstimatedSize() const;
    static void EncodeSimple(const TGlyphSimpleData& s, Writer& w, uint16_t glyphId);
    static void EncodeComposite(const TGlyphCompositeData& c, Writer& w, uint16_t glyphId);
    // Decoders; false on malformed data.
    static bool DecodeSimple(ByteSpan data, TGlyphSimpleData& out, std::string& error);
    static bool DecodeComposite(ByteSpan data, TGlyphCompositeData& out, std::string& error);

    uint16_t Count() const { return static_cast<uint16_t>(glyphs_.size()); }
    bool Valid(int glyph) const { return glyph >= 1 && glyph <= int(glyphs_.size()); }

    // --- glyph numbers from 1 ---
    int16_t Kind(int glyph) const;
    // The outline of a simple glyph, whatever form it is held in: the
    // editable data itself, or the compact bytes decoded into `scratch`.
    // Null for a glyph that is not simple. Every reader goes through here.
    const TGlyphSimpleData* Outline(int glyph, TGlyphSimpleData& scratch) const;
    // The same for an entry of this table, also one taken out of it.
    const TGlyphSimpleData* Outline(const TGlyphEntry& entry, TGlyphSimpleData& scratch) const;
    // Counts of a simple glyph (zeros for any other) without decoding it.
    TOutlineCounts Counts(int glyph) const;
    static TOutlineCounts Counts(const TGlyphEntry& entry);
    // The editable outline of a simple glyph, converted from the compact form
    // first; null for a glyph that is not simple. Every change goes through
    // here.
    TGlyphSimpleData* EditSimple(int glyph);
    bool IsCompact(int glyph) const { return Valid(glyph) && glyphs_[size_t(glyph - 1)].compact; }
    TGlyphCompositeData* Composite(int glyph);
    const TGlyphCompositeData* Composite(int glyph) const;
    TGlyphEntry& Entry(int glyph) { return glyphs_.at(size_t(glyph - 1)); }
    const TGlyphEntry& Entry(int glyph) const { return glyphs_.at(size_t(glyph - 1)); }
    // Rounded box; zeros for an empty glyph.
    TGlyphBox GlyphBox(int glyph) const;
    // Stores a box in a simple or composite glyph; nothing for an empty one.
    void SetGlyphBox(int glyph, const TGlyphBox& box);

    void MakeSimple(int glyph);
    void SetKind(int glyph, int16_t kind);
    void MakeEmpty(int glyph);
    void InsertGlyph(int position, int16_t kind);
    void InsertEntry(int position, TGlyphEntry entry);
    void DeleteGlyph(int glyph);
    void AppendEntry(TGlyphEntry entry) { glyphs_.push_back(std::move(entry)); }
    // Whole-list access for commands that renumber many glyphs at once:
    // inserting or erasing one entry at a time is quadratic in large fonts.
    std::vector<TGlyphEntry> TakeEntries() { return std::move(glyphs_); }
    void SetEntries(std::vector<TGlyphEntry> entries) { glyphs_ = std::move(entries); }
    bool RemoveInstructions(int glyph);

    // Selection.
    std::vector<int> Selection() const;
    int SelectedCount() const;
    void SetSelection(const std::vector<int>& glyphs);
    bool IsSelected(int glyph) const;
    // False when the glyph number does not exist (the caller reports it).
    bool SetSelected(int glyph, bool value);

    // Components (component numbers from 1).
    int ComponentCount(int glyph) const;
    int AddComponent(int glyph, uint16_t glyphIndex);
    bool DeleteComponent(int glyph, int k);
    bool IsUsedAsComponent(int glyph) const;
    void ShiftComponentReferences(uint16_t from, int delta);

    // Box of every glyph from its points (composites placed through their
    // components), in whole units. Glyphs whose placement uses point matching
    // keep their stored box.
    void RecomputeGlyphBounds();
    // Computes the box of one glyph from its outline; false for an empty
    // glyph, a cycle, or a glyph that uses point matching.
    bool ComputeBox(int glyph, TGlyphBox& box) const;
    // ComputeBox for every glyph in one pass (index = glyph id); ok[i] is
    // false where ComputeBox would return false.
    void ComputeAllBoxes(std::vector<TGlyphBox>& boxes, std::vector<uint8_t>& ok) const;

    // Composite expansion statistics, bounded and cycle-safe.
    struct CompositeStats {
        uint32_t points = 0, contours = 0, elements = 0, depth = 0;
    };
    CompositeStats ExpandComposite(int glyph) const;
    // The statistics of every glyph (zeros for glyphs that are not composite).
    std::vector<CompositeStats> AllCompositeStats() const;

private:
    static void EncodeCompact(ByteSpan data, const TCompactGlyph& c, Writer& w, uint16_t glyphId);
    ByteSpan CompactBytes(const TCompactGlyph& c) const { return store_.Span().subspan(c.at, c.size); }
    bool ComputeBoxRec(int glyph, double m[6], int depth, std::vector<uint8_t>& onPath, bool& any, double& x0,
                       double& y0, double& x1, double& y1) const;
    std::vector<TGlyphEntry> glyphs_;
    // The glyf table as read: compact glyphs point into it. Shared, so that a
    // copy of the table costs no copy of the bytes.
    TSharedBytes store_;
    mutable TGlyphSimpleData boxScratch_;       // a compact outline decoded for a box
    mutable std::vector<uint8_t> pathScratch_;  // composite traversal marks, all 0 between calls
    // Boxes of simple glyphs with whole coordinates, valid during one pass
    // over all glyphs: a component moved by whole units then needs no walk
    // over its points.
    struct SimpleBox {
        TGlyphBox box;
        bool any = false;
    };
    mutable std::vector<SimpleBox> simpleBoxes_;
    mutable std::vector<uint8_t> simpleBoxState_;  // 0 unknown, 1 cached, 2 not whole
    mutable bool simpleBoxesValid_ = false;
};

}  // namespace ovl
