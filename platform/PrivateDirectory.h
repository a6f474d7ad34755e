#pragma once

#include <QByteArray>

// A directory the program may keep its own files in (locks, journals): a
// real directory (no symlink, unless followLink), owned by the user, that
// nobody else can write to.
bool isPrivateDirectory(const QByteArray &path, bool followLink);
