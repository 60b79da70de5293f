// What tools nobody here wrote read from a font the dialogs changed and
// saved: ots-sanitize's messages, FreeType loading every glyph, fontTools'
// reading of names, mappings and glyph names (read_back.py).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <string>

#include "../integration/ots.h"

namespace ovl::test {

// ots-sanitize's messages about `saved` that it did not have about `original`.
inline std::set<std::string> NewOtsMessages(const QString& original, const QString& saved) {
    const OtsResult a = Ots(original.toStdString());
    const OtsResult b = Ots(saved.toStdString());
    std::set<std::string> fresh;
    for (const std::string& m : b.messages)
        if (!a.messages.count(m))
            fresh.insert(m);
    if (!b.ok)
        fresh.insert("ots-sanitize failed");
    return fresh;
}

// FreeType's load errors over every glyph (tests/tools/ft_outlines).
inline QStringList FreeTypeErrors(const QString& font) {
    QProcess p;
    p.start(QStringLiteral(OVALIN_FT_OUTLINES), {font});
    p.waitForFinished(120000);
    QStringList errors;
    if (p.exitCode() != 0)
        errors << QStringLiteral("ft_outlines failed");
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral(" error ")))
            errors << line;
    return errors;
}

// fontTools' answers to read_back.py's queries, one line each.
inline QStringList FontTools(const QString& font, const QStringList& queries) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(OVALIN_TESTS_UI_DIR "/read_back.py"), font} + queries);
    p.waitForFinished(120000);
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitCode() != 0)
        return {QStringLiteral("read_back.py failed: ") + QString::fromUtf8(p.readAllStandardError())};
    QStringList lines = out.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The whole file, empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ft_outlines' lines in font units ("u <glyph id> ..."), by glyph id.
inline std::map<int, QString> UnscaledOutlines(const QString& font) {
    QProcess p;
    p.start(QStringLiteral(OVALIN_FT_OUTLINES), {font});
    p.waitForFinished(120000);
    std::map<int, QString> lines;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("u ")))
            lines[line.section(QLatin1Char(' '), 1, 1).toInt()] = line;
    return lines;
}

}  // namespace ovl::test
