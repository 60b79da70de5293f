/*
 * Runs the Font and General menus on the current overview's document. Most General commands go
 * through RunTableDialog, which wraps a modal table editor in a TTableTransaction over the named
 * table parts. OK commits the dialog's in-place edits as one history level and any other close
 * rolls them back; then the window is redrawn and the menus are refreshed. Test, Install and Info
 * hand the document to their own dialogs and then refresh the menus.
 */
#include "app/commands/font_commands.h"

#include <QAction>
#include <QDialog>

#include "dialogs/gasp_dialog.h"
#include "dialogs/header_dialog.h"
#include "dialogs/kerning_dialog.h"
#include "dialogs/mapping_dialog.h"
#include "dialogs/metrics_dialog.h"
#include "dialogs/naming_dialog.h"
#include "dialogs/platform_dialog.h"
#include "dialogs/post_dialog.h"
#include "font/font.h"
#include "font/table_transaction.h"
#include "fonttest/font_test.h"
#include "fonttest/install_wizard.h"
#include "overview/font_info_dialog.h"
#include "overview/mdichild.h"
#include "platform/messages.h"
#include "platform/modal.h"

namespace ovl {

TFontCommands::TFontCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    Make(Test, "FontTestItem", tr("&Test..."), tr("Test current font"), [this] { FontTestItemClick(); });
    Make(Install, "FontInstallItem", tr("&Install..."), tr("Install current font"), [this] { FontInstallItemClick(); });
    Make(Info, "FontInfoItem", tr("In&fo..."), tr("View font info"), [this] { Properties1Click(); });
    Make(Header, "GeneralHeaderItem", tr("&Header.."), tr("Header specific information"), [this] {
        TMDIChild* o = CurrentOverview();
        // The check runs before RunTableDialog, so a font without a head table opens no
        // transaction and no dialog. The lambda below dereferences Head, while Hhea is passed as a
        // pointer that may be null.
        if (o && o->HasDocument() && !o->Document()->HasHead()) {
            Messages().Info(QStringLiteral("This font has no header table that Ovalin can edit."));
            return;
        }
        // Both head and hhea are covered, because the header form edits both.
        RunTableDialog("Header", kPartHead | kPartHhea, [](TFTfont& font, QWidget* parent) {
            TFontHeaderForm dlg(*font.Head, font.Hhea.get(), parent);
            return ModalDialogs().Exec(dlg) == QDialog::Accepted;
        });
    });
    Make(Metrics, "GeneralMetricsItem", tr("&Metrics..."), tr("Metrics specific information"), [this] {
        RunTableDialog("Metrics", kPartOS2, [](TFTfont& font, QWidget* parent) {
            // Returning false without a dialog makes RunTableDialog roll back, which leaves the
            // OS/2 part as it was.
            if (!font.HasOS2()) {
                Messages().Warning(
                    QStringLiteral("Ovalin does not support this old TrueType font format.\n\r"
                                   "But you are allowed to perform certain operations."));
                return false;
            }
            TFontMetricsForm dlg(*font.OS2, parent);
            return ModalDialogs().Exec(dlg) == QDialog::Accepted;
        });
    });
    Make(Kerning, "GeneralKerningItem", tr("&Kerning..."), tr("Change distance between glyphs"), [this] {
        RunTableDialog("Kerning", kPartKern | kPartRaw, [](TFTfont& font, QWidget* parent) {
            TKerningForm dlg(font, parent);
            return ModalDialogs().Exec(dlg) == QDialog::Accepted;
        });
    });
    Make(Grayscale, "GeneralGrayscaleItem", tr("&Grayscale..."), QString(), [this] {
        RunTableDialog("Grayscale", kPartGasp | kPartRaw, [](TFTfont& font, QWidget* parent) {
            TGaspForm dlg(font, parent);
            return ModalDialogs().Exec(dlg) == QDialog::Accepted;
        });
    });
    Make(Post, "GeneralPostItem", tr("P&ost..."), tr("Postscript glyph names"), [this] {
        RunTableDialog("Post", kPartPost, [](TFTfont& font, QWidget* parent) {
            TPostForm dlg(font, parent);
            return ModalDialogs().Exec(dlg) == QDialog::Accepted;
        });
    });
    Make(Cmap, "GeneralCmapItem", tr("&Cmap..."), tr("Mapping characters to glyphs"), [this] {
        RunTableDialog("Cmap", kPartCmap, [](TFTfont& font, QWidget* parent) {
            TMappingDlg dlg(font, parent);
            return ModalDialogs().Exec(dlg) == QDialog::Accepted;
        });
    });
    Make(Name, "GeneralNameItem", tr("&Name..."), tr("Font name and other info"), [this] {
        RunTableDialog("Naming", kPartName, [](TFTfont& font, QWidget* parent) {
            TNamingDlg dlg(font, parent);
            return ModalDialogs().Exec(dlg) == QDialog::Accepted;
        });
    });
    Make(Platform, "GeneralPlatformItem", tr("&Platform..."), tr("Platform options"), [this] {
        // Platform options touch both cmap and name, so both parts are covered by the transaction.
        RunTableDialog("Platform", kPartCmap | kPartName, [](TFTfont& font, QWidget* parent) {
            TPlatformDlg dlg(font, parent);
            return ModalDialogs().Exec(dlg) == QDialog::Accepted;
        });
    });
}

void TFontCommands::RunTableDialog(const char* caption, uint32_t parts,
                                   const std::function<bool(TFTfont&, QWidget*)>& run) {
    TMDIChild* o = CurrentOverview();
    // With no current window or no document, nothing opens and no transaction starts.
    if (!o || !o->HasDocument())
        return;
    TFTfont& font = *o->Document();
    {
        // The dialogs store their edits as the user works: OK keeps them as
        // one level of the font's history, Cancel puts every table back.
        TTableTransaction edit(font, caption, parts);
        // Exactly one of Commit or Rollback runs before the inner scope ends, so the transaction
        // is closed before the redraw below.
        if (run(font, Host.DialogParent()))
            edit.Commit();
        else
            edit.Rollback();
    }
    // The document is checked again after the modal dialog, because the window is only redrawn
    // while it still holds one.
    if (o->HasDocument())
        o->Redraw();
    Host.UpdateMenuItems();
}

void TFontCommands::FontTestItemClick() {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    ovl::FontTestItemClick(*o->Document(), Host.DialogParent(), {}, o->FileName());
    Host.UpdateMenuItems();
}

void TFontCommands::FontInstallItemClick() {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    // An untitled font passes an empty path, so its made-up Noname name is never used as a file.
    ovl::FontInstallItemClick(*o->Document(), o->Untitled() ? QString() : o->FileName(), Host.DialogParent());
    // Installing without a copy saves the document over itself.
    Host.UpdateMenuItems();
}

void TFontCommands::UpdateState() {
    EnableAll({Test, Install, Info, Header, Metrics, Platform, Post, Cmap, Name, Kerning, Grayscale}, Target.AnyWindow);
}

void TFontCommands::Properties1Click() {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    TFTfont& font = *o->Document();
    // The values shown are those the next save would write.
    try {
        // A failed recalculation is reported, yet the dialog still opens and shows the values as
        // they are.
        font.RecalculateMetrics();
    } catch (const std::exception& e) {
        Messages().Error(QString::fromLocal8Bit(e.what()));
    }
    TFontInfoDlg dlg(font, Host.DialogParent());
    ModalDialogs().Exec(dlg);
    Host.UpdateMenuItems();
}

}  // namespace ovl
