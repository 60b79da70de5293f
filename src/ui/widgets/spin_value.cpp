/*
 * Implements the field's rules without widgets. Shown is the field's text, Last is the last value
 * set or read, and Saved is the text kept while the field is disabled. Value parses Shown, keeps a
 * number as Last and reformats Shown. The steps read the value and set a whole-number result, and
 * Leave tidies the text. Clamp only limits when MinValue and MaxValue differ. Format and Parse use
 * fixed notation with DecimalSeparator in place of '.'.
 */
#include "widgets/spin_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ovl {

namespace {

std::string Trimmed(const std::string& s) {
    // Only spaces and tabs are stripped. A text of nothing else gives an empty string.
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// floor/ceil of a double as a 64-bit integer, saturating at the ends.
int64_t Saturated(double x) {
    // As a double this constant is exactly 2^63, so the tests below catch every value that a cast
    // to int64_t could not hold. NaN gives 0.
    constexpr double kMax = 9223372036854775807.0;  // rounds to 2^63
    if (std::isnan(x))
        return 0;
    if (x >= kMax)
        return std::numeric_limits<int64_t>::max();
    if (x <= -kMax)
        return std::numeric_limits<int64_t>::min();
    return int64_t(x);
}

int64_t SaturatedAdd(int64_t a, int64_t b) {
    int64_t r = 0;
    // On overflow the sum saturates in the direction of b. For example, the largest int64_t plus 1
    // stays the largest.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

}  // namespace

void TSpinValue::SetDigits(int digits) {
    // Text that is not a number is shown as Last, and a blank text stays blank only while
    // AllowEmpty is on. Last itself is unchanged. With 3 digits, "1.5" becomes "1.500".
    DigitCount = std::clamp(digits, 0, kMaxDigits);
    const std::optional<double> v = Parse(Shown);
    if (!(Shown.empty() && EmptyAllowed))
        Shown = Format(Clamp(v.value_or(Last)));
}

void TSpinValue::SetAllowEmpty(bool allow) {
    EmptyAllowed = allow;
    // Without AllowEmpty, a blank text gives way to Last. ShowValue formats it, because
    // EmptyAllowed is already false.
    if (!allow)
        ShowValue(Parse(Shown).value_or(Last));
}

double TSpinValue::Clamp(double x) const {
    // The defaults 0 and 0 mean no limits. NaN passes through unchanged, because every comparison
    // with it is false.
    if (MinValue == MaxValue)
        return x;
    return x < MinValue ? MinValue : x > MaxValue ? MaxValue : x;
}

std::string TSpinValue::Format(double x) const {
    if (!std::isfinite(x))
        x = 0;
    char buffer[400];
    // Fixed notation with at most 18 decimals fits the 400 bytes for any finite double. On an
    // error the text is empty.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, DigitCount);
    std::string text(buffer, r.ec == std::errc() ? r.ptr : buffer);
    // With two decimals, -0.001 formats as "-0.00", and the sign is dropped to give "0.00".
    if (text == "-0" || (text.rfind("-0.", 0) == 0 && text.find_first_not_of("-0.") == std::string::npos))
        text.erase(0, 1);  // no "-0.00" for a tiny negative value
    if (DecimalSeparator != '.')
        std::replace(text.begin(), text.end(), '.', DecimalSeparator);
    return text;
}

std::optional<double> TSpinValue::Parse(const std::string& text) const {
    std::string s = Trimmed(text);
    // A single leading '+' is dropped. "-" alone, an exponent or trailing text fail the
    // full-length check below.
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    if (s.empty())
        return std::nullopt;
    if (DecimalSeparator != '.') {
        // With a separator other than '.', a '.' makes the text not a number. With ',' as the
        // separator, " 2,5 " reads as 2.5 and "2.5" reads as nothing.
        if (s.find('.') != std::string::npos)
            return std::nullopt;
        std::replace(s.begin(), s.end(), DecimalSeparator, '.');
    }
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

void TSpinValue::SetProgramText(const std::string& text) {
    // While disabled and cleared, the text is kept aside unchecked and nothing is shown.
    if (!IsEnabled && ClearWhileDisabled) {
        Saved = text;
        Shown.clear();
        return;
    }
    if (text.empty() && EmptyAllowed) {
        Shown.clear();
        return;
    }
    // A number is kept as typed: not reformatted, not clamped, and Last is not updated. Any other
    // text shows Last within the limits.
    Shown = Parse(text) ? text : Format(Clamp(Last));
}

void TSpinValue::SetValue(double x) {
    // Last keeps x unclamped while the text is clamped. With limits 0 to 10, SetValue(15) leaves
    // Last at 15 and shows "10.00".
    Last = x;
    Shown = Format(Clamp(x));
    if (!IsEnabled) {
        Saved = Shown;
        if (ClearWhileDisabled)
            Shown.clear();
    }
}

void TSpinValue::ShowValue(double x) {
    // With AllowEmpty, a blank text stays blank instead of showing the value.
    if (EmptyAllowed && Trimmed(Shown).empty())
        return;
    Shown = Format(Clamp(x));
}

double TSpinValue::Value() {
    if (!IsEnabled) {
        // A disabled field reads its kept text. If that is not a number, SetValue(Last) rewrites
        // both Saved and Shown.
        if (const std::optional<double> v = Parse(Saved))
            return Clamp(*v);
        SetValue(Last);
        return Clamp(Last);
    }
    if (Trimmed(Shown).empty())
        return EmptyAllowed ? 0 : Clamp(Last);
    double number = Last;
    if (const std::optional<double> v = Parse(Shown))
        number = Last = *v;
    ShowValue(number);
    return Clamp(number);
}

void TSpinValue::StepUp() {
    const double v = Value();
    // The step starts from the floor. 2.5 becomes 2 + 1 = 3, and 2 becomes 3. Last keeps the
    // unclamped sum: at the limit 10, a step up sets Last to 11 and shows "10.00".
    SetValue(double(SaturatedAdd(Saturated(std::floor(v)), int64_t(Increment))));
    Shown = Format(Clamp(Value()));
}

void TSpinValue::StepDown() {
    const double v = Value();
    // The step starts from the ceiling. 2.5 becomes 3 - 1 = 2.
    SetValue(double(SaturatedAdd(Saturated(std::ceil(v)), -int64_t(Increment))));
    Shown = Format(Clamp(Value()));
}

void TSpinValue::Leave() {
    if (!IsEnabled)
        return;
    // A blank text stays blank with AllowEmpty. Otherwise it shows Last first, so the read below
    // parses a number.
    if (Trimmed(Shown).empty()) {
        if (EmptyAllowed)
            return;
        SetValue(Last);
    }
    const double v = Value();
    // v is already clamped, so the text left behind is within the limits.
    Shown = Format(v);
}

bool TSpinValue::IsAllowedChar(char32_t c, bool editorEnabled) const {
    // Carriage return (Enter) is always refused. Other control characters pass, except backspace
    // (8) while the editor is off.
    if (c == 13)
        return false;
    if (c < 32)
        return editorEnabled || c != 8;
    if (!editorEnabled)
        return false;
    return c == '+' || c == '-' || (c >= '0' && c <= '9') ||
           c == char32_t(static_cast<unsigned char>(DecimalSeparator));
}

void TSpinValue::SetEnabled(bool enabled) {
    // Repeating the current state does nothing, so a second disable cannot overwrite Saved with a
    // blank text.
    if (enabled == IsEnabled)
        return;
    IsEnabled = enabled;
    if (!enabled) {
        if (!Shown.empty())
            Saved = Shown;
        if (ClearWhileDisabled)
            Shown.clear();
    } else {
        if (ClearWhileDisabled && !Saved.empty())
            Shown = Saved;
        Saved.clear();
    }
}

void TSpinValue::SetClearTextWhileDisabled(bool clear) {
    // When already disabled the change shows at once: blank, or the kept text.
    ClearWhileDisabled = clear;
    if (!IsEnabled)
        Shown = clear ? std::string() : Saved;
}

}  // namespace ovl
