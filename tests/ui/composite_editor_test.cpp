// The composite glyph editor: its rules on DejaVu Sans (stepping, offsets,
// scales and rotations stored whole, adding with cycles and nesting
// refused, deleting), the window driven from the overview, the empty-glyph
// question, and what outside tools read after a save.
#include "ui_fixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include "app/commands/editor_commands.h"
#include "dialogs/glyph_preview.h"
#include "editor/comp_add_glyph.h"
#include "editor/composite_editor.h"
#include "editor/empty_glyph_form.h"
#include "editor/glyph_edit_form.h"
#include "outside_tools.h"
#include "render/glyph_drawing.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// Loads DejaVu Sans into a fresh font object. A failed load is only a non-fatal expectation, so
// the caller still gets the object back and the test goes on.
std::unique_ptr<TFTfont> LoadDejaVu() {
    auto font = std::make_unique<TFTfont>();
    EXPECT_TRUE(font->LoadFromFile(kDejaVu));
    return font;
}

// Glyph number (id + 1) of a PostScript name, 0 when there is none.
int Named(const TFTfont& font, const char* name) {
    // The post table entries run in glyph order, so entry i belongs to glyph id i. That is why a
    // match returns i + 1, the 1-based glyph number that the model and the glyf calls take.
    const auto& entries = font.Post->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const TNameFormat2& e = entries[i];
        // Indices below kFirstOwnIndex point into the standard Macintosh name list; any other
        // entry carries its own name string.
        const std::string n = e.index < TFTpost::kFirstOwnIndex ? StandardMacGlyphNames[e.index] : e.name;
        if (n == name)
            return int(i) + 1;
    }
    // 0 stands for no glyph by that name, which is why callers assert a positive result before
    // using it.
    return 0;
}

// Renders the glyph into a 200 × 200 buffer at a fixed size and position. The result only says
// whether drawing worked, which the nesting test uses to find the depth the renderer still
// accepts.
bool Draws(const TFTfont& font, int glyph) {
    TPixelBuffer buffer(200, 200, 0xFFFFFFFFu);
    return DrawGlyphToBitmap(font, glyph, 50, -1, 20, 20, TScreenResolution{96, 96}, buffer);
}

// PreviewGeometry is checked against fixed pictures first; then the model's own factor is stepped
// through its cycle.
TEST(CompositeEditorModel, PreviewGeometryBySizeFactor) {
    // The main picture of 414 × 410: 1.5 × 45 = 67.5 rounds to 68 (halves to even).
    const struct {
        double factor;
        int size, x, y;
    } cases[] = {{1.0, 180, 72, 115}, {0.5, 90, 139, 60}, {0.25, 45, 173, 32}};
    for (const auto& c : cases) {
        const TPreviewGeometry g = PreviewGeometry(414, 410, c.factor);
        EXPECT_EQ(g.Size, c.size) << c.factor;
        EXPECT_EQ(g.OriginX, c.x) << c.factor;
        EXPECT_EQ(g.OriginY, c.y) << c.factor;
    }
    // Twice the pixels: twice the lift.
    EXPECT_EQ(PreviewGeometry(828, 820, 0.5, 2.0).OriginY, (820 - (400 + 180)) / 2);
    // The component picture keeps the plain geometry.
    EXPECT_EQ(PreviewGeometry(158, 130).Size, 69);
    EXPECT_EQ(PreviewGeometry(158, 130).OriginY, 30);

    auto font = LoadDejaVu();
    TCompositeEditorModel m(*font, Named(*font, "Aacute"));
    EXPECT_EQ(m.PreviewFactor(), 1.0);
    // Each NextPreviewFactor call moves 1.0 → 0.5 → 0.25 and then wraps back to 1.0, starting from
    // the 1.0 a new model holds.
    for (double next : {0.5, 0.25, 1.0}) {
        m.NextPreviewFactor();
        EXPECT_EQ(m.PreviewFactor(), next);
    }
}

// Stepping must not mark the font modified; an edit must write the scales or offsets into the
// stored record at once and leave its other fields alone.
TEST(CompositeEditorModel, StepsAndStoresWholeRecords) {
    auto font = LoadDejaVu();
    const int glyph = Named(*font, "onequarter");
    ASSERT_GT(glyph, 0);
    TCompositeEditorModel m(*font, glyph);
    // In DejaVu Sans onequarter is built from three components, and a new model shows the first of
    // them.
    ASSERT_EQ(m.Count(), 3);
    EXPECT_EQ(m.Current(), 1);
    EXPECT_EQ(m.CountText(), QStringLiteral("1 of 3 glyphs"));
    EXPECT_TRUE(m.GroupsEnabled());
    EXPECT_TRUE(m.PositionEnabled());
    EXPECT_TRUE(m.PositionNote().isEmpty());
    m.SetCurrent(3);
    EXPECT_EQ(m.CountText(), QStringLiteral("3 of 3 glyphs"));
    // An index past the count is held at the last component (3) rather than refused.
    m.SetCurrent(9);
    EXPECT_EQ(m.Current(), 3) << "held within the components";
    m.SetCurrent(2);
    // Moving between components alone leaves the font unmodified.
    EXPECT_FALSE(font->Modified);
    // Reads component 2 (vector index 1) straight from the glyph on each call, so every check sees
    // what the model actually stored.
    const auto stored = [&] { return font->Glyf->Composite(glyph)->components[1]; };
    const TGlyphComponent before = stored();

    // Directions in thousandths; out of range typed values are held.
    const struct {
        int x, y;
        double xscale, yscale;
        int shownX, shownY;
    } directions[] = {{1500, 1000, 1.5, 1.0, 1500, 1000},
                      {2500, 1000, 1.999, 1.0, 1999, 1000},
                      {-2500, -700, -2.0, -0.7, -2000, -700},
                      {1000, 1000, 1.0, 1.0, 1000, 1000}};
    for (const auto& d : directions) {
        m.SetDirections(d.x, d.y);
        EXPECT_EQ(stored().xscale, d.xscale) << d.x;
        EXPECT_EQ(stored().yscale, d.yscale) << d.x;
        EXPECT_EQ(m.XDirection(), d.shownX) << d.x;
        EXPECT_EQ(m.YDirection(), d.shownY) << d.x;
    }
    EXPECT_TRUE(font->Modified);
    // SetDirections returns whether it stored anything; the last row already set 1000, 1000.
    EXPECT_FALSE(m.SetDirections(1000, 1000)) << "the same values store nothing";
    // Offsets are held to the signed 16-bit range, so 40000 is stored as 32767 while −100 passes
    // unchanged.
    EXPECT_TRUE(m.SetOffsets(40000, -100));
    EXPECT_EQ(stored().dx, 32767);
    EXPECT_EQ(stored().dy, -100);
    // Only what was edited changed.
    TGlyphComponent expected = before;
    expected.dx = 32767;
    expected.dy = -100;
    EXPECT_EQ(stored(), expected);
}

TEST(CompositeEditorModel, RotationsSetExactMatrices) {
    auto font = LoadDejaVu();
    const int glyph = Named(*font, "Aacute");
    TCompositeEditorModel m(*font, glyph);
    // Component 2 of Aacute is the acute accent; its stored x offset of 1212 is checked after
    // every rotation.
    m.SetCurrent(2);
    const auto stored = [&] { return font->Glyf->Composite(glyph)->components[1]; };
    using R = TCompositeEditorModel;
    // Each row sets a rotation and lists the stored matrix (xscale, scale01, scale10, yscale),
    // whether the scale fields stay editable and the directions shown. 90 stores 0, −1, 1, 0; None
    // clears twoByTwo and stores unit scales, shown as 1000. The row order covers every switch: 90
    // to 270, 270 to None, None to 270, 270 to 90 and 90 back to None.
    const struct {
        R::TRotation set;
        bool twoByTwo;
        double xs, s01, s10, ys;
        bool scaleEnabled;
        int shownX, shownY;
    } cases[] = {
        {R::Rotation90, true, 0, -1, 1, 0, false, 0, 0},        {R::Rotation270, true, 0, 1, -1, 0, false, 0, 0},
        {R::RotationNone, false, 1, 1, 1, 1, true, 1000, 1000}, {R::Rotation270, true, 0, 1, -1, 0, false, 0, 0},
        {R::Rotation90, true, 0, -1, 1, 0, false, 0, 0},        {R::RotationNone, false, 1, 1, 1, 1, true, 1000, 1000},
    };
    for (const auto& c : cases) {
        m.SetRotation(c.set);
        const TGlyphComponent k = stored();
        EXPECT_EQ(k.twoByTwo, c.twoByTwo) << c.set;
        EXPECT_EQ(k.xscale, c.xs) << c.set;
        EXPECT_EQ(k.scale01, c.s01) << c.set;
        EXPECT_EQ(k.scale10, c.s10) << c.set;
        EXPECT_EQ(k.yscale, c.ys) << c.set;
        EXPECT_EQ(m.Rotation(), c.set);
        EXPECT_EQ(m.ScaleEnabled(), c.scaleEnabled) << c.set;
        EXPECT_EQ(m.XDirection(), c.shownX);
        EXPECT_EQ(m.YDirection(), c.shownY);
        EXPECT_EQ(k.dx, 1212) << "the offset stays";
    }
    // The previous row already left the component at None, so SetRotation returns false and stores
    // nothing.
    EXPECT_FALSE(m.SetRotation(R::RotationNone)) << "None on a plain component changes nothing";

    // Which button a matrix read from a file checks.
    const struct {
        bool twoByTwo;
        double s01, s10;
        R::TRotation shown;
    } read[] = {{false, 0, 0, R::RotationNone},      {true, 1, 1, R::RotationNone}, {true, 1, -1, R::Rotation270},
                {true, 1, 0.5, R::Rotation270},      {true, -1, 1, R::Rotation90},  {true, 0.25, 1, R::Rotation90},
                {true, 0.5, -0.5, R::RotationOther}, {true, 0, 0, R::RotationOther}};
    for (const auto& c : read) {
        // Writes the first component's matrix in the glyph directly, behind the model's back.
        // SetCurrent(1) then makes the model read the record again before Rotation is checked.
        TGlyphComponent& k = font->Glyf->Composite(glyph)->components[0];
        k.twoByTwo = c.twoByTwo;
        k.scale01 = c.s01;
        k.scale10 = c.s10;
        m.SetCurrent(1);
        EXPECT_EQ(m.Rotation(), c.shown) << c.s01 << " " << c.s10;
    }
    EXPECT_TRUE(m.ScaleEnabled()) << "a matrix of no rotation keeps its scales editable";
}

TEST(CompositeEditorModel, AddsAndDeletesComponents) {
    auto font = LoadDejaVu();
    const int glyph = Named(*font, "onequarter");
    TCompositeEditorModel m(*font, glyph);
    m.SetCurrent(2);
    const int b = Named(*font, "B");
    // Add takes the 0-based glyph id, hence b − 1 from the 1-based Named. The component is
    // appended as number 4 and made current, with zero offsets, unit scales, no 2 × 2 matrix and
    // XY offsets rather than points.
    EXPECT_EQ(m.Add(b - 1), TCompositeEditorModel::Added);
    EXPECT_EQ(m.Count(), 4);
    EXPECT_EQ(m.Current(), 4) << "the new component is shown";
    EXPECT_EQ(m.CountText(), QStringLiteral("4 of 4 glyphs"));
    const TGlyphComponent& k = m.Component();
    EXPECT_EQ(k.glyphIndex, b - 1);
    EXPECT_EQ(k.dx, 0);
    EXPECT_EQ(k.dy, 0);
    EXPECT_EQ(k.xscale, 1.0);
    EXPECT_EQ(k.yscale, 1.0);
    EXPECT_FALSE(k.twoByTwo);
    EXPECT_TRUE(k.argsAreXYValues);
    EXPECT_EQ(m.XDirection(), 1000);
    EXPECT_TRUE(font->Modified);

    // Deleting the second of four shows the first; deleting the first stays on the first.
    m.SetCurrent(2);
    // Keeps the glyph id of component 3 so the test can check that it slides into slot 2 once slot
    // 2 is deleted.
    const uint16_t third = font->Glyf->Composite(glyph)->components[2].glyphIndex;
    // Deleting the second of four makes the one before it, the first, current.
    EXPECT_TRUE(m.Delete());
    EXPECT_EQ(m.Current(), 1);
    EXPECT_EQ(font->Glyf->Composite(glyph)->components[1].glyphIndex, third) << "later components move down";
    // Three deletes from the first component leave counts of 2, 1 and 0. Current stays 1 while
    // anything is left and drops to 0 when the glyph has no components.
    for (int left = 2; left >= 0; --left) {
        EXPECT_TRUE(m.Delete());
        EXPECT_EQ(m.Count(), left);
        EXPECT_EQ(m.Current(), left ? 1 : 0);
    }
    // With no components the label loses its "N of" part, every group is disabled, and Delete,
    // SetOffsets and SetRotation each return false.
    EXPECT_EQ(m.CountText(), QStringLiteral("0 glyphs"));
    EXPECT_FALSE(m.CanDelete());
    EXPECT_FALSE(m.GroupsEnabled());
    EXPECT_FALSE(m.PositionEnabled());
    EXPECT_FALSE(m.ScaleEnabled());
    EXPECT_FALSE(m.Delete());
    EXPECT_FALSE(m.SetOffsets(5, 5));
    EXPECT_FALSE(m.SetRotation(TCompositeEditorModel::Rotation90));
}

// Add must refuse the glyph itself, any glyph that reaches it through nesting, and any addition
// that would nest deeper than the renderer can still draw.
TEST(CompositeEditorModel, RefusesCyclesAndNestingPastTheLimit) {
    auto font = LoadDejaVu();
    TFTglyf& glyf = *font->Glyf;
    using R = TCompositeEditorModel;
    const int aacute = Named(*font, "Aacute"), quarter = Named(*font, "onequarter"), a = Named(*font, "A");
    // onequarter comes to contain Aacute.
    ASSERT_GT(glyf.AddComponent(quarter, uint16_t(aacute - 1)), 0);

    // A chain of composites c[0] > c[1] > ... > c[15] > A: c[0] nests 16 levels.
    std::vector<int> chain;
    // Takes 17 simple glyphs from the end of the glyph list that no glyph uses as a component, so
    // turning them into composites only changes glyphs that nothing else refers to.
    for (int g = glyf.Count(); g >= 1 && chain.size() < 17; --g)
        if (glyf.Kind(g) == GlyphSimple && !glyf.IsUsedAsComponent(g))
            chain.push_back(g);
    ASSERT_EQ(chain.size(), 17u);
    const int host = chain.back();  // a composite of its own, used by nobody
    chain.pop_back();
    for (int g : chain)
        glyf.SetKind(g, GlyphComposite);
    glyf.SetKind(host, GlyphComposite);
    // Links each chain glyph to the next by 0-based id and the last one to A. That gives chain[0]
    // 16 composite levels, which the following assertion confirms still draw.
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        glyf.AddComponent(chain[i], uint16_t(chain[i + 1] - 1));
    glyf.AddComponent(chain.back(), uint16_t(a - 1));
    ASSERT_TRUE(Draws(*font, chain[0])) << "16 levels draw";

    const int eacute = Named(*font, "Eacute");
    // Each case opens a fresh model on the glyph and tries to add the component. The count grows
    // only for Added, and both draw checks confirm that no accepted addition pushed the glyph or
    // chain[0] past what draws. Accepted additions stay in the font for the later cases.
    const struct {
        const char* what;
        int glyph, component;
        R::TAddResult result;
    } cases[] = {
        {"the glyph itself", aacute, aacute, R::SourceGlyph},
        {"a glyph containing it", aacute, quarter, R::ContainsSource},
        {"a simple glyph", eacute, a, R::Added},
        {"a composite that does not reach it", eacute, aacute, R::Added},
        {"a 16-level chain under a new level", host, chain[0], R::ContainsSource},
        {"a 15-level chain under a new level", host, chain[1], R::Added},
        // chain[14] has 14 composites above it: at most 2 levels fit below it.
        {"2 levels under a glyph with 14 above", chain[14], quarter, R::ContainsSource},
        {"1 level under a glyph with 14 above", chain[14], aacute, R::Added},
        {"a chain reaching the glyph", chain[15], chain[0], R::ContainsSource},
    };
    for (const auto& c : cases) {
        TCompositeEditorModel m(*font, c.glyph);
        const int before = m.Count();
        EXPECT_EQ(m.Add(c.component - 1), c.result) << c.what;
        EXPECT_EQ(m.Count(), before + (c.result == R::Added)) << c.what;
        EXPECT_TRUE(Draws(*font, c.glyph)) << c.what;
        EXPECT_TRUE(Draws(*font, chain[0])) << c.what;
    }
    // What was refused as too deep would indeed not draw.
    glyf.AddComponent(host, uint16_t(chain[0] - 1));
    EXPECT_FALSE(Draws(*font, host));
    // Too deep and cyclic additions share the ContainsSource result, and so share one message.
    EXPECT_EQ(R::RefusalText(R::SourceGlyph), QStringLiteral("You can't use the source glyph"));
    EXPECT_EQ(R::RefusalText(R::ContainsSource),
              QStringLiteral("You can't use this glyph: it contains the source glyph."));
}

// A component placed by matching points must keep its point pair through edits of scale and
// rotation, and must refuse offset edits.
TEST(CompositeEditorModel, PointMatchedComponentKeepsItsPoints) {
    auto font = LoadDejaVu();
    const int glyph = Named(*font, "Aacute");
    TGlyphComponent& k = font->Glyf->Composite(glyph)->components[1];
    // Setting argsAreXYValues to false switches the record from offsets to the point pair in
    // point1 and point2.
    k.argsAreXYValues = false;
    k.dx = k.dy = 0;
    k.point1 = 4;  // A's top right, to Acute's second point
    k.point2 = 1;
    TCompositeEditorModel m(*font, glyph);
    m.SetCurrent(2);
    // Position editing is disabled while scale stays editable, and PositionNote names both points
    // in the order point1, point2.
    EXPECT_FALSE(m.PositionEnabled());
    EXPECT_TRUE(m.ScaleEnabled());
    EXPECT_EQ(m.PositionNote(), QStringLiteral("Placed by points 4 and 1"));
    // SetOffsets returns false here, but directions and rotation still store and leave point1 and
    // point2 untouched.
    EXPECT_FALSE(m.SetOffsets(100, 100));
    EXPECT_TRUE(m.SetDirections(500, 500));
    const TGlyphComponent& now = font->Glyf->Composite(glyph)->components[1];
    EXPECT_FALSE(now.argsAreXYValues);
    EXPECT_EQ(now.point1, 4);
    EXPECT_EQ(now.point2, 1);
    EXPECT_EQ(now.xscale, 0.5);
    EXPECT_TRUE(m.SetRotation(TCompositeEditorModel::Rotation90));
    EXPECT_EQ(now.point1, 4);
    // The first component (A) is placed by offsets, so position editing comes back and the note is
    // empty again.
    m.SetCurrent(1);
    EXPECT_TRUE(m.PositionEnabled());
    EXPECT_TRUE(m.PositionNote().isEmpty());

    // Saved and read back by fontTools: still placed by its points.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.ttf"));
    ASSERT_TRUE(font->SaveToFile(path.toStdString()));
    // The query is "k:" followed by the 0-based glyph id. The reply shows A at 0 0, then Acute
    // with p=4,1 for its points and t= for the rotation 90 matrix set above.
    EXPECT_EQ(FontTools(path, {QStringLiteral("k:%1").arg(glyph - 1)}),
              QStringList{QStringLiteral("A 0 0;Acute p=4,1 t=0,-1,1,0")});
    // Only ots-sanitize messages that are new compared with the unedited font count as failures;
    // FreeType must report no errors at all.
    for (const std::string& message : NewOtsMessages(QString::fromLatin1(kDejaVu), path))
        ADD_FAILURE() << "ots-sanitize: " << message;
    EXPECT_EQ(FreeTypeErrors(path), QStringList{});
}

// The Add Glyph model starts at glyph 0 and holds its index to 0 .. glyph count − 1, so 100000
// gives the last glyph and −3 gives 0.
TEST(CompAddGlyphModel, CaptionAndRange) {
    auto font = LoadDejaVu();
    TCompAddGlyphModel m(*font);
    EXPECT_EQ(m.GlyphIndex(), 0);
    // The caption has a space on each side; the window test expects the group title in the same
    // format.
    EXPECT_EQ(m.Caption(), QStringLiteral(" Glyph: 0 "));
    m.SetGlyphIndex(100000);
    EXPECT_EQ(m.GlyphIndex(), font->Glyf->Count() - 1);
    m.SetGlyphIndex(-3);
    EXPECT_EQ(m.GlyphIndex(), 0);
}

}  // namespace

namespace {

using CompositeEditor = UiFixture;

// The x of the mean black pixel of a picture.
double MeanBlackX(const QImage& image) {
    // A pixel counts as black when its gray value is under 128. The result is −1 for a picture
    // with no black pixels.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                sum += x;
                ++n;
            }
    return n ? sum / n : -1;
}

// Only pure white passes, so any antialiased gray pixel makes the picture count as drawn.
bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

// Types `text` into a field and ends with `key` (Enter or Tab).
void Type(QSpinBox* field, const QString& text, Qt::Key key) {
    // Selecting everything first makes the typed text replace the field's content instead of
    // adding to it.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, key);
}

TEST_F(CompositeEditor, StepsEditsAddsDeletesAndEmptiesTheGlyph) {
    // Works on a copy, so the edits and the font's modified state never touch kDejaVu itself.
    const QString path = CopyOfDejaVu(QStringLiteral("composite.ttf"));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    TFTfont& font = *o->Document();
    const int glyph = Named(font, "onequarter");
    const int b = Named(font, "B");
    ASSERT_GT(glyph, 0);
    // Takes a 1-based component number, matching the scroll bar and the count label, and reads the
    // record fresh on each call.
    const auto component = [&](int k) { return font.Glyf->Composite(glyph)->components[size_t(k - 1)]; };
    bool ran = false;
    // The queued handler runs when the editor's modal window opens, and its return value becomes
    // that window's result.
    Modal.Queue([&](QDialog& d) {
        auto* e = qobject_cast<TGlyphEditCompositeForm*>(&d);
        if (!e) {
            ADD_FAILURE() << "not the composite editor";
            return int(QDialog::Rejected);
        }
        // The window is shown and exposed before any key or mouse event is sent to it.
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(d.windowTitle(), path + QStringLiteral(" onequarter"));
        EXPECT_EQ(d.focusWidget(), e->AddButton());
        auto* label = d.findChild<QLabel*>(QStringLiteral("LabelNOG"));
        EXPECT_EQ(label->text(), QStringLiteral("1 of 3 glyphs"));
        // The component picture's keys move the scroll bar.
        e->ComponentPreview()->setFocus();
        // The picture passes End and Up on to the scroll bar: End goes to the last component, Up
        // goes back one.
        QTest::keyClick(e->ComponentPreview(), Qt::Key_End);
        EXPECT_EQ(label->text(), QStringLiteral("3 of 3 glyphs"));
        QTest::keyClick(e->ComponentPreview(), Qt::Key_Up);
        EXPECT_EQ(e->ScrollBar()->value(), 2);
        EXPECT_EQ(label->text(), QStringLiteral("2 of 3 glyphs"));
        EXPECT_EQ(e->XOffset()->value(), component(2).dx);
        // Double-clicks on the main picture: Small, Tiny, Normal again.
        for (const char* item : {"Small1", "Tiny1", "Normal1"}) {
            // Each double-click moves the size factor one step, checked through the menu action it
            // checks.
            QTest::mouseDClick(e->MainPreview(), Qt::LeftButton);
            EXPECT_TRUE(d.findChild<QAction*>(QString::fromLatin1(item))->isChecked()) << item;
        }
        EXPECT_EQ(e->MainPreview()->SizeFactor(), 1.0);

        // The up arrow raises the x offset by 100 at once: stored, and the glyph moves right.
        const QImage before = e->MainPreview()->Picture();
        const int dx = component(2).dx;
        e->XOffset()->setFocus();
        QTest::keyClick(e->XOffset(), Qt::Key_Up);
        // One arrow step stores dx + 100 at once, without Enter or leaving the field.
        EXPECT_EQ(component(2).dx, dx + 100);
        EXPECT_EQ(e->XOffset()->value(), dx + 100);
        EXPECT_GT(MeanBlackX(e->MainPreview()->Picture()), MeanBlackX(before) + 1);
        EXPECT_TRUE(font.Modified);

        // Add Glyph, scripted: B becomes the fourth component.
        Modal.Queue([&](QDialog& add) {
            auto* a = qobject_cast<TCompAddGlyphForm*>(&add);
            EXPECT_NE(a, nullptr);
            if (!a)
                return int(QDialog::Rejected);
            EXPECT_EQ(a->GlyphIndex(), 0);
            // The scroll bar holds the 0-based glyph id; the group title and the preview follow
            // it.
            a->ScrollBar()->setValue(b - 1);
            EXPECT_EQ(a->Group()->title(), QStringLiteral(" Glyph: %1 ").arg(b - 1));
            EXPECT_FALSE(AllWhite(a->Preview()->Picture()));
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(e->AddButton(), Qt::LeftButton);
        EXPECT_EQ(label->text(), QStringLiteral("4 of 4 glyphs"));
        EXPECT_EQ(component(4).glyphIndex, b - 1);
        EXPECT_EQ(e->ScrollBar()->value(), 4);
        EXPECT_FALSE(AllWhite(e->ComponentPreview()->Picture()));

        // Four clicks remove all four components, including the B just added.
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(e->DeleteButton(), Qt::LeftButton);
        EXPECT_EQ(label->text(), QStringLiteral("0 glyphs"));
        EXPECT_FALSE(e->DeleteButton()->isEnabled());
        for (const char* group : {"GroupBoxOffset", "GroupBoxScale", "GroupBoxRotation"})
            EXPECT_FALSE(d.findChild<QGroupBox*>(QString::fromLatin1(group))->isEnabled()) << group;
        EXPECT_TRUE(AllWhite(e->ComponentPreview()->Picture()));
        EXPECT_TRUE(AllWhite(e->MainPreview()->Picture()));
        ran = true;
        return int(QDialog::Accepted);
    });
    // The composite editor runs modally, so OpenGlyphEditor returns nullptr once it closes.
    EXPECT_EQ(Form->Editor().OpenGlyphEditor(o, glyph), nullptr);
    EXPECT_TRUE(ran);
    // Accepting with no components left turns the glyph Empty and selects it in the overview. No
    // glyph editor stays registered and no message box appears.
    EXPECT_EQ(font.Glyf->Kind(glyph), GlyphEmpty) << "no component left: an empty glyph";
    EXPECT_TRUE(font.Glyf->IsSelected(glyph)) << "the overview shows which glyph was emptied";
    EXPECT_TRUE(font.Modified);
    EXPECT_TRUE(o->GlyphEditors().isEmpty());
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

TEST_F(CompositeEditor, EditsReachTheSavedFont) {
    const QString path = CopyOfDejaVu(QStringLiteral("saved.ttf"));
    const QString original = QString::fromLatin1(kDejaVu);
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();
    TFTfont& font = *o->Document();
    const int aacute = Named(font, "Aacute"), quarter = Named(font, "onequarter"), b = Named(font, "B");
    // Opens the composite editor on the glyph and runs drive on it. It then either accepts, or
    // presses Escape where the focus is and returns whatever result the closed dialog recorded.
    const auto run = [&](int glyph, const std::function<void(TGlyphEditCompositeForm&)>& drive, bool ok) {
        bool ran = false;
        Modal.Queue([&](QDialog& d) {
            auto* e = qobject_cast<TGlyphEditCompositeForm*>(&d);
            if (!e)
                return int(QDialog::Rejected);
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            drive(*e);
            ran = true;
            if (ok)
                return int(QDialog::Accepted);
            // Escape, typed where the focus is.
            QWidget* focus = d.focusWidget();
            // With no focus widget, the key goes to the dialog itself.
            QTest::keyClick(focus ? focus : &d, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
            return d.result();
        });
        Form->Editor().OpenGlyphEditor(o, glyph);
        EXPECT_TRUE(ran);
    };
    run(
        aacute,
        [&](TGlyphEditCompositeForm& e) {
            // On Aacute's second component, Up turns 1212 into 1312, −50 is typed as the y offset,
            // and 1500 is typed as the x direction and committed by Tab.
            e.ScrollBar()->setValue(2);
            e.XOffset()->setFocus();
            QTest::keyClick(e.XOffset(), Qt::Key_Up);
            Type(e.YOffset(), QStringLiteral("-50"), Qt::Key_Return);
            EXPECT_TRUE(e.isVisible()) << "Enter in a field does not close the window";
            Type(e.XDirection(), QStringLiteral("1500"), Qt::Key_Tab);
            // Text that is no number: the field shows its value again.
            Type(e.YDirection(), QStringLiteral("-"), Qt::Key_Return);
            EXPECT_EQ(e.YDirection()->value(), 1000);
        },
        true);
    run(
        aacute,
        [&](TGlyphEditCompositeForm& e) {
            e.ScrollBar()->setValue(2);
            // The Up step from the previous run, 1212 + 100, was kept after that window was
            // accepted.
            EXPECT_EQ(e.XOffset()->value(), 1312);
            e.XOffset()->setFocus();
            e.XOffset()->selectAll();
            // 777 is typed but never committed before Escape.
            QTest::keyClicks(e.XOffset(), QStringLiteral("777"));
        },
        false);
    EXPECT_EQ(font.Glyf->Composite(aacute)->components[1].dx, 1312) << "Escape drops the text being typed";
    run(
        quarter,
        [&](TGlyphEditCompositeForm& e) {
            // Rotation 90 on the first component, onesuperior, disables its direction fields. The
            // second component then gets 2500, shown held at 1999, and 500. B is added through a
            // handler that sets the index directly, while AddClick takes the same path as the
            // button.
            e.findChild<QRadioButton*>(QStringLiteral("RadioButton90"))->click();
            EXPECT_FALSE(e.XDirection()->isEnabled());
            e.ScrollBar()->setValue(2);
            Type(e.XDirection(), QStringLiteral("2500"), Qt::Key_Return);
            EXPECT_EQ(e.XDirection()->value(), 1999);
            Type(e.YDirection(), QStringLiteral("500"), Qt::Key_Return);
            Modal.Queue([&](QDialog& add) {
                static_cast<TCompAddGlyphForm&>(add).SetGlyphIndex(b - 1);
                return int(QDialog::Accepted);
            });
            e.AddClick();
        },
        true);
    EXPECT_TRUE(font.Modified);
    // Saving writes to the copy opened above and clears Modified.
    Form->Files().FileSaveItemClick();
    EXPECT_FALSE(font.Modified);

    for (const std::string& m : NewOtsMessages(original, path))
        ADD_FAILURE() << "ots-sanitize: " << m;
    EXPECT_EQ(FreeTypeErrors(path), QStringList{});
    // FontTools returns one line per queried glyph, with ";" between components. Each component
    // gives its name, its offsets and, for a changed matrix, a t= list.
    const QStringList read =
        FontTools(path, {QStringLiteral("k:%1").arg(aacute - 1), QStringLiteral("k:%1").arg(quarter - 1)});
    ASSERT_EQ(read.size(), 2) << read.join(QLatin1Char('\n')).toStdString();
    // 1.5 comes from the typed 1500, and the offset 1312 shows that the 777 left behind by Escape
    // was dropped.
    EXPECT_EQ(read[0], QStringLiteral("A 0 0;Acute 1312 -50 t=1.5,0,0,1"));
    EXPECT_EQ(read[1], QStringLiteral("onesuperior 0 0 t=0,-1,1,0;uni2074 1163 -668 t=1.999,0,0,0.5;"
                                      "fraction 821 0;B 0 0"));
}

// Opening the editor and accepting without a change must keep the glyph's instructions and leave
// the font unmodified; the first real edit must clear them and mark the font.
TEST_F(CompositeEditor, OnlyAChangeRemovesInstructionsAndMarksTheFont) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("instructions.ttf")));
    TMDIChild* o = Form->CurrentOverview();
    TFTfont& font = *o->Document();
    const int aacute = Named(font, "Aacute"), eacute = Named(font, "Eacute");
    // Opened and closed without a change: the font stays unmodified.
    Modal.Queue([](QDialog& d) {
        EXPECT_NE(qobject_cast<TGlyphEditCompositeForm*>(&d), nullptr);
        return int(QDialog::Rejected);
    });
    Form->Editor().OpenGlyphEditor(o, eacute);
    EXPECT_FALSE(font.Modified);
    EXPECT_EQ(font.Glyf->ComponentCount(eacute), 2);
    // Looking keeps the instructions; the first change removes them.
    font.Glyf->Composite(aacute)->instructions = {0xB0, 0x01};
    Modal.Queue([](QDialog&) { return int(QDialog::Accepted); });
    Form->Editor().OpenGlyphEditor(o, aacute);
    EXPECT_EQ(font.Glyf->Composite(aacute)->instructions, (std::vector<uint8_t>{0xB0, 0x01}));
    EXPECT_FALSE(font.Modified);
    Modal.Queue([](QDialog& d) {
        auto& editor = dynamic_cast<TGlyphEditCompositeForm&>(d);
        // Edits through the model directly: the x offset plus 7, with y kept, must return true,
        // and accepting then clears the instructions.
        EXPECT_TRUE(editor.Model().SetOffsets(editor.Model().XOffset() + 7, editor.Model().YOffset()));
        return int(QDialog::Accepted);
    });
    Form->Editor().OpenGlyphEditor(o, aacute);
    EXPECT_TRUE(font.Glyf->Composite(aacute)->instructions.empty());
    EXPECT_TRUE(font.Modified);
    // One editor window was shown for each of the three OpenGlyphEditor calls.
    EXPECT_EQ(Modal.Shown().size(), 3);
}

TEST_F(CompositeEditor, EmptyGlyphBecomesCompositeSimpleOrStays) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("empty.ttf")));
    TMDIChild* o = Form->CurrentOverview();
    TFTfont& font = *o->Document();
    // Both space and .null start out as empty glyphs.
    const int space = Named(font, "space"), nbsp = Named(font, ".null"), a = Named(font, "A");
    ASSERT_EQ(font.Glyf->Kind(space), GlyphEmpty);
    ASSERT_GT(nbsp, 0);
    ASSERT_EQ(font.Glyf->Kind(nbsp), GlyphEmpty);

    // Cancel: it stays empty and nothing opens.
    Modal.Queue([](QDialog& d) {
        EXPECT_NE(qobject_cast<TEmptyGlyphForm*>(&d), nullptr);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Empty glyph options"));
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(Form->Editor().OpenGlyphEditor(o, space), nullptr);
    EXPECT_EQ(font.Glyf->Kind(space), GlyphEmpty);
    EXPECT_EQ(Modal.Shown(), QStringList{QStringLiteral("ovl::TEmptyGlyphForm")});

    // Composite: the composite editor opens on a glyph without components; with one added it stays composite.
    Modal.Clear();
    // The question defaults to Simple glyph, and the handler switches it to Composite. The
    // composite editor then opens with zero components, and adding A leaves space composite with
    // one component.
    Modal.Queue([](QDialog& d) {
        auto* ask = qobject_cast<TEmptyGlyphForm*>(&d);
        EXPECT_TRUE(ask->SimpleButton()->isChecked()) << "Simple glyph is the default";
        ask->CompositeButton()->click();
        return int(QDialog::Accepted);
    });
    Modal.Queue([&](QDialog& d) {
        auto* e = qobject_cast<TGlyphEditCompositeForm*>(&d);
        EXPECT_NE(e, nullptr);
        if (!e)
            return int(QDialog::Rejected);
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("LabelNOG"))->text(), QStringLiteral("0 glyphs"));
        EXPECT_FALSE(e->DeleteButton()->isEnabled());
        EXPECT_EQ(e->Model().Add(a - 1), TCompositeEditorModel::Added);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Form->Editor().OpenGlyphEditor(o, space), nullptr);
    EXPECT_EQ(font.Glyf->Kind(space), GlyphComposite);
    EXPECT_EQ(font.Glyf->ComponentCount(space), 1);
    EXPECT_TRUE(font.Modified);

    // Composite, then nothing added: empty again.
    Modal.Queue([](QDialog& d) {
        qobject_cast<TEmptyGlyphForm*>(&d)->CompositeButton()->click();
        return int(QDialog::Accepted);
    });
    // Rejecting the composite editor with nothing added turns .null empty again.
    Modal.Queue([](QDialog&) { return int(QDialog::Rejected); });
    Form->Editor().OpenGlyphEditor(o, nbsp);
    EXPECT_EQ(font.Glyf->Kind(nbsp), GlyphEmpty);

    // Simple: the glyph editor opens on an empty outline.
    Modal.QueueAccept();
    TGlyphEditForm* editor = Form->Editor().OpenGlyphEditor(o, nbsp);
    // On failure, prints the dialogs shown and the message box texts to help find which step went
    // wrong.
    ASSERT_NE(editor, nullptr) << Modal.Shown().join(QLatin1Char(' ')).toStdString() << " "
                               << Boxes.Texts().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(font.Glyf->Kind(nbsp), GlyphSimple);
    EXPECT_EQ(font.Glyf->Counts(nbsp).contours, 0);
    // The form sits inside a parent window. Closing that window with no contours drawn turns the
    // glyph empty again and shows no message.
    EXPECT_TRUE(editor->parentWidget()->close());
    EXPECT_EQ(font.Glyf->Kind(nbsp), GlyphEmpty) << "closed without contours: empty again";
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

}  // namespace
