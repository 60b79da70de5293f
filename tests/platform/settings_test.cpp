/*
 * Tests how TOVLSettings loads and saves an INI file in a temporary folder, and tests the list,
 * toolbar and user-settings helpers. The fixture opens a fresh QSettings on the same file for
 * every read and write, so each check sees what reached the file. Each key the tests touch lies
 * under the "1.0/" group, which is where the code under test reads and writes. The tests cover
 * which defaults a first start writes, how hand-edited numbers and flags are read, and the round
 * trip of saved options.
 */
#include "platform/settings.h"
#include "platform/files.h"
#include "platform/fonts.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace ovl;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Removed with the fixture, so each test starts without an INI file.
    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("Ovalin.ini")); }
    // A new object on each call; it is destroyed, and so written out, when the caller's pointer
    // goes out of scope.
    std::unique_ptr<QSettings> open() const { return std::make_unique<QSettings>(iniPath(), QSettings::IniFormat); }
    // Stores raw values as a user would type them into the file.
    void store(const QString& key, const QString& value) {
        auto s = open();
        // Written as a string, the way a hand edit of the file would look.
        s->setValue(QStringLiteral("1.0/") + key, value);
        // Synced at once so that the next QSettings opened on the file sees the value.
        s->sync();
    }
    QString stored(const QString& key) const {
        auto s = open();
        return s->value(QStringLiteral("1.0/") + key).toString();
    }
    bool has(const QString& key) const {
        auto s = open();
        return s->contains(QStringLiteral("1.0/") + key);
    }
};

}  // namespace

TEST_F(SettingsTest, FirstStartWritesOnlyTheValuesThatMustExist) {
    TOVLSettings settings;
    auto s = open();
    // Loading from an empty file is the first start.
    settings.Load(*s);

    struct Expect {
        const char* key;
        const char* value;
    };
    // Only the cell sizes, glyph sizes and undo limits are written back on a first start. The undo
    // limits start at 0.
    const Expect written[] = {
        {"Interface Settings/SingleWidth", "52"},
        {"Interface Settings/SingleHeight", "52"},
        {"Interface Settings/GlyphSize", "26"},
        {"Interface Settings/SamplesSingleWidth", "64"},
        {"Interface Settings/SamplesSingleHeight", "56"},
        {"Interface Settings/SamplesGlyphSize", "28"},
        {"Interface Settings/UndoOptionOverviewMaxCount", "0"},
        {"Interface Settings/UndoOptionOverviewMaxSize", "0"},
        {"Interface Settings/UndoOptionSimpleEditMaxCount", "0"},
        {"Interface Settings/UndoOptionSimpleEditMaxSize", "0"},
    };
    for (const Expect& e : written)
        EXPECT_EQ(stored(QString::fromLatin1(e.key)), QString::fromLatin1(e.value)) << e.key;
    // The fonts folder is also written, with a trailing slash.
    EXPECT_EQ(stored(QStringLiteral("Default Settings/WindowsFontsFolder")), UserFontsFolder() + QLatin1Char('/'));

    // These keys have defaults in memory, checked below, but must stay absent from the file.
    const char* notWritten[] = {"Default Settings/Copy to Fonts Folder", "Default Settings/AssociateOVLFiles",
                                "Default Settings/Create Backup",        "Default Settings/Backup Original",
                                "Default Settings/Redraw while moving",  "Default Settings/Snap to gridlines",
                                "Default Settings/Samples Filename",     "Interface Settings/Use Color",
                                "Tip of the Day/ShowOnStartup"};
    for (const char* key : notWritten)
        EXPECT_FALSE(has(QString::fromLatin1(key))) << key;

    EXPECT_TRUE(settings.CopyToFontsFolder);
    EXPECT_FALSE(settings.AssociateOVLFiles);
    EXPECT_TRUE(settings.CreateBackup && settings.BackupOriginal && settings.RedrawWhileMoving &&
                settings.SnapToGridlines && settings.UseColor);
    EXPECT_EQ(settings.ShowOnStartup, 1);
    EXPECT_EQ(settings.CellHeight, 52);
    EXPECT_EQ(settings.SamplesCellHeight, 56);
    EXPECT_TRUE(settings.SamplesFilename.endsWith(QLatin1String("/Samples.smp")));
    // Writable files belong to the user's data folder, never the program's.
    EXPECT_TRUE(settings.TestViewTextFile.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                                     QLatin1Char('/')));
}

// Each case shows how a raw value maps to a field. For SingleWidth, 10 gives 32, 1000 gives 256
// and -5 gives 32, so values are clamped into the range 32 to 256. The overflowing 99999999999999
// and the word "wide" are not clamped: they fall back to the default 52. Spaces around " 100 " are
// ignored.
TEST_F(SettingsTest, HandEditedNumbersAreClampedButNotRewritten) {
    struct Case {
        const char* key;
        const char* raw;
        std::function<int(const TOVLSettings&)> field;
        int expected;
    };
    const Case cases[] = {
        {"Interface Settings/SingleWidth", "10", [](auto& t) { return t.SingleWidth; }, 32},
        {"Interface Settings/SingleWidth", "1000", [](auto& t) { return t.SingleWidth; }, 256},
        {"Interface Settings/SingleWidth", "-5", [](auto& t) { return t.SingleWidth; }, 32},
        {"Interface Settings/SingleWidth", "99999999999999", [](auto& t) { return t.SingleWidth; }, 52},
        {"Interface Settings/SingleWidth", "wide", [](auto& t) { return t.SingleWidth; }, 52},
        {"Interface Settings/SingleHeight", " 100 ", [](auto& t) { return t.SingleHeight; }, 100},
        {"Interface Settings/SamplesSingleHeight", "7", [](auto& t) { return t.SamplesSingleHeight; }, 32},
        {"Interface Settings/GlyphSize", "0", [](auto& t) { return t.GlyphSize; }, TSettingLimits::kGlyphSizeMin},
        {"Interface Settings/GlyphSize", "2147483647", [](auto& t) { return t.GlyphSize; },
         TSettingLimits::kGlyphSizeMax},
        {"Interface Settings/SamplesGlyphSize", "-3", [](auto& t) { return t.SamplesGlyphSize; },
         TSettingLimits::kGlyphSizeMin},
        {"Interface Settings/UndoOptionOverviewMaxCount", "-1", [](auto& t) { return t.UndoOptionOverviewMaxCount; },
         0},
        {"Interface Settings/UndoOptionSimpleEditMaxSize", "2147483647",
         [](auto& t) { return t.UndoOptionSimpleEditMaxSize; }, TSettingLimits::kUndoSizeMax},
        {"Interface Settings/UndoOptionSimpleEditMaxCount", "25",
         [](auto& t) { return t.UndoOptionSimpleEditMaxCount; }, 25},
        {"Tip of the Day/ShowOnStartup", "0", [](auto& t) { return t.ShowOnStartup; }, 0},
    };
    for (const Case& c : cases) {
        // Removed so that each case starts from a first start with only its one hand-edited key.
        QFile::remove(iniPath());
        store(QString::fromLatin1(c.key), QString::fromLatin1(c.raw));
        TOVLSettings settings;
        auto s = open();
        settings.Load(*s);
        EXPECT_EQ(c.field(settings), c.expected) << c.key << " = " << c.raw;
        // The clamped value is only used; the raw text stays in the file, even for keys that a
        // first start would write.
        EXPECT_EQ(stored(QString::fromLatin1(c.key)), QString::fromLatin1(c.raw)) << c.key << " was rewritten";
    }
}

// The expected numbers fit a glyph size of half the smaller clamped side: min(256, 40)/2 = 20. The
// first-start defaults fit the same rule, with 52×52 giving 26 and 64×56 giving 28.
TEST_F(SettingsTest, GlyphSizeDefaultFollowsTheClampedCell) {
    store(QStringLiteral("Interface Settings/SingleWidth"), QStringLiteral("300"));
    store(QStringLiteral("Interface Settings/SingleHeight"), QStringLiteral("40"));
    TOVLSettings settings;
    auto s = open();
    settings.Load(*s);
    EXPECT_EQ(settings.SingleWidth, 256);
    EXPECT_EQ(settings.SingleHeight, 40);
    EXPECT_EQ(settings.GlyphSize, 20);
    // The derived glyph size is written, because the key was absent.
    EXPECT_EQ(stored(QStringLiteral("Interface Settings/GlyphSize")), QStringLiteral("20"));
}

// For most flags only "1" reads as true, so "yes", "true", "2" and the empty string are all false.
// AssociateOVLFiles is read the other way: only "0" is false and even "maybe" is true.
TEST_F(SettingsTest, FlagsReadAsTheirStrings) {
    struct Case {
        const char* key;
        const char* raw;
        std::function<bool(const TOVLSettings&)> field;
        bool expected;
    };
    const Case cases[] = {
        {"Default Settings/Create Backup", "0", [](auto& t) { return t.CreateBackup; }, false},
        {"Default Settings/Create Backup", "yes", [](auto& t) { return t.CreateBackup; }, false},
        {"Default Settings/Backup Original", "true", [](auto& t) { return t.BackupOriginal; }, false},
        {"Default Settings/Snap to gridlines", "1", [](auto& t) { return t.SnapToGridlines; }, true},
        {"Default Settings/Redraw while moving", "", [](auto& t) { return t.RedrawWhileMoving; }, false},
        {"Default Settings/Copy to Fonts Folder", "2", [](auto& t) { return t.CopyToFontsFolder; }, false},
        {"Interface Settings/Use Color", "0", [](auto& t) { return t.UseColor; }, false},
        {"Default Settings/AssociateOVLFiles", "0", [](auto& t) { return t.AssociateOVLFiles; }, false},
        {"Default Settings/AssociateOVLFiles", "1", [](auto& t) { return t.AssociateOVLFiles; }, true},
        {"Default Settings/AssociateOVLFiles", "maybe", [](auto& t) { return t.AssociateOVLFiles; }, true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh file holding only its one key.
        QFile::remove(iniPath());
        store(QString::fromLatin1(c.key), QString::fromLatin1(c.raw));
        TOVLSettings settings;
        auto s = open();
        settings.Load(*s);
        EXPECT_EQ(c.field(settings), c.expected) << c.key << " = '" << c.raw << "'";
    }
}

TEST_F(SettingsTest, OptionsRoundTripAsFlagStringsAndIntegers) {
    TOVLSettings a;
    {
        auto s = open();
        a.Load(*s);
    }
    // The comma, quotes, "=" and ";" in these paths check that the INI escaping survives a save
    // and a load.
    a.WindowsFontsFolder = QStringLiteral("/srv/fonts, shared/");
    a.CreateBackup = false;
    a.BackupOriginal = false;
    a.RedrawWhileMoving = false;
    a.UseColor = false;
    a.SingleWidth = 100;
    a.SingleHeight = 120;
    a.GlyphSize = 40;
    a.SamplesSingleWidth = 80;
    a.SamplesSingleHeight = 70;
    a.SamplesGlyphSize = 33;
    a.SamplesFilename = QStringLiteral("/home/x/My \"fonts\"/s=1;2.ttf");
    a.UndoOptionOverviewMaxCount = 10;
    a.UndoOptionOverviewMaxSize = 2048;
    a.UndoOptionSimpleEditMaxCount = 30;
    a.UndoOptionSimpleEditMaxSize = 512;
    a.SnapToGridlines = false;
    {
        auto s = open();
        // Both save calls are made, so every field assigned above is expected to reach the file
        // through one of them.
        a.SaveOptions(*s);
        a.SaveAtExit(*s);
    }
    // Flags are stored as the strings "0" and "1", the form that FlagsReadAsTheirStrings reads.
    EXPECT_EQ(stored(QStringLiteral("Default Settings/Create Backup")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Default Settings/Snap to gridlines")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Interface Settings/Use Color")), QStringLiteral("0"));

    TOVLSettings b;
    auto s = open();
    b.Load(*s);
    EXPECT_EQ(b.WindowsFontsFolder, a.WindowsFontsFolder);
    EXPECT_EQ(b.SamplesFilename, a.SamplesFilename);
    EXPECT_EQ(b.CreateBackup, false);
    EXPECT_EQ(b.BackupOriginal, false);
    EXPECT_EQ(b.RedrawWhileMoving, false);
    EXPECT_EQ(b.UseColor, false);
    EXPECT_EQ(b.SnapToGridlines, false);
    EXPECT_EQ(std::tie(b.SingleWidth, b.SingleHeight, b.GlyphSize), std::make_tuple(100, 120, 40));
    EXPECT_EQ(std::tie(b.SamplesSingleWidth, b.SamplesSingleHeight, b.SamplesGlyphSize), std::make_tuple(80, 70, 33));
    EXPECT_EQ(std::tie(b.UndoOptionOverviewMaxCount, b.UndoOptionOverviewMaxSize, b.UndoOptionSimpleEditMaxCount,
                       b.UndoOptionSimpleEditMaxSize),
              std::make_tuple(10, 2048, 30, 512));
}

TEST_F(SettingsTest, UserSettingsLiveUnderTheConfigFolder) {
    auto s = OpenUserSettings();
    WriteSettingString(*s, QStringLiteral("Default Settings"), QStringLiteral("Probe"), QStringLiteral("1"));
    // The folder and file names come from the organization and application names set by the test
    // entry.
    EXPECT_EQ(s->fileName(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Velloran/Ovalin.ini"));
    EXPECT_TRUE(QFileInfo::exists(s->fileName()));
    // Removed afterwards, because this file is shared by every test in the process.
    RemoveSetting(*s, QStringLiteral("Default Settings"), QStringLiteral("Probe"));
}

// With 12 entries, File_10 and File_11 must come after File_2 in number order, not in text order.
TEST_F(SettingsTest, RecentListKeepsNumericOrderWithTenAndMoreEntries) {
    QStringList paths;
    for (int i = 0; i < 12; ++i)
        paths << QStringLiteral("/fonts/f%1,x.ttf").arg(i);
    {
        auto s = open();
        // Leftovers of a longer list and foreign values must go.
        for (int i = 0; i < 15; ++i)
            s->setValue(QStringLiteral("1.0/Closed Font Files/File_%1").arg(i), QStringLiteral("old"));
        s->setValue(QStringLiteral("1.0/Closed Font Files/Other"), QStringLiteral("x"));
        ASSERT_TRUE(SaveStringList(*s, QStringLiteral("Closed Font Files"), QStringLiteral("File_"), paths));
    }
    auto s = open();
    s->beginGroup(QStringLiteral("1.0/Closed Font Files"));
    EXPECT_EQ(s->childKeys().size(), 12);
    s->endGroup();

    QStringList loaded;
    ASSERT_TRUE(LoadStringList(*s, QStringLiteral("Closed Font Files"), QStringLiteral("File_"), loaded));
    EXPECT_EQ(loaded, paths);
}

// Only the exact prefix followed by a non-negative number is read. The gaps between 0, 2 and 10
// are allowed, and the result comes in number order. "file_1" differs in case and is skipped.
TEST_F(SettingsTest, RecentListSkipsNamesThatAreNotNumbered) {
    store(QStringLiteral("Closed Font Files/File_2"), QStringLiteral("/c.ttf"));
    store(QStringLiteral("Closed Font Files/File_10"), QStringLiteral("/d.ttf"));
    store(QStringLiteral("Closed Font Files/File_0"), QStringLiteral("/a.ttf"));
    store(QStringLiteral("Closed Font Files/File_x"), QStringLiteral("/bad.ttf"));
    store(QStringLiteral("Closed Font Files/File_"), QStringLiteral("/bad2.ttf"));
    store(QStringLiteral("Closed Font Files/file_1"), QStringLiteral("/case.ttf"));
    store(QStringLiteral("Closed Font Files/File_-1"), QStringLiteral("/neg.ttf"));
    auto s = open();
    QStringList loaded;
    ASSERT_TRUE(LoadStringList(*s, QStringLiteral("Closed Font Files"), QStringLiteral("File_"), loaded));
    EXPECT_EQ(loaded, (QStringList{QStringLiteral("/a.ttf"), QStringLiteral("/c.ttf"), QStringLiteral("/d.ttf")}));
}

TEST_F(SettingsTest, ToolbarLayoutRoundTripsAsBytes) {
    QByteArray state;
    // Every byte value from 0 to 255 is included, to show that binary data survives the INI file.
    for (int i = 0; i < 256; ++i)
        state.append(char(i));
    {
        auto s = open();
        // An empty file gives an empty layout.
        EXPECT_TRUE(LoadToolbarLayout(*s).isEmpty());
        ASSERT_TRUE(SaveToolbarLayout(*s, state));
    }
    auto s = open();
    EXPECT_EQ(LoadToolbarLayout(*s), state);
}
