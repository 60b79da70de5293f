/*
 * Builds a searchable index of the HTML help pages in one folder and maps dialog and command
 * topics to page targets. The constructor reads each page once, keeping its title, plain text and
 * decoded links; HtmlToPlainText and Decode turn the markup into the text that Search scans.
 * ContentsOrder follows the links of index.html to order the pages, and Search walks that order so
 * pages with equal hits keep it. Builtin keeps one index of the resource folder for the life of
 * the program.
 */
#include "app/help/help_index.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace ovl {

namespace {

// Where each dialog's "&Help" button and each command leads.
const QHash<QString, QString>& TopicTable() {
    // Keys are dialog or command names, values a page with an optional #section; TopicTarget falls
    // back to the contents page for a key that is missing here.
    static const QHash<QString, QString> table = {
        {QStringLiteral("Contents"), QStringLiteral("index.html")},
        {QStringLiteral("Menus"), QStringLiteral("menus.html")},
        {QStringLiteral("TOVLMainForm"), QStringLiteral("menus.html")},
        {QStringLiteral("TTipOfTheDayForm"), QStringLiteral("menus.html#help")},
        {QStringLiteral("TNewFontDlg"), QStringLiteral("overview.html#new")},
        {QStringLiteral("TMDIChild"), QStringLiteral("overview.html")},
        {QStringLiteral("TInsertDlg"), QStringLiteral("overview.html#insert")},
        {QStringLiteral("TFontInfoDlg"), QStringLiteral("overview.html#info")},
        {QStringLiteral("TGlyphPropertiesForm"), QStringLiteral("overview.html#properties")},
        {QStringLiteral("TGlyphEditForm"), QStringLiteral("editor.html")},
        {QStringLiteral("TChangeGridDistanceForm"), QStringLiteral("editor.html#grid")},
        {QStringLiteral("TTransformWindow"), QStringLiteral("editor.html#transform")},
        {QStringLiteral("TGlyphEditCompositeForm"), QStringLiteral("editor.html#composite")},
        {QStringLiteral("TCompAddGlyphForm"), QStringLiteral("editor.html#composite")},
        {QStringLiteral("TEmptyGlyphForm"), QStringLiteral("editor.html#composite")},
        {QStringLiteral("TConvertBitmapToContoursForm"), QStringLiteral("import.html")},
        {QStringLiteral("TGenerateContoursCancelForm"), QStringLiteral("import.html#progress")},
        {QStringLiteral("Samples"), QStringLiteral("samples.html")},
        {QStringLiteral("TNewFontDlg"), QStringLiteral("overview.html#new")},
        {QStringLiteral("TFontHeaderForm"), QStringLiteral("header-metrics.html#header")},
        {QStringLiteral("TFontMetricsForm"), QStringLiteral("header-metrics.html#metrics")},
        {QStringLiteral("TUnicodeRangeForm"), QStringLiteral("header-metrics.html#ranges")},
        {QStringLiteral("TCodePageRangeForm"), QStringLiteral("header-metrics.html#ranges")},
        {QStringLiteral("TMappingDlg"), QStringLiteral("mapping.html#cmap")},
        {QStringLiteral("TPlatformDlg"), QStringLiteral("mapping.html#platform")},
        {QStringLiteral("TAddPlatformForm"), QStringLiteral("mapping.html#platform")},
        {QStringLiteral("TNamingDlg"), QStringLiteral("names.html#naming")},
        {QStringLiteral("TAddLocalLanguageDataForm"), QStringLiteral("names.html#language")},
        {QStringLiteral("TAdvancedNamingForm"), QStringLiteral("names.html#advanced")},
        {QStringLiteral("TPostForm"), QStringLiteral("names.html#post")},
        {QStringLiteral("TKerningForm"), QStringLiteral("kerning.html")},
        {QStringLiteral("TAddKerningPairForm"), QStringLiteral("kerning.html#add")},
        {QStringLiteral("TGaspForm"), QStringLiteral("grayscale.html")},
        {QStringLiteral("TAddGaspForm"), QStringLiteral("grayscale.html#add")},
        {QStringLiteral("TViewCurrentForm"), QStringLiteral("test-install.html#test")},
        {QStringLiteral("TFontInstallWizardForm"), QStringLiteral("test-install.html#install")},
        {QStringLiteral("FontNames"), QStringLiteral("test-install.html#names")},
        {QStringLiteral("TFInstFo"), QStringLiteral("test-install.html#installed")},
        {QStringLiteral("TInstalledFontsDlg"), QStringLiteral("test-install.html#installed")},
        {QStringLiteral("TPrintingDlg"), QStringLiteral("printing.html")},
        {QStringLiteral("TFormPrintAbort"), QStringLiteral("printing.html#progress")},
        {QStringLiteral("TOVLOptionsForm"), QStringLiteral("preferences.html")},
        {QStringLiteral("TAutohintDialog"), QStringLiteral("web-fonts-hinting.html#autohint")},
        {QStringLiteral("TAutohintProgressForm"), QStringLiteral("web-fonts-hinting.html#progress")},
    };
    return table;
}

QString Decode(QString text) {
    // Decimal numeric entities go first: each match is replaced by the character of that code, so
    // &#8212; becomes the character with code 8212, and the text between matches is copied as is.
    static const QRegularExpression numeric(QStringLiteral("&#(\\d+);"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(char16_t(m.captured(1).toUInt()));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    // The named entities follow; &amp; comes last so that an escaped entity such as &amp;lt; ends
    // as the literal &lt; instead of being decoded twice into <.
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    out.replace(QLatin1String("&rarr;"), QString(QChar(0x2192)));
    out.replace(QLatin1String("&mdash;"), QString(QChar(0x2014)));
    out.replace(QLatin1String("&hellip;"), QString(QChar(0x2026)));
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

}  // namespace

QString HtmlToPlainText(const QString& html) {
    static const QRegularExpression head(
        QStringLiteral("<head>.*</head>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString text = html;
    // The whole head, title and styles included, goes first so none of it is searched; the greedy
    // match runs from the first <head> to the last </head>.
    text.remove(head);
    // Tags become spaces, not nothing, so words on either side of <br> or </p> stay apart.
    text.replace(tag, QStringLiteral(" "));
    // Blanks are folded after decoding so that the spaces from &nbsp; are folded too.
    return Decode(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

const THelpIndex& THelpIndex::Builtin() {
    // Built on first use and kept for the life of the program.
    static const THelpIndex index(QStringLiteral(":/help"));
    return index;
}

THelpIndex::THelpIndex(const QString& folder) : Root(folder) {
    // Lazy matching takes the text up to the first </title>; a page without a title gets an empty
    // Title.
    static const QRegularExpression title(QStringLiteral("<title>(.*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::InvertedGreedinessOption);
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
    const QDir dir(folder);
    // Only plain files ending in .html, sorted by name, so All and the tail of ContentsOrder come
    // in file-name order; a file that can't be opened is skipped without notice.
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString html = QString::fromUtf8(file.readAll());
        THelpPage page;
        page.File = name;
        page.Title = HtmlToPlainText(title.match(html).captured(1));
        page.Text = HtmlToPlainText(html);
        // Links keep any #section; Decode turns entities such as &amp; into their characters.
        for (auto it = href.globalMatch(html); it.hasNext();)
            page.Links << Decode(it.next().captured(1));
        All << page;
    }
}

// Linear search by exact file name without a section; the pointer stays valid as long as this
// index does.
const THelpPage* THelpIndex::Page(const QString& file) const {
    for (const THelpPage& p : All)
        if (p.File == file)
            return &p;
    return nullptr;
}

QList<const THelpPage*> THelpIndex::ContentsOrder() const {
    QList<const THelpPage*> order;
    const THelpPage* contents = Page(ContentsFile());
    // Without index.html there is no order at all, not even for the remaining pages.
    if (contents == nullptr)
        return order;
    order << contents;
    for (const QString& link : contents->Links) {
        // A link's #section is cut off before lookup; links to files not in the index, external
        // ones included, are skipped, and a page linked twice keeps its first place.
        const THelpPage* p = Page(link.section(QLatin1Char('#'), 0, 0));
        if (p != nullptr && !order.contains(p))
            order << p;
    }
    // Pages the contents does not name come last, by file name.
    for (const THelpPage& p : All)
        if (!order.contains(&p))
            order << &p;
    return order;
}

// Unknown and empty topics alike fall back to the contents file.
QString THelpIndex::TopicTarget(const QString& topic) { return TopicTable().value(topic, ContentsFile()); }

QStringList THelpIndex::Words(const QString& text) {
    QStringList words;
    // Lower case, split at any run of whitespace, order of first appearance kept: "Add  kerning
    // add" gives add, kerning.
    for (const QString& w : text.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (!words.contains(w))
            words << w;
    return words;
}

QList<const THelpPage*> THelpIndex::Search(const QString& text) const {
    const QStringList words = Words(text);
    QList<const THelpPage*> found;
    // Blank or empty text finds nothing, rather than every page.
    if (words.isEmpty())
        return found;
    QHash<const THelpPage*, qsizetype> hits;
    // Pages are visited in contents order, so the stable sort below keeps that order among pages
    // with equal hits.
    for (const THelpPage* p : ContentsOrder()) {
        // The space keeps a title's last word and the text's first word from joining into one
        // match.
        const QString lower = (p->Title + QLatin1Char(' ') + p->Text).toLower();
        qsizetype total = 0;
        bool all = true;
        for (const QString& w : words) {
            // count matches substrings, so "kern" also hits "kerning"; the first word with no hit
            // drops the page.
            const qsizetype n = lower.count(w);
            if (n == 0) {
                all = false;
                break;
            }
            total += n;
        }
        if (all) {
            found << p;
            hits.insert(p, total);
        }
    }
    // Most hits first: with the words pair and add, a page with 2 + 5 = 7 hits comes before one
    // with 3 + 1 = 4.
    std::stable_sort(found.begin(), found.end(),
                     [&hits](const THelpPage* a, const THelpPage* b) { return hits.value(a) > hits.value(b); });
    return found;
}

}  // namespace ovl
