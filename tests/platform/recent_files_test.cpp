/*
 * Checks the desktop's shared list of recently used files, an XBEL document that GTK programs also
 * read and write. The fixture keeps a private list in a temporary folder; tests add to it with
 * addToRecentFilesList and then look at the result through a plain XML reader or GLib's own
 * bookmark parser, so the format is not judged by the code that wrote it. The remaining tests
 * cover which paths may be listed and where the list is kept.
 */
#include "platform/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

namespace {

class RecentFilesTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    // The fixture does not create the "share" folder, so the first add of a test has to create it
    // unless the test did so itself.
    QByteArray list() const { return QFile::encodeName(dir.filePath(QStringLiteral("share/recently-used.xbel"))); }

    // Takes the name as raw bytes and opens it with ::open, because a QString path could not carry
    // a name that is not valid UTF-8.
    QByteArray write(const QByteArray &name, const QByteArray &bytes) const
    {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        QFile f;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0) << path.constData();
        // AutoCloseHandle gives the descriptor to the QFile, which flushes and closes it when it
        // is destroyed at the return.
        EXPECT_TRUE(f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        f.write(bytes);
        return path;
    }

    // What a GTK program reads from the list: each item's URI, MIME type,
    // the applications that used it and how often.
    struct Item
    {
        QString uri, mimeType, application, exec;
        int count = 0;
    };
    // Relies on document order: a mime-type or application element belongs to the bookmark that
    // started last.
    QList<Item> read() const
    {
        QFile f(QFile::decodeName(list()));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QList<Item> items;
        QXmlStreamReader xml(&f);
        while (!xml.atEnd()) {
            // Only start tags matter. name() is the local name without its namespace prefix, so
            // the prefixed elements match too.
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"bookmark")
                items.append(Item{xml.attributes().value(QLatin1String("href")).toString(), {}, {}, {}, 0});
            else if (xml.name() == u"mime-type" && !items.isEmpty())
                items.last().mimeType = xml.attributes().value(QLatin1String("type")).toString();
            else if (xml.name() == u"application" && !items.isEmpty()) {
                // The check for an empty list above makes last() valid. If a bookmark names
                // several applications, the last one wins.
                items.last().application = xml.attributes().value(QLatin1String("name")).toString();
                items.last().exec = xml.attributes().value(QLatin1String("exec")).toString();
                items.last().count = xml.attributes().value(QLatin1String("count")).toInt();
            }
        }
        // atEnd() is also true after a parse error, so this tells a complete document from a
        // damaged one.
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return items;
    }
};

} // namespace

TEST_F(RecentFilesTest, AnOpenedFileIsListedAsGtkListsIt)
{
    const QByteArray notes = write("my notes.txt", "plain text\n");
    // A name that is not UTF-8: its bytes, escaped in the URI.
    const QByteArray sjis = write("\x95\x5c.txt", "text\n");
    ASSERT_TRUE(addToRecentFilesList(list(), notes));
    ASSERT_TRUE(addToRecentFilesList(list(), sjis));
    // Adding the same file again must raise its count to 2 and not make a third item.
    ASSERT_TRUE(addToRecentFilesList(list(), notes)) << "used again";

    const QList<Item> items = read();
    ASSERT_EQ(items.size(), 2);
    // The temporary path is escaped as in a URI, with "/" exempt so that the separators stay.
    const QString base = QStringLiteral("file://") + QString::fromUtf8(QUrl::toPercentEncoding(dir.path(), "/"));
    EXPECT_EQ(items[0].uri, base + QStringLiteral("/my%20notes.txt"));
    EXPECT_EQ(items[0].mimeType, QStringLiteral("text/plain"));
    EXPECT_EQ(items[0].application, QStringLiteral("hedit"));
    EXPECT_EQ(items[0].exec, QStringLiteral("'hedit %f'")) << "GLib keeps the command quoted";
    EXPECT_EQ(items[0].count, 2);
    // Each byte is escaped by itself: 0x95 becomes %95, and 0x5C, the backslash, becomes %5C.
    EXPECT_EQ(items[1].uri, base + QStringLiteral("/%95%5C.txt"));
    EXPECT_EQ(items[1].count, 1);

    // GLib reads it back and gives the very bytes of the name.
    GBookmarkFile *bookmarks = g_bookmark_file_new();
    ASSERT_TRUE(g_bookmark_file_load_from_file(bookmarks, list().constData(), nullptr));
    // Returns a newly allocated string, hence the g_free below.
    gchar *file = g_filename_from_uri(items[1].uri.toUtf8().constData(), nullptr, nullptr);
    EXPECT_EQ(QByteArray(file), sjis);
    g_free(file);
    g_bookmark_file_free(bookmarks);
    ::unlink(sjis.constData()); // a name QTemporaryDir cannot remove
}

TEST_F(RecentFilesTest, OtherProgramsEntriesStayAndAnUnreadableListIsLeftAlone)
{
    const QByteArray notes = write("a.txt", "a\n");
    const QByteArray other = write("b.txt", "b\n");
    // Another program's entry, with its own application.
    GBookmarkFile *bookmarks = g_bookmark_file_new();
    gchar *otherUri = g_filename_to_uri(other.constData(), nullptr, nullptr);
    g_bookmark_file_set_mime_type(bookmarks, otherUri, "text/plain");
    g_bookmark_file_add_application(bookmarks, otherUri, "Mousepad", "mousepad %u");
    // GLib does not create missing folders when it writes the file, so this has to come first.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("share"))));
    ASSERT_TRUE(g_bookmark_file_to_file(bookmarks, list().constData(), nullptr));
    g_bookmark_file_free(bookmarks);
    g_free(otherUri);

    ASSERT_TRUE(addToRecentFilesList(list(), notes));
    const QList<Item> items = read();
    ASSERT_EQ(items.size(), 2);
    // The entry already there keeps its place and its application; ours is appended after it.
    EXPECT_EQ(items[0].application, QStringLiteral("Mousepad"));
    EXPECT_EQ(items[1].application, QStringLiteral("hedit"));

    // A list that does not read as one is not replaced by one of ours.
    QFile broken(QFile::decodeName(list()));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Cut off in the middle of an attribute, so no XML parser can accept it.
    broken.write("<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark href=");
    broken.close();
    // The add must fail and leave the bytes as they were, which the next read confirms by the
    // unfinished ending. Replacing the file would lose other programs' entries.
    EXPECT_FALSE(addToRecentFilesList(list(), notes));
    ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
    EXPECT_TRUE(broken.readAll().endsWith("<bookmark href="));
    broken.close();

    // An empty one is started anew.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.close();
    // Zero bytes hold nobody's entries, so here, unlike with the damaged list, a fresh one is
    // written.
    EXPECT_TRUE(addToRecentFilesList(list(), notes));
    EXPECT_EQ(read().size(), 1);
}

TEST(RecentFiles, TheSystemsOwnFilesAndRelativeNamesDoNotBelong)
{
    QTemporaryDir dir;
    // The link's own path lies in the temporary folder; only following it to its target reveals
    // /proc.
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("cpuinfo")));
    ASSERT_EQ(::symlink("/proc/cpuinfo", link.constData()), 0);
    // Only named, never created: a path need not exist to belong.
    const QByteArray plain = QFile::encodeName(dir.filePath(QStringLiteral("plain.txt")));
    struct Case
    {
        QByteArray path;
        bool belongs;
    };
    // The system folders match as whole path components, so /procedures.txt belongs although it
    // begins with "/proc". A relative name does not.
    const Case cases[] = {
        {plain, true},
        {"/home/u/notes.txt", true},
        {"/procedures.txt", true},
        {"/proc/cpuinfo", false},
        {"/proc/self/fd/0", false},
        {"/sys/kernel/mm/transparent_hugepage/enabled", false},
        {"/dev/stdin", false},
        {"/dev/shm/x.txt", false},
        {link, false},
        {"notes.txt", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(belongsInRecentFiles(c.path), c.belongs) << c.path.constData();
}

TEST(RecentFiles, TheListLivesInTheUsersDataFolder)
{
    // The environment is shared by the whole process, so the values are kept to be put back at the
    // end.
    const QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", "/home/u");
    qputenv("XDG_DATA_HOME", "/data/u");
    EXPECT_EQ(recentFilesList(), QByteArray("/data/u/recently-used.xbel"));
    // A relative XDG_DATA_HOME counts as unset, and the default under HOME applies. The variables
    // are read at each call, so every change shows at once.
    qputenv("XDG_DATA_HOME", "relative");
    EXPECT_EQ(recentFilesList(), QByteArray("/home/u/.local/share/recently-used.xbel"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(recentFilesList(), QByteArray("/home/u/.local/share/recently-used.xbel"));
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", data);
}
