/*
 * Holds one process-wide help viewer callback and routes ShowHelp and every dialog Help button to
 * it; without a viewer, ShowHelp shows an information message instead.
 */
#include "common/help.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include <utility>

#include "platform/messages.h"

namespace ovl {

namespace {

THelpViewer& Viewer() {
    // Created on first use and empty until SetHelpViewer installs a viewer.
    static THelpViewer viewer;
    return viewer;
}

}  // namespace

// std::exchange installs the new viewer and returns the previous one, so the caller can restore it
// later.
THelpViewer SetHelpViewer(THelpViewer viewer) { return std::exchange(Viewer(), std::move(viewer)); }

void ShowHelp(const QString& topic) {
    if (Viewer()) {
        Viewer()(topic);
        return;
    }
    Messages().Info(QStringLiteral("Help is not available in this version of Ovalin yet."));
}

void ConnectHelpButton(QDialogButtonBox* buttons, const QString& topic) {
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, buttons, [topic] { ShowHelp(topic); });
}

QDialogButtonBox* OkCancelHelpButtons(QDialog* dialog, const QString& topic) {
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, dialog);
    buttons->button(QDialogButtonBox::Help)->setText(QDialogButtonBox::tr("&Help"));
    ConnectHelpButton(buttons, topic);
    // accept() ends in done(), so a dialog that overrides done() can check its data before
    // closing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace ovl
