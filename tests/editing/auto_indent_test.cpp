/*
 * Checks how a new line takes over the indent of the line it was split from. A fake editor and a
 * small session stand in for the window: pressing Enter measures the old line, splits it and moves
 * the caret, and the resulting selection change runs the indent step. That step rewrites the new
 * line, which raises further selection changes from inside itself, so the armed and in-progress
 * flags must hold it to one rewrite per Enter.
 */
#include "editing/AutoIndent.h"
#include "editing/KeyRules.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

namespace {

TEST(IndentMeasure, LeadingBlanksAreCodesUpToSpace)
{
    // The width counts characters with codes up to 0x20, not screen columns: a tab and a space
    // make 2, and control characters count too. The literal with \x1f is split in two because the
    // following "a" would otherwise be read as another hex digit.
    const struct
    {
        QString line;
        qint64 width;
    } rows[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 0},
        {QStringLiteral("    abc def"), 4},
        {QStringLiteral("\t x"), 2},
        {QStringLiteral("\x01\x1f" "a"), 2},
        {QStringLiteral("    "), 4},
        {QStringLiteral("\u3000abc"), 0}, // the full-width space is text
        {QStringLiteral(" \u3000 a"), 1},
    };
    for (const auto &r : rows)
        EXPECT_EQ(leadingBlankCount(r.line), r.width) << r.line.toStdString();
    // Trimming uses the same set of blanks, so a carriage return goes as well, while full-width
    // spaces stay.
    EXPECT_EQ(trimBlanks(QStringLiteral("\t def \r")), QStringLiteral("def"));
    EXPECT_EQ(trimBlanks(QStringLiteral("\u3000def\u3000")), QStringLiteral("\u3000def\u3000"));
    EXPECT_EQ(trimBlanks(QStringLiteral(" \t ")), QString());
}

// A text control reduced to what the indent step touches: lines and a caret.
// Replacing a line raises a selection change, as the real control does, and
// the handler runs the indent step again from inside it.
class FakeEditor : public IndentTarget
{
public:
    QStringList lines;
    qint64 caret = 0; // position, one per line break
    std::function<void()> onSelectionChange;
    int rewrites = 0;

    qint64 selStart() const override { return caret; }
    QString lineText(qint64 line) const override { return lines.at(line); }
    // The caret is moved before the callback runs, so the nested indent step sees the editor as it
    // is after the change.
    void setLineText(qint64 line, const QString &text) override
    {
        ++rewrites;
        lines[line] = text;
        caret = lineStart(line) + text.size(); // the control leaves it after the new text
        if (onSelectionChange)
            onSelectionChange();
    }
    void setSelStart(qint64 position) override
    {
        caret = position;
        if (onSelectionChange)
            onSelectionChange();
    }
    qint64 lineStart(qint64 line) const
    {
        qint64 p = 0;
        for (qint64 i = 0; i < line; ++i)
            p += lines.at(i).size() + 1;
        return p;
    }
    qint64 caretLine() const
    {
        qint64 line = 0;
        while (line + 1 < lines.size() && caret >= lineStart(line + 1))
            ++line;
        return line;
    }
    qint64 caretColumn() const { return caret - lineStart(caretLine()); }
};

// A window's twin state and its Enter handling: key-down measures the caret's
// line, the control splits it, and the selection change runs the step.
struct EnterSession
{
    FakeEditor editor;
    bool autoIndent = true;
    quint16 lastKey = 0;
    qint64 indentWidth = 0;
    bool indentArmed = true;
    bool indentInProgress = false;

    // The callback captures this, so a session must stay where it was built; a copy would go on
    // driving the original.
    explicit EnterSession(QStringList lines)
    {
        editor.lines = std::move(lines);
        editor.onSelectionChange = [this] { selectionChanged(); };
    }
    void selectionChanged()
    {
        runAutoIndentStep(editor, indentArmed, indentInProgress, lastKey, autoIndent,
                          indentWidth, editor.caretLine());
    }
    void pressEnter(qint64 line, qint64 column)
    {
        // Set directly, not through setSelStart(), which would run the step before the line has
        // been measured and split.
        editor.caret = editor.lineStart(line) + column;
        lastKey = vk::Return;
        if (keyDownMeasuresIndent(lastKey)) {
            // Measured before the split, because a break within the leading blanks would leave
            // fewer of them to count.
            indentWidth = leadingBlankCount(editor.lines.at(editor.caretLine()));
            indentArmed = true;
        }
        const QString text = editor.lines.at(line);
        editor.lines[line] = text.left(column);
        editor.lines.insert(line + 1, text.mid(column));
        editor.setSelStart(editor.lineStart(line + 1));
    }
};

TEST(AutoIndentStep, FourSpacesCarryOverWithTheCaretAfterThem)
{
    EnterSession s({QStringLiteral("    abc")});
    s.pressEnter(0, 7);
    EXPECT_EQ(s.editor.lines, QStringList({QStringLiteral("    abc"), QStringLiteral("    ")}));
    EXPECT_EQ(s.editor.caretLine(), 1);
    EXPECT_EQ(s.editor.caretColumn(), 4);
    EXPECT_EQ(s.editor.rewrites, 1);
    // Disarming is what stops later selection changes from indenting again, as lastKey remains
    // Return.
    EXPECT_FALSE(s.indentArmed);
    EXPECT_FALSE(s.indentInProgress);
}

TEST(AutoIndentStep, SplitBeforeDefIndentsTheCarriedWord)
{
    EnterSession s({QStringLiteral("    abc def")});
    s.pressEnter(0, 8);
    EXPECT_EQ(s.editor.lines,
              QStringList({QStringLiteral("    abc "), QStringLiteral("    def")}));
    // The rewrite leaves the caret at column 7, after "    def"; the step has to bring it back to
    // the end of the indent.
    EXPECT_EQ(s.editor.caretColumn(), 4); // before the d
    EXPECT_EQ(s.editor.rewrites, 1);
}

TEST(AutoIndentStep, CarriedTextLosesItsOwnBlanks)
{
    EnterSession s({QStringLiteral("  abc \t def  ")});
    s.pressEnter(0, 5);
    // The carried part is " \t def  ". Its blanks go at both ends before the two measured ones are
    // put in front.
    EXPECT_EQ(s.editor.lines.at(1), QStringLiteral("  def"));
    EXPECT_EQ(s.editor.caretColumn(), 2);
}

TEST(AutoIndentStep, TabAndSpaceGiveTwoSpaces)
{
    EnterSession s({QStringLiteral("\t x")});
    s.pressEnter(0, 3);
    // The indent is rebuilt from spaces, one per blank counted, so the tab isn't copied.
    EXPECT_EQ(s.editor.lines.at(1), QStringLiteral("  "));
    EXPECT_EQ(s.editor.caretColumn(), 2);
}

TEST(AutoIndentStep, OffMeasuresButRewritesNothing)
{
    EnterSession s({QStringLiteral("    abc def")});
    s.autoIndent = false;
    s.pressEnter(0, 8);
    EXPECT_EQ(s.indentWidth, 4);
    EXPECT_EQ(s.editor.lines.at(1), QStringLiteral("def"));
    EXPECT_EQ(s.editor.rewrites, 0);
    // Still armed, because the step stopped before doing anything.
    EXPECT_TRUE(s.indentArmed);
}

TEST(AutoIndentStep, UnindentedOrFullWidthLinesAreLeftAlone)
{
    for (const QString &line : {QStringLiteral("abc"), QStringLiteral("\u3000abc")}) {
        EnterSession s({line});
        s.pressEnter(0, 1);
        EXPECT_EQ(s.indentWidth, 0);
        EXPECT_EQ(s.editor.rewrites, 0);
    }
}

TEST(AutoIndentStep, RunsOncePerEnter)
{
    EnterSession s({QStringLiteral("  a")});
    s.pressEnter(0, 3);
    ASSERT_EQ(s.editor.rewrites, 1);
    // A later selection change with Enter still the last key rewrites nothing.
    s.editor.setSelStart(0);
    // Both moves raise selection changes, and the second even returns to the indented line.
    s.editor.setSelStart(s.editor.lineStart(1));
    EXPECT_EQ(s.editor.rewrites, 1);
    // The next Enter indents again.
    s.pressEnter(1, 2);
    EXPECT_EQ(s.editor.lines.at(2), QStringLiteral("  "));
    EXPECT_EQ(s.editor.rewrites, 2);
}

TEST(AutoIndentStep, OnlyAfterEnter)
{
    // The base case that applies. Each line below changes one argument, so that argument alone is
    // the reason for the refusal: key, width, in progress, armed.
    EXPECT_TRUE(autoIndentApplies(vk::Return, true, 1, false, true));
    EXPECT_FALSE(autoIndentApplies(vk::Down, true, 1, false, true));
    EXPECT_FALSE(autoIndentApplies(vk::Return, true, 0, false, true));
    EXPECT_FALSE(autoIndentApplies(vk::Return, true, 1, true, true));
    EXPECT_FALSE(autoIndentApplies(vk::Return, true, 1, false, false));
}

TEST(AutoIndentStep, FailingLineReplacementDoesNotDisableIndentForGood)
{
    struct Throwing : FakeEditor
    {
        void setLineText(qint64, const QString &) override { throw 1; }
    } editor;
    editor.lines = {QStringLiteral("  a"), QString()};
    bool armed = true;
    bool inProgress = false;
    EXPECT_ANY_THROW(runAutoIndentStep(editor, armed, inProgress, vk::Return, true, 2, 1));
    // The flag must be cleared even when the rewrite throws. Left set, it would make every later
    // step refuse, as the fourth case above shows.
    EXPECT_FALSE(inProgress);
}

} // namespace
