#pragma once

#include <QString>

// A named mutex, one per user: the first process that creates it owns it
// until it releases it or ends (the kernel drops the lock of a process that
// dies). It is a flock() on a file named after the mutex in the user's
// runtime directory ($XDG_RUNTIME_DIR, else a private directory of the user
// under the temporary directory).
class SingleInstance
{
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance(); // releases
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // Whether some process, this one included, holds the mutex of that name.
    // A failure to look counts as "no".
    static bool openExisting(const QString &name);
    // Creates the mutex owned by this object; false when another holder has
    // it or it cannot be made.
    bool createOwned();
    // Gives the mutex up (nothing when not owned).
    void release();
    bool owned() const;

    // The directory of the lock files; empty when no safe one can be had.
    static QString lockDirectory();
    // The lock file of a mutex name; empty when there is no lock directory.
    static QString lockFilePath(const QString &name);

private:
    QString mutexName;
    int fd = -1;
};
