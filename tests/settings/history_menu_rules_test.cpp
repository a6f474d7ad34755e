/*
 * Checks how the file history becomes menu items. Each test passes a path list and a maximum to
 * historyMenuItems and looks at the caption, path and flags of what comes back. An empty list
 * gives one disabled placeholder, and any other list gives its leading entries with the path as
 * caption.
 */
#include "settings/HistoryMenuRules.h"

#include <gtest/gtest.h>

namespace {

// Builds n distinct paths in index order, so a result that is reordered or cut at the wrong end
// differs from the expected list.
QStringList paths(int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("/home/u/文書%1.txt").arg(i);
    return l;
}

QStringList captions(const QList<HistoryMenuItem> &items)
{
    QStringList c;
    for (const HistoryMenuItem &i : items)
        c << i.caption;
    return c;
}

TEST(HistoryMenu, EmptyHistoryShowsTheDisabledPlaceholder)
{
    // The placeholder does not depend on the maximum: 5, 0 and -1 give the same single item.
    for (const qint32 m : {5, 0, -1}) {
        const QList<HistoryMenuItem> items = historyMenuItems({}, m);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.at(0).caption, QStringLiteral("（なし）"));
        EXPECT_FALSE(items.at(0).enabled);
        EXPECT_TRUE(items.at(0).placeholder);
        EXPECT_TRUE(items.at(0).path.isEmpty());
    }
}

TEST(HistoryMenu, ShowsTheFirstMaxHistoryEntries)
{
    const struct
    {
        int count;
        qint32 max;
        int shown;
    } rows[] = {
        {3, 5, 3},  // fewer than M
        {5, 5, 5},  // exactly M
        {8, 3, 3},  // more than M: maxHistory lowered below the list
        {1, 10, 1},
        {4, 0, 1},  // M of 0 or less still offers the newest file
        {4, -7, 1},
    };
    for (const auto &r : rows) {
        const QStringList history = paths(r.count);
        const QList<HistoryMenuItem> items = historyMenuItems(history, r.max);
        // For {8, 3, 3} the expected captions are the entries numbered 0, 1 and 2, in stored
        // order.
        EXPECT_EQ(captions(items), history.mid(0, r.shown)) << r.count << " " << r.max;
        for (const HistoryMenuItem &i : items) {
            EXPECT_TRUE(i.enabled);
            EXPECT_FALSE(i.placeholder);
            EXPECT_EQ(i.path, i.caption);
        }
    }
}

TEST(HistoryMenu, CaptionIsThePathExactlyAsStored)
{
    // Qt menu text reads & as a mnemonic mark, yet the caption is expected with its single & and
    // not a doubled one.
    const QString path = QStringLiteral("/home/u/A&B (1).txt");
    const QList<HistoryMenuItem> items = historyMenuItems({path}, 5);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).caption, path);
    EXPECT_EQ(items.at(0).path, path);
}

} // namespace
