/*
 * Tests two platform helpers: the listing of installed TrueType fonts, and starting a program with
 * arguments but no shell. The font test copies a system font into the user fonts folder and looks
 * for it in the listing. When no such font exists, OVL_NEED fails under CI and skips elsewhere.
 */
#include "platform/fonts.h"
#include "platform/files.h"
#include "platform/launch.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "../needs.h"

using namespace ovl;

namespace {

// Returns the first .ttf found at any depth below /usr/share/fonts, or an empty string if there is
// none.
QString AnySystemTtf() {
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

}  // namespace

TEST(Fonts, AFontInTheUserFolderIsListedWithItsPath) {
    const QString source = AnySystemTtf();
    OVL_NEED(!source.isEmpty(), "A TrueType font below /usr/share/fonts", "fonts-dejavu-core");
    const QString target = UserFontsFolder() + QStringLiteral("/Ovalin Probe.ttf");
    ASSERT_TRUE(CopyFileNoReplace(source, target));

    const QList<TInstalledFont> fonts = InstalledTrueTypeFonts();
    bool found = false;
    for (const TInstalledFont& f : fonts) {
        EXPECT_TRUE(QDir::isAbsolutePath(f.File)) << f.File.toStdString();
        EXPECT_TRUE(f.File.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)) << f.File.toStdString();
        EXPECT_FALSE(f.FullName.isEmpty()) << f.File.toStdString();
        // Files are compared through QFileInfo, so the listed path and the target path need not be
        // spelled the same.
        found = found || QFileInfo(f.File) == QFileInfo(target);
    }
    EXPECT_TRUE(found);
    QFile::remove(target);
}

TEST(Launch, ArgumentsReachTheProgramWithoutAShell) {
    QTemporaryDir dir;
    // Read by a shell, this name would run a second command and split the file name.
    const QString name = dir.filePath(QStringLiteral("a;b $(touch c) `d`"));
    ASSERT_TRUE(StartProgram(QStringLiteral("touch"), {name}));
    // StartProgram does not wait for the program to finish, so the test polls for the file for up
    // to 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(name); }, 30000));
    // Exactly one file may exist. A shell would have created "c" and split the name into several
    // files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(name).fileName()});
    EXPECT_FALSE(StartProgram(QStringLiteral("no-such-program-ovalin"), {}));
    EXPECT_FALSE(StartProgram(QString(), {}));
}
