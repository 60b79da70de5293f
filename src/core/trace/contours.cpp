/*
 * Implements the point list's cyclic indexing, its append that skips an immediate repeat and its
 * deletion by cyclic index, along with the contour list's deletion, combined bounding box and
 * point total.
 */
#include "trace/contours.h"

#include <algorithm>
#include <stdexcept>

namespace ovl {

// Folds i back by one Count at most: with 5 points, -1 gives 4 and 5 gives 0, but 10 becomes 5 and
// throws. An empty list throws for every index, since no i lands in 0 ... -1.
std::size_t TScreenTrueTypePointList::Wrap(int i) const {
    const int n = Count();
    if (i < 0)
        i += n;
    else if (i > n - 1)
        i -= n;
    if (i < 0 || i >= n)
        throw std::out_of_range("Point index out of range");
    return static_cast<std::size_t>(i);
}

// Only the last point is compared, and only by coordinates: a repeat with another Kind is dropped,
// while a point equal to the first one is still appended.
void TScreenTrueTypePointList::Add(const TScreenTrueTypePoint& p) {
    if (!Points_.empty() && Points_.back().X == p.X && Points_.back().Y == p.Y)
        return;
    Points_.push_back(p);
}

void TScreenTrueTypePointList::Delete(int i) { Points_.erase(Points_.begin() + static_cast<std::ptrdiff_t>(Wrap(i))); }

TScreenTrueTypePointList& TContourList::Add(TScreenTrueTypePointList list) {
    Lists_.push_back(std::move(list));
    return Lists_.back();
}

void TContourList::Delete(int i) {
    if (i < 0 || i >= Count())
        throw std::out_of_range("Contour index out of range");
    Lists_.erase(Lists_.begin() + i);
}

TContourRect TContourList::GetBounds() const {
    TContourRect box;
    bool first = true;
    for (const auto& list : Lists_) {
        TContourRect b;  // a list without points stays the box at (0, 0)
        if (!list.Empty()) {
            const auto& pts = list.Points();
            b.Left = b.Right = pts.front().X;
            b.Bottom = b.Top = pts.front().Y;
            for (const auto& p : pts) {
                b.Left = std::min(b.Left, p.X);
                b.Right = std::max(b.Right, p.X);
                b.Bottom = std::min(b.Bottom, p.Y);
                b.Top = std::max(b.Top, p.Y);
            }
        }
        // Seeding the union from the first list, not from a zero box, keeps (0, 0) out unless some
        // list has no points.
        if (first) {
            box = b;
            first = false;
        } else {
            box.Left = std::min(box.Left, b.Left);
            box.Right = std::max(box.Right, b.Right);
            box.Bottom = std::min(box.Bottom, b.Bottom);
            box.Top = std::max(box.Top, b.Top);
        }
    }
    return box;
}

std::size_t TContourList::TotalPoints() const {
    std::size_t n = 0;
    for (const auto& list : Lists_)
        n += list.Points().size();
    return n;
}

}  // namespace ovl
