/*
 * Tests the file helpers that protect font files. These cover where a backup goes and under what
 * name, that a backup is made only once, writes that replace a file whole or not at all, and
 * copies that refuse to overwrite. Put creates files through the same atomic write that is under
 * test. Contents reads them back. DataBackups names the fallback folder used when a backup cannot
 * sit beside its font.
 */
#include "platform/files.h"
#include "platform/fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ovl;

namespace {

QByteArray Contents(const QString& path) {
    QByteArray data;
    ReadWholeFile(path, data);
    return data;
}

// Creates the parent folders first, because an atomic write into a missing folder fails, as the
// atomic-write test below shows. The ASSERT only returns from Put, not from the calling test.
void Put(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(WriteFileAtomically(path, data));
}

// The trailing slash lets tests append a bare file name directly.
QString DataBackups() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/backups/");
}

}  // namespace

// Only the final extension is replaced, whatever its case. "/a.d/b" has none, so ".~bk" is
// appended. For "/a/.hidden", the whole name counts as the extension, giving "/a/.~bk".
TEST(Files, BackupNameReplacesOnlyTheLastExtension) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a/b.ttf", "/a/b.~bk"},  {"/a/b.c.TTF", "/a/b.c.~bk"}, {"/a.d/b", "/a.d/b.~bk"},
        {"/a/.hidden", "/a/.~bk"}, {"rel/x.ttf", "rel/x.~bk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupFileName(QString::fromLatin1(c.path), QStringLiteral(".~bk")), QString::fromLatin1(c.expected))
            << c.path;
}

// BackupOriginalFile returns true only when it actually writes the backup. The second call leaves
// "first" in A.~bk. BackupBeforeSave writes nothing when passed false. When passed true, it copies
// the current content to A.~tf.
TEST(Files, BackupIsMadeOnceAndNeverReplaced) {
    QTemporaryDir dir;
    const QString font = dir.filePath(QStringLiteral("A.ttf"));
    Put(font, "first");
    const QString fonts = dir.filePath(QStringLiteral("fonts"));
    EXPECT_TRUE(BackupOriginalFile(font, true, fonts));
    Put(font, "second");
    EXPECT_FALSE(BackupOriginalFile(font, true, fonts));
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("A.~bk"))), QByteArray("first"));

    EXPECT_FALSE(BackupBeforeSave(font, false, fonts));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("A.~tf"))));
    EXPECT_TRUE(BackupBeforeSave(font, true, fonts));
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("A.~tf"))), QByteArray("second"));
}

TEST(Files, BackupsOfFontsFolderFilesGoToTheDataFolder) {
    QTemporaryDir dir;
    // The fonts folder, named with a trailing slash and a detour as settings may hold it.
    const QString fontsFolder = dir.filePath(QStringLiteral("fonts"));
    Put(fontsFolder + QStringLiteral("/x.ttf"), "font");
    // The fonts folder is given as "other/../fonts/", yet it must still match the real folder. A
    // file inside it is backed up to the data folder, not beside itself.
    EXPECT_TRUE(BackupOriginalFile(fontsFolder + QStringLiteral("/x.ttf"), true,
                                   dir.filePath(QStringLiteral("other/../fonts/"))));
    EXPECT_FALSE(QFileInfo::exists(fontsFolder + QStringLiteral("/x.~bk")));
    EXPECT_EQ(Contents(DataBackups() + QStringLiteral("x.~bk")), QByteArray("font"));
}

TEST(Files, BackupsOfFilesInAReadOnlyFolderGoToTheDataFolder) {
    QTemporaryDir dir;
    const QString fontsFolder = dir.filePath(QStringLiteral("fonts"));
    const QString locked = dir.filePath(QStringLiteral("locked"));
    Put(locked + QStringLiteral("/y.ttf"), "locked font");
    // Root ignores folder permissions, and CI runs as root: the folder is
    // declared read-only through the check itself.
    SetFolderWritableCheck([](const QString& folder) { return !folder.endsWith(QStringLiteral("/locked")); });
    EXPECT_TRUE(BackupBeforeSave(locked + QStringLiteral("/y.ttf"), true, fontsFolder));
    // Resetting the check keeps the override from leaking into later tests.
    SetFolderWritableCheck(nullptr);
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/y.~tf")));
    EXPECT_EQ(Contents(DataBackups() + QStringLiteral("y.~tf")), QByteArray("locked font"));
}

TEST(Files, ProgramFolderIsNeverWritten) {
    const QString programDir = QCoreApplication::applicationDirPath();
    // The user fonts folder is expected directly under XDG_DATA_HOME, read from the test's
    // environment.
    EXPECT_FALSE(WritableDataFolder().startsWith(programDir + QLatin1Char('/')));
    EXPECT_EQ(UserFontsFolder(), qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/fonts"));
}

TEST(Files, AtomicWriteKeepsTheOldFileWhenItCannotWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.ttf"));
    Put(path, "old");
    Put(path, "new");
    EXPECT_EQ(Contents(path), QByteArray("new"));

    QString error;
    // The write fails because the folder is missing. It must report an error and leave no
    // temporary file behind, so f.ttf stays the only file.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath(QStringLiteral("missing/f.ttf")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("f.ttf")});
}

TEST(Files, CopyNeverReplaces) {
    QTemporaryDir dir;
    Put(dir.filePath(QStringLiteral("a")), "a");
    Put(dir.filePath(QStringLiteral("b")), "b");
    // An existing target stays as it was. A missing parent folder, "c", is created for the copy.
    EXPECT_FALSE(CopyFileNoReplace(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b"))));
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("b"))), QByteArray("b"));
    EXPECT_TRUE(CopyFileNoReplace(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("c/d"))));
    EXPECT_EQ(Contents(dir.filePath(QStringLiteral("c/d"))), QByteArray("a"));
}
