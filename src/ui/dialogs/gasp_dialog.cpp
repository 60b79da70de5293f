/*
 * Edits a font's gasp table in place: TGaspModel reads and changes the ranges held in Font.Gasp
 * and keeps the selected row. TGaspForm shows the ranges in a list with an edit row below it, and
 * TAddGaspForm asks for a new range's limit and two flags. Every change goes straight into the
 * font's table. After each change to the set of ranges the form refills its list from the model,
 * and it syncs the controls from the selected row. A raw gasp table that could not be read is only
 * shown; the table is created on the first insert and removed with its last range.
 */
#include "dialogs/gasp_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "common/help.h"
#include "dialogs/report_view.h"
#include "font/font.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "widgets/list_keys.h"
#include "widgets/spin_edit.h"

namespace ovl {

namespace {

// Tag used to look up, add and remove the table's record.
const char* const kTag = "gasp";

}  // namespace

TGaspModel::TGaspModel(TFTfont& font) : Font(font) {}

// Editable when the table was read, or when the font holds no raw gasp table at all; a raw table
// that failed to read stays as it is.
bool TGaspModel::Editable() const { return Font.HasGasp() || !Font.FindRaw(kTag); }

QString TGaspModel::Notice() const {
    if (Editable())
        return {};
    return QStringLiteral(
        "This font's gasp table could not be read. It is kept as it is; "
        "ranges cannot be inserted here.");
}

// No table gives zero rows.
int TGaspModel::RowCount() const { return Font.HasGasp() ? int(Font.Gasp->RangeCount()) : 0; }

// Gives -1 when there is no table, the row is negative, or GetRange returns no range.
int TGaspModel::Limit(int row) const {
    const TovlGaspRange* r = Font.HasGasp() && row >= 0 ? Font.Gasp->GetRange(size_t(row)) : nullptr;
    return r ? r->rangeMaxPPEM : -1;
}

uint16_t TGaspModel::Behavior(int row) const {
    const TovlGaspRange* r = Font.HasGasp() && row >= 0 ? Font.Gasp->GetRange(size_t(row)) : nullptr;
    return r ? r->rangeGaspBehavior : 0;
}

// %5d pads the limit to five columns, so limits up to 65535 line up in the fixed-pitch list.
QString TGaspModel::LimitText(int row) const { return QString::asprintf("%5d", Limit(row)); }

// Only the two shown bits count and any others are ignored; a range with neither bit gives an
// empty text.
QString TGaspModel::FlagsText(uint16_t behavior) {
    switch (behavior & (TFTGasp::kGridFit | TFTGasp::kDoGray)) {
    case TFTGasp::kGridFit: return QStringLiteral("Gridfitting");
    case TFTGasp::kDoGray: return QStringLiteral("Grayscale rendering");
    case TFTGasp::kGridFit | TFTGasp::kDoGray: return QStringLiteral("Gridfitting and grayscale rendering");
    default: return {};
    }
}

QString TGaspModel::FlagsText(int row) const { return FlagsText(Behavior(row)); }

// A row outside the table becomes -1, meaning no selection.
void TGaspModel::Select(int row) { Row = row >= 0 && row < RowCount() ? row : -1; }

bool TGaspModel::LimitEnabled() const {
    // The closing 65535 keeps its limit, also when it is the only range.
    return Row >= 0 && !(Row == RowCount() - 1 && Limit(Row) == kLastLimit);
}

// The closing 65535 can be deleted only as the sole range: with ranges 8, 16 and 65535 and row 2
// selected this is false, while a lone 65535 gives true, and deleting it removes the table.
bool TGaspModel::DeleteEnabled() const {
    return Row >= 0 && (RowCount() == 1 || !(Row == RowCount() - 1 && Limit(Row) == kLastLimit));
}

bool TGaspModel::Gridfitting() const { return Row >= 0 && (Behavior(Row) & TFTGasp::kGridFit); }

bool TGaspModel::GrayscaleRendering() const { return Row >= 0 && (Behavior(Row) & TFTGasp::kDoGray); }

// Sets or clears one bit of the selected range in place and keeps the other bits; with no
// selection nothing changes.
void TGaspModel::SetBit(uint16_t bit, bool on) {
    if (Row < 0)
        return;
    TovlGaspRange* r = Font.Gasp->GetRange(size_t(Row));
    r->rangeGaspBehavior = uint16_t(on ? r->rangeGaspBehavior | bit : r->rangeGaspBehavior & ~bit);
}

void TGaspModel::SetGridfitting(bool on) { SetBit(TFTGasp::kGridFit, on); }

void TGaspModel::SetGrayscaleRendering(bool on) { SetBit(TFTGasp::kDoGray, on); }

// Linear search by limit; -1 when no range has it.
int TGaspModel::Find(int limit) const {
    for (int k = 0; k < RowCount(); ++k)
        if (Limit(k) == limit)
            return k;
    return -1;
}

// Checks in order: the locked closing range, the 0 to 65535 bound, an unchanged value (accepted
// without change), then a limit already in use. The range is deleted and added again with its new
// limit, and Row is looked up by that limit afterwards because the range's row may differ.
QString TGaspModel::SetLimit(int limit) {
    if (!LimitEnabled())
        return QStringLiteral("The limit of the last range stays 65535.");
    if (limit < 0 || limit > kLastLimit)
        return QStringLiteral("The upper limit must lie between 0 and 65535.");
    if (limit == Limit(Row))
        return {};
    if (Find(limit) >= 0)
        return QStringLiteral("The upper limit %1 is already used by another range.").arg(limit);
    TovlGaspRange changed = *Font.Gasp->GetRange(size_t(Row));
    changed.rangeMaxPPEM = uint16_t(limit);
    Font.Gasp->DeleteRange(size_t(Row));
    Font.Gasp->AddRange(changed);
    Row = Find(limit);
    return {};
}

// With no ranges, the first range must be the closing 65535.
bool TGaspModel::InsertLimitFixed() const { return RowCount() == 0; }

// Uneditable tables and out-of-bound limits are ignored without a message. When the limit exists
// only that range's two flags change; otherwise a range is added, and the affected range becomes
// selected. Inserting 8 into an empty table stores 65535 instead.
void TGaspModel::Insert(int limit, bool gridfitting, bool grayscale) {
    if (!Editable() || limit < 0 || limit > kLastLimit)
        return;
    if (InsertLimitFixed())
        limit = kLastLimit;
    // The first insert creates both the parsed table and its table record.
    if (!Font.HasGasp()) {
        Font.Gasp = std::make_unique<TFTGasp>();
        Font.AddTableRecord(kTag);
    }
    const uint16_t flags = uint16_t((gridfitting ? TFTGasp::kGridFit : 0) | (grayscale ? TFTGasp::kDoGray : 0));
    const int at = Find(limit);
    if (at >= 0) {
        // Bits other than the two shown stay as they are.
        TovlGaspRange* r = Font.Gasp->GetRange(size_t(at));
        r->rangeGaspBehavior = uint16_t((r->rangeGaspBehavior & ~(TFTGasp::kGridFit | TFTGasp::kDoGray)) | flags);
    } else {
        Font.Gasp->AddRange(TovlGaspRange{uint16_t(limit), flags});
    }
    Row = Find(limit);
}

// Deleting clears the selection, and removing the last range also drops the table and its record,
// so no empty gasp table is left.
bool TGaspModel::Delete() {
    if (!DeleteEnabled())
        return false;
    Font.Gasp->DeleteRange(size_t(Row));
    Row = -1;
    if (Font.Gasp->RangeCount() == 0) {
        Font.Gasp.reset();
        Font.RemoveTableRecord(kTag);
    }
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// A whole-number field for 0 to 65535, at most six characters, at a fixed width.
TvrcExtendedSpinEdit* LimitSpin(QWidget* parent, const char* name) {
    auto* e = new TvrcExtendedSpinEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetDigits(0);
    e->SetLimits(0, TGaspModel::kLastLimit);
    e->SetValue(0);
    e->setMaxLength(6);
    e->setFixedWidth(80);
    return e;
}

}  // namespace

TAddGaspForm::TAddGaspForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Add Gasp"));
    LimitEdit = LimitSpin(this, "vrcExtendedSpinEditRange");
    GridBox = new QCheckBox(tr("Gridfitting"), this);
    GridBox->setObjectName(QStringLiteral("cbGridfitting"));
    GrayBox = new QCheckBox(tr("Grayscale rendering"), this);
    GrayBox->setObjectName(QStringLiteral("cbGrayscaleRendering"));
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(new QLabel(tr("Upper limit:"), this));
    limitRow->addWidget(LimitEdit);
    limitRow->addStretch();
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ConnectHelpButton(buttons, QStringLiteral("TAddGaspForm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(limitRow);
    layout->addWidget(GridBox);
    layout->addWidget(GrayBox);
    layout->addStretch();
    layout->addWidget(buttons);
    setFixedSize(QSize(332, 128).expandedTo(sizeHint()));
}

// Shows the forced limit and locks the field, matching the limit Insert stores when the table is
// empty.
void TAddGaspForm::FixLimit(int limit) {
    LimitEdit->SetValue(limit);
    LimitEdit->setEnabled(false);
}

// The limit captured by accept(), so it is meaningful only after OK.
int TAddGaspForm::Limit() const { return Value; }

bool TAddGaspForm::Gridfitting() const { return GridBox->isChecked(); }

bool TAddGaspForm::GrayscaleRendering() const { return GrayBox->isChecked(); }

void TAddGaspForm::accept() {
    // The spin value is rounded to the nearest whole number when OK is pressed.
    Value = int(std::lround(LimitEdit->Value()));
    QDialog::accept();
}

// ---------------------------------------------------------------------------

TGaspForm::TGaspForm(TFTfont& font, QWidget* parent) : QDialog(parent), State(font) {
    setWindowTitle(tr("Grayscale dialog"));

    auto* rangesGroup = new QGroupBox(tr(" Gasp Ranges "), this);
    Ranges = new QTreeWidget(rangesGroup);
    Ranges->setObjectName(QStringLiteral("lvGaspRanges"));
    Ranges->setColumnCount(2);
    Ranges->setHeaderLabels({tr("Limit"), tr("Flags")});
    Ranges->setRootIsDecorated(false);
    Ranges->setUniformRowHeights(true);
    Ranges->setSelectionMode(QAbstractItemView::SingleSelection);
    Ranges->setSelectionBehavior(QAbstractItemView::SelectRows);
    Ranges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed pitch keeps the padded limits aligned.
    Ranges->setFont(FixedPitchFont());
    ShowSelectionWithoutFocus(Ranges);
    // The limits take what they need and the flags the rest: nothing to
    // scroll sideways, so the header always reads whole.
    Ranges->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    Ranges->header()->setStretchLastSection(true);
    Ranges->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter maps the Delete and Insert keys on the list to deleting and adding a range.
    Ranges->installEventFilter(this);
    InsertBtn = new QPushButton(tr("Insert"), rangesGroup);
    InsertBtn->setObjectName(QStringLiteral("btnAdd"));
    DeleteBtn = new QPushButton(tr("Delete"), rangesGroup);
    DeleteBtn->setObjectName(QStringLiteral("btnDelete"));
    // Not auto-default, so Enter elsewhere in the dialog does not press Insert or Delete.
    for (QPushButton* b : {InsertBtn, DeleteBtn})
        b->setAutoDefault(false);
    NoticeLabel = new QLabel(State.Notice(), rangesGroup);
    NoticeLabel->setWordWrap(true);
    // The notice shows only when the table is kept unread.
    NoticeLabel->setVisible(!State.Editable());
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(InsertBtn);
    listButtons->addWidget(DeleteBtn);
    listButtons->addStretch();
    auto* rangesRow = new QHBoxLayout;
    rangesRow->addWidget(Ranges, 1);
    rangesRow->addLayout(listButtons);
    auto* rangesLayout = new QVBoxLayout(rangesGroup);
    rangesLayout->addLayout(rangesRow);
    rangesLayout->addWidget(NoticeLabel);

    auto* rangeGroup = new QGroupBox(tr(" Range "), this);
    LimitEdit = LimitSpin(rangeGroup, "vrcExtendedSpinEditValue");
    LimitEdit->SetClearTextWhileDisabled(true);
    GridBox = new QCheckBox(tr("Gridfitting"), rangeGroup);
    GridBox->setObjectName(QStringLiteral("cbGridfitting"));
    GrayBox = new QCheckBox(tr("Grayscale rendering"), rangeGroup);
    GrayBox->setObjectName(QStringLiteral("cbGrayscaleRendering"));
    auto* rangeLayout = new QHBoxLayout(rangeGroup);
    rangeLayout->addWidget(new QLabel(tr("Upper limit:"), rangeGroup));
    rangeLayout->addWidget(LimitEdit);
    rangeLayout->addSpacing(12);
    rangeLayout->addWidget(GridBox);
    rangeLayout->addWidget(GrayBox);
    rangeLayout->addStretch();

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ConnectHelpButton(buttons, QStringLiteral("TGaspForm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rangesGroup, 1);
    layout->addWidget(rangeGroup);
    layout->addWidget(buttons);

    // Clearing and refilling the list fires selection changes; while Filling they are ignored, so
    // the model's row survives FillRangeList.
    connect(Ranges, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (Filling)
            return;
        const QList<QTreeWidgetItem*> selected = Ranges->selectedItems();
        State.Select(selected.isEmpty() ? -1 : Ranges->indexOfTopLevelItem(selected.first()));
        UpdateRangeControls();
    });
    connect(InsertBtn, &QPushButton::clicked, this, &TGaspForm::AddRange);
    connect(DeleteBtn, &QPushButton::clicked, this, &TGaspForm::DeleteSelectedRange);
    // The clicked signal fires only on user clicks, so the setChecked calls in UpdateRangeControls
    // do not write back; the bit is stored at once and only the flags column of that row is
    // redrawn.
    connect(GridBox, &QCheckBox::clicked, this, [this](bool on) {
        State.SetGridfitting(on);
        if (State.Selected() >= 0)
            Ranges->topLevelItem(State.Selected())->setText(1, State.FlagsText(State.Selected()));
    });
    connect(GrayBox, &QCheckBox::clicked, this, [this](bool on) {
        State.SetGrayscaleRendering(on);
        if (State.Selected() >= 0)
            Ranges->topLevelItem(State.Selected())->setText(1, State.FlagsText(State.Selected()));
    });
    // A typed limit applies on Enter and on leaving the field, so the digits
    // on the way may pass through limits of other ranges; an arrow applies
    // at once.
    connect(LimitEdit, &TvrcExtendedSpinEdit::ValueStepped, this, &TGaspForm::ApplyLimit);
    connect(LimitEdit, &QLineEdit::editingFinished, this, &TGaspForm::ApplyLimit);
    // The filter catches Enter in the limit field.
    LimitEdit->installEventFilter(this);

    FillRangeList();
    setFixedSize(QSize(383, 263).expandedTo(sizeHint()));
}

// Rebuilds every row from the model, selects the model's row again with the signal guard on, then
// syncs the controls.
void TGaspForm::FillRangeList() {
    Filling = true;
    Ranges->clear();
    for (int k = 0; k < State.RowCount(); ++k) {
        auto* item = new QTreeWidgetItem(Ranges, {State.LimitText(k), State.FlagsText(k)});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (State.Selected() >= 0) {
        QTreeWidgetItem* item = Ranges->topLevelItem(State.Selected());
        Ranges->setCurrentItem(item);
        Ranges->scrollToItem(item);
    }
    Filling = false;
    UpdateRangeControls();
}

void TGaspForm::UpdateRangeControls() {
    const bool selected = State.Selected() >= 0;
    // Insert depends only on whether the table can be edited, not on the selection.
    InsertBtn->setEnabled(State.Editable());
    DeleteBtn->setEnabled(State.DeleteEnabled());
    GridBox->setEnabled(selected);
    GrayBox->setEnabled(selected);
    GridBox->setChecked(State.Gridfitting());
    GrayBox->setChecked(State.GrayscaleRendering());
    // The value goes in while the field is on, so that it shows when enabled.
    LimitEdit->setEnabled(true);
    if (selected)
        LimitEdit->SetValue(State.Limit(State.Selected()));
    LimitEdit->setEnabled(State.LimitEnabled());
}

// Returns false only when a typed limit was refused; while a limit is being applied, further calls
// return true at once. On refusal the field goes back to the range's limit before the warning.
// With ranges 8 and 65535 and the row of 8 selected, typing 65535 is refused as already used and
// the field shows 8 again.
bool TGaspForm::ApplyLimit() {
    if (Applying || !State.LimitEnabled() || !LimitEdit->isEnabled())
        return true;
    Applying = true;
    bool applied = true;
    const int limit = int(std::lround(LimitEdit->Value()));
    if (limit != State.Limit(State.Selected())) {
        const QString refused = State.SetLimit(limit);
        if (refused.isEmpty()) {
            FillRangeList();
        } else {
            LimitEdit->SetValue(State.Limit(State.Selected()));
            Messages().Warning(refused);
            applied = false;
        }
    }
    Applying = false;
    return applied;
}

void TGaspForm::AddRange() {
    if (!State.Editable())
        return;
    // A pending typed limit is applied first, so it is not lost when the list is refilled.
    ApplyLimit();
    TAddGaspForm add(this);
    if (State.InsertLimitFixed())
        add.FixLimit(TGaspModel::kLastLimit);
    if (!ModalDialogs().Accepted(add))
        return;
    State.Insert(add.Limit(), add.Gridfitting(), add.GrayscaleRendering());
    FillRangeList();
}

void TGaspForm::DeleteSelectedRange() {
    // A refused delete leaves the list as it is.
    if (!State.Delete())
        return;
    FillRangeList();
}

bool TGaspForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LimitEdit && event->type() == QEvent::KeyPress) {
        // Enter applies the typed limit and presses OK, as in every dialog;
        // a refused limit keeps the dialog open on its message.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (ApplyLimit())
                accept();
            return true;
        }
    }
    // ListKeyOf turns the list's Delete and Insert keys into deleting and adding a range, and
    // consumes those keys.
    if (watched == Ranges) {
        switch (ListKeyOf(event)) {
        case TListKey::Delete: DeleteSelectedRange(); return true;
        case TListKey::Insert: AddRange(); return true;
        case TListKey::None: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TGaspForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // When the dialog appears with ranges but no selection, the first row is selected so the edit
    // row shows a range.
    if (State.Selected() < 0 && State.RowCount() > 0) {
        State.Select(0);
        FillRangeList();
    }
}

}  // namespace ovl
