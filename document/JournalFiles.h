#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where the recovery journals live and who holds them.
//
// Each running instance keeps at most one journal, a file "*.journal" in
// journalDirectory(), locked (flock) for as long as the instance runs: the
// kernel drops the lock of a process that dies, so a journal that can be
// locked belongs to an instance that is no longer running. A new journal is
// made under a name the listing does not see, locked, and only then renamed
// into place, so that no other instance can take a journal being made for
// one that died.

// $XDG_STATE_HOME/hedit (default ~/.local/state/hedit), made 0700 where it is
// missing. Empty when no safe one can be had: it must be a real directory
// (no symlink) of the user that nobody else can write to.
QString journalDirectory();

// An open, locked journal file; closing it drops the lock.
class JournalFile
{
public:
    JournalFile() = default;
    ~JournalFile();
    JournalFile(JournalFile &&other) noexcept;
    JournalFile &operator=(JournalFile &&other) noexcept;
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;

    // A new journal of this instance in directory (0600), locked and in
    // place; invalid when it cannot be made.
    static JournalFile create(const QString &directory);
    // Locks an existing journal; invalid when a running instance holds it
    // (or it cannot be opened).
    static JournalFile lockExisting(const QString &path);

    bool isValid() const { return fd >= 0; }
    int handle() const { return fd; }
    const QString &path() const { return filePath; }

    // The whole file (empty on an error).
    QByteArray readAll() const;
    // Cuts the file to its first length bytes (a torn last record), and
    // writes from there on.
    bool truncate(qint64 length);
    // Appends everything or fails; data reaches the disk (fdatasync).
    bool append(const QByteArray &bytes);
    // Puts a file holding bytes in this one's place, atomically (a new file,
    // locked and synced, renamed over it): a journal whose log has grown
    // starts again from the whole text. False, and the file unchanged, when
    // that fails.
    bool replaceWith(const QByteArray &bytes);
    // Removes the file and drops the lock.
    void remove();
    // Drops the lock and closes the file; it stays.
    void close();

private:
    int fd = -1;
    QString filePath;
};

// The journals in directory, by name, with whether a running instance
// holds each (this one's own included).
struct FoundJournal
{
    QString path;
    bool live = false;
};
QList<FoundJournal> findJournals(const QString &directory);

// Removes journals a process that died left half made ("*.new", free and
// older than a minute: one being made now is left alone).
void removeUnfinishedJournals(const QString &directory);
