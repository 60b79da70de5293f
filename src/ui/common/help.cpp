#include "common/help.h"

#include <QDialogButtonBox>

#include <utility>

#include "platform/messages.h"

namespace ovl {

namespace {

THelpViewer& Viewer() {
    static THelpViewer viewer;
    return viewer;
}

}  // namespace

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

}  // namespace ovl
