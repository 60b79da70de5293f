// "Advanced Naming": name ids 8 to 12 (vendor, designer, description and
// their links) of one platform, encoding and language, written on OK.
// Also the line of a check box and an edit box that both naming dialogs
// show, and the rule by which such a line is stored.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QEvent;

namespace ovl {

class TFTname;
class TvrcExtendedEdit;

// The text a missing string's box shows as placeholder; never stored.
QString NotIncludedText();

// One string of a key: its check box and edit box.
struct TNameLine {
    uint16_t NameID = 0;
    QString Caption;
    bool Checked = false;
    bool CheckEnabled = true;
    bool HasRecord = false;  // the table holds the string
    QString Stored;          // its text as the table holds it
    QString Text;            // what the edit box holds
    bool Edited = false;     // typed or pasted since it was stored
};

struct TNameKey {
    uint16_t PlatformID = 0, EncodingID = 0, LanguageID = 0;
};

// Fills the line from the key's records (the last one of its name id wins).
void ReadNameLine(const TFTname& name, const TNameKey& key, TNameLine& line);
// Why the table refuses the line's text, empty when it takes it.
QString NameLineRefusal(const TFTname& name, const TNameKey& key, const TNameLine& line);
// Stores a checked line (an untouched one keeps its record byte for byte),
// deletes every record of an unchecked one. A refused text is not stored:
// the line takes its stored text back and the refusal is returned.
QString WriteNameLine(TFTname& name, const TNameKey& key, TNameLine& line);

// A key press typing a character the key's records cannot hold (Mac Roman
// on (1,0), single bytes on the pairs kept as bytes): refused with a beep.
bool RefuseTypedCharacter(const QEvent* event, const TNameKey& key);

class TAdvancedNamingModel {
public:
    static constexpr int kLines = 5;
    TAdvancedNamingModel(TFTname& name, TNameKey key);

    const std::array<TNameLine, kLines>& Lines() const { return List; }
    const TNameKey& Key() const { return Where; }
    void SetChecked(int line, bool checked);
    void EditText(int line, const QString& text);
    // OK: every line stored or deleted; when one is refused nothing is
    // written, that line shows its stored text again and the refusal is
    // returned.
    QString Write();

private:
    TFTname& Name;
    TNameKey Where;
    std::array<TNameLine, kLines> List;
};

class TAdvancedNamingForm : public QDialog {
    Q_OBJECT
public:
    TAdvancedNamingForm(TFTname& name, TNameKey key, QWidget* parent = nullptr);
    TAdvancedNamingModel& Model() { return State; }
    QCheckBox* Check(int line) const { return Checks[size_t(line)]; }
    TvrcExtendedEdit* Edit(int line) const { return Edits[size_t(line)]; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Sync();

    TAdvancedNamingModel State;
    std::array<QCheckBox*, TAdvancedNamingModel::kLines> Checks{};
    std::array<TvrcExtendedEdit*, TAdvancedNamingModel::kLines> Edits{};
};

}  // namespace ovl
