// What the glyph editor's area shows, read back from a grab of the real
// window over a copy of DejaVu Sans "o": grid dots only at multiples of the
// grid distance and only when a step is more than 4 pixels, coincident point
// markers inverted once, the bearings lines inverted across the whole area,
// the guides drawn over everything without inverting, and the selection
// frames of both handle modes. The editor's own drawing (AreaImage: glyph,
// band, grid) is the reference the overlays are compared with.
#include "editor_fixture.h"
#include "ui_fixture.h"

#include <QApplication>

#include <cmath>

#include "app/commands/editor_commands.h"
#include "edit/tool_mode.h"
#include "editor/glyph_edit_form.h"

using namespace ovl;
using namespace ovl::test;

namespace {

constexpr QRgb kGray = qRgb(128, 128, 128);
constexpr QRgb kSilver = qRgb(192, 192, 192);

QRgb Inverted(QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); }
QRgb Xor(QRgb c, QRgb with) { return (c ^ with) | 0xFF000000u; }

class EditorGrab : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("grab.ttf")));
        TMDIChild* o = Form->CurrentOverview();
        Glyph = GlyphNamed(o, QStringLiteral("o"));
        E = OpenFittedEditor(*Form, o, Glyph);
        ASSERT_NE(E, nullptr);
        Area = E->EditingArea();
    }
    // The window as it is on screen, and the editor's drawing under the overlays.
    QImage Grab() const { return Area->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QImage Drawing() const { return E->AreaImage().convertToFormat(QImage::Format_RGB32); }
    QPoint Pixel(double x, double y) const {
        const TPointD p = E->View().FontToScreen(x, y);
        return {int(std::nearbyint(p.X)), int(std::nearbyint(p.Y))};
    }
    // Shows font point (x, y) in the middle of the area at `zoom`.
    void Centre(double zoom, double x, double y) {
        E->SetZoom(zoom);
        E->ScrollTo(std::llround(x * zoom / 1000), std::llround(-y * zoom / 1000));
    }

    int Glyph = 0;
    TGlyphEditForm* E = nullptr;
    QWidget* Area = nullptr;
};

TEST_F(EditorGrab, GridDotsAtMultiplesOfTheDistanceWhenAStepIsMoreThan4Pixels) {
    FindCommand(*Form, QStringLiteral("TBShowBearings"))->setChecked(false);
    struct TCase {
        int distance;
        double zoom;
        bool shown;
    };
    const TCase cases[] = {
        {100, 1000, true},    // 100 pixels a step
        {50, 50, false},      // 2.5 pixels
        {50, 80, false},      // exactly 4 pixels
        {50, 100, true},      // 5 pixels
        {-100, 1000, false},  // hidden, its size kept
    };
    for (const TCase& c : cases) {
        Form->Editor().GridDistance = c.distance;
        // Far from the glyph, so that every dot falls on white.
        Centre(c.zoom, -9000, -9000);
        const QImage grab = Grab();
        int gray = 0;
        bool offGrid = false;
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                if (grab.pixel(x, y) == kGray) {
                    ++gray;
                    const TPointD f = E->View().ScreenToFont(x, y);
                    const double step = std::abs(c.distance);
                    // Each dot lies within half a pixel of a multiple of the distance both ways.
                    const double tolerance = 500 / c.zoom + 1e-9;
                    for (const double v : {f.X, f.Y})
                        offGrid |= std::abs(v - step * std::nearbyint(v / step)) > tolerance;
                }
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " at zoom " << c.zoom);
        EXPECT_FALSE(offGrid);
        if (!c.shown) {
            EXPECT_EQ(gray, 0);
            continue;
        }
        const double stepPixels = c.distance * c.zoom / 1000;
        const int columns = int(grab.width() / stepPixels), rows = int(grab.height() / stepPixels);
        EXPECT_GE(gray, columns * rows);
        EXPECT_LE(gray, (columns + 2) * (rows + 2));
        if (c.distance == 100) {
            // At 100 and not at the odd multiples of 50 between them.
            EXPECT_EQ(grab.pixelColor(Pixel(-9000, -9000)).rgb(), kGray);
            EXPECT_EQ(grab.pixelColor(Pixel(-9100, -8900)).rgb(), kGray);
            EXPECT_NE(grab.pixelColor(Pixel(-9050, -9000)).rgb(), kGray);
            EXPECT_NE(grab.pixelColor(Pixel(-9000, -8950)).rgb(), kGray);
        }
    }
}

// The 7 x 7 block around (x, y) of the grab against the drawing: `expect`
// gives, for each offset from the centre, what the drawing's pixel became.
testing::AssertionResult BlockIs(const QImage& grab, const QImage& drawing, QPoint at,
                                 const std::function<QRgb(int dx, int dy, QRgb under)>& expect) {
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            const QRgb want = expect(dx, dy, drawing.pixel(p)) | 0xFF000000u;
            if (grab.pixel(p) != want)
                return testing::AssertionFailure()
                       << "at offset (" << dx << ", " << dy << "): " << std::hex << grab.pixel(p) << " where " << want;
        }
    return testing::AssertionSuccess();
}

TEST_F(EditorGrab, CoincidentMarkersOfOneKindAreInvertedOnce) {
    FindCommand(*Form, QStringLiteral("TBShowBearings"))->setChecked(false);
    FindCommand(*Form, QStringLiteral("TBPoint"))->trigger();
    FindCommand(*Form, QStringLiteral("TBShowOnPoints"))->trigger();  // off-curve markers hidden
    ASSERT_FALSE(E->ContourMode());
    // Two on-curve points of the glyph, the second moved onto the first.
    const TGlyphSimpleData& s = *E->Outline().Outline();
    std::vector<uint16_t> onCurve;
    for (size_t k = 0; k < s.points.size() && onCurve.size() < 2; ++k)
        if (s.points[k].onCurve)
            onCurve.push_back(uint16_t(k + 1));
    ASSERT_EQ(onCurve.size(), 2u);
    const TGlyphPoint a = s.points[onCurve[0] - 1u], b = s.points[onCurve[1] - 1u];
    {
        TUndoUpdateScope level(E->UndoOption(), "Move points");
        ASSERT_TRUE(E->Outline().MovePoints(a.x - b.x, b.y - a.y, {onCurve[1]}).Changed());
    }
    const TGlyphPoint moved = E->Outline().Outline()->points[onCurve[1] - 1u];
    ASSERT_EQ(moved.x, a.x);
    ASSERT_EQ(moved.y, a.y);
    // Zoomed in on them: no other marker comes near.
    Centre(8000, a.x, a.y);
    const QPoint at = Pixel(a.x, a.y);

    // An unselected on-curve marker inverts its outline and its 3 x 3 middle;
    // a selected one mixes its whole square with gray.
    const auto outlineAndDot = [](int dx, int dy) {
        return std::abs(dx) == 3 || std::abs(dy) == 3 || (std::abs(dx) <= 1 && std::abs(dy) <= 1);
    };
    struct TCase {
        const char* what;
        std::vector<uint16_t> selected;
        std::function<QRgb(int, int, QRgb)> expect;
    };
    const TCase cases[] = {
        {"both unselected",
         {},
         [&](int dx, int dy, QRgb under) { return outlineAndDot(dx, dy) ? Inverted(under) : under; }},
        {"both selected", {onCurve[0], onCurve[1]}, [](int, int, QRgb under) { return Xor(under, 0x7F7F7F); }},
        {"one of each: both drawn",
         {onCurve[0]},
         [&](int dx, int dy, QRgb under) {
             const QRgb mixed = Xor(under, 0x7F7F7F);
             return outlineAndDot(dx, dy) ? Inverted(mixed) : mixed;
         }},
    };
    for (const TCase& c : cases) {
        E->Outline().SelectedPoints = c.selected;
        E->Repaint();
        EXPECT_TRUE(BlockIs(Grab(), Drawing(), at, c.expect)) << c.what;
    }
}

TEST_F(EditorGrab, BearingsInvertWholeRowsAndColumnsAndGuidesDrawOverThem) {
    QAction* bearings = FindCommand(*Form, QStringLiteral("TBShowBearings"));
    ASSERT_TRUE(bearings->isChecked()) << "shown from the start";
    // Zoomed out so that the origin, the advance, the ascent and the descent all show.
    E->SetZoom(E->Zoom() / 4);
    TFTfont& font = *Form->CurrentOverview()->Document();
    const THmtxEntry m = font.Hmtx->Get(Glyph);
    const double origin = E->Outline().Outline()->xMin - m.leftSideBearing;
    const int x0 = Pixel(origin, 0).x(), x1 = Pixel(origin + m.advanceWidth, 0).x();
    const int y0 = Pixel(0, font.OS2->usWinAscent).y(), y1 = Pixel(0, -double(font.OS2->usWinDescent)).y();
    const QImage drawing = Drawing();
    const int w = drawing.width(), h = drawing.height();
    ASSERT_TRUE(x0 > 0 && x1 > x0 && x1 < w && y0 > 0 && y1 > y0 && y1 < h);

    QImage grab = Grab();
    const auto onLine = [&](int x, int y) { return (x == x0 || x == x1) != (y == y0 || y == y1); };
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += grab.pixel(x, y) != (onLine(x, y) ? Inverted(drawing.pixel(x, y)) : drawing.pixel(x, y));
    EXPECT_EQ(wrong, 0) << "each line inverted from edge to edge, crossings inverted twice";

    bearings->trigger();
    EXPECT_EQ(Grab(), drawing) << "no bearings: the drawing itself";

    // A guide through the glyph: silver dashes over black and white alike.
    bearings->trigger();
    const int guideY = 500;
    Form->SetGuides(true, {guideY});
    Form->SetGuides(false, {int(std::lround(origin))});
    grab = Grab();
    const int row = Pixel(0, guideY).y();
    int silver = 0, silverOverBlack = 0, other = 0;
    for (int x = 0; x < w; ++x) {
        if (x == x0 || x == x1)
            continue;
        const QRgb c = grab.pixel(x, row);
        silver += c == kSilver;
        silverOverBlack += c == kSilver && drawing.pixel(x, row) == qRgb(0, 0, 0);
        other += c != kSilver && c != drawing.pixel(x, row);
    }
    EXPECT_GT(silver, w / 3);
    EXPECT_GT(silverOverBlack, 0) << "not inverted where it crosses the glyph";
    EXPECT_EQ(other, 0);
    // The vertical guide lies on the origin line: where its dashes are, silver
    // covers the inverted bearing; in its gaps the bearing shows.
    int dashes = 0, gaps = 0;
    for (int y = 0; y < h; ++y) {
        if (y == y0 || y == y1 || y == row)
            continue;
        const QRgb c = grab.pixel(x0, y);
        dashes += c == kSilver;
        gaps += c == Inverted(drawing.pixel(x0, y));
    }
    EXPECT_GT(dashes, h / 3);
    EXPECT_GT(gaps, 0);
    EXPECT_EQ(dashes + gaps, h - 3);
}

TEST_F(EditorGrab, SelectionFramesOfBothHandleModes) {
    FindCommand(*Form, QStringLiteral("TBShowBearings"))->setChecked(false);
    ASSERT_TRUE(E->ContourMode());
    E->Outline().SelectedContours = {1};
    E->Repaint();
    const TPixelRect r = E->SelectionRect();
    ASSERT_TRUE(r.left > 20 && r.top > 20 && r.right < Area->width() - 20 && r.bottom < Area->height() - 20);
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The middle of each handle of the scale frame: four corners and four edge middles.
    const QPoint handles[] = {
        {r.left - 5, r.top - 5}, {r.right + 5, r.top - 5}, {r.left - 5, r.bottom + 5}, {r.right + 5, r.bottom + 5},
        {cx, r.top - 5},         {cx, r.bottom + 5},       {r.left - 5, cy},           {r.right + 5, cy}};
    const auto invertedIn = [](const QImage& grab, const QImage& drawing, QRect box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += grab.pixel(x, y) == Inverted(drawing.pixel(x, y));
        return n;
    };
    struct TCase {
        int mode;
        bool solidHandles;  // eight solid 7 x 7 squares, or arcs and bars
    };
    for (const TCase c : {TCase{1, true}, TCase{2, false}}) {
        SCOPED_TRACE(testing::Message() << "HandleMode " << c.mode);
        E->Tool().HandleMode = c.mode;
        E->Repaint();
        const QImage grab = Grab(), drawing = Drawing();
        for (int k = 0; k < 8; ++k) {
            const int inverted = invertedIn(grab, drawing, QRect(handles[k] - QPoint(3, 3), QSize(7, 7)));
            if (c.solidHandles)
                EXPECT_EQ(inverted, 49) << "handle " << k;
            else if (k < 4)
                EXPECT_TRUE(inverted > 0 && inverted < 30) << "corner " << k << ": an arc, " << inverted;
            else
                EXPECT_TRUE(inverted >= 7 && inverted <= 21) << "middle " << k << ": a bar, " << inverted;
        }
        // The dashed frame itself along the top edge: dashes and gaps.
        const int top = invertedIn(grab, drawing, QRect(r.left, r.top, r.right - r.left, 1));
        EXPECT_GT(top, (r.right - r.left) / 3);
        EXPECT_LT(top, r.right - r.left);
    }
    // Nothing selected: no frame at all.
    E->Outline().SelectedContours.clear();
    E->Repaint();
    EXPECT_EQ(Grab(), Drawing());
}

}  // namespace
