// EUC-JP, ISO-2022-JP and UTF-16 against glibc iconv, code by code, and the
// lossless round trip of every byte sequence.
#include "document/CodePage.h"
#include "document/DocumentFile.h"
#include "document/EncodingNames.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <iconv.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The one-character text that stands for a byte the decoders could not read, for building expected
// results.
QString esc(unsigned byte)
{
    return QString(cp932::escapeOf(char(byte)));
}

// What glibc iconv makes of a complete input, in one direction.
class Iconv
{
public:
    // A converter that iconv does not know fails the test here, rather than showing up later as
    // input it refuses.
    Iconv(const char *to, const char *from) : cd(iconv_open(to, from)) { EXPECT_NE(cd, iconv_t(-1)) << from << " to " << to; }
    ~Iconv() { iconv_close(cd); }
    // Gives nothing when iconv refuses the input, finds it cut short or needs more than the 64
    // bytes of buffer, so callers must pass short pieces.
    std::optional<QByteArray> run(const void *in, size_t length)
    {
        // Puts the descriptor back in its initial state, so that a failed or shifted conversion
        // before this one has no effect on it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *ip = static_cast<char *>(const_cast<void *>(in));
        size_t il = length;
        char buffer[64];
        char *op = buffer;
        size_t ol = sizeof buffer;
        // The second call, without input, flushes the shift state: for ISO-2022-JP it writes the
        // closing ESC ( B, which the comparisons with our own bytes need.
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1))
            return std::nullopt;
        return QByteArray(buffer, op - buffer);
    }
    std::optional<QString> decode(const QByteArray &bytes)
    {
        const auto out = run(bytes.data(), size_t(bytes.size()));
        if (!out)
            return std::nullopt;
        // Two bytes make one UTF-16 unit. They are read in place as QChar, which relies on a
        // little-endian host and on a UTF-16LE target, which writes no byte order mark.
        return QString(reinterpret_cast<const QChar *>(out->data()), out->size() / 2);
    }
    std::optional<QByteArray> encode(const QString &text) { return run(text.utf16(), size_t(text.size()) * 2); }

private:
    iconv_t cd;
};

// The 94 values that EUC-JP uses for both the lead and the trail byte of a two-byte code.
bool inRow(unsigned b) { return b >= 0xA1 && b <= 0xFE; }

} // namespace

TEST(EucJp, AgreesWithIconvOnEveryCodeAndRoundTripsEveryByteSequence)
{
    Iconv toText("UTF-16LE", "EUC-JP-MS");
    Iconv toBytes("EUC-JP-MS", "UTF-16LE");
    // Counts the sequences iconv reads as one character. Without the lower bound checked after the
    // loops, a reference that refused everything would go unnoticed.
    int codes = 0;
    const auto check = [&](const QByteArray &bytes) {
        const QString text = eucjp::decode(bytes);
        EncodeReport report;
        // The round trip must hold for malformed input too, so it is tested before iconv is asked.
        // ASSERT leaves only this lambda; the loops go on with the next sequence.
        ASSERT_EQ(eucjp::encode(text, &report), bytes) << bytes.toHex().constData();
        EXPECT_TRUE(report.ok()) << bytes.toHex().constData();
        const std::optional<QString> reference = toText.decode(bytes);
        if (reference && reference->size() == 1) {
            ++codes;
            // Its character, or an alias that stands for it.
            EXPECT_EQ(text.size(), 1) << bytes.toHex().constData();
            EXPECT_EQ(cp932::standardChar(text[0]), (*reference)[0]) << bytes.toHex().constData();
            if (!cp932::isAlias(text[0])) { // the code iconv itself writes for it
                EXPECT_EQ(toBytes.encode(text), bytes) << bytes.toHex().constData();
            }
        } else if (bytes.size() > 1) {
            // A lead that begins no character here is escaped alone; the rest
            // decodes on its own.
            const unsigned first = quint8(bytes[0]);
            // For A4 41 the head is the escape of A4 and the rest is "A". A first byte that cannot
            // lead a longer code, such as an ASCII letter, is decoded by itself instead.
            const QString head = first == 0x8E || first == 0x8F || inRow(first) ? esc(first) : eucjp::decode(bytes.first(1));
            EXPECT_EQ(text, head + eucjp::decode(bytes.sliced(1))) << bytes.toHex().constData();
        }
    };
    for (unsigned b = 0; b < 256; ++b)
        check(QByteArray(1, char(b)));
    for (unsigned lead = 0x80; lead < 256; ++lead)
        for (unsigned trail = 0; trail < 256; ++trail)
            check(QByteArray(1, char(lead)) + char(trail));
    // Starts at 0xA0 and ends at 0xFF, one step outside the valid range on either side, so
    // three-byte codes with one bad byte are tried too.
    for (unsigned row = 0xA0; row < 256; ++row)
        for (unsigned cell = 0xA0; cell < 256; ++cell)
            if (inRow(row) || inRow(cell))
                check(QByteArray(1, char(0x8F)) + char(row) + char(cell));
    EXPECT_GT(codes, 15000);

    // Every character iconv writes is written alike, or is a reported look-alike.
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        // Surrogates are no characters by themselves, so iconv has no reference for them.
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString text = QString(QChar(char16_t(c)));
        const std::optional<QByteArray> reference = toBytes.encode(text);
        EncodeReport report;
        const QByteArray ours = eucjp::encode(text, &report);
        if (!reference) {
            // iconv does not know the aliases, but the encoder may write one as the code it came
            // from, so only other characters must be reported here.
            if (!cp932::isAlias(text[0])) {
                EXPECT_FALSE(report.ok()) << std::hex << unsigned(c);
            }
            continue;
        }
        EXPECT_EQ(ours, *reference) << std::hex << unsigned(c);
        if (report.ok()) {
            EXPECT_EQ(eucjp::decode(ours), text) << std::hex << unsigned(c);
        } else {
            // The bytes already matched iconv's, so the only thing left to report is that the text
            // will read back as a different, similar character.
            EXPECT_EQ(report.lookAlikes, 1) << std::hex << unsigned(c);
        }
    }
}

TEST(EucJp, DecodesRealTextAndKeepsTheCp932Extensions)
{
    EXPECT_EQ(eucjp::decode("\xC6\xFC\xCB\xDC\xB8\xEC \xA4\xA2\x8E\xB1\r\n"), u"日本語 あｱ\r\n"_s);
    EXPECT_EQ(eucjp::decode("\xAD\xA1\x8F\xF3\xF3"), u"①ⅰ"_s); // NEC row 13, IBM extension
    EXPECT_EQ(eucjp::decode("\x8F\xB0\xA1"), u"丂"_s); // JIS X 0212
    // A lead whose bytes form no character is escaped alone.
    EXPECT_EQ(eucjp::decode("a\xA4"), u"a"_s + esc(0xA4));
    // The stray lead must not swallow the carriage return, or the line break would be damaged.
    EXPECT_EQ(eucjp::decode("\xA4\r\n"), esc(0xA4) + u"\r\n"_s);
    EXPECT_EQ(eucjp::decode("\x8F\xA1\xA1\xA4\xA2"), esc(0x8F) + u"\u3000あ"_s);
}

// An escape is written as its raw byte only if that byte does not form a new character with what
// follows. The escape of 8F before 亜 (B0 A1) would give 8F B0 A1, which reads back as 丂, so the
// lead becomes "?" and is reported, while the bytes after it stay.
TEST(EucJp, ReportsWhatItCannotHoldAndEscapesAnEditWouldJoin)
{
    const struct
    {
        const char *name;
        QString text;
        QByteArray written;
        // Counted in UTF-16 units from 0: in "100€" the first character that cannot be written is
        // at 3.
        qsizetype firstPosition;
    } cases[] = {
        {"emoji", u"a😀b"_s, "a?b", 1},
        {"euro", u"100€"_s, "100?", 3},
        {"an escaped lead before a trail", esc(0xA4) + esc(0xA2), "?\xA2", 0},
        {"an escaped lead before a character", esc(0xB0) + u"あ"_s, "?\xA4\xA2", 0},
        {"an escaped 0x8F before a two-byte code", esc(0x8F) + u"亜"_s, "?\xB0\xA1", 0},
        {"an escaped 0x8E before a trail", esc(0x8E) + esc(0xB1), "?\xB1", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EncodeReport report;
        EXPECT_EQ(eucjp::encode(c.text, &report), c.written);
        EXPECT_FALSE(report.ok());
        EXPECT_EQ(report.firstPosition, c.firstPosition);
    }
    // Escapes that join nothing are written back as their bytes.
    EncodeReport report;
    // No byte here has a valid trail after it. The expected literal is split after \xA4 because
    // the letter a would otherwise be read as another hex digit.
    EXPECT_EQ(eucjp::encode(esc(0xA4) + u"a"_s + esc(0xFF) + esc(0x8F) + u"\n"_s, &report), "\xA4" "a\xFF\x8F\n");
    EXPECT_TRUE(report.ok());
    // A look-alike (the 〜 an input method types) is written as one.
    EXPECT_EQ(eucjp::encode(u"〜"_s, &report), "\xA1\xC1");
    EXPECT_EQ(report.lookAlikes, 1);
    EXPECT_EQ(report.lost(), 0);
}

TEST(EucJp, AliasesOfEitherCodePageAreWrittenAsTheirCharacter)
{
    // № has three codes in EUC-JP-MS: the two iconv does not write decode to aliases.
    const QString fromEuc = eucjp::decode("\x8F\xA2\xF1");
    ASSERT_EQ(fromEuc.size(), 1);
    EXPECT_TRUE(cp932::isAlias(fromEuc[0]));
    EXPECT_EQ(cp932::standardChar(fromEuc[0]), u'№');
    // The alias keeps its own three-byte code, where the plain № would be written as a different
    // one; this is what lets a file with either code be saved unchanged.
    EXPECT_EQ(eucjp::encode(fromEuc), "\x8F\xA2\xF1");
    // In the other code pages it is a look-alike of its character: written
    // as that, nothing the user sees lost.
    EncodeReport report;
    EXPECT_EQ(cp932::encode(fromEuc, &report), cp932::encode(u"№"_s));
    EXPECT_EQ(report.lookAlikes, 1);
    EXPECT_EQ(report.lost(), 0);
    EXPECT_EQ(jis::encode(fromEuc, &report), jis::encode(u"№"_s));
    // The same report is passed again and must show 1, not 2: encoding starts the counts afresh.
    EXPECT_EQ(report.lookAlikes, 1);
    EXPECT_EQ(report.lost(), 0);
    // A CP932 alias (the IBM code of ∵) in EUC-JP.
    const QString fromCp932 = cp932::decode("\xFA\x5B");
    ASSERT_TRUE(cp932::isAlias(fromCp932[0]));
    EXPECT_EQ(eucjp::encode(fromCp932, &report), eucjp::encode(cp932::toStandard(fromCp932)));
    EXPECT_EQ(report.lookAlikes, 1);
    EXPECT_EQ(report.lost(), 0);
}

TEST(Jis, AgreesWithIconvOnEveryCode)
{
    // Three variants are needed: ISO-2022-JP-2 has JIS X 0212, ISO-2022-JP-3 has the half-width
    // katakana, and plain ISO-2022-JP shows how JIS X 0208 text is written.
    Iconv toText("UTF-16LE", "ISO-2022-JP-2");
    Iconv kanaToText("UTF-16LE", "ISO-2022-JP-3");
    Iconv toBytes("ISO-2022-JP", "UTF-16LE");
    int codes = 0;
    const struct
    {
        const char *designation;
        Iconv &reference;
    } planes[] = {{"\x1B$B", toText}, {"\x1B$(D", toText}};
    for (const auto &plane : planes) {
        for (unsigned row = 0x21; row <= 0x7E; ++row) {
            for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
                // Ends back in ASCII, as the encoder's output does; without that the byte
                // comparison below could not succeed.
                const QByteArray bytes = QByteArray(plane.designation) + char(row) + char(cell) + "\x1B(B";
                const std::optional<QString> reference = plane.reference.decode(bytes);
                const QString text = jis::decode(bytes);
                if (!reference || reference->size() != 1) {
                    // An unassigned pair becomes one U+FFFD, not escapes as in EUC-JP, so its
                    // bytes cannot be recovered from the text.
                    EXPECT_EQ(text, u"\uFFFD"_s) << bytes.toHex().constData();
                    continue;
                }
                ++codes;
                EXPECT_EQ(text, *reference) << bytes.toHex().constData();
                EncodeReport report;
                const QByteArray written = jis::encode(text, &report);
                EXPECT_TRUE(report.ok()) << bytes.toHex().constData();
                EXPECT_EQ(jis::decode(written), text) << bytes.toHex().constData();
                // Index 0 is the ESC, so this picks the JIS X 0208 plane and leaves out ESC $ ( D.
                // For JIS X 0212 only the text has to come back, not the same bytes.
                if (plane.designation[1] == '$' && plane.designation[2] == 'B') {
                    EXPECT_EQ(written, bytes) << bytes.toHex().constData();
                    EXPECT_EQ(toBytes.encode(text), bytes) << bytes.toHex().constData();
                }
            }
        }
    }
    EXPECT_GT(codes, 12000);
    // The 63 half-width katakana: 0x31, for example, is ｱ, U+FF71.
    for (unsigned b = 0x21; b <= 0x5F; ++b) {
        const QByteArray bytes = QByteArray("\x1B(I") + char(b) + "\x1B(B";
        EXPECT_EQ(jis::decode(bytes), kanaToText.decode(bytes).value_or(QString())) << b;
        EXPECT_EQ(jis::encode(jis::decode(bytes)), bytes) << b;
    }
    // JIS-Roman's two letters of its own, and the old JIS X 0208 designation.
    EXPECT_EQ(jis::decode("\x1B(J\x5C\x7E" "a\x1B(B\x5C"), u"¥‾a\\"_s);
    EXPECT_EQ(jis::decode("\x1B$@\x30\x21\x1B(J"), u"亜"_s);
    // 0x5C is ¥ in JIS-Roman and a backslash in ASCII. The letter a is the same in both, so the
    // switch back comes only before the backslash.
    EXPECT_EQ(jis::encode(u"¥a\\"_s), "\x1B(J\x5C" "a\x1B(B\x5C");
}

TEST(Jis, WritesTheCanonicalFormAndKeepsOnlyFilesInIt)
{
    const QString text = u"日本語の text\r\nｶﾅと丂\r\n"_s;
    EncodeReport report;
    const QByteArray bytes = jis::encode(text, &report);
    EXPECT_TRUE(report.ok());
    // Each line returns to ASCII before its CR LF, while a change between two Japanese sets goes
    // straight from one to the other. Here 6E is ｶﾅ, $H is と and 0! is 丂.
    EXPECT_EQ(bytes, QByteArray("\x1B$BF|K\\8l$N\x1B(B text\r\n\x1B(I6E\x1B$B$H\x1B$(D0!\x1B(B\r\n"));
    EXPECT_EQ(jis::decode(bytes), text);
    EXPECT_TRUE(jis::keepsBytes(bytes));
    // None of these is in the form the encoder writes. With kanji left on at a line break, for
    // instance, encoding the decoded text would add an ESC ( B before the CR. Text without a
    // Japanese set is refused as well, even if it is plain ASCII.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } other[] = {
        {"no escape sequence", "plain text"},
        {"only ASCII designated", "\x1B(Bplain"},
        {"an 8-bit byte", "\x1B$B$\"\x1B(B\xA4"},
        {"kanji left on at a line break", "\x1B$B$\"\r\n$\"\x1B(B"},
        {"not back in ASCII at the end", "\x1B$B$\""},
        {"a redundant escape", "\x1B$B\x1B$B$\"\x1B(B"},
        {"the old designation", "\x1B$@$\"\x1B(B"},
        {"a pair cut short", "\x1B$B$\x1B(B"},
        {"an unassigned pair", "\x1B$B\x29\x21\x1B(B"},
    };
    for (const auto &c : other) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(jis::keepsBytes(c.bytes));
    }
}

TEST(Jis, ReportsWhatNoSetHolds)
{
    const struct
    {
        const char *name;
        QString text;
        qsizetype firstPosition;
    } cases[] = {
        {"a Windows extension", u"a①"_s, 1},
        {"an escape", u"a"_s + esc(0x82), 1},
        {"emoji", u"😀"_s, 0},
        {"an ESC that would begin an escape sequence", u"x\x1B$B"_s, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EncodeReport report;
        const QByteArray written = jis::encode(c.text, &report);
        EXPECT_FALSE(report.ok());
        EXPECT_EQ(report.firstPosition, c.firstPosition);
        // Even with losses the output stays 7-bit: the escape of 0x82 must not get through as its
        // raw byte.
        for (char b : written)
            EXPECT_LT(quint8(b), 0x80);
    }
    EncodeReport report;
    // ESC [ designates no character set, so it cannot be mistaken for one on reading and passes
    // unchanged.
    EXPECT_EQ(jis::encode(u"\x1B[0m"_s, &report), "\x1B[0m");
    EXPECT_TRUE(report.ok());
}

TEST(Utf16, EveryUnitRoundTripsAgainstIconv)
{
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const DocumentEncoding encoding = big ? DocumentEncoding::Utf16Be : DocumentEncoding::Utf16Le;
        QString text;
        // Takes each unit of the basic plane from 1, then every 97th code point above it, which is
        // enough to exercise surrogate pairs while keeping the text short.
        for (char32_t c = 1; c < 0x110000; c += (c < 0x10000 ? 1 : 97)) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            text += c < 0x10000 ? QString(QChar(char16_t(c))) : QString::fromUcs4(&c, 1);
        }
        EncodeReport report;
        const QByteArray bytes = encodeDocument(text, encoding, &report);
        EXPECT_TRUE(report.ok());
        Iconv reference(big ? "UTF-16BE" : "UTF-16LE", "UTF-16LE");
        std::optional<QByteArray> expected = QByteArray(big ? "\xFE\xFF" : "\xFF\xFE", 2);
        // Sixteen units are 32 bytes, which fits the 64-byte buffer in run().
        for (qsizetype i = 0; i < text.size(); i += 16) {
            const QString piece = text.mid(i, 16);
            // A piece must not end between the halves of a surrogate pair, as iconv would refuse
            // it. A high surrogate in last place is left for the next piece.
            const qsizetype cut = piece.size() == 16 && piece[15].isHighSurrogate() ? 15 : piece.size();
            // Makes up for the fixed step of 16: with i at 0 and a cut of 15, i becomes -1 and the
            // next piece starts at 15.
            i -= piece.size() - cut;
            *expected += reference.encode(piece.first(cut)).value_or("?");
        }
        EXPECT_EQ(bytes, *expected);
        // Only the bytes are passed, so the encoding has to be found from them, and the byte order
        // mark must not turn up in the text.
        const DecodedDocument doc = decodeDocument(bytes);
        EXPECT_EQ(doc.encoding, encoding);
        EXPECT_EQ(doc.text, text);
    }
    // An unpaired surrogate (an escape among them) cannot be written.
    EncodeReport report;
    // The length is given because the zero bytes would otherwise end the literal: a mark, "a" and
    // "?" at two bytes each make 6.
    EXPECT_EQ(encodeDocument(u"a"_s + esc(0x82), DocumentEncoding::Utf16Le, &report), QByteArray("\xFF\xFE" "a\0?\0", 6));
    EXPECT_EQ(report.firstPosition, 1);
}

TEST(EncodingNames, ThePanelNamesTheEncodingAndTheLineBreak)
{
    const struct
    {
        DocumentEncoding encoding;
        // An empty text or a pair in the wrong order, LF CR, counts as no known line break, and
        // the panel then shows the encoding alone.
        const char16_t *lineBreak;
        const char16_t *panel;
    } cases[] = {
        {DocumentEncoding::Cp932, u"\r\n", u"Shift-JIS CRLF"},
        {DocumentEncoding::Utf8, u"\n", u"UTF-8 LF"},
        {DocumentEncoding::Utf8Bom, u"\r", u"UTF-8 BOM CR"},
        {DocumentEncoding::EucJp, u"\n", u"EUC-JP LF"},
        {DocumentEncoding::Jis, u"", u"JIS"},
        {DocumentEncoding::Utf16Le, u"\n\r", u"UTF-16LE"},
        {DocumentEncoding::Utf16Be, u"\r\n", u"UTF-16BE CRLF"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(encodingStatusText(c.encoding, lineBreakKind(QStringView(c.lineBreak))), QString::fromUtf16(c.panel));
    // The menus offer every encoding once.
    EXPECT_EQ(documentEncodings.size(), std::size(cases));
    // With the equal size checked above, one match for each row means the menu list holds exactly
    // these encodings, so a new one needs a row here.
    for (const auto &c : cases)
        EXPECT_EQ(std::count(documentEncodings.begin(), documentEncodings.end(), c.encoding), 1);
}
