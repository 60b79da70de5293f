// The tip of the day and the help window: tip order and storage, the start-up
// tip that does not block, every help link and topic, the search, and Help
// buttons that reach the help window while their modal dialog is open.
#include "ui_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "app/commands/help_commands.h"
#include "app/help/help_index.h"
#include "app/help/help_window.h"
#include "dialogs/kerning_dialog.h"
#include "dialogs/options_dialog.h"
#include "dialogs/tip_dialog.h"
#include "overview/font_info_dialog.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

QString SourceRoot() { return QStringLiteral(OVALIN_TESTS_UI_DIR "/../.."); }

int StoredShowOnStartup() {
    int v = -1;
    auto s = OpenUserSettings();
    ReadSettingInteger(*s, QLatin1String(kSubkeyTipOfTheDay), QStringLiteral("ShowOnStartup"), v);
    return v;
}

class Tips : public UiFixture {
protected:
    QString TipFile(const QByteArray& text) {
        const QString path = Dir.filePath(QStringLiteral("ovl.tip"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
};

TEST_F(Tips, ThreeLinesStartWithTheSecondAndGoRound) {
    // CR LF endings as well: a file written on another system reads the same.
    TTipOfTheDayForm tip(TipFile("one\r\ntwo\nthree\n"));
    QStringList seen{tip.TipText()};
    for (int i = 0; i < 3; ++i) {
        tip.NextButton()->click();
        seen << tip.TipText();
    }
    EXPECT_EQ(seen, (QStringList{"two", "three", "one", "two"}));

    TTipOfTheDayForm single(TipFile("only"));
    EXPECT_EQ(single.TipText(), QStringLiteral("only"));
    single.NextButton()->click();
    EXPECT_EQ(single.TipText(), QStringLiteral("only"));
}

TEST_F(Tips, MissingFileLeavesTheTipEmpty) {
    TTipOfTheDayForm tip(Dir.filePath(QStringLiteral("no-such.tip")));
    EXPECT_TRUE(tip.TipText().isEmpty());
    tip.NextButton()->click();
    EXPECT_TRUE(tip.TipText().isEmpty());
}

TEST_F(Tips, UncheckingStoresZeroForTheNextStartOnly) {
    const QString file = TipFile("a\nb\n");
    Settings().ShowOnStartup = 1;
    {
        TTipOfTheDayForm tip(file);
        EXPECT_TRUE(tip.ShowOnStartupBox()->isChecked()) << "1 when nothing is stored";
        tip.ShowOnStartupBox()->click();
        tip.show();
        tip.close();  // any way of closing stores the box
    }
    EXPECT_EQ(StoredShowOnStartup(), 0);
    EXPECT_EQ(Settings().ShowOnStartup, 1) << "the running program keeps its setting";

    // The menu still opens it, unchecked now; checking it again stores 1.
    Settings().TipFile = file;
    bool shown = false;
    Modal.Queue([&](QDialog& d) {
        auto& tip = dynamic_cast<TTipOfTheDayForm&>(d);
        shown = true;
        EXPECT_FALSE(tip.ShowOnStartupBox()->isChecked());
        tip.ShowOnStartupBox()->click();
        tip.reject();
        return int(QDialog::Rejected);
    });
    FindCommand(*Form, QStringLiteral("HelpTipItem"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(StoredShowOnStartup(), 1);
}

TEST_F(Tips, KeysNewVersionAndTheStartupTip) {
    Settings().TipFile = TipFile("a\nb\nc\n");
    // Enter presses "&Next tip", Escape closes.
    {
        TTipOfTheDayForm tip(Settings().TipFile);
        tip.show();
        QTest::keyClick(&tip, Qt::Key_Return);
        EXPECT_EQ(tip.TipText(), QStringLiteral("c"));
        QTest::keyClick(&tip, Qt::Key_Escape);
        EXPECT_FALSE(tip.isVisible());
        EXPECT_EQ(tip.result(), int(QDialog::Rejected));
        EXPECT_EQ(tip.Outcome(), TTipOfTheDayForm::Closed);
    }

    // "New &Version..." ends the dialog and runs the update check, which says it is not there.
    Modal.Queue([](QDialog& d) {
        dynamic_cast<TTipOfTheDayForm&>(d).NewVersionButton()->click();
        return d.result();
    });
    FindCommand(*Form, QStringLiteral("HelpTipItem"))->trigger();
    const QStringList expected{QStringLiteral("Checking for a new version is not available in Ovalin.")};
    EXPECT_EQ(Boxes.Texts(), expected);
    Boxes.Clear();
    FindCommand(*Form, QStringLiteral("HelpNewVersionItem"))->trigger();
    EXPECT_EQ(Boxes.Texts(), expected);

    // At start-up: nothing with the setting 0; with 1 the tip is shown and
    // the start goes on without waiting for it.
    Modal.Clear();
    Form->StartupIdle(QString());
    EXPECT_EQ(Form->findChild<TTipOfTheDayForm*>(), nullptr);
    auto other = std::make_unique<TOVLMainForm>();
    Settings().ShowOnStartup = 1;
    other->StartupIdle(QString());
    auto* tip = other->findChild<TTipOfTheDayForm*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->TipText(), QStringLiteral("b"));
    EXPECT_EQ(other->Overviews().size(), 1) << "the start went on behind the tip";
    EXPECT_TRUE(Modal.Shown().isEmpty()) << "not through a modal loop";
    QPointer<TTipOfTheDayForm> watch(tip);
    tip->NewVersionButton()->click();
    EXPECT_EQ(Boxes.Texts(), QStringList(expected + expected));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 2000)) << "it deletes itself";
    for (TMDIChild* o : other->Overviews())
        o->Document()->Modified = false;
}

TEST(TipFile, HoldsTwentyToThirtyTipsOneALine) {
    TTipList tips;
    tips.Load(SourceRoot() + QStringLiteral("/data/ovl.tip"));
    EXPECT_GE(tips.All().size(), 20);
    EXPECT_LE(tips.All().size(), 30);
    for (const QString& t : tips.All())
        EXPECT_GT(t.trimmed().size(), 20) << t.toStdString();
}

// Every link of every page leads to a page, and its #section to a name there.
TEST(HelpPages, EveryLinkAndTopicResolves) {
    const THelpIndex& index = THelpIndex::Builtin();
    ASSERT_GE(index.Pages().size(), 12);
    auto resolves = [&](const QString& from, const QString& link) {
        const QString file = link.section(QLatin1Char('#'), 0, 0);
        const QString section = link.section(QLatin1Char('#'), 1);
        const THelpPage* target = index.Page(file.isEmpty() ? from : file);
        if (target == nullptr)
            return false;
        if (section.isEmpty())
            return true;
        QFile html(index.Folder() + QLatin1Char('/') + target->File);
        html.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(html.readAll());
        return text.contains(QStringLiteral("name=\"%1\"").arg(section));
    };
    for (const THelpPage& p : index.Pages()) {
        EXPECT_FALSE(p.Title.isEmpty()) << p.File.toStdString();
        for (const QString& link : p.Links)
            EXPECT_TRUE(resolves(p.File, link)) << p.File.toStdString() << " -> " << link.toStdString();
    }
    // Every page is reached from the contents.
    const THelpPage* contents = index.Page(THelpIndex::ContentsFile());
    ASSERT_NE(contents, nullptr);
    for (const THelpPage& p : index.Pages()) {
        if (&p == contents)
            continue;
        EXPECT_TRUE(std::any_of(contents->Links.begin(), contents->Links.end(), [&](const QString& l) {
            return l.section('#', 0, 0) == p.File;
        })) << p.File.toStdString();
    }

    // Every topic a Help button of the program asks for has a page of its own.
    const QRegularExpression call(QStringLiteral("(ConnectHelpButton|ShowHelp)\\("));
    const QRegularExpression topic(QStringLiteral("QStringLiteral\\(\"(T[A-Za-z]+)\"\\)"));
    int topics = 0;
    for (QDirIterator it(SourceRoot() + QStringLiteral("/src/ui"), {QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            if (!line.contains(call))
                continue;
            for (auto m = topic.globalMatch(line); m.hasNext();) {
                const QString name = m.next().captured(1);
                ++topics;
                const QString target = THelpIndex::TopicTarget(name);
                EXPECT_NE(target, THelpIndex::ContentsFile()) << "no page for " << name.toStdString();
                EXPECT_TRUE(resolves(QString(), target)) << name.toStdString() << " -> " << target.toStdString();
            }
        }
    }
    EXPECT_GE(topics, 10);
    // The section the install wizard's last page refers to.
    EXPECT_TRUE(resolves(QString(), THelpIndex::TopicTarget(QStringLiteral("FontNames"))));
}

TEST(HelpPages, SearchNeedsAllWords) {
    const THelpIndex& index = THelpIndex::Builtin();
    const auto files = [&](const QString& text) {
        QStringList out;
        for (const THelpPage* p : index.Search(text))
            out << p->File;
        return out;
    };
    ASSERT_FALSE(files(QStringLiteral("kerning")).isEmpty());
    EXPECT_EQ(files(QStringLiteral("kerning")).first(), QStringLiteral("kerning.html"));
    EXPECT_EQ(files(QStringLiteral("KERNING")).first(), QStringLiteral("kerning.html")) << "case is ignored";
    // Both words on a page: the grayscale page, and not the kerning page.
    const QStringList both = files(QStringLiteral("gridfitting 65535"));
    EXPECT_TRUE(both.contains(QStringLiteral("grayscale.html")));
    EXPECT_FALSE(both.contains(QStringLiteral("kerning.html")));
    EXPECT_TRUE(files(QStringLiteral("kerning xyzzy")).isEmpty());
    EXPECT_TRUE(files(QStringLiteral("   ")).isEmpty());
    EXPECT_EQ(THelpIndex::Words(QStringLiteral(" Glyph  glyph editor ")), (QStringList{"glyph", "editor"}));
    // Plain text: tags gone, entities decoded.
    EXPECT_EQ(HtmlToPlainText(QStringLiteral("<head><title>x</title></head><p>A &amp; B&nbsp;&lt;c&gt;</p>")),
              QStringLiteral("A & B <c>"));
}

using HelpWindow = UiFixture;

TEST_F(HelpWindow, ContentsSearchAndMarks) {
    THelpWindow* help = Form->Help().HelpWindow();
    FindCommand(*Form, QStringLiteral("HelpContentsItem"))->trigger();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("index.html"));
    EXPECT_GT(help->Contents()->count(), 12);

    FindCommand(*Form, QStringLiteral("HelpSearchItem"))->trigger();
    QApplication::setActiveWindow(help);
    EXPECT_TRUE(QTest::qWaitFor([&] { return help->SearchField()->hasFocus(); }, 2000));

    QTest::keyClicks(help->SearchField(), QStringLiteral("kerning"));
    QTest::keyClick(help->SearchField(), Qt::Key_Return);
    ASSERT_GT(help->Results()->count(), 0);
    EXPECT_EQ(help->Results()->item(0)->text(), QStringLiteral("Kerning"));
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("kerning.html"));
    EXPECT_GT(help->MarkCount(), 3) << "each 'kerning' of the page is marked";

    // A result that is not the first, and a search that finds nothing.
    if (help->Results()->count() > 1) {
        QListWidgetItem* second = help->Results()->item(1);
        emit help->Results()->itemClicked(second);
        EXPECT_NE(help->CurrentPage(), QStringLiteral("kerning.html"));
        EXPECT_GT(help->MarkCount(), 0);
    }
    help->Search(QStringLiteral("kerning xyzzy"));
    ASSERT_EQ(help->Results()->count(), 1);
    EXPECT_EQ(help->Results()->item(0)->flags(), Qt::NoItemFlags);

    // A link followed drops the marks; Escape closes the window.
    help->Search(QStringLiteral("kerning"));
    const QUrl menus(QStringLiteral("qrc:/help/menus.html"));
    emit help->Browser()->anchorClicked(menus);
    help->Browser()->setSource(menus);
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("menus.html"));
    EXPECT_EQ(help->MarkCount(), 0) << "the menus page names kerning, but no search led there";
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
}

// Runs `dialog` modally for real, presses its Help button while it is open,
// and checks that the help window shows `page` and answers the mouse.
void HelpOverModal(THelpCommands& commands, QDialog& dialog, const QString& page, bool closeHelp = true) {
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
        ran = true;
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        EXPECT_NE(buttons, nullptr);
        if (buttons != nullptr)
            buttons->button(QDialogButtonBox::Help)->click();
        THelpWindow* help = commands.HelpWindow();
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->CurrentPage(), page) << dialog.metaObject()->className();
        // A click given to the window, as the window system gives it, goes
        // through the modal check: a blocked window drops it.
        help->Browser()->setSource(QUrl(QStringLiteral("qrc:/help/menus.html")));
        auto* home = help->findChild<QPushButton*>(QStringLiteral("HelpHome"));
        // A press an earlier test left without its release would send this
        // click to the window of that press.
        for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            if (QTestPrivate::qtestMouseButtons.testFlag(b))
                QTest::mouseRelease(help->windowHandle(), b, {}, QPoint(1, 1));
        QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, home->mapTo(help, home->rect().center()));
        EXPECT_EQ(help->CurrentPage(), QStringLiteral("index.html"))
            << "the help window is blocked by " << dialog.metaObject()->className();
        if (closeHelp)
            help->close();
        dialog.reject();
    });
    TQtModalDialogs real;
    real.Exec(dialog);
    EXPECT_TRUE(ran);
}

TEST_F(HelpWindow, HelpButtonsWorkOverTheirModalDialogs) {
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("help.ttf")));
    TFTfont& font = *Form->CurrentOverview()->Document();
    {
        TOVLOptionsForm options(Form.get());
        HelpOverModal(Form->Help(), options, QStringLiteral("preferences.html"));
    }
    {
        TFontInfoDlg info(font, Form.get());
        HelpOverModal(Form->Help(), info, QStringLiteral("overview.html#info"));
    }
    {
        TKerningForm kerning(font, Form.get());
        HelpOverModal(Form->Help(), kerning, QStringLiteral("kerning.html"));
    }
    // The help window stays open when its dialog goes, and serves the next dialog.
    {
        TOVLOptionsForm options(Form.get());
        HelpOverModal(Form->Help(), options, QStringLiteral("preferences.html"), false);
    }
    EXPECT_TRUE(Form->Help().HelpWindow()->isVisible());
    {
        TFontInfoDlg info(font, Form.get());
        HelpOverModal(Form->Help(), info, QStringLiteral("overview.html#info"));
    }
    FindCommand(*Form, QStringLiteral("HelpContentsItem"))->trigger();
    EXPECT_EQ(Form->Help().HelpWindow()->CurrentPage(), QStringLiteral("index.html"));
}

// Pictures under a real X server (the ui_xvfb_windows test).
using RealX = UiFixture;

TEST_F(RealX, TipAndHelp) {
    OVL_NEED_X_DISPLAY();
    Form->Files().OpenFontFile(CopyOfDejaVu(QStringLiteral("shot.ttf")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    Settings().TipFile = SourceRoot() + QStringLiteral("/data/ovl.tip");
    Settings().ShowOnStartup = 1;
    auto* tip = Form->Help().ShowStartupTip();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip));
    EXPECT_TRUE(SaveScreenshot(SettledScreen(tip), QStringLiteral("tip")));
    tip->reject();

    THelpWindow* help = Form->Help().HelpWindow();
    help->ShowContents();
    help->Search(QStringLiteral("kerning pair"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_TRUE(SaveScreenshot(SettledGrab(help), QStringLiteral("help")));
    help->close();
}

}  // namespace
