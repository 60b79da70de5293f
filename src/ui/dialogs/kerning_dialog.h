// General > Kerning: the pairs of the kern table with their values and two
// glyph previews, and the Add Kerning Pair dialog. Every change reaches the
// font at once; OK and Cancel only close.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeView;

namespace ovl {

class TFTfont;
class TGlyphPreview;
class TGposKerningModel;
class TvrcExtendedSpinEdit;

// The pairs of every subtable, one after another, as rows of a table model:
// a row stands for its (subtable, position), so its value, previews and
// Delete always reach that pair, whichever subtable it is in. Texts are made
// when a view asks for them; no row is kept.
class TKerningModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A format 0 subtable's length field is 16 bits: 14 + 6 × 10920 fits.
    static constexpr size_t kMaxPairs = 10920;

    explicit TKerningModel(TFTfont& font, QObject* parent = nullptr);

    // False when the font's kern table could not be read and is kept as it
    // is (the Apple layout): nothing can be added, a new table would
    // replace it on saving.
    bool Editable() const;
    QString Notice() const;
    bool CanAdd() const;

    // Columns: "Left", "Right", "Value"; with several subtables "Table"
    // (its number from 1) comes first.
    bool ShowsTable() const { return TableColumn; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    QString LeftText(int row) const;   // "%5d"
    QString RightText(int row) const;  // "%5d"
    // "%6d"; "%5d" once the value was edited in this dialog.
    QString ValueText(int row) const;

    // The row's subtable and position in it; (-1, -1) for no such row.
    std::pair<int, int> PairAt(int row) const;
    int RowOf(int subtable, int position) const;

    int Selected() const { return Row; }
    void Select(int row);
    int Value() const;
    // The selected pair's value.
    void SetValue(int value);

    // The glyph ids the previews show: within 0 .. NumGlyphs − 1.
    static int ClampGlyph(const TFTfont& font, int id);
    // " [id] name " with the id clamped as shown.
    static QString Caption(const TFTfont& font, int id);

    // Sets a pair once and selects it: a subtable that holds the pair
    // already (the first that does) takes the new value where it stands,
    // later copies go; otherwise the pair is added to the last subtable
    // (the table and the subtable are made when missing). Returns the
    // message to show when refused (a full subtable, ids beyond the glyphs,
    // a table kept unread); nothing changes then. Status() says where it
    // went.
    QString Add(int left, int right, int value);
    QString Status() const { return LastStatus; }
    // Deletes the selected pair; an emptied subtable goes, and the table
    // with its last subtable. The first row is selected afterwards.
    bool Delete();

private:
    void CountRows();
    void Reset();

    TFTfont& Font;
    std::vector<int> Starts;  // first row of each subtable, then the row count
    bool TableColumn = false;
    int Row = -1;
    std::set<std::pair<int, int>> Edited;  // (subtable, position) edited here
    QString LastStatus;
};

class TAddKerningPairForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddKerningPairForm(const TFTfont& font, QWidget* parent = nullptr);

    int Left() const { return Values[0]; }
    int Right() const { return Values[2]; }
    int Value() const { return Values[1]; }
    TvrcExtendedSpinEdit* LeftField() const { return Fields[0]; }
    TvrcExtendedSpinEdit* ValueField() const { return Fields[1]; }
    TvrcExtendedSpinEdit* RightField() const { return Fields[2]; }
    QGroupBox* LeftGroup() const { return Groups[0]; }
    QGroupBox* RightGroup() const { return Groups[1]; }

    void accept() override;

private:
    void ShowPairPreviews();

    const TFTfont& Font;
    TvrcExtendedSpinEdit* Fields[3] = {};
    QGroupBox* Groups[2] = {};
    TGlyphPreview* Previews[2] = {};
    int Values[3] = {0, 0, 0};
};

class TKerningForm : public QDialog {
    Q_OBJECT
public:
    explicit TKerningForm(TFTfont& font, QWidget* parent = nullptr);

    TKerningModel& Model() { return State; }
    QTableView* List() const { return Pairs; }
    // With a GPOS kern feature the dialog lists its pairs instead of the
    // kern table's: the model, its tree of exceptions and classes, and the
    // field that finds a glyph. None without.
    TGposKerningModel* GposModel() const { return Gpos; }
    QTreeView* Tree() const { return GposTree; }
    QLineEdit* FindField() const { return FindEdit; }
    // The script whose kerning is listed (shown when the font kerns several).
    QComboBox* ScriptField() const { return ScriptBox; }
    // The line below the list: where the last change went, or why it did not.
    QLabel* StatusLine() const { return StatusLabel; }
    TvrcExtendedSpinEdit* ValueField() const { return ValueEdit; }
    QPushButton* AddButton() const { return AddBtn; }
    QPushButton* DeleteButton() const { return DeleteBtn; }
    QGroupBox* LeftGroup() const { return Groups[0]; }
    QGroupBox* RightGroup() const { return Groups[1]; }
    TGlyphPreview* LeftPreview() const { return Previews[0]; }
    TGlyphPreview* RightPreview() const { return Previews[1]; }

    void SelectRow(int row);
    // GPOS: selects the row of a pair (expanding its class) or of the first
    // pair of the glyph the find field names.
    void SelectPair(uint16_t left, uint16_t right);
    bool FindGlyph(const QString& text);
    // "Add...": the Add Kerning Pair dialog, then the pair.
    void AddPair();
    void DeleteSelectedPair();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdatePairControls();
    void ShowSelection();
    void TakeTypedValue();
    void BuildGposList(QWidget* group);
    void SelectIndex(const QModelIndex& at);
    void SetGposValue(int value);
    void ShowStatus(const QString& status, const QString& refused);

    TFTfont& Font;
    TKerningModel State;
    QTableView* Pairs = nullptr;
    QLabel* NoticeLabel = nullptr;
    TvrcExtendedSpinEdit* ValueEdit = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* DeleteBtn = nullptr;
    QGroupBox* Groups[2] = {};
    TGlyphPreview* Previews[2] = {};
    bool Selecting = false;
    TGposKerningModel* Gpos = nullptr;
    QTreeView* GposTree = nullptr;
    QLineEdit* FindEdit = nullptr;
    QComboBox* ScriptBox = nullptr;
    QLabel* StatusLabel = nullptr;
};

}  // namespace ovl
