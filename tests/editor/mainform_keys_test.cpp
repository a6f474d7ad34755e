// The main editor driven with real key events: the caret status, the
// insert/overwrite indicator and which keys mark the document modified.
#include "editor/MainForm.h"

#include "platform/Clipboard.h"
#include "platform/MenuItem.h"
#include "platform/richedit/RichEdit.h"
#include "search/FindForm.h"
#include "settings/TextConfig.h"
#include "support/MainFormSetupForTests.h"
#include "support/ScriptedMessageBox.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The form is declared last and so is destroyed first, while the configuration, the boxes and the
// folder it may still use exist. That is why no TearDown is needed here.
class MainFormKeysTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    TTextConfig config;
    ScriptedMessageBox boxes;
    std::unique_ptr<TMainForm> form;

    // Key events need a shown window with the focus in the editor; the events pending from showing
    // and activating are handled before the test begins.
    void SetUp() override
    {
        form = std::make_unique<TMainForm>(config, mainFormSetupIn(dir));
        form->show();
        form->activateWindow();
        form->RTMain->setFocus();
        QApplication::processEvents();
    }
    // Every call rewrites the same a.txt and closes it, so that the bytes are on disk before
    // loading. If the current document is modified, the flag has to be cleared first, or the open
    // would bring up the save prompt. A failed ASSERT leaves only this helper, not the test.
    void open(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(form->OpenDocument(path));
    }
    // Sends a press and a release straight to the editor control. A letter key without Shift types
    // the small letter.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(form->RTMain, k, m); }
};

} // namespace

TEST_F(MainFormKeysTest, MovingKeysLeaveALoadedDocumentCleanAndTypingMarksIt)
{
    open("first line\r\nsecond line\r\nthird");
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_F5, Qt::Key_Home, Qt::Key_End})
        key(k);
    EXPECT_FALSE(config.Modified);
    EXPECT_FALSE(form->windowTitle().endsWith(QStringLiteral("（更新）")));
    key(Qt::Key_X);
    EXPECT_TRUE(config.Modified);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" （更新）")));
}

// Only Insert by itself switches the mode; with Ctrl or Shift it must leave mode and indicator
// alone.
TEST_F(MainFormKeysTest, TheIndicatorShowsTheControlsInsertOrOverwriteMode)
{
    open("abc");
    EXPECT_EQ(form->statusPanel(2), QStringLiteral("挿入"));
    key(Qt::Key_Insert);
    EXPECT_EQ(form->statusPanel(2), QStringLiteral("上書き"));
    EXPECT_TRUE(form->RTMain->overwriteMode());
    key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(form->statusPanel(2), QStringLiteral("上書き"));
    // Shift+Insert pastes: the control keeps overwriting, and the indicator says so.
    setClipboardText(QStringLiteral("貼"));
    // A paste inserts even in overwrite mode: abc stays whole behind 貼. The caret is then at
    // position 1, so the v typed next replaces a.
    key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("貼abc"));
    EXPECT_EQ(form->statusPanel(2), QStringLiteral("上書き"));
    key(Qt::Key_V);
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("貼vbc")) << "typing overwrites";
    key(Qt::Key_Insert);
    EXPECT_EQ(form->statusPanel(2), QStringLiteral("挿入"));
    key(Qt::Key_W);
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("貼vwbc")) << "typing inserts";
}

TEST_F(MainFormKeysTest, ColumnsCountTheCharactersTheUserSees)
{
    // 𠮷 lies outside the BMP: two positions, one character.
    open(QStringLiteral("𠮷野家の牛丼\r\n𠮷𠮷x").toUtf8());
    // The first line has six characters in seven positions. At its end the panel shows 6 + 1 = 7,
    // while the caret model holds the zero-based position, also 7; the two agree here only because
    // one character takes two positions.
    key(Qt::Key_End);
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("7文字目"));
    EXPECT_EQ(config.CaretColumn, 7) << "the caret model keeps the control's positions";
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("2文字目"));
    // One step to the right crosses both halves of the pair, so the caret goes from 0 to 2 and
    // cannot stop in the middle of a character.
    EXPECT_EQ(form->RTMain->SelStart(), 2);
    key(Qt::Key_Down);
    key(Qt::Key_End);
    EXPECT_EQ(form->statusPanel(0), QStringLiteral("2行目"));
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("4文字目"));
    // The two steps take in x and then a whole 𠮷, leaving the caret behind the first 𠮷, at the
    // second character.
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(form->RTMain->SelText(), QStringLiteral("𠮷x"));
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("2文字目"));
}

TEST_F(MainFormKeysTest, TheStatusLabelsShowTheCaretAtTheNextTurnAndBeforeTheyPaint)
{
    open("one\r\ntwo lines\r\nthree");
    auto *line = form->findChild<QLabel *>(QStringLiteral("SBMainPanel0"));
    auto *column = form->findChild<QLabel *>(QStringLiteral("SBMainPanel1"));
    ASSERT_TRUE(line && column);
    // Several caret moves in one turn, as repeated search steps make them.
    for (const qsizetype p : {13, 2, 9})
        form->RTMain->setSelStart(p);
    EXPECT_EQ(form->statusPanel(0), QStringLiteral("2行目"));
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("6文字目"));
    QApplication::processEvents();
    EXPECT_EQ(line->text(), QStringLiteral("2行目"));
    EXPECT_EQ(column->text(), QStringLiteral("6文字目"));
    form->RTMain->setSelStart(16);
    column->grab();
    EXPECT_EQ(line->text(), QStringLiteral("3行目")) << "a panel's paint brings both up to date";
    EXPECT_EQ(column->text(), QStringLiteral("3文字目"));
}

TEST_F(MainFormKeysTest, ASearchAndTheStatusAgreeOnColumnsOutsideTheBmp)
{
    open(QStringLiteral("𠮷野家の牛丼\r\n𠮷𠮷牛").toUtf8());
    TFindForm find(*form, config, form.get());
    // The global pointer is set to a form on the stack, so it is cleared again before this test
    // returns; otherwise it would outlive the object.
    FindForm = &find;
    find.showFromMainMenu();
    find.CB_FindText->lineEdit()->clear();
    find.CB_FindText->lineEdit()->insert(QStringLiteral("牛")); // as the input method commits it
    find.Btn_FindClick();
    EXPECT_EQ(form->RTMain->SelText(), QStringLiteral("牛"));
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("5文字目")) << "牛 is the fifth character";
    find.Btn_NextFindClick();
    EXPECT_EQ(form->RTMain->SelStart(), 12);
    EXPECT_EQ(form->statusPanel(0), QStringLiteral("2行目"));
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("3文字目"));
    find.hide();
    FindForm = nullptr;
}

// Three of ten characters are used, so seven are free. Eight are refused as a whole, not cut to
// fit, and the document stays unmodified; seven fill it exactly.
TEST_F(MainFormKeysTest, APasteThatDoesNotFitIsRefusedWholeAndLeavesTheDocumentClean)
{
    open("abc");
    form->RTMain->setMaxLength(10);
    setClipboardText(QStringLiteral("12345678"));
    boxes.expect(QStringLiteral("貼り付ける文字列が長すぎるため、貼り付けを中断しました。\r\n（あと 7 文字まで入力できます）"));
    form->MMPasteClick();
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("abc"));
    EXPECT_FALSE(config.Modified);
    EXPECT_FALSE(form->windowTitle().contains(QStringLiteral("（更新）")));
    EXPECT_TRUE(boxes.allAnswered());
    setClipboardText(QStringLiteral("1234567"));
    form->MMPasteClick();
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("1234567abc"));
    EXPECT_TRUE(config.Modified);
}

// The status follows the end that moves, not a fixed side of the selection. From 4, three steps
// right reach position 7, shown as 8, and one step back shows 7.
TEST_F(MainFormKeysTest, StatusFollowsTheMovingEndOfAKeyboardSelection)
{
    open("0123456789\r\nabcdefghij");
    form->RTMain->setSelStart(4);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("8文字目"));
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("7文字目")) << "still the selection's end";
    EXPECT_EQ(form->statusPanel(0), QStringLiteral("1行目"));

    // Extending to the left puts the moving end at position 3, shown as 4; the other end of the
    // selection would have shown 5.
    form->RTMain->setSelStart(4);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("4文字目"));
    key(Qt::Key_Down);
    EXPECT_EQ(form->statusPanel(0), QStringLiteral("2行目"));
}

TEST_F(MainFormKeysTest, AutoIndentRepeatsTheLeadingBlanksAsSpaces)
{
    config.SetAutoIndent(true);
    open("    abc def");
    form->RTMain->setSelStart(8); // before "def"
    key(Qt::Key_Return);
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("    abc \r\n    def"));
    // The first line now has eight characters and a break, so the second starts at 9, and four
    // blanks put the caret at 13.
    EXPECT_EQ(form->RTMain->SelStart(), 13);

    // Clears the mark left by the typing, so that the next open does not stop at the save prompt.
    config.SetModified(false);
    open("\t x");
    form->RTMain->setSelStart(3);
    key(Qt::Key_Return);
    // A tab and a space become two spaces: one per leading character, without regard to the width
    // of the tab.
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("\t x\r\n  "));

    config.SetAutoIndent(false);
    config.SetModified(false);
    open("    abc");
    form->RTMain->setSelStart(7);
    key(Qt::Key_Return);
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("    abc\r\n"));
}

TEST_F(MainFormKeysTest, JumpLineIsAppliedAtTheFirstActivationOnly)
{
    // The form from SetUp was built without arguments and has already been activated, so it is
    // replaced by one that receives the file and the jump line.
    form.reset();
    const QString path = dir.filePath(QStringLiteral("j.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("one\r\ntwo\r\nthree\r\nfour");
    f.close();
    form = std::make_unique<TMainForm>(config, mainFormSetupIn(dir, {QStringLiteral("j.txt"), QStringLiteral("-J:3")}));
    form->show();
    form->activateWindow();
    // The jump is made on activation, not in the constructor, so the caret can be checked only
    // after the window has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->RTMain->SelStart(), 8) << "the start of line 3 (a break counts one)";
    EXPECT_EQ(form->statusPanel(0), QStringLiteral("3行目"));
    EXPECT_FALSE(form->FirstActivation);
}

TEST_F(MainFormKeysTest, EditCommandsFollowTheirEnablingAndKeepOnlyPlainText)
{
    open("hello world");
    // Nothing selected: copy, cut and delete are disabled, their keys do nothing.
    form->MEditClick();
    EXPECT_FALSE(form->MMCopy->isEnabled());
    EXPECT_FALSE(form->MMDelete->isEnabled());
    EXPECT_TRUE(form->MMSelectAll->isEnabled());

    form->RTMain->select(0, 5);
    // Known text is put on the clipboard first, so that "hello" found later can only come from the
    // copy.
    setClipboardText(QStringLiteral("old"));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("hello"));

    // Rich text on the clipboard: only its plain text is pasted, and stays.
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>bold</b>"));
    rich->setText(QStringLiteral("bold"));
    // The clipboard takes ownership of the data object, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(rich);
    form->RTMain->setSelStart(11);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("hello worldbold"));
    // The paste also replaces the clipboard's contents by the plain text, so the formatting is
    // gone for later pastes as well.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_TRUE(config.Modified);

    // Undo takes back one step and cannot be repeated.
    form->MMUndoClick();
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("hello world"));
    // Enabling is worked out when the Edit menu opens, so the handler has to run again before Undo
    // is looked at.
    form->MEditClick();
    EXPECT_FALSE(form->MMUndo->isEnabled());

    // 削除 deletes the selection through the key-down path.
    config.SetModified(false);
    form->RTMain->select(5, 11);
    form->MMDeleteClick();
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("hello"));
    EXPECT_EQ(form->LastKey, 46);
    EXPECT_TRUE(config.Modified);
}

TEST_F(MainFormKeysTest, TheJumpLineIsScrolledIntoView)
{
    form.reset();
    QByteArray text;
    for (int i = 1; i <= 1000; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    QFile f(dir.filePath(QStringLiteral("long.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    form = std::make_unique<TMainForm>(config, mainFormSetupIn(dir, {QStringLiteral("long.txt"), QStringLiteral("-J:500")}));
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->statusPanel(0), QStringLiteral("500行目"));
    const QPoint caret = form->RTMain->caretPos();
    EXPECT_GE(caret.y(), 0);
    EXPECT_LT(caret.y(), form->RTMain->clientHeight());
}
