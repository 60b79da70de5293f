// A stand-in for the program entry, for the hand-over tests:
//   ovalin_instance_helper <server name> [arguments...]
// Prints "handed-over" and exits 0 when the argument went to a running
// instance; prints "listening" when it became the first instance, then
// serves one request, prints "opened:<path>" and exits 0; prints
// "independent" and exits 2 otherwise.
#include "platform/singleinstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return 64;
    ovl::TSingleInstance instance(args.takeFirst());
    if (instance.HandOverOrListen(args)) {
        std::printf("handed-over\n");
        return 0;
    }
    if (!instance.IsListening()) {
        std::printf("independent\n");
        return 2;
    }
    QObject::connect(&instance, &ovl::TSingleInstance::OpenFileRequested, &app, [](const QString& path) {
        std::printf("opened:%s\n", path.toUtf8().constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    instance.SetStartupComplete(true);
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}
