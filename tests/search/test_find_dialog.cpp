/*
 * Drives a FindDialog with key presses, clicks and direct calls, then reads back the selection in
 * the host's editors, the two search buttons and the options the dialog saved. A search has two
 * phases: startSearch begins anew from the current text and options, and after a success
 * continueSearch steps on until a box reports the end. Changing the text or an option leads back
 * to the first phase. Boxes are scripted before the call that raises them. Start position 0 is the
 * top of the text, 1 the caret and 2 the selection; direction 0 is upward and 1 downward.
 */
#include "support/DialogParts.h"
#include "SearchTestHost.h"
#include "support/ScriptedMessageBox.h"

#include "platform/Clipboard.h"
#include "platform/MainMenu.h"
#include "platform/MenuRouter.h"
#include "search/FindDialog.h"
#include "search/RadioButtonGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

const QString NotFound = QStringLiteral("検索が終了しました。\r\n検索文字列が見つかりませんでした。");

struct FindDialogTest : ::testing::Test
{
    // Declared before the dialog, which is built from it and has host.main as its Qt parent.
    // Members are destroyed in reverse order, so the dialog detaches from main before main would
    // delete a child still attached to it.
    SearchTestHost host;
    FindDialog dialog{host, &host.main};
    ScriptedMessageBox boxes;

    // Sends real key events to the inner line edit, so the dialog sees the text change as it would
    // from a user, one character at a time. The clear comes first because keyClicks types at the
    // cursor and would otherwise extend the old text.
    void type(const QString &text)
    {
        part<QComboBox>(dialog, "findTextBox")->lineEdit()->clear();
        QTest::keyClicks(part<QComboBox>(dialog, "findTextBox")->lineEdit(), text);
    }
    qint64 sel() const { return host.editor.selStart(); }
    // Focus moves inside the dialog only while it is the active window.
    bool activate()
    {
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
    // The state after a success: searching on is possible and is what Enter does. Both buttons are
    // checked for enabled and default, because a reopened dialog has a mix that is neither this
    // state nor the new search state.
    bool continueState() const
    {
        return !part<QPushButton>(dialog, "findButton")->isEnabled() && !part<QPushButton>(dialog, "findButton")->isDefault()
               && part<QPushButton>(dialog, "findNextButton")->isEnabled() && part<QPushButton>(dialog, "findNextButton")->isDefault();
    }
    bool newSearchState() const
    {
        return part<QPushButton>(dialog, "findButton")->isEnabled() && part<QPushButton>(dialog, "findButton")->isDefault()
               && !part<QPushButton>(dialog, "findNextButton")->isEnabled() && !part<QPushButton>(dialog, "findNextButton")->isDefault();
    }
};

} // namespace

TEST_F(FindDialogTest, StartsHiddenInTheNewSearchStateWithItsControlsInPlace)
{
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("検索"));
    EXPECT_EQ(dialog.size(), QSize(324, 175));
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dialog.parentWidget(), &host.main);
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->geometry(), QRect(74, 16, 233, 20));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(part<QComboBox>(dialog, "findTextBox"))->text(QAccessible::Name),
              QStringLiteral("検索文字列")) << "the label names the box for a screen reader";
    EXPECT_EQ(part<QPushButton>(dialog, "findNextButton")->geometry(), QRect(228, 68, 83, 18));
    EXPECT_EQ(part<RadioButtonGroup>(dialog, "directionGroup")->geometry(), QRect(201, 119, 112, 51));
    EXPECT_EQ(part<RadioButtonGroup>(dialog, "startPositionGroup")->itemIndex(), 1);
    EXPECT_EQ(part<RadioButtonGroup>(dialog, "directionGroup")->itemIndex(), 1);
    EXPECT_TRUE(newSearchState());
}

// The refused search must leave no trace: the buttons stay as they were and the empty text does
// not enter the history list.
TEST_F(FindDialogTest, EmptySearchTextIsRefused)
{
    host.load("abc");
    boxes.expect(QStringLiteral("検索文字列を入れてください。"));
    dialog.startSearch();
    EXPECT_EQ(boxes.asked().value(0).caption, QStringLiteral("検索"));
    EXPECT_EQ(boxes.asked().value(0).icon, MessageIcon::Information);
    EXPECT_EQ(boxes.asked().value(0).owner, &dialog);
    EXPECT_TRUE(newSearchState());
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->count(), 0);
}

// Positions count the line break as one character although the text holds \r\n: a0 b1 break2 x3 a4
// b5, so the second "ab" is expected at 4 and not at 5.
TEST_F(FindDialogTest, FindThenContinueUntilTheEnd)
{
    host.load("ab\r\nxab", 0);
    dialog.showFromMainMenu();
    type("ab");
    dialog.startSearch();
    EXPECT_EQ(sel(), 0);
    EXPECT_EQ(host.editor.selLength(), 2);
    EXPECT_TRUE(continueState());
    EXPECT_TRUE(dialog.savedOptions().nextEnabled);
    // Comparing the whole list also proves that the first success asked for the caret to be kept
    // visible exactly once, and on the main editor.
    EXPECT_EQ(host.keptVisible, QList<TextEdit *>{&host.editor});

    dialog.continueSearch();
    EXPECT_EQ(sel(), 4);

    boxes.expect(NotFound);
    dialog.continueSearch();
    EXPECT_EQ(boxes.asked().value(0).caption, QStringLiteral("検索終了"));
    EXPECT_EQ(boxes.asked().value(0).icon, MessageIcon::None);
    EXPECT_EQ(sel(), 4); // the selection stays
    EXPECT_EQ(host.editor.selLength(), 2);
    EXPECT_TRUE(continueState());
}

// A failed first search differs from a failed continued one: there is nothing to continue, so the
// Next button stays disabled. The caret must remain at 1, where it was loaded.
TEST_F(FindDialogTest, NotFoundKeepsTheNewSearchState)
{
    host.load("abc", 1);
    dialog.showFromMainMenu();
    type("zz");
    boxes.expect(NotFound);
    dialog.startSearch();
    EXPECT_TRUE(newSearchState());
    EXPECT_FALSE(dialog.savedOptions().nextEnabled);
    EXPECT_EQ(sel(), 1);
}

// By default an editable QComboBox inserts its text into the list on Return. The dialog also
// records the text when it searches, so a count of 1 shows that the entry is not made twice.
TEST_F(FindDialogTest, EnterInTheTextFieldSearches)
{
    host.load("xx abc");
    dialog.showFromMainMenu();
    type("abc");
    QTest::keyClick(part<QComboBox>(dialog, "findTextBox")->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(sel(), 3);
    EXPECT_TRUE(continueState());
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->count(), 1); // the field itself adds nothing to the list
}

// Both editors hold "abc", so a search in the wrong one would succeed too and show up as a
// selection in the main editor. In "strip abc" the match starts at 6, behind five letters and a
// blank.
TEST_F(FindDialogTest, CompactModeSearchesTheStripWithoutScrollingTheMainEditor)
{
    host.load("main abc", 0);
    host.compactModeOn = true;
    host.load("strip abc", 0, &host.stripEditor);
    dialog.showDialog();
    type("abc");
    dialog.startSearch();
    EXPECT_EQ(host.stripEditor.selStart(), 6);
    EXPECT_EQ(host.stripEditor.selLength(), 3);
    EXPECT_EQ(host.editor.selLength(), 0);
    EXPECT_TRUE(host.keptVisible.isEmpty());
}

TEST_F(FindDialogTest, UpwardForcesTheCaretStartAndGreysTheGroup)
{
    dialog.showDialog();
    // The top is chosen first so that the switch to upward has something to override; starting
    // from the default of 1, the forced value could not be told from an untouched one.
    part<RadioButtonGroup>(dialog, "startPositionGroup")->button(0)->click();
    part<RadioButtonGroup>(dialog, "directionGroup")->button(0)->click();
    EXPECT_EQ(part<RadioButtonGroup>(dialog, "startPositionGroup")->itemIndex(), 1);
    EXPECT_FALSE(part<RadioButtonGroup>(dialog, "startPositionGroup")->isEnabled());
    EXPECT_EQ(dialog.savedOptions().startPosition, 1);
    EXPECT_EQ(dialog.savedOptions().direction, 0);
    // Going back to downward frees the group again but does not bring back the earlier choice of
    // 0; the caret start stays.
    part<RadioButtonGroup>(dialog, "directionGroup")->button(1)->click();
    EXPECT_TRUE(part<RadioButtonGroup>(dialog, "startPositionGroup")->isEnabled());
    EXPECT_EQ(part<RadioButtonGroup>(dialog, "startPositionGroup")->itemIndex(), 1);
}

// The caret is behind the last character, so the nearest match upward starts at 4. The next step
// has to look before the start of that selection: looking back from its end at 7 would find the
// same match again.
TEST_F(FindDialogTest, UpwardSearchFromTheCaret)
{
    host.load("abc abc", 7);
    dialog.showDialog();
    part<RadioButtonGroup>(dialog, "directionGroup")->button(0)->click();
    type("abc");
    dialog.startSearch();
    EXPECT_EQ(sel(), 4);
    dialog.continueSearch();
    EXPECT_EQ(sel(), 0);
}

// Hiding ends the state of being shown from the menu but keeps the text and the ability to
// continue. The reopened dialog offers both ways on, with a fresh search as the one that Enter
// starts.
TEST_F(FindDialogTest, ReopenedAfterASuccessShowsBothButtonsWithFindAsDefault)
{
    host.load("abc abc");
    dialog.showFromMainMenu();
    type("abc");
    dialog.startSearch();
    dialog.hide();
    EXPECT_FALSE(dialog.isShownFromMenu());
    dialog.showFromMainMenu();
    EXPECT_TRUE(dialog.isShownFromMenu());
    EXPECT_TRUE(part<QPushButton>(dialog, "findButton")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(dialog, "findButton")->isDefault());
    EXPECT_TRUE(part<QPushButton>(dialog, "findNextButton")->isEnabled());
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->currentText(), QStringLiteral("abc"));
    EXPECT_EQ(host.lastKeyResets, 3); // two commands, one found occurrence
}

// Tries two kinds of change, an option and the text. The saved text follows the typed key at once,
// without a search: "abc" plus the key gives "abcx".
TEST_F(FindDialogTest, AnyChangeAfterASuccessReturnsToANewSearch)
{
    host.load("abc abc");
    dialog.showFromMainMenu();
    type("abc");
    dialog.startSearch();
    ASSERT_TRUE(continueState());
    part<QCheckBox>(dialog, "matchCaseBox")->click();
    EXPECT_TRUE(newSearchState());
    dialog.startSearch();
    ASSERT_TRUE(continueState());
    QTest::keyClick(part<QComboBox>(dialog, "findTextBox")->lineEdit(), Qt::Key_X);
    EXPECT_TRUE(newSearchState());
    EXPECT_EQ(dialog.savedOptions().findText, QStringLiteral("abcx"));
}

// The options are changed before the search, since a click afterwards would itself end the
// continue state. Both are set away from their initial values, so a load that put back the
// defaults would be noticed.
TEST_F(FindDialogTest, LoadingTheOptionsIsNoChange)
{
    host.load("abc abc");
    dialog.showFromMainMenu();
    part<QCheckBox>(dialog, "wholeWordBox")->click();
    part<RadioButtonGroup>(dialog, "startPositionGroup")->button(0)->click();
    type("abc");
    dialog.startSearch();
    dialog.hide();
    dialog.show(); // loadOptions sets every control from the members
    EXPECT_TRUE(continueState());
    EXPECT_TRUE(part<QCheckBox>(dialog, "wholeWordBox")->isChecked());
    EXPECT_EQ(part<RadioButtonGroup>(dialog, "startPositionGroup")->itemIndex(), 0);
}

// The list goes from abc to def, abc and then to ABC, def: an entry that differs only in case is
// replaced by the new spelling and moves to the front. The third search starts behind the "abc" in
// the text and may find nothing, hence the standing answer for any box; the text is recorded all
// the same.
TEST_F(FindDialogTest, HistoryIsNewestFirstWithoutCaseDuplicates)
{
    host.load("abc def");
    dialog.showDialog();
    boxes.answerAnyWith(MessageAnswer::Ok);
    for (const char *text : {"abc", "def", "ABC"}) {
        type(text);
        dialog.startSearch();
        dialog.setNewSearchState();
    }
    QStringList items;
    for (int i = 0; i < part<QComboBox>(dialog, "findTextBox")->count(); ++i)
        items << part<QComboBox>(dialog, "findTextBox")->itemText(i);
    EXPECT_EQ(items, (QStringList{"ABC", "def"}));
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->currentText(), QStringLiteral("ABC"));
}

TEST_F(FindDialogTest, ClipboardKeysWorkInTheTextField)
{
    dialog.showDialog();
    QLineEdit *field = part<QComboBox>(dialog, "findTextBox")->lineEdit();
    setClipboardText(QStringLiteral("貼り"));
    type("ab");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("ab貼り")); // pasted once, on release
    field->setSelection(0, 2);
    // The clipboard still holds the pasted text at this point, so reading "ab" afterwards proves
    // that the copy really took place.
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("ab"));
}

TEST_F(FindDialogTest, ClipboardKeysWorkInTheTextFieldWithTheProgramsMenuRouter)
{
    // As in the program: a main menu whose copy and paste carry Ctrl+C and
    // Ctrl+V and act on the main editor, its shortcuts routed in every window.
    QMainWindow mainWindow;
    auto *menu = new MainMenu(QStringLiteral("mainMenu"), &mainWindow);
    // Collects the menu commands that ran. It must stay empty: with the focus in the dialog's
    // field, Ctrl+C and Ctrl+V belong to the field and not to the main editor.
    QStringList ran;
    MenuItem *edit = menu->add(QStringLiteral("editMenu"), QStringLiteral("編集(&E)"));
    edit->add(QStringLiteral("copyItem"), QStringLiteral("コピー(&C)"), QKeySequence(QStringLiteral("Ctrl+C")),
              [&](QObject *) { ran << QStringLiteral("copy"); });
    edit->add(QStringLiteral("pasteItem"), QStringLiteral("貼り付け(&P)"), QKeySequence(QStringLiteral("Ctrl+V")),
              [&](QObject *) { ran << QStringLiteral("paste"); });
    MenuRouter::instance().setMainMenu(menu);

    dialog.showDialog();
    ASSERT_TRUE(activate());
    QLineEdit *field = part<QComboBox>(dialog, "findTextBox")->lineEdit();
    type("ab");
    // The keys go where the focus really is (the combo box keeps it and
    // hands them on to its field), press and release.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == part<QComboBox>(dialog, "findTextBox") || focus == field);
    setClipboardText(QStringLiteral("貼り"));
    QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("ab貼り")) << "pasted once";
    field->setSelection(0, 2);
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("ab"));
    EXPECT_TRUE(ran.isEmpty()) << ran.join(' ').toStdString();
    // The router is a single shared instance, while the menu belongs to the local mainWindow and
    // goes with it at the end of the test. It has to be let go before that.
    MenuRouter::instance().setMainMenu(nullptr);
}

// Unlike startSearch, continueSearch does not ask for a text when there is none; it reports the
// end of the search.
TEST_F(FindDialogTest, NextWithoutAnyTextReportsTheEnd)
{
    host.load("abc");
    boxes.expect(NotFound);
    dialog.continueSearch();
    EXPECT_TRUE(boxes.allAnswered());
}

TEST_F(FindDialogTest, EscapeHidesAndKeepsEverything)
{
    host.load("abc");
    dialog.showFromMainMenu();
    type("abc");
    dialog.startSearch();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.savedOptions().findText, QStringLiteral("abc"));
    EXPECT_TRUE(dialog.savedOptions().nextEnabled);
}

// The matches lie at 0, 4, 8 and 12, and each step must reach the next one. If Enter, the loss of
// focus or hiding counted as a change, the dialog would fall back to a new search.
TEST_F(FindDialogTest, EnterAndTheFocusLeavingTheFieldKeepTheSearchGoing)
{
    host.load("abc abc abc abc");
    dialog.showFromMainMenu();
    ASSERT_TRUE(activate());
    type("abc");
    QLineEdit *field = part<QComboBox>(dialog, "findTextBox")->lineEdit();
    QTest::keyClick(field, Qt::Key_Return); // 検索
    EXPECT_EQ(sel(), 0);
    QTest::keyClick(field, Qt::Key_Return); // 次を検索, the text equal to its history entry
    EXPECT_EQ(sel(), 4);
    EXPECT_TRUE(continueState());
    part<QCheckBox>(dialog, "matchCaseBox")->setFocus(); // the focus leaves the field
    ASSERT_TRUE(part<QCheckBox>(dialog, "matchCaseBox")->hasFocus());
    EXPECT_TRUE(continueState());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    dialog.continueSearch(); // F3 with the dialog hidden
    EXPECT_EQ(sel(), 8);
    dialog.continueSearch();
    EXPECT_EQ(sel(), 12);
    EXPECT_TRUE(dialog.savedOptions().nextEnabled);
}

// After the two searches the list holds abc, then xyz. The first Down lands on entry 0, whose text
// is already in the field, and the second on entry 1, which is a different text and therefore a
// change.
TEST_F(FindDialogTest, PickingAnotherEntryFromTheListIsAChange)
{
    host.load("abc xyz abc");
    dialog.showFromMainMenu();
    boxes.answerAnyWith(MessageAnswer::Ok);
    type("xyz");
    dialog.startSearch();
    dialog.setNewSearchState();
    type("abc");
    dialog.startSearch();
    ASSERT_TRUE(continueState());
    QLineEdit *field = part<QComboBox>(dialog, "findTextBox")->lineEdit();
    QTest::keyClick(field, Qt::Key_Down); // the entry already shown: no change
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->currentText(), QStringLiteral("abc"));
    EXPECT_TRUE(continueState());
    QTest::keyClick(field, Qt::Key_Down); // the next entry
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->currentText(), QStringLiteral("xyz"));
    EXPECT_TRUE(newSearchState());
    EXPECT_EQ(dialog.savedOptions().findText, QStringLiteral("xyz"));
}

// The history holds "abc" when "ABC" is typed. Were the field to take over the matching entry as
// the focus leaves, the case-sensitive search would look for the wrong spelling and could not
// arrive at 4.
TEST_F(FindDialogTest, TheTypedLetterCaseStaysWhenTheFocusLeaves)
{
    host.load("abc ABC");
    dialog.showFromMainMenu();
    ASSERT_TRUE(activate());
    type("abc");
    dialog.startSearch();
    dialog.setNewSearchState();
    part<QCheckBox>(dialog, "matchCaseBox")->click();
    type("ABC");
    part<QCheckBox>(dialog, "matchCaseBox")->setFocus();
    ASSERT_TRUE(part<QCheckBox>(dialog, "matchCaseBox")->hasFocus());
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->currentText(), QStringLiteral("ABC"));
    part<QComboBox>(dialog, "findTextBox")->setFocus();
    QTest::keyClick(part<QComboBox>(dialog, "findTextBox")->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(sel(), 4);
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->itemText(0), QStringLiteral("ABC"));
}

TEST_F(FindDialogTest, EveryStepWithinTheSelectionStaysInside)
{
    host.load("abc abc abc");
    // The arguments are the two ends, not a start and a length: 4 to 7 covers the second "abc"
    // alone, and the one at 8 lies outside.
    host.editor.select(4, 7);
    dialog.showFromMainMenu();
    part<RadioButtonGroup>(dialog, "startPositionGroup")->button(2)->click();
    type("abc");
    dialog.startSearch();
    EXPECT_EQ(sel(), 4);
    boxes.expect(NotFound);
    dialog.continueSearch();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(sel(), 4);

    // A new search from the caret afterwards is bounded no more.
    part<RadioButtonGroup>(dialog, "startPositionGroup")->button(1)->click();
    // A new search from the caret begins at the start of the selection, so it finds the match at 4
    // again; only the continued step moves on to 8.
    dialog.startSearch();
    EXPECT_EQ(sel(), 4);
    dialog.continueSearch();
    EXPECT_EQ(sel(), 8);
}

TEST_F(FindDialogTest, AnOccurrenceSplitByTheWrapIsFoundAtEveryWidth)
{
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789 abcdefghijklmnopqrstuvwxyz0123456789");
    host.editor.resize(200, 100);
    host.editor.setWordWrap(true);
    host.editor.setRect(1, 0, 60, 100);
    host.load(text);
    ASSERT_GT(host.editor.lines().count(), 1);
    // The first character of the second screen line. The two characters around it form a search
    // text that the wrap tears apart. Were cut 7, that would be "gh", expected at 6 and, 37
    // characters further on, at 43.
    const qint64 cut = host.editor.lineIndex(1);
    ASSERT_GT(cut, 1);
    const QString split = text.mid(cut - 1, 2);
    dialog.showDialog();
    part<RadioButtonGroup>(dialog, "startPositionGroup")->button(0)->click();
    type(split);
    dialog.startSearch();
    EXPECT_EQ(sel(), cut - 1);
    EXPECT_EQ(host.editor.selLength(), 2);
    dialog.continueSearch(); // the caret now on the lower screen line
    EXPECT_EQ(sel(), text.indexOf(split, cut));

    // The same steps give the same positions at another width and unwrapped.
    for (int right : {90, -1}) {
        // The cut of the first width is kept on purpose: wrapping must not affect positions, so
        // the same text has to be found at the same places although the lines now break elsewhere.
        // -1 stands for no wrapping.
        SCOPED_TRACE(right);
        if (right < 0)
            host.editor.setWordWrap(false);
        else
            host.editor.setRect(1, 0, right, 100);
        host.editor.setSelStart(0);
        // The text is not typed again in this round, so nothing else would take the dialog out of
        // the continue state left by the search before.
        dialog.setNewSearchState();
        dialog.startSearch();
        EXPECT_EQ(sel(), cut - 1);
        dialog.continueSearch();
        EXPECT_EQ(sel(), text.indexOf(split, cut));
    }
}

TEST_F(FindDialogTest, AnUpwardSearchFromALowerScreenLineFindsTheSplitOccurrence)
{
    // No character occurs twice, so the pair around the wrap has a single match. The search starts
    // at the very end and has to look across the boundary between two screen lines to find it.
    const QString text = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    host.editor.resize(200, 100);
    host.editor.setWordWrap(true);
    host.editor.setRect(1, 0, 60, 100);
    host.load(text, text.size());
    const qint64 cut = host.editor.lineIndex(1);
    ASSERT_GT(cut, 1);
    dialog.showDialog();
    part<RadioButtonGroup>(dialog, "directionGroup")->button(0)->click();
    type(text.mid(cut - 1, 2));
    dialog.startSearch();
    EXPECT_EQ(sel(), cut - 1);
}
