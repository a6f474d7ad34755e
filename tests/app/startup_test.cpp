#include "app/Startup.h"

#include "platform/MenuItem.h"
#include "platform/ProfileFile.h"
#include "platform/SingleInstance.h"
#include "settings/TextConfig.h"
#include "support/MainFormSetupForTests.h"
#include "support/ScriptedMessageBox.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StartupTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    TTextConfig config;
    ScriptedMessageBox boxes;

    void SetUp() override { qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit()); }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime); }

    MainFormSetup setup() const { return mainFormSetupIn(dir); }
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
    EXPECT_FALSE(config.SecondInstance);
    EXPECT_TRUE(program.mainForm->MMMode->isEnabled());
    EXPECT_TRUE(program.showMainForm);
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
    if (!holder.canReadLine())
        holder.waitForReadyRead();
    ASSERT_EQ(QString::fromLatin1(holder.readLine()).trimmed(), QStringLiteral("owned"));

    StartedProgram program = startProgram(config, setup());
    EXPECT_TRUE(config.SecondInstance);
    EXPECT_FALSE(program.mainForm->MMMode->isEnabled());
    EXPECT_TRUE(program.showMainForm) << "the compact mode at start is the first instance's";
    program.mainForm->show();
    EXPECT_NE(program.mainForm->frameGeometry().topLeft(), QPoint(321, 123));
    config.SetMaxHistory(9);
    finishProgram(program, config);

    EXPECT_EQ(probe(), QStringLiteral("exists")) << "the other instance's mutex is left alone";
    ProfileFile ini(dir.filePath(QStringLiteral("HEdit.Ini")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("OPTION"), QStringLiteral("MAXHISTORY"), 0), 9);
    holder.closeWriteChannel();
    holder.waitForFinished();
}
