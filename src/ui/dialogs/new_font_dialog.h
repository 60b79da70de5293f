// File > New: which built-in template the new font starts from.
#pragma once

#include <QDialog>

#include "font/templates.h"

class QRadioButton;

namespace ovl {

class TNewFontDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewFontDlg(QWidget* parent = nullptr);
    TTemplateKind Kind() const;
    void SetKind(TTemplateKind kind);

private:
    QRadioButton* Unicode = nullptr;
    QRadioButton* Symbol = nullptr;
};

}  // namespace ovl
