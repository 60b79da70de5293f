// "View current font": a text editor that writes with the font under test.
// The window only shows a family it is given; registering the font is the
// command's (font_test.h).
#pragma once

#include <QDialog>
#include <QFontDatabase>
#include <QList>
#include <QString>

class QComboBox;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

namespace ovl {

// The names of the Windows character sets; any other number has none.
QString CharSetName(int number);

struct TCharSet {
    QString Name;
    int Number = -1;  // the Windows character set, -1 where none fits
    bool operator==(const TCharSet&) const = default;
};

// The entry of a writing system: the Windows character set that covers it
// where one does ("ANSI" for Latin, "RUSSIAN" for Cyrillic), otherwise Qt's
// own name with no number. Nothing for Any and Other.
bool CharSetOf(QFontDatabase::WritingSystem system, TCharSet& entry);
// The entries of every writing system `family` supports, in Qt's order.
QList<TCharSet> CharSetsOf(const QString& family);

class TViewCurrentForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinSize = 6;
    static constexpr int kMaxSize = 512;
    static constexpr int kInitialSize = 32;

    // The text is written with `family` from the start.
    explicit TViewCurrentForm(const QString& family, QWidget* parent = nullptr);

    QString Family() const { return TestFamily; }
    void SetText(const QString& text);
    QString Text() const;
    // The character set chosen in cbCharSet (-1 when none). Qt's text is
    // Unicode and has no character set: choosing one changes nothing drawn.
    int CharSet() const { return ChosenCharSet; }

    QPlainTextEdit* Editor() const { return moFontTest; }
    QSpinBox* SizeField() const { return SpinEdit1; }
    QComboBox* CharSets() const { return cbCharSet; }

    // The sample text of the test window, as the program starts it.
    static QString InitialText();

signals:
    // "Print": the caller prints the text (title "Ovalin -- Testing font").
    void PrintRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SpinEdit1Change(int value);
    void StyleButtonClick();
    void cbCharSetChange(int index);

    QString TestFamily;
    int ChosenCharSet = -1;
    QSpinBox* SpinEdit1 = nullptr;
    QToolButton* BoldButton = nullptr;
    QToolButton* ItalicButton = nullptr;
    QToolButton* UnderlineButton = nullptr;
    QToolButton* StrikeOutButton = nullptr;
    QComboBox* cbCharSet = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPlainTextEdit* moFontTest = nullptr;
};

}  // namespace ovl
