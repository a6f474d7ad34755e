/*
 * Checks how settings travel between a Settings object and the ini file, and where that file is
 * placed. Most tests write a file by hand or through saveSettings(), read it with loadSettings()
 * and compare the Settings, the returned LoadedSettings or the raw bytes. The fixture gives each
 * test its own temporary directory, a Settings with constructor defaults and a fixed work area, so
 * results do not depend on the user's files or screen. Later tests make writing fail, count how
 * often the file is replaced, and store text that CP932 cannot hold.
 */
#include "document/CodePage.h"
#include "document/FileSystem.h"
#include "platform/PlatformError.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsFile.h"
#include "settings/Settings.h"
#include "support/FileReplacements.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using Position = MainWindowPlacement::Position;

// The members are initialised in the order they are declared: exeDir and path are built from dir,
// so dir has to stay first. GoogleTest makes a new fixture for each test, and the temporary
// directory is removed with it.
class SettingsFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString exeDir = dir.filePath(QStringLiteral("bin"));
    QString path = dir.filePath(QStringLiteral("HEdit.Ini"));
    Settings config;
    // A 1280 x 800 screen with a 30-pixel panel at the bottom.
    SettingsEnvironment environment{QString(), QRect(0, 0, 1280, 770)};

    void SetUp() override
    {
        QDir().mkpath(exeDir);
        // The trailing separator matters, because tests compare config.directory() with exeDir +
        // '/' exactly.
        environment.defaultDirectory = exeDir + u'/';
    }
    // Writes a hand-edited file.
    void put(const QByteArray &text)
    {
        QFile f(path);
        // A failed ASSERT leaves only this helper, not the test that called it; the test is marked
        // as failed but runs on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray contents() const
    {
        QFile f(path);
        // A missing file and an empty one both give an empty array; a test that must tell them
        // apart asks QFile::exists().
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Each call opens the path with a new ProfileFile but fills the same config. A value that
    // loading leaves alone therefore survives from before, which is why tests with several cases
    // reset config first.
    LoadedSettings load()
    {
        ProfileFile file(path);
        return loadSettings(file, config, environment);
    }
    // The frame is the window rectangle to store, as x, y, width and height; tests that do not
    // look at the window take the default.
    void save(const QRect &frame = QRect(10, 20, 640, 480))
    {
        ProfileFile file(path);
        saveSettings(file, config, frame);
    }
    // The section names of the file in their order.
    QStringList sections() const
    {
        QStringList names;
        // Splitting at the line feed leaves the carriage return on each line; trimmed() removes it
        // before the name is kept.
        for (const QByteArray &line : contents().split('\n'))
            if (line.startsWith('['))
                names << QString::fromLatin1(line.trimmed());
        return names;
    }
};

TEST_F(SettingsFileTest, WithoutAFileTheFileDefaultsApply)
{
    // Loading has defaults of its own, which replace those of the constructor: the font goes from
    // ＭＳ ゴシック to ＭＳ 明朝, and word wrap and the full path are turned on.
    const LoadedSettings loaded = load();
    EXPECT_EQ(config.fontName(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(config.compactFontName(), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(config.fontSize(), 9);
    EXPECT_EQ(config.compactFontSize(), 9);
    EXPECT_EQ(config.textColor(), clBlack);
    EXPECT_EQ(config.backColor(), clWhite);
    EXPECT_EQ(config.compactTextColor(), clBlack);
    EXPECT_EQ(config.compactBackColor(), clWhite);
    EXPECT_TRUE(config.wordWrap());
    EXPECT_FALSE(config.compactWordWrap());
    EXPECT_TRUE(config.showFullPath());
    EXPECT_EQ(config.maxHistory(), 5);
    EXPECT_EQ(config.wrapColumns(), 0);
    EXPECT_EQ(config.compactPosition(), 0);
    EXPECT_FALSE(config.restorePosition());
    EXPECT_FALSE(config.startCompact());
    EXPECT_EQ(config.directory(), exeDir + u'/');
    EXPECT_TRUE(loaded.directoryFound);
    EXPECT_TRUE(config.history().isEmpty());
    EXPECT_EQ(loaded.debugLevel, 0);
    EXPECT_FALSE(loaded.placement.sizeRestored) << "designed size";
    EXPECT_EQ(loaded.placement.position, Position::Centred);
    // Loading must not create the file; only a save does.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SettingsFileTest, ColourRule)
{
    // One key for each way a colour can be read: a name in the wrong case, a known name,
    // hexadecimal text and another known name. The first and third fall back to the file default
    // for text, black.
    put("[COLOR]\r\nTEXTCOLOR=clnone\r\nBACKCOLOR=clDefault\r\nHTEXTCOLOR=$20000000\r\nHBACKCOLOR=clNavy\r\n");
    load();
    EXPECT_EQ(config.textColor(), clBlack) << "names differing in case are unknown";
    EXPECT_EQ(config.backColor(), clDefault);
    EXPECT_EQ(config.compactTextColor(), clBlack) << "hexadecimal is not read back";
    EXPECT_EQ(config.compactBackColor(), clNavy);

    // clDefault has no name to be written with, so it is stored as hexadecimal. The next load does
    // not know that text and takes the file default for the background, white.
    save();
    ProfileFile file(path);
    EXPECT_EQ(file.readString("COLOR", "BACKCOLOR", ""), "$20000000");
    Settings next;
    loadSettings(file, next, environment);
    EXPECT_EQ(next.backColor(), clWhite) << "the default colour turns white at the following start";

    // clLtGray and clSilver are one value, so a file that says clLtGray is read correctly but says
    // clSilver after the next save.
    put("[COLOR]\r\nTEXTCOLOR=clLtGray\r\n");
    Settings grey;
    loadSettings(ProfileFile(path), grey, environment);
    EXPECT_EQ(grey.textColor(), clSilver);
    ProfileFile out(path);
    saveSettings(out, grey, QRect());
    EXPECT_EQ(out.readString("COLOR", "TEXTCOLOR", ""), "clSilver");
}

// A number out of range gives the key's default, not the nearest bound: MAXHISTORY=12 gives 5
// although 11 is accepted, and STRNUM=9 gives 0 although 10 is accepted. An empty value also gives
// the default, and 0x0A is read as 10.
TEST_F(SettingsFileTest, ValuesOutOfRangeAreClamped)
{
    struct Case
    {
        const char *line;
        // A pointer to the getter lets one loop check different settings.
        qint32 (Settings::*member)() const;
        int expected;
    } cases[] = {
        {"[OPTION]\r\nMAXHISTORY=12", &Settings::maxHistory, 5},
        {"[OPTION]\r\nMAXHISTORY=-1", &Settings::maxHistory, 5},
        {"[OPTION]\r\nMAXHISTORY=11", &Settings::maxHistory, 11},
        {"[OPTION]\r\nMAXHISTORY=0", &Settings::maxHistory, 0},
        {"[OPTION]\r\nMAXHISTORY=0x0A", &Settings::maxHistory, 10},
        {"[OPTION]\r\nMAXHISTORY=", &Settings::maxHistory, 5},
        {"[OPTION]\r\nSTRNUM=9", &Settings::wrapColumns, 0},
        {"[OPTION]\r\nSTRNUM=10", &Settings::wrapColumns, 10},
        {"[OPTION]\r\nSTRNUM=500", &Settings::wrapColumns, 500},
        {"[H-MODE]\r\nMODEPOS=7", &Settings::compactPosition, 0},
        {"[H-MODE]\r\nMODEPOS=6", &Settings::compactPosition, 6},
        {"[H-MODE]\r\nMODEPOS=-1", &Settings::compactPosition, -1},
    };
    for (const Case &c : cases) {
        put(c.line);
        // Without the reset, a value left by the previous case could pass for the result of this
        // one.
        config = Settings();
        load();
        EXPECT_EQ((config.*c.member)(), c.expected) << c.line;
    }
}

// Width and height are raised to their minimum separately: 50 becomes 85 while the width of 2000
// stays, though it is wider than the 1280-pixel work area, and 100 becomes 315 while the height of
// 300 stays. With WINSIZE=0 the stored numbers are ignored.
TEST_F(SettingsFileTest, WindowSizeIsRestoredWithItsMinimum)
{
    put("[WINDOW]\r\nWINSIZE=1\r\nHEIGHT=50\r\nWIDTH=2000\r\n");
    LoadedSettings loaded = load();
    EXPECT_TRUE(loaded.placement.sizeRestored);
    EXPECT_EQ(loaded.placement.size, QSize(2000, 85));

    put("[WINDOW]\r\nWINSIZE=1\r\nHEIGHT=300\r\nWIDTH=100\r\n");
    EXPECT_EQ(load().placement.size, QSize(315, 300));

    put("[WINDOW]\r\nWINSIZE=0\r\nHEIGHT=300\r\nWIDTH=400\r\n");
    EXPECT_FALSE(load().placement.sizeRestored);
}

// The work area is 1280 x 770 from (0, 0), so 1279 and 769 are the last accepted coordinates, and
// 1280 or 770 centres the window. The small negative coordinates are accepted. Missing TOP and
// LEFT count as 1, and a second instance leaves the place to the system even when a valid position
// is stored.
TEST_F(SettingsFileTest, PositionIsRestoredOnlyInsideTheWorkAreasBounds)
{
    struct Case
    {
        const char *file;
        bool secondInstance;
        Position expected;
        QPoint topLeft;
    } cases[] = {
        {"POSITION=1\r\nTOP=100\r\nLEFT=200", false, Position::Restored, {200, 100}},
        {"POSITION=1\r\nTOP=-50\r\nLEFT=-20", false, Position::Restored, {-20, -50}},
        {"POSITION=1\r\nTOP=769\r\nLEFT=1279", false, Position::Restored, {1279, 769}},
        {"POSITION=1\r\nTOP=770\r\nLEFT=10", false, Position::Centred, {}},
        {"POSITION=1\r\nTOP=10\r\nLEFT=1280", false, Position::Centred, {}},
        {"POSITION=1", false, Position::Restored, {1, 1}},
        {"POSITION=0\r\nTOP=100\r\nLEFT=200", false, Position::Centred, {}},
        {"POSITION=1\r\nTOP=100\r\nLEFT=200", true, Position::SystemDefault, {}},
    };
    for (const Case &c : cases) {
        put(QByteArray("[WINDOW]\r\n") + c.file + "\r\nWINSIZE=1\r\nHEIGHT=400\r\nWIDTH=500\r\n");
        config = Settings();
        // This has to follow the reset, since assigning a new Settings would clear the flag again.
        config.setSecondInstance(c.secondInstance);
        const MainWindowPlacement p = load().placement;
        EXPECT_EQ(p.position, c.expected) << c.file;
        // For the other two results the case gives no corner, so topLeft is not compared.
        if (c.expected == Position::Restored) {
            EXPECT_EQ(p.topLeft, c.topLeft) << c.file;
        }
        EXPECT_TRUE(p.sizeRestored) << "the size is restored in every case";
        EXPECT_EQ(p.size, QSize(500, 400));
    }
}

TEST_F(SettingsFileTest, HistoryKeys)
{
    // MAXHISTORY=4 means INDEX0 to INDEX3 are read. Of these, INDEX1 is empty and INDEX2 repeats
    // INDEX0, which leaves two paths; INDEX4 is not used to fill the gap.
    put("[OPTION]\r\nMAXHISTORY=4\r\n[HISTORY]\r\nINDEX0=/a/One.txt\r\nINDEX1=\r\nINDEX2=/a/One.txt\r\n"
        "INDEX3=/b/two.txt\r\nINDEX4=/c/beyond.txt\r\n");
    load();
    EXPECT_EQ(config.history(), (QStringList{"/a/One.txt", "/b/two.txt"}))
        << "empty and repeated paths skipped, INDEX at MaxHistory ignored";

    // Letter case: paths written on Windows are one entry in any case, as
    // they were there; two names of a case-sensitive file system are two.
    put("[OPTION]\r\nMAXHISTORY=6\r\n[HISTORY]\r\nINDEX0=C:\\Docs\\One.txt\r\nINDEX1=c:\\docs\\ONE.TXT\r\n"
        "INDEX2=/d/A.txt\r\nINDEX3=/d/a.txt\r\nINDEX4=/d/A.txt\r\n");
    config = Settings();
    load();
    EXPECT_EQ(config.history(), (QStringList{"C:\\Docs\\One.txt", "/d/A.txt", "/d/a.txt"}));

    put("[OPTION]\r\nMAXHISTORY=0\r\n[HISTORY]\r\nINDEX0=/a\r\n");
    config = Settings();
    load();
    EXPECT_TRUE(config.history().isEmpty());
}

TEST_F(SettingsFileTest, SavingAnEmptyHistoryLeavesTheSectionAlone)
{
    // The section stands first in the file, so comparing the start of the contents shows that its
    // keys, their order and the comment line are untouched, while the save adds its own sections
    // behind it.
    const QByteArray history = "[HISTORY]\r\nINDEX0=/old/a.txt\r\n; mine\r\nINDEX1=/old/b.txt\r\n";
    put(history);
    save();
    EXPECT_TRUE(contents().startsWith(history));
}

TEST_F(SettingsFileTest, LoweringMaxHistoryKeepsTheKeysBeyondIt)
{
    // The list runs from /f/7 down to /f/0, so the first save stores /f/7 in INDEX0 and /f/0 in
    // INDEX7.
    QStringList history;
    for (int i = 7; i >= 0; --i)
        history << QStringLiteral("/f/%1").arg(i);
    config.setHistory(history);
    config.setMaxHistory(8);
    save();
    config.setMaxHistory(3);
    // Two entries with a maximum of 3: INDEX0 and INDEX1 are overwritten, INDEX2 is emptied so
    // that the old /f/5 does not return, and INDEX3 onwards keep their old paths.
    config.setHistory(QStringList{"/new/0", "/new/1"});
    save();
    ProfileFile file(path);
    QStringList stored;
    // The default "-" tells a missing key from one stored with an empty value.
    for (int i = 0; i < 8; ++i)
        stored << file.readString("HISTORY", QStringLiteral("INDEX%1").arg(i), "-");
    EXPECT_EQ(stored, (QStringList{"/new/0", "/new/1", "", "/f/4", "/f/3", "/f/2", "/f/1", "/f/0"}));

    Settings next;
    loadSettings(file, next, environment);
    EXPECT_EQ(next.history(), (QStringList{"/new/0", "/new/1"}));
}

TEST_F(SettingsFileTest, OnlyTheFirstMaxHistoryEntriesAreWritten)
{
    config.setMaxHistory(2);
    // addHistory() can leave one entry more than the maximum in the list; with a maximum of 2 the
    // third entry must not reach the file.
    config.setHistory(QStringList{"/a", "/b", "/hidden"});
    save();
    ProfileFile file(path);
    EXPECT_EQ(file.readString("HISTORY", "INDEX1", "-"), "/b");
    EXPECT_EQ(file.readString("HISTORY", "INDEX2", "-"), "-");
}

TEST_F(SettingsFileTest, ANewFileHasItsSectionsInOrderAndNoDebugKey)
{
    config.setHistory(QStringList{"/x"});
    save();
    EXPECT_EQ(sections(), (QStringList{"[WINDOW]", "[FONT]", "[COLOR]", "[OPTION]", "[H-MODE]", "[HISTORY]"}));

    // This replaces the whole file, so [MODE] is the only section before the save; the sections
    // the save needs are added after it.
    put("[MODE]\r\nDEBUG=2\r\n");
    EXPECT_EQ(load().debugLevel, 2);
    save();
    EXPECT_TRUE(contents().startsWith("[MODE]\r\nDEBUG=2\r\n[WINDOW]\r\n")) << "DEBUG is only read";
}

// A setting added to the file needs a setter call here and a comparison below. Values have to lie
// in the accepted ranges, or loading would replace them and the comparison would fail.
TEST_F(SettingsFileTest, SaveThenLoadGivesTheSameSettings)
{
    config.setRestorePosition(true);
    config.setRestoreWindowSize(true);
    config.setFontName("IPAGothic");
    config.setFontSize(12);
    config.setCompactFontName("ＭＳ Ｐゴシック");
    config.setCompactFontSize(11);
    config.setUseSystemFont(true);
    config.setTextColor(clNavy);
    config.setBackColor(clInfoBk);
    config.setUseSystemColor(true);
    config.setCompactTextColor(clNone);
    config.setCompactBackColor(clYellow);
    config.setCompactUseSystemColor(true);
    // The directory must exist, as it does after SetUp(), because loading takes no other.
    config.setDirectory(exeDir + u'/');
    config.setMaxHistory(7);
    config.setWordWrap(false);
    config.setWrapColumns(72);
    config.setAutoIndent(true);
    config.setStartCompact(true);
    config.setShowFullPath(false);
    config.setSuppressExitDialog(true);
    config.setSuppressReloadCheck(true);
    config.setHideAppTitle(true);
    config.setHideFileTitle(true);
    config.setCompactWordWrap(true);
    config.setCompactPosition(6);
    config.setCompactTop(-5);
    config.setCompactLeft(33);
    config.setCompactWidth(400);
    config.setHistory(QStringList{"/home/ユーザー/表.txt", "/tmp/b.txt"});
    // The left edge is negative on purpose; the size is above the minimum of 315 x 85, so it
    // returns unchanged.
    save(QRect(-8, 40, 700, 500));

    Settings next;
    // The target is a new Settings, so nothing set on config can reach it except through the file.
    const LoadedSettings loaded = loadSettings(ProfileFile(path), next, environment);
    const Settings &a = config, &b = next;
    EXPECT_EQ(b.restorePosition(), a.restorePosition());
    EXPECT_EQ(b.restoreWindowSize(), a.restoreWindowSize());
    EXPECT_EQ(b.fontName(), a.fontName());
    EXPECT_EQ(b.fontSize(), a.fontSize());
    EXPECT_EQ(b.compactFontName(), a.compactFontName());
    EXPECT_EQ(b.compactFontSize(), a.compactFontSize());
    EXPECT_EQ(b.useSystemFont(), a.useSystemFont());
    EXPECT_EQ(b.textColor(), a.textColor());
    EXPECT_EQ(b.backColor(), a.backColor());
    EXPECT_EQ(b.useSystemColor(), a.useSystemColor());
    EXPECT_EQ(b.compactTextColor(), a.compactTextColor());
    EXPECT_EQ(b.compactBackColor(), a.compactBackColor());
    EXPECT_EQ(b.compactUseSystemColor(), a.compactUseSystemColor());
    EXPECT_EQ(b.directory(), a.directory());
    EXPECT_EQ(b.maxHistory(), a.maxHistory());
    EXPECT_EQ(b.wordWrap(), a.wordWrap());
    EXPECT_EQ(b.wrapColumns(), a.wrapColumns());
    EXPECT_EQ(b.autoIndent(), a.autoIndent());
    EXPECT_EQ(b.startCompact(), a.startCompact());
    EXPECT_EQ(b.showFullPath(), a.showFullPath());
    EXPECT_EQ(b.suppressExitDialog(), a.suppressExitDialog());
    EXPECT_EQ(b.suppressReloadCheck(), a.suppressReloadCheck());
    EXPECT_EQ(b.hideAppTitle(), a.hideAppTitle());
    EXPECT_EQ(b.hideFileTitle(), a.hideFileTitle());
    EXPECT_EQ(b.compactWordWrap(), a.compactWordWrap());
    EXPECT_EQ(b.compactPosition(), a.compactPosition());
    EXPECT_EQ(b.compactTop(), a.compactTop());
    EXPECT_EQ(b.compactLeft(), a.compactLeft());
    EXPECT_EQ(b.compactWidth(), a.compactWidth());
    EXPECT_EQ(b.history(), a.history());
    EXPECT_EQ(loaded.placement.position, Position::Restored);
    EXPECT_EQ(loaded.placement.topLeft, QPoint(-8, 40));
    EXPECT_EQ(loaded.placement.size, QSize(700, 500));
    // Reading back would also succeed with another encoding used both ways, so the bytes
    // themselves are compared.
    EXPECT_TRUE(contents().contains(cp932::encode(u"HFONTNAME=ＭＳ Ｐゴシック\r\n"))) << "the file is CP932";
}

// Loading replaces the directory only if DIR names an existing one; otherwise directoryFound is
// false and the earlier value stays. The existing path is stored without its final separator,
// which loading adds.
TEST_F(SettingsFileTest, DirIsTakenOnlyWhenTheDirectoryExists)
{
    put("[OPTION]\r\nDIR=" + QFile::encodeName(dir.filePath("gone/")) + "\r\n");
    config.setDirectory("/kept/");
    LoadedSettings loaded = load();
    EXPECT_FALSE(loaded.directoryFound);
    EXPECT_EQ(config.directory(), "/kept/");

    put("[OPTION]\r\nDIR=" + QFile::encodeName(dir.path()) + "\r\n");
    loaded = load();
    EXPECT_TRUE(loaded.directoryFound);
    EXPECT_EQ(config.directory(), dir.path() + u'/') << "a directory ends in the separator";

    put("[OPTION]\r\nDIR=\r\n");
    config.setDirectory("/kept/");
    EXPECT_FALSE(load().directoryFound) << "an empty DIR is no directory";
    EXPECT_EQ(config.directory(), "/kept/");
}

TEST_F(SettingsFileTest, AFailedSaveNamesTheFileAndKeepsWhatWasWritten)
{
    // Tests may run as root: the parent of the file is a regular file, so
    // the write fails after the first key.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = dir.filePath("blocker/HEdit.Ini");
    ProfileFile file(bad);
    try {
        // The save must throw; reaching the next line fails the test. The message holds the path,
        // a Japanese sentence, a line break and the system's text for ENOTDIR, the error for a
        // path that runs through a regular file.
        saveSettings(file, config, QRect());
        FAIL() << "no error";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.message(), bad + QStringLiteral(" に書き込めません。\r\n") + systemErrorText(ENOTDIR));
    }
}

// A file that can grow no further (as on a full disk): the save is one
// replacement of the file, so the file keeps all it had.
TEST_F(SettingsFileTest, ASaveThatCannotBeWrittenLeavesTheFileAsItWas)
{
    save();
    const QByteArray before = contents();
    config.setHistory(QStringList{"/a/long/path/to/a/file/that/makes/the/file/grow.txt"});
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with EFBIG and the save can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The limit is the present length of the file, so the longer new contents cannot fit. Only the
    // soft limit is lowered, because an unprivileged process could not raise the hard limit again.
    small.rlim_cur = before.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        save(QRect(30, 40, 800, 600));
    } catch (const PlatformError &e) {
        // The text is only kept here and compared later, after the limit and the handler are
        // restored; both apply to the whole test process.
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, path + QStringLiteral(" に書き込めません。\r\n") + systemErrorText(EFBIG));
    EXPECT_EQ(contents(), before) << "not a key of the failed save, nor a byte less";
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"HEdit.Ini"});
}

TEST_F(SettingsFileTest, ASaveWritesTheFileOnce)
{
    // Each key written alone rewrote and synced the whole file.
    config.setHistory(QStringList{"/a", "/b", "/c"});
    EXPECT_EQ(replacementsDuring(path, [&] { save(); }), 1) << "a new file";
    // A long section that the settings do not use must survive the second save. It is added
    // outside the counted call, so put() does not add to the count.
    put(contents() + "[MORE]\r\n" + QByteArray(100000, 'x') + "\r\n");
    config.setFontSize(12);
    EXPECT_EQ(replacementsDuring(path, [&] { save(QRect(1, 2, 700, 500)); }), 1) << "an existing file";
    ProfileFile file(path);
    EXPECT_EQ(file.readInteger("FONT", "FONTSIZE", 0), 12);
    EXPECT_EQ(file.readInteger("WINDOW", "WIDTH", 0), 700);
    EXPECT_EQ(file.readString("HISTORY", "INDEX2", QString()), "/c");
    EXPECT_TRUE(contents().endsWith("[MORE]\r\n" + QByteArray(100000, 'x') + "\r\n"));
}

TEST_F(SettingsFileTest, ATextTheFileCannotHoldKeepsTheStoredValue)
{
    // The first save stores valid values, /b in INDEX1 among them, so it can be seen what the
    // second save does to each key.
    config.setHistory(QStringList{"/a", "/b"});
    save();
    // 0xD800 is half of a surrogate pair. Alone it is no character, so neither CP932 nor UTF-8 can
    // represent it.
    const QString lone = QStringLiteral("Sans ") + QChar(0xD800);
    config.setFontName(lone);
    config.setFontSize(14);
    config.setHistory(QStringList{"/a", QStringLiteral("/x") + QChar(0xDBFF) + QStringLiteral("/b")});
    save();
    ProfileFile file(path);
    EXPECT_EQ(file.readString("FONT", "FONTNAME", "-"), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(file.readInteger("FONT", "FONTSIZE", 0), 14) << "the save goes on";
    // Unlike the font name, a history entry that cannot be written is stored empty: keeping the
    // old value would bring /b back in a place where it no longer belongs.
    EXPECT_EQ(file.readString("HISTORY", "INDEX1", "-"), "") << "no older entry comes back in its place";
}

TEST_F(SettingsFileTest, PathsCp932CannotHoldAreKeptInTheHistoryAndDir)
{
    // CP932 has no é, so a directory and a history path containing it force the file into another
    // encoding.
    const QString folder = dir.filePath(QStringLiteral("dé"));
    ASSERT_TRUE(QDir().mkpath(folder));
    config.setDirectory(folder + u'/');
    config.setHistory(QStringList{folder + QStringLiteral("/café.txt"), QStringLiteral("/plain.txt")});
    save();
    EXPECT_TRUE(contents().startsWith("\xEF\xBB\xBF[WINDOW]")) << "written as UTF-8 with the mark";

    Settings loaded;
    ProfileFile file(path);
    const LoadedSettings result = loadSettings(file, loaded, environment);
    EXPECT_TRUE(result.directoryFound);
    EXPECT_EQ(loaded.directory(), folder + u'/');
    EXPECT_EQ(loaded.history(), config.history());
    EXPECT_EQ(loaded.fontName(), config.fontName()) << "the CP932 texts come back too";
}

TEST_F(SettingsFileTest, ConfigDirectoryIsCreatedOnTheFirstSave)
{
    const QString nested = dir.filePath("config/hedit/HEdit.Ini");
    ProfileFile file(nested);
    // Both config and hedit are missing, so the save has to create more than one level.
    saveSettings(file, config, QRect());
    EXPECT_TRUE(QFile::exists(nested));
}

TEST_F(SettingsFileTest, TheFileLivesBesideTheExecutableOnlyWhenItIsAlreadyThere)
{
    // A writable executable directory without the file (an installed copy
    // run by root) is not enough: the file goes to the configuration
    // directory.
    SettingsPaths paths{exeDir, dir.filePath("cfg/hedit"), dir.filePath("home")};
    // No file exists yet in either place, so the configuration directory is chosen and the home
    // directory becomes the default for documents.
    SettingsLocation elsewhere = locateSettings(paths);
    EXPECT_EQ(elsewhere.filePath, dir.filePath("cfg/hedit/HEdit.Ini"));
    EXPECT_EQ(elsewhere.defaultDirectory, dir.filePath("home") + u'/');

    // A file already there is portable use, also where the directory is
    // read-only.
    QFile beside(exeDir + "/HEdit.Ini");
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    // Write permission is taken away, but the execute permission stays, as it is needed to look up
    // a name inside a directory.
    ASSERT_TRUE(QFile::setPermissions(exeDir, QFile::ReadOwner | QFile::ExeOwner));
    SettingsLocation here = locateSettings(paths);
    // Permissions are restored before the checks, so that the temporary directory can be removed
    // even when one of them fails.
    QFile::setPermissions(exeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(here.filePath, exeDir + "/HEdit.Ini");
    EXPECT_EQ(here.defaultDirectory, exeDir + u'/');

    EXPECT_TRUE(systemSettingsPaths().configDir.endsWith("/hedit"));
}

} // namespace
