/*
 * Starts programs detached and opens local files and folders with QDesktopServices.
 */
#include "platform/launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ovl {

bool StartProgram(const QString& program, const QStringList& arguments) {
    if (program.isEmpty())
        return false;
    QString executable = program;
    // A name without '/' is looked up in PATH. A path containing '/' is used as given, and it must
    // be executable.
    if (!program.contains(QLatin1Char('/')))
        executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty() || !QFileInfo(executable).isExecutable())
        return false;
    return QProcess::startDetached(executable, arguments);
}

bool OpenLocalPath(const QString& path) {
    if (path.isEmpty())
        return false;
    // Relative paths are made absolute against the current folder before becoming a file URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

}  // namespace ovl
