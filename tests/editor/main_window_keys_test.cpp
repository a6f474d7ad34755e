// The main editor driven with real key events: the caret status, the
// insert/overwrite indicator and which keys mark the document modified.
#include "support/DialogParts.h"
#include "editor/MainWindow.h"

#include "platform/Clipboard.h"
#include "platform/MenuItem.h"
#include "textview/TextEdit.h"
#include "search/FindDialog.h"
#include "settings/Settings.h"
#include "support/MainWindowSetupForTests.h"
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

// Each test gets its own temporary folder, settings and shown window. The window reads config
// while it runs, so a test can change a setting after construction, as the auto-indent test does.
class MainWindowKeysTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    Settings config;
    ScriptedMessageBox boxes;
    // Declared last and so destroyed first: the window goes while the settings and the folder it
    // was built with still exist.
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        window = std::make_unique<MainWindow>(config, mainWindowSetupIn(dir));
        window->show();
        window->activateWindow();
        window->mainEditor()->setFocus();
        // Runs the pending show and activation events now, so that they do not mix with the keys a
        // test sends later.
        QApplication::processEvents();
    }
    // Writes the bytes to a.txt and loads that file. A later call in the same test overwrites the
    // same file, so a document still marked modified must be unmarked first or the save prompt
    // appears. A failed ASSERT here leaves this helper only; the test itself goes on.
    void open(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed before the load, because bytes still in QFile's buffer would be absent from the
        // file the window reads.
        f.close();
        ASSERT_TRUE(window->openDocument(path));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(window->mainEditor(), k, m); }
};

} // namespace

TEST_F(MainWindowKeysTest, MovingKeysLeaveALoadedDocumentCleanAndTypingMarksIt)
{
    open("first line\r\nsecond line\r\nthird");
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_F5, Qt::Key_Home, Qt::Key_End})
        key(k);
    EXPECT_FALSE(window->document().markedModified());
    EXPECT_FALSE(window->windowTitle().endsWith(QStringLiteral("（更新）")));
    key(Qt::Key_X);
    EXPECT_TRUE(window->document().markedModified());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" （更新）")));
}

TEST_F(MainWindowKeysTest, TheIndicatorShowsTheControlsInsertOrOverwriteMode)
{
    open("abc");
    EXPECT_EQ(window->statusPanel(2), QStringLiteral("挿入"));
    // Insert alone switches the mode. Ctrl+Insert below must leave it as it is, although the key
    // is the same.
    key(Qt::Key_Insert);
    EXPECT_EQ(window->statusPanel(2), QStringLiteral("上書き"));
    EXPECT_TRUE(window->mainEditor()->overwriteMode());
    key(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(window->statusPanel(2), QStringLiteral("上書き"));
    // Shift+Insert pastes: the control keeps overwriting, and the indicator says so.
    setClipboardText(QStringLiteral("貼"));
    key(Qt::Key_Insert, Qt::ShiftModifier);
    // The paste goes in front of "abc" without replacing the a, even in overwrite mode, and leaves
    // the caret at position 1. That is why the v typed next replaces the a.
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("貼abc"));
    EXPECT_EQ(window->statusPanel(2), QStringLiteral("上書き"));
    key(Qt::Key_V);
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("貼vbc")) << "typing overwrites";
    key(Qt::Key_Insert);
    EXPECT_EQ(window->statusPanel(2), QStringLiteral("挿入"));
    key(Qt::Key_W);
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("貼vwbc")) << "typing inserts";
}

TEST_F(MainWindowKeysTest, ColumnsCountTheCharactersTheUserSees)
{
    // 𠮷 lies outside the BMP: two positions, one character.
    open(QStringLiteral("𠮷野家の牛丼\r\n𠮷𠮷x").toUtf8());
    key(Qt::Key_End);
    // Six characters stand before the caret, so the one-based column is 7. The control counts 2 +
    // 5 = 7 positions from zero, so the two sevens agree by coincidence; the step after Home tells
    // them apart.
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("7文字目"));
    EXPECT_EQ(window->caretColumn(), 7) << "the caret model keeps the control's positions";
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("2文字目"));
    // One press of Right crosses both halves of the surrogate pair: position 2, but column 2
    // rather than 3.
    EXPECT_EQ(window->mainEditor()->selStart(), 2);
    key(Qt::Key_Down);
    key(Qt::Key_End);
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("2行目"));
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("4文字目"));
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    // The second line has 5 positions and 3 characters. Two steps left from its end take x and one
    // whole pair, leaving the caret behind the first 𠮷, hence column 2.
    EXPECT_EQ(window->mainEditor()->selText(), QStringLiteral("𠮷x"));
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("2文字目"));
}

TEST_F(MainWindowKeysTest, TheStatusLabelsShowTheCaretAtTheNextTurnAndBeforeTheyPaint)
{
    open("one\r\ntwo lines\r\nthree");
    auto *line = window->findChild<QLabel *>(QStringLiteral("statusPanel0"));
    auto *column = window->findChild<QLabel *>(QStringLiteral("statusPanel1"));
    ASSERT_TRUE(line && column);
    // Several caret moves in one turn, as repeated search steps make them.
    for (const qsizetype p : {13, 2, 9})
        window->mainEditor()->setSelStart(p);
    // statusPanel() must answer for the last move at once, before the event loop has run. The
    // labels' own texts are compared only after processEvents().
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("2行目"));
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("6文字目"));
    QApplication::processEvents();
    EXPECT_EQ(line->text(), QStringLiteral("2行目"));
    EXPECT_EQ(column->text(), QStringLiteral("6文字目"));
    window->mainEditor()->setSelStart(16);
    // grab() paints the column label without a turn of the event loop, so the line label can be
    // current only if that paint refreshed it too.
    column->grab();
    EXPECT_EQ(line->text(), QStringLiteral("3行目")) << "a panel's paint brings both up to date";
    EXPECT_EQ(column->text(), QStringLiteral("3文字目"));
}

TEST_F(MainWindowKeysTest, ASearchAndTheStatusAgreeOnColumnsOutsideTheBmp)
{
    open(QStringLiteral("𠮷野家の牛丼\r\n𠮷𠮷牛").toUtf8());
    FindDialog find(*window, window.get());
    window->setSearchDialogs(&find, nullptr);
    find.showFromMainMenu();
    part<QComboBox>(find, "findTextBox")->lineEdit()->clear();
    part<QComboBox>(find, "findTextBox")->lineEdit()->insert(QStringLiteral("牛")); // as the input method commits it
    find.startSearch();
    EXPECT_EQ(window->mainEditor()->selText(), QStringLiteral("牛"));
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("5文字目")) << "牛 is the fifth character";
    find.continueSearch();
    EXPECT_EQ(window->mainEditor()->selStart(), 12);
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("2行目"));
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("3文字目"));
    find.hide();
}

TEST_F(MainWindowKeysTest, APasteThatDoesNotFitIsRefusedWholeAndLeavesTheDocumentClean)
{
    open("abc");
    // With 3 of 10 characters used, 7 are free. Eight are refused rather than cut to seven, and
    // the seven pasted further down fill the control exactly.
    window->mainEditor()->setMaxLength(10);
    setClipboardText(QStringLiteral("12345678"));
    boxes.expect(QStringLiteral("貼り付ける文字列が長すぎるため、貼り付けを中断しました。\r\n（あと 7 文字まで入力できます）"));
    window->editCommands().paste();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("abc"));
    EXPECT_FALSE(window->document().markedModified());
    EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("（更新）")));
    EXPECT_TRUE(boxes.allAnswered());
    setClipboardText(QStringLiteral("1234567"));
    window->editCommands().paste();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("1234567abc"));
    EXPECT_TRUE(window->document().markedModified());
}

TEST_F(MainWindowKeysTest, StatusFollowsTheMovingEndOfAKeyboardSelection)
{
    open("0123456789\r\nabcdefghij");
    window->mainEditor()->setSelStart(4);
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Right, Qt::ShiftModifier);
    // The selection runs from 4 to 7 and its moving end is 7, so the column is 8. A status taken
    // from selStart() would stay at 5.
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("8文字目"));
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("7文字目")) << "still the selection's end";
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("1行目"));

    window->mainEditor()->setSelStart(4);
    key(Qt::Key_Left, Qt::ShiftModifier);
    // Now the selection grows leftwards, from 4 to 3, and its start is the moving end: column 4,
    // not the 5 of the fixed end.
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("4文字目"));
    key(Qt::Key_Down);
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("2行目"));
}

TEST_F(MainWindowKeysTest, AutoIndentRepeatsTheLeadingBlanksAsSpaces)
{
    config.setAutoIndent(true);
    open("    abc def");
    window->mainEditor()->setSelStart(8); // before "def"
    key(Qt::Key_Return);
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("    abc \r\n    def"));
    // 8 characters before the caret, one for the break and four for the repeated blanks make 13.
    EXPECT_EQ(window->mainEditor()->selStart(), 13);

    // Without this the open below would meet a modified document and ask whether to save it.
    window->document().setMarkedModified(false);
    open("\t x");
    window->mainEditor()->setSelStart(3);
    key(Qt::Key_Return);
    // The tab and the space before x become two spaces: one space for each leading blank, not a
    // tab's width.
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("\t x\r\n  "));

    config.setAutoIndent(false);
    window->document().setMarkedModified(false);
    open("    abc");
    window->mainEditor()->setSelStart(7);
    key(Qt::Key_Return);
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("    abc\r\n"));
}

TEST_F(MainWindowKeysTest, JumpLineIsAppliedAtTheFirstActivationOnly)
{
    // The window from SetUp() was built without arguments and has already been activated, so the
    // test needs a new one that is given the file and the line.
    window.reset();
    const QString path = dir.filePath(QStringLiteral("j.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("one\r\ntwo\r\nthree\r\nfour");
    f.close();
    window = std::make_unique<MainWindow>(config, mainWindowSetupIn(dir, {QStringLiteral("j.txt"), QStringLiteral("-J:3")}));
    window->show();
    window->activateWindow();
    // The jump waits for the activation, so the caret may be compared only once the window system
    // has reported the window active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->mainEditor()->selStart(), 8) << "the start of line 3 (a break counts one)";
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("3行目"));
    EXPECT_FALSE(window->awaitsFirstActivation());
}

TEST_F(MainWindowKeysTest, EditCommandsFollowTheirEnablingAndKeepOnlyPlainText)
{
    open("hello world");
    // Nothing selected: copy, cut and delete are disabled, their keys do nothing.
    window->updateEditMenu();
    EXPECT_FALSE(window->menuItems().copyItem->isEnabled());
    EXPECT_FALSE(window->menuItems().deleteItem->isEnabled());
    EXPECT_TRUE(window->menuItems().selectAllItem->isEnabled());

    window->mainEditor()->select(0, 5);
    // Different content beforehand, so that "hello" below can only come from the copy.
    setClipboardText(QStringLiteral("old"));
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboardText(), QStringLiteral("hello"));

    // Rich text on the clipboard: only its plain text is pasted, and stays.
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>bold</b>"));
    rich->setText(QStringLiteral("bold"));
    QGuiApplication::clipboard()->setMimeData(rich);
    window->mainEditor()->setSelStart(11);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("hello worldbold"));
    // The paste put the plain text back on the clipboard in place of the rich data, so a later
    // paste elsewhere gets no formatting either.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_TRUE(window->document().markedModified());

    // Undo takes back one step and cannot be repeated.
    window->editCommands().undo();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("hello world"));
    window->updateEditMenu();
    EXPECT_FALSE(window->menuItems().undoItem->isEnabled());

    // 削除 deletes the selection through the key-down path.
    window->document().setMarkedModified(false);
    // The second argument is the end position, not a length: 5 to 11 is " world", which leaves
    // "hello".
    window->mainEditor()->select(5, 11);
    window->editCommands().deleteSelection();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("hello"));
    EXPECT_EQ(window->lastKeyCode(), 46);
    EXPECT_TRUE(window->document().markedModified());
}

TEST_F(MainWindowKeysTest, TheJumpLineIsScrolledIntoView)
{
    window.reset();
    QByteArray text;
    for (int i = 1; i <= 1000; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    QFile f(dir.filePath(QStringLiteral("long.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    window = std::make_unique<MainWindow>(config, mainWindowSetupIn(dir, {QStringLiteral("long.txt"), QStringLiteral("-J:500")}));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("500行目"));
    const QPoint caret = window->mainEditor()->caretPos();
    EXPECT_GE(caret.y(), 0);
    EXPECT_LT(caret.y(), window->mainEditor()->clientHeight());
}
