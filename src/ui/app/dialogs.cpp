/*
 * Two small OK/Cancel dialogs whose results the caller reads after accept. The New Font dialog
 * chooses between a Unicode and a Symbol template. The Installed Fonts dialog lists installed
 * TrueType fonts by full name and gives back the file of the chosen one.
 */
#include "app/dialogs.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/fonts.h"

namespace ovl {

TNewFontDlg::TNewFontDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("New Font"));
    auto* group = new QGroupBox(tr(" Font "), this);
    Unicode = new QRadioButton(tr("New Unicode Font"), group);
    Symbol = new QRadioButton(tr("New Symbol Font"), group);
    // The two radio buttons share a parent, so they are auto-exclusive, and checking Unicode makes
    // exactly one of them checked.
    Unicode->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Unicode);
    groupLayout->addWidget(Symbol);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

// Any state other than Symbol checked counts as Unicode.
TTemplateKind TNewFontDlg::Kind() const { return Symbol->isChecked() ? TTemplateKind::Symbol : TTemplateKind::Unicode; }

TInstalledFontsDlg::TInstalledFontsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Installed Fonts"));
    List = new QListWidget(this);
    for (const TInstalledFont& f : InstalledTrueTypeFonts()) {
        auto* item = new QListWidgetItem(f.FullName, List);
        // The file path is stored under UserRole, while the list shows the full name.
        item->setData(Qt::UserRole, f.File);
        item->setToolTip(f.File);
    }
    // A double click accepts with the clicked item current, so Path finds it.
    connect(List, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(List);
    layout->addWidget(buttons);
    resize(420, 480);
}

QString TInstalledFontsDlg::Path() const {
    const QListWidgetItem* item = List->currentItem();
    // Returns an empty string when no item is current or the current item is not selected.
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

}  // namespace ovl
