#include "SearchTestHost.h"
#include "support/ScriptedMessageBox.h"

#include "platform/Clipboard.h"
#include "search/FindForm.h"
#include "search/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString NotFound = QStringLiteral("検索が終了しました。\r\n検索文字列が見つかりませんでした。");

struct FindFormTest : ::testing::Test
{
    SearchTestHost host;
    TFindForm form{host, host.config, &host.main};
    ScriptedMessageBox boxes;

    void type(const QString &text)
    {
        form.CB_FindText->lineEdit()->clear();
        QTest::keyClicks(form.CB_FindText->lineEdit(), text);
    }
    qint64 sel() const { return host.RTMain.SelStart(); }
    bool continueState() const
    {
        return !form.Btn_Find->isEnabled() && !form.Btn_Find->isDefault()
               && form.Btn_NextFind->isEnabled() && form.Btn_NextFind->isDefault();
    }
    bool newSearchState() const
    {
        return form.Btn_Find->isEnabled() && form.Btn_Find->isDefault()
               && !form.Btn_NextFind->isEnabled() && !form.Btn_NextFind->isDefault();
    }
};

} // namespace

TEST_F(FindFormTest, StartsHiddenInTheNewSearchStateWithItsControlsInPlace)
{
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("検索"));
    EXPECT_EQ(form.size(), QSize(324, 175));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.parentWidget(), &host.main);
    EXPECT_EQ(form.CB_FindText->geometry(), QRect(74, 16, 233, 20));
    EXPECT_EQ(form.Btn_NextFind->geometry(), QRect(228, 68, 83, 18));
    EXPECT_EQ(form.RG_Find->geometry(), QRect(201, 119, 112, 51));
    EXPECT_EQ(form.RG_FindStartPosition->itemIndex(), 1);
    EXPECT_EQ(form.RG_Find->itemIndex(), 1);
    EXPECT_TRUE(newSearchState());
}

TEST_F(FindFormTest, EmptySearchTextIsRefused)
{
    host.load("abc");
    boxes.expect(QStringLiteral("検索文字列を入れてください。"));
    form.Btn_FindClick();
    EXPECT_EQ(boxes.asked().value(0).caption, QStringLiteral("検索"));
    EXPECT_EQ(boxes.asked().value(0).icon, MessageIcon::Information);
    EXPECT_EQ(boxes.asked().value(0).owner, &form);
    EXPECT_TRUE(newSearchState());
    EXPECT_EQ(form.CB_FindText->count(), 0);
}

TEST_F(FindFormTest, FindThenContinueUntilTheEnd)
{
    host.load("ab\r\nxab", 0);
    form.showFromMainMenu();
    type("ab");
    form.Btn_FindClick();
    EXPECT_EQ(sel(), 0);
    EXPECT_EQ(host.RTMain.SelLength(), 2);
    EXPECT_TRUE(continueState());
    EXPECT_TRUE(form.NextEnabled);
    EXPECT_EQ(host.keptVisible, QList<TRichEdit *>{&host.RTMain});

    form.Btn_NextFindClick();
    EXPECT_EQ(sel(), 4);

    boxes.expect(NotFound);
    form.Btn_NextFindClick();
    EXPECT_EQ(boxes.asked().value(0).caption, QStringLiteral("検索終了"));
    EXPECT_EQ(boxes.asked().value(0).icon, MessageIcon::None);
    EXPECT_EQ(sel(), 4); // the selection stays
    EXPECT_EQ(host.RTMain.SelLength(), 2);
    EXPECT_TRUE(continueState());
}

TEST_F(FindFormTest, NotFoundKeepsTheNewSearchState)
{
    host.load("abc", 1);
    form.showFromMainMenu();
    type("zz");
    boxes.expect(NotFound);
    form.Btn_FindClick();
    EXPECT_TRUE(newSearchState());
    EXPECT_FALSE(form.NextEnabled);
    EXPECT_EQ(sel(), 1);
}

TEST_F(FindFormTest, EnterInTheTextFieldSearches)
{
    host.load("xx abc");
    form.showFromMainMenu();
    type("abc");
    QTest::keyClick(form.CB_FindText->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(sel(), 3);
    EXPECT_TRUE(continueState());
    EXPECT_EQ(form.CB_FindText->count(), 1); // the field itself adds nothing to the list
}

TEST_F(FindFormTest, CompactModeSearchesTheStripWithoutScrollingTheMainEditor)
{
    host.load("main abc", 0);
    host.config.SetCompactActive(true);
    host.load("strip abc", 0, &host.Edt_Comd);
    form.showDialog();
    type("abc");
    form.Btn_FindClick();
    EXPECT_EQ(host.Edt_Comd.SelStart(), 6);
    EXPECT_EQ(host.Edt_Comd.SelLength(), 3);
    EXPECT_EQ(host.RTMain.SelLength(), 0);
    EXPECT_TRUE(host.keptVisible.isEmpty());
}

TEST_F(FindFormTest, UpwardForcesTheCaretStartAndGreysTheGroup)
{
    form.showDialog();
    form.RG_FindStartPosition->button(0)->click();
    form.RG_Find->button(0)->click();
    EXPECT_EQ(form.RG_FindStartPosition->itemIndex(), 1);
    EXPECT_FALSE(form.RG_FindStartPosition->isEnabled());
    EXPECT_EQ(form.StartPosition, 1);
    EXPECT_EQ(form.Direction, 0);
    form.RG_Find->button(1)->click();
    EXPECT_TRUE(form.RG_FindStartPosition->isEnabled());
    EXPECT_EQ(form.RG_FindStartPosition->itemIndex(), 1);
}

TEST_F(FindFormTest, UpwardSearchFromTheCaret)
{
    host.load("abc abc", 7);
    form.showDialog();
    form.RG_Find->button(0)->click();
    type("abc");
    form.Btn_FindClick();
    EXPECT_EQ(sel(), 4);
    form.Btn_NextFindClick();
    EXPECT_EQ(sel(), 0);
}

TEST_F(FindFormTest, ReopenedAfterASuccessShowsBothButtonsWithFindAsDefault)
{
    host.load("abc abc");
    form.showFromMainMenu();
    type("abc");
    form.Btn_FindClick();
    form.hide();
    EXPECT_FALSE(form.ShownFromMenu);
    form.showFromMainMenu();
    EXPECT_TRUE(form.ShownFromMenu);
    EXPECT_TRUE(form.Btn_Find->isEnabled());
    EXPECT_TRUE(form.Btn_Find->isDefault());
    EXPECT_TRUE(form.Btn_NextFind->isEnabled());
    EXPECT_EQ(form.CB_FindText->currentText(), QStringLiteral("abc"));
    EXPECT_EQ(host.lastKeyResets, 3); // two commands, one found occurrence
}

TEST_F(FindFormTest, AnyChangeAfterASuccessReturnsToANewSearch)
{
    host.load("abc abc");
    form.showFromMainMenu();
    type("abc");
    form.Btn_FindClick();
    ASSERT_TRUE(continueState());
    form.CB_bsString->click();
    EXPECT_TRUE(newSearchState());
    form.Btn_FindClick();
    ASSERT_TRUE(continueState());
    QTest::keyClick(form.CB_FindText->lineEdit(), Qt::Key_X);
    EXPECT_TRUE(newSearchState());
    EXPECT_EQ(form.FindText, QStringLiteral("abcx"));
}

TEST_F(FindFormTest, LoadingTheOptionsIsNoChange)
{
    host.load("abc abc");
    form.showFromMainMenu();
    form.CB_StringMach->click();
    form.RG_FindStartPosition->button(0)->click();
    type("abc");
    form.Btn_FindClick();
    form.hide();
    form.show(); // LoadOptions sets every control from the members
    EXPECT_TRUE(continueState());
    EXPECT_TRUE(form.CB_StringMach->isChecked());
    EXPECT_EQ(form.RG_FindStartPosition->itemIndex(), 0);
}

TEST_F(FindFormTest, HistoryIsNewestFirstWithoutCaseDuplicates)
{
    host.load("abc def");
    form.showDialog();
    boxes.answerAnyWith(MessageAnswer::Ok);
    for (const char *text : {"abc", "def", "ABC"}) {
        type(text);
        form.Btn_FindClick();
        form.setNewSearchState();
    }
    QStringList items;
    for (int i = 0; i < form.CB_FindText->count(); ++i)
        items << form.CB_FindText->itemText(i);
    EXPECT_EQ(items, (QStringList{"ABC", "def"}));
    EXPECT_EQ(form.CB_FindText->currentText(), QStringLiteral("ABC"));
}

TEST_F(FindFormTest, ClipboardKeysWorkInTheTextField)
{
    form.showDialog();
    QLineEdit *field = form.CB_FindText->lineEdit();
    setClipboardText(QStringLiteral("貼り"));
    type("ab");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("ab貼り")); // pasted once, on release
    field->setSelection(0, 2);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("ab"));
}

TEST_F(FindFormTest, NextWithoutAnyTextReportsTheEnd)
{
    host.load("abc");
    boxes.expect(NotFound);
    form.Btn_NextFindClick();
    EXPECT_TRUE(boxes.allAnswered());
}

TEST_F(FindFormTest, EscapeHidesAndKeepsEverything)
{
    host.load("abc");
    form.showFromMainMenu();
    type("abc");
    form.Btn_FindClick();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.FindText, QStringLiteral("abc"));
    EXPECT_TRUE(form.NextEnabled);
}

TEST_F(FindFormTest, AnOccurrenceSplitByTheWrapIsNotFound)
{
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    host.RTMain.resize(200, 100);
    host.RTMain.setWordWrap(true);
    host.RTMain.setRect(1, 0, 60, 100);
    host.load(text);
    ASSERT_GT(host.RTMain.Lines().Count(), 1);
    const qint64 cut = host.RTMain.LineIndex(1);
    ASSERT_GT(cut, 1);
    form.showDialog();
    form.RG_FindStartPosition->button(0)->click();
    boxes.expect(NotFound);
    type(text.mid(cut - 1, 2));
    form.Btn_FindClick();
    EXPECT_TRUE(boxes.allAnswered());
    type(text.mid(cut, 2));
    form.Btn_FindClick();
    EXPECT_EQ(sel(), cut);
}
