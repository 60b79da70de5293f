// The help pages as data: their titles and plain text, where a dialog's
// topic leads, and the search over all pages (no widgets).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ovl {

struct THelpPage {
    QString File;       // "kerning.html", relative to the pages' folder
    QString Title;      // the page's <title>
    QString Text;       // the page as plain text, for searching
    QStringList Links;  // every href of the page, as written
};

class THelpIndex {
public:
    // The pages built into the program (":/help").
    static const THelpIndex& Builtin();
    // Every .html file of `folder` (a resource folder or a real one).
    explicit THelpIndex(const QString& folder);

    static QString ContentsFile() { return QStringLiteral("index.html"); }
    const QString& Folder() const { return Root; }
    const QList<THelpPage>& Pages() const { return All; }
    const THelpPage* Page(const QString& file) const;
    // The pages in the order the contents page lists them (the contents
    // page itself first).
    QList<const THelpPage*> ContentsOrder() const;

    // "page.html#section" for a dialog's or command's topic; the contents
    // page for an unknown or empty topic.
    static QString TopicTarget(const QString& topic);

    // The words of a search text: split at blanks, lower case, no repeats.
    static QStringList Words(const QString& text);
    // The pages that hold every word (case ignored, a word may be the start
    // or a part of a longer one), those with the most hits first, then in
    // contents order. No words: no pages.
    QList<const THelpPage*> Search(const QString& text) const;

private:
    QString Root;
    QList<THelpPage> All;
};

// The plain text of an HTML page: tags removed, the common entities decoded,
// blanks folded.
QString HtmlToPlainText(const QString& html);

}  // namespace ovl
