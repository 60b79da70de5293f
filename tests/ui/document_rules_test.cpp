/*
 * Calls the document rules directly, with no window: when Save adds the font suffix, how the
 * recent-files list orders and bounds its entries, how window tags group an overview with its
 * editors in hundreds, and which name Save As proposes and which questions it asks. Each test
 * builds its own inputs and checks the returned values, so the tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/commands/document_rules.h"
#include "common/window_tag.h"

using namespace ovl;

namespace {

// The suffix is added only when the last path component has no extension; a period in a folder
// name does not count.
TEST(DocumentRules, FontSuffixIsAddedOnlyWithoutExtension) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/home/u/font", "/home/u/font.ttf"},
        {"/home/u/font.ttf", "/home/u/font.ttf"},
        {"/home/u/font.otf", "/home/u/font.otf"},
        {"/home/u.dir/font", "/home/u.dir/font.ttf"},  // a period in a folder is no extension
        {"font", "font.ttf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithFontSuffix(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// Eleven paths are added, so the oldest, /f/0.ttf, drops out and the list keeps ten, newest first.
TEST(DocumentRules, RecentFilesKeepTenMostRecentFirst) {
    TRecentFiles recent;
    for (int k = 0; k < 11; ++k)
        recent.Add(QStringLiteral("/f/%1.ttf").arg(k));
    ASSERT_EQ(recent.Entries().size(), 10);
    EXPECT_EQ(recent.Entries().first(), "/f/10.ttf");
    EXPECT_EQ(recent.Entries().last(), "/f/1.ttf");
    recent.Add(QStringLiteral("/f/5.ttf"));  // moves to the front, no duplicate
    EXPECT_EQ(recent.Entries().first(), "/f/5.ttf");
    EXPECT_EQ(recent.Entries().count(QStringLiteral("/f/5.ttf")), 1);
    recent.Remove(QStringLiteral("/f/5.ttf"));
    EXPECT_FALSE(recent.Entries().contains(QStringLiteral("/f/5.ttf")));
    // An empty path is never added.
    recent.Add(QString());
    EXPECT_FALSE(recent.Entries().contains(QString()));
    // Paths differ by case on Linux.
    recent.Add(QStringLiteral("/f/A.ttf"));
    // Paths are compared case-sensitively, so adding /f/a.ttf does not replace /f/A.ttf.
    recent.Add(QStringLiteral("/f/a.ttf"));
    EXPECT_TRUE(recent.Entries().contains(QStringLiteral("/f/A.ttf")));
}

// Overview tags are multiples of 100, and an editor's tag adds to its overview's tag.
// FirstFreeOverview gives the lowest free hundred: with 100, 101 and 300 taken it gives 200, and
// with only 200 taken it gives 100.
TEST(DocumentRules, TagsReuseTheFirstFreeHundred) {
    const auto tags = [](std::initializer_list<int> values) {
        QList<TWindowTag> list;
        for (const int v : values)
            list.append(TWindowTag(v));
        return list;
    };
    EXPECT_EQ(TWindowTag::FirstFreeOverview({}).Value(), 100);
    EXPECT_EQ(TWindowTag::FirstFreeOverview(tags({100, 101, 300})).Value(), 200);
    EXPECT_EQ(TWindowTag::FirstFreeOverview(tags({200})).Value(), 100);
    EXPECT_EQ(TWindowTag(201).OverviewTag().Value(), 200);
    EXPECT_EQ(TWindowTag(300).OverviewTag().Value(), 300);
    EXPECT_TRUE(TWindowTag(201).IsEditor());
    EXPECT_TRUE(TWindowTag(300).IsOverview());
    EXPECT_TRUE(TWindowTag(201).SameFont(TWindowTag(200)));
    EXPECT_FALSE(TWindowTag(0).Valid());
    // Tag 0 is invalid and never shares a font, not even with another tag 0.
    EXPECT_FALSE(TWindowTag(0).SameFont(TWindowTag(0))) << "untagged windows belong to no font";
}

TEST(DocumentRules, SaveAsProposalAndQuestions) {
    QTemporaryDir dir;
    const QString fonts = dir.filePath(QStringLiteral("fonts"));
    const QString docs = dir.filePath(QStringLiteral("docs"));
    QDir().mkpath(fonts);
    QDir().mkpath(docs);
    const QString inFonts = fonts + QStringLiteral("/x.ttf");
    const QString elsewhere = dir.filePath(QStringLiteral("a.ttf"));
    // The file is created so that the overwrite question has an existing file to ask about.
    QFile(inFonts).open(QIODevice::WriteOnly);

    // A file outside the fonts folder is proposed under its own name; one inside it is proposed in
    // the documents folder; a new document goes to the documents folder.
    EXPECT_EQ(ProposedSaveAsName(elsewhere, false, fonts, docs), elsewhere);
    EXPECT_EQ(ProposedSaveAsName(inFonts, false, fonts, docs), docs + QStringLiteral("/x.ttf"));
    EXPECT_EQ(ProposedSaveAsName(QStringLiteral("Noname.ttf"), true, fonts, docs),
              docs + QStringLiteral("/Noname.ttf"));

    // Saving back over the very file asks only about overwriting.
    TSaveAsChecks same = CheckSaveAsName(inFonts, inFonts, fonts);
    EXPECT_FALSE(same.AskFontsFolder);
    EXPECT_TRUE(same.AskOverwrite);
    // Another name in the fonts folder asks about that folder, and no overwrite question, since
    // y.ttf does not exist.
    TSaveAsChecks other = CheckSaveAsName(fonts + QStringLiteral("/y.ttf"), inFonts, fonts);
    EXPECT_TRUE(other.AskFontsFolder);
    EXPECT_FALSE(other.AskOverwrite);
    // A name outside the fonts folder that does not exist asks neither question.
    TSaveAsChecks plain = CheckSaveAsName(elsewhere, inFonts, fonts);
    EXPECT_FALSE(plain.AskFontsFolder);
    EXPECT_FALSE(plain.AskOverwrite);
}

}  // namespace
