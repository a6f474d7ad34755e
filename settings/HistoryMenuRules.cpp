#include "settings/HistoryMenuRules.h"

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
