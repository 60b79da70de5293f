// General > Cmap: which character codes map to a glyph, one cmap subtable
// at a time, with the glyphs scrolled one by one. Edits are stored at once.
#pragma once

#include <QAbstractListModel>
#include <QDialog>
#include <QLineEdit>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QListView;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace ovl {

class TFTfont;
class TFTcmap;
class TGlyphPreview;
class TGlyphSearchField;

// The line of a cmap subtable in the dialogs' lists.
QString CmapSubtableLine(int platformID, int encodingID);

// The codes of one glyph in one subtable, and the edits of them. Also the
// rules of the glyph properties' Mapping page.
class TGlyphMappingModel {
public:
    static constexpr uint32_t kMaxShortCode = 0xFFFE;  // 0xFFFF closes every format 4 subtable

    explicit TGlyphMappingModel(TFTfont& font);

    // Subtable position from 1; 0 (or a font without cmap) for none.
    void SetSubtable(size_t position);
    size_t Subtable() const { return Position; }
    void SetGlyph(int glyphId);
    int Glyph() const { return GlyphId; }

    // The subtable's format, -1 without one.
    int Format() const;
    // Formats 0, 4 and 12 take Add and Delete; the others are only shown.
    bool Editable() const;
    // The largest code the field takes: 0xFFFE, 0x10FFFF in format 12.
    uint32_t MaxCode() const;
    // What the subtable line cannot show: "format n: not editable here",
    // or that another subtable is read first.
    QString Note() const;

    // The codes of the glyph, in subtable order.
    const std::vector<uint32_t>& Codes() const { return GlyphCodes; }
    // The glyph a code maps to, -1 when unmapped.
    long GlyphOf(uint32_t code) const;

    struct TResult {
        bool Changed = false;
        QString Information;  // to show the user, empty for none
    };
    // Maps `code` to the glyph. Mapped to another glyph already, `ask` gets
    // the question and a Yes replaces the mapping.
    TResult Add(uint32_t code, const std::function<bool(const QString&)>& ask);
    // Removes the code of list line `line`; gives that code.
    std::optional<uint32_t> Delete(int line);

    // The code field's text read as a code of this subtable: a decimal
    // number, U+hex or 0xhex. Anything else, or a code beyond MaxCode, gives
    // the refusal to show instead (never another code).
    struct TCodeRead {
        std::optional<uint32_t> Code;
        QString Refusal;
    };
    TCodeRead ReadCode(const QString& text) const;
    static TCodeRead ReadCode(const QString& text, uint32_t maxCode);
    // "U+0041", at least four hex digits.
    static QString Hex(uint32_t code);

private:
    void Collect();

    TFTfont& Doc;
    size_t Position = 0;
    int GlyphId = 0;
    std::vector<uint32_t> GlyphCodes;
};

// The code field: a code typed as a decimal number, as U+1F600 or as
// 0x1F600. Nothing typed is refused or cut as it is typed; Add reads the
// whole text (TGlyphMappingModel::ReadCode) and says what is wrong with it.
class TCodeEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    // Shows a code in decimal.
    void SetValue(double code) { setText(QString::number(qulonglong(code))); }
};

// The codes list for a view (glyph 0 may have thousands): each code in
// decimal, in hex and as the character it stands for.
class TCodesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void SetCodes(const std::vector<uint32_t>& codes);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<uint32_t> Codes;
};

// The " Mappings " group of both mapping views: the codes list, the code
// field and its Add and Delete buttons (with the object names the tests
// use). `listKeys` gets the list's key events (Insert and Delete).
struct TCodeListControls {
    QGroupBox* Box = nullptr;
    QListView* List = nullptr;
    TCodeEdit* Code = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Delete = nullptr;
};
TCodeListControls MakeCodeListControls(QWidget* parent, TCodesListModel* codes, QObject* listKeys);

class TMappingDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLargeChange = 10;

    TMappingDlg(TFTfont& font, QWidget* parent = nullptr);
    TGlyphMappingModel& Model() { return State; }
    QListWidget* Subtables() const { return ListBox1; }
    QListView* CodesList() const { return ListBox2; }
    QScrollBar* ScrollBar() const { return Scroll; }
    TCodeEdit* CodeField() const { return SpinEdit1; }
    QPushButton* AddButton() const { return BitBtn1; }
    QPushButton* DeleteButton() const { return BitBtn2; }
    QGroupBox* GlyphGroup() const { return GroupBox2; }
    QLabel* NoteLabel() const { return NoteText; }
    TGlyphSearchField* SearchField() const { return Search; }

    void AddClick();
    void DeleteClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowGlyph();
    void FillCodes(int select);
    void ChooseSubtable(int row);

    TFTfont& Doc;
    TGlyphMappingModel State;
    TCodesListModel Codes;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListView* ListBox2 = nullptr;
    TGlyphPreview* Image1 = nullptr;
    QScrollBar* Scroll = nullptr;
    TCodeEdit* SpinEdit1 = nullptr;
    TGlyphSearchField* Search = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* NoteText = nullptr;
};

}  // namespace ovl
