// "Advanced Naming": every name id of one platform, encoding and language
// (0 to 25 with their OpenType names, and the font-specific ids from 256),
// written on OK.
// Also the line of a check box and an edit box that both naming dialogs
// show, and the rule by which such a line is stored.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QEvent;
class QGridLayout;
class QPushButton;
class QSpinBox;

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
    // The longest text a line takes; a longer one is refused, never cut.
    static constexpr int kMaxLength = 1024;
    static constexpr uint16_t kLastOpenTypeId = 25;
    static constexpr uint16_t kFirstFontSpecificId = 256, kLastFontSpecificId = 32767;

    TAdvancedNamingModel(TFTname& name, TNameKey key);

    // Ids 0 to 25, then every other id the key's records hold, ascending.
    const std::vector<TNameLine>& Lines() const { return List; }
    // The line of a name id, -1 without one.
    int LineOf(uint16_t nameID) const;
    const TNameKey& Key() const { return Where; }
    void SetChecked(int line, bool checked);
    void EditText(int line, const QString& text);
    // A line for a font-specific id (256 to 32767), checked and empty;
    // returns its line, or -1 and the reason in `why`.
    int AddId(int nameID, QString& why);
    // OK: every line stored or deleted; when one is refused nothing is
    // written, that line shows its stored text again and the refusal is
    // returned.
    QString Write();

    // "Copyright notice", "Typographic family name", ... ; "Font-specific
    // name" from 256.
    static QString IdName(uint16_t nameID);

private:
    TFTname& Name;
    TNameKey Where;
    std::vector<TNameLine> List;
};

class TAdvancedNamingForm : public QDialog {
    Q_OBJECT
public:
    TAdvancedNamingForm(TFTname& name, TNameKey key, QWidget* parent = nullptr);
    TAdvancedNamingModel& Model() { return State; }
    QCheckBox* Check(int line) const { return Checks[size_t(line)]; }
    TvrcExtendedEdit* Edit(int line) const { return Edits[size_t(line)]; }
    // The line of a name id, as the model counts them.
    int LineOf(uint16_t nameID) const { return State.LineOf(nameID); }
    QSpinBox* NewIdField() const { return NewId; }
    QPushButton* AddIdButton() const { return AddId; }
    void AddIdClick();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddRow(int line);
    void Sync();

    TAdvancedNamingModel State;
    QGridLayout* Rows = nullptr;
    std::vector<QCheckBox*> Checks;
    std::vector<TvrcExtendedEdit*> Edits;
    QSpinBox* NewId = nullptr;
    QPushButton* AddId = nullptr;
};

}  // namespace ovl
