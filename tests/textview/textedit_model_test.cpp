// Positions, lines, line sets, undo units, the modified flag and the length
// limit of the text control, with word wrap off and on.
#include "EditModel.h"
#include "textview/CharWidths.h"
#include "textview/TextEdit.h"
#include "document/TextStore.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Edit = FixedCellEdit;

struct LineCase
{
    const char *name;
    QString text;
    int columns; // 0: wrap off
    qsizetype textLength;
    std::vector<const char16_t *> lines; // Lines[0..count)
    std::vector<qsizetype> lineStarts; // lineIndex(i) for i = 0..count (the row after the last line included)
};

QString u(const char16_t *s) { return QString::fromUtf16(s); }

std::vector<LineCase> lineCases()
{
    return {
        {"empty", QString(), 0, 0, {}, {0}},
        {"empty wrapped", QString(), 4, 0, {}, {0}},
        {"final break not counted", u(u"a\r\nb\r\nc\r\n"), 0, 6, {u"a", u"b", u"c"}, {0, 2, 4, 6}},
        {"no final break", u(u"a\r\nb\r\nc"), 0, 5, {u"a", u"b", u"c"}, {0, 2, 4, -1}},
        {"mixed breaks one position each", u(u"ab\ncd\ref\r\n"), 0, 9, {u"ab", u"cd", u"ef"}, {0, 3, 6, 9}},
        {"empty lines", u(u"\r\n\r\n"), 0, 2, {u"", u""}, {0, 1, 2}},
        {"wrap breaks before the first char that does not fit", u(u"abcdefghij"), 4, 10,
         {u"abcd", u"efgh", u"ij"}, {0, 4, 8, -1}},
        {"line exactly as wide as the rectangle", u(u"abcd\r\nef"), 4, 7, {u"abcd", u"ef"}, {0, 5, -1}},
        {"wrap after the last blank that fits", u(u"ab cd ef"), 6, 8, {u"ab cd ", u"ef"}, {0, 6, -1}},
        {"blanks hang past the edge", u(u"abcd  ef"), 4, 8, {u"abcd  ", u"ef"}, {0, 6, -1}},
        {"full-width characters", u(u"あいうえお"), 5, 5, {u"あい", u"うえ", u"お"}, {0, 2, 4, -1}},
        {"full-width exactly fitting", u(u"あいう"), 6, 3, {u"あいう"}, {0, -1}},
        {"tabs go to the next stop of 8 cells", u(u"a\tb\tc"), 10, 5, {u"a\tb\t", u"c"}, {0, 4, -1}},
        {"tab fits at the stop", u(u"\tab"), 10, 3, {u"\tab"}, {0, -1}},
        {"wrapped with a final break", u(u"abcdefgh\r\n"), 4, 9, {u"abcd", u"efgh"}, {0, 4, 9}},
        {"wrapped lines keep their breaks", u(u"abcdef\nxy"), 4, 9, {u"abcd", u"ef", u"xy"}, {0, 4, 7, -1}},
        {"escapes and controls are one position each", u(u"a\xDC95\x01" "b"), 0, 4, {u"a\xDC95\x01" "b"}, {0, -1}},
    };
}

class LineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTable, countsTextAndPositionsAgree)
{
    const LineCase &c = GetParam();
    Edit e(c.columns);
    e.edit.setText(c.text);
    EXPECT_EQ(e.edit.text(), c.text);
    EXPECT_EQ(e.edit.textLength(), c.textLength);
    ASSERT_EQ(e.edit.lines().count(), qsizetype(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i)
        EXPECT_EQ(e.edit.lines()[qsizetype(i)], QString::fromUtf16(c.lines[i])) << "line " << i;
    EXPECT_EQ(e.edit.lines()[qsizetype(c.lines.size()) + 3], QString()) << "beyond the end";
    for (size_t i = 0; i < c.lineStarts.size(); ++i) {
        EXPECT_EQ(e.edit.lineIndex(qsizetype(i)), c.lineStarts[i]) << "LineIndex " << i;
        if (c.lineStarts[i] >= 0) {
            EXPECT_EQ(e.edit.lineFromChar(c.lineStarts[i]), qsizetype(i)) << "LineFromChar at line start " << i;
        }
    }
    EXPECT_EQ(e.edit.lineIndex(qsizetype(c.lineStarts.size()) + 5), -1);
    // Every position maps to a line whose start is at or before it.
    for (qsizetype p = 0; p <= c.textLength; ++p) {
        const qsizetype line = e.edit.lineFromChar(p);
        EXPECT_LE(e.edit.lineIndex(line), p) << "position " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineTable, ::testing::ValuesIn(lineCases()),
                         [](const ::testing::TestParamInfo<LineCase> &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(TextEditLines, caretAtWrapPointAndEndAfterFinalBreak)
{
    Edit e(4);
    e.edit.setText(QStringLiteral("abcdefgh\r\n"));
    e.edit.setSelStart(4); // the wrap point belongs to the lower screen line
    EXPECT_EQ(e.edit.lineFromChar(-1), 1);
    EXPECT_EQ(e.edit.lineIndex(-1), 4);
    e.edit.setSelStart(-1); // -1: the end of the text
    EXPECT_EQ(e.edit.selStart(), 9);
    EXPECT_EQ(e.edit.lineFromChar(-1), 2);
    EXPECT_EQ(e.edit.lineIndex(-1), 9);
    EXPECT_EQ(e.edit.lineFromChar(1000), 2);
}

TEST(TextEditLines, queriesFollowWrapAndWidthChanges)
{
    Edit e(4);
    e.edit.setText(QStringLiteral("abcdefgh"));
    EXPECT_EQ(e.edit.lines().count(), 2);
    e.wrapAt(2);
    EXPECT_EQ(e.edit.lines().count(), 4);
    EXPECT_EQ(e.edit.lineIndex(3), 6);
    e.edit.setWordWrap(false);
    EXPECT_EQ(e.edit.lines().count(), 1);
    EXPECT_EQ(e.edit.lineFromChar(7), 0);
    QFont big = e.edit.font();
    big.setPixelSize(32); // twice the width: the same rectangle holds half as much
    e.edit.setWordWrap(true);
    e.edit.setFont(big);
    EXPECT_EQ(e.edit.lines().count(), 8);
}

// A text larger than a slice of the wrap: after a width or font change the
// rows in view and around them are those of the new width at once, the top
// of the view stays on the same text while the rows above it change, a
// scroll far away finds its rows wrapped when painted, and once the event
// loop has run every row is a fresh load's.
TEST(TextEditLines, aRestyleWrapsTheRowsInViewAtOnceAndTheRestFromTheEventLoop)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("%1 words that wrap\tあいう\r\n").arg(i);
    for (const bool fontChange : {false, true}) {
        SCOPED_TRACE(fontChange ? "font change" : "width change");
        Edit e(20, 160);
        e.edit.setWrapSliceUnits(2000);
        e.edit.setStorageBlockUnits(700); // a chunk of rows per block
        e.edit.setText(text);
        e.edit.show();
        e.edit.setSelStart(e.edit.lineIndex(e.edit.lines().count() / 2));
        e.edit.scrollCaret();
        const qsizetype top = e.edit.lineIndex(e.edit.firstVisibleLine());
        // Each renumbering told of: the caret's screen line is found again.
        qsizetype caretRow = e.edit.lineFromChar(-1);
        QObject::connect(&e.edit, &TextEdit::screenLinesRenumbered, [&] { caretRow = e.edit.lineFromChar(-1); });
        Edit fresh(fontChange ? 20 : 11, 160);
        QFont big = e.edit.font();
        big.setPixelSize(22);
        if (fontChange) {
            e.edit.setFont(big);
            fresh.edit.setFont(big);
        } else {
            e.wrapAt(11);
        }
        fresh.edit.setText(text);
        ASSERT_TRUE(e.edit.screenLinesPending());
        // The rows of the view and of a screenful around it.
        auto viewAsFresh = [&](const char *when) {
            SCOPED_TRACE(when);
            const qsizetype first = e.edit.firstVisibleLine();
            for (qsizetype row = std::max<qsizetype>(0, first - 8); row < first + 16; ++row) {
                const qsizetype p = e.edit.lineIndex(row);
                const qsizetype freshRow = fresh.edit.lineFromChar(p);
                ASSERT_EQ(fresh.edit.lineIndex(freshRow), p) << "row " << row;
                ASSERT_EQ(e.edit.lineLength(row), fresh.edit.lineLength(freshRow)) << "row " << row;
            }
        };
        viewAsFresh("at once");
        EXPECT_EQ(e.edit.lineFromChar(top), e.edit.firstVisibleLine());
        EXPECT_EQ(partitionFault(e.edit), "");
        // A slice, then a jump near the end painted at once.
        QCoreApplication::processEvents();
        EXPECT_EQ(e.edit.lineFromChar(top), e.edit.firstVisibleLine());
        ASSERT_TRUE(e.edit.screenLinesPending());
        e.edit.verticalScrollBar()->setValue(e.edit.verticalScrollBar()->maximum() - 40);
        e.edit.viewport()->repaint();
        viewAsFresh("scrolled far");
        const qsizetype farTop = e.edit.lineIndex(e.edit.firstVisibleLine());
        for (int turns = 0; e.edit.screenLinesPending() && turns < 10000; ++turns)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_FALSE(e.edit.screenLinesPending());
        EXPECT_EQ(caretRow, e.edit.lineFromChar(-1));
        EXPECT_EQ(e.edit.lineFromChar(farTop), e.edit.firstVisibleLine());
        EXPECT_EQ(e.edit.verticalScrollBar()->maximum(),
                  fresh.edit.screenLineCount() - e.edit.verticalScrollBar()->pageStep());
        EXPECT_EQ(differenceFromFreshLoad(e, fresh, 7), "");
    }
}

// Rows above the caret wrapped by a paint change the caret's screen line:
// the paint tells of it before it returns, so a key waiting behind it
// finds the caret model on the new number.
TEST(TextEditLines, aPaintThatWrapsRowsAboveTheCaretTellsOfItAtOnce)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("%1 words that wrap\tあいう\r\n").arg(i);
    Edit e(20, 160);
    e.edit.setWrapSliceUnits(2000);
    e.edit.setStorageBlockUnits(700);
    e.edit.setText(text);
    e.edit.show();
    e.edit.setSelStart(-1);
    e.edit.scrollCaret();
    qsizetype caretRow = e.edit.lineFromChar(-1);
    QObject::connect(&e.edit, &TextEdit::screenLinesRenumbered, [&] { caretRow = e.edit.lineFromChar(-1); });
    e.wrapAt(11);
    ASSERT_TRUE(e.edit.screenLinesPending());
    e.edit.viewport()->grab(); // paints at once, shown on a screen or not: the bars follow
    e.edit.verticalScrollBar()->setValue(0);
    e.edit.viewport()->grab();
    ASSERT_TRUE(e.edit.screenLinesPending()) << "the text is too short to show the case";
    EXPECT_EQ(caretRow, e.edit.lineFromChar(-1));
}

TEST(TextEditLines, aHiddenControlLaidOutAtItsSizeWrapsAsWhenShown)
{
    // Wrapping at the client's edge: a hidden control knows its client
    // area only once it is laid out at its size.
    const QString text = QString(300, u'a');
    Edit hidden;
    hidden.edit.setWordWrap(true);
    hidden.edit.resize(300, 200);
    hidden.edit.layoutAtPresentSize();
    hidden.edit.setText(text);
    Edit shown;
    shown.edit.setWordWrap(true);
    shown.edit.resize(300, 200);
    shown.edit.show();
    shown.edit.setText(text);
    EXPECT_EQ(hidden.edit.clientWidth(), shown.edit.clientWidth());
    EXPECT_EQ(hidden.edit.lines().count(), shown.edit.lines().count());
    EXPECT_GT(hidden.edit.lines().count(), 1);
}

TEST(TextEditLines, logicalLinesAreTheSameWrappedOrNot)
{
    for (int columns : {0, 4, 2}) {
        SCOPED_TRACE(columns);
        Edit e(columns);
        e.edit.setText(QStringLiteral("abcdefghij\r\nxy\n"));
        ASSERT_EQ(e.edit.logicalLineCount(), 3); // the empty line after the final break too
        EXPECT_EQ(e.edit.logicalLineView(0), u"abcdefghij");
        EXPECT_EQ(e.edit.logicalLineView(1), u"xy");
        EXPECT_EQ(e.edit.logicalLineView(2), u"");
        EXPECT_TRUE(e.edit.logicalLineView(3).isEmpty());
        EXPECT_TRUE(e.edit.logicalLineView(-1).isEmpty());
        EXPECT_EQ(e.edit.logicalLineStart(1), 11);
        EXPECT_EQ(e.edit.logicalLineStart(2), 14);
        EXPECT_EQ(e.edit.logicalLineOfPosition(9), 0);
        EXPECT_EQ(e.edit.logicalLineOfPosition(10), 0); // the break belongs to its line
        EXPECT_EQ(e.edit.logicalLineOfPosition(11), 1);
        EXPECT_EQ(e.edit.logicalLineOfPosition(99), 2);
        qsizetype next = 0;
        EXPECT_EQ(e.edit.logicalLinesView(0, &next), u"abcdefghij\r\nxy\n"); // breaks as they are
        EXPECT_EQ(next, 3);
        EXPECT_EQ(e.edit.logicalLinesView(1, &next), u"xy\n");
        EXPECT_EQ(e.edit.positionInLogicalLines(0, 12), 11); // the x: CR LF is one position
        EXPECT_EQ(e.edit.positionInLogicalLines(0, 13), 12);
        EXPECT_EQ(e.edit.positionInLogicalLines(1, 1), 12);
        e.edit.select(2, 12);
        e.edit.setSelText(QStringLiteral("-"));
        EXPECT_EQ(e.edit.logicalLineCount(), 2);
        EXPECT_EQ(e.edit.logicalLineView(0), u"ab-y");
    }
}

struct SetCase
{
    const char *name;
    QString text;
    int columns;
    qsizetype index;
    QString value;
    QString expected;
};

class LineSetTable : public ::testing::TestWithParam<SetCase> {};

TEST_P(LineSetTable, replacesTheLineAndKeepsItsBreak)
{
    const SetCase &c = GetParam();
    Edit e(c.columns);
    e.edit.setText(c.text);
    e.edit.lines().setLine(c.index, c.value);
    EXPECT_EQ(e.edit.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineSetTable, ::testing::Values(
    SetCase{"keeps LF", u(u"a\r\nb\nc"), 0, 1, u(u"XY"), u(u"a\r\nXY\nc")},
    SetCase{"first line", u(u"a\r\nb"), 0, 0, u(u""), u(u"\r\nb")},
    SetCase{"empty line after final break", u(u"a\r\n"), 0, 1, u(u"    z"), u(u"a\r\n    z")},
    SetCase{"empty document", QString(), 0, 0, u(u"x"), u(u"x")},
    SetCase{"beyond the end does nothing", u(u"a\r\n"), 0, 5, u(u"x"), u(u"a\r\n")},
    SetCase{"screen line replaces its piece only", u(u"abcdefgh\r\nz"), 4, 1, u(u"XY"), u(u"abcdXY\r\nz")},
    SetCase{"screen line with breaks inside", u(u"abcdefgh"), 4, 0, u(u"1\r\n2"), u(u"1\r\n2efgh")}),
    [](const ::testing::TestParamInfo<SetCase> &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(TextEditLines, assignCopiesTextExactlyNotScreenLines)
{
    Edit wrapped(4);
    const QString text = u(u"abcdefghij\nxy\rz\r\nあいうえおかきく\r\n");
    wrapped.edit.setText(text);
    ASSERT_GT(wrapped.edit.lines().count(), 4);
    Edit plain;
    plain.edit.setText(QStringLiteral("old"));
    plain.edit.lines().assign(wrapped.edit.lines());
    EXPECT_EQ(plain.edit.text(), text);
    EXPECT_FALSE(plain.edit.modified());
    EXPECT_EQ(plain.edit.lines().count(), 4);
}

TEST(TextEditLines, clearEmptiesAndClearsModified)
{
    Edit e;
    e.edit.setText(QStringLiteral("abc"));
    e.edit.setSelText(QStringLiteral("x"));
    ASSERT_TRUE(e.edit.modified());
    e.edit.lines().clear();
    EXPECT_EQ(e.edit.textLength(), 0);
    EXPECT_EQ(e.edit.lines().count(), 0);
    EXPECT_FALSE(e.edit.modified());
    EXPECT_FALSE(e.edit.canUndo());
}

TEST(TextEditSelection, selStartIsTheLowerEndAndSelTextKeepsBreaks)
{
    Edit e;
    e.edit.setText(QStringLiteral("ab\r\ncd\nef"));
    e.edit.select(6, 1); // active end before the anchor
    EXPECT_EQ(e.edit.selStart(), 1);
    EXPECT_EQ(e.edit.selLength(), 5);
    EXPECT_EQ(e.edit.selText(), QStringLiteral("b\r\ncd\n"));
    e.edit.setSelStart(2);
    e.edit.setSelLength(3);
    EXPECT_EQ(e.edit.selText(), QStringLiteral("\r\ncd"));
    e.edit.setSelStart(100);
    EXPECT_EQ(e.edit.selStart(), e.edit.textLength());
    e.edit.selectAll();
    EXPECT_EQ(e.edit.selLength(), 8);
}

TEST(TextEditSelection, setSelTextReplacesAndPutsTheCaretAfter)
{
    Edit e;
    e.edit.setText(QStringLiteral("hello world"));
    e.edit.select(6, 11);
    e.edit.setSelText(QStringLiteral("there\r\nnow"));
    EXPECT_EQ(e.edit.text(), QStringLiteral("hello there\r\nnow"));
    EXPECT_EQ(e.edit.selStart(), 15);
    EXPECT_EQ(e.edit.selLength(), 0);
    EXPECT_EQ(e.edit.lines().count(), 2);
}

// A replacement whose new text forms a pair with the text beside it (a high
// half before a low one) never leaves the caret between the two halves: it
// goes to the pair's start, as any position set there does.
TEST(TextEditSelection, aReplacementNeverLeavesTheCaretInsideAPair)
{
    struct Case
    {
        const char *name;
        QString text;
        qsizetype from, to;
        QString insert;
        QString result;
        qsizetype caret;
    };
    const Case cases[] = {
        {"a high half typed before a low one", u(u"\xDCFF" "x"), 0, 0, u(u"\xD83D"), u(u"\xD83D\xDCFF" "x"), 0},
        {"a high half put after text, before a low one", u(u"ab\xDCFF"), 2, 2, u(u"c\xD83D"), u(u"abc\xD83D\xDCFF"), 3},
        {"what stood between the halves deleted", u(u"\xD83D" "x" "\xDE00" "y"), 1, 2, QString(), u(u"\xD83D\xDE00" "y"), 0},
        {"a whole pair typed stays whole", u(u"ab"), 1, 1, u(u"\xD83D\xDE00"), u(u"a\xD83D\xDE00" "b"), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Edit e;
        e.edit.setText(c.text);
        e.edit.select(c.from, c.to);
        e.edit.setSelText(c.insert);
        EXPECT_EQ(e.edit.text(), c.result);
        EXPECT_EQ(e.edit.selStart(), c.caret);
        EXPECT_EQ(e.edit.selLength(), 0);
    }
}

TEST(TextEditUndo, eachProgrammaticChangeIsOneUnit)
{
    Edit e;
    e.edit.setText(QStringLiteral("one\r\ntwo"));
    EXPECT_FALSE(e.edit.canUndo());
    e.edit.select(0, 3);
    e.edit.setSelText(QStringLiteral("1"));
    e.edit.lines().setLine(1, QStringLiteral("2"));
    EXPECT_EQ(e.edit.text(), QStringLiteral("1\r\n2"));
    e.edit.undo();
    EXPECT_EQ(e.edit.text(), QStringLiteral("1\r\ntwo"));
    e.edit.undo();
    EXPECT_EQ(e.edit.text(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(e.edit.selStart(), 0);
    EXPECT_EQ(e.edit.selLength(), 3);
    EXPECT_FALSE(e.edit.canUndo());
    e.edit.setSelText(QStringLiteral("x"));
    e.edit.clearUndo();
    EXPECT_FALSE(e.edit.canUndo());
}

// A replacement that names its pieces keeps only them for undo; undoing it
// must give what undoing the same replacement without pieces gives: the
// text, the selection and the modified flag. Pieces that do not fit the new
// text are not trusted (the whole old text is kept instead).
TEST(TextEditUndo, aReplacementOfPiecesUndoesAsTheWholeReplacementDoes)
{
    struct Case
    {
        const char *name;
        QString text;
        qsizetype anchor, caret;
        QString replaced; // the selection's new text
        std::vector<qsizetype> newStarts;
        qsizetype newLength;
        QString oldText;
        std::vector<qsizetype> oldEnds;
    };
    const Case cases[] = {
        {"pieces across CR LF lines", u(u"ab ab\r\nab x"), 0, 8, u(u"xyz xyz\r\nxyz"), {0, 4, 9}, 3,
         u(u"ababab"), {2, 4, 6}},
        {"a backward selection", u(u"-ab-ab-"), 6, 1, u(u"Qab"), {0}, 1, u(u"ab-"), {3}},
        {"a lone CR before the selection takes its LF in", u(u"a\rXb"), 2, 3, u(u"\nY"), {0}, 2, u(u"X"), {1}},
        {"a CR at the end meets the LF after it", u(u"ab\nc"), 0, 2, u(u"a\r"), {1}, 1, u(u"b"), {1}},
        {"empty old pieces", u(u"abcd"), 1, 3, u(u"bxcx"), {1, 3}, 1, QString(), {0, 0}},
        {"empty new pieces", u(u"abcd"), 0, 4, u(u"bd"), {0, 1}, 0, u(u"ac"), {1, 2}},
        {"pieces past the new text are not trusted", u(u"abc"), 0, 3, u(u"XYZ"), {0, 2}, 2, u(u"abc"), {1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Edit withPieces, whole;
        for (Edit *e : {&withPieces, &whole}) {
            e->edit.setText(c.text);
            e->edit.select(c.anchor, c.caret);
        }
        whole.edit.setSelText(c.replaced);
        withPieces.edit.setSelText(c.replaced, ReplacedPieces{c.newStarts, c.newLength, c.oldText, c.oldEnds});
        ASSERT_EQ(withPieces.edit.text(), whole.edit.text());
        EXPECT_EQ(withPieces.edit.caretPosition(), whole.edit.caretPosition());
        for (Edit *e : {&withPieces, &whole}) {
            e->edit.setModified(false);
            e->edit.undo();
        }
        EXPECT_EQ(withPieces.edit.text(), c.text);
        EXPECT_EQ(withPieces.edit.anchorPosition(), whole.edit.anchorPosition());
        EXPECT_EQ(withPieces.edit.caretPosition(), whole.edit.caretPosition());
        EXPECT_EQ(withPieces.edit.modified(), whole.edit.modified());
        EXPECT_FALSE(withPieces.edit.canUndo());
    }
}

TEST(TextEditModified, setByEveryChangeClearedOnlyByTextClearAndExplicitly)
{
    Edit e;
    e.edit.setText(QStringLiteral("abc"));
    EXPECT_FALSE(e.edit.modified());
    e.edit.setSelStart(1); // a caret move is no change
    EXPECT_FALSE(e.edit.modified());
    e.edit.setSelText(QStringLiteral("x"));
    EXPECT_TRUE(e.edit.modified());
    e.edit.setModified(false);
    e.edit.undo();
    EXPECT_TRUE(e.edit.modified()) << "undo changes the text";
    e.edit.selectAll();
    e.edit.setWordWrap(true);
    EXPECT_TRUE(e.edit.modified());
    e.edit.setText(QStringLiteral("new"));
    EXPECT_FALSE(e.edit.modified());
}

TEST(TextEditLimit, programTextIsNeverLimited)
{
    Edit e;
    e.edit.setMaxLength(3);
    e.edit.setText(QStringLiteral("0123456789"));
    e.edit.setSelStart(-1);
    e.edit.setSelText(QStringLiteral("abc"));
    EXPECT_EQ(e.edit.textLength(), 13);
    EXPECT_EQ(e.edit.maxLength(), 3);
    e.edit.setMaxLength(0);
    EXPECT_EQ(e.edit.maxLength(), 0);
}

TEST(TextEditEvents, changeAndSelectionChangeFireAlsoForProgramChanges)
{
    Edit e;
    int changes = 0, selections = 0;
    QObject::connect(&e.edit, &TextEdit::changed, &e.edit, [&] { ++changes; });
    QObject::connect(&e.edit, &TextEdit::selectionChanged, &e.edit, [&] { ++selections; });
    e.edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(changes, 1);
    e.edit.setSelStart(2);
    EXPECT_EQ(selections, 2);
    e.edit.setSelStart(2);
    EXPECT_EQ(selections, 2) << "no change, no event";
    e.edit.setSelText(QStringLiteral("x"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(selections, 3);
}

TEST(TextEditEvents, handlersMayChangeTheTextFromInsideEvents)
{
    // Rewrites the caret's line from inside the selection change, as an
    // automatic indent does after a new line.
    Edit e(6);
    e.edit.setText(QStringLiteral("  abc"));
    bool armed = true;
    int nested = 0;
    QObject::connect(&e.edit, &TextEdit::selectionChanged, &e.edit, [&] {
        ++nested;
        if (!armed)
            return;
        const qsizetype line = e.edit.lineFromChar(-1);
        if (line == 1 && e.edit.lines()[1].isEmpty()) {
            armed = false;
            const qsizetype s = e.edit.selStart();
            e.edit.lines().setLine(1, QStringLiteral("  "));
            e.edit.setSelStart(s + 2);
        }
    });
    e.edit.setSelStart(-1);
    e.edit.setSelText(QStringLiteral("\r\n"));
    EXPECT_EQ(e.edit.text(), QStringLiteral("  abc\r\n  "));
    EXPECT_EQ(e.edit.selStart(), 8);
    EXPECT_EQ(e.edit.lineFromChar(-1), 1);
    EXPECT_EQ(e.edit.lines().count(), 2);
    EXPECT_GE(nested, 3);
}

TEST(TextEditLarge, editsAcrossManyBlocksKeepEveryQueryExact)
{
    // Enough text for many storage blocks; edits that join, split and remove
    // lines across them must agree with a plain string model.
    Edit e;
    QString model;
    for (int i = 0; i < 20000; ++i)
        model += QStringLiteral("line %1 テキスト%2").arg(i).arg(i % 3 == 0 ? "\n" : "\r\n");
    e.edit.setText(model);
    auto positionsToIndex = [&](qsizetype p) {
        qsizetype idx = 0;
        for (qsizetype pos = 0; pos < p; ++pos)
            idx += (model[idx] == u'\r' && idx + 1 < model.size() && model[idx + 1] == u'\n') ? 2 : 1;
        return idx;
    };
    struct Edit1 { qsizetype from, len; QString text; };
    const std::vector<Edit1> edits = {
        {100, 0, QStringLiteral("X")},
        {50000, 120000, QString()},
        {10, 20, QStringLiteral("a\r\nb\nc")},
        {e.edit.textLength() - 200000, 5, QString(70000, u'y')},
        {0, 0, QStringLiteral("\r\n")},
    };
    for (const Edit1 &ed : edits) {
        const qsizetype a = positionsToIndex(ed.from);
        const qsizetype b = positionsToIndex(ed.from + ed.len);
        model.replace(a, b - a, ed.text);
        e.edit.select(ed.from, ed.from + ed.len);
        e.edit.setSelText(ed.text);
        ASSERT_EQ(e.edit.text(), model);
    }
    TextEdit fresh;
    fresh.setText(model);
    ASSERT_EQ(e.edit.lines().count(), fresh.lines().count());
    for (qsizetype i = 0; i < fresh.lines().count(); i += 97) {
        EXPECT_EQ(e.edit.lineIndex(i), fresh.lineIndex(i));
        EXPECT_EQ(e.edit.lines()[i], fresh.lines()[i]);
    }
    EXPECT_EQ(e.edit.textLength(), fresh.textLength());
}

} // namespace

namespace {

TEST(TextEditLarge, randomEditsAgreeWithAFreshlyLoadedControl)
{
    // Random replacements over several storage blocks, wrapped: after each
    // burst the edited control must count and place every line as a control
    // loaded with the same text does.
    Edit e(13);
    Edit fresh(13);
    std::mt19937 rng(7);
    const QString pieces[] = {QStringLiteral("abc def "), QStringLiteral("かなカナ漢字"), QStringLiteral("\r\n"),
                              QStringLiteral("\n"), QStringLiteral("\t"), QStringLiteral("x"), QString()};
    QString text;
    while (text.size() < 300000)
        text += pieces[rng() % 6];
    e.edit.setText(text);
    for (int burst = 0; burst < 12; ++burst) {
        for (int i = 0; i < 25; ++i) {
            const qsizetype n = e.edit.textLength();
            const qsizetype from = qsizetype(rng() % quint32(n + 1));
            const qsizetype len = rng() % 4 == 0 ? qsizetype(rng() % 90000) : qsizetype(rng() % 5);
            QString insert;
            for (int k = int(rng() % 6); k > 0; --k)
                insert += pieces[rng() % 7];
            if (rng() % 10 == 0)
                insert = QString(100000, u'y') + QStringLiteral("\r\n");
            e.edit.select(from, from + len);
            e.edit.setSelText(insert);
        }
        // The rows of a long line past an edit in it may wait for the event
        // loop: meanwhile they still cut the text into rows.
        ASSERT_EQ(partitionFault(e.edit), "") << "burst " << burst;
        for (int turns = 0; e.edit.screenLinesPending() && turns < 100000; ++turns)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        fresh.edit.setText(e.edit.text());
        ASSERT_EQ(e.edit.textLength(), fresh.edit.textLength()) << "burst " << burst;
        ASSERT_EQ(e.edit.lines().count(), fresh.edit.lines().count()) << "burst " << burst;
        const qsizetype count = fresh.edit.lines().count();
        for (qsizetype row = 0; row < count; row += 1 + qsizetype(rng() % 50)) {
            ASSERT_EQ(e.edit.lineIndex(row), fresh.edit.lineIndex(row)) << "burst " << burst << " row " << row;
            ASSERT_EQ(e.edit.lines()[row], fresh.edit.lines()[row]) << "burst " << burst << " row " << row;
        }
        for (int k = 0; k < 200; ++k) {
            const qsizetype p = qsizetype(rng() % quint32(e.edit.textLength() + 1));
            ASSERT_EQ(e.edit.lineFromChar(p), fresh.edit.lineFromChar(p)) << "burst " << burst << " position " << p;
        }
    }
}

} // namespace

namespace {

// Edits whose new text meets a break of the old one: the text is what the
// plain string gives, every table is a freshly loaded control's, and undo
// gives back exactly the text before.
struct JoinCase
{
    const char *name;
    QString text;
    qsizetype from, to;
    QString insert;
    QString expected;
};

QString repeated(const QString &piece, int times)
{
    QString s;
    s.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

std::vector<JoinCase> joinCases()
{
    const QString lines = repeated(QStringLiteral("abc\r\n"), 40000);
    // The first three storage blocks end after 13,108, 26,216 and 39,324 lines.
    auto deleteTo = [&](const char *name, qsizetype to) {
        return JoinCase{name, lines, 2, to, QString(), QStringLiteral("ab") + lines.mid(5 * (to / 4))};
    };
    return {
        deleteTo("delete ending at the start of the second block", 52432),
        deleteTo("delete ending at the start of the third block", 104864),
        deleteTo("delete ending at the start of the fourth block", 157296),
        {"an inserted LF joins the lone CR before it", u(u"\r\r\ra"), 2, 2, u(u"\na"), u(u"\r\r\na\ra")},
        {"a delete brings a lone CR and an LF together", u(u"a\rX\nb"), 2, 3, QString(), u(u"a\r\nb")},
        {"an inserted CR joins the LF after it", u(u"\n\nあ\n\nxxx"), 0, 0, u(u" aa\xD83D\r"),
         u(u" aa\xD83D\r\n\nあ\n\nxxx")},
        {"an LF typed after a final lone CR", u(u"ab\r"), 3, 3, u(u"\nc"), u(u"ab\r\nc")},
        {"a CR replacing the text before an LF", u(u"ab\ncd"), 1, 2, u(u"\r"), u(u"a\r\ncd")},
        {"an LF replacing the text after a lone CR", u(u"a\rbc"), 2, 3, u(u"\n"), u(u"a\r\nc")},
    };
}

void PrintTo(const JoinCase &c, std::ostream *os) { *os << c.name; }

class JoinTable : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinTable, textTablesAndUndoAgreeWithTheText)
{
    const JoinCase &c = GetParam();
    for (const int columns : {0, 5}) {
        SCOPED_TRACE(columns ? "wrapped" : "not wrapped");
        Edit e(columns), fresh(columns);
        e.edit.setText(c.text);
        e.edit.select(c.from, c.to);
        e.edit.setSelText(c.insert);
        ASSERT_EQ(e.edit.text(), c.expected);
        const qsizetype step = c.text.size() > 1000 ? 7 : 1;
        ASSERT_EQ(differenceFromFreshLoad(e, fresh, step), "");
        // The next edit lands where the positions say.
        e.edit.setSelStart(e.edit.textLength());
        e.edit.setSelText(QStringLiteral("Z"));
        ASSERT_TRUE(e.edit.text().endsWith(u'Z'));
        e.edit.undo();
        e.edit.undo();
        EXPECT_EQ(e.edit.text(), c.text) << "undo gives back exactly the text before";
        EXPECT_EQ(e.edit.selStart(), c.from);
        EXPECT_EQ(e.edit.selLength(), c.to - c.from);
        EXPECT_EQ(differenceFromFreshLoad(e, fresh, step), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinTable, ::testing::ValuesIn(joinCases()),
                         [](const ::testing::TestParamInfo<JoinCase> &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace

namespace {

// A key at the start of a long line of full-width text moves every later
// row of the line: the rows near the edit are wrapped at once, the rest of
// the line keeps its old rows (moved with the text) until the event loop
// wraps them. Edits before, inside and after that tail, in another long
// line, and turns of the event loop come between; the rows always cut the
// text into rows, those around the caret are a fresh load's once the view
// has moved to it, and all are once the event loop has run.
TEST(TextEditModel, editsThatMoveEveryLaterRowOfALongLineLeaveTheRestToTheEventLoop)
{
    Edit e(13, 160);
    Edit fresh(13, 160);
    e.edit.setWrapSliceUnits(300);
    e.edit.setMaxLength(1 << 20);
    QString line;
    for (int i = 0; i < 2500; ++i)
        line += QStringLiteral("あい漢字");
    QString model = QStringLiteral("head\n") + line + QStringLiteral("\n") + line + QStringLiteral("\ntail");
    e.edit.setText(model);
    e.edit.show();
    std::mt19937 rng(3);
    int pendingSeen = 0;
    for (int step = 0; step < 80; ++step) {
        const qsizetype target = rng() % 5 == 0 ? 2 : 1;
        const qsizetype start = e.edit.logicalLineStart(target);
        const qsizetype length = e.edit.logicalLineView(target).size();
        const qsizetype at = start + (rng() % 3 == 0 ? qsizetype(rng() % quint32(length)) : qsizetype(rng() % 6));
        const qsizetype removed = rng() % 3 == 0 ? 1 : 0;
        const QString inserted = rng() % 4 == 0 ? QString() : rng() % 2 ? QStringLiteral("a") : QStringLiteral("ab");
        SCOPED_TRACE(testing::Message() << "step " << step << ": " << inserted.size() << " units over " << at << "+"
                                        << removed);
        e.edit.select(at, at + removed);
        e.edit.setSelText(inserted);
        model.replace(at, removed, inserted);
        ASSERT_EQ(e.edit.text(), model);
        pendingSeen += e.edit.screenLinesPending();
        ASSERT_EQ(partitionFault(e.edit), "");
        e.edit.scrollCaret();
        fresh.edit.setText(model);
        const qsizetype caretRow = e.edit.lineFromChar(-1);
        for (qsizetype row = std::max<qsizetype>(0, caretRow - 3); row < caretRow + 10; ++row) {
            const qsizetype p = e.edit.lineIndex(row);
            ASSERT_EQ(fresh.edit.lineIndex(fresh.edit.lineFromChar(p)), p) << "row " << row;
            ASSERT_EQ(e.edit.lineFromChar(p), fresh.edit.lineFromChar(p)) << "row " << row;
        }
        if (step % 5 == 0)
            QCoreApplication::processEvents();
        if (step % 11 == 0) {
            for (int turns = 0; e.edit.screenLinesPending() && turns < 100000; ++turns)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ASSERT_EQ(differenceFromFreshLoad(e, fresh, 37), "");
        }
    }
    EXPECT_GT(pendingSeen, 20);
    for (int turns = 0; e.edit.screenLinesPending() && turns < 100000; ++turns)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(differenceFromFreshLoad(e, fresh, 7), "");
}

TEST(TextEditModel, editsInsideALongWrappedLineWrapItAsAFreshLoadDoes)
{
    // Words, runs of blanks that hang past the edge, a tab, full-width
    // characters and a pair: the wrap resumes before the edit and stops
    // where the old screen lines come back.
    QString line;
    for (int i = 0; i < 60; ++i)
        line += QStringLiteral("word%1   あいう\tx\U0001F600 longerword ").arg(i);
    struct Case
    {
        const char *name;
        qsizetype from, to;
        QString insert;
    };
    const Case cases[] = {
        {"a letter typed mid-word", 300, 300, QStringLiteral("q")},
        {"a blank typed mid-word", 301, 301, QStringLiteral(" ")},
        {"a word pasted", 500, 500, QStringLiteral("pasted words here ")},
        {"a letter deleted", 700, 701, QString()},
        {"blanks deleted", 5, 8, QString()},
        {"a character typed at the line's start", 0, 0, QStringLiteral("\t")},
        {"a word replaced at the end", line.size() - 11, line.size() - 1, QStringLiteral("x")},
        {"a long stretch deleted", 100, 1500, QString()},
    };
    for (const int columns : {5, 13, 40}) {
        Edit e(columns), fresh(columns);
        e.edit.setText(line + QStringLiteral("\r\nnext"));
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << columns << " columns");
            // At each row start of the place too: the row before may change.
            for (const qsizetype at : {c.from, e.edit.lineIndex(e.edit.lineFromChar(c.from))}) {
                const qsizetype shift = at - c.from;
                e.edit.select(at, std::max(at, c.to + shift));
                e.edit.setSelText(c.insert);
                ASSERT_EQ(differenceFromFreshLoad(e, fresh, 3), "");
            }
        }
        for (int i = 0; i < 2 * int(std::size(cases)); ++i)
            e.edit.undo();
        EXPECT_EQ(e.edit.text(), line + QStringLiteral("\r\nnext"));
        ASSERT_EQ(differenceFromFreshLoad(e, fresh, 3), "");
    }
}

TEST(TextEditModel, editsScatteredOverLongLinesAgreeWithTheTextAFreshLoadAndUndo)
{
    // Lines longer than a storage block, each alone in its own: every edit
    // moves the block's gap from the last edit to itself, and every query
    // between them reads across where the gap was. At 6000 columns a screen
    // line is longer than the window the wrap reads at a time.
    QString line;
    for (int i = 0; line.size() < 12000; ++i)
        line += QStringLiteral("w%1 \tあい\U0001F600  long%1word ").arg(i);
    const QString original = line + QStringLiteral("\r\n") + line + QStringLiteral("\nshort\r\n") + line;
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\t"),
                              QStringLiteral("あ"), QStringLiteral("\U0001F600"), QStringLiteral("xyz  q"),
                              QString(), QStringLiteral("b\r\nc")};
    for (const int columns : {0, 40, 6000}) {
        SCOPED_TRACE(testing::Message() << columns << " columns");
        Edit e(columns), fresh(columns);
        for (Edit *c : {&e, &fresh})
            c->edit.setStorageBlockUnits(4096);
        e.edit.setText(original);
        QString model = original;
        std::mt19937 rng(quint32(columns) + 7);
        for (int step = 0; step < 40; ++step) {
            // A place near the last one or anywhere, never inside a pair or a CR LF.
            qsizetype at = step % 3 == 0 ? qsizetype(rng() % quint32(model.size() + 1))
                                         : std::clamp<qsizetype>(e.edit.selStart() + qsizetype(rng() % 200) - 100, 0,
                                                                 e.edit.textLength());
            e.edit.select(at, at);
            at = e.edit.selStart();
            qsizetype index = 0; // of position at in the model
            for (qsizetype p = 0; p < at; ++p)
                index += model.mid(index, 2) == QLatin1String("\r\n") ? 2 : 1;
            qsizetype remove = qsizetype(rng() % 3);
            while (index + remove > model.size()
                   || (index + remove < model.size() && model[index + remove].isLowSurrogate())
                   || (index + remove < model.size() && model[index + remove] == u'\n')
                   || model.mid(index, remove).contains(u'\r') || model.mid(index, remove).contains(u'\n'))
                --remove;
            const QString insert = pieces[rng() % std::size(pieces)];
            e.edit.select(at, at + remove);
            e.edit.setSelText(insert);
            model.replace(index, remove, insert);
            ASSERT_EQ(e.edit.text(), model) << "step " << step;
            ASSERT_EQ(differenceFromFreshLoad(e, fresh, 997), "") << "step " << step;
        }
        while (e.edit.canUndo())
            e.edit.undo();
        EXPECT_EQ(e.edit.text(), original);
        ASSERT_EQ(differenceFromFreshLoad(e, fresh, 997), "");
    }
}

TEST(TextEditModel, aWrapResumedAWindowAtATimeFindsTheRowsOfTheWholeLine)
{
    // Rows of pairs about as long as the window the wrap reads at a time,
    // with the pairs on either parity: a window must never end between
    // the halves of a pair, nor a row be taken from a window that cut it.
    CharWidths widths;
    QFont f(QStringLiteral("IPAGothic"));
    f.setPixelSize(16);
    widths.setFont(f);
    for (const int lead : {0, 1, 3}) {
        QString line(lead, u'a');
        for (int i = 0; i < 6000; ++i)
            line += i % 997 == 0 ? QStringLiteral("\t") : QStringLiteral("\U0001F600");
        const double pair = widths.advance(QStringView(u"\U0001F600"), 0, 0);
        for (int k = 2044; k <= 2052; ++k) {
            SCOPED_TRACE(testing::Message() << lead << " leading, rows of " << k << " pairs");
            const double width = pair * k + 0.5; // a mark in a pair's place may not fit
            std::vector<quint32> whole, resumed;
            widths.wrap(line, width, &whole);
            widths.wrapFrom([&](qsizetype from, qsizetype to) { return QStringView(line).mid(from, to - from); },
                            line.size(), width, 0, [](qsizetype) { return false; }, resumed);
            whole.erase(whole.begin());
            EXPECT_EQ(resumed, whole);
        }
    }
}

// The model test (see EditModelRun) over seeds 1..seeds, or the one
// HEDIT_MODEL_SEED=<n> names, `steps` steps each.
void runModelSeeds(quint32 seeds, int steps, bool restyles)
{
    std::vector<quint32> chosen;
    if (const QByteArray one = qgetenv("HEDIT_MODEL_SEED"); !one.isEmpty())
        chosen.push_back(one.toUInt());
    else
        for (quint32 s = 1; s <= seeds; ++s)
            chosen.push_back(s);
    const int columns[] = {0, 5, 13};
    const qsizetype blocks[] = {1, 7, 48};
    for (const quint32 seed : chosen) {
        const int cols = columns[seed % 3];
        const qsizetype blockUnits = blocks[(seed / 3) % 3];
        SCOPED_TRACE(testing::Message() << "seed " << seed << " (HEDIT_MODEL_SEED=" << seed << " repeats it), "
                                        << cols << " columns, blocks of " << blockUnits);
        std::mt19937 rng(seed);
        EditModelRun run([&rng] { return quint32(rng()); }, cols, blockUnits, 0, restyles);
        ASSERT_EQ(run.check(), "") << "after loading";
        for (int i = 0; i < steps; ++i) {
            run.step();
            ASSERT_EQ(run.check(), "") << "step " << i << ": " << run.lastStep;
        }
    }
}

TEST(TextEditModel, randomEditsOfEveryKindAgreeWithThePlainTextAFreshLoadAndUndo)
{
    runModelSeeds(120, 250, false);
}

// The model test with restyles: the width, the font and the wrap change
// between the edits, the rows are wrapped again a few units a turn of the
// event loop, and edits and queries come while that waits. The rows always
// cut the text into whole rows; once the event loop has run, every query
// answers as a fresh load does.
TEST(TextEditModel, editsAndQueriesWhileTheRowsWaitToBeWrappedAgainAgreeOnceTheyAre)
{
    runModelSeeds(60, 150, true);
}

// The same at the real sizes: storage blocks of 65,536 units, lines longer
// than a block, and stretches of more than a block's units deleted inside
// one line (the block then gives that memory back in a buffer of its own).
TEST(TextEditModel, randomEditsAtTheRealBlockSizeAgreeWithThePlainTextAFreshLoadAndUndo)
{
    for (const quint32 seed : {1u, 2u, 3u, 4u}) {
        const int cols = seed % 2 ? 0 : 13;
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << cols << " columns");
        std::mt19937 rng(seed);
        EditModelRun run([&rng] { return quint32(rng()); }, cols, TextStore::DefaultBlockUnits, 150000);
        ASSERT_EQ(run.check(), "") << "after loading";
        for (int i = 0; i < 40; ++i) {
            run.step();
            ASSERT_EQ(run.check(), "") << "step " << i << ": " << run.lastStep;
        }
    }
}

// Two controls showing one document, wrapped differently: an edit through
// either reaches both, each keeps its own screen lines (as a control loaded
// with the text lays it out), and the other's selection stays on the text
// it stood on, never inside a pair. Undo goes through either.
TEST(TextEditViews, twoViewsOfOneDocumentEachKeepTheirOwnLinesAndSelection)
{
    Edit a(0), b(7), freshA(0), freshB(7);
    for (Edit *e : {&a, &b})
        e->edit.setStorageBlockUnits(16);
    a.edit.setText(QStringLiteral("first line\r\nsecond \U0001F600 line\nthird"));
    b.edit.setDocument(a.edit.sharedDocument());
    ASSERT_EQ(&a.edit.document(), &b.edit.document());
    EXPECT_EQ(b.edit.text(), a.edit.text());
    ASSERT_EQ(differenceFromFreshLoad(b, freshB), "");

    std::mt19937 rng(5);
    const QString pieces[] = {QStringLiteral("x"), QStringLiteral("\r\n"), QString(), QStringLiteral("\U0001F600"),
                              QStringLiteral("long words wrap here "), QString(QChar(0xD83D)), QString(QChar(0xDE00))};
    QString model = a.edit.text();
    // Fewer edits than the undo history holds, so that all can be undone.
    for (int step = 0; step < 90; ++step) {
        Edit &through = step % 2 ? a : b;
        Edit &other = step % 2 ? b : a;
        const qsizetype n = through.edit.textLength();
        const qsizetype p = qsizetype(rng() % quint32(n + 1));
        through.edit.select(p, std::min(n, p + qsizetype(rng() % 4)));
        const qsizetype otherAt = qsizetype(rng() % quint32(n + 1));
        other.edit.select(otherAt, otherAt);
        const qsizetype otherCaret = other.edit.selStart();
        const qsizetype from = through.edit.selStart(), len = through.edit.selLength();
        const QString insert = pieces[rng() % std::size(pieces)];
        through.edit.setSelText(insert);
        const qsizetype inserted = through.edit.selStart() - from; // the caret stands after the new text
        SCOPED_TRACE(testing::Message() << "step " << step);
        ASSERT_EQ(other.edit.text(), through.edit.text());
        ASSERT_EQ(differenceFromFreshLoad(a, freshA), "");
        ASSERT_EQ(differenceFromFreshLoad(b, freshB), "");
        // A caret before the edit stays; one after it moves with the text.
        const qsizetype c = other.edit.selStart();
        if (otherCaret < from) {
            EXPECT_EQ(c, otherCaret);
        } else if (otherCaret >= from + len && inserted >= 0 && insert.size() == TextStore::positionsOf(insert)
                   && !insert.contains(u'\r')) {
            EXPECT_LE(std::abs(c - (otherCaret + inserted - len)), 1);
        }
        EXPECT_LE(c, other.edit.textLength());
        if (step % 25 == 24) {
            Edit &undoing = step % 50 == 24 ? a : b;
            undoing.edit.undo();
            ASSERT_EQ(differenceFromFreshLoad(a, freshA), "");
            ASSERT_EQ(differenceFromFreshLoad(b, freshB), "");
        }
    }
    while (a.edit.canUndo())
        b.edit.undo();
    EXPECT_EQ(a.edit.text(), model);
    EXPECT_EQ(b.edit.text(), model);
}

// A control that takes a large document lays it out on several threads, as
// a load does, and gets the rows a load gives.
TEST(TextEditViews, aViewAttachingALargeDocumentLaysItOutAsALoadDoes)
{
    QString text;
    for (int i = 0; text.size() < TextStore::DefaultParallelUnits + 1000; ++i)
        text += QStringLiteral("line %1 with words that wrap\tあいう\r\n").arg(i);
    Edit a(0), b(11), freshB(11);
    a.edit.setText(text);
    b.edit.setDocument(a.edit.sharedDocument());
    EXPECT_EQ(differenceFromFreshLoad(b, freshB, 4093), "");
}

} // namespace
