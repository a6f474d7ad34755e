/*
 * Narrows a range from both ends past codes up to 0x20; all-blank text gives an empty string.
 */
#include "editing/Blanks.h"

QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= 0x20)
        ++from;
    while (to > from && text[to - 1].unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}
