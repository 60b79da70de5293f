// File > Export (web fonts) and Font > Autohint and Remove Hinting through
// the frame's commands on a copy of DejaVu Sans: what is written, what the
// document keeps, the dialog's rules, the progress window's Cancel, refusals
// and undo to the exact bytes. Pictures go to build/screenshots/.
#include "ui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/commands/format_commands.h"
#include "dialogs/autohint_dialog.h"
#include "font/font_diff.h"
#include "font/whole_font.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// Asks the document for the bytes a save would write and fails the test with the builder's message
// if it refuses. The tests compare these images byte for byte before an edit and after its undo.
Bytes SaveImage(TFTfont& font) {
    Bytes image;
    std::string error;
    EXPECT_TRUE(font.BuildSaveImage(image, error)) << error;
    return image;
}

// Holds the hinter's worker at one glyph until released.
class TGate {
public:
    // The hook is global and runs on the hinter's worker thread with the count of glyphs done.
    // Only the call whose count equals At parks there, on the condition variable, until Open is
    // set. Every other count returns at once.
    explicit TGate(long at) : At(at) {
        SetAutohintProgressHook([this](long done, long) {
            if (done != At)
                return;
            std::unique_lock<std::mutex> lock(M);
            Reached = true;
            C.wait(lock, [this] { return Open; });
        });
    }
    // Release comes first so a worker still parked at At can go on. The hook is then cleared so
    // later runs of the hinter are not held.
    ~TGate() {
        Release();
        SetAutohintProgressHook({});
    }
    // The worker thread writes Reached, so the UI thread reads it under the same mutex.
    bool WasReached() {
        std::lock_guard<std::mutex> lock(M);
        return Reached;
    }
    // Open is set under the lock and the waiters are woken after it. The wait checks Open as its
    // predicate, so a release that comes before the worker reaches At still lets it pass without
    // stopping.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(M);
            Open = true;
        }
        C.notify_all();
    }

private:
    long At;
    std::mutex M;
    std::condition_variable C;
    bool Reached = false, Open = false;
};

class FormatCommands : public UiFixture {
protected:
    // Copies DejaVu Sans into the fixture's Dir as font.ttf and opens it through the frame. It
    // expects exactly one overview and returns null when none opened, so callers must ASSERT on
    // the result.
    TMDIChild* OpenDejaVu() {
        Path = CopyOfDejaVu(QStringLiteral("font.ttf"));
        Form->Files().OpenFontFile(Path);
        EXPECT_EQ(Form->Overviews().size(), 1);
        return Form->Overviews().value(0);
    }
    QString Path;
};

TEST_F(FormatCommands, ExportWritesWebFontsAndLeavesTheDocumentAlone) {
    TMDIChild* o = OpenDejaVu();
    ASSERT_TRUE(o);
    TFTfont& font = *o->Document();
    // Modified is cleared first so that the check after each export shows the export did not mark
    // the document.
    font.Modified = false;
    struct Case {
        const char* command;
        const char* answer;  // what the user types
        const char* written;
        uint32_t signature;
    };
    // "web" is typed without an extension and is expected on disk as web.woff2. "old.woff" already
    // carries its own extension.
    for (const Case& c : {Case{"FileExportWoff2Item", "web", "web.woff2", MakeTag("wOF2")},
                          Case{"FileExportWoffItem", "old.woff", "old.woff", MakeTag("wOFF")}}) {
        SCOPED_TRACE(c.command);
        // The queued path is the answer the save-file dialog stub gives to the next command.
        Dialogs.QueueAnswer(Dir.filePath(QString::fromLatin1(c.answer)));
        FindCommand(*Form, QString::fromLatin1(c.command))->trigger();
        QFile file(Dir.filePath(QString::fromLatin1(c.written)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(4);
        ASSERT_EQ(head.size(), 4);
        // The first four bytes are read as one big-endian word and compared with the format's tag.
        EXPECT_EQ(Reader(ByteSpan(reinterpret_cast<const uint8_t*>(head.data()), 4)).U32(), c.signature);
        EXPECT_TRUE(Form->statusBar()->currentMessage().startsWith(QStringLiteral("Exported ")))
            << Form->statusBar()->currentMessage().toStdString();
        EXPECT_FALSE(font.Modified);
        EXPECT_EQ(o->FileName(), Path);
        EXPECT_TRUE(Boxes.Shown().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    }
    // Cancelled file dialog: nothing.
    Dialogs.QueueAnswer(QString());
    // An empty answer stands for a cancelled file dialog, and the click then reports false.
    EXPECT_FALSE(Form->Formats().ExportWebFontItemClick(TWebFontFormat::Woff2));

    // The File menu with its Export submenu open, drawn into one picture.
    QMenu* fileMenu = Form->menuBar()->actions().at(0)->menu();
    QMenu* exportMenu = Form->Formats().ExportMenu();
    fileMenu->popup(Form->mapToGlobal(Form->menuBar()->geometry().bottomLeft()));
    fileMenu->setActiveAction(exportMenu->menuAction());
    exportMenu->popup(fileMenu->mapToGlobal(fileMenu->actionGeometry(exportMenu->menuAction()).topRight()));
    exportMenu->setActiveAction(Form->Formats().Action(TFormatCommands::ExportWoff2));
    // The test waits until the submenu is really shown before anything is grabbed.
    QTRY_VERIFY(exportMenu->isVisible());
    QImage shot = Form->grab().toImage();
    {
        QPainter p(&shot);
        const QPoint fileAt = Form->mapFromGlobal(fileMenu->pos());
        p.drawImage(fileAt, fileMenu->grab().toImage());
        p.drawImage(Form->mapFromGlobal(exportMenu->pos()), exportMenu->grab().toImage());
    }
    exportMenu->hide();
    fileMenu->hide();
    EXPECT_TRUE(SaveScreenshot(shot, QStringLiteral("export")));
}

// The software centre's first picture (the metainfo names it): a font open
// in the frame, a few glyphs selected, and the status line of its save.
TEST_F(FormatCommands, MainWindowAfterASave) {
    TMDIChild* o = OpenDejaVu();
    ASSERT_TRUE(o);
    // The child is maximised and glyphs 37 to 39 are selected and redrawn before the save, so the
    // picture shows them.
    SubOf(o)->showMaximized();
    o->Document()->Glyf->SetSelection({37, 38, 39});
    o->Redraw();
    FindCommand(*Form, QStringLiteral("FileSaveItem"))->trigger();
    const QString status = Form->statusBar()->currentMessage();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Saved font.ttf: rewrote "))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("tables as read: FFTM, GDEF, GPOS, GSUB"))) << status.toStdString();
    EXPECT_TRUE(SaveScreenshot(Form.get(), QStringLiteral("main-window")));
}

TEST_F(FormatCommands, ExportRefusesWhatSaveRefusesAndWritesNothing) {
    TMDIChild* o = OpenDejaVu();
    ASSERT_TRUE(o);
    // achVendID is a four-byte field of OS/2. A seven-character value makes the save builder
    // refuse, and the export must refuse the same way with one message box and no file on disk.
    o->Document()->OS2->achVendID = "TOOLONG";
    Dialogs.QueueAnswer(Dir.filePath(QStringLiteral("refused.woff2")));
    FindCommand(*Form, QStringLiteral("FileExportWoff2Item"))->trigger();
    ASSERT_EQ(Boxes.Shown().size(), 1);
    EXPECT_TRUE(Boxes.Texts().at(0).contains(QStringLiteral("achVendID \"TOOLONG\" longer than 4 characters")))
        << Boxes.Texts().at(0).toStdString();
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("refused.woff2"))));
}

TEST_F(FormatCommands, AutohintIsOneUndoLevelOfExactlyTheLibrarysHinting) {
    TMDIChild* o = OpenDejaVu();
    ASSERT_TRUE(o);
    TFTfont& font = *o->Document();
    const Bytes before = SaveImage(font);
    // These options match what the first modal handler sets in the dialog. The test later checks
    // that the command remembered them.
    TAutohintOptions wanted;
    wanted.StrongGray = true;
    wanted.HintingRangeMax = 60;
    // The gate parks the worker at glyph 2000, so the progress window can be checked and pictured
    // in the middle of the run.
    TGate gate(2000);
    Modal.Queue([&](QDialog& d) {
        auto* dialog = dynamic_cast<TAutohintDialog*>(&d);
        EXPECT_TRUE(dialog);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->StrongGray->setChecked(true);
        dialog->RangeMax->SetValue(60);
        // editingFinished is emitted by hand after SetValue, as if the user had left the field.
        emit dialog->RangeMax->editingFinished();
        EXPECT_TRUE(dialog->Buttons->button(QDialogButtonBox::Ok)->isEnabled());
        EXPECT_TRUE(SaveScreenshot(dialog, QStringLiteral("autohint")));
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
        return d.result();
    });
    Modal.Queue([&](QDialog& d) {
        auto* progress = dynamic_cast<TAutohintProgressForm*>(&d);
        EXPECT_TRUE(progress);
        if (!progress)
            return int(QDialog::Rejected);
        // The queued handler runs in place of exec, so the form is shown by hand for the grab.
        // qWaitFor spins the event loop, which lets the worker's label updates arrive.
        d.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return gate.WasReached(); }, 30000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress->Label->text().startsWith(QStringLiteral("Hinting glyph")); },
                                    30000));
        EXPECT_TRUE(SaveScreenshot(progress, QStringLiteral("autohint-progress")));
        gate.Release();
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress->Finished(); }, 30000));
        return d.result();
    });
    FindCommand(*Form, QStringLiteral("FontAutohintItem"))->trigger();
    // Both queued handlers must have been used up.
    EXPECT_FALSE(Modal.Pending());
    EXPECT_TRUE(Boxes.Shown().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Form->Formats().LastAutohintOptions, wanted);
    EXPECT_TRUE(font.Modified);
    EXPECT_EQ(font.UndoManager.UndoCaption(), "Autohint");

    // The document holds what the library writes with these options.
    const TAutohintResult direct = AutohintFont(before, wanted);
    ASSERT_EQ(direct.Status, TAutohintStatus::Done) << direct.Message;
    TFTfont expected;
    ASSERT_TRUE(expected.LoadFromMemory(direct.Font));
    // The hinter stamps head.modified with the time of its run.
    TFontDiff diff;
    std::string error;
    ASSERT_TRUE(DiffFonts(SaveImage(font), SaveImage(expected), diff, error)) << error;
    // A diff that is empty also passes. Otherwise every difference must be head.modified.
    for (const TFontDifference& x : diff.Details)
        EXPECT_TRUE(x.Table == "head" && x.What == "modified") << FormatFontDiff(diff);
    EXPECT_TRUE(HasHinting(font));

    FindCommand(*Form, QStringLiteral("EditUndoItem"))->trigger();
    EXPECT_EQ(SaveImage(font), before);
}

TEST_F(FormatCommands, CancelAndRefusalChangeNothing) {
    TMDIChild* o = OpenDejaVu();
    ASSERT_TRUE(o);
    TFTfont& font = *o->Document();
    const Bytes before = SaveImage(font);
    {
        // The gate sits inside this block so the hook is gone before the refusal run below, which
        // must not park at glyph 50.
        TGate gate(50);
        Modal.QueueAccept();
        Modal.Queue([&](QDialog& d) {
            auto* progress = dynamic_cast<TAutohintProgressForm*>(&d);
            EXPECT_TRUE(progress);
            if (!progress)
                return int(QDialog::Rejected);
            EXPECT_TRUE(QTest::qWaitFor([&] { return gate.WasReached(); }, 30000));
            // Cancel is clicked while the worker is parked. The worker is then released so it can
            // go on and end.
            progress->CancelButton->click();
            gate.Release();
            return int(QDialog::Rejected);
        });
        FindCommand(*Form, QStringLiteral("FontAutohintItem"))->trigger();
    }
    EXPECT_EQ(font.UndoManager.LevelCount(), 0);
    EXPECT_EQ(SaveImage(font), before);
    EXPECT_TRUE(Boxes.Shown().isEmpty());

    // A licence that forbids changes: the library refuses, in our words.
    font.OS2->fsType = 0x0002;
    // The image is taken after the fsType edit, so only a change made by the refused command would
    // differ.
    const Bytes restricted = SaveImage(font);
    Modal.QueueAccept();
    Modal.Queue([](QDialog& d) {
        auto* progress = dynamic_cast<TAutohintProgressForm*>(&d);
        if (!progress)
            return int(QDialog::Rejected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress->Finished(); }, 30000));
        return d.result();
    });
    FindCommand(*Form, QStringLiteral("FontAutohintItem"))->trigger();
    ASSERT_EQ(Boxes.Shown().size(), 1);
    EXPECT_TRUE(Boxes.Texts().at(0).contains(QStringLiteral("licence"))) << Boxes.Texts().at(0).toStdString();
    EXPECT_EQ(font.UndoManager.LevelCount(), 0);
    EXPECT_EQ(SaveImage(font), restricted);
}

TEST_F(FormatCommands, TheDialogRefusesARangeThatEndsBeforeItStarts) {
    // The range is set to 30..20 first, which disables OK and shows the problem label. Raising the
    // maximum to 250 enables OK again.
    TAutohintDialog d({});
    d.RangeMin->SetValue(30);
    emit d.RangeMin->editingFinished();
    d.RangeMax->SetValue(20);
    emit d.RangeMax->editingFinished();
    EXPECT_FALSE(d.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_TRUE(d.ProblemLabel->text().contains(QStringLiteral("maximum must not be below")))
        << d.ProblemLabel->text().toStdString();
    d.RangeMax->SetValue(250);
    emit d.RangeMax->editingFinished();
    EXPECT_TRUE(d.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    // The limit the dialog does not show follows the maximum.
    EXPECT_EQ(d.Options().HintingLimit, 250);
    // The combo entry starting with "latn" is chosen, and Options yields only the tag.
    d.FallbackScript->setCurrentIndex(d.FallbackScript->findText(QStringLiteral("latn"), Qt::MatchStartsWith));
    EXPECT_EQ(d.Options().FallbackScript, "latn");
}

TEST_F(FormatCommands, RemoveHintingIsOneUndoLevel) {
    TMDIChild* o = OpenDejaVu();
    ASSERT_TRUE(o);
    TFTfont& font = *o->Document();
    const Bytes before = SaveImage(font);
    FindCommand(*Form, QStringLiteral("FontRemoveHintingItem"))->trigger();
    EXPECT_FALSE(HasHinting(font));
    EXPECT_EQ(font.UndoManager.UndoCaption(), "Remove Hinting");
    EXPECT_TRUE(font.Modified);
    // A second run finds no hinting left. It shows the exact message and adds no undo level, so
    // one undo restores the original bytes.
    FindCommand(*Form, QStringLiteral("FontRemoveHintingItem"))->trigger();
    ASSERT_EQ(Boxes.Shown().size(), 1);
    EXPECT_EQ(Boxes.Texts().at(0), QStringLiteral("The font holds no hinting to remove."));
    EXPECT_EQ(font.UndoManager.LevelCount(), 1);
    FindCommand(*Form, QStringLiteral("EditUndoItem"))->trigger();
    EXPECT_EQ(SaveImage(font), before);
}

}  // namespace
