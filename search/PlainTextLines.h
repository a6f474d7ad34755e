#pragma once

#include "search/SearchLines.h"

#include <QList>
#include <QStringList>

// SearchLines over a plain string: lines end at CR LF, LF or CR, and each
// break counts as one position, as in the text control.
class PlainTextLines : public SearchLines
{
public:
    explicit PlainTextLines(const QString &text);
    // Screen lines given one by one; softBreakAfter[i] marks line i as ended
    // by a wrap (no position) instead of a line break.
    PlainTextLines(const QStringList &screenLines, const QList<bool> &softBreakAfter);

    qint64 lineCount() const override;
    QString lineText(qint64 line) const override;
    QStringView lineView(qint64 line) const override;
    qint64 lineStart(qint64 line) const override;
    qint64 lineOfPosition(qint64 position) const override;
    qint64 textLength() const override;

private:
    QStringList texts;
    QList<qint64> starts;
    qint64 length = 0;
};
