// General > Name: the font's eight basic strings (copyright to trademark)
// for one platform, encoding and language at a time. Edits are stored as
// the user works; OK and Cancel only close. Hangs "Add language and
// locale" and "Advanced Naming" from it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dialogs/advanced_naming_dialog.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace ovl {

class TFTfont;
class TvrcExtendedEdit;

class TNamingModel {
public:
    static constexpr int kLines = 8;

    // A run of consecutive records of one pair (platform list), or of one
    // language within it (language list).
    struct TRun {
        uint16_t PlatformID = 0, EncodingID = 0, LanguageID = 0;
        size_t FirstRecord = 0;  // position from 1
        size_t Count = 0;
        QString Text;
    };

    explicit TNamingModel(TFTfont& font);

    // Without records the three groups are disabled.
    bool HasRecords() const { return !PlatformRuns.empty(); }
    const std::vector<TRun>& Platforms() const { return PlatformRuns; }
    const std::vector<TRun>& Languages() const { return LanguageRuns; }
    // The language list's lines, also what "Add language and locale" leaves out.
    QStringList LanguageTexts() const;
    int Platform() const { return PlatformLine; }
    int Language() const { return LanguageLine; }
    const TNameKey& Key() const { return Current; }

    // A platform line chosen: its language lines, the first one chosen.
    void ChoosePlatform(int line);
    // A language line chosen: the eight lines filled from its records.
    void ChooseLanguage(int line);

    const std::array<TNameLine, kLines>& Lines() const { return List; }
    bool CanAdd() const { return HasRecords() && Current.PlatformID == 3; }
    bool CanDelete() const { return DeleteEnabled; }
    bool CanAdvanced() const { return AdvancedEnabled; }
    bool CanPaste() const { return Buffer.has_value(); }

    // Set while the lines are filled from the table: a check box changed
    // then writes nothing.
    bool Loading = false;

    // Typing into a line's box.
    void EditText(int line, const QString& text);
    // A check box clicked: unless loading, the eight lines are written.
    // Returns the refusals, empty when all was stored.
    QString SetChecked(int line, bool checked);
    // The write rule: each checked line stored, each unchecked line's
    // records deleted. A refused line shows its stored text again.
    QString WriteLines();

    void Copy();
    QString Paste();
    // The language's eight strings go; its other records stay.
    void Delete();
    // Platform 3 only: the eight strings of the LCID, empty; then the first
    // platform line and its first language are shown afresh.
    void AddLanguage(uint16_t lcid);
    // The key "Advanced Naming" edits: the selected language run's first record.
    TNameKey AdvancedKey() const;
    TFTname& Table();
    // After another dialog changed the records: the runs again, same lines.
    void Refresh();

private:
    void FindRuns();

    TFTfont& Doc;
    std::vector<TRun> PlatformRuns, LanguageRuns;
    int PlatformLine = -1, LanguageLine = -1;
    TNameKey Current;
    std::array<TNameLine, kLines> List;
    bool DeleteEnabled = false, AdvancedEnabled = false;
    struct TCopied {
        bool Checked;
        QString Text;
    };
    std::optional<std::array<TCopied, kLines>> Buffer;
};

class TNamingDlg : public QDialog {
    Q_OBJECT
public:
    TNamingDlg(TFTfont& font, QWidget* parent = nullptr);
    TNamingModel& Model() { return State; }
    QListWidget* PlatformList() const { return ListBox1; }
    QListWidget* LanguageList() const { return ListBox2; }
    QCheckBox* Check(int line) const { return Checks[size_t(line)]; }
    TvrcExtendedEdit* Edit(int line) const { return Edits[size_t(line)]; }
    QPushButton* AddButton() const { return btnAdd; }
    QPushButton* DeleteButton() const { return btnDelete; }
    QPushButton* CopyButton() const { return Button1; }
    QPushButton* PasteButton() const { return btnPaste; }
    QPushButton* AdvancedButton() const { return btnAdvanced; }
    QGroupBox* Group(int i) const { return Groups[size_t(i)]; }

    void AddClick();
    void DeleteClick();
    void CopyClick();
    void PasteClick();
    void AdvancedClick();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPlatforms();
    void FillLanguages();
    void SyncLines();
    void Report(const QString& why);
    void CommitTyped();

    TNamingModel State;
    std::array<QGroupBox*, 3> Groups{};
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnPaste = nullptr;
    QPushButton* btnAdvanced = nullptr;
    std::array<QCheckBox*, TNamingModel::kLines> Checks{};
    std::array<TvrcExtendedEdit*, TNamingModel::kLines> Edits{};
    bool Filling = false;
    bool Closing = false;
};

}  // namespace ovl
