// A font whose glyph variations cannot be read: a command that would leave
// them wrong asks first, removes them only on Yes, and its undo puts the
// table back byte for byte.
#include <gtest/gtest.h>

#include "edit/contour_ops.h"
#include "edit_fixture.h"
#include "font/variations/keep.h"

using namespace ovl;
using namespace ovl::test;

namespace {

TEST(DamagedVariations, AnEditThatWouldLeaveThemWrongAsksFirst) {
    TSquares f;
    ASSERT_TRUE(f.Editor);
    const Bytes damaged = {0, 1, 0, 0, 0, 1};  // a header cut short
    f.Font.RawTables.insert(f.Font.RawTables.begin(), {MakeTag("gvar"), damaged});
    ASSERT_TRUE(GlyphVariationsDamaged(f.Font, f.Glyph));
    TContourEditor contours(*f.Editor);
    const Bytes before = OutlineBytes(*f.Editor);

    // Nobody to ask: refused, nothing changed.
    f.Editor->SelectedPoints = {1};
    TEditResult r = contours.AddPoints();
    EXPECT_EQ(r.Status, TEditStatus::Refused);
    EXPECT_EQ(r.Message, kDamagedVariationsRefused);
    EXPECT_EQ(OutlineBytes(*f.Editor), before);
    EXPECT_FALSE(f.History.CanUndo());

    // No: nothing changed, no level.
    std::string asked;
    bool answer = false;
    f.Editor->OnConfirm = [&](const std::string& q) {
        asked = q;
        return answer;
    };
    EXPECT_EQ(contours.AddPoints().Status, TEditStatus::Nothing);
    EXPECT_EQ(asked, kDamagedVariationsQuestion);
    EXPECT_EQ(OutlineBytes(*f.Editor), before);
    EXPECT_FALSE(f.History.CanUndo());

    // Yes: the point goes in and the table goes, in one level.
    answer = true;
    EXPECT_TRUE(contours.AddPoints().Changed());
    EXPECT_EQ(f.Font.FindRaw("gvar"), nullptr);
    EXPECT_EQ(f.Editor->Outline()->points.size(), 9u);
    ASSERT_TRUE(f.History.Undo());
    EXPECT_EQ(OutlineBytes(*f.Editor), before);
    ASSERT_FALSE(f.Font.RawTables.empty());
    EXPECT_EQ(f.Font.RawTables.front().tag, MakeTag("gvar"));
    EXPECT_EQ(f.Font.RawTables.front().data, damaged);
    ASSERT_TRUE(f.History.Redo());
    EXPECT_EQ(f.Font.FindRaw("gvar"), nullptr);
    EXPECT_EQ(f.Editor->Outline()->points.size(), 9u);
}

}  // namespace
