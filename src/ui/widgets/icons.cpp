#include "widgets/icons.h"

#include <QFile>

#include <array>

namespace ovl {

namespace {

// The icon of every command. The desktop's standard icon names where one
// has the command's meaning; "ovalin-" names for the commands that have none.
constexpr std::array kCommandIcons{
    // "Menu" toolbar (and the same commands in the menus)
    TCommandIcon{"FileNewItem", "document-new"},
    TCommandIcon{"FileInstalledFontItem", "ovalin-font-open-installed"},  // "Open an installed font..."
    TCommandIcon{"FileFontFileItem", "document-open"},                    // "Open an existing font file..."
    TCommandIcon{"FileCloseItem", "document-close"},
    TCommandIcon{"FileSaveItem", "document-save"},
    TCommandIcon{"FileSaveAsItem", "document-save-as"},  // menu only
    TCommandIcon{"FileSaveAllItem", "document-save-all"},
    TCommandIcon{"FilePrintItem", "document-print"},
    TCommandIcon{"EditCutItem", "edit-cut"},
    TCommandIcon{"EditCopyItem", "edit-copy"},
    TCommandIcon{"EditPasteItem", "edit-paste"},
    TCommandIcon{"EditUndoItem", "edit-undo"},
    TCommandIcon{"EditRedoItem", "edit-redo"},
    TCommandIcon{"EditRepeatItem", "ovalin-edit-repeat"},  // the last command once more
    TCommandIcon{"FontTestItem", "ovalin-font-test"},      // "Test current font"
    TCommandIcon{"FontInstallItem", "ovalin-font-install"},
    TCommandIcon{"ViewRefreshItem", "view-refresh"},  // "Repaint all windows"
    // "Drawing" toolbar: these act on the glyph editor
    TCommandIcon{"TBZoomIn", "zoom-in"},
    TCommandIcon{"TBZoomOut", "zoom-out"},
    TCommandIcon{"TBCenter", "ovalin-glyph-center"},  // fit the glyph into the window
    TCommandIcon{"TBShowGrid", "ovalin-show-grid"},
    TCommandIcon{"TBSnapToGrid", "ovalin-snap-to-grid"},
    TCommandIcon{"TBShowBearings", "ovalin-show-bearings"},
    TCommandIcon{"TBContour", "ovalin-mode-contour"},
    TCommandIcon{"TBPoint", "ovalin-mode-point"},
    TCommandIcon{"TBShowAllPoints", "ovalin-points-all"},
    TCommandIcon{"TBShowOnPoints", "ovalin-points-on-curve"},
    // The Mode menu does what the mode buttons do.
    TCommandIcon{"ModeContourItem", "ovalin-mode-contour"},
    TCommandIcon{"ModePointItem", "ovalin-mode-point"},
};

}  // namespace

std::span<const TCommandIcon> CommandIconTable() { return kCommandIcons; }

QString CommandIconName(const QString& commandName) {
    for (const TCommandIcon& row : kCommandIcons)
        if (commandName == QLatin1String(row.Command))
            return QString::fromLatin1(row.IconName);
    return {};
}

QString BundledIconPath(const QString& iconName) { return QStringLiteral(":/icons/%1.svg").arg(iconName); }

QIcon ThemeIcon(const QString& freedesktopName) {
    if (freedesktopName.isEmpty())
        return {};
    const QString bundled = BundledIconPath(freedesktopName);
    const QIcon fallback = QFile::exists(bundled) ? QIcon(bundled) : QIcon();
    return QIcon::fromTheme(freedesktopName, fallback);
}

QIcon CommandIcon(const QString& commandName) { return ThemeIcon(CommandIconName(commandName)); }

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/ovalin.svg")); }

}  // namespace ovl
