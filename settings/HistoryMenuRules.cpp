/*
 * Builds the items of the history submenus and decides when two paths count as one history entry,
 * going from the cheapest test to file system queries.
 */
#include "settings/HistoryMenuRules.h"

#include "document/FileSystem.h"

#include <algorithm>

QList<HistoryMenuItem> historyMenuItems(const QStringList &history, qint32 maxHistory)
{
    QList<HistoryMenuItem> items;
    if (history.isEmpty()) {
        items.append({HistoryPlaceholderCaption, QString(), false, true});
        return items;
    }
    // The first entry always gets an item, also when maxHistory is 0 or less.
    const qsizetype count = std::min<qsizetype>(history.size(), std::max<qint32>(maxHistory, 1));
    items.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        items.append({history.at(i), history.at(i), true, false});
    return items;
}

namespace {

bool writtenOnWindows(const QString &path)
{
    return (path.size() >= 2 && path[1] == u':' && path[0].isLetter()) || path.startsWith(QLatin1String("\\\\"));
}

} // namespace

bool sameHistoryPath(const QString &a, const QString &b,
                     const std::function<bool(const QString &, const QString &)> &sameFile)
{
    if (a == b)
        return true;
    // Names that differ in more than case stay separate entries, even if both lead to one file.
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    // One match is enough, since the texts differ only in case here.
    if (writtenOnWindows(a) || writtenOnWindows(b))
        return true;
    return sameFile(a, b);
}

bool sameHistoryPath(const QString &a, const QString &b)
{
    return sameHistoryPath(a, b, [](const QString &x, const QString &y) {
        const FileStatus sx = fileStatus(x), sy = fileStatus(y);
        // Inode numbers are unique only within a device, so both must match; a missing file equals
        // nothing but its own exact text.
        return sx.exists() && sy.exists() && sx.device == sy.device && sx.inode == sy.inode;
    });
}
