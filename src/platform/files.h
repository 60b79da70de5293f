// Files the program reads and writes besides fonts: its own data files,
// backups, and whole-file writes that never leave a half-written file.
#pragma once

#include <QByteArray>
#include <QString>

namespace ovl {

// A read-only data file shipped with the program (samples, tips, help):
// the first match in the data folders, then beside the executable (a build
// tree); when none exists, where the user's data folder would hold it.
QString DataFilePath(const QString& fileName);

// The user's writable data folder (AppDataLocation), created on demand.
// Everything the program writes for itself goes here, never beside the
// executable, which is normally read-only.
QString WritableDataFolder();

// The path with its extension (from the last '.' after the last '/')
// replaced by `suffix`, e.g. "/a/b.ttf" + ".~bk" -> "/a/b.~bk".
QString BackupFileName(const QString& path, const QString& suffix);

// Where the backup of `path` goes: beside it, unless its folder is the fonts
// folder (a backup there would be picked up as a font) or cannot be written;
// then into "backups" in the user's data folder.
QString BackupTarget(const QString& path, const QString& suffix, const QString& fontsFolder);

// Whether a folder can be written, as BackupTarget asks it. Replaceable so
// that the read-only case is tested also where the tests run with rights
// that ignore folder permissions; nullptr restores the real check.
using TFolderWritable = bool (*)(const QString& folder);
void SetFolderWritableCheck(TFolderWritable check);

// Copies `path` to its backup unless a backup already exists, so that the
// backup keeps the state of the first time. Returns true when it made a copy.
bool MakeBackupOnce(const QString& path, const QString& suffix, const QString& fontsFolder);

// The ".~bk" copy made when a file is opened, if "Backup Original" is on.
bool BackupOriginalFile(const QString& path, bool backupOriginal, const QString& fontsFolder);
// The ".~tf" copy made before a file is overwritten, if "Create Backup" is on.
bool BackupBeforeSave(const QString& path, bool createBackup, const QString& fontsFolder);

// Writes through a temporary file and a rename, so a failed write leaves the
// old file as it was. On failure `error` (if given) names the reason.
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
bool ReadWholeFile(const QString& path, QByteArray& data, QString* error = nullptr);

// Copies without replacing an existing target.
bool CopyFileNoReplace(const QString& from, const QString& to);

// Same folder after resolving ".", ".." and symbolic links where possible.
bool SameFolder(const QString& a, const QString& b);

}  // namespace ovl
