/*
 * Locates data files, makes one-time backups of fonts, and reads and writes whole files. Making a
 * backup goes from BackupOriginalFile or BackupBeforeSave through MakeBackupOnce and BackupTarget
 * to CopyFileNoReplace. The writable-folder test on that path is a function pointer that
 * SetFolderWritableCheck can replace.
 */
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace ovl {

// Looks in the standard data folders first, then beside the executable, which needs a
// QCoreApplication. Otherwise it returns a path in the writable data folder, which may not exist.
QString DataFilePath(const QString& fileName) {
    const QString found = QStandardPaths::locate(QStandardPaths::AppDataLocation, fileName);
    if (!found.isEmpty())
        return found;
    if (QCoreApplication::instance() != nullptr) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
        if (QFileInfo::exists(beside))
            return beside;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + fileName;
}

QString WritableDataFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder;
}

QString BackupFileName(const QString& path, const QString& suffix) {
    // Only a dot after the last slash counts as an extension. /f/a.ttf with ".~bk" gives /f/a.~bk,
    // while /f.d/name gives /f.d/name.~bk.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return path.left(dot) + suffix;
    return path + suffix;
}

bool SameFolder(const QString& a, const QString& b) {
    // canonicalFilePath resolves links but is empty for a path that does not exist. In that case
    // the cleaned absolute path stands in.
    auto canonical = [](const QString& folder) {
        const QFileInfo info(folder);
        const QString c = info.canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
    };
    if (a.isEmpty() || b.isEmpty())
        return false;
    return canonical(a) == canonical(b);
}

namespace {
bool RealFolderWritable(const QString& folder) { return QFileInfo(folder).isWritable(); }
TFolderWritable g_folderWritable = &RealFolderWritable;
}  // namespace

// Passing null restores the real test.
void SetFolderWritableCheck(TFolderWritable check) { g_folderWritable = check ? check : &RealFolderWritable; }

QString BackupTarget(const QString& path, const QString& suffix, const QString& fontsFolder) {
    const QString name = BackupFileName(QFileInfo(path).absoluteFilePath(), suffix);
    const QFileInfo target(name);
    const QFileInfo folder(target.absolutePath());
    // The backup goes beside the file unless that folder is the fonts folder, is not a directory,
    // or is not writable. In those cases it goes to backups/ in the data folder, under the same
    // file name.
    if (!SameFolder(target.absolutePath(), fontsFolder) && folder.isDir() &&
        g_folderWritable(folder.absoluteFilePath()))
        return name;
    return WritableDataFolder() + QStringLiteral("/backups/") + target.fileName();
}

bool CopyFileNoReplace(const QString& from, const QString& to) {
    // A link is refused even when its target is missing, which is the case where exists() reports
    // false.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return false;
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy refuses an existing target and copies through a temporary file.
    return QFile::copy(from, to);
}

// An existing backup is never replaced, so the first copy made survives later saves.
bool MakeBackupOnce(const QString& path, const QString& suffix, const QString& fontsFolder) {
    if (!QFileInfo(path).isFile())
        return false;
    const QString target = BackupTarget(path, suffix, fontsFolder);
    return CopyFileNoReplace(path, target);
}

bool BackupOriginalFile(const QString& path, bool backupOriginal, const QString& fontsFolder) {
    return backupOriginal && MakeBackupOnce(path, QStringLiteral(".~bk"), fontsFolder);
}

bool BackupBeforeSave(const QString& path, bool createBackup, const QString& fontsFolder) {
    return createBackup && MakeBackupOnce(path, QStringLiteral(".~tf"), fontsFolder);
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    // QSaveFile writes to a temporary file, and only commit replaces path, so a failure leaves the
    // old file whole. cancelWriting keeps a short write from being committed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ReadWholeFile(const QString& path, QByteArray& data, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    data = file.readAll();
    // readAll cannot report failure itself, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace ovl
