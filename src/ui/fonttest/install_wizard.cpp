/*
 * Installs the edited font for the desktop through a three-page wizard. TFontInstallModel holds
 * the full name, document path, fonts folder and copy choice, and works out from them the target
 * path, whether a link is needed, and the page texts. TFontInstallWizardForm shows the pages and
 * moves between them through CurrentPage. On Install it saves the document to the target, puts a
 * symlink in the fonts folder when the font stays beside the document, refreshes fontconfig,
 * checks that fontconfig lists the file under the full name, and registers the file with Qt.
 * RegisteredFonts remembers each registration so that overwriting the same file releases it first.
 */
#include "fonttest/install_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "common/help.h"
#include "font/font.h"
#include "font/language_ids.h"
#include "platform/fonts.h"
#include "platform/launch.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/settings.h"

namespace ovl {

namespace {

// The line break used inside the page texts; SetInfo drops the '\r' before a label shows the text.
const QString kBreak = QStringLiteral("\n\r");
// Upper bound, in UTF-16 units, for the name part of a file name made from a full name, before
// ".ttf" is added.
constexpr int kMaxFileNameLength = 64;

const char* const kOldFormat =
    "Ovalin does not support this old TrueType font format.\n\rBut you are allowed to perform certain operations.";

QString Quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Gives the number followed by the system's text for it, for example 2 followed by "No such file
// or directory".
QString ErrnoText(int error) {
    return QString::number(error) + QStringLiteral("  ") + QString::fromLocal8Bit(std::strerror(error));
}

// Fonts this program registered through an installation, by file, so that
// overwriting one releases it first.
QHash<QString, int>& RegisteredFonts() {
    // Keyed by absolute file path, with the id addApplicationFont returned as the value; as a
    // function-local static it is built on first use.
    static QHash<QString, int> fonts;
    return fonts;
}

}  // namespace

// Looks up name id 4 in the system locale's Windows language first, then in US English. The result
// is empty when the font has no name table or neither record exists.
QString FontFullName(const TFTfont& doc) {
    std::string text;
    if (doc.Name) {
        const uint16_t language = WindowsLanguageId(QLocale::system().name().toStdString());
        if (doc.Name->GetWindowsName(4, language, text) || doc.Name->GetWindowsName(4, kLanguageEnglishUS, text))
            return QString::fromStdString(text);
    }
    return {};
}

TFontInstallModel::TFontInstallModel(QString fullName, QString documentPath, QString fontsFolder,
                                     bool copyToFontsFolder)
    : Name(std::move(fullName)),
      Document(std::move(documentPath)),
      Folder(std::move(fontsFolder)),
      Copy(copyToFontsFolder) {
    // Folder always ends in '/', so TargetPath can append a file name directly.
    if (!Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    // When the box is off, an untitled document is always copied, because it has no file to link
    // to, and a document already in the fonts folder is never copied.
    if (!CopyBoxEnabled())
        Copy = Untitled();
}

// Canonical paths resolve symlinks but are empty for files that do not exist; such files fall back
// to the cleaned absolute path. An empty path never matches, not even another empty one.
bool TFontInstallModel::SamePath(const QString& a, const QString& b) {
    const auto norm = [](const QString& p) {
        const QFileInfo f(p);
        const QString c = f.canonicalFilePath();
        return c.isEmpty() ? QDir::cleanPath(f.absoluteFilePath()) : c;
    };
    return !a.isEmpty() && !b.isEmpty() && norm(a) == norm(b);
}

bool TFontInstallModel::CopyBoxEnabled() const {
    if (Untitled())
        return false;
    // The box is off when the document's folder is the fonts folder itself, because a copy would
    // land on the document.
    return !SamePath(QFileInfo(Document).absolutePath(), Folder);
}

// For an untitled document, the target is the folder plus a name made from the full name, so "Foo
// Bold" gives the folder plus "Foo Bold.ttf". Otherwise it is the document's own file name in the
// folder when copying, or the document path itself.
QString TFontInstallModel::TargetPath() const {
    if (Untitled())
        return Folder + SafeFileName(Name);
    return Copy ? Folder + QFileInfo(Document).fileName() : Document;
}

// A link is needed only when a saved document stays outside the fonts folder.
bool TFontInstallModel::NeedsLink() const { return !Untitled() && !Copy && CopyBoxEnabled(); }

QString TFontInstallModel::SafeFileName(const QString& fullName) {
    QString name;
    for (const QChar c : fullName) {
        // Dropping separators keeps the name inside the fonts folder, and control and format
        // characters are dropped as well.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            continue;
        name += c;
    }
    // Runs of dots shrink one pass at a time: "a...b" becomes "a..b" and then "a.b".
    while (name.contains(QStringLiteral("..")))
        name.replace(QStringLiteral(".."), QStringLiteral("."));
    name = name.trimmed();
    // Leading dots go, so the file is not hidden. A name made only of dots, such as "..", ends up
    // empty and becomes Noname.ttf.
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    if (name.size() > kMaxFileNameLength) {
        name.truncate(kMaxFileNameLength);
        // Never end in half a surrogate pair.
        if (name.back().isHighSurrogate())
            name.chop(1);
        name = name.trimmed();
    }
    if (name.isEmpty())
        return QStringLiteral("Noname.ttf");
    return name + QStringLiteral(".ttf");
}

// Tries name, then base-2.suffix, base-3.suffix and so on. It returns the first path that is free
// or that is already a link to target, so a second install reuses its link. A dangling link to
// another file counts as taken. For example, Foo.ttf held by a plain file gives Foo-2.ttf.
QString TFontInstallModel::FreeLinkPath(const QString& folder, const QString& name, const QString& target) {
    const QDir dir(folder);
    const QFileInfo file(name);
    const QString base = file.completeBaseName();
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = dir.filePath(n == 1 ? name : base + QLatin1Char('-') + QString::number(n) + suffix);
        const QFileInfo info(candidate);
        if (!info.exists() && !info.isSymLink())
            return candidate;
        if (info.isSymLink() && SamePath(info.symLinkTarget(), target))
            return candidate;
    }
}

QString TFontInstallModel::WelcomeText() const {
    return QStringLiteral("This wizard will guide you through the font installation process.") + kBreak + kBreak +
           QStringLiteral(
               "After this installiation is completed, you will be able to use the specified font on your "
               "computer using a word processor.") +
           kBreak + kBreak + QStringLiteral("The font named ") + Quoted(Name) +
           QStringLiteral(" will be installed and located at: ") + Quoted(TargetPath()) + QLatin1Char('.') + kBreak +
           kBreak;
}

// launch is set exactly when the installed file is not the target, so the "Open the fonts folder"
// box starts checked only then.
QString TFontInstallModel::AlreadyInstalledText(const QString& installedPath, bool& launch) const {
    QString text = QStringLiteral("The font ") + Quoted(Name) +
                   QStringLiteral(" is already installed. Currently the file is located at: ") + Quoted(installedPath) +
                   QLatin1Char('.') + kBreak + kBreak;
    launch = !SamePath(installedPath, TargetPath());
    if (launch)
        text +=
            QStringLiteral("This wizard will install the new version as: ") + Quoted(TargetPath()) + kBreak + kBreak;
    else
        text +=
            QStringLiteral("This wizard will install the new version at the same location as the previous version.") +
            kBreak + kBreak;
    text += QStringLiteral(
                "When installing a new version, it is recommended to first remove the old version even when "
                "you are 'just' going to overwrite it.") +
            kBreak + kBreak + QStringLiteral("You can try to remove the previous font from the fonts folder.");
    return text;
}

QString TFontInstallModel::ReadyText() {
    return QStringLiteral("The wizard is ready to install the font.") + kBreak + kBreak +
           QStringLiteral(
               "If you are trying to install a font that is already being used by another process or you "
               "encounter other problems related to installing a font, you'll have (at least) three "
               "options:") +
           kBreak + kBreak + QStringLiteral("-> Close all applications that use the specific font file.") + kBreak +
           QStringLiteral("-> Change the font naming via OVL (see the help file).") + kBreak +
           QStringLiteral("-> Log out, log in again and delete the font file from the fonts folder by hand.");
}

QString TFontInstallModel::WelcomeHint() {
    return QStringLiteral("Click Next to continue with the installation, or click Cancel to exit this Wizard.");
}

QString TFontInstallModel::AlreadyInstalledHint() {
    return QStringLiteral(
        "Click Next to continue with the installation, or click Back if you want to review any settings.");
}

QString TFontInstallModel::ReadyHint() {
    return QStringLiteral(
        "Click Install to continue with the installation, or click Back if you want to review or "
        "change any settings.");
}

namespace {

QPixmap WizardPicture() {
    QPixmap pix(116, 230);
    QPainter p(&pix);
    QLinearGradient g(0, 0, 0, 230);
    g.setColorAt(0, QColor(0x1f, 0x3a, 0x68));
    g.setColorAt(1, QColor(0x6b, 0x8f, 0xc7));
    p.fillRect(pix.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    const QIcon icon(QStringLiteral(":/ovalin.svg"));
    if (!icon.isNull())
        icon.paint(&p, QRect(18, 24, 80, 80));
    QFont f = p.font();
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRect(0, 120, 116, 90), Qt::AlignCenter, QStringLiteral("Aa"));
    p.end();
    return pix;
}

}  // namespace

TFontInstallWizardForm::TFontInstallWizardForm(TFTfont& doc, const QString& documentPath, QWidget* parent)
    : QDialog(parent),
      Doc(doc),
      State(FontFullName(doc), documentPath, Settings().WindowsFontsFolder, Settings().CopyToFontsFolder) {
    setWindowTitle(QStringLiteral("Font Installation Wizard"));
    Picture = new QLabel(this);
    Picture->setObjectName(QStringLiteral("imgWizard"));
    Picture->setFrameShape(QFrame::Panel);
    Picture->setFrameShadow(QFrame::Sunken);
    Picture->setPixmap(WizardPicture());
    Picture->setFixedSize(120, 234);
    lbWizardInfo = new QLabel(this);
    lbWizardInfo->setObjectName(QStringLiteral("lbWizardInfo"));
    lbWizardInfo->setWordWrap(true);
    lbWizardInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbWizardInfo->setTextFormat(Qt::PlainText);
    lbWizardInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbHint = new QLabel(this);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setWordWrap(true);
    lbHint->setTextFormat(Qt::PlainText);
    cbCopyFontToFontsFolder = new QCheckBox(QStringLiteral("Install the font in the fonts folder"), this);
    cbCopyFontToFontsFolder->setObjectName(QStringLiteral("cbCopyFontToFontsFolder"));
    cbLaunchWindowsFontFolder = new QCheckBox(QStringLiteral("Open the fonts folder"), this);
    cbLaunchWindowsFontFolder->setObjectName(QStringLiteral("cbLaunchWindowsFontFolder"));
    btnBack = new QPushButton(QStringLiteral("< &Back"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnNext = new QPushButton(QStringLiteral("&Next >"), this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("HelpBtn"));
    for (QPushButton* b : {btnBack, btnCancel, btnHelp})
        b->setAutoDefault(false);
    btnNext->setDefault(true);

    cbCopyFontToFontsFolder->setChecked(State.CopyToFontsFolder());
    // The box stays disabled for an untitled document and for one already in the fonts folder.
    cbCopyFontToFontsFolder->setEnabled(State.CopyBoxEnabled());

    auto* right = new QVBoxLayout;
    right->addWidget(lbWizardInfo, 1);
    right->addWidget(cbCopyFontToFontsFolder);
    right->addWidget(cbLaunchWindowsFontFolder);
    right->addSpacing(6);
    right->addWidget(lbHint);
    auto* top = new QHBoxLayout;
    top->addWidget(Picture, 0, Qt::AlignTop);
    top->addSpacing(8);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnBack);
    buttons->addWidget(btnNext);
    buttons->addSpacing(8);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // Room for the longest page (the second) with the desktop's font.
    setFixedSize(520, 380);

    connect(btnNext, &QPushButton::clicked, this, &TFontInstallWizardForm::btnNextClick);
    connect(btnBack, &QPushButton::clicked, this, &TFontInstallWizardForm::btnBackClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelp(QStringLiteral("TFontInstallWizardForm")); });
    connect(cbCopyFontToFontsFolder, &QCheckBox::clicked, this, &TFontInstallWizardForm::cbCopyFontToFontsFolderClick);
    // The wizard always opens on page 1.
    ShowWelcomePage();
}

// Info() returns the text with its '\r' kept, unlike the label.
QString TFontInstallWizardForm::Info() const { return InfoText; }

QString TFontInstallWizardForm::Hint() const { return lbHint->text(); }

void TFontInstallWizardForm::SetInfo(const QString& text) {
    InfoText = text;
    // The texts break lines the Windows way; a label wants one break.
    QString shown = text;
    shown.remove(QLatin1Char('\r'));
    lbWizardInfo->setText(shown);
}

void TFontInstallWizardForm::ShowWelcomePage() {
    // CurrentPage is 1 for welcome, 2 for already installed and 3 for ready; btnNextClick and
    // btnBackClick branch on it.
    CurrentPage = 1;
    cbCopyFontToFontsFolder->show();
    cbLaunchWindowsFontFolder->hide();
    btnBack->hide();
    btnNext->setText(QStringLiteral("&Next >"));
    SetInfo(State.WelcomeText());
    lbHint->setText(TFontInstallModel::WelcomeHint());
}

void TFontInstallWizardForm::ShowAlreadyInstalledPage() {
    CurrentPage = 2;
    cbCopyFontToFontsFolder->hide();
    cbLaunchWindowsFontFolder->show();
    btnBack->show();
    btnNext->setText(QStringLiteral("&Next >"));
    bool launch = false;
    SetInfo(State.AlreadyInstalledText(InstalledPath, launch));
    cbLaunchWindowsFontFolder->setChecked(launch);
    lbHint->setText(TFontInstallModel::AlreadyInstalledHint());
}

void TFontInstallWizardForm::ShowReadyPage() {
    CurrentPage = 3;
    cbCopyFontToFontsFolder->hide();
    cbLaunchWindowsFontFolder->hide();
    btnBack->show();
    btnNext->setText(QStringLiteral("&Install"));
    SetInfo(TFontInstallModel::ReadyText());
    lbHint->setText(TFontInstallModel::ReadyHint());
}

// The choice goes into Settings at once. The welcome page is rebuilt because its text quotes
// TargetPath, which depends on the choice.
void TFontInstallWizardForm::cbCopyFontToFontsFolderClick() {
    State.SetCopyToFontsFolder(cbCopyFontToFontsFolder->isChecked());
    Settings().CopyToFontsFolder = State.CopyToFontsFolder();
    if (!State.Untitled())
        ShowWelcomePage();
}

// Returns false both when fontconfig could not be read (after a message) and when no file has the
// full name. When several files share the full name, the one whose resolved path is the target
// wins; otherwise the first file is used.
bool TFontInstallWizardForm::FindInstalledFont(QString& installedPath) const {
    installedPath.clear();
    bool loaded = false;
    const QStringList files = FontFilesByFullName(State.FullName(), &loaded);
    if (!loaded) {
        Messages().Info(QStringLiteral("The list of installed fonts (fontconfig) could not be read."));
        return false;
    }
    if (State.FullName().isEmpty() || files.isEmpty())
        return false;
    // A link in the fonts folder stands for the document it points to.
    const auto resolved = [](const QString& file) {
        const QFileInfo info(file);
        return info.isSymLink() ? info.symLinkTarget() : file;
    };
    installedPath = resolved(files.first());
    for (const QString& f : files)
        if (TFontInstallModel::SamePath(resolved(f), State.TargetPath()))
            installedPath = resolved(f);
    return true;
}

void TFontInstallWizardForm::btnNextClick() {
    // Page 3 stays open when InstallFont fails, so the user can go back or try again.
    switch (CurrentPage) {
    case 1:
        if (FindInstalledFont(InstalledPath))
            ShowAlreadyInstalledPage();
        else
            ShowReadyPage();
        break;
    case 2:
        if (cbLaunchWindowsFontFolder->isChecked())
            OpenLocalPath(State.FontsFolder());
        ShowReadyPage();
        break;
    default:
        if (InstallFont()) {
            // The copy choice is written to the user settings store only after a successful
            // install.
            Settings().CopyToFontsFolder = State.CopyToFontsFolder();
            if (auto store = OpenUserSettings())
                Settings().SaveCopyToFontsFolder(*store);
            accept();
        }
        break;
    }
}

void TFontInstallWizardForm::btnBackClick() {
    if (CurrentPage == 2)
        ShowWelcomePage();
    else if (CurrentPage == 3) {
        // Going back from page 3 searches again, so page 2 appears only while an installed copy is
        // still found.
        if (FindInstalledFont(InstalledPath))
            ShowAlreadyInstalledPage();
        else
            ShowWelcomePage();
    }
}

bool TFontInstallWizardForm::InstallFont() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every return below.
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;

    const QString folder = State.FontsFolder();
    const QString target = State.TargetPath();
    // copying means the target is a new file made by this installation, not the document and not a
    // link; undo removes only such files and links.
    const bool copying = !State.NeedsLink() && !TFontInstallModel::SamePath(target, State.DocumentPath());
    // A folder made for this installation goes again when it fails.
    const bool newFolder = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder)) {
        Messages().Info(QStringLiteral("Install Error [wri]: ") + ErrnoText(errno) + QStringLiteral(": ") + folder);
        return false;
    }

    // 1. The file itself.
    const QFileInfo existing(target);
    if (existing.exists()) {
        if (Messages().Question(QStringLiteral("Do you want to overwrite ") + target + QLatin1Char('?'),
                                TMsgButton::Yes | TMsgButton::No) != TMsgButton::Yes)
            return false;
        // Releases Qt's hold from an earlier install of this same target before the file is
        // overwritten.
        const auto registered = RegisteredFonts().find(QFileInfo(target).absoluteFilePath());
        if (registered != RegisteredFonts().end()) {
            QFontDatabase::removeApplicationFont(registered.value());
            RegisteredFonts().erase(registered);
        }
    }
    if (!Doc.SaveToFile(QFile::encodeName(target).toStdString()))
        return false;  // the document has said why
    // Saving onto the document's own path counts as a save, so the Modified flag clears.
    if (TFontInstallModel::SamePath(target, State.DocumentPath()))
        Doc.Modified = false;

    // 2. The record in the fonts folder: the copy, or a link to the document.
    QString record = target;
    if (State.NeedsLink()) {
        // Gives an existing link to the target or the first free name.
        record = TFontInstallModel::FreeLinkPath(folder, QFileInfo(target).fileName(), target);
        // A path that is already a symlink here points at the target and is kept as it is.
        if (!QFileInfo(record).isSymLink()) {
            const QByteArray from = QFile::encodeName(QFileInfo(target).absoluteFilePath());
            const QByteArray to = QFile::encodeName(record);
            if (::symlink(from.constData(), to.constData()) != 0) {
                Messages().Info(QStringLiteral("Install Error [wri]: ") + ErrnoText(errno) + QStringLiteral(": ") +
                                record);
                return false;
            }
        }
    }
    // undo runs only after the record exists. For a folder made by this install, rmdir removes it
    // only when it is empty; otherwise the cache is refreshed again without the removed record.
    const auto undo = [&] {
        // Never the document itself: only what this installation put there.
        if (copying || State.NeedsLink())
            QFile::remove(record);
        if (newFolder)
            QDir().rmdir(folder);
        else
            RefreshFontCache(folder);
    };

    // 3. fontconfig takes it up under the full name; then this program.
    if (!RefreshFontCache(folder)) {
        Messages().Info(QStringLiteral("Install Error [add]: 0  fc-cache could not update the font cache of ") +
                        folder);
        undo();
        return false;
    }
    bool loaded = false;
    // fontconfig is asked again under the full name; success needs this exact record, the link or
    // the copy, among the files. Paths are compared after cleaning, without resolving links.
    const QStringList listed = FontFilesByFullName(State.FullName(), &loaded);
    if (!loaded) {
        Messages().Info(QStringLiteral("Install Error [Wrong Key]: 0  fontconfig cannot load its configuration"));
        undo();
        return false;
    }
    bool found = false;
    for (const QString& f : listed)
        found = found || QDir::cleanPath(f) == QDir::cleanPath(record);
    if (!found) {
        Messages().Info(QStringLiteral("Install Error [add]: 0  fontconfig does not list ") + record +
                        QStringLiteral(" under the name ") + Quoted(State.FullName()) +
                        QStringLiteral(": it does not read the folder ") + folder);
        undo();
        return false;
    }
    // Qt loads the record, so a link is read through to the saved file.
    const int id = QFontDatabase::addApplicationFont(record);
    if (id < 0) {
        Messages().Info(QStringLiteral("Install Error [add]: -1  the font database refused ") + record);
        undo();
        return false;
    }
    // Keyed by the target's absolute path, the same key the overwrite check looks up.
    RegisteredFonts().insert(QFileInfo(target).absoluteFilePath(), id);
    return true;
}

// Returns true only when the wizard was accepted, and btnNextClick accepts only after InstallFont
// succeeded.
bool FontInstallItemClick(TFTfont& doc, const QString& documentPath, QWidget* parent) {
    if (!doc.HasOS2()) {
        Messages().Warning(QString::fromLatin1(kOldFormat));
        return false;
    }
    TFontInstallWizardForm wizard(doc, documentPath, parent);
    if (!ModalDialogs().Accepted(wizard))
        return false;
    Messages().Info(QStringLiteral("Font successfully installed."));
    return true;
}

}  // namespace ovl
