/*
 * Checks which entries a history menu offers for a list of paths and a maximum, and when two
 * history paths count as one file. The menu tests pass generated lists to historyMenuItems and
 * compare captions, flags and paths of the items. The path tests first put a recording callback in
 * place of the file system, then let sameHistoryPath look at real files in a temporary directory.
 */
#include "settings/HistoryMenuRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QStringList paths(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("/home/u/文書%1.txt").arg(i);
    return l;
}

QStringList captions(const QList<HistoryMenuItem> &items)
{
    QStringList c;
    for (const HistoryMenuItem &i : items)
        c << i.caption;
    return c;
}

TEST(HistoryMenu, EmptyHistoryShowsTheDisabledPlaceholder)
{
    // The minimum of one entry must not reach into an empty list, so 0 and -1 are tried beside an
    // ordinary maximum.
    for (const qint32 m : {5, 0, -1}) {
        const QList<HistoryMenuItem> items = historyMenuItems({}, m);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.at(0).caption, QStringLiteral("（なし）"));
        EXPECT_FALSE(items.at(0).enabled);
        EXPECT_TRUE(items.at(0).placeholder);
        EXPECT_TRUE(items.at(0).path.isEmpty());
    }
}

TEST(HistoryMenu, ShowsTheFirstMaxHistoryEntries)
{
    const struct
    {
        int count;
        qint32 max;
        int shown;
    } rows[] = {
        {3, 5, 3},  // fewer than M
        {5, 5, 5},  // exactly M
        {8, 3, 3},  // more than M: maxHistory lowered below the list
        {1, 10, 1},
        {4, 0, 1},  // M of 0 or less still offers the newest file
        {4, -7, 1},
    };
    for (const auto &r : rows) {
        const QStringList history = paths(r.count);
        const QList<HistoryMenuItem> items = historyMenuItems(history, r.max);
        // Comparing with mid(0, shown) fixes the order as well as the number: 8 paths with a
        // maximum of 3 must give entries 0, 1 and 2.
        EXPECT_EQ(captions(items), history.mid(0, r.shown)) << r.count << " " << r.max;
        for (const HistoryMenuItem &i : items) {
            EXPECT_TRUE(i.enabled);
            EXPECT_FALSE(i.placeholder);
            EXPECT_EQ(i.path, i.caption);
        }
    }
}

TEST(HistoryMenu, CaptionIsThePathExactlyAsStored)
{
    // Qt menus take an ampersand as a mnemonic mark. The caption keeps it single, so any escaping
    // is left to the code that shows it.
    const QString path = QStringLiteral("/home/u/A&B (1).txt");
    const QList<HistoryMenuItem> items = historyMenuItems({path}, 5);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).caption, path);
    EXPECT_EQ(items.at(0).path, path);
}

} // namespace

TEST(HistoryPaths, DifferOnlyInLetterCaseWhereTheFileSystemKeepsThemApart)
{
    QStringList asked;
    // Builds a callback with a fixed answer that also logs each question. Where the texts alone
    // must decide, the answer is the opposite of the expected result, so a result taken from the
    // callback would fail.
    const auto sameFile = [&](bool answer) {
        return [&asked, answer](const QString &a, const QString &b) {
            asked << a + QLatin1Char('|') + b;
            return answer;
        };
    };
    EXPECT_TRUE(sameHistoryPath("/d/a.txt", "/d/a.txt", sameFile(false))) << "equal texts";
    EXPECT_FALSE(sameHistoryPath("/d/a.txt", "/d/b.txt", sameFile(true))) << "other names";
    EXPECT_TRUE(asked.isEmpty()) << "neither needs the file system";
    EXPECT_FALSE(sameHistoryPath("/d/A.txt", "/d/a.txt", sameFile(false))) << "two files";
    EXPECT_TRUE(sameHistoryPath("/d/A.txt", "/d/a.txt", sameFile(true))) << "one file under two spellings";
    EXPECT_EQ(asked.size(), 2);
    asked.clear();
    // Drive letters and leading double backslashes mark Windows paths, which are compared without
    // regard to case and without asking.
    EXPECT_TRUE(sameHistoryPath("C:\\Docs\\A.txt", "c:\\docs\\a.TXT", sameFile(false))) << "written on Windows";
    EXPECT_TRUE(sameHistoryPath("\\\\server\\Share\\a.txt", "\\\\SERVER\\share\\A.txt", sameFile(false)));
    EXPECT_TRUE(asked.isEmpty());
}

TEST(HistoryPaths, TheFileSystemTellsWhetherTwoSpellingsAreOneFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString upper = dir.filePath(QStringLiteral("A.txt")), lower = dir.filePath(QStringLiteral("a.txt"));
    // Needs a file system that tells A.txt from a.txt; otherwise both names would open one file
    // and the next expectation would fail.
    for (const QString &p : {upper, lower}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(sameHistoryPath(upper, lower)) << "docs/A.txt and docs/a.txt are two files here";
    // A second name of one file, as a file system that ignores case gives.
    const QString other = dir.filePath(QStringLiteral("B.txt")), otherSpelling = dir.filePath(QStringLiteral("b.TXT"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A hard link gives one file two directory entries, so the spellings differ while the file
    // behind them is the same.
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(otherSpelling).constData()), 0);
    EXPECT_TRUE(sameHistoryPath(other, otherSpelling));
    EXPECT_FALSE(sameHistoryPath(dir.filePath(QStringLiteral("gone.txt")), dir.filePath(QStringLiteral("GONE.txt"))))
        << "names of nothing are only equal when their texts are";
}
