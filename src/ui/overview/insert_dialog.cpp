/*
 * Holds the Insert dialog's count and place in TInsertGlyphsRules and keeps the spin edit and
 * radio buttons in step with it. Every change to the count goes through Enter and Leave: focus in
 * remembers the count, and focus out, an arrow step, a mode click or OK commits the field's text.
 * Show then writes the held count and limit back into the field. Modes 3 and 4 divide the
 * 256-glyph limit among the selected glyphs.
 */
#include "overview/insert_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/help.h"
#include "widgets/spin_edit.h"

namespace ovl {

// A negative selection count is treated as none.
TInsertGlyphsRules::TInsertGlyphsRules(int selectedGlyphs) : Selected(std::max(selectedGlyphs, 0)) {}

bool TInsertGlyphsRules::ModeEnabled(int mode) const {
    if (mode == 1 || mode == 2)
        return true;
    // The per-glyph places need a selection of fewer than 256 glyphs, since each place must take
    // at least one glyph.
    if (mode == 3 || mode == 4)
        return Selected > 0 && Selected < kMaxInserted;
    return false;
}

void TInsertGlyphsRules::ChooseMode(int mode) {
    if (!ModeEnabled(mode))
        return;
    CurrentMode = mode;
    // Before or after each selected glyph: the count is per place.
    CurrentMaximum = (mode == 3 || mode == 4) ? kMaxInserted / Selected : kMaxInserted;
    // The count is clamped at once, so a count of 100 under mode 2 becomes 85 after switching to
    // mode 3 with 3 glyphs selected.
    Hold();
}

TSpinValue TInsertGlyphsRules::CountRules(int value) const {
    TSpinValue rules;
    rules.MinValue = 1;
    rules.MaxValue = CurrentMaximum;
    rules.SetDigits(0);
    rules.SetValue(value);
    return rules;
}

void TInsertGlyphsRules::Leave(const QString& text) {
    // The rules start from Remembered, the count at focus-in, so text that is not a number falls
    // back to it.
    TSpinValue rules = CountRules(Remembered);
    rules.SetTypedText(text.toStdString());
    rules.Leave();
    CurrentCount = int(rules.Value());
    Hold();
    // Remembered is updated so that a later bad entry falls back to this committed count.
    Remembered = CurrentCount;
}

void TInsertGlyphsRules::Step(int delta) {
    TSpinValue rules = CountRules(CurrentCount);
    // The step size is the magnitude of delta, and its sign picks the direction.
    rules.Increment = uint32_t(delta < 0 ? -delta : delta);
    if (delta < 0)
        rules.StepDown();
    else
        rules.StepUp();
    CurrentCount = int(rules.Value());
    Hold();
}

void TInsertGlyphsRules::Hold() { CurrentCount = std::clamp(CurrentCount, 1, CurrentMaximum); }

TInsertDlg::TInsertDlg(int selectedGlyphs, QWidget* parent) : QDialog(parent), State(selectedGlyphs) {
    setWindowTitle(tr("Insert"));
    auto* group = new QGroupBox(tr(" Glyph insert options "), this);
    CountEdit = new TvrcExtendedSpinEdit(group);
    CountEdit->setObjectName(QStringLiteral("CountEdit"));
    CountEdit->SetDigits(0);
    // Three digits are enough for the largest count, 256.
    CountEdit->setMaxLength(3);
    CountEdit->setMaximumWidth(70);
    CountEdit->installEventFilter(this);
    // An arrow step has already changed the field's text, so Enter then Leave commits that text
    // with the present count as the fallback.
    connect(CountEdit, &TvrcExtendedSpinEdit::ValueStepped, this, [this] {
        State.Enter();
        State.Leave(CountEdit->text());
        Show();
    });
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(tr("Insert"), group));
    countRow->addWidget(CountEdit);
    countRow->addWidget(new QLabel(tr("Glyph(s)"), group));
    countRow->addStretch();
    const char* captions[] = {"At top", "After last glyph", "Before all selected glyphs", "After all selected glyphs"};
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(countRow);
    for (int k = 0; k < 4; ++k) {
        Modes[k] = new QRadioButton(tr(captions[k]), group);
        Modes[k]->setObjectName(QStringLiteral("Mode%1").arg(k + 1));
        Modes[k]->setEnabled(State.ModeEnabled(k + 1));
        groupLayout->addWidget(Modes[k]);
        // The typed count is committed before the mode changes, so ChooseMode clamps it to the new
        // maximum.
        connect(Modes[k], &QRadioButton::clicked, this, [this, k] {
            State.Leave(CountEdit->text());
            State.ChooseMode(k + 1);
            Show();
            CountEdit->setFocus();
        });
    }
    // Checks the rules' starting mode, 2, "After last glyph".
    Modes[State.Mode() - 1]->setChecked(true);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    ConnectHelpButton(buttons, QStringLiteral("TInsertDlg"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    Show();
}

void TInsertDlg::Show() {
    CountEdit->SetLimits(1, State.Maximum());
    CountEdit->SetValue(State.Count());
}

void TInsertDlg::accept() {
    // Text that was typed but not yet committed by a focus change is taken before the dialog
    // closes.
    State.Leave(CountEdit->text());
    Show();
    QDialog::accept();
}

bool TInsertDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CountEdit) {
        if (event->type() == QEvent::FocusIn) {
            State.Enter();
        } else if (event->type() == QEvent::FocusOut) {
            State.Leave(CountEdit->text());
            Show();
        }
    }
    // Events are passed on to the base class, not consumed.
    return QDialog::eventFilter(watched, event);
}

}  // namespace ovl
