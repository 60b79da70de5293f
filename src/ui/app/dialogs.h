// The small modal dialogs of the File menu: the template choice of New and
// the list of installed fonts.
#pragma once

#include <QDialog>
#include <QString>

#include "font/templates.h"

class QRadioButton;
class QListWidget;

namespace ovl {

class TNewFontDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewFontDlg(QWidget* parent = nullptr);
    TTemplateKind Kind() const;

private:
    QRadioButton* Unicode = nullptr;
    QRadioButton* Symbol = nullptr;
};

// Lists the TrueType fonts fontconfig knows; Path() is the file of the
// chosen entry, empty when none was chosen.
class TInstalledFontsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInstalledFontsDlg(QWidget* parent = nullptr);
    QString Path() const;

private:
    QListWidget* List = nullptr;
};

}  // namespace ovl
