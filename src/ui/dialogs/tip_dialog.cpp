/*
 * Shows tips of the day from a text file, one line per tip, stepping on with Next tip, and saves
 * the startup check box on every close. TTipList reads and rotates the lines without any widgets.
 * The form loads them, fills the box from the stored ShowOnStartup choice and shows a tip at once.
 * done is the single exit where the box is written back, and Result tells the caller whether New
 * Version ended the dialog.
 */
#include "dialogs/tip_dialog.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/settings.h"
#include "widgets/icons.h"

namespace ovl {

void TTipList::Load(const QString& path) {
    // Cleared first, so a missing or unreadable file leaves no tips from an earlier load and puts
    // the index back at the start.
    Tips.clear();
    Index = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and ""; the trailing empty entry is dropped
    // and the carriage returns are chopped, giving the tips "a" and "b". An empty file gives one
    // empty entry, which is dropped too.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    Tips = lines;
}

QString TTipList::Next() {
    if (Tips.isEmpty())
        return {};
    // Wraps round: with three tips, index 2 goes to 0; with a single tip it stays on 0.
    Index = (Index + 1) % int(Tips.size());
    return Tips.at(Index);
}

namespace {

bool StoredShowOnStartup() {
    // Starts at 1, so the box is checked when no user settings can be opened.
    int show = 1;
    if (auto s = OpenUserSettings())
        ReadSettingInteger(*s, QLatin1String(kSubkeyTipOfTheDay), QStringLiteral("ShowOnStartup"), show);
    return show != 0;
}

}  // namespace

TTipOfTheDayForm::TTipOfTheDayForm(const QString& tipFile, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Tip of the day"));
    setObjectName(QStringLiteral("TTipOfTheDayForm"));

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAutoFillBackground(true);
    QPalette yellow = panel->palette();
    // A light yellow panel with its text colour set to black to match.
    yellow.setColor(QPalette::Window, QColor(255, 255, 223));
    yellow.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(yellow);

    auto* picture = new QLabel(panel);
    picture->setPixmap(ProgramIcon().pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* didYouKnow = new QLabel(tr("Did you know..."), panel);
    QFont bold = didYouKnow->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    didYouKnow->setFont(bold);
    lbTipOfTheDay = new QLabel(panel);
    lbTipOfTheDay->setObjectName(QStringLiteral("lbTipOfTheDay"));
    lbTipOfTheDay->setWordWrap(true);
    lbTipOfTheDay->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Plain text, so a tip line is shown as written and never taken as rich text.
    lbTipOfTheDay->setTextFormat(Qt::PlainText);

    auto* texts = new QVBoxLayout;
    texts->addWidget(didYouKnow);
    texts->addSpacing(8);
    texts->addWidget(lbTipOfTheDay, 1);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(12, 12, 12, 12);
    panelLayout->setSpacing(12);
    panelLayout->addWidget(picture, 0, Qt::AlignTop);
    panelLayout->addLayout(texts, 1);

    cbShowOnStartup = new QCheckBox(tr("&Show this screen next time you start Ovalin"), this);
    cbShowOnStartup->setObjectName(QStringLiteral("cbShowOnStartup"));
    NextTip = new QPushButton(tr("&Next tip"), this);
    NextTip->setObjectName(QStringLiteral("NextTip"));
    NewVersionBtn = new QPushButton(tr("New &Version..."), this);
    NewVersionBtn->setObjectName(QStringLiteral("NewVersion"));
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    // Enter shows the next tip, as the button that has the focus at first.
    for (QPushButton* b : {NewVersionBtn, close})
        b->setAutoDefault(false);
    NextTip->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbShowOnStartup);
    buttons->addStretch(1);
    buttons->addWidget(NextTip);
    buttons->addWidget(NewVersionBtn);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    connect(NextTip, &QPushButton::clicked, this, &TTipOfTheDayForm::ShowTip);
    // Result is set before accept, because accept ends in done and the caller reads Outcome
    // afterwards; every other way out leaves it Closed.
    connect(NewVersionBtn, &QPushButton::clicked, this, [this] {
        Result = NewVersion;
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    Tips.Load(tipFile);
    cbShowOnStartup->setChecked(StoredShowOnStartup());
    ShowTip();

    // A fixed box of the size the tips were written for, centred on the screen.
    setFixedSize(QSize(489, 236).expandedTo(minimumSizeHint()));
    // Centred on the parent's screen, or on the primary screen without a parent; with no screen at
    // all the dialog is not moved.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    NextTip->setFocus();
}

QString TTipOfTheDayForm::TipText() const { return lbTipOfTheDay->text(); }

void TTipOfTheDayForm::ShowTip() {
    // Without tips the label keeps its empty text.
    if (Tips.All().isEmpty())
        return;
    lbTipOfTheDay->setText(Tips.Next());
}

void TTipOfTheDayForm::done(int result) {
    // The setting in memory stays as it was read: the choice counts from the next start.
    if (auto s = OpenUserSettings())
        Settings().SaveShowOnStartup(*s, cbShowOnStartup->isChecked());
    QDialog::done(result);
}

}  // namespace ovl
