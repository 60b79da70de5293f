/*
 * Keeps the recent files as an ordered list of at most ten paths with no duplicates or empty
 * entries, and applies the Save As naming rules to plain path strings through QFileInfo and QDir.
 * WithFontSuffix is meant to run before CheckSaveAsName, so that the overwrite check sees the name
 * that will be written.
 */
#include "app/commands/document_rules.h"

#include <QDir>
#include <QFileInfo>

#include "platform/files.h"

namespace ovl {

void TRecentFiles::Add(const QString& path) {
    if (path.isEmpty())
        return;
    // Removing before prepending moves a listed path to the front instead of duplicating it:
    // adding b to [a, b, c] gives [b, a, c].
    List.removeAll(path);
    List.prepend(path);
    while (List.size() > kMaxEntries)
        List.removeLast();
}

void TRecentFiles::Remove(const QString& path) { List.removeAll(path); }

void TRecentFiles::Assign(const QStringList& paths) {
    List.clear();
    // The first occurrence of each path is kept; paths beyond the tenth kept one are ignored.
    for (const QString& p : paths)
        if (!p.isEmpty() && !List.contains(p) && List.size() < kMaxEntries)
            List.append(p);
}

bool HasExtension(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Both indexes are -1 when absent. "a/b.ttf" gives 3 > 1, true; "dir.v2/font" gives 3 > 6,
    // false; "font" gives -1 > -1, false.
    return dot > slash;
}

QString WithFontSuffix(const QString& path) { return HasExtension(path) ? path : path + QStringLiteral(".ttf"); }

QString ProposedSaveAsName(const QString& fileName, bool untitled, const QString& fontsFolder,
                           const QString& documentsFolder) {
    const QFileInfo info(fileName);
    if (untitled || info.isRelative() || SameFolder(info.absolutePath(), fontsFolder))
        return QDir(documentsFolder).filePath(info.fileName());
    return fileName;
}

TSaveAsChecks CheckSaveAsName(const QString& chosen, const QString& currentFileName, const QString& fontsFolder) {
    TSaveAsChecks checks;
    const QFileInfo target(chosen);
    // Absolute paths are compared, so a relative and an absolute spelling of the same file count
    // as the same file.
    const bool sameFile = QFileInfo(currentFileName).absoluteFilePath() == target.absoluteFilePath();
    checks.AskFontsFolder = !sameFile && SameFolder(target.absolutePath(), fontsFolder);
    // A dangling symbolic link, for which exists() is false, still raises the overwrite question.
    checks.AskOverwrite = target.exists() || target.isSymLink();
    return checks;
}

QString OverwriteQuestion(const QString& path) {
    return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path);
}

}  // namespace ovl
