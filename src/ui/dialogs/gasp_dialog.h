// General > Grayscale: the ranges of the gasp table (up to which size the
// rasteriser grid-fits and draws in grayscale), and the Add Gasp dialog.
// Every change reaches the font at once; OK and Cancel only close.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace ovl {

class TFTfont;
class TvrcExtendedSpinEdit;

// The Grayscale dialog's rules on the font's gasp table. The ranges stay
// unique, ascending and, once there is more than one, end with 65535: that
// last range keeps its limit and is deleted only when it is alone.
class TGaspModel {
public:
    static constexpr int kLastLimit = 65535;

    explicit TGaspModel(TFTfont& font);

    // False when the font's gasp table could not be read and is kept as it
    // is: nothing can be inserted (a new table would replace it on saving).
    bool Editable() const;
    QString Notice() const;

    int RowCount() const;
    QString LimitText(int row) const;  // "%5d"
    QString FlagsText(int row) const;
    // The text of bits 0 (grid-fitting) and 1 (grayscale); other bits
    // (version 1's symmetric flags) do not change it.
    static QString FlagsText(uint16_t behavior);
    uint16_t Behavior(int row) const;
    int Limit(int row) const;

    int Selected() const { return Row; }
    // -1 or out of range: no row.
    void Select(int row);

    bool FlagsEnabled() const { return Row >= 0; }
    bool LimitEnabled() const;
    bool DeleteEnabled() const;
    bool Gridfitting() const;
    bool GrayscaleRendering() const;

    // A click on a box: changes only its bit of the selected range.
    void SetGridfitting(bool on);
    void SetGrayscaleRendering(bool on);

    // A new limit for the selected range; the ranges are sorted again and
    // the selection follows the range. Returns the message to show when the
    // limit is refused (used by another range, out of range or the locked
    // last range); the table is then unchanged.
    QString SetLimit(int limit);

    // The Add Gasp dialog offers only 65535 while the table has no ranges.
    bool InsertLimitFixed() const;
    // Inserts a range, creating the table when the font has none; a limit
    // already used gives that range the new flags. Selects the range.
    void Insert(int limit, bool gridfitting, bool grayscale);
    // Deletes the selected range when allowed; the last range takes the
    // table with it. No row is selected afterwards.
    bool Delete();

private:
    int Find(int limit) const;
    void SetBit(uint16_t bit, bool on);

    TFTfont& Font;
    int Row = -1;
};

class TAddGaspForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddGaspForm(QWidget* parent = nullptr);

    // 65535 and no other choice (a table without ranges).
    void FixLimit(int limit);
    int Limit() const;
    bool Gridfitting() const;
    bool GrayscaleRendering() const;

    TvrcExtendedSpinEdit* LimitField() const { return LimitEdit; }
    QCheckBox* GridfittingBox() const { return GridBox; }
    QCheckBox* GrayscaleBox() const { return GrayBox; }

    void accept() override;

private:
    TvrcExtendedSpinEdit* LimitEdit = nullptr;
    QCheckBox* GridBox = nullptr;
    QCheckBox* GrayBox = nullptr;
    int Value = 0;
};

class TGaspForm : public QDialog {
    Q_OBJECT
public:
    explicit TGaspForm(TFTfont& font, QWidget* parent = nullptr);

    TGaspModel& Model() { return State; }
    QTreeWidget* List() const { return Ranges; }
    TvrcExtendedSpinEdit* LimitField() const { return LimitEdit; }
    QCheckBox* GridfittingBox() const { return GridBox; }
    QCheckBox* GrayscaleBox() const { return GrayBox; }
    QPushButton* InsertButton() const { return InsertBtn; }
    QPushButton* DeleteButton() const { return DeleteBtn; }

    // "Insert": the Add Gasp dialog, then the new range.
    void AddRange();
    void DeleteSelectedRange();
    // The typed limit, as leaving the field applies it; false when it was
    // refused (the message was shown).
    bool ApplyLimit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FillRangeList();
    void UpdateRangeControls();

    TGaspModel State;
    QTreeWidget* Ranges = nullptr;
    QLabel* NoticeLabel = nullptr;
    TvrcExtendedSpinEdit* LimitEdit = nullptr;
    QCheckBox* GridBox = nullptr;
    QCheckBox* GrayBox = nullptr;
    QPushButton* InsertBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    bool Filling = false;
    bool Applying = false;
};

}  // namespace ovl
