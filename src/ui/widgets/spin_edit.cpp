/*
 * Implements the two edit boxes. The base box repaints its background in one colour while enabled
 * and another while disabled, and can blank its text while disabled, keeping it in Saved. The spin
 * edit keeps a TSpinValue as the model of its text, and nearly every operation runs in the same
 * order: TakeText copies the box's text into the model, the model acts, and ShowText writes the
 * model's text back. Two tool buttons laid over the right edge and the arrow keys step the value,
 * and losing the focus lets the model tidy the text. An enabled change passes through the base
 * class before the model, so both keep their own copy of the saved text.
 */
#include "widgets/spin_edit.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QToolButton>

namespace ovl {

namespace {
// The buttons' width in pixels. The text's right margin is this plus 2, so typed text never runs
// under the buttons.
constexpr int kButtonWidth = 15;
// How long a held button waits before repeating, then the time between repeats.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 100;
}  // namespace

// The default colours are read from the palette at construction: Base while enabled, Button while
// disabled.
TvrcExtendedCustomEdit::TvrcExtendedCustomEdit(QWidget* parent)
    : QLineEdit(parent),
      EnabledColor(palette().color(QPalette::Active, QPalette::Base)),
      DisabledColor(palette().color(QPalette::Active, QPalette::Button)) {}

// The new colour is applied at once, so the box's current state shows it.
void TvrcExtendedCustomEdit::SetColorEnabled(const QColor& color) {
    EnabledColor = color;
    ApplyColor();
}

void TvrcExtendedCustomEdit::SetColorDisabled(const QColor& color) {
    DisabledColor = color;
    ApplyColor();
}

// When the box is already disabled this takes effect now: the text goes blank, or shows Saved
// again.
void TvrcExtendedCustomEdit::SetClearTextWhileDisabled(bool clear) {
    ClearWhileDisabled = clear;
    if (!isEnabled())
        QLineEdit::setText(clear ? QString() : Saved);
}

// All three colour groups get the same Base colour, so the chosen colour also shows while the
// window is inactive and while Qt paints the widget disabled.
void TvrcExtendedCustomEdit::ApplyColor() {
    QPalette p = palette();
    const QColor c = isEnabled() ? EnabledColor : DisabledColor;
    p.setColor(QPalette::Active, QPalette::Base, c);
    p.setColor(QPalette::Inactive, QPalette::Base, c);
    p.setColor(QPalette::Disabled, QPalette::Base, c);
    setPalette(p);
}

void TvrcExtendedCustomEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        EnabledChanged(isEnabled());
}

// Saved is only overwritten by a non-empty text, so disabling a box that is already blank keeps
// the earlier text. On enabling, the text comes back only if it was cleared, and Saved is emptied
// either way.
void TvrcExtendedCustomEdit::EnabledChanged(bool enabled) {
    ApplyColor();
    if (!enabled) {
        if (!text().isEmpty())
            Saved = text();
        if (ClearWhileDisabled)
            QLineEdit::setText(QString());
    } else {
        if (ClearWhileDisabled && !Saved.isEmpty())
            QLineEdit::setText(Saved);
        Saved.clear();
    }
}

TvrcExtendedSpinEdit::TvrcExtendedSpinEdit(QWidget* parent) : TvrcExtendedCustomEdit(parent) {
    const QString separator = QLocale().decimalPoint();
    // TSpinValue holds the separator as one char, so a separator longer than one character or
    // outside ASCII falls back to '.'.
    Rules.DecimalSeparator = separator.size() == 1 && separator[0].unicode() < 128 ? char(separator[0].unicode()) : '.';
    const auto button = [this](Qt::ArrowType arrow, bool up) {
        // The buttons take no focus, so clicking one leaves the keyboard focus where it was.
        // Auto-repeat makes a held button step again and again.
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(kFirstRepeatMs);
        b->setAutoRepeatInterval(kRepeatMs);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        connect(b, &QToolButton::clicked, this, [this, up] {
            // The buttons move the focus to the box, as a click into it would.
            if (focusPolicy() != Qt::NoFocus && !hasFocus())
                setFocus(Qt::MouseFocusReason);
            Step(up);
        });
        return b;
    };
    Up = button(Qt::UpArrow, true);
    Up->setObjectName(QStringLiteral("SpinUp"));
    Down = button(Qt::DownArrow, false);
    Down->setObjectName(QStringLiteral("SpinDown"));
    // Keeps typed text clear of the buttons.
    setTextMargins(0, 0, kButtonWidth + 2, 0);
    // Puts the model's starting text into the box ("0.00" with the default two decimals).
    ShowText();
}

void TvrcExtendedSpinEdit::TakeText() {
    // A disabled box may show a blank text while the model keeps the real one, so its text is only
    // taken while enabled.
    if (isEnabled())
        Rules.SetTypedText(text().toStdString());
}

void TvrcExtendedSpinEdit::ShowText() {
    const QString t = QString::fromStdString(Rules.Text());
    // setText moves the cursor and emits textChanged, so an unchanged text is left alone.
    if (text() != t)
        QLineEdit::setText(t);
}

// Reading tidies the box as well. With two decimals, a typed "1.5" reads as 1.5 and the box then
// shows "1.50".
double TvrcExtendedSpinEdit::Value() {
    TakeText();
    const double v = Rules.Value();
    ShowText();
    return v;
}

void TvrcExtendedSpinEdit::SetValue(double value) {
    Rules.SetValue(value);
    ShowText();
}

void TvrcExtendedSpinEdit::SetText(const QString& text) {
    Rules.SetProgramText(text.toStdString());
    ShowText();
}

// The shown text is not clamped here. The new limits apply at the next read, step or focus loss.
void TvrcExtendedSpinEdit::SetLimits(double minValue, double maxValue) {
    Rules.MinValue = minValue;
    Rules.MaxValue = maxValue;
}

void TvrcExtendedSpinEdit::SetDigits(int digits) {
    // Typed text goes into the model first, so reformatting to the new decimals starts from what
    // the user typed.
    TakeText();
    Rules.SetDigits(digits);
    ShowText();
}

void TvrcExtendedSpinEdit::SetAllowEmpty(bool allow) {
    TakeText();
    Rules.SetAllowEmpty(allow);
    ShowText();
}

// Sets the base class's flag directly instead of calling its setter, so the box's text comes from
// the model through ShowText.
void TvrcExtendedSpinEdit::SetClearTextWhileDisabled(bool clear) {
    Rules.SetClearTextWhileDisabled(clear);
    ClearWhileDisabled = clear;
    ShowText();
}

void TvrcExtendedSpinEdit::SetButtonsVisible(bool visible) {
    Up->setVisible(visible);
    Down->setVisible(visible);
    setTextMargins(0, 0, visible ? kButtonWidth + 2 : 0, 0);
}

void TvrcExtendedSpinEdit::Step(bool up) {
    // A read-only box refuses to step: it beeps and changes nothing.
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    TakeText();
    if (up)
        Rules.StepUp();
    else
        Rules.StepDown();
    ShowText();
    // Emitted after the new text is shown, so handlers that read the box see the stepped value.
    emit ValueStepped();
}

void TvrcExtendedSpinEdit::StepUp() { Step(true); }

void TvrcExtendedSpinEdit::StepDown() { Step(false); }

void TvrcExtendedSpinEdit::keyPressEvent(QKeyEvent* event) {
    // The Up and Down arrows step whatever modifiers are held, and are not passed on to the line
    // edit.
    if (event->key() == Qt::Key_Up) {
        StepUp();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        StepDown();
        return;
    }
    // Enter is never typed into the text: it goes on to the box (returnPressed)
    // and the dialog. Shortcuts (copy, select all) pass; typed characters are
    // filtered.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only keys without Ctrl, Alt or Meta are filtered. Shift passes so that shifted characters
    // still reach the check.
    if (!enter && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString typed = event->text();
        bool refused = false;
        // Every character of the key's text must be allowed. With the editor disabled even a digit
        // is refused, and Backspace and Delete are refused explicitly.
        for (const QChar c : typed)
            refused = refused || !Rules.IsAllowedChar(c.unicode(), EditorOn);
        if (event->key() == Qt::Key_Backspace && !EditorOn)
            refused = true;
        if (event->key() == Qt::Key_Delete && !EditorOn)
            refused = true;
        // A refused key is accepted so it goes no further up to the parent.
        if (refused) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    TvrcExtendedCustomEdit::keyPressEvent(event);
}

void TvrcExtendedSpinEdit::focusOutEvent(QFocusEvent* event) {
    // The signal only fires when leaving changed the text. With two decimals, a typed "3" becomes
    // "3.00" and emits. A text that is already tidy emits nothing.
    TakeText();
    const std::string before = Rules.Text();
    Rules.Leave();
    ShowText();
    if (Rules.Text() != before)
        emit ValueStepped();
    TvrcExtendedCustomEdit::focusOutEvent(event);
}

void TvrcExtendedSpinEdit::resizeEvent(QResizeEvent* event) {
    TvrcExtendedCustomEdit::resizeEvent(event);
    // The height is split between the buttons. For a height of 21, Up is 9 pixels tall at y = 1
    // and Down is 10 pixels tall at y = 10, leaving one pixel at the top and one at the bottom.
    const int h = height();
    const int x = width() - kButtonWidth - 1;
    Up->setGeometry(x, 1, kButtonWidth, h / 2 - 1);
    Down->setGeometry(x, h / 2, kButtonWidth, h - h / 2 - 1);
}

void TvrcExtendedSpinEdit::EnabledChanged(bool enabled) {
    // TakeText would skip this because the box already reports itself disabled, so the text is
    // copied here. The model then sets aside what was typed.
    if (!enabled)
        Rules.SetTypedText(text().toStdString());  // what was typed before the box went off
    TvrcExtendedCustomEdit::EnabledChanged(enabled);
    // The base class first saves or clears the box's own text. The model then saves its copy, and
    // ShowText makes the box match the model.
    Rules.SetEnabled(enabled);
    ShowText();
    Up->setEnabled(enabled);
    Down->setEnabled(enabled);
}

}  // namespace ovl
