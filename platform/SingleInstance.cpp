#include "platform/SingleInstance.h"

#include "platform/PrivateDirectory.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens (creating) the lock file without following a planted symlink.
int openLockFile(const QString &name)
{
    const QString path = SingleInstance::lockFilePath(name);
    if (path.isEmpty())
        return -1;
    return ::open(QFile::encodeName(path).constData(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

SingleInstance::SingleInstance(const QString &name)
    : mutexName(name)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // The session's runtime directory may itself be a link set up by the system.
    if (runtime.startsWith('/') && isPrivateDirectory(runtime, true))
        return QFile::decodeName(runtime);

    const QString fallback = QDir(QDir::tempPath())
                                 .filePath(QStringLiteral("hedit-%1").arg(::getuid()));
    const QByteArray encoded = QFile::encodeName(fallback);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else may have made it first: it must be ours and a real directory.
    return isPrivateDirectory(encoded, false) ? fallback : QString();
}

QString SingleInstance::lockFilePath(const QString &name)
{
    const QString dir = lockDirectory();
    if (dir.isEmpty())
        return {};
    QString fileName = name;
    fileName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QDir(dir).filePath(fileName + QStringLiteral(".lock"));
}

bool SingleInstance::openExisting(const QString &name)
{
    const int probe = openLockFile(name);
    if (probe < 0)
        return false;
    // A lock we cannot take is held by some process (flock conflicts also
    // between two descriptions of one process, so our own holder counts).
    const bool held = ::flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(probe); // drops the probe's own lock, if it got one
    return held;
}

bool SingleInstance::createOwned()
{
    if (fd >= 0)
        return true;
    const int handle = openLockFile(mutexName);
    if (handle < 0)
        return false;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return false;
    }
    fd = handle;
    return true;
}

void SingleInstance::release()
{
    if (fd < 0)
        return;
    // The file stays: removing it would let a newcomer lock a fresh file
    // while another still holds the old one.
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

bool SingleInstance::owned() const
{
    return fd >= 0;
}
