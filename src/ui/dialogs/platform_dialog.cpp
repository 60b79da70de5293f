/*
 * Lists a font's platform and encoding pairs from its name table and lets the user add, delete and
 * convert them, writing each change straight into the font. TPlatformModel works on the font's
 * cmap and name tables and rebuilds its line list after every change. TPlatformDlg mirrors that
 * list in a list box; after each button press or list key it refills the box and sets its buttons
 * from the model. TAddPlatformForm only offers the choices the model computes and reports the row
 * picked, which indexes those choices in the same order.
 */
#include "dialogs/platform_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/help.h"
#include "font/datatypes.h"
#include "font/font.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "widgets/list_keys.h"

namespace ovl {

namespace {
// Display text of a pair, converted from the std::string that PlatformEncodingName gives.
QString PairName(uint16_t p, uint16_t e) { return QString::fromStdString(PlatformEncodingName(p, e)); }
}  // namespace

TPlatformModel::TPlatformModel(TFTfont& font) : Doc(font) { Refresh(); }

void TPlatformModel::Refresh() {
    // A font without a name table held shows no lines at all, even when its cmap has subtables.
    List.clear();
    if (!Doc.HasName())
        return;
    // Records are read by position from 1. Only a change of pair starts a new line, so a pair
    // whose records are not consecutive yields one line per run: records (3,1),(3,1),(1,0),(3,1)
    // give three lines with FirstRecord 1, 3 and 4.
    for (size_t i = 1; i <= Doc.Name->RecordCount(); ++i) {
        const TOneRec r = Doc.Name->GetRecord(i);
        if (!List.empty() && List.back().PlatformID == r.platformID && List.back().EncodingID == r.encodingID)
            continue;
        List.push_back({r.platformID, r.encodingID, i, PairName(r.platformID, r.encodingID)});
    }
}

bool TPlatformModel::CanChange(int line) const {
    if (line < 0 || size_t(line) >= List.size())
        return false;
    const TLine& l = List[size_t(line)];
    // Only Microsoft Symbol (3,0) and Unicode (3,1) lines qualify. A line out of range, including
    // -1 for no selection, gives false.
    return l.PlatformID == 3 && (l.EncodingID == 0 || l.EncodingID == 1);
}

QString TPlatformModel::ChangeHint() {
    return QStringLiteral("Convert between Unicode and Symbol; Although you might lose some Unicode mappings!");
}

std::vector<TPlatformModel::TChoice> TPlatformModel::AddChoices() const {
    std::vector<TChoice> out;
    // A known pair is dropped when any line has its platform, whatever that line's encoding, or
    // shows the same text. Once a platform has a line, no further pair of it is offered.
    for (const ThePlatformRecord& k : KnownPlatforms) {
        const QString text = QString::fromLatin1(k.name);
        const bool used = std::any_of(List.begin(), List.end(),
                                      [&](const TLine& l) { return l.PlatformID == k.platformID || l.Text == text; });
        if (!used)
            out.push_back({k.platformID, k.encodingID, text});
    }
    return out;
}

QString TPlatformModel::Add(uint16_t p, uint16_t e) {
    // A table kept as bytes would be replaced by a new one on saving.
    for (const char* tag : {"cmap", "name"}) {
        const bool held = std::string(tag) == "cmap" ? Doc.HasCmap() : Doc.HasName();
        if (!held && Doc.FindRaw(tag))
            return QStringLiteral("The font's %1 table could not be read, so no platform can be added to it.")
                .arg(QString::fromLatin1(tag));
    }
    // Missing tables are created empty only after both checks pass.
    if (!Doc.HasCmap())
        Doc.Cmap = std::make_unique<TFTcmap>();
    if (!Doc.HasName())
        Doc.Name = std::make_unique<TFTname>();
    // FindSubtable gives zero when the pair has no subtable, so an existing subtable is kept as it
    // is.
    if (!Doc.Cmap->FindSubtable(p, e))
        Doc.Cmap->AddSubtable(p, e, 4, 0);
    Doc.Name->SetRecord(TOneRec{p, e, uint16_t(p == 3 ? 0x409 : 0), 2, {}});
    // Rebuilt so the new record's pair appears as a line.
    Refresh();
    return {};
}

void TPlatformModel::Delete(int line) {
    if (line < 0 || size_t(line) >= List.size())
        return;
    const TLine l = List[size_t(line)];
    // Each deletion shifts the following records down into FirstRecord, so the loop keeps reading
    // that one position until the pair changes or the table runs out. Only this run goes, not
    // other runs of the same pair.
    while (l.FirstRecord <= Doc.Name->RecordCount()) {
        const TOneRec r = Doc.Name->GetRecord(l.FirstRecord);
        if (r.platformID != l.PlatformID || r.encodingID != l.EncodingID)
            break;
        Doc.Name->DeleteRecord(l.FirstRecord);
    }
    // The pair's subtable goes even when other runs of the pair remain in the name table.
    if (Doc.HasCmap())
        if (const size_t at = Doc.Cmap->FindSubtable(l.PlatformID, l.EncodingID))
            Doc.Cmap->DeleteSubtable(at);
    Refresh();
}

QString TPlatformModel::Change(int line) {
    if (!CanChange(line))
        return {};
    const uint16_t from = List[size_t(line)].EncodingID;
    // Symbol (0) becomes Unicode (1), and the other way round.
    const uint16_t to = from == 0 ? 1 : 0;
    const QString target = PairName(3, to);
    const QString nothing = QStringLiteral(" Nothing was changed.");
    // Any name record already on the target pair refuses the change, before any table is touched.
    for (size_t i = 1; i <= Doc.Name->RecordCount(); ++i) {
        const TOneRec r = Doc.Name->GetRecord(i);
        if (r.platformID == 3 && r.encodingID == to)
            return QStringLiteral("The font has %1 names already.").arg(target) + nothing;
    }
    // The subtable is converted on a copy first: a refusal changes nothing.
    std::unique_ptr<TFTcmap> converted;
    // The conversion is tried only when the cmap holds the source subtable. The converted copy
    // replaces the font's cmap only at the end, after the name records have moved.
    if (Doc.HasCmap() && Doc.Cmap->FindSubtable(3, from)) {
        converted = std::make_unique<TFTcmap>(*Doc.Cmap);
        const auto r = converted->ChangePlatformChecked(3, from, 3, to);
        using R = TFTcmap::TChangeResult;
        switch (r.why) {
        case R::Done: break;
        case R::TargetExists: return QStringLiteral("The font has a %1 mapping table already.").arg(target) + nothing;
        case R::Overflow:
            return QStringLiteral("The converted codes would pass 0xFFFE: the mapping table holds too many.") + nothing;
        case R::Collision:
            // The clashing code is shown as four upper-case hex digits, so a code of 0x41 reads
            // 0x0041.
            return QStringLiteral("Two codes would become code 0x%1 for different glyphs.")
                       .arg(QString::number(r.code, 16).toUpper().rightJustified(4, QLatin1Char('0'))) +
                   nothing;
        default: return QStringLiteral("The mapping table cannot be converted.") + nothing;
        }
    } else if (Doc.HasCmap() && Doc.Cmap->FindSubtable(3, to)) {
        return QStringLiteral("The font has a %1 mapping table already.").arg(target) + nothing;
    }
    // Every record of the pair moves to the other encoding, at its sorted place.
    std::vector<TOneRec> moved;
    // Walking from the last record down means each deletion leaves the positions still to be
    // visited unchanged. As a result, moved holds the records last first.
    for (size_t i = Doc.Name->RecordCount(); i >= 1; --i) {
        const TOneRec r = Doc.Name->GetRecord(i);
        if (r.platformID == 3 && r.encodingID == from) {
            moved.push_back(r);
            Doc.Name->DeleteRecord(i);
        }
    }
    // Reversed iteration re-adds the records in their original order, each under the new encoding.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        TOneRec r = *it;
        r.encodingID = to;
        Doc.Name->SetRecord(r);
    }
    // Set only when a source subtable was converted; otherwise the cmap stays as it was.
    if (converted)
        Doc.Cmap = std::move(converted);
    Refresh();
    return {};
}

// --- Add Platform ------------------------------------------------------------

TAddPlatformForm::TAddPlatformForm(std::vector<TPlatformModel::TChoice> choices, QWidget* parent)
    : QDialog(parent), Offered(std::move(choices)) {
    setWindowTitle(tr("Add Platform"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Rows follow the order of Offered, so a row number indexes Choices() directly.
    for (const auto& c : Offered)
        ListBox1->addItem(c.Text);
    // The first choice is preselected so OK works at once.
    if (!Offered.empty())
        ListBox1->setCurrentRow(0);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    // With nothing to offer, OK stays disabled and only Cancel or Help is left.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!Offered.empty());
    ConnectHelpButton(buttons, QStringLiteral("TAddPlatformForm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts with the clicked row already current.
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1);
    layout->addWidget(buttons);
    resize(260, 260);
}

// -1 when the list is empty or no row is current.
int TAddPlatformForm::Chosen() const { return ListBox1->currentRow(); }

// --- Platform Dialog -----------------------------------------------------------

TPlatformDlg::TPlatformDlg(TFTfont& font, QWidget* parent) : QDialog(parent), State(font) {
    setWindowTitle(tr("Platform Dialog"));
    auto* group = new QGroupBox(QStringLiteral(" Platforms "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    ListBox1 = new QListWidget(group);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The filter routes list keys to Add and Delete; see eventFilter.
    ListBox1->installEventFilter(this);
    (new QVBoxLayout(group))->addWidget(ListBox1);
    BitBtn1 = new QPushButton(QStringLiteral("Add..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Delete"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    btnChange = new QPushButton(QStringLiteral("Change"), this);
    btnChange->setObjectName(QStringLiteral("btnChange"));
    btnChange->setToolTip(TPlatformModel::ChangeHint());
    btnChange->setStatusTip(TPlatformModel::ChangeHint());
    // Not auto-default, so a focused side button never becomes the default button that Enter
    // presses.
    for (QPushButton* b : {BitBtn1, BitBtn2, btnChange})
        b->setAutoDefault(false);
    auto* side = new QVBoxLayout;
    side->addWidget(BitBtn1);
    side->addWidget(BitBtn2);
    side->addWidget(btnChange);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(group, 1);
    row->addLayout(side);

    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TPlatformDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    resize(380, 280);

    connect(BitBtn1, &QPushButton::clicked, this, &TPlatformDlg::AddClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TPlatformDlg::DeleteClick);
    connect(btnChange, &QPushButton::clicked, this, &TPlatformDlg::ChangeClick);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // The first line is selected and the buttons are set before the dialog shows.
    Fill(0);
    ListBox1->setFocus();
}

void TPlatformDlg::Fill(int select) {
    ListBox1->clear();
    for (const auto& l : State.Lines())
        ListBox1->addItem(l.Text);
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(std::clamp(select, 0, ListBox1->count() - 1));
    UpdateButtons();
}

void TPlatformDlg::UpdateButtons() {
    // Delete needs only some line; Change needs the current line to be a Microsoft Symbol or
    // Unicode pair.
    BitBtn2->setEnabled(State.CanDelete());
    btnChange->setEnabled(State.CanChange(ListBox1->currentRow()));
}

void TPlatformDlg::AddClick() {
    TAddPlatformForm form(State.AddChoices(), this);
    // Cancel, or OK with no current row, adds nothing.
    if (!ModalDialogs().Accepted(form) || form.Chosen() < 0)
        return;
    const auto& c = form.Choices()[size_t(form.Chosen())];
    const QString why = State.Add(c.PlatformID, c.EncodingID);
    // A refusal is shown, but the list is still refilled, which leaves it as it was.
    if (!why.isEmpty())
        Messages().Warning(why);
    // The old row number is kept, so the selection may land on a different pair once the new line
    // is inserted.
    Fill(ListBox1->currentRow());
}

void TPlatformDlg::DeleteClick() {
    const int line = ListBox1->currentRow();
    // Nothing is deleted without a Yes, and with no current row nothing is asked.
    if (line < 0 || Messages().Question(QStringLiteral("Delete Platform-specific coding?")) != TMsgButton::Yes)
        return;
    State.Delete(line);
    // Fill clamps the old row, so the following line, or else the last one, is selected.
    Fill(line);
}

void TPlatformDlg::ChangeClick() {
    const int line = ListBox1->currentRow();
    const QString why = State.Change(line);
    if (!why.isEmpty())
        Messages().Warning(why);
    Fill(line);
}

bool TPlatformDlg::eventFilter(QObject* watched, QEvent* event) {
    // Every list key is consumed here, so the list box never sees it; any key other than Insert
    // does nothing when there are no lines.
    if (watched == ListBox1 && ListKeyOf(event) != TListKey::None) {
        if (ListKeyOf(event) == TListKey::Insert)
            AddClick();
        else if (State.CanDelete())
            DeleteClick();  // asks like the button: names and a subtable go
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ovl
