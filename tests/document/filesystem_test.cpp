/*
 * Checks how file paths are taken from dropped MIME data and how a path is made absolute. The drop
 * tests feed in URLs, a raw URI list, plain text and null, and compare names down to their bytes.
 * The path test builds a real folder with a symbolic link, then runs a table of paths against it.
 */
#include "document/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <unistd.h>

TEST(DroppedFiles, GivesEveryLocalPathWholeAndInOrder)
{
    // 318 UTF-16 units, with 900 UTF-8 bytes in one folder name, so a fixed-size buffer on the way
    // would show as a cut path.
    const QString longPath = QStringLiteral("/tmp/") + QString(300, QChar(u'長')) + QStringLiteral("/日本語 ファイル.txt");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(longPath), QUrl(QStringLiteral("https://example.com/a.txt")),
                  QUrl::fromLocalFile(QStringLiteral("/home/u/b#1.txt"))});
    const QStringList paths = droppedFiles(&data);
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[0], longPath);
    EXPECT_EQ(paths[0].size(), longPath.size());
    EXPECT_EQ(paths[1], QStringLiteral("/home/u/b#1.txt"));
}

TEST(DroppedFiles, ANameThatIsNotUtf8KeepsItsBytes)
{
    // As a file manager sends it: the byte percent-encoded in the URI list.
    QMimeData data;
    // 0xE9 followed by a space is not valid UTF-8, so plain UTF-8 decoding would lose the byte.
    data.setData(QStringLiteral("text/uri-list"), "file:///tmp/caf%E9%20x.txt\r\n");
    const QStringList paths = droppedFiles(&data);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_EQ(encodeFileName(paths[0]), QByteArray("/tmp/caf\xE9 x.txt"));
}

TEST(DroppedFiles, NothingWithoutFileUrls)
{
    QMimeData text;
    text.setText(QStringLiteral("/etc/passwd"));
    EXPECT_TRUE(droppedFiles(&text).isEmpty());
    EXPECT_TRUE(droppedFiles(static_cast<const QMimeData *>(nullptr)).isEmpty());
}

// ".." is where the system goes: up from what the path before it leads to.
TEST(AbsolutePath, ResolvesDotDotAsTheSystemDoes)
{
    QTemporaryDir dir;
    // Resolved first, because the temporary folder may itself lie behind a symbolic link, which
    // would make the expected paths differ.
    const QString base = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/real/sub")));
    // The target is relative to the link's own folder, so link/.. is %1/real, while striking out
    // the two names as text would give %1.
    ASSERT_EQ(::symlink("real/sub", QFile::encodeName(base + QStringLiteral("/link")).constData()), 0);
    const struct
    {
        QString path, currentDir, expected;
    } cases[] = {
        {QStringLiteral("%1/link/../x.txt"), {}, QStringLiteral("%1/real/x.txt")},
        {QStringLiteral("link/../x.txt"), QStringLiteral("%1"), QStringLiteral("%1/real/x.txt")},
        {QStringLiteral("%1/link/x.txt"), {}, QStringLiteral("%1/link/x.txt")}, // no "..": the path as given
        {QStringLiteral("%1//real/./sub/../x.txt"), {}, QStringLiteral("%1/real/x.txt")},
        {QStringLiteral("%1/link/../../x.txt"), {}, QStringLiteral("%1/x.txt")},
        // Through a folder that does not exist yet, as text.
        {QStringLiteral("%1/link/../new/../x.txt"), {}, QStringLiteral("%1/real/x.txt")},
        {QStringLiteral("%1/missing/../x.txt"), {}, QStringLiteral("%1/x.txt")},
        {QStringLiteral("%1/link/../new/y.txt"), {}, QStringLiteral("%1/real/new/y.txt")},
        {QStringLiteral("/../x.txt"), {}, QStringLiteral("/x.txt")},
        {QStringLiteral("/"), {}, QStringLiteral("/")},
        {QStringLiteral("x.txt"), {}, QString()}, // an unknown folder never becomes the root
    };
    for (const auto &c : cases) {
        // arg() warns when a string has no place marker, hence the test for one.
        const QString path = c.path.contains(u'%') ? c.path.arg(base) : c.path;
        const QString current = c.currentDir.contains(u'%') ? c.currentDir.arg(base) : c.currentDir;
        const QString expected = c.expected.contains(u'%') ? c.expected.arg(base) : c.expected;
        EXPECT_EQ(absolutePath(path, current), expected) << path.toStdString();
    }
}
