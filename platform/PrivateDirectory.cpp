/*
 * Judges a path from one stat() or lstat() result: mode 0755 passes, 0775 fails, a failed call
 * gives false.
 */
#include "platform/PrivateDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

bool isPrivateDirectory(const QByteArray &path, bool followLink)
{
    struct stat st {};
    const int rc = followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    return rc == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
