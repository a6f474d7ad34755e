#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// What a replacement of many pieces of one stretch of text changed: the new
// stretch is the old one with only these pieces replaced, the text between
// them is the same in both. Undoing such an edit keeps the old pieces alone,
// not the whole old stretch, and puts the old stretch together again from
// the new one.
struct ReplacedPieces
{
    // Where each new piece starts in the new stretch (units, ascending) and
    // the units every new piece takes.
    std::vector<qsizetype> newStarts;
    qsizetype newLength = 0;
    // The old pieces one after the other; piece k ends at oldEnds[k].
    QString oldText;
    std::vector<qsizetype> oldEnds;

    bool empty() const { return newStarts.empty(); }

    // True when the pieces lie in order inside a new stretch of that many
    // units, one old piece for each new one.
    bool fitsStretchOf(qsizetype newUnits) const
    {
        if (newStarts.size() != oldEnds.size() || newLength < 0)
            return false;
        qsizetype newFrom = 0, oldFrom = 0;
        for (size_t k = 0; k < newStarts.size(); ++k) {
            if (newStarts[k] < newFrom || oldEnds[k] < oldFrom)
                return false;
            newFrom = newStarts[k] + newLength;
            oldFrom = oldEnds[k];
        }
        return newFrom <= newUnits && oldFrom == oldText.size();
    }

    // The old stretch, from the new one.
    QString oldStretch(QStringView newStretch) const
    {
        QString out;
        out.reserve(newStretch.size() + oldText.size() - qsizetype(newStarts.size()) * newLength);
        qsizetype newFrom = 0, oldFrom = 0;
        for (size_t k = 0; k < newStarts.size(); ++k) {
            out.append(newStretch.mid(newFrom, newStarts[k] - newFrom));
            out.append(QStringView(oldText).mid(oldFrom, oldEnds[k] - oldFrom));
            newFrom = newStarts[k] + newLength;
            oldFrom = oldEnds[k];
        }
        out.append(newStretch.mid(newFrom));
        return out;
    }

    // The new stretch starts `units` units later (the edit took in a unit
    // before it).
    void shiftBy(qsizetype units)
    {
        for (qsizetype &start : newStarts)
            start += units;
    }
};
