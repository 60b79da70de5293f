// File > Open > Installed Font: the TrueType fonts the system knows.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "platform/fonts.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace ovl {

// The dialog's rules: the first font is chosen when the list opens, so OK
// always has a font to open; with an empty list there is nothing to choose
// and OK stays off.
class TInstalledFontsModel {
public:
    explicit TInstalledFontsModel(QList<TInstalledFont> fonts);
    const QList<TInstalledFont>& Fonts() const { return List; }
    int Current() const { return Chosen; }
    void Choose(int row);
    bool CanAccept() const { return Chosen >= 0; }
    // The file of the chosen font, empty when none.
    QString Path() const;

private:
    QList<TInstalledFont> List;
    int Chosen = -1;
};

class TInstalledFontsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInstalledFontsDlg(QWidget* parent = nullptr);
    // For tests and other callers with a list of their own.
    TInstalledFontsDlg(QList<TInstalledFont> fonts, QWidget* parent);
    const TInstalledFontsModel& Model() const { return State; }
    QListWidget* List() const { return FontList; }
    // The chosen font's file, shown beside "Filename:".
    QLabel* FileNameLabel() const { return FileName; }
    QString Path() const { return State.Path(); }

private:
    void Build();

    TInstalledFontsModel State;
    QListWidget* FontList = nullptr;
    QLabel* FileName = nullptr;
    QPushButton* Ok = nullptr;
};

}  // namespace ovl
