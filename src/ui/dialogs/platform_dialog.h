// General > Platform: the platform and encoding pairs of a font as a whole.
// A pair is a cmap subtable plus the name records of that pair; pairs are
// added, deleted, and Microsoft pairs converted between Symbol and Unicode.
// Changes are stored at once.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QListWidget;
class QPushButton;

namespace ovl {

class TFTfont;

class TPlatformModel {
public:
    // One line: a run of consecutive name records of one pair.
    struct TLine {
        uint16_t PlatformID = 0, EncodingID = 0;
        size_t FirstRecord = 0;  // position from 1
        QString Text;
    };
    struct TChoice {
        uint16_t PlatformID = 0, EncodingID = 0;
        QString Text;
    };

    explicit TPlatformModel(TFTfont& font);
    const std::vector<TLine>& Lines() const { return List; }
    void Refresh();

    bool CanDelete() const { return !List.empty(); }
    // Microsoft Symbol and Microsoft Unicode lines convert into each other.
    bool CanChange(int line) const;
    static QString ChangeHint();

    // The known pairs the font may take: their platform is on no line and
    // their text is no line's.
    std::vector<TChoice> AddChoices() const;
    // Adds an empty format 4 subtable (none when the pair has one) and the
    // record (p, e, 0x409 on platform 3 else 0, 2, ""), creating a missing
    // cmap or name table. Empty when done, else why nothing was done.
    QString Add(uint16_t platformID, uint16_t encodingID);
    // Deletes the line's run of name records and the pair's subtable.
    void Delete(int line);
    // Converts the line's Microsoft pair (3,0) <-> (3,1): name records and
    // subtable. Empty when done, else why nothing was changed.
    QString Change(int line);

private:
    TFTfont& Doc;
    std::vector<TLine> List;
};

class TAddPlatformForm : public QDialog {
    Q_OBJECT
public:
    TAddPlatformForm(std::vector<TPlatformModel::TChoice> choices, QWidget* parent = nullptr);
    QListWidget* List() const { return ListBox1; }
    // The chosen pair, -1 when none.
    int Chosen() const;
    const std::vector<TPlatformModel::TChoice>& Choices() const { return Offered; }

private:
    std::vector<TPlatformModel::TChoice> Offered;
    QListWidget* ListBox1 = nullptr;
};

class TPlatformDlg : public QDialog {
    Q_OBJECT
public:
    TPlatformDlg(TFTfont& font, QWidget* parent = nullptr);
    TPlatformModel& Model() { return State; }
    QListWidget* List() const { return ListBox1; }
    QPushButton* AddButton() const { return BitBtn1; }
    QPushButton* DeleteButton() const { return BitBtn2; }
    QPushButton* ChangeButton() const { return btnChange; }

    void AddClick();
    void DeleteClick();
    void ChangeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(int select);
    void UpdateButtons();

    TPlatformModel State;
    QListWidget* ListBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* btnChange = nullptr;
};

}  // namespace ovl
