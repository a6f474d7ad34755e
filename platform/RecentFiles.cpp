/*
 * Filters paths for the desktop's recent list, locates that list and rewrites it with one entry
 * added or renewed. An update loads the whole list into memory, changes the entry for the file's
 * URI and writes everything back. The update itself checks only that the path is absolute, so
 * callers ask belongsInRecentFiles() first.
 */
#include "platform/RecentFiles.h"

#include <glib.h>

#include <QFile>
#include <QMimeDatabase>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool underSystemFolder(const QByteArray &path)
{
    for (const char *folder : {"/proc", "/sys", "/dev"}) {
        // The added slash limits the match to whole folder names: "/dev/null" matches,
        // "/devel/a.txt" does not.
        if (path == folder || path.startsWith(QByteArray(folder) + '/'))
            return true;
    }
    return false;
}

// Its MIME type by its name and its first bytes, as a file manager tells it.
QByteArray mimeTypeOf(const QByteArray &path)
{
    const QMimeDatabase types;
    const QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return types.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toUtf8();
    QFile file;
    // Once this succeeds the QFile closes fd; only on failure is it closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return types.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toUtf8();
    }
    return types.mimeTypeForFileNameAndData(name, &file).name().toUtf8();
}

bool emptyOrAbsent(const QByteArray &file)
{
    struct stat s;
    return ::stat(file.constData(), &s) != 0 || s.st_size == 0;
}

} // namespace

bool belongsInRecentFiles(const QByteArray &path)
{
    if (!path.startsWith('/') || underSystemFolder(path))
        return false;
    // Null when the path cannot be resolved, for instance because it does not exist; then the
    // check of the literal path alone decides.
    char *real = ::realpath(path.constData(), nullptr);
    const bool linkedThere = real && underSystemFolder(QByteArray(real));
    std::free(real);
    return !linkedThere;
}

QByteArray recentFilesList()
{
    QByteArray base = qgetenv("XDG_DATA_HOME");
    if (!base.startsWith('/'))
        base = qgetenv("HOME") + "/.local/share";
    return base + "/recently-used.xbel";
}

bool addToRecentFilesList(const QByteArray &listFile, const QByteArray &path)
{
    if (!path.startsWith('/'))
        return false;
    GError *error = nullptr;
    gchar *uri = g_filename_to_uri(path.constData(), nullptr, &error);
    // GLib expects a null GError before each call that may set it, so error is cleared after every
    // use.
    g_clear_error(&error);
    if (!uri)
        return false;
    const QByteArray type = mimeTypeOf(path);

    GBookmarkFile *list = g_bookmark_file_new();
    // A failed load is accepted only for an absent or empty file, and then a new list is started.
    bool ok = g_bookmark_file_load_from_file(list, listFile.constData(), &error) || emptyOrAbsent(listFile);
    g_clear_error(&error);
    if (ok) {
        g_bookmark_file_set_mime_type(list, uri, type.constData());
        // Registers the use (count, time); "%f" is the file's path, which
        // is what the program takes.
        g_bookmark_file_add_application(list, uri, "hedit", "hedit %f");
        // "/a/b/list.xbel" gives "/a/b"; a file directly under "/" gives an empty name and nothing
        // to create.
        const QByteArray folder = listFile.left(listFile.lastIndexOf('/'));
        if (!folder.isEmpty())
            g_mkdir_with_parents(folder.constData(), 0700);
        // Written to a new file that is then renamed over the list.
        ok = g_bookmark_file_to_file(list, listFile.constData(), &error);
        g_clear_error(&error);
    }
    g_bookmark_file_free(list);
    g_free(uri);
    return ok;
}
