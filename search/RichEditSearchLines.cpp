/*
 * Presents the text of a rich edit control as search lines by passing each query on to the
 * control's logical lines, keeping no copy of its own.
 */
#include "search/RichEditSearchLines.h"

#include "platform/richedit/RichEdit.h"

qint64 RichEditSearchLines::lineCount() const
{
    return edit.logicalLineCount();
}

QString RichEditSearchLines::lineText(qint64 line) const
{
    return lineView(line).toString();
}

QStringView RichEditSearchLines::lineView(qint64 line) const
{
    return edit.logicalLineView(line);
}

qint64 RichEditSearchLines::lineStart(qint64 line) const
{
    // Any line past the last one starts at the end of the text, as in PlainTextLines.
    return line >= edit.logicalLineCount() ? edit.TextLength() : edit.logicalLineStart(line);
}

qint64 RichEditSearchLines::lineOfPosition(qint64 position) const
{
    return edit.logicalLineOfPosition(position);
}

qint64 RichEditSearchLines::textLength() const
{
    return edit.TextLength();
}

QStringView RichEditSearchLines::linesView(qint64 line, qint64 *next) const
{
    // qsizetype is narrower than qint64 on 32-bit targets, so next cannot be passed on directly.
    // It must not be null.
    qsizetype after = 0;
    const QStringView view = edit.logicalLinesView(line, &after);
    *next = after;
    return view;
}

qint64 RichEditSearchLines::positionInLines(qint64 line, qsizetype index) const
{
    return edit.positionInLogicalLines(line, index);
}
