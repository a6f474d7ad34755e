// Saving a document: one path that chooses between a new file renamed over
// the old one and writing the old file in place, whichever keeps the file
// what it was (owner, group, mode, other links), and that a kill at any
// moment leaves recoverable: the old file, the new file, or the old bytes in
// a kept copy that the next start names.
#include "document/DocumentFile.h"

#include "document/FileSystem.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

void (*stepHook)(const char *) = nullptr;

void step(const char *name)
{
    if (stepHook)
        stepHook(name);
}

// Bytes written per system call; each chunk is a moment a kill may come.
constexpr qsizetype chunkSize = qsizetype(1) << 18;

// Closes the descriptor however the scope is left.
struct Descriptor
{
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    void reset(int f = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = f;
    }
    explicit operator bool() const { return fd >= 0; }
};

QString shown(const QString &path)
{
    return displayFileName(QDir::toNativeSeparators(path));
}

QString cannotWrite(const QString &path)
{
    return QStringLiteral("%1 に書き込めません。").arg(shown(path));
}

[[noreturn]] void fail(const QString &path, int error)
{
    throw PlatformError(cannotWrite(path) + QStringLiteral("\r\n") + systemErrorText(error));
}

QString directoryOf(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(u'/');
    return cut <= 0 ? QStringLiteral("/") : path.left(cut);
}

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// pwrite of all bytes from offset, in chunks; false with errno set.
bool writeAll(int fd, QByteArrayView bytes, const char *stepName)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qsizetype n = std::min(chunkSize, bytes.size() - done);
        const ssize_t w = ::pwrite(fd, bytes.data() + done, size_t(n), off_t(done));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += w;
        step(stepName);
    }
    return true;
}

bool readAll(int fd, qint64 size, QByteArray &bytes)
{
    bytes.resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t r = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            break;
        done += r;
    }
    bytes.resize(done);
    return true;
}

QString randomSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < 8; ++i)
        s += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return s;
}

// Creates a new file of our own (O_EXCL) under a name made by `name` from a
// random suffix. On success path holds its name.
int createUnique(const std::function<QString(const QString &)> &name, QString &path, int &error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = name(randomSuffix());
        const int fd = ::open(encodeFileName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

bool makePrivateDirectory(const QString &dir)
{
    const QByteArray bytes = encodeFileName(dir);
    if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST) {
        // The parents first, then this one.
        const QString parent = directoryOf(dir);
        if (parent == dir || !makePrivateDirectory(parent))
            return false;
        if (::mkdir(bytes.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return fileStatus(dir).isDirectory();
}

QString recordDirectory()
{
    return cacheDirectory() + QStringLiteral("/saves");
}

// What a save in progress has made, kept in a file of the cache directory
// and locked for the whole save: a start that finds the record unlocked
// knows its save was killed and what it left. Fields are separated by NUL
// (a file name may hold any other byte): a tag, the file saved, the kind
// of the other file, the other file.
class SaveRecord
{
public:
    static constexpr char tag[] = "hedit-save-1";

    // Opens a new record (false where the cache directory cannot be written).
    bool open()
    {
        const QString dir = recordDirectory();
        if (!makePrivateDirectory(dir))
            return false;
        int error = 0;
        fd.reset(createUnique([&](const QString &s) { return dir + QStringLiteral("/record-") + s; }, path, error));
        if (!fd)
            return false;
        ::flock(fd.fd, LOCK_EX);
        return true;
    }
    bool isOpen() const { return bool(fd); }

    // Says what exists now; synced before the file it names is made.
    void note(const QString &target, const char *kind, const QString &other)
    {
        if (!fd)
            return;
        QByteArray data(tag);
        data += '\0';
        data += encodeFileName(target);
        data += '\0';
        data += kind;
        data += '\0';
        data += encodeFileName(other);
        data += '\0';
        if (::ftruncate(fd.fd, 0) == 0 && writeAll(fd.fd, data, "record"))
            ::fdatasync(fd.fd);
    }

    // The save is over: nothing to recover.
    void close()
    {
        if (!fd)
            return;
        ::unlink(encodeFileName(path).constData());
        fd.reset();
    }
    ~SaveRecord() { close(); }

private:
    Descriptor fd;
    QString path;
};

// Follows symbolic links to the file that is really written, also to one
// that does not exist yet.
QString resolveLinks(const QString &path)
{
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const FileStatus s = linkStatus(current);
        if (!s.isSymLink())
            return current;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(encodeFileName(current).constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return current;
        target.resize(n);
        const QString next = decodeFileName(target);
        current = next.startsWith(u'/') ? next : directoryOf(current) + u'/' + next;
    }
    return current;
}

bool isMemberOf(gid_t group)
{
    if (group == ::getegid())
        return true;
    // NGROUPS_MAX is 65536 here: ask for the count instead of a 256 KiB array.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    groups.resize(size_t(std::max(::getgroups(count, groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

void syncDirectory(const QString &dir)
{
    Descriptor d(::open(encodeFileName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d)
        ::fsync(d.fd);
}

enum class Outcome { Done, UseInPlace };

// A new file beside the old one, then renamed over it. UseInPlace when the
// new file could not be given the old one's owner or could not take its
// place (a file that is a mount point, for one): nothing has changed then.
Outcome replaceByRename(const QString &target, const FileStatus &old, QByteArrayView bytes, SaveRecord &record)
{
    const QString dir = directoryOf(target);
    const QString tempPrefix = dir + QStringLiteral("/.hedit-save-");
    // A short name of our own, so that a file name of any length can be saved.
    int error = 0;
    QString temp;
    // The record names the new file before it exists.
    Descriptor fd(createUnique([&](const QString &s) {
        const QString name = tempPrefix + s;
        record.note(target, "temp", name);
        return name;
    }, temp, error));
    if (!fd) {
        if (old.exists() && (error == EACCES || error == EPERM || error == EROFS))
            return Outcome::UseInPlace;
        fail(target, error);
    }
    step("temp-created");
    auto giveUp = [&] {
        ::unlink(encodeFileName(temp).constData());
        record.note(target, "none", QString());
    };
    if (old.exists()) {
        // Compared with what the new file got, not with our own ids: in a
        // set-group-ID folder it takes the folder's group.
        struct stat made {};
        const bool idsDiffer = ::fstat(fd.fd, &made) != 0 || made.st_uid != old.owner || made.st_gid != old.group;
        if (idsDiffer && ::fchown(fd.fd, old.owner, old.group) != 0) {
            giveUp();
            return Outcome::UseInPlace;
        }
        if (::fchmod(fd.fd, old.mode & 07777) != 0) {
            giveUp();
            return Outcome::UseInPlace;
        }
    } else {
        ::fchmod(fd.fd, 0666 & ~currentUmask());
    }
    if (!writeAll(fd.fd, bytes, "write") || ::fsync(fd.fd) != 0) {
        const int e = errno;
        giveUp();
        fail(target, e);
    }
    step("synced");
    if (::close(fd.fd) != 0) {
        fd.fd = -1;
        const int e = errno;
        giveUp();
        fail(target, e);
    }
    fd.fd = -1;
    if (::rename(encodeFileName(temp).constData(), encodeFileName(target).constData()) != 0) {
        const int e = errno;
        giveUp();
        if (old.exists() && (e == EBUSY || e == EXDEV || e == EPERM || e == EACCES))
            return Outcome::UseInPlace;
        fail(target, e);
    }
    step("renamed");
    syncDirectory(dir);
    return Outcome::Done;
}

// Where the copy of the old bytes goes: beside the file, or in the cache
// directory when the folder cannot be written or the name would be too long.
int createCopy(const QString &target, bool besideAllowed, QString &copy, SaveRecord &record, int &error)
{
    const QString dir = directoryOf(target);
    const QString name = nameOf(target);
    const QByteArray nameBytes = encodeFileName(name);
    auto noting = [&](const QString &path) {
        record.note(target, "copy-pending", path);
        return path;
    };
    if (besideAllowed && nameBytes.size() + 22 <= NAME_MAX) {
        const int fd = createUnique([&](const QString &s) { return noting(dir + u'/' + name + QStringLiteral(".hedit-backup-") + s); },
                                    copy, error);
        if (fd >= 0)
            return fd;
    }
    const QString copies = cacheDirectory() + QStringLiteral("/copies");
    if (!makePrivateDirectory(copies)) {
        error = errno ? errno : EACCES;
        return -1;
    }
    // The name cut to what fits, at a character boundary.
    QString shortName = name;
    while (encodeFileName(shortName).size() > 200)
        shortName.chop(shortName.size() > 1 && shortName.back().isLowSurrogate() ? 2 : 1);
    return createUnique([&](const QString &s) { return noting(copies + u'/' + s + u'-' + shortName); }, copy, error);
}

// Writes the old file itself, after a copy of its bytes is kept; on a failed
// write the old bytes are put back, and where even that fails the copy
// stays and the message says where.
void writeInPlace(const QString &target, const FileStatus &old, QByteArrayView bytes, SaveRecord &record)
{
    const QString dir = directoryOf(target);
    Descriptor in(::open(encodeFileName(target).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in)
        fail(target, errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != old.inode || st.st_dev != old.device)
        fail(target, EBUSY); // replaced under us
    QByteArray oldBytes;
    if (!readAll(in.fd, st.st_size, oldBytes))
        fail(target, errno);

    const bool folderWritable = ::faccessat(AT_FDCWD, encodeFileName(dir).constData(), W_OK | X_OK, AT_EACCESS) == 0;
    QString copy;
    int error = 0;
    {
        Descriptor out(createCopy(target, folderWritable, copy, record, error));
        if (!out)
            throw PlatformError(cannotWrite(target) + QStringLiteral("\r\n保存前の内容を控えておく場所がありません（%1）。")
                                                          .arg(systemErrorText(error)));
        step("copy-created");
        if (!writeAll(out.fd, oldBytes, "copy-write") || ::fsync(out.fd) != 0) {
            const int e = errno;
            ::unlink(encodeFileName(copy).constData());
            record.note(target, "none", QString());
            fail(target, e);
        }
    }
    record.note(target, "copy", copy);
    step("copy-ready");
    auto dropCopy = [&] {
        ::unlink(encodeFileName(copy).constData());
        record.note(target, "none", QString());
    };

    // Room for the longer text first, so that a full disk is found before
    // a byte of the file has changed.
    if (bytes.size() > oldBytes.size()
        && ::fallocate(in.fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int e = errno;
        dropCopy();
        fail(target, e);
    }
    if (writeAll(in.fd, bytes, "inplace-write") && ::ftruncate(in.fd, off_t(bytes.size())) == 0 && ::fsync(in.fd) == 0) {
        step("inplace-synced");
        dropCopy();
        return;
    }
    const int e = errno;
    const bool restored = writeAll(in.fd, oldBytes, "restore") && ::ftruncate(in.fd, off_t(oldBytes.size())) == 0
                       && ::fsync(in.fd) == 0;
    if (restored) {
        dropCopy();
        fail(target, e);
    }
    throw PlatformError(cannotWrite(target) + QStringLiteral("\r\n") + systemErrorText(e)
                        + QStringLiteral("\r\n保存前の内容は %1 に残してあります。").arg(shown(copy)));
}

} // namespace

SaveMethod chooseSaveMethod(const SaveSituation &s)
{
    if (!s.exists)
        return SaveMethod::Rename;
    if (s.links > 1 || !s.folderWritable || !s.ownerKept || s.extendedAttributes)
        return SaveMethod::InPlace;
    return SaveMethod::Rename;
}

void writeDocumentFile(const QString &path, QByteArrayView bytes)
{
    const QString target = resolveLinks(path);
    const FileStatus old = fileStatus(target);
    if (old.isDirectory())
        fail(path, EISDIR);
    if (old.exists() && !old.isRegular())
        throw PlatformError(QStringLiteral("%1 は通常のファイルではないため書き込めません。").arg(shown(path)));
    if (!old.exists() && old.error != ENOENT)
        fail(path, old.error);
    const QByteArray targetBytes = encodeFileName(target);
    // The file's own protection holds, although a rename in its folder
    // could replace it.
    if (old.exists() && ::faccessat(AT_FDCWD, targetBytes.constData(), W_OK, AT_EACCESS) != 0)
        fail(path, errno);
    const QString dir = directoryOf(target);
    const FileStatus folder = fileStatus(dir);
    if (!folder.isDirectory())
        fail(path, folder.exists() ? ENOTDIR : folder.error);

    SaveSituation situation;
    situation.exists = old.exists();
    situation.links = old.links;
    situation.folderWritable = ::faccessat(AT_FDCWD, encodeFileName(dir).constData(), W_OK | X_OK, AT_EACCESS) == 0;
    situation.ownerKept = ::geteuid() == 0 || (old.owner == ::geteuid() && isMemberOf(old.group));
    situation.extendedAttributes = old.exists() && ::listxattr(targetBytes.constData(), nullptr, 0) > 0;

    SaveRecord record;
    record.open();
    step("record");
    try {
        if (chooseSaveMethod(situation) == SaveMethod::Rename
            && replaceByRename(target, old, bytes, record) == Outcome::Done) {
            step("done");
            return;
        }
        if (!old.exists())
            fail(path, EACCES);
        writeInPlace(target, old, bytes, record);
        step("done");
    } catch (const PlatformError &e) {
        // Messages name the path the user chose, not the link's target.
        if (target != path)
            throw PlatformError(QString(e.message()).replace(cannotWrite(target), cannotWrite(path)));
        throw;
    }
}

QList<KeptCopy> recoverInterruptedSaves()
{
    QList<KeptCopy> kept;
    const QString dir = recordDirectory();
    QDir records(dir);
    // Record names are ours and plain ASCII; Qt may list them.
    for (const QString &name : records.entryList({QStringLiteral("record-*")}, QDir::Files | QDir::Hidden)) {
        const QString path = dir + u'/' + name;
        Descriptor fd(::open(encodeFileName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (!fd || ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
            continue; // a save going on in another instance
        QByteArray data;
        struct stat st {};
        if (::fstat(fd.fd, &st) != 0 || !readAll(fd.fd, st.st_size, data))
            continue;
        const QList<QByteArray> fields = data.split('\0');
        bool keepRecord = false;
        if (fields.size() >= 4 && fields[0] == SaveRecord::tag) {
            const QString target = decodeFileName(fields[1]);
            const QByteArray kind = fields[2];
            const QString other = decodeFileName(fields[3]);
            const FileStatus s = linkStatus(other);
            if (kind == "temp" || kind == "copy-pending") {
                // Made by the killed save and not yet in use: the file
                // saved is still its old self.
                if (s.isRegular())
                    ::unlink(fields[3].constData());
            } else if (kind == "copy" && s.isRegular()) {
                kept.append({target, other});
                keepRecord = true;
            }
        }
        if (!keepRecord)
            ::unlink(encodeFileName(path).constData());
    }
    return kept;
}

void setSaveStepHook(void (*hook)(const char *step))
{
    stepHook = hook;
}
