// Help > "&Tip of the Day...": one line of the tip file at a time, and
// whether the dialog shows itself at the next start.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ovl {

// The tips and which one is shown (no widgets).
class TTipList {
public:
    // One tip per line of `path` (the newline after the last line starts no
    // further tip); a missing or unreadable file gives no tips.
    void Load(const QString& path);
    void SetTips(QStringList tips) {
        Tips = std::move(tips);
        Index = 0;
    }
    const QStringList& All() const { return Tips; }
    // The next tip, round to the first after the last; empty without tips.
    // The first call of an opening shows the second line, as the index
    // starts on the first.
    QString Next();
    int CurrentIndex() const { return Index; }

private:
    QStringList Tips;
    int Index = 0;
};

class TTipOfTheDayForm : public QDialog {
    Q_OBJECT
public:
    // What the dialog ended with: "New &Version..." or any other way.
    enum TOutcome { NewVersion = 0, Closed = 2 };

    // Loads the tips from `tipFile` and the check box from the stored
    // "ShowOnStartup", then shows the first tip.
    explicit TTipOfTheDayForm(const QString& tipFile, QWidget* parent = nullptr);

    TOutcome Outcome() const { return Result; }
    QString TipText() const;
    QCheckBox* ShowOnStartupBox() const { return cbShowOnStartup; }
    QPushButton* NextButton() const { return NextTip; }
    QPushButton* NewVersionButton() const { return NewVersionBtn; }

    // Every way of closing stores the check box as "ShowOnStartup" (1 or 0).
    void done(int result) override;

private:
    void ShowTip();

    TTipList Tips;
    TOutcome Result = Closed;
    QLabel* lbTipOfTheDay = nullptr;
    QCheckBox* cbShowOnStartup = nullptr;
    QPushButton* NextTip = nullptr;
    QPushButton* NewVersionBtn = nullptr;
};

}  // namespace ovl
