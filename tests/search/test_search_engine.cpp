#include "document/CodePage.h"
#include "textview/TextEdit.h"
#include "search/PlainTextLines.h"
#include "search/TextEditSearchLines.h"
#include "search/SearchEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Runs search steps the way a dialog does: the first step is a new search,
// each step that finds something selects the occurrence (the caret model then
// names its first character) and turns the next step into a continued one,
// bounded by the selection a search within the selection began with.
struct Session
{
    std::unique_ptr<SearchLines> own;
    const SearchLines &lines;
    SearchOptions options;
    qint64 selStart = 0;
    qint64 selLength = 0;
    CaretPoint caret;
    bool newSearch = true;

    Session(const QString &text, const QString &pattern)
        : own(std::make_unique<PlainTextLines>(text)), lines(*own)
    {
        options.findText = pattern;
    }
    Session(const SearchLines &given, const QString &pattern) : lines(given)
    {
        options.findText = pattern;
    }

    void placeCaret(qint64 position, qint64 length = 0)
    {
        selStart = position;
        selLength = length;
        caret.line = lines.lineOfPosition(position);
        caret.column = position - lines.lineStart(caret.line);
    }

    qint64 continuedEnd = -1; // a search within the selection keeps to it

    qint64 step()
    {
        if (newSearch)
            continuedEnd = options.startPosition == 2 ? selStart + selLength : -1;
        const qint64 found = searchStep(lines, options, newSearch, selStart, selLength,
                                        options.findText.size(), caret,
                                        newSearch ? -1 : continuedEnd);
        if (found >= 0) {
            placeCaret(found, options.findText.size());
            newSearch = false;
            options.nextEnabled = true;
        }
        return found;
    }

    std::vector<qint64> steps(int count)
    {
        std::vector<qint64> found;
        for (int i = 0; i < count; ++i)
            found.push_back(step());
        return found;
    }
};

struct Row
{
    const char *name;
    QString text;
    QString pattern;
    qint64 caret;      // selection start before the first step
    qint64 selection;  // selection length before the first step
    int startPosition; // 0 top, 1 caret, 2 selection
    int direction;     // 0 up, 1 down
    bool matchCase;
    bool wholeWord;
    std::vector<qint64> expected; // one entry per step
};

// The alias 0xED40 decodes to: the NEC-selected IBM extension's code of 纊,
// whose canonical code is 0xFA5C.
QString aliasOfED40()
{
    return cp932::decode(QByteArrayView("\xED\x40", 2));
}

const std::vector<Row> &rows()
{
    static const QString alias = aliasOfED40();
    static const std::vector<Row> table = {
        {"纊 finds its alias and itself", "a" + alias + "b 纊", "纊", 0, 0, 0, 1, false, false, {1, 4, -1}},
        {"an alias in the pattern finds 纊 and the alias", "纊x" + alias, alias, 0, 0, 0, 1, false, false, {0, 2, -1}},
        {"upward, 纊 finds its alias", "x" + alias + "纊", "x纊", 3, 0, 1, 0, false, false, {0, -1}},
        {"纊 with a word test around an alias", alias + "x\ny " + alias, "纊", 0, 0, 0, 1, false, true, {5, -1}},
        {"each a of aaa in turn", "aaa", "a", 0, 0, 1, 1, false, false, {0, 1, 2, -1}},
        {"aa in aaaa does not overlap", "aaaa", "aa", 0, 0, 1, 1, false, false, {0, 2, -1}},
        {"empty text", "", "a", 0, 0, 0, 1, false, false, {-1}},
        {"caret at the very end", "abc", "a", 3, 0, 1, 1, false, false, {-1}},
        {"within an empty selection", "abc", "a", 1, 0, 2, 1, false, false, {-1}},
        {"upward from position 0", "abc", "a", 0, 0, 1, 0, false, false, {-1}},
        {"from the top with the caret elsewhere", "ab ab", "ab", 4, 0, 0, 1, false, false, {0, 3, -1}},
        {"from the caret skips what lies before it", "ab ab", "ab", 1, 0, 1, 1, false, false, {3, -1}},
        {"lines count one position per break", "x\r\nab\nab\rab", "ab", 0, 0, 0, 1, false, false, {2, 5, 8, -1}},
        {"upward from column 0 starts on the line above", "ab ab\nab", "ab", 6, 0, 1, 0, false, false, {3, 0, -1}},
        {"upward in abc abc from the line end", "abc abc", "abc", 7, 0, 1, 0, false, false, {4, 0, -1}},
        {"upward in abcabc from the line end", "abcabc", "abc", 6, 0, 1, 0, false, false, {3, 0, -1}},
        {"upward over several lines", "abc\nx\nabc abc", "abc", 13, 0, 1, 0, false, false, {10, 6, 0, -1}},
        {"case folded: ABC finds abc", "abc", "ABC", 0, 0, 0, 1, false, false, {0}},
        {"case folded: ABC finds aBc", "xaBc", "ABC", 0, 0, 0, 1, false, false, {1}},
        {"case kept: ABC misses abc", "abc ABC", "ABC", 0, 0, 0, 1, true, false, {4, -1}},
        {"full-width letters are not folded", "ａｂｃ", "ＡＢＣ", 0, 0, 0, 1, false, false, {-1}},
        {"full-width letters match themselves", "xａｂｃ", "ａｂｃ", 0, 0, 0, 1, false, false, {1}},
        {"word: foo in foo bar", "foo bar", "foo", 0, 0, 0, 1, false, true, {0, -1}},
        {"word: oo in foo bar", "foo bar", "oo", 0, 0, 0, 1, false, true, {1}},
        {"word: foo alone", "foo", "foo", 0, 0, 0, 1, false, true, {-1}},
        {"word: full-width space is no blank", "foo\u3000bar", "foo", 0, 0, 0, 1, false, true, {-1}},
        {"word: a tab is no blank", "foo\tbar", "foo", 0, 0, 0, 1, false, true, {-1}},
        {"word: first rejected, rest of line skipped", "foobar foo\nfoo x", "foo", 0, 0, 0, 1, false, true, {11, -1}},
        {"word: the searched part begins at the caret", "foo bar", "bar", 4, 0, 1, 1, false, true, {-1}},
        {"word: upward keeps the last accepted one", "a foo xfooz", "foo", 11, 0, 1, 0, false, true, {2, -1}},
        {"word: upward rejects the first, goes a line up", "x foo\nfoox foo", "foo", 14, 0, 1, 0, false, true, {2, -1}},
        {"Shift-JIS 0x5C second bytes never match a backslash", "表ソ\\", "\\", 0, 0, 0, 1, false, false, {2, -1}},
        {"a second byte 0x61 (ヂ) never folds to ア", "ヂア", "ア", 0, 0, 0, 1, false, false, {1, -1}},
        {"a second byte 0x61 (ヂ) never matches a", "ヂa", "A", 0, 0, 0, 1, false, false, {1, -1}},
        {"within the selection", "xx foo yy foo", "foo", 0, 7, 2, 1, false, false, {3, -1}},
        {"within the selection: an occurrence ending outside", "xx foo yy foo", "foo", 0, 5, 2, 1, false, false, {-1}},
        {"within the selection: one after it", "xx foo yy foo", "foo", 7, 3, 2, 1, false, false, {-1}},
        {"within the selection from a later line", "foo\nab foo\nfoo", "foo", 5, 6, 2, 1, false, false, {7, -1}},
        {"within the selection: every step", "ab ab ab ab", "ab", 0, 8, 2, 1, false, false, {0, 3, 6, -1}},
        {"unknown start option counts as the top", "ab", "ab", 1, 0, 7, 1, false, false, {0, -1}},
        {"empty pattern", "abc", "", 0, 0, 0, 1, false, false, {-1}},
    };
    return table;
}

} // namespace

std::vector<qint64> runRow(const SearchLines &lines, const Row &row)
{
    Session s(lines, row.pattern);
    s.options.startPosition = row.startPosition;
    s.options.direction = row.direction;
    s.options.matchCase = row.matchCase;
    s.options.wholeWord = row.wholeWord;
    s.placeCaret(row.caret, row.selection);
    return s.steps(int(row.expected.size()));
}

TEST(SearchEngine, ScansStepByStep)
{
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runRow(PlainTextLines(row.text), row), row.expected);
    }
}

TEST(SearchEngine, TheTextControlGivesTheSameStepsWrappedOrNot)
{
    // Its logical lines, read line by line or many at once, whatever the
    // wrapping.
    TextEdit edit;
    edit.resize(300, 200);
    for (int right : {-1, 20, 7}) {
        SCOPED_TRACE(right);
        edit.setWordWrap(right > 0);
        if (right > 0)
            edit.setRect(1, 0, right, 200);
        for (const Row &row : rows()) {
            SCOPED_TRACE(row.name);
            edit.setText(row.text);
            EXPECT_EQ(runRow(TextEditSearchLines(edit), row), row.expected);
        }
    }
}

TEST(SearchEngine, ContinuedStepsOverALargeTextAgreeWithThePlainText)
{
    // Several storage blocks of the control, lines with every kind of break,
    // an occurrence at the start and at the end of lines; with and without
    // the word test (which reads line by line).
    QString text;
    const char16_t *breaks[] = {u"\r\n", u"\n", u"\r"};
    for (int line = 0; line < 6000; ++line) {
        QString l = QString(line % 50, QChar(u'a' + line % 26));
        if (line % 7 == 0)
            l.prepend(QStringLiteral("ab "));
        if (line % 11 == 0)
            l.append(QStringLiteral(" ab"));
        text += l + QString::fromUtf16(breaks[line % 3]);
    }
    TextEdit edit;
    edit.setText(text);
    ASSERT_EQ(edit.textLength(), PlainTextLines(text).textLength());
    for (bool wholeWord : {false, true}) {
        SCOPED_TRACE(wholeWord);
        const Row row{"", text, "ab", 0, 0, 0, 1, false, wholeWord, std::vector<qint64>(2000, 0)};
        const std::vector<qint64> plain = runRow(PlainTextLines(text), row);
        ASSERT_EQ(plain.back(), -1);
        EXPECT_EQ(runRow(TextEditSearchLines(edit), row), plain);
        // And replace-all's list, from a point inside a line to one before the end.
        EXPECT_EQ(findAllForward(TextEditSearchLines(edit), u"ab", false, wholeWord, 5, 150000),
                  findAllForward(PlainTextLines(text), u"ab", false, wholeWord, 5, 150000));
    }
}

TEST(SearchEngine, WithinTheSelectionStartsAtItsFirstCharacter)
{
    // A selection extended to the right keeps the caret at its end; the
    // search within it still looks at all of it.
    Session s("foo foo", "foo");
    s.options.startPosition = 2;
    s.placeCaret(0, 7);
    s.caret = CaretPoint{0, 7};
    EXPECT_EQ(s.step(), 0);
}

TEST(SearchEngine, NewSearchFromTheTopFindsTheSelectedFirstOccurrence)
{
    // Reopened after a successful search: the next button is still enabled
    // and the first occurrence selected; a new search from the top finds it.
    Session s("ab ab", "ab");
    s.options.startPosition = 0;
    s.options.nextEnabled = true;
    s.placeCaret(0, 2);
    EXPECT_EQ(s.step(), 0);
}

TEST(SearchEngine, ContinuedStepStartsAtAMovedCaret)
{
    Session s("ab ab ab", "ab");
    EXPECT_EQ(s.step(), 0);
    s.placeCaret(4); // the user clicked into the text after the find
    EXPECT_EQ(s.step(), 6);
}

TEST(SearchEngine, ScanFromTheTopResetsTheCaret)
{
    PlainTextLines lines("x\nyy");
    SearchOptions options;
    options.findText = "zz";
    options.startPosition = 0;
    CaretPoint caret{1, 2};
    EXPECT_EQ(searchStep(lines, options, true, 3, 0, 2, caret), -1);
    EXPECT_EQ(caret, (CaretPoint{0, 0}));
}

TEST(SearchEngine, AnOccurrenceSplitByAWrapIsNotFound)
{
    // "abcdef" wrapped after "abc": two screen lines, no position between them.
    PlainTextLines lines({"abc", "def", "x"}, {true, false});
    CaretPoint caret;
    EXPECT_EQ(searchForward(lines, u"cd", false, false, 0, 0, lines.textLength(), caret), -1);
    EXPECT_EQ(searchForward(lines, u"de", false, false, 0, 0, lines.textLength(), caret), 3);
    EXPECT_EQ(searchForward(lines, u"x", false, false, 0, 0, lines.textLength(), caret), 7);
}

TEST(SearchEngine, FindPatternFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(findPattern(u"xYz", u"yZ", false), 1);
    EXPECT_EQ(findPattern(u"xYz", u"yZ", true), -1);
    EXPECT_EQ(findPattern(u"[@`{", u"`", false), 2); // neighbours of the letters stay apart
    EXPECT_EQ(findPattern(u"@", u"`", false), -1);
    EXPECT_EQ(findPattern(u"ab", u"abc", false), -1);
    EXPECT_EQ(findPattern(u"", u"a", false), -1);
}

TEST(SearchEngine, FindPatternAgreesWithAPlainFoldedSearch)
{
    // Texts long enough for the wide comparisons, over characters next to
    // the letters' fold bit.
    // Also an alias, the character it stands for, and a Private Use
    // character next to the aliases that stands for nothing.
    const QString alphabet = QStringLiteral("aAbB@`[{qQヂア 纊\uEBFF") + aliasOfED40();
    ASSERT_TRUE(cp932::isAlias(alphabet.back()));
    ASSERT_FALSE(cp932::isAlias(QChar(u'\uEBFF')));
    auto fold = [](QString s) {
        s = cp932::toStandard(s);
        for (QChar &c : s)
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - 0x20);
        return s;
    };
    quint32 seed = 12345;
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(bound));
    };
    for (int round = 0; round < 3000; ++round) {
        QString text, pattern;
        for (int n = next(40); n > 0; --n)
            text += alphabet[next(int(alphabet.size()))];
        for (int n = 1 + next(3); n > 0; --n)
            pattern += alphabet[next(int(alphabet.size()))];
        const bool matchCase = next(2) == 1;
        const qsizetype expected = matchCase
                                       ? cp932::toStandard(text).indexOf(cp932::toStandard(pattern))
                                       : fold(text).indexOf(fold(pattern));
        ASSERT_EQ(findPattern(text, pattern, matchCase), expected)
            << qPrintable(text) << " / " << qPrintable(pattern) << " / " << matchCase;
    }
}
