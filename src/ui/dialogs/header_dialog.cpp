/*
 * Holds the Header dialog's edits in THeaderModel and writes them back through Apply. The model is
 * filled from the head table and, when one is passed, hhea. TFontHeaderForm builds a spin edit,
 * check box, radio button or date and time pair for each model value and seeds it from the model.
 * On OK, TakeFields copies every widget back into the model, whose setters clamp each value to its
 * range, and Apply then writes the tables. Apply refuses, writing nothing, when major and minor
 * together leave the 32-bit range, and the dialog then stays open. Dates are stored as fractional
 * days from 1899-12-30 and shown as whole UTC seconds from 1904-01-01.
 */
#include "dialogs/header_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/help.h"
#include "font/tables_core.h"
#include "platform/messages.h"
#include "widgets/spin_edit.h"

namespace ovl {

namespace {

// 1899-12-30, the date-times' day 0, lies 1462 days before 1904-01-01.
constexpr double kEpochShiftSeconds = 1462.0 * 86400.0;

// The hint value of each radio item, in the order DirectionNames lists them: item k stands for
// kDirections[k], and a stored hint found nowhere here gives item -1.
constexpr int kDirections[] = {0, 1, 2, -1, -2};

}  // namespace

// HheaShown is fixed here: a null hhea leaves Ascender, Descender and LineGap at 0, and Apply
// never writes them even if a table is passed later.
THeaderModel::THeaderModel(const TFThead& head, const TFThhea* hhea) : HheaShown(hhea != nullptr) {
    const int32_t revision = int32_t(head.fontRevision);
    // Division towards zero: a negative revision shows a negative or zero minor part.
    Values[Major] = revision / 65536;
    // For example 0x00018000 (98304) gives major 1 and minor 32768; a negative minor is why
    // Minor's range reaches down to -65535.
    Values[Minor] = revision % 65536;
    Values[UnitsPerEm] = head.unitsPerEm;
    Values[LowestRecPPEM] = head.lowestRecPPEM;
    if (hhea) {
        Values[Ascender] = hhea->ascender;
        Values[Descender] = hhea->descender;
        Values[LineGap] = hhea->lineGap;
    }
    Flags = head.flags;
    MacStyle = head.macStyle;
    // DirectionItem is the index of the stored hint among the item values, or -1 so that no radio
    // button is checked and Apply keeps the hint as read.
    const auto* d = std::find(std::begin(kDirections), std::end(kDirections), int(head.fontDirectionHint));
    DirectionItem = d == std::end(kDirections) ? -1 : int(d - std::begin(kDirections));
    // Dates holds what the pickers will edit and ShownDates the same values as first shown; Apply
    // compares the two to tell whether a date was changed.
    Dates[Created] = ShownDates[Created] = ShownDate(head.created);
    Dates[Modified] = ShownDates[Modified] = ShownDate(head.modified);
}

// The spin edits and SetValue both use these limits; the default branch covers the three hhea
// fields and keeps them within int16_t for the casts in Apply.
int THeaderModel::Minimum(TField field) {
    switch (field) {
    case Major: return -32768;
    case Minor: return -65535;
    case UnitsPerEm: return 16;
    case LowestRecPPEM: return 0;
    default: return -32768;
    }
}

int THeaderModel::Maximum(TField field) {
    switch (field) {
    case Major: return 32767;
    case Minor: return 65535;
    case UnitsPerEm: return 16384;
    case LowestRecPPEM: return 65535;
    default: return 32767;
    }
}

void THeaderModel::SetValue(TField field, long long value) {
    // The clamp happens in long long before narrowing, so even a value far outside int lands on
    // the nearer limit: 20000 units per em becomes 16384.
    Values[field] = int(std::clamp<long long>(value, Minimum(field), Maximum(field)));
}

QStringList THeaderModel::FlagNames() {
    return {QStringLiteral("Baseline for font at y=0"), QStringLiteral("Left side bearing at x=0"),
            QStringLiteral("Instructions may depend on point size"), QStringLiteral("Force ppem to integer values"),
            QStringLiteral("Instructions may alter advance width")};
}

void THeaderModel::SetFlag(int bit, bool on) {
    // Bits beyond the five check boxes are ignored here, and Apply's mask keeps them as stored.
    if (bit < 0 || bit >= kFlagBoxes)
        return;
    Flags = on ? uint16_t(Flags | (1u << bit)) : uint16_t(Flags & ~(1u << bit));
}

// Bit 0 of macStyle is Bold and bit 1 Italic, the two bits kMacStyleMask lets Apply write.
void THeaderModel::SetBold(bool on) { MacStyle = on ? uint16_t(MacStyle | 1u) : uint16_t(MacStyle & ~1u); }

void THeaderModel::SetItalic(bool on) { MacStyle = on ? uint16_t(MacStyle | 2u) : uint16_t(MacStyle & ~2u); }

QStringList THeaderModel::DirectionNames() {
    return {QStringLiteral("Fully mixed directional glyphs"), QStringLiteral("Only strong left to right"),
            QStringLiteral("Strong left to right, contains neutrals"), QStringLiteral("Only strong right to left"),
            QStringLiteral("Strong right to left, contains neutrals")};
}

// An item out of range gives 0; Apply calls this only with an item of 0 or more.
int THeaderModel::DirectionValue(int item) { return item >= 0 && item < 5 ? kDirections[item] : 0; }

QDateTime THeaderModel::FirstDate() { return QDateTime(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC); }

QDateTime THeaderModel::LastDate() { return QDateTime(QDate(2399, 12, 31), QTime(23, 59, 59), Qt::UTC); }

QDateTime THeaderModel::ShownDate(double dateTime) {
    // The day count, possibly fractional, is rounded to whole seconds, moved to the 1904 epoch and
    // clamped into the pickers' range. For 1462.5 days: 126360000 s - 126316800 s = 43200 s, shown
    // as 1904-01-01 12:00:00. NaN, infinity and any earlier value show as the first date. Whole
    // seconds make an untouched picker read back exactly this value.
    const double seconds = std::isfinite(dateTime) ? std::nearbyint(dateTime * 86400.0) - kEpochShiftSeconds : 0;
    const double last = double(FirstDate().secsTo(LastDate()));
    return FirstDate().addSecs(qint64(std::clamp(seconds, 0.0, last)));
}

double THeaderModel::DateTimeOf(const QDateTime& utc) {
    // The inverse of ShownDate, without its rounding or clamp: 1904-01-01 12:00 UTC gives (43200 +
    // 126316800) / 86400 = 1462.5.
    return (double(FirstDate().secsTo(utc.toUTC())) + kEpochShiftSeconds) / 86400.0;
}

void THeaderModel::SetDate(TDate which, const QDateTime& utc) {
    // The clamp keeps a picked value in the range ShownDate produces; an untouched picker yields
    // exactly the shown QDateTime, which Apply treats as unchanged.
    Dates[which] = std::clamp(utc.toUTC(), FirstDate(), LastDate());
}

std::optional<int32_t> THeaderModel::Revision() const {
    // The sum is computed in long long so it cannot overflow before the range test: major 32767
    // with minor 65535 gives exactly 2147483647, while major -32768 with minor -1 gives
    // -2147483649 and is refused.
    const long long r = (long long)Values[Major] * 65536 + Values[Minor];
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(r);
}

QString THeaderModel::RevisionRangeMessage() {
    return QStringLiteral(
        "The font revision (major version × 65536 + minor version) must lie between -2147483648 and 2147483647.");
}

bool THeaderModel::Apply(TFThead& head, TFThhea* hhea) const {
    const std::optional<int32_t> revision = Revision();
    if (!revision)
        return false;
    // The signed value's bit pattern goes into the unsigned field, so a negative revision comes
    // back through the constructor's int32_t cast.
    head.fontRevision = uint32_t(*revision);
    // Only bits 0 to 4 come from the boxes; every other flags bit keeps its stored value.
    head.flags = uint16_t((head.flags & ~kFlagMask) | (Flags & kFlagMask));
    head.unitsPerEm = uint16_t(Values[UnitsPerEm]);
    // A date shown as read keeps its field as read (and with it anything
    // the pickers cannot show).
    if (Dates[Created] != ShownDates[Created])
        head.created = DateTimeOf(Dates[Created]);
    if (Dates[Modified] != ShownDates[Modified])
        head.modified = DateTimeOf(Dates[Modified]);
    head.macStyle = uint16_t((head.macStyle & ~kMacStyleMask) | (MacStyle & kMacStyleMask));
    head.lowestRecPPEM = uint16_t(Values[LowestRecPPEM]);
    // -1 means no radio button was checked, so the stored hint, even one that matches no item,
    // stays as read.
    if (DirectionItem >= 0)
        head.fontDirectionHint = int16_t(DirectionValue(DirectionItem));
    // The hhea fields are written only when the model was built with an hhea table and the caller
    // passes one now.
    if (hhea && HheaShown) {
        hhea->ascender = int16_t(Values[Ascender]);
        hhea->descender = int16_t(Values[Descender]);
        hhea->lineGap = int16_t(Values[LineGap]);
    }
    return true;
}

// --- the dialog ----------------------------------------------------------------------

TFontHeaderForm::TFontHeaderForm(TFThead& head, TFThhea* hhea, QWidget* parent)
    : QDialog(parent), Head(head), Hhea(hhea), State(head, hhea) {
    setWindowTitle(tr("Header"));
    // Each spin edit is bounded by the model's limits and registered in Fields by field, the order
    // TakeFields later walks; a maxLength of 0 skips setMaxLength.
    const auto field = [this](THeaderModel::TField f, const char* name, int maxLength, QWidget* parent) {
        auto* e = new TvrcExtendedSpinEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDigits(0);
        e->SetLimits(THeaderModel::Minimum(f), THeaderModel::Maximum(f));
        e->SetValue(State.Value(f));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        Fields[f] = e;
        return e;
    };

    auto* revision = new QGroupBox(QStringLiteral(" Font revision "), this);
    auto* revisionGrid = new QGridLayout(revision);
    revisionGrid->addWidget(new QLabel(QStringLiteral("Major version"), revision), 0, 0);
    revisionGrid->addWidget(field(THeaderModel::Major, "seFontRevisionMajorVersion", 0, revision), 0, 1);
    revisionGrid->addWidget(new QLabel(QStringLiteral("Minor version"), revision), 1, 0);
    revisionGrid->addWidget(field(THeaderModel::Minor, "seFontRevisionMinorVersion", 0, revision), 1, 1);

    auto* layoutGroup = new QGroupBox(QStringLiteral(" Layout "), this);
    auto* layoutGrid = new QGridLayout(layoutGroup);
    const struct {
        THeaderModel::TField f;
        const char* name;
        const char* label;
        int maxLength;
    } layoutFields[] = {
        {THeaderModel::UnitsPerEm, "seUnitsPerEm", "Units per em", 6},
        {THeaderModel::LowestRecPPEM, "seLowestRecPPEM", "Smallest read. size", 0},
        {THeaderModel::Ascender, "seAscender", "Ascender", 6},
        {THeaderModel::Descender, "seDescender", "Descender", 6},
        {THeaderModel::LineGap, "seLineGap", "Line gap", 6},
    };
    int row = 0;
    for (const auto& l : layoutFields) {
        layoutGrid->addWidget(new QLabel(QString::fromLatin1(l.label), layoutGroup), row, 0);
        layoutGrid->addWidget(field(l.f, l.name, l.maxLength, layoutGroup), row, 1, 1, 2);
        ++row;
    }
    // Without a horizontal header there are no line metrics to edit.
    for (auto f : {THeaderModel::Ascender, THeaderModel::Descender, THeaderModel::LineGap})
        Fields[f]->setEnabled(State.HasHhea());
    layoutGrid->addWidget(new QLabel(QStringLiteral("Mac style"), layoutGroup), row, 0);
    CbBold = new QCheckBox(QStringLiteral("Bold"), layoutGroup);
    CbBold->setObjectName(QStringLiteral("cbMacStyleBold"));
    CbBold->setChecked(State.Bold());
    CbItalic = new QCheckBox(QStringLiteral("Italic"), layoutGroup);
    CbItalic->setObjectName(QStringLiteral("cbMacStyleItalic"));
    CbItalic->setChecked(State.Italic());
    layoutGrid->addWidget(CbBold, row, 1);
    layoutGrid->addWidget(CbItalic, row, 2);

    auto* flags = new QGroupBox(QStringLiteral(" Flags "), this);
    auto* flagsLayout = new QVBoxLayout(flags);
    const QStringList flagNames = THeaderModel::FlagNames();
    for (int bit = 0; bit < THeaderModel::kFlagBoxes; ++bit) {
        FlagBoxes[bit] = new QCheckBox(flagNames[bit], flags);
        FlagBoxes[bit]->setObjectName(QStringLiteral("cbFlags%1").arg(bit + 1));
        FlagBoxes[bit]->setChecked(State.Flag(bit));
        flagsLayout->addWidget(FlagBoxes[bit]);
    }

    auto* direction = new QGroupBox(QStringLiteral(" Font direction hint "), this);
    direction->setObjectName(QStringLiteral("rgFontDirectionHint"));
    auto* directionLayout = new QVBoxLayout(direction);
    DirectionGroup = new QButtonGroup(this);
    const QStringList directionNames = THeaderModel::DirectionNames();
    for (int k = 0; k < directionNames.size(); ++k) {
        auto* b = new QRadioButton(directionNames[k], direction);
        // The button id equals the item index, so checkedId in TakeFields reads back as the
        // model's DirectionItem, or -1 when none is checked.
        DirectionGroup->addButton(b, k);
        directionLayout->addWidget(b);
    }
    // A value of none of the items leaves the group without a selection.
    if (State.Direction() >= 0)
        DirectionGroup->button(State.Direction())->setChecked(true);

    auto* dates = new QGroupBox(QStringLiteral(" Date and Time "), this);
    auto* datesGrid = new QGridLayout(dates);
    const char* const dateNames[][3] = {{"Created", "dtCreatedDate", "dtCreatedTime"},
                                        {"Modified", "dtModifiedDate", "dtModifiedTime"}};
    for (int k = 0; k < THeaderModel::DateCount; ++k) {
        const auto which = THeaderModel::TDate(k);
        const QDateTime shown = State.Date(which);
        auto* date = new QDateEdit(dates);
        date->setObjectName(QString::fromLatin1(dateNames[k][1]));
        date->setTimeSpec(Qt::UTC);
        date->setDisplayFormat(QStringLiteral("dddd, d MMMM yyyy"));
        date->setCalendarPopup(true);
        // The pickers' dates cannot leave the range ShownDate clamps to, so a shown date always
        // fits them.
        date->setDateRange(THeaderModel::FirstDate().date(), THeaderModel::LastDate().date());
        date->setDate(shown.date());
        auto* time = new QTimeEdit(dates);
        time->setObjectName(QString::fromLatin1(dateNames[k][2]));
        time->setTimeSpec(Qt::UTC);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        time->setTime(shown.time());
        DateEdits[k] = date;
        TimeEdits[k] = time;
        datesGrid->addWidget(new QLabel(QString::fromLatin1(dateNames[k][0]), dates), k, 0);
        datesGrid->addWidget(date, k, 1);
        datesGrid->addWidget(time, k, 2);
    }
    datesGrid->setColumnStretch(1, 1);

    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TFontHeaderForm"));

    auto* left = new QVBoxLayout;
    left->addWidget(revision);
    left->addWidget(layoutGroup);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(flags);
    right->addWidget(direction);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(dates);
    layout->addWidget(buttons);
    // The dialog is at least 440 by 386, grows to the layout's size hint when the contents need
    // more, and cannot be resized.
    setFixedSize(QSize(440, 386).expandedTo(sizeHint()));
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}

void TFontHeaderForm::TakeFields() {
    // llround turns each spin edit's double into an integer, and SetValue clamps it to the field's
    // range.
    for (int f = 0; f < THeaderModel::FieldCount; ++f)
        State.SetValue(THeaderModel::TField(f), std::llround(Fields[f]->Value()));
    for (int bit = 0; bit < THeaderModel::kFlagBoxes; ++bit)
        State.SetFlag(bit, FlagBoxes[bit]->isChecked());
    State.SetBold(CbBold->isChecked());
    State.SetItalic(CbItalic->isChecked());
    State.SetDirection(DirectionGroup->checkedId());
    // Each date and time picker pair is joined into one UTC value, which SetDate clamps; an
    // unchanged pair matches the shown date, so Apply leaves the stored field alone.
    for (int k = 0; k < THeaderModel::DateCount; ++k)
        State.SetDate(THeaderModel::TDate(k), QDateTime(DateEdits[k]->date(), TimeEdits[k]->time(), Qt::UTC));
}

void TFontHeaderForm::accept() {
    // The widgets are read before Apply, so the model holds the last on-screen state; on refusal
    // the dialog stays open with focus on the minor version and nothing is written.
    TakeFields();
    if (!State.Apply(Head, Hhea)) {
        Messages().Error(THeaderModel::RevisionRangeMessage());
        Fields[THeaderModel::Minor]->setFocus();
        return;
    }
    QDialog::accept();
}

}  // namespace ovl
