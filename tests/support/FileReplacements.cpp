/*
 * Counts changes to one file by watching its folder with inotify while a callback runs, then
 * matching the queued events by name.
 */
#include "support/FileReplacements.h"

#include <QFile>
#include <QFileInfo>

#include <sys/inotify.h>
#include <unistd.h>

int replacementsDuring(const QString &file, const std::function<void()> &f)
{
    const QFileInfo info(file);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A watch on the file itself would stay with the old inode after a rename onto its name.
    if (watch < 0 || inotify_add_watch(watch, QFile::encodeName(info.absolutePath()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        if (watch >= 0)
            ::close(watch);
        f();
        return -1;
    }
    f();
    int count = 0;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(watch, buffer, sizeof buffer);
        // Non-blocking, so an emptied queue gives -1 here instead of waiting.
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0 && QFile::decodeName(event->name) == info.fileName())
                ++count;
            // Records vary in size: len counts the name with its padding.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    return count;
}
