/*
 * Keeps journal files in a private per-user directory, using an flock on each open file to tell a
 * journal in use from one left behind. A file is made or rewritten under a ".new" name, locked,
 * and only then renamed to its ".journal" name, so whoever lists the directory meets it already
 * locked. The lock lives as long as the descriptor, which one JournalFile owns and hands on by
 * move. Failures come back as an invalid JournalFile, false or an empty result.
 */
#include "document/JournalFiles.h"

#include "document/FileSystem.h"
#include "platform/PrivateDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes each missing folder of path (the last one 0700, those above it as
// the user's defaults).
bool makeDirectories(const QByteArray &path)
{
    // The usual case costs one call. With /h/.local missing, /h/.local/state/hedit fails with
    // ENOENT, the parent fails likewise, the recursion makes .local and then state, and the last
    // mkdir makes hedit. EEXIST counts as success, so two processes may do this at once.
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    // No parent is left to make but the root itself, which ends the recursion.
    if (slash <= 0)
        return false;
    const QByteArray parent = path.first(slash);
    if (::mkdir(parent.constData(), 0700) != 0 && errno != EEXIST) {
        if (errno != ENOENT || !makeDirectories(parent))
            return false;
    }
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// Names ending in ".new" don't match this suffix, so findJournals passes over files still being
// made.
const QString Suffix = QStringLiteral(".journal");

} // namespace

QString journalDirectory()
{
    QString base = decodeFileName(qgetenv("XDG_STATE_HOME"));
    if (!base.startsWith(u'/'))
        base = decodeFileName(qgetenv("HOME")) + QStringLiteral("/.local/state");
    if (!base.startsWith(u'/'))
        return {};
    const QString dir = base + QStringLiteral("/hedit");
    const QByteArray encoded = encodeFileName(dir);
    if (!makeDirectories(encoded) || !isPrivateDirectory(encoded, false))
        return {};
    // Made earlier with looser modes: others must not even read the edits.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    // Owner and mode are read and changed through the descriptor, so both concern the very
    // directory that was opened. A mode of 0755 is tightened to 0700; if that fails, the directory
    // is not used.
    const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::getuid()
                      && ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours ? dir : QString();
}

JournalFile::~JournalFile()
{
    close();
}

// The source is left with -1, so its destructor closes nothing and the lock stays held.
JournalFile::JournalFile(JournalFile &&other) noexcept
    : fd(std::exchange(other.fd, -1)), filePath(std::move(other.filePath))
{
}

JournalFile &JournalFile::operator=(JournalFile &&other) noexcept
{
    if (this != &other) {
        close();
        fd = std::exchange(other.fd, -1);
        filePath = std::move(other.filePath);
    }
    return *this;
}

JournalFile JournalFile::create(const QString &directory)
{
    JournalFile f;
    if (directory.isEmpty())
        return f;
    const QString stem = QStringLiteral("%1/%2-%3")
                             .arg(directory)
                             .arg(::getpid())
                             .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    const QByteArray making = encodeFileName(stem + QStringLiteral(".new"));
    const int fd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return f;
    const QByteArray final = encodeFileName(stem + Suffix);
    // The lock comes before the rename: in the other order findJournals could see the new journal
    // unlocked and report it as not live.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.constData(), final.constData()) != 0) {
        ::unlink(making.constData());
        ::close(fd);
        return f;
    }
    f.fd = fd;
    f.filePath = stem + Suffix;
    return f;
}

JournalFile JournalFile::lockExisting(const QString &path)
{
    JournalFile f;
    const int fd = ::open(encodeFileName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return f;
    struct stat st {};
    // LOCK_NB makes this fail at once, instead of waiting, while another open of the file holds
    // the lock.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
        || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return f;
    }
    f.fd = fd;
    f.filePath = path;
    return f;
}

QByteArray JournalFile::readAll() const
{
    QByteArray out;
    if (fd < 0)
        return out;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return out;
    out.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    while (done < out.size()) {
        // pread leaves the file offset alone, so reading does not move the place where append
        // writes next.
        const ssize_t n = ::pread(fd, out.data() + done, size_t(out.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // The file may have become shorter since fstat; only the bytes really read are kept.
    out.truncate(done);
    return out;
}

bool JournalFile::truncate(qint64 length)
{
    // ftruncate does not move the offset. Without the seek, the next write after a cut from 100 to
    // 60 would start at 100 and leave zeros between.
    return fd >= 0 && ::ftruncate(fd, length) == 0 && ::lseek(fd, length, SEEK_SET) == length;
}

bool JournalFile::append(const QByteArray &bytes)
{
    if (fd < 0)
        return false;
    // Writing starts at the current offset, which is 0 in a file just opened by lockExisting;
    // truncate has to set it to the end of the kept content first.
    const off_t before = ::lseek(fd, 0, SEEK_CUR);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A torn record would hide every record after it: the file goes
            // back to its last whole one, and a later write tries again.
            if (before >= 0)
                truncate(before);
            return false;
        }
        // A write may take only part of the bytes; the loop goes on with the rest.
        done += n;
    }
    return ::fdatasync(fd) == 0;
}

bool JournalFile::replaceWith(const QByteArray &bytes)
{
    if (fd < 0)
        return false;
    const QByteArray making = encodeFileName(filePath + QStringLiteral(".new"));
    JournalFile fresh;
    fresh.fd = ::open(making.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fresh.fd < 0)
        return false;
    // append syncs the new content before the rename puts it in place of the old, and until then
    // the old file stays intact and locked. On failure this object keeps its old descriptor.
    if (::flock(fresh.fd, LOCK_EX | LOCK_NB) != 0 || !fresh.append(bytes)
        || ::rename(making.constData(), encodeFileName(filePath).constData()) != 0) {
        ::unlink(making.constData());
        return false;
    }
    fresh.filePath = filePath;
    *this = std::move(fresh); // the old file, no longer in the folder, is closed
    return true;
}

void JournalFile::remove()
{
    if (fd < 0)
        return;
    // Unlinked while still locked: nobody can take it between the two.
    ::unlink(encodeFileName(filePath).constData());
    close();
}

void JournalFile::close()
{
    if (fd < 0)
        return;
    ::close(fd); // drops the lock
    fd = -1;
}

QList<FoundJournal> findJournals(const QString &directory)
{
    QList<FoundJournal> found;
    if (directory.isEmpty())
        return found;
    const QStringList names = QDir(directory).entryList({QStringLiteral("*") + Suffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString path = directory + u'/' + name;
        const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The lock is tried only as a probe, and closing the descriptor gives it up again. A
        // journal open in this same process also counts as live, since flock conflicts between
        // separate opens.
        const bool live = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        found.append({path, live});
    }
    return found;
}

void removeUnfinishedJournals(const QString &directory)
{
    if (directory.isEmpty())
        return;
    // Milliseconds to nanoseconds, to compare with modifiedNs. A file younger than a minute is
    // spared, as its maker may have created it but not locked it yet.
    const qint64 minuteAgoNs = (QDateTime::currentMSecsSinceEpoch() - 60 * 1000) * 1000000;
    for (const QString &name : QDir(directory).entryList({QStringLiteral("*.new")}, QDir::Files | QDir::Hidden)) {
        const QString path = directory + u'/' + name;
        const FileStatus st = linkStatus(path);
        if (!st.isRegular() || st.modifiedNs > minuteAgoNs)
            continue;
        // When the lock is held elsewhere f is invalid, and remove does nothing.
        JournalFile f = JournalFile::lockExisting(path);
        f.remove();
    }
}
