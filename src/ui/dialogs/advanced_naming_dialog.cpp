/*
 * Edits the name records of one platform, encoding and language key: one line per standard name ID
 * and per font-specific ID present or added. TAdvancedNamingModel holds each line's checked state,
 * text, stored text and edited flag, and changes the table only in Write, which first checks every
 * line that would change and stops at the first refusal. TAdvancedNamingForm shows line i as a
 * checkbox and edit in grid row i, refuses typed characters the key's encoding cannot hold, and on
 * OK keeps the dialog open with a warning when Write refuses.
 */
#include "dialogs/advanced_naming_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "common/help.h"
#include "font/datatypes.h"
#include "font/tables/name.h"
#include "platform/messages.h"
#include "widgets/spin_edit.h"

namespace ovl {

QString NotIncludedText() { return QStringLiteral("not included."); }

// Every field is reset before the scan, so a line without a matching record ends unchecked and
// empty; with several matching records the last one read supplies the text.
void ReadNameLine(const TFTname& name, const TNameKey& key, TNameLine& line) {
    line.Checked = false;
    line.HasRecord = false;
    line.Stored.clear();
    line.Text.clear();
    line.Edited = false;
    for (size_t i = 1; i <= name.RecordCount(); ++i) {
        const TOneRec r = name.GetRecord(i);
        if (r.platformID == key.PlatformID && r.encodingID == key.EncodingID && r.languageID == key.LanguageID &&
            r.nameID == line.NameID) {
            line.Checked = line.HasRecord = true;
            line.Stored = line.Text = QString::fromStdString(r.text);
        }
    }
}

namespace {

// Line breaks belong to the long texts (description, licence, sample text).
bool TakesLineBreaks(uint16_t nameID) { return nameID == 10 || nameID == 13 || nameID == 19; }

}  // namespace

QString NameLineRefusal(const TFTname& name, const TNameKey& key, const TNameLine& line) {
    // Control characters and the non-characters U+FFFE and U+FFFF belong in
    // no name: a program reading the name would show or cut them anywhere.
    for (const char32_t ch : line.Text.toUcs4()) {
        const bool control = ch < 0x20 || ch == 0x7F;
        // CR and LF pass only in name IDs 10, 13 and 19; a tab (0x09) is refused in every name.
        if (control && (ch == 0x0A || ch == 0x0D) && TakesLineBreaks(line.NameID))
            continue;
        if (control || ch == 0xFFFE || ch == 0xFFFF)
            return QStringLiteral("\"%1\" cannot be stored: the text holds %2 U+%3, which a name cannot hold.")
                .arg(line.Caption)
                .arg(control ? QStringLiteral("the control character") : QStringLiteral("the non-character"))
                .arg(QString::number(uint32_t(ch), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    // After the character scan the table itself judges the text against the key's encoding, the
    // record's length and the room left in its string storage.
    const TFTname::TSetCheck c =
        name.CheckRecord({key.PlatformID, key.EncodingID, key.LanguageID, line.NameID, line.Text.toStdString()});
    const QString head = QStringLiteral("\"%1\" cannot be stored: ").arg(line.Caption);
    switch (c.why) {
    case TFTname::TSetCheck::Ok: return {};
    case TFTname::TSetCheck::Character: {
        const char32_t ch = c.character;
        return head + QStringLiteral("the %1 names have no character U+%2 \"%3\".")
                          .arg(QString::fromStdString(PlatformEncodingName(key.PlatformID, key.EncodingID)))
                          .arg(QString::number(uint32_t(ch), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                          .arg(QString::fromUcs4(&ch, 1));
    }
    case TFTname::TSetCheck::TooLong: return head + QStringLiteral("its text would take more than 65,535 bytes.");
    case TFTname::TSetCheck::StorageFull:
        return head + QStringLiteral("the strings of the naming table would pass 64 KB.");
    // NotUtf8 breaks out to the general message below.
    case TFTname::TSetCheck::NotUtf8: break;
    }
    return head + QStringLiteral("the text is not valid.");
}

QString WriteNameLine(TFTname& name, const TNameKey& key, TNameLine& line) {
    if (!line.Checked) {
        // Deleting from the last index down keeps the indices still to be visited unchanged; every
        // matching record goes, not only the first.
        for (size_t i = name.RecordCount(); i >= 1; --i) {
            const TOneRec r = name.GetRecord(i);
            if (r.platformID == key.PlatformID && r.encodingID == key.EncodingID && r.languageID == key.LanguageID &&
                r.nameID == line.NameID)
                name.DeleteRecord(i);
        }
        line.HasRecord = false;
        line.Stored.clear();
        return {};
    }
    if (line.HasRecord && !line.Edited)
        return {};  // the record holds exactly this text already
    QString why = NameLineRefusal(name, key, line);
    if (!why.isEmpty()) {
        // A refused text is dropped: the line goes back to its stored text, or to empty when it
        // had no record.
        line.Text = line.HasRecord ? line.Stored : QString();
        line.Edited = false;
        // A line with a record keeps that record unchanged and nothing is written.
        if (line.HasRecord)
            return why;
        // A new line is tried once more with empty text; if even that is refused, the line is
        // unchecked and no record is made.
        if (!NameLineRefusal(name, key, line).isEmpty()) {
            line.Checked = false;  // not even an empty text fits
            return why;
        }
    }
    // Reached by a passing text, or by a refused new line whose empty text passes; then an empty
    // record is stored and the refusal is still returned.
    name.SetRecord({key.PlatformID, key.EncodingID, key.LanguageID, line.NameID, line.Text.toStdString()});
    line.HasRecord = true;
    line.Stored = line.Text;
    line.Edited = false;
    return why;
}

bool RefuseTypedCharacter(const QEvent* event, const TNameKey& key) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(event);
    // Ctrl and Alt shortcuts pass untouched, and characters below 0x20 such as Backspace, Tab or
    // Enter skip the check below.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    for (char32_t c : k->text().toUcs4())
        if (c >= 0x20 && !TFTname::CanHold(key.PlatformID, key.EncodingID, c)) {
            // The key press is consumed after the beep, so the character never reaches the edit.
            QApplication::beep();
            return true;
        }
    return false;
}

// --- Model ---------------------------------------------------------------------

QString TAdvancedNamingModel::IdName(uint16_t nameID) {
    static const char* const names[kLastOpenTypeId + 1] = {"Copyright notice",
                                                           "Font family name",
                                                           "Font subfamily name",
                                                           "Unique font identifier",
                                                           "Full font name",
                                                           "Version string",
                                                           "PostScript name",
                                                           "Trademark",
                                                           "Manufacturer name",
                                                           "Designer",
                                                           "Description",
                                                           "Vendor URL",
                                                           "Designer URL",
                                                           "License description",
                                                           "License info URL",
                                                           "Reserved",
                                                           "Typographic family name",
                                                           "Typographic subfamily name",
                                                           "Compatible full name",
                                                           "Sample text",
                                                           "PostScript CID findfont name",
                                                           "WWS family name",
                                                           "WWS subfamily name",
                                                           "Light background palette",
                                                           "Dark background palette",
                                                           "Variations PostScript name prefix"};
    // IDs 0 to kLastOpenTypeId index the table, e.g. 6 gives "PostScript name".
    if (nameID <= kLastOpenTypeId)
        return QString::fromLatin1(names[nameID]);
    // IDs from kFirstFontSpecificId up are font-specific; those between the table's end and that
    // start are reserved.
    return nameID >= kFirstFontSpecificId ? QStringLiteral("Font-specific name") : QStringLiteral("Reserved");
}

namespace {

TNameLine LineFor(const TFTname& name, const TNameKey& key, uint16_t id) {
    TNameLine l;
    l.NameID = id;
    // The caption is the ID then its name, e.g. "1 Font family name", and it heads every refusal
    // message for the line.
    l.Caption = QStringLiteral("%1 %2").arg(id).arg(TAdvancedNamingModel::IdName(id));
    ReadNameLine(name, key, l);  // the key's records only
    return l;
}

}  // namespace

TAdvancedNamingModel::TAdvancedNamingModel(TFTname& name, TNameKey key) : Name(name), Where(key) {
    std::vector<uint16_t> ids;
    // Every standard ID gets a line whether or not a record exists, so the user can add one by
    // checking it.
    for (uint16_t id = 0; id <= kLastOpenTypeId; ++id)
        ids.push_back(id);
    for (size_t i = 1; i <= Name.RecordCount(); ++i) {
        const TOneRec r = Name.GetRecord(i);
        // Only records under this key with IDs past the standard range add lines, each ID once.
        if (r.platformID == key.PlatformID && r.encodingID == key.EncodingID && r.languageID == key.LanguageID &&
            r.nameID > kLastOpenTypeId && std::find(ids.begin(), ids.end(), r.nameID) == ids.end())
            ids.push_back(r.nameID);
    }
    // Sorting puts lines in ascending ID order; their indices become the form's row numbers.
    std::sort(ids.begin(), ids.end());
    for (uint16_t id : ids)
        List.push_back(LineFor(Name, Where, id));
}

int TAdvancedNamingModel::LineOf(uint16_t nameID) const {
    for (size_t i = 0; i < List.size(); ++i)
        if (List[i].NameID == nameID)
            return int(i);
    return -1;
}

void TAdvancedNamingModel::SetChecked(int line, bool checked) {
    if (line >= 0 && size_t(line) < List.size())
        List[size_t(line)].Checked = checked;
}

void TAdvancedNamingModel::EditText(int line, const QString& text) {
    if (line < 0 || size_t(line) >= List.size())
        return;
    List[size_t(line)].Text = text;
    // Marking the line edited makes Write store it even when a record already exists.
    List[size_t(line)].Edited = true;
}

int TAdvancedNamingModel::AddId(int nameID, QString& why) {
    why.clear();
    // An ID such as 300 or 40000 outside the font-specific range gets a message and -1.
    if (nameID < kFirstFontSpecificId || nameID > kLastFontSpecificId) {
        why = QStringLiteral("Font-specific names take the ids %1 to %2; %3 is not one of them.")
                  .arg(kFirstFontSpecificId)
                  .arg(kLastFontSpecificId)
                  .arg(nameID);
        return -1;
    }
    // An ID already listed returns its line as it is, without checking it.
    if (const int at = LineOf(uint16_t(nameID)); at >= 0)
        return at;
    List.push_back(LineFor(Name, Where, uint16_t(nameID)));
    // A new line is appended at the end, checked, with any text the key already has for that ID.
    List.back().Checked = true;
    return int(List.size()) - 1;
}

QString TAdvancedNamingModel::Write() {
    for (TNameLine& l : List) {
        // Unchecked lines and unedited records need no check; unchecked lines are still written
        // below, which deletes their records.
        if (!l.Checked || (l.HasRecord && !l.Edited))
            continue;
        QString why = NameLineRefusal(Name, Where, l);
        // The length counts UTF-16 units, so a character outside the Basic Multilingual Plane
        // counts twice toward kMaxLength.
        if (why.isEmpty() && l.Text.size() > kMaxLength)
            why =
                QStringLiteral("\"%1\" cannot be stored: a text here holds at most 1,024 characters; this one has %2.")
                    .arg(l.Caption)
                    .arg(QLocale(QLocale::English).toString(l.Text.size()));
        if (!why.isEmpty()) {
            l.Text = l.HasRecord ? l.Stored : QString();
            l.Edited = false;
            // Returning here leaves the table untouched: nothing is written unless every changed
            // line passed.
            return why;
        }
    }
    QString why;
    // Every line is written, checked or not, and only the first message is kept.
    for (TNameLine& l : List) {
        const QString w = WriteNameLine(Name, Where, l);  // only a full table refuses here
        if (why.isEmpty())
            why = w;
    }
    return why;
}

// --- View ----------------------------------------------------------------------

TAdvancedNamingForm::TAdvancedNamingForm(TFTname& name, TNameKey key, QWidget* parent)
    : QDialog(parent), State(name, key) {
    setWindowTitle(tr("Advanced Naming"));
    auto* group = new QGroupBox(QStringLiteral(" Naming "), this);
    auto* scroll = new QScrollArea(group);
    scroll->setObjectName(QStringLiteral("NameLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* lines = new QWidget(scroll);
    Rows = new QGridLayout(lines);
    Rows->setColumnStretch(1, 1);
    scroll->setWidget(lines);
    // Row i of the grid, Checks[i] and Edits[i] all stand for model line i.
    for (int i = 0; i < int(State.Lines().size()); ++i)
        AddRow(i);
    // A font-specific name: its id, then Add.
    NewId = new QSpinBox(group);
    NewId->setObjectName(QStringLiteral("seNewNameId"));
    NewId->setRange(0, 65535);  // an id outside 256 to 32767 is refused with a message
    NewId->setValue(TAdvancedNamingModel::kFirstFontSpecificId);
    AddId = new QPushButton(tr("Add &font-specific name"), group);
    AddId->setObjectName(QStringLiteral("btnAddNameId"));
    // Not auto-default, so focusing this button does not take over Enter; Enter goes to OK, made
    // the default below.
    AddId->setAutoDefault(false);
    connect(AddId, &QPushButton::clicked, this, &TAdvancedNamingForm::AddIdClick);
    auto* addRow = new QHBoxLayout;
    auto* idLabel = new QLabel(tr("Name &id:"), group);
    idLabel->setBuddy(NewId);
    addRow->addWidget(idLabel);
    addRow->addWidget(NewId);
    addRow->addWidget(AddId);
    addRow->addStretch(1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(scroll, 1);
    groupLayout->addLayout(addRow);

    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TAdvancedNamingForm"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addWidget(buttons);
    resize(640, 560);
    Sync();
}

void TAdvancedNamingForm::AddRow(int i) {
    QWidget* lines = Rows->parentWidget();
    auto* check = new QCheckBox(State.Lines()[size_t(i)].Caption, lines);
    // Object names follow the name ID, e.g. "CheckBox1" and "ed1" for the family name.
    check->setObjectName(QStringLiteral("CheckBox%1").arg(State.Lines()[size_t(i)].NameID));
    auto* edit = new TvrcExtendedEdit(lines);
    edit->setObjectName(QStringLiteral("ed%1").arg(State.Lines()[size_t(i)].NameID));
    // No length limit here: a text longer than 1,024 characters is refused
    // with a message on OK, never cut.
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setPlaceholderText(NotIncludedText());
    Rows->addWidget(check, i, 0);
    Rows->addWidget(edit, i, 1);
    Checks.push_back(check);
    Edits.push_back(edit);
    // The lambdas capture row index i, which stays valid because lines are only appended, never
    // removed or reordered.
    connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
        State.SetChecked(i, on);
        Edits[size_t(i)]->setEnabled(on);  // nothing is written before OK
    });
    // textEdited fires only on the user's typing, not on Sync's setText, so Sync never marks a
    // line edited.
    connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& t) { State.EditText(i, t); });
    // Key presses pass through eventFilter, which may refuse a character before the edit sees it.
    edit->installEventFilter(this);
}

void TAdvancedNamingForm::AddIdClick() {
    QString why;
    const size_t before = State.Lines().size();
    const int line = State.AddId(NewId->value(), why);
    if (line < 0) {
        Messages().Warning(why);
        NewId->setFocus();
        return;
    }
    // An ID already listed adds no row; its existing edit just takes the focus.
    if (State.Lines().size() > before)
        AddRow(line);
    Sync();
    Edits[size_t(line)]->setFocus();
    // The spin box moves on to the next ID, capped at kLastFontSpecificId, ready for another Add.
    NewId->setValue(std::min<int>(NewId->value() + 1, TAdvancedNamingModel::kLastFontSpecificId));
}

void TAdvancedNamingForm::Sync() {
    for (size_t i = 0; i < State.Lines().size() && i < Checks.size(); ++i) {
        const TNameLine& l = State.Lines()[i];
        // Blocking the checkbox's signals keeps setChecked from calling back into SetChecked; the
        // model is the source here.
        const QSignalBlocker block(Checks[i]);
        Checks[i]->setChecked(l.Checked);
        // Setting the text only when it differs leaves the cursor alone on unchanged lines.
        if (Edits[i]->text() != l.Text) {
            Edits[i]->setText(l.Text);
            Edits[i]->setCursorPosition(0);  // a long text shows its beginning
        }
        Edits[i]->setEnabled(l.Checked);
    }
}

bool TAdvancedNamingForm::eventFilter(QObject* watched, QEvent* event) {
    if (qobject_cast<TvrcExtendedEdit*>(watched) && RefuseTypedCharacter(event, State.Key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TAdvancedNamingForm::done(int result) {
    if (result == QDialog::Accepted) {
        // Write reverts the refused line's text; Sync then shows that text before the warning
        // appears.
        const QString why = State.Write();
        if (!why.isEmpty()) {
            Sync();
            Messages().Warning(why);
            return;  // stays open on the refused line
        }
    }
    // Cancel closes without calling Write, so the table keeps its records.
    QDialog::done(result);
}

}  // namespace ovl
