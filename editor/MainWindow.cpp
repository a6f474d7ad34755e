/*
 * Builds the editor's main window and ties its parts together: the text control, the status
 * panels, the menus, the compact strip, the dialogs and the recovery journal. The constructor's
 * order matters: menus and owned windows come first, then the settings file that fills them, then
 * fonts and colours, and the document last. Menu clicks go to the window's own methods or to
 * EditCommands, while editor signals go to the window's handlers. Captions are composed from the
 * settings, the document's path and its modified mark. The window's outer frame is read with the
 * settings, applied when the window is first shown, remembered while it is visible and written
 * back by the destructor.
 */
#include "editor/MainWindow.h"

#include "compact/CompactStrip.h"
#include "document/JournalFiles.h"
#include "document/RecoveryJournal.h"
#include "dialogs/AboutBox.h"
#include "dialogs/DebugWindow.h"
#include "dialogs/CommonDialogs.h"
#include "dialogs/FileDialog.h"
#include "editing/CaretRules.h"
#include "editor/DocumentRules.h"
#include "navigation/GoToLineDialog.h"
#include "navigation/MarksDialog.h"
#include "search/ReplaceDialog.h"
#include "search/FindDialog.h"
#include "platform/Application.h"
#include "document/FileSystem.h"
#include "platform/MainMenu.h"
#include "platform/MenuRouter.h"
#include "platform/PopupMenu.h"
#include "settings/ProfileFile.h"
#include "platform/Shell.h"
#include "platform/WindowFrame.h"
#include "platform/WorkArea.h"
#include "textview/TextEdit.h"
#include "settings/HistoryMenuRules.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>


// Gathers what the constructor needs from outside: the settings file's place, the screen, the
// command line and two folders. The constructor itself then works from this one value. Without a
// primary screen the work area keeps its default value.
MainWindowSetup MainWindowSetup::fromProcess(int argc, char **argv)
{
    MainWindowSetup s;
    const SettingsLocation where = locateSettings(systemSettingsPaths());
    s.settingsPath = where.filePath;
    s.environment.defaultDirectory = where.defaultDirectory;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        s.environment.workArea = screen->availableGeometry();
    // The parameters' own bytes (Qt has taken out its options): a name
    // that is not UTF-8 must still name its file.
    s.arguments = processArguments(argc, argv);
    // The folder is taken now because parseCommandLine later receives it together with the
    // arguments. It is the folder the program was started in only as long as nothing has changed
    // it before this call.
    s.currentDir = currentDirectory();
    // The leading :: is needed: inside this member function the plain name would find the field
    // journalDirectory, not the free function.
    s.journalDirectory = ::journalDirectory();
    return s;
}

// Brings the window to a usable state without showing it. The steps depend on each other, so
// moving one needs care: the menus attach to the editor, the settings fill dialogs and history
// menus that must exist, and the document comes after the fonts it is wrapped with.
MainWindow::MainWindow(Settings &config, const MainWindowSetup &setup, QWidget *parent)
    : QMainWindow(parent)
    , settings(config)
    , setup(setup)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(AppTitle);
    // Closing only hides the window. The object lives on until its owner destroys it, and the
    // destructor is where the journal is finished and the settings are written.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The window: editor above a status bar of three panels, main and popup menus.
    editor = new TextEdit(this);
    editor->setObjectName(QStringLiteral("editor"));
    editor->setFont(QFont(QStringLiteral("ＭＳ 明朝")));
    editor->setFontHeight(-12);
    editor->setHideSelection(false);
    editor->setMaxLength(512000);
    editor->setScrollBars(ScrollBars::Both);
    // The callback marks the document modified on every call, but touches the caption only when
    // showTitle is true. The mark is set first because showModifiedTitle returns at once for an
    // unmodified document.
    commands = std::make_unique<EditCommands>(*editor, lastKey, EditCommands::LastKeyRule::ClearedByCopyAndSelectAll,
                                              [this](bool showTitle) {
                                                  document().setMarkedModified(true);
                                                  if (showTitle)
                                                      showModifiedTitle();
                                              });
    editor->setWordWrap(false);
    setCentralWidget(editor);

    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(true);
    // The fourth panel, after the insert indicator, is the encoding's.
    const int widths[4] = {75, 75, 50, 110};
    for (int i = 0; i < 4; ++i) {
        statusPanels[i] = new QLabel(bar);
        statusPanels[i]->setObjectName(QStringLiteral("statusPanel%1").arg(i));
        statusPanels[i]->setFixedWidth(widths[i]);
        statusPanels[i]->setFrameShape(QFrame::StyledPanel);
        statusPanels[i]->setFrameShadow(QFrame::Sunken);
        // A fixed height as well as a fixed width: a new text of a panel of
        // fixed size lays out nothing else again (the caret's column changes
        // at every key).
        statusPanels[i]->setText(QStringLiteral("行 桁 挿入 Shift_JIS"));
        // The sample text is there only to be measured, so the height is taken before clear()
        // empties the label again; an empty label could give a different hint.
        statusPanels[i]->setFixedHeight(statusPanels[i]->sizeHint().height());
        statusPanels[i]->clear();
        bar->addWidget(statusPanels[i]);
    }
    // Only the two caret panels are watched. Their labels may lag behind the caret, and
    // eventFilter fills them in just before they paint.
    statusPanels[0]->installEventFilter(this);
    statusPanels[1]->installEventFilter(this);
    setStatusBar(bar);
    buildMenus();
    connectEditor();
    // 434 is the height left between the two bars, so the menus and the status bar must already
    // exist for their hints to count. With hints of 22 and 24 the window becomes 632 by 480. A
    // stored size read below replaces this one.
    resize(632, 434 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());

    // Owned windows, in their order of creation.
    commonDialogs = new CommonDialogs(this);
    strip = new CompactStrip(*this, this);
    strip->hide();
    // The strip holds the same document: a screen reader names its text by
    // the main window's caption, as it names the main editor's.
    strip->editor()->setAccessibleName(windowTitle());
    // Connected before the first updateTitle below, so that later captions reach the strip's
    // editor too; the line above covers the caption set so far.
    connect(this, &QWidget::windowTitleChanged, strip->editor(), &QWidget::setAccessibleName);
    goToLineDialog = new GoToLineDialog(*this, this);
    marksDialog = new MarksDialog(*this, this);
    strip->editor()->setMaxLength(0);
    journal = new RecoveryJournal(setup.journalDirectory, this);
    followInJournal(editor);

    // Needs the common dialogs, the strip and the menus: it sets the dialogs' folder and fills
    // both history menus. It also sets debugLevel, which the next line uses, so the debug window
    // cannot be opened earlier.
    readSettingsFile();
    // The result may be null, so code that places the debug window tests the pointer first.
    debugWindow = DebugWindow::openIfWanted(this, debugLevel);
    editor->setWordWrap(settings.wordWrap());
    applyCaretStatus();
    setStatusPanel(2, QStringLiteral("挿入"));
    showEncodingStatus();
    // Nothing done up to here is an edit by the user, so the mark is cleared before the caption is
    // made.
    document().setMarkedModified(false);
    updateTitle();

    // Fonts and colours come before the document, and the window's layout
    // gives the editor its size, so that the document is wrapped once, with
    // the font and at the width it is shown with.
    applyImeColors();
    applyFonts();
    applyDefaultAttributes();
    applyTextColors();
    applyBackColors();
    // With the system colours chosen, the default attributes just set the
    // text to textColor: the window colours must win from the start too.
    applySystemColors();
    if (layout())
        layout()->activate();
    editor->layoutAtPresentSize();
    if (!setup.arguments.isEmpty()) {
        const CommandLine cl = parseCommandLine(setup.arguments, setup.currentDir);
        // Set before the document is opened, so that the line asked for is already known while
        // openDocument runs.
        jumpLine = cl.jumpLine;
        Application::runGuarded([&] { openDocument(cl.path); });
    }
    const bool wasModified = document().markedModified();

    // The check runs when the user comes back from another program, not
    // when a box or dialog of the program closes and the focus returns.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // When the focus leaves the program, now is null and the old value stays. That is what the
        // handler below relies on: at deactivation it still learns which window had the focus
        // last.
        if (now)
            lastFocusedWindow = now->window();
    });
    // Leaving and returning work as a pair: deactivation records what the focus left from, and
    // activation asks returnFromOutside whether this counts as coming back. Every state other than
    // active takes the second branch, hidden and suspended included.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive) {
            // The check runs inside a signal handler, and Qt does not support exceptions passing
            // through its event loop, so it goes through runGuarded.
            if (returnFromOutside.activated())
                Application::runGuarded([this] { checkExternalChange(); });
        } else {
            QWidget *w = lastFocusedWindow;
            returnFromOutside.deactivated(
                focusLeftTheProgram(w != nullptr, qobject_cast<QDialog *>(w) != nullptr, w && w->isVisible()));
        }
    });
    setAcceptDrops(true);

    if (!wasModified) {
        appTitleText = AppTitle;
        if (auto *app = Application::instance())
            app->setTitle(AppTitle);
        setWindowTitle(AppTitle);
        document().setMarkedModified(false);
    }
}

// Takes things down in dependency order: the journal first, then the settings, then the windows.
// Pointers are set to null after deletion because methods such as compactEditor and
// buildStripHistoryMenu test them and may still be reached.
MainWindow::~MainWindow()
{
    // What is pending goes to the journal while the editors still exist.
    delete journal;
    journal = nullptr;
    // An exception leaving a destructor would end the program, so a failed write has to stop
    // inside runGuarded. It comes before the strip and the dialogs are deleted.
    Application::runGuarded([this] { writeSettingsFile(); });
    delete debugWindow;
    debugWindow = nullptr;
    delete marksDialog;
    marksDialog = nullptr;
    delete goToLineDialog;
    goToLineDialog = nullptr;
    delete strip;
    strip = nullptr;
    // The router is shared and outlives this window. It is cleared only if it still names this
    // window's menu, so that a menu registered by another window since then stays in place.
    if (MenuRouter::instance().mainMenu() == mainMenu)
        MenuRouter::instance().setMainMenu(nullptr);
}

// Creates all menu items with their object names, captions, shortcuts and handlers. Handlers look
// up their target when they run, not now, so the methods they call may use windows that the
// constructor creates later.
void MainWindow::buildMenus()
{
    mainMenu = new MainMenu(QStringLiteral("mainMenu"), this);
    setMenuBar(mainMenu->menuBar());
    // Turns a window method without parameters into a click or open handler; the menu item passed
    // in is ignored. Handlers that need the item or a value of their own use a lambda instead.
    auto h = [this](void (MainWindow::*f)()) {
        return [this, f](QObject *) { (this->*f)(); };
    };
    // The same for an EditCommands method. It captures the window, not the commands object, so the
    // object that commands holds at the time of the click is the one used.
    auto c = [this](void (EditCommands::*f)()) {
        return [this, f](QObject *) { (commands.get()->*f)(); };
    };

    menus.fileMenu = mainMenu->add(QStringLiteral("fileMenu"), QStringLiteral("ファイル(&F)"));
    menus.fileMenu->setOnOpen(h(&MainWindow::updateFileMenu));
    menus.newItem = menus.fileMenu->add(QStringLiteral("newItem"), QStringLiteral("新規作成(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N), h(&MainWindow::openNewWindow));
    menus.fileMenu->addSeparator(QStringLiteral("fileSeparator1"));
    // Not made with h, because lastKey has to be cleared before the dialog opens.
    menus.openItem = menus.fileMenu->add(QStringLiteral("openItem"), QStringLiteral("開く(&O)..."), {}, [this](QObject *) {
        lastKey = 0;
        openWithDialog();
    });
    menus.saveItem = menus.fileMenu->add(QStringLiteral("saveItem"), QStringLiteral("上書き保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S), [this](QObject *) { save(); });
    menus.saveAsItem = menus.fileMenu->add(QStringLiteral("saveAsItem"), QStringLiteral("名前を付けて保存(&A)..."), {}, [this](QObject *) { saveAs(); });
    menus.fileMenu->addSeparator(QStringLiteral("fileSeparator2"));
    menus.reloadItem = menus.fileMenu->add(QStringLiteral("reloadItem"), QStringLiteral("復帰(&U)"), QKeySequence(Qt::CTRL | Qt::Key_R), h(&MainWindow::reload));
    menus.encodingMenu = menus.fileMenu->add(QStringLiteral("encodingMenu"), QStringLiteral("文字コード(&K)"));
    menus.reopenAsMenu = menus.encodingMenu->add(QStringLiteral("reopenAsMenu"), QStringLiteral("指定して開き直す"));
    menus.saveEncodingMenu = menus.encodingMenu->add(QStringLiteral("saveEncodingMenu"), QStringLiteral("保存する文字コード"));
    // One item in each submenu per encoding. The object name carries the enum's number: value 1
    // gives reopenAsEncoding1 and saveAsEncoding1, so renumbering the enum renames the items. The
    // encoding is captured by value because the loop variable is gone when the item is clicked.
    for (const DocumentEncoding e : documentEncodings) {
        const QString name = QStringLiteral("Encoding%1").arg(int(e));
        menus.reopenAsMenu->add(QStringLiteral("reopenAs") + name, encodingName(e), {}, [this, e](QObject *) { reopenAs(e); });
        menus.saveEncodingMenu->add(QStringLiteral("saveAs") + name, encodingName(e), {}, [this, e](QObject *) { setSaveEncoding(e); });
    }
    // Left empty here; buildHistoryMenu fills it once the settings are read, and again whenever
    // the list is rebuilt.
    menus.historyMenu = menus.fileMenu->add(QStringLiteral("historyMenu"), HistoryMenuCaption);
    menus.fileMenu->addSeparator(QStringLiteral("fileSeparator3"));
    menus.exitItem = menus.fileMenu->add(QStringLiteral("exitItem"), QStringLiteral("終了(&X)"), QKeySequence(Qt::CTRL | Qt::Key_Q), h(&MainWindow::exitProgram));

    menus.editMenu = mainMenu->add(QStringLiteral("editMenu"), QStringLiteral("編集(&E)"));
    menus.editMenu->setOnOpen(h(&MainWindow::updateEditMenu));
    menus.undoItem = menus.editMenu->add(QStringLiteral("undoItem"), QStringLiteral("元に戻す(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z), c(&EditCommands::undo));
    menus.undoItem->setEnabled(false);
    menus.editMenu->addSeparator(QStringLiteral("editSeparator1"));
    menus.copyItem = menus.editMenu->add(QStringLiteral("copyItem"), QStringLiteral("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), c(&EditCommands::copy));
    menus.cutItem = menus.editMenu->add(QStringLiteral("cutItem"), QStringLiteral("切り取り(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X), c(&EditCommands::cut));
    menus.pasteItem = menus.editMenu->add(QStringLiteral("pasteItem"), QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V), c(&EditCommands::paste));
    menus.deleteItem = menus.editMenu->add(QStringLiteral("deleteItem"), QStringLiteral("削除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Delete), c(&EditCommands::deleteSelection));
    menus.editMenu->addSeparator(QStringLiteral("editSeparator2"));
    menus.selectAllItem = menus.editMenu->add(QStringLiteral("selectAllItem"), QStringLiteral("全てを選択(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A), c(&EditCommands::selectAll));

    menus.searchMenu = mainMenu->add(QStringLiteral("searchMenu"), QStringLiteral("検索(&S)"));
    menus.searchMenu->setOnOpen(h(&MainWindow::updateSearchMenu));
    menus.findItem = menus.searchMenu->add(QStringLiteral("findItem"), QStringLiteral("検索(&F)..."), QKeySequence(Qt::CTRL | Qt::Key_F), h(&MainWindow::openFindDialog));
    menus.findNextItem = menus.searchMenu->add(QStringLiteral("findNextItem"), QStringLiteral("次を検索"), QKeySequence(Qt::Key_F3), h(&MainWindow::findNext));
    menus.searchMenu->addSeparator(QStringLiteral("searchSeparator1"));
    menus.replaceItem = menus.searchMenu->add(QStringLiteral("replaceItem"), QStringLiteral("置換(&R)"), QKeySequence(Qt::CTRL | Qt::Key_R), h(&MainWindow::openReplaceDialog));
    menus.replaceNextItem = menus.searchMenu->add(QStringLiteral("replaceNextItem"), QStringLiteral("次を置換"), QKeySequence(Qt::SHIFT | Qt::Key_F3), h(&MainWindow::replaceNext));
    menus.searchMenu->addSeparator(QStringLiteral("searchSeparator2"));
    menus.goToLineItem = menus.searchMenu->add(QStringLiteral("goToLineItem"), QStringLiteral("指定行(&J)..."), QKeySequence(Qt::CTRL | Qt::Key_J), h(&MainWindow::openGoToLineDialog));
    menus.fileStartItem = menus.searchMenu->add(QStringLiteral("fileStartItem"), QStringLiteral("ファイルの先頭(&T)"), QKeySequence(Qt::CTRL | Qt::Key_T), c(&EditCommands::goToStart));
    menus.fileEndItem = menus.searchMenu->add(QStringLiteral("fileEndItem"), QStringLiteral("ファイルの最後（&B）"), QKeySequence(Qt::CTRL | Qt::Key_B), c(&EditCommands::goToEnd));
    menus.marksItem = menus.searchMenu->add(QStringLiteral("marksItem"), QStringLiteral("ﾏｰｸｼﾞｬﾝﾌﾟ(&M)"), {}, h(&MainWindow::openMarksDialog));
    menus.addMarkItem = menus.searchMenu->add(QStringLiteral("addMarkItem"), QStringLiteral("ﾏｰｸ"), QKeySequence(Qt::Key_F12), h(&MainWindow::markCaretLine));

    menus.viewMenu = mainMenu->add(QStringLiteral("viewMenu"), QStringLiteral("表示(&V)"));
    menus.settingsItem = menus.viewMenu->add(QStringLiteral("settingsItem"), QStringLiteral("環境設定(&O)..."), {}, h(&MainWindow::showSettingsDialog));
    menus.viewMenu->addSeparator(QStringLiteral("viewSeparator"));
    menus.compactModeItem = menus.viewMenu->add(QStringLiteral("compactModeItem"), QStringLiteral("ひそりモード(&M)"), QKeySequence(Qt::CTRL | Qt::Key_M), h(&MainWindow::startCompactMode));

    menus.helpMenu = mainMenu->add(QStringLiteral("helpMenu"), QStringLiteral("ヘルプ(&H)"));
    menus.helpItem = menus.helpMenu->add(QStringLiteral("helpItem"), QStringLiteral("ヘルプ(&H)"), {}, h(&MainWindow::showHelp));
    menus.helpMenu->addSeparator(QStringLiteral("helpSeparator"));
    menus.aboutItem = menus.helpMenu->add(QStringLiteral("aboutItem"), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), {}, h(&MainWindow::showAbout));

    // The popup has items of its own that call the same EditCommands methods as the edit menu. A
    // caption, shortcut or enabled state changed on one side does not reach the other, so both
    // need the change.
    popupMenu = new PopupMenu(QStringLiteral("popupMenu"), this);
    popupMenu->setOnOpen(h(&MainWindow::updatePopupMenu));
    menus.popupUndoItem = popupMenu->add(QStringLiteral("popupUndoItem"), QStringLiteral("元に戻す(&Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z), c(&EditCommands::undo));
    menus.popupUndoItem->setEnabled(false);
    popupMenu->addSeparator(QStringLiteral("popupSeparator1"));
    menus.popupCopyItem = popupMenu->add(QStringLiteral("popupCopyItem"), QStringLiteral("コピー(&C)"), QKeySequence(Qt::CTRL | Qt::Key_C), c(&EditCommands::copy));
    menus.popupCopyItem->setHint(QStringLiteral("コピー"));
    menus.popupCutItem = popupMenu->add(QStringLiteral("popupCutItem"), QStringLiteral("切り取り(&T)"), QKeySequence(Qt::CTRL | Qt::Key_X), c(&EditCommands::cut));
    menus.popupCutItem->setHint(QStringLiteral("切り取り"));
    menus.popupPasteItem = popupMenu->add(QStringLiteral("popupPasteItem"), QStringLiteral("貼り付け(&P)"), QKeySequence(Qt::CTRL | Qt::Key_V), c(&EditCommands::paste));
    menus.popupPasteItem->setHint(QStringLiteral("貼り付け"));
    menus.popupDeleteItem = popupMenu->add(QStringLiteral("popupDeleteItem"), QStringLiteral("削除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Delete), c(&EditCommands::deleteSelection));
    popupMenu->addSeparator(QStringLiteral("popupSeparator2"));
    menus.popupSelectAllItem = popupMenu->add(QStringLiteral("popupSelectAllItem"), QStringLiteral("全て選択(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A), c(&EditCommands::selectAll));
    popupMenu->attachTo(editor);

    // Registered last, when the menu is complete. The destructor takes the registration back.
    MenuRouter::instance().setMainMenu(mainMenu);
}

void MainWindow::connectEditor()
{
    connect(editor, &TextEdit::changed, this, [this] { editorChanged(); });
    connect(editor, &TextEdit::selectionChanged, this, [this] { editorSelectionChanged(); });
    // The caret model counts screen lines: after a resize they settle later.
    connect(editor, &TextEdit::screenLinesRenumbered, this, [this] { if (!compactModeOn) updateCaretStatus(editor); });
    // The key travels by reference, so a handler that takes it so can change it for the sender.
    // This works only with a direct connection; a queued one could not carry the reference.
    connect(editor, &TextEdit::keyDown, this, [this](quint16 &key, Qt::KeyboardModifiers shift) { editorKeyDown(key, shift); });
    connect(editor, &TextEdit::keyUp, this, [this](quint16 &key, Qt::KeyboardModifiers shift) { editorKeyUp(key, shift); });
    connect(editor, &TextEdit::mouseUp, this, [this] { editorMouseUp(); });
    // One signal scrolls one line, whatever distance the wheel moved. The flag that comes with the
    // signal is left as it was.
    connect(editor, &TextEdit::mouseWheelDown, this, [this](bool &) { editor->scrollLineDown(); });
    connect(editor, &TextEdit::mouseWheelUp, this, [this](bool &) { editor->scrollLineUp(); });
}

QString MainWindow::statusPanel(int index) const
{
    // The caret panels are answered from the stored line and column, not from the labels, whose
    // text may be out of date while statusPending is set. Panels 2 and 3 have no such delay and
    // are read directly; other indexes give an empty string.
    if (index == 0)
        return lineStatusText(statusLine);
    if (index == 1)
        return columnStatusText(statusColumn);
    return index == 2 || index == 3 ? statusPanels[index]->text() : QString();
}

void MainWindow::setStatusPanel(int index, const QString &text)
{
    // An unchanged text is not set again, which spares the label an update. The index is not
    // checked here and must be 0 to 3.
    if (statusPanels[index]->text() != text)
        statusPanels[index]->setText(text);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A caret panel about to paint shows the caret's place of this moment.
    if (event->type() == QEvent::Paint && statusPending && (watched == statusPanels[0] || watched == statusPanels[1]))
        applyCaretStatus();
    // The paint event is not consumed: it goes on to the label, which then draws the text just
    // set.
    return QMainWindow::eventFilter(watched, event);
}

// The search dialogs are handed in from outside, and the destructor does not delete them. Code
// that uses them tests for null, so a search command without its dialog does nothing.
void MainWindow::setSearchDialogs(FindDialog *find, ReplaceDialog *replace)
{
    findDialog = find;
    replaceDialog = replace;
}

bool MainWindow::findDialogVisible() const
{
    return findDialog && findDialog->isVisible();
}

// ---- Search and navigation ---------------------------------------------------

TextEdit *MainWindow::compactEditor()
{
    // Null once the destructor has deleted the strip, so callers have to test the result.
    return strip ? strip->editor() : nullptr;
}

void MainWindow::markModified()
{
    // The mark must come before the caption, as showModifiedTitle does nothing for an unmodified
    // document.
    document().setMarkedModified(true);
    showModifiedTitle();
}

// Run as the search menu opens. Whether a search or replacement can be continued is kept in the
// dialogs' saved options; without a dialog its item is disabled.
void MainWindow::updateSearchMenu()
{
    menus.findNextItem->setEnabled(findDialog && findDialog->savedOptions().nextEnabled);
    menus.replaceNextItem->setEnabled(replaceDialog && replaceDialog->savedOptions().nextEnabled);
}

void MainWindow::openFindDialog()
{
    if (findDialog)
        findDialog->showFromMainMenu();
}

void MainWindow::findNext()
{
    if (findDialog)
        findDialog->continueSearch();
}

void MainWindow::openReplaceDialog()
{
    if (replaceDialog)
        replaceDialog->showFromMainMenu();
}

void MainWindow::replaceNext()
{
    if (replaceDialog)
        replaceDialog->continueSearch();
}

void MainWindow::openGoToLineDialog()
{
    goToLineDialog->showBeside(pos());
}

void MainWindow::openMarksDialog()
{
    // The width of the go-to-line dialog is passed along for the placing, so that dialog must
    // exist here even if it was never shown.
    marksDialog->showBeside(pos(), goToLineDialog->frameGeometry().width());
}

void MainWindow::markCaretLine()
{
    marksDialog->addMark();
}

// ---- Titles ------------------------------------------------------------

namespace {

// Collects what the caption functions need. The values are matched to the fields by position, and
// the first three come from similar yes-or-no settings: swapping two of them would compile and
// show the wrong parts.
TitleOptions titleOptions(const Settings &c, const Document &doc)
{
    const SplitPath path = splitFilePath(doc.path());
    return TitleOptions{c.showFullPath(), c.hideAppTitle(), c.hideFileTitle(), path.directory, doc.fileName()};
}

} // namespace

// Sets both titles from one caption: the application gets it whole, the window gets what
// shownCaption makes of it. Setting the window title also renames the strip's editor for screen
// readers, through the connection made in the constructor.
void MainWindow::setTitles(const QString &caption)
{
    appTitleText = caption;
    if (auto *app = Application::instance())
        app->setTitle(caption);
    setWindowTitle(shownCaption(caption));
}

void MainWindow::updateTitle()
{
    setTitles(updateTitleText(titleOptions(settings, document())));
}

// Changes the window's caption only; the application title and appTitleText keep the unmodified
// form. Nothing is queued while titleLocked is set, so whoever unlocks the title has to call this
// again.
void MainWindow::showModifiedTitle()
{
    if (!document().markedModified() || titleLocked)
        return;
    setWindowTitle(shownCaption(modifiedTitleText(titleOptions(settings, document()))));
}

// ---- Settings file ---------------------------------------------------------

void MainWindow::readSettingsFile()
{
    // loadSettings fills the settings object directly; what does not belong there, such as the
    // debug level and the window's placement, comes back in the result.
    const ProfileFile file(setup.settingsPath);
    const LoadedSettings loaded = loadSettings(file, settings, setup.environment);
    debugLevel = loaded.debugLevel;
    // Without a stored folder the dialogs keep the initial folder they already have.
    if (loaded.directoryFound) {
        commonDialogs->openDialog()->setInitialDir(settings.directory());
        commonDialogs->saveDialog()->setInitialDir(settings.directory());
    }
    buildHistoryMenu(settings.history());
    buildStripHistoryMenu(settings.history());
    windowPlacement = loaded.placement;
    // A first approximation: the stored size includes the frame, while resize sets the size
    // without it. A stored 640 by 480 makes the window too large by its frame until applyPlacement
    // corrects it.
    if (windowPlacement.sizeRestored)
        resize(windowPlacement.size);
    // Not yet created: the position is the frame's (a window first shown
    // later, in the compact mode, keeps the stored place meanwhile).
    if (windowPlacement.position == MainWindowPlacement::Position::Restored)
        move(windowPlacement.topLeft);
    // Consumed by the first showEvent, so that the stored place is applied once and not each time
    // the window comes back from the compact mode.
    placementPending = true;
}

QRect MainWindow::outerFrame() const
{
    // The window system's own answer while the window is shown (the widget's
    // frame strut may still be the one from before it was framed); once it
    // is hidden, what it was when last shown.
    if (const QWindow *handle = windowHandle(); handle && handle->isVisible())
        return handle->frameGeometry();
    // A window that was never shown, as when the whole session passed in the compact strip, has no
    // remembered frame. The widget's own geometry then answers, as readSettingsFile left it.
    return shownFrame.isValid() ? shownFrame : frameGeometry();
}

// Records the frame only while the window is really visible. Moves and resizes of a hidden window
// therefore leave the last shown frame as it was, and outerFrame can still return it at exit.
void MainWindow::rememberFrame()
{
    if (const QWindow *handle = windowHandle(); handle && handle->isVisible())
        shownFrame = handle->frameGeometry();
}

void MainWindow::writeSettingsFile()
{
    ProfileFile file(setup.settingsPath);
    saveSettings(file, settings, outerFrame());
}

// Turns the stored placement into geometry for the given frame margins. With margins of 4, 30, 4
// and 4 (left, top, right, bottom), an unstored inner size of 632 by 500 counts as 640 by 534
// outside. The minimum applies to each side separately: a stored 150 by 480 with an outer minimum
// of 208 by 134 becomes 208 by 480.
void MainWindow::applyPlacement(const QMargins &frame)
{
    // The stored size and place are the window's outer frame: they are
    // applied once more when the window system has framed the window, so
    // that what is stored at the end is exactly what was read.
    // A stored size below the least the window can take (its menu bar and
    // status bar) is shown, and so centred, at that least size.
    const QSize outerSize = (windowPlacement.sizeRestored ? windowPlacement.size : size().grownBy(frame))
                                .expandedTo(minimumSizeHint().grownBy(frame));
    QPoint topLeft;
    switch (windowPlacement.position) {
    case MainWindowPlacement::Position::Restored:
        topLeft = windowPlacement.topLeft;
        break;
    // Centred on the whole screen first, then fitted into the work area. On a 1920 by 1080 screen
    // a 640 by 534 window starts at 640, 273. Without a primary screen the corner stays at 0, 0
    // before the fitting.
    case MainWindowPlacement::Position::Centred:
        if (QScreen *screen = QGuiApplication::primaryScreen())
            topLeft = centredIn(screen->geometry(), outerSize);
        // Never under a panel or off the screen: on a scaled desktop the
        // designed size may be more than the work area holds.
        setOuterGeometry(this, fittedInto(workArea().availableGeometry(), QRect(topLeft, outerSize)), frame);
        return;
    case MainWindowPlacement::Position::SystemDefault:
        // Only the size is applied and the place is left to the window system. resize takes the
        // inner size, so the frame comes off: 640 by 480 with the margins above gives 632 by 446.
        if (windowPlacement.sizeRestored)
            resize(windowPlacement.size.shrunkBy(frame));
        return;
    }
    setOuterGeometry(this, QRect(topLeft, outerSize), frame);
}

// ---- History menus ---------------------------------------------------------

void MainWindow::buildHistoryMenu(const QStringList &list)
{
    // The old items go first, so the menu can be rebuilt at any time without leaving duplicates.
    menus.historyMenu->clear();
    int i = 0;
    for (const HistoryMenuItem &h : historyMenuItems(list, settings.maxHistory())) {
        MenuItem *item = menus.historyMenu->add(QStringLiteral("historyItem%1").arg(i++), h.caption);
        item->setEnabled(h.enabled);
        // A placeholder entry gets neither a path nor a handler, so clicking it opens nothing. It
        // still takes a number in the object names, which count from historyItem0.
        if (!h.placeholder) {
            item->setProperty("path", h.path);
            item->setOnClick([this](QObject *s) { openHistoryItem(s); });
        }
    }
}

void MainWindow::buildStripHistoryMenu(const QStringList &list)
{
    if (strip)
        strip->buildStripHistoryMenu(list, settings.maxHistory());
}

void MainWindow::openHistoryItem(QObject *item)
{
    if (!item)
        return;
    // Path and caption are read before openDocument starts; nothing here touches the item after
    // that, even if the history menu is rebuilt meanwhile. The caption stands in only when the
    // item carries no path.
    const QString path = item->property("path").toString();
    openDocument(path.isEmpty() ? static_cast<MenuItem *>(item)->caption() : path);
}

// ---- Help and about ----------------------------------------------------------

void MainWindow::showHelp()
{
    // Without an Application object a fixed file name is used, so help can still be asked for.
    const Application *app = Application::instance();
    shell().showHelp(this, app ? app->helpFile() : QStringLiteral("Hedit.hlp"));
}

void MainWindow::showAbout()
{
    AboutBox::showModal(this);
}

// ---- Window events -----------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The flag is cleared before the geometry changes. The placement is applied at once with the
    // margins known so far and again from whenFramed with the real ones; only then is the frame
    // worth remembering. Later shows skip all this and just call onShown.
    if (placementPending) {
        placementPending = false;
        applyPlacement(windowFrameMargins(this));
        whenFramed(this, [this](const QMargins &frame) {
            applyPlacement(frame);
            rememberFrame();
            // The debug window lines up with the main window's place, known only now.
            if (debugWindow)
                debugWindow->placeAt(DebugWindow::placeFor(windowPlacement.position == MainWindowPlacement::Position::SystemDefault
                                                              ? frameGeometry().x()
                                                              : outerFrame().x()));
        });
    }
    onShown();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    rememberFrame();
    onResized();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    rememberFrame();
}

void MainWindow::hideEvent(QHideEvent *event)
{
    // If the native window is already invisible at this point the call changes nothing, and the
    // frame recorded by the last move or resize stands.
    rememberFrame();
    QMainWindow::hideEvent(event);
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; isActiveWindow
    // keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        onActivated();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    bool mayClose = false;
    // A failed save must not let the window close: the text would be lost.
    if (!Application::runGuarded([&] { mayClose = confirmClose(); }))
        mayClose = false;
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing the main window ends the program, also while it is hidden
    // behind the strip (Qt would wait for a visible window to close).
    if (auto *app = Application::instance(); app && app->mainWindow() == this)
        QCoreApplication::quit();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Without this acceptance Qt delivers no drop, so drags that carry no files are refused here
    // and dropEvent is not reached for them.
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    openDroppedFiles(files);
}
