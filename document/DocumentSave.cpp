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
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

void (*stepHook)(const char *) = nullptr;
int (*errorHook)(const char *) = nullptr;

void step(const char *name)
{
    if (stepHook)
        stepHook(name);
}

// True (errno set) where a test has the call named fail.
bool injectedError(const char *call)
{
    if (!errorHook)
        return false;
    const int error = errorHook(call);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

bool syncFile(int fd, const char *call)
{
    return !injectedError(call) && ::fsync(fd) == 0;
}

bool truncateFile(int fd, qint64 size, const char *call)
{
    return !injectedError(call) && ::ftruncate(fd, off_t(size)) == 0;
}

// Bytes written per system call; each chunk is a moment a kill may come.
constexpr qsizetype chunkSize = qsizetype(1) << 18;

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
        if (injectedError(stepName))
            return false;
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

// Where records of saves in progress are kept, in the order they are
// tried: the cache directory, and the runtime directory where the cache
// cannot be written (a cache folder another user made, one run as root).
QStringList recordDirectories()
{
    QStringList dirs{cacheDirectory() + QStringLiteral("/saves")};
    const QString runtime = runtimeDirectory();
    if (!runtime.isEmpty())
        dirs << runtime + QStringLiteral("/saves");
    return dirs;
}

// What a save in progress has made, kept in a file of a record directory
// and locked for the whole save: a start that finds the record unlocked
// knows its save was killed and what it left. Fields are separated by NUL
// (a file name may hold any other byte): a tag, the file saved, the kind
// of the other file, the other file. A save that failed with the file
// half written leaves its record too, unlocked, until the file is whole
// again or the copy is gone.
class SaveRecord
{
public:
    static constexpr char tag[] = "hedit-save-1";

    // Opens a new record in the first record directory that takes one;
    // false, with errno of the first directory, where none does.
    bool open()
    {
        int firstError = 0;
        for (const QString &dir : recordDirectories()) {
            errno = 0;
            int error = 0;
            if (makePrivateDirectory(dir)) {
                fd.reset(createUnique([&](const QString &s) { return dir + QStringLiteral("/record-") + s; }, path, error));
                if (fd) {
                    ::flock(fd.fd, LOCK_EX);
                    return true;
                }
            } else {
                error = errno ? errno : EACCES;
            }
            if (firstError == 0)
                firstError = error;
        }
        errno = firstError;
        return false;
    }

    // Says what exists now; synced before the file it names is made.
    // False where the record could not be written: what it would name
    // must not be made then.
    bool note(const QString &target, const char *kind, const QString &other)
    {
        if (!fd)
            return false;
        QByteArray data(tag);
        data += '\0';
        data += encodeFileName(target);
        data += '\0';
        data += kind;
        data += '\0';
        data += encodeFileName(other);
        data += '\0';
        // Written over the old record, then cut to length: a kill between
        // leaves the new fields first, which is all a reader looks at.
        return writeAll(fd.fd, data, "record") && truncateFile(fd.fd, data.size(), "record-truncate")
            && !injectedError("record-sync") && ::fdatasync(fd.fd) == 0;
    }

    // The file stays half written: the record stays, unlocked, so that
    // every start names the copy.
    void keep() { fd.reset(); }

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
    FileDescriptor fd;
    QString path;
};

// Why a save cannot begin: it could not keep its record.
[[noreturn]] void failRecord(const QString &path, int error)
{
    throw PlatformError(cannotWrite(path) + QStringLiteral("\r\n保存中の記録を %1 に書き込めません。\r\n").arg(shown(cacheDirectory()))
                        + systemErrorText(error));
}

struct ReadRecord
{
    QString target;
    QByteArray kind;
    QString other;
    QByteArray otherBytes;
};

// Each record no running save holds, locked while f looks at it; f
// returns whether the record stays. A record that cannot be read goes only
// when dropUnreadable: at a start, not beside another instance that may
// just have made its own.
void forEachLeftRecord(const std::function<bool(const ReadRecord &)> &f, bool dropUnreadable)
{
    for (const QString &dir : recordDirectories()) {
        QDir records(dir);
        // Record names are ours and plain ASCII; Qt may list them.
        for (const QString &name : records.entryList({QStringLiteral("record-*")}, QDir::Files | QDir::Hidden)) {
            const QString path = dir + u'/' + name;
            FileDescriptor fd(::open(encodeFileName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
            if (!fd || ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0)
                continue; // a save going on in another instance
            QByteArray data;
            struct stat st {};
            if (::fstat(fd.fd, &st) != 0 || !readAll(fd.fd, st.st_size, data))
                continue;
            const QList<QByteArray> fields = data.split('\0');
            bool keepRecord = !dropUnreadable;
            if (fields.size() >= 4 && fields[0] == SaveRecord::tag)
                keepRecord = f({decodeFileName(fields[1]), fields[2], decodeFileName(fields[3]), fields[3]});
            if (!keepRecord)
                ::unlink(encodeFileName(path).constData());
        }
    }
}

// A save that has made the file whole again: the records of earlier
// failed saves of it are over (their copies stay where they were named).
void forgetKeptCopies(const QString &target)
{
    forEachLeftRecord([&](const ReadRecord &r) { return !(r.kind == "copy" && r.target == target); }, false);
}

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
    FileDescriptor d(::open(encodeFileName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d)
        ::fsync(d.fd);
}

enum class Outcome { Done, UseInPlace };

constexpr char accessListName[] = "system.posix_acl_access";

// The mode, set-ID bits included, once the last byte is written: a write
// by a user who is not root clears those bits, and so does a change of
// owner. True when the file has it afterwards.
bool giveMode(int fd, mode_t mode)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == (mode & 07777))
        return true;
    return !injectedError("fchmod") && ::fchmod(fd, mode & 07777) == 0 && ::fstat(fd, &st) == 0
        && (st.st_mode & 07777) == (mode & 07777);
}

// A new file beside the old one, then renamed over it. UseInPlace when the
// new file could not be given the old one's owner, access list or mode, or
// could not take its place (a file that is a mount point, a temporary name
// too long for the system): nothing has changed then.
Outcome replaceByRename(const QString &target, const FileStatus &old, QByteArrayView bytes, SaveRecord &record)
{
    const QString dir = directoryOf(target);
    const QString tempPrefix = dir + QStringLiteral("/.hedit-save-");
    // A short name of our own, so that a file name of any length can be saved.
    int error = 0;
    QString temp;
    bool recorded = true;
    int recordError = 0;
    // The record names the new file before it exists.
    FileDescriptor fd(createUnique([&](const QString &s) {
        const QString name = tempPrefix + s;
        recorded = record.note(target, "temp", name);
        recordError = errno;
        // Nothing is made that the record does not name.
        return recorded ? name : QString();
    }, temp, error));
    if (!recorded)
        failRecord(target, recordError);
    if (!fd) {
        // ENOENT: a folder that takes no new files (/proc).
        if (old.exists()
            && (error == EACCES || error == EPERM || error == EROFS || error == ENAMETOOLONG || error == ENOENT))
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
        // A folder's default access list is given to every new file; the
        // old file has none (it would be written in place), so neither may
        // the new one, or it would open the text to more users.
        if ((injectedError("fremovexattr") || ::fremovexattr(fd.fd, accessListName) != 0) && errno != ENODATA
            && errno != ENOTSUP) {
            giveUp();
            return Outcome::UseInPlace;
        }
    }
    const mode_t mode = old.exists() ? old.mode : 0666 & ~currentUmask();
    if (!writeAll(fd.fd, bytes, "write")) {
        const int e = errno;
        giveUp();
        fail(target, e);
    }
    if (!giveMode(fd.fd, mode)) {
        giveUp();
        if (old.exists())
            return Outcome::UseInPlace;
        fail(target, errno);
    }
    if (!syncFile(fd.fd, "fsync")) {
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
    if (injectedError("rename") || ::rename(encodeFileName(temp).constData(), encodeFileName(target).constData()) != 0) {
        const int e = errno;
        giveUp();
        if (old.exists() && (e == EBUSY || e == EXDEV || e == EPERM || e == EACCES || e == ENAMETOOLONG))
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
    bool recorded = true;
    int recordError = 0;
    auto noting = [&](const QString &path) {
        recorded = record.note(target, "copy-pending", path);
        recordError = errno;
        return recorded ? path : QString();
    };
    if (besideAllowed && nameBytes.size() + 22 <= NAME_MAX) {
        const int fd = createUnique([&](const QString &s) { return noting(dir + u'/' + name + QStringLiteral(".hedit-backup-") + s); },
                                    copy, error);
        if (!recorded)
            failRecord(target, recordError);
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
    const int fd = createUnique([&](const QString &s) { return noting(copies + u'/' + s + u'-' + shortName); }, copy, error);
    if (!recorded)
        failRecord(target, recordError);
    return fd;
}

// Writes the old file itself, after a copy of its bytes is kept; on a failed
// write the old bytes are put back, and where even that fails the copy
// stays, the message says where, and the record stays for the next start.
void writeInPlace(const QString &target, const FileStatus &old, QByteArrayView bytes, SaveRecord &record)
{
    const QString dir = directoryOf(target);
    FileDescriptor in(::open(encodeFileName(target).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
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
        FileDescriptor out(createCopy(target, folderWritable, copy, record, error));
        if (!out)
            throw PlatformError(cannotWrite(target) + QStringLiteral("\r\n保存前の内容を控えておく場所がありません（%1）。")
                                                          .arg(systemErrorText(error)));
        step("copy-created");
        if (!writeAll(out.fd, oldBytes, "copy-write") || !syncFile(out.fd, "copy-fsync")) {
            const int e = errno;
            ::unlink(encodeFileName(copy).constData());
            record.note(target, "none", QString());
            fail(target, e);
        }
    }
    auto dropCopy = [&] {
        ::unlink(encodeFileName(copy).constData());
        record.note(target, "none", QString());
    };
    if (!record.note(target, "copy", copy)) {
        const int e = errno;
        dropCopy();
        failRecord(target, e);
    }
    step("copy-ready");

    // Room for the longer text first, so that a full disk is found before
    // a byte of the file has changed.
    if (bytes.size() > oldBytes.size()
        && (injectedError("fallocate") || ::fallocate(in.fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0)
        && errno != EOPNOTSUPP && errno != ENOSYS) {
        const int e = errno;
        dropCopy();
        fail(target, e);
    }
    // The write cleared the set-ID bits where the user is not root; the
    // owner may give them back (anyone else may not).
    auto keepMode = [&] {
        struct stat now {};
        if (::fstat(in.fd, &now) == 0 && (now.st_mode & 07777) != (old.mode & 07777) && giveMode(in.fd, old.mode))
            syncFile(in.fd, "mode-fsync");
    };
    if (writeAll(in.fd, bytes, "inplace-write") && truncateFile(in.fd, bytes.size(), "inplace-truncate")
        && syncFile(in.fd, "inplace-fsync")) {
        step("inplace-synced");
        keepMode();
        dropCopy();
        return;
    }
    const int e = errno;
    const bool restored = writeAll(in.fd, oldBytes, "restore") && truncateFile(in.fd, oldBytes.size(), "restore-truncate")
                       && syncFile(in.fd, "restore-fsync");
    if (restored) {
        keepMode();
        dropCopy();
        fail(target, e);
    }
    record.keep();
    throw PlatformError(cannotWrite(target) + QStringLiteral("\r\n") + systemErrorText(e)
                        + QStringLiteral("\r\n保存前の内容は %1 に残してあります。").arg(shown(copy)));
}

// Kernel files (/proc, /sys) say they are regular, but their size is no
// size and their bytes cannot be put back.
bool isKernelFile(const QString &path)
{
    struct statfs fs {};
    if (::statfs(encodeFileName(path).constData(), &fs) != 0)
        return false;
    return fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC || fs.f_type == DEBUGFS_MAGIC
        || fs.f_type == SECURITYFS_MAGIC || fs.f_type == CGROUP_SUPER_MAGIC || fs.f_type == CGROUP2_SUPER_MAGIC;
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

bool opensAsDocument(qint64 bytes)
{
    return bytes < maxDocumentFileSize;
}

void writeDocumentFile(const QString &path, QByteArrayView bytes)
{
    // A file the editor would refuse to open again is not written.
    if (!opensAsDocument(bytes.size()))
        throw PlatformError(cannotWrite(path) + QStringLiteral("\r\n2 GB 以上のファイルは扱えないため、保存しませんでした。"));
    const QString target = resolveLinks(path);
    const FileStatus old = fileStatus(target);
    if (old.isDirectory())
        fail(path, EISDIR);
    if ((old.exists() && !old.isRegular()) || (old.exists() && isKernelFile(target)))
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

    try {
        // A save begins only where a kill at any moment of it can be
        // recovered from.
        SaveRecord record;
        if (!record.open())
            failRecord(target, errno);
        step("record");
        if (chooseSaveMethod(situation) == SaveMethod::Rename
            && replaceByRename(target, old, bytes, record) == Outcome::Done) {
            step("done");
        } else {
            if (!old.exists())
                fail(target, EACCES);
            writeInPlace(target, old, bytes, record);
            step("done");
        }
    } catch (const PlatformError &e) {
        // Messages name the path the user chose, not the link's target.
        if (target != path)
            throw PlatformError(QString(e.message()).replace(cannotWrite(target), cannotWrite(path)));
        throw;
    }
    forgetKeptCopies(target);
}

QList<KeptCopy> recoverInterruptedSaves()
{
    QList<KeptCopy> kept;
    forEachLeftRecord([&](const ReadRecord &r) {
        const FileStatus s = linkStatus(r.other);
        if (r.kind == "temp" || r.kind == "copy-pending") {
            // Made by the killed save and not yet in use: the file
            // saved is still its old self.
            if (s.isRegular())
                ::unlink(r.otherBytes.constData());
            return false;
        }
        if (r.kind == "copy" && s.isRegular()) {
            kept.append({r.target, r.other});
            return true;
        }
        return false;
    }, true);
    return kept;
}

void setSaveStepHook(void (*hook)(const char *step))
{
    stepHook = hook;
}

void setSaveErrorHook(int (*hook)(const char *call))
{
    errorHook = hook;
}
