/*
 * Edits which character codes map to one glyph in one cmap subtable. TMappingDlg lists the
 * subtables, walks the glyphs with a scroll bar, preview and search field, and shows the glyph's
 * codes. TGlyphMappingModel holds the chosen subtable position (counted from 1, 0 for none) and
 * the glyph id, and rebuilds that glyph's code list after every change it makes. TCodesListModel
 * only displays the list it is handed. Add and Delete write to the font's cmap at once; each is
 * followed by a refill of the codes list from the model.
 */
#include "dialogs/mapping_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

#include "common/help.h"
#include "dialogs/glyph_preview.h"
#include "font/font.h"
#include "platform/messages.h"
#include "widgets/glyph_search.h"
#include "widgets/list_keys.h"
#include "widgets/spin_edit.h"

namespace ovl {

// Names a subtable by platform p and encoding e. Apple Unicode and Macintosh omit a zero encoding,
// Microsoft encodings 0 to 6 have names, and other platforms fall back to both numbers, e.g. (7,
// 2) gives "Platform: 7,2".
QString CmapSubtableLine(int p, int e) {
    switch (p) {
    case 0: return e == 0 ? QStringLiteral("Apple Unicode") : QStringLiteral("Apple Unicode %1").arg(e);
    case 1: return e == 0 ? QStringLiteral("Macintosh") : QStringLiteral("Macintosh %1").arg(e);
    case 2: return QStringLiteral("ISO %1").arg(e);
    case 3: {
        static const char* const names[] = {"Microsoft Symbol", "Microsoft Unicode", "Microsoft ShiftJIS",
                                            "Microsoft Big5",   "Microsoft PRC",     "Microsoft Wansung",
                                            "Microsoft Johab"};
        if (e >= 0 && e < 7)
            return QString::fromLatin1(names[e]);
        return QStringLiteral("Microsoft %1").arg(e);
    }
    default: return QStringLiteral("Platform: %1,%2").arg(p).arg(e);
    }
}

// --- the rules ---------------------------------------------------------------

TGlyphMappingModel::TGlyphMappingModel(TFTfont& font) : Doc(font) {}

void TGlyphMappingModel::SetSubtable(size_t position) {
    // Positions count from 1. Without a cmap, or with a position past the last subtable, this
    // becomes 0, which every method here treats as no subtable.
    Position = Doc.HasCmap() && position <= Doc.Cmap->SubtableCount() ? position : 0;
    Collect();
}

void TGlyphMappingModel::SetGlyph(int glyphId) {
    // Negative ids become 0, so the code search never compares against a negative glyph.
    GlyphId = std::max(0, glyphId);
    Collect();
}

int TGlyphMappingModel::Format() const {
    // -1 stands for no subtable and makes Editable() false and Note() empty.
    const TCmapSubtable* s = Position ? Doc.Cmap->Subtable(Position) : nullptr;
    return s ? s->format : -1;
}

bool TGlyphMappingModel::Editable() const {
    const int f = Format();
    return f == 0 || f == 4 || f == 12;
}

// 0 when not editable, so ReadCode refuses every code except 0 and Add refuses the rest.
uint32_t TGlyphMappingModel::MaxCode() const {
    if (!Editable())
        return 0;
    return Format() == 12 ? TFTcmap::kMaxLongCode : kMaxShortCode;
}

QString TGlyphMappingModel::Note() const {
    const int f = Format();
    if (f < 0)
        return {};
    if (!Editable())
        return QStringLiteral("format %1: not editable here").arg(f);
    const TCmapSubtable* s = Doc.Cmap->Subtable(Position);
    // The warning only concerns Unicode subtables (platform 0, or Microsoft Unicode) that are not
    // format 12 themselves; it names the first format 12 subtable found.
    const bool unicode = s->platformID == 0 || (s->platformID == 3 && s->encodingID == 1);
    if (f != 12 && unicode) {
        for (size_t i = 1; i <= Doc.Cmap->SubtableCount(); ++i)
            if (Doc.Cmap->Subtable(i)->format == 12)
                return QStringLiteral(
                           "This font also has a format 12 subtable (%1), which most programs read "
                           "before this one.")
                    .arg(CmapSubtableLine(Doc.Cmap->Subtable(i)->platformID, Doc.Cmap->Subtable(i)->encodingID));
    }
    return {};
}

// Rebuilds the selected glyph's codes from scratch: entries in decoded mappings order, or codes
// worked out from the raw format 12 groups.
void TGlyphMappingModel::Collect() {
    GlyphCodes.clear();
    const TCmapSubtable* s = Position ? Doc.Cmap->Subtable(Position) : nullptr;
    if (!s)
        return;
    if (s->IsEditable()) {
        for (const TCmapMapping& m : s->mappings)
            if (m.glyphId == GlyphId)
                GlyphCodes.push_back(m.code);
    } else if (s->format == 12) {
        std::vector<TCmapGroup> groups;
        TFTcmap::Format12Groups(s->raw, groups);
        const uint32_t g = uint32_t(GlyphId);
        // A group maps start..end onto consecutive glyphs from group.glyph. With start 0x41, end
        // 0x5A and glyph 36, glyph 40 is in range (4 ≤ 25) and yields 0x45. Testing g >=
        // group.glyph first keeps the unsigned subtraction from wrapping.
        for (const TCmapGroup& group : groups)
            if (g >= group.glyph && g - group.glyph <= group.end - group.start)
                GlyphCodes.push_back(group.start + (g - group.glyph));
    }
}

// The glyph a code maps to now, or -1 when it is unmapped, beyond 16 bits outside format 12, or
// there is no subtable.
long TGlyphMappingModel::GlyphOf(uint32_t code) const {
    const TCmapSubtable* s = Position ? Doc.Cmap->Subtable(Position) : nullptr;
    if (!s)
        return -1;
    if (s->format == 12)
        return Doc.Cmap->LongCodeGlyph(Position, code);
    if (!s->IsEditable() || code > 0xFFFF)
        return -1;
    // Binary search, so it relies on mappings being sorted by code.
    auto at = std::lower_bound(s->mappings.begin(), s->mappings.end(), code,
                               [](const TCmapMapping& m, uint32_t c) { return m.code < c; });
    return at != s->mappings.end() && at->code == code ? long(at->glyphId) : -1;
}

// Changed reports whether the font was written; Information carries a message to show. An empty
// result means nothing happened: not editable, code out of range, or the user declined replacing.
TGlyphMappingModel::TResult TGlyphMappingModel::Add(uint32_t code, const std::function<bool(const QString&)>& ask) {
    TResult r;
    if (!Editable() || code > MaxCode())
        return r;
    const long old = GlyphOf(code);
    if (old == GlyphId) {
        r.Information = QStringLiteral("Is already mapped to this glyph.");
        return r;
    }
    // A code already mapped to another glyph is replaced only after ask returns true.
    if (old >= 0 && !ask(QStringLiteral("Already exists, remove old one ?")))
        return r;
    const TCmapSubtable* s = Doc.Cmap->Subtable(Position);
    if (Format() == 12) {
        r.Changed = Doc.Cmap->SetLongMapping(Position, code, uint16_t(GlyphId));
    } else {
        // The limit only matters for a new code, since replacing an existing one keeps the count.
        if (old < 0 && s->mappings.size() >= TFTcmap::kMaxMappings) {
            r.Information =
                QStringLiteral("This subtable holds %1 mappings and cannot take more.").arg(TFTcmap::kMaxMappings);
            return r;
        }
        r.Changed = Doc.Cmap->SetMapping(s->platformID, s->encodingID, uint16_t(code), uint16_t(GlyphId));
    }
    Collect();
    return r;
}

// line indexes the current code list. The list is rebuilt even when removal fails; the removed
// code is returned so the caller can offer it back.
std::optional<uint32_t> TGlyphMappingModel::Delete(int line) {
    if (!Editable() || line < 0 || size_t(line) >= GlyphCodes.size())
        return std::nullopt;
    const uint32_t code = GlyphCodes[size_t(line)];
    const TCmapSubtable* s = Doc.Cmap->Subtable(Position);
    const bool removed = Format() == 12 ? Doc.Cmap->RemoveLongCode(Position, code)
                                        : Doc.Cmap->RemoveCode(s->platformID, s->encodingID, uint16_t(code));
    Collect();
    if (!removed)
        return std::nullopt;
    return code;
}

// At least four hex digits: 0x41 gives "U+0041", 0x1F600 gives "U+1F600".
QString TGlyphMappingModel::Hex(uint32_t code) {
    return QStringLiteral("U+") + QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

TGlyphMappingModel::TCodeRead TGlyphMappingModel::ReadCode(const QString& text) const {
    return ReadCode(text, MaxCode());
}

// Either Code is set or Refusal explains why not. Decimal digits must be ASCII, because isDigit
// also accepts other scripts' digits.
TGlyphMappingModel::TCodeRead TGlyphMappingModel::ReadCode(const QString& text, uint32_t maxCode) {
    TCodeRead r;
    const QString t = text.trimmed();
    const QString how = QStringLiteral("Type a character code as a number (128512), as U+1F600 or as 0x1F600.");
    if (t.isEmpty()) {
        r.Refusal = how;
        return r;
    }
    QString digits = t;
    int base = 10;
    if (t.startsWith(QLatin1String("U+"), Qt::CaseInsensitive) ||
        t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = t.mid(2);
        base = 16;
    }
    // At most 16 digits keeps any value within 64 bits (16 decimal digits stay below 10^16, 16 hex
    // digits reach at most 2^64 − 1), so toULongLong below fails only on characters already ruled
    // out.
    bool ok = !digits.isEmpty() && digits.size() <= 16;
    for (QChar c : digits)
        ok = ok &&
             (base == 10 ? c.isDigit() && c.unicode() < 128 : QStringLiteral("0123456789abcdefABCDEF").contains(c));
    const qulonglong v = ok ? digits.toULongLong(&ok, base) : 0;
    if (!ok) {
        r.Refusal = QStringLiteral("\"%1\" is not a character code. ").arg(t) + how;
        return r;
    }
    if (v > maxCode) {
        // Values above 32 bits are shown as typed, since Hex takes a uint32_t. With maxCode 65535,
        // "70000" reads "The code 70000 (U+11170) is beyond this subtable's range: its codes go up
        // to 65535 (U+FFFF)."
        r.Refusal = QStringLiteral("The code %1 is beyond this subtable's range: its codes go up to %2 (%3).")
                        .arg(v > 0xFFFFFFFFull ? t : QStringLiteral("%1 (%2)").arg(v).arg(Hex(uint32_t(v))))
                        .arg(maxCode)
                        .arg(Hex(maxCode));
        return r;
    }
    r.Code = uint32_t(v);
    return r;
}

// --- the codes list ------------------------------------------------------------

void TCodesListModel::SetCodes(const std::vector<uint32_t>& codes) {
    // A full reset, since the whole list can change after any glyph, subtable or mapping change.
    beginResetModel();
    Codes = codes;
    endResetModel();
}

int TCodesListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(Codes.size()); }

QVariant TCodesListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(Codes.size()))
        return {};
    const uint32_t code = Codes[size_t(index.row())];
    // The character itself only where it prints (not a control character,
    // a surrogate half or an unassigned code).
    const char32_t c = code;
    const QString ch = QString::fromUcs4(&c, 1);
    // 65 displays as "65  U+0041  A". Codes beyond 0x10FFFF or in the surrogate range never get a
    // character.
    const bool prints = code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && QChar::isPrint(c);
    return QStringLiteral("%1  %2").arg(code).arg(TGlyphMappingModel::Hex(code)) +
           (prints ? QStringLiteral("  ") + ch : QString());
}

// --- the dialog ----------------------------------------------------------------------

TCodeListControls MakeCodeListControls(QWidget* parent, TCodesListModel* codes, QObject* listKeys) {
    TCodeListControls c;
    // listKeys becomes the list's event filter; the dialog passes itself so its eventFilter turns
    // list keys into Add and Delete.
    c.Box = new QGroupBox(QStringLiteral(" Mappings "), parent);
    c.Box->setObjectName(QStringLiteral("GroupBox3"));
    c.List = new QListView(c.Box);
    c.List->setObjectName(QStringLiteral("ListBox2"));
    c.List->setModel(codes);
    c.List->setUniformItemSizes(true);
    c.List->installEventFilter(listKeys);
    c.Code = new TCodeEdit(c.Box);
    c.Code->setObjectName(QStringLiteral("SpinEdit1"));
    c.Code->setToolTip(QStringLiteral("A character code: 65, U+0041 or 0x41"));
    c.Code->SetValue(0);
    c.Add = new QPushButton(QStringLiteral("Add"), c.Box);
    c.Add->setObjectName(QStringLiteral("BitBtn1"));
    // With autoDefault off, focusing these buttons does not make them the dialog's default button
    // for Enter.
    c.Add->setAutoDefault(false);
    c.Delete = new QPushButton(QStringLiteral("Delete"), c.Box);
    c.Delete->setObjectName(QStringLiteral("BitBtn2"));
    c.Delete->setAutoDefault(false);
    auto* grid = new QGridLayout(c.Box);
    grid->addWidget(c.List, 0, 0, 1, 2);
    grid->addWidget(c.Code, 1, 0, 1, 2);
    grid->addWidget(c.Add, 2, 0);
    grid->addWidget(c.Delete, 2, 1);
    return c;
}

TMappingDlg::TMappingDlg(TFTfont& font, QWidget* parent) : QDialog(parent), Doc(font), State(font) {
    setWindowTitle(tr("Mapping dialog"));
    GroupBox1 = new QGroupBox(QStringLiteral(" Mapping tables "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    (new QVBoxLayout(GroupBox1))->addWidget(ListBox1);

    GroupBox2 = new QGroupBox(this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Image1 = new TGlyphPreview(137, 129, GroupBox2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Scroll = new QScrollBar(Qt::Vertical, GroupBox2);
    Scroll->setObjectName(QStringLiteral("ScrollBar1"));
    Scroll->setPageStep(kLargeChange);
    Scroll->setFixedHeight(129);
    Search = new TGlyphSearchField(Doc, GroupBox2);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(Image1);
    pictureRow->addWidget(Scroll);
    auto* glyphLayout = new QVBoxLayout(GroupBox2);
    glyphLayout->addLayout(pictureRow);
    glyphLayout->addWidget(Search);
    // Searching only moves the scroll bar; its valueChanged handler below does the rest.
    connect(Search, &TGlyphSearchField::GlyphFound, this, [this](int glyph) { Scroll->setValue(glyph); });

    const TCodeListControls codes = MakeCodeListControls(this, &Codes, this);
    GroupBox3 = codes.Box;
    ListBox2 = codes.List;
    SpinEdit1 = codes.Code;
    BitBtn1 = codes.Add;
    BitBtn2 = codes.Delete;

    NoteText = new QLabel(this);
    NoteText->setObjectName(QStringLiteral("lbNote"));
    NoteText->setWordWrap(true);

    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TMappingDlg"));

    auto* row = new QHBoxLayout;
    row->addWidget(GroupBox1, 1);
    row->addWidget(GroupBox2);
    row->addWidget(GroupBox3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(NoteText);
    layout->addWidget(buttons);
    resize(640, 300);

    connect(BitBtn1, &QPushButton::clicked, this, &TMappingDlg::AddClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TMappingDlg::DeleteClick);
    // The scroll bar value is the glyph id: changing it updates the model, title, preview and
    // codes, selecting the first code.
    connect(Scroll, &QScrollBar::valueChanged, this, [this](int value) {
        State.SetGlyph(value);
        ShowGlyph();
        FillCodes(0);
    });
    connect(Image1, &TGlyphPreview::KeyPressed, this,
            [this](int key) { Scroll->setValue(StepGlyph(Scroll->value(), key, Doc.NumGlyphs(), kLargeChange)); });
    // ListBox1 row i stands for subtable i + 1.
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TMappingDlg::ChooseSubtable);

    // The subtables, in their order.
    if (Doc.HasCmap())
        for (size_t i = 1; i <= Doc.Cmap->SubtableCount(); ++i)
            ListBox1->addItem(CmapSubtableLine(Doc.Cmap->Subtable(i)->platformID, Doc.Cmap->Subtable(i)->encodingID));
    // Without subtables or glyphs every group is disabled, so no handler runs against an empty
    // cmap or font.
    const bool usable = ListBox1->count() > 0 && Doc.NumGlyphs() > 0;
    if (usable) {
        Scroll->setRange(0, Doc.NumGlyphs() - 1);
        // ShowGlyph is called directly because setting 0 on a scroll bar already at 0 emits no
        // valueChanged. Selecting row 0 does emit currentRowChanged, which runs ChooseSubtable and
        // fills the codes.
        Scroll->setValue(0);
        ListBox1->setCurrentRow(0);
        ShowGlyph();
        ListBox1->setFocus();
    } else {
        GroupBox1->setEnabled(false);
        GroupBox2->setEnabled(false);
        GroupBox3->setEnabled(false);
        GroupBox2->setTitle(QStringLiteral(" Glyph "));
        Image1->SetGlyph(nullptr, 0);
        NoteText->hide();
    }
}

void TMappingDlg::ShowGlyph() {
    const int g = State.Glyph();
    TNameFormat2 entry;
    // The name and the preview take g + 1, while the title and the model use g itself.
    if (Doc.HasPost())
        Doc.Post->GetName(uint16_t(g + 1), entry);
    GroupBox2->setTitle(QStringLiteral(" Glyph: [%1] %2 ").arg(g).arg(QString::fromLatin1(entry.name.c_str())));
    Image1->SetGlyph(&Doc, g + 1);
}

void TMappingDlg::ChooseSubtable(int row) {
    // Row -1 (no current row) becomes position 0, no subtable.
    State.SetSubtable(row < 0 ? 0 : size_t(row) + 1);
    const bool editable = State.Editable();
    SpinEdit1->setEnabled(editable);
    BitBtn1->setEnabled(editable);
    const QString note = State.Note();
    NoteText->setText(note);
    NoteText->setVisible(!note.isEmpty());
    FillCodes(0);
}

void TMappingDlg::FillCodes(int select) {
    Codes.SetCodes(State.Codes());
    const int n = Codes.rowCount();
    if (n > 0)
        ListBox2->setCurrentIndex(Codes.index(std::clamp(select, 0, n - 1)));
    BitBtn2->setEnabled(n > 0 && State.Editable());
}

void TMappingDlg::AddClick() {
    if (!State.Editable())
        return;
    const TGlyphMappingModel::TCodeRead read = State.ReadCode(SpinEdit1->text());
    // Code 0 is a valid read; only an empty optional means a refusal, after which the field keeps
    // focus with its text selected for retyping.
    if (!read.Code) {
        Messages().Warning(read.Refusal);
        SpinEdit1->setFocus();
        SpinEdit1->selectAll();
        return;
    }
    const TGlyphMappingModel::TResult r =
        State.Add(*read.Code, [](const QString& question) { return Messages().Question(question) == TMsgButton::Yes; });
    if (!r.Information.isEmpty())
        Messages().Info(r.Information);
    // The list is refilled even when nothing changed, which is harmless because Add already
    // rebuilt the model's codes.
    FillCodes(0);
}

void TMappingDlg::DeleteClick() {
    // -1 when nothing is selected, which Delete refuses.
    const int line = ListBox2->currentIndex().isValid() ? ListBox2->currentIndex().row() : -1;
    const std::optional<uint32_t> code = State.Delete(line);
    if (!code)
        return;
    // Add brings it back.
    SpinEdit1->SetValue(double(*code));
    FillCodes(line);
}

bool TMappingDlg::eventFilter(QObject* watched, QEvent* event) {
    // Insert adds; any other list key deletes, but only while Delete is enabled. The key is
    // consumed either way, so the list does not react to it itself.
    if (watched == ListBox2 && ListKeyOf(event) != TListKey::None) {
        if (ListKeyOf(event) == TListKey::Insert)
            AddClick();
        else if (BitBtn2->isEnabled())
            DeleteClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ovl
