// The rules of the numeric field, without widgets: limits, decimals, what
// typed text reads as, stepping, and what the field shows after leaving it.
// Standard C++ only, so that the rules are tested on their own; the spin
// edit widget keeps one of these and mirrors its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ovl {

class TSpinValue {
public:
    static constexpr int kMaxDigits = 18;

    // Limits; when both are equal there are none.
    double MinValue = 0;
    double MaxValue = 0;
    uint32_t Increment = 1;
    // The decimal separator typed and shown (the user's locale).
    char DecimalSeparator = '.';

    int Digits() const { return DigitCount; }
    // Held within 0 .. 18; the text is shown again with the new decimals.
    void SetDigits(int digits);
    bool AllowEmpty() const { return EmptyAllowed; }
    // Without AllowEmpty an empty text shows the value again.
    void SetAllowEmpty(bool allow);

    // The value last set or read successfully from the text.
    double LastValue() const { return Last; }

    double Clamp(double x) const;
    // Fixed-point with Digits decimals, no thousands separators.
    std::string Format(double x) const;
    // The number in `text` (surrounding blanks allowed), nothing when it is
    // not one.
    std::optional<double> Parse(const std::string& text) const;

    const std::string& Text() const { return Shown; }
    // Text typed by the user: taken as it is until the value is read.
    void SetTypedText(const std::string& text) { Shown = text; }
    // Text set by the program: text that is not a number shows the last
    // value instead (an empty text stays when AllowEmpty is set).
    void SetProgramText(const std::string& text);

    void SetValue(double x);
    // Reads the text: a number becomes the last value, other text shows the
    // last value again. The result is always within the limits, and the
    // text shows it. An empty text reads as 0 with AllowEmpty, otherwise as
    // the last value.
    double Value();

    // Whole-number steps: up from the floor, down from the ceiling, so 2.5
    // steps to 3 and to 2. Values beyond 64-bit integers saturate.
    void StepUp();
    void StepDown();
    // Losing the focus: the field is left showing a value within the limits.
    void Leave();

    // Characters the field accepts from the keyboard: signs, digits, the
    // decimal separator and control characters other than Enter; with the
    // editor disabled, no printable character and no backspace.
    bool IsAllowedChar(char32_t c, bool editorEnabled) const;

    // Disabled fields keep their text aside; with ClearTextWhileDisabled they
    // show nothing meanwhile. Reading a disabled field reads the kept text.
    bool Enabled() const { return IsEnabled; }
    void SetEnabled(bool enabled);
    bool ClearTextWhileDisabled() const { return ClearWhileDisabled; }
    void SetClearTextWhileDisabled(bool clear);
    const std::string& SavedText() const { return Saved; }

private:
    void ShowValue(double x);

    int DigitCount = 2;
    bool EmptyAllowed = false;
    double Last = 0;
    std::string Shown = "0.00";
    bool IsEnabled = true;
    bool ClearWhileDisabled = false;
    std::string Saved;
};

}  // namespace ovl
