/*
 * Tests how a window's place is saved and restored. The plain record is
 * "visible,maximised,left,top,width,height", or just "visible,maximised" for a maximised window,
 * and Qt's geometry blob is kept beside it. The tests parse and format the record, and fit
 * rectangles onto a list of screens. They also check that SaveFormPosition and RestoreFormPosition
 * round-trip through a QSettings INI file, that restoring keeps the window on a screen, and that
 * RaiseWindow brings a minimised window back.
 */
#include "platform/formposition.h"
#include "platform/settings.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ovl;

// Count is the number of fields read before the first one that cannot be parsed, and only those
// fields are compared. Numbers are clamped, so 99999999999 reads as 1000000. Fields beyond the
// sixth are ignored.
TEST(FormPlacement, ParseStopsAtTheFirstUnreadableNumber) {
    struct Case {
        const char* record;
        int count;
        std::array<int, 6> values;
    };
    const Case cases[] = {
        {"1,1", 2, {1, 1, 0, 0, 0, 0}},
        {"1,0,203,190,676,400", 6, {1, 0, 203, 190, 676, 400}},
        {"0,0,-20,5,x,400", 4, {0, 0, -20, 5, 0, 0}},
        {"", 0, {0, 0, 0, 0, 0, 0}},
        {"junk", 0, {0, 0, 0, 0, 0, 0}},
        {"1,0,99999999999,-99999999999,3,4", 6, {1, 0, 1000000, -1000000, 3, 4}},
        {"1,0,1,2,3,4,5,6", 6, {1, 0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const TFormPlacement p = TFormPlacement::Parse(QString::fromLatin1(c.record));
        EXPECT_EQ(p.Count, c.count) << c.record;
        const std::array<int, 6> got{p.Visible, p.Maximised, p.Left, p.Top, p.Width, p.Height};
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(got[i], c.values[i]) << c.record << " field " << i;
    }
}

TEST(FormPlacement, FormatMatchesTheRecordLayout) {
    EXPECT_EQ(TFormPlacement::Format(true, true, QRect(1, 2, 3, 4)), QStringLiteral("1,1"));
    EXPECT_EQ(TFormPlacement::Format(true, false, QRect(203, 190, 676, 400)), QStringLiteral("1,0,203,190,676,400"));
    EXPECT_EQ(TFormPlacement::Format(false, false, QRect(-5, 0, 10, 20)), QStringLiteral("0,0,-5,0,10,20"));
}

// An off-screen rectangle is clamped into a screen. Take (5000,5000,800,600): its x clamps to
// 1920-800=1120 and its y to 1080-600=480. (1800,0,400,300) has 120 pixels on the first screen and
// 280 on the second, so it is moved onto the second at x=1920. A size of zero or less becomes
// 200x150.
TEST(FormPlacement, FitOntoScreensKeepsTheWindowReachable) {
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect wanted;
        QRect expected;
    };
    const Case cases[] = {
        {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},     // already visible
        {QRect(2000, 50, 800, 600), QRect(2000, 50, 800, 600)},     // on the second screen
        {QRect(5000, 5000, 800, 600), QRect(1120, 480, 800, 600)},  // monitor gone: onto the first
        {QRect(-900, 100, 1000, 600), QRect(0, 100, 1000, 600)},    // hanging off the left edge
        {QRect(10, 10, 5000, 4000), QRect(0, 0, 1920, 1080)},       // larger than the screen
        {QRect(10, 10, -40, 0), QRect(10, 10, 200, 150)},           // nonsense size
        {QRect(1800, 0, 400, 300), QRect(1920, 0, 400, 300)},       // mostly on the second
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitOntoScreens(c.wanted, screens), c.expected) << c.wanted.x() << "," << c.wanted.y();
}

// This test needs a primary screen. Every case must end up visible and overlapping that screen,
// even one whose record says hidden or lies far away.
TEST(FormPlacement, RestoredWindowIsShownOnAScreen) {
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString sub = QLatin1String(kSubkeyMainWindow);
    const QString name = QStringLiteral("Position");

    struct Case {
        const char* record;
        bool maximised;
    };
    const Case cases[] = {
        {"0,0,40,50,300,200", false},         // "hidden" is not obeyed
        {"1,0,30000,-30000,300,200", false},  // far off-screen
        {"1,1", true},
        {"1,0,abc", false},
        {"", false},
    };
    for (const Case& c : cases) {
        QMainWindow w;
        // An empty record means the setting is removed entirely, which tests the case where
        // nothing is stored.
        if (*c.record)
            WriteSettingString(s, sub, name, QString::fromLatin1(c.record));
        else
            RemoveSetting(s, sub, name);
        RestoreFormPosition(&w, s, sub, name, true);
        EXPECT_TRUE(w.isVisible()) << c.record;
        EXPECT_EQ(w.isMaximized(), c.maximised) << c.record;
        EXPECT_TRUE(screen.intersects(QRect(w.pos(), w.size()))) << c.record;
    }
}

TEST(FormPlacement, SavedPositionComesBack) {
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    const QString sub = QLatin1String(kSubkeyMainWindow);
    const QString name = QStringLiteral("Position");
    {
        QMainWindow w;
        w.move(40, 50);
        w.resize(320, 240);
        w.show();
        ASSERT_TRUE(SaveFormPosition(&w, s, sub, name, true));
    }
    QString record;
    ASSERT_TRUE(ReadSettingString(s, sub, name, record));
    EXPECT_EQ(record, QStringLiteral("1,0,40,50,320,240"));
    QMainWindow w;
    RestoreFormPosition(&w, s, sub, name, true);
    EXPECT_EQ(w.pos(), QPoint(40, 50));
    EXPECT_EQ(w.size(), QSize(320, 240));
}

// Qt's geometry record is kept beside the plain one and wins; an unreadable
// one leaves the plain record to place the window.
TEST(FormPlacement, TheGeometryRecordWinsAndABrokenOneFallsBack) {
    QTemporaryDir dir;
    QSettings s(dir.filePath(QStringLiteral("p.ini")), QSettings::IniFormat);
    const QString sub = QLatin1String(kSubkeyMainWindow);
    const QString name = QStringLiteral("Position");
    {
        QMainWindow w;
        w.move(60, 70);
        w.resize(330, 250);
        w.show();
        ASSERT_TRUE(SaveFormPosition(&w, s, sub, name, true));
    }
    QString blob;
    // The geometry blob is stored under the record name with "Geometry" appended.
    ASSERT_TRUE(ReadSettingString(s, sub, QStringLiteral("PositionGeometry"), blob));
    EXPECT_FALSE(blob.isEmpty());
    // The plain record says otherwise: the geometry record is obeyed.
    WriteSettingString(s, sub, name, QStringLiteral("1,0,10,20,300,200"));
    {
        QMainWindow w;
        EXPECT_TRUE(RestoreFormPosition(&w, s, sub, name, true));
        EXPECT_EQ(w.pos(), QPoint(60, 70));
        EXPECT_EQ(w.size(), QSize(330, 250));
    }
    // None of these blobs can be read. Restoring still reports success and falls back to the plain
    // record's 10,20 and 300x200.
    for (const char* broken : {"not base64 at all", "AAAA", ""}) {
        WriteSettingString(s, sub, QStringLiteral("PositionGeometry"), QString::fromLatin1(broken));
        QMainWindow w;
        EXPECT_TRUE(RestoreFormPosition(&w, s, sub, name, true)) << broken;
        EXPECT_EQ(w.pos(), QPoint(10, 20)) << broken;
        EXPECT_EQ(w.size(), QSize(300, 200)) << broken;
        EXPECT_TRUE(w.isVisible());
    }
}

// RaiseWindow must both show the window and undo the minimised state.
TEST(FormPlacement, RaiseRestoresAMinimisedWindow) {
    QMainWindow w;
    w.showMinimized();
    RaiseWindow(&w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMinimized());
}
