#include "dialogs/installed_fonts_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

TInstalledFontsModel::TInstalledFontsModel(QList<TInstalledFont> fonts) : List(std::move(fonts)) {
    Chosen = List.isEmpty() ? -1 : 0;
}

void TInstalledFontsModel::Choose(int row) { Chosen = row >= 0 && row < List.size() ? row : -1; }

QString TInstalledFontsModel::Path() const { return Chosen >= 0 ? List.at(Chosen).File : QString(); }

TInstalledFontsDlg::TInstalledFontsDlg(QWidget* parent) : TInstalledFontsDlg(InstalledTrueTypeFonts(), parent) {}

TInstalledFontsDlg::TInstalledFontsDlg(QList<TInstalledFont> fonts, QWidget* parent)
    : QDialog(parent), State(std::move(fonts)) {
    Build();
}

void TInstalledFontsDlg::Build() {
    setWindowTitle(tr("Installed Fonts"));
    FontList = new QListWidget(this);
    FontList->setObjectName(QStringLiteral("lbFonts"));
    for (const TInstalledFont& f : State.Fonts()) {
        auto* item = new QListWidgetItem(f.FullName, FontList);
        item->setToolTip(f.File);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Ok = buttons->button(QDialogButtonBox::Ok);
    // The row that looks chosen is the one OK opens.
    if (State.Current() >= 0)
        FontList->setCurrentRow(State.Current());
    Ok->setEnabled(State.CanAccept());
    connect(FontList, &QListWidget::currentRowChanged, this, [this](int row) {
        State.Choose(row);
        Ok->setEnabled(State.CanAccept());
    });
    connect(FontList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (State.CanAccept())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontList);
    layout->addWidget(buttons);
    resize(420, 480);
}

}  // namespace ovl
