// The per-user settings store: a QSettings INI file (organisation "Velloran",
// application "Ovalin") whose groups mirror the program's key paths, e.g.
// "1.0/Default Settings/Backup Original". Flags are the strings "1" and "0".
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

namespace ovl {

// Version folder below which every subkey lies.
inline constexpr const char* kSettingsVersionFolder = "1.0";

inline constexpr const char* kSubkeyDefaultSettings = "Default Settings";
inline constexpr const char* kSubkeyInterfaceSettings = "Interface Settings";
inline constexpr const char* kSubkeyTipOfTheDay = "Tip of the Day";
inline constexpr const char* kSubkeyMainWindow = "Main Window";
inline constexpr const char* kSubkeyClosedFontFiles = "Closed Font Files";
inline constexpr const char* kSubkeyToolbars = "Toolbars";
inline constexpr const char* kSubkeyLiveUpdate = "Live Update";
inline constexpr const char* kClosedFilesPrefix = "File_";

// The settings file of the current user (INI format under the user's config
// folder, which honours XDG_CONFIG_HOME).
std::unique_ptr<QSettings> OpenUserSettings();

// Helpers on one value below "1.0/<subkey>/<name>". Reads leave `value`
// unchanged and return false when the value does not exist (or, for
// integers, is not a whole number in the 32-bit range). Writes sync at once.
bool ReadSettingString(QSettings& s, const QString& subkey, const QString& name, QString& value);
bool WriteSettingString(QSettings& s, const QString& subkey, const QString& name, const QString& value);
bool ReadSettingInteger(QSettings& s, const QString& subkey, const QString& name, int& value);
bool WriteSettingInteger(QSettings& s, const QString& subkey, const QString& name, int value);
bool SettingExists(QSettings& s, const QString& subkey, const QString& name);
bool RemoveSetting(QSettings& s, const QString& subkey, const QString& name);

// Replaces everything in the subkey by prefix0, prefix1, ...
bool SaveStringList(QSettings& s, const QString& subkey, const QString& prefix, const QStringList& list);
// Appends the values named prefix<N> in ascending order of N (File_10 after
// File_9). Names whose suffix is not a decimal number are skipped.
bool LoadStringList(QSettings& s, const QString& subkey, const QString& prefix, QStringList& list);

// The toolbar and tool window layout, as QMainWindow::saveState produces it.
bool SaveToolbarLayout(QSettings& s, const QByteArray& state);
QByteArray LoadToolbarLayout(QSettings& s);

// Ranges applied when reading: the ranges the preferences dialog offers, so
// a hand-edited file cannot ask for what the program would never set itself
// (a glyph size of 0 draws nothing, a huge one overflows pixel arithmetic).
struct TSettingLimits {
    static constexpr int kCellMin = 32;
    static constexpr int kCellMax = 256;
    static constexpr int kGlyphSizeMin = 12;
    static constexpr int kGlyphSizeMax = 128;
    static constexpr int kUndoCountMax = 32767;
    static constexpr int kUndoSizeMax = 32767;  // kilobytes
};

// Every stored setting, read once at start. Widget-free: other parts read and
// change the fields directly; the Save functions write them back.
class TOVLSettings {
public:
    // "Default Settings"
    QString WindowsFontsFolder;  // with trailing '/'
    bool CopyToFontsFolder = true;
    bool AssociateOVLFiles = false;
    bool CreateBackup = true;
    bool BackupOriginal = true;
    bool RedrawWhileMoving = true;
    bool SnapToGridlines = true;
    QString SamplesFilename;

    // "Interface Settings"
    int SingleWidth = 52;
    int SingleHeight = 52;
    int GlyphSize = 26;
    int SamplesSingleWidth = 64;
    int SamplesSingleHeight = 56;
    int SamplesGlyphSize = 28;
    // Cell heights start equal to the stored heights; the views recompute them.
    int CellHeight = 52;
    int SamplesCellHeight = 56;
    bool UseColor = true;
    int UndoOptionOverviewMaxCount = 0;
    int UndoOptionOverviewMaxSize = 0;
    int UndoOptionSimpleEditMaxCount = 0;
    int UndoOptionSimpleEditMaxSize = 0;

    // "Tip of the Day"
    int ShowOnStartup = 1;

    // "Live Update": kept only so that nothing is lost; no update check is built.
    int LatestVersion = 0;
    int LastUpdate = 0;

    // Program information and derived paths (not stored).
    QString ProductVersion;
    QString TipFile;           // read-only data "ovl.tip"
    QString TestViewTextFile;  // writable "ovlpreview.txt" in the user's data folder

    // Reads every value, clamps it and writes back the values that must exist
    // (fonts folder, cell sizes, glyph sizes, undo limits) when missing.
    void Load(QSettings& s);
    // What the preferences dialog stores on OK (everything it edits except the
    // association, which goes through SetTtfAssociation).
    void SaveOptions(QSettings& s) const;
    // At program end only the editor's snap toggle is written.
    void SaveAtExit(QSettings& s) const;
    void SaveCopyToFontsFolder(QSettings& s) const;
    void SaveShowOnStartup(QSettings& s, bool show) const;

    static QString DefaultWindowsFontsFolder();
    static QString DefaultSamplesFilename();
};

// The program-wide instance, loaded at start before any window exists.
TOVLSettings& Settings();

}  // namespace ovl
