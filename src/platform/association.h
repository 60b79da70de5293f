// Opening ".ttf" files with this program: a desktop entry in the user's
// applications folder and the "font/ttf" default in the user's mimeapps.list.
// The default found before is remembered in "PreviousTTFAssociation1" (the
// desktop entry id or ids) and "PreviousTTFAssociation2" (that program's
// command line, shown by the preferences dialog) so that it can be restored.
#pragma once

#include <QSettings>
#include <QString>

#include <optional>

namespace ovl {

inline constexpr const char* kDesktopFileName = "ovalin.desktop";
inline constexpr const char* kTtfMimeType = "font/ttf";

struct TAssociationPaths {
    QString ConfigHome;          // folder of the user's mimeapps.list ($XDG_CONFIG_HOME)
    QString ApplicationsFolder;  // $XDG_DATA_HOME/applications
    QString ProgramPath;         // absolute path of the program to start
};
TAssociationPaths DefaultAssociationPaths();

// One argument of an Exec= line: quoted, with the characters that are special
// inside quotes escaped, and '%' doubled so it is not read as a field code.
QString QuoteExecArgument(const QString& argument);
// A value as a desktop-file string: backslashes and control characters escaped.
QString EscapeDesktopString(const QString& value);
QString DesktopEntryText(const QString& programPath);

// A key of one section of an INI-like file such as mimeapps.list or a
// desktop entry; other lines are kept untouched when setting.
std::optional<QString> IniValue(const QString& text, const QString& section, const QString& key);
// An empty optional removes the key.
QString SetIniValue(const QString& text, const QString& section, const QString& key,
                    const std::optional<QString>& value);

// The user's own "font/ttf" default (empty optional when it sets none).
std::optional<QString> UserTtfDefault(const TAssociationPaths& paths);

// Takes (associate) or gives back the association. Returns false when a file
// could not be written; the caller keeps "AssociateOVLFiles" in step.
bool SetTtfAssociation(QSettings& s, bool associate, const TAssociationPaths& paths = DefaultAssociationPaths());

}  // namespace ovl
