// Command icons without any icon theme, as on a build machine: every command
// of the table shows our own drawing, and two commands look alike only when
// they do the same thing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>

#include "screenshot.h"
#include "widgets/icons.h"

namespace ovl::test {
namespace {

// The theme, with its search path, is set aside for one test.
class NoIconTheme : public ::testing::Test {
protected:
    void SetUp() override {
        Theme = QIcon::themeName();
        Fallback = QIcon::fallbackThemeName();
        Paths = QIcon::themeSearchPaths();
        QIcon::setThemeSearchPaths({});
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        QIcon::setFallbackThemeName(QString());
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(Paths);
        QIcon::setFallbackThemeName(Fallback);
        QIcon::setThemeName(Theme);
    }
    QString Theme, Fallback;
    QStringList Paths;
};

QImage Picture(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Pixels that are neither transparent nor white.
int InkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 64 && (qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200))
                ++inked;
        }
    return inked;
}

TEST_F(NoIconTheme, EveryCommandShowsADrawingOfItsOwn) {
    // Commands that do the same thing, and so may look the same.
    const QSet<QSet<QString>> sameMeaning{
        {QStringLiteral("TBContour"), QStringLiteral("ModeContourItem")},
        {QStringLiteral("TBPoint"), QStringLiteral("ModePointItem")},
    };
    QList<std::pair<QString, QImage>> seen;
    for (const TCommandIcon& row : CommandIconTable()) {
        const QString command = QString::fromLatin1(row.Command);
        SCOPED_TRACE(command.toStdString());
        EXPECT_EQ(CommandIconName(command), QString::fromLatin1(row.IconName));
        EXPECT_TRUE(QFile::exists(BundledIconPath(QString::fromLatin1(row.IconName))));
        const QIcon icon = CommandIcon(command);
        ASSERT_FALSE(icon.isNull());
        // Toolbar size and menu size: a real drawing, not an empty square.
        for (int size : {24, 16}) {
            const QImage image = Picture(icon, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            EXPECT_GT(InkedPixels(image), size * size / 12) << "at " << size << " pixels";
        }
        const QImage image = Picture(icon, 24);
        for (const auto& [other, picture] : seen) {
            if (picture == image) {
                EXPECT_TRUE(sameMeaning.contains({command, other})) << "looks like " << other.toStdString();
            }
        }
        seen.append({command, image});
    }
}

TEST_F(NoIconTheme, UnknownCommandsAndNamesHaveNoIcon) {
    EXPECT_TRUE(CommandIconName(QStringLiteral("NoSuchItem")).isEmpty());
    EXPECT_TRUE(CommandIcon(QStringLiteral("NoSuchItem")).isNull());
    EXPECT_TRUE(CommandIcon(QString()).isNull());
    EXPECT_TRUE(ThemeIcon(QStringLiteral("no-such-icon-name")).isNull());
    // A freedesktop name that we drew shows without a theme.
    EXPECT_FALSE(ThemeIcon(QStringLiteral("edit-cut")).isNull());
}

// With a theme, the theme's icon of a freedesktop name wins over our drawing;
// names the theme lacks, and our own names, still show our drawings.
TEST_F(NoIconTheme, ThemeIconsComeFirst) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString theme = dir.filePath(QStringLiteral("green"));
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/24x24/actions")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=Green\nDirectories=24x24/actions\n\n"
        "[24x24/actions]\nSize=24\nContext=Actions\nType=Fixed\n");
    index.close();
    QImage green(24, 24, QImage::Format_ARGB32);
    green.fill(QColor(0, 255, 0));
    ASSERT_TRUE(green.save(theme + QStringLiteral("/24x24/actions/edit-cut.png")));
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName(QStringLiteral("green"));

    const QImage cut = Picture(CommandIcon(QStringLiteral("EditCutItem")), 24);
    EXPECT_EQ(cut.pixel(12, 12), QColor(0, 255, 0).rgb()) << "the theme's edit-cut";
    for (const char* command : {"EditCopyItem", "TBShowBearings"}) {
        const QString name = QString::fromLatin1(command);
        EXPECT_EQ(Picture(CommandIcon(name), 24), Picture(QIcon(BundledIconPath(CommandIconName(name))), 24))
            << command << " shows our drawing";
    }
}

// The drawings that nothing refers to would be dead weight; a drawing missing
// from the table is caught above.
TEST(CommandIcons, EveryBundledDrawingIsUsed) {
    QSet<QString> used;
    for (const TCommandIcon& row : CommandIconTable())
        used.insert(QString::fromLatin1(row.IconName) + QStringLiteral(".svg"));
    const QStringList bundled = QDir(QStringLiteral(":/icons")).entryList(QDir::Files);
    EXPECT_FALSE(bundled.isEmpty());
    for (const QString& file : bundled)
        EXPECT_TRUE(used.contains(file)) << file.toStdString();
}

TEST(CommandIcons, ProgramIconIsBuiltIn) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_GT(InkedPixels(Picture(icon, 32)), 100);
}

// A sheet of every command's icon at toolbar and menu size, with its name.
TEST_F(NoIconTheme, SheetOfCommandIcons) {
    const auto table = CommandIconTable();
    const int rowHeight = 30, columns = 2, columnWidth = 330;
    const int rows = int((table.size() + columns - 1) / columns);
    QImage sheet(columns * columnWidth, rows * rowHeight + 8, QImage::Format_ARGB32);
    sheet.fill(QColor(0xef, 0xef, 0xef));
    QPainter painter(&sheet);
    painter.setFont(QApplication::font());
    for (int i = 0; i < int(table.size()); ++i) {
        const int x = (i / rows) * columnWidth + 6, y = (i % rows) * rowHeight + 6;
        const QString command = QString::fromLatin1(table[i].Command);
        const QIcon icon = CommandIcon(command);
        painter.drawPixmap(x, y, icon.pixmap(24, 24));
        painter.drawPixmap(x + 30, y + 4, icon.pixmap(16, 16));
        painter.drawText(QRect(x + 54, y, columnWidth - 60, 24), Qt::AlignVCenter,
                         command + QStringLiteral("  ") + QString::fromLatin1(table[i].IconName));
    }
    painter.end();
    EXPECT_TRUE(SaveScreenshot(sheet, QStringLiteral("command-icons")));
}

}  // namespace
}  // namespace ovl::test
