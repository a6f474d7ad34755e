/*
 * Checks a named lock that one owner at a time can hold, both between objects in this process and
 * against a helper program run as a second process. The fixture gives each test its own runtime
 * directory and puts the environment back afterwards, so locks in the user's real runtime
 * directory stay out of play. The helper answers with one word: "owned" or "busy" when it tries to
 * take the lock, "exists" or "absent" when it only probes. The last two tests remove or spoil the
 * runtime directory to reach the fallback under TMPDIR.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Also passed to the helper, since both processes must use the same name to compete for one lock.
const QString Name = QStringLiteral("HEDIT_VER1.0");

// Points the runtime and temporary directories at a private place for one test.
class LockPlace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        savedTmp = qgetenv("TMPDIR");
        // Kept apart from the value, because qgetenv returns an empty array both for an unset
        // variable and for one set to nothing.
        hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        runtime = dir.filePath(QStringLiteral("run"));
        // mkdir is subject to the umask, so the mode is set explicitly afterwards; a directory
        // open to others would be passed over.
        QDir().mkdir(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    void TearDown() override
    {
        restore("XDG_RUNTIME_DIR", hadRuntime, savedRuntime);
        restore("TMPDIR", hadTmp, savedTmp);
    }
    static void restore(const char *name, bool had, const QByteArray &value)
    {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    // Starts a second process that takes the mutex; its first line of output.
    QString startHolder(QProcess &holder)
    {
        // The caller owns the QProcess, so a helper that got the lock goes on holding it after
        // this returns. Destroying the QProcess would kill it.
        holder.start(QStringLiteral(HEDIT_LOCK_HOLDER), {Name});
        if (!holder.waitForStarted())
            return QStringLiteral("not started");
        // The line may already have arrived while waiting for the start; waiting for more output
        // would then stall.
        if (!holder.canReadLine())
            holder.waitForReadyRead();
        return QString::fromLatin1(holder.readLine()).trimmed();
    }
    static QString probe()
    {
        QProcess p;
        p.start(QStringLiteral(HEDIT_LOCK_HOLDER), {QStringLiteral("--probe"), Name});
        // The probing process has ended before the answer is used, so it cannot disturb the steps
        // that follow.
        p.waitForFinished();
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir dir;
    QString runtime;
    QByteArray savedRuntime, savedTmp;
    bool hadRuntime = false, hadTmp = false;
};

using SingleInstanceTest = LockPlace;

} // namespace

TEST_F(SingleInstanceTest, TheFirstOwnerKeepsOthersOutUntilItReleases)
{
    EXPECT_FALSE(SingleInstance::openExisting(Name));
    SingleInstance first(Name);
    ASSERT_TRUE(first.createOwned());
    EXPECT_TRUE(first.owned());
    EXPECT_EQ(SingleInstance::lockFilePath(Name), QDir(runtime).filePath(Name + QStringLiteral(".lock")));
    // Our own holding counts, as it does for the system's mutex.
    EXPECT_TRUE(SingleInstance::openExisting(Name));
    // A second object in the same process is refused just like another process.
    SingleInstance second(Name);
    EXPECT_FALSE(second.createOwned());
    EXPECT_EQ(probe(), QStringLiteral("exists"));

    QProcess holder;
    EXPECT_EQ(startHolder(holder), QStringLiteral("busy"));
    holder.waitForFinished();

    first.release();
    EXPECT_FALSE(first.owned());
    EXPECT_FALSE(SingleInstance::openExisting(Name));
    EXPECT_EQ(probe(), QStringLiteral("absent"));
    // An object that was refused before can try again once the owner has released.
    EXPECT_TRUE(second.createOwned());
}

TEST_F(SingleInstanceTest, AnotherProcessHoldsItUntilItEndsEvenByBeingKilled)
{
    QProcess holder;
    ASSERT_EQ(startHolder(holder), QStringLiteral("owned"));
    EXPECT_TRUE(SingleInstance::openExisting(Name));
    SingleInstance mine(Name);
    EXPECT_FALSE(mine.createOwned());

    holder.kill(); // no chance to release: the kernel drops the lock
    // The lock goes only when the process is really gone, so the checks below must wait for its
    // end.
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_FALSE(SingleInstance::openExisting(Name));
    EXPECT_TRUE(mine.createOwned());

    QProcess late;
    // The roles are now reversed: this process owns the lock through mine and the new helper is
    // refused.
    EXPECT_EQ(startHolder(late), QStringLiteral("busy"));
    late.waitForFinished();
}

TEST_F(SingleInstanceTest, WithoutARuntimeDirectoryAPrivateDirectoryIsMade)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkdir(tmp);
    qputenv("TMPDIR", QFile::encodeName(tmp));

    // The user id in the name gives each user a separate directory under a shared temporary one.
    const QString expected = QDir(tmp).filePath(QStringLiteral("hedit-%1").arg(::getuid()));
    // This call also creates the directory, which the lstat below relies on.
    EXPECT_EQ(SingleInstance::lockDirectory(), expected);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(expected).constData(), &st), 0);
    // The low nine bits are the permissions: everything for the owner, nothing for group and
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    SingleInstance m(Name);
    EXPECT_TRUE(m.createOwned());
    EXPECT_TRUE(SingleInstance::openExisting(Name));
}

TEST_F(SingleInstanceTest, APlantedLinkOrAForeignDirectoryIsNotUsed)
{
    qunsetenv("XDG_RUNTIME_DIR");
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkdir(tmp);
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString place = QDir(tmp).filePath(QStringLiteral("hedit-%1").arg(::getuid()));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkdir(elsewhere);

    // The link sits exactly where the fallback directory would be made.
    ASSERT_TRUE(QFile::link(elsewhere, place));
    EXPECT_TRUE(SingleInstance::lockDirectory().isEmpty());
    SingleInstance m(Name);
    EXPECT_FALSE(m.createOwned()); // counts as another instance: nothing is written there
    EXPECT_FALSE(SingleInstance::openExisting(Name));
    // The link's target must stay empty, which shows that the refusal came before any file was
    // made.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    // Removes the link itself, not the directory it points to, and frees the name for the next
    // case.
    QFile::remove(place);

    // A directory others may write to is not private either.
    QDir().mkdir(place);
    ::chmod(QFile::encodeName(place).constData(), 0777);
    EXPECT_TRUE(SingleInstance::lockDirectory().isEmpty());
    // Changing the owner needs root, so other users skip this step. The mode goes back to 0700
    // first, leaving the foreign owner as the only reason to refuse.
    if (::getuid() == 0) {
        // As root the test can also hand the directory to someone else.
        ::chmod(QFile::encodeName(place).constData(), 0700);
        ASSERT_EQ(::chown(QFile::encodeName(place).constData(), 65534, 65534), 0);
        EXPECT_TRUE(SingleInstance::lockDirectory().isEmpty());
    }

    // A runtime directory that is not ours is passed over for the fallback.
    QDir().rmdir(place);
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    QDir().mkdir(foreign);
    ::chmod(QFile::encodeName(foreign).constData(), 0777);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
    // The fallback was removed just above, so this lookup has to make it anew.
    EXPECT_EQ(SingleInstance::lockDirectory(), place);
}
