#include "platform/richedit/CharWidths.h"

#include "platform/CodePage.h"

#include <QFontMetricsF>

#include <cmath>

namespace {
constexpr float Unmeasured = -1.0f;
constexpr float Varies = -2.0f;
} // namespace

CharWidths::CharWidths() : table(0x10000, Unmeasured)
{
    setFont(QFont());
}

void CharWidths::setFont(const QFont &font)
{
    layoutFont = font;
    // Advances are summed per character, so the painter must not kern pairs.
    layoutFont.setKerning(false);
    std::fill(table.begin(), table.end(), Unmeasured);
    // Tabs, line-break characters and surrogates are never cached.
    table[u'\t'] = Varies;
    for (char16_t c = 0xD800; c <= 0xDFFF; ++c)
        table[c] = Varies;
    const QFontMetricsF fm(layoutFont);
    cellWidth = fm.horizontalAdvance(QChar(u' '));
    if (cellWidth <= 0)
        cellWidth = 1;
    markW = std::ceil(cellWidth * 2 + 2);
}

bool CharWidths::isMark(QStringView s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    if (c < 0x20)
        return c != u'\t';
    if (c == 0x7F)
        return true;
    if (c >= 0xD800 && c <= 0xDBFF)
        return !(i + 1 < s.size() && s[i + 1].isLowSurrogate());
    if (c >= 0xDC00 && c <= 0xDFFF)
        return !(i > 0 && s[i - 1].isHighSurrogate());
    return false;
}

double CharWidths::slowAdvance(QStringView s, qsizetype i, double x) const
{
    const char16_t c = s[i].unicode();
    if (c == u'\t') {
        const double stop = cellWidth * 8;
        return (std::floor(x / stop + 1e-9) + 1) * stop - x;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
        if (isMark(s, i))
            return markW;
        if (s[i].isLowSurrogate())
            return 0;
        const QFontMetricsF fm(layoutFont);
        return fm.horizontalAdvance(s.mid(i, 2).toString());
    }
    float w;
    if (c < 0x20 || c == 0x7F) {
        w = float(markW);
    } else {
        const QFontMetricsF fm(layoutFont);
        w = float(fm.horizontalAdvance(cp932::standardChar(QChar(c))));
        if (w < 0)
            w = 0;
    }
    table[c] = w;
    return w;
}

// The wrap from screen-line start `from` on. A screen line's start alone
// decides how the rest of the line wraps (x is 0 there, and what the row
// before it left over holds no blank), so wrapping may begin at any start
// and gives the same screen lines as from the line's beginning. After each
// start it finds, stop(start) may end the wrap.
template<typename Stop>
qsizetype CharWidths::wrapLoop(QStringView line, double width, qsizetype from, std::vector<quint32> *starts,
                               Stop stop) const
{
    const qsizetype n = line.size();
    if (width <= 0 || n == 0)
        return 1;
    qsizetype rows = 1;
    qsizetype rowStart = from;
    qsizetype blankEnd = -1; // break opportunity after the last blank of the row
    double x = 0;
    const float *adv = table.data();
    const char16_t *s = reinterpret_cast<const char16_t *>(line.data());
    for (qsizetype i = from; i < n; ++i) {
        const float t = adv[s[i]];
        const double w = t >= 0 ? double(t) : slowAdvance(line, i, x);
        if (x + w > width && i > rowStart) {
            const QChar c(s[i]);
            if (isBlank(c)) {
                // Blanks hang past the edge; the row breaks after them.
                x += w;
                blankEnd = i + 1;
                continue;
            }
            if (c.isLowSurrogate() && !isMark(line, i))
                continue; // never split a pair; the pair's width sits on its high half
            qsizetype brk = blankEnd > rowStart ? blankEnd : i;
            ++rows;
            if (starts)
                starts->push_back(quint32(brk));
            if (stop(brk))
                return rows;
            rowStart = brk;
            blankEnd = -1;
            x = 0;
            for (qsizetype j = brk; j < i; ++j) {
                const float tj = adv[s[j]];
                x += tj >= 0 ? double(tj) : slowAdvance(line, j, x);
            }
            --i; // place this character again on the new row
            continue;
        }
        x += w;
        if (s[i] == u' ' || s[i] == u'\t' || s[i] == 0x3000)
            blankEnd = i + 1;
    }
    return rows;
}

qsizetype CharWidths::wrap(QStringView line, double width, std::vector<quint32> *starts) const
{
    if (starts) {
        starts->clear();
        starts->push_back(0);
    }
    return wrapLoop(line, width, 0, starts, [](qsizetype) { return false; });
}

void CharWidths::wrapFrom(const LineSlice &text, qsizetype length, double width, qsizetype from,
                          const std::function<bool(qsizetype)> &agrees, std::vector<quint32> &starts) const
{
    starts.clear();
    // A window holds one unit before its first row start and never ends
    // between the halves of a pair, so every width and break found in it is
    // the one the whole line gives; a row the window cuts is wrapped again
    // from its start in a window twice as long.
    qsizetype window = 4096;
    for (;;) {
        const qsizetype lo = from > 0 ? from - 1 : 0;
        qsizetype hi = std::min(length, from + window);
        QStringView view = text(lo, std::min(length, hi + 1));
        if (hi < length && !view[hi - lo - 1].isHighSurrogate())
            view = view.first(hi - lo);
        else
            hi = lo + view.size();
        bool agreed = false;
        qsizetype last = from;
        wrapLoop(view, width, from - lo, &starts, [&](qsizetype start) {
            starts.back() = quint32(start + lo);
            last = start + lo;
            agreed = agrees(last);
            return agreed;
        });
        if (agreed || hi >= length || width <= 0)
            return;
        from = last; // the row from the last start found may go on past the window
        window *= 2;
    }
}

double CharWidths::width(QStringView text) const
{
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        x += advance(text, i, x);
    return x;
}

qsizetype CharWidths::skipTo(QStringView s, qsizetype from, qsizetype stop, double limit, double &x) const
{
    qsizetype i = from;
    for (; i < stop; ++i) {
        const double w = advance(s, i, x);
        // A low half weighs nothing, so it follows its high half.
        if (x + w >= limit)
            break;
        x += w;
    }
    return i;
}
