/*
 * Exercises the line-number and bookmark rules as plain functions, then drives the mark list and
 * go-to-line dialogs through real Qt widgets. Both fixtures put a dialog on a fake host that
 * supplies the editor text and caret line and records requested caret moves instead of performing
 * them. Message boxes are scripted: a test registers the expected text before the action that
 * raises the box, then checks that it was answered. Lines read from the host count from 0, while
 * mark entries and recorded moves count from 1.
 */
#include "support/DialogParts.h"
#include "support/ScriptedMessageBox.h"

#include "navigation/GoToLineDialog.h"
#include "navigation/MarksDialog.h"
#include "navigation/NavigationHost.h"
#include "navigation/NavigationRules.h"
#include "platform/PlatformError.h"
#include "textview/TextEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <QAccessible>
#include <gtest/gtest.h>

#include <optional>

namespace {

struct Host : NavigationHost
{
    // Declared before the editor because it is the editor's Qt parent. Members are destroyed in
    // reverse order, so the editor detaches itself first and the parent does not delete a member
    // object.
    QWidget main;
    TextEdit editor{&main};
    // Holds each requested target in order, so a test can tell one move from none or from several.
    // A request does not change caretModelLine.
    QList<qint64> moves;
    // Zero-based: a value of 2 marks the third line, whose entry begins with "3 - ".
    qint64 caretModelLine = 0;

    QWidget *mainWindow() override { return &main; }
    TextEdit *mainEditor() override { return &editor; }
    qint64 caretLine() const override { return caretModelLine; }
    void moveCaretToLine(qint64 line) override { moves.append(line); }
};

const QString NoSelection = QStringLiteral("項目が選択されていません\r\n項目を選択してください。");

struct MarksDialogTest : ::testing::Test
{
    // Must come before the dialog, which takes a reference to it and has its main widget as
    // parent. Reverse destruction then removes the dialog while that parent still exists.
    Host host;
    MarksDialog dialog{host, &host.main};
    ScriptedMessageBox boxes;

    void markLine(qint64 line)
    {
        host.caretModelLine = line;
        dialog.addMark();
    }
    // Selects through a real mouse click, so the list's own selection handling runs. The tests
    // show the dialog first so that the item has a laid-out position. The row must exist, since
    // item() returns null otherwise. The click goes to the viewport because visualItemRect() gives
    // viewport coordinates.
    void click(int row)
    {
        QListWidgetItem *item = part<QListWidget>(dialog, "markList")->item(row);
        QTest::mouseClick(part<QListWidget>(dialog, "markList")->viewport(), Qt::LeftButton, {},
                          part<QListWidget>(dialog, "markList")->visualItemRect(item).center());
    }
};

} // namespace

TEST(NavigationRules, MarkEntries)
{
    EXPECT_EQ(markEntry(1, "abc"), QStringLiteral("1 - abc"));
    EXPECT_EQ(markEntry(12, ""), QStringLiteral("12 - "));
    // Entries match regardless of case but as a whole, so a stored entry that is merely a prefix
    // of the new one is no duplicate.
    EXPECT_TRUE(hasMark({"3 - Abc"}, "3 - aBC"));
    EXPECT_FALSE(hasMark({"3 - Abc"}, "3 - Abcd"));
    // Digits in the marked text, here the 5, must not affect the number read from the front of the
    // entry.
    EXPECT_EQ(markLineNumber("12 - text 5"), 12);
    EXPECT_EQ(markLineNumber("7"), 7);
}

TEST(NavigationRules, LineNumbers)
{
    struct Case
    {
        const char *text;
        std::optional<qint32> line; // nullopt: a conversion error
    };
    // The limits are those of a signed 32-bit integer: 2147483647 passes and one more is an error,
    // not a wrapped value. Leading zeros stay decimal and surrounding spaces are ignored, but a
    // sign, a trailing letter or full-width digits are rejected.
    const Case cases[] = {
        {"7", 7},          {"007", 7},           {"0", 0},
        {" 12 ", 12},      {"2147483647", 2147483647},
        {"2147483648", {}}, {"9999999999", {}},   {"12a", {}},
        {"-3", {}},        {"１２", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.line) {
            EXPECT_EQ(lineNumberOf(c.text), *c.line);
        } else {
            try {
                lineNumberOf(c.text);
                // Reached only when the call returns normally, so a wrongly accepted text fails
                // the test instead of passing unnoticed.
                ADD_FAILURE() << "no error";
            } catch (const PlatformError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("行番号")));
            }
        }
    }
}

TEST(NavigationRules, Places)
{
    EXPECT_EQ(jumpDialogPlace({100, 200}), QPoint(150, 250));
    // The second argument shifts the dialog to the right: 100 + 50 + 140 gives x = 290, while y
    // stays at 200 + 50.
    EXPECT_EQ(markDialogPlace({100, 200}, 140), QPoint(290, 250));
}

TEST_F(MarksDialogTest, ControlsInPlace)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("マークジャンプ"));
    EXPECT_EQ(dialog.size(), QSize(275, 171));
    EXPECT_EQ(part<QListWidget>(dialog, "markList")->geometry(), QRect(8, 6, 188, 155));
    EXPECT_EQ(part<QPushButton>(dialog, "closeButton")->geometry(), QRect(206, 137, 65, 25));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(part<QPushButton>(dialog, "jumpButton")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(dialog, "deleteButton")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(dialog, "jumpButton")->isDefault());
}

TEST_F(MarksDialogTest, AddsEachLineOnceUntilItsTextChanges)
{
    host.editor.setText("first\r\n\r\nThird");
    markLine(0);
    markLine(0);
    markLine(1);
    markLine(2);
    EXPECT_EQ(dialog.marks(), (QStringList{"1 - first", "2 - ", "3 - Third"}));
    host.editor.lines().setLine(2, "THIRD");
    markLine(2); // differs only in case: not added
    // The old "3 - Third" entry stays when the line's text changes, so one line can own two
    // entries and the count goes from 3 to 4.
    host.editor.lines().setLine(2, "changed");
    markLine(2);
    EXPECT_EQ(dialog.marks().size(), 4);
    EXPECT_EQ(dialog.marks().last(), QStringLiteral("3 - changed"));
    EXPECT_FALSE(part<QPushButton>(dialog, "jumpButton")->isEnabled()); // adding leaves the buttons alone
}

TEST_F(MarksDialogTest, AVeryLongLineIsShownCutAndComparedWhole)
{
    const QString longLine = QString(1000000, u'x');
    host.editor.setText("short\r\n" + longLine + "\r\n" + longLine + "y");
    markLine(1);
    markLine(2);
    markLine(1); // the same entry again: compared whole, not added
    ASSERT_EQ(part<QListWidget>(dialog, "markList")->count(), 2);
    EXPECT_EQ(dialog.marks(), (QStringList{"2 - " + longLine, "3 - " + longLine + "y"}));
    const QString shown = part<QListWidget>(dialog, "markList")->item(0)->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("2 - xxx")));
    // Compares a character count with a pixel width: the list is 188 pixels wide, so at most 188
    // of the million characters may reach the item.
    EXPECT_LE(shown.size(), part<QListWidget>(dialog, "markList")->width());
    dialog.show();
    click(1);
    dialog.jumpToMark();
    EXPECT_EQ(host.moves, QList<qint64>{3});
}

// The limit counts UTF-16 units. "1 - ab" takes 6 and the last character is a surrogate pair
// taking 2, so a limit of 7 would split the pair and the caption stops at 6, whereas a limit of 8
// fits it all.
TEST(NavigationRules, MarkCaptionsCutLongEntriesOnly)
{
    EXPECT_EQ(markCaption("1 - abc", 7), QStringLiteral("1 - abc"));
    EXPECT_EQ(markCaption("1 - abcdef", 7), QStringLiteral("1 - abc"));
    // Never half of a character outside the basic plane.
    EXPECT_EQ(markCaption(QStringLiteral("1 - ab\U0002000B"), 7), QStringLiteral("1 - ab"));
    EXPECT_EQ(markCaption(QStringLiteral("1 - ab\U0002000B"), 8), QStringLiteral("1 - ab\U0002000B"));
}

TEST_F(MarksDialogTest, JumpMovesTheMainCaretAndKeepsTheDialog)
{
    host.editor.setText("a\nb\nc\nd");
    markLine(3);
    markLine(1);
    dialog.show();
    click(0);
    EXPECT_TRUE(part<QPushButton>(dialog, "jumpButton")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(dialog, "deleteButton")->isEnabled());
    dialog.jumpToMark();
    EXPECT_EQ(host.moves, QList<qint64>{4});
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(MarksDialogTest, DeletingDisablesTheButtonsOnlyWhenTheListEmpties)
{
    host.editor.setText("a\nb");
    markLine(0);
    markLine(1);
    dialog.show();
    click(0);
    dialog.deleteMark();
    EXPECT_EQ(dialog.marks(), QStringList{"2 - b"});
    EXPECT_TRUE(part<QPushButton>(dialog, "deleteButton")->isEnabled());
    EXPECT_TRUE(part<QListWidget>(dialog, "markList")->selectedItems().isEmpty());

    // One mark remains but none is selected, so the still enabled buttons can be used without a
    // target. The jump must then warn and leave the caret alone.
    boxes.expect(NoSelection);
    dialog.jumpToMark();
    EXPECT_EQ(boxes.asked().value(0).caption, QStringLiteral("マークジャンプ"));
    EXPECT_EQ(boxes.asked().value(0).icon, MessageIcon::Warning);
    EXPECT_TRUE(host.moves.isEmpty());

    click(0);
    dialog.deleteMark();
    EXPECT_TRUE(dialog.marks().isEmpty());
    EXPECT_FALSE(part<QPushButton>(dialog, "deleteButton")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(dialog, "jumpButton")->isEnabled());
}

TEST_F(MarksDialogTest, DeleteWithoutSelectionWarns)
{
    host.editor.setText("a");
    markLine(0);
    dialog.show();
    click(0);
    // Unlike deleting the last mark, clearing does not disable the buttons, so deleteMark() has to
    // cope with an empty list.
    dialog.clearMarks(); // a document was opened: the buttons stay enabled
    EXPECT_TRUE(dialog.marks().isEmpty());
    EXPECT_TRUE(part<QPushButton>(dialog, "deleteButton")->isEnabled());
    boxes.expect(NoSelection);
    dialog.deleteMark();
    EXPECT_TRUE(boxes.allAnswered());
}

TEST_F(MarksDialogTest, EscapeCloses)
{
    dialog.showBeside({10, 20}, 140);
    ASSERT_TRUE(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

namespace {

struct GoToLineDialogTest : ::testing::Test
{
    Host host;
    GoToLineDialog dialog{host, &host.main};
    ScriptedMessageBox boxes;
};

const QString TooFar = QStringLiteral("指定された行数が\r\n本文の行数を越えています。");

} // namespace

TEST_F(GoToLineDialogTest, ControlsInPlace)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("指定行"));
    EXPECT_EQ(dialog.size(), QSize(128, 57));
    EXPECT_EQ(part<QLineEdit>(dialog, "lineField")->geometry(), QRect(48, 4, 71, 19));
    // Ten characters are just enough for 2147483647, but they also admit larger values such as
    // 9999999999, so the range check is still needed.
    EXPECT_EQ(part<QLineEdit>(dialog, "lineField")->maxLength(), 10);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(part<QLineEdit>(dialog, "lineField"))->text(QAccessible::Name), QStringLiteral("指定行"))
        << "the label names the field for a screen reader";
    EXPECT_TRUE(part<QLineEdit>(dialog, "lineField")->alignment() & Qt::AlignRight);
    EXPECT_TRUE(part<QPushButton>(dialog, "goButton")->isDefault());
}

TEST_F(GoToLineDialogTest, ChecksTheNumberAgainstTheLineCount)
{
    struct Case
    {
        const char *text;
        const char *field;
        qint64 moveTo; // -1: no move
        bool warning;
    };
    // Only the upper bound raises the warning: 0 is passed on as a move to 0. An empty or blank
    // field does nothing at all, with neither a move nor a conversion error.
    const Case cases[] = {
        {"a\r\nb\r\nc", "3", 3, false},
        {"a\r\nb\r\nc", "4", -1, true},
        {"a\r\nb\r\n", "3", -1, true}, // the empty line after the last break does not count
        {"a\r\nb\r\n", "2", 2, false},
        {"a\nb\nc\nd\ne\nf\ng", "007", 7, false},
        {"a\nb", "0", 0, false},
        {"a\nb", "", -1, false},
        {"a\nb", "  ", -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.field);
        host.moves.clear();
        host.editor.setText(c.text);
        part<QLineEdit>(dialog, "lineField")->setText(c.field);
        if (c.warning)
            boxes.expect(TooFar);
        dialog.goToTypedLine();
        EXPECT_TRUE(boxes.allAnswered());
        EXPECT_EQ(host.moves, c.moveTo < 0 ? QList<qint64>{} : QList<qint64>{c.moveTo});
    }
    // The cases share one dialog and one box script, so this is the first warning raised, from the
    // field "4" against three lines.
    const auto &box = boxes.asked().value(0);
    EXPECT_EQ(box.caption, QStringLiteral("指定行"));
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_EQ(box.owner, &dialog);
}

TEST_F(GoToLineDialogTest, ANumberOutsideTheRangeIsAConversionError)
{
    host.editor.setText("a");
    part<QLineEdit>(dialog, "lineField")->setText("9999999999");
    EXPECT_THROW(dialog.goToTypedLine(), PlatformError);
    // Raised through the button's signal; from the key handler the event
    // dispatch shows it in the standard error box.
    EXPECT_THROW(part<QPushButton>(dialog, "goButton")->click(), PlatformError);
    boxes.expect(QStringLiteral("「9999999999」は行番号として使えません。\r\n"
                                "0 から 2147483647 までの数字で入力してください。"));
    // Here no exception reaches the test. The same error arrives as a box that quotes the typed
    // text, and the caret is not moved.
    QTest::keyClick(part<QLineEdit>(dialog, "lineField"), Qt::Key_Return);
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_TRUE(host.moves.isEmpty());
}

TEST_F(GoToLineDialogTest, OnlyDigitsCanBeTypedAndEnterJumps)
{
    host.editor.setText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    dialog.showBeside({0, 0});
    QTest::keyClicks(part<QLineEdit>(dialog, "lineField"), "1a-+ x");
    // Sent as a hand-built event to deliver a full-width digit as key text. It is a digit in
    // Unicode, yet the field must drop it; otherwise the text below would not be "12".
    QKeyEvent wide(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("２"));
    QApplication::sendEvent(part<QLineEdit>(dialog, "lineField"), &wide);
    QTest::keyClicks(part<QLineEdit>(dialog, "lineField"), "2");
    EXPECT_EQ(part<QLineEdit>(dialog, "lineField")->text(), QStringLiteral("12"));
    // Backspace must get past the digit filter, or a typing mistake could not be corrected.
    QTest::keyClick(part<QLineEdit>(dialog, "lineField"), Qt::Key_Backspace);
    EXPECT_EQ(part<QLineEdit>(dialog, "lineField")->text(), QStringLiteral("1"));
    QTest::keyClick(part<QLineEdit>(dialog, "lineField"), Qt::Key_Return);
    EXPECT_EQ(host.moves, QList<qint64>{1});
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(part<QLineEdit>(dialog, "lineField"), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(part<QLineEdit>(dialog, "lineField")->text(), QStringLiteral("1")); // kept for the next use
}
