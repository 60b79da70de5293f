// The numeric field: its rules as a table of cases, then the widget's keys.
#include <gtest/gtest.h>

#include <QTest>

#include <cstdint>
#include <limits>
#include <string>

#include "widgets/spin_edit.h"
#include "widgets/spin_value.h"

using namespace ovl;

namespace {

// One field's settings for a case; min equal to max means no limits, as the "no limits when both
// are equal" case shows with -17.5 passing through.
struct TField {
    double min = 0, max = 0;
    int digits = 2;
    bool allowEmpty = false;
};

// Limits, digits and AllowEmpty are set before the start value, so the start value is set under
// the field's own rules.
TSpinValue Make(const TField& f, double value) {
    TSpinValue v;
    v.MinValue = f.min;
    v.MaxValue = f.max;
    v.SetDigits(f.digits);
    v.SetAllowEmpty(f.allowEmpty);
    v.SetValue(value);
    return v;
}

// Each case does exactly one thing: a step up, a step down, leaving the field, or reading Value()
// without leaving.
enum class TAct { Up, Down, Leave, Read };

TEST(SpinValue, TypingSteppingAndLeaving) {
    // The literal is 2^63 - 1, which a double cannot hold and rounds to 2^63; the 25-digit cases
    // expect it shown as 9223372036854775808.
    const double kTop = 9223372036854775807.0;  // 2^63 as a double
    // Four hundred nines are far past the largest double, so this text cannot become a finite
    // number and the field falls back to its last value.
    const std::string kHuge(400, '9');
    const struct {
        const char* what;
        TField field;
        double start;
        const char* typed;  // nullptr: leave the text as set
        TAct act;
        // The text expected after the action; empty means the field shows nothing.
        const char* shown;
        double read;  // the value read afterwards
    } cases[] = {
        {"2.5 steps up to 3", {0, 0, 1}, 2.5, nullptr, TAct::Up, "3.0", 3},
        {"2.5 steps down to 2", {0, 0, 1}, 2.5, nullptr, TAct::Down, "2.0", 2},
        {"-2.5 steps up to -2", {0, 0, 1}, -2.5, nullptr, TAct::Up, "-2.0", -2},
        {"-2.5 steps down to -3", {0, 0, 1}, -2.5, nullptr, TAct::Down, "-3.0", -3},
        {"a whole number moves by the increment", {0, 0, 0}, 7, nullptr, TAct::Up, "8", 8},
        {"limits shown in the field's format", {0.01, 1000, 2}, 100, "5000", TAct::Leave, "1000.00", 1000},
        {"the value read is clamped", {0.01, 1000, 2}, 100, "5000", TAct::Read, "1000.00", 1000},
        {"no limits when both are equal", {0, 0, 2}, 0, "-17.5", TAct::Leave, "-17.50", -17.5},
        {"stepping below the minimum", {0.01, 1000, 2}, 0.01, nullptr, TAct::Down, "0.01", 0.01},
        {"stepping above the maximum", {0, 360, 0}, 360, nullptr, TAct::Up, "360", 360},
        {"text that is no number gives back the last value", {0, 0, 2}, 4, "12x", TAct::Leave, "4.00", 4},
        {"exponents are not typed numbers", {0, 0, 0}, 30, "1e3", TAct::Leave, "30", 30},
        {"blanks around a number", {0, 0, 0}, 1, " 100 ", TAct::Leave, "100", 100},
        {"nan is not a number", {0, 0, 2}, 3, "nan", TAct::Leave, "3.00", 3},
        {"nor is inf", {0, 0, 2}, 3, "-inf", TAct::Leave, "3.00", 3},
        {"a number past any double", {0, 0, 0}, 3, kHuge.c_str(), TAct::Leave, "3", 3},
        {"empty text without AllowEmpty reads as the last value", {0, 0, 2}, 6, "", TAct::Read, "", 6},
        {"empty text without AllowEmpty shows it again on leaving", {0, 0, 2}, 6, "", TAct::Leave, "6.00", 6},
        {"empty text with AllowEmpty stays empty and reads 0", {0, 0, 2, true}, 6, "", TAct::Leave, "", 0},
        {"a 25-digit number steps up to the 64-bit end",
         {0, 0, 0},
         0,
         "1234567890123456789012345",
         TAct::Up,
         "9223372036854775808",
         kTop},
        {"and down from a negative one to the other end",
         {0, 0, 0},
         0,
         "-1234567890123456789012345",
         TAct::Down,
         "-9223372036854775808",
         -kTop},
    };
    for (const auto& c : cases) {
        TSpinValue v = Make(c.field, c.start);
        // Typed text replaces the shown text as a user's typing would; the action that follows
        // decides what becomes of it.
        if (c.typed)
            v.SetTypedText(c.typed);
        double read = 0;
        switch (c.act) {
        case TAct::Up: v.StepUp(); break;
        case TAct::Down: v.StepDown(); break;
        case TAct::Leave: v.Leave(); break;
        case TAct::Read: read = v.Value(); break;
        }
        // The text is checked after every action; Read cases compare the value read during the
        // action, and an AllowEmpty field left empty has its value check skipped.
        EXPECT_EQ(v.Text(), c.shown) << c.what;
        if (c.act == TAct::Read)
            EXPECT_EQ(read, c.read) << c.what;
        else if (!(c.field.allowEmpty && v.Text().empty()))
            EXPECT_EQ(v.Value(), c.read) << c.what;
    }
}

// Digits are held to 0 through 18: asking for 25 gives 18, shown as 2.5 with eighteen decimals,
// and -1 gives 0.
TEST(SpinValue, DigitsCharactersAndTheDisabledState) {
    TSpinValue v = Make({}, 2.5);
    v.SetDigits(25);
    EXPECT_EQ(v.Digits(), 18);
    EXPECT_EQ(v.Text(), "2.500000000000000000");
    v.SetDigits(-1);
    EXPECT_EQ(v.Digits(), 0);

    // Program text that is not a number shows the last value.
    v.SetDigits(2);
    // Text set by the program that is not a number leaves 2.5, shown with two digits.
    v.SetProgramText("abc");
    EXPECT_EQ(v.Text(), "2.50");

    // Keys: signs, digits, the separator and control keys but Enter; with
    // the editor off nothing printable and no backspace.
    for (const char32_t c : {U'0', U'9', U'-', U'+', U'.', char32_t(8), char32_t(3)})
        EXPECT_TRUE(v.IsAllowedChar(c, true)) << int(c);
    // Code 13 is Enter, which is refused, while backspace (8) and 3 pass as other control keys;
    // comma, e and space are refused with a point separator.
    for (const char32_t c : {U'a', U',', U'e', U' ', char32_t(13)})
        EXPECT_FALSE(v.IsAllowedChar(c, true)) << int(c);
    // With the editor off (false), digits, signs and even backspace are refused.
    for (const char32_t c : {U'5', U'-', char32_t(8)})
        EXPECT_FALSE(v.IsAllowedChar(c, false)) << int(c);

    // A comma locale types and shows a comma, and refuses a point.
    TSpinValue comma;
    // With a comma separator, 1.5 shows as "1,50", and "2.5" typed with a point is no number, so
    // the value stays 1.5.
    comma.DecimalSeparator = ',';
    comma.SetValue(1.5);
    EXPECT_EQ(comma.Text(), "1,50");
    comma.SetTypedText("2.5");
    EXPECT_EQ(comma.Value(), 1.5);
    EXPECT_TRUE(comma.IsAllowedChar(U',', true));
    EXPECT_FALSE(comma.IsAllowedChar(U'.', true));

    // Hidden while disabled, read from the kept text, shown again when enabled.
    TSpinValue hidden = Make({}, 42);
    // While disabled the text is cleared but the value 42 is still read; enabling shows it again
    // with two digits.
    hidden.SetClearTextWhileDisabled(true);
    hidden.SetEnabled(false);
    EXPECT_EQ(hidden.Text(), "");
    EXPECT_EQ(hidden.Value(), 42);
    hidden.SetEnabled(true);
    EXPECT_EQ(hidden.Text(), "42.00");
}

// Enter must still raise returnPressed once; Up steps 9 to 10 and is then held at the maximum, and
// Down gives 9.
TEST(SpinEdit, ArrowKeysStepAndLettersAreDropped) {
    int entered = 0;
    TvrcExtendedSpinEdit edit;
    edit.SetDigits(0);
    edit.SetLimits(0, 10);
    edit.SetValue(9);
    edit.show();
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { ++entered; });
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(entered, 1) << "Enter reaches the box and its dialog";
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), QStringLiteral("10"));
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), QStringLiteral("10")) << "held at the maximum";
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.text(), QStringLiteral("9"));
    edit.selectAll();
    // Over the selection, "7" is kept and the letter is dropped, leaving "7".
    QTest::keyClicks(&edit, QStringLiteral("7a"));
    EXPECT_EQ(edit.text(), QStringLiteral("7"));
    // With typing off, a typed "5" is ignored, yet StepUp still moves 7 to 8.
    edit.SetEditorEnabled(false);
    QTest::keyClicks(&edit, QStringLiteral("5"));
    EXPECT_EQ(edit.text(), QStringLiteral("7")) << "typing is off, the buttons still step";
    edit.StepUp();
    EXPECT_EQ(edit.text(), QStringLiteral("8"));

    // Disabled: the disabled colour, no text with ClearTextWhileDisabled, the
    // hidden number still read; enabled again: the text and colour come back.
    edit.SetColorEnabled(Qt::white);
    edit.SetColorDisabled(Qt::lightGray);
    edit.SetClearTextWhileDisabled(true);
    // Disabling clears the text while SavedText keeps "8", Value still reads 8 and the base colour
    // turns light grey; enabling restores both.
    edit.setEnabled(false);
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(edit.SavedText(), QStringLiteral("8"));
    EXPECT_EQ(edit.Value(), 8);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::lightGray));
    edit.setEnabled(true);
    EXPECT_EQ(edit.text(), QStringLiteral("8"));
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::white));
}

}  // namespace
