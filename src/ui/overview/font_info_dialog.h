// The "Font Information" dialog of Font > Info: the recomputed maxp, head
// and hhea values and the tables of the file, from which a table the
// program keeps unparsed can be removed.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QTreeWidget;

namespace ovl {

class TFTfont;

struct TFontInfoRow {
    QString Name;
    QString Value;
};

struct TFontTableRow {
    QString Tag;
    QString Description;
    QString Size;
    QString Used;  // "True" parsed, "False" kept raw, "Del" removed here
};

// The dialog's rules without widgets.
class TFontInfoModel {
public:
    explicit TFontInfoModel(TFTfont& font) : Font(font) {}

    QList<TFontInfoRow> PropertyRows() const;
    // Sorted by tag, as the list shows them.
    QList<TFontTableRow> TableRows() const;

    // The question to ask before removing the row's table; empty when the
    // row cannot be removed (a parsed table, or one removed already).
    QString RemoveQuestion(const QString& tag) const;
    // Removes every raw table with this tag. The font counts as changed: the
    // next save writes it without the table.
    bool RemoveTable(const QString& tag);

private:
    TFTfont& Font;
};

class TFontInfoDlg : public QDialog {
    Q_OBJECT
public:
    TFontInfoDlg(TFTfont& font, QWidget* parent = nullptr);
    const TFontInfoModel& Model() const { return State; }
    QTreeWidget* PropertiesList() const { return Properties; }
    QTreeWidget* TablesList() const { return Tables; }
    // Double-click on a row of the tables list.
    void TablesDoubleClicked();

private:
    void FillTables();

    TFontInfoModel State;
    QTreeWidget* Properties = nullptr;
    QTreeWidget* Tables = nullptr;
};

}  // namespace ovl
