#include "document/FileSystem.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

TEST(DroppedFiles, GivesEveryLocalPathWholeAndInOrder)
{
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
