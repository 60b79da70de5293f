// General > Header: the font header's revision, flags, units per em, dates,
// Mac style, smallest readable size and direction hint, and the horizontal
// header's line metrics. Nothing reaches the tables before OK.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QTimeEdit;

namespace ovl {

class TFThead;
class TFThhea;
class TvrcExtendedSpinEdit;

// The dialog's rules on the values shown. OK writes back only what the
// boxes show (flags bits 0 to 4, macStyle bits 0 and 1) and keeps the other
// bits; a date left as shown keeps its stored field to the bit.
class THeaderModel {
public:
    enum TField { Major, Minor, UnitsPerEm, LowestRecPPEM, Ascender, Descender, LineGap, FieldCount };
    enum TDate { Created, Modified, DateCount };
    static constexpr int kFlagBoxes = 5;
    static constexpr uint16_t kFlagMask = 0x001F;
    static constexpr uint16_t kMacStyleMask = 0x0003;

    // `hhea` may be null: its three fields are then off.
    THeaderModel(const TFThead& head, const TFThhea* hhea);

    // Each field holds its own range; values outside are brought to the
    // nearer limit (units per em: 16 … 16384).
    static int Minimum(TField field);
    static int Maximum(TField field);
    int Value(TField field) const { return Values[field]; }
    void SetValue(TField field, long long value);
    bool HasHhea() const { return HheaShown; }

    static QStringList FlagNames();
    bool Flag(int bit) const { return (Flags >> bit) & 1; }
    void SetFlag(int bit, bool on);
    bool Bold() const { return MacStyle & 1; }
    bool Italic() const { return MacStyle & 2; }
    void SetBold(bool on);
    void SetItalic(bool on);

    static QStringList DirectionNames();
    // The item of the direction hint, -1 for a value of none of them.
    int Direction() const { return DirectionItem; }
    void SetDirection(int item) { DirectionItem = item; }
    static int DirectionValue(int item);

    // The pickers' range, in UTC: 1904-01-01 00:00:00 … 2399-12-31 23:59:59.
    static QDateTime FirstDate();
    static QDateTime LastDate();
    // A stored date as the pickers show it (held within their range).
    static QDateTime ShownDate(double dateTime);
    static double DateTimeOf(const QDateTime& utc);
    QDateTime Date(TDate which) const { return Dates[which]; }
    void SetDate(TDate which, const QDateTime& utc);

    // fontRevision = major × 65536 + minor; none when that leaves the signed
    // 32-bit range.
    std::optional<int32_t> Revision() const;
    static QString RevisionRangeMessage();

    // OK: false (nothing written) when the revision does not fit.
    bool Apply(TFThead& head, TFThhea* hhea) const;

private:
    std::array<int, FieldCount> Values{};
    uint16_t Flags = 0;
    uint16_t MacStyle = 0;
    int DirectionItem = -1;
    std::array<QDateTime, DateCount> Dates;
    std::array<QDateTime, DateCount> ShownDates;
    bool HheaShown = false;
};

class TFontHeaderForm : public QDialog {
    Q_OBJECT
public:
    TFontHeaderForm(TFThead& head, TFThhea* hhea, QWidget* parent = nullptr);

    THeaderModel& Model() { return State; }
    TvrcExtendedSpinEdit* Field(THeaderModel::TField field) const { return Fields[field]; }
    QCheckBox* FlagBox(int bit) const { return FlagBoxes[bit]; }
    QCheckBox* BoldBox() const { return CbBold; }
    QCheckBox* ItalicBox() const { return CbItalic; }
    QButtonGroup* Directions() const { return DirectionGroup; }
    QDateEdit* DateField(THeaderModel::TDate which) const { return DateEdits[which]; }
    QTimeEdit* TimeField(THeaderModel::TDate which) const { return TimeEdits[which]; }

    void accept() override;

private:
    void TakeFields();

    TFThead& Head;
    TFThhea* Hhea;
    THeaderModel State;
    TvrcExtendedSpinEdit* Fields[THeaderModel::FieldCount] = {};
    QCheckBox* FlagBoxes[THeaderModel::kFlagBoxes] = {};
    QCheckBox* CbBold = nullptr;
    QCheckBox* CbItalic = nullptr;
    QButtonGroup* DirectionGroup = nullptr;
    QDateEdit* DateEdits[THeaderModel::DateCount] = {};
    QTimeEdit* TimeEdits[THeaderModel::DateCount] = {};
};

}  // namespace ovl
