/*
 * Builds the help window around a THelpIndex: a contents tab and a search tab on the left, a
 * browser for the resource pages on the right. Every way of reaching a page goes through Open,
 * which turns a "file#section" target into a qrc URL and records the words to mark; the browser's
 * sourceChanged then runs MarkWords to highlight them. Bring keeps the window reachable while a
 * modal dialog is open. The index is held by reference and must outlive the window.
 */
#include "app/help/help_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

#include "app/help/help_index.h"

namespace ovl {

namespace {

// Item data role holding a page's file name, read back when an item is clicked or activated.
constexpr int kFileRole = Qt::UserRole;

}  // namespace

THelpWindow::THelpWindow(const THelpIndex& index, QWidget* parent) : QWidget(parent, Qt::Window), Index(index) {
    setObjectName(QStringLiteral("THelpWindow"));
    setWindowTitle(tr("Ovalin Help"));
    // An open help window does not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);

    ContentsList = new QListWidget(this);
    ContentsList->setObjectName(QStringLiteral("HelpContents"));
    // Filled once, in ContentsOrder, with page titles; it stays empty when the index has no
    // index.html.
    for (const THelpPage* p : Index.ContentsOrder()) {
        auto* item = new QListWidgetItem(p->Title, ContentsList);
        item->setData(kFileRole, p->File);
    }

    auto* searchPage = new QWidget(this);
    Field = new QLineEdit(searchPage);
    Field->setObjectName(QStringLiteral("HelpSearchField"));
    Field->setPlaceholderText(tr("Words to find"));
    Field->setClearButtonEnabled(true);
    auto* find = new QPushButton(tr("&Find"), searchPage);
    find->setAutoDefault(false);
    Found = new QListWidget(searchPage);
    Found->setObjectName(QStringLiteral("HelpResults"));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(Field, 1);
    fieldRow->addWidget(find);
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(new QLabel(tr("Pages that hold all the words:"), searchPage));
    searchLayout->addLayout(fieldRow);
    searchLayout->addWidget(Found, 1);

    Tabs = new QTabWidget(this);
    Tabs->addTab(ContentsList, tr("Contents"));
    Tabs->addTab(searchPage, tr("Search"));

    Pages = new QTextBrowser(this);
    Pages->setObjectName(QStringLiteral("HelpBrowser"));
    Pages->setOpenExternalLinks(true);
    auto* home = new QPushButton(tr("&Contents"), this);
    home->setObjectName(QStringLiteral("HelpHome"));
    auto* back = new QPushButton(tr("&Back"), this);
    auto* forward = new QPushButton(tr("&Forward"), this);
    for (QPushButton* b : {home, back, forward})
        b->setAutoDefault(false);
    // Both start disabled and then follow the browser's backwardAvailable and forwardAvailable
    // signals.
    back->setEnabled(false);
    forward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(home);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(Pages, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(Tabs);
    splitter->addWidget(right);
    // Extra width goes to the browser side; the initial split is 240 to 660 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 660});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    resize(940, 660);

    // Both signals are connected: a single click gives itemClicked, Return or a double click gives
    // itemActivated; a double click can thus open the same page twice, which Open turns into a
    // re-marking.
    connect(ContentsList, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { Open(item->data(kFileRole).toString()); });
    connect(ContentsList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Open(item->data(kFileRole).toString()); });
    connect(Field, &QLineEdit::returnPressed, this, [this] { Search(Field->text()); });
    connect(find, &QPushButton::clicked, this, [this] { Search(Field->text()); });
    // The marks come from the field's text at click time, so editing the field after a search
    // changes what the next opened result marks.
    const auto openResult = [this](QListWidgetItem* item) {
        Open(item->data(kFileRole).toString(), THelpIndex::Words(Field->text()));
    };
    connect(Found, &QListWidget::itemActivated, this, openResult);
    connect(Found, &QListWidget::itemClicked, this, openResult);
    connect(home, &QPushButton::clicked, this, &THelpWindow::ShowContents);
    connect(back, &QPushButton::clicked, Pages, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, Pages, &QTextBrowser::forward);
    connect(Pages, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(Pages, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    // A link followed inside the pages drops the search marks.
    connect(Pages, &QTextBrowser::anchorClicked, this, [this] { Marked.clear(); });
    // Every page change, by Open, a link or Back and Forward, re-marks with the current Marked
    // words; after a followed link these are empty, which clears the old marks.
    connect(Pages, &QTextBrowser::sourceChanged, this, [this] { MarkWords(); });

    // Opened last, after the connections, so the first page also passes through sourceChanged.
    Open(THelpIndex::ContentsFile());
}

QString THelpWindow::CurrentPage() const {
    const QUrl url = Pages->source();
    // Only the last path segment is kept, so "qrc:/help/kerning.html" with fragment add gives
    // kerning.html#add.
    QString page = url.path().section(QLatin1Char('/'), -1);
    if (url.hasFragment())
        page += QLatin1Char('#') + url.fragment();
    return page;
}

void THelpWindow::ShowTopic(const QString& topic) {
    Open(THelpIndex::TopicTarget(topic));
    Bring();
}

void THelpWindow::ShowContents() {
    Tabs->setCurrentIndex(0);
    Open(THelpIndex::ContentsFile());
    Bring();
}

void THelpWindow::ShowSearch() {
    Tabs->setCurrentIndex(1);
    Bring();
    Field->setFocus(Qt::ShortcutFocusReason);
    Field->selectAll();
}

void THelpWindow::Search(const QString& text) {
    Tabs->setCurrentIndex(1);
    // The text is written back only when it differs, so a search started from the field leaves it
    // as typed.
    if (Field->text() != text)
        Field->setText(text);
    Found->clear();
    const QList<const THelpPage*> pages = Index.Search(text);
    for (const THelpPage* p : pages) {
        auto* item = new QListWidgetItem(p->Title, Found);
        item->setData(kFileRole, p->File);
    }
    if (pages.isEmpty()) {
        // The notice has no item flags, so it is neither enabled nor selectable and can't be
        // opened as a page.
        auto* none = new QListWidgetItem(tr("No page holds all these words."), Found);
        none->setFlags(Qt::NoItemFlags);
        return;
    }
    // The first, best-scored page is opened at once with the search words marked.
    Found->setCurrentRow(0);
    Open(pages.first()->File, THelpIndex::Words(text));
}

void THelpWindow::Open(const QString& target, const QStringList& mark) {
    // Marked is set before the source changes, so the MarkWords run from sourceChanged uses the
    // new words.
    Marked = mark;
    // With the folder ":/help" and the target kerning.html#add this gives qrc:/help/kerning.html
    // with fragment add.
    QUrl url(QStringLiteral("qrc") + Index.Folder() + QLatin1Char('/') + target.section(QLatin1Char('#'), 0, 0));
    if (target.contains(QLatin1Char('#')))
        url.setFragment(target.section(QLatin1Char('#'), 1));
    // Opening the page already shown only re-marks it, since its source stays the same.
    if (Pages->source() == url)
        MarkWords();
    else
        Pages->setSource(url);
}

void THelpWindow::MarkWords() {
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat yellow;
    yellow.setBackground(QColor(255, 230, 80));
    yellow.setForeground(Qt::black);
    // QTextDocument::find without flags ignores case, as the search does; each find starts after
    // the previous match, so every occurrence is marked once.
    for (const QString& word : std::as_const(Marked)) {
        for (QTextCursor c = Pages->document()->find(word); !c.isNull(); c = Pages->document()->find(word, c))
            marks.append({c, yellow});
    }
    // Extra selections only color the view; the document is unchanged, and an empty list removes
    // earlier marks.
    Pages->setExtraSelections(marks);
    // A target with a fragment keeps the browser at its anchor instead of jumping to the first
    // match.
    if (!marks.isEmpty() && !Pages->source().hasFragment()) {
        // Show the first match: the cursor goes there without selecting.
        QTextCursor first = marks.first().cursor;
        first.clearSelection();
        Pages->setTextCursor(first);
        Pages->ensureCursorVisible();
    }
}

// Counts what the browser actually marked, not the words asked for.
int THelpWindow::MarkCount() const { return int(Pages->extraSelections().size()); }

void THelpWindow::Bring() {
    // While a modal dialog is open every other window is blocked, unless it
    // belongs to that dialog: the help window becomes the dialog's transient
    // window for as long as it is asked for from there. The blocked state is
    // worked out when a window is shown, so a change means showing it anew.
    QWidget* modal = QApplication::activeModalWidget();
    // The window is never made its own transient parent; with no modal dialog the parent is
    // cleared.
    QWindow* owner = modal != nullptr && modal != this ? modal->windowHandle() : nullptr;
    // winId() creates the native window, so windowHandle() below is not null even before the first
    // show.
    winId();
    QWindow* handle = windowHandle();
    if (handle->transientParent() != owner) {
        if (isVisible())
            hide();
        handle->setTransientParent(owner);
    }
    // A minimized window is restored before it is raised.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void THelpWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes the window; Escape with modifiers, like any other key, goes on to
    // QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ovl
