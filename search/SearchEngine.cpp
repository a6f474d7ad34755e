#include "search/SearchEngine.h"

#include "document/CodePage.h"

#include <QVarLengthArray>

#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

inline bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

namespace {

// Aliases of duplicate CP932 codes (Private Use characters, see CodePage.h)
// stand for their standard character: a search compares through it on both
// sides. They lie in one small range, and only a few characters have any.
constexpr char16_t aliasLow = 0xE800;
constexpr char16_t aliasRoom = 0x400;

inline bool inAliasRange(char16_t c) { return char16_t(c - aliasLow) < aliasRoom; }

inline char16_t standardOf(char16_t c)
{
    return inAliasRange(c) ? cp932::standardChar(QChar(c)).unicode() : c;
}

// Whether some alias stands for the character.
bool hasAliases(char16_t c)
{
    static const std::vector<bool> table = [] {
        std::vector<bool> t(0x10000, false);
        for (char16_t a = aliasLow; inAliasRange(a) && cp932::isAlias(QChar(a)); ++a)
            t[cp932::standardChar(QChar(a)).unicode()] = true;
        return t;
    }();
    return table[c];
}

// The pattern prepared once for a whole scan. A letter of the pattern matches
// both of its cases: OR-ing 0x20 into a text character gives the small letter
// exactly for its two cases, so the test is exact without folding the text.
// Aliases in the pattern are replaced by their standard characters; the text
// is folded only when the pattern holds a character that has aliases, so the
// common scan stays as it is.
class Matcher
{
public:
    Matcher(QStringView pattern, bool matchCase) : m(pattern.size()), key(m), fold(m)
    {
        for (qsizetype k = 0; k < m; ++k) {
            const char16_t c = standardOf(pattern[k].unicode());
            fold[k] = (!matchCase && isAsciiLetter(c)) ? 0x20 : 0;
            key[k] = char16_t(c | fold[k]);
            if (hasAliases(c))
                aliases = true;
        }
    }

    qsizetype size() const { return m; }

    qsizetype find(QStringView text) const
    {
        return aliases ? findIn<true>(text) : findIn<false>(text);
    }

    // The first occurrence in part if it passes the word test (when asked), else -1.
    qsizetype firstAccepted(QStringView part, bool wholeWord) const
    {
        const qsizetype p = find(part);
        if (p < 0)
            return -1;
        if (wholeWord && !passesWordTest(part, p, m))
            return -1;
        return p;
    }

private:
    template<bool Aliases>
    qsizetype findIn(QStringView text) const
    {
        const qsizetype n = text.size();
        if (m == 0 || n < m)
            return -1;
        const char16_t *t = text.utf16();
        const qsizetype last = n - m;
        qsizetype i = 0;
#ifdef __SSE2__
        // Candidates for the first two characters, eight positions at a time;
        // with aliases folded, every alias is a candidate too.
        const qsizetype second = m > 1 ? 1 : 0;
        const __m128i key0 = _mm_set1_epi16(short(key[0]));
        const __m128i fold0 = _mm_set1_epi16(short(fold[0]));
        const __m128i key1 = _mm_set1_epi16(short(key[second]));
        const __m128i fold1 = _mm_set1_epi16(short(fold[second]));
        const __m128i low = _mm_set1_epi16(short(aliasLow));
        const __m128i sign = _mm_set1_epi16(short(0x8000));
        const __m128i room = _mm_set1_epi16(short(0x8000 ^ aliasRoom));
        for (; i + 8 + second <= n; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i + second));
            __m128i hitA = _mm_cmpeq_epi16(_mm_or_si128(a, fold0), key0);
            __m128i hitB = _mm_cmpeq_epi16(_mm_or_si128(b, fold1), key1);
            if constexpr (Aliases) {
                // Unsigned c - aliasLow < aliasRoom, as a signed comparison.
                hitA = _mm_or_si128(hitA, _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(a, low), sign), room));
                hitB = _mm_or_si128(hitB, _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(b, low), sign), room));
            }
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(hitA, hitB)));
            while (mask) {
                const qsizetype j = i + (__builtin_ctz(mask) >> 1);
                if (j > last)
                    return -1;
                if (matchesAt<Aliases>(t, j))
                    return j;
                mask &= mask - 1;
                mask &= mask - 1; // both bytes of the 16-bit lane
            }
        }
#endif
        for (; i <= last; ++i)
            if (matchesAt<Aliases>(t, i))
                return i;
        return -1;
    }

    template<bool Aliases>
    bool matchesAt(const char16_t *t, qsizetype i) const
    {
        for (qsizetype k = 0; k < m; ++k) {
            const char16_t c = Aliases ? standardOf(t[i + k]) : t[i + k];
            if (char16_t(c | fold[k]) != key[k])
                return false;
        }
        return true;
    }

    qsizetype m;
    QVarLengthArray<char16_t, 32> key;
    QVarLengthArray<char16_t, 32> fold;
    bool aliases = false;
};

// Without the word test only the occurrences themselves count, wherever their
// lines begin: the scan can run over many lines at once, where the lines
// offer such a view. A pattern without a break never matches across one.
bool scansManyLines(QStringView pattern, bool wholeWord)
{
    // A loop of its own: QStringView::contains(QChar) goes through the
    // general string search, a noticeable part of a step that finds the
    // next occurrence close by.
    if (wholeWord)
        return false;
    for (const QChar c : pattern)
        if (c == u'\r' || c == u'\n')
            return false;
    return true;
}

enum class ManyLines { Done, LineByLine };

// Scans from (line, column) for occurrences ending at or before end; each is
// handed to onFound, which says whether to go on. LineByLine: the lines
// offered no view at (line, column), where the caller goes on line by line.
template<typename OnFound>
ManyLines scanManyLines(const SearchLines &lines, const Matcher &matcher, qint64 length, qint64 end,
                        qint64 &line, qint64 &column, OnFound onFound)
{
    const qint64 count = lines.lineCount();
    // Up to the end of the text every occurrence found is checked against
    // end anyway: no need to ask where the line starts.
    const bool bounded = end < lines.textLength();
    while (line < count) {
        if (column > 0 && column >= lines.lineView(line).size()) {
            ++line;
            column = 0;
            continue;
        }
        qint64 next = 0;
        const QStringView view = lines.linesView(line, &next);
        if (view.isEmpty() && next == line + 1)
            return ManyLines::LineByLine;
        if (bounded && lines.lineStart(line) + column + length > end)
            return ManyLines::Done;
        for (qsizetype unit = column, p; unit < view.size() && (p = matcher.find(view.mid(unit))) >= 0;) {
            const qint64 at = lines.positionInLines(line, unit + p);
            if (at + length > end || !onFound(at))
                return ManyLines::Done;
            unit += p + length;
        }
        line = next;
        column = 0;
    }
    return ManyLines::Done;
}

} // namespace

qsizetype findPattern(QStringView text, QStringView pattern, bool matchCase)
{
    return Matcher(pattern, matchCase).find(text);
}

bool passesWordTest(QStringView part, qsizetype index, qsizetype length)
{
    const qsizetype before = index - 1;
    const qsizetype after = index + length;
    if (before >= 0 && before < part.size() && part[before] == u' ')
        return true;
    return after >= 0 && after < part.size() && part[after] == u' ';
}

qsizetype firstAcceptedOccurrence(QStringView part, QStringView pattern, bool matchCase,
                                  bool wholeWord)
{
    return Matcher(pattern, matchCase).firstAccepted(part, wholeWord);
}

qint64 searchForward(const SearchLines &lines, QStringView pattern, bool matchCase,
                     bool wholeWord, qint64 stepOver, qint64 start, qint64 end,
                     CaretPoint &caret)
{
    if (start == end)
        return -1;
    if (start == 0)
        caret = CaretPoint{};
    if (pattern.isEmpty())
        return -1;

    const Matcher matcher(pattern, matchCase);
    const qint64 count = lines.lineCount();
    const qint64 length = pattern.size();
    const bool bounded = end < lines.textLength();
    qint64 line = qMax<qint64>(caret.line, 0);
    qint64 column = qMax<qint64>(caret.column, 0) + qMax<qint64>(stepOver, 0);
    if (scansManyLines(pattern, wholeWord)) {
        qint64 found = -1;
        const auto first = [&found](qint64 at) {
            found = at;
            return false;
        };
        if (scanManyLines(lines, matcher, length, end, line, column, first) == ManyLines::Done)
            return found;
    }
    for (;;) {
        const QStringView text = lines.lineView(line);
        // Nothing from here on can end inside a bounded range any more.
        if (bounded && lines.lineStart(line) + qMin<qint64>(column, text.size()) + length > end)
            return -1;
        if (column < text.size()) {
            const QStringView part = text.mid(column);
            const qsizetype p = matcher.firstAccepted(part, wholeWord);
            if (p >= 0) {
                const qint64 found = lines.lineStart(line) + column + p;
                return found + length <= end ? found : -1;
            }
        }
        if (line + 1 >= count)
            return -1;
        ++line;
        column = 0;
    }
}

qint64 searchBackward(const SearchLines &lines, QStringView pattern, bool matchCase,
                      bool wholeWord, qint64 start, qint64 end, const CaretPoint &caret)
{
    if (start == end)
        return -1;
    if (pattern.isEmpty())
        return -1;

    const Matcher matcher(pattern, matchCase);
    qint64 line = qMax<qint64>(caret.line, 0);
    QStringView text = lines.lineView(line);
    text = text.first(qMin<qint64>(qMax<qint64>(caret.column, 0), text.size()));
    for (;;) {
        QStringView part(text);
        qint64 offset = 0;
        qint64 found = -1;
        for (;;) {
            const qsizetype p = matcher.firstAccepted(part, wholeWord);
            if (p < 0)
                break;
            found = offset + p;
            const qsizetype cut = p + pattern.size();
            part = part.mid(cut);
            offset += cut;
        }
        if (found >= 0)
            return lines.lineStart(line) + found;
        if (line <= 0)
            return -1;
        --line;
        text = lines.lineView(line);
    }
}

qint64 searchStep(const SearchLines &lines, const SearchOptions &options, bool newSearch,
                  qint64 selStart, qint64 selLength, qint64 stepOver, CaretPoint &caret,
                  qint64 continuedEnd)
{
    if (options.direction == 0)
        return searchBackward(lines, options.findText, options.matchCase, options.wholeWord, 0,
                              selStart, caret);

    const qint64 textLength = lines.textLength();
    int mode = options.startPosition;
    if (mode < 0 || mode > 2)
        mode = 0;
    qint64 start = selStart;
    qint64 end = textLength;
    if (newSearch) {
        if (mode == 0)
            start = 0;
        else if (mode == 2)
            end = selStart + selLength;
    } else if (continuedEnd >= 0) {
        end = qMin(continuedEnd, textLength);
        if (start > end)
            return -1;
    }
    // A new search from the top or within the selection looks at the whole
    // range: nothing there is an occurrence found before, so nothing is
    // stepped over.
    const bool continuesAtCaret = !newSearch || mode == 1;
    const qint64 skip =
        (continuesAtCaret && options.nextEnabled && selLength != 0) ? stepOver : 0;

    if (newSearch && mode == 2) {
        // Within the selection the scan starts at the selection's first
        // character, whichever end the caret is on.
        CaretPoint from{};
        if (start != 0 && start != end) {
            from.line = lines.lineOfPosition(start);
            from.column = start - lines.lineStart(from.line);
        }
        const qint64 found = searchForward(lines, options.findText, options.matchCase,
                                           options.wholeWord, skip, start, end, from);
        if (start == 0 && start != end)
            caret = CaretPoint{};
        return found;
    }
    return searchForward(lines, options.findText, options.matchCase, options.wholeWord, skip,
                         start, end, caret);
}

QList<qint64> findAllForward(const SearchLines &lines, QStringView pattern, bool matchCase,
                             bool wholeWord, qint64 from, qint64 to)
{
    QList<qint64> found;
    const qint64 textLength = lines.textLength();
    if (to < 0 || to > textLength)
        to = textLength;
    from = qMax<qint64>(from, 0);
    if (pattern.isEmpty() || from >= to)
        return found;
    const Matcher matcher(pattern, matchCase);
    const qint64 length = pattern.size();
    const qint64 count = lines.lineCount();
    qint64 line = lines.lineOfPosition(from);
    qint64 column = from - lines.lineStart(line);
    if (scansManyLines(pattern, wholeWord)) {
        const auto every = [&found](qint64 at) {
            found.append(at);
            return true;
        };
        if (scanManyLines(lines, matcher, length, to, line, column, every) == ManyLines::Done)
            return found;
    }
    for (; line < count; ++line, column = 0) {
        const qint64 start = lines.lineStart(line);
        if (start + column + length > to)
            break;
        const QStringView text = lines.lineView(line);
        while (column < text.size()) {
            const qsizetype p = matcher.firstAccepted(text.mid(column), wholeWord);
            if (p < 0)
                break;
            const qint64 at = start + column + p;
            if (at + length > to)
                return found;
            found.append(at);
            column += p + length;
        }
    }
    return found;
}

QString replaceAtPositions(QStringView text, qint64 from, const QList<qint64> &positions,
                           qint64 length, QStringView replacement, ReplacedPieces *pieces)
{
    QString out;
    out.reserve(text.size() + positions.size() * (replacement.size() - length));
    if (pieces) {
        *pieces = ReplacedPieces();
        pieces->newLength = replacement.size();
        pieces->newStarts.reserve(size_t(positions.size()));
        pieces->oldEnds.reserve(size_t(positions.size()));
        pieces->oldText.reserve(positions.size() * length);
    }
    qsizetype i = 0;
    qint64 position = from;
    // The next CR LF at or after a unit (the only break of two units), or the end.
    auto nextPair = [text](qsizetype from) {
        for (;;) {
            const qsizetype cr = text.indexOf(u'\r', from);
            if (cr < 0)
                return text.size();
            if (cr + 1 < text.size() && text[cr + 1] == u'\n')
                return cr;
            from = cr + 1;
        }
    };
    qsizetype pair = nextPair(0);
    for (qint64 target : positions) {
        const qsizetype copyFrom = i;
        // One unit per position, but two for each CR LF on the way.
        qsizetype unit = i + (target - position);
        while (pair < unit && pair < text.size()) {
            ++unit;
            pair = nextPair(pair + 2);
        }
        i = qMin<qsizetype>(unit, text.size());
        position = target;
        out.append(text.mid(copyFrom, i - copyFrom));
        const qsizetype oldFrom = i;
        if (pieces)
            pieces->newStarts.push_back(out.size());
        out.append(replacement);
        i = qMin<qsizetype>(i + length, text.size());
        if (pieces) {
            pieces->oldText.append(text.mid(oldFrom, i - oldFrom));
            pieces->oldEnds.push_back(pieces->oldText.size());
        }
        position += length;
    }
    out.append(text.mid(i));
    return out;
}
