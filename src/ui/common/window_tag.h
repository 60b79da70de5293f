// The tag every child window of the frame carries: an overview window has
// font number x 100 (100, 200, ...), the glyph editors of that font
// carry the same number + 1. Commands find the font a window belongs to
// by its tag.
#pragma once

#include <QList>

class QWidget;

namespace ovl {

class TWindowTag {
public:
    static constexpr int kPerFont = 100;

    constexpr TWindowTag() = default;
    constexpr explicit TWindowTag(int value) : TagValue(value) {}
    static constexpr TWindowTag Overview(int fontNumber) { return TWindowTag(fontNumber * kPerFont); }
    static constexpr TWindowTag Editor(int fontNumber) { return TWindowTag(fontNumber * kPerFont + 1); }

    constexpr int Value() const { return TagValue; }
    constexpr int FontNumber() const { return TagValue / kPerFont; }
    constexpr bool Valid() const { return TagValue >= kPerFont; }
    constexpr bool IsOverview() const { return Valid() && TagValue % kPerFont == 0; }
    constexpr bool IsEditor() const { return Valid() && TagValue % kPerFont != 0; }
    // The tag of the overview of the font this window belongs to.
    constexpr TWindowTag OverviewTag() const { return Overview(FontNumber()); }
    constexpr bool SameFont(TWindowTag other) const { return Valid() && FontNumber() == other.FontNumber(); }
    constexpr bool operator==(const TWindowTag&) const = default;

    // The first overview tag (from 100) that no window carries.
    static TWindowTag FirstFreeOverview(const QList<TWindowTag>& inUse);

    // The tag stored on a child window (an invalid tag when it has none).
    static TWindowTag Of(const QWidget* window);
    void AttachTo(QWidget* window) const;

private:
    int TagValue = 0;
};

}  // namespace ovl
