#include "document/FileSystem.h"

#include "document/CodePage.h"
#include "document/DocumentFile.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name is read as a UTF-8 document with the mark would be: valid
// sequences as text, every other byte as its escape; written back the same
// way, escapes as their bytes.
const QByteArray utf8Mark("\xEF\xBB\xBF");

FileStatus statusFrom(int rc, const struct stat &st)
{
    FileStatus s;
    s.error = rc == 0 ? 0 : errno;
    if (rc != 0)
        return s;
    s.mode = st.st_mode;
    s.owner = st.st_uid;
    s.group = st.st_gid;
    s.links = st.st_nlink;
    s.size = st.st_size;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}

} // namespace

QByteArray encodeFileName(QStringView path)
{
    return encodeDocument(path, DocumentEncoding::Utf8Bom).sliced(utf8Mark.size());
}

QString decodeFileName(QByteArrayView name)
{
    return decodeDocument(utf8Mark + name.toByteArray()).text;
}

QString displayFileName(const QString &path)
{
    QString shown = path;
    for (QChar &c : shown)
        if (cp932::isEscape(c))
            c = QChar::ReplacementCharacter;
    return shown;
}

QString systemErrorText(int error)
{
    // The program speaks Japanese whatever the desktop's language: the C
    // library's Japanese text where it has one (its catalogue is looked up
    // by LANGUAGE under any locale but "C"), in UTF-8, else its own text.
    static const locale_t utf8 = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!utf8)
        return QString::fromLocal8Bit(::strerror(error));
    const QByteArray language = qgetenv("LANGUAGE");
    const bool hadLanguage = qEnvironmentVariableIsSet("LANGUAGE");
    qputenv("LANGUAGE", "ja");
    const QString text = QString::fromUtf8(::strerror_l(error, utf8));
    if (hadLanguage)
        qputenv("LANGUAGE", language);
    else
        qunsetenv("LANGUAGE");
    return text;
}

void FileDescriptor::reset(int f)
{
    if (fd >= 0)
        ::close(fd);
    fd = f;
}

bool FileStatus::isRegular() const { return exists() && S_ISREG(mode); }
bool FileStatus::isDirectory() const { return exists() && S_ISDIR(mode); }
bool FileStatus::isSymLink() const { return exists() && S_ISLNK(mode); }

FileStatus fileStatus(const QString &path)
{
    struct stat st {};
    const int rc = path.isEmpty() ? (errno = ENOENT, -1) : ::stat(encodeFileName(path).constData(), &st);
    return statusFrom(rc, st);
}

FileStatus linkStatus(const QString &path)
{
    struct stat st {};
    const int rc = path.isEmpty() ? (errno = ENOENT, -1) : ::lstat(encodeFileName(path).constData(), &st);
    return statusFrom(rc, st);
}

namespace {

// The path as the system resolves it, links followed; empty where it
// cannot (it does not exist, or is too long for realpath()).
QString realPath(const QString &path)
{
    char *real = ::realpath(encodeFileName(path).constData(), nullptr);
    if (!real)
        return QString();
    const QString resolved = decodeFileName(real);
    std::free(real);
    return resolved;
}

} // namespace

QString absolutePath(const QString &path, const QString &currentDir)
{
    QString full;
    if (path.startsWith(u'/'))
        full = path;
    else if (currentDir.isEmpty() || !currentDir.startsWith(u'/'))
        return QString();
    else
        full = currentDir + u'/' + path;
    // Segment by segment, as the system walks it: QDir::cleanPath would
    // take "link/.." away as text and name another file.
    QString result;
    for (const QStringView segment : QStringView(full).split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u".")
            continue;
        if (segment == u"..") {
            const QString real = realPath(result.isEmpty() ? QStringLiteral("/") : result);
            if (!real.isEmpty())
                result = real == u"/" ? QString() : real;
            result.truncate(std::max<qsizetype>(result.lastIndexOf(u'/'), 0));
            continue;
        }
        result += u'/';
        result += segment;
    }
    return result.isEmpty() ? QStringLiteral("/") : result;
}

QString currentDirectory()
{
    char *cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return QString();
    const QString dir = decodeFileName(cwd);
    std::free(cwd);
    return dir;
}

QStringList processArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << decodeFileName(argv[i]);
    return arguments;
}

QString runtimeDirectory()
{
    const QString base = decodeFileName(qgetenv("XDG_RUNTIME_DIR"));
    return base.startsWith(u'/') ? base + QStringLiteral("/hedit") : QString();
}

QString cacheDirectory()
{
    QString base = decodeFileName(qgetenv("XDG_CACHE_HOME"));
    if (!base.startsWith(u'/'))
        base = decodeFileName(qgetenv("HOME")) + QStringLiteral("/.cache");
    return base + QStringLiteral("/hedit");
}

QStringList droppedFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        // The name's bytes as the URL carries them: toLocalFile() would turn
        // a name that is not UTF-8 into another one.
        if (url.isLocalFile())
            paths.append(decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())));
    }
    return paths;
}
