/*
 * Adapts a text control to the line interface the scans read, passing each call on to the
 * control's logical lines.
 */
#include "search/TextEditSearchLines.h"

#include "textview/TextEdit.h"

qint64 TextEditSearchLines::lineCount() const
{
    return edit.logicalLineCount();
}

QString TextEditSearchLines::lineText(qint64 line) const
{
    return lineView(line).toString();
}

QStringView TextEditSearchLines::lineView(qint64 line) const
{
    return edit.logicalLineView(line);
}

qint64 TextEditSearchLines::lineStart(qint64 line) const
{
    // An index past the last line maps to the end of the text: with 3 lines, index 3 gives
    // textLength().
    return line >= edit.logicalLineCount() ? edit.textLength() : edit.logicalLineStart(line);
}

qint64 TextEditSearchLines::lineOfPosition(qint64 position) const
{
    return edit.logicalLineOfPosition(position);
}

qint64 TextEditSearchLines::textLength() const
{
    return edit.textLength();
}

QStringView TextEditSearchLines::linesView(qint64 line, qint64 *next) const
{
    // The control writes a qsizetype, which is narrower than qint64 on 32-bit platforms, so next
    // cannot be passed directly.
    qsizetype after = 0;
    const QStringView view = edit.logicalLinesView(line, &after);
    *next = after;
    return view;
}

qint64 TextEditSearchLines::positionInLines(qint64 line, qsizetype index) const
{
    return edit.positionInLogicalLines(line, index);
}
