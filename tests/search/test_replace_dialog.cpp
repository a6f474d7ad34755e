/*
 * Exercises ReplaceDialog on the test host's editors, in single steps through startReplace and
 * continueSearch and in whole runs of replaceAll. A step selects an occurrence, asks if the
 * confirm box is ticked and puts in the replacement; the following step goes on behind it.
 * replaceAll asks one question, works from the top whatever the caret and direction, or inside the
 * selection when that start position is chosen, and closes with a box giving the count. Expected
 * boxes are queued in the order they appear, before the call that raises them; afterwards the
 * text, selection and saved options are compared.
 */
#include "support/DialogParts.h"
#include "SearchTestHost.h"
#include "support/ScriptedMessageBox.h"

#include "search/ReplaceDialog.h"
#include "search/RadioButtonGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

const QString Ask = QStringLiteral("この文字列を置換しますか？");
const QString AskAll = QStringLiteral("全てを置換しますか？");
const QString Ended = QStringLiteral("置換が終了しました。\r\n検索文字列が見つかりませんでした。");

// The text of the box that closes replaceAll. Tests queue it with the number they expect, so a
// wrong count shows as an unexpected message.
QString count(int n)
{
    return QString::number(n) + QStringLiteral("個の置換を行いました。");
}

struct ReplaceDialogTest : ::testing::Test
{
    // Has to precede the dialog, which takes it by constructor and is a Qt child of host.main; the
    // reverse order of destruction removes the dialog first.
    SearchTestHost host;
    ReplaceDialog dialog{host, &host.main};
    ScriptedMessageBox boxes;

    // Types into both fields through key events, so the dialog notices the changes as it would a
    // user's. An empty argument leaves its field cleared.
    void fill(const QString &find, const QString &replace)
    {
        part<QComboBox>(dialog, "findTextBox")->lineEdit()->clear();
        QTest::keyClicks(part<QComboBox>(dialog, "findTextBox")->lineEdit(), find);
        part<QComboBox>(dialog, "replaceTextBox")->lineEdit()->clear();
        QTest::keyClicks(part<QComboBox>(dialog, "replaceTextBox")->lineEdit(), replace);
    }
    QString text() const { return host.editor.text(); }
    // Focus moves inside the dialog only while it is the active window.
    bool activate()
    {
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
};

} // namespace

TEST_F(ReplaceDialogTest, ControlsInPlace)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("置換"));
    EXPECT_EQ(dialog.size(), QSize(324, 228));
    EXPECT_EQ(part<QComboBox>(dialog, "replaceTextBox")->geometry(), QRect(74, 41, 233, 20));
    // The labels name the boxes for a screen reader.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(part<QComboBox>(dialog, "findTextBox"))->text(QAccessible::Name), QStringLiteral("検索文字列"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(part<QComboBox>(dialog, "replaceTextBox"))->text(QAccessible::Name), QStringLiteral("置換文字列"));
    EXPECT_EQ(part<QCheckBox>(dialog, "confirmBox")->geometry(), QRect(14, 123, 194, 17));
    EXPECT_EQ(part<RadioButtonGroup>(dialog, "startPositionGroup")->geometry(), QRect(10, 148, 181, 68));
    EXPECT_TRUE(part<QCheckBox>(dialog, "confirmBox")->isChecked());
    EXPECT_FALSE(part<QPushButton>(dialog, "replaceNextButton")->isEnabled());
}

// The search text is checked first, then the replacement. An empty replacement is refused as well,
// so occurrences cannot be deleted this way.
TEST_F(ReplaceDialogTest, EmptyFieldsAreRefused)
{
    host.load("abc");
    dialog.showDialog();
    boxes.expect(QStringLiteral("検索文字列を入れてください。"));
    dialog.startReplace();
    fill("a", "");
    boxes.expect(QStringLiteral("置換文字列を入れてください。"));
    dialog.startReplace();
    for (const auto &box : boxes.asked()) {
        EXPECT_EQ(box.caption, QStringLiteral("置換"));
        EXPECT_EQ(box.icon, MessageIcon::Information);
    }
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

TEST_F(ReplaceDialogTest, ConfirmYesReplacesAndSelectsTheReplacement)
{
    host.load("foo x\r\nfoo", 0);
    dialog.showFromMainMenu();
    fill("foo", "bazz");
    boxes.expect(Ask, MessageAnswer::Yes);
    dialog.startReplace();
    EXPECT_EQ(boxes.asked().value(0).buttons, MessageButtons::YesNo);
    EXPECT_EQ(text(), QStringLiteral("bazz x\r\nfoo")); // the rest of the line and its break stay
    EXPECT_EQ(host.editor.selStart(), 0);
    // The selection covers the four characters of "bazz", not the three of the text it replaced.
    // The next step relies on this to continue behind the new text.
    EXPECT_EQ(host.editor.selLength(), 4);
    EXPECT_EQ(dialog.replacementCount(), 1);
    EXPECT_FALSE(part<QPushButton>(dialog, "replaceButton")->isEnabled());
    EXPECT_TRUE(part<QPushButton>(dialog, "replaceNextButton")->isEnabled());
    EXPECT_TRUE(dialog.savedOptions().nextEnabled);
    EXPECT_EQ(host.keptVisible.size(), 1);

    boxes.expect(Ask, MessageAnswer::Yes);
    dialog.continueSearch();
    EXPECT_EQ(text(), QStringLiteral("bazz x\r\nbazz"));

    boxes.expect(Ended);
    dialog.continueSearch();
    EXPECT_EQ(boxes.asked().last().caption, QStringLiteral("置換終了"));
}

// Answering No keeps the occurrence selected at 0. The next step must pass over it and offer the
// one at 3, or the same question would come up for ever.
TEST_F(ReplaceDialogTest, ConfirmNoLeavesTheTextAndOffersTheNextOne)
{
    host.load("ab ab");
    dialog.showDialog();
    fill("ab", "X");
    boxes.expect(Ask, MessageAnswer::No);
    dialog.startReplace();
    EXPECT_EQ(text(), QStringLiteral("ab ab"));
    EXPECT_EQ(host.editor.selStart(), 0);
    EXPECT_EQ(host.editor.selLength(), 2);
    EXPECT_EQ(host.keptVisible.size(), 1); // whatever the answer
    boxes.expect(Ask, MessageAnswer::Yes);
    dialog.continueSearch();
    EXPECT_EQ(text(), QStringLiteral("ab X"));
}

// The replacement contains the search text. After the first step "aa" is selected from 0 to 2, so
// the second starts at 2 and finds the "a" at 3. Starting at 1 would replace a character that had
// just been put in.
TEST_F(ReplaceDialogTest, AContinuedStepStepsOverTheReplacement)
{
    host.load("aXa");
    dialog.showDialog();
    part<QCheckBox>(dialog, "confirmBox")->click();
    fill("a", "aa");
    dialog.startReplace();
    EXPECT_EQ(text(), QStringLiteral("aaXa"));
    dialog.continueSearch();
    EXPECT_EQ(text(), QStringLiteral("aaXaa"));
    EXPECT_EQ(host.editor.selStart(), 3);
}

// Upward and "from the caret" are set to show that the run ignores them and then puts them back.
// The confirm box stays ticked, yet there is one question for the whole run and none for the
// single occurrences.
TEST_F(ReplaceDialogTest, ReplaceAllFromTheTopWithoutAskingAndKeepsTheControls)
{
    host.load("cat x cat\r\ncat", 14);
    dialog.showDialog();
    part<RadioButtonGroup>(dialog, "directionGroup")->button(0)->click(); // upward, which forces "from the caret"
    ASSERT_TRUE(part<QCheckBox>(dialog, "confirmBox")->isChecked());
    fill("cat", "dog");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    dialog.replaceAll();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(text(), QStringLiteral("dog x dog\r\ndog"));
    // The last replacement is left selected. Its position is 10: nine characters on the first line
    // and one for the break.
    EXPECT_EQ(host.editor.selStart(), 10);
    EXPECT_EQ(host.editor.selLength(), 3);
    EXPECT_FALSE(dialog.isReplacingAll());
    EXPECT_EQ(dialog.savedOptions().direction, 0);
    EXPECT_EQ(dialog.savedOptions().startPosition, 1);
    EXPECT_TRUE(dialog.confirmsEach());
    EXPECT_EQ(part<RadioButtonGroup>(dialog, "directionGroup")->itemIndex(), 0);
}

TEST_F(ReplaceDialogTest, ReplaceAllWithoutOccurrencesReportsZero)
{
    host.load("abc", 1);
    dialog.showDialog();
    fill("zz", "y");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(0));
    dialog.replaceAll();
    EXPECT_EQ(boxes.asked().last().caption, QStringLiteral("置換終了"));
    EXPECT_EQ(text(), QStringLiteral("abc"));
    // With nothing replaced the caret is not moved, even though the run searched from the top.
    EXPECT_EQ(host.editor.selStart(), 1);
}

TEST_F(ReplaceDialogTest, ReplaceAllAnsweredNoChangesNothing)
{
    host.load("abc");
    dialog.showDialog();
    boxes.expect(AskAll, MessageAnswer::No);
    dialog.replaceAll(); // asked before the fields are checked
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

// Each replacement brings in new matches, so the run ends only because it goes on behind the
// inserted text. Case is ignored by default, which makes "A" the third occurrence, and the single
// \n stays as it is.
TEST_F(ReplaceDialogTest, ReplaceAllEndsWhenTheReplacementHoldsTheSearchText)
{
    host.load("a a\nA", 0);
    dialog.showDialog();
    fill("a", "aa");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    dialog.replaceAll();
    EXPECT_EQ(text(), QStringLiteral("aa aa\naa"));
    EXPECT_EQ(dialog.replacementCount(), 3);
}

TEST_F(ReplaceDialogTest, ReplaceAllInTheContinueStateStartsAtTheTop)
{
    host.load("ab ab ab", 0);
    dialog.showDialog();
    fill("ab", "c");
    // Two refusals leave the selection on the second occurrence with nothing replaced. The count
    // of 3 then proves that the run also takes in the occurrences before it.
    boxes.expect(Ask, MessageAnswer::No).expect(Ask, MessageAnswer::No);
    dialog.startReplace();
    dialog.continueSearch(); // the second occurrence is selected now
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    dialog.replaceAll();
    EXPECT_EQ(text(), QStringLiteral("c c c"));
    EXPECT_FALSE(part<QPushButton>(dialog, "replaceButton")->isEnabled()); // the buttons keep their state
}

// Matching case rules out "Foo", and whole words rule out "xfoo". The "foo" at 4 has a blank on
// both sides and is replaced.
TEST_F(ReplaceDialogTest, ReplaceAllHonoursCaseAndWordOptions)
{
    host.load("Foo foo xfoo\nfoo", 0);
    dialog.showDialog();
    part<QCheckBox>(dialog, "matchCaseBox")->click();
    part<QCheckBox>(dialog, "wholeWordBox")->click();
    fill("foo", "bar");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(1));
    dialog.replaceAll();
    // "foo" alone on the last line has no blank beside it.
    EXPECT_EQ(text(), QStringLiteral("Foo bar xfoo\nfoo"));
}

TEST_F(ReplaceDialogTest, ReplaceAllIsOneUndoStep)
{
    // Each occurrence comes back as it was written (case ignored here).
    host.load("Ab ab\r\naB", 0);
    dialog.showDialog();
    fill("ab", "xyz");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    dialog.replaceAll();
    EXPECT_EQ(text(), QStringLiteral("xyz xyz\r\nxyz"));
    ASSERT_TRUE(host.editor.canUndo());
    host.editor.undo();
    EXPECT_EQ(text(), QStringLiteral("Ab ab\r\naB"));
    EXPECT_TRUE(host.editor.modified());
    // One undo takes back all three replacements and leaves nothing more to undo. The document
    // still counts as modified, although its text is the original again.
    EXPECT_FALSE(host.editor.canUndo());
}

// The two fields keep separate lists. The search list gets a and b; in the other one "X" takes the
// place of "x", since entries that differ only in case count as the same.
TEST_F(ReplaceDialogTest, TwoHistories)
{
    host.load("a b");
    dialog.showDialog();
    part<QCheckBox>(dialog, "confirmBox")->click();
    boxes.answerAnyWith(MessageAnswer::Ok);
    fill("a", "x");
    dialog.startReplace();
    dialog.setNewSearchState();
    fill("b", "X");
    dialog.startReplace();
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->itemText(0), QStringLiteral("b"));
    EXPECT_EQ(part<QComboBox>(dialog, "findTextBox")->count(), 2);
    EXPECT_EQ(part<QComboBox>(dialog, "replaceTextBox")->itemText(0), QStringLiteral("X"));
    EXPECT_EQ(part<QComboBox>(dialog, "replaceTextBox")->count(), 1);
}

// The dialog is never shown here, and continueSearch is the first call it gets, so a step has to
// work without startReplace before it.
TEST_F(ReplaceDialogTest, AReplacementInTheStripMarksTheDocumentModified)
{
    host.compactModeOn = true;
    host.load("ab ab", 0, &host.stripEditor);
    fill("ab", "c");
    part<QCheckBox>(dialog, "confirmBox")->click();
    dialog.continueSearch(); // the main menu's Shift+F3 while the strip holds the document
    EXPECT_EQ(host.stripEditor.text(), QStringLiteral("c ab"));
    EXPECT_TRUE(host.markedModified);
    // Cleared so that the check further down can only be met by replaceAll itself. The confirm box
    // is off by now, but replaceAll still asks its own question.
    host.markedModified = false;
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(1));
    dialog.replaceAll();
    EXPECT_EQ(host.stripEditor.text(), QStringLiteral("c c"));
    EXPECT_TRUE(host.markedModified);
    EXPECT_EQ(host.editor.text(), QString());
}

// The first replacement, "foobar", begins with the search text. The second Enter must go on at 6,
// behind it, and not turn it into "foobarbar".
TEST_F(ReplaceDialogTest, EnterReplacesTheNextOccurrenceNotTheSameOneAgain)
{
    host.load("foo foo");
    dialog.showFromMainMenu();
    ASSERT_TRUE(activate());
    part<QCheckBox>(dialog, "confirmBox")->click();
    fill("foo", "foobar");
    QLineEdit *field = part<QComboBox>(dialog, "findTextBox")->lineEdit();
    QTest::keyClick(field, Qt::Key_Return); // 置換
    EXPECT_EQ(text(), QStringLiteral("foobar foo"));
    QTest::keyClick(field, Qt::Key_Return); // 次を置換
    EXPECT_EQ(text(), QStringLiteral("foobar foobar"));
    boxes.expect(Ended);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(text(), QStringLiteral("foobar foobar"));
    part<QComboBox>(dialog, "replaceTextBox")->setFocus(); // the focus moving between the fields is no change either
    ASSERT_TRUE(part<QComboBox>(dialog, "replaceTextBox")->hasFocus());
    EXPECT_TRUE(part<QPushButton>(dialog, "replaceNextButton")->isEnabled());
}

// The arguments of select are its two ends. Every replacement adds two characters, so the end of
// the range has to move from 5 to 7, 9 and 11. With a fixed end of 5, the third "a", by then at 8,
// would be missed; the last one, at 12, stays outside.
TEST_F(ReplaceDialogTest, StepsWithinTheSelectionStayInsideAsItsEndMoves)
{
    host.load("a a a a");
    host.editor.select(0, 5); // the first three
    dialog.showDialog();
    part<QCheckBox>(dialog, "confirmBox")->click();
    part<RadioButtonGroup>(dialog, "startPositionGroup")->button(2)->click();
    fill("a", "bbb");
    dialog.startReplace();
    EXPECT_EQ(text(), QStringLiteral("bbb a a a"));
    dialog.continueSearch();
    dialog.continueSearch();
    EXPECT_EQ(text(), QStringLiteral("bbb bbb bbb a"));
    boxes.expect(Ended);
    dialog.continueSearch();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(text(), QStringLiteral("bbb bbb bbb a"));
}

TEST_F(ReplaceDialogTest, ReplaceAllWithinTheSelectionStaysInside)
{
    host.load("abc abc abc abc");
    // From 11 back to 4: the range must be the same as for a forward selection. Its end moves from
    // 11 to 15 as two replacements each add two characters.
    host.editor.select(11, 4); // the second and third, selected backwards
    dialog.showDialog();
    part<RadioButtonGroup>(dialog, "startPositionGroup")->button(2)->click();
    fill("abc", "XXXXX");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(2));
    dialog.replaceAll();
    EXPECT_EQ(text(), QStringLiteral("abc XXXXX XXXXX abc"));
    EXPECT_EQ(dialog.savedOptions().startPosition, 2);

    // Continuing a search within a selection: its range, end moved.
    host.load("xy xy xy xy");
    host.editor.select(0, 8);
    dialog.setNewSearchState();
    fill("xy", "xyxy");
    // The refused step narrows the editor's selection to the first "xy". The following replaceAll
    // must still use the range from 0 to 8 that the step began with, which holds three
    // occurrences.
    boxes.expect(Ask, MessageAnswer::No);
    dialog.startReplace();
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    dialog.replaceAll();
    EXPECT_EQ(text(), QStringLiteral("xyxy xyxy xyxy xy"));

    // Nothing selected: nothing replaced.
    host.load("abc", 1);
    dialog.setNewSearchState();
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(0));
    dialog.replaceAll();
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

TEST_F(ReplaceDialogTest, ReplaceAllCountsTheSameAtEveryWidthAndUnwrapped)
{
    // Markers all over lines of different lengths, so that the wrap splits
    // some of them at each width.
    QString source;
    for (int line = 0; line < 40; ++line) {
        for (int word = 0; word < line % 7 + 2; ++word)
            source += QString(word + line % 5 + 1, QChar(u'a' + (line + word) % 26)) + QStringLiteral("@#");
        source += QStringLiteral("\r\n");
    }
    const qsizetype expected = source.count(QStringLiteral("@#"));
    // The expected text comes from QString's own replace, which knows nothing of screen lines. The
    // replacement is one character longer than the marker, so the wrap shifts while the run is
    // under way.
    QString replaced = source;
    replaced.replace(QStringLiteral("@#"), QStringLiteral("%%="));
    host.editor.resize(300, 200);
    dialog.showDialog();
    for (int right : {57, 83, -1}) {
        SCOPED_TRACE(right);
        host.editor.setWordWrap(right > 0);
        if (right > 0)
            host.editor.setRect(1, 0, right, 200);
        host.load(source);
        if (right > 0) {
            // Guards the test itself: without plenty of wrapped lines, hardly any marker would be
            // split and the comparison would prove little.
            ASSERT_GT(host.editor.lines().count(), 80);
        }
        fill("@#", "%%=");
        boxes.expect(AskAll, MessageAnswer::Yes).expect(count(int(expected)));
        dialog.replaceAll();
        EXPECT_TRUE(boxes.allAnswered());
        EXPECT_EQ(text(), replaced);
    }
}
