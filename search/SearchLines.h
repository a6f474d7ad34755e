#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Read access to the lines of the text being searched, in the positions of
// the text control: one per character and one per line break (none for a
// soft wrap). An occurrence never spans two lines.
class SearchLines
{
public:
    virtual ~SearchLines() = default;
    virtual qint64 lineCount() const = 0;
    // The text of one line without its break; empty for an index past the end.
    virtual QString lineText(qint64 line) const = 0;
    // The same text without a copy, valid until the text changes: what the
    // scans read.
    virtual QStringView lineView(qint64 line) const = 0;
    // The position of the first character of a line.
    virtual qint64 lineStart(qint64 line) const = 0;
    // The line that holds a position.
    virtual qint64 lineOfPosition(qint64 position) const = 0;
    virtual qint64 textLength() const = 0;

    // Several whole lines from the start of line on as one view, breaks
    // included, for scans that need no line structure; empty when not
    // offered (the scans then read line by line). *next receives the first
    // line after the view.
    virtual QStringView linesView(qint64 line, qint64 *next) const
    {
        *next = line + 1;
        return QStringView();
    }
    // The position of the character `index` units into linesView(line).
    virtual qint64 positionInLines(qint64 line, qsizetype index) const
    {
        return lineStart(line) + index;
    }
};
