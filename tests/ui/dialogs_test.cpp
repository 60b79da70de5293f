// The Font Information, Preferences and Insert dialogs: their rules driven
// directly, and what the main window does with their outcome.
#include "ui_fixture.h"

#include "app/commands/help_commands.h"
#include "app/help/help_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "dialogs/new_font_dialog.h"
#include "dialogs/options_dialog.h"
#include "overview/font_info_dialog.h"
#include "overview/insert_dialog.h"
#include "platform/association.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// The table directory of a font file, read here byte by byte so that the
// dialog is checked against the file and not against the program's reader.
struct TRawDirectory {
    // Maps each four-character tag to that table's bytes. A tag repeated in the directory keeps
    // only the bytes of its last record, because QMap::insert replaces an existing key.
    QMap<QString, QByteArray> Tables;
    // Set only after every record has been read and found inside the file; an early return leaves
    // it false, possibly with some tables already in the map.
    bool Valid = false;
};

// Reads `bytes` unsigned bytes starting at `at`, most significant first; e.g. 0x01 0x02 with bytes
// = 2 gives 258. The caller must keep at + bytes within b, and at most 4 bytes fit the 32-bit
// result.
quint32 BigEndian(const QByteArray& b, qsizetype at, int bytes) {
    quint32 v = 0;
    for (int k = 0; k < bytes; ++k)
        v = v << 8 | quint8(b[at + k]);
    return v;
}

// Returns an invalid directory when the file cannot be opened, is shorter than the 12-byte header,
// is too short for its directory records, or has a record whose table lies outside the file.
TRawDirectory ReadDirectory(const QString& path) {
    TRawDirectory d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return d;
    const QByteArray b = f.readAll();
    if (b.size() < 12)
        return d;
    // The table count is the 16-bit value at offset 4 of the header.
    const int count = int(BigEndian(b, 4, 2));
    // Each directory record takes 16 bytes (tag, checksum, offset, length) after the 12-byte
    // header, so 20 tables need at least 332 bytes.
    if (b.size() < 12 + 16 * count)
        return d;
    for (int k = 0; k < count; ++k) {
        const qsizetype at = 12 + 16 * k;
        // The checksum in bytes 4 to 7 of the record is not read.
        const quint32 offset = BigEndian(b, at + 8, 4);
        const quint32 length = BigEndian(b, at + 12, 4);
        // Testing length against size - offset, after offset <= size, keeps the check free of
        // 32-bit overflow, which offset + length could cause.
        if (offset > quint32(b.size()) || length > quint32(b.size()) - offset)
            return d;
        d.Tables.insert(QString::fromLatin1(b.mid(at, 4)), b.mid(offset, length));
    }
    d.Valid = true;
    return d;
}

// True only when ots-sanitize starts, finishes within 60000 ms, exits normally and returns code 0;
// a tool that cannot be started therefore counts as a failure.
bool Sanitizes(const QString& path) {
    QProcess ots;
    ots.start(QStringLiteral("ots-sanitize"), {path});
    return ots.waitForFinished(60000) && ots.exitStatus() == QProcess::NormalExit && ots.exitCode() == 0;
}

using FontInfo = UiFixture;

// Opens a DejaVu copy, checks the Properties rows against the file's raw bytes and the Tables list
// against its directory, removes the raw FFTM table through the dialog, then checks that the saved
// file no longer has it.
TEST_F(FontInfo, DejaVuRowsAndRemovingARawTable) {
    const QString path = CopyOfDejaVu(QStringLiteral("info.ttf"));
    const TRawDirectory file = ReadDirectory(path);
    ASSERT_TRUE(file.Valid);
    // The removal steps below need a raw, unparsed table, so the copy must have FFTM.
    ASSERT_TRUE(file.Tables.contains(QStringLiteral("FFTM")));
    Form->Files().OpenFontFile(path);
    TMDIChild* o = Form->CurrentOverview();

    bool shown = false;
    // The queued lambda receives the dialog that the command shows, and the int it returns stands
    // in for the dialog's result.
    Modal.Queue([&](QDialog& dialog) {
        auto* info = qobject_cast<TFontInfoDlg*>(&dialog);
        EXPECT_NE(info, nullptr);
        if (!info)
            return int(QDialog::Rejected);
        shown = true;
        const QList<TFontInfoRow> rows = info->Model().PropertyRows();
        QStringList names;
        for (const TFontInfoRow& r : rows)
            names << r.Name;
        EXPECT_EQ(names, (QStringList{"NumGlyphs",
                                      "MaxPoints",
                                      "MaxContours",
                                      "MaxCompositePoints",
                                      "MaxCompositeContours",
                                      "MaxZones",
                                      "MaxTwilightPoints",
                                      "MaxStorage",
                                      "MaxFunctionDefs",
                                      "MaxInstructionDefs",
                                      "MaxStackElements",
                                      "MaxSizeOfInstructions",
                                      "MaxComponentElements",
                                      "MaxComponentDepth",
                                      "X Minimum for all glyph bounding boxes",
                                      "Y Minimum for all glyph bounding boxes",
                                      "X Maximum for all glyph bounding boxes",
                                      "Y Maximum for all glyph bounding boxes",
                                      "advanceWidthMax",
                                      "MinLeftSideBearing",
                                      "MinRightSideBearing",
                                      "xMaxExtent",
                                      "FirstCharIndex",
                                      "LastCharIndex"}));
        // Values the recomputation keeps, against the file's own bytes.
        const QByteArray maxp = file.Tables.value(QStringLiteral("maxp"));
        const QByteArray os2 = file.Tables.value(QStringLiteral("OS/2"));
        const QByteArray hhea = file.Tables.value(QStringLiteral("hhea"));
        // Pairs a row index in the list above with the big-endian 16-bit value at a byte offset of
        // a table; e.g. row 0 (NumGlyphs) against maxp bytes 4 and 5, row 18 (advanceWidthMax)
        // against hhea bytes 10 and 11.
        const struct {
            int row;
            quint32 value;
        } kept[] = {
            {0, BigEndian(maxp, 4, 2)},   {5, BigEndian(maxp, 14, 2)},  {6, BigEndian(maxp, 16, 2)},
            {7, BigEndian(maxp, 18, 2)},  {8, BigEndian(maxp, 20, 2)},  {9, BigEndian(maxp, 22, 2)},
            {10, BigEndian(maxp, 24, 2)}, {18, BigEndian(hhea, 10, 2)},
        };
        // Row values are compared as decimal text, and the row's name is streamed so that a
        // failure says which row.
        for (const auto& k : kept)
            EXPECT_EQ(rows[k.row].Value, QString::number(k.value)) << rows[k.row].Name.toStdString();
        const QByteArray head = file.Tables.value(QStringLiteral("head"));
        // Rows 14 to 17, the four bounding-box rows, are checked against four consecutive signed
        // 16-bit values from byte 36 of head, allowing one unit of difference; the qint16 cast
        // makes 0xFFF0 read as -16.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(rows[14 + k].Value.toInt(), qint16(BigEndian(head, 36 + 2 * k, 2)), 1)
                << rows[14 + k].Name.toStdString();
        // The character range is recomputed from cmap, not copied from the file.
        EXPECT_LE(rows[22].Value.toUInt(), BigEndian(os2, 64, 2));
        // The first character index must not be above the last.
        EXPECT_LE(rows[22].Value.toUInt(), rows[23].Value.toUInt());
        // The widget must show all 24 rows the model gives.
        EXPECT_EQ(info->PropertiesList()->topLevelItemCount(), 24);

        // The tables list: one row per table of the file, sorted by tag.
        QTreeWidget* tables = info->TablesList();
        // The map holds one entry per distinct tag, so the list must have one row per tag.
        EXPECT_EQ(tables->topLevelItemCount(), file.Tables.size());
        QStringList tags;
        for (int k = 0; k < tables->topLevelItemCount(); ++k) {
            const QTreeWidgetItem* item = tables->topLevelItem(k);
            tags << item->text(0);
            // Column 2 shows the table's length in bytes as decimal text.
            EXPECT_EQ(item->text(2), QString::number(file.Tables.value(item->text(0)).size()))
                << item->text(0).toStdString();
            // Only these twelve tags show "True" in column 3; every other tag shows "False" until
            // it is removed, after which the row shows "Del".
            const bool parsed = QStringList{"OS/2", "cmap", "gasp", "glyf", "head", "hhea",
                                            "hmtx", "kern", "loca", "maxp", "name", "post"}
                                    .contains(item->text(0));
            EXPECT_EQ(item->text(3), parsed ? QStringLiteral("True") : QStringLiteral("False"))
                << item->text(0).toStdString();
        }
        QStringList sorted = tags;
        // The expected order ignores case, so "OS/2" sits between "name" and "post"; a
        // case-sensitive sort would put "FFTM" and "OS/2" before every lowercase tag.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(tags, sorted);

        // A parsed table cannot be removed; No keeps a raw one; Yes removes it.
        const auto pick = [&](const QString& tag) {
            for (int k = 0; k < tables->topLevelItemCount(); ++k)
                if (tables->topLevelItem(k)->text(0) == tag) {
                    tables->setCurrentItem(tables->topLevelItem(k));
                    return;
                }
        };
        pick(QStringLiteral("glyf"));
        // A parsed table such as glyf may not be removed, and no message box is shown for it.
        info->TablesDoubleClicked();
        EXPECT_TRUE(Boxes.Shown().isEmpty());
        pick(QStringLiteral("FFTM"));
        // The queued answer is given to the next message box the dialog shows.
        Boxes.QueueAnswer(TMsgButton::No);
        info->TablesDoubleClicked();
        EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Want to remove table FFTM?")});
        // Answering No keeps the table and leaves the document unmodified.
        EXPECT_FALSE(o->Document()->Modified);
        pick(QStringLiteral("FFTM"));
        Boxes.QueueAnswer(TMsgButton::Yes);
        info->TablesDoubleClicked();
        // The row is looked up again by tag so that the check reads FFTM's row whatever the list
        // did after the removal.
        pick(QStringLiteral("FFTM"));
        EXPECT_EQ(tables->currentItem()->text(3), QStringLiteral("Del"));
        info->TablesDoubleClicked();
        // Only the No and Yes questions were shown; double-clicking a row marked "Del" shows no
        // third box.
        EXPECT_EQ(Boxes.Shown().size(), 2) << "a removed row asks nothing";
        return int(QDialog::Accepted);
    });
    // Triggering the command opens the dialog, which runs the queued lambda before trigger()
    // returns, so `shown` can be checked right after.
    FindCommand(*Form, QStringLiteral("FontInfoItem"))->trigger();
    ASSERT_TRUE(shown);
    // Accepting after a removal must leave the document modified.
    EXPECT_TRUE(o->Document()->Modified) << "removing a table is a change to save";

    // Saves over the same path, so the directory read below is that of the saved file.
    Form->Files().FileSaveItemClick();
    const TRawDirectory saved = ReadDirectory(path);
    ASSERT_TRUE(saved.Valid) << "every directory record lies inside the file";
    EXPECT_FALSE(saved.Tables.contains(QStringLiteral("FFTM")));
    // Exactly one tag fewer than the opened file had.
    EXPECT_EQ(saved.Tables.size(), file.Tables.size() - 1);
    EXPECT_TRUE(Sanitizes(path));
    TFTfont reread;
    ASSERT_TRUE(reread.LoadFromFile(QFile::encodeName(path).toStdString()));
    // The program's own reader must not find FFTM either; FindRaw gives nullptr for a tag it
    // lacks.
    EXPECT_EQ(reread.FindRaw("FFTM"), nullptr);
}

// Every name, value and table description is shown whole when the dialog
// opens (no "X Minimum for all glyph boundi..."), and the user can still
// make the dialog smaller or larger.
TEST_F(FontInfo, EveryTextFitsItsColumnAtTheStart) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("widths.ttf")));
    bool shown = false;
    Modal.Queue([&](QDialog& dialog) {
        auto* info = qobject_cast<TFontInfoDlg*>(&dialog);
        if (!info)
            return int(QDialog::Rejected);
        shown = true;
        // Showing the dialog and processing events gives the lists their real sizes before
        // anything is measured.
        info->show();
        QCoreApplication::processEvents();
        auto* pages = info->findChild<QTabWidget*>();
        EXPECT_NE(pages, nullptr);
        if (!pages)
            return int(QDialog::Rejected);
        // The available geometry excludes the parts of the screen reserved by the desktop, such as
        // panels.
        const QRect screen = info->screen()->availableGeometry();
        EXPECT_LE(info->width(), screen.width());
        EXPECT_LE(info->height(), screen.height());

        // Both lists are measured, each on its own tab page.
        for (QTreeWidget* list : {info->PropertiesList(), info->TablesList()}) {
            SCOPED_TRACE(list->objectName().toStdString());
            pages->setCurrentWidget(list);
            QCoreApplication::processEvents();
            // The item view's text margin on either side of a cell.
            const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            const QFontMetrics metrics(list->font());
            EXPECT_GT(list->topLevelItemCount(), 0);
            for (int column = 0; column < list->columnCount(); ++column) {
                const int width = list->header()->sectionSize(column);
                // Each column title must fit its section, measured with the header's font.
                EXPECT_GE(width,
                          QFontMetrics(list->header()->font()).horizontalAdvance(list->headerItem()->text(column)))
                    << "title of column " << column;
                for (int row = 0; row < list->topLevelItemCount(); ++row) {
                    const QString text = list->topLevelItem(row)->text(column);
                    // Each cell's text plus both margins must fit the column, measured with the
                    // list's font.
                    EXPECT_GE(width, metrics.horizontalAdvance(text) + margins) << text.toStdString();
                }
            }
            // A horizontal scroll bar maximum of 0 means no column extends past the view.
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "every column in view without scrolling";
            if (list == info->TablesList()) {
                EXPECT_TRUE(SaveScreenshot(info, QStringLiteral("font-info-tables")));
            }
        }
        pages->setCurrentWidget(info->PropertiesList());
        QCoreApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(info, QStringLiteral("font-info")));
        // The Properties list shows all 24 rows when the screen is tall enough.
        if (info->height() < screen.height() * 9 / 10) {
            EXPECT_EQ(info->PropertiesList()->verticalScrollBar()->maximum(), 0);
        }

        // Resizable both ways.
        EXPECT_TRUE(info->isSizeGripEnabled());
        const QSize start = info->size();
        // Shrinking by 120 pixels each way need only make the dialog smaller, since a minimum size
        // may stop it early; growing by 100 must be taken exactly.
        info->resize(start - QSize(120, 120));
        EXPECT_LT(info->width(), start.width());
        EXPECT_LT(info->height(), start.height());
        info->resize(start + QSize(100, 100));
        EXPECT_EQ(info->size(), start + QSize(100, 100));
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("FontInfoItem"))->trigger();
    EXPECT_TRUE(shown);
}

// Drives the Font Information model without a dialog: parsed tables cannot be removed, and
// removing a tag takes every raw table with that tag.
TEST(FontInfoModel, RemovingATagRemovesEveryRawTableWithIt) {
    TFTfont font;
    ASSERT_TRUE(font.LoadFromFile(kDejaVu));
    const Tag fftm = font.FindRaw("FFTM")->tag;
    // A damaged file may name a table twice; both copies must go.
    font.RawTables.push_back({fftm, Bytes(8, 0)});
    const uint16_t before = font.TableCount();
    TFontInfoModel model(font);
    // An empty question for a parsed table such as glyf means it cannot be removed.
    EXPECT_TRUE(model.RemoveQuestion(QStringLiteral("glyf")).isEmpty());
    ASSERT_TRUE(model.RemoveTable(QStringLiteral("FFTM")));
    EXPECT_EQ(font.FindRaw("FFTM"), nullptr);
    // Both FFTM entries are gone, so the table count drops by two.
    EXPECT_EQ(font.TableCount(), before - 2);
    // A second removal finds nothing and returns false.
    EXPECT_FALSE(model.RemoveTable(QStringLiteral("FFTM")));
    TFTfont reread;
    const Bytes image = font.BuildFileImage();
    ASSERT_TRUE(reread.LoadFromMemory(image));
    // The built image must load again, with one directory entry per remaining table.
    EXPECT_EQ(reread.TableInfo.size(), font.TableCount());
}

// --- Preferences ----------------------------------------------------------

class Preferences : public UiFixture {
protected:
    // Flushes the user settings to disk and returns the file's bytes, or an empty array when the
    // file cannot be opened.
    QByteArray SettingsFile() {
        auto s = OpenUserSettings();
        s->sync();
        QFile f(s->fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Leave() returns the text the field shows after editing: numbers are trimmed and clamped to the
// field's range, and any text that is not a whole number brings back the value the field held.
TEST_F(Preferences, NumericFieldsHoldTheirRangeAndRestoreBadText) {
    using F = TOptionsModel;
    TOVLSettings s;
    s.SingleWidth = 60;
    s.GlyphSize = 30;
    s.UndoOptionOverviewMaxCount = 7;
    TOptionsModel m(s, std::nullopt);
    const struct {
        F::TField field;
        QString typed;
        QString shown;
    } cases[] = {
        {F::GlyphWidth, "300", "256"}, {F::GlyphWidth, "10", "32"},     {F::GlyphWidth, "abc", "60"},
        {F::GlyphWidth, "", "60"},     {F::GlyphWidth, " 100 ", "100"}, {F::GlyphSize, "5", "12"},
        {F::GlyphSize, "1e3", "30"},   {F::SamplesSize, "200", "128"},  {F::MaxCount, "40000", "32767"},
        {F::MaxCount, "-3", "0"},      {F::MaxCount, "12x", "7"},       {F::MaxSize, "64", "64"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so one case's accepted value never becomes the next case's
        // fallback.
        TOptionsModel fresh = m;
        fresh.Enter(c.field);
        EXPECT_EQ(fresh.Leave(c.field, c.typed), c.shown) << int(c.field) << " " << c.typed.toStdString();
    }
    // Step adds the change and clamps the result: 60 - 100 = -40 is raised to 32.
    EXPECT_EQ(m.Step(F::GlyphWidth, -100), "32");
}

// Fills every field of the dialog and checks that nothing is stored before OK, and that after OK
// both the running settings and a fresh load from the settings file hold every value.
TEST_F(Preferences, OkWritesEverySettingAndTheUndoRowsOnlyThen) {
    TOVLOptionsForm dlg;
    using F = TOptionsModel;
    const struct {
        F::TField field;
        const char* text;
    } numbers[] = {{F::GlyphWidth, "70"},   {F::GlyphHeight, "80"},    {F::GlyphSize, "40"},
                   {F::SamplesWidth, "90"}, {F::SamplesHeight, "100"}, {F::SamplesSize, "50"}};
    for (const auto& n : numbers)
        dlg.Field(n.field)->setText(QString::fromLatin1(n.text));
    dlg.findChild<QLineEdit*>(QStringLiteral("edWindowsFontsFolder"))->setText(QStringLiteral("/tmp/fonts/"));
    dlg.findChild<QLineEdit*>(QStringLiteral("edSamplesFontFileName"))->setText(QStringLiteral("/tmp/s.ttf"));
    // Every check box is inverted, so every flag is expected as the opposite of its value before.
    for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
        box->setChecked(!box->isChecked());
    // The overview row, then the glyph editing row: each keeps its own values.
    auto* rows = dlg.findChild<QComboBox*>(QStringLiteral("cbUndoLimit"));
    dlg.Field(F::MaxCount)->setText(QStringLiteral("50"));
    dlg.Field(F::MaxSize)->setText(QStringLiteral("300"));
    // Index 1 switches the undo fields to the glyph editing row, which shows that row's own value
    // of 0, while the overview row keeps 50 and 300.
    rows->setCurrentIndex(1);
    EXPECT_EQ(dlg.Field(F::MaxCount)->text(), QStringLiteral("0"));
    dlg.Field(F::MaxCount)->setText(QStringLiteral("20"));
    // Text that is not a number leaves that row's size at its previous value of 0.
    dlg.Field(F::MaxSize)->setText(QStringLiteral("abc"));
    EXPECT_EQ(Settings().UndoOptionOverviewMaxCount, 0) << "nothing before OK";

    // A font is opened so that there is an overview whose undo manager takes up the new limits.
    Form->Files().NewFont(TTemplateKind::Unicode);
    const TOVLSettings before = Settings();
    dlg.accept();
    Form->View().UpdateAllUndoObjects();
    EXPECT_EQ(Form->CurrentOverview()->Document()->UndoManager.MaxCount(), 50);
    // The undo size is given in kilobytes: 300 becomes 307200 bytes.
    EXPECT_EQ(Form->CurrentOverview()->Document()->UndoManager.MaxSize(), 300 * 1024);

    TOVLSettings stored;
    auto s = OpenUserSettings();
    stored.Load(*s);
    // Both the running settings and those read back from the file must agree.
    for (const TOVLSettings* t : {&Settings(), &stored}) {
        EXPECT_EQ(t->WindowsFontsFolder, "/tmp/fonts/");
        EXPECT_EQ(t->SamplesFilename, "/tmp/s.ttf");
        EXPECT_EQ(t->SingleWidth, 70);
        EXPECT_EQ(t->SingleHeight, 80);
        EXPECT_EQ(t->GlyphSize, 40);
        EXPECT_EQ(t->SamplesSingleWidth, 90);
        EXPECT_EQ(t->SamplesSingleHeight, 100);
        EXPECT_EQ(t->SamplesGlyphSize, 50);
        EXPECT_EQ(t->UseColor, !before.UseColor);
        EXPECT_EQ(t->RedrawWhileMoving, !before.RedrawWhileMoving);
        EXPECT_EQ(t->CreateBackup, !before.CreateBackup);
        EXPECT_EQ(t->BackupOriginal, !before.BackupOriginal);
        EXPECT_EQ(t->UndoOptionOverviewMaxCount, 50);
        EXPECT_EQ(t->UndoOptionOverviewMaxSize, 300);
        EXPECT_EQ(t->UndoOptionSimpleEditMaxCount, 20);
        EXPECT_EQ(t->UndoOptionSimpleEditMaxSize, 0) << "bad text keeps the row's value";
        EXPECT_FALSE(t->AssociateOVLFiles);
    }
    // No association was taken and none was given back, so the flag is never written to the
    // settings file.
    EXPECT_FALSE(SettingExists(*s, QString::fromLatin1(kSubkeyDefaultSettings), QStringLiteral("AssociateOVLFiles")))
        << "without a previous program nothing is given back, and nothing written";
}

TEST_F(Preferences, CancelWritesNothing) {
    // Captured before the dialog exists, so any write made by the dialog would change the file.
    const QByteArray file = SettingsFile();
    const TOVLSettings before = Settings();
    {
        TOVLOptionsForm dlg;
        dlg.Field(TOptionsModel::GlyphWidth)->setText(QStringLiteral("99"));
        dlg.Field(TOptionsModel::MaxCount)->setText(QStringLiteral("11"));
        dlg.findChild<QComboBox*>(QStringLiteral("cbUndoLimit"))->setCurrentIndex(1);
        // The first radio button found is the choice to associate files with the program.
        dlg.findChild<QRadioButton*>()->setChecked(true);  // "Associate Ovalin ..."
        dlg.reject();
    }
    // Rejecting leaves the settings file byte for byte as it was and the running settings
    // unchanged.
    EXPECT_EQ(SettingsFile(), file);
    EXPECT_EQ(Settings().SingleWidth, before.SingleWidth);
    EXPECT_EQ(Settings().UndoOptionOverviewMaxCount, before.UndoOptionOverviewMaxCount);
    EXPECT_EQ(Settings().AssociateOVLFiles, before.AssociateOVLFiles);
}

// The first association choice writes "1" and makes the program the user's default for TrueType
// files; the second gives them back, writes "0" and leaves no user default.
TEST_F(Preferences, AssociationTakenAndGivenBack) {
    auto s = OpenUserSettings();
    const QString ds = QString::fromLatin1(kSubkeyDefaultSettings);
    const TOVLSettings before = Settings();
    {
        TOVLOptionsForm dlg;
        dlg.findChildren<QRadioButton*>().at(0)->setChecked(true);
        dlg.accept();
    }
    QString flag;
    EXPECT_TRUE(ReadSettingString(*s, ds, QStringLiteral("AssociateOVLFiles"), flag));
    EXPECT_EQ(flag, "1");
    EXPECT_TRUE(Settings().AssociateOVLFiles);
    EXPECT_EQ(UserTtfDefault(DefaultAssociationPaths()).value_or(QString()), QStringLiteral("ovalin.desktop;"));
    {
        TOVLOptionsForm dlg;
        QRadioButton* restore = dlg.findChildren<QRadioButton*>().at(1);
        // No program had the files before: the choice says so in words.
        EXPECT_EQ(restore->text(), QStringLiteral("Restore the previous settings"));
        restore->setChecked(true);
        dlg.accept();
    }
    EXPECT_TRUE(ReadSettingString(*s, ds, QStringLiteral("AssociateOVLFiles"), flag));
    EXPECT_EQ(flag, "0");
    EXPECT_FALSE(Settings().AssociateOVLFiles);
    EXPECT_FALSE(UserTtfDefault(DefaultAssociationPaths()).has_value());
}

// ProgramName returns the last path component of a command's first word: a quoted path keeps its
// spaces, arguments such as %u are dropped, a bare desktop id comes back unchanged, and an empty
// command gives an empty name.
TEST(PreferencesModel, ProgramNameOfARecordedCommand) {
    const struct {
        const char* command;
        const char* name;
    } cases[] = {
        {"/usr/bin/gnome-font-viewer %u", "gnome-font-viewer"},
        {"\"/opt/Font Tools/viewer\" \"%f\"", "viewer"},
        {"fontforge %F", "fontforge"},
        {"org.example.Viewer.desktop", "org.example.Viewer.desktop"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TOptionsModel::ProgramName(QString::fromLatin1(c.command)), QString::fromLatin1(c.name)) << c.command;
}

// The first association choice names the program it restores, in words
// when the recorded command has no readable name.
TEST(PreferencesModel, RestoreChoiceNeverShowsEmptyBrackets) {
    // With files associated, the first choice offers to restore the recorded program, named when
    // the command yields a name.
    TOVLSettings s;
    s.AssociateOVLFiles = true;
    EXPECT_EQ(TOptionsModel(s, QStringLiteral("/usr/bin/viewer %u")).AssociationItem1Text(),
              QStringLiteral("Restore settings (viewer)"));
    // Empty text, empty quotes and "/" yield no program name, so the choice falls back to the
    // words.
    for (const char* command : {"", "\"\"", "/"})
        EXPECT_EQ(TOptionsModel(s, QString::fromLatin1(command)).AssociationItem1Text(),
                  QStringLiteral("Restore the previous settings"))
            << command;
    // Without an association the first choice offers not to associate, whatever command is given.
    s.AssociateOVLFiles = false;
    EXPECT_EQ(TOptionsModel(s, QString()).AssociationItem1Text(),
              QStringLiteral("Don't associate Ovalin with TrueType Font Files"));
}

// --- Insert ---------------------------------------------------------------

TEST(InsertRules, CountsPerPlaceNeverExceed256Glyphs) {
    // Each case gives the selected places, the insert mode, whether that mode is enabled and the
    // largest count. Modes 3 and 4 share 256 glyphs among the places, e.g. 256 / 4 = 64 and 256 /
    // 255 = 1, and are disabled with no places or with 256 or more; modes 1 and 2 always allow
    // 256.
    const struct {
        int selected;
        int mode;
        bool enabled;
        int maximum;
    } cases[] = {
        {4, 3, true, 64},   {4, 4, true, 64},  {4, 1, true, 256},    {4, 2, true, 256},    {0, 3, false, 256},
        {0, 4, false, 256}, {255, 4, true, 1}, {256, 3, false, 256}, {300, 4, false, 256}, {1, 3, true, 256},
    };
    for (const auto& c : cases) {
        TInsertGlyphsRules r(c.selected);
        EXPECT_EQ(r.ModeEnabled(c.mode), c.enabled) << c.selected << " " << c.mode;
        r.ChooseMode(c.mode);
        // Choosing a disabled mode leaves mode 2 in force.
        EXPECT_EQ(r.Mode(), c.enabled ? c.mode : 2);
        EXPECT_EQ(r.Maximum(), c.maximum) << c.selected << " " << c.mode;
    }
    // Four selected: 200 typed, then "before each" holds it at 64, "at top" allows 256 again.
    TInsertGlyphsRules r(4);
    r.Enter();
    r.Leave(QStringLiteral("200"));
    EXPECT_EQ(r.Count(), 200);
    r.ChooseMode(3);
    // Changing to a mode with a lower maximum clamps the count already typed: 200 becomes 64.
    EXPECT_EQ(r.Count(), 64);
    r.ChooseMode(1);
    // Going back to mode 1 raises the maximum but keeps the clamped count of 64.
    EXPECT_EQ(r.Maximum(), 256);
    r.Enter();
    r.Leave(QStringLiteral("many"));
    EXPECT_EQ(r.Count(), 64) << "text that is not a number gives back the count";
    r.Leave(QStringLiteral("0"));
    // Counts below 1 are raised to 1.
    EXPECT_EQ(r.Count(), 1);
}

using InsertDialog = UiFixture;

// The Insert dialog's choices must reach the document, and Cancel must insert nothing.
TEST_F(InsertDialog, ChoicesReachTheFont) {
    Form->Files().NewFont(TTemplateKind::Unicode);
    TMDIChild* o = Form->CurrentOverview();
    // All four glyphs of the new font are selected, giving four places.
    o->SetAllSelection(true);
    const int before = o->Document()->NumGlyphs();
    ASSERT_EQ(before, 4);
    Modal.Queue([](QDialog& dialog) {
        auto* insert = qobject_cast<TInsertDlg*>(&dialog);
        EXPECT_NE(insert, nullptr);
        if (!insert)
            return int(QDialog::Rejected);
        auto* count = insert->findChild<QLineEdit*>(QStringLiteral("CountEdit"));
        EXPECT_TRUE(insert->findChild<QRadioButton*>(QStringLiteral("Mode2"))->isChecked());
        count->setText(QStringLiteral("100"));
        // click() goes through the button's signals, so the count is clamped as it would be for a
        // user.
        insert->findChild<QRadioButton*>(QStringLiteral("Mode3"))->click();
        EXPECT_EQ(count->text(), QStringLiteral("64")) << "four places, 256 glyphs at most";
        insert->accept();
        return int(QDialog::Accepted);
    });
    FindCommand(*Form, QStringLiteral("GlyphInsertItem"))->trigger();
    // 64 glyphs at each of the four places, 256 in all, on top of the 4 there were.
    EXPECT_EQ(o->Document()->NumGlyphs(), before + 4 * 64);

    // Cancel inserts nothing.
    Modal.Queue([](QDialog&) { return int(QDialog::Rejected); });
    FindCommand(*Form, QStringLiteral("GlyphInsertItem"))->trigger();
    EXPECT_EQ(o->Document()->NumGlyphs(), before + 4 * 64);
}

}  // namespace

namespace {

using HelpButtons = UiFixture;

TEST_F(HelpButtons, OpenTheirPageInTheHelpWindow) {
    Form->Files().NewFont(TTemplateKind::Unicode);
    // Each dialog is built directly, and its Help button must show the help window at that
    // dialog's page.
    TInsertDlg insert(0);
    TOVLOptionsForm options;
    TFontInfoDlg info(*Form->CurrentOverview()->Document());
    TNewFontDlg newFont;
    const std::pair<QDialog*, const char*> cases[] = {{&insert, "overview.html#insert"},
                                                      {&options, "preferences.html"},
                                                      {&info, "overview.html#info"},
                                                      {&newFont, "overview.html#new"}};
    for (const auto& [dialog, page] : cases) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Help)->click();
        EXPECT_TRUE(Form->Help().HelpWindow()->isVisible());
        EXPECT_EQ(Form->Help().HelpWindow()->CurrentPage(), QString::fromLatin1(page))
            << dialog->metaObject()->className();
    }
    // No message box was shown for any of the pages.
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

}  // namespace
