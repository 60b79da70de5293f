#include "dialogs/advanced_naming_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/help.h"
#include "font/datatypes.h"
#include "font/tables/name.h"
#include "platform/messages.h"
#include "widgets/spin_edit.h"

namespace ovl {

QString NotIncludedText() { return QStringLiteral("not included."); }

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

QString NameLineRefusal(const TFTname& name, const TNameKey& key, const TNameLine& line) {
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
    case TFTname::TSetCheck::NotUtf8: break;
    }
    return head + QStringLiteral("the text is not valid.");
}

QString WriteNameLine(TFTname& name, const TNameKey& key, TNameLine& line) {
    if (!line.Checked) {
        for (size_t i = name.RecordCount(); i >= 1; --i) {
            const TOneRec r = name.GetRecord(i);
            if (r.platformID == key.PlatformID && r.encodingID == key.EncodingID &&
                r.languageID == key.LanguageID && r.nameID == line.NameID)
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
        line.Text = line.HasRecord ? line.Stored : QString();
        line.Edited = false;
        if (line.HasRecord)
            return why;
        if (!NameLineRefusal(name, key, line).isEmpty()) {
            line.Checked = false;  // not even an empty text fits
            return why;
        }
    }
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
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    for (char32_t c : k->text().toUcs4())
        if (c >= 0x20 && !TFTname::CanHold(key.PlatformID, key.EncodingID, c)) {
            QApplication::beep();
            return true;
        }
    return false;
}

// --- Model ---------------------------------------------------------------------

TAdvancedNamingModel::TAdvancedNamingModel(TFTname& name, TNameKey key) : Name(name), Where(key) {
    static const char* const captions[kLines] = {"Include Font Vendor:", "Include Font Designer:",
                                                 "Include Description:", "Include Font Vendor Link:",
                                                 "Include Font Designer Link:"};
    for (int i = 0; i < kLines; ++i) {
        TNameLine& l = List[size_t(i)];
        l.NameID = uint16_t(8 + i);
        l.Caption = QString::fromLatin1(captions[i]);
        ReadNameLine(Name, Where, l);  // the key's records only
    }
}

void TAdvancedNamingModel::SetChecked(int line, bool checked) {
    if (line >= 0 && line < kLines)
        List[size_t(line)].Checked = checked;
}

void TAdvancedNamingModel::EditText(int line, const QString& text) {
    if (line < 0 || line >= kLines)
        return;
    List[size_t(line)].Text = text;
    List[size_t(line)].Edited = true;
}

QString TAdvancedNamingModel::Write() {
    for (TNameLine& l : List) {
        if (!l.Checked || (l.HasRecord && !l.Edited))
            continue;
        const QString why = NameLineRefusal(Name, Where, l);
        if (!why.isEmpty()) {
            l.Text = l.HasRecord ? l.Stored : QString();
            l.Edited = false;
            return why;
        }
    }
    QString why;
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
    auto* lines = new QVBoxLayout(group);
    static const char* const edits[] = {"ed1", "ed2", "ed3", "ed4", "ed5"};
    for (int i = 0; i < TAdvancedNamingModel::kLines; ++i) {
        auto* check = new QCheckBox(State.Lines()[size_t(i)].Caption, group);
        check->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        auto* edit = new TvrcExtendedEdit(group);
        edit->setObjectName(QString::fromLatin1(edits[i]));
        edit->setMaxLength(1024);
        edit->setPlaceholderText(NotIncludedText());
        lines->addWidget(check);
        lines->addWidget(edit);
        Checks[size_t(i)] = check;
        Edits[size_t(i)] = edit;
        connect(check, &QCheckBox::toggled, this, [this, i](bool on) {
            State.SetChecked(i, on);
            Edits[size_t(i)]->setEnabled(on);  // nothing is written before OK
        });
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& t) { State.EditText(i, t); });
        edit->installEventFilter(this);
    }
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    ConnectHelpButton(buttons, QStringLiteral("TAdvancedNamingForm"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    resize(420, 360);
    Sync();
}

void TAdvancedNamingForm::Sync() {
    for (int i = 0; i < TAdvancedNamingModel::kLines; ++i) {
        const TNameLine& l = State.Lines()[size_t(i)];
        const QSignalBlocker block(Checks[size_t(i)]);
        Checks[size_t(i)]->setChecked(l.Checked);
        if (Edits[size_t(i)]->text() != l.Text)
            Edits[size_t(i)]->setText(l.Text);
        Edits[size_t(i)]->setEnabled(l.Checked);
    }
}

bool TAdvancedNamingForm::eventFilter(QObject* watched, QEvent* event) {
    if (qobject_cast<TvrcExtendedEdit*>(watched) && RefuseTypedCharacter(event, State.Key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TAdvancedNamingForm::done(int result) {
    if (result == QDialog::Accepted) {
        const QString why = State.Write();
        if (!why.isEmpty()) {
            Sync();
            Messages().Warning(why);
            return;  // stays open on the refused line
        }
    }
    QDialog::done(result);
}

}  // namespace ovl
