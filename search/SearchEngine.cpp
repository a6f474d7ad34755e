#include "search/SearchEngine.h"

#include <QVarLengthArray>

namespace {

inline char16_t foldLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 0x20) : c;
}

inline bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool hasAsciiLetter(QStringView s)
{
    for (QChar c : s)
        if (isAsciiLetter(c.unicode()))
            return true;
    return false;
}

} // namespace

qsizetype findPattern(QStringView text, QStringView pattern, bool matchCase)
{
    const qsizetype m = pattern.size();
    const qsizetype n = text.size();
    if (m == 0 || n < m)
        return -1;
    // Folding changes nothing when the pattern holds no ASCII letter: a folded
    // letter of the text can only equal a letter of the pattern.
    if (matchCase || !hasAsciiLetter(pattern))
        return text.indexOf(pattern, 0, Qt::CaseSensitive);

    QVarLengthArray<char16_t, 64> folded(m);
    for (qsizetype k = 0; k < m; ++k)
        folded[k] = foldLetter(pattern[k].unicode());
    const char16_t upper0 = folded[0];
    const char16_t lower0 = isAsciiLetter(upper0) ? char16_t(upper0 + 0x20) : upper0;
    const char16_t *t = text.utf16();
    const qsizetype last = n - m;
    for (qsizetype i = 0; i <= last; ++i) {
        const char16_t c = t[i];
        if (c != upper0 && c != lower0)
            continue;
        qsizetype k = 1;
        while (k < m && foldLetter(t[i + k]) == folded[k])
            ++k;
        if (k == m)
            return i;
    }
    return -1;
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
    const qsizetype p = findPattern(part, pattern, matchCase);
    if (p < 0)
        return -1;
    if (wholeWord && !passesWordTest(part, p, pattern.size()))
        return -1;
    return p;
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

    const qint64 count = lines.lineCount();
    const qint64 length = pattern.size();
    const bool bounded = end < lines.textLength();
    qint64 line = qMax<qint64>(caret.line, 0);
    qint64 column = qMax<qint64>(caret.column, 0) + qMax<qint64>(stepOver, 0);
    for (;;) {
        const QString text = lines.lineText(line);
        // Nothing from here on can end inside a bounded range any more.
        if (bounded && lines.lineStart(line) + qMin<qint64>(column, text.size()) + length > end)
            return -1;
        if (column < text.size()) {
            const QStringView part = QStringView(text).mid(column);
            const qsizetype p = firstAcceptedOccurrence(part, pattern, matchCase, wholeWord);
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

    qint64 line = qMax<qint64>(caret.line, 0);
    QString text = lines.lineText(line);
    text.truncate(qMax<qint64>(caret.column, 0));
    for (;;) {
        QStringView part(text);
        qint64 offset = 0;
        qint64 found = -1;
        for (;;) {
            const qsizetype p = firstAcceptedOccurrence(part, pattern, matchCase, wholeWord);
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
        text = lines.lineText(line);
    }
}

qint64 searchStep(const SearchLines &lines, const TSearchOptions &options, bool newSearch,
                  qint64 selStart, qint64 selLength, qint64 stepOver, CaretPoint &caret)
{
    if (options.Direction == 0)
        return searchBackward(lines, options.FindText, options.MatchCase, options.WholeWord, 0,
                              selStart, caret);

    const qint64 textLength = lines.textLength();
    int mode = options.StartPosition;
    if (mode < 0 || mode > 2)
        mode = 0;
    qint64 start = selStart;
    qint64 end = textLength;
    if (newSearch) {
        if (mode == 0)
            start = 0;
        else if (mode == 2)
            end = selStart + selLength;
    }
    // A new search from the top or within the selection looks at the whole
    // range: nothing there is an occurrence found before, so nothing is
    // stepped over.
    const bool continuesAtCaret = !newSearch || mode == 1;
    const qint64 skip =
        (continuesAtCaret && options.NextEnabled && selLength != 0) ? stepOver : 0;

    if (newSearch && mode == 2) {
        // Within the selection the scan starts at the selection's first
        // character, whichever end the caret is on.
        CaretPoint from{};
        if (start != 0 && start != end) {
            from.line = lines.lineOfPosition(start);
            from.column = start - lines.lineStart(from.line);
        }
        const qint64 found = searchForward(lines, options.FindText, options.MatchCase,
                                           options.WholeWord, skip, start, end, from);
        if (start == 0 && start != end)
            caret = CaretPoint{};
        return found;
    }
    return searchForward(lines, options.FindText, options.MatchCase, options.WholeWord, skip,
                         start, end, caret);
}

QList<qint64> findAllForward(const SearchLines &lines, QStringView pattern, bool matchCase,
                             bool wholeWord)
{
    QList<qint64> found;
    if (pattern.isEmpty())
        return found;
    const qint64 count = lines.lineCount();
    for (qint64 line = 0; line < count; ++line) {
        const QString text = lines.lineText(line);
        qsizetype column = 0;
        qint64 start = -1;
        while (column < text.size()) {
            const qsizetype p = firstAcceptedOccurrence(QStringView(text).mid(column), pattern,
                                                        matchCase, wholeWord);
            if (p < 0)
                break;
            if (start < 0)
                start = lines.lineStart(line);
            found.append(start + column + p);
            column += p + pattern.size();
        }
    }
    return found;
}

QString replaceAtPositions(QStringView text, qint64 from, const QList<qint64> &positions,
                           qint64 length, QStringView replacement)
{
    QString out;
    out.reserve(text.size() + positions.size() * (replacement.size() - length));
    qsizetype i = 0;
    qint64 position = from;
    for (qint64 target : positions) {
        const qsizetype copyFrom = i;
        while (position < target && i < text.size()) {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++i;
            ++position;
        }
        out.append(text.mid(copyFrom, i - copyFrom));
        out.append(replacement);
        i = qMin<qsizetype>(i + length, text.size());
        position += length;
    }
    out.append(text.mid(i));
    return out;
}
