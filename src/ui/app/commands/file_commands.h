// The File menu: new fonts from the templates, opening files and installed
// fonts, saving, closing, and the list of recently closed files.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "app/commands/command_group.h"
#include "app/commands/document_rules.h"
#include "font/templates.h"

class QMenu;

namespace ovl {

class TFTfont;

class TFileCommands : public TCommandGroup {
    Q_OBJECT
public:
    enum TId { New, OpenInstalled, OpenFile, Save, SaveAs, SaveAll, Close, CloseAll, Print, Exit, Count };

    TFileCommands(ICommandHost& host, QObject* parent);
    QAction* Action(TId id) const { return At(id); }
    // The Reopen submenu, filled from the recent list.
    QMenu* ReopenMenu() const { return MenuReopen; }
    void UpdateState() override;

    // Every way of opening a file ends here; failures are told to the user.
    void OpenFontFile(const QString& path);
    // A new font from a built-in template, named "Noname1.ttf" (the lowest
    // number no open new font has).
    TMDIChild* NewFont(TTemplateKind kind);
    // An empty document wired to the program's message boxes and undo limits.
    static std::unique_ptr<TFTfont> NewDocument();

    void FileNewItemClick();
    void FileFontFileItemClick();
    void FileInstalledFontItemClick();
    void ReopenFile(int index);
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    void FileSaveAllItemClick();
    // File > Print: the Print Options dialog, then the print job.
    void FilePrintItemClick();
    void FileCloseItemClick();
    void FileCloseAllItemClick();

    // Save to the window's file (Save As for a font that has none); true on success.
    bool SaveOverview(TMDIChild* overview);
    // Asks for a name, then saves; the window takes the new name only when
    // the save succeeded. False when cancelled or failed.
    bool SaveOverviewAs(TMDIChild* overview);

    void AddFileToMostRecentClosedFiles(const QString& path);
    void RemoveFileFromMostRecentClosedFiles(const QString& path);
    QStringList RecentFiles() const { return Recent.Entries(); }
    void SetRecentFiles(const QStringList& paths);

signals:
    // File > Exit.
    void ExitRequested();
    // A line for the status bar (what a save wrote).
    void StatusMessage(const QString& text);

private:
    void RebuildReopenMenu();
    bool WriteDocument(TMDIChild* overview, const QString& path);

    TRecentFiles Recent;
    QMenu* MenuReopen = nullptr;
    QList<QAction*> ReopenItems;
};

}  // namespace ovl
