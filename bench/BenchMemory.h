#pragma once

// Resident memory of the benchmark process (Linux /proc), for cases that
// report what they hold and the peak of what they need.

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace benchmemory {

// A figure of /proc/self/status in MiB ("VmRSS:" resident now, "VmHWM:"
// the high-water mark).
inline double statusMiB(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline double residentMiB() { return statusMiB("VmRSS:"); }

// Starts a new high-water mark at what is resident now (writing 5 to
// clear_refs), so that VmHWM afterwards is the peak of what follows.
inline void resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline double peakResidentMiB() { return statusMiB("VmHWM:"); }

} // namespace benchmemory
