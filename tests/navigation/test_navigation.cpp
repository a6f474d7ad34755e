#include "support/ScriptedMessageBox.h"

#include "navigation/JampForm.h"
#include "navigation/MarkForm.h"
#include "navigation/NavigationHost.h"
#include "navigation/NavigationRules.h"
#include "platform/PlatformError.h"
#include "platform/richedit/RichEdit.h"
#include "settings/TextConfig.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Host : NavigationHost
{
    QWidget main;
    TRichEdit RTMain{&main};
    QList<qint64> moves;

    QWidget *mainWindow() override { return &main; }
    TRichEdit *mainEditor() override { return &RTMain; }
    void moveCaretToLine(qint64 line) override { moves.append(line); }
};

const QString NoSelection = QStringLiteral("項目が選択されていません\r\n項目を選択してください。");

struct MarkFormTest : ::testing::Test
{
    Host host;
    TTextConfig config;
    TMarkForm form{host, config, &host.main};
    ScriptedMessageBox boxes;

    void markLine(qint64 line)
    {
        config.SetCaretLine(line);
        form.Btn_AddClick();
    }
    void click(int row)
    {
        QListWidgetItem *item = form.lb_MarkList->item(row);
        QTest::mouseClick(form.lb_MarkList->viewport(), Qt::LeftButton, {},
                          form.lb_MarkList->visualItemRect(item).center());
    }
};

} // namespace

TEST(NavigationRules, MarkEntries)
{
    EXPECT_EQ(markEntry(1, "abc"), QStringLiteral("1 - abc"));
    EXPECT_EQ(markEntry(12, ""), QStringLiteral("12 - "));
    EXPECT_TRUE(hasMark({"3 - Abc"}, "3 - aBC"));
    EXPECT_FALSE(hasMark({"3 - Abc"}, "3 - Abcd"));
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
    EXPECT_EQ(markDialogPlace({100, 200}, 140), QPoint(290, 250));
}

TEST_F(MarkFormTest, ControlsInPlace)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("マークジャンプ"));
    EXPECT_EQ(form.size(), QSize(275, 171));
    EXPECT_EQ(form.lb_MarkList->geometry(), QRect(8, 6, 188, 155));
    EXPECT_EQ(form.Btn_Close->geometry(), QRect(206, 137, 65, 25));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.Btn_Jamp->isEnabled());
    EXPECT_FALSE(form.Btn_Del->isEnabled());
    EXPECT_TRUE(form.Btn_Jamp->isDefault());
}

TEST_F(MarkFormTest, AddsEachLineOnceUntilItsTextChanges)
{
    host.RTMain.setText("first\r\n\r\nThird");
    markLine(0);
    markLine(0);
    markLine(1);
    markLine(2);
    EXPECT_EQ(form.marks(), (QStringList{"1 - first", "2 - ", "3 - Third"}));
    host.RTMain.Lines().setLine(2, "THIRD");
    markLine(2); // differs only in case: not added
    host.RTMain.Lines().setLine(2, "changed");
    markLine(2);
    EXPECT_EQ(form.marks().size(), 4);
    EXPECT_EQ(form.marks().last(), QStringLiteral("3 - changed"));
    EXPECT_FALSE(form.Btn_Jamp->isEnabled()); // adding leaves the buttons alone
}

TEST_F(MarkFormTest, AVeryLongLineIsShownCutAndComparedWhole)
{
    const QString longLine = QString(1000000, u'x');
    host.RTMain.setText("short\r\n" + longLine + "\r\n" + longLine + "y");
    markLine(1);
    markLine(2);
    markLine(1); // the same entry again: compared whole, not added
    ASSERT_EQ(form.lb_MarkList->count(), 2);
    EXPECT_EQ(form.marks(), (QStringList{"2 - " + longLine, "3 - " + longLine + "y"}));
    const QString shown = form.lb_MarkList->item(0)->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("2 - xxx")));
    EXPECT_LE(shown.size(), form.lb_MarkList->width());
    form.show();
    click(1);
    form.Btn_JampClick();
    EXPECT_EQ(host.moves, QList<qint64>{3});
}

TEST(NavigationRules, MarkCaptionsCutLongEntriesOnly)
{
    EXPECT_EQ(markCaption("1 - abc", 7), QStringLiteral("1 - abc"));
    EXPECT_EQ(markCaption("1 - abcdef", 7), QStringLiteral("1 - abc"));
    // Never half of a character outside the basic plane.
    EXPECT_EQ(markCaption(QStringLiteral("1 - ab\U0002000B"), 7), QStringLiteral("1 - ab"));
    EXPECT_EQ(markCaption(QStringLiteral("1 - ab\U0002000B"), 8), QStringLiteral("1 - ab\U0002000B"));
}

TEST_F(MarkFormTest, JumpMovesTheMainCaretAndKeepsTheDialog)
{
    host.RTMain.setText("a\nb\nc\nd");
    markLine(3);
    markLine(1);
    form.show();
    click(0);
    EXPECT_TRUE(form.Btn_Jamp->isEnabled());
    EXPECT_TRUE(form.Btn_Del->isEnabled());
    form.Btn_JampClick();
    EXPECT_EQ(host.moves, QList<qint64>{4});
    EXPECT_TRUE(form.isVisible());
}

TEST_F(MarkFormTest, DeletingDisablesTheButtonsOnlyWhenTheListEmpties)
{
    host.RTMain.setText("a\nb");
    markLine(0);
    markLine(1);
    form.show();
    click(0);
    form.Btn_DelClick();
    EXPECT_EQ(form.marks(), QStringList{"2 - b"});
    EXPECT_TRUE(form.Btn_Del->isEnabled());
    EXPECT_TRUE(form.lb_MarkList->selectedItems().isEmpty());

    boxes.expect(NoSelection);
    form.Btn_JampClick();
    EXPECT_EQ(boxes.asked().value(0).caption, QStringLiteral("マークジャンプ"));
    EXPECT_EQ(boxes.asked().value(0).icon, MessageIcon::Warning);
    EXPECT_TRUE(host.moves.isEmpty());

    click(0);
    form.Btn_DelClick();
    EXPECT_TRUE(form.marks().isEmpty());
    EXPECT_FALSE(form.Btn_Del->isEnabled());
    EXPECT_FALSE(form.Btn_Jamp->isEnabled());
}

TEST_F(MarkFormTest, DeleteWithoutSelectionWarns)
{
    host.RTMain.setText("a");
    markLine(0);
    form.show();
    click(0);
    form.clearMarks(); // a document was opened: the buttons stay enabled
    EXPECT_TRUE(form.marks().isEmpty());
    EXPECT_TRUE(form.Btn_Del->isEnabled());
    boxes.expect(NoSelection);
    form.Btn_DelClick();
    EXPECT_TRUE(boxes.allAnswered());
}

TEST_F(MarkFormTest, EscapeCloses)
{
    form.showBeside({10, 20}, 140);
    ASSERT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

namespace {

struct JampFormTest : ::testing::Test
{
    Host host;
    TJampForm form{host, &host.main};
    ScriptedMessageBox boxes;
};

const QString TooFar = QStringLiteral("指定された行数が\r\n本文の行数を越えています。");

} // namespace

TEST_F(JampFormTest, ControlsInPlace)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("指定行"));
    EXPECT_EQ(form.size(), QSize(128, 57));
    EXPECT_EQ(form.Ed_Line->geometry(), QRect(48, 4, 71, 19));
    EXPECT_EQ(form.Ed_Line->maxLength(), 10);
    EXPECT_TRUE(form.Ed_Line->alignment() & Qt::AlignRight);
    EXPECT_TRUE(form.btn_Jamp->isDefault());
}

TEST_F(JampFormTest, ChecksTheNumberAgainstTheLineCount)
{
    struct Case
    {
        const char *text;
        const char *field;
        qint64 moveTo; // -1: no move
        bool warning;
    };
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
        host.RTMain.setText(c.text);
        form.Ed_Line->setText(c.field);
        if (c.warning)
            boxes.expect(TooFar);
        form.btn_JampClick();
        EXPECT_TRUE(boxes.allAnswered());
        EXPECT_EQ(host.moves, c.moveTo < 0 ? QList<qint64>{} : QList<qint64>{c.moveTo});
    }
    const auto &box = boxes.asked().value(0);
    EXPECT_EQ(box.caption, QStringLiteral("指定行"));
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_EQ(box.owner, &form);
}

TEST_F(JampFormTest, ANumberOutsideTheRangeIsAConversionError)
{
    host.RTMain.setText("a");
    form.Ed_Line->setText("9999999999");
    EXPECT_THROW(form.btn_JampClick(), PlatformError);
    // Raised through the button's signal; from the key handler the event
    // dispatch shows it in the standard error box.
    EXPECT_THROW(form.btn_Jamp->click(), PlatformError);
    boxes.expect(QStringLiteral("「9999999999」は行番号として使えません。\r\n"
                                "0 から 2147483647 までの数字で入力してください。"));
    QTest::keyClick(form.Ed_Line, Qt::Key_Return);
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_TRUE(host.moves.isEmpty());
}

TEST_F(JampFormTest, OnlyDigitsCanBeTypedAndEnterJumps)
{
    host.RTMain.setText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    form.showBeside({0, 0});
    QTest::keyClicks(form.Ed_Line, "1a-+ x");
    QKeyEvent wide(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("２"));
    QApplication::sendEvent(form.Ed_Line, &wide);
    QTest::keyClicks(form.Ed_Line, "2");
    EXPECT_EQ(form.Ed_Line->text(), QStringLiteral("12"));
    QTest::keyClick(form.Ed_Line, Qt::Key_Backspace);
    EXPECT_EQ(form.Ed_Line->text(), QStringLiteral("1"));
    QTest::keyClick(form.Ed_Line, Qt::Key_Return);
    EXPECT_EQ(host.moves, QList<qint64>{1});
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(form.Ed_Line, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Ed_Line->text(), QStringLiteral("1")); // kept for the next use
}
