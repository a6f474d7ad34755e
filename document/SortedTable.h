#pragma once

#include <QtGlobal>

#include <algorithm>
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

// The same for offsets that grow about evenly (the rows of lines): a guess
// from the proportion, then a short walk, so that a query touches one or
// two cache lines instead of one per halving.
inline qsizetype upperBoundEven(const std::vector<quint32> &table, qsizetype from, qsizetype to, quint32 v)
{
    const qsizetype n = to - from;
    if (n <= 8)
        return upperBound(table, from, to, v);
    const quint32 *t = table.data();
    const quint32 first = t[from], last = t[to - 1];
    if (v < first)
        return from;
    if (v >= last)
        return to;
    qsizetype g = from + qsizetype(quint64(v - first) * quint64(n) / (quint64(last - first) + 1));
    g = std::clamp(g, from, to - 1);
    if (t[g] <= v) {
        for (int step = 0; step < 48; ++step) {
            if (g + 1 >= to || t[g + 1] > v)
                return g + 1;
            ++g;
        }
        return upperBound(table, g, to, v);
    }
    for (int step = 0; step < 48; ++step) {
        if (g == from || t[g - 1] <= v)
            return g;
        --g;
    }
    return upperBound(table, from, g, v);
}

// The same, searching outwards from `near` (a likely answer: where the last
// query ended) first: queries mostly move along the text a little at a
// time. Steps of 1, 2, 4, ... from near until they pass the answer, then a
// halving search between the last two; far from near, the guess.
inline qsizetype upperBoundNear(const std::vector<quint32> &table, qsizetype from, qsizetype to, quint32 v,
                                qsizetype near)
{
    if (near < from || near > to)
        return upperBoundEven(table, from, to, v);
    const quint32 *t = table.data();
    constexpr qsizetype farthest = 64;
    if (near == from || t[near - 1] <= v) {
        qsizetype lo = near - 1; // t[lo] <= v (or lo is before from)
        for (qsizetype step = 1; step <= farthest; step *= 2) {
            const qsizetype hi = lo + step;
            if (hi >= to || t[hi] > v)
                return upperBound(table, lo + 1, std::min(hi, to), v);
            lo = hi;
        }
    } else {
        qsizetype hi = near - 1; // t[hi] > v
        for (qsizetype step = 1; step <= farthest; step *= 2) {
            const qsizetype lo = hi - step;
            if (lo < from || t[lo] <= v)
                return upperBound(table, std::max(lo + 1, from), hi, v);
            hi = lo;
        }
    }
    return upperBoundEven(table, from, to, v);
}
