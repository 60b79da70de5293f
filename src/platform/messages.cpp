/*
 * Shows message boxes through the replaceable IMessages service. One table, kButtons, maps the
 * program's button flags to QMessageBox buttons; its order also decides the fallback answer.
 * TQtMessages builds and runs a plain-text QMessageBox. TScriptedMessages records each box and
 * answers from a queue. Messages() returns whatever SetMessages installed, else a static
 * TQtMessages without a parent.
 */
#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>

namespace ovl {

namespace {

struct TButtonPair {
    TMsgButton Ours;
    QMessageBox::StandardButton Qt;
};

constexpr TButtonPair kButtons[] = {
    {TMsgButton::Ok, QMessageBox::Ok},           {TMsgButton::Cancel, QMessageBox::Cancel},
    {TMsgButton::Yes, QMessageBox::Yes},         {TMsgButton::No, QMessageBox::No},
    {TMsgButton::Abort, QMessageBox::Abort},     {TMsgButton::Retry, QMessageBox::Retry},
    {TMsgButton::Ignore, QMessageBox::Ignore},   {TMsgButton::YesToAll, QMessageBox::YesToAll},
    {TMsgButton::NoToAll, QMessageBox::NoToAll}, {TMsgButton::Help, QMessageBox::Help},
};

IMessages* g_messages = nullptr;

}  // namespace

// Table order decides after Cancel and No: Abort|Retry gives Abort, Yes|Retry gives Yes. An empty
// set gives Ok.
TMsgButton EscapeButton(TMsgButtons buttons) {
    if (buttons.testFlag(TMsgButton::Cancel))
        return TMsgButton::Cancel;
    if (buttons.testFlag(TMsgButton::No))
        return TMsgButton::No;
    for (const TButtonPair& b : kButtons)
        if (buttons.testFlag(b.Ours))
            return b.Ours;
    return TMsgButton::Ok;
}

TMsgButton TQtMessages::Show(TMsgKind kind, const QString& text, TMsgButtons buttons) {
    // An empty set becomes Ok, so every box has a button to press.
    if (buttons == TMsgButtons())
        buttons = TMsgButton::Ok;
    QMessageBox::StandardButtons qtButtons;
    for (const TButtonPair& b : kButtons)
        if (buttons.testFlag(b.Ours))
            qtButtons |= b.Qt;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case TMsgKind::Information: icon = QMessageBox::Information; break;
    case TMsgKind::Warning: icon = QMessageBox::Warning; break;
    case TMsgKind::Error: icon = QMessageBox::Critical; break;
    case TMsgKind::Confirmation: icon = QMessageBox::Question; break;
    }
    // QPointer turns null once the given parent is destroyed, and the active window is used
    // instead.
    QWidget* parent = Parent ? Parent.data() : QApplication::activeWindow();
    QMessageBox box(icon, QStringLiteral("Ovalin"), text, qtButtons, parent);
    // Texts often end in a path or a value taken from a file: never rich text.
    box.setTextFormat(Qt::PlainText);
    const TMsgButton escape = EscapeButton(buttons);
    for (const TButtonPair& b : kButtons)
        if (b.Ours == escape)
            box.setEscapeButton(b.Qt);
    const int pressed = box.exec();
    // A result that is none of the offered buttons, such as a box closed another way, gives the
    // escape answer.
    for (const TButtonPair& b : kButtons)
        if (pressed == b.Qt && buttons.testFlag(b.Ours))
            return b.Ours;
    return escape;
}

TMsgButton TScriptedMessages::Show(TMsgKind kind, const QString& text, TMsgButtons buttons) {
    if (buttons == TMsgButtons())
        buttons = TMsgButton::Ok;
    ShownBoxes.append({kind, text, buttons});
    if (!Answers.isEmpty()) {
        // The answer is dequeued even when the box does not offer it, so each box consumes one
        // queued answer.
        const TMsgButton answer = Answers.dequeue();
        if (buttons.testFlag(answer))
            return answer;
    }
    return EscapeButton(buttons);
}

QStringList TScriptedMessages::Texts() const {
    QStringList texts;
    for (const TShown& s : ShownBoxes)
        texts.append(s.Text);
    return texts;
}

IMessages& Messages() {
    static TQtMessages qtMessages;
    // g_messages is not owned; it must outlive its use or be reset with SetMessages(nullptr).
    return g_messages != nullptr ? *g_messages : qtMessages;
}

void SetMessages(IMessages* messages) { g_messages = messages; }

}  // namespace ovl
