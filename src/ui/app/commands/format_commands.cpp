/*
 * Runs the File > Export and hinting commands on the current overview's document. Export builds a
 * suggested name, asks for a path, and writes a WOFF2 or WOFF file without touching the document.
 * Autohint and Remove Hinting first require the glyph editors to close. Autohint serializes the
 * font, runs the hinter on that image, and replaces the font's contents with the result as one
 * edit named "Autohint". Remove Hinting calls the core directly. Every outcome ends in a message
 * box or a status line, and changes lead to a redraw and a menu refresh.
 */
#include "app/commands/format_commands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>

#include "dialogs/autohint_dialog.h"
#include "font/font.h"
#include "font/whole_font.h"
#include "overview/mdichild.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/modal.h"

namespace ovl {

namespace {

// Messages from the core use "\n\r" between lines, as the document's do.
QString Lines(const std::string& text) { return QString::fromStdString(text).remove(QLatin1Char('\r')); }

}  // namespace

TFormatCommands::TFormatCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    Make(ExportWoff2, "FileExportWoff2Item", tr("Web Font (WOFF&2)..."), tr("Write the font as a WOFF2 web font"),
         [this] { ExportWebFontItemClick(TWebFontFormat::Woff2); });
    Make(ExportWoff, "FileExportWoffItem", tr("Web Font (&WOFF)..."), tr("Write the font as a WOFF web font"),
         [this] { ExportWebFontItemClick(TWebFontFormat::Woff); });
    Make(Autohint, "FontAutohintItem", tr("&Autohint..."), tr("Hint the whole font again with ttfautohint"),
         [this] { AutohintItemClick(); });
    Make(RemoveHinting, "FontRemoveHintingItem", tr("&Remove Hinting"),
         tr("Remove every instruction and the hinting tables"), [this] { RemoveHintingItemClick(); });
    // The menu is made without a Qt parent, so the connection below deletes it when this command
    // group is destroyed.
    MenuExport = new QMenu(tr("&Export"));
    MenuExport->setObjectName(QStringLiteral("FileExportMenu"));
    MenuExport->addActions({At(ExportWoff2), At(ExportWoff)});
    connect(this, &QObject::destroyed, MenuExport, &QObject::deleteLater);
}

void TFormatCommands::UpdateState() {
    TMDIChild* o = CurrentOverview();
    // The Export submenu is enabled and disabled together with its two actions.
    MenuExport->setEnabled(o && o->HasDocument());
    EnableAll({ExportWoff2, ExportWoff, Autohint, RemoveHinting}, o && o->HasDocument());
}

bool TFormatCommands::ExportWebFontItemClick(TWebFontFormat format) {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return false;
    const bool woff2 = format == TWebFontFormat::Woff2;
    const QString suffix = woff2 ? QStringLiteral(".woff2") : QStringLiteral(".woff");
    const QFileInfo font(o->FileName());
    // completeBaseName drops only the last suffix, so "My.Font.ttf" suggests "My.Font.woff2".
    QString start = font.completeBaseName() + suffix;
    // A titled font suggests its own folder: "/fonts/Sans.ttf" gives "/fonts/Sans.woff2". An
    // untitled "Noname1.ttf" gives a bare "Noname1.woff2", which is left to the dialog.
    if (!o->Untitled() && font.isAbsolute())
        start = font.absoluteDir().filePath(start);
    const QString filter = woff2 ? tr("WOFF2 web fonts (*.woff2)") : tr("WOFF web fonts (*.woff)");
    QString path =
        FileDialogs().SaveFileName(woff2 ? tr("Export Web Font (WOFF2)") : tr("Export Web Font (WOFF)"), start, filter);
    if (path.isEmpty())
        return false;
    // The suffix check ignores case, so "Out.WOFF" is kept as typed, while "out" becomes
    // "out.woff" and "x.woff" under WOFF2 becomes "x.woff.woff2".
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    path = QFileInfo(path).absoluteFilePath();
    std::string error;
    if (!ExportWebFont(*o->Document(), format, QFile::encodeName(path).toStdString(), error)) {
        Messages().Error(tr("Could not export %1:\n%2").arg(path, Lines(error)));
        return false;
    }
    // The size is read back from the written file and formatted for the locale, e.g. "12,345".
    emit StatusMessage(tr("Exported %1 (%2 bytes)").arg(path, QLocale().toString(QFileInfo(path).size())));
    return true;
}

void TFormatCommands::AutohintItemClick() {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    TAutohintDialog dialog(LastAutohintOptions, Host.DialogParent());
    // The glyph editors close only once the options are chosen.
    if (!ModalDialogs().Accepted(dialog) || !ConfirmCloseGlyphEditors())
        return;
    // Remembered only once the command goes ahead, so the next dialog starts from these options.
    LastAutohintOptions = dialog.Options();
    TFTfont& font = *o->Document();
    Bytes image;
    std::string error;
    // The hinter works on a full save image; if the font cannot be written, nothing is hinted or
    // changed.
    if (!font.BuildSaveImage(image, error)) {
        Messages().Error(tr("The font cannot be hinted because it cannot be written:\n%1").arg(Lines(error)));
        return;
    }
    const TAutohintResult hinted = RunAutohint(Host.DialogParent(), std::move(image), LastAutohintOptions);
    // A cancelled run returns quietly; a refusal shows the hinter's message.
    if (hinted.Status == TAutohintStatus::Cancelled)
        return;
    if (hinted.Status == TAutohintStatus::Refused) {
        Messages().Error(Lines(hinted.Message));
        return;
    }
    // The hinted bytes replace the document as one edit captioned "Autohint"; a refusal leaves the
    // font unchanged.
    const TGlyphSetResult r = ReplaceFontContents(font, hinted.Font, "Autohint");
    if (r.status == TGlyphSetStatus::Refused) {
        Messages().Error(Lines(r.message));
        return;
    }
    if (r.Changed()) {
        o->Redraw();
        emit StatusMessage(tr("Autohinted %1 glyphs").arg(font.NumGlyphs()));
    } else {
        emit StatusMessage(tr("The font already holds exactly this hinting"));
    }
    Host.UpdateMenuItems();
}

void TFormatCommands::RemoveHintingItemClick() {
    TMDIChild* o = CurrentOverview();
    // The editors must close first, because removing instructions changes every glyph they could
    // show.
    if (!o || !o->HasDocument() || !ConfirmCloseGlyphEditors())
        return;
    const TGlyphSetResult r = ovl::RemoveHinting(*o->Document());
    if (r.status == TGlyphSetStatus::Refused) {
        Messages().Error(Lines(r.message));
        return;
    }
    // A font without hinting gets a message box, with no redraw and no menu refresh.
    if (r.status == TGlyphSetStatus::Nothing) {
        Messages().Info(tr("The font holds no hinting to remove."));
        return;
    }
    o->Redraw();
    emit StatusMessage(tr("Removed the hinting of %1 glyphs").arg(o->Document()->NumGlyphs()));
    Host.UpdateMenuItems();
}

}  // namespace ovl
