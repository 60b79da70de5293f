/*
 * Every operation builds a point map and hands it to Apply, which maps all listed points first and
 * changes nothing if any result leaves the editing square; only then does it add a repeat record
 * and, through StoreRestore, the old point records and selection, before writing the new points.
 * Restore, the undo callback, calls StoreRestore on the points it is about to overwrite, so each
 * undo or redo records its own reverse. Changed strips hinting instructions inside a command's
 * level, with RestoreInstructions and ClearInstructions each recording the other. Previews move
 * points directly and record nothing.
 */
#include "edit/outline_ops.h"

#include <algorithm>
#include <cmath>

#include "font/font.h"
#include "font/glyph_records.h"

namespace ovl {

namespace {

// Kinds of repeat records: which operation runs again.
enum TRepeatKind : int { RepeatMoveContours, RepeatMovePoints, RepeatScale, RepeatRotate, RepeatSkew, RepeatOnCurve };

// NaN and infinities fail isfinite, so they count as outside too.
bool InSquare(double v) { return std::isfinite(v) && v >= kEditMin && v <= kEditMax; }

// The count, then each number, in the order ReadList reads them back.
void WriteList(const std::vector<uint16_t>& list, LEWriter& w) {
    w.U16(uint16_t(list.size()));
    for (const uint16_t v : list)
        w.U16(v);
}

// An empty list when the reader's NeedRecords check fails for n entries of 2 bytes.
std::vector<uint16_t> ReadList(LEReader& r) {
    std::vector<uint16_t> list;
    const uint16_t n = r.U16();
    if (!r.NeedRecords(n, 2))
        return list;
    for (uint16_t k = 0; k < n; ++k)
        list.push_back(r.U16());
    return list;
}

// The doubles in order, which RunRepeat reads back into its four slots.
std::vector<uint8_t> Params(std::initializer_list<double> values) {
    LEWriter w;
    for (const double v : values)
        w.F64(v);
    return w.Data();
}

}  // namespace

TOutlineEditor::TOutlineEditor(TFTfont& font, int glyph, TvrcUndoRedoRepeat& history)
    : Font(font), GlyphNumber(glyph), History(history) {}

const TGlyphSimpleData* TOutlineEditor::Outline() const {
    if (!Font.Glyf || Font.Glyf->Kind(GlyphNumber) != GlyphSimple)
        return nullptr;
    return Font.Glyf->EditSimple(GlyphNumber);
}

TGlyphSimpleData* TOutlineEditor::EditOutline() {
    if (!Font.Glyf || Font.Glyf->Kind(GlyphNumber) != GlyphSimple)
        return nullptr;
    return Font.Glyf->EditSimple(GlyphNumber);
}

// endPoints holds each contour's last point index from 0: with endPoints {3, 7}, contour 2 spans
// indices 4 to 7, numbers 5 to 8. Bad contour numbers are skipped, and duplicates collapse in the
// final sort and unique.
std::vector<uint16_t> TOutlineEditor::PointsOfContours(const std::vector<uint16_t>& contours) const {
    std::vector<uint16_t> points;
    const TGlyphSimpleData* s = Outline();
    if (!s)
        return points;
    for (const uint16_t c : contours) {
        if (c < 1 || c > s->endPoints.size())
            continue;
        const uint32_t first = c == 1 ? 0 : uint32_t(s->endPoints[c - 2]) + 1;
        for (uint32_t p = first; p <= s->endPoints[c - 1]; ++p)
            points.push_back(uint16_t(p + 1));
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// Callers must pass valid numbers, since they index the points unchecked. The callback holds this,
// so it may run only while this editor exists. Restore reads the first block in this order: the
// number list, then the point records.
void TOutlineEditor::StoreRestore(const std::vector<uint16_t>& points) {
    const TGlyphSimpleData* s = Outline();
    if (!s)
        return;
    // The points as they are now, by number, in the one record codec; and
    // the selection, so that undo gives both back.
    LEWriter w;
    WriteList(points, w);
    std::vector<TGlyphPoint> old;
    old.reserve(points.size());
    for (const uint16_t p : points)
        old.push_back(s->points[p - 1u]);
    records::WritePoints(old, w);
    LEWriter contours, selected;
    WriteList(SelectedContours, contours);
    WriteList(SelectedPoints, selected);
    History.AddUndo([this](TUndoBlock a, TUndoBlock b, TUndoBlock c) { Restore(a, b, c); }, w.Data(), contours.Data(),
                    selected.Data());
}

// Every check comes before the first write, so a throw leaves the outline and selection as they
// were. The point records start where the number list ends, at r.Pos().
void TOutlineEditor::Restore(TUndoBlock block, TUndoBlock contoursSelected, TUndoBlock pointsSelected) {
    LEReader r(block);
    const std::vector<uint16_t> numbers = ReadList(r);
    std::vector<TGlyphPoint> points;
    TGlyphSimpleData* s = Font.Glyf ? Font.Glyf->EditSimple(GlyphNumber) : nullptr;
    if (!r.Ok() || !s || !records::ReadPoints(block.subspan(r.Pos()), points) || points.size() != numbers.size())
        throw std::runtime_error("The glyph no longer matches its editing history.");
    for (const uint16_t p : numbers)
        if (p < 1 || p > s->points.size())
            throw std::runtime_error("The glyph no longer matches its editing history.");
    // What is restored now is stored first: redoing gives it back exactly.
    StoreRestore(numbers);
    for (size_t k = 0; k < numbers.size(); ++k)
        s->points[numbers[k] - 1u] = points[k];
    // The selection comes back as it was when the record was made.
    LEReader c(contoursSelected), p(pointsSelected);
    SelectedContours = ReadList(c);
    SelectedPoints = ReadList(p);
    if (OnChanged)
        OnChanged();
}

// Returns Nothing, recording nothing, without an outline, with an empty list or with a number out
// of range; Refused when any mapped point leaves the square. The repeat record is added before the
// undo record, and both before the outline changes.
TEditResult TOutlineEditor::Apply(const std::vector<uint16_t>& points, const TMap& map,
                                  const std::vector<uint8_t>& repeatParams, int repeatKind,
                                  const std::vector<uint16_t>& repeatList, const std::vector<uint16_t>* select) {
    TGlyphSimpleData* s = Font.Glyf ? Font.Glyf->EditSimple(GlyphNumber) : nullptr;
    if (!s || points.empty())
        return {};
    // Every result first: a change that would put a point outside the
    // square (where the file's 16-bit steps end) changes nothing at all.
    std::vector<TGlyphPoint> moved;
    moved.reserve(points.size());
    for (const uint16_t p : points) {
        if (p < 1 || p > s->points.size())
            return {};
        const TGlyphPoint q = map(s->points[p - 1u]);
        if (!InSquare(q.x) || !InSquare(q.y))
            return {TEditStatus::Refused, kOutsideEditingArea};
        moved.push_back(q);
    }
    LEWriter kind;
    kind.U16(uint16_t(repeatKind));
    kind.Append(repeatParams);
    LEWriter list;
    WriteList(repeatList, list);
    History.AddRepeat([this](TUndoBlock a, TUndoBlock b, TUndoBlock c) { RunRepeat(a, b, c); }, kind.Data(),
                      list.Data());
    StoreRestore(points);
    s = Font.Glyf->EditSimple(GlyphNumber);
    for (size_t k = 0; k < points.size(); ++k)
        s->points[points[k] - 1u] = moved[k];
    // Only contour operations pass select; point operations leave the selection alone.
    if (select)
        SelectedContours = *select;
    Changed();
    return {TEditStatus::Changed, {}};
}

// Acts only while History.Updating() and only when instructions exist; the removed bytes go into
// the undo record, whose RestoreInstructions in turn records ClearInstructions, so redo removes
// them again.
void TOutlineEditor::Changed() {
    if (History.Updating())
        if (TGlyphSimpleData* s = EditOutline(); s && !s->instructions.empty()) {
            const std::vector<uint8_t> kept = s->instructions;
            s->instructions.clear();
            History.AddUndo([this](TUndoBlock a, TUndoBlock, TUndoBlock) { RestoreInstructions(a); }, kept);
        }
    if (OnChanged)
        OnChanged();
}

void TOutlineEditor::RestoreInstructions(TUndoBlock instructions) {
    TGlyphSimpleData* s = EditOutline();
    if (!s)
        throw std::runtime_error("The glyph no longer matches its editing history.");
    s->instructions.assign(instructions.begin(), instructions.end());
    History.AddUndo([this](TUndoBlock, TUndoBlock, TUndoBlock) { ClearInstructions(); });
}

void TOutlineEditor::ClearInstructions() {
    TGlyphSimpleData* s = EditOutline();
    if (!s)
        throw std::runtime_error("The glyph no longer matches its editing history.");
    const std::vector<uint8_t> kept = s->instructions;
    s->instructions.clear();
    History.AddUndo([this](TUndoBlock a, TUndoBlock, TUndoBlock) { RestoreInstructions(a); }, kept);
}

// The kind comes first, then up to four doubles; slots without 8 bytes left stay 0, so a move
// record's two values leave v[2] and v[3] at 0. An unknown kind does nothing. A refusal throws
// TUndoRefused with the operation's message; the third block is not read.
void TOutlineEditor::RunRepeat(TUndoBlock params, TUndoBlock listBlock, TUndoBlock) {
    LEReader r(params);
    const int kind = r.U16();
    double v[4] = {};
    for (double& x : v)
        if (r.Left() >= 8)
            x = r.F64();
    LEReader l(listBlock);
    const std::vector<uint16_t> list = ReadList(l);
    TEditResult result;
    switch (kind) {
    case RepeatMoveContours: result = MoveContours(v[0], v[1], list); break;
    case RepeatMovePoints: result = MovePoints(v[0], v[1], list); break;
    case RepeatScale: result = ScaleContours(v[0], v[1], v[2], v[3], list); break;
    case RepeatRotate: result = RotateContours(v[0], v[1], v[2], list); break;
    case RepeatSkew: result = SkewContours(v[0], v[1], v[2], v[3], list); break;
    case RepeatOnCurve: result = SetOnCurve(list, v[0] != 0); break;
    default: break;
    }
    if (result.Status == TEditStatus::Refused)
        throw TUndoRefused(result.Message);
}

// Font y grows upwards while dy grows downwards, hence y - dy: dx = 10, dy = 5 takes (100, 200) to
// (110, 195).
TEditResult TOutlineEditor::MoveContours(double dx, double dy, const std::vector<uint16_t>& contours) {
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return {TEditStatus::Refused, kOutsideEditingArea};
    return Apply(
        PointsOfContours(contours),
        [&](const TGlyphPoint& p) {
            return TGlyphPoint{p.onCurve, p.x + dx, p.y - dy};
        },
        Params({dx, dy}), RepeatMoveContours, contours, &contours);
}

TEditResult TOutlineEditor::MovePoints(double dx, double dy, const std::vector<uint16_t>& points) {
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return {TEditStatus::Refused, kOutsideEditingArea};
    return Apply(
        points,
        [&](const TGlyphPoint& p) {
            return TGlyphPoint{p.onCurve, p.x + dx, p.y - dy};
        },
        Params({dx, dy}), RepeatMovePoints, points, nullptr);
}

// Example: sx = 2 about cx = 100 takes x = 150 to 200.
TEditResult TOutlineEditor::ScaleContours(double sx, double sy, double cx, double cy,
                                          const std::vector<uint16_t>& contours) {
    // A factor of 0 would flatten the contours beyond any undo by scaling.
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0 || sy == 0 || !std::isfinite(cx) || !std::isfinite(cy))
        return {TEditStatus::Refused, "The scale factors must be numbers other than 0. Nothing was changed."};
    return Apply(
        PointsOfContours(contours),
        [&](const TGlyphPoint& p) {
            return TGlyphPoint{p.onCurve, cx + (p.x - cx) * sx, cy + (p.y - cy) * sy};
        },
        Params({sx, sy, cx, cy}), RepeatScale, contours, &contours);
}

// Clockwise with font y upwards: a = pi / 2 gives cos 0 and sin 1, taking (cx + 1, cy) to (cx, cy
// - 1).
TEditResult TOutlineEditor::RotateContours(double a, double cx, double cy, const std::vector<uint16_t>& contours) {
    if (!std::isfinite(a) || !std::isfinite(cx) || !std::isfinite(cy))
        return {TEditStatus::Refused, kOutsideEditingArea};
    const double c = std::cos(a), s = std::sin(a);
    return Apply(
        PointsOfContours(contours),
        [&](const TGlyphPoint& p) {
            return TGlyphPoint{p.onCurve, cx + c * (p.x - cx) + s * (p.y - cy), cy + c * (p.y - cy) - s * (p.x - cx)};
        },
        Params({a, cx, cy}), RepeatRotate, contours, &contours);
}

// Both factors 0 return Nothing and record nothing. When h is not 0, v is ignored by the map but
// still stored for repeating. Example: h = 0.5 with cy = 0 takes (10, 20) to (20, 20).
TEditResult TOutlineEditor::SkewContours(double h, double v, double cx, double cy,
                                         const std::vector<uint16_t>& contours) {
    if (!std::isfinite(h) || !std::isfinite(v) || !std::isfinite(cx) || !std::isfinite(cy))
        return {TEditStatus::Refused, kOutsideEditingArea};
    if (h == 0 && v == 0)
        return {};
    return Apply(
        PointsOfContours(contours),
        [&](const TGlyphPoint& p) {
            if (h != 0)
                return TGlyphPoint{p.onCurve, p.x + h * (p.y - cy), p.y};
            return TGlyphPoint{p.onCurve, p.x, p.y + v * (p.x - cx)};
        },
        Params({h, v, cx, cy}), RepeatSkew, contours, &contours);
}

// Coordinates are mapped unchanged; the flag travels in the repeat record as 1.0 or 0.0.
TEditResult TOutlineEditor::SetOnCurve(const std::vector<uint16_t>& points, bool onCurve) {
    return Apply(
        points,
        [&](const TGlyphPoint& p) {
            return TGlyphPoint{onCurve, p.x, p.y};
        },
        Params({onCurve ? 1.0 : 0.0}), RepeatOnCurve, points, nullptr);
}

// All points are checked before any moves, so either all move or none. No history record, no
// OnChanged and no instruction removal happen here.
bool TOutlineEditor::Preview(const std::vector<uint16_t>& points, double dx, double dy) {
    TGlyphSimpleData* s = Font.Glyf ? Font.Glyf->EditSimple(GlyphNumber) : nullptr;
    if (!s || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    for (const uint16_t p : points) {
        if (p < 1 || p > s->points.size())
            return false;
        if (!InSquare(s->points[p - 1u].x + dx) || !InSquare(s->points[p - 1u].y - dy))
            return false;
    }
    for (const uint16_t p : points) {
        s->points[p - 1u].x += dx;
        s->points[p - 1u].y -= dy;
    }
    return true;
}

// The contours become the selection only when the preview moved them.
bool TOutlineEditor::MoveContoursPreview(double dx, double dy, const std::vector<uint16_t>& contours) {
    if (!Preview(PointsOfContours(contours), dx, dy))
        return false;
    SelectedContours = contours;
    return true;
}

bool TOutlineEditor::MovePointsPreview(double dx, double dy, const std::vector<uint16_t>& points) {
    return Preview(points, dx, dy);
}

}  // namespace ovl
