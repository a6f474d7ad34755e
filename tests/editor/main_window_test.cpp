/*
 * Drives the main window through loading, editing, saving, reloading and closing, and compares the
 * text, the caption, the status and the bytes on disk. A test writes files into a temporary
 * folder, queues the answers for the message boxes and file dialogs it expects, and then calls the
 * window. The queue must be filled before the call that asks, and for a command-line file that
 * means before create(). TearDown() fails a test whose expected boxes did not appear, so the order
 * and number of questions are checked as well as their results.
 */
#include "editor/MainWindow.h"

#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/MainWindowSetupForTests.h"
#include "support/ScriptedMessageBox.h"
#include "dialogs/DebugWindow.h"
#include "platform/Colors.h"
#include "document/FileSystem.h"
#include "platform/MenuItem.h"
#include "platform/MenuRouter.h"
#include "platform/PlatformError.h"
#include "settings/ProfileFile.h"
#include "document/Document.h"
#include "textview/TextEdit.h"
#include "textview/TextEditAccessible.h"
#include "settings/Settings.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SavePrompt = QStringLiteral("内容が変更されています。セーブを行いますか？");
const QString NotFound = QStringLiteral("ファイルが見つかりません。");

// 表示 (0x95 0x5C: the trail byte is a backslash), half-width kana, CR LF.
const QByteArray SjisText = QByteArray("\x95\x5c\x8e\xa6\r\n\xb1\xb2\xb3 abc\r\nlast", 19);

// The window and its settings live in a fresh temporary folder. The window is not made in a
// SetUp(), because many tests must first write a file, a settings file or an expected message that
// the constructor will meet.
class MainWindowTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    Settings config;
    std::unique_ptr<MainWindow> window;
    ScriptedMessageBox boxes;
    FakeDialogs dialogs;
    FakeShell shellFake;

    // Cleaned so that the result can be compared directly with the paths the window, its caption
    // and the history give back.
    QString path(const QString &name) const { return QDir::cleanPath(dir.filePath(name)); }
    QString settingsPath() const { return path(QStringLiteral("HEdit.Ini")); }

    // Replaces the whole content of an existing file, which is how the tests play another program
    // changing it. The QFile closes on return, so the bytes are on disk when the caller goes on.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // A file that cannot be opened reads as empty, so an absent file and an empty one look alike
    // here. Tests that care about absence ask QFile::exists().
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void create(const QStringList &args = {})
    {
        // The new window is constructed before an older one is destroyed. A test that wants the
        // old window's settings file read by the new one must call window.reset() first.
        window = std::make_unique<MainWindow>(config, mainWindowSetupIn(dir, args));
    }

    // What typing does to the document: a change of the control's text.
    void type(const QString &text)
    {
        // Replaces the selection, or inserts at the caret when nothing is selected. After a load
        // the caret is at the start, so typing x into "one" gives "xone".
        window->mainEditor()->setSelText(text);
    }

    void TearDown() override
    {
        // The window is declared before the boxes, dialogs and shell, so plain member destruction
        // would take those away first. It goes here while they are still there, and its destructor
        // writes the settings file.
        window.reset();
        EXPECT_TRUE(boxes.allAnswered()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
};

} // namespace

TEST_F(MainWindowTest, StartsUntitledWithTheDesignedStatusAndMenus)
{
    create();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ひそりエディタ"));
    EXPECT_EQ(window->statusPanel(0), QStringLiteral("1行目"));
    EXPECT_EQ(window->statusPanel(1), QStringLiteral("1文字目"));
    EXPECT_EQ(window->statusPanel(2), QStringLiteral("挿入"));
    EXPECT_FALSE(window->document().markedModified());
    // An empty history still shows one entry, a placeholder, so the count is 1 and not 0.
    EXPECT_EQ(window->menuItems().historyMenu->count(), 1);
    EXPECT_EQ(window->menuItems().historyMenu->item(0)->caption(), QStringLiteral("（なし）"));
    EXPECT_FALSE(window->menuItems().undoItem->isEnabled());
    EXPECT_EQ(window->menuItems().reloadItem->shortCut(), window->menuItems().replaceItem->shortCut());
}

TEST_F(MainWindowTest, AnEmptyCaptionIsShownEmptyNotAsTheProgramsName)
{
    create();
    config.setHideAppTitle(true);
    config.setHideFileTitle(true);
    window->show();
    window->updateTitle();
    // A single space rather than an empty string: with nothing to show, the caption must still
    // hold something, or the program's name would appear in its place.
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" "));
    ASSERT_TRUE(window->windowHandle());
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral(" ")) << "not the program's name";
    type(QStringLiteral("x"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" ")) << "the modified caption is empty too";
}

TEST_F(MainWindowTest, CommandLineFileIsLoadedButTheCaptionStaysPlain)
{
    const QString file = write(QStringLiteral("a.txt"), SjisText);
    // The bare name is looked up in the folder given by the setup, which is the temporary one, and
    // not in the test's own working folder.
    create({QStringLiteral("a.txt"), QStringLiteral("-J:2")});
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("表示\r\nｱｲｳ abc\r\nlast"));
    EXPECT_EQ(window->document().fileName(), QStringLiteral("a.txt"));
    // The directory is kept with its closing slash.
    EXPECT_EQ(config.directory, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(window->mainEditor()->document().fileSize(), SjisText.size());
    EXPECT_EQ(window->commandLineJumpLine(), 2);
    // A file loaded from the command line leaves the plain caption, while openDocument() puts the
    // path into it, as the editing test shows.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ひそりエディタ"));
    EXPECT_EQ(config.history, QStringList{file});
    EXPECT_FALSE(window->document().markedModified());
}

TEST_F(MainWindowTest, MissingCommandLineFileIsReportedAndTheDocumentStaysEmpty)
{
    // Queued before create() because the constructor itself opens the file named on the command
    // line.
    boxes.expect(NotFound);
    create({QStringLiteral("-J:3"), QStringLiteral("a.txt")});
    EXPECT_EQ(window->mainEditor()->textLength(), 0);
    EXPECT_TRUE(window->document().fileName().isEmpty());
}

TEST_F(MainWindowTest, EditingMarksModifiedAndShowsTheMarker)
{
    const QString file = write(QStringLiteral("a.txt"), SjisText);
    create();
    ASSERT_TRUE(window->openDocument(file));
    EXPECT_EQ(window->windowTitle(), file + QStringLiteral(" - ひそりエディタ"));
    type(QStringLiteral("x"));
    EXPECT_TRUE(window->document().markedModified());
    EXPECT_EQ(window->windowTitle(), file + QStringLiteral(" - ひそりエディタ （更新）"));
}

TEST_F(MainWindowTest, AnInsertionByAScreenReaderMarksTheDocumentAndIsSaved)
{
    // Must come before the interface is queried, since Qt asks the installed factories when it
    // creates one for the control.
    installTextEditAccessibility();
    const QString file = write(QStringLiteral("a.txt"), SjisText);
    create();
    ASSERT_TRUE(window->openDocument(file));
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(window->mainEditor());
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->editableTextInterface(), nullptr);
    EXPECT_EQ(reader->text(QAccessible::Name), window->windowTitle()) << "the caption names the document";
    // This insertion does not pass through a key event or type(). It must still mark the document,
    // or the user could close it without being asked.
    reader->editableTextInterface()->insertText(0, QStringLiteral("新"));
    EXPECT_TRUE(window->document().markedModified());
    EXPECT_EQ(window->windowTitle(), file + QStringLiteral(" - ひそりエディタ （更新）"));
    ASSERT_TRUE(window->save());
    // 新 is 0x90 0x56 in Shift-JIS; the other bytes must follow unchanged.
    EXPECT_EQ(read(file), QByteArray("\x90\x56") + SjisText);
}

TEST_F(MainWindowTest, SaveWritesTheUntouchedBytesBackAndTheEditExactly)
{
    // The length is given because the data holds a NUL, at which a plain C string would end.
    const QByteArray odd("\x95\x5c\x81\r\n\xff\x00z\n\rtail", 13); // lone lead, invalid byte, NUL, mixed breaks
    const QString file = write(QStringLiteral("odd.txt"), odd);
    create();
    ASSERT_TRUE(window->openDocument(file));
    window->mainEditor()->setSelStart(0);
    type(QStringLiteral("新"));
    ASSERT_TRUE(window->save());
    // Only the two bytes of 新 are new. Bytes that decode to nothing and the mixed breaks come back
    // as they were, with no normalising.
    EXPECT_EQ(read(file), QByteArray("\x90\x56") + odd);
    EXPECT_FALSE(window->document().markedModified());
    EXPECT_EQ(window->mainEditor()->document().fileSize(), odd.size() + 2);
}

TEST_F(MainWindowTest, SaveOfAnUntitledDocumentAsksForANameOnceAndNotAgain)
{
    create();
    type(QStringLiteral("abc"));
    // One answer for two saves: the first gives the document its name, and the second must use
    // that name without opening the dialog.
    dialogs.chooseSave(path(QStringLiteral("new.txt")));
    ASSERT_TRUE(window->save());
    EXPECT_EQ(read(path(QStringLiteral("new.txt"))), QByteArray("abc"));
    ASSERT_EQ(dialogs.saveRequests.size(), 1);
    EXPECT_EQ(dialogs.saveRequests[0].defaultExt, QStringLiteral("txt"));
    EXPECT_EQ(dialogs.saveRequests[0].initialDir, dir.path() + QLatin1Char('/'));
    type(QStringLiteral("d"));
    ASSERT_TRUE(window->save());
    EXPECT_EQ(read(path(QStringLiteral("new.txt"))), QByteArray("abcd"));
    EXPECT_EQ(dialogs.saveRequests.size(), 1);
    EXPECT_EQ(config.history.value(0), path(QStringLiteral("new.txt")));
}

TEST_F(MainWindowTest, ALookAlikeTypedByAnInputMethodSavesWithoutAQuestion)
{
    const QString file = write(QStringLiteral("a.txt"), "abc");
    create();
    ASSERT_TRUE(window->openDocument(file));
    type(QStringLiteral("\u301c")); // WAVE DASH, which CP932 holds as ～ 0x8160
    EXPECT_TRUE(window->save());
    // The literal is split because a hex escape takes every hex digit after it: written as one,
    // \x60abc would be a single escape.
    EXPECT_EQ(read(file), QByteArray("\x81\x60" "abc"));
}

TEST_F(MainWindowTest, SaveWithAnEmptyEditorDoesNothing)
{
    create();
    // False without a dialog: an empty text is turned away before a name is asked for.
    EXPECT_FALSE(window->saveAs());
    EXPECT_TRUE(dialogs.saveRequests.isEmpty());
}

TEST_F(MainWindowTest, SaveAsksWhenTheFileChangedOnDisk)
{
    const QString file = write(QStringLiteral("a.txt"), "one");
    create();
    ASSERT_TRUE(window->openDocument(file));
    type(QStringLiteral("x"));
    // The size goes from 3 bytes to 26, so the file no longer matches what was recorded when it
    // was opened.
    write(QStringLiteral("a.txt"), "changed by another program");
    boxes.expect(QStringLiteral("別なアプリケーションによってファイルが操作された可能性があります。\r\nセーブを実行しますか？"), MessageAnswer::No)
        .expect(QStringLiteral("セーブを中断しました。"));
    EXPECT_FALSE(window->save());
    EXPECT_EQ(read(file), QByteArray("changed by another program"));
    // After No the edit is still unsaved, so the mark stays and the next save asks again.
    EXPECT_TRUE(window->document().markedModified());

    boxes.expect(QStringLiteral("別なアプリケーションによってファイルが操作された可能性があります。\r\nセーブを実行しますか？"), MessageAnswer::Yes);
    EXPECT_TRUE(window->save());
    EXPECT_EQ(read(file), QByteArray("xone"));
}

TEST_F(MainWindowTest, SaveIntoAMissingDirectoryAsksOnceMore)
{
    create();
    type(QStringLiteral("abc"));
    // The two answers are used in this order. The first names a folder that does not exist, which
    // brings the message and a second dialog.
    dialogs.chooseSave(path(QStringLiteral("gone/a.txt")));
    dialogs.chooseSave(path(QStringLiteral("b.txt")));
    boxes.expect(QStringLiteral("ディレクトリが存在しませんので、\r\n指定してください。"));
    ASSERT_TRUE(window->save());
    EXPECT_EQ(read(path(QStringLiteral("b.txt"))), QByteArray("abc"));
    ASSERT_EQ(dialogs.saveRequests.size(), 2);
    // The second dialog is not sent back to a starting folder, unlike the first one of a new
    // document.
    EXPECT_TRUE(dialogs.saveRequests[1].initialDir.isEmpty());
}

TEST_F(MainWindowTest, TextTheEncodingCannotHoldIsReportedBeforeWriting)
{
    const QString file = write(QStringLiteral("a.txt"), "abc");
    create();
    ASSERT_TRUE(window->openDocument(file));
    type(QStringLiteral("€"));
    const QString question = QStringLiteral("この文書には Shift-JIS で保存できない文字が 1 個あります（最初は 1 行目）。\r\nUTF-8 で保存しますか？\r\n（いいえ：Shift-JIS で保存し、その文字は「?」になります）");
    // Cancel comes first to show that the question is put before the file is touched: the old
    // bytes and the modified mark both stay.
    boxes.expect(question, MessageAnswer::Cancel);
    EXPECT_FALSE(window->save());
    EXPECT_EQ(read(file), QByteArray("abc"));
    EXPECT_TRUE(window->document().markedModified());

    boxes.expect(question, MessageAnswer::Yes);
    EXPECT_TRUE(window->save());
    EXPECT_EQ(read(file), QByteArray("\xe2\x82\xac" "abc"));
    // Yes changes the document's encoding and not just this one write, so later saves are UTF-8 as
    // well.
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::Utf8);
}

TEST_F(MainWindowTest, AnUndecodableByteThatAnEditWouldPairIsAskedAboutBeforeWriting)
{
    // e3 0a 41 0d 0a: the kept byte, a break, A. With the break deleted the
    // bytes e3 41 would read back as one kanji.
    const QString file = write(QStringLiteral("a.txt"), "\xe3\x0a\x41\x0d\x0a");
    create();
    ASSERT_TRUE(window->openDocument(file));
    // Position 0 is the kept byte, 1 the break and 2 the A, so this selects just the break.
    window->mainEditor()->select(1, 2);
    window->mainEditor()->setSelText(QString());
    const QString question = QStringLiteral("この文書には Shift-JIS で保存できない文字が 1 個あります（最初は 1 行目）。\r\nUTF-8 で保存しますか？\r\n（いいえ：Shift-JIS で保存し、その文字は「?」になります）");
    boxes.expect(question, MessageAnswer::Cancel);
    EXPECT_FALSE(window->save());
    EXPECT_EQ(read(file), QByteArray("\xe3\x0a\x41\x0d\x0a"));
    // No keeps Shift-JIS and gives up the odd byte, which is written as a question mark. The A and
    // the final break are untouched.
    boxes.expect(question, MessageAnswer::No);
    EXPECT_TRUE(window->save());
    EXPECT_EQ(read(file), QByteArray("?A\r\n")) << "what the question said";
}

TEST_F(MainWindowTest, OpenWhileModifiedFollowsTheSavePrompt)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    const QString b = write(QStringLiteral("b.txt"), "bbb");
    create();
    type(QStringLiteral("typed"));

    boxes.expect(SavePrompt, MessageAnswer::Cancel);
    EXPECT_FALSE(window->openDocument(a));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("typed"));

    // Yes, then the save dialog cancelled: the open stops and the text stays.
    boxes.expect(SavePrompt, MessageAnswer::Yes);
    // Yes at the prompt is not enough by itself: when the save it starts is cancelled, the open
    // must stop too, or the text would be lost.
    dialogs.cancelSave();
    EXPECT_FALSE(window->openDocument(a));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("typed"));
    EXPECT_TRUE(window->document().markedModified());

    boxes.expect(SavePrompt, MessageAnswer::No);
    EXPECT_TRUE(window->openDocument(a));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("aaa"));

    type(QStringLiteral("1"));
    // The document has a name by now, so Yes writes 1aaa straight to a.txt and no dialog is
    // queued.
    boxes.expect(SavePrompt, MessageAnswer::Yes);
    EXPECT_TRUE(window->openDocument(b));
    EXPECT_EQ(read(a), QByteArray("1aaa"));
    // Newest first. The text typed at the start was dropped without a name and has no entry.
    EXPECT_EQ(config.history, (QStringList{b, a}));
}

TEST_F(MainWindowTest, OpeningAMissingFileChangesNothing)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    ASSERT_TRUE(window->openDocument(a));
    boxes.expect(NotFound);
    EXPECT_FALSE(window->openDocument(path(QStringLiteral("none.txt"))));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("aaa"));
    EXPECT_EQ(config.history, QStringList{a});
    // The loading flag must be down after a failed open as well as after a good one.
    EXPECT_FALSE(window->isLoading());
}

TEST_F(MainWindowTest, ReloadAsksWhenTheSizeChanged)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    ASSERT_TRUE(window->openDocument(a));
    type(QStringLiteral("x"));
    write(QStringLiteral("a.txt"), "aaaa");
    // No stops the reload before the save prompt is reached, so just these two boxes are expected
    // although the document is modified.
    boxes.expect(QStringLiteral("別なアプリケーションによってファイルが操作された可能性があります。\r\n復帰を実行しますか？"), MessageAnswer::No)
        .expect(QStringLiteral("文章の復帰を中断しました。"));
    window->reload();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("xaaa"));

    // Two separate questions in this order: first whether to reload a file that changed on disk,
    // then what to do with the unsaved x.
    boxes.expect(QStringLiteral("別なアプリケーションによってファイルが操作された可能性があります。\r\n復帰を実行しますか？"), MessageAnswer::Yes)
        .expect(SavePrompt, MessageAnswer::No);
    window->reload();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("aaaa"));
}

TEST_F(MainWindowTest, ActivationCheckAsksAgainUntilReloaded)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    ASSERT_TRUE(window->openDocument(a));
    window->checkExternalChange(); // unchanged: no question
    write(QStringLiteral("a.txt"), "bbbb");
    const QString question = QStringLiteral("別なアプリケーションによってファイルが操作された可能性があります。\r\nロードを実行しますか？");
    // The same question is queued twice. No leaves the recorded size at 3, so the next check finds
    // the same difference and asks again; Yes loads the file and records 4.
    boxes.expect(question, MessageAnswer::No).expect(question, MessageAnswer::Yes);
    window->checkExternalChange();
    EXPECT_EQ(window->mainEditor()->document().fileSize(), 3);
    window->checkExternalChange();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("bbbb"));
    EXPECT_EQ(window->mainEditor()->document().fileSize(), 4);
    window->checkExternalChange();

    // With the check suppressed, the change from 4 to 5 bytes brings no question, and none is
    // queued.
    config.setSuppressReloadCheck(true);
    write(QStringLiteral("a.txt"), "ccccc");
    window->checkExternalChange();
}

TEST_F(MainWindowTest, AChangeOnDiskOfTheSameSizeIsNoticedByItsTime)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    ASSERT_TRUE(window->openDocument(a));
    // Another program writes as many bytes, a little later.
    auto rewrite = [&](const QByteArray &bytes) {
        const QDateTime before = QFileInfo(a).lastModified();
        write(QStringLiteral("a.txt"), bytes);
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Moves the file time two seconds past the old one, because two quick writes could
        // otherwise get the same time and the change would go unnoticed.
        ASSERT_TRUE(f.setFileTime(before.addSecs(2), QFileDevice::FileModificationTime));
    };
    const QString changed = QStringLiteral("別なアプリケーションによってファイルが操作された可能性があります。\r\n");
    rewrite("bbb");
    boxes.expect(changed + QStringLiteral("ロードを実行しますか？"), MessageAnswer::Yes);
    window->checkExternalChange();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("bbb"));
    // The reload must record the new time along with the text, or this second check would ask
    // again.
    window->checkExternalChange(); // the reloaded file: no question

    type(QStringLiteral("x"));
    rewrite("ccc");
    boxes.expect(changed + QStringLiteral("セーブを実行しますか？"), MessageAnswer::No)
        .expect(QStringLiteral("セーブを中断しました。"));
    EXPECT_FALSE(window->save());
    EXPECT_EQ(read(a), QByteArray("ccc")) << "the other program's work stays";

    boxes.expect(changed + QStringLiteral("復帰を実行しますか？"), MessageAnswer::No)
        .expect(QStringLiteral("文章の復帰を中断しました。"));
    window->reload();

    // The disk still holds ccc from the rewrite, since both earlier answers were No. Yes now
    // overwrites it with the editor's text.
    boxes.expect(changed + QStringLiteral("セーブを実行しますか？"), MessageAnswer::Yes);
    EXPECT_TRUE(window->save());
    window->checkExternalChange(); // its own save: no question
    type(QStringLiteral("y"));
    EXPECT_TRUE(window->save()) << "nor before the next save";
    // The y goes in behind the x, where the caret was left, so the text is xybbb.
    EXPECT_EQ(read(a), QByteArray("xybbb"));
}

TEST_F(MainWindowTest, ClosingFollowsThePromptAndKeepsTheTextWhenTheSaveFails)
{
    create();
    window->show();
    type(QStringLiteral("keep me"));

    boxes.expect(SavePrompt, MessageAnswer::Cancel);
    EXPECT_FALSE(window->close());
    boxes.expect(SavePrompt, MessageAnswer::Yes);
    dialogs.cancelSave();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("keep me"));
    // A refused close has to take the closing state back, because the window goes on being used.
    EXPECT_FALSE(window->isClosing());

    boxes.expect(SavePrompt, MessageAnswer::Yes);
    dialogs.chooseSave(path(QStringLiteral("kept.txt")));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(window->isClosing());
    EXPECT_EQ(read(path(QStringLiteral("kept.txt"))), QByteArray("keep me"));
}

TEST_F(MainWindowTest, ClosingAModifiedEmptyDocumentOnlyTells)
{
    create();
    window->show();
    type(QStringLiteral("x"));
    // Typing one character and deleting it leaves an empty text that is still marked modified, the
    // one state this test needs.
    window->mainEditor()->selectAll();
    type(QString());
    ASSERT_TRUE(window->document().markedModified());
    boxes.expect(QStringLiteral("テキストが空なのでセーブできません。"));
    // The message offers no way back: the close goes on after it, since there is no text to lose.
    EXPECT_TRUE(window->close());

    window->show();
    config.setSuppressExitDialog(true);
    EXPECT_TRUE(window->close());
}

TEST_F(MainWindowTest, DroppedFilesOpenTheFirstWithItsWholePath)
{
    QDir(dir.path()).mkpath(QString(200, QLatin1Char('d')));
    // The part below the temporary folder alone is 200 + 1 + 120 + 4 = 325 characters, to show
    // that long paths are not cut. Each single name stays below the usual limit of 255 bytes.
    const QString longName = QString(200, QLatin1Char('d')) + QLatin1Char('/') + QString(120, QLatin1Char('f')) + QStringLiteral(".txt");
    const QString first = write(longName, "first");
    const QString second = write(QStringLiteral("second.txt"), "second");
    create();
    type(QStringLiteral("x"));
    boxes.expect(SavePrompt, MessageAnswer::No);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    window->show();
    const QPoint at = window->mainEditor()->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the window, so the handlers have finished when the call returns. The enter
    // event must be accepted first, as a real drag would offer no drop without it.
    QCoreApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("first"));
    EXPECT_EQ(window->document().path(), first);
    // The flag raised for a dropped file must be down again once the open has ended.
    EXPECT_FALSE(window->isOpeningDropped());
}

TEST_F(MainWindowTest, SaveShortcutDoesNothingWhileTheDocumentIsClean)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    ASSERT_TRUE(window->openDocument(a));
    // Makes the disk differ from the editor, so that a save carried out by mistake would show,
    // either as a question or as aaa in the file.
    write(QStringLiteral("a.txt"), "other");
    // The File menu's opening handler disables 上書き保存 first: no question, no write.
    MenuRouter::instance().dispatch(window->mainEditor(), QKeyCombination(Qt::ControlModifier, Qt::Key_S));
    EXPECT_EQ(read(a), QByteArray("other"));
}

TEST_F(MainWindowTest, NewStartsAnotherInstanceAndKeepsTheDocument)
{
    create();
    type(QStringLiteral("x"));
    window->openNewWindow();
    EXPECT_EQ(shellFake.newInstances, 1);
    // New asks nothing and leaves the unsaved text alone, because the empty document appears in
    // another instance.
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("x"));
}

TEST_F(MainWindowTest, SettingsAreWrittenWhenTheWindowGoes)
{
    create();
    config.setMaxHistory(7);
    window.reset();
    ProfileFile ini(settingsPath());
    EXPECT_EQ(ini.readInteger(QStringLiteral("OPTION"), QStringLiteral("MAXHISTORY"), 0), 7);
    // The key is absent from the written file, so the default passed here comes back.
    EXPECT_EQ(ini.readString(QStringLiteral("MODE"), QStringLiteral("DEBUG"), QStringLiteral("none")), QStringLiteral("none"));
}

TEST_F(MainWindowTest, HistoryMenuOpensItsFilesAndKeepsAGoneOneListed)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    const QString b = write(QStringLiteral("b.txt"), "bbb");
    create();
    ASSERT_TRUE(window->openDocument(a));
    ASSERT_TRUE(window->openDocument(b));
    ASSERT_EQ(window->menuItems().historyMenu->count(), 2);
    EXPECT_EQ(window->menuItems().historyMenu->item(0)->caption(), b);
    EXPECT_EQ(window->menuItems().historyMenu->item(1)->caption(), a);

    // Index 1 is a, the older file. Opening it swaps the two, so after this click index 1 stands
    // for b.
    window->menuItems().historyMenu->item(1)->click();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("aaa"));
    EXPECT_EQ(window->menuItems().historyMenu->item(0)->caption(), a) << "the opened file moves to the top";

    QFile::remove(b);
    boxes.expect(NotFound);
    window->menuItems().historyMenu->item(1)->click();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("aaa"));
    // The failed open removes nothing from the history and does not change its order.
    EXPECT_EQ(config.history, (QStringList{a, b}));
}

TEST_F(MainWindowTest, FileOf2GiBOrMoreIsRefusedBeforeLoading)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    QFile huge(path(QStringLiteral("huge.txt")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 2 to the power 31 is 2,147,483,648, one more than the largest int. The cast comes before the
    // shift because shifting a plain int that far would overflow.
    ASSERT_TRUE(huge.resize(qint64(1) << 31)); // sparse: no disk space taken
    huge.close();
    create();
    ASSERT_TRUE(window->openDocument(a));
    boxes.expect(QStringLiteral("%1 は大きすぎるため開けません（2 GB 以上のファイルは扱えません）。").arg(huge.fileName()));
    EXPECT_FALSE(window->openDocument(huge.fileName()));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("aaa"));
    EXPECT_EQ(window->document().fileName(), QStringLiteral("a.txt"));
    EXPECT_FALSE(window->isLoading());
}

TEST_F(MainWindowTest, OverwritingAFileThatHasGoneWritesItAgainOrAsksWhereItsFolderWent)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    ASSERT_TRUE(window->openDocument(a));
    type(QStringLiteral("x"));
    // A missing file is not treated as one changed by another program: the save writes it again
    // without a question.
    QFile::remove(a);
    EXPECT_TRUE(window->save()) << "no size on disk to compare, nothing to ask";
    EXPECT_EQ(read(a), QByteArray("xaaa"));
    EXPECT_FALSE(window->document().markedModified());
    EXPECT_EQ(window->mainEditor()->document().fileSize(), 4);

    // The folder gone as well: the save dialog asks for a place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString b = write(QStringLiteral("sub/b.txt"), "bbb");
    ASSERT_TRUE(window->openDocument(b));
    type(QStringLiteral("y"));
    // Now the folder is missing too, so writing to the old path cannot work, and the document
    // takes the name chosen in the dialog.
    ASSERT_TRUE(QDir(path(QStringLiteral("sub"))).removeRecursively());
    boxes.expect(QStringLiteral("ディレクトリが存在しませんので、\r\n指定してください。"));
    dialogs.chooseSave(path(QStringLiteral("c.txt")));
    EXPECT_TRUE(window->save());
    EXPECT_EQ(read(path(QStringLiteral("c.txt"))), QByteArray("ybbb"));
    EXPECT_EQ(window->document().fileName(), QStringLiteral("c.txt"));
}

TEST_F(MainWindowTest, APathThatIsNotARegularFileGetsAMessageAndNothingWaits)
{
    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // On the command line: the FIFO is the file named, and the open says
    // what it is (it used to read as a missing file).
    boxes.expect(QStringLiteral("%1 は通常のファイルではないため開けません。").arg(fifo));
    // During construction the refusal arrives as a message box. The same refusal from
    // openDocument() below is a PlatformError that the caller has to catch.
    create({fifo});
    EXPECT_TRUE(window->document().fileName().isEmpty());
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    ASSERT_TRUE(window->openDocument(a));
    // Dropped or chosen in the dialog: the same open, which never opens
    // the FIFO to measure it.
    const struct
    {
        QString path;
        QString message;
    } cases[] = {
        {fifo, QStringLiteral("%1 は通常のファイルではないため開けません。").arg(fifo)},
        {QStringLiteral("/dev/zero"), QStringLiteral("/dev/zero は通常のファイルではないため開けません。")},
        {dir.path(), QStringLiteral("%1 はフォルダーです。ファイルを指定してください。").arg(dir.path())},
    };
    for (const auto &c : cases) {
        try {
            window->openDocument(c.path);
            // Reached only when the open returns without throwing, which is a failure for each of
            // these paths.
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const PlatformError &e) {
            EXPECT_EQ(e.message().toStdString(), c.message.toStdString());
        }
        // Checked after each refusal: the document opened earlier stays loaded under its own name.
        EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("aaa"));
        EXPECT_EQ(window->document().fileName(), QStringLiteral("a.txt"));
        EXPECT_FALSE(window->isLoading());
    }
}

TEST_F(MainWindowTest, AFileReplacedByAFifoWhileOpenCannotBeWrittenRatherThanOpened)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    ASSERT_TRUE(window->openDocument(a));
    type(QStringLiteral("x"));
    ASSERT_TRUE(QFile::remove(a));
    // The name must be free for mkfifo(), hence the removal before it. Opening a FIFO for writing
    // normally waits for a reader, so a save that went straight to the open could hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(a).constData(), 0600), 0);
    // Starts empty, so a save that does not throw fails the comparison below.
    QString message;
    try {
        window->save();
    } catch (const PlatformError &e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("%1 は通常のファイルではないため書き込めません。").arg(a));
    EXPECT_TRUE(window->document().markedModified());
}

TEST_F(MainWindowTest, DotDotAfterALinkOpensAndSavesTheFileTheSystemMeans)
{
    // link -> real/sub: link/.. is real, as cat and every other program see it.
    const QString base = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/real/sub")));
    ASSERT_EQ(::symlink("real/sub", QFile::encodeName(base + QStringLiteral("/link")).constData()), 0);
    write(QStringLiteral("x.txt"), "beside the link");
    write(QStringLiteral("real/x.txt"), "in real");
    create();
    // Removing link/.. as text would give x.txt beside the link. The system follows the link to
    // real/sub and goes up from there to real, so the two files carry different words to tell
    // which one was opened.
    ASSERT_TRUE(window->openDocument(base + QStringLiteral("/link/../x.txt")));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("in real"));
    EXPECT_EQ(window->document().path(), base + QStringLiteral("/real/x.txt"));
    window->mainEditor()->setSelStart(0);
    type(QStringLiteral("saved "));
    ASSERT_TRUE(window->save());
    EXPECT_EQ(read(base + QStringLiteral("/real/x.txt")), QByteArray("saved in real"));
    EXPECT_EQ(read(base + QStringLiteral("/x.txt")), QByteArray("beside the link"));
    EXPECT_EQ(config.history.value(0), base + QStringLiteral("/real/x.txt"));
}

TEST_F(MainWindowTest, ANameThatIsNotUtf8OpensSavesAndStaysInTheHistory)
{
    // 0xE9 followed by a full stop is not valid UTF-8, so an ordinary conversion of the name to
    // QString and back would lose the byte.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9.txt";
    {
        // The file is created through a descriptor opened with the raw bytes. Leaving the block
        // closes it, so the content is on disk before the window loads it.
        QFile f;
        const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_TRUE(f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        f.write("old");
    }
    const QString name = decodeFileName(raw);
    create({name});
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("old"));
    // The document keeps the lossless form of the name. Only the caption, compared below, shows
    // the replacement character.
    EXPECT_EQ(window->document().path(), name);
    type(QStringLiteral("new "));
    ASSERT_TRUE(window->save());
    QFile saved;
    ASSERT_TRUE(saved.open(::open(raw.constData(), O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(saved.readAll(), QByteArray("new old"));
    EXPECT_EQ(window->windowTitle(), dir.path() + QStringLiteral("/caf\uFFFD.txt - ひそりエディタ")) << "the byte shows as the replacement character";

    window.reset(); // writes the settings file
    // Emptied so that the entry found after the second create() must have come from the settings
    // file.
    config.history.clear();
    create();
    EXPECT_EQ(config.history, QStringList{name});
    ASSERT_TRUE(window->openDocument(config.history.first()));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("new old"));
    ::unlink(raw.constData()); // Qt could not remove it
}

TEST_F(MainWindowTest, ARelativeNameInAFolderTheSystemCannotNameIsRefused)
{
    // A working folder that was removed has no name (currentDir empty):
    // "g.txt" must not become "/g.txt".
    write(QStringLiteral("g.txt"), "ggg");
    // Keeps a descriptor for the current folder, so that fchdir() can return to it without needing
    // its name.
    const int previous = ::open(".", O_RDONLY | O_DIRECTORY);
    // From inside this folder a plain relative open of g.txt would succeed. The refusal must
    // therefore come from the empty currentDir and not from a missing file.
    ASSERT_EQ(::chdir(QFile::encodeName(dir.path()).constData()), 0);
    MainWindowSetup setup = mainWindowSetupIn(dir, {QStringLiteral("g.txt")});
    setup.currentDir.clear();
    boxes.expect(QStringLiteral("g.txt を開けません。\r\n%1").arg(systemErrorText(ENAMETOOLONG)));
    window = std::make_unique<MainWindow>(config, setup);
    // The working folder belongs to the whole process, so it is put back before the checks and
    // before later tests run.
    EXPECT_EQ(::fchdir(previous), 0);
    ::close(previous);
    EXPECT_TRUE(window->document().fileName().isEmpty());
    EXPECT_EQ(window->mainEditor()->textLength(), 0);
}

TEST_F(MainWindowTest, ARelativeNameInAFolderLongerThanPathMaxGetsItsReason)
{
    QString deep = dir.path();
    // 25 times 201 characters is 5,025, above Linux's path limit of 4,096 bytes. The folders are
    // never created; the length alone decides.
    for (int i = 0; i < 25; ++i) // 5,000 bytes and more
        deep += QLatin1Char('/') + QString(200, u'd');
    MainWindowSetup setup = mainWindowSetupIn(dir, {QStringLiteral("g.txt")});
    setup.currentDir = deep;
    // The message has to give the system's reason and not say that the file was not found.
    boxes.expect(QStringLiteral("%1/g.txt を読み込めません。\r\n%2").arg(deep, systemErrorText(ENAMETOOLONG)));
    window = std::make_unique<MainWindow>(config, setup);
    EXPECT_TRUE(window->document().fileName().isEmpty());
    EXPECT_EQ(window->mainEditor()->textLength(), 0);
}

TEST_F(MainWindowTest, SystemColoursChosenInTheFileShowFromTheStart)
{
    // Written before create(), because the window takes its colours from the file as it starts.
    // The two named colours are there to be overruled by SYSTEMCOLOR=1.
    write(QStringLiteral("HEdit.Ini"), "[COLOR]\r\nTEXTCOLOR=clRed\r\nBACKCOLOR=clNavy\r\nSYSTEMCOLOR=1\r\n");
    create();
    EXPECT_EQ(window->mainEditor()->textColor(), systemColor(syscolor::WindowText));
    EXPECT_EQ(window->mainEditor()->backgroundColor(), systemColor(syscolor::Window));
}

TEST_F(MainWindowTest, ASaveGivenUpAfterTheDialogKeepsTheDocumentsName)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    ASSERT_TRUE(window->openDocument(a));
    type(QStringLiteral("€"));
    // The dialog has already returned b.txt when the encoding question is cancelled. The new name
    // may be taken over only once the save succeeds, or the next save would go to the wrong file.
    dialogs.chooseSave(path(QStringLiteral("b.txt")));
    boxes.expect(QStringLiteral("この文書には Shift-JIS で保存できない文字が 1 個あります（最初は 1 行目）。\r\nUTF-8 で保存しますか？\r\n（いいえ：Shift-JIS で保存し、その文字は「?」になります）"),
                 MessageAnswer::Cancel);
    EXPECT_FALSE(window->saveAs());
    EXPECT_EQ(window->document().path(), a);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.txt"))));
}

TEST_F(MainWindowTest, YesAtThePromptWithAnEmptyTextGoesOn)
{
    const QString a = write(QStringLiteral("a.txt"), "aaa");
    create();
    type(QStringLiteral("x"));
    window->mainEditor()->selectAll();
    type(QString());
    ASSERT_TRUE(window->document().markedModified());
    // There is nothing to write, so Yes brings neither a dialog nor a second message, and the open
    // goes on as if the save had been done.
    boxes.expect(SavePrompt, MessageAnswer::Yes);
    EXPECT_TRUE(window->openDocument(a));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("aaa"));
}

TEST_F(MainWindowTest, DebugWindowLinesUpWithTheRestoredMainWindow)
{
    write(QStringLiteral("HEdit.Ini"), "[WINDOW]\r\nPOSITION=1\r\nTOP=200\r\nLEFT=300\r\n[MODE]\r\nDEBUG=2\r\n");
    create();
    ASSERT_NE(window->shownDebugWindow(), nullptr);
    window->show();
    EXPECT_EQ(window->frameGeometry().x(), 300);
    // The debug window shares the restored left edge of 300 but not the top of 200: it stands at
    // the top of the screen.
    EXPECT_EQ(window->shownDebugWindow()->frameGeometry().x(), 300);
    EXPECT_EQ(window->shownDebugWindow()->frameGeometry().y(), 0);
}

TEST_F(MainWindowTest, EachJapaneseEncodingOpensShowsItsPanelAndSavesBackAsItWas)
{
    // The breaks and byte order marks differ on purpose, as both must survive a save. The edited
    // form shows where typed text goes: behind the mark in UTF-16, and before the first escape
    // sequence in JIS.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QString text;
        QString panel;
        QByteArray afterEdit; // with "ok" typed at the start
    } cases[] = {
        {"EUC-JP", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3\n\xAD\xA1\n",
         QStringLiteral("日本語のテキストです。\n①\n"), QStringLiteral("EUC-JP LF"),
         "ok\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3\n\xAD\xA1\n"},
        {"JIS", "\x1B$BF|K\\8l$N%F%-%9%H$G$9!#\x1B(B\r\n", QStringLiteral("日本語のテキストです。\r\n"), QStringLiteral("JIS CRLF"),
         "ok\x1B$BF|K\\8l$N%F%-%9%H$G$9!#\x1B(B\r\n"},
        {"UTF-16LE", QByteArray("\xFF\xFE\xE5\x65\x2C\x67\x9E\x8A", 8), QStringLiteral("日本語"), QStringLiteral("UTF-16LE CRLF"),
         QByteArray("\xFF\xFEo\0k\0\xE5\x65\x2C\x67\x9E\x8A", 12)},
        {"UTF-16BE", QByteArray("\xFE\xFF\x65\xE5\0\n", 6), QStringLiteral("日\n"), QStringLiteral("UTF-16BE LF"),
         QByteArray("\xFE\xFF\0o\0k\x65\xE5\0\n", 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QStringLiteral("a.txt"), c.bytes);
        create();
        ASSERT_TRUE(window->openDocument(file));
        EXPECT_EQ(window->mainEditor()->text(), c.text);
        // The panel names the break found in the file. The UTF-16LE sample has none and shows
        // CRLF.
        EXPECT_EQ(window->statusPanel(3), c.panel);
        // Sets the mark without touching the text, so the save that follows writes an unedited
        // document and shows that reading and writing alone lose nothing.
        window->document().setMarkedModified(true);
        ASSERT_TRUE(window->saveWithoutDiskCheck());
        EXPECT_EQ(read(file), c.bytes) << "untouched";
        window->mainEditor()->setSelStart(0);
        type(QStringLiteral("ok"));
        ASSERT_TRUE(window->saveWithoutDiskCheck());
        EXPECT_EQ(read(file), c.afterEdit) << "edited";
        EXPECT_EQ(window->statusPanel(3), c.panel);
        // Ends this round's window before the next one is made, so each encoding starts with a new
        // document.
        window.reset();
    }
}

TEST_F(MainWindowTest, ANewDocumentIsShiftJisAndTheChosenSaveEncodingIsItsOwn)
{
    create();
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Shift-JIS CRLF")) << "the break Enter types";
    window->updateFileMenu();
    EXPECT_FALSE(window->menuItems().reopenAsMenu->isEnabled()) << "an untitled document has no file to read again";
    ASSERT_EQ(window->menuItems().saveEncodingMenu->count(), 7);
    EXPECT_TRUE(window->menuItems().saveEncodingMenu->item(0)->isChecked());
    EXPECT_EQ(window->menuItems().encodingMenu->caption(), QStringLiteral("文字コード(&K)"));
    EXPECT_EQ(window->menuItems().reopenAsMenu->caption(), QStringLiteral("指定して開き直す"));
    EXPECT_EQ(window->menuItems().saveEncodingMenu->caption(), QStringLiteral("保存する文字コード"));

    type(QStringLiteral("日本\n"));
    // Choosing a save encoding keeps the text and changes only how it will be written. The panel
    // says LF because of the break typed just before.
    window->menuItems().saveEncodingMenu->item(1)->click(); // EUC-JP
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::EucJp);
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("EUC-JP LF"));
    window->updateFileMenu();
    EXPECT_TRUE(window->menuItems().saveEncodingMenu->item(1)->isChecked());
    EXPECT_FALSE(window->menuItems().saveEncodingMenu->item(0)->isChecked());
    dialogs.chooseSave(path(QStringLiteral("new.txt")));
    ASSERT_TRUE(window->save());
    EXPECT_EQ(read(path(QStringLiteral("new.txt"))), QByteArray("\xC6\xFC\xCB\xDC\n"));
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("EUC-JP LF"));

    // Another document (another window) starts from CP932 again.
    window.reset();
    create();
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::Cp932);
    // The encoding is chosen at open, and the history keeps paths only.
    ASSERT_TRUE(window->openDocument(path(QStringLiteral("new.txt"))));
    // Found from the bytes of the file: the new window began as CP932 and was told nothing about
    // EUC-JP.
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::EucJp);
}

TEST_F(MainWindowTest, ASaveEncodingThatCannotHoldTheTextIsAskedAbout)
{
    const QString file = write(QStringLiteral("a.txt"), "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\n");
    create();
    ASSERT_TRUE(window->openDocument(file));
    ASSERT_EQ(window->documentEncoding(), DocumentEncoding::EucJp);
    // ① can be written in EUC-JP but not in this JIS, so it is the change of save encoding that
    // makes the text unsaveable.
    window->setSaveEncoding(DocumentEncoding::Jis);
    type(QStringLiteral("①"));
    // Unlike the Shift-JIS question this one offers no UTF-8, and No means not saving at all
    // rather than saving with question marks.
    boxes.expect(QStringLiteral("この文書には JIS で保存できない文字が 1 個あります（最初は 1 行目）。\r\n保存するとその文字は「?」になります。保存しますか？"),
                 MessageAnswer::No);
    EXPECT_FALSE(window->save());
    EXPECT_EQ(read(file), QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\n"));
}

TEST_F(MainWindowTest, ReopenReadsTheFileAgainAsTheChosenEncoding)
{
    // Half-width kana in CP932 (as detected) and two kanji in EUC-JP.
    const QString file = write(QStringLiteral("a.txt"), "\xB1\xB2\xB3\xB4");
    create();
    ASSERT_TRUE(window->openDocument(file));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("ｱｲｳｴ"));
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Shift-JIS CRLF"));
    window->updateFileMenu();
    EXPECT_TRUE(window->menuItems().reopenAsMenu->isEnabled());
    window->menuItems().reopenAsMenu->item(1)->click();
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("渦慨"));
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::EucJp);
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("EUC-JP CRLF"));
    // Reading the file again in another encoding is a load and not an edit, so there is nothing to
    // save.
    EXPECT_FALSE(window->document().markedModified());

    // Modified: the save prompt first; a cancel leaves everything.
    type(QStringLiteral("x"));
    boxes.expect(SavePrompt, MessageAnswer::Cancel);
    EXPECT_FALSE(window->reopenAs(DocumentEncoding::Cp932));
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::EucJp);
    // No drops the typed x, and the text comes from the file again, not from converting what the
    // editor holds.
    boxes.expect(SavePrompt, MessageAnswer::No);
    EXPECT_TRUE(window->reopenAs(DocumentEncoding::Cp932));
    EXPECT_EQ(window->mainEditor()->text(), QStringLiteral("ｱｲｳｴ"));
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::Cp932);

    // A file the encoding would not write back as it is stays as shown.
    boxes.expect(QStringLiteral("%1 は UTF-16LE として読むと元のとおりに保存できないため、開き直せません。").arg(file));
    // The refusal must come before anything is replaced: the encoding and the panel are still
    // those of the earlier reading.
    EXPECT_FALSE(window->reopenAs(DocumentEncoding::Utf16Le));
    EXPECT_EQ(window->documentEncoding(), DocumentEncoding::Cp932);
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Shift-JIS CRLF"));
}
