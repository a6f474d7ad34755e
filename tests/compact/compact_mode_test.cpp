/*
 * Drives a real main window, its one-line strip and the search dialogs through the compact mode,
 * with the tray, work area, shell and message boxes replaced by fakes. Tests build the window with
 * create(), usually put text in the main editor, enter the mode, act on the strip and leave again,
 * checking text, caret, modified mark and geometry on both sides. While the mode is active both
 * editors show one document object, so an edit in either is seen in the other. Two flags are kept
 * apart throughout: the control's own modified flag and the document's mark shown in the title.
 */
#include "support/DialogParts.h"
#include "compact/CompactStrip.h"
#include "compact/TrayIcon.h"
#include "editor/MainWindow.h"

#include "support/FakeDialogs.h"
#include "support/FakeNotifyShell.h"
#include "support/FakeShell.h"
#include "support/FakeWorkArea.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessageBox.h"
#include "platform/MenuItem.h"
#include "platform/MenuRouter.h"
#include "textview/TextEdit.h"
#include "textview/TextEditAccessible.h"
#include "search/ReplaceDialog.h"
#include "search/FindDialog.h"
#include "settings/SettingsDialog.h"
#include "settings/Settings.h"
#include "platform/Colors.h"
#include "platform/TaskList.h"
#include "search/RadioButtonGroup.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CompactModeTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    Settings config;
    ScriptedMessageBox boxes;
    FakeDialogs dialogs;
    FakeShell shellFake;
    FakeNotifyShell tray;
    // Starts out as a work area 1280 wide and 770 high, the numbers behind the rectangles expected
    // below.
    FakeWorkArea screen;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ReplaceDialog> exc;
    std::unique_ptr<FindDialog> find;

    CompactStrip *strip() const { return window->compactStrip(); }
    TextEdit *edit() const { return window->compactStrip()->editor(); }

    // Returns the cleaned path for use as a program argument. The check is an EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir::cleanPath(dir.filePath(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Not part of SetUp, so that a test can first write HEdit.Ini, take the tray away or queue a
    // message box. Constructing the window loads the ini file into config, so stored values have
    // to be on disk before this call. The dialogs need the window to exist and are handed back to
    // it last.
    void create(const QStringList &args = {})
    {
        MainWindowSetup s;
        s.settingsPath = QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini")));
        s.environment.defaultDirectory = dir.path() + QLatin1Char('/');
        s.environment.workArea = screen.available;
        s.arguments = args;
        s.currentDir = dir.path();
        window = std::make_unique<MainWindow>(config, s);
        exc = std::make_unique<ReplaceDialog>(*window, window.get());
        find = std::make_unique<FindDialog>(*window, window.get());
        window->setSearchDialogs(find.get(), exc.get());
    }

    // A release as the control reports it after a press of the same key.
    void pressAndRelease(quint16 vkey, Qt::KeyboardModifiers shift = {})
    {
        // The key handlers are called directly and no key event reaches the edit control, so a
        // mark seen afterwards comes from the key rules and not from a text change. k is set again
        // before the release so that nothing the key-down handler does to it carries over.
        quint16 k = vkey;
        strip()->stripEditorKeyDown(k, shift);
        k = vkey;
        strip()->stripEditorKeyUp(k, shift);
    }

    void TearDown() override
    {
        // The dialogs were built on the window, so they are destroyed before it.
        find.reset();
        exc.reset();
        window.reset();
        // A box that was expected but did not come up fails the test here, with the texts listed.
        EXPECT_TRUE(boxes.allAnswered()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
};

TEST_F(CompactModeTest, EnteringMovesTextCaretAndWrapIntoTheStrip)
{
    config.setWordWrap(true);
    const QString path = write(QStringLiteral("a.txt"), QByteArray("first line\r\nsecond line\r\nthird"));
    create({path});
    window->show();
    window->mainEditor()->setWordWrap(true);
    window->mainEditor()->setSelStart(15);
    window->document().setMarkedModified(true);
    config.setCompactWordWrap(true);

    window->menuItems().compactModeItem->click();

    EXPECT_TRUE(window->compactActive());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(strip()->isVisible());
    // The main editor's wrap is switched off for the time of the mode and is expected back after
    // leaving, while the strip takes its wrap from the compact setting.
    EXPECT_FALSE(window->mainEditor()->wordWrap());
    EXPECT_TRUE(edit()->wordWrap());
    EXPECT_EQ(edit()->text(), QStringLiteral("first line\r\nsecond line\r\nthird"));
    EXPECT_EQ(edit()->selStart(), 15);
    EXPECT_EQ(window->caretLine(), 1);
    EXPECT_EQ(window->caretColumn(), 4);
    EXPECT_EQ(strip()->caretHint(), QStringLiteral("2行目:5文字目"));
    EXPECT_TRUE(window->document().markedModified());
    EXPECT_TRUE(strip()->trayIcon()->isRegistered());
    EXPECT_EQ(tray.icons.first().tip, QStringLiteral("ひそりエディタ"));
    // Full width against the bottom of the work area.
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 770 - strip()->height(), 1280, strip()->height()));

    // Ctrl+M in the strip leaves the mode through its popup menu's shortcut.
    EXPECT_TRUE(MenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::CTRL, Qt::Key_M)));
    EXPECT_FALSE(window->compactActive());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_TRUE(window->mainEditor()->wordWrap());
    EXPECT_TRUE(tray.icons.isEmpty());
    EXPECT_EQ(edit()->textLength(), 0);
    EXPECT_TRUE(window->document().markedModified());
}

TEST_F(CompactModeTest, TextTypedInTheStripComesBackAndMarksTheDocument)
{
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("abc"));
    // Cleared after setText so that a mark seen later can only stem from what happens in the
    // strip.
    window->document().setMarkedModified(false);
    window->mainEditor()->setSelStart(1);
    window->enterCompactMode();
    EXPECT_FALSE(window->document().markedModified());

    // Moves the caret to the end, away from the 1 brought in from the main window. After typing it
    // is put at 2, a third value, so the position found after leaving must have come from the
    // strip.
    edit()->setSelStart(3);
    QTest::keyClick(edit(), Qt::Key_X);
    EXPECT_TRUE(window->document().markedModified());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("（更新）")));
    edit()->setSelStart(2);

    strip()->leaveMode();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("abcx"));
    EXPECT_EQ(window->mainEditor()->selStart(), 2);
    EXPECT_TRUE(window->document().markedModified());
}

TEST_F(CompactModeTest, AnInsertionByAScreenReaderInTheStripMarksTheDocument)
{
    installTextEditAccessibility();
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("abc"));
    window->document().setMarkedModified(false);
    window->enterCompactMode();
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(edit());
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->editableTextInterface(), nullptr);
    EXPECT_FALSE(reader->state().multiLine) << "the strip shows one line";
    EXPECT_EQ(reader->text(QAccessible::Name), window->windowTitle()) << "named as the main window names the document";
    // The text arrives through the accessibility interface, without a key press or an input method
    // event, so the mark has to follow from the change of the text itself.
    reader->editableTextInterface()->insertText(3, QStringLiteral("x"));
    EXPECT_TRUE(window->document().markedModified());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("（更新）")));
    EXPECT_EQ(reader->text(QAccessible::Name), window->windowTitle());
    strip()->leaveMode();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("abcx"));
    EXPECT_TRUE(window->document().markedModified());
}

// The strip and the main window show one document: nothing is copied on the
// way in or out, so the undo history and the control's modified flag stay,
// and an edit in one keeps the other's caret on its text.
TEST_F(CompactModeTest, BothEditorsShowOneDocumentWhoseUndoAndModifiedFlagSurviveTheSwitch)
{
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("one two"));
    // select takes a start and an end, so 3, 3 is an empty selection and the next line inserts:
    // "one two" becomes "one! two" with one step to undo.
    window->mainEditor()->select(3, 3);
    window->mainEditor()->setSelText(QStringLiteral("!"));
    ASSERT_TRUE(window->mainEditor()->canUndo());
    // Position 7 is before the last letter of "one! two". The x typed at position 0 in the strip
    // pushes it to 8.
    window->mainEditor()->setSelStart(7);

    window->enterCompactMode();
    // Compares addresses: it is the same document object, not an equal copy. After leaving the
    // addresses differ again, because the strip's editor goes back to an empty document of its
    // own.
    EXPECT_EQ(&edit()->document(), &window->mainEditor()->document());
    EXPECT_TRUE(edit()->canUndo());
    EXPECT_TRUE(edit()->modified());
    edit()->setSelStart(0);
    QTest::keyClick(edit(), Qt::Key_X);
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("xone! two"));
    // The main window's caret moved with the text before it.
    EXPECT_EQ(window->mainEditor()->selStart(), 8);

    strip()->leaveMode();
    EXPECT_NE(&edit()->document(), &window->mainEditor()->document());
    EXPECT_EQ(edit()->textLength(), 0);
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("xone! two"));
    EXPECT_TRUE(window->mainEditor()->modified());
    // The first undo takes back the x typed in the strip, the second the "!" inserted before
    // entering, so the history runs through the switch in one piece.
    window->mainEditor()->undo();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("one! two"));
    window->mainEditor()->undo();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("one two"));
}

TEST_F(CompactModeTest, EnteringAndLeavingWithoutTypingKeepsModified)
{
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("text"));
    // Both values are tried, since a switch that simply set or cleared the mark would pass with
    // one of them.
    for (bool modified : {false, true}) {
        window->document().setMarkedModified(modified);
        window->enterCompactMode();
        EXPECT_EQ(window->document().markedModified(), modified);
        strip()->leaveMode();
        EXPECT_EQ(window->document().markedModified(), modified);
        EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("text"));
    }
}

TEST_F(CompactModeTest, FindAndReplaceDialogsCloseOnEnteringAndFindOnLeaving)
{
    create();
    window->show();
    find->show();
    exc->show();
    window->enterCompactMode();
    EXPECT_FALSE(find->isVisible());
    EXPECT_FALSE(exc->isVisible());
    // Shown again inside the mode, so the check after leaving tests a dialog opened from there and
    // not the one closed on entering.
    find->show();
    strip()->leaveMode();
    EXPECT_FALSE(find->isVisible());
}

TEST_F(CompactModeTest, GoToLineAndMarksDialogsGoWithTheMainWindowAndComeBack)
{
    create();
    window->show();
    window->openGoToLineDialog();
    window->openMarksDialog();
    // The two dialogs are looked up by object name among the window's children, and the pointers
    // stay good over both rounds because the dialogs are hidden and shown, not rebuilt.
    QWidget *goToLine = window->findChild<QWidget *>(QStringLiteral("goToLineDialog"));
    QWidget *marks = window->findChild<QWidget *>(QStringLiteral("marksDialog"));
    ASSERT_TRUE(goToLine && marks);
    ASSERT_TRUE(goToLine->isVisible() && marks->isVisible());
    window->enterCompactMode();
    EXPECT_FALSE(goToLine->isVisible());
    EXPECT_FALSE(marks->isVisible());
    strip()->leaveMode();
    EXPECT_TRUE(goToLine->isVisible());
    EXPECT_TRUE(marks->isVisible());

    // Only those that were open come back.
    goToLine->hide();
    window->enterCompactMode();
    strip()->leaveMode();
    EXPECT_FALSE(goToLine->isVisible());
    EXPECT_TRUE(marks->isVisible());
}

TEST_F(CompactModeTest, EnteringTwiceKeepsTheStripsText)
{
    config.setStartCompact(false);
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("old"));
    window->enterCompactMode();
    // Changed after entering, so that a second entry which loaded the strip afresh with "old"
    // would show.
    edit()->setText(QStringLiteral("new"));
    window->startCompactMode();
    EXPECT_EQ(edit()->text(), QStringLiteral("new"));
}

TEST_F(CompactModeTest, StripWordWrapFollowsTheSettingEitherWay)
{
    create();
    window->show();
    // Set against the setting on purpose: entering has to switch the wrap off, not just leave it
    // as it was.
    edit()->setWordWrap(true);
    config.setCompactWordWrap(false);
    window->enterCompactMode();
    EXPECT_FALSE(edit()->wordWrap());
}

TEST_F(CompactModeTest, WithoutATrayTheStripStillShowsAndCannotBeHidden)
{
    tray.trayAvailable = false;
    // Queued before entering, because the refusal is reported during the first entry. One answer
    // is queued for the whole test, and the count of boxes asked must still be 1 after three more
    // entries.
    boxes.expect(QStringLiteral("タスクトレイにアイコンを登録できません。"));
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("keep me"));
    window->enterCompactMode();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(edit()->text(), QStringLiteral("keep me"));
    // The item states are brought up to date by this call, so it comes before they are read.
    strip()->updateStripMenu();
    EXPECT_FALSE(strip()->menuItems().minimizeItem->isEnabled());
    // With no icon to bring it back, a hidden strip would be out of reach, so the request leaves
    // it visible.
    strip()->hideToTray();
    EXPECT_TRUE(strip()->isVisible());
    strip()->leaveMode();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("keep me"));

    // The next entries say nothing more: the strip's own menu has all the
    // tray's menu offers.
    for (int i = 0; i < 3; ++i) {
        window->enterCompactMode();
        EXPECT_TRUE(strip()->isVisible());
        strip()->leaveMode();
    }
    EXPECT_TRUE(boxes.allAnswered());
    ASSERT_EQ(boxes.asked().size(), 1);
    // Owned by the hidden main window, not the strip (weston falls over a
    // box owned by the strip), so it stands in the middle of the screen.
    EXPECT_EQ(boxes.asked()[0].owner, window.get());
}

TEST_F(CompactModeTest, MinimiseHidesTheStripAndTheIconBringsItBack)
{
    create();
    window->show();
    window->enterCompactMode();
    strip()->updateStripMenu();
    EXPECT_TRUE(strip()->menuItems().minimizeItem->isEnabled());
    strip()->updateTrayMenu();
    // Restoring is disabled while the strip is on the screen and enabled once it is hidden, so the
    // tray menu is updated again after hideToTray.
    EXPECT_FALSE(strip()->menuItems().trayRestoreItem->isEnabled());
    strip()->hideToTray();
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_TRUE(strip()->trayIcon()->isRegistered());
    strip()->updateTrayMenu();
    EXPECT_TRUE(strip()->menuItems().trayRestoreItem->isEnabled());
    // A left press on the icon shows the strip again.
    tray.activate(strip()->trayIcon()->iconId(), QSystemTrayIcon::Trigger);
    EXPECT_TRUE(strip()->isVisible());
    // Leaving from the icon's menu while hidden works as from the strip.
    strip()->hideToTray();
    strip()->menuItems().trayLeaveModeItem->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->compactActive());
}

TEST_F(CompactModeTest, KeyReleasesInTheStrip)
{
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("abc\r\ndef"));
    window->enterCompactMode();
    window->document().setMarkedModified(false);
    // The control's own flag is set by a change, as typing would; the mark
    // the change sets too is taken back.
    edit()->setSelStart(1);
    // Leaves the two flags in disagreement: the control says modified while the document's mark is
    // off. From that state a key release that counts as an edit sets the mark again, and the rows
    // below show which keys do.
    edit()->setSelText(QStringLiteral("z"));
    window->document().setMarkedModified(false);
    ASSERT_TRUE(edit()->modified());
    ASSERT_FALSE(window->document().markedModified());

    // Keys that move the caret, function keys, Shift and the key code reported during input method
    // work leave the mark alone. Insert, Backspace and letters set it, even though no text changes
    // here.
    const struct
    {
        quint16 key;
        bool marks;
    } table[] = {
        {vk::Left, false}, {vk::Next, false}, {vk::F5, false}, {vk::Insert, true},
        {vk::Shift, false}, {vk::Processkey, false}, {vk::Back, true}, {'A', true},
    };
    for (const auto &row : table) {
        // Reset for each row, otherwise the first key that marks would make the rows after it read
        // true.
        window->document().setMarkedModified(false);
        pressAndRelease(row.key);
        EXPECT_EQ(window->document().markedModified(), row.marks) << row.key;
    }
    // Insert toggles nothing in the strip: there is no indicator.
    EXPECT_EQ(window->statusPanel(2), QStringLiteral("挿入"));
    // A release with Ctrl held is a shortcut's.
    window->document().setMarkedModified(false);
    pressAndRelease('A', Qt::ControlModifier);
    EXPECT_FALSE(window->document().markedModified());
    // Delete refreshes the line count as well.
    window->setLineCount(0);
    pressAndRelease(vk::Delete);
    EXPECT_EQ(window->lineCount(), 2);
}

TEST_F(CompactModeTest, EnterReleaseWhileTheFindDialogShowsIsTheSearchs)
{
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("abc"));
    window->enterCompactMode();
    // Sets the control's modified flag, so that the open find dialog is the one difference between
    // the two releases of Return.
    edit()->setSelText(QStringLiteral("x"));
    window->document().setMarkedModified(false);
    find->show();
    pressAndRelease(vk::Return);
    EXPECT_FALSE(window->document().markedModified());
    // The key is still recorded while the dialog shows; it is just not taken for an edit.
    EXPECT_EQ(strip()->lastKeyCode(), vk::Return);
    find->hide();
    pressAndRelease(vk::Return);
    EXPECT_TRUE(window->document().markedModified());
}

TEST_F(CompactModeTest, InputMethodTextMarksTheDocumentButProgramCopiesDoNot)
{
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("abc"));
    window->document().setMarkedModified(false);
    window->enterCompactMode();
    EXPECT_FALSE(window->document().markedModified());

    // A composition alone changes nothing.
    QInputMethodEvent preedit(QStringLiteral("にほん"), {});
    QCoreApplication::sendEvent(edit(), &preedit);
    EXPECT_FALSE(window->document().markedModified());
    // The committed text goes in at the caret, which is at the start, so "日本" lands before "abc".
    // Here the mark is expected, since this is how Japanese text is typed.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(edit(), &commit);
    EXPECT_EQ(edit()->text(), QStringLiteral("日本abc"));
    EXPECT_TRUE(window->document().markedModified());

    // The program's own copy (an open in the mode) does not mark it, also
    // right after a composition.
    const QString path = write(QStringLiteral("b.txt"), QByteArray("other"));
    window->document().setMarkedModified(false);
    QInputMethodEvent preedit2(QStringLiteral("か"), {});
    QCoreApplication::sendEvent(edit(), &preedit2);
    // Lets events queued by the composition run first, so that the file is opened with the
    // composition still pending but nothing else outstanding.
    QCoreApplication::processEvents();
    window->openDocument(path);
    EXPECT_EQ(edit()->text(), QStringLiteral("other"));
    EXPECT_FALSE(window->document().markedModified());
}

TEST_F(CompactModeTest, PlacementsFromTheMenuAndTheirStoredGeometry)
{
    create();
    window->show();
    window->enterCompactMode();
    const int h = strip()->height();
    // The strip starts at the bottom with the full width of 1280, and a right corner puts the left
    // edge at the work area's width less the strip's: 1280 - 1280 = 0.
    strip()->menuItems().placeTopRightItem->click();
    // After 下 the stored width is the work area's: the corner is as wide.
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 0, 1280, h));
    EXPECT_EQ(config.compactPosition, 5);
    // Resizing by hand stores the new width, which the corner placements then use: at the right
    // the left edge becomes 1280 - 400 = 880.
    strip()->resize(400, h);
    EXPECT_EQ(config.compactWidth, 400);
    // The order of the rows matters. The corners come first because they keep the width of 400;
    // the top and bottom placements store 1280, and a corner chosen after them would be full width
    // again.
    const struct
    {
        MenuItem *item;
        int code;
        QRect place;
    } table[] = {
        {strip()->menuItems().placeBottomLeftItem, 2, QRect(0, 770 - h, 400, h)},
        {strip()->menuItems().placeBottomRightItem, 4, QRect(880, 770 - h, 400, h)},
        {strip()->menuItems().placeTopLeftItem, 3, QRect(0, 0, 400, h)},
        {strip()->menuItems().placeTopRightItem, 5, QRect(880, 0, 400, h)},
        {strip()->menuItems().placeTopItem, 1, QRect(0, 0, 1280, h)},
        {strip()->menuItems().placeBottomItem, 0, QRect(0, 770 - h, 1280, h)},
    };
    for (const auto &row : table) {
        row.item->click();
        EXPECT_EQ(strip()->frameGeometry(), row.place) << row.code;
        EXPECT_EQ(config.compactPosition, row.code);
        EXPECT_EQ(config.compactTop, row.place.y());
        EXPECT_EQ(config.compactLeft, row.place.x());
        EXPECT_EQ(config.compactWidth, row.place.width());
    }
    // The shortcut keys reach the same items.
    EXPECT_TRUE(MenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::SHIFT, Qt::Key_F1)));
    EXPECT_EQ(config.compactPosition, 1);
}

TEST_F(CompactModeTest, HiddenStripsHeightChangeKeepsTheStoredGeometry)
{
    QFile ini(QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini"))));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Position 6 is the free placement, which uses the stored top, left and width as they are. The
    // font size in the same file changes the strip's height while it is still hidden, and that
    // must not write the hidden strip's own geometry over the stored one.
    ini.write("[H-MODE]\r\nMODEPOS=6\r\nHTOP=100\r\nHLEFT=50\r\nHWIDTH=300\r\n[FONT]\r\nHFONTSIZE=20\r\n");
    ini.close();
    create();
    // Checked before anything is shown, so it covers the time in which the window and strip are
    // built; the checks after entering then show that the strip really goes there.
    EXPECT_EQ(config.compactTop, 100);
    EXPECT_EQ(config.compactLeft, 50);
    EXPECT_EQ(config.compactWidth, 300);
    window->show();
    window->enterCompactMode();
    EXPECT_EQ(strip()->frameGeometry().topLeft(), QPoint(50, 100));
    EXPECT_EQ(strip()->width(), 300);
}

TEST_F(CompactModeTest, ClientHeightFollowsTheFont)
{
    create();
    for (int px : {12, 16}) {
        // Integer arithmetic, multiplied before dividing: 12 + 48 / 5 gives 12 + 9 = 21, and 16 +
        // 64 / 5 gives 16 + 12 = 28. The editor fills the client height, and the outer height adds
        // the frame above and below.
        strip()->setClientHeight(px + px * 4 / 5);
        EXPECT_EQ(strip()->clientHeight(), px == 12 ? 21 : 28);
        EXPECT_EQ(edit()->height(), strip()->clientHeight());
        EXPECT_EQ(strip()->height(), strip()->clientHeight() + 2 * CompactStrip::frameWidth);
    }
}

TEST_F(CompactModeTest, TheCaretsColumnCountsACharacterOutsideTheBmpOnce)
{
    create();
    window->show();
    // The first character takes two UTF-16 units, so the string is 7 units long but holds 6
    // characters. A caret at its end is before character 7; counting units would give 8.
    window->mainEditor()->setText(QString::fromUtf8("𠮷野家の牛丼"));
    // -1 puts the caret at the end of the text.
    window->mainEditor()->setSelStart(-1);
    window->enterCompactMode();
    strip()->updateStripMenu();
    EXPECT_EQ(strip()->menuItems().caretLineItem->caption(), QStringLiteral("1行目 7文字目"));
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("7文字目"));
}

TEST_F(CompactModeTest, PopupShowsTheCaretAndEnablesWhatApplies)
{
    create();
    EXPECT_EQ(strip()->caretHint(), QStringLiteral("1行目:1文字目"));
    window->show();
    window->mainEditor()->setText(QStringLiteral("abc\r\ndefgh"));
    // "abc" and its break take 4 positions, so 8 is column 4 of the second line, shown as
    // character 5.
    window->mainEditor()->setSelStart(8);
    window->enterCompactMode();
    strip()->updateStripMenu();
    EXPECT_EQ(strip()->menuItems().caretLineItem->caption(), QStringLiteral("2行目 5文字目"));
    // Setting the text from the program leaves nothing to undo, and without a selection there is
    // nothing to copy. Selecting everything is possible as soon as there is text.
    EXPECT_FALSE(strip()->menuItems().stripUndoItem->isEnabled());
    EXPECT_FALSE(strip()->menuItems().stripCopyItem->isEnabled());
    EXPECT_TRUE(strip()->menuItems().stripSelectAllItem->isEnabled());
    edit()->select(0, 2);
    strip()->updateStripMenu();
    EXPECT_TRUE(strip()->menuItems().stripCopyItem->isEnabled());
    EXPECT_TRUE(strip()->menuItems().stripCutItem->isEnabled());
    EXPECT_TRUE(strip()->menuItems().stripDeleteItem->isEnabled());
}

TEST_F(CompactModeTest, UndoOnceDeleteAndSelectAll)
{
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("abcd"));
    window->enterCompactMode();
    window->document().setMarkedModified(false);
    edit()->setSelStart(1);
    // Called directly with just a caret, the command deletes the character after it: at position 1
    // the b goes. The shortcut tried further down passes through the menu item and behaves
    // differently.
    strip()->editCommands().deleteSelection();
    EXPECT_EQ(edit()->text(), QStringLiteral("acd"));
    EXPECT_TRUE(window->document().markedModified());
    strip()->editCommands().undo();
    EXPECT_EQ(edit()->text(), QStringLiteral("abcd"));
    // The second undo finds no step left and changes nothing; in particular it does not bring the
    // deletion back.
    strip()->editCommands().undo();
    EXPECT_EQ(edit()->text(), QStringLiteral("abcd"));
    strip()->editCommands().selectAll();
    EXPECT_EQ(edit()->selLength(), 4);
    strip()->editCommands().goToEnd();
    EXPECT_EQ(edit()->selStart(), 4);
    strip()->editCommands().goToStart();
    EXPECT_EQ(edit()->selStart(), 0);

    // Its shortcut Ctrl+Delete, as in the main window, acts only on a
    // selection: the opening handler disables 削除 without one, and a
    // disabled item's shortcut does nothing.
    window->document().setMarkedModified(false);
    edit()->setSelStart(1);
    // The dispatch reports the key as handled although the item is disabled, so the checks on text
    // and mark are what show that nothing was deleted.
    EXPECT_TRUE(MenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::CTRL, Qt::Key_Delete)));
    EXPECT_EQ(edit()->text(), QStringLiteral("abcd"));
    EXPECT_FALSE(window->document().markedModified());
    // Start 1 and end 3 cover "bc", which leaves "ad".
    edit()->select(1, 3);
    EXPECT_TRUE(MenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::CTRL, Qt::Key_Delete)));
    EXPECT_EQ(edit()->text(), QStringLiteral("ad"));
    EXPECT_TRUE(window->document().markedModified());
}

TEST_F(CompactModeTest, AutoIndentInTheStrip)
{
    create();
    config.setAutoIndent(true);
    window->show();
    window->mainEditor()->setText(QStringLiteral("    abcd  "));
    window->enterCompactMode();
    // Position 6 is between ab and cd, behind the four spaces. The new line gets the same four
    // spaces in front of the cd, the two blanks that ended the old line are gone, and the caret
    // stands right after the indent.
    edit()->setSelStart(6);
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(edit()->lines().line(1), QStringLiteral("    cd"));
    EXPECT_EQ(edit()->selStart(), edit()->lineIndex(1) + 4);
}

TEST_F(CompactModeTest, QuitFromTheStripStoresTheGeometryAndClosesTheMainWindow)
{
    create();
    window->show();
    window->enterCompactMode();
    strip()->move(10, 20);
    strip()->quitProgram();
    EXPECT_EQ(config.compactTop, 20);
    EXPECT_EQ(config.compactLeft, 10);
    // Quitting closes the main window without going through leaving, so the mode still counts as
    // active afterwards.
    EXPECT_TRUE(window->compactActive());
}

TEST_F(CompactModeTest, SettingsFromTheStripCancelledStillRewriteAndKeepModified)
{
    create();
    window->show();
    window->enterCompactMode();
    const QString ini = QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini")));
    // With the file gone, finding it after the dialog can only mean that the settings were
    // written, although the dialog was cancelled.
    QFile::remove(ini);
    window->document().setMarkedModified(true);
    // Registered beforehand because showSettingsDialog does not return until the modal dialog is
    // closed, which this handler does.
    onNextModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click(); });
    strip()->showSettingsDialog();
    EXPECT_TRUE(QFile::exists(ini));
    EXPECT_TRUE(window->document().markedModified());
}

TEST_F(CompactModeTest, SystemColoursChosenFromTheStripApplyAtOnce)
{
    create();
    window->show();
    // The lowest byte is the red part, so 0x0000FF becomes QColor(255, 0, 0). It differs from the
    // system's window colour, so the change made by the dialog can be seen.
    config.setCompactBackColor(Color(0x0000FF)); // red
    window->applyBackColors();
    window->enterCompactMode();
    ASSERT_EQ(edit()->backgroundColor(), QColor(255, 0, 0));
    onNextModal([](QWidget *modal) {
        modal->findChild<QCheckBox *>(QStringLiteral("stripSystemColorBox"))->setChecked(true);
        modal->findChild<QPushButton *>(QStringLiteral("acceptButton"))->click();
    });
    strip()->showSettingsDialog();
    EXPECT_TRUE(config.compactUseSystemColor);
    EXPECT_EQ(edit()->backgroundColor(), systemColor(syscolor::Window));
    EXPECT_TRUE(strip()->isVisible());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to compare it with the
    // work area's lower edge. The strip keeps its place there when the settings are applied.
    EXPECT_EQ(strip()->frameGeometry().bottom() + 1, 770);
}

TEST_F(CompactModeTest, WithDebugLevelTheMainWindowStaysAndCannotEnterAgain)
{
    // Written before create(), which reads it. At this level entering does not hide the main
    // window, so both editors can be looked at together.
    write(QStringLiteral("HEdit.Ini"), "[MODE]\r\nDEBUG=1\r\n");
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("as entered"));
    window->enterCompactMode();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(strip()->isVisible());
    edit()->setText(QStringLiteral("changed in the strip"));
    // Both editors show the one document.
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("changed in the strip"));
    // Ctrl+M in the visible main window must not enter again (nor change the text).
    window->menuItems().compactModeItem->click();
    EXPECT_EQ(edit()->text(), QStringLiteral("changed in the strip"));
    strip()->leaveMode();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("changed in the strip"));
}

TEST_F(CompactModeTest, PasteInsertsPlainTextAndLeavesOnlyThatOnTheClipboard)
{
    create();
    window->show();
    window->mainEditor()->setText(QStringLiteral("ab"));
    window->enterCompactMode();
    // The editor is given the focus and the test waits for it, since activation is up to the
    // window system and does not happen within the call.
    strip()->activateWindow();
    edit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit()->hasFocus(); }, 2000));
    // Offers HTML next to the plain text. The clipboard takes ownership with setMimeData, so the
    // object is not deleted here.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b>"));
    mime->setText(QStringLiteral("bold"));
    QGuiApplication::clipboard()->setMimeData(mime);
    window->document().setMarkedModified(false);
    edit()->setSelStart(1);
    strip()->editCommands().paste();
    // Pasted at position 1, between a and b. The paste also rewrites the clipboard, so the HTML
    // form is no longer there for a later paste elsewhere.
    EXPECT_EQ(edit()->text(), QStringLiteral("aboldb"));
    EXPECT_TRUE(window->document().markedModified());
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bold"));
    // Cut puts the selection on the clipboard and takes it out of the text.
    edit()->select(1, 5);
    strip()->editCommands().cut();
    EXPECT_EQ(edit()->text(), QStringLiteral("ab"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bold"));
}

// Once normally, once after a start in the compact mode, where the main
// window's first activation comes only with leaving.
class CaretAfterLeaving : public CompactModeTest, public testing::WithParamInterface<bool>
{
};

TEST_P(CaretAfterLeaving, TheCaretModelIsWhereTheCaretIs)
{
    // When true, the window is not shown before entering, so its first show and activation happen
    // in leaveMode. That late activation must not move the caret or leave the line and column
    // outdated.
    const bool startedCompact = GetParam();
    create();
    if (!startedCompact)
        window->show();
    window->mainEditor()->setText(QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    window->enterCompactMode();
    edit()->setSelStart(13); // after "three"
    strip()->leaveMode();
    // The window system's activation, which comes after the leaving.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 2000));
    QCoreApplication::processEvents();

    // Checked after the activation has been handled, so a caret reset by it would show up here.
    EXPECT_EQ(window->mainEditor()->selStart(), 13);
    EXPECT_EQ(window->caretLine(), 2);
    EXPECT_EQ(window->caretColumn(), 5);
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("3行目"));
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("6文字目"));

    // A search from the caret downward starts there: the o of four.
    find->showDialog();
    part<QComboBox>(*find, "findTextBox")->setEditText(QStringLiteral("o"));
    part<RadioButtonGroup>(*find, "startPositionGroup")->setItemIndex(1);
    part<RadioButtonGroup>(*find, "directionGroup")->setItemIndex(1);
    find->startSearch();
    // "four" starts at 14, so its o is at 15. A search from the top would have stopped at the o of
    // "one", position 0.
    EXPECT_EQ(window->mainEditor()->selStart(), 15);
    EXPECT_EQ(window->mainEditor()->selLength(), 1);
}

// Runs the test once for each value and gives the two runs readable names; a test name may contain
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Starts, CaretAfterLeaving, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "StartedCompact" : "EnteredFromTheMainWindow");
                         });

TEST_F(CompactModeTest, LeavingShowsTheCaretInTheMainEditor)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("line %1").arg(i);
    create();
    window->resize(600, 400);
    window->show();
    window->mainEditor()->setText(lines.join(QStringLiteral("\r\n")));
    window->enterCompactMode();
    // Far below what fits into a window 400 high, so leaving has to scroll the main editor. It is
    // not enough that the caret's position is right: its y must lie within the client area.
    edit()->setSelStart(edit()->lineIndex(2998) + 3);
    strip()->leaveMode();
    const QPoint caret = window->mainEditor()->caretPos();
    EXPECT_GE(caret.y(), 0);
    EXPECT_LT(caret.y(), window->mainEditor()->clientHeight());
    EXPECT_GT(window->mainEditor()->firstVisibleLine(), 2900);
}

TEST_F(CompactModeTest, TheStripFollowsItsPlacementWhenTheWorkAreaChanges)
{
    create();
    window->show();
    window->enterCompactMode();
    // The height stays the same throughout, so the expected rectangles depend on the work area and
    // the width alone.
    const int h = strip()->height();
    ASSERT_EQ(strip()->frameGeometry(), QRect(0, 770 - h, 1280, h));

    // The panel moves from the bottom to the top.
    screen.change(QRect(0, 30, 1280, 770), QSize(1280, 800));
    // The area now runs from 30 to 800, so the bottom placement sits at 800 - h instead of 770 -
    // h.
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 800 - h, 1280, h));
    // The top placements sit below it.
    strip()->menuItems().placeTopItem->click();
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 30, 1280, h));
    strip()->resize(400, h);
    strip()->menuItems().placeTopRightItem->click();
    EXPECT_EQ(strip()->frameGeometry(), QRect(880, 30, 400, h));
    // Back to the bottom, 40 high now: the strip goes up to the screen's top,
    // and the stored geometry follows.
    screen.change(QRect(0, 0, 1280, 760), QSize(1280, 800));
    EXPECT_EQ(strip()->frameGeometry(), QRect(880, 0, 400, h));
    EXPECT_EQ(config.compactTop, 0);
    // Hidden by 最小化 it follows as well, and comes back there.
    strip()->menuItems().placeBottomItem->click();
    strip()->hideToTray();
    screen.change(QRect(0, 0, 1024, 738), QSize(1024, 768));
    strip()->showStrip();
    // Both the width and the lower edge come from the new area, although the strip was hidden when
    // it changed.
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 738 - h, 1024, h));

    // The free placement stays where it is, only kept inside the screen.
    config.setCompactPosition(6);
    // 300 wide at left 500, it ends at 800 and fits a screen 1024 wide, so the first change leaves
    // it alone.
    strip()->setGeometry(500, 300, 300, h);
    screen.change(QRect(0, 30, 1024, 738), QSize(1024, 768));
    EXPECT_EQ(strip()->frameGeometry(), QRect(500, 300, 300, h));
    // On a screen 640 wide the strip would end at 800, so it is moved left to 640 - 300 = 340. Its
    // top of 300 still fits and stays, and the new left edge is stored.
    screen.change(QRect(0, 0, 640, 450), QSize(640, 480));
    EXPECT_EQ(strip()->frameGeometry(), QRect(340, 300, 300, h));
    EXPECT_EQ(config.compactLeft, 340);

    // Out of the mode the hidden strip stays where it is.
    strip()->leaveMode();
    // Taken after leaving and compared after one more change: following the work area belongs to
    // the active mode.
    const QRect left = strip()->frameGeometry();
    screen.change(QRect(0, 0, 1280, 770), QSize(1280, 800));
    EXPECT_EQ(strip()->frameGeometry(), left);
}

TEST_F(CompactModeTest, TheIconComesWhenATrayAppearsLater)
{
    tray.trayAvailable = false;
    boxes.expect(QStringLiteral("タスクトレイにアイコンを登録できません。"));
    create();
    window->show();
    window->enterCompactMode();
    ASSERT_FALSE(strip()->trayIcon()->isRegistered());
    strip()->updateStripMenu();
    EXPECT_FALSE(strip()->menuItems().minimizeItem->isEnabled());
    // The failed registration leaves one listener waiting for a tray, and that listener is what
    // makes the icon appear when the tray starts.
    EXPECT_EQ(tray.waitingForTray(), 1);

    tray.startTray();
    EXPECT_TRUE(strip()->trayIcon()->isRegistered());
    ASSERT_EQ(tray.icons.size(), 1);
    EXPECT_EQ(tray.icons.first().tip, QStringLiteral("ひそりエディタ"));
    // 最小化 works now, also by its shortcut, and the icon brings the strip back.
    strip()->updateStripMenu();
    EXPECT_TRUE(strip()->menuItems().minimizeItem->isEnabled());
    EXPECT_TRUE(MenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::CTRL, Qt::Key_W)));
    EXPECT_FALSE(strip()->isVisible());
    tray.activate(strip()->trayIcon()->iconId(), QSystemTrayIcon::Trigger);
    EXPECT_TRUE(strip()->isVisible());
    strip()->leaveMode();
    EXPECT_TRUE(tray.icons.isEmpty());

    // A tray that comes only after leaving brings no icon. The refusal was
    // told at the first entry already.
    tray.trayAvailable = false;
    // No second box is queued, since this entry is expected to be silent. Leaving must end the
    // wait for a tray, otherwise the start of the tray below would register an icon with no mode
    // behind it.
    window->enterCompactMode();
    EXPECT_TRUE(boxes.allAnswered());
    strip()->leaveMode();
    tray.startTray();
    EXPECT_FALSE(strip()->trayIcon()->isRegistered());
    EXPECT_TRUE(tray.icons.isEmpty());
}

TEST_F(CompactModeTest, WindowsOpenedFromTheStripStayOffTheTaskList)
{
    create();
    window->show();
    EXPECT_TRUE(listedOnTaskList(window.get()));
    window->enterCompactMode();
    EXPECT_FALSE(listedOnTaskList(strip()));

    strip()->openFindDialog();
    ASSERT_TRUE(find->isVisible());
    EXPECT_FALSE(listedOnTaskList(find.get()));
    // Starts as true so that the test fails if the modal handler does not run. The dialog has to
    // be asked from within the handler, because it is closed by the time showSettingsDialog
    // returns.
    bool settingsListed = true;
    onNextModal([&](QWidget *modal) {
        settingsListed = listedOnTaskList(modal);
        modal->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    strip()->showSettingsDialog();
    EXPECT_FALSE(settingsListed);

    // Back in the main window, the same dialog is listed again.
    strip()->leaveMode();
    EXPECT_TRUE(listedOnTaskList(window.get()));
    // The find dialog is the same object as before, so whether it is listed must be decided anew
    // when it is opened and not once when it is built.
    window->menuItems().findItem->click();
    ASSERT_TRUE(find->isVisible());
    EXPECT_TRUE(listedOnTaskList(find.get()));
}

} // namespace

TEST_F(CompactModeTest, TheStripsLineFollowsItsWidth)
{
    create();
    window->show();
    window->menuItems().compactModeItem->click();
    // The right end of the area the text is laid out in, in the editor's own coordinates. It has
    // to match the client width, or the line would end short of the edge or run beyond it.
    auto rightEdge = [this] { return edit()->formatRect().left() + edit()->formatRect().width(); };
    EXPECT_EQ(rightEdge(), edit()->clientWidth());
    strip()->resize(500, strip()->height());
    // Lets the resize reach the editor. The check that its client width is below 500 then makes
    // sure the comparison is made with the new width and not the old 1280.
    QApplication::processEvents();
    ASSERT_LT(edit()->clientWidth(), 500);
    EXPECT_EQ(rightEdge(), edit()->clientWidth());
}

TEST_F(CompactModeTest, EveryChangeTypedInTheStripMarksTheDocument)
{
    const QString path = write(QStringLiteral("a.txt"), QByteArray("abc def\r\nxyz"));
    create({path});
    window->show();
    window->enterCompactMode();
    EXPECT_FALSE(window->document().markedModified()) << "entering copies the text without marking it";
    // The key presses below are sent to the editor as real events, in contrast to pressAndRelease,
    // so the text does change.
    strip()->activateWindow();
    edit()->setFocus();

    // Keys whose release the key-up rules do not count, but which change the text.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::ControlModifier},
        {Qt::Key_Return, Qt::ControlModifier},
    };
    for (const auto &k : keys) {
        window->document().setMarkedModified(false);
        // Puts the caret after "abc d", where Tab and Ctrl+Return have a place to insert and
        // Ctrl+Backspace has text to remove.
        edit()->setSelStart(5);
        const QString before = edit()->text();
        QTest::keyClick(edit(), k.key, k.modifiers);
        // Makes sure that the key did change the text; without that the check of the mark would
        // say nothing.
        ASSERT_NE(edit()->text(), before) << k.key;
        EXPECT_TRUE(window->document().markedModified()) << k.key;
    }

    // The program's own copies do not: a reload into the strip, and leaving.
    window->document().setMarkedModified(false);
    // Opening a file while the mode is active loads it into the document both editors show, and
    // this must not count as typing.
    EXPECT_TRUE(window->openDocument(path));
    EXPECT_FALSE(window->document().markedModified());
    window->leaveCompactMode();
    EXPECT_FALSE(window->document().markedModified());
}

TEST_F(CompactModeTest, ThePopupReopensTheFileAsTheChosenEncodingIntoTheStrip)
{
    // Half-width kana in CP932 (as detected), two kanji in EUC-JP.
    const QString path = write(QStringLiteral("a.txt"), QByteArray("\xB1\xB2\xB3\xB4"));
    create({path});
    window->show();
    window->enterCompactMode();
    // Brings the popup up to date first; the reopen menu is enabled here because the document came
    // from a file.
    strip()->updateStripMenu();
    ASSERT_TRUE(strip()->menuItems().stripReopenAsMenu->isEnabled());
    EXPECT_EQ(strip()->menuItems().stripReopenAsMenu->caption(), QStringLiteral("指定して開き直す"));
    ASSERT_EQ(strip()->menuItems().stripReopenAsMenu->count(), 7);
    EXPECT_EQ(strip()->menuItems().stripReopenAsMenu->item(1)->caption(), QStringLiteral("EUC-JP"));
    // The same four bytes are read again from the file in pairs, B1 B2 and B3 B4, so four
    // characters become two. The encoding and the status panel must follow the choice along with
    // the text.
    strip()->menuItems().stripReopenAsMenu->item(1)->click();
    EXPECT_EQ(edit()->text(), QStringLiteral("渦慨"));
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::EucJp);
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("EUC-JP CRLF"));
    EXPECT_FALSE(window->document().markedModified()) << "the program's own copy into the strip is no edit";
}
