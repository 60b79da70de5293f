// The help window: the pages built into the program in one browser, with
// the contents and a search over all pages. A top-level window of its own:
// it stays usable while a modal dialog asks for it.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;

namespace ovl {

class THelpIndex;

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(const THelpIndex& index, QWidget* parent = nullptr);

    // The page of a dialog's or command's topic (the contents when unknown).
    void ShowTopic(const QString& topic);
    // Help > "&Contents".
    void ShowContents();
    // Help > "&Search for Help On": the search field takes the focus.
    void ShowSearch();
    // Lists the pages holding every word of `text`, opens the first and
    // marks the words in it.
    void Search(const QString& text);

    QTextBrowser* Browser() const { return Pages; }
    QLineEdit* SearchField() const { return Field; }
    QListWidget* Results() const { return Found; }
    QListWidget* Contents() const { return ContentsList; }
    // The page shown, relative to the pages' folder ("kerning.html#add").
    QString CurrentPage() const;
    // The words marked in the page shown.
    const QStringList& MarkedWords() const { return Marked; }
    int MarkCount() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(const QString& target, const QStringList& mark = {});
    void Bring();
    void MarkWords();

    const THelpIndex& Index;
    QTabWidget* Tabs = nullptr;
    QListWidget* ContentsList = nullptr;
    QLineEdit* Field = nullptr;
    QListWidget* Found = nullptr;
    QTextBrowser* Pages = nullptr;
    QStringList Marked;
};

}  // namespace ovl
