// General > Metrics: the OS/2 table's classes, embedding rights, sizes,
// PANOSE, vendor, style bits, vertical metrics and range bits, on three
// pages; and the two dialogs that edit the range bits as checked lists.
// Nothing reaches the table before OK.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace ovl {

class TFTos_2;
class TvrcExtendedSpinEdit;

// The dialog's rules on a working copy of the table. A list the user leaves
// as shown writes back the value read (values off the lists survive); a
// changed list writes the value of its item. Style bits 7 to 15 and a
// version above 1 are kept, so OK without an edit leaves the bytes as read.
class TOs2Form {
public:
    enum TField {
        SubscriptXSize,
        SubscriptYSize,
        SubscriptXOffset,
        SubscriptYOffset,
        SuperscriptXSize,
        SuperscriptYSize,
        SuperscriptXOffset,
        SuperscriptYOffset,
        StrikeoutSize,
        StrikeoutPosition,
        AvgCharWidth,
        TypoAscender,
        TypoDescender,
        TypoLineGap,
        WinAscent,
        WinDescent,
        FieldCount
    };
    enum TList { Weight, Width, Embedding, FamilyClass, FamilySubclass, Panose1, ListCount = Panose1 + 10 };

    explicit TOs2Form(const TFTos_2& table);

    // Numeric fields hold their OS/2 field's range: WinAscent and
    // WinDescent 0 … 65535, the others −32768 … 32767.
    static int Minimum(TField field);
    static int Maximum(TField field);
    int Value(TField field) const { return Values[field]; }
    void SetValue(TField field, int value);

    static QStringList ItemsOf(TList list, int familyClass);
    QStringList Items(TList list) const { return ItemsOf(list, Item(FamilyClass)); }
    int Item(TList list) const { return Chosen[list]; }
    // A new class refills the subclass list and chooses its item 0.
    void Choose(TList list, int item);

    // Vendor identification as typed, kept whole.
    QString Vendor() const { return VendorText; }
    void SetVendor(const QString& text);
    // Why the typed identification cannot be stored (more than four
    // characters, or one that is not printable ASCII, named); empty when it
    // can. OK stays open while there is one.
    static QString VendorRefusal(const QString& text);
    // The refusal of the identification typed here; one read from the
    // table is kept as it is.
    QString VendorProblem() const { return VendorEdited ? VendorRefusal(VendorText) : QString(); }
    struct TVendor {
        QString Id, Name;
    };
    static const std::vector<TVendor>& Vendors();
    // The lookup on showing, choosing from the list and leaving it: the
    // last entry whose id matches (four characters, blank-padded, ignoring
    // case), -1 for none.
    static int LookUpVendor(const QString& text);
    // The name shown beside the text: the matching entry's, or the text.
    static QString VendorName(const QString& text);

    bool Style(int bit) const { return (FsSelection >> bit) & 1; }  // bits 0 … 6
    void SetStyle(int bit, bool on);
    static QStringList StyleNames();

    bool CodePagesAvailable() const { return Available; }
    void SetCodePagesAvailable(bool on) { Available = on; }
    std::array<uint32_t, 4> UnicodeRanges;
    std::array<uint32_t, 2> CodePageRanges;
    // 32 characters, bit 0 first: "X" set, "-" clear.
    static QString RangeLabel(uint32_t bits);

    // OK: writes every field into `table`.
    void Apply(TFTos_2& table) const;

private:
    const TFTos_2& Read;
    std::array<int, FieldCount> Values{};
    std::array<int, ListCount> Chosen{};
    std::array<int, ListCount> Shown{};  // the items chosen on showing
    QString VendorText;
    bool VendorEdited = false;
    uint16_t FsSelection = 0;
    bool Available = false;
};

// The checked list of one range bit set (four or two 32-bit values).
class TRangeBitsForm : public QDialog {
    Q_OBJECT
public:
    TRangeBitsForm(const QString& caption, const QStringList& items, QWidget* parent);
    void SetBits(const std::vector<uint32_t>& bits);
    std::vector<uint32_t> Bits() const;
    QListWidget* List() const { return Ranges; }

private:
    QListWidget* Ranges = nullptr;
};

class TUnicodeRangeForm : public TRangeBitsForm {
    Q_OBJECT
public:
    explicit TUnicodeRangeForm(QWidget* parent = nullptr);
    static QStringList ItemNames();  // 128
};

class TCodePageRangeForm : public TRangeBitsForm {
    Q_OBJECT
public:
    explicit TCodePageRangeForm(QWidget* parent = nullptr);
    static QStringList ItemNames();  // 64
};

class TFontMetricsForm : public QDialog {
    Q_OBJECT
public:
    TFontMetricsForm(TFTos_2& table, QWidget* parent = nullptr);

    TOs2Form& Model() { return State; }
    QTabWidget* Pages() const { return Tabs; }
    TvrcExtendedSpinEdit* Field(TOs2Form::TField field) const { return Fields[field]; }
    QComboBox* List(TOs2Form::TList list) const { return Lists[list]; }
    QComboBox* VendorList() const { return VendorBox; }
    QLabel* VendorNameLabel() const { return VendorName; }
    QCheckBox* AvailableBox() const { return AvailableCheck; }
    QLabel* UnicodeLabel(int k) const { return UnicodeLabels[k]; }
    QPushButton* UnicodeEditButton() const { return UnicodeEdit; }
    QPushButton* CodePageEditButton() const { return CodePageEdit; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TakeFields();
    void ShowRanges();
    void LookUpVendor();
    void FillSubclasses();

    TFTos_2& Table;
    TOs2Form State;
    QTabWidget* Tabs = nullptr;
    TvrcExtendedSpinEdit* Fields[TOs2Form::FieldCount] = {};
    QComboBox* Lists[TOs2Form::ListCount] = {};
    QComboBox* VendorBox = nullptr;
    QLabel* VendorName = nullptr;
    QCheckBox* StyleBoxes[7] = {};
    QLabel* UnicodeLabels[4] = {};
    QLabel* CodePageLabels[2] = {};
    QCheckBox* AvailableCheck = nullptr;
    QPushButton* UnicodeEdit = nullptr;
    QPushButton* CodePageEdit = nullptr;
};

}  // namespace ovl
