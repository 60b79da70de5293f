// The overview's "&Properties...": one glyph's kind, count and box, its
// PostScript name, its horizontal metrics and the codes that map to it in
// each cmap subtable. The name and the mappings are stored at once (Cancel
// keeps them); the metrics are written by OK.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

#include "dialogs/mapping_dialog.h"
#include "dialogs/post_dialog.h"
#include "font/glyf.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace ovl {

class TFTfont;
class TvrcExtendedSpinEdit;

// The dialog's rules. Every change stored marks the font modified.
class TGlyphProperties {
public:
    TGlyphProperties(TFTfont& font, int glyphId);

    TFTfont& Font() const { return Doc; }
    int Glyph() const { return GlyphId; }
    // Something was stored: the overview shows it after the dialog.
    bool Changed() const { return AnyChange; }

    // "Type" and the count line below it.
    QString TypeText() const;
    QString CountText() const;
    // Rounded; zeros for an empty glyph.
    TGlyphBox Box() const;

    // The name, by the rules of the post dialog. Only a format 2.0 table
    // stores names; format 1.0 shows the standard name of the glyph's place.
    bool NameEditable() const;
    // Why the name cannot be changed (empty when it can).
    QString NameNote() const;
    QString StoredName() const;
    // Below 258: the standard name's list position; -1 when none is stored.
    int StoredIndex() const;
    // "Properties [name]".
    QString Caption() const;
    TPostModel::TCommit CommitName(const QString& text, int picked);
    // Why the last CommitName was refused; empty after any other.
    const QString& NameRefusal() const { return Names.Refusal(); }

    // hmtx (and hhea, which writes its count) present and holding the glyph.
    bool HasMetrics() const;
    int LeftSideBearing() const;
    int AdvanceWidth() const;
    enum TMetric { LeftSideBearingField, AdvanceWidthField };
    struct TMetricsError {
        TMetric Field;
        QString Message;
    };
    // OK: both values within their 16-bit ranges are stored; otherwise
    // nothing is, and the error names the first field out of range.
    std::optional<TMetricsError> StoreMetrics(double leftSideBearing, double advanceWidth);

    // One line per cmap subtable, in subtable order.
    QStringList SubtableLines() const;
    // The glyph groups work only with subtables and glyphs.
    bool Usable() const;
    // Row from 0, -1 for none.
    void ChooseSubtable(int row);
    const TGlyphMappingModel& Mapping() const { return Map; }

    struct TMappingEdit {
        bool Changed = false;
        QString Information;              // to show the user, empty for none
        std::optional<uint32_t> Deleted;  // the code Delete removed
        int Select = -1;                  // the codes line to select after, -1 for none
    };
    // Maps `code` to the glyph; `selected` is the codes line selected before
    // (-1 for none) and is selected again. A code of another glyph is moved
    // only when `ask` answers yes to "Already exists, remove old one ?".
    TMappingEdit Add(uint32_t code, int selected, const std::function<bool(const QString&)>& ask);
    // Removes the code of codes line `line`; the same line number is then
    // selected (the line that follows, if any).
    TMappingEdit Delete(int line);

private:
    void MarkChanged();

    TFTfont& Doc;
    int GlyphId;
    TPostModel Names;
    TGlyphMappingModel Map;
    bool AnyChange = false;
};

class TGlyphPropertiesForm : public QDialog {
    Q_OBJECT
public:
    TGlyphPropertiesForm(TFTfont& font, int glyphId, QWidget* parent = nullptr);

    TGlyphProperties& Model() { return State; }
    QTabWidget* Pages() const { return PageControl1; }
    QComboBox* NameBox() const { return cbGlyphName; }
    QLabel* TypeLabel() const { return lblGlyphType; }
    QLabel* CountLabel() const { return lbNumberofcontours; }
    TvrcExtendedSpinEdit* LeftSideBearingField() const { return seLeftSideBearing; }
    TvrcExtendedSpinEdit* AdvanceWidthField() const { return seAdvanceWidth; }
    QLabel* BoxLabel(int side) const { return BoxLabels[side]; }  // left, top, right, bottom as named
    QListWidget* Subtables() const { return ListBox1; }
    QListView* CodesList() const { return ListBox2; }
    TCodeEdit* CodeField() const { return SpinEdit1; }
    QPushButton* AddButton() const { return BitBtn1; }
    QPushButton* DeleteButton() const { return BitBtn2; }
    QPushButton* OkButton() const { return OK; }

    void AddClick();
    void DeleteClick();
    // OK stores the name being typed first (Enter can close the dialog
    // before the box loses the focus), then the metrics; a metric out of
    // range keeps the dialog open with its field focused.
    void accept() override;
    // Cancel and Escape drop the name being typed; what was stored stays.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowName();
    // False (after saying why) when the name is refused.
    bool CommitName();
    void FillCodes(int select);
    int SelectedCode() const;

    TGlyphProperties State;
    TCodesListModel Codes;
    QTabWidget* PageControl1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QComboBox* cbGlyphName = nullptr;
    QLabel* lblGlyphType = nullptr;
    QLabel* lbNumberofcontours = nullptr;
    TvrcExtendedSpinEdit* seLeftSideBearing = nullptr;
    TvrcExtendedSpinEdit* seAdvanceWidth = nullptr;
    QLabel* BoxLabels[4] = {};
    QListWidget* ListBox1 = nullptr;
    QListView* ListBox2 = nullptr;
    TCodeEdit* SpinEdit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* NoteText = nullptr;
    QPushButton* OK = nullptr;
    bool Pending = false;  // the name box holds text typed or picked since the last commit
    int Picked = -1;       // the list position picked, -1 for typed text
    bool Filling = false;
};

}  // namespace ovl
