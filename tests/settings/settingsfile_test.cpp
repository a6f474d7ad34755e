#include "platform/CodePage.h"
#include "platform/PlatformError.h"
#include "platform/ProfileFile.h"
#include "settings/SettingsFile.h"
#include "settings/TextConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using Position = MainWindowPlacement::Position;

class SettingsFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString exeDir = dir.filePath(QStringLiteral("bin"));
    QString path = dir.filePath(QStringLiteral("HEdit.Ini"));
    TTextConfig config;
    // A 1280 x 800 screen with a 30-pixel panel at the bottom.
    SettingsEnvironment environment{QString(), QRect(0, 0, 1280, 770)};

    void SetUp() override
    {
        QDir().mkpath(exeDir);
        environment.defaultDirectory = exeDir + u'/';
    }
    // Writes a hand-edited file.
    void put(const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray contents() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    LoadedSettings load()
    {
        ProfileFile file(path);
        return loadSettings(file, config, environment);
    }
    void save(const QRect &frame = QRect(10, 20, 640, 480))
    {
        ProfileFile file(path);
        saveSettings(file, config, frame);
    }
    // The section names of the file in their order.
    QStringList sections() const
    {
        QStringList names;
        for (const QByteArray &line : contents().split('\n'))
            if (line.startsWith('['))
                names << QString::fromLatin1(line.trimmed());
        return names;
    }
};

TEST_F(SettingsFileTest, WithoutAFileTheFileDefaultsApply)
{
    const LoadedSettings loaded = load();
    EXPECT_EQ(config.FontName, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(config.CompactFontName, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(config.FontSize, 9);
    EXPECT_EQ(config.CompactFontSize, 9);
    EXPECT_EQ(config.TextColor, clBlack);
    EXPECT_EQ(config.BackColor, clWhite);
    EXPECT_EQ(config.CompactTextColor, clBlack);
    EXPECT_EQ(config.CompactBackColor, clWhite);
    EXPECT_TRUE(config.WordWrap);
    EXPECT_FALSE(config.CompactWordWrap);
    EXPECT_TRUE(config.ShowFullPath);
    EXPECT_EQ(config.MaxHistory, 5);
    EXPECT_EQ(config.WrapColumns, 0);
    EXPECT_EQ(config.CompactPosition, 0);
    EXPECT_FALSE(config.RestorePosition);
    EXPECT_FALSE(config.StartCompact);
    EXPECT_EQ(config.Directory, exeDir + u'/');
    EXPECT_TRUE(loaded.directoryFound);
    EXPECT_TRUE(config.History.isEmpty());
    EXPECT_EQ(loaded.debugLevel, 0);
    EXPECT_FALSE(loaded.placement.sizeRestored) << "designed size";
    EXPECT_EQ(loaded.placement.position, Position::Centred);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SettingsFileTest, ColourRule)
{
    put("[COLOR]\r\nTEXTCOLOR=clnone\r\nBACKCOLOR=clDefault\r\nHTEXTCOLOR=$20000000\r\nHBACKCOLOR=clNavy\r\n");
    load();
    EXPECT_EQ(config.TextColor, clBlack) << "names differing in case are unknown";
    EXPECT_EQ(config.BackColor, clDefault);
    EXPECT_EQ(config.CompactTextColor, clBlack) << "hexadecimal is not read back";
    EXPECT_EQ(config.CompactBackColor, clNavy);

    save();
    ProfileFile file(path);
    EXPECT_EQ(file.readString("COLOR", "BACKCOLOR", ""), "$20000000");
    TTextConfig next;
    loadSettings(file, next, environment);
    EXPECT_EQ(next.BackColor, clWhite) << "the default colour turns white at the following start";

    put("[COLOR]\r\nTEXTCOLOR=clLtGray\r\n");
    TTextConfig grey;
    loadSettings(ProfileFile(path), grey, environment);
    EXPECT_EQ(grey.TextColor, clSilver);
    ProfileFile out(path);
    saveSettings(out, grey, QRect());
    EXPECT_EQ(out.readString("COLOR", "TEXTCOLOR", ""), "clSilver");
}

TEST_F(SettingsFileTest, ValuesOutOfRangeAreClamped)
{
    struct Case
    {
        const char *line;
        int TTextConfig::*member;
        int expected;
    } cases[] = {
        {"[OPTION]\r\nMAXHISTORY=12", &TTextConfig::MaxHistory, 5},
        {"[OPTION]\r\nMAXHISTORY=-1", &TTextConfig::MaxHistory, 5},
        {"[OPTION]\r\nMAXHISTORY=11", &TTextConfig::MaxHistory, 11},
        {"[OPTION]\r\nMAXHISTORY=0", &TTextConfig::MaxHistory, 0},
        {"[OPTION]\r\nMAXHISTORY=0x0A", &TTextConfig::MaxHistory, 10},
        {"[OPTION]\r\nMAXHISTORY=", &TTextConfig::MaxHistory, 5},
        {"[OPTION]\r\nSTRNUM=9", &TTextConfig::WrapColumns, 0},
        {"[OPTION]\r\nSTRNUM=10", &TTextConfig::WrapColumns, 10},
        {"[OPTION]\r\nSTRNUM=500", &TTextConfig::WrapColumns, 500},
        {"[H-MODE]\r\nMODEPOS=7", &TTextConfig::CompactPosition, 0},
        {"[H-MODE]\r\nMODEPOS=6", &TTextConfig::CompactPosition, 6},
        {"[H-MODE]\r\nMODEPOS=-1", &TTextConfig::CompactPosition, -1},
    };
    for (const Case &c : cases) {
        put(c.line);
        config = TTextConfig();
        load();
        EXPECT_EQ(config.*c.member, c.expected) << c.line;
    }
}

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
        config = TTextConfig();
        config.SetSecondInstance(c.secondInstance);
        const MainWindowPlacement p = load().placement;
        EXPECT_EQ(p.position, c.expected) << c.file;
        if (c.expected == Position::Restored) {
            EXPECT_EQ(p.topLeft, c.topLeft) << c.file;
        }
        EXPECT_TRUE(p.sizeRestored) << "the size is restored in every case";
        EXPECT_EQ(p.size, QSize(500, 400));
    }
}

TEST_F(SettingsFileTest, HistoryKeys)
{
    put("[OPTION]\r\nMAXHISTORY=4\r\n[HISTORY]\r\nINDEX0=/a/One.txt\r\nINDEX1=\r\nINDEX2=/A/one.TXT\r\n"
        "INDEX3=/b/two.txt\r\nINDEX4=/c/beyond.txt\r\n");
    load();
    EXPECT_EQ(config.History, (QStringList{"/a/One.txt", "/b/two.txt"}))
        << "empty and repeated paths skipped, INDEX at MaxHistory ignored";

    put("[OPTION]\r\nMAXHISTORY=0\r\n[HISTORY]\r\nINDEX0=/a\r\n");
    config = TTextConfig();
    load();
    EXPECT_TRUE(config.History.isEmpty());
}

TEST_F(SettingsFileTest, SavingAnEmptyHistoryLeavesTheSectionAlone)
{
    const QByteArray history = "[HISTORY]\r\nINDEX0=/old/a.txt\r\n; mine\r\nINDEX1=/old/b.txt\r\n";
    put(history);
    save();
    EXPECT_TRUE(contents().startsWith(history));
}

TEST_F(SettingsFileTest, LoweringMaxHistoryKeepsTheKeysBeyondIt)
{
    for (int i = 7; i >= 0; --i)
        config.History << QStringLiteral("/f/%1").arg(i);
    config.SetMaxHistory(8);
    save();
    config.SetMaxHistory(3);
    config.History = QStringList{"/new/0", "/new/1"};
    save();
    ProfileFile file(path);
    QStringList stored;
    for (int i = 0; i < 8; ++i)
        stored << file.readString("HISTORY", QStringLiteral("INDEX%1").arg(i), "-");
    EXPECT_EQ(stored, (QStringList{"/new/0", "/new/1", "", "/f/4", "/f/3", "/f/2", "/f/1", "/f/0"}));

    TTextConfig next;
    loadSettings(file, next, environment);
    EXPECT_EQ(next.History, (QStringList{"/new/0", "/new/1"}));
}

TEST_F(SettingsFileTest, OnlyTheFirstMaxHistoryEntriesAreWritten)
{
    config.SetMaxHistory(2);
    config.History = QStringList{"/a", "/b", "/hidden"};
    save();
    ProfileFile file(path);
    EXPECT_EQ(file.readString("HISTORY", "INDEX1", "-"), "/b");
    EXPECT_EQ(file.readString("HISTORY", "INDEX2", "-"), "-");
}

TEST_F(SettingsFileTest, ANewFileHasItsSectionsInOrderAndNoDebugKey)
{
    config.History << "/x";
    save();
    EXPECT_EQ(sections(), (QStringList{"[WINDOW]", "[FONT]", "[COLOR]", "[OPTION]", "[H-MODE]", "[HISTORY]"}));

    put("[MODE]\r\nDEBUG=2\r\n");
    EXPECT_EQ(load().debugLevel, 2);
    save();
    EXPECT_TRUE(contents().startsWith("[MODE]\r\nDEBUG=2\r\n[WINDOW]\r\n")) << "DEBUG is only read";
}

TEST_F(SettingsFileTest, SaveThenLoadGivesTheSameSettings)
{
    config.SetRestorePosition(true);
    config.SetRestoreWindowSize(true);
    config.SetFontName("IPAGothic");
    config.SetFontSize(12);
    config.SetCompactFontName("ＭＳ Ｐゴシック");
    config.SetCompactFontSize(11);
    config.SetUseSystemFont(true);
    config.SetTextColor(clNavy);
    config.SetBackColor(clInfoBk);
    config.SetUseSystemColor(true);
    config.SetCompactTextColor(clNone);
    config.SetCompactBackColor(clYellow);
    config.SetCompactUseSystemColor(true);
    config.SetDirectory(exeDir + u'/');
    config.SetMaxHistory(7);
    config.SetWordWrap(false);
    config.SetWrapColumns(72);
    config.SetAutoIndent(true);
    config.SetStartCompact(true);
    config.SetShowFullPath(false);
    config.SetSuppressExitDialog(true);
    config.SetSuppressReloadCheck(true);
    config.SetHideAppTitle(true);
    config.SetHideFileTitle(true);
    config.SetCompactWordWrap(true);
    config.SetCompactPosition(6);
    config.SetCompactTop(-5);
    config.SetCompactLeft(33);
    config.SetCompactWidth(400);
    config.History = QStringList{"/home/ユーザー/表.txt", "/tmp/b.txt"};
    save(QRect(-8, 40, 700, 500));

    TTextConfig next;
    const LoadedSettings loaded = loadSettings(ProfileFile(path), next, environment);
    const TTextConfig &a = config, &b = next;
    EXPECT_EQ(b.RestorePosition, a.RestorePosition);
    EXPECT_EQ(b.RestoreWindowSize, a.RestoreWindowSize);
    EXPECT_EQ(b.FontName, a.FontName);
    EXPECT_EQ(b.FontSize, a.FontSize);
    EXPECT_EQ(b.CompactFontName, a.CompactFontName);
    EXPECT_EQ(b.CompactFontSize, a.CompactFontSize);
    EXPECT_EQ(b.UseSystemFont, a.UseSystemFont);
    EXPECT_EQ(b.TextColor, a.TextColor);
    EXPECT_EQ(b.BackColor, a.BackColor);
    EXPECT_EQ(b.UseSystemColor, a.UseSystemColor);
    EXPECT_EQ(b.CompactTextColor, a.CompactTextColor);
    EXPECT_EQ(b.CompactBackColor, a.CompactBackColor);
    EXPECT_EQ(b.CompactUseSystemColor, a.CompactUseSystemColor);
    EXPECT_EQ(b.Directory, a.Directory);
    EXPECT_EQ(b.MaxHistory, a.MaxHistory);
    EXPECT_EQ(b.WordWrap, a.WordWrap);
    EXPECT_EQ(b.WrapColumns, a.WrapColumns);
    EXPECT_EQ(b.AutoIndent, a.AutoIndent);
    EXPECT_EQ(b.StartCompact, a.StartCompact);
    EXPECT_EQ(b.ShowFullPath, a.ShowFullPath);
    EXPECT_EQ(b.SuppressExitDialog, a.SuppressExitDialog);
    EXPECT_EQ(b.SuppressReloadCheck, a.SuppressReloadCheck);
    EXPECT_EQ(b.HideAppTitle, a.HideAppTitle);
    EXPECT_EQ(b.HideFileTitle, a.HideFileTitle);
    EXPECT_EQ(b.CompactWordWrap, a.CompactWordWrap);
    EXPECT_EQ(b.CompactPosition, a.CompactPosition);
    EXPECT_EQ(b.CompactTop, a.CompactTop);
    EXPECT_EQ(b.CompactLeft, a.CompactLeft);
    EXPECT_EQ(b.CompactWidth, a.CompactWidth);
    EXPECT_EQ(b.History, a.History);
    EXPECT_EQ(loaded.placement.position, Position::Restored);
    EXPECT_EQ(loaded.placement.topLeft, QPoint(-8, 40));
    EXPECT_EQ(loaded.placement.size, QSize(700, 500));
    EXPECT_TRUE(contents().contains(cp932::encode(u"HFONTNAME=ＭＳ Ｐゴシック\r\n"))) << "the file is CP932";
}

TEST_F(SettingsFileTest, DirIsTakenOnlyWhenTheDirectoryExists)
{
    put("[OPTION]\r\nDIR=" + QFile::encodeName(dir.filePath("gone/")) + "\r\n");
    config.SetDirectory("/kept/");
    LoadedSettings loaded = load();
    EXPECT_FALSE(loaded.directoryFound);
    EXPECT_EQ(config.Directory, "/kept/");

    put("[OPTION]\r\nDIR=" + QFile::encodeName(dir.path()) + "\r\n");
    loaded = load();
    EXPECT_TRUE(loaded.directoryFound);
    EXPECT_EQ(config.Directory, dir.path() + u'/') << "a directory ends in the separator";

    put("[OPTION]\r\nDIR=\r\n");
    config.SetDirectory("/kept/");
    EXPECT_FALSE(load().directoryFound) << "an empty DIR is no directory";
    EXPECT_EQ(config.Directory, "/kept/");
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
        saveSettings(file, config, QRect());
        FAIL() << "no error";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.message(), bad + QStringLiteral(" に書き込めません"));
    }
}

// A file that can grow no further (as on a full disk) fails part-way
// through the save.
TEST_F(SettingsFileTest, ASaveStopsAtTheKeyThatCannotBeWritten)
{
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        save();
    } catch (const PlatformError &e) {
        message = e.message();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, path + QStringLiteral(" に書き込めません"));
    const QByteArray written = contents();
    EXPECT_LE(written.size(), 200);
    EXPECT_TRUE(written.startsWith("[WINDOW]\r\nPOSITION=0\r\nWINSIZE=0\r\nTOP=20\r\nLEFT=10\r\n")) << written.constData();
    EXPECT_FALSE(written.contains("[OPTION]")) << "nothing after the failing key";
    ProfileFile file(path);
    EXPECT_EQ(file.readInteger("WINDOW", "WIDTH", 0), 640);
}

TEST_F(SettingsFileTest, ATextTheFileCannotHoldKeepsTheStoredValue)
{
    config.History = QStringList{"/a", "/b"};
    save();
    const QString lone = QStringLiteral("Sans ") + QChar(0xD800);
    config.SetFontName(lone);
    config.SetFontSize(14);
    config.History = QStringList{"/a", QStringLiteral("/x") + QChar(0xDBFF) + QStringLiteral("/b")};
    save();
    ProfileFile file(path);
    EXPECT_EQ(file.readString("FONT", "FONTNAME", "-"), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(file.readInteger("FONT", "FONTSIZE", 0), 14) << "the save goes on";
    EXPECT_EQ(file.readString("HISTORY", "INDEX1", "-"), "") << "no older entry comes back in its place";
}

TEST_F(SettingsFileTest, PathsCp932CannotHoldAreKeptInTheHistoryAndDir)
{
    const QString folder = dir.filePath(QStringLiteral("dé"));
    ASSERT_TRUE(QDir().mkpath(folder));
    config.SetDirectory(folder + u'/');
    config.History = QStringList{folder + QStringLiteral("/café.txt"), QStringLiteral("/plain.txt")};
    save();
    EXPECT_TRUE(contents().startsWith("\xEF\xBB\xBF[WINDOW]")) << "written as UTF-8 with the mark";

    TTextConfig loaded;
    ProfileFile file(path);
    const LoadedSettings result = loadSettings(file, loaded, environment);
    EXPECT_TRUE(result.directoryFound);
    EXPECT_EQ(loaded.Directory, folder + u'/');
    EXPECT_EQ(loaded.History, config.History);
    EXPECT_EQ(loaded.FontName, config.FontName) << "the CP932 texts come back too";
}

TEST_F(SettingsFileTest, ConfigDirectoryIsCreatedOnTheFirstSave)
{
    const QString nested = dir.filePath("config/hedit/HEdit.Ini");
    ProfileFile file(nested);
    saveSettings(file, config, QRect());
    EXPECT_TRUE(QFile::exists(nested));
}

TEST_F(SettingsFileTest, TheFileLivesBesideTheExecutableOnlyWhenItIsAlreadyThere)
{
    // A writable executable directory without the file (an installed copy
    // run by root) is not enough: the file goes to the configuration
    // directory.
    SettingsPaths paths{exeDir, dir.filePath("cfg/hedit"), dir.filePath("home")};
    SettingsLocation elsewhere = locateSettings(paths);
    EXPECT_EQ(elsewhere.filePath, dir.filePath("cfg/hedit/HEdit.Ini"));
    EXPECT_EQ(elsewhere.defaultDirectory, dir.filePath("home") + u'/');

    // A file already there is portable use, also where the directory is
    // read-only.
    QFile beside(exeDir + "/HEdit.Ini");
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    ASSERT_TRUE(QFile::setPermissions(exeDir, QFile::ReadOwner | QFile::ExeOwner));
    SettingsLocation here = locateSettings(paths);
    QFile::setPermissions(exeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(here.filePath, exeDir + "/HEdit.Ini");
    EXPECT_EQ(here.defaultDirectory, exeDir + u'/');

    EXPECT_TRUE(systemSettingsPaths().configDir.endsWith("/hedit"));
}

} // namespace
