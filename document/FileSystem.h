#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cerrno>
#include <sys/types.h>

class QMimeData;

// The file system as Linux has it: a name is a string of bytes. A path is
// kept as a QString whose valid UTF-8 reads as text and whose other bytes
// are escapes (U+DC00 + byte, as in documents), so every name the file
// system holds survives the round trip; Qt's own conversion would turn such
// bytes into U+FFFD and name another file. Paths that may hold such names
// go to the system through these functions, not through QFile.

// The bytes of a path for the system calls.
QByteArray encodeFileName(QStringView path);
// The path of a name the system gave.
QString decodeFileName(QByteArrayView name);

// A path as it is shown to the user (captions, messages): each byte that is
// not UTF-8 as U+FFFD, the replacement character.
QString displayFileName(const QString &path);

// The system's text for an errno value, in the user's language where the
// C library has it.
QString systemErrorText(int error);

// A file descriptor, closed however the scope is left.
struct FileDescriptor
{
    int fd = -1;
    FileDescriptor() = default;
    explicit FileDescriptor(int f) : fd(f) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() { reset(); }
    void reset(int f = -1);
    explicit operator bool() const { return fd >= 0; }
};

// What stat() says of an entry.
struct FileStatus
{
    int error = ENOENT; // 0 when the entry was found, else the errno
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    qint64 size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modifiedNs = 0; // modification time, nanoseconds since the epoch

    bool exists() const { return error == 0; }
    bool isRegular() const;
    bool isDirectory() const;
    bool isSymLink() const;
};

// stat(): a symbolic link is followed.
FileStatus fileStatus(const QString &path);
// lstat(): a symbolic link is the entry itself.
FileStatus linkStatus(const QString &path);

// The path made absolute against currentDir when it is relative, with "."
// segments and doubled separators taken out and each ".." resolved as the
// system does: it goes up from where the path before it really leads, links
// followed (a/link/.. is the link target's parent, not a). Where the path
// before it does not exist (yet), ".." takes away the segment before it. Empty when a
// relative path meets an unknown (empty) currentDir: a relative name must
// never be taken as one in the root directory.
QString absolutePath(const QString &path, const QString &currentDir);
// The working directory, empty when the system cannot name it (a path
// longer than PATH_MAX).
QString currentDirectory();
// argv[1..argc-1] as paths.
QStringList processArguments(int argc, char **argv);

// $XDG_CACHE_HOME/hedit (default ~/.cache/hedit), where the program keeps
// what must survive a crash of a save.
QString cacheDirectory();
// $XDG_RUNTIME_DIR/hedit, where the cache directory cannot be written;
// empty without a runtime directory.
QString runtimeDirectory();

// The local paths of the files in a drop, in their order, each whole;
// anything that is not a local file is left out.
QStringList droppedFiles(const QMimeData *data);
