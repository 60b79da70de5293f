// Installed fonts and the user's fonts folder.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ovl {

struct TInstalledFont {
    QString FullName;  // e.g. "DejaVu Sans Bold"
    QString File;      // absolute path of the font file
};

// The TrueType fonts fontconfig knows, sorted by name. Only single-font
// ".ttf" files are listed: collections and other formats cannot be opened.
QList<TInstalledFont> InstalledTrueTypeFonts();

// $XDG_DATA_HOME/fonts (normally ~/.local/share/fonts), without trailing '/'.
// The system font folders are read-only to a user; this one is where
// installing puts fonts.
QString UserFontsFolder();

// Tells fontconfig about changed files in `folder` (runs fc-cache with an
// argument list, waiting for it). Returns false when it could not run or failed.
bool RefreshFontCache(const QString& folder);

// The files fontconfig lists under the full name `fullName` (FC_FULLNAME in
// any of its languages), as fontconfig records them: a link in a fonts
// folder stays the link's path. `loaded` is false when fontconfig cannot
// load its configuration (nothing is listed then).
QStringList FontFilesByFullName(const QString& fullName, bool* loaded = nullptr);

}  // namespace ovl
