#include "search/RichEditSearchLines.h"

#include "platform/richedit/RichEdit.h"

qint64 RichEditSearchLines::lineCount() const
{
    return edit.Lines().Count();
}

QString RichEditSearchLines::lineText(qint64 line) const
{
    return edit.Lines().line(line);
}

QStringView RichEditSearchLines::lineView(qint64 line) const
{
    return edit.Lines().lineView(line);
}

qint64 RichEditSearchLines::lineStart(qint64 line) const
{
    const qint64 start = edit.LineIndex(line);
    return start < 0 ? edit.TextLength() : start;
}

qint64 RichEditSearchLines::lineOfPosition(qint64 position) const
{
    return edit.LineFromChar(position);
}

qint64 RichEditSearchLines::textLength() const
{
    return edit.TextLength();
}
