/*
 * Backs the print options dialog with a model that turns a point size into a page layout, and the
 * dialog that shows it. The size arrives as typed text, a step of the size field's arrows, or a
 * row or column count converted to a size. Each path updates the model and returns the text the
 * size field should show. ShowLayout then copies the model's layout, counts and messages into the
 * widgets. The model's page comes from the program's printer: once at construction and again after
 * Setup.
 */
#include "print/print_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/help.h"
#include "font/datatypes.h"
#include "font/font.h"
#include "font/glyf.h"
#include "platform/filedialogs.h"
#include "platform/printer.h"

namespace ovl {

namespace {

// Keeps a size inside the printable range. Leaving a field or stepping always ends inside it,
// while typing may pass through sizes outside it.
double Clamp(double pt) { return std::clamp(pt, kMinPrintPointSize, kMaxPrintPointSize); }

// Leaves value untouched when the text does not parse or is infinite or NaN, so callers can preset
// a fallback before the call.
bool ReadNumber(const QString& text, double& value) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The printer's current resolution and page size. It is read again after Setup, because the user
// may change paper or printer there.
TPrintPage CurrentPage() { return {ThePrinter().Dpi(), ThePrinter().PageWidth(), ThePrinter().PageHeight()}; }

}  // namespace

TPrintingModel::TPrintingModel(const TPrintPage& page, int glyphCount, int selectedCount)
    : Glyphs(glyphCount), Selected(selectedCount), PrintSel(selectedCount > 0) {
    // The selection is printed by default only when there is one; SetPage then computes the first
    // layout.
    SetPage(page);
}

// The layout at the smallest size with a single cell gives the most cells that fit across and
// down. These are the limits of the row and column fields.
void TPrintingModel::SetPage(const TPrintPage& page) {
    Page = page;
    const TPrintLayout at18 = ComputePrintLayout(Page, kMinPrintPointSize, 1);
    MaxAcross = at18.Across;
    MaxDown = at18.Down;
    UpdateLayout();
}

void TPrintingModel::SetPrintSelection(bool on) {
    PrintSel = on && Selected > 0;
    UpdateLayout();
}

// A size of zero or less has no layout, so the previous one is kept.
void TPrintingModel::UpdateLayout() {
    if (Pt > 0)
        Current = ComputePrintLayout(Page, Pt, Count());
}

// Whole sizes show without decimals and others with four, e.g. 24.0 gives "24" and 24.5 gives
// "24.5000". The bound keeps the qint64 conversion in range.
QString TPrintingModel::SizeText(double pt) {
    return pt == std::floor(pt) && std::fabs(pt) < 1e9 ? QString::number(qint64(pt)) : QString::number(pt, 'f', 4);
}

// Called on every keystroke. An unreadable entry returns false and changes nothing. A readable one
// is stored even when out of range, but the layout follows only sizes inside the range.
bool TPrintingModel::PointSizeTyped(const QString& text) {
    double v = 0;
    if (!ReadNumber(text, v))
        return false;
    Pt = v;
    if (v >= kMinPrintPointSize && v <= kMaxPrintPointSize)
        UpdateLayout();
    return true;
}

// On leaving the field, unreadable text falls back to the last accepted size and the result is
// clamped. It becomes the new fallback and the text the field shows.
QString TPrintingModel::PointSizeLeft(const QString& text) {
    double v = LastValid;
    ReadNumber(text, v);
    Pt = LastValid = Clamp(v);
    UpdateLayout();
    return SizeText(Pt);
}

// Steps from the typed text, or from the current size if that is unreadable. The size is clamped,
// rounded to a whole size, moved by step and clamped again, e.g. "24" with step -1 gives 23 when
// that is in range.
QString TPrintingModel::PointSizeStepped(const QString& text, int step) {
    double v = Pt;
    ReadNumber(text, v);
    Pt = LastValid = Clamp(RoundHalfEven(Clamp(v)) + step);
    UpdateLayout();
    return SizeText(Pt);
}

// Rejects zero, negative and NaN sizes, since !(pt > 0) is true for NaN; the field's text is then
// returned unchanged.
QString TPrintingModel::Chosen(double pt) {
    if (!(pt > 0))
        return SizeText(Pt);
    Pt = LastValid = pt;
    UpdateLayout();
    return SizeText(Pt);
}

// The count becomes a size through the page geometry. If that yields no positive size, the size
// stays as it was.
QString TPrintingModel::RowsChosen(int rows) { return Chosen(RowsToPointSize(Page, rows)); }

QString TPrintingModel::ColumnsChosen(int columns) { return Chosen(ColumnsToPointSize(Page, columns)); }

// ---------------------------------------------------------------------------

TPrintingDlg::TPrintingDlg(const TFTfont& font, const QString& path, QWidget* parent)
    : QDialog(parent),
      Font(font),
      FontPath(path),
      State(CurrentPage(), font.Glyf ? font.Glyf->Count() : 0, font.Glyf ? font.Glyf->SelectedCount() : 0) {
    setObjectName(QStringLiteral("TPrintingDlg"));
    setWindowTitle(QStringLiteral("Print Options"));

    auto* glyphGroup = new QGroupBox(QStringLiteral(" Glyph "));
    CheckBoxPrintSelection = new QCheckBox(QStringLiteral("Print selected glyphs"));
    CheckBoxPrintSelection->setObjectName(QStringLiteral("CheckBoxPrintSelection"));
    // With no selected glyphs the box starts unchecked and disabled, so the whole font is printed.
    CheckBoxPrintSelection->setChecked(State.PrintSelection());
    CheckBoxPrintSelection->setEnabled(State.SelectionEnabled());
    Edit1 = new TPointSizeEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->lineEdit()->setText(QStringLiteral("24"));
    auto* sizeLabel = new QLabel(QStringLiteral("Point size"));
    sizeLabel->setBuddy(Edit1);
    auto* glyphGrid = new QGridLayout(glyphGroup);
    glyphGrid->addWidget(CheckBoxPrintSelection, 0, 0, 1, 2);
    glyphGrid->addWidget(sizeLabel, 1, 0);
    glyphGrid->addWidget(Edit1, 1, 1);

    auto* pagesGroup = new QGroupBox(QStringLiteral(" Pages "));
    EditRows = new TCountEdit;
    EditRows->setObjectName(QStringLiteral("EditRows"));
    EditColumns = new TCountEdit;
    EditColumns->setObjectName(QStringLiteral("EditColumns"));
    auto* rowsLabel = new QLabel(QStringLiteral("Rows"));
    auto* columnsLabel = new QLabel(QStringLiteral("Columns"));
    // The labels are the dialog's own words; the tips say what they count.
    const QString rowsTip = QStringLiteral("The number of glyphs side by side on one line");
    const QString columnsTip = QStringLiteral("The number of lines of glyphs on one page");
    // Status tip and tool tip go on both the label and the field, so hovering either one explains
    // the count.
    for (QWidget* w : {static_cast<QWidget*>(rowsLabel), static_cast<QWidget*>(EditRows)}) {
        w->setStatusTip(rowsTip);
        w->setToolTip(rowsTip);
    }
    for (QWidget* w : {static_cast<QWidget*>(columnsLabel), static_cast<QWidget*>(EditColumns)}) {
        w->setStatusTip(columnsTip);
        w->setToolTip(columnsTip);
    }
    rowsLabel->setBuddy(EditRows);
    columnsLabel->setBuddy(EditColumns);
    auto* pagesGrid = new QGridLayout(pagesGroup);
    pagesGrid->addWidget(rowsLabel, 0, 0);
    pagesGrid->addWidget(EditRows, 0, 1);
    pagesGrid->addWidget(columnsLabel, 1, 0);
    pagesGrid->addWidget(EditColumns, 1, 1);

    auto* messages = new QFrame;
    messages->setFrameShape(QFrame::StyledPanel);
    messages->setFrameShadow(QFrame::Sunken);
    auto* messageBox = new QVBoxLayout(messages);
    messageBox->setSpacing(1);
    // The four message lines are created in this order and stacked top to bottom.
    for (QLabel** l : {&lbMessage, &lbTotal, &Label2, &Label3}) {
        *l = new QLabel;
        messageBox->addWidget(*l);
    }
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, Qt::Vertical);
    OKButton = buttons->button(QDialogButtonBox::Ok);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    buttons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("HelpBtn"));
    Button1 = buttons->addButton(QStringLiteral("Setup..."), QDialogButtonBox::ActionRole);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this, the button would become the default while focused and Enter would open printer
    // setup instead of pressing OK.
    Button1->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &TPrintingDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TPrintingDlg::reject);
    connect(Button1, &QPushButton::clicked, this, &TPrintingDlg::Button1Click);
    ConnectHelpButton(buttons, QStringLiteral("TPrintingDlg"));

    auto* top = new QHBoxLayout;
    top->addWidget(glyphGroup, 3);
    top->addWidget(pagesGroup, 2);
    auto* left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(messages);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addWidget(buttons);

    connect(CheckBoxPrintSelection, &QCheckBox::toggled, this, [this](bool on) {
        State.SetPrintSelection(on);
        ShowLayout();
    });
    // textEdited comes only from the user, never from setText. ShowPointSize can therefore rewrite
    // the text without being fed back here.
    connect(Edit1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!State.PointSizeTyped(text))
            QApplication::beep();
        ShowLayout();
    });
    connect(Edit1, &QAbstractSpinBox::editingFinished, this,
            [this] { ShowPointSize(State.PointSizeLeft(Edit1->text())); });
    connect(Edit1, &TPointSizeEdit::Stepped, this,
            [this](int steps) { ShowPointSize(State.PointSizeStepped(Edit1->text(), steps)); });
    // An arrow step on a count applies its size at once. Typed counts wait for editingFinished.
    connect(EditRows, &TCountEdit::Stepped, this, [this] { ShowPointSize(State.RowsChosen(EditRows->value())); });
    connect(EditColumns, &TCountEdit::Stepped, this,
            [this] { ShowPointSize(State.ColumnsChosen(EditColumns->value())); });
    connect(EditRows, &QAbstractSpinBox::editingFinished, this, [this] { CountLeft(EditRows, RowsOnEntry, true); });
    connect(EditColumns, &QAbstractSpinBox::editingFinished, this,
            [this] { CountLeft(EditColumns, ColumnsOnEntry, false); });
    // The filter records each count field's value as focus enters it, so CountLeft can tell
    // whether the user changed it.
    EditRows->installEventFilter(this);
    EditColumns->installEventFilter(this);

    ShowLayout();
    setFixedSize(QSize(359, 191).expandedTo(sizeHint()));
    OKButton->setFocus();
}

bool TPrintingDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == EditRows)
            RowsOnEntry = EditRows->value();
        else if (watched == EditColumns)
            ColumnsOnEntry = EditColumns->value();
    }
    // The event is passed on in every case, so the fields still receive their focus events.
    return QDialog::eventFilter(watched, event);
}

void TPrintingDlg::CountLeft(TCountEdit* field, int entered, bool rows) {
    // Leaving the field without a change keeps the point size as it is.
    if (field->value() == entered)
        return;
    // Resetting the entry value afterwards stops a second editingFinished for the same value from
    // reapplying it. Enter and then leaving the field each emit one.
    ShowPointSize(rows ? State.RowsChosen(field->value()) : State.ColumnsChosen(field->value()));
    if (rows)
        RowsOnEntry = field->value();
    else
        ColumnsOnEntry = field->value();
}

// Rewriting identical text would move the cursor to the end while the user is editing.
void TPrintingDlg::ShowPointSize(const QString& text) {
    if (Edit1->text() != text)
        Edit1->lineEdit()->setText(text);
    ShowLayout();
}

void TPrintingDlg::ShowLayout() {
    // Ranges are set before the values so setValue is not clamped by a page's old limits. The
    // lower bound of 1 keeps each range valid when no cell fits.
    EditRows->setRange(1, std::max(1, State.MaxRows()));
    EditColumns->setRange(1, std::max(1, State.MaxColumns()));
    const TPrintLayout& l = State.Layout();
    if (l.Across >= 1 && EditRows->value() != l.Across)
        EditRows->setValue(l.Across);
    if (l.Down >= 1 && EditColumns->value() != l.Down)
        EditColumns->setValue(l.Down);
    const TLayoutMessages m = State.Texts();
    lbMessage->setText(QString::fromStdString(m.Message));
    lbTotal->setText(QString::fromStdString(m.Total));
    Label2->setText(QString::fromStdString(m.Line2));
    Label3->setText(QString::fromStdString(m.Line3));
    OKButton->setEnabled(State.OkEnabled());
}

void TPrintingDlg::Button1Click() {
    // Setup may change the paper or resolution, so the page and the count limits are read again
    // afterwards.
    ThePrinter().Setup(this);
    State.SetPage(CurrentPage());
    ShowLayout();
}

void TPrintingDlg::accept() {
    // Text still being edited is committed and clamped first, because pressing OK need not end
    // editing. If that size gives no usable layout, or no output file is chosen, the dialog stays
    // open.
    ShowPointSize(State.PointSizeLeft(Edit1->text()));
    if (!State.OkEnabled())
        return;
    if (!ThePrinter().ChooseOutputFile(PrintFileProposal(FontPath)))
        return;
    QDialog::accept();
}

}  // namespace ovl
