#pragma once

#include <QtGlobal>

#include <vector>

// Index of the first element greater than v in table[from, to), a sorted
// table of offsets; branch-free, since the queries land on random lines and
// mispredicted branches would cost more than the comparisons.
inline qsizetype upperBound(const std::vector<quint32> &table, qsizetype from, qsizetype to, quint32 v)
{
    const quint32 *a = table.data() + from;
    qsizetype len = to - from;
    if (len <= 0)
        return from;
    const quint32 *base = a;
    while (len > 1) {
        const qsizetype half = len / 2;
        base = base[half] <= v ? base + half : base;
        len -= half;
    }
    return from + (base - a) + (*base <= v ? 1 : 0);
}
