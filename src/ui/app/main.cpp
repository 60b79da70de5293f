// Program entry: hand the file to a running instance, or become the running
// instance, create the main window and open the command-line file at the
// first idle moment.
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <exception>

#include "app/file_dialogs.h"
#include "app/mainform.h"
#include "platform/messages.h"
#include "platform/settings.h"
#include "platform/singleinstance.h"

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

}  // namespace

int main(int argc, char** argv) {
    TOvlApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velloran"));
    QApplication::setApplicationName(QStringLiteral("Ovalin"));
    QApplication::setApplicationVersion(QStringLiteral(OVALIN_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("ovalin"));

    const QStringList arguments = QApplication::arguments().mid(1);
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
