/*
 * Checks the cp932 functions in three ways: against fixed tables of bytes and text, against glibc
 * iconv, and against themselves by decoding and encoding back. Two kinds of special unit run
 * through the tests. A byte that forms no character decodes to an escape, 0xDC00 plus the byte,
 * and a duplicate code decodes to an alias; both must encode back to the bytes they came from.
 * Generated inputs come from fixed seeds, so a failing run can be repeated exactly.
 */
#include "document/CodePage.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <iconv.h>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds text unit by unit, so a table can hold lone surrogates such as 0xDCE3 and private-use
// units such as 0xE000.
QString units(std::initializer_list<char16_t> list)
{
    QString s;
    for (char16_t u : list)
        s += QChar(u);
    return s;
}

QString esc(unsigned byte)
{
    return QString(cp932::escapeOf(char(byte)));
}

// The reference: what glibc iconv makes of a complete byte sequence.
class IconvRef
{
public:
    // UTF-16LE is named with its byte order because plain "UTF-16" would make iconv write a byte
    // order mark in front of the text.
    IconvRef() : toUtf16(iconv_open("UTF-16LE", "CP932")), fromUtf16(iconv_open("CP932", "UTF-16LE"))
    {
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which a constructor
        // does not allow.
        EXPECT_NE(toUtf16, iconv_t(-1));
        EXPECT_NE(fromUtf16, iconv_t(-1));
    }
    ~IconvRef()
    {
        iconv_close(toUtf16);
        iconv_close(fromUtf16);
    }

    // Gives nothing for invalid and for incomplete input, so a lone lead byte counts as
    // undecodable. The output is read as QChar, two bytes to a unit, which needs a little-endian
    // host.
    std::optional<QString> decode(const QByteArray &bytes)
    {
        const auto out = run(toUtf16, bytes.data(), bytes.size());
        if (!out)
            return std::nullopt;
        return QString(reinterpret_cast<const QChar *>(out->data()), out->size() / 2);
    }
    std::optional<QByteArray> encode(const QString &text) { return run(fromUtf16, text.utf16(), text.size() * 2); }

private:
    static std::optional<QByteArray> run(iconv_t cd, const void *in, size_t length)
    {
        // Puts the descriptor back in its initial state, since it is shared by all calls and an
        // earlier one may have failed midway.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *ip = static_cast<char *>(const_cast<void *>(in));
        size_t il = length;
        // Enough for the one or two characters converted at a time. Longer output would make iconv
        // fail, and the caller would see it as unconvertible.
        char buffer[32];
        char *op = buffer;
        size_t ol = sizeof buffer;
        // The first call converts, the second, without input, flushes what the converter still
        // holds. Either failing makes the whole result nothing, so partial output is never
        // returned.
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1))
            return std::nullopt;
        return QByteArray(buffer, op - buffer);
    }
    iconv_t toUtf16;
    iconv_t fromUtf16;
};

// The gap from 0xA0 to 0xDF matters: 0xA1 to 0xDF are half-width kana, complete in one byte, so
// 0xB1 is no lead.
bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct DecodeCase
{
    const char *name;
    QByteArray bytes;
    QString text;
};

} // namespace

TEST(Cp932, DecodesRealShiftJisAndEscapesWhatItCannotDecode)
{
    // Each row is tested in both directions. Where a pair forms no character, only its first byte
    // is escaped and the second is read afresh: 85 40 gives the escape 0xDC85 and then "@". The
    // row with a NUL passes its length, as the literal would otherwise end there.
    const DecodeCase cases[] = {
        {"ascii, NUL and the backslash", QByteArray("a\0\\~\r\n", 6), QString::fromUtf16(u"a\0\\~\r\n", 6)},
        {"表示: trail byte is a backslash", "\x95\x5C\x8E\xA6", u"表示"_s},
        {"ソフト: trail byte is a backslash", "\x83\x5C\x83\x74\x83\x67", u"ソフト"_s},
        {"half-width kana", "\xB1\xB2\xDF", u"ｱｲﾟ"_s},
        {"NEC row 13", "\x87\x40\x87\x54\x87\x82", u"①Ⅰ№"_s},
        {"IBM extensions", "\xFA\x40\xFA\x5C\xFC\x4B", u"ⅰ纊黑"_s},
        {"user-defined area", "\xF0\x40\xF9\xFC", units({0xE000, 0xE757})},
        {"lone lead byte at the end", "A\x81", u"A"_s + esc(0x81)},
        {"bytes invalid on their own", "\x80\xA0\xFD\xFE\xFF", esc(0x80) + esc(0xA0) + esc(0xFD) + esc(0xFE) + esc(0xFF)},
        {"lead byte before CR LF", "\x82\r\n", esc(0x82) + u"\r\n"_s},
        {"lead byte before an invalid byte", "\x81\xFD", esc(0x81) + esc(0xFD)},
        {"lead byte before DEL", "\x81\x7F", esc(0x81) + QChar(0x7F)},
        {"unassigned pair: trail decodes alone", "\x85\x40\x85\xB1", esc(0x85) + u"@"_s + esc(0x85) + u"ｱ"_s},
        {"lead byte before a lead byte", "\x81\x20\x81\x81", esc(0x81) + u" ＝"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp932::decode(c.bytes), c.text);
        EXPECT_EQ(cp932::encode(cp932::decode(c.bytes)), c.bytes);
    }
}

TEST(Cp932, DuplicateCodesRoundTripAndShowTheirCharacter)
{
    // Encoding the character writes the canonical code. The other codes must decode to units of
    // their own, or saving a file would change its bytes to the canonical ones.
    struct Duplicate
    {
        QByteArray canonical;
        std::vector<QByteArray> others;
        char16_t character;
    };
    const Duplicate duplicates[] = {
        {"\xFA\x5C", {"\xED\x40"}, u'纊'},           // IBM vs NEC-selected IBM extension
        {"\xFA\x40", {"\xEE\xEF"}, u'ⅰ'},
        {"\x87\x54", {"\xFA\x4A"}, u'Ⅰ'},            // NEC row 13 vs IBM extension
        {"\x81\xE6", {"\x87\x9A", "\xFA\x5B"}, u'∵'}, // JIS row 2, NEC row 13, IBM
        {"\x81\xCA", {"\xEE\xF9", "\xFA\x54"}, u'￢'},
        {"\x81\xE0", {"\x87\x90"}, u'≒'},
    };
    for (const auto &d : duplicates) {
        SCOPED_TRACE(int(d.character));
        EXPECT_EQ(cp932::decode(d.canonical), QString(QChar(d.character)));
        EXPECT_EQ(cp932::encode(QString(QChar(d.character))), d.canonical);
        for (const QByteArray &other : d.others) {
            const QString text = cp932::decode(other);
            // Fatal, because the lines below index text[0].
            ASSERT_EQ(text.size(), 1);
            EXPECT_TRUE(cp932::isAlias(text[0]));
            EXPECT_EQ(cp932::standardChar(text[0]), QChar(d.character));
            EXPECT_EQ(cp932::encode(text), other);
        }
    }
    // ED 40 gives an alias and FA 5C the character itself; toStandard must make them equal and
    // leave the "A" between them alone.
    const QString mixed = cp932::decode("\xED\x40\x41\xFA\x5C");
    EXPECT_EQ(cp932::toStandard(mixed), u"纊A纊"_s);
    EXPECT_FALSE(cp932::isAlias(QChar(u'纊')));
}

TEST(Cp932, EveryOneAndTwoByteSequenceRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        ASSERT_EQ(cp932::encode(cp932::decode(one)), one) << std::hex << b;
    }
    QByteArray two(2, '\0');
    // Takes the high byte as the first one, so 0x8540 is tried as 85 40. All 65536 pairs are
    // covered, also those that are two single characters or contain escapes.
    for (int code = 0; code < 0x10000; ++code) {
        two[0] = char(code >> 8);
        two[1] = char(code & 0xFF);
        EncodeReport report;
        const QString text = cp932::decode(two);
        ASSERT_EQ(cp932::encode(text, &report), two) << std::hex << code;
        // Decoded text must never be reported. An escaped lead is a loss only before a byte it
        // would pair with, and decoding would have joined those two already.
        ASSERT_TRUE(report.ok()) << std::hex << code;
        ASSERT_EQ(cp932::byteLength(text), 2) << std::hex << code;
    }
}

// Long inputs go through the block decoder; short pieces through the
// byte-by-byte one. Both must give the same text.
QString decodeCharacterByCharacter(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        // A pair is tried only when a byte follows; a lead at the very end falls through to the
        // single-byte path.
        if (isLead(quint8(bytes[i])) && i + 1 < bytes.size()) {
            const QString two = cp932::decode(bytes.mid(i, 2));
            // One unit means the two bytes formed a character. For 85 B1 there are two units, so
            // only 85 is consumed below and B1 is looked at again as a possible start.
            if (two.size() == 1) {
                text += two;
                i += 2;
                continue;
            }
        }
        text += cp932::decode(bytes.mid(i, 1));
        ++i;
    }
    return text;
}

TEST(Cp932, LongInputsDecodeAsCharacterByCharacter)
{
    // Runs of lead-range bytes of every length, trails that are ASCII,
    // unassigned pairs, invalid bytes and long ASCII stretches, cut at every
    // offset so that pairs straddle the blocks in every way.
    std::uint64_t state = 7;
    // A linear congruential generator that wraps modulo 2^64. The result is taken from the high
    // bits because the low bits of such a generator repeat after short periods.
    auto next = [&](unsigned bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned(state >> 33) % bound;
    };
    QByteArray bytes;
    while (bytes.size() < 30000) {
        // The bounds pick the byte classes: 0x81 + next(31) stays within 81 to 9F, 0x40 +
        // next(0xBD) within 40 to FC, and 0xE0 + next(29) within E0 to FC.
        switch (next(8)) {
        case 0: bytes += QByteArray(int(next(150)), 'a'); break;
        case 1: for (unsigned n = next(9); n; --n) bytes += char(0x81 + next(31)); break; // lead-range run
        case 2: bytes += "\x95\x5C\x83\x5C"; break;                                         // 表ソ
        case 3: bytes += char(0x85); bytes += char(0x40 + next(0xBD)); break;               // unassigned pair
        case 4: bytes += char(0xE0 + next(29)); bytes += char(next(0x40)); break;           // lead, then no trail
        case 5: bytes += char(0xA1 + next(63)); break;                                      // half-width kana
        case 6: bytes += char(0xFD + next(3)); bytes += char(0x80); break;                  // invalid bytes
        default: bytes += char(next(256)); break;
        }
    }
    for (int offset = 0; offset < 70; ++offset) {
        // Drops offset bytes from both ends, so the start and the end may each fall inside a pair.
        const QByteArray piece = bytes.mid(offset, bytes.size() - 2 * offset);
        const QString text = cp932::decode(piece);
        ASSERT_EQ(text, decodeCharacterByCharacter(piece)) << offset;
        ASSERT_EQ(cp932::encode(text), piece) << offset;
    }
}

TEST(Cp932, LargeInputsDecodedInPiecesOnThreadsAsWhole)
{
    // Past the size decoded on several threads: the same units as decoding
    // small slices one after the other (each cut after a byte below 0x40).
    // Bytes below 0x40 are rare, and one stretch longer than a piece has
    // none, so pieces are cut far from where they were meant to end.
    std::uint64_t state = 3;
    auto next = [&](unsigned bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned(state >> 33) % bound;
    };
    QByteArray bytes;
    while (bytes.size() < 3 * 1024 * 1024) {
        switch (next(12)) {
        // The only case that yields bytes below 0x40. A new case must keep to that, or cutting
        // places would no longer be rare.
        case 0: bytes += char(next(0x40)); break;                                   // cuts may go here
        case 1: bytes += char(0x85); bytes += char(0x40 + next(0xBD)); break;      // unassigned pair
        case 2: bytes += char(0xE0 + next(29)); bytes += char(0x40 + next(0xBD)); break;
        case 3: bytes += QByteArray(int(next(300)), char(0x88)); break;            // lead-range run
        case 4:
            if (next(40) == 0) // no byte below 0x40 for longer than a piece
                for (int n = 0; n < 300000; ++n)
                    bytes += char(0x40 + next(0xC0));
            break;
        default: bytes += char(0x40 + next(0xC0)); break;
        }
    }
    const auto bySlices = [](QByteArrayView whole) {
        QString text;
        for (qsizetype from = 0; from < whole.size();) {
            qsizetype to = std::min<qsizetype>(whole.size(), from + 100000);
            // Moves the cut forward until the byte before it is below 0x40. Such a byte is neither
            // a lead nor a trail, so no pair spans the cut. After 95 5C the cut moves on, since 5C
            // can be a trail.
            while (to < whole.size() && quint8(whole[to - 1]) >= 0x40)
                ++to;
            text += cp932::decode(whole.sliced(from, to - from));
            from = to;
        }
        return text;
    };
    // The sizes ignore character boundaries, so an input may also end between a lead and its
    // trail.
    for (const qsizetype size : {qsizetype(1024 * 1024), bytes.size() - 1, bytes.size()}) {
        const QByteArrayView whole = QByteArrayView(bytes).first(size);
        const QString expected = bySlices(whole);
        ASSERT_EQ(cp932::decode(whole), expected) << size;
    }
}

TEST(Cp932, AgreesWithIconvOnEveryCode)
{
    IconvRef iconv;
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const auto expected = iconv.decode(one);
        // To iconv a lone lead is incomplete input. It therefore has no reference text, and the
        // escape is expected instead.
        if (isLead(unsigned(b))) {
            EXPECT_FALSE(expected.has_value()) << std::hex << b;
        }
        EXPECT_EQ(cp932::decode(one), expected.value_or(esc(b))) << std::hex << b;
    }
    int valid = 0;
    for (int lead = 0; lead < 256; ++lead) {
        if (!isLead(lead))
            continue;
        for (int trail = 0; trail < 256; ++trail) {
            const char pairBytes[2] = {char(lead), char(trail)};
            const QByteArray two(pairBytes, 2);
            const auto expected = iconv.decode(two);
            // Pairs that iconv refuses are skipped here; the round-trip test covers them.
            if (!expected || expected->size() != 1)
                continue;
            ++valid;
            const QString ours = cp932::decode(two);
            ASSERT_EQ(ours.size(), 1) << std::hex << lead << ' ' << trail;
            // Compared through toStandard, because iconv gives the plain character for a duplicate
            // code where decode gives an alias.
            EXPECT_EQ(cp932::toStandard(ours), *expected) << std::hex << lead << ' ' << trail;
            // The character proper (not an alias) encodes as iconv encodes it.
            if (!cp932::isAlias(ours[0])) {
                EXPECT_EQ(cp932::encode(ours), iconv.encode(ours).value_or("")) << std::hex << lead << ' ' << trail;
            }
        }
    }
    // Guards against a loop that passes by skipping everything. It tries 60 leads with 256 trails,
    // 15360 pairs, of which more than 9000 must have been compared.
    EXPECT_GT(valid, 9000);
}

TEST(Cp932, EncodesNoCharacterIconvWouldNotGiveBack)
{
    // Every character: either ours and iconv's bytes agree and decode back to
    // it, or the character is reported.
    IconvRef iconv;
    for (int u = 0; u < 0x10000; ++u) {
        // Surrogates are no characters by themselves, and the escapes lie among them.
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const QString c = QString(QChar(char16_t(u)));
        EncodeReport report;
        const QByteArray ours = cp932::encode(c, &report);
        // An alias that encodes without a report enters neither branch, since it stands for a
        // duplicate code and not for a character iconv could confirm.
        if (report.ok() && !cp932::isAlias(c[0])) {
            // "none" is longer than any code here, so a refusal by iconv fails the comparison
            // instead of matching by chance.
            ASSERT_EQ(iconv.encode(c).value_or("none"), ours) << std::hex << u;
            ASSERT_EQ(cp932::decode(ours), c) << std::hex << u;
        } else if (!report.ok()) {
            ASSERT_EQ(report.unencodable, 1) << std::hex << u;
        }
    }
}

TEST(Cp932, ReportsCharactersItCannotHold)
{
    EncodeReport report;
    // Positions count UTF-16 units, so the euro sign is at 2. Three characters are lost, the emoji
    // counting once each although they take two units.
    const QString text = u"税込€100、😀と😀"_s;
    const QByteArray bytes = cp932::encode(text, &report);
    EXPECT_EQ(report.unencodable, 3);
    EXPECT_EQ(report.firstPosition, 2);
    EXPECT_EQ(report.firstCharacter, U'€');
    // If the caller goes on, each becomes one '?' (a surrogate pair too).
    EXPECT_EQ(bytes, QByteArray("\x90\xC5\x8D\x9E?100\x81\x41?\x82\xC6?"));
    // byteLength counts the "?" of a lost character too: 14 bytes for this text.
    EXPECT_EQ(cp932::byteLength(text), bytes.size());

    cp932::encode(u"😀"_s, &report);
    EXPECT_EQ(report.firstCharacter, U'😀');
    // Lone surrogates that are no escape: a high one, and a low one below 0xDC80.
    EXPECT_EQ(cp932::encode(units({u'a', 0xD800, u'b', 0xDC41}), &report), "a?b?");
    // Two and not more: each call starts the report afresh, so one object can serve several calls.
    EXPECT_EQ(report.unencodable, 2);
    EXPECT_EQ(report.firstPosition, 1);

    cp932::encode(u"表示"_s, &report);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.firstPosition, -1);
}

TEST(Cp932, AnEscapedLeadByteThatWouldPairWithTheNextByteIsReported)
{
    // e3 0a 41 0d 0a: the escaped lead, a break, "A". With the break deleted
    // the bytes e3 41 would read back as one kanji.
    const QString opened = cp932::decode("\xE3\x0A\x41\x0D\x0A");
    ASSERT_EQ(opened, units({0xDCE3, u'\n', u'A', u'\r', u'\n'}));
    // An escape is lost only if its byte would form a character with the next byte written. In 81
    // 81 the first becomes "?", and the second stays because nothing follows it. 85 before "A"
    // stays, as 85 41 is unassigned.
    const struct
    {
        const char *name;
        QString text;
        QByteArray bytes;
        qsizetype lost, first;
    } cases[] = {
        {"lead before a letter", units({0xDCE3, u'A', u'\r', u'\n'}), "?A\r\n", 1, 0},
        {"lead before a double-byte character", u"a"_s + QChar(0xDC81) + u"表"_s, "a?\x95\x5C", 1, 1},
        {"two escaped leads that pair", units({0xDC81, 0xDC81}), "?\x81", 1, 0},
        {"lead before an escaped trail", units({0xDC81, 0xDC80}), "?\x80", 1, 0},
        {"lead before a break stays", units({0xDCE3, u'\n'}), "\xE3\n", 0, -1},
        {"lead at the end stays", units({u'a', 0xDCE3}), "a\xE3", 0, -1},
        {"lead before a byte it forms no character with", units({0xDC85, u'A'}), "\x85" "A", 0, -1},
        {"an escape that is no lead stays", units({0xDCFF, u'A'}), "\xFF" "A", 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EncodeReport report;
        EXPECT_EQ(cp932::encode(c.text, &report), c.bytes);
        EXPECT_EQ(report.lost(), c.lost);
        EXPECT_EQ(report.firstLossPosition, c.first);
        // A "?" takes one byte, just as the escape would, so the length does not depend on whether
        // the escape is lost.
        EXPECT_EQ(cp932::byteLength(c.text), c.bytes.size());
        if (c.lost == 0) {
            EXPECT_EQ(cp932::decode(c.bytes), c.text) << "what is not reported reads back as it was";
        }
    }
}

TEST(Cp932, LookAlikesAreReportedButWrittenAsTheirLookAlike)
{
    EncodeReport report;
    // The wave dash U+301C shares the bytes 81 60 with U+FF5E, which is what they decode to. It is
    // reported because it would read back as the other character, but nothing is replaced by "?".
    EXPECT_EQ(cp932::encode(u"10〜20"_s, &report), "10\x81\x60" "20");
    EXPECT_EQ(report.unencodable, 1);
    EXPECT_EQ(report.firstCharacter, U'〜');
    EXPECT_EQ(report.lookAlikes, 1);
    EXPECT_EQ(report.lost(), 0);
    EXPECT_EQ(report.firstLossPosition, -1);
    EXPECT_EQ(cp932::encode(u"～"_s, &report), "\x81\x60");
    EXPECT_TRUE(report.ok());

    // A look-alike before a real loss: the loss is what gets pointed at.
    EXPECT_EQ(cp932::encode(u"〜a€"_s, &report), "\x81\x60" "a?");
    EXPECT_EQ(report.unencodable, 2);
    // lost() leaves the look-alikes out: 2 unencodable less 1 look-alike. firstPosition still
    // points at the look-alike, firstLossPosition at the euro sign.
    EXPECT_EQ(report.lost(), 1);
    EXPECT_EQ(report.firstPosition, 0);
    EXPECT_EQ(report.firstLossPosition, 2);
}

TEST(Cp932, EncodesEveryShapeOfAsciiRun)
{
    // Runs across the 8- and 16-unit blocks of the fast paths.
    for (int length = 0; length < 40; ++length) {
        // The second run has length % 7 letters, so it starts at shifting offsets: length 16 gives
        // 16 x, the kanji, then 2 y.
        QByteArray bytes(length, 'x');
        bytes += "\x95\x5C";
        bytes += QByteArray(length % 7, 'y');
        bytes += "\x87\x40\xB1z"; // ① (U+2460) and ｱ (U+FF71) among ASCII
        const QString text = cp932::decode(bytes);
        EXPECT_EQ(text, QString(length, u'x') + u"表"_s + QString(length % 7, u'y') + u"①ｱz"_s) << length;
        EXPECT_EQ(cp932::encode(text), bytes) << length;
    }
}

TEST(Cp932, ByteLengthAndCutStopOnCharacterBoundaries)
{
    const QString text = u"aｱ表😀b"_s; // 1 + 1 + 2 + 1 ('?') + 1 bytes
    EXPECT_EQ(cp932::byteLength(text), 6);
    // One byte for the escape and two for the character, whether the escape is written as its byte
    // or as "?".
    EXPECT_EQ(cp932::byteLength(esc(0x81) + u"①"_s), 3);

    // A limit inside a character drops all of it: 3 bytes end in the middle of the kanji, so the
    // prefix stops after 2. The emoji counts one byte but keeps both its units. A negative limit
    // gives nothing, one past the end the whole text.
    const struct
    {
        qsizetype maxBytes;
        QString prefix;
    } cuts[] = {
        {0, u""_s}, {1, u"a"_s}, {2, u"aｱ"_s}, {3, u"aｱ"_s}, {4, u"aｱ表"_s},
        {5, u"aｱ表😀"_s}, {6, text}, {100, text}, {-1, u""_s},
    };
    for (const auto &c : cuts)
        EXPECT_EQ(cp932::cutToBytes(text, c.maxBytes).toString(), c.prefix) << c.maxBytes;

    // A tip of 62 bytes of double-byte text holds 31 characters, never 31.5.
    const QString kanji(40, QChar(u'漢'));
    EXPECT_EQ(cp932::cutToBytes(kanji, 62).size(), 31);
    // One letter and 30 kanji make 61 bytes; another kanji would need 63. That is again 31 units.
    EXPECT_EQ(cp932::cutToBytes(u"a"_s + kanji, 62).size(), 31);
}
