// The store's and the layout's position queries keep hints of where the
// last ones landed and answer again for the other positions of a known
// screen line: whatever the order of the queries, every answer is the one
// their tables give.
#include "textview/TextLayout.h"
#include "document/TextStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Screen lines every three units.
void everyThird(QStringView line, std::vector<quint32> &starts)
{
    starts.assign(1, 0);
    for (qsizetype i = 3; i < line.size(); i += 3)
        starts.push_back(quint32(i));
}

struct RowAnswer
{
    qsizetype row = 0, line = 0, col = 0, sub = 0;
    bool operator==(const RowAnswer &) const = default;
};

// From the line and screen-line starts alone, which keep no hints.
RowAnswer expectedAt(const TextStore &store, const TextLayout &layout, qsizetype p)
{
    RowAnswer a;
    while (a.line + 1 < store.lineCount() && store.lineStart(a.line + 1) <= p)
        ++a.line;
    while (a.row + 1 < layout.rowCount() && layout.rowStartPosition(a.row + 1) <= p)
        ++a.row;
    a.col = p - store.lineStart(a.line);
    a.sub = a.row - layout.firstRowOfLine(a.line);
    return a;
}

RowAnswer askedAt(const TextLayout &layout, qsizetype p)
{
    RowAnswer a;
    a.row = layout.rowOfPosition(p, &a.line, &a.col, &a.sub);
    return a;
}

} // namespace

TEST(StoreQueries, everyOrderOfQueriesGivesTheAnswersOfTheTables)
{
    const char16_t units[] = {u'a', u'b', u'\r', u'\n', u'\n', u'あ', u' ', u'c', u'd', u'e'};
    std::mt19937 rng(13);
    for (int n = 0; n < 12; ++n) {
        QString text;
        for (int len = 50 + int(rng() % 400); len > 0; --len)
            text += QChar(units[rng() % std::size(units)]);
        // Long lines too: walks from a hint that run far, in both directions.
        if (n % 3 == 0)
            text += QString(300, u'x') + QStringLiteral("\r\n") + QString(200, u'y');
        for (qsizetype blockUnits : {4, 37, 65536}) {
            TextStore store(blockUnits);
            store.setText(text);
            TextLayout layout(store);
            layout.layOut(everyThird);
            const qsizetype end = store.positions();
            std::vector<RowAnswer> expected;
            for (qsizetype p = 0; p <= end; ++p)
                expected.push_back(expectedAt(store, layout, p));

            std::vector<qsizetype> order;
            for (qsizetype p = 0; p <= end; ++p) // forwards
                order.push_back(p);
            for (qsizetype p = end; p >= 0; --p) // backwards
                order.push_back(p);
            for (qsizetype p = 0; p + 2 <= end; p += 7) { // a selection's two ends, then a step on
                order.push_back(p);
                order.push_back(p + 2);
            }
            for (int k = 0; k < 400; ++k) // anywhere
                order.push_back(qsizetype(rng() % quint32(end + 1)));
            for (qsizetype i = 0; i < qsizetype(order.size()); ++i) {
                const qsizetype p = order[size_t(i)];
                ASSERT_EQ(askedAt(layout, p), expected[size_t(p)])
                    << "position " << p << ", query " << i << ", blocks of " << blockUnits << ", text " << n;
                ASSERT_EQ(store.lineOfPosition(p), expected[size_t(p)].line) << "position " << p;
            }

            // After an edit the kept answers are gone; the hints may point
            // anywhere and still give the tables' answers.
            layout.update(store.replace(end / 2, end / 2 + 1, u"\r\nzz"), everyThird);
            for (int k = 0; k < 200; ++k) {
                const qsizetype p = qsizetype(rng() % quint32(store.positions() + 1));
                ASSERT_EQ(askedAt(layout, p), expectedAt(store, layout, p)) << "after the edit, position " << p;
            }
        }
    }
}
