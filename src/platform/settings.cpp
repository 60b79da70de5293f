/*
 * Reads and writes the per-user settings through QSettings, addressing each value by the path
 * "1.0/<subkey>/<name>" that KeyPath builds. The generic helpers leave the caller's default
 * untouched when a value is absent, and each write syncs at once and returns whether the sync
 * succeeded. TOVLSettings::Load builds on them: it fills the program-wide Settings() instance,
 * clamps numbers to TSettingLimits, writes back chosen missing defaults and syncs once at its end.
 * The Save members each write their own set of keys, so options, the exit-time snap flag, the copy
 * flag and the tip flag do not overwrite one another.
 */
#include "platform/settings.h"

#include "platform/files.h"
#include "platform/fonts.h"

#include <QCoreApplication>
#include <QVariant>

#include <algorithm>
#include <utility>
#include <vector>

namespace ovl {

namespace {

QString KeyPath(const QString& subkey, const QString& name) {
    // For example, subkey "Default Settings" and name "Backup Original" give "1.0/Default
    // Settings/Backup Original".
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(kSettingsVersionFolder), subkey, name);
}

QString GroupPath(const QString& subkey) {
    // The group that beginGroup enters for the list helpers; the names inside it are relative to
    // it.
    return QStringLiteral("%1/%2").arg(QLatin1String(kSettingsVersionFolder), subkey);
}

// An unquoted value with commas in a hand-edited INI file comes back as a
// list; the program only ever stores single strings.
QString VariantToString(const QVariant& v) {
    // The items are joined with a bare comma, so the stored text is rebuilt as one string.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

bool Synced(QSettings& s) {
    // sync() writes pending changes and rereads the file; status() then reports an access or
    // format error from that sync, which the write helpers return as false.
    s.sync();
    return s.status() == QSettings::NoError;
}

// Integer with a default that is written back when the value is missing.
// A value that is present but unreadable keeps the default without being
// overwritten, so a user's typo stays visible in the file.
int ReadIntegerOrCreate(QSettings& s, const QString& subkey, const QString& name, int def) {
    int v = def;
    // On success the stored number wins even when it equals the default, and nothing is written.
    if (ReadSettingInteger(s, subkey, name, v))
        return v;
    if (!SettingExists(s, subkey, name))
        s.setValue(KeyPath(subkey, name), def);  // Load syncs once at its end
    return def;
}

QString ReadFlagString(QSettings& s, const QString& subkey, const QString& name, const char* def) {
    QString v = QString::fromLatin1(def);
    // The result is ignored on purpose: an absent value keeps the default. Callers compare the
    // text, so a hand-written "yes" is off for a flag tested against "1" but on for
    // AssociateOVLFiles, which only tests against "0".
    ReadSettingString(s, subkey, name, v);
    return v;
}

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

std::unique_ptr<QSettings> OpenUserSettings() {
    // INI format in user scope; the caller owns the returned object and must keep it alive while
    // using it.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velloran"),
                                       QStringLiteral("Ovalin"));
}

bool ReadSettingString(QSettings& s, const QString& subkey, const QString& name, QString& value) {
    const QVariant v = s.value(KeyPath(subkey, name));
    // An absent key gives an invalid QVariant, and `value` keeps what the caller put in it.
    if (!v.isValid())
        return false;
    value = VariantToString(v);
    return true;
}

bool WriteSettingString(QSettings& s, const QString& subkey, const QString& name, const QString& value) {
    s.setValue(KeyPath(subkey, name), value);
    return Synced(s);
}

bool ReadSettingInteger(QSettings& s, const QString& subkey, const QString& name, int& value) {
    const QVariant v = s.value(KeyPath(subkey, name));
    if (!v.isValid())
        return false;
    bool ok = false;
    // Surrounding spaces are accepted, so " 42 " reads as 42. "4x", an empty string or a number
    // outside the int range fails toInt, and the function returns false with `value` unchanged.
    const int n = VariantToString(v).trimmed().toInt(&ok);
    if (!ok)
        return false;
    value = n;
    return true;
}

bool WriteSettingInteger(QSettings& s, const QString& subkey, const QString& name, int value) {
    s.setValue(KeyPath(subkey, name), value);
    return Synced(s);
}

bool SettingExists(QSettings& s, const QString& subkey, const QString& name) {
    return s.contains(KeyPath(subkey, name));
}

bool RemoveSetting(QSettings& s, const QString& subkey, const QString& name) {
    s.remove(KeyPath(subkey, name));
    return Synced(s);
}

bool SaveStringList(QSettings& s, const QString& subkey, const QString& prefix, const QStringList& list) {
    s.beginGroup(GroupPath(subkey));
    s.remove(QString());  // every value of the subkey, whatever its name
    for (qsizetype k = 0; k < list.size(); ++k)
        s.setValue(prefix + QString::number(k), list.at(k));
    // The group is closed before syncing so that later calls on `s` see top-level key paths again.
    s.endGroup();
    return Synced(s);
}

// Appends to `list` without clearing it, so the caller decides whether to start from an empty
// list.
bool LoadStringList(QSettings& s, const QString& subkey, const QString& prefix, QStringList& list) {
    s.beginGroup(GroupPath(subkey));
    const QStringList keys = s.childKeys();
    std::vector<std::pair<qulonglong, QString>> numbered;
    for (const QString& key : keys) {
        if (!key.startsWith(prefix, Qt::CaseSensitive))
            continue;
        const QString suffix = key.mid(prefix.size());
        // Only ASCII digits count: "File_", "File_x1" and "File_-1" are skipped. A digit string
        // too long for qulonglong fails toULongLong and is skipped too.
        bool ok = !suffix.isEmpty() &&
                  std::all_of(suffix.cbegin(), suffix.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const qulonglong n = ok ? suffix.toULongLong(&ok) : 0;
        if (ok)
            numbered.emplace_back(n, key);
    }
    // By number, not by text: "File_10" comes after "File_9".
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : numbered)
        list.append(VariantToString(s.value(entry.second)));
    s.endGroup();
    // Nothing was written, so the status is returned without syncing.
    return s.status() == QSettings::NoError;
}

bool SaveToolbarLayout(QSettings& s, const QByteArray& state) {
    s.setValue(KeyPath(QLatin1String(kSubkeyToolbars), QStringLiteral("State")), state);
    return Synced(s);
}

QByteArray LoadToolbarLayout(QSettings& s) {
    const QVariant v = s.value(KeyPath(QLatin1String(kSubkeyToolbars), QStringLiteral("State")));
    // A value that is not a byte array, for example one typed by hand as text, gives an empty
    // array, which the caller receives as "no saved layout".
    return v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

QString TOVLSettings::DefaultWindowsFontsFolder() { return UserFontsFolder() + QLatin1Char('/'); }

QString TOVLSettings::DefaultSamplesFilename() { return DataFilePath(QStringLiteral("Samples.smp")); }

void TOVLSettings::Load(QSettings& s) {
    const QString ds = QLatin1String(kSubkeyDefaultSettings);
    const QString is = QLatin1String(kSubkeyInterfaceSettings);
    using L = TSettingLimits;

    ProductVersion = QCoreApplication::applicationVersion();

    // The field is seeded with the default so that an absent key leaves it in place; the default
    // is then written back, and that write syncs at once.
    WindowsFontsFolder = DefaultWindowsFontsFolder();
    if (!ReadSettingString(s, ds, QStringLiteral("WindowsFontsFolder"), WindowsFontsFolder))
        WriteSettingString(s, ds, QStringLiteral("WindowsFontsFolder"), WindowsFontsFolder);
    // A blank stored folder falls back to the default in memory only; the blank value stays in the
    // file.
    if (WindowsFontsFolder.trimmed().isEmpty())
        WindowsFontsFolder = DefaultWindowsFontsFolder();
    // Guarantees the trailing '/' the field promises: "/x/fonts" becomes "/x/fonts/".
    if (!WindowsFontsFolder.endsWith(QLatin1Char('/')))
        WindowsFontsFolder += QLatin1Char('/');

    CopyToFontsFolder = ReadFlagString(s, ds, QStringLiteral("Copy to Fonts Folder"), "1") == QLatin1String("1");

    // Out-of-range values are clamped in memory only; for example, a stored 10 becomes 32. The
    // file keeps 10 until SaveOptions writes the field.
    SingleWidth = std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("SingleWidth"), 52), L::kCellMin, L::kCellMax);
    SingleHeight = std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("SingleHeight"), 52), L::kCellMin, L::kCellMax);
    // The default is derived from the already clamped cell sizes, so these lines must stay in this
    // order; with the defaults, min(52, 52) / 2 = 26. Since the cells lie in 32..256, this default
    // always falls within 12..128.
    GlyphSize =
        std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("GlyphSize"), std::min(SingleWidth, SingleHeight) / 2),
                   L::kGlyphSizeMin, L::kGlyphSizeMax);
    CellHeight = SingleHeight;
    SamplesSingleWidth =
        std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("SamplesSingleWidth"), 64), L::kCellMin, L::kCellMax);
    SamplesSingleHeight =
        std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("SamplesSingleHeight"), 56), L::kCellMin, L::kCellMax);
    // The same derivation for the samples view: min(64, 56) / 2 = 28.
    SamplesGlyphSize = std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("SamplesGlyphSize"),
                                                      std::min(SamplesSingleWidth, SamplesSingleHeight) / 2),
                                  L::kGlyphSizeMin, L::kGlyphSizeMax);
    SamplesCellHeight = SamplesSingleHeight;

    UseColor = ReadFlagString(s, is, QStringLiteral("Use Color"), "1") == QLatin1String("1");
    // Tested with != "0", unlike the other flags, so any value other than "0" turns the
    // association on.
    AssociateOVLFiles = ReadFlagString(s, ds, QStringLiteral("AssociateOVLFiles"), "0") != QLatin1String("0");
    CreateBackup = ReadFlagString(s, ds, QStringLiteral("Create Backup"), "1") == QLatin1String("1");
    BackupOriginal = ReadFlagString(s, ds, QStringLiteral("Backup Original"), "1") == QLatin1String("1");
    RedrawWhileMoving = ReadFlagString(s, ds, QStringLiteral("Redraw while moving"), "1") == QLatin1String("1");
    SnapToGridlines = ReadFlagString(s, ds, QStringLiteral("Snap to gridlines"), "1") == QLatin1String("1");

    SamplesFilename = DefaultSamplesFilename();
    // Unlike the fonts folder, a missing samples file name is not written back.
    ReadSettingString(s, ds, QStringLiteral("Samples Filename"), SamplesFilename);

    // A negative value, possible only in a hand-edited file, is clamped to 0.
    UndoOptionOverviewMaxCount =
        std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("UndoOptionOverviewMaxCount"), 0), 0, L::kUndoCountMax);
    UndoOptionOverviewMaxSize =
        std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("UndoOptionOverviewMaxSize"), 0), 0, L::kUndoSizeMax);
    UndoOptionSimpleEditMaxCount =
        std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("UndoOptionSimpleEditMaxCount"), 0), 0, L::kUndoCountMax);
    UndoOptionSimpleEditMaxSize =
        std::clamp(ReadIntegerOrCreate(s, is, QStringLiteral("UndoOptionSimpleEditMaxSize"), 0), 0, L::kUndoSizeMax);

    // Reset before reading so that a missing value gives 1 even when Load runs again on a filled
    // object. The value read is not clamped.
    ShowOnStartup = 1;
    ReadSettingInteger(s, QLatin1String(kSubkeyTipOfTheDay), QStringLiteral("ShowOnStartup"), ShowOnStartup);

    TipFile = DataFilePath(QStringLiteral("ovl.tip"));
    TestViewTextFile = WritableDataFolder() + QStringLiteral("/ovlpreview.txt");

    // Both are reset to 0 for the same reason: a missing value must not keep the result of an
    // earlier Load.
    LatestVersion = 0;
    LastUpdate = 0;
    ReadSettingInteger(s, QLatin1String(kSubkeyLiveUpdate), QStringLiteral("LatestVersion"), LatestVersion);
    ReadSettingInteger(s, QLatin1String(kSubkeyLiveUpdate), QStringLiteral("LastUpdate"), LastUpdate);
    // Flushes the defaults that ReadIntegerOrCreate set without syncing.
    s.sync();
}

void TOVLSettings::SaveOptions(QSettings& s) const {
    const QString ds = QLatin1String(kSubkeyDefaultSettings);
    const QString is = QLatin1String(kSubkeyInterfaceSettings);
    // Writes without syncing each value; the single sync at the end commits them all, and its
    // status is not checked.
    s.setValue(KeyPath(ds, QStringLiteral("WindowsFontsFolder")), WindowsFontsFolder);
    s.setValue(KeyPath(ds, QStringLiteral("Create Backup")), Flag(CreateBackup));
    s.setValue(KeyPath(ds, QStringLiteral("Backup Original")), Flag(BackupOriginal));
    s.setValue(KeyPath(is, QStringLiteral("SingleWidth")), SingleWidth);
    s.setValue(KeyPath(is, QStringLiteral("SingleHeight")), SingleHeight);
    s.setValue(KeyPath(is, QStringLiteral("GlyphSize")), GlyphSize);
    s.setValue(KeyPath(is, QStringLiteral("Use Color")), Flag(UseColor));
    s.setValue(KeyPath(is, QStringLiteral("SamplesSingleWidth")), SamplesSingleWidth);
    s.setValue(KeyPath(is, QStringLiteral("SamplesSingleHeight")), SamplesSingleHeight);
    s.setValue(KeyPath(is, QStringLiteral("SamplesGlyphSize")), SamplesGlyphSize);
    s.setValue(KeyPath(ds, QStringLiteral("Samples Filename")), SamplesFilename);
    s.setValue(KeyPath(ds, QStringLiteral("Redraw while moving")), Flag(RedrawWhileMoving));
    s.setValue(KeyPath(is, QStringLiteral("UndoOptionOverviewMaxCount")), UndoOptionOverviewMaxCount);
    s.setValue(KeyPath(is, QStringLiteral("UndoOptionOverviewMaxSize")), UndoOptionOverviewMaxSize);
    s.setValue(KeyPath(is, QStringLiteral("UndoOptionSimpleEditMaxCount")), UndoOptionSimpleEditMaxCount);
    s.setValue(KeyPath(is, QStringLiteral("UndoOptionSimpleEditMaxSize")), UndoOptionSimpleEditMaxSize);
    s.sync();
}

void TOVLSettings::SaveAtExit(QSettings& s) const {
    // The sync status from WriteSettingString is discarded; a failed write at exit is not
    // reported.
    WriteSettingString(s, QLatin1String(kSubkeyDefaultSettings), QStringLiteral("Snap to gridlines"),
                       Flag(SnapToGridlines));
}

void TOVLSettings::SaveCopyToFontsFolder(QSettings& s) const {
    WriteSettingString(s, QLatin1String(kSubkeyDefaultSettings), QStringLiteral("Copy to Fonts Folder"),
                       Flag(CopyToFontsFolder));
}

void TOVLSettings::SaveShowOnStartup(QSettings& s, bool show) const {
    // Writes the argument, not the ShowOnStartup field, which stays as it was.
    WriteSettingInteger(s, QLatin1String(kSubkeyTipOfTheDay), QStringLiteral("ShowOnStartup"), show ? 1 : 0);
}

TOVLSettings& Settings() {
    // A function-local static, built on the first call; C++ makes that first construction safe
    // across threads.
    static TOVLSettings settings;
    return settings;
}

}  // namespace ovl
