// Entry of the installation tests. fontconfig reads a configuration of the
// test's own, set before Qt or fontconfig start: the user's fonts folder
// below a temporary home, the DejaVu folder for the windows' text, and a
// cache folder of its own, so fc-cache never writes to the system's cache
// (CI runs as root, where /var/cache/fontconfig would be writable).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const char* platform = std::getenv("OVALIN_TEST_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QByteArray root = home.path().toLocal8Bit();
    setenv("HOME", root.constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    const QByteArray runtime = root + "/runtime";
    QDir().mkpath(QString::fromLocal8Bit(runtime));
    QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);

    const QByteArray fonts = root + "/data/fonts";
    QDir().mkpath(QString::fromLocal8Bit(fonts));
    QFile conf(QString::fromLocal8Bit(root + "/fonts.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return 1;
    conf.write(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
        "  <dir>" +
        fonts +
        "</dir>\n"
        "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
        "  <cachedir>" +
        root +
        "/fontconfig-cache</cachedir>\n"
        "</fontconfig>\n");
    conf.close();
    setenv("FONTCONFIG_FILE", (root + "/fonts.conf").constData(), 1);
    unsetenv("FONTCONFIG_PATH");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velloran"));
    QApplication::setApplicationName(QStringLiteral("Ovalin"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
