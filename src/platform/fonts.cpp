/*
 * Lists installed fonts by asking fontconfig, and refreshes fontconfig's cache by running
 * fc-cache. InstalledTrueTypeFonts and FontFilesByFullName each load their own configuration,
 * build a pattern and an object set, list the matches, and destroy everything they created before
 * returning, so no fontconfig state lasts between calls. PatternString turns a pattern's first
 * string value into a QString. RefreshFontCache finds fc-cache on PATH and waits up to a minute
 * for it to finish.
 */
#include "platform/fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace ovl {

namespace {

// Reads only value 0 of the object. A missing object or a null string gives an empty QString,
// which callers treat as a reason to skip the font or fall back to another name.
QString PatternString(FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || s == nullptr)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(s));
}

}  // namespace

QList<TInstalledFont> InstalledTrueTypeFonts() {
    QList<TInstalledFont> fonts;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return fonts;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FULLNAME, FC_FAMILY, FC_STYLE, FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            int index = 0;
            // A pattern without FC_INDEX is kept, because `index` stays 0 when the lookup fails.
            if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch && index != 0)
                continue;  // a later face of a collection or a named instance
            const QString file = PatternString(p, FC_FILE);
            // The suffix check ignores case, so "A.TTF" passes; a file with any other suffix is
            // dropped whatever format fontconfig reports for it.
            if (file.isEmpty() || QFileInfo(file).suffix().compare(QLatin1String("ttf"), Qt::CaseInsensitive) != 0)
                continue;
            // Name fallback order: the full name, then family plus style (family "X", style "Bold"
            // gives "X Bold"), then the file name without its extensions.
            QString name = PatternString(p, FC_FULLNAME);
            if (name.isEmpty()) {
                name = PatternString(p, FC_FAMILY);
                const QString style = PatternString(p, FC_STYLE);
                if (!style.isEmpty())
                    name += QLatin1Char(' ') + style;
            }
            if (name.isEmpty())
                name = QFileInfo(file).completeBaseName();
            fonts.append({name, file});
        }
        // The patterns `p` pointed into belong to the set, so the set is destroyed only after the
        // loop.
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);

    // Sorts by name ignoring case, then by path, so fonts with equal names keep a fixed order.
    // std::unique drops only consecutive entries for the same file, which this sort puts side by
    // side when they also share a name.
    std::sort(fonts.begin(), fonts.end(), [](const TInstalledFont& a, const TInstalledFont& b) {
        const int c = a.FullName.compare(b.FullName, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.File < b.File;
    });
    fonts.erase(std::unique(fonts.begin(), fonts.end(),
                            [](const TInstalledFont& a, const TInstalledFont& b) { return a.File == b.File; }),
                fonts.end());
    return fonts;
}

QString UserFontsFolder() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/fonts"));
}

bool RefreshFontCache(const QString& folder) {
    // Without fc-cache on PATH it returns false and starts nothing.
    const QString fcCache = QStandardPaths::findExecutable(QStringLiteral("fc-cache"));
    if (fcCache.isEmpty())
        return false;
    QProcess p;
    // "--" ends option parsing, so a folder whose path starts with '-' is not read as an option. A
    // run longer than 60000 ms counts as failure.
    p.start(fcCache, {QStringLiteral("--"), QFileInfo(folder).absoluteFilePath()});
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList FontFilesByFullName(const QString& fullName, bool* loaded) {
    QStringList files;
    FcConfig* config = FcInitLoadConfigAndFonts();
    // Set before the early return, so the caller learns that the empty list came from a failed
    // load.
    if (loaded)
        *loaded = config != nullptr;
    if (config == nullptr)
        return files;
    const QByteArray name = fullName.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FULLNAME, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* set = FcFontList(config, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            const QString file = PatternString(set->fonts[i], FC_FILE);
            // One file can be listed more than once, so duplicates are skipped; the final sort
            // gives a stable order.
            if (!file.isEmpty() && !files.contains(file))
                files.append(file);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    files.sort();
    return files;
}

}  // namespace ovl
