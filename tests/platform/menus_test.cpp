#include "platform/MainMenu.h"
#include "platform/MenuRouter.h"
#include "platform/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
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
        Main = std::make_unique<QMainWindow>();
        Main->setObjectName("MainForm");
        MainMenu = new TMainMenu("MainMenu", Main.get());
        Main->setMenuBar(MainMenu->menuBar());
        MainEditor = new KeyWidget;
        Main->setCentralWidget(MainEditor);

        TMenuItem *file = MainMenu->add("MFile", "ファイル(&F)");
        file->setOnOpen([this](QObject *) {
            Log << "MFileOpen";
            MSave->setEnabled(SaveAllowed);
            MMReload->setEnabled(ReloadAllowed);
        });
        file->add("MMNew", "新規作成(&N)", QKeySequence("Ctrl+N"), handler());
        file->addSeparator("N8");
        MSave = file->add("MSave", "上書き保存(&S)", QKeySequence("Ctrl+S"), handler());
        MMReload = file->add("MMReload", "復帰(&U)", QKeySequence("Ctrl+R"), handler());
        TMenuItem *find = MainMenu->add("MFind", "検索(&S)");
        find->setOnOpen([this](QObject *) { Log << "MFindOpen"; });
        find->add("MMNextFind", "次を検索", QKeySequence("F3"), handler());
        find->add("MMExchange", "置換(&R)", QKeySequence("Ctrl+R"), handler());
        find->add("MMMode", "ひそりモード(&M)", QKeySequence("Ctrl+M"), handler());
        TMenuRouter::instance().setMainMenu(MainMenu);

        Strip = std::make_unique<QWidget>();
        Strip->setObjectName("CommandForm");
        Memo = new KeyWidget(Strip.get());
        Memo->resize(200, 20);
        Popup = new TPopupMenu("PMMemo", Strip.get());
        Popup->setOnOpen([this](QObject *) {
            Log << "PMMemoOpen";
            PMCopy->setEnabled(CopyAllowed);
        });
        PMCopy = Popup->add("PMCopy", "コピー(&C)", QKeySequence("Ctrl+C"), handler());
        Popup->add("PMNextFind", "次を検索", QKeySequence("F3"), handler());
        Popup->add("PMM_ModeExit", "ﾓｰﾄﾞ終了(&X)", QKeySequence("Ctrl+M"), handler());
        Popup->attachTo(Memo);
    }

    void TearDown() override
    {
        Strip.reset();
        Main.reset();
    }

    TMenuItem::Handler handler()
    {
        return [this](QObject *sender) { Log << sender->objectName(); };
    }

    // The strip alone on screen with the focus, the main window hidden.
    void focusStrip()
    {
        Strip->show();
        Strip->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Strip.get()));
        Memo->setFocus();
        ASSERT_TRUE(Memo->hasFocus());
    }

    void focusMain()
    {
        Main->show();
        Main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
        MainEditor->setFocus();
    }

    std::unique_ptr<QMainWindow> Main;
    std::unique_ptr<QWidget> Strip;
    TMainMenu *MainMenu = nullptr;
    KeyWidget *MainEditor = nullptr;
    KeyWidget *Memo = nullptr;
    TPopupMenu *Popup = nullptr;
    TMenuItem *MSave = nullptr, *MMReload = nullptr, *PMCopy = nullptr;
    bool SaveAllowed = true, ReloadAllowed = true, CopyAllowed = true;
    QStringList Log;
};

TEST_F(MenusTest, MainMenuShortcutRunsFromAnotherWindowWhileMainWindowIsHidden)
{
    focusStrip();
    ASSERT_FALSE(Main->isVisible());
    QTest::keyClick(Memo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"MFileOpen", "MSave"}));
    // The command used the key up: the control saw no press, but sees the release.
    EXPECT_TRUE(Memo->pressed.isEmpty());
    EXPECT_EQ(Memo->released, QList<int>({Qt::Key_S}));
}

TEST_F(MenusTest, QtShortcutsDoNotAlsoActOnARoutedKey)
{
    QAction other(Main.get());
    other.setShortcut(QKeySequence("Ctrl+S"));
    Main->addAction(&other);
    int fired = 0;
    QObject::connect(&other, &QAction::triggered, Main.get(), [&] { ++fired; });
    focusMain();
    QTest::keyClick(MainEditor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"MFileOpen", "MSave"}));
    EXPECT_EQ(fired, 0);
}

TEST_F(MenusTest, FirstItemInMenuOrderTakesASharedShortcut)
{
    focusMain();
    QTest::keyClick(MainEditor, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"MFileOpen", "MMReload"}));

    // While the first holder is disabled the key does nothing: it does not pass to 置換.
    Log.clear();
    ReloadAllowed = false;
    QTest::keyClick(MainEditor, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"MFileOpen"}));
    EXPECT_TRUE(MainEditor->pressed.isEmpty());
}

TEST_F(MenusTest, OpeningHandlerDecidesTheEnabledStateBeforeTheCommand)
{
    focusMain();
    // Disabled at the start, the opening handler enables it: the command runs.
    MSave->setEnabled(false);
    QTest::keyClick(MainEditor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"MFileOpen", "MSave"}));

    Log.clear();
    SaveAllowed = false;
    QTest::keyClick(MainEditor, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"MFileOpen"}));
    EXPECT_FALSE(MSave->isEnabled());
}

TEST_F(MenusTest, DisabledMenuDisablesTheShortcutsOfItsItems)
{
    focusMain();
    MainMenu->find("MFind")->setEnabled(false);
    QTest::keyClick(MainEditor, Qt::Key_F3);
    EXPECT_EQ(Log, QStringList({"MFindOpen"}));
}

TEST_F(MenusTest, PopupMenuOfTheFocusedControlClaimsItsKeys)
{
    focusStrip();
    // Keys of the strip's popup run the popup's items, after its opening handler.
    QTest::keyClick(Memo, Qt::Key_M, Qt::ControlModifier);
    QTest::keyClick(Memo, Qt::Key_F3);
    EXPECT_EQ(Log, QStringList({"PMMemoOpen", "PMM_ModeExit", "PMMemoOpen", "PMNextFind"}));

    // A disabled popup item still claims its key: the main menu does not get it.
    Log.clear();
    CopyAllowed = false;
    QTest::keyClick(Memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"PMMemoOpen"}));

    // Other keys go to the main menu.
    Log.clear();
    QTest::keyClick(Memo, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"MFileOpen", "MMNew"}));

    // Unclaimed keys reach the control.
    QTest::keyClick(Memo, Qt::Key_A);
    QTest::keyClick(Memo, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(Memo->pressed, QList<int>({Qt::Key_A, Qt::Key_K}));
}

TEST_F(MenusTest, PopupOfAParentControlClaimsForItsChildren)
{
    auto *inner = new KeyWidget(Memo);
    focusStrip();
    inner->setFocus();
    QTest::keyClick(inner, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"PMMemoOpen", "PMM_ModeExit"}));
}

TEST_F(MenusTest, TextFieldsKeepTheirEditingKeys)
{
    auto *field = new QLineEdit(Strip.get());
    field->setText("abc");
    focusStrip();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier); // cut, the field's own
    EXPECT_EQ(field->text(), "");
    QTest::keyClick(field, Qt::Key_F3);                     // not an editing key
    EXPECT_EQ(Log, QStringList({"MFindOpen", "MMNextFind"}));
}

TEST_F(MenusTest, NoMainMenuShortcutsWhileAModalDialogIsOpen)
{
    focusMain();
    QDialog dialog(Main.get());
    auto *inside = new KeyWidget(&dialog);
    bool ran = false;
    QTimer::singleShot(0, &dialog, [&] {
        inside->setFocus();
        QTest::keyClick(inside, Qt::Key_S, Qt::ControlModifier);
        ran = true;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(inside->pressed, QList<int>({Qt::Key_S}));
}

TEST_F(MenusTest, ItemsShowCaptionShortcutAndNameAndRunOnChoice)
{
    QAction *save = MSave->action();
    EXPECT_EQ(save->objectName(), "MSave");
    EXPECT_EQ(save->text(), "上書き保存(&S)\tCtrl+S");
    EXPECT_TRUE(save->shortcut().isEmpty()); // Qt's own shortcut machinery stays out
    EXPECT_EQ(MainMenu->find("MFind")->action()->menu()->actions().size(), 3);
    EXPECT_EQ(MainMenu->menuBar()->actions().size(), 2);
    EXPECT_TRUE(MainMenu->find("N8")->action()->isSeparator());
    EXPECT_TRUE(MainMenu->find("N8")->action()->text().isEmpty()); // no titled section

    save->trigger();
    EXPECT_EQ(Log, QStringList({"MSave"}));
    MSave->setEnabled(false);
    save->trigger();
    EXPECT_EQ(Log.size(), 1);
}

TEST_F(MenusTest, OpeningAMenuRunsItsOpeningHandler)
{
    focusStrip();
    Popup->popup(Memo->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(Log, QStringList({"PMMemoOpen"}));
    EXPECT_TRUE(Popup->menu()->isVisible());
    Popup->menu()->close();

    // The right button (or the menu key) over the control opens it, once, also when
    // attached again.
    Popup->attachTo(Memo);
    Log.clear();
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), Memo->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(Memo, &request);
    EXPECT_EQ(Log, QStringList({"PMMemoOpen"}));
    EXPECT_TRUE(Popup->menu()->isVisible());
    Popup->menu()->close();
}

TEST_F(MenusTest, SubmenuCanBeRebuiltFromInsideOneOfItsItems)
{
    TMenuItem *history = MainMenu->find("MFile")->add("MMHistory", "開き直す(&R)");
    auto rebuild = [this, history](QObject *sender) {
        Log << sender->objectName();
        history->clear();
        history->add("H2", "/tmp/b.txt", QKeySequence("Ctrl+H"));
    };
    history->add("H1", "/tmp/a.txt", QKeySequence("Ctrl+H"), rebuild);
    focusMain();
    QTest::keyClick(MainEditor, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(Log, QStringList({"MFileOpen", "H1"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(history->count(), 1);
    EXPECT_EQ(history->item(0)->objectName(), "H2");
    EXPECT_EQ(history->menu()->actions().size(), 1);
}

TEST_F(MenusTest, DestroyedMenusAndControlsLeaveTheRouter)
{
    focusStrip();
    Strip.reset();
    EXPECT_EQ(TMenuRouter::instance().popupOf(Memo), nullptr);
    Main.reset();
    EXPECT_EQ(TMenuRouter::instance().mainMenu(), nullptr);
}

} // namespace
