// File > Print: the Print Options dialog. The point size, or equally the
// number of cells side by side ("Rows") or of lines per page ("Columns"),
// and the pages that result on the current printer.
#pragma once

#include <QAbstractSpinBox>
#include <QDialog>
#include <QSpinBox>
#include <QString>

#include "print/print_layout.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace ovl {

class TFTfont;

// The dialog's rules, without widgets.
class TPrintingModel {
public:
    TPrintingModel(const TPrintPage& page, int glyphCount, int selectedCount);

    // A new page after the printer setup: new maxima and layout.
    void SetPage(const TPrintPage& page);
    // The counts at 18 points: the maxima of Rows and Columns.
    int MaxRows() const { return MaxAcross; }
    int MaxColumns() const { return MaxDown; }

    bool SelectionEnabled() const { return Selected > 0; }
    bool PrintSelection() const { return PrintSel; }
    void SetPrintSelection(bool on);
    int Count() const { return PrintSel ? Selected : Glyphs; }

    double PointSize() const { return Pt; }
    // The layout of the last update and its texts.
    const TPrintLayout& Layout() const { return Current; }
    TLayoutMessages Texts() const { return LayoutMessages(Current); }
    bool OkEnabled() const { return Current.Fits(); }

    // Typing: false when the text is not a number (the view beeps); sizes
    // within 18 ... 2048 update the layout at once.
    bool PointSizeTyped(const QString& text);
    // Leaving the field: the size brought into 18 ... 2048 (the last valid
    // size when the text is not a number); returns the text to show.
    QString PointSizeLeft(const QString& text);
    // An arrow: the rounded size plus or minus one, within 18 ... 2048.
    QString PointSizeStepped(const QString& text, int step);
    // A count chosen: the point size that gives it; returns the text to show.
    QString RowsChosen(int rows);
    QString ColumnsChosen(int columns);

    // Whole sizes without decimals, others with four.
    static QString SizeText(double pt);

private:
    void UpdateLayout();
    QString Chosen(double pt);

    TPrintPage Page;
    int Glyphs = 0;
    int Selected = 0;
    bool PrintSel = false;
    double Pt = 24;
    double LastValid = 24;
    int MaxAcross = 0, MaxDown = 0;
    TPrintLayout Current;
};

// The point-size field with its arrows; every rule is the model's.
class TPointSizeEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    using QAbstractSpinBox::lineEdit;
    using QAbstractSpinBox::QAbstractSpinBox;
    void stepBy(int steps) override { emit Stepped(steps); }

signals:
    void Stepped(int steps);

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
};

// A count field whose arrows say so.
class TCountEdit : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override {
        QSpinBox::stepBy(steps);
        emit Stepped();
    }

signals:
    void Stepped();
};

class TPrintingDlg : public QDialog {
    Q_OBJECT
public:
    // path: the font's file, which names a PDF to print into.
    TPrintingDlg(const TFTfont& font, const QString& path, QWidget* parent = nullptr);

    TPrintingModel& Model() { return State; }
    bool PrintSelection() const { return State.PrintSelection(); }
    double PointSize() const { return State.PointSize(); }

    QCheckBox* SelectionBox() const { return CheckBoxPrintSelection; }
    TPointSizeEdit* PointSizeField() const { return Edit1; }
    TCountEdit* RowsField() const { return EditRows; }
    TCountEdit* ColumnsField() const { return EditColumns; }
    QPushButton* SetupButton() const { return Button1; }
    QPushButton* OkButton() const { return OKButton; }
    QLabel* MessageLabel() const { return lbMessage; }
    QLabel* TotalLabel() const { return lbTotal; }
    QLabel* SecondLabel() const { return Label2; }
    QLabel* ThirdLabel() const { return Label3; }

    // "Setup...": the printer setup dialog, then the new page's layout.
    void Button1Click();
    // OK: PDF output without a file first asks for one.
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLayout();
    void ShowPointSize(const QString& text);
    void CountLeft(TCountEdit* field, int entered, bool rows);

    const TFTfont& Font;
    QString FontPath;
    TPrintingModel State;
    QCheckBox* CheckBoxPrintSelection = nullptr;
    TPointSizeEdit* Edit1 = nullptr;
    TCountEdit* EditRows = nullptr;
    TCountEdit* EditColumns = nullptr;
    QLabel* lbMessage = nullptr;
    QLabel* lbTotal = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* OKButton = nullptr;
    int RowsOnEntry = 0, ColumnsOnEntry = 0;
};

}  // namespace ovl
