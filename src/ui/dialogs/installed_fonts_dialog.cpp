/*
 * Lets the user pick one font from a list and get its file. TInstalledFontsModel tracks the chosen
 * row, and the dialog mirrors it. The list widget's current row feeds Choose, and each change
 * enables or disables OK and fills the file label. OK closes the dialog only while a font is
 * chosen, a double-click accepts directly, and Path() then gives the chosen font's file.
 */
#include "dialogs/installed_fonts_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/help.h"

namespace ovl {

TInstalledFontsModel::TInstalledFontsModel(QList<TInstalledFont> fonts) : List(std::move(fonts)) {
    // The first font starts chosen, so OK can be used at once; an empty list starts at -1.
    Chosen = List.isEmpty() ? -1 : 0;
}

// Any row outside the list, such as the -1 a list widget reports when it has no current row,
// clears the choice.
void TInstalledFontsModel::Choose(int row) { Chosen = row >= 0 && row < List.size() ? row : -1; }

QString TInstalledFontsModel::Path() const { return Chosen >= 0 ? List.at(Chosen).File : QString(); }

// Delegates to the list-taking constructor with the result of InstalledTrueTypeFonts().
TInstalledFontsDlg::TInstalledFontsDlg(QWidget* parent) : TInstalledFontsDlg(InstalledTrueTypeFonts(), parent) {}

TInstalledFontsDlg::TInstalledFontsDlg(QList<TInstalledFont> fonts, QWidget* parent)
    : QDialog(parent), State(std::move(fonts)) {
    Build();
}

void TInstalledFontsDlg::Build() {
    setWindowTitle(tr("Installed Fonts"));
    FontList = new QListWidget(this);
    FontList->setObjectName(QStringLiteral("ListBox1"));
    for (const TInstalledFont& f : State.Fonts()) {
        auto* item = new QListWidgetItem(f.FullName, FontList);
        item->setToolTip(f.File);
    }
    auto* caption = new QLabel(tr("Filename:"), this);
    FileName = new QLabel(this);
    FileName->setObjectName(QStringLiteral("lbFileName"));
    FileName->setTextFormat(Qt::PlainText);
    FileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FileName->setMinimumWidth(1);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Help)->setText(tr("&Help"));
    ConnectHelpButton(buttons, QStringLiteral("TFInstFo"));
    Ok = buttons->button(QDialogButtonBox::Ok);
    // The row that looks chosen is the one OK opens.
    if (State.Current() >= 0)
        FontList->setCurrentRow(State.Current());
    // The row-change handler is connected only below, so these two lines set OK and the file label
    // for the first choice themselves.
    Ok->setEnabled(State.CanAccept());
    FileName->setText(State.Path());
    connect(FontList, &QListWidget::currentRowChanged, this, [this](int row) {
        State.Choose(row);
        Ok->setEnabled(State.CanAccept());
        FileName->setText(State.Path());
    });
    connect(FontList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // OK closes the dialog only while a font is chosen.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (State.CanAccept())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontList, 1);
    auto* file = new QHBoxLayout;
    file->addWidget(caption);
    file->addWidget(FileName, 1);
    layout->addLayout(file);
    layout->addWidget(buttons);
    resize(420, 320);
}

}  // namespace ovl
