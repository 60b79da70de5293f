/*
 * Backs a transform window: Update fills the window's fields from the current selection and
 * reports which groups of fields are enabled, and each Apply method turns those fields into
 * outline editor calls on the selected contours or points. Every Apply runs inside one history
 * level through InLevel and does nothing, with no level, when nothing applicable is selected.
 * Rotation, scale, mirror, size and skew work only in contour mode, about the centre of the
 * selection's pixel box taken in font units, while position works for contours or points.
 */
#include "edit/transform_window.h"

#include <cmath>
#include <numbers>

namespace ovl {

namespace {

// One level per Apply; a command that changes nothing leaves none.
template <typename F>
TEditResult InLevel(TvrcUndoRedoRepeat& history, const char* caption, F&& command) {
    // BeginUpdate and EndUpdate stay paired even when the command throws, so the history is never
    // left with an open level.
    history.BeginUpdate(caption);
    TEditResult r;
    try {
        r = command();
    } catch (...) {
        history.EndUpdate();
        throw;
    }
    history.EndUpdate();
    return r;
}

// The first refusal wins; otherwise a later result that is refused or changed replaces the earlier
// one, e.g. changed then unchanged keeps the first.
TEditResult Combine(const TEditResult& a, const TEditResult& b) {
    if (a.Status == TEditStatus::Refused)
        return a;
    if (b.Status == TEditStatus::Refused || b.Changed())
        return b;
    return a;
}

}  // namespace

// SelectionCentre gives the pixel centre of the selection's box, which the view converts into font
// units.
TPointD TTransformWindowModel::Centre(const TEditorSelectionView& s) {
    int64_t cx = 0, cy = 0;
    SelectionCentre(s.SelectionRect, cx, cy);
    return s.View.ScreenToFont(double(cx), double(cy));
}

// In contour mode, clearing the selection resets every field except OnCurve. In point mode, each
// field shows a value only if all selected points share it.
TTransformEnabling TTransformWindowModel::Update(const TEditorSelectionView& s, const TOutlineEditor& e) {
    TTransformEnabling on;
    if (s.ContourMode) {
        const bool any = !e.SelectedContours.empty();
        on.Position = on.Others = any;
        if (!any) {
            const TCheck keep = Fields.OnCurve;
            Fields = TTransformFields{};
            Fields.OnCurve = keep;
        }
        return on;
    }
    const TGlyphSimpleData* outline = e.Outline();
    const bool any = !e.SelectedPoints.empty() && outline;
    on.Position = on.OnCurve = any;
    if (!any) {
        Fields.X.reset();
        Fields.Y.reset();
        Fields.OnCurve = TCheck::Grayed;
        return on;
    }
    // What every selected point shares, rounded to whole units.
    std::optional<int64_t> x, y;
    bool sameX = true, sameY = true, sameFlag = true;
    std::optional<bool> flag;
    for (const uint16_t p : e.SelectedPoints) {
        // Point numbers start at 1; numbers outside the outline are skipped.
        if (p < 1 || p > outline->points.size())
            continue;
        const TGlyphPoint& q = outline->points[p - 1u];
        const int64_t rx = RoundEven(q.x), ry = RoundEven(q.y);
        // E.g. x of 10.4 and 9.6 both round to 10, so X shows 10; x of 10 and 11 leave X empty.
        sameX = sameX && (!x || *x == rx);
        sameY = sameY && (!y || *y == ry);
        sameFlag = sameFlag && (!flag || *flag == q.onCurve);
        x = rx;
        y = ry;
        flag = q.onCurve;
    }
    // A field is filled only when at least one valid point was seen and all such points agreed.
    Fields.X = sameX && x ? std::optional<double>(double(*x)) : std::nullopt;
    Fields.Y = sameY && y ? std::optional<double>(double(*y)) : std::nullopt;
    Fields.OnCurve = sameFlag && flag ? (*flag ? TCheck::Checked : TCheck::Unchecked) : TCheck::Grayed;
    return on;
}

TEditResult TTransformWindowModel::ApplyPosition(const TEditorSelectionView& s, TOutlineEditor& e,
                                                 TvrcUndoRedoRepeat& history) {
    if (s.ContourMode) {
        if (e.SelectedContours.empty())
            return {};
        // The lower-left corner of the selection's pixel box lands on (X, Y).
        const TPointD corner = s.View.ScreenToFont(double(s.SelectionRect.left), double(s.SelectionRect.bottom));
        // An empty field counts as 0. The second amount counts downwards: with the corner at font
        // y 100 and Y 150 it is -50.
        const double x = Fields.X.value_or(0), y = Fields.Y.value_or(0);
        const std::vector<uint16_t> contours = e.SelectedContours;
        return InLevel(history, "Move contours", [&] { return e.MoveContours(x - corner.X, corner.Y - y, contours); });
    }
    if (e.SelectedPoints.empty())
        return {};
    return InLevel(history, "Change points", [&] {
        TEditResult r;
        const std::vector<uint16_t> points = e.SelectedPoints;
        // Each point moves by its own amount, so all selected points land on X and/or Y. An empty
        // field leaves that axis alone. The outline is fetched again after each move.
        for (const uint16_t p : points) {
            const TGlyphSimpleData* outline = e.Outline();
            if (!outline || p < 1 || p > outline->points.size())
                continue;
            const TGlyphPoint q = outline->points[p - 1u];
            const double dx = Fields.X ? *Fields.X - q.x : 0;
            const double dy = Fields.Y ? q.y - *Fields.Y : 0;
            // Points already in place make no call.
            if (dx == 0 && dy == 0)
                continue;
            r = Combine(r, e.MovePoints(dx, dy, {p}));
            // A refusal stops the remaining moves and skips the flag change; InLevel still closes
            // the level.
            if (r.Status == TEditStatus::Refused)
                return r;
        }
        // Grayed leaves every point's on-curve flag as it is.
        if (Fields.OnCurve != TCheck::Grayed)
            r = Combine(r, e.SetOnCurve(points, Fields.OnCurve == TCheck::Checked));
        return r;
    });
}

TEditResult TTransformWindowModel::ApplyRotation(const TEditorSelectionView& s, TOutlineEditor& e,
                                                 TvrcUndoRedoRepeat& history) {
    if (!s.ContourMode || e.SelectedContours.empty())
        return {};
    const TPointD c = Centre(s);
    const std::vector<uint16_t> contours = e.SelectedContours;
    return InLevel(history, "Rotate contours",
                   [&] { return e.RotateContours(Fields.Rotation / 360 * 2 * std::numbers::pi, c.X, c.Y, contours); });
}

TEditResult TTransformWindowModel::ApplyScale(const TEditorSelectionView& s, TOutlineEditor& e,
                                              TvrcUndoRedoRepeat& history) {
    if (!s.ContourMode || e.SelectedContours.empty())
        return {};
    const TPointD c = Centre(s);
    const std::vector<uint16_t> contours = e.SelectedContours;
    return InLevel(history, "Stretch contours",
                   [&] { return e.ScaleContours(Fields.HScale / 100, Fields.VScale / 100, c.X, c.Y, contours); });
}

TEditResult TTransformWindowModel::ApplyMirror(const TEditorSelectionView& s, TOutlineEditor& e,
                                               TvrcUndoRedoRepeat& history) {
    if (!s.ContourMode || e.SelectedContours.empty())
        return {};
    const TPointD c = Centre(s);
    const std::vector<uint16_t> contours = e.SelectedContours;
    // Mirroring is a scale by -1 on each checked axis about the centre.
    const double sx = Fields.MirrorHorizontal ? -1 : 1, sy = Fields.MirrorVertical ? -1 : 1;
    // Neither box checked: nothing to mirror, no level.
    if (sx == 1 && sy == 1)
        return {};
    return InLevel(history, "Mirror contours", [&] { return e.ScaleContours(sx, sy, c.X, c.Y, contours); });
}

TEditResult TTransformWindowModel::ApplySize(const TEditorSelectionView& s, TOutlineEditor& e,
                                             TvrcUndoRedoRepeat& history) {
    if (!s.ContourMode || e.SelectedContours.empty())
        return {};
    // The pixel box in whole font units.
    const TPointD topLeft = s.View.ScreenToFont(double(s.SelectionRect.left), double(s.SelectionRect.top));
    const TPointD bottomRight = s.View.ScreenToFont(double(s.SelectionRect.right), double(s.SelectionRect.bottom));
    // The extent is measured between rounded font coordinates: left 10.3 and right 110.6 give w =
    // 101, so HSize 202 scales by 2. A zero extent keeps that axis at scale 1.
    const double w = double(RoundEven(bottomRight.X) - RoundEven(topLeft.X));
    const double h = double(RoundEven(topLeft.Y) - RoundEven(bottomRight.Y));
    const double sx = w != 0 ? Fields.HSize / w : 1;
    const double sy = h != 0 ? Fields.VSize / h : 1;
    const TPointD c = Centre(s);
    const std::vector<uint16_t> contours = e.SelectedContours;
    return InLevel(history, "Resize contours", [&] { return e.ScaleContours(sx, sy, c.X, c.Y, contours); });
}

TEditResult TTransformWindowModel::ApplySkew(const TEditorSelectionView& s, TOutlineEditor& e,
                                             TvrcUndoRedoRepeat& history) {
    if (!s.ContourMode || e.SelectedContours.empty() || (Fields.HSkew == 0 && Fields.VSkew == 0))
        return {};
    const TPointD c = Centre(s);
    const std::vector<uint16_t> contours = e.SelectedContours;
    const double h = Fields.HSkew, v = Fields.VSkew;
    // Both steps are checked before the first is made: a second step that
    // would leave the editing square must not leave the first one done.
    if (const TGlyphSimpleData* outline = e.Outline()) {
        for (const uint16_t p : e.PointsOfContours(contours)) {
            TGlyphPoint q = outline->points[p - 1u];
            // The y step uses the x that was already skewed, as the second SkewContours call will.
            // With h = v = 0.5 and the centre at (0, 0), point (0, 10) becomes x 5, then y 10 +
            // 0.5 * 5 = 12.5.
            q.x += h * (q.y - c.Y);
            q.y += v * (q.x - c.X);
            const bool inside = std::isfinite(q.x) && std::isfinite(q.y) && q.x >= kEditMin && q.x <= kEditMax &&
                                q.y >= kEditMin && q.y <= kEditMax;
            if (!inside)
                return {TEditStatus::Refused, kOutsideEditingArea};
        }
    }
    return InLevel(history, "Skew contours", [&] {
        TEditResult r;
        // A zero factor makes no call. The vertical step runs only if the horizontal one was not
        // refused.
        if (h != 0)
            r = e.SkewContours(h, 0, c.X, c.Y, contours);
        if (r.Status != TEditStatus::Refused && v != 0)
            r = Combine(r, e.SkewContours(0, v, c.X, c.Y, contours));
        return r;
    });
}

}  // namespace ovl
