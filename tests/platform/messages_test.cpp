#include "platform/messages.h"
#include "platform/filedialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ovl;

TEST(Messages, ScriptedBoxesRecordTextsAndAnswerFromTheQueue) {
    TScriptedMessages m;
    SetMessages(&m);
    m.QueueAnswer(TMsgButton::No);
    m.QueueAnswer(TMsgButton::Retry);  // not offered by the next box: answered like Escape
    EXPECT_EQ(Messages().Question(QStringLiteral("Save changes to /a.ttf?"),
                                  TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel),
              TMsgButton::No);
    // The queued Retry is used up here. The expected No is the Escape answer for this box's
    // buttons.
    EXPECT_EQ(Messages().Question(QStringLiteral("Replace?")), TMsgButton::No);
    // The answer queue is empty by now, and the expected Ok is what an unanswered box gives here.
    EXPECT_EQ(Messages().Info(QStringLiteral("Could not backup /b.ttf")), TMsgButton::Ok);
    EXPECT_EQ(Messages().Error(QStringLiteral("Broken")), TMsgButton::Ok);
    SetMessages(nullptr);

    // All four boxes are recorded, including those answered like Escape. The kind of box 1 is not
    // checked.
    ASSERT_EQ(m.Shown().size(), 4);
    EXPECT_EQ(m.Shown()[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(m.Shown()[2].Kind, TMsgKind::Information);
    EXPECT_EQ(m.Shown()[3].Kind, TMsgKind::Error);
    EXPECT_EQ(m.Texts().at(2), QStringLiteral("Could not backup /b.ttf"));
}

TEST(Messages, EscapePrefersCancelThenNo) {
    EXPECT_EQ(EscapeButton(TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel), TMsgButton::Cancel);
    EXPECT_EQ(EscapeButton(TMsgButton::Yes | TMsgButton::No), TMsgButton::No);
    EXPECT_EQ(EscapeButton(TMsgButton::Ok), TMsgButton::Ok);
    // Neither Cancel nor No is offered here, and Abort is expected over Retry.
    EXPECT_EQ(EscapeButton(TMsgButton::Abort | TMsgButton::Retry), TMsgButton::Abort);
}

// Only one answer is queued, so the second request finds the queue empty and must return an empty
// string, the cancel result.
TEST(FileDialogs, ScriptedDialogsRecordRequestsAndCancelWhenEmpty) {
    TScriptedFileDialogs d;
    SetFileDialogs(&d);
    d.QueueAnswer(QStringLiteral("/fonts/a.ttf"));
    EXPECT_EQ(FileDialogs().OpenFileName(QStringLiteral("Open"), QStringLiteral("/fonts"),
                                         QStringLiteral("Font files (*.ttf)")),
              QStringLiteral("/fonts/a.ttf"));
    EXPECT_TRUE(FileDialogs()
                    .SaveFileName(QStringLiteral("Save As"), QStringLiteral("/fonts/a.ttf"),
                                  QStringLiteral("Font files (*.ttf)"))
                    .isEmpty());
    SetFileDialogs(nullptr);
    ASSERT_EQ(d.Requests().size(), 2);
    EXPECT_EQ(d.Requests()[1].Kind, TFileDialogKind::Save);
    EXPECT_EQ(d.Requests()[1].Start, QStringLiteral("/fonts/a.ttf"));
}

TEST(Messages, QtBoxReturnsTheClickedButtonAndShowsPlainText) {
    QString seenText;
    Qt::TextFormat seenFormat = Qt::AutoText;
    QTimer poll;
    // Question runs its own modal loop on this thread, so the timer finds the box, records what it
    // shows, and clicks No to end that loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll.stop();
        seenText = box->text();
        seenFormat = box->textFormat();
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    TQtMessages messages;
    // The markup in the text checks that the box uses plain text, so the tags are shown as typed.
    const QString text = QStringLiteral("Save changes to /fonts/<b>x</b>.ttf?");
    EXPECT_EQ(messages.Question(text, TMsgButton::Yes | TMsgButton::No | TMsgButton::Cancel), TMsgButton::No);
    EXPECT_EQ(seenText, text);
    EXPECT_EQ(seenFormat, Qt::PlainText);
}
