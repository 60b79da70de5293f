/*
 * Shows a font's summary values and its table list in a two-tab dialog, and lets a raw table be
 * removed. TFontInfoModel turns the font's maxp, head, hhea and OS/2 records and its TableInfo
 * list into text rows, and decides which tables may be removed. The dialog only fills tree widgets
 * from those rows. A double-click asks the model for a question, asks the user through Messages,
 * removes the table through the model and refills the tables list from the model, so the row then
 * shows "Del".
 */
#include "overview/font_info_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/help.h"
#include "font/font.h"
#include "platform/messages.h"

namespace ovl {

QList<TFontInfoRow> TFontInfoModel::PropertyRows() const {
    QList<TFontInfoRow> rows;
    // Every value is widened to long long, so the signed and unsigned fields of all these tables
    // print through one helper.
    const auto add = [&rows](const char* name, long long value) {
        rows.append({QString::fromLatin1(name), QString::number(value)});
    };
    // A font without one of these tables was refused on reading; the guards
    // keep a document built some other way from crashing the dialog.
    if (const TFTmaxp* m = Font.Maxp.get()) {
        add("NumGlyphs", m->numGlyphs);
        add("MaxPoints", m->maxPoints);
        add("MaxContours", m->maxContours);
        add("MaxCompositePoints", m->maxCompositePoints);
        add("MaxCompositeContours", m->maxCompositeContours);
        add("MaxZones", m->maxZones);
        add("MaxTwilightPoints", m->maxTwilightPoints);
        add("MaxStorage", m->maxStorage);
        add("MaxFunctionDefs", m->maxFunctionDefs);
        add("MaxInstructionDefs", m->maxInstructionDefs);
        add("MaxStackElements", m->maxStackElements);
        add("MaxSizeOfInstructions", m->maxSizeOfInstructions);
        add("MaxComponentElements", m->maxComponentElements);
        add("MaxComponentDepth", m->maxComponentDepth);
    }
    if (const TFThead* h = Font.Head.get()) {
        add("X Minimum for all glyph bounding boxes", h->xMin);
        add("Y Minimum for all glyph bounding boxes", h->yMin);
        add("X Maximum for all glyph bounding boxes", h->xMax);
        add("Y Maximum for all glyph bounding boxes", h->yMax);
    }
    if (const TFThhea* h = Font.Hhea.get()) {
        add("advanceWidthMax", h->advanceWidthMax);
        add("MinLeftSideBearing", h->minLeftSideBearing);
        add("MinRightSideBearing", h->minRightSideBearing);
        add("xMaxExtent", h->xMaxExtent);
    }
    // Only the first and last character index are taken from OS/2.
    if (const TFTos_2* os2 = Font.OS2.get()) {
        add("FirstCharIndex", os2->usFirstCharIndex);
        add("LastCharIndex", os2->usLastCharIndex);
    }
    return rows;
}

QList<TFontTableRow> TFontInfoModel::TableRows() const {
    QList<TFontTableRow> rows;
    for (const TTableInfo& t : Font.TableInfo) {
        // Used reads "Del" for a table removed in this dialog, even a parsed one; otherwise it
        // reads "True" or "False" by whether the table was parsed.
        rows.append({QString::fromStdString(t.tag), QString::fromStdString(t.description), QString::number(t.length),
                     t.removed  ? QStringLiteral("Del")
                     : t.parsed ? QStringLiteral("True")
                                : QStringLiteral("False")});
    }
    // Tags compare case-insensitively first, and a case-sensitive comparison breaks ties, so
    // "Zapf" sorts before "zapf" because uppercase has the lower code; stable_sort keeps file
    // order for identical tags.
    std::stable_sort(rows.begin(), rows.end(), [](const TFontTableRow& a, const TFontTableRow& b) {
        const int c = QString::compare(a.Tag, b.Tag, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.Tag < b.Tag;
    });
    return rows;
}

// Searches the sorted rows, so the answer matches what the list shows; a tag that appears twice
// gets the question if any of its rows is still "False".
QString TFontInfoModel::RemoveQuestion(const QString& tag) const {
    for (const TFontTableRow& row : TableRows())
        if (row.Tag == tag && row.Used == QLatin1String("False"))
            return QStringLiteral("Want to remove table %1?").arg(tag);
    return {};
}

bool TFontInfoModel::RemoveTable(const QString& tag) {
    // RemoveTable repeats the check itself, so calling it for a parsed or already removed table
    // does nothing and returns false.
    if (RemoveQuestion(tag).isEmpty())
        return false;
    const std::string t = tag.toStdString();
    // Drops the table record, then marks every TableInfo entry with this tag, so duplicates all
    // show as "Del".
    Font.RemoveTableRecord(t);
    for (TTableInfo& info : Font.TableInfo)
        if (info.tag == t)
            info.removed = true;
    // Saving must write the font again, and closing must ask.
    Font.Modified = true;
    return true;
}

namespace {

// Sizes every column to its widest text (or its title) and returns the width
// the list needs to show them all without scrolling sideways, room for a
// vertical scroll bar included.
int FitColumnsToContents(QTreeWidget* list) {
    QHeaderView* header = list->header();
    int width = 0;
    for (int column = 0; column < list->columnCount(); ++column) {
        const QAbstractItemView* view = list;  // the tree view hides it
        // A column takes the wider of its widest cell and its header title; e.g. values 80 pixels
        // wide under a 45-pixel title make the column 80 wide.
        const int needed = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        list->setColumnWidth(column, needed);
        width += needed;
    }
    // The sum of the columns plus both frame edges and a scroll bar's width, so the width still
    // holds when the rows overflow vertically.
    return width + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
}

}  // namespace

// State wraps the same font object, so a removal made here changes the document the caller holds.
TFontInfoDlg::TFontInfoDlg(TFTfont& font, QWidget* parent) : QDialog(parent), State(font) {
    setWindowTitle(tr("Font Information"));
    auto* pages = new QTabWidget(this);
    Properties = new QTreeWidget(pages);
    Properties->setObjectName(QStringLiteral("PropertiesList"));
    Properties->setRootIsDecorated(false);
    Properties->setSelectionBehavior(QAbstractItemView::SelectRows);
    Properties->setHeaderLabels({tr("Name"), tr("Value")});
    for (const TFontInfoRow& row : State.PropertyRows())
        new QTreeWidgetItem(Properties, {row.Name, row.Value});
    pages->addTab(Properties, tr("Properties"));

    Tables = new QTreeWidget(pages);
    Tables->setObjectName(QStringLiteral("TablesList"));
    Tables->setRootIsDecorated(false);
    Tables->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tables->setHeaderLabels({tr("Tag"), tr("Description"), tr("Size"), tr("Used")});
    connect(Tables, &QTreeWidget::itemDoubleClicked, this, [this] { TablesDoubleClicked(); });
    // The tables are filled through FillTables, the same path used after a removal.
    FillTables();
    pages->addTab(Tables, tr("Tables"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, this);
    ConnectHelpButton(buttons, QStringLiteral("TFontInfoDlg"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);

    // Resizable, and at the start wide enough for every name and value and
    // tall enough for every property, as far as the screen allows.
    setSizeGripEnabled(true);
    const int listWidth = std::max(FitColumnsToContents(Properties), FitColumnsToContents(Tables));
    // Both lists share one height, with enough rows for the longer of the two lists.
    const int rows = std::max(Properties->topLevelItemCount(), Tables->topLevelItemCount());
    // The dialog font's line height is the floor, in case the first row's hint is smaller or there
    // is no first row.
    const int rowHeight = std::max(Properties->sizeHintForRow(0), fontMetrics().height());
    const int listHeight = Properties->header()->sizeHint().height() + rows * rowHeight + 2 * Properties->frameWidth();
    // The size the dialog takes with lists of that size, found through the
    // layout; the lists may then shrink again when the user makes it smaller.
    for (QTreeWidget* list : {Properties, Tables})
        list->setMinimumSize(listWidth, listHeight);
    // activate() makes the layout compute its minimum with the lists at their temporary minimums;
    // the minimums are then dropped and the layout invalidated, so the user can shrink the dialog
    // below that size.
    layout->activate();
    QSize wanted = minimumSizeHint();
    for (QTreeWidget* list : {Properties, Tables})
        list->setMinimumSize(0, 0);
    layout->invalidate();
    // The parent's screen is used when there is a parent; the size is capped at 90% of that
    // screen's available area in each direction.
    if (const QScreen* screen = parent ? parent->screen() : this->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(wanted);
}

void TFontInfoDlg::FillTables() {
    // Clearing first keeps rows from piling up across refills; the new rows arrive in the model's
    // sorted order.
    Tables->clear();
    for (const TFontTableRow& row : State.TableRows())
        new QTreeWidgetItem(Tables, {row.Tag, row.Description, row.Size, row.Used});
}

void TFontInfoDlg::TablesDoubleClicked() {
    // Nothing happens unless there is a current item and it is also selected.
    const QTreeWidgetItem* item = Tables->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString tag = item->text(0);
    const QString question = State.RemoveQuestion(tag);
    // An empty question means a parsed or already removed table, so the double-click is ignored
    // without asking.
    if (question.isEmpty())
        return;
    if (Messages().Question(question) != TMsgButton::Yes)
        return;
    // The list is refilled after the removal so the row's Used column turns to "Del".
    State.RemoveTable(tag);
    FillTables();
}

}  // namespace ovl
