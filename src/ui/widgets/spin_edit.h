// The numeric field of the tool windows and dialogs: an edit box with small
// up and down buttons, holding a number with a fixed count of decimals kept
// within optional limits (TvrcExtendedSpinEdit), and the plain edit box
// with enabled and disabled colours it shares its base with
// (TvrcExtendedEdit). The rules live in TSpinValue.
#pragma once

#include <QColor>
#include <QLineEdit>

#include "widgets/spin_value.h"

class QToolButton;

namespace ovl {

class TvrcExtendedCustomEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TvrcExtendedCustomEdit(QWidget* parent = nullptr);

    QColor ColorEnabled() const { return EnabledColor; }
    void SetColorEnabled(const QColor& color);
    QColor ColorDisabled() const { return DisabledColor; }
    void SetColorDisabled(const QColor& color);
    bool ClearTextWhileDisabled() const { return ClearWhileDisabled; }
    virtual void SetClearTextWhileDisabled(bool clear);
    // The text kept while the box is disabled.
    QString SavedText() const { return Saved; }

protected:
    void changeEvent(QEvent* event) override;
    virtual void EnabledChanged(bool enabled);
    void ApplyColor();

    bool ClearWhileDisabled = false;
    QString Saved;

private:
    QColor EnabledColor;
    QColor DisabledColor;
};

class TvrcExtendedEdit : public TvrcExtendedCustomEdit {
    Q_OBJECT
public:
    using TvrcExtendedCustomEdit::TvrcExtendedCustomEdit;
};

class TvrcExtendedSpinEdit : public TvrcExtendedCustomEdit {
    Q_OBJECT
public:
    explicit TvrcExtendedSpinEdit(QWidget* parent = nullptr);

    // The value, read by the rules of TSpinValue (the text then shows it).
    double Value();
    void SetValue(double value);
    // Text set by the program: text that is not a number shows the last value.
    void SetText(const QString& text);

    double MinValue() const { return Rules.MinValue; }
    double MaxValue() const { return Rules.MaxValue; }
    void SetLimits(double minValue, double maxValue);
    int Digits() const { return Rules.Digits(); }
    void SetDigits(int digits);
    uint32_t Increment() const { return Rules.Increment; }
    void SetIncrement(uint32_t increment) { Rules.Increment = increment; }
    bool AllowEmpty() const { return Rules.AllowEmpty(); }
    void SetAllowEmpty(bool allow);
    bool EditorEnabled() const { return EditorOn; }
    void SetEditorEnabled(bool enabled) { EditorOn = enabled; }
    void SetClearTextWhileDisabled(bool clear) override;
    // The toolbar's zoom field has no buttons.
    void SetButtonsVisible(bool visible);

    void StepUp();
    void StepDown();

    const TSpinValue& Model() const { return Rules; }

signals:
    // The value changed through the buttons, the arrow keys or leaving.
    void ValueStepped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void EnabledChanged(bool enabled) override;

private:
    void TakeText();
    void ShowText();
    void Step(bool up);

    TSpinValue Rules;
    bool EditorOn = true;
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;
};

}  // namespace ovl
