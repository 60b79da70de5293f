// Program entry: hand the file to a running instance, or become the running
// instance, create the main window and open the command-line file at the
// first idle moment.
#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <exception>

#include "app/file_dialogs.h"
#include "app/mainform.h"
#include "platform/allocator.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/singleinstance.h"
#include "widgets/icons.h"

namespace {

// An error that escapes a command is shown and the program goes on: losing
// every open font to one failed command would be worse than the error.
class TOvlApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            ovl::Messages().Error(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ovl::Messages().Error(QStringLiteral("Unexpected error"));
        }
        return false;
    }
};

void SetApplicationNames() {
    QCoreApplication::setOrganizationName(QStringLiteral("Velloran"));
    QCoreApplication::setApplicationName(QStringLiteral("Ovalin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(OVALIN_VERSION));
}

// The command line: options, then at most one font that is used (further
// ones are ignored). "--" ends the options, for a file whose name starts
// with a dash.
class TCommandLine {
public:
    TCommandLine()
        : Help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
               QStringLiteral("Show this help and exit.")),
          Version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Show the version and exit.")) {
        // "-help" as "--help"; Qt's own options are single-dash words too.
        Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        Parser.setApplicationDescription(QStringLiteral("Ovalin, an editor for TrueType fonts by Velloran."));
        Parser.addOption(Help);
        Parser.addOption(Version);
        Parser.addPositionalArgument(
            QStringLiteral("font"),
            QStringLiteral("A TrueType font file to open. When an Ovalin that was started with a font "
                           "is running, the font opens there and this command ends."),
            QStringLiteral("[font]"));
    }

    bool Parse(const QStringList& arguments) { return Parser.parse(arguments); }
    QStringList Fonts() const { return Parser.positionalArguments(); }
    // After a failed Parse: the unknown options that are not the window
    // system's (those the application object takes out of the command line).
    QStringList UnknownOptionsBesidesWindowSystems() const {
        static const QStringList qtOptions{"platform",      "platformpluginpath",
                                           "platformtheme", "plugin",
                                           "qmljsdebugger", "qwindowgeometry",
                                           "qwindowicon",   "qwindowtitle",
                                           "reverse",       "session",
                                           "display",       "geometry",
                                           "title",         "name",
                                           "style",         "stylesheet",
                                           "widgetcount",   "nograb",
                                           "dograb",        "sync",
                                           "visual",        "ncols",
                                           "cmap",          "testability",
                                           "fontengine",    "dialogs",
                                           "dpiawareness",  "darkmode"};
        QStringList unknown = Parser.unknownOptionNames();
        unknown.removeIf([](const QString& name) { return qtOptions.contains(name); });
        return unknown;
    }

    // Answers --help or --version on standard output; false when neither was asked.
    bool Answered() const {
        if (Parser.isSet(Help)) {
            std::fputs(Parser.helpText().toLocal8Bit().constData(), stdout);
            return true;
        }
        if (Parser.isSet(Version)) {
            std::printf("ovalin %s\n", OVALIN_VERSION);
            return true;
        }
        return false;
    }

    // A mistake in the command line, with the usage, on standard error.
    void Complain(const QString& error) const {
        std::fprintf(stderr, "ovalin: %s\n\n%s", qPrintable(error), qPrintable(Parser.helpText()));
    }
    void Complain() const { Complain(Parser.errorText()); }

private:
    QCommandLineParser Parser;
    QCommandLineOption Help;
    QCommandLineOption Version;
};

// True when an option stands before "--" (a lone "-" is a file name).
bool HasOptions(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    ovl::KeepLargeBlocksInProcess();
    // Help and version are answered before the window system is reached,
    // so that they work without a display.
    if (HasOptions(argc, argv)) {
        QCoreApplication core(argc, argv);
        SetApplicationNames();
        TCommandLine line;
        // The window system's options (-platform, -style, ...) are unknown
        // here; the application object below takes them out of the command line.
        if (!line.Parse(QCoreApplication::arguments())) {
            if (const QStringList unknown = line.UnknownOptionsBesidesWindowSystems(); !unknown.isEmpty()) {
                line.Complain(QStringLiteral("Unknown option: %1.").arg(unknown.join(QStringLiteral(", "))));
                return 2;
            }
        }
        if (line.Answered())
            return 0;
    }

    TOvlApplication app(argc, argv);
    SetApplicationNames();
    QGuiApplication::setDesktopFileName(QStringLiteral("ovalin"));
    // Every window, the dialogs and the font windows too, carries the program's icon.
    QApplication::setWindowIcon(ovl::ProgramIcon());

    TCommandLine line;
    if (!line.Parse(QApplication::arguments())) {
        line.Complain();
        return 2;
    }
    if (line.Answered())
        return 0;

    const QStringList arguments = line.Fonts();
    ovl::TSingleInstance instance;
    if (instance.HandOverOrListen(arguments))
        return 0;

    if (auto settings = ovl::OpenUserSettings())
        ovl::Settings().Load(*settings);
    if (ovl::Settings().ProductVersion.isEmpty())
        ovl::Settings().ProductVersion = QApplication::applicationVersion();

    ovl::TOvlFileDialogs fileDialogs;
    ovl::SetFileDialogs(&fileDialogs);

    ovl::TOVLMainForm form;
    QObject::connect(&instance, &ovl::TSingleInstance::OpenFileRequested, &form,
                     &ovl::TOVLMainForm::OnOpenFileRequested);
    form.RestorePlacement();

    // Only the first argument is used; it is made absolute now so that Save
    // writes where the file came from whatever the working folder becomes.
    const QString file = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).absoluteFilePath();
    // For CI and manual checks: grab the window once the first font is shown, then end.
    const QString screenshot = qEnvironmentVariable("OVALIN_SCREENSHOT");

    QTimer::singleShot(0, &form, [&form, file, screenshot] {
        form.StartupIdle(file);
        if (screenshot.isEmpty())
            return;
        QTimer::singleShot(800, &form, [&form, screenshot] {
            const bool saved = form.grab().toImage().save(screenshot);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });

    instance.SetStartupComplete(true);
    form.StartupComplete = true;
    const int code = app.exec();
    // With the screenshot variable the exit code tells whether the image was written.
    return screenshot.isEmpty() ? 0 : code;
}
