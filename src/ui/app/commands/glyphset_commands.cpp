/*
 * Runs the Edit and Glyph commands, sending each one either to the active glyph editor's contours
 * or to the glyph set of the active overview. Glyph-set changes go through RunConfirmed, which
 * calls the core once without consent and again with it only if the user agrees. Clipboard data
 * carries a per-process mark, so IsOurs can tell this instance's data from another's. Enablement
 * comes from UpdateState, SelectionChanged, PopupAboutToShow and a clipboard watch. After each
 * glyph command, AfterGlyphCommand redraws the window when something changed and refreshes the
 * menus.
 */
#include "app/commands/glyphset_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QMimeData>
#include <QRandomGenerator>

#include "edit/contour_block.h"
#include "editor/glyph_edit_form.h"
#include "editor/glyph_properties.h"
#include "font/font.h"
#include "font/glyphset.h"
#include "font/table_transaction.h"
#include "overview/insert_dialog.h"
#include "overview/mdichild.h"
#include "platform/messages.h"
#include "platform/modal.h"

namespace ovl {

namespace {

// Runs a glyph-set command, asking first when the core needs the user's
// consent (tables it would have to drop); tells why when it refuses.
TGlyphSetResult RunConfirmed(const std::function<TGlyphSetResult(bool confirmed)>& command) {
    // The first call never has consent. Only a NeedsConfirmation answer asks, and "No" returns an
    // empty result without calling again.
    TGlyphSetResult result = command(false);
    if (result.status == TGlyphSetStatus::NeedsConfirmation) {
        if (Messages().Question(QString::fromStdString(result.message)) != TMsgButton::Yes)
            return {};
        // The second call has consent; its result replaces the first, and a refusal there is
        // reported below.
        result = command(true);
    }
    if (result.status == TGlyphSetStatus::Refused)
        Messages().Warning(QString::fromStdString(result.message));
    return result;
}

}  // namespace

TGlyphSetCommands::TGlyphSetCommands(ICommandHost& host, QObject* parent) : TCommandGroup(host, parent) {
    const auto key = [](int k) { return QKeySequence(k); };
    Make(
        Cut, "EditCutItem", tr("Cu&t"), tr("Cut to clipboard"), [this] { EditCut(); }, key(Qt::CTRL | Qt::Key_X));
    Make(
        Copy, "EditCopyItem", tr("&Copy"), tr("Copy to clipboard"), [this] { EditCopy(); }, key(Qt::CTRL | Qt::Key_C));
    Make(
        Paste, "EditPasteItem", tr("&Paste"), tr("Paste from clipboard"), [this] { EditPaste(); },
        key(Qt::CTRL | Qt::Key_V));
    Make(Insert, "GlyphInsertItem", tr("&Insert..."), tr("Insert glyphs"), [this] { GlyphInsertItemClick(); });
    Make(Delete, "GlyphDeleteItem", tr("&Delete"), tr("Delete selected glyphs"), [this] { GlyphDeleteItemClick(); });
    Make(Clear, "GlyphClearItem", tr("&Clear"), tr("Clear selected glyphs"), [this] { GlyphClearItemClick(); });
    Make(
        SelectAll, "GlyphSelectAllItem", tr("Select &All"), tr("Select all glyphs"),
        [this] { GlyphSelectAllItemClick(); }, key(Qt::CTRL | Qt::Key_A));
    Make(ClearSelection, "GlyphClearSelectionItem", tr("Clear &Selection"), tr("Delete the selected glyphs"),
         [this] { GlyphClearSelectionItemClick(); });
    // The overview's popup "&Add..." and "&Properties..." live with the other
    // glyph commands so that there is one action per command.
    Make(Add, "GlyphAddItem", tr("&Add..."), QString(), [this] { GlyphAddItemClick(); });
    Make(Properties, "GlyphPropertiesItem", tr("&Properties..."), QString(), [this] { GlyphPropertiesItemClick(); });
    Make(ContoursDelete, "ContoursDeleteItem", tr("&Delete"), tr("Delete selected Contour(s)"), [this] {
        if (TGlyphEditForm* e = Target.Editor.data())
            e->DeleteContours();
        else
            GlyphDeleteItemClick();
    });
    // Paste follows what the clipboard holds, whoever changed it.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdatePasteCommand(); });
}

void TGlyphSetCommands::UpdateState() {
    // Each call sets a whole group, so the order of the lines decides which later value wins.
    EnableAll({Delete, Clear, Insert, SelectAll, ClearSelection, ContoursDelete}, Target.AnyWindow);
    if (!Target.AnyWindow) {
        // With no window, the clipboard commands go off as well, whatever they were before.
        EnableAll({Cut, Copy, Paste, ContoursDelete}, false);
        return;
    }
    if (TGlyphEditForm* editor = Target.Editor.data()) {
        // A glyph editor works on contours, not on the glyph set.
        EnableAll({Delete, Clear, Insert}, false);
        EnableAll({Cut, Copy, ContoursDelete}, editor->AnyContourSelected());
        At(Paste)->setEnabled(ClipboardHasContoursOrImage());
        return;
    }
    TMDIChild* overview = Target.OverviewActive ? Target.Overview.data() : nullptr;
    // A window that is neither an editor nor an active overview leaves the states as the first
    // line set them.
    if (!overview)
        return;
    At(Paste)->setEnabled(ClipboardHasGlyphs());
    EnableAll({Delete, Clear, Insert}, true);
    At(ContoursDelete)->setEnabled(false);
    overview->UpdateSelectionCommands();
}

void TGlyphSetCommands::SelectionChanged(bool anySelected) {
    EnableAll({Cut, Copy, Delete, Clear, ClearSelection}, anySelected);
}

bool TGlyphSetCommands::ClipboardHasGlyphs() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromLatin1(kGlyphSelectionFormat));
}

bool TGlyphSetCommands::ClipboardHasContoursOrImage() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && (data->hasFormat(QString::fromLatin1(kGlyphContoursFormat)) || data->hasImage());
}

// The editor comes first; with neither an editor nor an active overview, Paste keeps its state.
void TGlyphSetCommands::UpdatePasteCommand() {
    if (Target.Editor)
        At(Paste)->setEnabled(ClipboardHasContoursOrImage());
    else if (Target.Window && Target.OverviewActive)
        At(Paste)->setEnabled(ClipboardHasGlyphs());
}

void TGlyphSetCommands::PopupAboutToShow(TMDIChild* overview) {
    // The popup's own counts: Properties needs exactly one selected glyph, and Select All needs
    // only a document.
    const int selected = overview && overview->HasDocument() && overview->Document()->HasGlyf()
                             ? overview->Document()->Glyf->SelectedCount()
                             : 0;
    At(SelectAll)->setEnabled(overview && overview->HasDocument());
    At(ClearSelection)->setEnabled(selected > 0);
    At(Properties)->setEnabled(selected == 1);
    At(Paste)->setEnabled(ClipboardHasGlyphs());
}

void TGlyphSetCommands::AfterGlyphCommand(TMDIChild* overview, bool changed) {
    if (changed)
        overview->Redraw();
    Host.UpdateMenuItems();
}

namespace {

constexpr const char* kInstanceFormat = "application/x-ovalin-instance";

// The process and the moment it first posted data: no other instance,
// earlier or later, has both.
QByteArray InstanceMark() {
    // Built on the first call and reused, so MarkAsOurs and IsOurs compare the same bytes for the
    // life of the process.
    static const QByteArray mark = QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                                   QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' +
                                   QByteArray::number(QRandomGenerator::global()->generate64());
    return mark;
}

}  // namespace

void TGlyphSetCommands::MarkAsOurs(QMimeData* data) {
    if (data)
        data->setData(QString::fromLatin1(kInstanceFormat), InstanceMark());
}

bool TGlyphSetCommands::IsOurs(const QMimeData* data) {
    // Data without the mark returns an empty array, which never equals the mark, so it is never
    // taken as ours.
    return data && data->data(QString::fromLatin1(kInstanceFormat)) == InstanceMark();
}

namespace {

// The selected contours of an editor as clipboard data; null without any.
QMimeData* ContourData(const TGlyphEditForm& editor) {
    const Bytes block = editor.CopyContours();
    if (block.empty())
        return nullptr;
    // The caller owns the returned data; setMimeData on the clipboard takes it over.
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kGlyphContoursFormat),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    TGlyphSetCommands::MarkAsOurs(data);
    return data;
}

}  // namespace

void TGlyphSetCommands::EditCopy() {
    if (TGlyphEditForm* e = Target.Editor.data()) {
        if (QMimeData* data = ContourData(*e))
            QApplication::clipboard()->setMimeData(data);
        Host.UpdateMenuItems();
        return;
    }
    TMDIChild* o = ActiveOverview();
    if (!o)
        return;
    // The overview path copies only when the selection yields bytes; an empty block leaves the
    // clipboard alone.
    const Bytes block = CopySelectedGlyphs(*o->Document());
    if (!block.empty()) {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kGlyphSelectionFormat),
                      QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
        MarkAsOurs(data);
        QApplication::clipboard()->setMimeData(data);
    }
    Host.UpdateMenuItems();
}

void TGlyphSetCommands::EditCut() {
    if (TGlyphEditForm* e = Target.Editor.data()) {
        // The clipboard data first: the contours go only once they are posted.
        QMimeData* data = ContourData(*e);
        if (!data)
            return;
        QApplication::clipboard()->setMimeData(data);
        // Contours are cut only after setMimeData, so a cut never loses contours that never
        // reached the clipboard.
        e->CutContours();
        Host.UpdateMenuItems();
        return;
    }
    TMDIChild* o = ActiveOverview();
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    // The copy happens before any confirmation, so declining the question keeps the glyphs but
    // leaves them on the clipboard.
    EditCopy();
    TFTfont& font = *o->Document();
    const TGlyphSetResult r = RunConfirmed([&](bool confirmed) { return DeleteSelectedGlyphs(font, confirmed); });
    AfterGlyphCommand(o, r.Changed());
}

void TGlyphSetCommands::EditPaste() {
    if (TGlyphEditForm* e = Target.Editor.data()) {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (!data)
            return;
        const QString format = QString::fromLatin1(kGlyphContoursFormat);
        if (data->hasFormat(format)) {
            // Any program can put bytes under this name: the block is checked
            // whole before anything changes.
            const QByteArray bytes = data->data(format);
            const TEditResult r =
                e->PasteContours(ByteSpan(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
            if (r.Status == TEditStatus::Refused)
                Messages().Warning(QString::fromStdString(r.Message));
        } else if (data->hasImage()) {
            // The trace callback is optional; without it the user is told that pasting images is
            // not available.
            if (TraceClipboardBitmap)
                TraceClipboardBitmap(e, data);
            else
                Messages().Info(QStringLiteral("Pasting an image is not available in this version of Ovalin yet."));
        }
        Host.UpdateMenuItems();
        return;
    }
    TMDIChild* o = ActiveOverview();
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Paste in the overview accepts only the glyph-selection format; anything else is ignored
    // without a message.
    if (!data || !data->hasFormat(QString::fromLatin1(kGlyphSelectionFormat)))
        return;
    // Any program can put bytes under this name: the core checks the whole
    // block before it changes anything and refuses a bad one.
    const QByteArray bytes = data->data(QString::fromLatin1(kGlyphSelectionFormat));
    const ByteSpan block(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    TFTfont& font = *o->Document();
    // Pasting never asks for consent, so the flag is ignored and RunConfirmed only reports a
    // refusal.
    const TGlyphSetResult r = RunConfirmed([&](bool) { return PasteGlyphs(font, block); });
    AfterGlyphCommand(o, r.Changed());
}

void TGlyphSetCommands::GlyphDeleteItemClick() {
    TMDIChild* o = ActiveOverview();
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TFTfont& font = *o->Document();
    // An empty font has nothing to delete, so no question is asked.
    if (font.NumGlyphs() == 0)
        return;
    const TGlyphSetResult r = RunConfirmed([&](bool confirmed) { return DeleteSelectedGlyphs(font, confirmed); });
    if (r.Changed()) {
        o->Redraw();
        Host.UpdateMenuItems();
        // The selection commands are refreshed as well, because the deleted glyphs were the
        // selection.
        o->UpdateSelectionCommands();
    }
}

void TGlyphSetCommands::GlyphClearItemClick() {
    TMDIChild* o = ActiveOverview();
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TFTfont& font = *o->Document();
    AfterGlyphCommand(o, RunConfirmed([&](bool) { return ClearSelectedGlyphs(font); }).Changed());
}

void TGlyphSetCommands::GlyphInsertItemClick() {
    TMDIChild* o = ActiveOverview();
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TFTfont& font = *o->Document();
    const int selected = font.HasGlyf() ? font.Glyf->SelectedCount() : 0;
    TInsertDlg dlg(selected, Host.DialogParent());
    if (!ModalDialogs().Accepted(dlg))
        return;
    // Mode and count are read only after OK and passed unchanged to the core.
    const int mode = dlg.Rules().Mode();
    const int count = dlg.Rules().Count();
    AfterGlyphCommand(
        o, RunConfirmed([&](bool confirmed) { return InsertGlyphs(font, mode, count, confirmed); }).Changed());
}

void TGlyphSetCommands::GlyphAddItemClick() {
    TMDIChild* o = ActiveOverview();
    if (!o || !ConfirmCloseGlyphEditors())
        return;
    TFTfont& font = *o->Document();
    const bool any = font.HasGlyf() && font.Glyf->SelectedCount() > 0;
    // One glyph goes after the selection when any glyph is selected, otherwise after the last
    // glyph.
    const int mode = any ? InsertAfterSelected : InsertAfterLast;
    AfterGlyphCommand(o,
                      RunConfirmed([&](bool confirmed) { return InsertGlyphs(font, mode, 1, confirmed); }).Changed());
}

void TGlyphSetCommands::GlyphSelectAllItemClick() {
    if (TMDIChild* o = ActiveOverview())
        o->SetAllSelection(true);
}

void TGlyphSetCommands::GlyphClearSelectionItemClick() {
    if (TMDIChild* o = ActiveOverview())
        o->SetAllSelection(false);
}

void TGlyphSetCommands::GlyphPropertiesItemClick() {
    TMDIChild* o = CurrentOverview();
    if (!o || !o->HasDocument())
        return;
    TFTfont& font = *o->Document();
    // The glyph under the mouse; without one, the one selected glyph.
    int glyph = o->CurrentGlyph();
    // A negative current glyph means none is under the mouse. The selection is then used only if
    // it holds exactly one glyph.
    if (glyph < 0) {
        const std::vector<int> selected = font.HasGlyf() ? font.Glyf->Selection() : std::vector<int>{};
        if (selected.size() != 1)
            return;
        // Selection entries are taken as one-based here: a selection of {5} gives glyph index 4.
        glyph = selected.front() - 1;
    }
    // A glyph index past the end of the font opens no dialog.
    if (glyph >= font.NumGlyphs())
        return;
    bool changed = false;
    {
        // One edit of the document: Cancel puts the name, the metrics and
        // the mappings back; OK is one level of the font's history.
        TTableTransaction edit(font, "Glyph Properties", kPartPost | kPartHmtx | kPartCmap);
        TGlyphPropertiesForm dlg(font, glyph, Host.DialogParent());
        if (ModalDialogs().Exec(dlg) == QDialog::Accepted)
            changed = edit.Commit();
        else
            edit.Rollback();
    }
    if (changed && o->HasDocument())
        o->Redraw();
    Host.UpdateMenuItems();
}

}  // namespace ovl
