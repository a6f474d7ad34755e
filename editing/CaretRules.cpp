/*
 * Works out which end of a selection the caret is at and which line and column to show for it.
 * computeCaretStatus first advances the direction state, then lets it pick the active end, and
 * asks the line queries where that position lies. The new direction is returned so that it can
 * serve as the next call's state. The other functions turn zero-based numbers into one-based text
 * and decide caret moves and scrolling.
 */
#include "editing/CaretRules.h"

#include "platform/KeyCodes.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

SelectionDirection nextSelectionDirection(SelectionDirection state, quint16 lastKey, bool hasSelection)
{
    // The first matching rule wins; without a selection there is no direction.
    if (!hasSelection)
        return SelectionDirection::None;
    if (lastKey == vk::Right && state == SelectionDirection::Left)
        return SelectionDirection::LeftThenRight;
    if (lastKey == vk::Left && state == SelectionDirection::Right)
        return SelectionDirection::RightThenLeft;
    // Must precede the plain Right and Left rules: a second Right would otherwise turn
    // LeftThenRight into Right and make the active end jump to the other side.
    if (state == SelectionDirection::LeftThenRight || state == SelectionDirection::RightThenLeft)
        return state;
    if (lastKey == vk::Right)
        return SelectionDirection::Right;
    if (lastKey == vk::Left)
        return SelectionDirection::Left;
    if (lastKey == vk::Down && state == SelectionDirection::Up)
        return SelectionDirection::UpThenDown;
    if (lastKey == vk::Up && state == SelectionDirection::Down)
        return SelectionDirection::DownThenUp;
    // Reached after the Right and Left rules, so UpThenDown followed by Right becomes Right,
    // whereas LeftThenRight survives Down.
    if (state == SelectionDirection::UpThenDown || state == SelectionDirection::DownThenUp)
        return state;
    if (lastKey == vk::Down)
        return SelectionDirection::Down;
    if (lastKey == vk::Up)
        return SelectionDirection::Up;
    return SelectionDirection::None;
}

bool activeEndIsSelectionEnd(SelectionDirection state)
{
    // A reversal keeps its active end: Right selects 5 to 8, Left shrinks that to 5 to 7, and the
    // caret is still at the end, 7.
    return state == SelectionDirection::Right || state == SelectionDirection::RightThenLeft || state == SelectionDirection::Down
        || state == SelectionDirection::DownThenUp;
}

qint64 activePosition(SelectionDirection state, qint64 selStart, qint64 selLength)
{
    return activeEndIsSelectionEnd(state) ? selStart + selLength : selStart;
}

QString lineStatusText(qint64 line)
{
    return QString::number(line + 1) + QStringLiteral("行目");
}

QString columnStatusText(qint64 column)
{
    return QString::number(column + 1) + QStringLiteral("文字目");
}

QString caretHintText(qint64 line, qint64 column)
{
    return lineStatusText(line) + QLatin1Char(':') + columnStatusText(column);
}

QString caretLineViewText(qint64 line, qint64 column)
{
    return lineStatusText(line) + QLatin1Char(' ') + columnStatusText(column);
}

CaretStatus computeCaretStatus(SelectionDirection state, quint16 lastKey, qint64 selStart,
                               qint64 selLength, const EditorLineQueries &lines)
{
    CaretStatus s;
    s.selectionDirection = nextSelectionDirection(state, lastKey, selLength != 0);
    const qint64 p = activePosition(s.selectionDirection, selStart, selLength);
    // The control answers in 32-bit numbers; keep them sign-extended.
    const auto line = static_cast<qint32>(lines.lineFromChar(p));
    const auto column = static_cast<qint32>(p - lines.lineIndex(line));
    s.line = line;
    s.column = column;
    s.visibleColumn = visibleColumn(lines.lineTextUpTo(line, column), column);
    return s;
}

// Counts each surrogate pair before the column as one character. With one pair after "a", column 3
// gives 2; column 2, between the halves, stays 2 because the low half is not yet passed.
qint64 visibleColumn(QStringView lineText, qint64 column)
{
    qint64 pairs = 0;
    const qint64 end = std::min<qint64>(column, lineText.size());
    const char16_t *s = lineText.utf16();
    for (qint64 i = 1; i < end; ++i) {
#ifdef __SSE2__
        // Eight units at a time past text without low halves: a caret far
        // along a long line costs a fraction of a millisecond per key.
        const __m128i halfMask = _mm_set1_epi16(short(0xFC00));
        const __m128i lowHalf = _mm_set1_epi16(short(0xDC00));
        while (i + 8 <= end) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
            // The mask keeps the top six bits, so every low half, 0xDC00 to 0xDFFF, compares equal
            // to 0xDC00.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, halfMask), lowHalf)) != 0)
                break;
            i += 8;
        }
        // The skip can land exactly on end, where s[i] must not be read.
        if (i >= end)
            break;
#endif
        if (QChar::isLowSurrogate(s[i]) && QChar::isHighSurrogate(s[i - 1]))
            ++pairs;
    }
    return column - pairs;
}

qint64 moveCaretTarget(qint64 line, qint64 caretPosition, const EditorLineQueries &lines)
{
    // Lines count from one here, so 5 gives index 4, and 0 gives -1, which selects the start of
    // the caret's own line.
    const qint64 target = qint64(static_cast<qint32>(line)) - 1;
    if (target == -1)
        return lines.lineIndex(lines.lineFromChar(caretPosition));
    // The control takes the line as an unsigned number: any other negative
    // line is far beyond the last one.
    if (target < 0)
        return -1;
    return lines.lineIndex(target);
}

KeepVisibleAction keepCaretVisibleAction(qint64 caretX, qint64 caretY, qint64 clientWidth,
                                         qint64 clientHeight, qint64 mainFontHeight)
{
    KeepVisibleAction a;
    if (caretX < 0 || caretY < 0) {
        a.reselectAndScroll = true;
        return a;
    }
    a.pageRight = caretX > clientWidth;
    // True once less than one font height remains below caretY: height 300 and font -16 give a
    // limit of 284, so 285 scrolls and 284 does not.
    a.lineDown = caretY > clientHeight - qAbs(mainFontHeight);
    return a;
}
