/*
 * Edits an OS/2 table through a dialog with General, Classification and Windows tabs. TOs2Form
 * copies the table into plain values and list choices, applies the edit rules, and writes back
 * only on Apply. TFontMetricsForm builds the widgets from that copy, sends each user action to it,
 * and calls Apply on Table only from accept(), once the vendor text passes its check; Cancel
 * leaves the table as it was. TRangeBitsForm and its two subclasses show a word array of range
 * bits as a checkable list, one item per bit.
 */
#include "dialogs/metrics_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/help.h"
#include "dialogs/report_view.h"
#include "font/tables/os_2.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "widgets/spin_edit.h"

namespace ovl {

namespace {

// Turns UTF-8 literals into a QStringList, in the order given.
QStringList Names(std::initializer_list<const char*> items) {
    QStringList l;
    for (const char* i : items)
        l << QString::fromUtf8(i);
    return l;
}

// Each list starts with "Any" and "No Fit", so an item's index equals the panose digit it stands
// for. `k` picks the digit's position (0 to 9) and is not checked here; callers pass only 0 to 9.
const QStringList& PanoseItems(int k) {
    static const QStringList lists[10] = {
        Names({"Any", "No Fit", "Text and Display", "Script", "Decorative", "Pictorial"}),
        Names({"Any", "No Fit", "Cove", "Obtuse Cove", "Square Cove", "Obtuse Square Cove", "Square", "Thin", "Bone",
               "Exaggerated", "Triangle", "Normal Sans", "Obtuse Sans", "Perp Sans", "Flared", "Rounded"}),
        Names({"Any", "No Fit", "Very Light", "Light", "Thin", "Book", "Medium", "Demi", "Bold", "Heavy", "Black",
               "Nord"}),
        Names({"Any", "No Fit", "Old Style", "Modern", "Even Width", "Expanded", "Condensed", "Very Expanded",
               "Very Condensed", "Monospaced"}),
        Names({"Any", "No Fit", "None", "Very Low", "Low", "Medium Low", "Medium", "Medium High", "High", "Very High"}),
        Names({"Any", "No Fit", "Gradual/Diagonal", "Gradual/Transitional", "Gradual/Vertical", "Gradual/Horizontal",
               "Rapid/Vertical", "Rapid/Horizontal", "Instant/Vertical"}),
        Names({"Any", "No Fit", "Straight Arms/Horizontal", "Straight Arms/Wedge", "Straight Arms/Vertical",
               "Straight Arms/Single Serif", "Straight Arms/Double Serif", "Non-Straight Arms/Horizontal",
               "Non-Straight Arms/Wedge", "Non-Straight Arms/Vertical", "Non-Straight Arms/Single Serif",
               "Non-Straight Arms/Double Serif"}),
        Names({"Any", "No Fit", "Normal/Contact", "Normal/Weighted", "Normal/Boxed", "Normal/Flattened",
               "Normal/Rounded", "Normal/Off Center", "Normal/Square", "Oblique/Contact", "Oblique/Weighted",
               "Oblique/Boxed", "Oblique/Flattened", "Oblique/Rounded", "Oblique/Off Center", "Oblique/Square"}),
        Names({"Any", "No Fit", "Standard/Trimmed", "Standard/Pointed", "Standard/Serifed", "High/Trimmed",
               "High/Pointed", "High/Serifed", "Constant/Trimmed", "Constant/Pointed", "Constant/Serifed",
               "Low/Trimmed", "Low/Pointed", "Low/Serifed"}),
        Names({"Any", "No Fit", "Constant/Small", "Constant/Standard", "Constant/Large", "Ducking/Small",
               "Ducking/Standard", "Ducking/Large"}),
    };
    return lists[k];
}

// The subclass names of a family class, indexed by the class byte. Only classes 1 to 12 have lists
// of their own. Classes 0, 6 and 11, and every class outside 0 to 12 (including 13 and 14, which
// the class list offers), get the single "No Classification" item.
const QStringList& SubclassItems(int familyClass) {
    static const QStringList none = Names({"No Classification"});
    static const QStringList byClass[13] = {
        none,
        Names({"No Classification", "IBM Rounded Legibility", "Garalde", "Venetian", "Modified Venetian",
               "Dutch Modern", "Dutch Traditional", "Contemporary", "Calligraphic", "Miscellaneous"}),
        Names({"No Classification", "Direct Line", "Script", "Miscellaneous"}),
        Names({"No Classification", "Italian", "Script", "Miscellaneous"}),
        Names({"No Classification", "Clarendon", "Modern", "Traditional", "Newspaper", "Stub Serif", "Monotone",
               "Typewriter", "Miscellaneous"}),
        Names({"No Classification", "Monotone", "Humanist", "Geometric", "Swiss", "Typewriter", "Miscellaneous"}),
        none,
        Names({"No Classification", "Modern", "Miscellaneous"}),
        Names({"No Classification", "IBM Neo-grotesque Gothic", "Humanist", "Low-x Round Geometric",
               "High-x Round Geometric", "Neo-grotesque Gothic", "Modified Neo-grotesque Gothic",
               "(reserved for future use)", "(reserved for future use)", "Typwriter Gothic", "Matrix",
               "Miscellaneous"}),
        Names({"No Classification", "Engraver", "Black Letter", "Decorative", "Three Dimensional", "Miscellaneous"}),
        Names({"No Classification", "Unical", "Brush Joined", "Formal Joined", "Monotone Joined", "Calligraphic",
               "Brush Unjoined", "Formal Unjoined", "Monotone Unjoined", "Miscellaneous"}),
        none,
        Names({"No Classification", "(reserved for future use)", "(reserved for future use)", "Mixed Serif",
               "(reserved for future use)", "(reserved for future use)", "Oldstyle Serif", "Neo-grotesque Sans Serif",
               "Miscellaneous"}),
    };
    return familyClass >= 0 && familyClass < 13 ? byClass[familyClass] : none;
}

// fsType by embedding item, in list order.
constexpr uint16_t kFsType[] = {2, 4, 8, 0, 12};

// The array follows the order of TField, so `f` picks the member the form edits. WinAscent and
// WinDescent are reached through the same int16_t pointer and read back as unsigned by the
// callers.
int16_t* FieldOf(TFTos_2& t, TOs2Form::TField f) {
    int16_t* fields[] = {&t.ySubscriptXSize,   &t.ySubscriptYSize,    &t.ySubscriptXOffset,   &t.ySubscriptYOffset,
                         &t.ySuperscriptXSize, &t.ySuperscriptYSize,  &t.ySuperscriptXOffset, &t.ySuperscriptYOffset,
                         &t.yStrikeoutSize,    &t.yStrikeoutPosition, &t.xAvgCharWidth,       &t.sTypoAscender,
                         &t.sTypoDescender,    &t.sTypoLineGap,       &t.usWinAscent,         &t.usWinDescent};
    return fields[f];
}

// Gives `item` when it is a valid index below `count`, else `fallback`; this is how unknown table
// values land on a default item.
int ItemOr(int item, int count, int fallback) { return item >= 0 && item < count ? item : fallback; }

}  // namespace

// The const_cast only lets FieldOf be shared with Apply; the constructor reads through it and
// never writes.
TOs2Form::TOs2Form(const TFTos_2& table) : Read(table) {
    TFTos_2& t = const_cast<TFTos_2&>(table);
    for (int f = 0; f < FieldCount; ++f) {
        const int16_t v = *FieldOf(t, TField(f));
        // Fields whose minimum is 0 (WinAscent, WinDescent) are read as unsigned, so a stored bit
        // pattern of -1 shows as 65535.
        Values[size_t(f)] = Minimum(TField(f)) == 0 ? int(uint16_t(v)) : int(v);
    }
    // For example, 400 gives item 3 ("Normal (Regular)") and 450 also gives 3 through integer
    // division. 0 or anything above 999 falls back to item 4.
    Chosen[Weight] = ItemOr(table.usWeightClass / 100 - 1, 9, 4);
    // For example, width class 5 gives item 4 ("Medium (normal)"); 0 or values above 9 fall back
    // to item 4 too.
    Chosen[Width] = ItemOr(table.usWidthClass - 1, 9, 4);
    switch (table.fsType) {
    case 0: Chosen[Embedding] = 3; break;
    case 4: Chosen[Embedding] = 1; break;
    case 8: Chosen[Embedding] = 2; break;
    case 12: Chosen[Embedding] = 4; break;
    // Any other fsType, such as 2 or a mix of other bits, shows as item 0, "Restricted License".
    default: Chosen[Embedding] = 0; break;
    }
    // The high byte is the class and the low byte the subclass. For example, 0x0805 gives class 8,
    // subclass 5. A negative value gives negative parts, which ItemOr turns into item 0.
    const int cls = table.sFamilyClass / 256;
    const int sub = table.sFamilyClass % 256;
    Chosen[FamilyClass] = ItemOr(cls, 15, 0);
    const int subCount = int(SubclassItems(Chosen[FamilyClass]).size());
    // Subclass 15 means "Miscellaneous", the last item of each class's list. For class 8 (12
    // items) it maps to item 11. For a class with only "No Classification" it maps to item 0.
    Chosen[FamilySubclass] = sub == 15 ? subCount - 1 : ItemOr(sub, subCount, 0);
    for (int k = 0; k < 10; ++k)
        Chosen[size_t(Panose1 + k)] = ItemOr(table.panose[size_t(k)], int(PanoseItems(k).size()), 0);
    // Shown keeps the choices as read. Apply compares against it, so a list the user never touched
    // keeps its original value even when that value had to fall back to a default item here.
    Shown = Chosen;
    VendorText = QString::fromLatin1(table.achVendID.data(), qsizetype(table.achVendID.size()));
    FsSelection = table.fsSelection;
    // Version 0 tables have no code page ranges, so they start as not available.
    Available = table.version != 0;
    UnicodeRanges = {table.ulUnicodeRange1, table.ulUnicodeRange2, table.ulUnicodeRange3, table.ulUnicodeRange4};
    CodePageRanges = {table.ulCodePageRange1, table.ulCodePageRange2};
}

int TOs2Form::Minimum(TField field) { return field == WinAscent || field == WinDescent ? 0 : -32768; }

int TOs2Form::Maximum(TField field) { return field == WinAscent || field == WinDescent ? 65535 : 32767; }

// Values outside the field's range are clamped, not refused. For example, 70000 for WinAscent
// becomes 65535 and -40000 for TypoAscender becomes -32768.
void TOs2Form::SetValue(TField field, int value) { Values[field] = std::clamp(value, Minimum(field), Maximum(field)); }

QStringList TOs2Form::ItemsOf(TList list, int familyClass) {
    switch (list) {
    case Weight:
        return Names({"Thin", "Extra-light (Ultra-light)", "Light", "Normal (Regular)", "Medium",
                      "Semi-bold (Demi-bold)", "Bold", "Extra-Bold (Ultra-bold)", "Black (Heavy)"});
    case Width:
        return Names({"Ultra-condensed", "Extra-condensed", "Condensed", "Semi-condensed", "Medium (normal)",
                      "Semi-expanded", "Expanded", "Extra-expanded", "Ultra-expanded"});
    case Embedding:
        return Names(
            {"Restricted License", "Preview & Print", "Editable", "Installable", "Preview & Print and Editable"});
    case FamilyClass:
        return Names({"No Classification", "OldStyle Serifs", "Transitional Serifs", "Modern Serifs",
                      "Clarendon Serifs", "Slab Serifs", "(reserved for future use)", "Freedom Serifs", "Sans Serif",
                      "Ornamentals", "Scripts", "(reserved for future use)", "Symbolic", "Reserved", "Reserved"});
    case FamilySubclass: return SubclassItems(familyClass);
    // Panose lists follow Panose1 in order, so the list's offset from Panose1 is the panose digit
    // position. Any other list value gives an empty list.
    default: return list >= Panose1 && list < ListCount ? PanoseItems(list - Panose1) : QStringList();
    }
}

// Items(list) is used so the subclass count matches the current class. An item outside that count
// is ignored and the choice stays as it was.
void TOs2Form::Choose(TList list, int item) {
    const int count = int(Items(list).size());
    if (item < 0 || item >= count)
        return;
    // Subclass lists differ per class, so a new class starts at item 0 ("No Classification"),
    // which every class's list has.
    if (list == FamilyClass && item != Chosen[FamilyClass])
        Chosen[FamilySubclass] = 0;
    Chosen[list] = item;
}

// Gives an empty string when `text` is acceptable, else the message to show. Characters are
// checked first and length second, both by code point, not UTF-16 units. For example, "é" gives
// 'holds U+00E9 "é".'. For control characters (below U+0020 or U+007F to U+009F) the quoted
// character is left out.
QString TOs2Form::VendorRefusal(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    for (uint c : chars)
        if (c < 0x20 || c > 0x7E) {
            const char32_t ch = c;
            const QString shown = c < 0x20 || (c >= 0x7F && c < 0xA0)
                                      ? QString()
                                      : QStringLiteral(" \"%1\"").arg(QString::fromUcs4(&ch, 1));
            return QStringLiteral(
                       "A vendor identification may hold only the printable characters of ASCII: \"%1\" "
                       "holds U+%2%3.")
                .arg(text)
                .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                .arg(shown);
        }
    // An empty text passes both checks; Apply pads it to four spaces.
    if (chars.size() > 4)
        return QStringLiteral("A vendor identification holds at most four characters: \"%1\" has %2.")
            .arg(text)
            .arg(chars.size());
    return {};
}

// VendorEdited is set only when the text really changes, so Apply rewrites achVendID only after a
// real edit and otherwise keeps the bytes as read.
void TOs2Form::SetVendor(const QString& text) {
    if (text == VendorText)
        return;
    VendorText = text;
    VendorEdited = true;
}

const std::vector<TOs2Form::TVendor>& TOs2Form::Vendors() {
    // Built once, on first call, by the immediately invoked lambda; every later call returns the
    // same vector.
    static const std::vector<TVendor> vendors = [] {
        const char* const table[][2] = {
            {"AGFA", "AGFA Compugraphic"},
            {"ADBE", "Adobe"},
            {"APPL", "Apple"},
            {"ALTS", "Altsys"},
            {"B&H", "Bigelow & Holmes"},
            {"BERT", "Berthold"},
            {"BITS", "Bitstream"},
            {"CANO", "Canon"},
            {"CTDL", "China Type Design Ltd."},
            {"DTC", "Digital Typeface Corp."},
            {"ELSE", "Elseware"},
            {"EPSN", "Epson"},
            {"GLYF", "Glyph Systems"},
            {"GPI", "Gamma Productions, Inc."},
            {"VL", "Velloran"},
            {"HP", "Hewlett-Packard"},
            {"HY", "HanYang System"},
            {"IBM", "IBM"},
            {"IMPR", "Impress"},
            {"KATF", "Kingsley/ATF"},
            {"LANS", "Lanston Type Co., Ltd."},
            {"LEAF", "Interleaf, Inc"},
            {"LETR", "Letraset"},
            {"LINO", "Linotype"},
            {"LTRX", "Lighttracks"},
            {"MACR", "Macromedia"},
            {"MONO", "Monotype"},
            {"MLGC", "Micrologic Software"},
            {"MS ", "Microsoft"},
            {"NEC", "NEC"},
            {"PARA", "ParaGraph Intl."},
            {"PRFS", "Production First Software"},
            {"QMSI", "QMS/Imagen"},
            {"SFUN", "Soft Union"},
            {"SWFT", "Swfte International"},
            {"TILD", "SIA Tilde"},
            {"URW", "URW"},
            {"ZSFT", "ZSoft"},
        };
        std::vector<TVendor> v;
        for (const auto& e : table)
            v.push_back({QString::fromLatin1(e[0]), QString::fromLatin1(e[1])});
        return v;
    }();
    return vendors;
}

int TOs2Form::LookUpVendor(const QString& text) {
    // Both sides are padded with spaces to four characters and upper-cased. For example, "hp" and
    // "HP" both become "HP  ", "ms" matches "MS ", and "ADBEX" is cut to "ADBE". The loop runs to
    // the end, so the last match wins, and -1 means no entry matched.
    const auto key = [](const QString& s) { return (s + QStringLiteral("    ")).left(4).toUpper(); };
    int found = -1;
    for (size_t k = 0; k < Vendors().size(); ++k)
        if (key(Vendors()[k].Id) == key(text))
            found = int(k);
    return found;
}

// Without a matching entry the label shows the text itself.
QString TOs2Form::VendorName(const QString& text) {
    const int k = LookUpVendor(text);
    return k < 0 ? text : Vendors()[size_t(k)].Name;
}

// Only bits 0 to 6 (the StyleNames items) can be changed here; other bit numbers are ignored.
void TOs2Form::SetStyle(int bit, bool on) {
    if (bit < 0 || bit > 6)
        return;
    FsSelection = uint16_t(on ? FsSelection | (1u << bit) : FsSelection & ~(1u << bit));
}

// Item n names fsSelection bit n.
QStringList TOs2Form::StyleNames() {
    return Names({"Italic", "Underscore", "Negative", "Outlined", "Strikeout", "Bold", "Regular"});
}

// One character per bit, bit 0 leftmost. For example, 0x5 gives "X-X" followed by 29 dashes.
QString TOs2Form::RangeLabel(uint32_t bits) {
    QString s;
    for (int k = 0; k < 32; ++k)
        s += (bits >> k) & 1 ? QLatin1Char('X') : QLatin1Char('-');
    return s;
}

void TOs2Form::Apply(TFTos_2& t) const {
    // "Available" says only whether code page ranges are written: a table of
    // version 1 or later keeps its version and every later field (its ranges
    // are written as zero while unchecked); a version 0 table, which has no
    // ranges, becomes version 1 when they become available.
    t.version = Read.version == 0 && Available ? uint16_t(1) : Read.version;
    // Masking through uint16_t stores 65535 as the bit pattern 0xFFFF, the inverse of the
    // constructor's unsigned read.
    for (int f = 0; f < FieldCount; ++f)
        *FieldOf(t, TField(f)) = int16_t(uint16_t(Values[size_t(f)] & 0xFFFF));
    const auto changed = [this](TList l) { return Chosen[l] != Shown[l]; };
    if (changed(Weight))
        t.usWeightClass = uint16_t((Chosen[Weight] + 1) * 100);
    if (changed(Width))
        t.usWidthClass = uint16_t(Chosen[Width] + 1);
    if (changed(Embedding))
        t.fsType = kFsType[Chosen[Embedding]];
    if (changed(FamilyClass) || changed(FamilySubclass)) {
        const int count = int(SubclassItems(Chosen[FamilyClass]).size());
        // The last item of a real subclass list is written as 15, mirroring the constructor. For
        // example, class 1 with item 9 ("Miscellaneous") gives 1 * 256 + 15 = 271. The single-item
        // lists write 0.
        const int sub = count > 1 && Chosen[FamilySubclass] == count - 1 ? 15 : Chosen[FamilySubclass];
        t.sFamilyClass = int16_t(Chosen[FamilyClass] * 256 + sub);
    }
    for (int k = 0; k < 10; ++k)
        if (changed(TList(Panose1 + k)))
            t.panose[size_t(k)] = uint8_t(Chosen[size_t(Panose1 + k)]);
    // Unicode ranges have no changed test: they are always written, as held in the form.
    t.ulUnicodeRange1 = UnicodeRanges[0];
    t.ulUnicodeRange2 = UnicodeRanges[1];
    t.ulUnicodeRange3 = UnicodeRanges[2];
    t.ulUnicodeRange4 = UnicodeRanges[3];
    if (VendorEdited)
        t.achVendID = (VendorText + QStringLiteral("    ")).left(4).toStdString();
    // Bits 7 to 15 (use typographic metrics, WWS, oblique) stay as read.
    t.fsSelection = FsSelection;
    t.ulCodePageRange1 = Available ? CodePageRanges[0] : 0;
    t.ulCodePageRange2 = Available ? CodePageRanges[1] : 0;
}

// ---------------------------------------------------------------------------

TRangeBitsForm::TRangeBitsForm(const QString& caption, const QStringList& items, QWidget* parent) : QDialog(parent) {
    // Shared by the Unicode and code page forms: item i of `items` stands for bit i % 32 of word i
    // / 32.
    setWindowTitle(caption);
    Ranges = new QListWidget(this);
    Ranges->setObjectName(QStringLiteral("clbRanges"));
    for (const QString& name : items) {
        auto* item = new QListWidgetItem(name, Ranges);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The help topic is chosen by item count: the Unicode list has 128 items, the code page list
    // 64.
    ConnectHelpButton(buttons,
                      items.size() > 64 ? QStringLiteral("TUnicodeRangeForm") : QStringLiteral("TCodePageRangeForm"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Ranges);
    layout->addWidget(buttons);
    // At least 290 by 387, larger if the content needs it, and not resizable.
    setFixedSize(QSize(290, 387).expandedTo(sizeHint()));
}

void TRangeBitsForm::SetBits(const std::vector<uint32_t>& bits) {
    for (int i = 0; i < Ranges->count(); ++i) {
        // Items beyond the words given stay unchecked, so a short vector clears the rest.
        const bool on = size_t(i / 32) < bits.size() && (bits[size_t(i / 32)] >> (i % 32)) & 1;
        Ranges->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

std::vector<uint32_t> TRangeBitsForm::Bits() const {
    // One word per 32 items, rounded up: 4 words for 128 items, 2 for 64. Unchecked bits are 0.
    std::vector<uint32_t> bits(size_t((Ranges->count() + 31) / 32), 0);
    for (int i = 0; i < Ranges->count(); ++i)
        if (Ranges->item(i)->checkState() == Qt::Checked)
            bits[size_t(i / 32)] |= 1u << (i % 32);
    return bits;
}

QStringList TUnicodeRangeForm::ItemNames() {
    QStringList l = Names({"Basic Latin",
                           "Latin-1 Supplement",
                           "Latin Extended-A",
                           "Latin Extended-B",
                           "IPA Extensions",
                           "Spacing Modifier Letters",
                           "Combining Diacritical Marks",
                           "Basic Greek",
                           "Greek Symbols And Coptic",
                           "Cyrillic",
                           "Armenian",
                           "Basic Hebrew",
                           "Hebrew Extended (A and B blocks combined)",
                           "Basic Arabic",
                           "Arabic Extended",
                           "Devanagari",
                           "Bengali",
                           "Gurmukhi",
                           "Gujarati",
                           "Oriya",
                           "Tamil",
                           "Telugu",
                           "Kannada",
                           "Malayalam",
                           "Thai",
                           "Lao",
                           "Basic Georgian",
                           "Georgian Extended",
                           "Hangul Jamo",
                           "Latin Extended Additional",
                           "Greek Extended",
                           "General Punctuation",
                           "Superscripts And Subscripts",
                           "Currency Symbols",
                           "Combining Diacritical Marks For Symbols",
                           "Letterlike Symbols",
                           "Number Forms",
                           "Arrows",
                           "Mathematical Operators",
                           "Miscellaneous Technical",
                           "Control Pictures",
                           "Optical Character Recognition",
                           "Enclosed Alphanumerics",
                           "Box Drawing",
                           "Block Elements",
                           "Geometric Shapes",
                           "Miscellaneous Symbols",
                           "Dingbats",
                           "CJK Symbols And Punctuation",
                           "Hiragana",
                           "Katakana",
                           "Bopomofo",
                           "Hangul Compatibility Jamo",
                           "CJK Miscellaneous",
                           "Enclosed CJK Letters And Months",
                           "CJK Compatibility",
                           "Hangul",
                           "Reserved for Unicode SubRanges",
                           "Reserved for Unicode SubRanges",
                           "CJK Unified Ideographs",
                           "Private Use Area",
                           "CJK Compatibility Ideographs",
                           "Alphabetic Presentation Forms",
                           "Arabic Presentation Forms-A",
                           "Combining Half Marks",
                           "CJK Compatibility Forms",
                           "Small Form Variants",
                           "Arabic Presentation Forms-B",
                           "Halfwidth And Fullwidth Forms",
                           "Specials"});
    // The named ranges are padded with reserved items to 128, one per bit of the four Unicode
    // range words.
    while (l.size() < 128)
        l << QStringLiteral("Reserved for Unicode SubRanges");
    return l;
}

TUnicodeRangeForm::TUnicodeRangeForm(QWidget* parent)
    : TRangeBitsForm(tr("Unicode Range Settings"), ItemNames(), parent) {}

// Bits 0 to 7 are named, 8 to 15 reserved, 16 to 21 named, 22 to 28 reserved, 29 to 31 named, 32
// to 47 reserved and 48 to 63 named, giving 64 items for the two code page words.
QStringList TCodePageRangeForm::ItemNames() {
    QStringList l = Names(
        {"Latin 1", "Latin 2: Eastern Europe", "Cyrillic", "Greek", "Turkish", "Hebrew", "Arabic", "Windows Baltic"});
    while (l.size() < 16)
        l << QStringLiteral("Reserved for Alternate ANSI");
    l << Names({"Thai", "JIS/Japan", "Chinese: Simplified chars--PRC and Singapore", "Korean Wansung",
                "Chinese: Traditional chars--Taiwan and Hong Kong", "Korean Johab"});
    while (l.size() < 29)
        l << QStringLiteral("Reserved for Alternate ANSI & OEM");
    l << Names({"Macintosh Character Set (US Roman)", "OEM Character Set", "Symbol Character Set"});
    while (l.size() < 48)
        l << QStringLiteral("Reserved for OEM");
    l << Names({"IBM Greek", "MS-DOS Russian", "MS-DOS Nordic", "Arabic", "MS-DOS Canadian French", "Hebrew",
                "MS-DOS Icelandic", "MS-DOS Portuguese", "IBM Turkish", "IBM Cyrillic; primarily Russian", "Latin 2",
                "MS-DOS Baltic", "Greek; former 437 G", "Arabic; ASMO 708", "WE/Latin 1", "US"});
    return l;
}

TCodePageRangeForm::TCodePageRangeForm(QWidget* parent)
    : TRangeBitsForm(tr("Code Page Range Settings"), ItemNames(), parent) {}

// ---------------------------------------------------------------------------

namespace {

// Object names of the spin edits, in TField order; the tests find the fields by these names.
const char* const kFieldNames[] = {
    "spintySubscriptXSize",   "spintySubscriptYSize",   "spintySubscriptXOffset",   "spintySubscriptYOffset",
    "spintySuperscriptXSize", "spintySuperscriptYSize", "spintySuperscriptXOffset", "spintySuperscriptYOffset",
    "seStrikeOutSize",        "seStrikeOutPosition",    "seintxAvgCharWidth",       "seintsTypoAscender",
    "seintsTypoDescender",    "seintsTypoLineGap",      "seintusWinAscent",         "seintusWinDecent"};
// Labels in TField order. The average width label is empty because that field sits alone in its
// own group.
const char* const kFieldLabels[] = {"Subscript, horizontal",
                                    "Subscript, vertical",
                                    "Subscript x offset",
                                    "Subscript y offset",
                                    "Superscript, horizontal",
                                    "Superscript, vertical",
                                    "Superscript x offset",
                                    "Superscript y offset",
                                    "Strikeout size",
                                    "Strikeout position",
                                    "",
                                    "TypoAscender",
                                    "TypoDescender",
                                    "TypoLineGap",
                                    "WinAscent",
                                    "WinDescent"};

}  // namespace

// State is a separate copy of `table`. Widgets change only State, and `table` is written only when
// accept() succeeds.
TFontMetricsForm::TFontMetricsForm(TFTos_2& table, QWidget* parent) : QDialog(parent), Table(table), State(table) {
    setWindowTitle(tr("Metrics"));
    Tabs = new QTabWidget(this);

    for (int f = 0; f < TOs2Form::FieldCount; ++f) {
        auto* e = new TvrcExtendedSpinEdit(this);
        e->setObjectName(QLatin1String(kFieldNames[f]));
        e->SetDigits(0);
        // The limits match TOs2Form's range, so the spin edit and SetValue agree on which values
        // exist.
        e->SetLimits(TOs2Form::Minimum(TOs2Form::TField(f)), TOs2Form::Maximum(TOs2Form::TField(f)));
        e->SetValue(State.Value(TOs2Form::TField(f)));
        e->setMaxLength(6);
        e->setFixedWidth(80);
        Fields[f] = e;
    }
    const char* const listNames[] = {"cbusWeightClass", "cbusWidthClass", "cbfsType", "cbFontFamilyClass",
                                     "cbFontFamilySubClass"};
    for (int l = 0; l < TOs2Form::ListCount; ++l) {
        auto* c = new QComboBox(this);
        c->setObjectName(l < TOs2Form::Panose1 ? QLatin1String(listNames[l])
                                               : QStringLiteral("cbPanose%1").arg(l - TOs2Form::Panose1 + 1));
        c->addItems(State.Items(TOs2Form::TList(l)));
        c->setCurrentIndex(State.Item(TOs2Form::TList(l)));
        Lists[l] = c;
        if (l == TOs2Form::FamilySubclass)
            continue;
        // `activated` fires only for the user's choices, not for setCurrentIndex, so refilling
        // lists does not feed back into State.
        connect(c, &QComboBox::activated, this, [this, l](int item) {
            State.Choose(TOs2Form::TList(l), item);
            // A new class has reset the subclass to 0 in State, so the subclass combo box must be
            // refilled to match.
            if (l == TOs2Form::FamilyClass)
                FillSubclasses();
        });
    }
    // The subclass box gets its own connection outside the loop because a subclass choice never
    // refills anything.
    connect(Lists[TOs2Form::FamilySubclass], &QComboBox::activated, this,
            [this](int item) { State.Choose(TOs2Form::FamilySubclass, item); });

    // General
    auto* general = new QWidget;
    auto* sizes = new QGroupBox(tr(" Recommended sizes "), general);
    auto* sizesGrid = new QGridLayout(sizes);
    for (int f = 0; f <= TOs2Form::StrikeoutPosition; ++f) {
        // Five rows per column pair. For example, field 7 (superscript x offset) goes to row 2,
        // label in column 2, spin edit in column 3.
        sizesGrid->addWidget(new QLabel(tr(kFieldLabels[f]), sizes), f % 5, (f / 5) * 2);
        sizesGrid->addWidget(Fields[f], f % 5, (f / 5) * 2 + 1);
    }
    auto* escapement = new QGroupBox(tr(" Average weighted escapement "), general);
    auto* escapementRow = new QHBoxLayout(escapement);
    escapementRow->addWidget(Fields[TOs2Form::AvgCharWidth]);
    auto* autoCalculate = new QCheckBox(tr("Auto calculate"), escapement);
    autoCalculate->setChecked(true);
    escapementRow->addWidget(autoCalculate);
    escapementRow->addStretch();
    auto* classification = new QGroupBox(tr(" Classification "), general);
    auto* classForm = new QFormLayout(classification);
    classForm->addRow(tr("Weight"), Lists[TOs2Form::Weight]);
    classForm->addRow(tr("Width"), Lists[TOs2Form::Width]);
    auto* embedding = new QGroupBox(tr(" Font embedding "), general);
    auto* embeddingForm = new QFormLayout(embedding);
    embeddingForm->addRow(tr("Licensing rights"), Lists[TOs2Form::Embedding]);
    auto* vendor = new QGroupBox(tr(" Font Vendor "), general);
    VendorBox = new QComboBox(vendor);
    VendorBox->setObjectName(QStringLiteral("cbVendor"));
    VendorBox->setEditable(true);
    // NoInsert keeps typed ids out of the drop-down list, which holds only the known vendors.
    VendorBox->setInsertPolicy(QComboBox::NoInsert);
    for (const TOs2Form::TVendor& v : TOs2Form::Vendors())
        VendorBox->addItem(v.Id);
    // Typed text stays whole: OK says what a vendor identification cannot hold.
    VendorBox->setCurrentIndex(-1);
    VendorBox->setEditText(State.Vendor());
    // The filter is installed on both the combo box and its line edit, because clicks and keys
    // reach either one depending on where they land.
    VendorBox->installEventFilter(this);
    VendorBox->lineEdit()->installEventFilter(this);
    VendorName = new QLabel(vendor);
    VendorName->setObjectName(QStringLiteral("lbVendorName"));
    auto* vendorForm = new QFormLayout(vendor);
    vendorForm->addRow(tr("Identification"), VendorBox);
    vendorForm->addRow(tr("Name:"), VendorName);
    connect(VendorBox, &QComboBox::activated, this, [this] { LookUpVendor(); });
    // `textEdited` fires only for typing, so the name label follows each keystroke and State
    // records the typed text.
    connect(VendorBox->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        State.SetVendor(text);
        VendorName->setText(TOs2Form::VendorName(text));
    });
    auto* generalGrid = new QGridLayout(general);
    generalGrid->addWidget(sizes, 0, 0, 1, 2);
    generalGrid->addWidget(escapement, 1, 0);
    generalGrid->addWidget(classification, 1, 1, 2, 1);
    generalGrid->addWidget(embedding, 2, 0);
    generalGrid->addWidget(vendor, 3, 0, 1, 2);
    Tabs->addTab(general, tr("General"));

    // Classification
    auto* classes = new QWidget;
    auto* panose = new QGroupBox(tr(" Panose "), classes);
    auto* panoseForm = new QFormLayout(panose);
    const char* const panoseLabels[] = {"Family kind",      "Serif Style", "Weight",     "Proportion", "Contrast",
                                        "Stroke Variation", "Arm Style",   "Letterform", "Midline",    "X-height"};
    for (int k = 0; k < 10; ++k)
        panoseForm->addRow(tr(panoseLabels[k]), Lists[TOs2Form::Panose1 + k]);
    auto* family = new QGroupBox(tr(" Font-family "), classes);
    auto* familyForm = new QFormLayout(family);
    familyForm->addRow(tr("Class"), Lists[TOs2Form::FamilyClass]);
    familyForm->addRow(tr("Subclass"), Lists[TOs2Form::FamilySubclass]);
    auto* classesLayout = new QVBoxLayout(classes);
    classesLayout->addWidget(panose);
    classesLayout->addWidget(family);
    classesLayout->addStretch();
    Tabs->addTab(classes, tr("Classification"));

    // Windows
    auto* windows = new QWidget;
    auto* spacing = new QGroupBox(tr(" Spacing "), windows);
    auto* spacingForm = new QFormLayout(spacing);
    // The labels and fields come from the same TField range as the General tab, so each field
    // widget appears exactly once in the dialog.
    spacingForm->setHorizontalSpacing(12);  // "TypoDescender" clear of its field
    for (int f = TOs2Form::TypoAscender; f <= TOs2Form::WinDescent; ++f)
        spacingForm->addRow(tr(kFieldLabels[f]), Fields[f]);
    auto* design = new QGroupBox(tr(" Font Design "), windows);
    auto* designLayout = new QVBoxLayout(design);
    const QStringList styles = TOs2Form::StyleNames();
    for (int b = 0; b < 7; ++b) {
        StyleBoxes[b] = new QCheckBox(styles[b], design);
        StyleBoxes[b]->setObjectName(QStringLiteral("cbintfsSelection%1").arg(b));
        StyleBoxes[b]->setChecked(State.Style(b));
        designLayout->addWidget(StyleBoxes[b]);
        // Each box sets or clears its own bit in State's fsSelection copy.
        connect(StyleBoxes[b], &QCheckBox::toggled, this, [this, b](bool on) { State.SetStyle(b, on); });
    }
    auto* unicode = new QGroupBox(tr(" Unicode Character Ranges "), windows);
    auto* unicodeLayout = new QGridLayout(unicode);
    for (int k = 0; k < 4; ++k) {
        UnicodeLabels[k] = new QLabel(unicode);
        UnicodeLabels[k]->setObjectName(QStringLiteral("lbUnicodeRanges%1").arg(k + 1));
        // A fixed-pitch font keeps the 32 X/- columns of each word aligned across the rows.
        UnicodeLabels[k]->setFont(FixedPitchFont());
        unicodeLayout->addWidget(UnicodeLabels[k], k, 0);
    }
    UnicodeEdit = new QPushButton(tr("Edit..."), unicode);
    UnicodeEdit->setObjectName(QStringLiteral("Button2"));
    // Without this, a focused Edit button would take the Enter key from OK.
    UnicodeEdit->setAutoDefault(false);
    unicodeLayout->addWidget(UnicodeEdit, 0, 1, 4, 1, Qt::AlignTop);
    auto* codePages = new QGroupBox(tr(" Code Page Character Ranges "), windows);
    auto* codePageLayout = new QGridLayout(codePages);
    for (int k = 0; k < 2; ++k) {
        CodePageLabels[k] = new QLabel(codePages);
        CodePageLabels[k]->setObjectName(QStringLiteral("lbCodePageRange%1").arg(k + 1));
        CodePageLabels[k]->setFont(FixedPitchFont());
        codePageLayout->addWidget(CodePageLabels[k], k, 0);
    }
    AvailableCheck = new QCheckBox(tr("Available"), codePages);
    AvailableCheck->setObjectName(QStringLiteral("cbUseCodePageRanges"));
    AvailableCheck->setChecked(State.CodePagesAvailable());
    CodePageEdit = new QPushButton(tr("Edit..."), codePages);
    CodePageEdit->setObjectName(QStringLiteral("btnUseCodePageRanges"));
    CodePageEdit->setAutoDefault(false);
    codePageLayout->addWidget(AvailableCheck, 0, 1);
    codePageLayout->addWidget(CodePageEdit, 1, 1);
    // Turning availability off only disables the code page display. The bits stay in State and are
    // written as zero by Apply while unchecked.
    connect(AvailableCheck, &QCheckBox::toggled, this, [this](bool on) {
        State.SetCodePagesAvailable(on);
        ShowRanges();
    });
    connect(UnicodeEdit, &QPushButton::clicked, this, [this] {
        // The form works on a copy of the bits; State changes only when the form is accepted, and
        // then all four words are replaced.
        TUnicodeRangeForm form(this);
        form.SetBits({State.UnicodeRanges.begin(), State.UnicodeRanges.end()});
        if (!ModalDialogs().Accepted(form))
            return;
        const std::vector<uint32_t> bits = form.Bits();
        std::copy(bits.begin(), bits.end(), State.UnicodeRanges.begin());
        ShowRanges();
    });
    connect(CodePageEdit, &QPushButton::clicked, this, [this] {
        // Same as the Unicode form, with the two code page words.
        TCodePageRangeForm form(this);
        form.SetBits({State.CodePageRanges.begin(), State.CodePageRanges.end()});
        if (!ModalDialogs().Accepted(form))
            return;
        const std::vector<uint32_t> bits = form.Bits();
        std::copy(bits.begin(), bits.end(), State.CodePageRanges.begin());
        ShowRanges();
    });
    auto* windowsGrid = new QGridLayout(windows);
    windowsGrid->addWidget(spacing, 0, 0);
    windowsGrid->addWidget(design, 0, 1);
    windowsGrid->addWidget(unicode, 1, 0, 1, 2);
    windowsGrid->addWidget(codePages, 2, 0, 1, 2);
    Tabs->addTab(windows, tr("Windows"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ConnectHelpButton(buttons, QStringLiteral("TFontMetricsForm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    layout->addWidget(buttons);

    Tabs->setCurrentIndex(0);
    // These fill the range labels and vendor name from State once the widgets exist; nothing else
    // fills them before the first user action.
    ShowRanges();
    LookUpVendor();
    setFixedSize(QSize(447, 428).expandedTo(sizeHint()));
}

// Reads the item from State rather than keeping the old index, because the old index may not exist
// in the new class's list.
void TFontMetricsForm::FillSubclasses() {
    QComboBox* sub = Lists[TOs2Form::FamilySubclass];
    sub->clear();
    sub->addItems(State.Items(TOs2Form::FamilySubclass));
    sub->setCurrentIndex(State.Item(TOs2Form::FamilySubclass));
}

// Redraws all six range labels from State and enables the code page controls only while ranges are
// available.
void TFontMetricsForm::ShowRanges() {
    for (int k = 0; k < 4; ++k)
        UnicodeLabels[k]->setText(TOs2Form::RangeLabel(State.UnicodeRanges[size_t(k)]));
    for (int k = 0; k < 2; ++k) {
        CodePageLabels[k]->setText(TOs2Form::RangeLabel(State.CodePageRanges[size_t(k)]));
        CodePageLabels[k]->setEnabled(State.CodePagesAvailable());
    }
    CodePageEdit->setEnabled(State.CodePagesAvailable());
}

// Selects the matching list entry when the text matches a known id. The index test skips the
// select-and-restore when that entry is already current. The name label is updated either way,
// showing the vendor's name or the text itself.
void TFontMetricsForm::LookUpVendor() {
    const QString text = VendorBox->currentText();
    const int k = TOs2Form::LookUpVendor(text);
    if (k >= 0 && VendorBox->currentIndex() != k) {
        // Choosing the entry shows its id; what was typed is what is stored.
        VendorBox->setCurrentIndex(k);
        VendorBox->setEditText(text);
    }
    VendorName->setText(TOs2Form::VendorName(text));
}

// Leaving the field, a mouse press and the drop-down keys do the full lookup. Any other key
// release only refreshes the name label, without selecting a list entry. Events are passed on to
// QDialog, never consumed.
bool TFontMetricsForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == VendorBox || watched == VendorBox->lineEdit()) {
        // A click on the list or its arrow and the keyboard's drop-down keys
        // (F4, Alt+Down, Alt+Up) look up the vendor before the list opens.
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<const QKeyEvent*>(event) : nullptr;
        const bool dropDownKey =
            key && (key->key() == Qt::Key_F4 ||
                    ((key->modifiers() & Qt::AltModifier) && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)));
        if (event->type() == QEvent::FocusOut || event->type() == QEvent::MouseButtonPress || dropDownKey)
            LookUpVendor();
        else if (event->type() == QEvent::KeyRelease)
            VendorName->setText(TOs2Form::VendorName(VendorBox->currentText()));
    }
    return QDialog::eventFilter(watched, event);
}

// Spin edit values are rounded to whole numbers and then clamped by SetValue.
void TFontMetricsForm::TakeFields() {
    for (int f = 0; f < TOs2Form::FieldCount; ++f)
        State.SetValue(TOs2Form::TField(f), int(std::lround(Fields[f]->Value())));
}

void TFontMetricsForm::accept() {
    // Takes the current text here too, because a vendor chosen from the list does not pass through
    // textEdited.
    State.SetVendor(VendorBox->currentText());
    // A refused vendor keeps the dialog open and writes nothing: it shows the General tab and
    // selects the vendor text for retyping.
    if (const QString why = State.VendorProblem(); !why.isEmpty()) {
        Messages().Warning(why);
        Tabs->setCurrentIndex(0);
        VendorBox->setFocus();
        VendorBox->lineEdit()->selectAll();
        return;
    }
    // Fields are read only once the vendor has passed, and Apply writes everything into Table in a
    // single step.
    TakeFields();
    State.Apply(Table);
    QDialog::accept();
}

}  // namespace ovl
