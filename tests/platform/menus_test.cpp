/*
 * Checks how shortcuts find their menu item, how opening handlers take part, what a screen reader
 * is told and what happens when menus go away. MenuRouter, shared by the whole process, offers a
 * key first to the popup menu attached to the focused control or a parent of it, then to the main
 * menu. The opening handler of the menu runs before the item, so it can still enable or disable
 * it. Handlers write to handlerLog in the order they run, and KeyWidget records the keys that got
 * through; together they show who received a key. Focus must be in place before keys are sent.
 */
#include "platform/MainMenu.h"
#include "platform/MenuRouter.h"
#include "platform/PopupMenu.h"
#include "platform/MenuItemAccessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A focusable control that records the keys that reach it.
class KeyWidget : public QWidget
{
public:
    explicit KeyWidget(QWidget *parent = nullptr) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    QList<int> pressed, released;

protected:
    // The modifier keys themselves are left out of the record.
    void keyPressEvent(QKeyEvent *e) override
    {
        // QTest sends Ctrl as a key press of its own around Ctrl+S; without this test each list
        // would hold it too.
        if (e->key() != Qt::Key_Control && e->key() != Qt::Key_Shift)
            pressed.append(e->key());
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (e->key() != Qt::Key_Control && e->key() != Qt::Key_Shift)
            released.append(e->key());
    }
};

// A main window with a small menu (File: 新規, 上書き保存, 復帰 Ctrl+R; Search: 次を検索 F3,
// 置換 Ctrl+R) and a separate top-level strip with a popup menu of its own.
class MenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mainWidget = std::make_unique<QMainWindow>();
        mainWidget->setObjectName("mainWindow");
        // Created under the main window and therefore deleted with it.
        mainMenu = new MainMenu("mainMenu", mainWidget.get());
        mainWidget->setMenuBar(mainMenu->menuBar());
        mainEditor = new KeyWidget;
        mainWidget->setCentralWidget(mainEditor);

        MenuItem *file = mainMenu->add("fileMenu", "ファイル(&F)");
        // saveItem and reloadItem are still null at this point. The handler reads the members only
        // when the menu opens, after they have been set below.
        file->setOnOpen([this](QObject *) {
            handlerLog << "fileMenuOpened";
            saveItem->setEnabled(saveAllowed);
            reloadItem->setEnabled(reloadAllowed);
        });
        file->add("newItem", "新規作成(&N)", QKeySequence("Ctrl+N"), handler());
        file->addSeparator("fileSeparator1");
        saveItem = file->add("saveItem", "上書き保存(&S)", QKeySequence("Ctrl+S"), handler());
        reloadItem = file->add("reloadItem", "復帰(&U)", QKeySequence("Ctrl+R"), handler());
        MenuItem *find = mainMenu->add("searchMenu", "検索(&S)");
        find->setOnOpen([this](QObject *) { handlerLog << "searchMenuOpened"; });
        find->add("findNextItem", "次を検索", QKeySequence("F3"), handler());
        // Shares Ctrl+R with reloadItem on purpose: the earlier menu has to win.
        find->add("replaceItem", "置換(&R)", QKeySequence("Ctrl+R"), handler());
        // Ctrl+M and F3 also belong to items of the strip's popup, so the log can tell which menu
        // took the key.
        find->add("compactModeItem", "ひそりモード(&M)", QKeySequence("Ctrl+M"), handler());
        // The router outlives each test, so every SetUp has to point it at the new menu.
        MenuRouter::instance().setMainMenu(mainMenu);

        stripWidget = std::make_unique<QWidget>();
        stripWidget->setObjectName("compactStrip");
        stripEdit = new KeyWidget(stripWidget.get());
        stripEdit->resize(200, 20);
        stripPopup = new PopupMenu("stripMenu", stripWidget.get());
        stripPopup->setOnOpen([this](QObject *) {
            handlerLog << "stripMenuOpened";
            copyItem->setEnabled(copyAllowed);
        });
        copyItem = stripPopup->add("copyItem", "コピー(&C)", QKeySequence("Ctrl+C"), handler());
        stripPopup->add("stripFindNextItem", "次を検索", QKeySequence("F3"), handler());
        stripPopup->add("leaveModeItem", "ﾓｰﾄﾞ終了(&X)", QKeySequence("Ctrl+M"), handler());
        // Ties the popup to the control: from here on its shortcuts are claimed while the control
        // or a child of it has the focus, and a context menu request over the control opens it.
        stripPopup->attachTo(stripEdit);
    }

    void TearDown() override
    {
        // Resetting a pointer that a test has already emptied does nothing, so tests may destroy
        // the windows themselves.
        stripWidget.reset();
        mainWidget.reset();
    }

    // One handler serves every item, since it logs the object name of the item that sent it.
    MenuItem::Handler handler()
    {
        return [this](QObject *sender) { handlerLog << sender->objectName(); };
    }

    // The strip alone on screen with the focus, the main window hidden.
    void focusStrip()
    {
        stripWidget->show();
        stripWidget->activateWindow();
        // A control gets the keyboard focus only in the active window, so activation is awaited
        // before setFocus().
        ASSERT_TRUE(QTest::qWaitForWindowActive(stripWidget.get()));
        stripEdit->setFocus();
        ASSERT_TRUE(stripEdit->hasFocus());
    }

    void focusMain()
    {
        mainWidget->show();
        mainWidget->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWidget.get()));
        mainEditor->setFocus();
    }

    // The two windows own the menus, items and controls, so the raw pointers below are good only
    // until their window is reset.
    std::unique_ptr<QMainWindow> mainWidget;
    std::unique_ptr<QWidget> stripWidget;
    MainMenu *mainMenu = nullptr;
    KeyWidget *mainEditor = nullptr;
    KeyWidget *stripEdit = nullptr;
    PopupMenu *stripPopup = nullptr;
    MenuItem *saveItem = nullptr, *reloadItem = nullptr, *copyItem = nullptr;
    // The opening handlers copy these flags into the items. A test that wants an item disabled
    // when its shortcut arrives sets the flag; disabling the item itself would be undone by the
    // handler.
    bool saveAllowed = true, reloadAllowed = true, copyAllowed = true;
    QStringList handlerLog;
};

TEST_F(MenusTest, MainMenuShortcutRunsFromAnotherWindowWhileMainWindowIsHidden)
{
    focusStrip();
    ASSERT_FALSE(mainWidget->isVisible());
    QTest::keyClick(stripEdit, Qt::Key_S, Qt::ControlModifier);
    // The opening handler of the item's own menu comes first, although the menu is never shown.
    EXPECT_EQ(handlerLog, QStringList({"fileMenuOpened", "saveItem"}));
    // The command used the key up: the control saw no press, but sees the release.
    EXPECT_TRUE(stripEdit->pressed.isEmpty());
    EXPECT_EQ(stripEdit->released, QList<int>({Qt::Key_S}));
}

TEST_F(MenusTest, QtShortcutsDoNotAlsoActOnARoutedKey)
{
    // Left to itself, Qt would fire this action for Ctrl+S as well; it stays silent only if the
    // router has used up the key.
    QAction other(mainWidget.get());
    other.setShortcut(QKeySequence("Ctrl+S"));
    mainWidget->addAction(&other);
    int fired = 0;
    QObject::connect(&other, &QAction::triggered, mainWidget.get(), [&] { ++fired; });
    focusMain();
    QTest::keyClick(mainEditor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(handlerLog, QStringList({"fileMenuOpened", "saveItem"}));
    EXPECT_EQ(fired, 0);
}

TEST_F(MenusTest, FirstItemInMenuOrderTakesASharedShortcut)
{
    focusMain();
    QTest::keyClick(mainEditor, Qt::Key_R, Qt::ControlModifier);
    // Search also has an item on Ctrl+R, but its opening handler is not even run.
    EXPECT_EQ(handlerLog, QStringList({"fileMenuOpened", "reloadItem"}));

    // While the first holder is disabled the key does nothing: it does not pass to 置換.
    handlerLog.clear();
    reloadAllowed = false;
    QTest::keyClick(mainEditor, Qt::Key_R, Qt::ControlModifier);
    // The opening handler still runs, as it is what decides the state; it disables the item, and
    // the key is then swallowed rather than passed to the control.
    EXPECT_EQ(handlerLog, QStringList({"fileMenuOpened"}));
    EXPECT_TRUE(mainEditor->pressed.isEmpty());
}

TEST_F(MenusTest, OpeningHandlerDecidesTheEnabledStateBeforeTheCommand)
{
    focusMain();
    // Disabled at the start, the opening handler enables it: the command runs.
    saveItem->setEnabled(false);
    QTest::keyClick(mainEditor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(handlerLog, QStringList({"fileMenuOpened", "saveItem"}));

    handlerLog.clear();
    // The item is still enabled when the key arrives; the handler turns it off in time to stop the
    // command.
    saveAllowed = false;
    QTest::keyClick(mainEditor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(handlerLog, QStringList({"fileMenuOpened"}));
    EXPECT_FALSE(saveItem->isEnabled());
}

TEST_F(MenusTest, DisabledMenuDisablesTheShortcutsOfItsItems)
{
    focusMain();
    mainMenu->find("searchMenu")->setEnabled(false);
    QTest::keyClick(mainEditor, Qt::Key_F3);
    // The opening handler of a disabled menu is still called, but the item does not run.
    EXPECT_EQ(handlerLog, QStringList({"searchMenuOpened"}));
}

TEST_F(MenusTest, PopupMenuOfTheFocusedControlClaimsItsKeys)
{
    focusStrip();
    // Keys of the strip's popup run the popup's items, after its opening handler.
    QTest::keyClick(stripEdit, Qt::Key_M, Qt::ControlModifier);
    QTest::keyClick(stripEdit, Qt::Key_F3);
    // Both keys are in the main menu too, yet none of its handlers appear.
    EXPECT_EQ(handlerLog, QStringList({"stripMenuOpened", "leaveModeItem", "stripMenuOpened", "stripFindNextItem"}));

    // A disabled popup item still claims its key: the main menu does not get it.
    handlerLog.clear();
    copyAllowed = false;
    QTest::keyClick(stripEdit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(handlerLog, QStringList({"stripMenuOpened"}));

    // Other keys go to the main menu.
    handlerLog.clear();
    QTest::keyClick(stripEdit, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(handlerLog, QStringList({"fileMenuOpened", "newItem"}));

    // Unclaimed keys reach the control.
    QTest::keyClick(stripEdit, Qt::Key_A);
    QTest::keyClick(stripEdit, Qt::Key_K, Qt::ControlModifier);
    // Neither menu has these two keys. The list also shows that none of the keys claimed earlier
    // reached the control.
    EXPECT_EQ(stripEdit->pressed, QList<int>({Qt::Key_A, Qt::Key_K}));
}

TEST_F(MenusTest, PopupOfAParentControlClaimsForItsChildren)
{
    // Has no popup attached itself, so the claim must be found by going up to its parent. It is
    // created before the strip is shown, as show() brings up only the children already there.
    auto *inner = new KeyWidget(stripEdit);
    focusStrip();
    inner->setFocus();
    QTest::keyClick(inner, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(handlerLog, QStringList({"stripMenuOpened", "leaveModeItem"}));
}

TEST_F(MenusTest, TextFieldsKeepTheirEditingKeys)
{
    auto *field = new QLineEdit(stripWidget.get());
    field->setText("abc");
    focusStrip();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier); // cut, the field's own
    EXPECT_EQ(field->text(), "");
    QTest::keyClick(field, Qt::Key_F3);                     // not an editing key
    // The popup is attached to stripEdit, not to this field beside it, so F3 goes to the main menu
    // and not to the strip's own item on F3.
    EXPECT_EQ(handlerLog, QStringList({"searchMenuOpened", "findNextItem"}));
}

TEST_F(MenusTest, AnEditableComboBoxKeepsTheEditingKeysOfItsField)
{
    // The combo box, not its field, has the focus: the main menu's paste
    // must not take the key from it.
    mainMenu->add("editMenu", "編集(&E)")->add("pasteItem", "貼り付け(&P)", QKeySequence("Ctrl+V"), handler());
    auto *box = new QComboBox(stripWidget.get());
    box->setEditable(true);
    box->setEditText("abc");
    focusStrip();
    box->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), box);
    // The text is cut first so that the clipboard holds "abc" for the paste that follows.
    box->lineEdit()->selectAll();
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), "");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), "abc");
    EXPECT_TRUE(handlerLog.isEmpty()) << handlerLog.join(' ').toStdString();

    // A combo box without a field has no editing keys: the menu keeps them.
    box->setEditable(false);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // The edit menu was given no opening handler, so only the item is in the log.
    EXPECT_EQ(handlerLog, QStringList({"pasteItem"}));
}

TEST_F(MenusTest, NoMainMenuShortcutsWhileAModalDialogIsOpen)
{
    focusMain();
    QDialog dialog(mainWidget.get());
    auto *inside = new KeyWidget(&dialog);
    bool ran = false;
    // exec() blocks until the dialog closes, so the key is sent from a timer that fires in the
    // dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        inside->setFocus();
        QTest::keyClick(inside, Qt::Key_S, Qt::ControlModifier);
        ran = true;
        dialog.reject();
    });
    dialog.exec();
    // Without this check the empty log would also pass if the timer had never fired.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(handlerLog.isEmpty());
    // The key is not swallowed either: the control in the dialog receives it.
    EXPECT_EQ(inside->pressed, QList<int>({Qt::Key_S}));
}

TEST_F(MenusTest, ItemsShowCaptionShortcutAndNameAndRunOnChoice)
{
    QAction *save = saveItem->action();
    EXPECT_EQ(save->objectName(), "saveItem");
    // QMenu draws the text after a tab in its shortcut column, so the key is shown without being
    // set on the action.
    EXPECT_EQ(save->text(), "上書き保存(&S)\tCtrl+S");
    EXPECT_TRUE(save->shortcut().isEmpty()); // Qt's own shortcut machinery stays out
    EXPECT_EQ(mainMenu->find("searchMenu")->action()->menu()->actions().size(), 3);
    EXPECT_EQ(mainMenu->menuBar()->actions().size(), 2);
    EXPECT_TRUE(mainMenu->find("fileSeparator1")->action()->isSeparator());
    EXPECT_TRUE(mainMenu->find("fileSeparator1")->action()->text().isEmpty()); // no titled section

    save->trigger();
    // Triggering the action directly does not run the menu's opening handler; that belongs to
    // opening the menu and to shortcuts.
    EXPECT_EQ(handlerLog, QStringList({"saveItem"}));
    saveItem->setEnabled(false);
    // A disabled QAction ignores trigger(), so the log keeps its single entry.
    save->trigger();
    EXPECT_EQ(handlerLog.size(), 1);
}

TEST_F(MenusTest, AScreenReaderReadsCaptionsWithTheShortcutApart)
{
    // Done before the first query, because Qt keeps the interface it has once made for an object.
    installMenuAccessibility();
    // Reached as a reader reaches them: the menu bar, its menu, the menu's items.
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(mainMenu->menuBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->childCount(), 2);
    QAccessibleInterface *fileMenu = bar->child(0);
    // The mnemonic "(&F)" is read as "(F)" in the name and reported apart as Alt+F.
    EXPECT_EQ(fileMenu->text(QAccessible::Name), QStringLiteral("ファイル(F)"));
    EXPECT_EQ(fileMenu->text(QAccessible::Accelerator), QKeySequence(QStringLiteral("Alt+F")).toString(QKeySequence::NativeText));
    EXPECT_TRUE(fileMenu->state().hasPopup);
    // The entry in the bar has the menu itself as its only child, and the items lie one level
    // further down.
    ASSERT_EQ(fileMenu->childCount(), 1);
    QAccessibleInterface *items = fileMenu->child(0);
    // Three items and the separator, which sits at index 1 and so puts saveItem at index 2.
    ASSERT_EQ(items->childCount(), 4);
    EXPECT_EQ(items->child(1)->role(), QAccessible::Separator);
    QAccessibleInterface *save = items->child(2);
    EXPECT_EQ(save->object(), saveItem->action());
    EXPECT_EQ(save->role(), QAccessible::MenuItem);
    EXPECT_EQ(save->text(QAccessible::Name), QStringLiteral("上書き保存(S)")) << "no shortcut text in the name";
    EXPECT_EQ(save->text(QAccessible::Accelerator), QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText));
    EXPECT_EQ(save->parent()->object(), items->object());
    ASSERT_NE(save->actionInterface(), nullptr);
    EXPECT_EQ(save->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              QStringList{QKeySequence(QStringLiteral("Ctrl+S")).toString(QKeySequence::NativeText)});
    save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(handlerLog, QStringList({"saveItem"}));
    saveItem->setEnabled(false);
    // The interface obtained earlier follows the action: disabling the item shows at once, and the
    // press action is no longer offered.
    EXPECT_TRUE(save->state().disabled);
    EXPECT_TRUE(save->actionInterface()->actionNames().isEmpty());

    // A popup menu's items too; an item without a mnemonic has its shortcut alone.
    QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(stripPopup->menu());
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->childCount(), 3);
    EXPECT_EQ(popup->child(1)->text(QAccessible::Name), QStringLiteral("次を検索"));
    EXPECT_EQ(popup->child(1)->text(QAccessible::Accelerator), QStringLiteral("F3"));
    EXPECT_EQ(popup->child(2)->text(QAccessible::Name), QStringLiteral("ﾓｰﾄﾞ終了(X)"));
}

TEST_F(MenusTest, OpeningAMenuRunsItsOpeningHandler)
{
    focusStrip();
    stripPopup->popup(stripEdit->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(handlerLog, QStringList({"stripMenuOpened"}));
    // popup() returns with the menu on screen instead of blocking until a choice is made, so the
    // test can look at it and close it.
    EXPECT_TRUE(stripPopup->menu()->isVisible());
    stripPopup->menu()->close();

    // The right button (or the menu key) over the control opens it, once, also when
    // attached again.
    stripPopup->attachTo(stripEdit);
    handlerLog.clear();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), stripEdit->mapToGlobal(QPoint(5, 5)));
    // sendEvent() delivers the request before it returns, so the log can be read straight away. A
    // popup attached twice over would show as two entries.
    QCoreApplication::sendEvent(stripEdit, &request);
    EXPECT_EQ(handlerLog, QStringList({"stripMenuOpened"}));
    EXPECT_TRUE(stripPopup->menu()->isVisible());
    stripPopup->menu()->close();
}

TEST_F(MenusTest, SubmenuCanBeRebuiltFromInsideOneOfItsItems)
{
    MenuItem *history = mainMenu->find("fileMenu")->add("historyMenu", "開き直す(&R)");
    auto rebuild = [this, history](QObject *sender) {
        handlerLog << sender->objectName();
        // This clears the submenu while the handler of one of its items, H1, is still running, so
        // H1 must not be destroyed on the spot.
        history->clear();
        history->add("H2", "/tmp/b.txt", QKeySequence("Ctrl+H"));
    };
    history->add("H1", "/tmp/a.txt", QKeySequence("Ctrl+H"), rebuild);
    focusMain();
    QTest::keyClick(mainEditor, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(handlerLog, QStringList({"fileMenuOpened", "H1"}));
    // Objects released with deleteLater() wait for this event, which processing events by hand
    // does not deliver. Sending it here makes sure the counts below are taken after such
    // deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(history->count(), 1);
    EXPECT_EQ(history->item(0)->objectName(), "H2");
    // The old action has left the QMenu too, not just the list of items.
    EXPECT_EQ(history->menu()->actions().size(), 1);
}

TEST_F(MenusTest, DestroyedMenusAndControlsLeaveTheRouter)
{
    focusStrip();
    stripWidget.reset();
    EXPECT_EQ(MenuRouter::instance().popupOf(stripEdit), nullptr);
    mainWidget.reset();
    // No one tells the router that the window is gone: the menu's destruction alone must clear the
    // entry, or the next key would be offered to a deleted menu.
    EXPECT_EQ(MenuRouter::instance().mainMenu(), nullptr);
}

} // namespace
