/*
 * Splits a text into lines once, in the constructor, and answers every later query from the two
 * parallel lists of line texts and start positions. Neither list is ever empty, since even an
 * empty text gives one empty line starting at 0.
 */
#include "search/PlainTextLines.h"

#include <algorithm>

PlainTextLines::PlainTextLines(const QString &text)
{
    qsizetype from = 0;
    qint64 position = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        texts.append(text.mid(from, i - from));
        starts.append(position);
        position += (i - from) + 1;
        // CR LF is skipped as a pair but counted once: "ab\r\nc" gives starts 0 and 3 and length
        // 4.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        from = i + 1;
    }
    texts.append(text.mid(from));
    starts.append(position);
    length = position + (text.size() - from);
}

PlainTextLines::PlainTextLines(const QStringList &screenLines, const QList<bool> &softBreakAfter)
{
    qint64 position = 0;
    for (qsizetype i = 0; i < screenLines.size(); ++i) {
        texts.append(screenLines[i]);
        starts.append(position);
        position += screenLines[i].size();
        // A line without an entry in softBreakAfter counts as ended by a line break: "abc", "de"
        // start at 0 and 4, or at 0 and 3 after a wrap.
        if (i + 1 < screenLines.size() && !(i < softBreakAfter.size() && softBreakAfter[i]))
            ++position;
    }
    if (texts.isEmpty()) {
        texts.append(QString());
        starts.append(0);
    }
    length = position;
}

qint64 PlainTextLines::lineCount() const
{
    return texts.size();
}

QString PlainTextLines::lineText(qint64 line) const
{
    return line >= 0 && line < texts.size() ? texts[line] : QString();
}

QStringView PlainTextLines::lineView(qint64 line) const
{
    return line >= 0 && line < texts.size() ? QStringView(texts[line]) : QStringView();
}

qint64 PlainTextLines::lineStart(qint64 line) const
{
    if (line < 0)
        return -1;
    return line < starts.size() ? starts[line] : length;
}

qint64 PlainTextLines::lineOfPosition(qint64 position) const
{
    const auto it = std::upper_bound(starts.begin(), starts.end(), position);
    return qMax<qint64>(0, (it - starts.begin()) - 1);
}

qint64 PlainTextLines::textLength() const
{
    return length;
}
