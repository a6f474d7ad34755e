#pragma once

#include "search/SearchLines.h"

class TextEdit;

// SearchLines over a text control: its logical lines, whatever the wrapping,
// so that an occurrence a soft wrap splits is found and every result is the
// same at every width and with wrap off.
class TextEditSearchLines : public SearchLines
{
public:
    explicit TextEditSearchLines(const TextEdit &edit) : edit(edit) {}

    qint64 lineCount() const override;
    QString lineText(qint64 line) const override;
    QStringView lineView(qint64 line) const override;
    qint64 lineStart(qint64 line) const override;
    qint64 lineOfPosition(qint64 position) const override;
    qint64 textLength() const override;
    QStringView linesView(qint64 line, qint64 *next) const override;
    qint64 positionInLines(qint64 line, qsizetype index) const override;

private:
    const TextEdit &edit;
};
