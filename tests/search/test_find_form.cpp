/*
 * Exercises the search form through its controls and click handlers, checking hits by the editor's
 * selection. The fixture joins an editor host, the form and a script of message box answers.
 * Btn_FindClick begins a search and Btn_NextFindClick goes on from the selected hit, while the
 * enabled and default flags of the two buttons show which step comes next. Changes to the options
 * or the text lead back to a new search, but reloading the controls, pressing Enter or moving the
 * focus must not. Box answers are queued ahead of the call that needs them.
 */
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

// Shown both when a first search has no hit and when continuing finds no more, so the tests tell
// the cases apart by the button state.
const QString NotFound = QStringLiteral("検索が終了しました。\r\n検索文字列が見つかりませんでした。");

// The form needs the host's config and main window at construction, so the host must stay declared
// above it. The form is a child of host.main and is destroyed first, which takes it off the
// parent's list before the parent goes.
struct FindFormTest : ::testing::Test
{
    SearchTestHost host;
    TFindForm form{host, host.config, &host.main};
    ScriptedMessageBox boxes;

    // Clears the field and enters the text key by key. Setting the text in one call would skip the
    // key handling that these tests rely on.
    void type(const QString &text)
    {
        form.CB_FindText->lineEdit()->clear();
        QTest::keyClicks(form.CB_FindText->lineEdit(), text);
    }
    qint64 sel() const { return host.RTMain.SelStart(); }
    // Focus moves inside the dialog only while it is the active window.
    bool activate()
    {
        form.activateWindow();
        // A window that is not activated in time gives false, and tests that check focus stop
        // there.
        return QTest::qWaitForWindowActive(&form);
    }
    // True when Next is both enabled and default and Find is neither. Looking at all four flags
    // keeps the mixed state after reopening from passing as this one.
    bool continueState() const
    {
        return !form.Btn_Find->isEnabled() && !form.Btn_Find->isDefault()
               && form.Btn_NextFind->isEnabled() && form.Btn_NextFind->isDefault();
    }
    // True when Find is both enabled and default and Next is neither, as at the start.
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
    // Of the three starts, 0 is the top, 1 the caret and 2 the selection.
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
    // The refusal happens before anything is recorded: the buttons stay as they were and the list
    // stays empty.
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
    // One hit asks the host once to keep the main editor's selection visible.
    EXPECT_EQ(host.keptVisible, QList<TRichEdit *>{&host.RTMain});

    form.Btn_NextFindClick();
    // The hit is at 4: "ab" takes two positions, the line break one and "x" one.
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
    // NextEnabled is set by a hit, not by an attempt, and so remains false here.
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
    // The main text has "abc" too, so the empty selection checked at the end shows that this
    // editor was left out of the search.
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
    // The start is moved off the caret first. Otherwise the change to index 1 made by the upward
    // direction could not be seen.
    form.RG_FindStartPosition->button(0)->click();
    form.RG_Find->button(0)->click();
    EXPECT_EQ(form.RG_FindStartPosition->itemIndex(), 1);
    EXPECT_FALSE(form.RG_FindStartPosition->isEnabled());
    EXPECT_EQ(form.StartPosition, 1);
    EXPECT_EQ(form.Direction, 0);
    form.RG_Find->button(1)->click();
    EXPECT_TRUE(form.RG_FindStartPosition->isEnabled());
    // The group is usable again, but the forced caret start remains and index 0 is not restored.
    EXPECT_EQ(form.RG_FindStartPosition->itemIndex(), 1);
}

TEST_F(FindFormTest, UpwardSearchFromTheCaret)
{
    // The caret is at the end, position 7, so both occurrences lie above it and are met in the
    // order 4, then 0.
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
    // Reopening offers a new search and continuing side by side, with Find taking the Enter key.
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
    // The key adds an "x" to "abc". One character is enough to end the continue state, and
    // FindText holds the new text at once.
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
    // The form is opened with show because showFromMainMenu enables Find again, which would make
    // the check of the continue state fail for another reason.
    form.show(); // LoadOptions sets every control from the members
    EXPECT_TRUE(continueState());
    EXPECT_TRUE(form.CB_StringMach->isChecked());
    EXPECT_EQ(form.RG_FindStartPosition->itemIndex(), 0);
}

TEST_F(FindFormTest, HistoryIsNewestFirstWithoutCaseDuplicates)
{
    host.load("abc def");
    form.showDialog();
    // Answers whatever box comes up, since "ABC" is searched for downward from the hit on "def"
    // and is not found there.
    boxes.answerAnyWith(MessageAnswer::Ok);
    for (const char *text : {"abc", "def", "ABC"}) {
        type(text);
        form.Btn_FindClick();
        form.setNewSearchState();
    }
    QStringList items;
    for (int i = 0; i < form.CB_FindText->count(); ++i)
        items << form.CB_FindText->itemText(i);
    // Three searches leave two entries: "ABC" replaces "abc", from which it differs in case alone,
    // and moves ahead of "def".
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
    // Selects "ab" and leaves the pasted part out, so the copied text differs from what the
    // clipboard held before.
    field->setSelection(0, 2);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("ab"));
}

TEST_F(FindFormTest, NextWithoutAnyTextReportsTheEnd)
{
    host.load("abc");
    boxes.expect(NotFound);
    // The empty field leads to the end message here, whereas Btn_FindClick answers it with a
    // request for a search text.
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
    // Hiding does not end the search, so Next can still be called while the form is hidden.
    EXPECT_TRUE(form.NextEnabled);
}

TEST_F(FindFormTest, EnterAndTheFocusLeavingTheFieldKeepTheSearchGoing)
{
    host.load("abc abc abc abc");
    form.showFromMainMenu();
    ASSERT_TRUE(activate());
    type("abc");
    QLineEdit *field = form.CB_FindText->lineEdit();
    QTest::keyClick(field, Qt::Key_Return); // 検索
    EXPECT_EQ(sel(), 0);
    // The default button has changed after the first hit, so the same key now continues. Taken as
    // a new search, it would select the hit at 0 once more.
    QTest::keyClick(field, Qt::Key_Return); // 次を検索, the text equal to its history entry
    EXPECT_EQ(sel(), 4);
    EXPECT_TRUE(continueState());
    form.CB_bsString->setFocus(); // the focus leaves the field
    ASSERT_TRUE(form.CB_bsString->hasFocus());
    EXPECT_TRUE(continueState());
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    form.Btn_NextFindClick(); // F3 with the dialog hidden
    EXPECT_EQ(sel(), 8);
    form.Btn_NextFindClick();
    EXPECT_EQ(sel(), 12);
    EXPECT_TRUE(form.NextEnabled);
}

TEST_F(FindFormTest, PickingAnotherEntryFromTheListIsAChange)
{
    host.load("abc xyz abc");
    form.showFromMainMenu();
    boxes.answerAnyWith(MessageAnswer::Ok);
    type("xyz");
    form.Btn_FindClick();
    // The form is put back by hand so that the second text is searched for and recorded as a new
    // search.
    form.setNewSearchState();
    type("abc");
    form.Btn_FindClick();
    ASSERT_TRUE(continueState());
    QLineEdit *field = form.CB_FindText->lineEdit();
    QTest::keyClick(field, Qt::Key_Down); // the entry already shown: no change
    EXPECT_EQ(form.CB_FindText->currentText(), QStringLiteral("abc"));
    EXPECT_TRUE(continueState());
    // Moves from the newest entry, "abc", to the older "xyz". The field now differs from the text
    // last searched for, which counts as an edit.
    QTest::keyClick(field, Qt::Key_Down); // the next entry
    EXPECT_EQ(form.CB_FindText->currentText(), QStringLiteral("xyz"));
    EXPECT_TRUE(newSearchState());
    EXPECT_EQ(form.FindText, QStringLiteral("xyz"));
}

TEST_F(FindFormTest, TheTypedLetterCaseStaysWhenTheFocusLeaves)
{
    host.load("abc ABC");
    form.showFromMainMenu();
    ASSERT_TRUE(activate());
    type("abc");
    form.Btn_FindClick();
    form.setNewSearchState();
    form.CB_bsString->click();
    type("ABC");
    // Takes the focus away while the list still holds "abc". A match that ignores case would put
    // that spelling back into the field.
    form.CB_bsString->setFocus();
    ASSERT_TRUE(form.CB_bsString->hasFocus());
    EXPECT_EQ(form.CB_FindText->currentText(), QStringLiteral("ABC"));
    form.CB_FindText->setFocus();
    QTest::keyClick(form.CB_FindText->lineEdit(), Qt::Key_Return);
    // The match at 4 proves that the capitals reached the search, because "abc" would have matched
    // at 0.
    EXPECT_EQ(sel(), 4);
    EXPECT_EQ(form.CB_FindText->itemText(0), QStringLiteral("ABC"));
}

TEST_F(FindFormTest, EveryStepWithinTheSelectionStaysInside)
{
    host.load("abc abc abc");
    // The range from 4 to 7 holds one occurrence. The next one starts at 8, so continuing must
    // report the end instead of leaving the range.
    host.RTMain.select(4, 7);
    form.showFromMainMenu();
    form.RG_FindStartPosition->button(2)->click();
    type("abc");
    form.Btn_FindClick();
    EXPECT_EQ(sel(), 4);
    boxes.expect(NotFound);
    form.Btn_NextFindClick();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(sel(), 4);

    // A new search from the caret afterwards is bounded no more.
    form.RG_FindStartPosition->button(1)->click();
    // This start looks from the beginning of the selection, so the selected hit at 4 is found
    // again before 8 comes within reach.
    form.Btn_FindClick();
    EXPECT_EQ(sel(), 4);
    form.Btn_NextFindClick();
    EXPECT_EQ(sel(), 8);
}

TEST_F(FindFormTest, AnOccurrenceSplitByTheWrapIsFoundAtEveryWidth)
{
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789 abcdefghijklmnopqrstuvwxyz0123456789");
    host.RTMain.resize(200, 100);
    host.RTMain.setWordWrap(true);
    host.RTMain.setRect(1, 0, 60, 100);
    host.load(text);
    ASSERT_GT(host.RTMain.Lines().Count(), 1);
    const qint64 cut = host.RTMain.LineIndex(1);
    ASSERT_GT(cut, 1);
    // Joins the characters on either side of the first wrap, so the hit must begin on one screen
    // line and end on the next. With a cut at 10 this gives "jk", at 9 and, in the repeated half,
    // at 46.
    const QString split = text.mid(cut - 1, 2);
    form.showDialog();
    form.RG_FindStartPosition->button(0)->click();
    type(split);
    form.Btn_FindClick();
    EXPECT_EQ(sel(), cut - 1);
    EXPECT_EQ(host.RTMain.SelLength(), 2);
    form.Btn_NextFindClick(); // the caret now on the lower screen line
    // Looking from the cut onwards skips the first occurrence, which begins one position before
    // it.
    EXPECT_EQ(sel(), text.indexOf(split, cut));

    // The same steps give the same positions at another width and unwrapped.
    for (int right : {90, -1}) {
        SCOPED_TRACE(right);
        if (right < 0)
            host.RTMain.setWordWrap(false);
        else
            host.RTMain.setRect(1, 0, right, 100);
        // Puts the caret back at the top, because the steps before left the second hit selected.
        host.RTMain.setSelStart(0);
        form.setNewSearchState();
        form.Btn_FindClick();
        EXPECT_EQ(sel(), cut - 1);
        form.Btn_NextFindClick();
        EXPECT_EQ(sel(), text.indexOf(split, cut));
    }
}

TEST_F(FindFormTest, AnUpwardSearchFromALowerScreenLineFindsTheSplitOccurrence)
{
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    host.RTMain.resize(200, 100);
    host.RTMain.setWordWrap(true);
    host.RTMain.setRect(1, 0, 60, 100);
    // Starts with the caret behind the last character, so the search has to go up across the
    // break. No character repeats in this text, which leaves one possible hit, at the cut minus
    // one.
    host.load(text, text.size());
    const qint64 cut = host.RTMain.LineIndex(1);
    ASSERT_GT(cut, 1);
    form.showDialog();
    form.RG_Find->button(0)->click();
    type(text.mid(cut - 1, 2));
    form.Btn_FindClick();
    EXPECT_EQ(sel(), cut - 1);
}
