/*
 * Drives the replace dialog against an editor host and checks the resulting text, selection,
 * button state and message boxes. The fixture gives a test its own host, dialog and box script. A
 * typical test loads text, fills the two combo fields by key events, queues the answers and then
 * calls a click handler directly. Answers have to be queued before the click, because the handler
 * asks its questions while it runs. Later steps depend on what earlier ones left behind: the
 * selection, the range being searched and which step button is enabled.
 */
#include "SearchTestHost.h"
#include "support/ScriptedMessageBox.h"

#include "search/ExcForm.h"
#include "search/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString Ask = QStringLiteral("この文字列を置換しますか？");
const QString AskAll = QStringLiteral("全てを置換しますか？");
const QString Ended = QStringLiteral("置換が終了しました。\r\n検索文字列が見つかりませんでした。");

// Builds the summary text, so count(3) gives "3個の置換を行いました。". Zero is a valid argument, since the
// summary appears even when nothing was found.
QString count(int n)
{
    return QString::number(n) + QStringLiteral("個の置換を行いました。");
}

// The host stands before the form because members are built in declaration order and the form's
// constructor takes the host, its config and its main window. Destruction runs the other way, so
// the form goes while those still exist.
struct ExcFormTest : ::testing::Test
{
    SearchTestHost host;
    TExcForm form{host, host.config, &host.main};
    ScriptedMessageBox boxes;

    // Both fields are cleared first because keyClicks inserts into the text already there. Typing
    // as key events makes the line edits report changes as they do for a user. An empty argument
    // leaves its field empty.
    void fill(const QString &find, const QString &replace)
    {
        form.CB_FindText->lineEdit()->clear();
        QTest::keyClicks(form.CB_FindText->lineEdit(), find);
        form.cb_ExcText->lineEdit()->clear();
        QTest::keyClicks(form.cb_ExcText->lineEdit(), replace);
    }
    QString text() const { return host.RTMain.Text(); }
    // Focus moves inside the dialog only while it is the active window.
    bool activate()
    {
        form.activateWindow();
        // Gives false when the window does not become active in time, so tests that rely on focus
        // assert the result.
        return QTest::qWaitForWindowActive(&form);
    }
};

} // namespace

TEST_F(ExcFormTest, ControlsInPlace)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("置換"));
    EXPECT_EQ(form.size(), QSize(324, 228));
    EXPECT_EQ(form.cb_ExcText->geometry(), QRect(74, 41, 233, 20));
    EXPECT_EQ(form.cb_Question->geometry(), QRect(14, 123, 194, 17));
    EXPECT_EQ(form.RG_FindStartPosition->geometry(), QRect(10, 148, 181, 68));
    // Confirmation starts switched on, which is why tests that want to replace without a question
    // click this box once.
    EXPECT_TRUE(form.cb_Question->isChecked());
    EXPECT_FALSE(form.btn_NextExc->isEnabled());
}

TEST_F(ExcFormTest, EmptyFieldsAreRefused)
{
    host.load("abc");
    form.showDialog();
    // Both fields are empty, yet one box is queued: the search text is checked first and the
    // handler stops there. With "a" filled in, the second click gets as far as the check of the
    // replacement.
    boxes.expect(QStringLiteral("検索文字列を入れてください。"));
    form.btn_ExcClick();
    fill("a", "");
    boxes.expect(QStringLiteral("置換文字列を入れてください。"));
    form.btn_ExcClick();
    for (const auto &box : boxes.asked()) {
        EXPECT_EQ(box.caption, QStringLiteral("置換"));
        EXPECT_EQ(box.icon, MessageIcon::Information);
    }
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

TEST_F(ExcFormTest, ConfirmYesReplacesAndSelectsTheReplacement)
{
    host.load("foo x\r\nfoo", 0);
    form.showFromMainMenu();
    fill("foo", "bazz");
    boxes.expect(Ask, MessageAnswer::Yes);
    form.btn_ExcClick();
    EXPECT_EQ(boxes.asked().value(0).buttons, MessageButtons::YesNo);
    EXPECT_EQ(text(), QStringLiteral("bazz x\r\nfoo")); // the rest of the line and its break stay
    EXPECT_EQ(host.RTMain.SelStart(), 0);
    // The selection covers the replacement, so its length is the 4 of "bazz" and not the 3 of
    // "foo".
    EXPECT_EQ(host.RTMain.SelLength(), 4);
    EXPECT_EQ(form.ReplaceCount, 1);
    EXPECT_FALSE(form.btn_Exc->isEnabled());
    EXPECT_TRUE(form.btn_NextExc->isEnabled());
    EXPECT_TRUE(form.NextEnabled);
    EXPECT_EQ(host.keptVisible.size(), 1);

    // The step goes on behind the selected replacement and so meets the "foo" on the second line.
    boxes.expect(Ask, MessageAnswer::Yes);
    form.Btn_NextFindClick();
    EXPECT_EQ(text(), QStringLiteral("bazz x\r\nbazz"));

    boxes.expect(Ended);
    form.Btn_NextFindClick();
    EXPECT_EQ(boxes.asked().last().caption, QStringLiteral("置換終了"));
}

TEST_F(ExcFormTest, ConfirmNoLeavesTheTextAndOffersTheNextOne)
{
    host.load("ab ab");
    form.showDialog();
    fill("ab", "X");
    boxes.expect(Ask, MessageAnswer::No);
    form.btn_ExcClick();
    EXPECT_EQ(text(), QStringLiteral("ab ab"));
    EXPECT_EQ(host.RTMain.SelStart(), 0);
    EXPECT_EQ(host.RTMain.SelLength(), 2);
    EXPECT_EQ(host.keptVisible.size(), 1); // whatever the answer
    // A refused occurrence counts as passed: the search resumes behind the selected "ab" at 0 and
    // replaces the one at 3.
    boxes.expect(Ask, MessageAnswer::Yes);
    form.Btn_NextFindClick();
    EXPECT_EQ(text(), QStringLiteral("ab X"));
}

TEST_F(ExcFormTest, AContinuedStepStepsOverTheReplacement)
{
    host.load("aXa");
    form.showDialog();
    form.cb_Question->click();
    fill("a", "aa");
    form.btn_ExcClick();
    EXPECT_EQ(text(), QStringLiteral("aaXa"));
    // The first step leaves "aa" selected from 0 to 2. Resuming at 2 finds the "a" at 3, while
    // resuming at 1 would hit the second half of the replacement.
    form.Btn_NextFindClick();
    EXPECT_EQ(text(), QStringLiteral("aaXaa"));
    EXPECT_EQ(host.RTMain.SelStart(), 3);
}

TEST_F(ExcFormTest, ReplaceAllFromTheTopWithoutAskingAndKeepsTheControls)
{
    host.load("cat x cat\r\ncat", 14);
    form.showDialog();
    form.RG_Find->button(0)->click(); // upward, which forces "from the caret"
    ASSERT_TRUE(form.cb_Question->isChecked());
    fill("cat", "dog");
    // One question covers the whole run and the summary follows. The question for a single
    // occurrence is not asked, although its check box is on.
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    form.btn_AllExcClick();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(text(), QStringLiteral("dog x dog\r\ndog"));
    // The last replacement stays selected. Nine characters on the first line plus one position for
    // the line break give 10, although the loaded break has two characters.
    EXPECT_EQ(host.RTMain.SelStart(), 10);
    EXPECT_EQ(host.RTMain.SelLength(), 3);
    EXPECT_FALSE(form.ReplaceAllActive);
    // The run goes from the top without asking, against the chosen settings, so the members and
    // the radio group must hold the user's choice again afterwards.
    EXPECT_EQ(form.Direction, 0);
    EXPECT_EQ(form.StartPosition, 1);
    EXPECT_TRUE(form.ConfirmEach);
    EXPECT_EQ(form.RG_Find->itemIndex(), 0);
}

TEST_F(ExcFormTest, ReplaceAllWithoutOccurrencesReportsZero)
{
    host.load("abc", 1);
    form.showDialog();
    fill("zz", "y");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(0));
    form.btn_AllExcClick();
    EXPECT_EQ(boxes.asked().last().caption, QStringLiteral("置換終了"));
    EXPECT_EQ(text(), QStringLiteral("abc"));
    EXPECT_EQ(host.RTMain.SelStart(), 1);
}

TEST_F(ExcFormTest, ReplaceAllAnsweredNoChangesNothing)
{
    host.load("abc");
    form.showDialog();
    boxes.expect(AskAll, MessageAnswer::No);
    form.btn_AllExcClick(); // asked before the fields are checked
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

TEST_F(ExcFormTest, ReplaceAllEndsWhenTheReplacementHoldsTheSearchText)
{
    host.load("a a\nA", 0);
    form.showDialog();
    fill("a", "aa");
    // Case is ignored unless the option is set, so "A" is the third hit. Were the inserted "aa"
    // searched again, the run would keep finding its own output.
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    form.btn_AllExcClick();
    EXPECT_EQ(text(), QStringLiteral("aa aa\naa"));
    EXPECT_EQ(form.ReplaceCount, 3);
}

TEST_F(ExcFormTest, ReplaceAllInTheContinueStateStartsAtTheTop)
{
    host.load("ab ab ab", 0);
    form.showDialog();
    fill("ab", "c");
    // Two refusals leave the text as it was and select the "ab" at 3. A run from there would miss
    // the first one, so a count of 3 proves the start at the top.
    boxes.expect(Ask, MessageAnswer::No).expect(Ask, MessageAnswer::No);
    form.btn_ExcClick();
    form.Btn_NextFindClick(); // the second occurrence is selected now
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    form.btn_AllExcClick();
    EXPECT_EQ(text(), QStringLiteral("c c c"));
    EXPECT_FALSE(form.btn_Exc->isEnabled()); // the buttons keep their state
}

TEST_F(ExcFormTest, ReplaceAllHonoursCaseAndWordOptions)
{
    host.load("Foo foo xfoo\nfoo", 0);
    form.showDialog();
    form.CB_bsString->click();
    form.CB_StringMach->click();
    // "Foo" fails on case and "xfoo" on the word rule, which leaves the "foo" between two blanks
    // as the single hit.
    fill("foo", "bar");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(1));
    form.btn_AllExcClick();
    // "foo" alone on the last line has no blank beside it.
    EXPECT_EQ(text(), QStringLiteral("Foo bar xfoo\nfoo"));
}

TEST_F(ExcFormTest, ReplaceAllIsOneUndoStep)
{
    // Each occurrence comes back as it was written (case ignored here).
    host.load("Ab ab\r\naB", 0);
    form.showDialog();
    fill("ab", "xyz");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    form.btn_AllExcClick();
    EXPECT_EQ(text(), QStringLiteral("xyz xyz\r\nxyz"));
    ASSERT_TRUE(host.RTMain.CanUndo());
    // A single undo has to bring back three different spellings, so the undo data must keep the
    // replaced text itself and not the search text.
    host.RTMain.Undo();
    EXPECT_EQ(text(), QStringLiteral("Ab ab\r\naB"));
    EXPECT_TRUE(host.RTMain.Modified());
    EXPECT_FALSE(host.RTMain.CanUndo());
}

TEST_F(ExcFormTest, TwoHistories)
{
    host.load("a b");
    form.showDialog();
    form.cb_Question->click();
    boxes.answerAnyWith(MessageAnswer::Ok);
    fill("a", "x");
    form.btn_ExcClick();
    // Makes the next click a new search, so that the changed fields are entered in the histories a
    // second time.
    form.setNewSearchState();
    fill("b", "X");
    form.btn_ExcClick();
    EXPECT_EQ(form.CB_FindText->itemText(0), QStringLiteral("b"));
    EXPECT_EQ(form.CB_FindText->count(), 2);
    EXPECT_EQ(form.cb_ExcText->itemText(0), QStringLiteral("X"));
    // "x" and "X" differ in case alone, so the newer one takes the older one's place. The search
    // list holds two entries because "a" and "b" differ.
    EXPECT_EQ(form.cb_ExcText->count(), 1);
}

TEST_F(ExcFormTest, AReplacementInTheStripMarksTheDocumentModified)
{
    host.config.SetCompactActive(true);
    host.load("ab ab", 0, &host.Edt_Comd);
    fill("ab", "c");
    form.cb_Question->click();
    form.Btn_NextFindClick(); // the main menu's Shift+F3 while the strip holds the document
    EXPECT_EQ(host.Edt_Comd.Text(), QStringLiteral("c ab"));
    EXPECT_TRUE(host.config.Modified);
    // Clearing the flag lets the check below prove that replacing all sets it by itself.
    host.config.SetModified(false);
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(1));
    form.btn_AllExcClick();
    EXPECT_EQ(host.Edt_Comd.Text(), QStringLiteral("c c"));
    EXPECT_TRUE(host.config.Modified);
    EXPECT_EQ(host.RTMain.Text(), QString());
}

TEST_F(ExcFormTest, EnterReplacesTheNextOccurrenceNotTheSameOneAgain)
{
    host.load("foo foo");
    form.showFromMainMenu();
    ASSERT_TRUE(activate());
    form.cb_Question->click();
    fill("foo", "foobar");
    QLineEdit *field = form.CB_FindText->lineEdit();
    QTest::keyClick(field, Qt::Key_Return); // 置換
    EXPECT_EQ(text(), QStringLiteral("foobar foo"));
    // "foobar" begins with the search text, so a second Enter that started over at the selection
    // would replace the same place again.
    QTest::keyClick(field, Qt::Key_Return); // 次を置換
    EXPECT_EQ(text(), QStringLiteral("foobar foobar"));
    boxes.expect(Ended);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(text(), QStringLiteral("foobar foobar"));
    form.cb_ExcText->setFocus(); // the focus moving between the fields is no change either
    ASSERT_TRUE(form.cb_ExcText->hasFocus());
    EXPECT_TRUE(form.btn_NextExc->isEnabled());
}

TEST_F(ExcFormTest, StepsWithinTheSelectionStayInsideAsItsEndMoves)
{
    host.load("a a a a");
    host.RTMain.select(0, 5); // the first three
    form.showDialog();
    form.cb_Question->click();
    form.RG_FindStartPosition->button(2)->click();
    fill("a", "bbb");
    form.btn_ExcClick();
    EXPECT_EQ(text(), QStringLiteral("bbb a a a"));
    // The range ends at 5 and grows by 2 with a replacement: 7, 9, then 11. The third "a" has
    // moved to 8 by its turn, beyond the old end, while the fourth at 12 stays outside.
    form.Btn_NextFindClick();
    form.Btn_NextFindClick();
    EXPECT_EQ(text(), QStringLiteral("bbb bbb bbb a"));
    boxes.expect(Ended);
    form.Btn_NextFindClick();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_EQ(text(), QStringLiteral("bbb bbb bbb a"));
}

TEST_F(ExcFormTest, ReplaceAllWithinTheSelectionStaysInside)
{
    host.load("abc abc abc abc");
    host.RTMain.select(11, 4); // the second and third, selected backwards
    form.showDialog();
    form.RG_FindStartPosition->button(2)->click();
    fill("abc", "XXXXX");
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(2));
    form.btn_AllExcClick();
    EXPECT_EQ(text(), QStringLiteral("abc XXXXX XXXXX abc"));
    EXPECT_EQ(form.StartPosition, 2);

    // Continuing a search within a selection: its range, end moved.
    host.load("xy xy xy xy");
    host.RTMain.select(0, 8);
    form.setNewSearchState();
    fill("xy", "xyxy");
    // Refusing selects just the first "xy", so the run that follows cannot take its range from the
    // current selection. It must use the remembered one, whose end moves from 8 to 14.
    boxes.expect(Ask, MessageAnswer::No);
    form.btn_ExcClick();
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(3));
    form.btn_AllExcClick();
    EXPECT_EQ(text(), QStringLiteral("xyxy xyxy xyxy xy"));

    // Nothing selected: nothing replaced.
    host.load("abc", 1);
    form.setNewSearchState();
    boxes.expect(AskAll, MessageAnswer::Yes).expect(count(0));
    form.btn_AllExcClick();
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

TEST_F(ExcFormTest, ReplaceAllCountsTheSameAtEveryWidthAndUnwrapped)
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
    QString replaced = source;
    // Qt's own replace serves as the reference. The replacement is one character longer than the
    // marker, so a position not adjusted after a hit would show up in the comparison.
    replaced.replace(QStringLiteral("@#"), QStringLiteral("%%="));
    host.RTMain.resize(300, 200);
    form.showDialog();
    // A positive number is the right edge for wrapping and -1 turns wrapping off.
    for (int right : {57, 83, -1}) {
        SCOPED_TRACE(right);
        host.RTMain.setWordWrap(right > 0);
        if (right > 0)
            host.RTMain.setRect(1, 0, right, 200);
        host.load(source);
        if (right > 0) {
            // The source has 40 lines, so more than 80 proves that wrapping took place.
            ASSERT_GT(host.RTMain.Lines().Count(), 80);
        }
        fill("@#", "%%=");
        boxes.expect(AskAll, MessageAnswer::Yes).expect(count(int(expected)));
        form.btn_AllExcClick();
        EXPECT_TRUE(boxes.allAnswered());
        EXPECT_EQ(text(), replaced);
    }
}
