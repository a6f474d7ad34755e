/*
 * Exercises ProfileFile, which reads and writes INI files, against real files in a temporary
 * directory. A typical test puts raw bytes at a path, calls the reading or writing methods, and
 * compares the returned values or the exact bytes left behind. The expectations cover lookup of
 * sections and keys, number parsing, edits that keep other lines, CP932 and UTF-8 contents,
 * batches of held writes, and failed writes that must leave the old file in place.
 */
#include "document/CodePage.h"
#include "document/FileSystem.h"
#include "platform/PlatformError.h"
#include "settings/ProfileFile.h"
#include "support/FileReplacements.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>
#include <sys/resource.h>

namespace {

// Gives each test its own directory, removed with the fixture, and byte-level access to the file
// in it, so that expectations on the contents do not depend on ProfileFile's own reading.
class ProfileFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Has to stay below dir: members are initialized in the order of their declaration, and this
    // initializer already uses the directory.
    QString path = dir.filePath(QStringLiteral("HEdit.Ini"));

    // Replaces the whole file. If opening fails, ASSERT_TRUE leaves only this helper; the failure
    // is recorded, but the calling test runs on.
    void put(const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray contents() const
    {
        QFile f(path);
        // The marker tells a file that is absent from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QByteArray sjis(const QString &s) { return cp932::encode(s); }
};

// No test file contains this text, so getting it back shows that the key was not found, as opposed
// to found with an empty value.
const QString D = QStringLiteral("<default>");

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    ProfileFile ini(path);
    EXPECT_EQ(ini.readString("WINDOW", "TOP", D), D);
    EXPECT_EQ(ini.readInteger("WINDOW", "TOP", 1), 1);
    EXPECT_TRUE(ini.readBool("OPTION", "WORDWRAP", true));
    EXPECT_FALSE(QFile::exists(path)) << "reading never creates the file";

    put("[WINDOW]\r\nTOP=5\r\n");
    EXPECT_EQ(ini.readString("FONT", "TOP", D), D);
    EXPECT_EQ(ini.readString("WINDOW", "LEFT", D), D);
    // Asked through the object that has already met the missing file, so that state must not be
    // remembered.
    EXPECT_EQ(ini.readInteger("WINDOW", "TOP", 1), 5) << "a file that appears is read";
}

// What a hand-edited file brings, one row per rule.
TEST_F(ProfileFileTest, ReadsHandEditedFiles)
{
    // In the duplicate section row, lookup stops at the first [A], so j, which stands only under
    // [a], gives the default. In the unclosed bracket row, [B leaves section A open, and k is
    // still found there. In the last row, ゾ is 0x83 0x5D in CP932 and its second byte equals the
    // ASCII closing bracket, so a bytewise search would cut the section name in half.
    struct Case
    {
        const char *what;
        QByteArray file;
        const char *section, *key;
        QString expected;
    } cases[] = {
        {"plain", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"names in any case", "[WiNdOw]\r\nToP=3\r\n", "window", "TOP", "3"},
        {"blanks around names and values", "  [ A ]  \r\n\t k \t=  v w \t\r\n", "A", "k", "v w"},
        {"quoted value", "[A]\r\nk=\" v \"\r\n", "A", "k", " v "},
        {"one quote only stays", "[A]\r\nk=\"v\r\n", "A", "k", "\"v"},
        {"empty value", "[A]\r\nk=\r\n", "A", "k", ""},
        {"equals sign inside value", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"first key of a section wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        {"first section wins", "[A]\r\nk=1\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "k", "1"},
        {"a duplicate section is not searched", "[A]\r\nk=1\r\n[a]\r\nj=3\r\n", "A", "j", D},
        {"a key before any section belongs to none", "k=0\r\n[A]\r\nj=1\r\n", "A", "k", D},
        {"LF line ends", "[A]\nx=0\nk=v\n", "A", "k", "v"},
        {"CR line ends", "[A]\rx=0\rk=v\r", "A", "k", "v"},
        {"no final line break", "[A]\r\nk=v", "A", "k", "v"},
        {"comment is no key", "[A]\r\n;k=v\r\n", "A", "k", D},
        {"line without equals sign is no key", "[A]\r\nk\r\n", "A", "k", D},
        {"unclosed bracket opens no section", "[A]\r\n[B\r\nk=v\r\n", "A", "k", "v"},
        {"text after the bracket is ignored", "[A] ; note\r\nk=v\r\n", "A", "k", "v"},
        {"Shift-JIS value", "[FONT]\r\nFONTNAME=" + sjis("ＭＳ 明朝") + "\r\n", "FONT", "FONTNAME", "ＭＳ 明朝"},
        {"trail byte 0x5D is no bracket", "[" + sjis("ゾ") + "]\r\nk=v\r\n", "ゾ", "k", "v"},
    };
    for (const Case &c : cases) {
        put(c.file);
        ProfileFile ini(path);
        EXPECT_EQ(ini.readString(c.section, c.key, D), c.expected) << c.what;
    }
}

TEST_F(ProfileFileTest, TextValuesAreCutAt2047CharactersAndLongLinesAreRead)
{
    const QByteArray longValue(5000, 'x');
    // The cut applies to the returned value only. If the rest of the long line were taken for
    // further lines, or reading stopped there, the key after it would be lost.
    put("[A]\r\nlong=" + longValue + "\r\nafter=1");
    ProfileFile ini(path);
    EXPECT_EQ(ini.readString("A", "long", D), QString(ProfileFile::MaxValueLength, u'x'));
    EXPECT_EQ(ini.readInteger("A", "after", 0), 1) << "the line after a long one";
}

TEST_F(ProfileFileTest, NumberRule)
{
    struct Case
    {
        const char *text;
        // An empty optional means that the text is no number. Decimals must fit a signed 32-bit
        // int, so 2147483647 passes and 2147483648 does not. A $ value may fill all 32 bits and is
        // taken as a bit pattern: $FFFFFFFF gives -1, while $100000000 needs a 33rd bit and is
        // rejected.
        std::optional<int> expected;
    } cases[] = {
        {"12", 12},
        {"-1", -1},
        {"+7", 7},
        {"0x0A", 10},
        {"0X1f", 31},
        {"$20000000", 0x20000000},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {"１２", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProfileFile::parseInteger(QString::fromLatin1(c.text)), c.expected) << c.text;

    put("[A]\r\nempty=\r\nhex=0x0A\r\nbad=x\r\nq=\"42\"\r\non=2\r\noff=0\r\n");
    ProfileFile ini(path);
    // An empty or unparsable value gives the default, just as a missing key does. Quotes are
    // removed before the number is parsed, which is why q reads as 42.
    EXPECT_EQ(ini.readInteger("A", "empty", 9), 9);
    EXPECT_EQ(ini.readInteger("A", "hex", 9), 10);
    EXPECT_EQ(ini.readInteger("A", "bad", 9), 9);
    EXPECT_EQ(ini.readInteger("A", "q", 9), 42);
    // A 2 counts as true, not just a 1. For on and off the default is the opposite of the expected
    // result, so it cannot come from the fallback; for empty and bad the default itself has to
    // come back.
    EXPECT_TRUE(ini.readBool("A", "on", false));
    EXPECT_FALSE(ini.readBool("A", "off", true));
    EXPECT_TRUE(ini.readBool("A", "empty", true));
    EXPECT_FALSE(ini.readBool("A", "bad", false));
}

TEST_F(ProfileFileTest, FirstWriteCreatesTheFileWithCrLfLinesInWriteOrder)
{
    ProfileFile ini(path);
    ini.writeInteger("WINDOW", "TOP", -3);
    ini.writeBool("WINDOW", "POSITION", true);
    ini.writeString("FONT", "FONTNAME", "ＭＳ 明朝");
    // Written after the FONT section exists, yet it has to join the other WINDOW keys and not the
    // end of the file.
    ini.writeBool("WINDOW", "WINSIZE", false);
    EXPECT_EQ(contents(), "[WINDOW]\r\nTOP=-3\r\nPOSITION=1\r\nWINSIZE=0\r\n[FONT]\r\nFONTNAME=" + sjis("ＭＳ 明朝") + "\r\n");
    EXPECT_EQ(ini.readString("font", "fontname", D), "ＭＳ 明朝");
    // A fresh object holds nothing from the writes above, so this value comes from the file.
    EXPECT_EQ(ProfileFile(path).readInteger("WINDOW", "TOP", 0), -3);
}

TEST_F(ProfileFileTest, WritingKeepsEveryOtherLineByteForByte)
{
    // Comments, unknown keys, blanks, odd line ends and undecodable bytes.
    const QByteArray head = "; hand-written\r\n\r\n[WINDOW]\n  Top = 5 \r\nunknown=\xFF\xFD raw\r\n";
    // Holds a comment ended by a lone CR, and a second window section with its own TOP and no
    // final line break. Neither may change when the first section is edited.
    const QByteArray tail = "\r\n\r\n;about font\r[FONT]\r\nFONTNAME=x\r\n[window]\r\nTOP=7";
    put(head + tail);
    ProfileFile ini(path);
    // The section is matched in any case. The indent, the spelling Top and the blanks around the
    // equals sign stay; the blank after the old 5 goes with the value.
    ini.writeInteger("window", "TOP", 9);
    EXPECT_EQ(contents(), "; hand-written\r\n\r\n[WINDOW]\n  Top = 9\r\nunknown=\xFF\xFD raw\r\n" + tail)
        << "the value is replaced where it stands, the name as the file spells it";

    // The last key line of the section is unknown=, so LEFT follows it, and the empty lines and
    // the comment that begin tail stay in front of [FONT].
    ini.writeInteger("WINDOW", "LEFT", 4);
    EXPECT_EQ(contents(),
              "; hand-written\r\n\r\n[WINDOW]\n  Top = 9\r\nunknown=\xFF\xFD raw\r\nLEFT=4\r\n" + tail)
        << "a new key goes after the last key line, before the section's blank lines";
    EXPECT_EQ(ini.readInteger("WINDOW", "TOP", 0), 9);
    EXPECT_EQ(ini.readInteger("WINDOW", "LEFT", 0), 4);
}

TEST_F(ProfileFileTest, AppendsAfterAMissingFinalLineBreak)
{
    put("[A]\r\nk=1");
    ProfileFile ini(path);
    // The missing break has to be added before the new line, or the result would be k=1j=2.
    ini.writeInteger("A", "j", 2);
    EXPECT_EQ(contents(), "[A]\r\nk=1\r\nj=2\r\n");
    put("[A]\nk=1");
    // Added lines end in CR LF even where the existing ones end in LF alone; the old line ends are
    // not converted.
    ini.writeInteger("B", "j", 2);
    EXPECT_EQ(contents(), "[A]\nk=1\r\n[B]\r\nj=2\r\n");
    put("[A]");
    ini.writeInteger("A", "j", 2);
    EXPECT_EQ(contents(), "[A]\r\nj=2\r\n") << "an empty section gets its key after the header";
}

TEST_F(ProfileFileTest, WritesGoToTheFirstOfDuplicateSectionsAndLeaveKeysBeforeSectionsAlone)
{
    put("k=0\r\n[A]\r\nj=1\r\n[a]\r\nk=2\r\n");
    ProfileFile ini(path);
    // There is a k before the first section and another in the duplicate one, and neither may be
    // touched. The new line goes to the first [A], where reads look too, so the value can be read
    // back.
    ini.writeInteger("A", "k", 5);
    EXPECT_EQ(contents(), "k=0\r\n[A]\r\nj=1\r\nk=5\r\n[a]\r\nk=2\r\n");
    EXPECT_EQ(ini.readInteger("A", "k", 0), 5);
}

TEST_F(ProfileFileTest, ValuesReadBackAsWritten)
{
    ProfileFile ini(path);
    // Outer blanks would be trimmed on reading and an outer pair of quotes removed, so such values
    // need protection when written. The first character of 表示 ends in byte 0x5C in CP932, the
    // ASCII backslash, which must not be treated as one.
    const QString values[] = {" lead", "trail ", "\"quoted\"", "", "/home/ユーザー/文書/", "a=b", "表示"};
    for (const QString &v : values) {
        ini.writeString("A", "k", v);
        EXPECT_EQ(ProfileFile(path).readString("A", "k", D), v) << qPrintable(v);
    }
}

TEST_F(ProfileFileTest, SeesChangesMadeByOthersBetweenCalls)
{
    put("[A]\r\nk=1\r\n");
    ProfileFile ini(path);
    EXPECT_EQ(ini.readInteger("A", "k", 0), 1);
    ProfileFile other(path);
    other.writeInteger("A", "j", 2);
    // This object last read the file before j existed; a copy kept from then would miss the key.
    EXPECT_EQ(ini.readInteger("A", "j", 0), 2);
    ini.writeInteger("A", "k", 3);
    EXPECT_EQ(other.readInteger("A", "j", 0), 2) << "the other's key survives this write";
    EXPECT_EQ(other.readInteger("A", "k", 0), 3);
    QFile::remove(path);
    EXPECT_EQ(ini.readInteger("A", "k", 0), 0) << "a removed file gives defaults";
}

TEST_F(ProfileFileTest, AKeyThatCannotBeWrittenRaisesAnErrorNamingTheFile)
{
    // Tests may run as root, so the location is made impossible: its parent
    // is a regular file.
    put("not a directory");
    // A path that leads through a regular file fails with ENOTDIR, hence that system text in the
    // expected message.
    const QString bad = path + QStringLiteral("/HEdit.Ini");
    ProfileFile ini(bad);
    try {
        ini.writeInteger("A", "k", 1);
        FAIL() << "no error";
    } catch (const PlatformError &e) {
        EXPECT_EQ(e.message(), bad + QStringLiteral(" に書き込めません。\r\n") + systemErrorText(ENOTDIR));
    }
    // Reading from the impossible place does not throw. The result is the default 7 and not 1, so
    // the refused value was not kept in memory either.
    EXPECT_EQ(ini.readInteger("A", "k", 7), 7);
}

TEST_F(ProfileFileTest, AFileThatCannotGrowKeepsItsOldContents)
{
    // The file size limit stands in for a full disk; it holds for root too.
    put("[A]\r\nk=1\r\n");
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call reports the failure instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The present 10 bytes fit into 16, the file with the added line does not. Only the soft limit
    // is lowered, so that it can be raised again without privileges.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept in a flag and checked after the limit is restored, because test output
    // redirected to a file would run into the same limit.
    bool failed = false;
    try {
        ProfileFile(path).writeString("A", "long", "a value that does not fit");
    } catch (const PlatformError &) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failed) << "a short write is an error, never a truncated file";
    EXPECT_EQ(contents(), "[A]\r\nk=1\r\n");
    // The listing includes hidden files, so a partly written temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"HEdit.Ini"});
}

TEST_F(ProfileFileTest, AValueTheFileCannotHoldIsRefusedAndTheFileKept)
{
    put("[A]\r\nk=1\r\n");
    ProfileFile ini(path);
    const QString lone = QStringLiteral("a") + QChar(0xD800);
    EXPECT_FALSE(ProfileFile::canStore(u"line\nbreak"));
    EXPECT_FALSE(ProfileFile::canStore(lone)) << "not even UTF-8 holds an unpaired surrogate";
    EXPECT_TRUE(ProfileFile::canStore(u"ＭＳ 明朝"));
    // CP932 has no euro sign, but the value can still be stored because the file may become UTF-8.
    EXPECT_TRUE(ProfileFile::canStore(u"€"));
    // Written as it is, this value would read back as a new section B with a key x.
    EXPECT_THROW(ini.writeString("A", "k", "a\r\n[B]\r\nx=1"), PlatformError);
    EXPECT_THROW(ini.writeString("A", "k", lone), PlatformError);
    // Keys whose line would read as a section or a comment.
    EXPECT_THROW(ini.writeString("A", "[k", "1"), PlatformError);
    // Blanks before a name are skipped on reading, so the leading one would not keep the line from
    // being a comment.
    EXPECT_THROW(ini.writeString("A", " ;k", "1"), PlatformError);
    EXPECT_EQ(contents(), "[A]\r\nk=1\r\n");
}

TEST_F(ProfileFileTest, ARefusedWriteSaysWhy)
{
    put("[A]\r\nk=1\r\n");
    ProfileFile ini(path);
    const QString cannot = path + QStringLiteral(" に書き込めません。\r\n");
    // Returns the message of the refused write. An empty string means that nothing was thrown and
    // matches none of the expected texts.
    auto messageOf = [&](const QString &key, const QString &value) {
        try {
            ini.writeString("A", key, value);
        } catch (const PlatformError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(messageOf("k", "a\r\nb"), cannot + QStringLiteral("セクション名、キー名または値に書き込めない文字が含まれています。"));
    EXPECT_EQ(messageOf("[k", "1"), cannot + QStringLiteral("セクション名、キー名または値に書き込めない文字が含まれています。"));
    // Root is not bound by permission bits, so this part runs for ordinary users only. The
    // directory stays writable, and on POSIX a rename over the file would still succeed; the
    // refusal has to follow from the permissions of the file itself.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner));
        EXPECT_EQ(messageOf("k", "2"), cannot + systemErrorText(EACCES));
    }
    EXPECT_EQ(contents(), "[A]\r\nk=1\r\n");
}

TEST_F(ProfileFileTest, HeldWritesGoToTheFileInOneReplacementAndReadAsWritten)
{
    put("; notes\r\n[A]\r\nk=1\r\nj=2\r\n[B]\r\nx=0");
    ProfileFile ini(path);
    // The writes switch between sections and spellings on purpose. K and k are one key, which ends
    // as 7 under the file's own spelling; added joins the existing [A], and C and c share one new
    // section named as first written. The last line of [B] gets its missing break before y is
    // added, and y gets quotes to keep its outer blanks.
    const int replacements = replacementsDuring(path, [&] {
        ini.beginWrites();
        ini.writeInteger("A", "K", 5);
        ini.writeString("C", "new", "c");
        ini.writeInteger("a", "added", 6);
        ini.writeString("B", "y", " blank ends ");
        ini.writeString("c", "other", QStringLiteral("日本"));
        ini.writeInteger("A", "k", 7); // the later write of a key wins
        EXPECT_EQ(ini.readInteger("A", "k", 0), 7) << "reads see held writes";
        EXPECT_EQ(contents(), "; notes\r\n[A]\r\nk=1\r\nj=2\r\n[B]\r\nx=0") << "nothing written yet";
        ini.commitWrites();
    });
    EXPECT_EQ(replacements, 1);
    // The same file as one write after another would have made.
    EXPECT_EQ(contents(), "; notes\r\n[A]\r\nk=7\r\nj=2\r\nadded=6\r\n[B]\r\nx=0\r\ny=\" blank ends \"\r\n[C]\r\nnew=c\r\nother="
                              + sjis("日本") + "\r\n");
    ProfileFile again(path);
    EXPECT_EQ(again.readString("B", "Y", D), " blank ends ");
    EXPECT_EQ(again.readInteger("a", "ADDED", 0), 6);
    // Outside a batch each write replaces the file.
    EXPECT_EQ(replacementsDuring(path, [&] {
        ini.writeInteger("A", "k", 8);
        ini.writeInteger("A", "j", 9);
    }), 2);
}

TEST_F(ProfileFileTest, ATextCp932CannotHoldTurnsTheFileIntoUtf8WithTheMark)
{
    const QByteArray cp932File = "; " + sjis("日本語のメモ") + "\r\n[FONT]\r\nFONTNAME=" + sjis("ＭＳ 明朝") + "\r\n";
    put(cp932File);
    ProfileFile ini(path);
    ini.writeString("FONT", "FONTSIZE", "9");
    EXPECT_EQ(contents(), cp932File + "FONTSIZE=9\r\n") << "everything fits: the file stays CP932";

    // é is not CP932; nor is the escape of a byte that would pair with the
    // letter after it (a name that is not UTF-8).
    const QString cafe = QStringLiteral("/dé/café.txt");
    const QString raw = QStringLiteral("/x/") + cp932::escapeOf('\xE9') + QStringLiteral("A.txt");
    // This first value outside CP932 makes the whole file change: the existing comment and font
    // name are encoded anew and the mark is put in front.
    ini.writeString("HISTORY", "INDEX0", cafe);
    ini.writeString("HISTORY", "INDEX1", raw);
    // Fits CP932 by itself, but the file must not be turned back for it.
    ini.writeString("FONT", "FONTSIZE", "10");
    // The raw byte 0xE9 is expected unchanged within the UTF-8 text. Its literal is split before
    // the A, which would otherwise be read as another digit of the hex escape.
    const QByteArray utf8File = "\xEF\xBB\xBF; " + QStringLiteral("日本語のメモ").toUtf8() + "\r\n[FONT]\r\nFONTNAME="
                              + QStringLiteral("ＭＳ 明朝").toUtf8() + "\r\nFONTSIZE=10\r\n[HISTORY]\r\nINDEX0="
                              + cafe.toUtf8() + "\r\nINDEX1=/x/\xE9" "A.txt\r\n";
    EXPECT_EQ(contents(), utf8File) << "once UTF-8, it stays UTF-8";
    ProfileFile again(path);
    EXPECT_EQ(again.readString("FONT", "FONTNAME", D), QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(again.readString("HISTORY", "INDEX0", D), cafe);
    // In UTF-8, 0xE9 opens a three-byte sequence that A cannot continue, so the byte stays
    // undecodable and comes back as the same escape.
    EXPECT_EQ(again.readString("HISTORY", "INDEX1", D), raw);
    EXPECT_EQ(again.readInteger("FONT", "FONTSIZE", 0), 10);
}

TEST_F(ProfileFileTest, KeptBytesThatWouldPairIntoAUtf8CharacterStayCp932OrTheWriteFails)
{
    // EC 80 80 is one character in UTF-8: the kept bytes of a CP932 file.
    const QString kept = QStringLiteral("/x/") + cp932::escapeOf('\xEC') + cp932::escapeOf('\x80')
                       + cp932::escapeOf('\x80') + QStringLiteral(".txt");
    EXPECT_TRUE(ProfileFile::canStore(kept)) << "a CP932 file holds them";
    ProfileFile ini(path);
    // The file does not exist yet, and it starts as CP932 without a mark, since this value needs
    // nothing more.
    ini.writeString("HISTORY", "INDEX0", kept);
    EXPECT_EQ(contents(), "[HISTORY]\r\nINDEX0=/x/\xEC\x80\x80.txt\r\n");
    EXPECT_EQ(ProfileFile(path).readString("HISTORY", "INDEX0", D), kept);
    // A text only UTF-8 holds would turn the file into UTF-8 and change that
    // line: refused, the file kept.
    EXPECT_THROW(ini.writeString("HISTORY", "INDEX1", QStringLiteral("café")), PlatformError);
    EXPECT_EQ(contents(), "[HISTORY]\r\nINDEX0=/x/\xEC\x80\x80.txt\r\n");
}

TEST_F(ProfileFileTest, NoTemporaryFilesAreLeftBeside)
{
    ProfileFile ini(path);
    // Outside a batch each of these writes replaces the file, which gives 50 chances to leave
    // something behind.
    for (int i = 0; i < 50; ++i)
        ini.writeInteger("A", QStringLiteral("K%1").arg(i), i);
    // The default -1 is none of the written numbers, so a lost key cannot pass. The names are
    // asked for in lower case although they were written in upper case.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ini.readInteger("A", QStringLiteral("k%1").arg(i), -1), i);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"HEdit.Ini"});
}

} // namespace
