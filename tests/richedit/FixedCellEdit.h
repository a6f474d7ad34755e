#pragma once

#include "platform/richedit/RichEdit.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A control with a Japanese font at 16 pixels (kerning off, as the control
// lays out) and, for `columns` > 0, word wrap at a rectangle that many
// half-width cells wide, so tests can speak of columns.
struct FixedCellEdit
{
    TRichEdit edit;
    double cell = 0;
    int height;

    explicit FixedCellEdit(int columns = 0, int clientHeight = 300)
        : height(clientHeight)
    {
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(16);
        edit.setFont(f);
        edit.resize(400, height);
        QFont nk = f;
        nk.setKerning(false);
        cell = QFontMetricsF(nk).horizontalAdvance(QChar(u' '));
        if (columns > 0) {
            edit.setWordWrap(true);
            wrapAt(columns);
        }
    }
    void wrapAt(int columns)
    {
        edit.setRect(3, 0, 3 + int(std::ceil(columns * cell)), height);
    }
};

// The plain-text view of a text: where each logical line starts, in
// positions (a CR followed by an LF is one break, one position).
inline std::vector<qsizetype> plainLineStarts(const QString &text)
{
    std::vector<qsizetype> starts{0};
    qsizetype pos = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++pos) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\r' || text[i] == u'\n')
            starts.push_back(pos + 1);
    }
    return starts;
}

// Every query of an edited control agrees with a control freshly loaded with
// the same text (same font, rectangle, wrap and storage blocks), and with the
// plain text's own lines; `step` of the positions are tried (1: all).
inline ::testing::AssertionResult agreesWithFreshLoad(const FixedCellEdit &e, FixedCellEdit &fresh,
                                                      qsizetype step = 1)
{
    const QString text = e.edit.Text();
    fresh.edit.setText(text);
    const TRichEdit &a = e.edit, &b = fresh.edit;
    auto fail = [](const char *what, qsizetype at, qsizetype got, qsizetype want) {
        return ::testing::AssertionFailure() << what << " at " << at << ": " << got << ", freshly loaded " << want;
    };
    if (a.TextLength() != b.TextLength())
        return fail("TextLength", 0, a.TextLength(), b.TextLength());
    const std::vector<qsizetype> starts = plainLineStarts(text);
    const qsizetype plainPositions = text.size() - text.count(QLatin1String("\r\n"));
    if (a.TextLength() != plainPositions)
        return fail("TextLength of the plain text", 0, a.TextLength(), plainPositions);
    if (a.Lines().Count() != b.Lines().Count())
        return fail("Lines().Count()", 0, a.Lines().Count(), b.Lines().Count());
    if (a.screenLineCount() != b.screenLineCount())
        return fail("screenLineCount", 0, a.screenLineCount(), b.screenLineCount());
    if (!a.WordWrap()) {
        for (size_t i = 0; i < starts.size(); ++i)
            if (a.LineIndex(qsizetype(i)) != starts[i])
                return fail("LineIndex of the plain text", qsizetype(i), a.LineIndex(qsizetype(i)), starts[i]);
    }
    for (qsizetype row = 0; row <= b.screenLineCount(); ++row) {
        if (a.LineIndex(row) != b.LineIndex(row))
            return fail("LineIndex", row, a.LineIndex(row), b.LineIndex(row));
        if (a.lineLength(row) != b.lineLength(row))
            return fail("lineLength", row, a.lineLength(row), b.lineLength(row));
        if (a.Lines().lineView(row) != b.Lines().lineView(row))
            return ::testing::AssertionFailure() << "line " << row << ": \"" << a.Lines()[row].toStdString()
                                                 << "\", freshly loaded \"" << b.Lines()[row].toStdString() << "\"";
    }
    for (qsizetype p = 0; p <= b.TextLength() + 1; p += step)
        if (a.LineFromChar(p) != b.LineFromChar(p))
            return fail("LineFromChar", p, a.LineFromChar(p), b.LineFromChar(p));
    if (a.LineFromChar(b.TextLength()) != b.LineFromChar(b.TextLength()))
        return fail("LineFromChar", b.TextLength(), a.LineFromChar(b.TextLength()), b.LineFromChar(b.TextLength()));
    return ::testing::AssertionSuccess();
}
