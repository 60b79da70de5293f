// A main window with scripted message boxes and file dialogs, private
// settings folders and a fonts folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <memory>

#include "app/mainform.h"
#include "font/font.h"
#include "overview/mdichild.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace ovl::test {

inline constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetMessages(&Boxes);
        SetFileDialogs(&Dialogs);
        FontsFolder = Dir.filePath(QStringLiteral("fonts"));
        QDir().mkpath(FontsFolder);
        Settings().WindowsFontsFolder = FontsFolder + QLatin1Char('/');
        Settings().BackupOriginal = true;
        Settings().CreateBackup = false;
        Settings().SingleWidth = 52;
        Settings().SingleHeight = 52;
        Settings().GlyphSize = 26;
        Settings().UseColor = true;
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
    std::unique_ptr<TOVLMainForm> Form;
};

}  // namespace ovl::test
