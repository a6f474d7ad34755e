#include "textview/CharWidths.h"

#include "document/CodePage.h"
#include "platform/ParallelWork.h"

#include <QFontMetricsF>

#include <cmath>

namespace {
constexpr float Unmeasured = -1.0f;
constexpr float Varies = -2.0f;
} // namespace

CharWidths::CharWidths() : table(0x10000, Unmeasured), whole(0x10000, -1)
{
    setFont(QFont());
}

void CharWidths::setFont(const QFont &font)
{
    layoutFont = font;
    // Advances are summed per character, so the painter must not kern pairs.
    layoutFont.setKerning(false);
    std::fill(table.begin(), table.end(), Unmeasured);
    std::fill(whole.begin(), whole.end(), qint16(-1));
    // Tabs, line-break characters and surrogates are never cached.
    table[u'\t'] = Varies;
    for (char16_t c = 0xD800; c <= 0xDFFF; ++c)
        table[c] = Varies;
    const QFontMetricsF fm(layoutFont);
    cellWidth = fm.horizontalAdvance(QChar(u' '));
    if (cellWidth <= 0)
        cellWidth = 1;
    markW = std::ceil(cellWidth * 2 + 2);
    // Tabs stop at multiples of eight cells: whole only if the cell is.
    allWhole = cellWidth == std::floor(cellWidth);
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

double CharWidths::advanceWithoutFont(QStringView s, qsizetype i, double x) const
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
    }
    return -1; // a pair, or a character not measured yet
}

float CharWidths::measure(char16_t c, const QFontMetricsF &fm) const
{
    float w;
    if (c < 0x20 || c == 0x7F) {
        w = float(markW);
    } else {
        w = float(fm.horizontalAdvance(cp932::standardChar(QChar(c))));
        if (w < 0)
            w = 0;
    }
    table[c] = w;
    if (w == std::floor(w) && w < 32768) {
        whole[c] = qint16(w);
    } else {
        allWhole = false;
    }
    return w;
}

double CharWidths::slowAdvance(QStringView s, qsizetype i, double x) const
{
    const double w = advanceWithoutFont(s, i, x);
    if (w >= 0)
        return w;
    const QFontMetricsF fm(layoutFont);
    if (s[i].isHighSurrogate())
        return fm.horizontalAdvance(s.mid(i, 2).toString());
    return measure(s[i].unicode(), fm);
}

void CharWidths::measureUsed(const std::vector<QStringView> &texts)
{
    // The texts are looked through in a few long pieces on several threads,
    // each marking the units it holds; only this thread measures (the font
    // belongs to it).
    qsizetype total = 0;
    for (QStringView t : texts)
        total += t.size();
    const qsizetype pieceUnits = std::max<qsizetype>(64 * 1024, total / parallelThreads() + 1);
    // A piece is a run of texts (many short ones, such as the blocks of a
    // document, go together) of about pieceUnits units: one table of marks
    // each, so a few in all.
    std::vector<std::vector<QStringView>> pieces(1);
    qsizetype filled = 0;
    for (QStringView t : texts) {
        for (qsizetype i = 0; i < t.size();) {
            const qsizetype take = std::min(t.size() - i, pieceUnits - filled);
            pieces.back().push_back(t.mid(i, take));
            i += take;
            filled += take;
            if (filled == pieceUnits) {
                pieces.emplace_back();
                filled = 0;
            }
        }
    }
    using Seen = std::vector<quint8>; // one byte per BMP unit: marking is a plain store
    std::vector<Seen> seen(pieces.size());
    runInParallel(qsizetype(pieces.size()), [&](qsizetype k) {
        Seen &marks = seen[size_t(k)];
        marks.assign(0x10000, 0);
        for (QStringView piece : pieces[size_t(k)]) {
            const char16_t *s = piece.utf16();
            const qsizetype n = piece.size();
            for (qsizetype i = 0; i < n; ++i)
                marks[s[i]] = 1;
        }
    });
    const QFontMetricsF fm(layoutFont);
    for (size_t c = 0; c < 0x10000; ++c) {
        if (table[c] != Unmeasured)
            continue;
        for (const Seen &marks : seen) {
            if (marks[c]) {
                measure(char16_t(c), fm);
                break;
            }
        }
    }
}

// The wrap from screen-line start `from` on. A screen line's start alone
// decides how the rest of the line wraps (x is 0 there, and what the row
// before it left over holds no blank), so wrapping may begin at any start
// and gives the same screen lines as from the line's beginning. After each
// start it finds, stop(start) may end the wrap. Shared: the table is only
// read, and -1 is returned at the first advance that needs the font.
template<bool Shared, typename Stop>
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
        double w = t;
        if (t < 0) {
            if constexpr (Shared) {
                if ((w = advanceWithoutFont(line, i, x)) < 0)
                    return -1;
            } else {
                w = slowAdvance(line, i, x);
            }
        }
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
                // Every advance here was found above, so none needs the font now.
                x += tj >= 0 ? double(tj) : Shared ? advanceWithoutFont(line, j, x) : slowAdvance(line, j, x);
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

// The same wrap in whole pixels. Where every advance of a line is a whole
// number, the double sums of wrapLoop hold whole numbers exactly, and
// x + w > width is x + w > floor(width): both find the same rows, and integer
// sums are quicker. Returns -2 at the first advance that is not a whole
// number (the line is then wrapped with wrapLoop); Shared as there.
template<bool Shared>
qsizetype CharWidths::wrapWhole(QStringView line, double width, std::vector<quint32> *starts) const
{
    const qsizetype n = line.size();
    if (width <= 0 || n == 0)
        return 1;
    const qint64 limit = qint64(std::floor(width));
    const qint16 *adv = whole.data();
    const float *exact = table.data();
    const char16_t *s = reinterpret_cast<const char16_t *>(line.data());
    // An advance the whole-number table does not give: -2 where it is not
    // a whole number, -1 where a shared wrap would need the font.
    const auto missing = [&](qsizetype i, qint64 x) -> qint64 {
        if (exact[s[i]] >= 0)
            return -2; // in the table, not whole
        const double w = Shared ? advanceWithoutFont(line, i, double(x)) : slowAdvance(line, i, double(x));
        if (w < 0)
            return -1;
        return w == std::floor(w) && w < 1e9 ? qint64(w) : -2;
    };
    qsizetype rows = 1;
    qsizetype rowStart = 0;
    qsizetype blankEnd = -1;
    qint64 x = 0;
    for (qsizetype i = 0; i < n; ++i) {
        qint64 w = adv[s[i]];
        if (w < 0 && (w = missing(i, x)) < 0)
            return w;
        if (x + w > limit && i > rowStart) {
            const QChar c(s[i]);
            if (isBlank(c)) {
                x += w;
                blankEnd = i + 1;
                continue;
            }
            if (c.isLowSurrogate() && !isMark(line, i))
                continue;
            const qsizetype brk = blankEnd > rowStart ? blankEnd : i;
            ++rows;
            if (starts)
                starts->push_back(quint32(brk));
            rowStart = brk;
            blankEnd = -1;
            x = 0;
            for (qsizetype j = brk; j < i; ++j) {
                qint64 wj = adv[s[j]];
                if (wj < 0 && (wj = missing(j, x)) < 0)
                    return wj; // a tab at another place may not be whole
                x += wj;
            }
            --i;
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
    if (allWhole) {
        const qsizetype rows = wrapWhole<false>(line, width, starts);
        if (rows >= 0)
            return rows;
        if (starts) {
            starts->clear();
            starts->push_back(0);
        }
    }
    return wrapLoop<false>(line, width, 0, starts, [](qsizetype) { return false; });
}

bool CharWidths::wrapShared(QStringView line, double width, std::vector<quint32> &starts) const
{
    starts.clear();
    starts.push_back(0);
    if (allWhole) {
        const qsizetype rows = wrapWhole<true>(line, width, &starts);
        if (rows != -2)
            return rows >= 0;
        starts.clear();
        starts.push_back(0);
    }
    return wrapLoop<true>(line, width, 0, &starts, [](qsizetype) { return false; }) >= 0;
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
        wrapLoop<false>(view, width, from - lo, &starts, [&](qsizetype start) {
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

bool CharWidths::widthShared(QStringView text, double &x) const
{
    x = 0;
    const float *adv = table.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const float t = adv[text[i].unicode()];
        double w = t;
        if (t < 0 && (w = advanceWithoutFont(text, i, x)) < 0)
            return false;
        x += w;
    }
    return true;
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
