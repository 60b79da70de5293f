// Image tracer: a monochrome image becomes closed quadratic glyph contours.
//
// The pipeline runs on whatever thread calls it; trace_worker.h runs it on a
// thread of its own. Nothing here throws past the public functions: failures
// come back as a message in TTraceOutcome.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "trace/contours.h"
#include "trace/zeroed_block.h"

namespace ovl {

// The source image: one byte per pixel holding the pixel's grey level
// (0 black ... 255 white), row after row from the top, Width bytes a row.
struct TTraceImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // Row after row, Width bytes a row. Large images get memory of their
    // own in large pages (see TLargeBlockAllocator).
    std::vector<std::uint8_t, TLargeBlockAllocator<std::uint8_t>> Pixels;

    TTraceImage() = default;
    TTraceImage(std::int32_t width, std::int32_t height, std::uint8_t fill = 255);

    std::uint8_t& At(std::int32_t x, std::int32_t y) {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
    std::uint8_t At(std::int32_t x, std::int32_t y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
};

// Grey level of an RGB colour, sqrt((R² + G² + B²) / 3), rounded up. Comparing
// the rounded-up value with a whole threshold gives the same answer as
// comparing the exact value, so RGB sources lose nothing by being stored grey.
std::uint8_t GreyLevelOf(std::uint8_t r, std::uint8_t g, std::uint8_t b);

struct TTracePoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const TTracePoint&, const TTracePoint&) = default;
};

struct TTraceSettings {
    std::uint8_t Threshold = 128;     // grey level separating set and clear pixels
    bool NegativeImage = false;       // false: dark pixels are set
    std::int32_t ErodeDilate = 0;     // > 0 growing passes, < 0 shrinking passes
    bool IncludeDiagonals = true;     // corner-touching pixels share one outline
    std::int32_t MinimumPoints = 10;  // smaller polygons are dropped
    bool RemoveKnees = true;
    double MaxQuadraticError = 0;
    double MaxErrorDistance = 0;
    std::int32_t MaxAttempts = 60;
    double MaxAngleDifference = 7.5;  // degrees
    bool BoundByContours = false;     // place relative to the traced shapes, not the image
    std::uint8_t Anchor = 0;          // 0 ... 8, 3 x 3 grid row by row from the top-left
    TTracePoint Origin;
    std::int32_t Multiplier = 0;  // font units per pixel
    // Refuse results a glyph cannot hold (16-bit coordinates and steps,
    // 65,535 points, 32,767 contours). Only callers that never put the
    // result into a glyph turn this off.
    bool CheckGlyphLimits = true;
    // Threads that fit polygons at the same time: 0 picks one per core for
    // images with enough to fit, 1 fits on the calling thread only. The
    // result is the same either way.
    int FittingThreads = 0;

    // What pasting a bitmap into a glyph editor traces with.
    static TTraceSettings PasteDefaults();
    // What the Import Image dialog starts with.
    static TTraceSettings DialogDefaults();
};

enum class TTraceStatus { Done, Failed, Cancelled };

struct TTraceOutcome {
    TTraceStatus Status = TTraceStatus::Done;
    TContourList Contours;  // glyph coordinates, y upwards; empty unless Done
    std::string Message;    // why it failed; empty otherwise
};

// Progress report: a text and a position 0 ... 100.
using TTraceProgress = std::function<void(const std::string& text, int position)>;

// Largest image the tracer accepts, checked before anything is allocated.
inline constexpr std::size_t kMaxTracePixels = 16u * 1024u * 1024u;

// Glyph limits the result is checked against.
inline constexpr std::size_t kMaxGlyphPoints = 65535;
inline constexpr std::size_t kMaxGlyphContours = 32767;

// Traces image with settings on the calling thread. stop, when given, is
// polled between stages and inside every long loop; once it reads true no
// more progress is reported and the outcome is Cancelled.
TTraceOutcome TraceBitmap(const TTraceImage& image, const TTraceSettings& settings, const TTraceProgress& progress = {},
                          const std::atomic<bool>* stop = nullptr);

// Binarised and grown or shrunk image as the tracer would see it: 0 where a
// cell is set, 255 elsewhere. Empty image (0 x 0) when the input is refused;
// error then holds the reason. stop, when given, is polled like TraceBitmap's;
// a stopped preview gives the empty image and no error.
TTraceImage PreviewBitmap(const TTraceImage& image, const TTraceSettings& settings, std::string* error = nullptr,
                          const std::atomic<bool>* stop = nullptr);

// Two-dimensional grid of 32-bit cells, zero-filled at creation. Stored row
// after row: every stage walks it row by row, and this keeps those walks
// in order through memory. The cells come zeroed from the system and are
// only touched when a stage first writes them, so creating even the largest
// grid takes no time and the memory is paid for row by row, between the
// stages' stop checks.
class TDynamicArray {
public:
    TDynamicArray(std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return Width_; }
    std::int32_t Height() const { return Height_; }
    bool Inside(std::int32_t x, std::int32_t y) const { return x >= 0 && y >= 0 && x < Width_ && y < Height_; }
    // Checked access; throws std::out_of_range("Wrong Row, Column pair!").
    std::int32_t& Cell(std::int32_t x, std::int32_t y);
    std::int32_t Cell(std::int32_t x, std::int32_t y) const;

    // Unchecked access for the stages, which test bounds themselves.
    std::int32_t& operator()(std::int32_t x, std::int32_t y) { return Data_[Index(x, y)]; }
    std::int32_t operator()(std::int32_t x, std::int32_t y) const { return Data_[Index(x, y)]; }
    std::int32_t* Row(std::int32_t y) { return Data_ + Index(0, y); }
    const std::int32_t* Row(std::int32_t y) const { return Data_ + Index(0, y); }
    // Whether the cells lie in a mapping of their own, in large pages where
    // the system has them (grids of kOwnMappingBytes and more).
    bool InLargePages() const { return Block_.Mapped(); }

private:
    std::size_t Index(std::int32_t x, std::int32_t y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width_) + static_cast<std::size_t>(x);
    }
    std::int32_t Width_;
    std::int32_t Height_;
    TZeroedBlock Block_;
    std::int32_t* Data_;
};

// The pipeline with each stage callable on its own, for the worker and for
// tests. Stages that see the stop flag set return early; Run() then reports
// Cancelled.
class TBitmapToContours {
public:
    // Corner and diagonal bits of a coded cell.
    static constexpr std::int32_t kSet = 1;
    static constexpr std::int32_t kBL = 2;
    static constexpr std::int32_t kBR = 4;
    static constexpr std::int32_t kTR = 8;
    static constexpr std::int32_t kTL = 16;
    static constexpr std::int32_t kDiagTL = 256;
    static constexpr std::int32_t kDiagTR = 512;
    static constexpr std::int32_t kDiagBR = 1024;
    static constexpr std::int32_t kDiagBL = 2048;

    // image must stay alive and unchanged while this object is used.
    TBitmapToContours(const TTraceImage& image, const TTraceSettings& settings);

    void SetProgress(TTraceProgress progress) { OnProgress = std::move(progress); }
    void SetStopFlag(const std::atomic<bool>* stop) { Stop_ = stop; }

    // Whole pipeline. Never throws.
    TTraceOutcome Run();

    // Checks the image and settings; empty when they can be traced.
    std::string Validate() const;

    // Stages, in pipeline order. The grid stages need CreateGrid() first.
    void CreateGrid();
    void AnalyzeImage();
    void AddBorders();
    void ErodeOrDilate();
    void RetrieveContours();
    void AssignContours();
    void RemoveUnnecessaryPoints();
    void RemoveSmallContours();
    void FindContourPoints();
    void RemoveUselessOnCurvePoints();
    void RemoveUselessOffCurvePoints();
    void RemoveDoublePoints();
    void RemoveInvalidContours();
    void CalculateGlyphCoordinates();
    // Empty when Contours fits into a glyph, else the reason.
    std::string CheckGlyphLimits() const;

    // Fits points b ... c (cyclic) of polygon j, appending to the last contour.
    void FitSegment(int j, int b, int c);

    struct TCurvePoint {
        double X = 0;
        double Y = 0;
    };
    // Closest sampled point of the quadratic piece p0, c, p2 to q, searching
    // forward from t; t returns the parameter found (0 when the distance kept
    // falling to the end of the piece, in which case q itself is returned).
    static TCurvePoint ClosestPointOnCurve(TCurvePoint p0, TCurvePoint c, TCurvePoint p2, TCurvePoint q, double& t);
    // Direction of a -> b in radians, in (-pi/2, 3pi/2].
    static double Bearing(const TScreenTrueTypePoint& a, const TScreenTrueTypePoint& b);

    bool StopRequested() const { return Stop_ && Stop_->load(std::memory_order_relaxed); }

    TTraceSettings Settings;
    // Whoever takes the grid this way may change its cells; the later stages
    // then work from the grid as it is.
    TDynamicArray* GridPtr() {
        BitsValid_ = false;
        BoundaryValid_ = false;
        GridClear_ = false;
        return Grid.get();
    }
    const TDynamicArray* GridPtr() const { return Grid.get(); }
    TContourList WorkContours;
    TContourList Contours;
    TContourRect ContourBounds;

private:
    void Report(const std::string& text, int position);
    void RunPipeline();
    // Counts steps of a polygon as fitted and reports when the position grows.
    void CountFitted(std::size_t steps);
    void ReportFitted(std::size_t donePoints);
    int FittingThreadCount() const;
    void FitPolygonsInParallel(int threads);
    void FollowBoundary(std::int32_t x, std::int32_t y, int corner, int dir, TScreenTrueTypePointList& list);

    // Set cells as bits, row after row, BitWords_ words a row; bits past the
    // last column are 1, as everything outside the grid counts as set. Kept
    // in step with the grid by the pixel stages while BitsValid_.
    void PackBits();
    void StartRows(std::vector<std::uint64_t>& rows, std::int32_t height) const;
    std::uint64_t* AddRow(std::vector<std::uint64_t>& rows) const;
    std::vector<std::uint64_t> Bits_;
    // Cells with at least one corner, found by RetrieveContours, same layout.
    std::vector<std::uint64_t> Boundary_;
    std::size_t BitWords_ = 0;
    bool BitsValid_ = false;
    bool BoundaryValid_ = false;
    bool GridClear_ = false;  // every cell 0, as CreateGrid leaves it

    const TTraceImage& Image_;
    const std::atomic<bool>* Stop_ = nullptr;
    TTraceProgress OnProgress;
    std::unique_ptr<TDynamicArray> Grid;
    std::size_t TotalPoints_ = 0;
    std::size_t DonePoints_ = 0;
    int Progress_ = 8;
    bool Overflow_ = false;
};

}  // namespace ovl
