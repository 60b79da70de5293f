// Icons of the toolbar buttons and menu commands.
//
// Each command shows the desktop theme's icon of a freedesktop icon name, so
// that Ovalin looks like the other programs of the desktop. Every name has a
// drawing of our own under data/icons/ (built into the program as
// ":/icons/<name>.svg"), used when the theme has no such icon or when no
// theme is installed at all. Names outside the desktop's standard icon names
// start with "ovalin-": no theme supplies them, so our own drawing always
// shows.
#pragma once

#include <QIcon>
#include <QString>

#include <span>

namespace ovl {

// One row of the command table: the name of a main-window command (the
// action's object name, e.g. "FileNewItem", or the control's name on the
// "Drawing" toolbar, e.g. "TBZoomIn") and the icon it shows.
struct TCommandIcon {
    const char* Command;
    const char* IconName;
};

// Every command that has an icon, in toolbar order. Two commands share an
// icon only when they do the same thing (a menu item and the toolbar control
// of one mode).
std::span<const TCommandIcon> CommandIconTable();

// The icon name of a command; empty for a command without an icon.
QString CommandIconName(const QString& commandName);

// The theme's icon of that name, or our own drawing of it. Null only for a
// name that has no drawing of ours and that the theme does not know.
QIcon ThemeIcon(const QString& freedesktopName);

// ThemeIcon(CommandIconName(commandName)); a null icon for a command
// without one.
QIcon CommandIcon(const QString& commandName);

// The resource path of our own drawing of an icon name.
QString BundledIconPath(const QString& iconName);

// The program's icon (data/ovalin.svg), carried by every window.
QIcon ProgramIcon();

}  // namespace ovl
