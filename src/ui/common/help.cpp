#include "common/help.h"

#include <QDialogButtonBox>

#include "platform/messages.h"

namespace ovl {

void ShowHelp(const QString& topic) {
    // The help pages come with their own change; until then the button says so.
    Q_UNUSED(topic);
    Messages().Info(QStringLiteral("Help is not available in this version of Ovalin yet."));
}

void ConnectHelpButton(QDialogButtonBox* buttons, const QString& topic) {
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, buttons, [topic] { ShowHelp(topic); });
}

}  // namespace ovl
