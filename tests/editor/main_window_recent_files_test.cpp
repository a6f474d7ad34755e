/*
 * Checks that a successful open, save or save-as reports the file to the desktop's recent list,
 * and that a failed open does not. The fakes stand in for the shell, the dialogs and the message
 * boxes, and the list in shellFake grows through the whole test, so each step counts on the ones
 * before it.
 */
#include "editor/MainWindow.h"

#include "document/FileSystem.h"
#include "settings/Settings.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/MainWindowSetupForTests.h"
#include "support/ScriptedMessageBox.h"
#include "textview/TextEdit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// The desktop's list of recent files gets every file opened or saved, by
// the bytes of its name.
TEST(MainWindowRecentFiles, OpenSaveAndSaveAsListTheFile)
{
    QTemporaryDir dir;
    Settings config;
    ScriptedMessageBox boxes;
    FakeDialogs dialogs;
    FakeShell shellFake;
    // These bytes are not valid UTF-8, so the name survives only if it is decoded and encoded
    // again without loss.
    const QByteArray name = QFile::encodeName(dir.path()) + "/\x95\x5c.txt";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc\r\n", 5), 5);
    ::close(fd);

    MainWindow window(config, mainWindowSetupIn(dir));
    ASSERT_TRUE(window.openDocument(decodeFileName(name)));
    EXPECT_EQ(shellFake.recentFiles, QByteArrayList{name});

    window.mainEditor()->setSelText(QStringLiteral("x"));
    ASSERT_TRUE(window.save());
    // The save reports the file a second time; the fake keeps both entries.
    EXPECT_EQ(shellFake.recentFiles, (QByteArrayList{name, name}));

    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    dialogs.chooseSave(copy);
    ASSERT_TRUE(window.saveAs());
    EXPECT_EQ(shellFake.recentFiles.size(), 3);
    EXPECT_EQ(shellFake.recentFiles.last(), QFile::encodeName(copy));

    // A file that cannot be opened is not listed.
    boxes.expect(QStringLiteral("ファイルが見つかりません。"));
    EXPECT_FALSE(window.openDocument(dir.filePath(QStringLiteral("missing.txt"))));
    EXPECT_EQ(shellFake.recentFiles.size(), 3);
    EXPECT_TRUE(boxes.allAnswered());
    ::unlink(name.constData()); // a name QTemporaryDir cannot remove
}
