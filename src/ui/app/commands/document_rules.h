// The rules of the document commands that need no window: the recently
// closed files list and the names Save As proposes and accepts.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ovl {

// Most recently closed first, at most kMaxEntries, compared exactly.
class TRecentFiles {
public:
    static constexpr int kMaxEntries = 10;

    void Add(const QString& path);
    void Remove(const QString& path);
    void Assign(const QStringList& paths);
    const QStringList& Entries() const { return List; }

private:
    QStringList List;
};

// True when the file name part (after the last '/') has an extension.
bool HasExtension(const QString& path);
// ".ttf" appended to a name without extension, so that the overwrite
// question is asked about the file that will really be written.
QString WithFontSuffix(const QString& path);

// What Save As shows first: the font's own name, except for a font that has
// no folder yet or lies in the fonts folder (where saving a copy would
// install it); those are proposed in `documentsFolder`.
QString ProposedSaveAsName(const QString& fileName, bool untitled, const QString& fontsFolder,
                           const QString& documentsFolder);

// The questions a chosen name raises before it is written.
struct TSaveAsChecks {
    bool AskFontsFolder = false;  // a different name inside the fonts folder
    bool AskOverwrite = false;    // the file exists already
};
// `chosen` must already carry its suffix (WithFontSuffix).
TSaveAsChecks CheckSaveAsName(const QString& chosen, const QString& currentFileName, const QString& fontsFolder);

inline constexpr const char* kFontsFolderQuestion =
    "Saving fonts in the fonts folder could confuse the programs that use them. Continue anyway?";
QString OverwriteQuestion(const QString& path);

}  // namespace ovl
