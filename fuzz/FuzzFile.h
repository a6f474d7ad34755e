#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

// A settings file with the input's bytes, in a folder of this process's own
// that lives as long as the process (in memory where the system offers it:
// every write of a key replaces the file).
inline QString fuzzFileWith(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/hedit-fuzz-XXXXXX")
                                                                         : QDir::tempPath() + QStringLiteral("/hedit-fuzz-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("HEdit.Ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    return path;
}
