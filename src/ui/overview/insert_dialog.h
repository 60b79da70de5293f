// The "Insert" dialog of the Glyph menu: how many new glyphs, and where.
#pragma once

#include <QDialog>
#include <QString>

#include "widgets/spin_value.h"

class QLineEdit;
class QRadioButton;

namespace ovl {

class TvrcExtendedSpinEdit;

// The dialog's rules without widgets: which places can be chosen and how
// many glyphs each allows, so that no choice inserts more than 256 glyphs.
class TInsertGlyphsRules {
public:
    static constexpr int kMaxInserted = 256;

    explicit TInsertGlyphsRules(int selectedGlyphs);

    // Modes 1 "At top", 2 "After last glyph", 3 "Before all selected
    // glyphs", 4 "After all selected glyphs".
    bool ModeEnabled(int mode) const;
    int Mode() const { return CurrentMode; }
    // Ignored for a mode that is not enabled.
    void ChooseMode(int mode);

    int Count() const { return CurrentCount; }
    int Maximum() const { return CurrentMaximum; }
    QString Text() const { return QString::number(CurrentCount); }
    // The count field got the focus / lost it with this text; text that is not
    // a number gives back the count it had; the count is held in 1 .. Maximum.
    void Enter() { Remembered = CurrentCount; }
    void Leave(const QString& text);
    // The up-down arrows.
    void Step(int delta);

private:
    void Hold();
    TSpinValue CountRules(int value) const;

    int Selected;
    int CurrentMode = 2;
    int CurrentCount = 1;
    int CurrentMaximum = kMaxInserted;
    int Remembered = 1;
};

class TInsertDlg : public QDialog {
    Q_OBJECT
public:
    TInsertDlg(int selectedGlyphs, QWidget* parent = nullptr);
    const TInsertGlyphsRules& Rules() const { return State; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Show();

    TInsertGlyphsRules State;
    TvrcExtendedSpinEdit* CountEdit = nullptr;
    QRadioButton* Modes[4] = {};
};

}  // namespace ovl
