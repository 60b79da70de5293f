/*
 * Builds the File > New dialog, in which two radio buttons in one group choose the template a new
 * font starts from. Kind reads the choice back and SetKind sets it before the dialog is shown.
 */
#include "dialogs/new_font_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/help.h"

namespace ovl {

TNewFontDlg::TNewFontDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("New Font"));
    auto* group = new QGroupBox(tr(" Font "), this);
    Unicode = new QRadioButton(tr("New Unicode Font"), group);
    Symbol = new QRadioButton(tr("New Symbol Font"), group);
    // Kind reports Unicode whenever Symbol is not checked, so this starting state and Kind agree.
    Unicode->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Unicode);
    groupLayout->addWidget(Symbol);
    auto* buttons = OkCancelHelpButtons(this, QStringLiteral("TNewFontDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

TTemplateKind TNewFontDlg::Kind() const { return Symbol->isChecked() ? TTemplateKind::Symbol : TTemplateKind::Unicode; }

void TNewFontDlg::SetKind(TTemplateKind kind) { (kind == TTemplateKind::Symbol ? Symbol : Unicode)->setChecked(true); }

}  // namespace ovl
