// Point lists and contour lists produced by the image tracer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovl {

// One traced point. Coordinates are lattice units while the tracer works and
// font units in a finished result.
struct TScreenTrueTypePoint {
    static constexpr std::uint8_t Ordinary = 0;
    static constexpr std::uint8_t OnCurve = 1;  // also a fixed break point while fitting
    static constexpr std::uint8_t OffCurve = 2;

    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint8_t Kind = Ordinary;

    friend bool operator==(const TScreenTrueTypePoint&, const TScreenTrueTypePoint&) = default;
};

// A closed sequence of points. Indexing wraps once in either direction, so
// the neighbours of the first and last point can be read without care.
class TScreenTrueTypePointList {
public:
    TScreenTrueTypePointList() = default;
    explicit TScreenTrueTypePointList(std::vector<TScreenTrueTypePoint> points) : Points_(std::move(points)) {}

    int Count() const { return static_cast<int>(Points_.size()); }
    bool Empty() const { return Points_.empty(); }

    // Cyclic index: -Count ... 2*Count-1; anything else throws std::out_of_range.
    TScreenTrueTypePoint& operator[](int i) { return Points_[Wrap(i)]; }
    const TScreenTrueTypePoint& operator[](int i) const { return Points_[Wrap(i)]; }

    // Appends p unless it repeats the coordinates of the last point.
    void Add(const TScreenTrueTypePoint& p);
    void Add(std::int32_t x, std::int32_t y, std::uint8_t kind = TScreenTrueTypePoint::Ordinary) {
        Add(TScreenTrueTypePoint{x, y, kind});
    }
    void Delete(int i);
    void Clear() { Points_.clear(); }

    std::vector<TScreenTrueTypePoint>& Points() { return Points_; }
    const std::vector<TScreenTrueTypePoint>& Points() const { return Points_; }

    friend bool operator==(const TScreenTrueTypePointList&, const TScreenTrueTypePointList&) = default;

private:
    std::size_t Wrap(int i) const;
    std::vector<TScreenTrueTypePoint> Points_;
};

// Left/Right are the smallest/largest X, Bottom/Top the smallest/largest Y.
struct TContourRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TContourRect&, const TContourRect&) = default;
};

class TContourList {
public:
    int Count() const { return static_cast<int>(Lists_.size()); }
    bool Empty() const { return Lists_.empty(); }
    TScreenTrueTypePointList& operator[](int i) { return Lists_.at(static_cast<std::size_t>(i)); }
    const TScreenTrueTypePointList& operator[](int i) const { return Lists_.at(static_cast<std::size_t>(i)); }
    TScreenTrueTypePointList& Add(TScreenTrueTypePointList list);
    void Delete(int i);
    void Clear() { Lists_.clear(); }

    // Union of the boxes of all lists; a list without points counts as the
    // box at (0, 0), an empty contour list gives (0, 0, 0, 0).
    TContourRect GetBounds() const;

    // Total number of points over all lists.
    std::size_t TotalPoints() const;

    std::vector<TScreenTrueTypePointList>& Lists() { return Lists_; }
    const std::vector<TScreenTrueTypePointList>& Lists() const { return Lists_; }

    auto begin() { return Lists_.begin(); }
    auto end() { return Lists_.end(); }
    auto begin() const { return Lists_.begin(); }
    auto end() const { return Lists_.end(); }

    friend bool operator==(const TContourList&, const TContourList&) = default;

private:
    std::vector<TScreenTrueTypePointList> Lists_;
};

}  // namespace ovl
