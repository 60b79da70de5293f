// General > Kerning: the rows and their pairs on small tables, then the
// dialog through its command on DejaVu Sans, saved and read back by
// ots-sanitize, fontTools and FreeType.
#include "ui_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "dialogs/glyph_preview.h"
#include "dialogs/gpos_kerning_model.h"
#include "dialogs/kerning_dialog.h"
#include "font/kerning.h"
#include "screenshot.h"
#include "table_checks.h"

using namespace ovl;
using namespace ovl::test;

namespace {

using Pairs = std::vector<std::tuple<int, int, int>>;  // left, right, value

// A font of `glyphs` glyphs with the given subtables (none: no kern table).
std::unique_ptr<TFTfont> FontWith(int glyphs, const std::vector<Pairs>& subtables) {
    auto font = std::make_unique<TFTfont>();
    font->Maxp = std::make_unique<TFTmaxp>();
    font->Maxp->numGlyphs = uint16_t(glyphs);
    // With no subtables given, the font gets no kern table at all, so the Add cases can check that
    // the model creates one and that the table count rises by exactly one.
    if (!subtables.empty()) {
        font->Kern = std::make_unique<TFTkern>();
        for (const Pairs& pairs : subtables) {
            TKerningSubTable sub;
            for (const auto& [l, r, v] : pairs)
                sub.AddPair(TovlKerningPair{uint16_t(l), uint16_t(r), int16_t(v)});
            font->Kern->AddSubtable(sub);
        }
    }
    return font;
}

// Reads the kern contents back as one list of (left, right, value) per subtable, in stored order.
// An EXPECT_EQ on the result therefore checks values, order and where each subtable ends. A font
// with no kern table gives an empty vector, equal to a case's {} before-list.
std::vector<Pairs> SubtablesOf(const TFTfont& font) {
    std::vector<Pairs> all;
    if (font.Kern)
        for (size_t s = 0; s < font.Kern->SubtableCount(); ++s) {
            Pairs pairs;
            for (const TovlKerningPair& p : font.Kern->GetSubtable(s)->Pairs())
                pairs.emplace_back(p.left, p.right, p.value);
            all.push_back(pairs);
        }
    return all;
}

// Two subtables with the same glyphs (36, 40): each row reaches its own
// pair for its value, its edits and Delete.
TEST(KerningModel, EachRowReachesThePairOfItsOwnSubtable) {
    // Both subtables hold the pair 36, 40, at -60 and at -80. Rows run subtable by subtable, two
    // pairs each, so there are 4 rows and a Table column telling them apart.
    auto font = FontWith(200, {{{36, 40, -60}, {50, 60, 10}}, {{36, 40, -80}, {70, 71, 5}}});
    TKerningModel m(*font);
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_TRUE(m.ShowsTable());
    EXPECT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Table");
    // Display widths as the model pads them: table number 3 wide, glyph ids 5 wide, values 6 wide.
    // For example "   -60" is three spaces and three characters.
    const char* const shown[][4] = {{"  1", "   36", "   40", "   -60"},
                                    {"  1", "   50", "   60", "    10"},
                                    {"  2", "   36", "   40", "   -80"},
                                    {"  2", "   70", "   71", "     5"}};
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.data(m.index(row, c), Qt::DisplayRole).toString(), QString::fromLatin1(shown[row][c]))
                << row << "," << c;
    // A fresh model selects row 0, and Value reads the pair behind that row: 36, 40 of the first
    // subtable at -60.
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_EQ(m.Value(), -60);
    // Row 2 is 36, 40 in the second subtable. Setting -7 there and then -80 on row 0 shows that
    // each row writes only its own subtable's copy of the pair.
    m.Select(2);
    EXPECT_EQ(m.Value(), -80);
    m.SetValue(-7);
    m.Select(0);
    m.SetValue(-80);
    EXPECT_EQ(SubtablesOf(*font), (std::vector<Pairs>{{{36, 40, -80}, {50, 60, 10}}, {{36, 40, -7}, {70, 71, 5}}}));
    // An edited value shows five characters wide, the others six.
    EXPECT_EQ(m.ValueText(0), "  -80");
    // "   -7" is three spaces and two characters, five wide like row 0's edited "  -80".
    EXPECT_EQ(m.ValueText(2), "   -7");
    // Row 3 (70, 71, 5) was never edited, so it keeps the six-wide form: five spaces and "5".
    EXPECT_EQ(m.ValueText(3), "     5");

    // Deleting row 1 (50, 60) leaves the first subtable with its single 36, 40 pair. The second
    // subtable's rows each move up by one.
    m.Select(1);
    ASSERT_TRUE(m.Delete());
    EXPECT_EQ(SubtablesOf(*font), (std::vector<Pairs>{{{36, 40, -80}}, {{36, 40, -7}, {70, 71, 5}}}));
    // Row 1 is now 36, 40, -7 of the second subtable, so the selection index stays at 1 without
    // moving.
    EXPECT_EQ(m.Selected(), 1) << "the list stays where it was: the next pair takes the row";
    m.Select(0);
    ASSERT_TRUE(m.Delete());  // empties the first subtable, which goes
    // With the first subtable gone, rows 0 and 1 are the second subtable's two pairs, and row 0 is
    // selected.
    EXPECT_EQ(SubtablesOf(*font), (std::vector<Pairs>{{{36, 40, -7}, {70, 71, 5}}}));
    EXPECT_EQ(m.Selected(), 0);
    m.Select(1);
    ASSERT_TRUE(m.Delete());  // the last row: the one above it is selected
    EXPECT_EQ(m.Selected(), 0);
    EXPECT_EQ(SubtablesOf(*font), (std::vector<Pairs>{{{36, 40, -7}}}));
    // One subtable left: the Table column is dropped, leaving 3 columns, and column 0 now holds
    // the left glyph, "   36".
    EXPECT_FALSE(m.ShowsTable());
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.data(m.index(0, 0), Qt::DisplayRole).toString(), "   36");
}

// FreeSerif: five subtables, 49,440 pairs, one row each; a row at a
// subtable's start names its subtable and reaches its first pair.
TEST(KerningModel, FreeSerifListsEveryPairOfItsFiveSubtables) {
    TFTfont font;
    // Reads an installed system font; the test depends on that file being present at this path.
    ASSERT_TRUE(font.LoadFromFile("/usr/share/fonts/truetype/freefont/FreeSerif.ttf"));
    ASSERT_EQ(font.Kern->SubtableCount(), 5u);
    TKerningModel m(font);
    // 49440 is the sum of the five subtables' pair counts, one row per pair.
    EXPECT_EQ(m.rowCount(), 49440);
    EXPECT_TRUE(m.ShowsTable());
    // start holds the first row of subtable s. It is advanced by that subtable's PairCount, so
    // PairAt(start) must give (s, 0) and RowOf(s, 0) must give start back.
    int start = 0;
    for (size_t s = 0; s < 5; ++s) {
        const TovlKerningPair& first = *font.Kern->GetSubtable(s)->GetPair(0);
        EXPECT_EQ(m.PairAt(start), std::make_pair(int(s), 0));
        // The Table column shows the subtable number counting from 1, padded to 3 characters.
        EXPECT_EQ(m.data(m.index(start, 0), Qt::DisplayRole).toString(), QString::asprintf("%3d", int(s) + 1));
        EXPECT_EQ(m.LeftText(start), QString::asprintf("%5d", int(first.left)));
        EXPECT_EQ(m.RowOf(int(s), 0), start);
        start += int(font.Kern->GetSubtable(s)->PairCount());
    }
    // One row past the end maps to (-1, -1) and not to a pair.
    EXPECT_EQ(m.PairAt(49440), std::make_pair(-1, -1));
}

// A pair is set once: where a subtable holds it (the first that does; later
// copies go, as FreeType would add them), else in the last subtable.
TEST(KerningModel, AddGoesIntoTheLastSubtableOnceAndStaysSorted) {
    // Each case gives the kern contents before, the pair to add, whether Add refuses it, the
    // contents expected after, and the row selected afterward. For example, "in the last subtable
    // of two" selects row 2: one pair in the first subtable, then index 1 of the second.
    const struct {
        const char* what;
        std::vector<Pairs> before;
        int left, right, value;
        bool refused;
        std::vector<Pairs> after;
        int selected;
    } cases[] = {
        {"a font without kern table", {}, 36, 40, -80, false, {{{36, 40, -80}}}, 0},
        {"at its sorted place",
         {{{36, 40, -60}, {50, 1, 3}}},
         36,
         39,
         -80,
         false,
         {{{36, 39, -80}, {36, 40, -60}, {50, 1, 3}}},
         0},
        {"an existing pair takes the value",
         {{{36, 40, -60}, {50, 1, 3}}},
         36,
         40,
         -80,
         false,
         {{{36, 40, -80}, {50, 1, 3}}},
         0},
        {"in the first subtable of two",
         {{{36, 40, -60}}, {{20, 30, 1}}},
         36,
         40,
         -80,
         false,
         {{{36, 40, -80}}, {{20, 30, 1}}},
         0},
        {"in the last subtable of two",
         {{{20, 30, 1}}, {{36, 39, 2}, {36, 40, -60}}},
         36,
         40,
         -80,
         false,
         {{{20, 30, 1}}, {{36, 39, 2}, {36, 40, -80}}},
         2},
        {"absent from both: the last subtable",
         {{{20, 30, 1}}, {{36, 39, 2}}},
         36,
         40,
         -80,
         false,
         {{{20, 30, 1}}, {{36, 39, 2}, {36, 40, -80}}},
         2},
        {"in both: the first takes it, the copy goes",
         {{{36, 40, -85}}, {{36, 40, -80}, {50, 1, 3}}},
         36,
         40,
         -70,
         false,
         {{{36, 40, -70}}, {{50, 1, 3}}},
         0},
        {"the last glyph", {{{1, 2, 3}}}, 199, 199, 4, false, {{{1, 2, 3}, {199, 199, 4}}}, 1},
        {"a glyph beyond the font", {{{1, 2, 3}}}, 200, 1, 4, true, {{{1, 2, 3}}}, 0},
        {"a value beyond 16 bits", {{{1, 2, 3}}}, 1, 1, 32768, true, {{{1, 2, 3}}}, 0},
    };
    for (const auto& c : cases) {
        auto font = FontWith(200, c.before);
        // Counted before Add, so the check below can require one extra table only in the case that
        // started with no kern table.
        const uint16_t tables = font->TableCount();
        TKerningModel m(*font);
        // Add returns an empty string when it succeeds and a message when it refuses; refused
        // cases must leave the contents untouched.
        EXPECT_EQ(m.Add(c.left, c.right, c.value).isEmpty(), !c.refused) << c.what;
        EXPECT_EQ(SubtablesOf(*font), c.after) << c.what;
        EXPECT_EQ(m.Selected(), c.selected) << c.what;
        // Row count must equal the total number of pairs across all subtables after the Add.
        EXPECT_EQ(m.rowCount(), [&] {
            int n = 0;
            for (const Pairs& p : c.after)
                n += int(p.size());
            return n;
        }()) << c.what;
        EXPECT_EQ(font->TableCount(), tables + (c.before.empty() ? 1 : 0)) << c.what;
        // The status says the value was changed in place exactly when some subtable held the pair
        // before. In the case "in both: the first takes it", it did, so the message is required.
        if (!c.refused) {
            bool existed = false;
            for (const Pairs& p : c.before)
                for (const auto& [l, r, v] : p)
                    existed |= l == c.left && r == c.right;
            EXPECT_EQ(m.Status().contains(QStringLiteral("its value was changed there")), existed)
                << c.what << ": " << m.Status().toStdString();
        }
    }
    // The first pair made the table with one horizontal version 0 subtable;
    // deleting it takes the table away.
    auto font = FontWith(200, {});
    // A font with no kern table at all, to check what the first Add creates and what the last
    // Delete removes.
    const uint16_t tables = font->TableCount();
    TKerningModel m(*font);
    m.Add(3, 4, 5);
    ASSERT_TRUE(font->HasKern());
    EXPECT_EQ(font->Kern->GetSubtable(0)->Coverage(), TKerningSubTable::kHorizontal);
    EXPECT_EQ(font->Kern->GetSubtable(0)->version, 0);
    // Deleting the only pair removes the whole table. The table count returns to where it was,
    // there are no rows, nothing is selected (-1), and a second Delete reports false.
    ASSERT_TRUE(m.Delete());
    EXPECT_FALSE(font->HasKern());
    EXPECT_EQ(font->TableCount(), tables);
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.Selected(), -1);
    EXPECT_FALSE(m.Delete());
}

TEST(KerningModel, AFullSubtableAndATableKeptUnreadRefuseAdd) {
    Pairs full;
    // Left k/100 and right k%100 give distinct pairs in ascending order. For example, k = 1 gives
    // (0, 1) and k = 101 gives (1, 1).
    for (int k = 0; k < int(TKerningModel::kMaxPairs); ++k)
        full.emplace_back(k / 100, k % 100, -1);
    auto font = FontWith(200, {full});
    TKerningModel m(*font);
    // A new pair into a subtable already holding kMaxPairs pairs is refused, and the count stays
    // at the limit.
    EXPECT_FALSE(m.Add(150, 150, 5).isEmpty());
    EXPECT_EQ(font->Kern->GetSubtable(0)->PairCount(), TKerningModel::kMaxPairs);
    // (0, 1) already sits at index 1 (k = 1), so changing its value does not grow the subtable and
    // is allowed.
    EXPECT_TRUE(m.Add(0, 1, 7).isEmpty()) << "an existing pair may still change";
    EXPECT_EQ(font->Kern->GetSubtable(0)->GetPair(1)->value, 7);
    // A subtable exactly at the limit must still serialize.
    EXPECT_NO_THROW(font->Kern->Write());

    // The Apple layout is kept as read; a new table would replace it.
    auto apple = FontWith(200, {});
    // The bytes go into RawTables and not into Kern, so the model sees a kern table it cannot
    // parse. It must then refuse every change and leave those bytes as they were.
    const Bytes raw{0, 1, 0, 0, 0, 0, 0, 0};
    apple->RawTables.push_back(TFTunknown{StringToTag("kern"), raw});
    TKerningModel kept(*apple);
    EXPECT_FALSE(kept.Editable());
    EXPECT_FALSE(kept.CanAdd());
    EXPECT_FALSE(kept.Add(1, 2, 3).isEmpty());
    EXPECT_FALSE(apple->HasKern());
    EXPECT_EQ(apple->FindRaw("kern")->data, raw);

    // With zero glyphs there is no valid id, so CanAdd is false even though there is no kern table
    // in the way.
    auto empty = FontWith(0, {});
    EXPECT_FALSE(TKerningModel(*empty).CanAdd()) << "no glyphs to kern";
}

TEST(KerningModel, PreviewsShowGlyphsOfTheFontOnly) {
    auto font = FontWith(200, {{{300, 5, -1}}});
    // Ids are clamped to 0 through numGlyphs - 1: 300 and 200 show as 199, and -4 shows as 0. The
    // caption wraps the clamped id in " [n]  ".
    const struct { int id, shown; } cases[] = {{300, 199}, {200, 199}, {199, 199}, {0, 0}, {-4, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TKerningModel::ClampGlyph(*font, c.id), c.shown) << c.id;
        EXPECT_EQ(TKerningModel::Caption(*font, c.id), QStringLiteral(" [%1]  ").arg(c.shown)) << c.id;
    }
}

// FreeType's unscaled kerning of a pair in a saved file.
struct TFreeTypeRead {
    // True only when FreeType opened the file as a face.
    bool Loaded = false;
    // Number of glyphs FT_Load_Glyph rejected.
    int FailedGlyphs = 0;
    // Unscaled horizontal kerning of the pair; stays 0 if the lookup fails.
    long Kerning = 0;
};

// Opens face 0 of the file, tries to load every glyph without scaling, and reads the pair's
// kerning in font units. If the library or the face cannot be set up, it returns the defaults, so
// Loaded stays false.
TFreeTypeRead ReadWithFreeType(const QString& path, int left, int right) {
    TFreeTypeRead r;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib))
        return r;
    FT_Face face = nullptr;
    if (!FT_New_Face(lib, path.toLocal8Bit().constData(), 0, &face)) {
        r.Loaded = true;
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_SCALE))
                ++r.FailedGlyphs;
        FT_Vector k{};
        // FT_KERNING_UNSCALED gives font units, so the result compares directly with the value
        // stored in the table, such as -55.
        if (!FT_Get_Kerning(face, FT_UInt(left), FT_UInt(right), FT_KERNING_UNSCALED, &k))
            r.Kerning = k.x;
        // The face is released before the library that owns it.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return r;
}

using KerningDialog = UiFixture;

// DejaVu Sans: one subtable of 2727 pairs. Through the command: the first
// row shows its pair, a typed value changes it, the Insert key adds a pair
// through the Add Kerning Pair dialog (its previews follow Left and Right),
// an existing pair added again changes its value, the Delete key deletes;
// Cancel keeps it all, and the saved table reads back the same elsewhere.
TEST_F(KerningDialog, EditsThroughTheCommandReachTheSavedFile) {
    const QString path = CopyOfDejaVu(QStringLiteral("kern.ttf"));
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    font.RemoveTableRecord("GPOS");  // the kern table is then what the dialog lists
    ASSERT_TRUE(font.HasKern());
    ASSERT_EQ(font.Kern->SubtableCount(), 1u);
    TKerningSubTable& sub = *font.Kern->GetSubtable(0);
    // Pair count before the dialog. Adds and deletes are checked against it, and fontTools must
    // count one more pair in the saved file.
    const size_t before = sub.PairCount();
    // A copy of the first pair. Its glyphs are used after the dialog to look up the value typed
    // into row 0.
    const TovlKerningPair first = *sub.GetPair(0);
    // A pair that DejaVu Sans does not have: "A" (36) and "W" (58) it has.
    const int left = 36, right = 37;
    // FindPair returns a negative index for a pair the subtable lacks.
    ASSERT_LT(sub.FindPair(left, right), 0);
    // Set only at the end of the handler, so the ASSERT after the command proves the whole
    // scripted sequence ran.
    bool ran = false;
    Modal.Queue([&](QDialog& d) {
        auto* form = qobject_cast<TKerningForm*>(&d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        QTableView* list = form->List();
        // One subtable, so there is no Table column (3 columns), one row per pair, and row 0 is
        // current.
        EXPECT_EQ(list->model()->rowCount(), int(before));
        EXPECT_EQ(list->model()->columnCount(), 3);
        EXPECT_EQ(list->currentIndex().row(), 0);
        EXPECT_EQ(form->ValueField()->text(), QString::number(first.value));
        EXPECT_EQ(form->LeftGroup()->title(), TKerningModel::Caption(font, first.left));
        // The caption is " [id] " followed by the glyph's name, so it must be longer than the bare
        // bracketed id plus two spaces.
        EXPECT_TRUE(form->LeftGroup()->title().startsWith(QStringLiteral(" [%1] ").arg(first.left)));
        EXPECT_GT(form->LeftGroup()->title().size(), QStringLiteral(" [%1]  ").arg(first.left).size())
            << "the glyph's PostScript name";

        form->ValueField()->setFocus();
        form->ValueField()->selectAll();
        // selectAll makes the typed text replace the old value. Each keystroke writes through to
        // the subtable, and the list then shows the edited five-wide text.
        QTest::keyClicks(form->ValueField(), QStringLiteral("-80"));
        EXPECT_EQ(sub.GetPair(0)->value, -80);
        EXPECT_EQ(list->model()->index(0, 2).data().toString(), "  -80");

        // Queues the Add Kerning Pair handler before the key or button that opens the dialog. l, r
        // and v are copied because the handler runs later.
        const auto add = [&](int l, int r, int v) {
            Modal.Queue([&, l, r, v](QDialog& a) {
                auto* pair = qobject_cast<TAddKerningPairForm*>(&a);
                EXPECT_NE(pair, nullptr);
                if (!pair)
                    return int(QDialog::Rejected);
                // The Left field accepts ids only up to the font's last glyph.
                EXPECT_EQ(pair->LeftField()->MaxValue(), font.NumGlyphs() - 1);
                pair->LeftField()->setText(QString::number(l));
                QTest::keyClicks(pair->RightField(), QString::number(r));  // after the 0 shown
                EXPECT_EQ(pair->RightGroup()->title(), TKerningModel::Caption(font, r))
                    << "the preview follows the typing";
                pair->ValueField()->setText(QString::number(v));
                pair->accept();
                return int(QDialog::Accepted);
            });
        };
        list->setFocus();
        add(left, right * 10, -33);  // 370: typed after the 0 the field showed
        QTest::keyClick(list, Qt::Key_Insert);
        // With a single subtable, a pair's index in the subtable is also its row in the list, so
        // added is used as the expected current row.
        const long added = sub.FindPair(left, uint16_t(right * 10));
        // The row checks below need a valid index, so the handler stops here and rejects the
        // dialog.
        if (added < 0) {
            ADD_FAILURE() << "the pair was not added";
            return int(QDialog::Rejected);
        }
        EXPECT_EQ(sub.PairCount(), before + 1);
        EXPECT_EQ(list->currentIndex().row(), int(added)) << "the new pair is selected";
        EXPECT_EQ(form->ValueField()->text(), "-33");

        // Adding the same glyphs again through the Add button keeps the pair count and row, and
        // only replaces the value.
        add(left, right * 10, -44);  // the same glyphs again: the value changes
        form->AddButton()->click();
        EXPECT_EQ(sub.PairCount(), before + 1);
        EXPECT_EQ(sub.GetPair(size_t(added))->value, -44);
        EXPECT_EQ(list->currentIndex().row(), int(added));

        // The Delete key removes the selected pair, bringing the subtable and the list back to the
        // count they started with.
        QTest::keyClick(list, Qt::Key_Delete);
        EXPECT_LT(sub.FindPair(left, uint16_t(right * 10)), 0);
        EXPECT_EQ(sub.PairCount(), before);
        EXPECT_EQ(list->model()->rowCount(), int(before));

        add(left, right * 10 + 1, -55);  // 371, kept for the saved file
        form->AddButton()->click();
        // None of the steps may have shown a message box.
        EXPECT_TRUE(Boxes.Shown().isEmpty());
        ran = true;
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralKerningItem"))->trigger();
    ASSERT_TRUE(ran);
    // The dialogs opened, in order: the Kerning form, then one Add form for the Insert key and one
    // for each Add button click.
    EXPECT_EQ(Modal.Shown(), (QStringList{"ovl::TKerningForm", "ovl::TAddKerningPairForm", "ovl::TAddKerningPairForm",
                                          "ovl::TAddKerningPairForm"}));
    EXPECT_TRUE(font.Modified);

    const QString saved = Dir.filePath(QStringLiteral("kern-saved.ttf"));
    // The font saved in memory must pass ots-sanitize and read back in fontTools with one more
    // pair. The pair added last must be -55 and the first pair the typed -80.
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    const TOtsVerdict ots = OtsSanitize(saved);
    EXPECT_TRUE(ots.Clean()) << ots.Lines.join(QLatin1Char('\n')).toStdString();
    const QString pairs =
        FontTools(saved, QStringLiteral("k = font['kern'].kernTables[0].kernTable\n"
                                        "order = font.getGlyphOrder()\n"
                                        "print(len(k), k[(order[%1], order[%2])], k[(order[%3], order[%4])])")
                             .arg(left)
                             .arg(right * 10 + 1)
                             .arg(first.left)
                             .arg(first.right));
    EXPECT_EQ(pairs.toStdString(), QStringLiteral("%1 -55 -80").arg(before + 1).toStdString());
    // FreeType must open the saved file, load every glyph, and read -55 for the added pair.
    const TFreeTypeRead ft = ReadWithFreeType(saved, left, right * 10 + 1);
    EXPECT_TRUE(ft.Loaded);
    EXPECT_EQ(ft.FailedGlyphs, 0);
    EXPECT_EQ(ft.Kerning, -55);
}

// A file whose kern table is the Apple layout: the dialog says it is kept,
// offers no Add, and the saved table is the same bytes.
TEST_F(KerningDialog, AnAppleKernTableIsKeptByteForByte) {
    const QString path = CopyOfDejaVu(QStringLiteral("apple.ttf"));
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    // Version 1.0 (32-bit), no subtables: what the reader keeps unparsed.
    const Bytes apple{0, 1, 0, 0, 0, 0, 0, 0};
    // With GPOS removed and the parsed kern table dropped, only the raw kern bytes remain for the
    // dialog to list.
    font.RemoveTableRecord("GPOS");
    font.Kern.reset();
    font.RawTables.push_back(TFTunknown{StringToTag("kern"), apple});
    Modal.Queue([&](QDialog& d) {
        auto* form = qobject_cast<TKerningForm*>(&d);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        // A table kept unread can be neither added to nor deleted from, and it shows no rows.
        EXPECT_FALSE(form->AddButton()->isEnabled());
        EXPECT_FALSE(form->DeleteButton()->isEnabled());
        EXPECT_EQ(form->List()->model()->rowCount(), 0);
        form->List()->setFocus();
        // Insert is pressed anyway; the check after the command confirms it opened no Add dialog.
        QTest::keyClick(form->List(), Qt::Key_Insert);
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralKerningItem"))->trigger();
    EXPECT_EQ(Modal.Shown(), QStringList{"ovl::TKerningForm"}) << "Insert opens nothing";
    const QString saved = Dir.filePath(QStringLiteral("apple-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    // fontTools reads back the raw table, and its hex must equal the eight bytes put in.
    EXPECT_EQ(FontTools(saved, QStringLiteral("print(font.reader['kern'].hex())")), "0001000000000000");
}

}  // namespace

namespace {

using ovl::test::SaveScreenshot;

// Glyph id by name, narrowed to the uint16_t ids the GPOS model takes.
uint16_t GlyphOf(const TFTfont& font, const char* name) { return uint16_t(GlyphByName(font, name)); }

using KerningGpos = UiFixture;

// DejaVu Sans kerns in GPOS (pair records and classes) and in its kern
// table: the dialog lists the GPOS pairs with names and characters, finds
// glyphs, expands a class on demand, and each edit reaches the pair alone in
// GPOS and the kern table; the saved font reads back so and passes
// ots-sanitize.
TEST_F(KerningGpos, PairsWithNamesClassesSearchAndEdits) {
    const QString path = CopyOfDejaVu(QStringLiteral("gpos.ttf"));
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    const uint16_t A = GlyphOf(font, "A"), V = GlyphOf(font, "V"), T = GlyphOf(font, "T"), o = GlyphOf(font, "o");
    // Filled inside the dialog handler and read again after saving, to check the class-pair edits
    // in the reloaded font.
    uint16_t classLeft = 0, classRight = 0, siblingRight = 0;
    int siblingBefore = 0;
    bool ran = false;
    Modal.Queue([&](QDialog& d) {
        auto* form = qobject_cast<TKerningForm*>(&d);
        // Without a GPOS model the dialog lists no GPOS pairs, and every step below would be
        // meaningless.
        if (!form || !form->GposModel()) {
            ADD_FAILURE() << "no GPOS list";
            return int(QDialog::Rejected);
        }
        form->show();
        TGposKerningModel& m = *form->GposModel();
        QTreeView* tree = form->Tree();
        EXPECT_TRUE(tree->isVisible());
        EXPECT_EQ(m.ExceptionCount(), 0) << "DejaVu Sans kerns by classes only";
        EXPECT_GT(m.ClassPairCount(), 500);
        // Top-level rows are the exception pairs followed by the class pairs. DejaVu Sans has no
        // exceptions, so all rows are class pairs.
        EXPECT_EQ(m.rowCount(), m.ExceptionCount() + m.ClassPairCount());
        EXPECT_EQ(tree->currentIndex().row(), 0) << "the first row is selected";
        // The glyph text is the id right-aligned in 5 characters, the name, then the character in
        // quotes.
        EXPECT_EQ(m.GlyphText(A), QStringLiteral("%1 A 'A'").arg(A, 5));

        // The find field: a name, a character, a number, and nothing.
        for (const QString& text : {QStringLiteral("A"), QStringLiteral("#%1").arg(A), QString::number(A)}) {
            // Lookup by name, by "#" plus the id, and by the bare id must all select a row whose
            // left glyph is A.
            form->FindField()->setText(text);
            EXPECT_TRUE(form->FindGlyph(text)) << text.toStdString();
            EXPECT_EQ(m.PairOf(tree->currentIndex()).first, A) << text.toStdString();
        }
        EXPECT_TRUE(form->FindGlyph(QStringLiteral("Ä")));
        // The character, its U+ code and its glyph name must resolve to the same glyph.
        EXPECT_EQ(m.PairOf(tree->currentIndex()).first, m.GlyphOfText(QStringLiteral("U+00C4")));
        EXPECT_EQ(m.GlyphOfText(QStringLiteral("Adieresis")), m.GlyphOfText(QStringLiteral("U+00C4")));
        EXPECT_FALSE(form->FindGlyph(QStringLiteral("nosuchglyph")));
        EXPECT_TRUE(form->StatusLine()->text().contains(QStringLiteral("No glyph")));

        // A class pair expands to the pairs of its classes; a pair of it that
        // no record names comes from the class.
        const QModelIndex classRow = m.index(m.ExceptionCount(), 0);
        EXPECT_FALSE(m.IsPair(classRow));
        EXPECT_TRUE(m.hasChildren(classRow));
        tree->expand(classRow);
        QModelIndex member;
        // Takes the first child whose Kind column says "class", a pair that comes from the classes
        // and not from a record.
        for (int k = 0; k < m.rowCount(classRow) && !member.isValid(); ++k) {
            const QModelIndex at = m.index(k, 0, classRow);
            if (m.index(k, TGposKerningModel::KindColumn, classRow).data().toString() == QStringLiteral("class"))
                member = at;
        }
        if (!member.isValid()) {
            ADD_FAILURE() << "no pair from a class";
            return int(QDialog::Rejected);
        }
        std::tie(classLeft, classRight) = m.PairOf(member);
        // Looks for another class pair with the same left glyph but a different right glyph, and
        // records its value. Editing classLeft and classRight must leave this sibling's value
        // alone.
        for (int k = 0; k < m.rowCount(classRow); ++k) {
            const auto [l, r] = m.PairOf(m.index(k, 0, classRow));
            if (l == classLeft && r != classRight && font.Post &&
                m.index(k, TGposKerningModel::KindColumn, classRow).data().toString() == "class") {
                siblingRight = r;
                siblingBefore = m.ValueOf(m.index(k, 0, classRow));
                break;
            }
        }
        EXPECT_NE(siblingRight, 0) << "another pair of the same classes";
        form->FindField()->setText(QStringLiteral("A"));
        EXPECT_TRUE(form->FindGlyph(QStringLiteral("A")));
        tree->collapseAll();
        tree->expand(classRow);
        tree->setCurrentIndex(m.index(2, 0, classRow));
        // With no exceptions the row is 0; otherwise the scroll starts two rows above the first
        // class pair.
        tree->scrollTo(m.index(m.ExceptionCount() - 2 > 0 ? m.ExceptionCount() - 2 : 0, 0),
                       QAbstractItemView::PositionAtTop);
        EXPECT_TRUE(SaveScreenshot(form, QStringLiteral("kerning-names")));

        // Edits: typed into the value field, through Add, and Delete.
        const auto type = [&](uint16_t l, uint16_t r, int value) {
            // The selection is retried once if the current row is not a pair, such as when a class
            // row was selected.
            form->SelectPair(l, r);
            if (!m.IsPair(tree->currentIndex()))
                form->SelectPair(l, r);
            form->ValueField()->setFocus();
            form->ValueField()->selectAll();
            QTest::keyClicks(form->ValueField(), QString::number(value));
        };
        type(A, V, -123);
        // Typing a value for a pair that only a class kerns turns it into an exception: its Kind
        // becomes "pair" among the top-level rows.
        type(classLeft, classRight, 77);
        EXPECT_EQ(m.ValueOf(m.Find(A, V)), -123);
        EXPECT_EQ(m.ValueOf(m.Find(classLeft, classRight)), 77);
        EXPECT_EQ(m.index(m.Find(classLeft, classRight).row(), TGposKerningModel::KindColumn).data().toString(), "pair")
            << "now an exception";
        EXPECT_EQ(m.ValueOf(m.Find(classLeft, siblingRight)), siblingBefore);
        // The status line reports that the edit also reached the kern table.
        EXPECT_TRUE(form->StatusLine()->text().contains(QStringLiteral("kern table")));

        Modal.Queue([&](QDialog& a) {
            // The handler is queued just before the Add click, so the dialog it receives is the
            // Add Kerning Pair form.
            auto& add = static_cast<TAddKerningPairForm&>(a);
            add.LeftField()->setText(QString::number(T));
            add.RightField()->setText(QString::number(o));
            add.ValueField()->setText(QStringLiteral("45"));
            add.accept();
            return int(QDialog::Accepted);
        });
        form->AddButton()->click();
        EXPECT_EQ(m.ValueOf(m.Find(T, o)), 45);
        // After the Add, the new pair T, o is the current row.
        EXPECT_EQ(m.PairOf(tree->currentIndex()), std::make_pair(T, o));

        // Deleting the exception of a class pair gives the class back; a pair
        // only a class kerns is deleted with a 0 exception.
        form->SelectPair(classLeft, classRight);
        form->DeleteButton()->click();
        const QModelIndex back = m.Find(classLeft, classRight);
        // With the exception gone, the pair reads the class value again, which is not 77, and its
        // Kind is "class".
        EXPECT_NE(m.ValueOf(back), 77);
        EXPECT_EQ(m.index(back.row(), TGposKerningModel::KindColumn, back.parent()).data().toString(), "class");
        form->SelectPair(classLeft, siblingRight);
        form->DeleteButton()->click();
        // The sibling has no exception to delete, so Delete stores a 0 exception for it.
        EXPECT_EQ(m.ValueOf(m.Find(classLeft, siblingRight)), 0);
        EXPECT_TRUE(Boxes.Shown().isEmpty())
            << (Boxes.Shown().isEmpty() ? "" : Boxes.Shown().front().Text.toStdString());
        ran = true;
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralKerningItem"))->trigger();
    ASSERT_TRUE(ran);

    const QString saved = Dir.filePath(QStringLiteral("gpos-saved.ttf"));
    ASSERT_TRUE(font.SaveToFile(saved.toStdString()));
    const TOtsVerdict ots = OtsSanitize(saved);
    EXPECT_TRUE(ots.Clean()) << ots.Lines.join(QLatin1Char('\n')).toStdString();
    // Reload the saved file and check both tables. In GPOS, A, V is -123 and T, o is 45, and the
    // sibling's 0 exception reads as 0. In kern, the sibling is absent altogether.
    TFTfont back;
    ASSERT_TRUE(back.LoadFromFile(saved.toStdString()));
    const TFontKerning kerning(back);
    const otl::TGposKerning& gpos = kerning.Gpos();
    EXPECT_EQ(gpos.ValueOf(A, V).value, -123);
    EXPECT_EQ(gpos.ValueOf(T, o).value, 45);
    EXPECT_EQ(gpos.ValueOf(classLeft, siblingRight).value, 0);
    const TKerningSubTable& sub = *back.Kern->GetSubtable(0);
    EXPECT_EQ(sub.GetPair(size_t(sub.FindPair(A, V)))->value, -123);
    EXPECT_EQ(sub.GetPair(size_t(sub.FindPair(T, o)))->value, 45);
    EXPECT_LT(sub.FindPair(classLeft, siblingRight), 0) << "0 in GPOS: out of the kern table";
}

// Cancel gives back the GPOS and kern tables as they were, byte for byte.
TEST_F(KerningGpos, CancelPutsBothTablesBack) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("cancel.ttf")));
    TFTfont& font = *Form->CurrentOverview()->Document();
    // Snapshots taken before the dialog: the raw GPOS bytes, and the kern table as it serializes.
    const Bytes gpos = font.FindRaw("GPOS")->data, kern = font.Kern->Write();
    Modal.Queue([&](QDialog& d) {
        auto* form = qobject_cast<TKerningForm*>(&d);
        if (!form || !form->GposModel()) {
            ADD_FAILURE() << "no GPOS list";
            return int(QDialog::Rejected);
        }
        form->show();
        const uint16_t A = GlyphOf(font, "A"), V = GlyphOf(font, "V");
        form->SelectPair(A, V);
        form->ValueField()->setFocus();
        form->ValueField()->selectAll();
        QTest::keyClicks(form->ValueField(), QStringLiteral("-123"));
        // Edits write into the font while the dialog is open. Rejecting the dialog must therefore
        // undo them, which the checks after the command confirm.
        EXPECT_NE(font.FindRaw("GPOS")->data, gpos) << "the edit reached the font";
        return int(QDialog::Rejected);
    });
    FindCommand(*Form, QStringLiteral("GeneralKerningItem"))->trigger();
    EXPECT_EQ(font.FindRaw("GPOS")->data, gpos);
    EXPECT_EQ(font.Kern->Write(), kern);
}

// FreeSerif kerns Latin, Greek, Cyrillic and more with lookups of their
// own: the script field switches the list, and an edit reaches the script
// listed only.
TEST(KerningGposModel, EachScriptListsAndEditsItsOwnLookups) {
    TFTfont font;
    ASSERT_TRUE(font.LoadFromFile("/usr/share/fonts/truetype/freefont/FreeSerif.ttf"));
    TGposKerningModel m(font);
    // The list starts on the Latin script.
    EXPECT_EQ(m.Script(), "latn");
    EXPECT_TRUE(m.Scripts().contains("grek") && m.Scripts().contains("cyrl")) << m.Scripts().join(' ').toStdString();
    const uint16_t A = GlyphOf(font, "A"), V = GlyphOf(font, "V");
    const int latin = m.ValueOf(m.Find(A, V));
    EXPECT_NE(latin, 0);
    QString status;
    // Switching to Cyrillic lists that script's own lookups. The A, V value there is kept only for
    // the failure message.
    ASSERT_TRUE(m.SetScript("cyrl"));
    const int cyrillic = m.ValueOf(m.Find(A, V));
    // Set returns an empty string on success and writes its message into status.
    ASSERT_TRUE(m.Set(A, V, -321, status).isEmpty());
    EXPECT_EQ(m.ValueOf(m.Find(A, V)), -321);
    ASSERT_TRUE(m.SetScript("latn"));
    // The Cyrillic edit must not change the value the Latin lookups give A, V.
    EXPECT_EQ(m.ValueOf(m.Find(A, V)), latin) << "Latin text keeps its kerning (Cyrillic had " << cyrillic << ")";
    // An unknown script tag is refused.
    EXPECT_FALSE(m.SetScript("zzzz"));
}

// A GPOS whose kern lookup points past the table's end: the dialog says
// why, offers no change, and the table is saved as it was read.
TEST_F(KerningGpos, ADamagedTableIsShownReadOnlyAndKept) {
    const QString path = CopyOfDejaVu(QStringLiteral("damaged.ttf"));
    Form->Files().OpenFontFile(path);
    TFTfont& font = *Form->CurrentOverview()->Document();
    TFTunknown* gpos = nullptr;
    // Finds the raw GPOS table so its bytes can be damaged in place.
    for (TFTunknown& t : font.RawTables)
        if (t.tag == StringToTag("GPOS"))
            gpos = &t;
    ASSERT_NE(gpos, nullptr);
    // The lookup list's offset (bytes 8-9) beyond the table.
    gpos->data[8] = 0xFF;
    gpos->data[9] = 0xF0;
    // Copy of the damaged bytes, which the table must still equal after the dialog closes.
    const Bytes damaged = gpos->data;
    Modal.Queue([&](QDialog& d) {
        auto* form = qobject_cast<TKerningForm*>(&d);
        if (!form || !form->GposModel()) {
            ADD_FAILURE() << "no GPOS list";
            return int(QDialog::Rejected);
        }
        form->show();
        // An unreadable table makes the model read-only, with a notice that says so, and disables
        // Add, Delete and the value field.
        EXPECT_FALSE(form->GposModel()->Editable());
        EXPECT_TRUE(form->GposModel()->Notice().contains(QStringLiteral("cannot be read")))
            << form->GposModel()->Notice().toStdString();
        EXPECT_FALSE(form->AddButton()->isEnabled());
        EXPECT_FALSE(form->DeleteButton()->isEnabled());
        EXPECT_FALSE(form->ValueField()->isEnabled());
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GeneralKerningItem"))->trigger();
    EXPECT_EQ(gpos->data, damaged);
    std::string status, why;
    // Setting a pair through TFontKerning is refused too, and the reason it gives names GPOS.
    EXPECT_FALSE(TFontKerning(font).Set(1, 2, 3, status, why));
    EXPECT_NE(why.find("GPOS"), std::string::npos) << why;
}

}  // namespace
