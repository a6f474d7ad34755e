#include "document/DocumentFile.h"
#include "document/FileSystem.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray utf8(const char8_t *s)
{
    return QByteArray(reinterpret_cast<const char *>(s));
}

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readRaw(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The message of the PlatformError that f throws; empty when it throws none.
template<typename F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const PlatformError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(DocumentFile, DetectsTheEncodingAndRoundTripsEveryKind)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        DocumentEncoding encoding;
    } cases[] = {
        {"empty file", "", DocumentEncoding::Cp932},
        {"ASCII only", "plain text\r\nline 2\r\n", DocumentEncoding::Cp932},
        {"ASCII with NUL", QByteArray("a\0b", 3), DocumentEncoding::Cp932},
        {"UTF-8 Japanese", utf8(u8"日本語のテキスト\r\n"), DocumentEncoding::Utf8},
        {"UTF-8 after a long ASCII run", QByteArray(40, 'a') + utf8(u8"表"), DocumentEncoding::Utf8},
        {"UTF-8 emoji", utf8(u8"ok 😀"), DocumentEncoding::Utf8},
        {"UTF-8 mark and ASCII", "\xEF\xBB\xBFplain", DocumentEncoding::Utf8Bom},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", DocumentEncoding::Utf8Bom},
        {"UTF-8 mark, invalid bytes after it", "\xEF\xBB\xBF\x95\x5C\xE6\x97 \xFF", DocumentEncoding::Utf8Bom},
        {"Shift-JIS", "\x95\x5C\x8E\xA6\x83\x5C\x83\x74\x83\x67\r\n", DocumentEncoding::Cp932},
        {"overlong slash", "a\xC0\xAF", DocumentEncoding::Cp932},
        {"overlong three-byte form", "\xE0\x80\xAF", DocumentEncoding::Cp932},
        {"encoded surrogate", "\xED\xA0\x80", DocumentEncoding::Cp932},
        {"above U+10FFFF", "\xF4\x90\x80\x80", DocumentEncoding::Cp932},
        {"truncated at the end", utf8(u8"日本").left(5), DocumentEncoding::Cp932},
        {"invalid after a long ASCII run", QByteArray(37, 'a') + "\x82\xA0", DocumentEncoding::Cp932},
        {"valid UTF-8 after invalid", "\x82\xA0" + utf8(u8"表"), DocumentEncoding::Cp932},
        // ﾃｽ in CP932 is C3 BD, which is also valid UTF-8: the rule reads it as UTF-8.
        {"half-width kana that form UTF-8", "\xC3\xBD", DocumentEncoding::Utf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detectEncoding(c.bytes), c.encoding);
        const DecodedDocument doc = decodeDocument(c.bytes);
        EXPECT_EQ(doc.encoding, c.encoding);
        EncodeReport report;
        EXPECT_EQ(encodeDocument(doc.text, doc.encoding, &report), c.bytes);
        EXPECT_TRUE(report.ok());
    }
}

TEST(DocumentFile, DecodesEachEncodingToItsText)
{
    EXPECT_EQ(decodeDocument(utf8(u8"日本語")).text, u"日本語"_s);
    EXPECT_EQ(decodeDocument("\xEF\xBB\xBF" + utf8(u8"表")).text, u"表"_s); // the mark is no text
    EXPECT_EQ(decodeDocument("\x95\x5C").text, u"表"_s);
    // Invalid bytes behind the mark are kept as escapes, valid ones decode.
    const QString text = decodeDocument("\xEF\xBB\xBF" "a\xFF" + utf8(u8"表") + "\xE6\x97").text;
    EXPECT_EQ(text, u"a"_s + cp932::escapeOf('\xFF') + u"表"_s + cp932::escapeOf('\xE6') + cp932::escapeOf('\x97'));
}

TEST(DocumentFile, Utf8AgreesWithQtForEverySequenceLength)
{
    // ASCII runs of every length around the 8- and 16-unit fast paths, then
    // the first and last character of each sequence length.
    const QString tail = QString::fromUcs4(U"\u0080\u07FF\u0800表\uFFFF\U00010000😀\U0010FFFF");
    QString text;
    for (int length = 0; length < 40; ++length) {
        text += QString(length, u'a') + tail;
        SCOPED_TRACE(length);
        const QByteArray bytes = text.toUtf8();
        EXPECT_EQ(encodeDocument(text, DocumentEncoding::Utf8), bytes);
        const DecodedDocument doc = decodeDocument(bytes);
        EXPECT_EQ(doc.encoding, DocumentEncoding::Utf8);
        EXPECT_EQ(doc.text, text);
    }
}

TEST(DocumentFile, ReportsUtf8ThatWouldNotReadBackAsItsText)
{
    const QString mark = QString(QChar(0xFEFF));
    EncodeReport report;
    // Without the mark, a text that begins with U+FEFF would open as a file
    // with the mark, and the character would be gone.
    EXPECT_EQ(encodeDocument(mark + u"表"_s, DocumentEncoding::Utf8, &report), "?" + utf8(u8"表"));
    EXPECT_EQ(report.lost(), 1);
    EXPECT_EQ(report.firstPosition, 0);
    // Elsewhere, and with the mark, it is a character like any other.
    EXPECT_EQ(encodeDocument(u"表"_s + mark, DocumentEncoding::Utf8, &report), utf8(u8"表\uFEFF"));
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(decodeDocument(encodeDocument(mark + u"表"_s, DocumentEncoding::Utf8Bom, &report)).text, mark + u"表"_s);
    EXPECT_TRUE(report.ok());

    // With the mark, escapes whose bytes together form a sequence would read
    // back as that character: e3 81 0a 82 with the break deleted.
    const QString opened = decodeDocument("\xEF\xBB\xBF\xE3\x81\x0A\x82").text;
    ASSERT_EQ(opened.size(), 4);
    QString joined = opened;
    joined.remove(2, 1);
    EXPECT_EQ(encodeDocument(joined, DocumentEncoding::Utf8Bom, &report), "\xEF\xBB\xBF?\x81\x82");
    EXPECT_EQ(report.lost(), 1);
    EXPECT_EQ(report.firstPosition, 0);
    EXPECT_EQ(encodeDocument(opened, DocumentEncoding::Utf8Bom, &report), "\xEF\xBB\xBF\xE3\x81\x0A\x82");
    EXPECT_TRUE(report.ok()) << "escapes apart from each other go back as their bytes";
    const QString lead2 = QString(cp932::escapeOf('\xC3')) + cp932::escapeOf('\xBD');
    EXPECT_EQ(encodeDocument(lead2, DocumentEncoding::Utf8Bom, &report), "\xEF\xBB\xBF?\xBD");
    EXPECT_EQ(report.lost(), 1);
}

TEST(DocumentFile, AShiftJisTextWhoseBytesWouldOpenAsUtf8IsReported)
{
    // ﾃｽ is C3 BD in CP932, which is also UTF-8 for ý.
    EncodeReport report;
    const QString kana = u"ab ﾃｽ\r\n"_s;
    EXPECT_EQ(encodeDocument(kana, DocumentEncoding::Cp932, &report), "ab ??\r\n");
    EXPECT_EQ(report.lost(), 2);
    EXPECT_EQ(report.firstPosition, 3);
    EXPECT_EQ(decodeDocument(encodeDocument(kana, DocumentEncoding::Utf8)).text, kana) << "UTF-8 keeps it";
    // ﾃｽﾄ is not valid UTF-8: it reads back as it is.
    EXPECT_EQ(decodeDocument(encodeDocument(u"ﾃｽﾄ"_s, DocumentEncoding::Cp932, &report)).text, u"ﾃｽﾄ"_s);
    EXPECT_TRUE(report.ok());
    // An escaped EF before ｻｿ (BB BF) would be the mark of a UTF-8 file.
    const QString mark = QString(cp932::escapeOf('\xEF')) + u"ｻｿx"_s;
    EXPECT_EQ(encodeDocument(mark, DocumentEncoding::Cp932, &report), "???x");
    EXPECT_EQ(report.lost(), 3);
    EXPECT_EQ(report.firstPosition, 0);
}

TEST(DocumentFile, ReportsWhatUtf8CannotHold)
{
    EncodeReport report;
    const QString escaped = u"a"_s + cp932::escapeOf('\x95') + u"b"_s;
    // Without the mark a raw byte would make the file CP932 on reading: reported.
    EXPECT_EQ(encodeDocument(escaped, DocumentEncoding::Utf8, &report), "a?b");
    EXPECT_EQ(report.unencodable, 1);
    EXPECT_EQ(report.firstPosition, 1);
    // With the mark the file stays UTF-8, and the byte goes back as it was.
    EXPECT_EQ(encodeDocument(escaped, DocumentEncoding::Utf8Bom, &report), "\xEF\xBB\xBF" "a\x95" "b");
    EXPECT_TRUE(report.ok());

    const QString lone = u"x😀"_s + QChar(0xD800) + u"y"_s + QChar(0xDC10);
    EXPECT_EQ(encodeDocument(lone, DocumentEncoding::Utf8Bom, &report), "\xEF\xBB\xBF" + utf8(u8"x😀") + "?y?");
    EXPECT_EQ(report.unencodable, 2);
    EXPECT_EQ(report.firstPosition, 3);
    EXPECT_EQ(report.firstCharacter, char32_t(0xD800));

    EXPECT_EQ(encodeDocument(u"100€"_s, DocumentEncoding::Cp932, &report), "100?");
    EXPECT_EQ(report.unencodable, 1);
    EXPECT_EQ(encodeDocument(u"100€"_s, DocumentEncoding::Utf8, &report), utf8(u8"100€"));
    EXPECT_TRUE(report.ok());
}

class DocumentFileIo : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(DocumentFileIo, ReadsWhatItWrote)
{
    const QByteArray bytes = QByteArray("\x95\x5C\r\n\0\xFF", 6);
    writeDocumentFile(path(u"doc.txt"_s), bytes);
    EXPECT_EQ(readDocumentFile(path(u"doc.txt"_s)), bytes);
    writeDocumentFile(path(u"doc.txt"_s), "second");
    EXPECT_EQ(readDocumentFile(path(u"doc.txt"_s)), "second");
    writeDocumentFile(path(u"empty.txt"_s), "");
    EXPECT_EQ(readDocumentFile(path(u"empty.txt"_s)), "");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // nothing left beside
}

TEST_F(DocumentFileIo, ReadErrorsNameTheFile)
{
    const QString missing = path(u"無い.txt"_s);
    EXPECT_EQ(errorOf([&] { readDocumentFile(missing); }), u"%1 が見つかりません。"_s.arg(missing));
    EXPECT_EQ(errorOf([&] { readDocumentFile(dir.path()); }),
              u"%1 はフォルダーです。ファイルを指定してください。"_s.arg(dir.path()));
    EXPECT_EQ(errorOf([&] { readDocumentFile(u"/dev/zero"_s); }),
              u"/dev/zero は通常のファイルではないため開けません。"_s);
    // A FIFO nobody writes to is refused at once rather than waited on.
    const QString fifo = path(u"fifo"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(errorOf([&] { readDocumentFile(fifo); }), u"%1 は通常のファイルではないため開けません。"_s.arg(fifo));

    const QString big = path(u"big.txt"_s);
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 31)); // sparse: nothing is written
    }
    EXPECT_EQ(errorOf([&] { readDocumentFile(big); }), u"%1 は 2 GB 以上あるため開けません。"_s.arg(big));
    // Reading and decoding at once fails alike.
    EXPECT_EQ(errorOf([&] { readDocument(missing); }), u"%1 が見つかりません。"_s.arg(missing));
    EXPECT_EQ(errorOf([&] { readDocument(dir.path()); }),
              u"%1 はフォルダーです。ファイルを指定してください。"_s.arg(dir.path()));
    EXPECT_EQ(errorOf([&] { readDocument(u"/dev/zero"_s); }), u"/dev/zero は通常のファイルではないため開けません。"_s);
    EXPECT_EQ(errorOf([&] { readDocument(big); }), u"%1 は 2 GB 以上あるため開けません。"_s.arg(big));
}

TEST_F(DocumentFileIo, ReadingInSlicesGivesWhatDecodingTheWholeGives)
{
    // Slices end after a byte below 0x40; around them are characters of
    // every length, leads without their trail and UTF-8 that fails late.
    QByteArray cp932Mix;
    for (int i = 0; i < 40; ++i)
        cp932Mix += QByteArray("\x95\x5C\x82\xA0" "a\xB1 \x81\x40\x83\x5C\r\n\x82\r\x81\x7F\xFF\x80", 20).left(3 + i % 17);
    const QByteArray utf8Mix = (utf8(u8"日本語 ok 😀 ﾃｽﾄ\r\n") + "x").repeated(30);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty file", ""},
        {"one byte", "a"},
        {"ASCII only", QByteArray("plain text\r\nline 2\r\n").repeated(20)},
        {"Shift-JIS", cp932Mix},
        {"Shift-JIS without low bytes for long", QByteArray("\x82\xA0\x95\x5C").repeated(50) + " " + QByteArray("\x82\xA0").repeated(30)},
        {"UTF-8", utf8Mix},
        {"UTF-8, then an invalid byte near the end", utf8Mix + "\xFF" + "tail"},
        {"UTF-8 mark, invalid bytes after it", "\xEF\xBB\xBF" + utf8Mix + "\x95\x5C\xE6\x97 \xFF"},
        {"UTF-8 mark alone", "\xEF\xBB\xBF"},
        {"the mark's first bytes only", "\xEF\xBB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(u"slices.txt"_s);
        writeRaw(file, c.bytes);
        const DecodedDocument whole = decodeDocument(c.bytes);
        for (const qsizetype slice : {1, 2, 3, 5, 7, 16, 64, 1000, 4 * 1024 * 1024}) {
            SCOPED_TRACE(slice);
            const DecodedDocument doc = readDocument(file, slice);
            EXPECT_EQ(doc.encoding, whole.encoding);
            EXPECT_EQ(doc.text, whole.text);
        }
    }
}

TEST_F(DocumentFileIo, AReadErrorGivesTheSystemsReasonAsEveryOtherMessageDoes)
{
    // Reading a process's memory at address 0 fails with EIO.
    const QString memory = u"/proc/self/mem"_s;
    const QString expected = u"%1 を読み込めません。\r\n%2"_s.arg(memory, systemErrorText(EIO));
    // In a child whose message catalogue is fresh, as at a start: the C
    // library's cache would otherwise still hold the texts looked up above.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setlocale(LC_ALL, "");
        const bool same = errorOf([&] { readDocumentFile(memory); }) == expected
                       && errorOf([&] { readDocument(memory); }) == expected;
        ::_exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reason is not the one every other message gives";
    EXPECT_EQ(errorOf([&] { readDocumentFile(memory); }), expected);
}

TEST_F(DocumentFileIo, FailedWriteThrowsAndKeepsTheOldFile)
{
    writeRaw(path(u"file"_s), "a file, not a folder");
    const QString impossible = path(u"file/doc.txt"_s);
    // The message names the file and gives the system's reason.
    EXPECT_EQ(errorOf([&] { writeDocumentFile(impossible, "x"); }),
              u"%1 に書き込めません。\r\n%2"_s.arg(impossible, systemErrorText(ENOTDIR)));
    EXPECT_EQ(errorOf([&] { writeDocumentFile(dir.path(), "x"); }),
              u"%1 に書き込めません。\r\n%2"_s.arg(dir.path(), systemErrorText(EISDIR)));
    EXPECT_EQ(readRaw(path(u"file"_s)), "a file, not a folder");
}

TEST_F(DocumentFileIo, InterruptedSaveLeavesTheOldFileWhole)
{
    // A file-size limit makes the write fail halfway, also for root.
    const QString doc = path(u"doc.txt"_s);
    writeRaw(doc, "the old content");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // A large document fails while writing; a small one only when its
    // buffer is flushed, which a bare commit() would not report.
    for (const qsizetype size : {qsizetype(1) << 20, qsizetype(10000)}) {
        const QString message = errorOf([&] { writeDocumentFile(doc, QByteArray(size, 'n')); });
        EXPECT_EQ(message, u"%1 に書き込めません。\r\n%2"_s.arg(doc, systemErrorText(EFBIG))) << size;
        EXPECT_EQ(readRaw(doc), "the old content") << size;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"doc.txt"_s}) << size;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(DocumentFileIo, SaveKeepsPermissionsAndFollowsLinks)
{
    const QString doc = path(u"doc.txt"_s);
    writeRaw(doc, "old");
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(doc, mode));
    ASSERT_TRUE(QFile::link(doc, path(u"link.txt"_s)));

    writeDocumentFile(path(u"link.txt"_s), "new");
    EXPECT_EQ(readRaw(doc), "new");
    EXPECT_TRUE(QFileInfo(path(u"link.txt"_s)).isSymLink());
    EXPECT_EQ(QFile::permissions(doc) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther), mode);
}

TEST_F(DocumentFileIo, ReadOnlyFileIsNotReplaced)
{
    // The directory allows the replacing rename; the file's protection must
    // still hold. Root passes every permission check, so then a child process
    // tries it as an ordinary user.
    const QString doc = path(u"doc.txt"_s);
    writeRaw(doc, "protected");
    ASSERT_TRUE(QFile::setPermissions(doc, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                      | QFile::WriteOther | QFile::ExeOther));
    auto attempt = [&] {
        return errorOf([&] { writeDocumentFile(doc, "replaced"); }) == u"%1 に書き込めません。\r\n%2"_s.arg(doc, systemErrorText(EACCES));
    };
    if (geteuid() == 0) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(setuid(65534) == 0 && attempt() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
        EXPECT_TRUE(attempt());
    }
    EXPECT_EQ(readRaw(doc), "protected");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"doc.txt"_s});
}
