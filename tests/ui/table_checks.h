// Reading a saved font back with tools nobody here wrote: ots-sanitize (its
// exit status and its messages, as it exits 0 even when it drops a table)
// and fontTools (through the system's Python).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ovl::test {

struct TOtsVerdict {
    bool Ran = false;
    int ExitCode = -1;
    QStringList Lines;  // its WARNING and ERROR lines
    // Exit 0 and no line that reports an error or a dropped table.
    bool Clean() const {
        if (!Ran || ExitCode != 0)
            return false;
        for (const QString& l : Lines)
            if (l.contains(QStringLiteral("ERROR"), Qt::CaseInsensitive) ||
                l.contains(QStringLiteral("discard"), Qt::CaseInsensitive) ||
                l.contains(QStringLiteral("Dropping"), Qt::CaseInsensitive))
                return false;
        return true;
    }
};

inline TOtsVerdict OtsSanitize(const QString& path) {
    TOtsVerdict v;
    QProcess p;
    p.start(QStringLiteral("ots-sanitize"), {path, QStringLiteral("/dev/null")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return v;
    v.Ran = true;
    v.ExitCode = p.exitCode();
    for (const QString& l :
         QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            v.Lines << l.trimmed();
    return v;
}

// Runs `body` with `font` bound to fontTools' TTFont of `path`; returns what
// it prints, or "ERROR: ..." when Python fails.
inline QString FontTools(const QString& path, const QString& body) {
    QProcess p;
    const QString script =
        QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\nfont = TTFont(sys.argv[1])\n") + body;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(120000))
        return QStringLiteral("ERROR: timeout");
    if (p.exitCode() != 0)
        return QStringLiteral("ERROR: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace ovl::test
