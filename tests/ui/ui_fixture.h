// A main window with scripted message boxes and file dialogs, private
// settings folders and a fonts folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include "app/commands/file_commands.h"
#include "app/commands/glyphset_commands.h"
#include "app/commands/history_commands.h"
#include "app/commands/view_commands.h"
#include "app/mainform.h"
#include "common/window_tag.h"
#include "dialogs/installed_fonts_dialog.h"
#include "dialogs/new_font_dialog.h"
#include "font/font.h"
#include "overview/insert_dialog.h"
#include "overview/mdichild.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/modal.h"
#include "platform/settings.h"
#include "widgets/spin_edit.h"

namespace ovl::test {

inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A command of the frame by its object name ("EditUndoItem"), for tables of
// cases over many commands.
inline QAction* FindCommand(const QObject& frame, const QString& name) {
    QAction* a = frame.findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name.toStdString();
    return a;
}

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // Every setting comes back in TearDown, whatever a test changed or
        // however it ended; the store is wiped so nothing reaches the next test.
        SavedSettings = Settings();
        SetMessages(&Boxes);
        SetFileDialogs(&Dialogs);
        SetModalDialogs(&Modal);
        FontsFolder = Dir.filePath(QStringLiteral("fonts"));
        QDir().mkpath(FontsFolder);
        Settings().WindowsFontsFolder = FontsFolder + QLatin1Char('/');
        Settings().BackupOriginal = true;
        Settings().CreateBackup = false;
        Settings().SingleWidth = 52;
        Settings().SingleHeight = 52;
        Settings().GlyphSize = 26;
        Settings().UseColor = true;
        // No tip of the day pops up over a test's windows.
        Settings().ShowOnStartup = 0;
        Form = std::make_unique<TOVLMainForm>();
        Form->resize(900, 650);
        Form->show();
    }
    void TearDown() override {
        // Close without questions: nothing of one test may reach the next.
        for (TMDIChild* o : Form->Overviews())
            if (o->Document())
                o->Document()->Modified = false;
        Form.reset();
        SetMessages(nullptr);
        SetFileDialogs(nullptr);
        SetModalDialogs(nullptr);
        Settings() = SavedSettings;
        if (auto store = OpenUserSettings()) {
            store->clear();
            store->sync();
        }
    }

    // A private copy of a real font, so that backups and saves stay in the test folder.
    QString CopyOfDejaVu(const QString& name) {
        const QString path = Dir.filePath(name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString::fromLatin1(kDejaVu), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    int WindowCount() const { return int(Form->MdiArea()->subWindowList().size()); }
    static QMdiSubWindow* SubOf(TMDIChild* o) { return qobject_cast<QMdiSubWindow*>(o->parentWidget()); }

    QTemporaryDir Dir;
    QString FontsFolder;
    TScriptedMessages Boxes;
    TScriptedFileDialogs Dialogs;
    TScriptedModalDialogs Modal;
    TOVLSettings SavedSettings;
    std::unique_ptr<TOVLMainForm> Form;
};

}  // namespace ovl::test
