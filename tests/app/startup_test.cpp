/*
 * Starts and finishes the program inside a temporary directory and checks what outlives a call or
 * can be seen from another process: the named mutex, the settings file and the copy left by a
 * killed save. The tests pair startProgram with finishProgram on the same Settings object. A
 * helper executable probes or holds the mutex from its own process, and XDG_RUNTIME_DIR is
 * redirected before it is launched, so that it inherits the test's directory.
 */
#include "app/Startup.h"

#include "document/DocumentFile.h"
#include "platform/MenuItem.h"
#include "settings/ProfileFile.h"
#include "platform/SingleInstance.h"
#include "settings/Settings.h"
#include "support/MainWindowSetupForTests.h"
#include "support/ScriptedMessageBox.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StartupTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    Settings config;
    ScriptedMessageBox boxes;

    void SetUp() override { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime); }

    MainWindowSetup setup() const { return mainWindowSetupIn(dir); }
    // Runs the helper to its end and returns the one word it prints; the tests compare it with
    // "exists" and "absent".
    static QString probe()
    {
        QProcess p;
        p.start(QStringLiteral(HEDIT_LOCK_HOLDER), {QStringLiteral("--probe"), QString::fromLatin1(MutexName)});
        p.waitForFinished();
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }
};

} // namespace

TEST_F(StartupTest, FirstInstanceOwnsTheMutexUntilItsLoopEnds)
{
    StartedProgram program = startProgram(config, setup());
    EXPECT_FALSE(config.secondInstance);
    EXPECT_TRUE(program.mainWindow->menuItems().compactModeItem->isEnabled());
    EXPECT_TRUE(program.showMainWindow);
    EXPECT_EQ(probe(), QStringLiteral("exists"));
    finishProgram(program, config);
    EXPECT_EQ(probe(), QStringLiteral("absent"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("HEdit.Ini"))));
}

TEST_F(StartupTest, SecondInstanceIsAPlainEditorThatStillWritesItsSettings)
{
    {
        ProfileFile ini(dir.filePath(QStringLiteral("HEdit.Ini")));
        ini.writeBool(QStringLiteral("WINDOW"), QStringLiteral("POSITION"), true);
        ini.writeInteger(QStringLiteral("WINDOW"), QStringLiteral("TOP"), 123);
        ini.writeInteger(QStringLiteral("WINDOW"), QStringLiteral("LEFT"), 321);
        ini.writeBool(QStringLiteral("OPTION"), QStringLiteral("HMODE"), true);
    }
    QProcess holder;
    holder.start(QStringLiteral(HEDIT_LOCK_HOLDER), {QString::fromLatin1(MutexName)});
    ASSERT_TRUE(holder.waitForStarted());
    // The line may already have arrived, so the wait is entered just when none is buffered.
    // Reading "owned" before startProgram settles who has the mutex; without it the two processes
    // would race.
    if (!holder.canReadLine())
        holder.waitForReadyRead();
    ASSERT_EQ(QString::fromLatin1(holder.readLine()).trimmed(), QStringLiteral("owned"));

    StartedProgram program = startProgram(config, setup());
    EXPECT_TRUE(config.secondInstance);
    EXPECT_FALSE(program.mainWindow->menuItems().compactModeItem->isEnabled());
    EXPECT_TRUE(program.showMainWindow) << "the compact mode at start is the first instance's";
    program.mainWindow->show();
    EXPECT_NE(program.mainWindow->frameGeometry().topLeft(), QPoint(321, 123));
    // Changed after the start, so the 9 read back below must have been written later; the fallback
    // of 0 would fail the comparison.
    config.setMaxHistory(9);
    finishProgram(program, config);

    EXPECT_EQ(probe(), QStringLiteral("exists")) << "the other instance's mutex is left alone";
    ProfileFile ini(dir.filePath(QStringLiteral("HEdit.Ini")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("OPTION"), QStringLiteral("MAXHISTORY"), 0), 9);
    holder.closeWriteChannel();
    holder.waitForFinished();
}

namespace {

void killAtTheInPlaceWrite(const char *step)
{
    if (std::strcmp(step, "inplace-write") == 0)
        ::kill(::getpid(), SIGKILL);
}

} // namespace

TEST_F(StartupTest, TheNextStartSaysWhereAKilledSaveKeptTheOldBytes)
{
    // A hard-linked file is written in place; the save is killed halfway.
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache"))));
    const QString doc = dir.filePath(QStringLiteral("doc.txt"));
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the old text");
    }
    // With a second name on the same file, replacing it by a rename would leave link.txt on the
    // old contents, hence the write in place.
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(dir.filePath(QStringLiteral("link.txt"))).constData()), 0);
    // The hook is set in the child alone, so saves in the parent are unaffected. SIGKILL runs no
    // cleanup, which leaves the files as a crash would. If the hook is not reached, _exit(0) ends
    // the child normally and the WIFSIGNALED check stops the test.
    const pid_t child = fork();
    if (child == 0) {
        setSaveStepHook(killAtTheInPlaceWrite);
        writeDocumentFile(doc, QByteArray(1 << 20, 'n'));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    QString copy;
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("doc.txt.hedit-backup-*")}, QDir::Files | QDir::Hidden))
        copy = dir.filePath(name);
    ASSERT_FALSE(copy.isEmpty());
    // Queued before startProgram, since the message comes up during the start.
    boxes.expect(QStringLiteral("前回の保存は途中で終わりました。\r\n%1 の保存前の内容は %2 に残してあります。").arg(doc, copy));
    StartedProgram program = startProgram(config, setup());
    finishProgram(program, config);
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the old text"));
    qputenv("XDG_CACHE_HOME", cache);
}
