// Prints where the program looks up a read-only data file (DataFilePath),
// under the program's own organisation and application names.
// Usage: data_file_path <file name>
#include <QCoreApplication>
#include <QTextStream>

#include "platform/files.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Velloran"));
    QCoreApplication::setApplicationName(QStringLiteral("Ovalin"));
    if (argc != 2)
        return 2;
    QTextStream(stdout) << ovl::DataFilePath(QString::fromLocal8Bit(argv[1])) << '\n';
    return 0;
}
