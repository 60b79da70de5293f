/*
 * Makes this program the handler of the font/ttf type, and undoes that. To take the type,
 * SetTtfAssociation writes a desktop entry, records the earlier default in two settings, and sets
 * the key in the user's mimeapps.list. To give it back, it restores or removes the key using the
 * first setting. IniValue and SetIniValue read and rewrite single keys of such files in place.
 * EffectiveTtfDefault and DesktopEntryExec find the program that held the type before, for the
 * second setting.
 */
#include "platform/association.h"

#include "platform/files.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ovl {

namespace {

const QString kDefaultApplications = QStringLiteral("Default Applications");

QString MimeAppsPath(const TAssociationPaths& paths) { return paths.ConfigHome + QStringLiteral("/mimeapps.list"); }

// A missing or unreadable file reads as empty text. IniValue finds no key in empty text, so
// callers need not tell the two cases apart.
QString ReadText(const QString& path) {
    QByteArray data;
    if (!ReadWholeFile(path, data))
        return {};
    return QString::fromUtf8(data);
}

// "a.desktop;b.desktop;" -> "a.desktop"
QString FirstDesktopId(const QString& value) {
    // Empty pieces are skipped, so ";a.desktop" still gives "a.desktop". A value with no id gives
    // an empty string.
    return value.split(QLatin1Char(';'), Qt::SkipEmptyParts).value(0).trimmed();
}

// An absent value is not ours. Only the first id counts, so "x.desktop;ovalin.desktop;" is not
// ours.
bool IsOurs(const std::optional<QString>& value) {
    return value && FirstDesktopId(*value) == QLatin1String(kDesktopFileName);
}

// The default that applies when the user's own file names none: the
// system-wide mimeapps.list files in their order of precedence.
std::optional<QString> EffectiveTtfDefault(const TAssociationPaths& paths) {
    // The search order is the user's file, the configuration folders, the user's applications
    // folder, then the system applications folders. The first file naming a program other than
    // this one wins. Blank values and values naming this program are passed over.
    QStringList files{MimeAppsPath(paths)};
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files.append(dir + QStringLiteral("/mimeapps.list"));
    files.append(paths.ApplicationsFolder + QStringLiteral("/mimeapps.list"));
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files.append(dir + QStringLiteral("/mimeapps.list"));
    for (const QString& file : files) {
        const auto v = IniValue(ReadText(file), kDefaultApplications, QLatin1String(kTtfMimeType));
        if (v && !FirstDesktopId(*v).isEmpty() && !IsOurs(v))
            return v;
    }
    return std::nullopt;
}

// The command line of an installed desktop entry, for naming the program
// that had the association.
QString DesktopEntryExec(const TAssociationPaths& paths, const QString& desktopId) {
    // Ids containing a slash are refused, so the lookup stays inside the applications folders. The
    // user's folder is tried first, then the standard locations. The result is the Exec value, or
    // empty when nothing is found.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')))
        return {};
    QString file = paths.ApplicationsFolder + QLatin1Char('/') + desktopId;
    if (!QFileInfo::exists(file))
        file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (file.isEmpty())
        return {};
    return IniValue(ReadText(file), QStringLiteral("Desktop Entry"), QStringLiteral("Exec")).value_or(QString());
}

bool WriteText(const QString& path, const QString& text) {
    // The parent folder is created first, because neither the applications folder nor the
    // configuration folder has to exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileAtomically(path, text.toUtf8());
}

}  // namespace

TAssociationPaths DefaultAssociationPaths() {
    TAssociationPaths p;
    p.ConfigHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    p.ApplicationsFolder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    p.ProgramPath = QCoreApplication::applicationFilePath();
    return p;
}

// For example, a$b%c becomes "a\$b%%c", quotes included. EscapeDesktopString then doubles that
// backslash for the desktop file's own string escaping.
QString QuoteExecArgument(const QString& argument) {
    QString q = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            q += QLatin1Char('\\');
        if (c == u'%')
            q += QLatin1Char('%');
        q += c;
    }
    q += QLatin1Char('"');
    return q;
}

QString EscapeDesktopString(const QString& value) {
    QString out;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// %f lets the launcher pass one file name. The program path is quoted first and escaped second.
QString DesktopEntryText(const QString& programPath) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Ovalin\n"
               "GenericName=Font Editor\n"
               "Comment=Edit TrueType fonts\n"
               "Exec=%1 %f\n"
               "Terminal=false\n"
               "Categories=Graphics;\n"
               "MimeType=font/ttf;application/x-font-ttf;\n")
        .arg(EscapeDesktopString(QuoteExecArgument(programPath)));
}

// Lines before any header, and lines in other sections, are ignored. Inside the section, #
// comments are skipped. The first line whose trimmed text before '=' equals key gives the trimmed
// text after the '='. A line starting with '=' has no key.
std::optional<QString> IniValue(const QString& text, const QString& section, const QString& key) {
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        if (!inSection || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return std::nullopt;
}

QString SetIniValue(const QString& text, const QString& section, const QString& key,
                    const std::optional<QString>& value) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // split leaves an empty last element when the text ends in a newline. Dropping it stops the
    // join below from adding a second newline at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    // sectionStart and insertAt record only the first matching section. Keys in a later section
    // with the same header are still replaced or removed.
    qsizetype sectionStart = -1;
    qsizetype insertAt = -1;  // after the section's last non-empty line
    bool written = false;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == header;
            if (inSection && sectionStart < 0) {
                sectionStart = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!line.isEmpty())
            insertAt = i + 1;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || eq <= 0 || line.left(eq).trimmed() != key)
            continue;
        // The first matching key takes the new value. Any later duplicate, and every match when
        // removing, is deleted, and insertAt moves back when the deleted line lay before it.
        if (value && !written) {
            lines[i] = key + QLatin1Char('=') + *value;
            written = true;
        } else {
            lines.removeAt(i);
            --i;
            if (insertAt > i + 1)
                --insertAt;
        }
    }
    if (value && !written) {
        // When the section is missing, it is added at the end after a blank separator line.
        // Otherwise the key goes right after the section's last non-empty line, before any blank
        // lines. For example, "[Default Applications]\n\n[X]\n" gets the key on the line after the
        // first header.
        if (sectionStart < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines.append(header);
            insertAt = lines.size();
        }
        lines.insert(insertAt, key + QLatin1Char('=') + *value);
    }
    // The result always ends with a newline, even for empty input.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<QString> UserTtfDefault(const TAssociationPaths& paths) {
    return IniValue(ReadText(MimeAppsPath(paths)), kDefaultApplications, QLatin1String(kTtfMimeType));
}

bool SetTtfAssociation(QSettings& s, bool associate, const TAssociationPaths& paths) {
    const QString ds = QLatin1String(kSubkeyDefaultSettings);
    const QString p1Name = QStringLiteral("PreviousTTFAssociation1");
    const QString p2Name = QStringLiteral("PreviousTTFAssociation2");
    const QString mimeApps = MimeAppsPath(paths);
    const QString text = ReadText(mimeApps);
    const std::optional<QString> current = IniValue(text, kDefaultApplications, QLatin1String(kTtfMimeType));

    if (associate) {
        // The desktop entry is written before mimeapps.list, so the default never names an entry
        // that failed to be written. On that failure, the function returns before any setting
        // changes.
        const QString desktopFile = paths.ApplicationsFolder + QLatin1Char('/') + QLatin1String(kDesktopFileName);
        if (!WriteText(desktopFile, DesktopEntryText(paths.ProgramPath)))
            return false;
        // The first recorded previous default is kept, and our own entry is
        // never recorded as the one to go back to.
        if (!SettingExists(s, ds, p1Name))
            WriteSettingString(s, ds, p1Name, IsOurs(current) ? QString() : current.value_or(QString()));
        if (!SettingExists(s, ds, p2Name)) {
            // The second setting holds the command line of the effective default. It falls back to
            // the bare id when no entry is found, and stays empty when no other default exists.
            const std::optional<QString> previous = EffectiveTtfDefault(paths);
            QString command;
            if (previous) {
                command = DesktopEntryExec(paths, FirstDesktopId(*previous));
                if (command.isEmpty())
                    command = FirstDesktopId(*previous);
            }
            WriteSettingString(s, ds, p2Name, command);
        }
        const QString ours = QLatin1String(kDesktopFileName) + QLatin1Char(';');
        // Only the type's key changes; the rest of the user's file is kept as it was.
        return WriteText(mimeApps, SetIniValue(text, kDefaultApplications, QLatin1String(kTtfMimeType), ours));
    }

    QString p1;
    ReadSettingString(s, ds, p1Name, p1);
    bool ok = true;
    // A default the user picked elsewhere since then is theirs: leave it.
    if (!current || IsOurs(current)) {
        // A blank first setting means there was no earlier default, so the key is removed instead
        // of rewritten.
        const std::optional<QString> restored = p1.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(p1);
        // When the file has no key and there is nothing to restore, the file is not touched.
        if (current || restored)
            ok = WriteText(mimeApps, SetIniValue(text, kDefaultApplications, QLatin1String(kTtfMimeType), restored));
    }
    // Both settings are dropped only after a successful write, so a failed restore can be retried
    // from the same record. They are also dropped when a default the user picked was left in
    // place.
    if (ok) {
        RemoveSetting(s, ds, p1Name);
        RemoveSetting(s, ds, p2Name);
    }
    return ok;
}

}  // namespace ovl
