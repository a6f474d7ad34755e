/*
 * Checks how the status display finds the moving end of a selection, which the control reports
 * only as a start and a length. The direction is remembered from one key to the next: the old
 * state, the key and whether anything is selected give the new state, and that state picks the
 * start or the end as the position to show as line and column. The later tests cover the jump to a
 * given line, the scrolling that keeps the caret in view, and columns counted in visible
 * characters.
 */
#include "editing/CaretRules.h"
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The control's line queries over a list of lines, one position per line break.
class FakeLines : public EditorLineQueries
{
public:
    explicit FakeLines(QStringList lines) : lineTexts(std::move(lines)) {}
    qint64 lineCount() const { return lineTexts.size(); }
    qint64 lineFromChar(qint64 position) const override
    {
        qint64 start = 0;
        for (qint64 i = 0; i < lineCount(); ++i) {
            const qint64 next = start + lineTexts.at(i).size() + 1;
            if (position < next)
                return i;
            start = next;
        }
        return lineCount() - 1;
    }
    // A line past the end gives -1. A negative line fails the test, so the code under test must
    // never ask for one.
    qint64 lineIndex(qint64 line) const override
    {
        EXPECT_GE(line, 0);
        if (line >= lineCount())
            return -1;
        qint64 start = 0;
        for (qint64 i = 0; i < line; ++i)
            start += lineTexts.at(i).size() + 1;
        return start;
    }

private:
    QStringList lineTexts;
};

// One step of the state machine: the state before, the last key (0 for none), whether anything is
// selected, and the state that must follow.
struct DirectionRow
{
    const char *name;
    SelectionDirection state;
    quint16 key;
    bool selection;
    SelectionDirection expected;
};

class SelectionDirectionTable : public ::testing::TestWithParam<DirectionRow> {};

// Each row is a test of its own, named after the row. The state before matters as much as the key:
// Left after Right gives RightThenLeft, but Left from None gives Left.
TEST_P(SelectionDirectionTable, FirstMatchingRuleGivesTheNewState)
{
    const DirectionRow &r = GetParam();
    EXPECT_EQ(nextSelectionDirection(r.state, r.key, r.selection), r.expected);
}

// clang-format off
const DirectionRow directionRows[] = {
    {"RightShrinksLeftwardSelection",       SelectionDirection::Left,          vk::Right, true,  SelectionDirection::LeftThenRight},
    {"LeftShrinksRightwardSelection",       SelectionDirection::Right,         vk::Left,  true,  SelectionDirection::RightThenLeft},
    {"ShrunkLeftwardStaysOnLeft",           SelectionDirection::LeftThenRight, vk::Left,  true,  SelectionDirection::LeftThenRight},
    {"ShrunkRightwardStaysOnRight",         SelectionDirection::RightThenLeft, vk::Right, true,  SelectionDirection::RightThenLeft},
    {"ShrunkHorizontalStaysOnDown",         SelectionDirection::RightThenLeft, vk::Down,  true,  SelectionDirection::RightThenLeft},
    {"ShrunkHorizontalStaysWithoutKey",     SelectionDirection::LeftThenRight, 0,         true,  SelectionDirection::LeftThenRight},
    {"RightStartsRightward",                SelectionDirection::None,          vk::Right, true,  SelectionDirection::Right},
    {"RightKeepsRightward",                 SelectionDirection::Right,         vk::Right, true,  SelectionDirection::Right},
    {"RightAfterVerticalIsRightward",       SelectionDirection::Down,          vk::Right, true,  SelectionDirection::Right},
    {"LeftStartsLeftward",                  SelectionDirection::None,          vk::Left,  true,  SelectionDirection::Left},
    {"LeftAfterUpwardIsLeftward",           SelectionDirection::UpThenDown,    vk::Left,  true,  SelectionDirection::Left},
    {"DownShrinksUpwardSelection",          SelectionDirection::Up,            vk::Down,  true,  SelectionDirection::UpThenDown},
    {"UpShrinksDownwardSelection",          SelectionDirection::Down,          vk::Up,    true,  SelectionDirection::DownThenUp},
    {"ShrunkUpwardStaysOnUp",               SelectionDirection::UpThenDown,    vk::Up,    true,  SelectionDirection::UpThenDown},
    {"ShrunkDownwardStaysOnEnd",            SelectionDirection::DownThenUp,    vk::End,   true,  SelectionDirection::DownThenUp},
    {"DownStartsDownward",                  SelectionDirection::None,          vk::Down,  true,  SelectionDirection::Down},
    {"DownAfterLeftwardIsDownward",         SelectionDirection::Left,          vk::Down,  true,  SelectionDirection::Down},
    {"UpStartsUpward",                      SelectionDirection::None,          vk::Up,    true,  SelectionDirection::Up},
    {"UpAfterRightwardIsUpward",            SelectionDirection::Right,         vk::Up,    true,  SelectionDirection::Up},
    {"OtherKeyEndsDirection",               SelectionDirection::Right,         vk::End,   true,  SelectionDirection::None},
    {"NoKeyMeansNoKeyboardSelection",       SelectionDirection::Down,          0,         true,  SelectionDirection::None},
    {"ShiftKeyIsNoDirection",               SelectionDirection::None,          vk::Shift, true,  SelectionDirection::None},
    {"NoSelectionResetsShrunkState",        SelectionDirection::RightThenLeft, vk::Left,  false, SelectionDirection::None},
    {"NoSelectionResetsVerticalState",      SelectionDirection::DownThenUp,    vk::Up,    false, SelectionDirection::None},
    {"NoSelectionWithArrow",                SelectionDirection::None,          vk::Right, false, SelectionDirection::None},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rules, SelectionDirectionTable, ::testing::ValuesIn(directionRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ActiveEnd, SelectionEndForRightwardAndDownwardStates)
{
    using enum SelectionDirection;
    for (SelectionDirection s : {None, Right, Left, LeftThenRight, RightThenLeft, Down, Up, UpThenDown, DownThenUp}) {
        // The shrunk states keep the end of the direction they began with: after RightThenLeft the
        // end still moves, although the last key was Left. None falls back to the start.
        const bool end = s == Right || s == RightThenLeft || s == Down || s == DownThenUp;
        EXPECT_EQ(activeEndIsSelectionEnd(s), end) << "state " << int(s);
        // A selection from 10 with length 3 has its moving end at 13 or at 10.
        EXPECT_EQ(activePosition(s, 10, 3), end ? 13 : 10) << "state " << int(s);
    }
}

// Drives the caret update as the selection-change handler does after each key.
struct CaretSession
{
    // The lines start at positions 0, 11 and 22; the numbers in the tests below build on these.
    FakeLines lines{{"0123456789", "abcdefghij", "klmnopqrst"}};
    SelectionDirection state = SelectionDirection::None;
    CaretStatus last;

    // Each result's direction feeds the next call, so the order of the calls matters: the same key
    // and selection can give another answer after a different history.
    void select(quint16 key, qint64 selStart, qint64 selLength)
    {
        last = computeCaretStatus(state, key, selStart, selLength, lines);
        state = last.selectionDirection;
    }
};

TEST(CaretStatusUpdate, ShiftRightThriceThenLeftKeepsTheSelectionEnd)
{
    CaretSession s;
    s.select(vk::Right, 5, 1);
    // The moving end is 5 + 1 = 6, and the text counts from one.
    EXPECT_EQ(s.last.columnText(), QStringLiteral("7文字目"));
    s.select(vk::Right, 5, 2);
    s.select(vk::Right, 5, 3);
    EXPECT_EQ(s.last.column, 8);
    s.select(vk::Left, 5, 2);
    EXPECT_EQ(s.state, SelectionDirection::RightThenLeft);
    // The end of the selection, 5 + 2. Taking Left at face value would show its start, column 5.
    EXPECT_EQ(s.last.column, 7);
    EXPECT_EQ(s.last.columnText(), QStringLiteral("8文字目"));
}

TEST(CaretStatusUpdate, ShiftLeftThriceThenRightKeepsTheSelectionStart)
{
    CaretSession s;
    s.select(vk::Left, 4, 1);
    EXPECT_EQ(s.last.column, 4); // one character selected: its start
    s.select(vk::Left, 3, 2);
    s.select(vk::Left, 2, 3);
    s.select(vk::Right, 3, 2);
    EXPECT_EQ(s.state, SelectionDirection::LeftThenRight);
    // The start of the selection, although the last key was Right; its end would be column 5.
    EXPECT_EQ(s.last.column, 3);
}

TEST(CaretStatusUpdate, VerticalSelectionsFollowTheMovingEnd)
{
    CaretSession s;
    s.select(vk::Down, 2, 11); // from line 0 column 2 down to line 1 column 2
    // The end is 2 + 11 = 13, which is column 2 of the line starting at 11. The selected break
    // counts as one position.
    EXPECT_EQ(s.last.line, 1);
    EXPECT_EQ(s.last.lineText(), QStringLiteral("2行目"));
    s.select(vk::Down, 2, 22);
    EXPECT_EQ(s.last.line, 2);
    s.select(vk::Up, 2, 11);
    EXPECT_EQ(s.state, SelectionDirection::DownThenUp);
    EXPECT_EQ(s.last.line, 1);

    CaretSession u;
    u.select(vk::Up, 13, 11); // from line 2 column 2 up to line 1 column 2
    EXPECT_EQ(u.last.line, 1);
    EXPECT_EQ(u.last.column, 2);
    u.select(vk::Down, 24, 0);  // back where it started: no selection
    EXPECT_EQ(u.state, SelectionDirection::None);
    EXPECT_EQ(u.last.line, 2);
}

TEST(CaretStatusUpdate, SelectionWithoutKeyShowsItsStartAndStaleRightShowsItsEnd)
{
    CaretSession s;
    // The length 32 is three lines of ten and two breaks. Without a key there is no direction, so
    // the start is shown, not the end of the text.
    s.select(0, 0, 32); // select all: lastKey was reset
    EXPECT_EQ(s.last.line, 0);
    EXPECT_EQ(s.last.column, 0);
    EXPECT_EQ(s.last.lineText(), QStringLiteral("1行目"));
    EXPECT_EQ(s.last.columnText(), QStringLiteral("1文字目"));

    CaretSession m;
    m.select(vk::Right, 12, 0); // a caret move with Right, not reset
    m.select(vk::Right, 12, 5); // then a mouse selection
    EXPECT_EQ(m.last.line, 1);
    EXPECT_EQ(m.last.column, 6);
}

TEST(CaretStatusUpdate, CaretAfterLastCharacterHasTheLineLengthAsColumn)
{
    CaretSession s;
    s.select(vk::End, 21, 0);
    EXPECT_EQ(s.last.line, 1);
    EXPECT_EQ(s.last.column, 10);
    EXPECT_EQ(s.last.columnText(), QStringLiteral("11文字目"));
}

TEST(CaretTexts, OneBasedLineAndColumn)
{
    EXPECT_EQ(lineStatusText(11), QStringLiteral("12行目"));
    EXPECT_EQ(columnStatusText(4), QStringLiteral("5文字目"));
    EXPECT_EQ(caretHintText(11, 4), QStringLiteral("12行目:5文字目"));
    // Differs from the hint above only in what separates the two parts.
    EXPECT_EQ(caretLineViewText(11, 4), QStringLiteral("12行目 5文字目"));
}

TEST(MoveCaretToLine, TargetPositions)
{
    const FakeLines lines({"0123456789", "abcdefghij", "klmnopqrst"});
    const qint64 caret = 15; // line 1
    // Line numbers count from one here, unlike the zero-based lines in the queries.
    EXPECT_EQ(moveCaretTarget(1, caret, lines), 0);
    EXPECT_EQ(moveCaretTarget(3, caret, lines), 22);
    // Line 0 (no line given) goes to the start of the caret's own line.
    EXPECT_EQ(moveCaretTarget(0, caret, lines), 11);
    // Position 25 lies on the last line, so the answer follows the caret and isn't fixed.
    EXPECT_EQ(moveCaretTarget(0, 25, lines), 22);
    // A line that does not exist gets the control's answer for a missing line.
    EXPECT_EQ(moveCaretTarget(4, caret, lines), -1);
    // The fake rejects negative lines, so the -1 has to be reached without passing one to
    // lineIndex().
    EXPECT_EQ(moveCaretTarget(-5, caret, lines), -1);
    // Only the low 32 bits count.
    EXPECT_EQ(moveCaretTarget((qint64(1) << 32) + 2, caret, lines), 11);
    // The low half is 0, so this counts as no line given. In the line before, the low half is 2,
    // which gives the second line.
    EXPECT_EQ(moveCaretTarget(qint64(1) << 32, caret, lines), 11);
    EXPECT_EQ(moveCaretTarget(0xFFFFFFFFLL, caret, lines), -1);
    // Neither this value nor the one above has a low half of zero, so they name a line that
    // doesn't exist and don't fall back to the caret's own.
    EXPECT_EQ(moveCaretTarget(0x80000000LL, caret, lines), -1);
}

} // namespace

namespace {

TEST(KeepCaretVisible, ActionsByCaretPosition)
{
    // Checked against a client area of 400 by 300 and a font height of 12. The limits themselves
    // are still inside: x must exceed 400, and y must exceed 300 - 12 = 288. A negative coordinate
    // outranks the rest, so x = 900 with y = -5 doesn't page right.
    const struct
    {
        qint64 x, y;
        bool reselect, pageRight, lineDown;
    } rows[] = {
        {10, 10, false, false, false},   // inside
        {-1, 10, true, false, false},    // left of the window: set again, nothing else
        {900, -5, true, false, false},
        {401, 10, false, true, false},   // right of the client area
        {400, 10, false, false, false},  // on the right edge
        {10, 289, false, false, true},   // within a font height of the bottom
        {10, 288, false, false, false},
        {500, 295, false, true, true},
    };
    for (const auto &r : rows) {
        const KeepVisibleAction a = keepCaretVisibleAction(r.x, r.y, 400, 300, -12);
        EXPECT_EQ(a.reselectAndScroll, r.reselect) << r.x << "," << r.y;
        EXPECT_EQ(a.pageRight, r.pageRight) << r.x << "," << r.y;
        EXPECT_EQ(a.lineDown, r.lineDown) << r.x << "," << r.y;
    }
    // The sign of the font height makes no difference; only its size is used.
    EXPECT_TRUE(keepCaretVisibleAction(10, 289, 400, 300, 12).lineDown);
}

} // namespace

TEST(CaretTexts, TheVisibleColumnCountsACharacterOutsideTheBmpOnce)
{
    const QString line = QString::fromUtf8("𠮷野家の牛丼");
    // The first character takes two UTF-16 units, so columns after it are one less: the line has 7
    // units but 6 characters. Column 9 is two past the end and gives 6 + 2 = 8.
    const struct { qint64 column; qint64 visible; } cases[] = {
        {0, 0}, {2, 1}, {3, 2}, {7, 6}, {9, 8}, // past the line's end: one each
    };
    for (const auto &c : cases)
        EXPECT_EQ(visibleColumn(line, c.column), c.visible) << c.column;
    EXPECT_EQ(visibleColumn(QString::fromUtf8("𠮷𠮷"), 4), 2);
    EXPECT_EQ(visibleColumn(QStringView(), 5), 5);
    // An undecodable byte is kept as a lone low surrogate: one column.
    EXPECT_EQ(visibleColumn(QStringView(u"a\xDC81" u"b"), 3), 3);
    // A long line, pairs and lone halves at every offset within eight units.
    QString longLine;
    // The run of letters grows from 0 to 10 and starts over, which shifts the pairs about. Every
    // third round puts a lone low half right behind a pair, where it must not be taken for part of
    // one.
    for (int i = 0; i < 40; ++i)
        longLine += QString(i % 11, u'a') + QString::fromUtf8("𠮷") + (i % 3 ? QString() : QStringLiteral("\xDC81"));
    qint64 pairs = 0;
    for (qint64 column = 0; column <= longLine.size(); ++column) {
        // A pair is taken off only once the column has passed both halves. For a pair at the start
        // of a line, columns 1 and 2 therefore both give 1.
        if (column >= 2 && longLine[column - 1].isLowSurrogate() && longLine[column - 2].isHighSurrogate())
            ++pairs;
        ASSERT_EQ(visibleColumn(longLine, column), column - pairs) << column;
    }
}
