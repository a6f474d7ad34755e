/*
 * Saves documents to the real file system and checks what is left there: the bytes, links, owner,
 * mode and attributes of the file, the text of an error, and the records and copies of a save that
 * failed or was killed. A fixture redirects the cache and runtime directories into a temporary
 * folder, so that the tests can list what a save leaves in them. Most tests prepare a file, call
 * writeDocumentFile and then compare stat fields and folder listings. The kill tests fork a child
 * whose step hook ends it at a chosen step, and the parent then calls recoverInterruptedSaves and
 * checks the outcome. Hooks and environment variables belong to the whole process, so the fixture
 * puts them back after each test.
 */
#include "document/DocumentFile.h"
#include "document/FileSystem.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Bare numbers are enough here: root can chown and setuid to an id that has no account.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// Goes through encodeFileName and ::open because Qt's own name encoding cannot express a name that
// is not valid UTF-8. A file that cannot be opened gives a marker text, so a comparison fails
// visibly instead of passing for an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile f;
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY);
    // AutoCloseHandle hands the descriptor to f, which closes it when it goes out of scope.
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<unreadable>";
    return f.readAll();
}

// O_TRUNC rewrites an existing file under the same inode, so its hard links, owner and mode stay
// as the test arranged them. The 0644 counts only when the file is created, and the umask is taken
// off it. A failed ASSERT leaves this helper but not the test that called it.
void put(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(encodeFileName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.data(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a failure
    // the caller gets a zeroed struct.
    EXPECT_EQ(::stat(encodeFileName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// An empty result means that f threw no PlatformError. An exception of another type passes through
// to the caller.
std::string errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const PlatformError &e) {
        return e.message().toStdString();
    }
    return {};
}

std::string cannotWrite(const QString &path, int error)
{
    // The reason comes from systemErrorText at run time, so the expectation follows the language
    // that function finds on the machine.
    return u"%1 に書き込めません。\r\n%2"_s.arg(path, systemErrorText(error)).toStdString();
}

// Every entry of a folder, hidden ones included.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs f as an ordinary user: itself when the tests do not run as root,
// otherwise in a child process that has become nobody. True when f did.
bool asOrdinaryUser(const std::function<bool()> &f)
{
    if (::geteuid() != 0)
        return f();
    // What f changes in memory, captured variables and gtest failures included, stays in the
    // child. The parent learns one bit, the exit status.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: setuid gives up the right to change groups, so the groups go first.
        // Without setgroups the child would keep root's supplementary groups. _exit then skips the
        // destructors and exit handlers that belong to the parent.
        const bool ok = ::setgroups(0, nullptr) == 0 && ::setgid(nogroup) == 0 && ::setuid(nobody) == 0 && f();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // A failed fork, a child ended by a signal and a nonzero exit status all count as false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class DocumentSave : public ::testing::Test
{
protected:
    // Deleted with its contents when the fixture is destroyed. That happens after TearDown, which
    // has by then made a locked cache folder writable again.
    QTemporaryDir dir;
    // These initialisers run while the fixture is constructed, before SetUp changes the variables.
    QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // qgetenv gives an empty value both for an unset variable and for an empty one, so this flag
    // decides whether TearDown sets the variable or removes it.
    bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");

    void SetUp() override
    {
        // Open to the ordinary user a root run turns into.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
        QDir().mkpath(cache());
        ::chmod(QFile::encodeName(cache()).constData(), 0777);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache()));
        // The runtime directory is the second place for a save's record;
        // the test's own.
        qunsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override
    {
        qputenv("XDG_CACHE_HOME", savedCache);
        if (hadRuntime)
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        // Cleared here as well, because a test that stops at an ASSERT does not reach its own
        // reset and would pass its hook on to the next test.
        setSaveStepHook(nullptr);
        setSaveErrorHook(nullptr);
        // Folders a test locked, so that the temporary folder goes.
        ::chmod(QFile::encodeName(cache() + u"/hedit"_s).constData(), 0755);
    }
    QString cache() const { return dir.filePath(u"cache"_s); }
    QString runtime() const { return dir.filePath(u"runtime"_s); }
    // Called by the tests that want a second place for records. It adds an entry named runtime to
    // the temporary folder, which their expected listings have to include.
    void useRuntimeDirectory()
    {
        QDir().mkpath(runtime());
        ::chmod(QFile::encodeName(runtime()).constData(), 0777);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
    }
    // The cache folder as one run as root leaves it: there, but not ours
    // to write.
    void lockCache()
    {
        // As root the folder stays root's with mode 0755, which shuts out the child that becomes
        // nobody. Otherwise the folder belongs to the user running the tests, and 0555 takes the
        // write permission from that user too. Neither mode holds back root itself.
        QDir().mkpath(cache() + u"/hedit"_s);
        ::chmod(QFile::encodeName(cache() + u"/hedit"_s).constData(), ::geteuid() == 0 ? 0755 : 0555);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // What the saves left in the cache and the runtime directory: records
    // and copies.
    QStringList leftInCache() const
    {
        // A folder that does not exist lists as empty, so this works before the first save and
        // without a runtime directory. The prefix on each entry shows in a failure message where
        // it was found.
        QStringList left;
        for (const QString &sub : {u"saves"_s, u"copies"_s})
            for (const QString &e : entries(cache() + u"/hedit/"_s + sub))
                left << sub + u'/' + e;
        for (const QString &e : entries(runtime() + u"/hedit/saves"_s))
            left << u"runtime/saves/"_s + e;
        return left;
    }
};

} // namespace

// The plain file {true, 1, true, true} is the reference. Each InPlace row changes one value of it:
// the link count to 2, the third or fourth flag to false, or the fifth flag to true. Any one of
// these must be enough, because a rename puts a new inode under the name and the old one's links,
// owner or attributes would not follow. Rows without a fifth value take its default.
TEST(SaveMethod, RenamesOnlyWhereThatKeepsTheFileWhatItWas)
{
    const struct
    {
        const char *what;
        SaveSituation situation;
        SaveMethod method;
    } cases[] = {
        {"a new file", {false, 0, true, true}, SaveMethod::Rename},
        {"a plain file", {true, 1, true, true}, SaveMethod::Rename},
        {"another hard link", {true, 2, true, true}, SaveMethod::InPlace},
        {"a folder that cannot be written", {true, 1, false, true}, SaveMethod::InPlace},
        {"an owner the new file cannot get", {true, 1, true, false}, SaveMethod::InPlace},
        {"an access list or a label", {true, 1, true, true, true}, SaveMethod::InPlace},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chooseSaveMethod(c.situation), c.method) << c.what;
}

// A Linux file name is any run of bytes without a slash or a NUL, so names that are not UTF-8 must
// map to a QString and back without loss. The list holds a lone Latin-1 byte, an encoded
// surrogate, an overlong form and a sequence cut off at the end. A decoder that put the same
// replacement character for each of them would make different files share one name.
TEST(FileNames, EveryByteStringSurvivesTheRoundTrip)
{
    const QByteArray names[] = {
        "plain.txt", "caf\xE9.txt", "\xE8\xA1\xA8\xE7\xA4\xBA.txt" /* 表示 */, "\x95\x5C.txt" /* CP932 */,
        "\xF0\x9F\x98\x80", "\xED\xA0\x80" /* an encoded surrogate */, "\xC0\xAF", "end\xE3\x81",
    };
    for (const QByteArray &name : names) {
        const QString path = decodeFileName(name);
        // The name is printed in hex, since its raw bytes may not be printable.
        EXPECT_EQ(encodeFileName(path), name) << name.toHex().constData();
    }
    EXPECT_EQ(decodeFileName("\xE8\xA1\xA8.txt"), u"表.txt"_s);
    EXPECT_EQ(absolutePath(u"g.txt"_s, QString()), QString()) << "an unknown folder never becomes the root";
    // The ".." cancels the "a" before it: /work/a/../g.txt becomes /work/g.txt.
    EXPECT_EQ(absolutePath(u"a/../g.txt"_s, u"/work"_s), u"/work/g.txt"_s);
}

TEST(SystemErrorText, IsTheCLibrarysJapaneseWhereItHasIt)
{
    // The expected texts below come from this catalogue, so without it there is nothing to compare
    // with.
    if (!QFile::exists(u"/usr/share/locale/ja/LC_MESSAGES/libc.mo"_s))
        GTEST_SKIP() << "no Japanese catalogue of the C library";
    EXPECT_EQ(systemErrorText(ENOSPC), u"デバイスに空き領域がありません"_s);
    EXPECT_EQ(systemErrorText(EACCES), u"許可がありません"_s);
    // Takes for granted that the tests were started with LANGUAGE unset or empty.
    EXPECT_EQ(qgetenv("LANGUAGE"), QByteArray()) << "the environment is left as it was";
}

TEST_F(DocumentSave, AWorkingFolderLongerThanPathMaxIsNamedInFull)
{
    // Qt's own current path is empty there, which made a relative name one
    // in the root.
    const int previous = ::open(".", O_RDONLY | O_DIRECTORY);
    // The descriptor opened above is the way back: fchdir needs no path, so it works however deep
    // the process has gone.
    ASSERT_EQ(::chdir(QFile::encodeName(dir.path()).constData()), 0);
    const QByteArray segment(200, 'd');
    // Each level adds 201 bytes, 200 and a slash, so 25 levels make 5,025, well beyond a PATH_MAX
    // of 4,096. The segment itself stays under the limit of 255 bytes for one name.
    constexpr int depth = 25; // 5,000 bytes and more
    // Goes down one relative step at a time, because the kernel refuses an absolute path of this
    // length.
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdir(segment.constData(), 0700), 0);
        ASSERT_EQ(::chdir(segment.constData()), 0);
    }
    put(u"g.txt"_s, "deep");
    // Has to be read while the process stands in the deepest folder. The checks on it wait until
    // the tree is gone and the old working folder is back.
    const QString here = currentDirectory();
    // Removes the tree from the bottom up, since rmdir takes only an empty folder. The unlink
    // finds g.txt in the first round; in the later ones it fails without harm.
    for (int i = 0; i < depth; ++i) {
        ::unlink("g.txt");
        ASSERT_EQ(::chdir(".."), 0);
        ::rmdir(segment.constData());
    }
    ASSERT_EQ(::fchdir(previous), 0);
    ::close(previous);
    EXPECT_TRUE(here.startsWith(dir.path() + u'/'));
    // PATH_MAX includes the closing NUL, so a name of this size cannot be passed to open at all.
    // The read below therefore has to report ENAMETOOLONG, although the tree has been removed by
    // now and a short name would give a missing file.
    EXPECT_GT(encodeFileName(here).size(), PATH_MAX);
    // The file cannot be reached by that name: a clear reason, never
    // another file.
    EXPECT_EQ(errorOf([&] { readDocumentFile(here + u"/g.txt"_s); }),
              u"%1/g.txt を読み込めません。\r\n%2"_s.arg(here, systemErrorText(ENAMETOOLONG)).toStdString());
}

TEST_F(DocumentSave, ANameThatIsNotUtf8IsReadAndWrittenAsItself)
{
    const QString name = decodeFileName(QFile::encodeName(dir.path()) + "/caf\xE9.txt");
    put(name, "old");
    EXPECT_EQ(readDocumentFile(name), "old");
    writeDocumentFile(name, "new");
    EXPECT_EQ(bytesOf(name), "new");
    // The listing cannot show whether the file exists, as Qt leaves the name out. That is why the
    // stat below asks for it by its raw bytes.
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s})) << "Qt lists only the UTF-8 names";
    struct stat st {};
    EXPECT_EQ(::stat((QFile::encodeName(dir.path()) + "/caf\xE9.txt").constData(), &st), 0);
    ::unlink(encodeFileName(name).constData()); // Qt could not remove it
}

TEST_F(DocumentSave, AHardLinkedFileIsWrittenInPlaceAndBothNamesSeeIt)
{
    const QString doc = path(u"doc.txt"_s), other = path(u"other.txt"_s);
    put(doc, "old text");
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(other).constData()), 0);
    // A renaming save would give doc a new inode and leave other.txt with the old text. The same
    // inode and a link count of 2 rule that out.
    const ino_t inode = statOf(doc).st_ino;
    writeDocumentFile(doc, "the new, longer text");
    EXPECT_EQ(bytesOf(other), "the new, longer text");
    EXPECT_EQ(statOf(doc).st_ino, inode);
    EXPECT_EQ(statOf(doc).st_nlink, 2u);
    // Saves through the second name, and with less text: 5 bytes over 20. If the file were not cut
    // to length, 15 bytes of the earlier text would follow "short".
    writeDocumentFile(other, "short");
    EXPECT_EQ(bytesOf(doc), "short") << "a shorter text leaves no old tail";
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s, u"doc.txt"_s, u"other.txt"_s}));
    EXPECT_EQ(leftInCache(), QStringList());
}

TEST_F(DocumentSave, ExtendedAttributesStayWithTheFile)
{
    const QString doc = path(u"doc.txt"_s);
    put(doc, "old");
    if (::setxattr(QFile::encodeName(doc).constData(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the file system takes no user attributes";
    writeDocumentFile(doc, "new");
    // The attribute is stored as 4 bytes without a NUL. The zeroed buffer of 8 supplies the end
    // that EXPECT_STREQ needs.
    char value[8] = {};
    EXPECT_EQ(::getxattr(QFile::encodeName(doc).constData(), "user.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(bytesOf(doc), "new");
}

TEST_F(DocumentSave, ALongNameSavesAndLeavesNothingBeside)
{
    // 83 Japanese characters and ".txt": 253 bytes, too long for a
    // temporary name derived from it.
    const QString name = QString(83, u'あ') + u".txt"_s;
    ASSERT_EQ(encodeFileName(name).size(), 253);
    const QString doc = path(name);
    // The first save creates the file and the second replaces it, so both cases meet the long
    // name. With the usual limit of 255 bytes there are 2 left for anything added to it.
    writeDocumentFile(doc, "first");
    writeDocumentFile(doc, "second");
    EXPECT_EQ(bytesOf(doc), "second");
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s, name}));
}

// A file size limit plays the part of the full disk. The hard link forces the in-place method, and
// the old content of 15 bytes fits under the limit, so keeping it and putting it back can still
// succeed while the new text of 1 MiB cannot.
TEST_F(DocumentSave, AFullDiskDuringAnInPlaceWriteLeavesTheOldBytesAndSaysWhy)
{
    const QString doc = path(u"doc.txt"_s);
    put(doc, "the old content");
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(path(u"link.txt"_s)).constData()), 0);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which the
    // save can then report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Lowers the soft limit alone, because a process without privileges may raise that again up to
    // the unchanged hard limit.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string message = errorOf([&] { writeDocumentFile(doc, QByteArray(1 << 20, 'n')); });
    // Lifted before the expectations run, since test output that goes to a file falls under the
    // same limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, cannotWrite(doc, EFBIG));
    EXPECT_EQ(bytesOf(doc), "the old content");
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s, u"doc.txt"_s, u"link.txt"_s}));
    EXPECT_EQ(leftInCache(), QStringList());
}

TEST_F(DocumentSave, TheUsersOwnFileInAFolderTheyCannotWriteIsSavedInPlace)
{
    const QString folder = path(u"locked"_s);
    const QString doc = folder + u"/doc.txt"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    put(doc, "old");
    if (::geteuid() == 0) {
        // The child becomes nobody and must own the file to save it, while the folder stays
        // root's.
        ASSERT_EQ(::chown(QFile::encodeName(doc).constData(), nobody, nogroup), 0);
    }
    // Comes after put, which had to create the file in this folder.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // The exception is caught inside, because the child can pass on nothing but success or
    // failure.
    const bool saved = asOrdinaryUser([&] {
        try {
            writeDocumentFile(doc, "saved where it is");
            return true;
        } catch (const PlatformError &) {
            return false;
        }
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(saved);
    EXPECT_EQ(bytesOf(doc), "saved where it is");
    EXPECT_EQ(entries(folder), QStringList{u"doc.txt"_s});
    EXPECT_EQ(leftInCache(), QStringList()) << "the copy in the cache goes once the write has succeeded";
}

TEST_F(DocumentSave, RootKeepsAnotherUsersOwnershipAndAReadOnlyMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    const QString theirs = path(u"theirs.txt"_s), readOnly = path(u"readonly.txt"_s);
    put(theirs, "old");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), nobody, nogroup), 0);
    put(readOnly, "old");
    // Root is not held back by the missing write bits, so the save goes through. The point is that
    // 0444 is still there afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);

    writeDocumentFile(theirs, "new");
    writeDocumentFile(readOnly, "new");
    const struct stat t = statOf(theirs), r = statOf(readOnly);
    EXPECT_EQ(bytesOf(theirs), "new");
    EXPECT_EQ(t.st_uid, nobody);
    EXPECT_EQ(t.st_gid, nogroup);
    EXPECT_EQ(t.st_mode & 07777, 0644u);
    EXPECT_EQ(bytesOf(readOnly), "new");
    EXPECT_EQ(r.st_mode & 07777, 0444u);
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s, u"readonly.txt"_s, u"theirs.txt"_s}));
}

TEST_F(DocumentSave, AFileInASetGroupIdFolderKeepsItsOwnGroup)
{
    // A new file in such a folder takes the folder's group, though ours is the file's.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder another group";
    const QString folder = path(u"shared"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, nogroup), 0);
    // The leading 2 is the set-group-ID bit: what is created in the folder takes the folder's
    // group, nogroup. This applies to put's file as well, hence the chown after it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 02775), 0);
    const QString file = folder + u"/mine.txt"_s;
    put(file, "old");
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 0, ::getegid()), 0);

    writeDocumentFile(file, "new");
    EXPECT_EQ(bytesOf(file), "new");
    // The new text alone would not show the difference. A replacement file that kept the group it
    // was created with would be nogroup's here.
    EXPECT_EQ(statOf(file).st_gid, ::getegid());
}

TEST_F(DocumentSave, AFileWhoseOwnerTheUserCannotGiveIsWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user";
    const QString doc = path(u"shared.txt"_s);
    put(doc, "root's old text");
    // Anyone may write the file, and the folder is open to nobody as well, so a new file could be
    // created and renamed. It would belong to nobody, though, who cannot give it to root. The
    // checks on uid and inode below tell the two methods apart.
    ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0666), 0);
    const ino_t inode = statOf(doc).st_ino;
    EXPECT_TRUE(asOrdinaryUser([&] {
        writeDocumentFile(doc, "nobody's text");
        return true;
    }));
    const struct stat st = statOf(doc);
    EXPECT_EQ(bytesOf(doc), "nobody's text");
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s, u"shared.txt"_s}));
}

TEST_F(DocumentSave, AFileThatIsNotRegularIsRefusedWithoutWaiting)
{
    // Opening a FIFO for writing normally blocks until a reader comes, and there is none. A save
    // that opened it that way would hang the test instead of failing it.
    const QString fifo = path(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(errorOf([&] { writeDocumentFile(fifo, "x"); }),
              u"%1 は通常のファイルではないため書き込めません。"_s.arg(fifo).toStdString());
}

// A save killed at each of its moments in turn (a child process that kills
// itself there) leaves the old file, the new file, or the old bytes in a
// copy that the next start names; it leaves nothing else behind.
namespace {

// The step hook is a plain function without a context argument, so its target and its count live
// in globals. Each child sets both after the fork, and the parent's copies stay at 0.
int killAt = 0;
int stepsSeen = 0;

void killAtChosenStep(const char *)
{
    // Steps are counted, not named, so a step added to the save is covered without a change here.
    // SIGKILL cannot be caught, so no destructor or cleanup of the save gets to run.
    if (++stepsSeen == killAt)
        ::kill(::getpid(), SIGKILL);
}

struct KillRun
{
    // How many children died at a step, which is the number of steps the save reported.
    int killPoints = 0;
    // Copies named by recovery, added up over all the kills.
    int copiesNamed = 0;
};

// ordinaryChild: when the tests run as root, the child saves as nobody.
// copyPlace: where the old bytes are kept; by default the cache for an
// ordinary child, else the folder.
KillRun killSavesAtEveryMoment(const QString &doc, const QStringList &expectedEntries, const QString &folder,
                               const std::function<QStringList()> &leftInCache, bool ordinaryChild = false,
                               const QString &copyPlace = QString())
{
    const QString copies = !copyPlace.isEmpty() ? copyPlace : ordinaryChild ? cacheDirectory() : folder;
    // Old and new differ in every byte and in length, so a mixture matches neither. The "end"
    // makes a new text that lacks its tail recognisable too. An in-place write of this size takes
    // more than one chunk and so can be interrupted between them.
    const QByteArray oldBytes(2000000, 'o');
    const QByteArray newBytes = QByteArray(4000000, 'n') + "end";
    KillRun run;
    // The child is killed at step k. A save of 30 steps dies for k = 1 to 30, finishes at k = 31
    // and ends the loop with killPoints at 30. The upper bound of 1000 keeps the loop finite.
    for (int k = 1; k < 1000; ++k) {
        SCOPED_TRACE(k);
        // Back to the old text, in place, so that hard links stay.
        put(doc, oldBytes);
        const pid_t child = ::fork();
        if (child == 0) {
            // The exit codes tell the parent what went wrong: 3 for the change of user, 2 for a
            // save that threw, 0 for a finished save.
            if (ordinaryChild && ::geteuid() == 0
                && (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0))
                ::_exit(3);
            killAt = k;
            stepsSeen = 0;
            setSaveStepHook(killAtChosenStep);
            try {
                writeDocumentFile(doc, newBytes);
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(0);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        // The child came to its end without being killed, so no step is left to test. A finished
        // save must hold the whole new text and leave nothing to recover.
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(bytesOf(doc), newBytes);
            EXPECT_EQ(recoverInterruptedSaves().size(), 0);
            break;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ++run.killPoints;
        // Read before recovery runs, so that it shows what the kill itself left.
        const QByteArray now = bytesOf(doc);
        const QList<KeptCopy> kept = recoverInterruptedSaves();
        // A mixture of old and new must come with a copy. For a file that is wholly old or wholly
        // new, a copy is allowed but not required, and the loop below checks whatever is named.
        if (now != oldBytes && now != newBytes) {
            EXPECT_EQ(kept.size(), 1) << "a changed file has its old bytes kept";
        }
        for (const KeptCopy &c : kept) {
            ++run.copiesNamed;
            EXPECT_EQ(c.file, doc);
            EXPECT_EQ(bytesOf(c.copy), oldBytes);
            // The copy is unlinked after this, as a user might do. The next round then starts
            // clean, and the second recovery has to name nothing more.
            EXPECT_TRUE(c.copy.startsWith(copies)) << c.copy.toStdString();
            ::unlink(encodeFileName(c.copy).constData());
        }
        EXPECT_EQ(recoverInterruptedSaves().size(), 0) << "a copy removed is not named again";
        EXPECT_EQ(entries(folder), expectedEntries) << "no file of ours is left beside";
        EXPECT_EQ(leftInCache(), QStringList());
    }
    return run;
}

} // namespace

TEST_F(DocumentSave, AKilledRenamingSaveLeavesTheOldOrTheNewFile)
{
    const QString doc = path(u"doc.txt"_s);
    const KillRun run = killSavesAtEveryMoment(doc, {u"cache"_s, u"doc.txt"_s}, dir.path(), [this] { return leftInCache(); });
    std::printf("renaming save: %d kill points\n", run.killPoints);
    // A lower bound, so that the test does not pass merely because the save stopped reporting its
    // steps.
    EXPECT_GE(run.killPoints, 20);
    EXPECT_EQ(run.copiesNamed, 0) << "the renaming save needs no copy";
}

TEST_F(DocumentSave, AKilledInPlaceSaveLeavesTheOldBytesWhereTheyCanBeFound)
{
    const QString doc = path(u"doc.txt"_s);
    put(doc, "x");
    // The second link is what selects the in-place method. It lasts through all the rounds because
    // put rewrites the file without replacing it.
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(path(u"link.txt"_s)).constData()), 0);
    const KillRun run = killSavesAtEveryMoment(doc, {u"cache"_s, u"doc.txt"_s, u"link.txt"_s}, dir.path(),
                                               [this] { return leftInCache(); });
    std::printf("in-place save: %d kill points, the old bytes named %d times\n", run.killPoints, run.copiesNamed);
    EXPECT_GE(run.killPoints, 30);
    // Many of the kills have to fall while the old bytes are needed or still kept. Without this
    // bound, a recovery that named nothing could go unnoticed wherever the file happened to be
    // whole.
    EXPECT_GE(run.copiesNamed, 15);
    EXPECT_EQ(bytesOf(path(u"link.txt"_s)), bytesOf(doc)) << "the link is kept through it all";
}

TEST_F(DocumentSave, AKilledSaveInAFolderThatCannotBeWrittenKeepsTheOldBytesInTheCache)
{
    const QString folder = path(u"locked"_s);
    const QString doc = folder + u"/doc.txt"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    put(doc, "x");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(doc).constData(), nobody, nogroup), 0);
    }
    // The folder stays locked for all the rounds. put can still reset the text between them, since
    // rewriting an existing file needs permission on the file and not on the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const KillRun run = killSavesAtEveryMoment(doc, {u"doc.txt"_s}, folder, [this] { return leftInCache(); }, true);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    std::printf("in-place save, copy in the cache: %d kill points, the old bytes named %d times\n", run.killPoints,
                run.copiesNamed);
    EXPECT_GE(run.killPoints, 30);
    EXPECT_GE(run.copiesNamed, 15);
}

namespace {

// Set in the child before the hook is installed, because the hook receives nothing but the name of
// the step.
int readyPipe = -1;

// Tells the parent the new file exists, then waits to be killed.
void waitAtTheNewFile(const char *step)
{
    // Other steps pass straight through. At this one the child stops for good, so the parent can
    // look around while the save is unfinished and its process alive.
    if (std::strcmp(step, "temp-created") == 0) {
        (void)::write(readyPipe, "x", 1);
        ::pause();
    }
}

} // namespace

TEST_F(DocumentSave, ASaveGoingOnInAnotherInstanceIsLeftAlone)
{
    const QString doc = path(u"doc.txt"_s);
    put(doc, "old");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        readyPipe = fds[1];
        setSaveStepHook(waitAtTheNewFile);
        writeDocumentFile(doc, "new");
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has written its byte, so the listing that follows is sure to see the
    // new file.
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    const QStringList during = entries(dir.path());
    // The child is still alive in pause, so recovery must neither name its save nor remove its
    // file.
    EXPECT_EQ(recoverInterruptedSaves().size(), 0);
    const QStringList after = entries(dir.path());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_EQ(during.size(), 3) << "cache, doc.txt and the new file";
    EXPECT_EQ(after, during) << "the other instance's new file is still there";
    // The child has been killed and reaped by now, so this call finds an abandoned save and clears
    // its new file away.
    recoverInterruptedSaves();
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s, u"doc.txt"_s})) << "once it is gone, so is its new file";
    EXPECT_EQ(bytesOf(doc), "old");
}

// A cache folder the user cannot write (one a run as root made): the
// record of a save goes to the runtime directory, and a kill at any moment
// still leaves nothing unnamed behind, on both paths.
TEST_F(DocumentSave, AKilledSaveWhoseCacheCannotBeWrittenIsRecordedInTheRuntimeDirectory)
{
    lockCache();
    useRuntimeDirectory();
    const QString doc = path(u"doc.txt"_s);
    put(doc, "x");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(doc).constData(), nobody, nogroup), 0);
    }
    // useRuntimeDirectory puts its folder inside the temporary one, so runtime belongs in both
    // expected listings.
    const QStringList renamed{u"cache"_s, u"doc.txt"_s, u"runtime"_s};
    // The last argument overrides the default for an ordinary child, which would look for copies
    // in the locked cache.
    const KillRun byRename = killSavesAtEveryMoment(doc, renamed, dir.path(), [this] { return leftInCache(); }, true,
                                                    dir.path());
    EXPECT_GE(byRename.killPoints, 20);
    EXPECT_EQ(byRename.copiesNamed, 0);

    // The link added between the two runs turns the same file from the renaming case into the
    // in-place one.
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(path(u"link.txt"_s)).constData()), 0);
    const KillRun inPlace = killSavesAtEveryMoment(doc, {u"cache"_s, u"doc.txt"_s, u"link.txt"_s, u"runtime"_s}, dir.path(),
                                                   [this] { return leftInCache(); }, true, dir.path());
    std::printf("cache locked: %d and %d kill points, the old bytes named %d times\n", byRename.killPoints,
                inPlace.killPoints, inPlace.copiesNamed);
    EXPECT_GE(inPlace.killPoints, 30);
    EXPECT_GE(inPlace.copiesNamed, 15);
}

TEST_F(DocumentSave, WithoutAPlaceForItsRecordASaveDoesNotBeginAndSaysWhy)
{
    // useRuntimeDirectory is not called, so neither of the two places for a record can be used.
    lockCache();
    const QString doc = path(u"doc.txt"_s);
    put(doc, "old");
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(doc).constData(), nobody, nogroup), 0);
    }
    // In a root run the child fills its own copy and this one stays empty. That is why the
    // comparison is made inside the function passed to asOrdinaryUser.
    std::string message;
    EXPECT_TRUE(asOrdinaryUser([&] {
        message = errorOf([&] { writeDocumentFile(doc, "new"); });
        // Reported from the child through its exit status.
        return message == u"%1 に書き込めません。\r\n保存中の記録を %2 に書き込めません。\r\n%3"_s
                              .arg(doc, cacheDirectory(), systemErrorText(EACCES))
                              .toStdString();
    })) << message;
    // The record comes before any change to the file, so a save that cannot write it leaves the
    // old bytes alone.
    EXPECT_EQ(bytesOf(doc), "old");
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s, u"doc.txt"_s}));
}

namespace {

// Has to be set to 0 before each save that uses the hook, otherwise the first chunk would fail
// already and the file would not be half written.
int inPlaceWrites = 0;

// The disk fails after the first chunk of the in-place write, and again
// when the old bytes are put back.
int failMidwayAndOnRestore(const char *call)
{
    // The counter goes up for "inplace-write" calls alone, as && skips it for other names. The
    // first such call gets 0, which lets it go ahead, and the second and later ones get EIO.
    if (std::strcmp(call, "inplace-write") == 0 && ++inPlaceWrites > 1)
        return EIO;
    return std::strcmp(call, "restore") == 0 ? EIO : 0;
}

} // namespace

TEST_F(DocumentSave, AFailedInPlaceSavesCopyIsNamedAtEveryStartUntilTheFileIsWhole)
{
    const QString doc = path(u"doc.txt"_s), link = path(u"link.txt"_s);
    // Both are 1 MiB, enough for more than one chunk, so the failure falls between the first and
    // the rest.
    const QByteArray oldBytes(1 << 20, 'o'), newBytes(1 << 20, 'n');
    put(doc, oldBytes);
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(link).constData()), 0);
    inPlaceWrites = 0;
    setSaveErrorHook(failMidwayAndOnRestore);
    const std::string message = errorOf([&] { writeDocumentFile(doc, newBytes); });
    setSaveErrorHook(nullptr);
    ASSERT_NE(bytesOf(doc), oldBytes) << "half written";
    // The test does not know the name of the copy, so it takes out the entries it does know.
    // Exactly one must be left.
    QStringList beside = entries(dir.path());
    beside.removeAll(u"cache"_s);
    beside.removeAll(u"doc.txt"_s);
    beside.removeAll(u"link.txt"_s);
    ASSERT_EQ(beside.size(), 1);
    const QString copy = path(beside[0]);
    EXPECT_EQ(message, cannotWrite(doc, EIO) + u"\r\n保存前の内容は %1 に残してあります。"_s.arg(copy).toStdString());
    EXPECT_EQ(bytesOf(copy), oldBytes);

    // Each start names it again.
    for (int start = 0; start < 2; ++start) {
        // Calling recovery twice stands for two starts of the program: being named once must not
        // use the record up.
        const QList<KeptCopy> kept = recoverInterruptedSaves();
        ASSERT_EQ(kept.size(), 1) << start;
        EXPECT_EQ(kept[0].file, doc);
        EXPECT_EQ(kept[0].copy, copy);
    }
    // A save of another file does not end it.
    writeDocumentFile(path(u"other.txt"_s), "other");
    EXPECT_EQ(recoverInterruptedSaves().size(), 1);
    // The file whole again: nothing more to name; the copy stays where the
    // message said.
    writeDocumentFile(doc, newBytes);
    EXPECT_EQ(bytesOf(doc), newBytes);
    EXPECT_EQ(recoverInterruptedSaves().size(), 0);
    EXPECT_EQ(bytesOf(copy), oldBytes);
    // The record has gone, while the copy itself still lies beside the document and so does not
    // show up here.
    EXPECT_EQ(leftInCache(), QStringList());

    // Or the user removes the copy.
    inPlaceWrites = 0;
    setSaveErrorHook(failMidwayAndOnRestore);
    // errorOf serves here to swallow the expected exception. The document now holds the new bytes,
    // so saving the old ones fails halfway in the same manner.
    errorOf([&] { writeDocumentFile(doc, oldBytes); });
    setSaveErrorHook(nullptr);
    // The first copy is still in the folder, but its save was settled by the successful one, so
    // the new copy is the only one named.
    const QList<KeptCopy> kept = recoverInterruptedSaves();
    ASSERT_EQ(kept.size(), 1);
    ::unlink(encodeFileName(kept[0].copy).constData());
    EXPECT_EQ(recoverInterruptedSaves().size(), 0);
    EXPECT_EQ(leftInCache(), QStringList());
}

namespace {

// A POSIX access list as the system keeps it in an attribute.
QByteArray accessList(std::initializer_list<std::array<quint32, 3>> entries)
{
    // The layout is a version of 4 bytes, then 8 bytes per entry: tag, permissions and id. The
    // entry {namedUser, 7, 4242} becomes 02 00 07 00 92 10 00 00, since 4242 is 0x1092. Five
    // entries make 44 bytes.
    QByteArray bytes;
    auto add = [&](quint32 value, int size) {
        // Lowest byte first, whatever the byte order of the machine, as the attribute is defined
        // to be little-endian.
        for (int i = 0; i < size; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    };
    add(2, 4); // version
    for (const auto &[tag, perm, id] : entries) {
        add(tag, 2);
        add(perm, 2);
        add(id, 4);
    }
    return bytes;
}

// The kernel accepts entries only in the order of their kinds, as the lists below give them, and a
// list with a named user needs a mask entry. noId fills the field of entries that carry no id.
constexpr quint32 userObj = 0x01, namedUser = 0x02, groupObj = 0x04, mask = 0x10, other = 0x20, noId = 0xFFFFFFFF;
constexpr uid_t stranger = 4242;

} // namespace

TEST_F(DocumentSave, AFoldersDefaultAccessListDoesNotWidenWhoMayReadTheFile)
{
    // setfacl -d -m u:4242:rwx folder
    const QString folder = path(u"shared"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray list = accessList({{userObj, 7, noId}, {namedUser, 7, stranger}, {groupObj, 5, noId}, {mask, 7, noId}, {other, 5, noId}});
    if (::setxattr(QFile::encodeName(folder).constData(), "system.posix_acl_default", list.constData(), size_t(list.size()), 0) != 0)
        GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    const QString doc = folder + u"/doc.txt"_s;
    // Created in the folder, the file inherits the default list, so the list has to be removed
    // before the test starts from a plain 0640.
    put(doc, "secret");
    ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0640), 0);
    ASSERT_EQ(::removexattr(QFile::encodeName(doc).constData(), "system.posix_acl_access"), 0) << "made with the default";
    // While a list exists, the group bits of the mode stand for its mask. The mode is therefore
    // set once more after the list has gone.
    ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), 0640), 0);

    writeDocumentFile(doc, "new secret");
    EXPECT_EQ(bytesOf(doc), "new secret");
    // The save may create a new file in this folder, and that file would inherit the list just as
    // put's did. A result of -1 shows that the attribute is absent.
    EXPECT_EQ(::getxattr(QFile::encodeName(doc).constData(), "system.posix_acl_access", nullptr, 0), -1) << "none stays none";
    EXPECT_EQ(statOf(doc).st_mode & 07777, 0640u);
    if (::geteuid() == 0) {
        // The user the folder's list names may still not read it.
        const pid_t child = ::fork();
        // The folders on the way are open to everyone, so a refusal comes from the file's own
        // mode. Status 0 requires EACCES, so that a missing file does not pass for a protected
        // one, and 3 means the change of user failed.
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(stranger) != 0)
                ::_exit(3);
            ::_exit(::open(QFile::encodeName(doc).constData(), O_RDONLY) < 0 && errno == EACCES ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "user 4242 can read the saved file";
    }
    // A file with a list of its own keeps it (it is written in place).
    const QByteArray own = accessList({{userObj, 6, noId}, {namedUser, 4, stranger}, {groupObj, 4, noId}, {mask, 4, noId}, {other, 0, noId}});
    ASSERT_EQ(::setxattr(QFile::encodeName(doc).constData(), "system.posix_acl_access", own.constData(), size_t(own.size()), 0), 0);
    // The file now has a list of its own, and that must come through byte for byte.
    writeDocumentFile(doc, "shared text");
    QByteArray kept(own.size(), '\0');
    EXPECT_EQ(::getxattr(QFile::encodeName(doc).constData(), "system.posix_acl_access", kept.data(), size_t(kept.size())),
              own.size());
    EXPECT_EQ(kept, own);
    EXPECT_EQ(entries(folder), QStringList{u"doc.txt"_s});
}

TEST_F(DocumentSave, SetIdBitsStayWhenTheOwnerSaves)
{
    // As the owner who is not root: a write clears these bits.
    const struct
    {
        const char *what;
        mode_t mode;
        bool hardLinked; // written in place
    } cases[] = {
        {"set-group-ID, renamed", 02775, false},
        {"set-user-ID and set-group-ID, renamed", 06755, false},
        {"set-group-ID, in place", 02775, true},
        {"set-user-ID and set-group-ID, in place", 06755, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one file name. The link left by the third case has to go, or making it
        // again for the fourth would fail with EEXIST.
        const QString doc = path(u"tool"_s), link = path(u"tool-link"_s);
        ::unlink(QFile::encodeName(link).constData());
        put(doc, "old");
        if (c.hardLinked) {
            ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(link).constData()), 0);
        }
        if (::geteuid() == 0) {
            // The group matters as well as the owner: a user who is not root and not in the file's
            // group loses the set-group-ID bit on chmod. The child's group is nogroup, so it may
            // set the bit again.
            ASSERT_EQ(::chown(QFile::encodeName(doc).constData(), nobody, nogroup), 0);
        }
        // Comes last, because both a write and a chown can clear the set-ID bits. The assertion
        // after it makes sure the test really starts with them.
        ASSERT_EQ(::chmod(QFile::encodeName(doc).constData(), c.mode), 0);
        ASSERT_EQ(statOf(doc).st_mode & 07777, c.mode);
        EXPECT_TRUE(asOrdinaryUser([&] {
            writeDocumentFile(doc, "new bytes, more than before");
            return true;
        }));
        EXPECT_EQ(bytesOf(doc), "new bytes, more than before");
        EXPECT_EQ(statOf(doc).st_mode & 07777, c.mode);
        // Shows that the second name survived the in-place cases.
        EXPECT_EQ(statOf(doc).st_nlink, c.hardLinked ? 2u : 1u);
    }
    EXPECT_EQ(leftInCache(), QStringList());
}

TEST_F(DocumentSave, APathNearPathMaxIsSavedInPlaceWhereTheTemporaryNameWouldBeTooLong)
{
    // Folders down to a name of PATH_MAX - 5 bytes: the file's own path
    // fits, one beside it with a longer name does not.
    const int previous = ::open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::chdir(QFile::encodeName(dir.path()).constData()), 0);
    QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray name = "x.txt";
    // Aims at a full path of PATH_MAX - 5 bytes, 4,091 where PATH_MAX is 4,096. With a folder of
    // 3,990 bytes, room is 4091 - 3990 - 1 - 5 - 1 = 94. That segment and its slash bring the
    // folder to 4,085, and "/x.txt" makes 4,091. When room comes out as 0 a segment of one letter
    // is used, and the path ends at 4,092, still under the limit.
    while (folder.size() + 1 + int(name.size()) < PATH_MAX - 5) {
        const int room = PATH_MAX - 5 - int(folder.size()) - 1 - int(name.size()) - 1;
        const QByteArray segment(std::min(200, std::max(room, 1)), 'd');
        ASSERT_EQ(::mkdir(segment.constData(), 0777), 0);
        ASSERT_EQ(::chdir(segment.constData()), 0);
        folder += '/' + segment;
    }
    ASSERT_EQ(::fchdir(previous), 0);
    ::close(previous);
    const QString doc = decodeFileName(folder + '/' + name);
    ASSERT_LT(encodeFileName(doc).size(), PATH_MAX);
    // A name only 16 bytes longer would no longer fit in this folder. For the same reason the kill
    // run below expects the old bytes in the cache and not beside the file.
    ASSERT_GE(encodeFileName(doc).size() + 16, PATH_MAX);
    put(doc, "old");
    writeDocumentFile(doc, "saved");
    EXPECT_EQ(bytesOf(doc), "saved");
    EXPECT_EQ(entries(decodeFileName(folder)), QStringList{u"x.txt"_s});
    EXPECT_EQ(leftInCache(), QStringList());
    // A kill in the middle of it is recovered from as well.
    const KillRun run = killSavesAtEveryMoment(doc, {u"x.txt"_s}, decodeFileName(folder), [this] { return leftInCache(); },
                                               false, cacheDirectory());
    EXPECT_GE(run.killPoints, 30);
    EXPECT_GE(run.copiesNamed, 15);
}

TEST_F(DocumentSave, TheKernelsFilesAreRefusedWithAReason)
{
    // /proc takes no new file, and a size of 0 is no size: it used to say
    // the file did not exist.
    EXPECT_EQ(errorOf([&] { writeDocumentFile(u"/proc/cpuinfo"_s, "x"); }),
              u"/proc/cpuinfo は通常のファイルではないため書き込めません。"_s.toStdString());
    // A refused save must leave no record or copy behind either.
    EXPECT_EQ(leftInCache(), QStringList());
}

TEST_F(DocumentSave, BytesTheEditorWouldNotOpenAgainAreNotWritten)
{
    // The limit itself is already too large; the last size accepted is one byte less.
    EXPECT_TRUE(opensAsDocument(maxDocumentFileSize - 1));
    EXPECT_FALSE(opensAsDocument(maxDocumentFileSize));
    const QString doc = path(u"doc.txt"_s);
    put(doc, "old");
    // A text that long, with no memory behind it.
    const size_t size = size_t(maxDocumentFileSize);
    // Private anonymous pages read as zeros and take no real memory until they are written, and
    // MAP_NORESERVE asks for no swap space to be set aside. The view passed to the save below
    // points at them without a copy.
    void *const pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    // Should it be written after all, the file size limit stops it soon.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // With SIGXFSZ ignored as well, a save that did go ahead would end with EFBIG after 1 MiB, and
    // its message would differ from the one expected.
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::string message = errorOf([&] { writeDocumentFile(doc, QByteArrayView(static_cast<const char *>(pages), qsizetype(size))); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ::munmap(pages, size);
    EXPECT_EQ(message, u"%1 に書き込めません。\r\n2 GB 以上のファイルは扱えないため、保存しませんでした。"_s.arg(doc).toStdString());
    EXPECT_EQ(bytesOf(doc), "old");
    EXPECT_EQ(entries(dir.path()), (QStringList{u"cache"_s, u"doc.txt"_s}));
}
