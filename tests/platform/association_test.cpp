/*
 * Tests how the program makes itself the user's default handler for TrueType fonts in the
 * mimeapps.list file and later puts the earlier default back. The text helpers DesktopEntryText,
 * IniValue and SetIniValue are checked on strings alone. The fixture tests call SetTtfAssociation
 * with an INI settings object and a set of paths inside a temporary folder, so the user's real
 * files are never touched. Each fixture test turns the association on and then off, and reads the
 * stored previous values back through previous().
 */
#include "platform/association.h"
#include "platform/files.h"
#include "platform/settings.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ovl;

namespace {

QString Read(const QString& path) {
    QByteArray data;
    ReadWholeFile(path, data);
    return QString::fromUtf8(data);
}

// Every path the fixture hands out lies inside `dir`, so each test starts from an empty config and
// applications folder, and both folders disappear with the fixture.
class AssociationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TAssociationPaths paths;
    std::unique_ptr<QSettings> settings;

    void SetUp() override {
        paths.ConfigHome = dir.filePath(QStringLiteral("config"));
        paths.ApplicationsFolder = dir.filePath(QStringLiteral("data/applications"));
        // The program path contains a space, which forces the Exec line to be quoted. The check at
        // the first fixture test expects the quoted form.
        paths.ProgramPath = QStringLiteral("/opt/Velloran/Ovalin 1.0/ovalin");
        QDir().mkpath(paths.ConfigHome);
        QDir().mkpath(paths.ApplicationsFolder);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    }
    QString mimeApps() const { return paths.ConfigHome + QStringLiteral("/mimeapps.list"); }
    void writeMimeApps(const QString& text) { ASSERT_TRUE(WriteFileAtomically(mimeApps(), text.toUtf8())); }
    // Returns nullopt when the setting is absent, which is different from a stored empty string.
    // The tests rely on this difference: one expects an empty value and another expects no value
    // at all.
    std::optional<QString> previous(const char* name) {
        QString v;
        if (!ReadSettingString(*settings, QLatin1String(kSubkeyDefaultSettings), QLatin1String(name), v))
            return std::nullopt;
        return v;
    }
};

}  // namespace

// Each case is the path and then the Exec value exactly as written in the file. The whole path is
// wrapped in double quotes. A quote, `$` or backtick gets two backslashes before it, a backslash
// becomes four, and `%` is doubled. The field code " %f" follows the path.
TEST(DesktopEntry, ExecArgumentsAreQuotedAndEscaped) {
    const struct {
        const char* path;
        const char* exec;  // as it appears in the file
    } cases[] = {
        {"/usr/bin/ovalin", R"("/usr/bin/ovalin")"},
        {"/opt/My Apps/ovalin", R"("/opt/My Apps/ovalin")"},
        {"/opt/a\"b/ovalin", R"("/opt/a\\"b/ovalin")"},
        {"/opt/$HOME/`x`/ovalin", R"("/opt/\\$HOME/\\`x\\`/ovalin")"},
        {"/opt/back\\slash/ovalin", R"("/opt/back\\\\slash/ovalin")"},
        {"/opt/100%/ovalin", R"("/opt/100%%/ovalin")"},
    };
    for (const auto& c : cases) {
        const QString text = DesktopEntryText(QString::fromUtf8(c.path));
        EXPECT_EQ(IniValue(text, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")),
                  QString::fromUtf8(c.exec) + QStringLiteral(" %f"))
            << c.path;
        // Whatever the path, every entry must declare the font/ttf MIME type.
        EXPECT_TRUE(text.contains(QLatin1String("MimeType=font/ttf;")));
    }
}

// The same key also appears in [Added Associations], and the file starts with a comment. Only the
// line for that key under the named section may change.
TEST(DesktopEntry, SetIniValueKeepsEverythingElse) {
    const QString original = QStringLiteral(
        "# mine\n[Added Associations]\nfont/ttf=a.desktop;\n\n[Default Applications]\ntext/plain=ed.desktop\n"
        "font/ttf=b.desktop;\n\n[Removed Associations]\nimage/png=c.desktop\n");
    const QString set = SetIniValue(original, QStringLiteral("Default Applications"), QStringLiteral("font/ttf"),
                                    QStringLiteral("ovalin.desktop;"));
    EXPECT_EQ(set, QString(original).replace(QStringLiteral("font/ttf=b.desktop;"),
                                             QStringLiteral("font/ttf=ovalin.desktop;")));
    // Passing nullopt removes the whole line, including its newline. The same key in the other
    // section survives.
    const QString removed =
        SetIniValue(set, QStringLiteral("Default Applications"), QStringLiteral("font/ttf"), std::nullopt);
    EXPECT_EQ(removed, QString(original).remove(QStringLiteral("font/ttf=b.desktop;\n")));
    EXPECT_EQ(IniValue(removed, QStringLiteral("Added Associations"), QStringLiteral("font/ttf")),
              QStringLiteral("a.desktop;"));

    // A section that is missing is appended after a blank line. With empty input, in the next
    // check, the section starts the text with no blank line before it.
    const QString added = SetIniValue(QStringLiteral("[Other]\nx=1\n"), QStringLiteral("Default Applications"),
                                      QStringLiteral("font/ttf"), QStringLiteral("o.desktop;"));
    EXPECT_EQ(added, QStringLiteral("[Other]\nx=1\n\n[Default Applications]\nfont/ttf=o.desktop;\n"));
    EXPECT_EQ(SetIniValue(QString(), QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")),
              QStringLiteral("[S]\nk=v\n"));
}

TEST_F(AssociationTest, AssociateTwiceThenRestoreThePreviousDefault) {
    writeMimeApps(QStringLiteral("[Default Applications]\nfont/ttf=viewer.desktop;\ntext/plain=ed.desktop\n"));
    ASSERT_TRUE(WriteFileAtomically(paths.ApplicationsFolder + QStringLiteral("/viewer.desktop"),
                                    "[Desktop Entry]\nName=Viewer\nExec=fontviewer %u\n"));

    ASSERT_TRUE(SetTtfAssociation(*settings, true, paths));
    EXPECT_EQ(UserTtfDefault(paths), QStringLiteral("ovalin.desktop;"));
    EXPECT_EQ(previous("PreviousTTFAssociation1"), QStringLiteral("viewer.desktop;"));
    EXPECT_EQ(previous("PreviousTTFAssociation2"), QStringLiteral("fontviewer %u"));
    const QString desktop = Read(paths.ApplicationsFolder + QStringLiteral("/ovalin.desktop"));
    EXPECT_EQ(IniValue(desktop, QStringLiteral("Desktop Entry"), QStringLiteral("Exec")),
              QStringLiteral("\"/opt/Velloran/Ovalin 1.0/ovalin\" %f"));

    // The second time the program's own entry must not become "the previous one".
    ASSERT_TRUE(SetTtfAssociation(*settings, true, paths));
    EXPECT_EQ(previous("PreviousTTFAssociation1"), QStringLiteral("viewer.desktop;"));

    // Restoring writes viewer.desktop back, so the file matches the original byte for byte, and it
    // deletes both stored values.
    ASSERT_TRUE(SetTtfAssociation(*settings, false, paths));
    EXPECT_EQ(Read(mimeApps()),
              QStringLiteral("[Default Applications]\nfont/ttf=viewer.desktop;\ntext/plain=ed.desktop\n"));
    EXPECT_FALSE(previous("PreviousTTFAssociation1"));
    EXPECT_FALSE(previous("PreviousTTFAssociation2"));
}

// With no earlier font/ttf default, PreviousTTFAssociation1 is stored as an empty string.
// Restoring then removes the font/ttf line instead of writing an empty value.
TEST_F(AssociationTest, WithoutAPreviousDefaultRestoringRemovesTheLine) {
    writeMimeApps(QStringLiteral("[Default Applications]\ntext/plain=ed.desktop\n"));
    ASSERT_TRUE(SetTtfAssociation(*settings, true, paths));
    EXPECT_EQ(UserTtfDefault(paths), QStringLiteral("ovalin.desktop;"));
    EXPECT_EQ(previous("PreviousTTFAssociation1"), QString());
    EXPECT_TRUE(previous("PreviousTTFAssociation2"));  // the preferences dialog offers to restore

    ASSERT_TRUE(SetTtfAssociation(*settings, false, paths));
    EXPECT_EQ(Read(mimeApps()), QStringLiteral("[Default Applications]\ntext/plain=ed.desktop\n"));
}

// With no mimeapps.list, associating creates one holding only the section and the program's line.
// Restoring leaves no font/ttf default at all.
TEST_F(AssociationTest, NoMimeAppsFileYet) {
    ASSERT_TRUE(SetTtfAssociation(*settings, true, paths));
    EXPECT_EQ(Read(mimeApps()), QStringLiteral("[Default Applications]\nfont/ttf=ovalin.desktop;\n"));
    ASSERT_TRUE(SetTtfAssociation(*settings, false, paths));
    EXPECT_FALSE(UserTtfDefault(paths));
}

// Another program changes the default after the association is made. Restoring must keep
// other.desktop and not bring back viewer.desktop.
TEST_F(AssociationTest, ADefaultChosenElsewhereMeanwhileIsLeftAlone) {
    writeMimeApps(QStringLiteral("[Default Applications]\nfont/ttf=viewer.desktop;\n"));
    ASSERT_TRUE(SetTtfAssociation(*settings, true, paths));
    writeMimeApps(QStringLiteral("[Default Applications]\nfont/ttf=other.desktop;\n"));
    ASSERT_TRUE(SetTtfAssociation(*settings, false, paths));
    EXPECT_EQ(UserTtfDefault(paths), QStringLiteral("other.desktop;"));
}
