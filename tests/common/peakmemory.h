#pragma once

// The process's peak resident memory, from /proc/self/status (VmHWM), and
// its reset (writing 5 to /proc/self/clear_refs), so that a test can measure
// the peak of one step alone.

#include <QByteArray>
#include <QFile>

namespace kovatest {

// The value of a "Vm...:" line of /proc/self/status in bytes, -1 when absent.
inline qint64 procStatusBytes(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Starts a new peak at the present resident size; false when the kernel
// does not offer it.
inline bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

inline qint64 peakResidentBytes()
{
    return procStatusBytes("VmHWM");
}

inline qint64 residentBytes()
{
    return procStatusBytes("VmRSS");
}

} // namespace kovatest
