#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>

#include <functional>
#include <vector>

// Character advances of one font, cached in a flat table for the BMP, and the
// wrapping rules that use them. Wrapping needs no text shaping: a screen line
// breaks where the summed advances would cross the wrap width.
class CharWidths
{
public:
    CharWidths();

    void setFont(const QFont &font);
    const QFont &font() const { return layoutFont; }

    // Half-width cell (the advance of a space); tabs stop every 8 cells.
    double cell() const { return cellWidth; }
    // Width of the boxed mark that stands for an escape or control character.
    double markWidth() const { return markW; }

    // Advance of s[i] when it starts at x (tabs depend on x; a high
    // surrogate carries the width of its pair, the low one none).
    double advance(QStringView s, qsizetype i, double x) const
    {
        const float w = table[s[i].unicode()];
        return w >= 0 ? double(w) : slowAdvance(s, i, x);
    }

    // Escapes of undecodable bytes, control characters and lone surrogates
    // are drawn as marks.
    static bool isMark(QStringView s, qsizetype i);
    static bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); }

    // Number of screen lines of one logical line wrapped at `width`
    // (width <= 0: no wrapping). When starts is given it receives the first
    // index of every screen line (starting with 0).
    qsizetype wrap(QStringView line, double width, std::vector<quint32> *starts = nullptr) const;
    // Units [from, to) of a line as one view, valid until the next call.
    using LineSlice = std::function<QStringView(qsizetype from, qsizetype to)>;
    // The same wrap from `from` on, a screen-line start of a line of
    // `length` units: starts receives the starts after it, up to and
    // including the first one that agrees(start) accepts (then the wrap
    // stops), or to the line's end. The line is read through text a window
    // at a time, only as far as the wrap goes.
    void wrapFrom(const LineSlice &text, qsizetype length, double width, qsizetype from,
                  const std::function<bool(qsizetype)> &agrees, std::vector<quint32> &starts) const;
    // The same wrap (starts given), safe on several threads at once: it only
    // reads the table. False where an advance needs the font (a character
    // not measured yet, a surrogate pair); starts is then incomplete.
    bool wrapShared(QStringView line, double width, std::vector<quint32> &starts) const;
    // Measures the characters of the texts that are not measured yet, so
    // that shared wraps of them find every advance in the table.
    void measureUsed(const std::vector<QStringView> &texts);
    // Width of text laid out from x = 0 on one screen line.
    double width(QStringView text) const;
    // The same width into x, shared as wrapShared is; false where it needs the font.
    bool widthShared(QStringView text, double &x) const;
    // From index `from` (at x) on, the first index before `stop` whose cell
    // reaches `limit`, or `stop`; x moves past the characters passed over,
    // summed exactly as the layout sums them. A pair is never split.
    qsizetype skipTo(QStringView s, qsizetype from, qsizetype stop, double limit, double &x) const;

private:
    double slowAdvance(QStringView s, qsizetype i, double x) const;
    // The advance of a character the table does not give, where it needs no
    // font (tab, mark, low half); -1 otherwise.
    double advanceWithoutFont(QStringView s, qsizetype i, double x) const;
    float measure(char16_t c, const QFontMetricsF &fm) const;
    template<bool Shared, typename Stop>
    qsizetype wrapLoop(QStringView line, double width, qsizetype from, std::vector<quint32> *starts,
                       Stop stop) const;

    template<bool Shared>
    qsizetype wrapWhole(QStringView line, double width, std::vector<quint32> *starts) const;

    QFont layoutFont;
    mutable std::vector<float> table; // -1 not measured yet, -2 measured each time
    // The advances of the table that are whole numbers (-1: none there),
    // and whether every advance measured so far is one.
    mutable std::vector<qint16> whole;
    mutable bool allWhole = true;
    double cellWidth = 8;
    double markW = 16;
};
