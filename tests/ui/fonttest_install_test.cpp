// Font > Install into the user's fonts folder, read back through fontconfig
// (fc-list, the Installed Fonts list) under the test's own configuration
// (fonttest_install_main.cpp).
#include "ui_fixture.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>

#include "fonttest/font_test.h"
#include "fonttest/install_wizard.h"
#include "fonttest/view_current_form.h"
#include "platform/fonts.h"
#include "real_x.h"
#include "screenshot.h"

using namespace ovl;
using namespace ovl::test;

namespace {

// Gives every full-name record of the font `full`, every family record "Ovalin Test".
void Rename(TFTfont& doc, const std::string& full) {
    // Record indices run from 1 to RecordCount. Only full names (ID 4) and family names (IDs 1 and
    // 16) are rewritten, and every other ID skips SetRecord, so the rest of the name table is left
    // as it was.
    for (size_t i = 1; i <= doc.Name->RecordCount(); ++i) {
        TOneRec r = doc.Name->GetRecord(i);
        if (r.nameID == 4)
            r.text = full;
        else if (r.nameID == 1 || r.nameID == 16)
            r.text = "Ovalin Test";
        else
            continue;
        doc.Name->SetRecord(r);
    }
}

// The files fc-list (a separate program, reading the same configuration)
// lists under the full name.
QStringList FcList(const QString& full) {
    // The EXPECT on waitForFinished records a timeout but does not return, so a hung fc-list
    // yields whatever output was read, usually an empty list.
    QProcess p;
    p.start(QStringLiteral("fc-list"), {QStringLiteral(":fullname=") + full, QStringLiteral("file")});
    EXPECT_TRUE(p.waitForFinished(60000));
    QStringList files;
    // Each output line is the file followed by a colon; trimming and then chopping that colon
    // leaves the bare path. For example, "/h/data/fonts/one.ttf: " becomes
    // "/h/data/fonts/one.ttf".
    for (const QString& line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString f = line.trimmed();
        if (f.endsWith(QLatin1Char(':')))
            f.chop(1);
        files << f;
    }
    return files;
}

// A missing or unreadable file gives an empty array. The comparisons against an earlier Contents
// still run and fail, rather than throwing.
QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Receives what the desktop would open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // One entry is added per URL handed to the "file" handler, in the order they arrive.
    QList<QUrl> Urls;
public slots:
    // Q_OBJECT and the moc include at the end of the file make this slot callable by the name
    // "Open" that setUrlHandler receives.
    void Open(const QUrl& url) { Urls << url; }
};

class Install : public UiFixture {
protected:
    // Emptying the folder and refreshing the cache before each test keeps fonts installed by an
    // earlier test or run out of fc-list and the Installed Fonts list.
    void SetUp() override {
        UiFixture::SetUp();
        // The folder the test's fontconfig reads.
        UserFolder = UserFontsFolder();
        QDir(UserFolder).removeRecursively();
        QDir().mkpath(UserFolder);
        RefreshFontCache(UserFolder);
        // The install target is set with a trailing slash, while UserFolder itself has none; the
        // tests build paths as UserFolder + "/name".
        Settings().WindowsFontsFolder = UserFolder + QLatin1Char('/');
        Settings().CopyToFontsFolder = true;
    }
    // Removal is followed by mkpath and a cache refresh, so the next test's fontconfig sees an
    // existing, empty folder.
    void TearDown() override {
        QDir(UserFolder).removeRecursively();
        QDir().mkpath(UserFolder);
        RefreshFontCache(UserFolder);
        UiFixture::TearDown();
    }
    // A DejaVu Sans copy in the work folder named `full`, open in the frame.
    TFTfont& OpenNamed(const QString& file, const std::string& full) {
        const QString path = CopyOfDejaVu(file);
        Form->Files().OpenFontFile(path);
        TFTfont& doc = *Form->CurrentOverview()->Document();
        Rename(doc, full);
        // Rename marks the document as changed. Clearing the flag keeps the wizard from asking to
        // overwrite the document, which it does in the test that sets Modified back to true.
        doc.Modified = false;
        return doc;
    }
    // Runs Font > Install; `drive` works the wizard and says how it ends.
    void RunWizard(const std::function<void(TFontInstallWizardForm&)>& drive) {
        // The handler is queued before the trigger because the wizard runs modally inside
        // trigger(). The result is preset to Rejected, so a drive that neither finishes nor
        // accepts returns Rejected.
        Modal.Queue([&](QDialog& d) {
            auto* w = qobject_cast<TFontInstallWizardForm*>(&d);
            EXPECT_NE(w, nullptr);
            if (!w)
                return int(QDialog::Rejected);
            d.setResult(QDialog::Rejected);
            drive(*w);
            return d.result();
        });
        // Pending() being false afterwards shows that the queued handler was used, meaning the
        // wizard actually opened.
        FindCommand(*Form, QStringLiteral("FontInstallItem"))->trigger();
        EXPECT_FALSE(Modal.Pending());
    }
    QString UserFolder;
};

TEST_F(Install, ACopyInTheFontsFolderIsFoundByFontconfigAndListed) {
    OpenNamed(QStringLiteral("one.ttf"), "Ovalin Test One");
    const QString target = UserFolder + QStringLiteral("/one.ttf");
    // A font not yet installed skips page 2, which is only for an existing installation. Next goes
    // from page 1 straight to page 3, and the second Next installs.
    RunWizard([&](TFontInstallWizardForm& w) {
        EXPECT_EQ(w.Page(), 1);
        EXPECT_TRUE(w.CopyBox()->isChecked() && w.CopyBox()->isEnabled());
        EXPECT_TRUE(w.Info().contains(
            QStringLiteral("The font named \"Ovalin Test One\" will be installed and located at: \"") + target +
            QStringLiteral("\".\n\r\n\r")));
        EXPECT_EQ(w.Hint(),
                  QStringLiteral("Click Next to continue with the installation, or click Cancel to exit this Wizard."));
        w.NextButton()->click();
        EXPECT_EQ(w.Page(), 3);  // not installed yet
        EXPECT_EQ(w.NextButton()->text(), QStringLiteral("&Install"));
        w.NextButton()->click();
    });
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Font successfully installed.")});
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(FcList(QStringLiteral("Ovalin Test One")), QStringList{target});
    // The family is "Ovalin Test", set by Rename for IDs 1 and 16, not the full name.
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Ovalin Test")));
    TInstalledFontsDlg list(nullptr);
    const auto& fonts = list.Model().Fonts();
    // The entry must match both the full name and the target file. This excludes any other font
    // that happens to carry the same full name.
    const auto one = std::find_if(fonts.begin(), fonts.end(), [&](const TInstalledFont& f) {
        return f.FullName == QStringLiteral("Ovalin Test One") && f.File == target;
    });
    ASSERT_NE(one, fonts.end());
    // Choosing it shows its file beside "Filename:"; a double-click is OK.
    list.List()->setCurrentRow(int(one - fonts.begin()));
    EXPECT_EQ(list.FileNameLabel()->text(), target);
    emit list.List()->itemDoubleClicked(list.List()->currentItem());
    EXPECT_EQ(list.result(), QDialog::Accepted);
    EXPECT_EQ(list.Path(), target);

    // Again: the font is installed at the target; overwriting refused
    // changes nothing and the wizard stays ready.
    Boxes.Clear();
    const QByteArray before = Contents(target);
    const QDateTime written = QFileInfo(target).lastModified();
    // With the font already at the target, Next from page 1 now stops on page 2. The launch box is
    // unchecked there because the new version goes to the same location.
    RunWizard([&](TFontInstallWizardForm& w) {
        w.NextButton()->click();
        EXPECT_EQ(w.Page(), 2);
        EXPECT_FALSE(w.LaunchBox()->isChecked());
        EXPECT_TRUE(w.Info().startsWith(
            QStringLiteral("The font \"Ovalin Test One\" is already installed. Currently the file is located at: \"") +
            target +
            QStringLiteral(
                "\".\n\r\n\rThis wizard will install the new version at the same location as the previous version.")));
        // The Back and Next steps check page order both ways: 2 back to 1, then 1 to 2 to 3, then
        // 3 back to 2.
        w.BackButton()->click();
        EXPECT_EQ(w.Page(), 1);
        w.NextButton()->click();
        w.NextButton()->click();
        EXPECT_EQ(w.Page(), 3);
        w.BackButton()->click();
        EXPECT_EQ(w.Page(), 2);
        w.NextButton()->click();
        // The queued No answers the overwrite question raised by Install. The wizard then stays on
        // page 3, and is either still open or closed as Rejected.
        Boxes.QueueAnswer(TMsgButton::No);
        w.NextButton()->click();
        EXPECT_EQ(w.Page(), 3);
        EXPECT_TRUE(w.isVisible() || w.result() == QDialog::Rejected);
    });
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Do you want to overwrite ") + target + QLatin1Char('?')});
    // The comparison covers both bytes and modification time, so even rewriting identical bytes
    // would be caught.
    EXPECT_EQ(Contents(target), before);
    EXPECT_EQ(QFileInfo(target).lastModified(), written);
}

TEST_F(Install, WithoutCopyingTheFontsFolderGetsALinkUnderAFreeName) {
    // With copying off, the target is the document itself, and the fonts folder only receives a
    // link to it.
    Settings().CopyToFontsFolder = false;
    TFTfont& doc = OpenNamed(QStringLiteral("two.ttf"), "Ovalin Test Two");
    // Set back to true so that installing first asks to save the document over itself. That prompt
    // is the first of the two expected boxes.
    doc.Modified = true;
    const QString document = Dir.filePath(QStringLiteral("two.ttf"));
    // Someone else's file already has the name: it stays.
    QFile other(UserFolder + QStringLiteral("/two.ttf"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a font");
    other.close();
    RunWizard([&](TFontInstallWizardForm& w) {
        EXPECT_FALSE(w.CopyBox()->isChecked());
        EXPECT_TRUE(w.Info().contains(QStringLiteral("located at: \"") + document + QLatin1Char('"')));
        w.NextButton()->click();
        Boxes.QueueAnswer(TMsgButton::Yes);  // the document is saved over itself
        w.NextButton()->click();
    });
    EXPECT_EQ(Boxes.Texts(), (QStringList{QStringLiteral("Do you want to overwrite ") + document + QLatin1Char('?'),
                                          QStringLiteral("Font successfully installed.")}));
    // "two.ttf" is taken by the unrelated file, so the link gets the suffix "-2" before the
    // extension. The unrelated file keeps its bytes.
    const QString link = UserFolder + QStringLiteral("/two-2.ttf");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), document);
    EXPECT_EQ(Contents(other.fileName()), QByteArray("not a font"));
    // fc-list reports the link's path, not the document it points to.
    EXPECT_EQ(FcList(QStringLiteral("Ovalin Test Two")), QStringList{link});
    EXPECT_FALSE(doc.Modified);
    // The setting follows the box after a successful installation.
    EXPECT_FALSE(Settings().CopyToFontsFolder);
    // The stored value is read back from the settings store, not only from the in-memory
    // Settings(). This shows the choice is written out, as "0" for false.
    auto store = OpenUserSettings();
    QString stored;
    ReadSettingString(*store, QLatin1String(kSubkeyDefaultSettings), QStringLiteral("Copy to Fonts Folder"), stored);
    EXPECT_EQ(stored, QStringLiteral("0"));
}

TEST_F(Install, AnUntitledFontIsCopiedUnderASafeName) {
    // An untitled font has no file to link to, so the copy box is checked and cannot be unchecked.
    Form->Files().NewFont(TTemplateKind::Unicode);
    TFTfont& doc = *Form->CurrentOverview()->Document();
    ASSERT_TRUE(doc.HasOS2());
    // The full name becomes the file name. Slashes and dots are dropped, so "../x/Evil" gives
    // "xEvil.ttf" inside the folder.
    Rename(doc, "../x/Evil");
    const QString target = UserFolder + QStringLiteral("/xEvil.ttf");
    RunWizard([&](TFontInstallWizardForm& w) {
        EXPECT_TRUE(w.CopyBox()->isChecked());
        EXPECT_FALSE(w.CopyBox()->isEnabled());
        EXPECT_EQ(w.Model().TargetPath(), target);
        w.NextButton()->click();
        w.NextButton()->click();
    });
    EXPECT_EQ(Boxes.Texts(), QStringList{QStringLiteral("Font successfully installed.")});
    EXPECT_TRUE(QFileInfo(target).isFile());
    // No "x" folder appears beside the fonts folder, and the fonts folder holds exactly one file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(UserFolder).absolutePath() + QStringLiteral("/x")));
    EXPECT_EQ(QDir(UserFolder).entryList(QDir::Files), QStringList{QStringLiteral("xEvil.ttf")});
    EXPECT_TRUE(Form->CurrentOverview()->Untitled());

    const struct {
        const char* full;
        const char* file;
    } names[] = {{"a/b\\c", "abc.ttf"},       {"..", "Noname.ttf"},
                 {"...hidden", "hidden.ttf"}, {"\x01\x1f", "Noname.ttf"},
                 {"", "Noname.ttf"},          {"Tab\there", "Tabhere.ttf"},
                 {"..\\..\\etc", "etc.ttf"},  {"Sans Bold", "Sans Bold.ttf"}};
    // The cases show that slashes, backslashes, leading dots and control characters are removed. A
    // name left empty, such as "..", "\x01\x1f" or "", becomes "Noname.ttf". Spaces are kept.
    for (const auto& n : names)
        EXPECT_EQ(TFontInstallModel::SafeFileName(QString::fromUtf8(n.full)), QString::fromUtf8(n.file)) << n.full;
    // Names are cut to 64 characters before ".ttf" is added, so 100 W's give 64 W's plus ".ttf".
    EXPECT_EQ(TFontInstallModel::SafeFileName(QString(100, QLatin1Char('W'))),
              QString(64, QLatin1Char('W')) + QStringLiteral(".ttf"));
}

TEST_F(Install, AFolderFontconfigDoesNotReadFailsAndLeavesNothing) {
    OpenNamed(QStringLiteral("three.ttf"), "Ovalin Test Three");
    const struct {
        QString folder;
        const char* error;
    } cases[] = {{Dir.filePath(QStringLiteral("unread/")), "Install Error [add]: "},
                 {Dir.filePath(QStringLiteral("three.ttf/sub/")), "Install Error [wri]: "}};
    for (const auto& c : cases) {
        Boxes.Clear();
        Settings().WindowsFontsFolder = c.folder;
        RunWizard([&](TFontInstallWizardForm& w) {
            w.NextButton()->click();
            EXPECT_EQ(w.Page(), 3);
            // A failed install leaves the wizard on page 3, not accepted, with exactly one message
            // naming the cleaned folder path.
            w.NextButton()->click();
            EXPECT_EQ(w.Page(), 3);
            EXPECT_NE(w.result(), QDialog::Accepted);
        });
        ASSERT_EQ(Boxes.Texts().size(), 1) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Boxes.Texts()[0].startsWith(QLatin1String(c.error))) << Boxes.Texts()[0].toStdString();
        EXPECT_TRUE(Boxes.Texts()[0].contains(QDir::cleanPath(c.folder))) << Boxes.Texts()[0].toStdString();
        // The folder is checked to be absent afterwards, so a failure does not leave the created
        // folder behind.
        EXPECT_FALSE(QFileInfo::exists(c.folder));
    }
    EXPECT_TRUE(FcList(QStringLiteral("Ovalin Test Three")).isEmpty());
}

TEST_F(Install, ANewVersionElsewhereOpensTheFontsFolder) {
    OpenNamed(QStringLiteral("four.ttf"), "Ovalin Test Four");
    // The first run copies the font into the fonts folder. The second, without the copy, then
    // targets the document, which is a different file from the installed one.
    RunWizard([&](TFontInstallWizardForm& w) {
        w.NextButton()->click();
        w.NextButton()->click();
    });
    ASSERT_TRUE(QFileInfo::exists(UserFolder + QStringLiteral("/four.ttf")));
    Boxes.Clear();
    TUrlCatcher catcher;
    // The "file" scheme is routed to the catcher, so opening the fonts folder is recorded instead
    // of reaching the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    const QString document = Dir.filePath(QStringLiteral("four.ttf"));
    RunWizard([&](TFontInstallWizardForm& w) {
        // Without the copy the target is the document: another file.
        w.CopyBox()->click();
        EXPECT_TRUE(w.Info().contains(QStringLiteral("located at: \"") + document + QLatin1Char('"')));
        w.NextButton()->click();
        EXPECT_EQ(w.Page(), 2);
        // Because the new version lands somewhere other than the installed copy, page 2 checks the
        // launch box. Finishing then opens the fonts folder, and no message box is shown.
        EXPECT_TRUE(w.LaunchBox()->isChecked());
        EXPECT_TRUE(w.Info().contains(QStringLiteral("This wizard will install the new version as: \"") + document +
                                      QStringLiteral("\"\n\r\n\r")));
        w.NextButton()->click();
        EXPECT_EQ(w.Page(), 3);
    });
    // The handler is unset before the ASSERT below can return, so the global handler never points
    // at the catcher after it is destroyed.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.Urls.size(), 1);
    // cleanPath removes any trailing slash from the URL's path, so it can equal UserFolder, which
    // has none.
    EXPECT_EQ(QDir::cleanPath(catcher.Urls[0].toLocalFile()), UserFolder);
    EXPECT_TRUE(Boxes.Texts().isEmpty());
}

// The windows on a real X display, written to build/screenshots/.
using RealXFontTest = Install;

void Grab(QWidget& w, const QString& name) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The grab covers the frame geometry, which includes the window's decorations, and is taken
    // from the screen rather than from the widget.
    EXPECT_TRUE(SaveScreenshot(Settled([&w] {
                                   const QRect f = w.frameGeometry();
                                   return w.screen()->grabWindow(0, f.x(), f.y(), f.width(), f.height()).toImage();
                               }),
                               name));
}

TEST_F(RealXFontTest, Screenshots) {
    OVL_NEED_X_DISPLAY();
    OpenNamed(QStringLiteral("shot.ttf"), "Ovalin Test Shot");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    // The first run shows pages 1 and 3 of a fresh install. The second run finds the font
    // installed, shows page 2, and rejects, so nothing is installed again.
    RunWizard([&](TFontInstallWizardForm& w) {
        w.show();
        Grab(w, QStringLiteral("install-1"));
        w.NextButton()->click();
        Grab(w, QStringLiteral("install-3"));
        w.NextButton()->click();
    });
    Boxes.Clear();
    RunWizard([&](TFontInstallWizardForm& w) {
        w.show();
        w.NextButton()->click();
        Grab(w, QStringLiteral("install-2"));
        w.reject();
    });
    // The row whose text is the full name is selected before the dialog is shown, so the
    // screenshot includes its file name.
    TInstalledFontsDlg list(Form.get());
    for (int i = 0; i < list.List()->count(); ++i)
        if (list.List()->item(i)->text() == QStringLiteral("Ovalin Test Shot"))
            list.List()->setCurrentRow(i);
    list.show();
    Grab(list, QStringLiteral("installed-fonts"));

    // The callback runs while the test window is open and grabs it before FontTestItemClick
    // returns.
    ASSERT_TRUE(FontTestItemClick(*Form->CurrentOverview()->Document(), Form.get(), [](TViewCurrentForm& v) {
        v.show();
        Grab(v, QStringLiteral("test-view"));
    }));
}

}  // namespace

#include "fonttest_install_test.moc"
