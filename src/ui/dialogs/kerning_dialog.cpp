/*
 * Edits a font's kerning pairs in a dialog that works on one of two lists. For a font kerned
 * through the kern table, TKerningModel flattens the pairs of every subtable into one list of
 * rows, tracks the selected row in Row and changes the table in place. For a font kerned in GPOS,
 * TKerningForm shows a TGposKerningModel in a tree view and hides the table view.
 * TAddKerningPairForm collects the left glyph, right glyph and value for an added pair. The
 * Selecting flag is raised around each change of the current row made in code, so the views'
 * row-change handlers do not run part-way; UpdatePairControls then brings the buttons, value field
 * and previews into line.
 */
#include "dialogs/kerning_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/help.h"
#include "dialogs/glyph_preview.h"
#include "dialogs/gpos_kerning_model.h"
#include "dialogs/report_view.h"
#include "font/font.h"
#include "font/glyph_search.h"
#include "font/kerning.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "widgets/glyph_search.h"
#include "widgets/list_keys.h"
#include "widgets/spin_edit.h"

namespace ovl {

namespace {

const char* const kTag = "kern";
constexpr int kPreviewWidth = 125;
constexpr int kPreviewHeight = 105;
constexpr int kMinValue = -32768;
constexpr int kMaxValue = 32767;

}  // namespace

// The first pair starts selected when the kern table has any.
TKerningModel::TKerningModel(TFTfont& font, QObject* parent) : QAbstractTableModel(parent), Font(font) {
    CountRows();
    if (rowCount() > 0)
        Row = 0;
}

// Pairs can be edited when the font's kern table was parsed, or when there is no raw kern table at
// all, so that a first pair can create one.
bool TKerningModel::Editable() const { return Font.HasKern() || !Font.FindRaw(kTag); }

QString TKerningModel::Notice() const {
    if (Editable())
        return {};
    return QStringLiteral(
        "This font's kern table is not in the Windows layout and is kept as it is; "
        "pairs cannot be added here.");
}

bool TKerningModel::CanAdd() const { return Editable() && Font.NumGlyphs() > 0; }

// Starts holds each subtable's first row and then the total. Subtables of 3 and 2 pairs give {0,
// 3, 5} and 5 rows; without a kern table it is {0}, so back() can always be read. The table column
// is shown only when there is more than one subtable.
void TKerningModel::CountRows() {
    Starts.clear();
    int total = 0;
    const size_t n = Font.HasKern() ? Font.Kern->SubtableCount() : 0;
    for (size_t s = 0; s < n; ++s) {
        Starts.push_back(total);
        total += int(Font.Kern->GetSubtable(s)->PairCount());
    }
    Starts.push_back(total);
    TableColumn = n > 1;
}

void TKerningModel::Reset() {
    beginResetModel();
    CountRows();
    // Edited is keyed by subtable and position, which a reread can shift, so every reset clears
    // it.
    Edited.clear();
    endResetModel();
}

int TKerningModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Starts.back(); }

int TKerningModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : TableColumn ? 4 : 3; }

std::pair<int, int> TKerningModel::PairAt(int row) const {
    if (row < 0 || row >= Starts.back())
        return {-1, -1};
    // upper_bound over all starts but the total finds the last subtable starting at or before the
    // row, which skips empty subtables. In {0, 3, 5}, row 3 gives subtable 1 at position 0 and row
    // 2 gives subtable 0 at position 2; in {0, 0, 2}, row 0 lands in subtable 1.
    const auto at = std::upper_bound(Starts.begin(), Starts.end() - 1, row);
    const int s = int(at - Starts.begin()) - 1;
    return {s, row - Starts[size_t(s)]};
}

int TKerningModel::RowOf(int subtable, int position) const {
    // The inverse of PairAt: -1 for a subtable out of range or for a position outside its
    // subtable's pairs.
    if (subtable < 0 || size_t(subtable) + 1 >= Starts.size())
        return -1;
    const int row = Starts[size_t(subtable)] + position;
    return position >= 0 && row < Starts[size_t(subtable) + 1] ? row : -1;
}

namespace {

const TovlKerningPair* PairOf(const TFTfont& font, std::pair<int, int> at) {
    // Null when the row maps to no pair or the font has no parsed kern table.
    if (at.first < 0 || !font.HasKern())
        return nullptr;
    const TKerningSubTable* sub = static_cast<const TFTkern&>(*font.Kern).GetSubtable(size_t(at.first));
    return sub ? sub->GetPair(size_t(at.second)) : nullptr;
}

}  // namespace

QString TKerningModel::LeftText(int row) const {
    const TovlKerningPair* p = PairOf(Font, PairAt(row));
    return p ? QString::asprintf("%5d", int(p->left)) : QString();
}

QString TKerningModel::RightText(int row) const {
    const TovlKerningPair* p = PairOf(Font, PairAt(row));
    return p ? QString::asprintf("%5d", int(p->right)) : QString();
}

QString TKerningModel::ValueText(int row) const {
    const std::pair<int, int> at = PairAt(row);
    const TovlKerningPair* p = PairOf(Font, at);
    if (!p)
        return {};
    // A pair changed through SetValue since the last reset is printed five wide, the others six
    // wide.
    return QString::asprintf(Edited.count(at) ? "%5d" : "%6d", int(p->value));
}

QVariant TKerningModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Without the table column, view column 0 is Left, so the index is shifted by one to share one
    // switch with the four-column layout.
    const int column = TableColumn ? index.column() : index.column() + 1;
    switch (column) {
    // Subtables are numbered from 1.
    case 0: return QString::asprintf("%3d", PairAt(index.row()).first + 1);
    case 1: return LeftText(index.row());
    case 2: return RightText(index.row());
    case 3: return ValueText(index.row());
    default: return {};
    }
}

QVariant TKerningModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = {"Table", "Left", "Right", "Value"};
    const int column = TableColumn ? section : section + 1;
    return column >= 0 && column < 4 ? QString::fromLatin1(names[column]) : QVariant();
}

// A row outside the list selects nothing (-1).
void TKerningModel::Select(int row) { Row = row >= 0 && row < rowCount() ? row : -1; }

int TKerningModel::Value() const {
    const TovlKerningPair* p = PairOf(Font, PairAt(Row));
    return p ? p->value : 0;
}

void TKerningModel::SetValue(int value) {
    const std::pair<int, int> at = PairAt(Row);
    if (at.first < 0)
        return;
    TovlKerningPair* p = Font.Kern->GetSubtable(size_t(at.first))->GetPair(size_t(at.second));
    // The value is clamped to the int16_t range the pair stores, so 40000 becomes 32767, and its
    // position is recorded in Edited.
    p->value = int16_t(std::clamp(value, kMinValue, kMaxValue));
    Edited.insert(at);
    // Value is the last column whether or not the table column is shown, so only that cell is
    // repainted.
    const QModelIndex cell = index(Row, columnCount() - 1);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

int TKerningModel::ClampGlyph(const TFTfont& font, int id) {
    const int n = font.NumGlyphs();
    // 0 for a glyphless font; otherwise the id is held between 0 and the last glyph, so 500 in a
    // 300-glyph font shows glyph 299.
    return n <= 0 ? 0 : std::clamp(id, 0, n - 1);
}

QString TKerningModel::Caption(const TFTfont& font, int id) {
    const int shown = ClampGlyph(font, id);
    QString name;
    TNameFormat2 entry;
    // The name stays empty when there is no post table, no glyph, or no name found for the glyph.
    if (font.HasPost() && font.NumGlyphs() > 0 && font.Post->GetName(uint16_t(shown + 1), entry))
        name = QString::fromStdString(entry.name);
    return QStringLiteral(" [%1] %2 ").arg(shown).arg(name);
}

QString TKerningModel::Add(int left, int right, int value) {
    // Each refusal returns its message before anything changes, in this order: not editable, no
    // glyphs, a glyph out of range, a value out of range.
    if (!Editable())
        return Notice();
    const int n = Font.NumGlyphs();
    if (n == 0)
        return QStringLiteral("The font has no glyphs to kern.");
    if (left < 0 || left >= n || right < 0 || right >= n)
        return QStringLiteral("Glyph ids go from 0 to %1.").arg(n - 1);
    if (value < kMinValue || value > kMaxValue)
        return QStringLiteral("Kerning values go from -32768 to 32767.");
    // The change is wrapped in a model reset because inserting a pair can change the row count and
    // the positions of the rows after it.
    beginResetModel();
    const bool made = !Font.HasKern();
    // Without a kern table, an empty one is made and registered under the "kern" tag before the
    // pair goes in.
    if (made) {
        Font.Kern = std::make_unique<TFTkern>();
        Font.AddTableRecord(kTag);
    }
    const TKernTableResult r = SetKernTablePair(*Font.Kern, uint16_t(left), uint16_t(right), int16_t(value), false);
    CountRows();
    Edited.clear();
    endResetModel();
    // The refusal is returned only after the reset has completed, so the view matches the table.
    if (!r.why.empty())
        return QString::fromStdString(r.why);
    const long position = Font.Kern->GetSubtable(r.subtable)->FindPair(uint16_t(left), uint16_t(right));
    // The new or changed pair becomes the selected row; it is found by searching its subtable
    // again, because insertion decides its position.
    Row = RowOf(int(r.subtable), int(position));
    // Two equal pairs would be applied twice by FreeType, and in one subtable
    // they leave it unsorted for readers that then drop the table.
    LastStatus = r.place == TKernTablePlace::Changed
                     ? tr("The pair %1-%2 was in subtable %3: its value was changed there.")
                           .arg(left)
                           .arg(right)
                           .arg(r.subtable + 1)
                     : tr("The pair %1-%2 was added to subtable %3.").arg(left).arg(right).arg(r.subtable + 1);
    // %n is replaced by the count, in the plural form tr chooses.
    if (r.copiesRemoved)
        LastStatus += tr(" %n later copies of it were removed.", nullptr, int(r.copiesRemoved));
    return {};
}

bool TKerningModel::Delete() {
    const std::pair<int, int> at = PairAt(Row);
    if (at.first < 0)
        return false;
    const int was = Row;
    TKerningSubTable* sub = Font.Kern->GetSubtable(size_t(at.first));
    // A single row is removed in place only when the subtable keeps other pairs, so no subtable
    // disappears, and when Edited is empty, because removing a row shifts the positions Edited
    // holds. Otherwise the model is reset and Edited cleared.
    if (sub->PairCount() > 1 && Edited.empty()) {
        beginRemoveRows({}, Row, Row);
        sub->DeletePair(size_t(at.second));
        // CountRows runs before endRemoveRows so the view reads the new row count.
        CountRows();
        endRemoveRows();
    } else {
        beginResetModel();
        sub->DeletePair(size_t(at.second));
        // An emptied subtable is dropped; with the last subtable the whole kern table and its
        // table record go too.
        if (sub->PairCount() == 0) {
            Font.Kern->DeleteSubtable(size_t(at.first));
            if (Font.Kern->SubtableCount() == 0) {
                Font.Kern.reset();
                Font.RemoveTableRecord(kTag);
            }
        }
        CountRows();
        Edited.clear();
        endResetModel();
    }
    // The list stays where it was: the pair that took the deleted one's row.
    Row = rowCount() > 0 ? std::min(was, rowCount() - 1) : -1;
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// Six characters fit -32768; each field starts at 0.
TvrcExtendedSpinEdit* NumberField(QWidget* parent, const char* name, int minimum, int maximum) {
    auto* e = new TvrcExtendedSpinEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->SetDigits(0);
    e->SetLimits(minimum, maximum);
    e->SetValue(0);
    e->setMaxLength(6);
    e->setFixedWidth(80);
    return e;
}

// A " Preview " group around a glyph picture that takes no focus.
QGroupBox* PreviewGroup(QWidget* parent, TGlyphPreview*& preview) {
    auto* group = new QGroupBox(QObject::tr(" Preview "), parent);
    preview = new TGlyphPreview(kPreviewWidth, kPreviewHeight, group);
    preview->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(preview, 0, Qt::AlignCenter);
    return group;
}

void ShowPreview(const TFTfont& font, int id, QGroupBox* group, TGlyphPreview* preview) {
    // The caption names the clamped glyph; the preview is passed 0 when the font has no glyphs.
    group->setTitle(TKerningModel::Caption(font, id));
    preview->SetGlyph(&font, font.NumGlyphs() > 0 ? TKerningModel::ClampGlyph(font, id) + 1 : 0);
}

}  // namespace

TAddKerningPairForm::TAddKerningPairForm(const TFTfont& font, QWidget* parent) : QDialog(parent), Font(font) {
    setWindowTitle(tr("Add Kerning Pair"));
    // A glyphless font still gets a range of 0 to 0 rather than an inverted one.
    const int last = std::max(0, int(font.NumGlyphs()) - 1);
    auto* fieldsGroup = new QGroupBox(tr(" Kerning Pairs "), this);
    // The fields are ordered left, value, right as laid out, so preview k belongs to field k * 2.
    Fields[0] = NumberField(fieldsGroup, "vrcExtendedSpinEditLeft", 0, last);
    Fields[1] = NumberField(fieldsGroup, "vrcExtendedSpinEditValue", kMinValue, kMaxValue);
    Fields[2] = NumberField(fieldsGroup, "vrcExtendedSpinEditRight", 0, last);
    auto* fieldsLayout = new QHBoxLayout(fieldsGroup);
    const char* labels[] = {"Left:", "Value:", "Right:"};
    for (int k = 0; k < 3; ++k) {
        fieldsLayout->addWidget(new QLabel(tr(labels[k]), fieldsGroup));
        fieldsLayout->addWidget(Fields[k]);
    }
    auto* previews = new QHBoxLayout;
    for (int k = 0; k < 2; ++k) {
        Groups[k] = PreviewGroup(this, Previews[k]);
        previews->addWidget(Groups[k]);
        // A glyph found by name, character or number goes into its field.
        auto* search = new TGlyphSearchField(font, Groups[k]);
        search->setObjectName(k == 0 ? QStringLiteral("GlyphSearchLeft") : QStringLiteral("GlyphSearchRight"));
        Groups[k]->layout()->addWidget(search);
        connect(search, &TGlyphSearchField::GlyphFound, this, [this, k](int glyph) {
            Fields[k * 2]->SetValue(glyph);
            ShowPairPreviews();
        });
    }
    // Only the two glyph fields drive the previews, both when typed into and when stepped.
    for (TvrcExtendedSpinEdit* f : {Fields[0], Fields[2]}) {
        connect(f, &QLineEdit::textEdited, this, &TAddKerningPairForm::ShowPairPreviews);
        connect(f, &TvrcExtendedSpinEdit::ValueStepped, this, &TAddKerningPairForm::ShowPairPreviews);
    }
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ConnectHelpButton(buttons, QStringLiteral("TAddKerningPairForm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fieldsGroup);
    layout->addLayout(previews);
    layout->addWidget(buttons);
    ShowPairPreviews();
    setFixedSize(QSize(332, 257).expandedTo(sizeHint()));
}

void TAddKerningPairForm::ShowPairPreviews() {
    // The previews follow the typed text; the fields are read on OK.
    for (int k = 0; k < 2; ++k) {
        TvrcExtendedSpinEdit* f = Fields[k * 2];
        const std::optional<double> typed = f->Model().Parse(f->text().toStdString());
        // Text that does not parse yet, such as a lone sign, keeps the preview on the field's last
        // accepted value.
        const int id = typed ? int(std::lround(*typed)) : int(std::lround(f->Model().LastValue()));
        ShowPreview(Font, id, Groups[k], Previews[k]);
    }
}

void TAddKerningPairForm::accept() {
    // The rounded left, value and right stay in Values after the dialog closes, for the caller to
    // read.
    for (int k = 0; k < 3; ++k)
        Values[k] = int(std::lround(Fields[k]->Value()));
    QDialog::accept();
}

// ---------------------------------------------------------------------------

TKerningForm::TKerningForm(TFTfont& font, QWidget* parent) : QDialog(parent), Font(font), State(font) {
    setWindowTitle(tr("Kerning dialog"));
    auto* pairsGroup = new QGroupBox(tr(" Kerning Pairs "), this);
    // The table view is always built and connected, even when a GPOS tree replaces it and it stays
    // hidden.
    Pairs = new QTableView(pairsGroup);
    Pairs->setObjectName(QStringLiteral("lvKerningPairs"));
    Pairs->setModel(&State);
    Pairs->setFont(FixedPitchFont());
    Pairs->setSelectionMode(QAbstractItemView::SingleSelection);
    Pairs->setSelectionBehavior(QAbstractItemView::SelectRows);
    Pairs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Pairs->setShowGrid(false);
    Pairs->setWordWrap(false);
    Pairs->setCornerButtonEnabled(false);
    Pairs->verticalHeader()->hide();
    Pairs->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Pairs->verticalHeader()->setDefaultSectionSize(Pairs->fontMetrics().height() + 4);
    // At least 20 pairs in view.
    Pairs->setMinimumHeight(20 * (Pairs->fontMetrics().height() + 4) + Pairs->horizontalHeader()->sizeHint().height() +
                            2 * Pairs->frameWidth() + 2);
    Pairs->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Pairs->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Pairs->horizontalHeader()->setHighlightSections(false);
    Pairs->horizontalHeader()->setDefaultSectionSize(80);
    ShowSelectionWithoutFocus(Pairs);
    Pairs->installEventFilter(this);
    // The table column comes and goes with the subtable count, so its width is set again after
    // every model reset.
    const auto columnWidths = [this] {
        if (State.ShowsTable())
            Pairs->setColumnWidth(0, 50);
    };
    columnWidths();
    connect(&State, &QAbstractItemModel::modelReset, this, columnWidths);
    // Room for the table column, three value columns and a margin.
    Pairs->setMinimumWidth(50 + 3 * 80 + 24);

    AddBtn = new QPushButton(tr("Add..."), pairsGroup);
    AddBtn->setObjectName(QStringLiteral("btnAdd"));
    DeleteBtn = new QPushButton(tr("Delete"), pairsGroup);
    DeleteBtn->setObjectName(QStringLiteral("btnDelete"));
    for (QPushButton* b : {AddBtn, DeleteBtn})
        b->setAutoDefault(false);
    ValueEdit = NumberField(pairsGroup, "vrcExtendedSpinEditValue", kMinValue, kMaxValue);
    ValueEdit->SetClearTextWhileDisabled(true);
    NoticeLabel = new QLabel(State.Notice(), pairsGroup);
    NoticeLabel->setWordWrap(true);
    NoticeLabel->setVisible(!State.Editable());
    auto* controls = new QHBoxLayout;
    controls->addWidget(AddBtn);
    controls->addWidget(DeleteBtn);
    controls->addStretch();
    controls->addWidget(new QLabel(tr("Value:"), pairsGroup));
    controls->addWidget(ValueEdit);
    StatusLabel = new QLabel(pairsGroup);
    StatusLabel->setObjectName(QStringLiteral("lblStatus"));
    StatusLabel->setWordWrap(true);
    auto* pairsLayout = new QVBoxLayout(pairsGroup);
    // A GPOS font shows the tree of its kern feature with a find field and, only when it kerns
    // more than one script, a script box; the notice then comes from the GPOS model.
    if (TFontKerning(font).UsesGpos()) {
        BuildGposList(pairsGroup);
        Pairs->hide();
        NoticeLabel->setText(Gpos->Notice());
        NoticeLabel->setVisible(!Gpos->Editable());
        auto* find = new QHBoxLayout;
        auto* findLabel = new QLabel(tr("&Find:"), pairsGroup);
        findLabel->setBuddy(FindEdit);
        find->addWidget(findLabel);
        find->addWidget(FindEdit, 1);
        auto* scriptLabel = new QLabel(tr("&Script:"), pairsGroup);
        scriptLabel->setBuddy(ScriptBox);
        find->addWidget(scriptLabel);
        find->addWidget(ScriptBox);
        scriptLabel->setVisible(ScriptBox->count() > 1);
        ScriptBox->setVisible(ScriptBox->count() > 1);
        pairsLayout->addLayout(find);
        pairsLayout->addWidget(GposTree, 1);
    } else {
        pairsLayout->addWidget(Pairs, 1);
    }
    pairsLayout->addWidget(NoticeLabel);
    pairsLayout->addWidget(StatusLabel);
    pairsLayout->addLayout(controls);

    auto* previews = new QHBoxLayout;
    for (int k = 0; k < 2; ++k) {
        Groups[k] = PreviewGroup(this, Previews[k]);
        Groups[k]->setObjectName(k == 0 ? QStringLiteral("GroupBoxLeft") : QStringLiteral("GroupBoxRight"));
        previews->addWidget(Groups[k]);
    }

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ConnectHelpButton(buttons, QStringLiteral("TKerningForm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pairsGroup, 1);
    layout->addLayout(previews);
    layout->addWidget(buttons);

    // Selection changes made in code raise Selecting, so only the user's own moves reach Select
    // here.
    connect(Pairs->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (Selecting)
            return;
        State.Select(current.isValid() ? current.row() : -1);
        UpdatePairControls();
    });
    connect(AddBtn, &QPushButton::clicked, this, &TKerningForm::AddPair);
    connect(DeleteBtn, &QPushButton::clicked, this, &TKerningForm::DeleteSelectedPair);
    connect(ValueEdit, &QLineEdit::textEdited, this, &TKerningForm::TakeTypedValue);
    // Stepping the value field or leaving it applies its value to the current pair; while the
    // field is disabled, as for a class row or no selection, nothing is applied.
    const auto takeValue = [this] {
        if (Gpos) {
            if (ValueEdit->isEnabled())
                SetGposValue(int(std::lround(ValueEdit->Value())));
            return;
        }
        if (State.Selected() >= 0 && ValueEdit->isEnabled())
            State.SetValue(int(std::lround(ValueEdit->Value())));
    };
    connect(ValueEdit, &TvrcExtendedSpinEdit::ValueStepped, this, takeValue);
    connect(ValueEdit, &QLineEdit::editingFinished, this, takeValue);

    // On an empty list index(0, 0) is invalid, which leaves the selection cleared.
    if (Gpos) {
        SelectIndex(Gpos->index(0, 0));
        UpdatePairControls();
        // Long lists of names: the dialog may grow.
        setMinimumSize(sizeHint());
        resize(QSize(640, 620).expandedTo(sizeHint()));
    } else {
        ShowSelection();
        // The kern-table dialog keeps a fixed size.
        setFixedSize(QSize(302, 350).expandedTo(sizeHint()));
    }
}

void TKerningForm::TakeTypedValue() {
    // Each number typed applies at once; a lone sign waits for its digits.
    const std::optional<double> typed = ValueEdit->Model().Parse(ValueEdit->text().toStdString());
    // Text that does not parse or lies out of range changes nothing, so "-" or "99999" is not
    // clamped into the pair while being typed.
    if (!typed || *typed < kMinValue || *typed > kMaxValue)
        return;
    if (Gpos)
        SetGposValue(int(std::lround(*typed)));
    else if (State.Selected() >= 0)
        State.SetValue(int(std::lround(*typed)));
}

void TKerningForm::BuildGposList(QWidget* group) {
    Gpos = new TGposKerningModel(Font, this);
    GposTree = new QTreeView(group);
    GposTree->setObjectName(QStringLiteral("tvGposPairs"));
    GposTree->setModel(Gpos);
    GposTree->setFont(FixedPitchFont());
    GposTree->setUniformRowHeights(true);
    GposTree->setSelectionMode(QAbstractItemView::SingleSelection);
    GposTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    GposTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GposTree->setAllColumnsShowFocus(true);
    GposTree->header()->setStretchLastSection(true);
    GposTree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GposTree->header()->setSectionResizeMode(QHeaderView::Interactive);
    // Widths are counted in digits of the fixed-pitch font, so they scale with it.
    const int digit = GposTree->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    GposTree->setColumnWidth(TGposKerningModel::LeftColumn, 26 * digit);
    GposTree->setColumnWidth(TGposKerningModel::RightColumn, 24 * digit);
    GposTree->setColumnWidth(TGposKerningModel::ValueColumn, 7 * digit);
    GposTree->setMinimumWidth(70 * digit);
    ShowSelectionWithoutFocus(GposTree);
    GposTree->installEventFilter(this);
    connect(GposTree->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!Selecting)
            UpdatePairControls();
    });
    // Shapers apply the kern lookups of the text's script: one script at a time.
    ScriptBox = new QComboBox(group);
    ScriptBox->setObjectName(QStringLiteral("cbScript"));
    // The box is filled and set before its signal is connected, so setting the first script does
    // not run the handler.
    ScriptBox->addItems(Gpos->Scripts());
    ScriptBox->setCurrentText(Gpos->Script());
    connect(ScriptBox, &QComboBox::currentTextChanged, this, [this](const QString& tag) {
        // Choosing the listed script again, or one the font does not kern, leaves the list as it
        // is.
        if (tag == Gpos->Script() || !Gpos->SetScript(tag))
            return;
        SelectIndex(Gpos->index(0, 0));
        UpdatePairControls();
        StatusLabel->setText(tr("The kerning of the script '%1'.").arg(tag));
    });
    FindEdit = new QLineEdit(group);
    FindEdit->setObjectName(QStringLiteral("edFind"));
    FindEdit->setPlaceholderText(tr("glyph name, character or number"));
    // Return searches whatever is typed; each edit searches only non-blank text, so clearing the
    // field keeps the current row.
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { FindGlyph(FindEdit->text()); });
    connect(FindEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.trimmed().isEmpty())
            FindGlyph(text);
    });
}

void TKerningForm::SelectIndex(const QModelIndex& at) {
    // Selecting keeps the tree's row-change handler from updating the controls in the middle of
    // the change; callers update them once the row is set.
    Selecting = true;
    if (at.isValid()) {
        // A pair inside a class pair is shown by expanding that class row first.
        if (at.parent().isValid())
            GposTree->expand(at.parent());
        GposTree->selectionModel()->setCurrentIndex(at,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        GposTree->scrollTo(at);
    } else {
        GposTree->selectionModel()->clearSelection();
        GposTree->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    Selecting = false;
}

void TKerningForm::SelectPair(uint16_t left, uint16_t right) {
    if (!Gpos)
        return;
    SelectIndex(Gpos->Find(left, right));
    UpdatePairControls();
}

bool TKerningForm::FindGlyph(const QString& text) {
    if (!Gpos)
        return false;
    const QModelIndex at = Gpos->FindGlyph(text);
    if (!at.isValid()) {
        // When no row matches, the glyph search tells text that names no glyph, whose refusal is
        // shown, apart from a glyph that the kern feature does not pair.
        const TGlyphSearchResult found = ovl::FindGlyph(Font, text.trimmed().toStdString());
        StatusLabel->setText(found.glyphId < 0 ? QString::fromStdString(found.refusal)
                                               : tr("The kern feature has no pair of \"%1\".").arg(text.trimmed()));
        return false;
    }
    StatusLabel->clear();
    SelectIndex(at);
    UpdatePairControls();
    return true;
}

void TKerningForm::ShowStatus(const QString& status, const QString& refused) {
    // A refusal replaces the status text and is also raised as a warning.
    StatusLabel->setText(refused.isEmpty() ? status : refused);
    if (!refused.isEmpty())
        Messages().Warning(refused);
}

void TKerningForm::SetGposValue(int value) {
    const QModelIndex at = GposTree->currentIndex();
    if (!Gpos->IsPair(at) || !Gpos->Editable())
        return;
    const auto [l, r] = Gpos->PairOf(at);
    // An unchanged value is not set again, so steps and edits that keep the number do not make the
    // model read its rows again.
    if (Gpos->ValueOf(at) == value)
        return;
    QString status;
    // Set reads the rows again, which moves the current index; Selecting keeps that from updating
    // the controls, and the pair is found by its glyphs and selected again afterwards.
    Selecting = true;
    const QString refused = Gpos->Set(l, r, value, status);
    Selecting = false;
    SelectIndex(Gpos->Find(l, r));
    ShowStatus(status, refused);
    // The value field keeps what is being typed; the rest follows the row.
    const bool typing = ValueEdit->hasFocus();
    if (!typing)
        UpdatePairControls();
}

void TKerningForm::SelectRow(int row) {
    State.Select(row);
    ShowSelection();
}

void TKerningForm::ShowSelection() {
    Selecting = true;
    // The model's Row drives the view: its row is made current and scrolled to, or for -1 the
    // selection and current index are cleared.
    const int row = State.Selected();
    if (row >= 0) {
        const QModelIndex at = State.index(row, 0);
        Pairs->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Pairs->scrollTo(at);
    } else {
        Pairs->selectionModel()->clearSelection();
        Pairs->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    Selecting = false;
    UpdatePairControls();
}

void TKerningForm::UpdatePairControls() {
    if (Gpos) {
        const QModelIndex at = GposTree->currentIndex();
        const bool pair = Gpos->IsPair(at) && Gpos->Editable();
        AddBtn->setEnabled(Gpos->Editable() && Font.NumGlyphs() > 0);
        DeleteBtn->setEnabled(pair);
        ValueEdit->setEnabled(true);
        if (at.isValid())
            ValueEdit->SetValue(Gpos->ValueOf(at));
        ValueEdit->setEnabled(pair);
        if (!at.isValid()) {
            for (int k = 0; k < 2; ++k) {
                Groups[k]->setTitle(tr(" Preview "));
                Previews[k]->SetGlyph(nullptr, 0);
            }
            return;
        }
        // A class row previews the first glyph of each of its two classes.
        const auto [l, r] = Gpos->PairOf(at);
        ShowPreview(Font, l, Groups[0], Previews[0]);
        ShowPreview(Font, r, Groups[1], Previews[1]);
        return;
    }
    const bool selected = State.Selected() >= 0;
    AddBtn->setEnabled(State.CanAdd());
    DeleteBtn->setEnabled(selected);
    ValueEdit->setEnabled(true);
    if (selected)
        ValueEdit->SetValue(State.Value());
    ValueEdit->setEnabled(selected);
    // With no selection, PairAt gets -1 and returns {-1, -1}, which clears both previews.
    const std::pair<int, int> at = State.PairAt(State.Selected());
    if (at.first < 0) {
        for (int k = 0; k < 2; ++k) {
            Groups[k]->setTitle(tr(" Preview "));
            Previews[k]->SetGlyph(nullptr, 0);
        }
        return;
    }
    const TovlKerningPair* p =
        static_cast<const TFTkern&>(*Font.Kern).GetSubtable(size_t(at.first))->GetPair(size_t(at.second));
    ShowPreview(Font, p->left, Groups[0], Previews[0]);
    ShowPreview(Font, p->right, Groups[1], Previews[1]);
}

void TKerningForm::AddPair() {
    // The same conditions that enable the Add button guard this, because the Insert key reaches it
    // without the button.
    if (Gpos ? !(Gpos->Editable() && Font.NumGlyphs() > 0) : !State.CanAdd())
        return;
    TAddKerningPairForm add(Font, this);
    if (!ModalDialogs().Accepted(add))
        return;
    if (Gpos) {
        QString status;
        Selecting = true;
        const QString refused = Gpos->Set(uint16_t(add.Left()), uint16_t(add.Right()), add.Value(), status);
        Selecting = false;
        // Set reads the rows again, so the added pair is looked up by its glyphs to select it.
        SelectPair(uint16_t(add.Left()), uint16_t(add.Right()));
        ShowStatus(status, refused);
        return;
    }
    Selecting = true;
    // Add points the model's Row at the added or changed pair, and ShowSelection brings that row
    // into view.
    const QString refused = State.Add(add.Left(), add.Right(), add.Value());
    Selecting = false;
    ShowSelection();
    ShowStatus(State.Status(), refused);
}

void TKerningForm::DeleteSelectedPair() {
    if (Gpos) {
        const QModelIndex at = GposTree->currentIndex();
        if (!Gpos->IsPair(at) || !Gpos->Editable())
            return;
        const auto [l, r] = Gpos->PairOf(at);
        // The top-level row is kept: the pair's own row for an exception, or its class pair's row
        // for a pair inside a class.
        const int row = at.parent().isValid() ? at.parent().row() : at.row();
        QString status;
        Selecting = true;
        const QString refused = Gpos->Delete(l, r, status);
        Selecting = false;
        // The pair may stay, from a class; else the row now at its place.
        QModelIndex next = Gpos->Find(l, r);
        if (!next.isValid())
            next = Gpos->index(std::min(row, Gpos->rowCount() - 1), 0);
        SelectIndex(next);
        UpdatePairControls();
        ShowStatus(status, refused);
        return;
    }
    Selecting = true;
    const bool deleted = State.Delete();
    Selecting = false;
    // When nothing was deleted because no pair was selected, the view stays as it is.
    if (deleted)
        ShowSelection();
}

bool TKerningForm::eventFilter(QObject* watched, QEvent* event) {
    // Delete and Insert on either list act as the Delete and Add buttons do, and the key events
    // are consumed.
    if (watched == Pairs || (watched == GposTree && GposTree)) {
        switch (ListKeyOf(event)) {
        case TListKey::Delete: DeleteSelectedPair(); return true;
        case TListKey::Insert: AddPair(); return true;
        case TListKey::None: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TKerningForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The previews draw at the screen's pixel ratio, known once shown.
    UpdatePairControls();
}

}  // namespace ovl
