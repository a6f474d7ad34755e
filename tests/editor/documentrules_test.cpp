/*
 * Checks the rules that turn document state into window titles, command-line results, split paths
 * and File menu states, without building a window. One table feeds the same options to both title
 * functions. The command-line test needs real files in a temporary directory, because parameters
 * are joined only until they name an existing file.
 */
#include "editor/DocumentRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One set of title options with the text expected from updateTitleText() (title) and from
// modifiedTitleText() (modified). The directory is "/d/" for each row.
struct TitleRow
{
    bool fullPath, hideApp, hideFile;
    const char *fileName;
    const char *title;
    const char *modified;
};

} // namespace

TEST(Titles, FollowTheTitleTableForEveryCombination)
{
    // Hiding the application name also drops the marker, so "a.txt" then reads the same modified
    // or not. An empty file name becomes 新規作成 only in the modified title, and only while the file
    // part is shown.
    const TitleRow rows[] = {
        {false, false, false, "a.txt", "a.txt - ひそりエディタ", "a.txt - ひそりエディタ （更新）"},
        {true, false, false, "a.txt", "/d/a.txt - ひそりエディタ", "/d/a.txt - ひそりエディタ （更新）"},
        {false, false, false, "", "ひそりエディタ", "新規作成 - ひそりエディタ （更新）"},
        {true, false, false, "", "ひそりエディタ", "新規作成 - ひそりエディタ （更新）"},
        {false, false, true, "a.txt", "ひそりエディタ", "ひそりエディタ （更新）"},
        {true, false, true, "", "ひそりエディタ", "ひそりエディタ （更新）"},
        {false, true, false, "a.txt", "a.txt", "a.txt"},
        {true, true, false, "a.txt", "/d/a.txt", "/d/a.txt"},
        {false, true, false, "", "", "新規作成"},
        {true, true, false, "", "", "新規作成"},
        {false, true, true, "a.txt", "", ""},
        {true, true, true, "", "", ""},
    };
    for (const TitleRow &r : rows) {
        TitleOptions o{r.fullPath, r.hideApp, r.hideFile, QStringLiteral("/d/"), QString::fromUtf8(r.fileName)};
        SCOPED_TRACE(testing::Message() << r.fullPath << r.hideApp << r.hideFile << r.fileName);
        EXPECT_EQ(updateTitleText(o), QString::fromUtf8(r.title));
        EXPECT_EQ(modifiedTitleText(o), QString::fromUtf8(r.modified));
    }
}

class CommandLineTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    // Creates an empty file and returns its cleaned path, the form in which the parser is expected
    // to report it.
    QString make(const QString &name)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QDir::cleanPath(f.fileName());
    }
};

TEST_F(CommandLineTest, JoinsParametersUntilTheyNameAFileAndTakesTheJumpOption)
{
    const QString spaced = make(QStringLiteral("my notes.txt"));
    const QString plain = make(QStringLiteral("a.txt"));
    const QString cwd = dir.path();

    CommandLine c = parseCommandLine({QStringLiteral("a.txt"), QStringLiteral("-J:20")}, cwd);
    EXPECT_EQ(c.path, plain) << "a bare name is resolved against the current directory";
    EXPECT_EQ(c.jumpLine, 20);

    // "my" alone names no file, so "notes.txt" is joined to it with a space and the pair matches.
    // The option letter may be in either case.
    c = parseCommandLine({QStringLiteral("my"), QStringLiteral("notes.txt"), QStringLiteral("-j:7")}, cwd);
    EXPECT_EQ(c.path, spaced);
    EXPECT_EQ(c.jumpLine, 7);

    // The option in front becomes part of the candidate, which then names nothing.
    c = parseCommandLine({QStringLiteral("-J:20"), QStringLiteral("a.txt")}, cwd);
    // When nothing matches, the path is the raw joined text, with the space that follows each
    // parameter and without the current directory. The jump line is taken all the same.
    EXPECT_EQ(c.path, QStringLiteral("-J:20 a.txt "));
    EXPECT_EQ(c.jumpLine, 20);

    c = parseCommandLine({QStringLiteral("a.txt"), QStringLiteral("-J:abc")}, cwd);
    EXPECT_EQ(c.jumpLine, 0) << "a value that is not a whole number is ignored";
    c = parseCommandLine({QStringLiteral("a.txt"), QStringLiteral("x-J:5")}, cwd);
    EXPECT_EQ(c.jumpLine, 0) << "the option counts only at the start of a parameter";
    // A negative number is still a whole number and is passed on as it is, not clamped to 0.
    c = parseCommandLine({QStringLiteral("a.txt"), QStringLiteral("-J:-3")}, cwd);
    EXPECT_EQ(c.jumpLine, -3);
}

TEST(setDocumentPath, SplitsAtTheLastSeparator)
{
    SplitPath s = splitFilePath(QStringLiteral("/home/u/dir/file.txt"));
    EXPECT_EQ(s.directory, QStringLiteral("/home/u/dir/"));
    EXPECT_EQ(s.fileName, QStringLiteral("file.txt"));
    s = splitFilePath(QStringLiteral("file.txt"));
    // A name without a separator gets the root as its directory, not an empty string.
    EXPECT_EQ(s.directory, QStringLiteral("/"));
    EXPECT_EQ(s.fileName, QStringLiteral("file.txt"));
    s = splitFilePath(QStringLiteral("/file"));
    EXPECT_EQ(s.directory, QStringLiteral("/"));
    EXPECT_EQ(s.fileName, QStringLiteral("file"));
}

TEST(FileMenu, EnablesSaveItemsByTextAndModifiedFlag)
{
    // The arguments are the text length, the modified flag and the file name. Save needs text and
    // a modification, save as needs only text.
    EXPECT_FALSE(fileMenuState(5, false, QStringLiteral("a")).save);
    EXPECT_TRUE(fileMenuState(5, false, QStringLiteral("a")).saveAs);
    EXPECT_TRUE(fileMenuState(5, true, QStringLiteral("a")).save);
    EXPECT_FALSE(fileMenuState(0, true, QStringLiteral("a")).saveAs);
    EXPECT_FALSE(fileMenuState(0, true, QStringLiteral("a")).save);
    // Reload depends on a file name and a modification but not on text, so a document that was
    // emptied by editing can still be reloaded.
    EXPECT_TRUE(fileMenuState(0, true, QStringLiteral("a")).reload);
    EXPECT_FALSE(fileMenuState(5, true, QString()).reload);
    EXPECT_FALSE(fileMenuState(5, false, QStringLiteral("a")).reload);
}
