// The glyph rasteriser: outline points in font units become integer pixel
// points, contours become closed polygons (quadratic curves flattened into
// straight pieces) and every polygon is clipped against a visible rectangle
// so that no coordinate strays more than a few pixels beyond it, whatever the
// zoom, while the winding number of every pixel centre inside the rectangle
// stays what the unclipped outline gives it.
//
// One engine serves two users. TPixelCoordinates draws whole glyphs (overview
// cells, sheets, dialogs) and measures glyph boxes; TPixelCoordinatesGlyphSimple
// is the glyph editor's, which also keeps hit-test data. What differs between
// them is a TRasterPolicy, not a second copy of the pipeline.
//
// Nothing here throws, shows anything or reads outside its arrays: bad input
// (inconsistent end points, coordinates that do not fit, runaway curve counts)
// makes the operation return false and leaves no polygon behind.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "font/datatypes.h"  // RoundHalfEven: the program's one rounding rule
#include "font/glyf.h"

namespace ovl {

struct TPixelPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TPixelPoint&) const = default;
};

// left, top, right, bottom; pixel y grows downwards.
struct TPixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TPixelRect&) const = default;
};

// Every pixel coordinate, clip edge and origin stays within +-kPixelLimit so
// that differences of two coordinates, their squares and the cross products of
// the clip tests are exact in 64-bit integers. Anything beyond fails the call.
constexpr int64_t kPixelLimit = int64_t(1) << 28;

// The placement of an outline: x' = dx + xx*X + xy*Y, y' = dy + yx*X + yy*Y,
// in font units. Composite placements compose into one of these, so nested
// offsets need not be whole units.
struct TOutlineTransform {
    double xx = 1.0, xy = 0.0, yx = 0.0, yy = 1.0;
    double dx = 0.0, dy = 0.0;

    static TOutlineTransform Identity() { return {}; }
    // A component's own placement. Off-diagonal terms count only with the
    // two-by-two flag (the editor stores 1.0 there for plain components);
    // point-matched components are placed at offset 0.
    static TOutlineTransform FromComponent(const TGlyphComponent& c);
    // This placement applied first, then outer.
    TOutlineTransform Then(const TOutlineTransform& outer) const;
    void Apply(double x, double y, double& ox, double& oy) const {
        ox = dx + xx * x + xy * y;
        oy = dy + yx * x + yy * y;
    }
};

// Where the two rasterisers differ.
struct TRasterPolicy {
    // Keep (normalise and trace) contours of one or two points instead of
    // dropping them before normalisation.
    bool keepShortContours = false;
    // False: the repeat filter is off for the whole first segment of a
    // contour. True: it is off for the contour's first vertex only.
    bool repeatFilterAfterFirstVertex = false;
    // A contour whose first vertex is a margin corner gets two lead-in
    // vertices 2 pixels away.
    bool cornerLeadIn = false;
    // Upper limit of pieces per curve segment.
    int64_t maxCurvePieces = 1000;
    // Distance beyond the clip corner of the points that corner codes 15 and 37 add.
    int32_t diagonalCornerMargin = 0;
    // Sample every piece of every curve one by one. Off, runs of pieces that
    // stay in one area outside the clip rectangle are stepped over (they add
    // nothing); the polygons are the same either way. On only to check that.
    bool sampleEveryPiece = false;

    static TRasterPolicy Glyph() { return {}; }
    static TRasterPolicy GlyphEditor() {
        TRasterPolicy p;
        p.keepShortContours = true;
        p.repeatFilterAfterFirstVertex = true;
        p.cornerLeadIn = true;
        // Unlimited in principle; the bound only keeps a pathological zoom
        // from running for minutes (4 pieces per pixel of curve bulge).
        p.maxCurvePieces = int64_t(1) << 22;
        p.diagonalCornerMargin = 5;
        return p;
    }
};

// The polygons of one build: vertices polygon after polygon.
struct TPolygonSet {
    std::span<const TPixelPoint> points;
    std::span<const int32_t> sizes;
    int32_t Count() const { return static_cast<int32_t>(sizes.size()); }
};

class TPixelEngine {
public:
    // Margin of the corner points outside the clip rectangle.
    static constexpr int32_t kCornerMargin = 5;
    // Bounds the work of one drawing call whatever composites expand to.
    static constexpr size_t kMaxSourcePoints = size_t(1) << 22;

    explicit TPixelEngine(const TRasterPolicy& policy) : policy_(policy) {}
    virtual ~TPixelEngine() = default;

    // Set before appending outlines.
    double ScaleX = 0.0, ScaleY = 0.0;  // pixels per font unit
    int32_t VerticalExtent = 0;         // half of it (truncated) is added to every pixel y
    int32_t OriginX = 0;                // pixel column of font x = 0
    int32_t OriginY = 0;                // added to every pixel y
    TPixelRect ClipRect;                // the visible pixel area

    // Runs the whole pipeline over everything appended so far; the result is
    // valid until the next build or the end of the object. False (and no
    // polygon) when the clip rectangle or a curve exceeds the limits.
    bool BuildPolygons();
    // Forgets every appended outline and the last build, as a new engine
    // would start, keeping the memory of its arrays for the next outline.
    void Restart();
    TPolygonSet Polygons() const { return {OutPoints, OutPolygonSizes}; }

    const std::vector<TPixelPoint>& SourcePoints() const { return sourcePoints_; }
    // Contour points of the last build after implied on-curve points were inserted.
    const std::vector<TPixelPoint>& NormPoints() const { return normPoints_; }
    int32_t SourceContourCount() const { return static_cast<int32_t>(sourceContourSizes_.size()); }

    std::vector<TPixelPoint> OutPoints;
    std::vector<int32_t> OutPolygonSizes;
    // For polygon k, the 1-based number of the source contour it came from.
    std::vector<int32_t> PolygonContours;
    // One pixel rectangle per source contour (empty for a dropped contour):
    // its normalised on-curve points and the t = 0.5 points of its curves.
    std::vector<TPixelRect> ContourRects;

protected:
    // At least one contour, end points ascending strictly, none beyond the points.
    static bool ConsistentOutline(std::span<const TGlyphPoint> points, std::span<const uint16_t> endPoints);
    // Appends one outline placed by the transform. Transactional: on false
    // nothing was appended.
    bool AppendOutline(std::span<const TGlyphPoint> points, std::span<const uint16_t> endPoints,
                       const TOutlineTransform& transform);

private:
    struct Corner;
    bool ToPixel(double fx, double fy, TPixelPoint& out) const;
    bool NormaliseContour(size_t s, size_t e);
    void TraceContour(size_t s, size_t e);
    void EmitPoint(TPixelPoint v);
    void AddLineSegment(TPixelPoint p1, TPixelPoint p2);
    bool AddCurveSegment(TPixelPoint s, TPixelPoint c, TPixelPoint e);
    int ComputeIntersections(TPixelPoint p1, TPixelPoint p2, TPixelPoint out[4]) const;
    TPixelPoint AddCorner(int code, TPixelPoint p1, TPixelPoint p2) const;
    int RegionOf(TPixelPoint p) const;

    TRasterPolicy policy_;
    std::vector<TPixelPoint> sourcePoints_;
    std::vector<uint8_t> sourceOnCurve_;
    std::vector<int32_t> sourceContourSizes_;
    std::vector<TPixelPoint> normPoints_;
    std::vector<uint8_t> normOnCurve_;
    std::vector<int32_t> normContourSizes_;
    std::vector<int32_t> normContourSource_;  // 0-based source contour of each kept contour

    bool firstOfContour_ = false;
    size_t polygonStart_ = 0;  // index in OutPoints of the current polygon's first vertex
    bool curveFailed_ = false;
};

// The whole-glyph rasteriser. Callers set the scales, origins and clip
// rectangle, append the glyph (AddGlyphOutline for a glyph of the font), then
// ask for polygons or for the bounding box.
class TPixelCoordinates : public TPixelEngine {
public:
    TPixelCoordinates() : TPixelEngine(TRasterPolicy::Glyph()) {}
    explicit TPixelCoordinates(const TRasterPolicy& policy) : TPixelEngine(policy) {}

    // One simple glyph's contours. False, appending nothing, when there are
    // no contours, the end points do not ascend or run past the points, or a
    // placed point does not fit the pixel range.
    bool AddOutline(std::span<const TGlyphPoint> points, std::span<const uint16_t> endPoints,
                    const TOutlineTransform& transform = TOutlineTransform::Identity()) {
        return AppendOutline(points, endPoints, transform);
    }
    bool AddOutline(const TGlyphSimpleData& glyph, const TOutlineTransform& transform = TOutlineTransform::Identity()) {
        return AppendOutline(glyph.points, glyph.endPoints, transform);
    }

    // Control box of every appended point with the y extremes negated and
    // exchanged, so that at unit scale and zero origin it is (xMin, yMin,
    // xMax, yMax) in font units. (0, 0, 0, 0) when nothing was appended.
    TPixelRect GetBounds() const;
};

// The glyph editor's rasteriser: one simple glyph, one zoom for both axes, no
// transform. Besides the polygons it keeps the glyph's extents in font units,
// a rectangle per contour and the contour of every polygon.
class TPixelCoordinatesGlyphSimple : public TPixelEngine {
public:
    static constexpr int32_t kNoExtent = 1234567;

    TPixelCoordinatesGlyphSimple() : TPixelEngine(TRasterPolicy::GlyphEditor()) {}

    bool AddOutline(std::span<const TGlyphPoint> points, std::span<const uint16_t> endPoints);
    bool AddOutline(const TGlyphSimpleData& glyph) { return AddOutline(glyph.points, glyph.endPoints); }

    // minX, minY, maxX, maxY of the rounded font-unit coordinates; stays at
    // (kNoExtent, kNoExtent, -kNoExtent, -kNoExtent) without points.
    TPixelRect FontExtents{kNoExtent, kNoExtent, -kNoExtent, -kNoExtent};

    // As a new object, the arrays' memory kept.
    void Restart() {
        TPixelEngine::Restart();
        FontExtents = {kNoExtent, kNoExtent, -kNoExtent, -kNoExtent};
    }
};

}  // namespace ovl
