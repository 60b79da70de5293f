/*
 * Builds and runs the "View current font" window: a toolbar with a size field, four style toggles,
 * a character-set list and a Print button, above a plain-text editor set in the family under test.
 * The free functions turn the writing systems Qt reports for the family into entries named by
 * Windows character set, and FormShow fills the list from them during construction. Size and style
 * handlers copy the editor's current font and change one part of it, so the other settings are
 * kept. The chosen character set is only stored in ChosenCharSet and never reaches the font.
 */
#include "fonttest/view_current_form.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace ovl {

// Searches the table one entry at a time; a number not in it, such as 100, gives an empty string.
QString CharSetName(int number) {
    static const struct {
        int Number;
        const char* Name;
    } kNames[] = {{0, "ANSI"},      {1, "DEFAULT"},      {2, "SYMBOL"},       {77, "MAC"},          {128, "SHIFTJIS"},
                  {129, "HANGEUL"}, {130, "JOHAB"},      {134, "GB2312"},     {136, "CHINESEBIG5"}, {161, "GREEK"},
                  {162, "TURKISH"}, {163, "VIETNAMESE"}, {177, "HEBREW"},     {178, "ARABIC"},      {186, "BALTIC"},
                  {204, "RUSSIAN"}, {222, "THAI"},       {238, "EASTEUROPE"}, {255, "OEM"}};
    for (const auto& n : kNames)
        if (n.Number == number)
            return QString::fromLatin1(n.Name);
    return {};
}

// Gives true and fills `entry` for every system except Any and Other; for example, Cyrillic gives
// {"RUSSIAN", 204}.
bool CharSetOf(QFontDatabase::WritingSystem system, TCharSet& entry) {
    static const struct {
        QFontDatabase::WritingSystem System;
        int Number;
    } kWindows[] = {
        {QFontDatabase::Latin, 0},
        {QFontDatabase::Greek, 161},
        {QFontDatabase::Cyrillic, 204},
        {QFontDatabase::Hebrew, 177},
        {QFontDatabase::Arabic, 178},
        {QFontDatabase::Thai, 222},
        {QFontDatabase::Vietnamese, 163},
        {QFontDatabase::SimplifiedChinese, 134},
        {QFontDatabase::TraditionalChinese, 136},
        {QFontDatabase::Japanese, 128},
        {QFontDatabase::Korean, 129},
        {QFontDatabase::Symbol, 2},
    };
    // Any and Other name no real script, so CharSetsOf leaves them out of the list.
    if (system == QFontDatabase::Any || system == QFontDatabase::Other)
        return false;
    for (const auto& w : kWindows)
        if (w.System == system) {
            entry = {CharSetName(w.Number), w.Number};
            return true;
        }
    // A system with no table row, such as Devanagari, still gets an entry: Qt's display name with
    // number -1.
    entry = {QFontDatabase::writingSystemName(system), -1};
    return true;
}

QList<TCharSet> CharSetsOf(const QString& family) {
    QList<TCharSet> list;
    for (QFontDatabase::WritingSystem system : QFontDatabase::writingSystems(family)) {
        TCharSet entry;
        if (CharSetOf(system, entry))
            list.append(entry);
    }
    return list;
}

QString TViewCurrentForm::InitialText() {
    return QStringLiteral(
        "Ovalin !\n\nabcdefg ABCDEFG\n0123456789 !@#$%^&*()\n\n\nNeque porro\nquisquam est\nqui dolorem \n"
        "ipsum quia \ndolor sit \namet, \nconsectetur,\nadipisci velit...");
}

namespace {

// Makes a checkable toggle whose own label font goes through `style`, so its letter shows the
// effect it applies, such as a bold "B".
QToolButton* StyleButton(QWidget* parent, const char* name, const QString& letter, const QString& hint,
                         void (*style)(QFont&)) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setText(letter);
    QFont f = b->font();
    style(f);
    b->setFont(f);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setFixedSize(26, 24);
    return b;
}

}  // namespace

TViewCurrentForm::TViewCurrentForm(const QString& family, QWidget* parent) : QDialog(parent), TestFamily(family) {
    setWindowTitle(QStringLiteral("View current font"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The field takes any four digits; only sizes 6 to 512 reach the text.
    SpinEdit1->setRange(0, 9999);
    SpinEdit1->setValue(kInitialSize);
    SpinEdit1->setKeyboardTracking(true);
    BoldButton =
        StyleButton(this, "BoldButton", QStringLiteral("B"), QStringLiteral("Bold"), [](QFont& f) { f.setBold(true); });
    ItalicButton = StyleButton(this, "ItalicButton", QStringLiteral("I"), QStringLiteral("Italic"),
                               [](QFont& f) { f.setItalic(true); });
    UnderlineButton = StyleButton(this, "UnderlineButton", QStringLiteral("U"), QStringLiteral("Underline"),
                                  [](QFont& f) { f.setUnderline(true); });
    StrikeOutButton = StyleButton(this, "StrikeOutButton", QStringLiteral("S"), QStringLiteral("Strike out"),
                                  [](QFont& f) { f.setStrikeOut(true); });
    cbCharSet = new QComboBox(this);
    cbCharSet->setObjectName(QStringLiteral("cbCharSet"));
    cbCharSet->setMinimumWidth(140);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Print"));
    SpeedButton1->setAutoRaise(true);

    moFontTest = new QPlainTextEdit(this);
    moFontTest->setObjectName(QStringLiteral("moFontTest"));
    moFontTest->setLineWrapMode(QPlainTextEdit::NoWrap);
    moFontTest->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    moFontTest->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont f(TestFamily);
    // The family list holds only the test family, so no second family is tried when matching.
    f.setFamilies({TestFamily});
    // Characters the font lacks show as missing, not in some other font:
    // the window tests this font alone.
    f.setStyleStrategy(QFont::NoFontMerging);
    // Starts at kInitialSize (32), the same value SpinEdit1 was given. That setValue ran before
    // valueChanged was connected, so it set nothing here.
    f.setPointSize(kInitialSize);
    moFontTest->setFont(f);
    moFontTest->setPlainText(InitialText());

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    bar->addWidget(SpinEdit1);
    bar->addSpacing(6);
    for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton, StrikeOutButton})
        bar->addWidget(b);
    bar->addSpacing(6);
    bar->addWidget(cbCharSet);
    bar->addSpacing(6);
    bar->addWidget(SpeedButton1);
    bar->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(moFontTest, 1);
    resize(586, 364);

    // These connections come after the initial values are set, so building the window fires none
    // of the handlers.
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TViewCurrentForm::SpinEdit1Change);
    for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton, StrikeOutButton})
        connect(b, &QToolButton::toggled, this, &TViewCurrentForm::StyleButtonClick);
    // activated fires only on a user's choice, not on setCurrentIndex, so FormShow calls
    // cbCharSetChange itself.
    connect(cbCharSet, &QComboBox::activated, this, &TViewCurrentForm::cbCharSetChange);
    connect(SpeedButton1, &QToolButton::clicked, this, &TViewCurrentForm::PrintRequested);
    // The list of character sets is known as soon as the family is.
    FormShow();
}

void TViewCurrentForm::SetText(const QString& text) { moFontTest->setPlainText(text); }

QString TViewCurrentForm::Text() const { return moFontTest->toPlainText(); }

// Focus goes to the editor each time the window is shown, so typing lands in the sample text.
void TViewCurrentForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    moFontTest->setFocus();
}

// Rebuilds the list from scratch. Each item stores its set number as data, -1 for entries named by
// Qt. With no entries, ChosenCharSet keeps its previous value.
void TViewCurrentForm::FormShow() {
    cbCharSet->clear();
    for (const TCharSet& c : CharSetsOf(TestFamily))
        cbCharSet->addItem(c.Name, c.Number);
    if (cbCharSet->count() > 0) {
        cbCharSet->setCurrentIndex(0);
        cbCharSetChange(0);
    }
}

// Keyboard tracking sends every keystroke. Typing "300" sends 3, which is ignored as below
// kMinSize, then 30 and 300, which are both applied.
void TViewCurrentForm::SpinEdit1Change(int value) {
    if (value < kMinSize || value > kMaxSize)
        return;
    QFont f = moFontTest->font();
    f.setPointSize(value);
    moFontTest->setFont(f);
}

// Reads all four toggles together, so a change to any one reapplies the whole set; the size and
// family stay as they are in the current font.
void TViewCurrentForm::StyleButtonClick() {
    QFont f = moFontTest->font();
    f.setBold(BoldButton->isChecked());
    f.setItalic(ItalicButton->isChecked());
    f.setUnderline(UnderlineButton->isChecked());
    f.setStrikeOut(StrikeOutButton->isChecked());
    moFontTest->setFont(f);
}

void TViewCurrentForm::cbCharSetChange(int index) {
    // A negative index, which means no item is chosen, gives -1. So does an item whose data is -1.
    ChosenCharSet = index >= 0 ? cbCharSet->itemData(index).toInt() : -1;
}

}  // namespace ovl
