// Font > Install: the three-page wizard that puts the edited font into the
// user's fonts folder (a copy, or a link to the document) and has fontconfig
// and this program take it up.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ovl {

class TFTfont;

// The wizard's rules and texts, widget-free. Paths are shown as they are
// and compared by their canonical form: on Linux two spellings of a path
// that differ in case name different files.
class TFontInstallModel {
public:
    // `documentPath` is empty for a font that has never been saved.
    TFontInstallModel(QString fullName, QString documentPath, QString fontsFolder, bool copyToFontsFolder);

    QString FullName() const { return Name; }
    QString DocumentPath() const { return Document; }
    bool Untitled() const { return Document.isEmpty(); }
    // With trailing '/'.
    QString FontsFolder() const { return Folder; }

    // An untitled font can only be copied; a document already in the fonts
    // folder has nothing to copy.
    bool CopyBoxEnabled() const;
    bool CopyToFontsFolder() const { return Copy; }
    void SetCopyToFontsFolder(bool on) { Copy = on; }
    // Copy on: the fonts folder and the document's file name (for an
    // untitled font a name made from the full name); off: the document.
    QString TargetPath() const;
    // Copying off leaves the document where it is; fontconfig reads the
    // fonts folder, so a link there stands for it.
    bool NeedsLink() const;

    QString WelcomeText() const;
    // Page 2; `launch` tells whether the fonts folder should be opened (the
    // installed file is not the target).
    QString AlreadyInstalledText(const QString& installedPath, bool& launch) const;
    static QString ReadyText();
    static QString WelcomeHint();
    static QString AlreadyInstalledHint();
    static QString ReadyHint();

    // A file name for a font without one: the full name without '/', '\',
    // control characters, leading dots or "..", at most 64 characters, with
    // ".ttf"; "Noname.ttf" when nothing is left.
    static QString SafeFileName(const QString& fullName);
    // `name` in `folder`, or the first free "<base>-<n>.<suffix>"; a name
    // that already links to `target` is taken as it is.
    static QString FreeLinkPath(const QString& folder, const QString& name, const QString& target);
    static bool SamePath(const QString& a, const QString& b);

private:
    QString Name;
    QString Document;
    QString Folder;
    bool Copy = true;
};

// The full name of `doc` for the system's language, else 1033.
QString FontFullName(const TFTfont& doc);

class TFontInstallWizardForm : public QDialog {
    Q_OBJECT
public:
    // The setting "Copy to Fonts Folder" follows the copy box in memory and
    // is stored after a successful installation.
    TFontInstallWizardForm(TFTfont& doc, const QString& documentPath, QWidget* parent = nullptr);

    const TFontInstallModel& Model() const { return State; }
    int Page() const { return CurrentPage; }
    QString Info() const;
    QString Hint() const;
    QCheckBox* CopyBox() const { return cbCopyFontToFontsFolder; }
    QCheckBox* LaunchBox() const { return cbLaunchWindowsFontFolder; }
    QPushButton* NextButton() const { return btnNext; }
    QPushButton* BackButton() const { return btnBack; }

    // The path under which the full name is installed; empty when it is not.
    // Says so when fontconfig cannot load its list of fonts.
    bool FindInstalledFont(QString& installedPath) const;
    // Saves, records and registers; false (after saying why) with nothing
    // left behind but the saved document.
    bool InstallFont();

private:
    void ShowWelcomePage();
    void ShowAlreadyInstalledPage();
    void ShowReadyPage();
    void btnNextClick();
    void btnBackClick();
    void cbCopyFontToFontsFolderClick();
    void SetInfo(const QString& text);

    TFTfont& Doc;
    TFontInstallModel State;
    int CurrentPage = 1;
    QString InstalledPath;  // as FindInstalledFont last found it
    QString InfoText;
    QLabel* Picture = nullptr;
    QLabel* lbWizardInfo = nullptr;
    QLabel* lbHint = nullptr;
    QCheckBox* cbCopyFontToFontsFolder = nullptr;
    QCheckBox* cbLaunchWindowsFontFolder = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
};

// The command on `doc` (saved at `documentPath`, empty when untitled): the
// old-format warning, the wizard, and "Font successfully installed." after it.
bool FontInstallItemClick(TFTfont& doc, const QString& documentPath, QWidget* parent);

}  // namespace ovl
