#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// What an encoder could not write faithfully. Filled in (not accumulated) by
// every encode that is given one.
struct EncodeReport
{
    // Characters the target encoding cannot hold; a surrogate pair counts once.
    qsizetype unencodable = 0;
    // QString index of the first of them, -1 when there is none.
    qsizetype firstPosition = -1;
    // That character (the full code point of a surrogate pair; the unit itself
    // for an unpaired surrogate).
    char32_t firstCharacter = 0;

    // Of those, the characters written as a look-alike (〜 U+301C as ～), and
    // the QString index of the first one that is not (-1: none): what an
    // input method types is often such a look-alike, which loses nothing the
    // user could see.
    qsizetype lookAlikes = 0;
    qsizetype firstLossPosition = -1;

    bool ok() const { return unencodable == 0; }
    qsizetype lost() const { return unencodable - lookAlikes; }
};

// CP932, Shift-JIS as Windows defines it, with glibc iconv ("CP932") as the
// reference for every code. The tables are built from iconv on first use
// (thread-safe); afterwards no call goes through iconv.
//
// The round trip is lossless: encode(decode(bytes)) == bytes for every byte
// sequence, so a document opened and saved untouched is written back byte for
// byte. Two devices make that possible:
//
// * Escapes. A byte that cannot be decoded becomes the lone low surrogate
//   U+DC00 + byte (U+DC80..U+DCFF; every byte below 0x80 decodes, so
//   U+DC00..U+DC7F never appear). encode() turns each escape back into its
//   byte. Which bytes are escaped:
//     - a byte that is invalid on its own (0x80, 0xA0, 0xFD..0xFF);
//     - a lead byte (0x81..0x9F, 0xE0..0xFC) at the very end;
//     - a lead byte followed by a byte with which it forms no character
//       (a byte outside the trail range 0x40..0x7E, 0x80..0xFC, or a pair
//       CP932 leaves unassigned): the lead alone is escaped and the next
//       byte decodes on its own, so a CR, LF or letter after it stays one.
//   NUL decodes to U+0000.
//
// * Aliases of duplicate codes. CP932 gives some characters two or three
//   codes (NEC row 13 vs JIS row 2 symbols, NEC-selected IBM extensions
//   0xED40..0xEEFC vs IBM extensions 0xFA40..0xFC4B): iconv decodes them to
//   the same character, but an encoder can write only one. The code that
//   iconv itself writes for the character (the canonical code, the one
//   Windows writes too) decodes to that character. Each other code decodes to
//   its own alias, a Private Use character from U+E800 on (the CP932
//   user-defined area already takes U+E000..U+E757), which encodes back to
//   exactly that code. The alias stands for the character: the text control
//   should paint standardChar() of it, and text that leaves the program
//   (clipboard) or is compared with typed text should go through toStandard().
//   An alias that arrives from outside (pasted Private Use text) is written
//   as the code it stands for.
//
// Encoding: characters without a CP932 code (€, emoji, most of Unicode) are
// reported. A few characters CP932 holds only as a look-alike (U+301C 〜 as
// ～ 0x8160, U+2212 − as － 0x817C, U+00A5 ¥ as 0x5C, ...: iconv's one-way
// mappings) are reported as well, since the file would not give them back;
// if the caller writes anyway, a look-alike is written as its look-alike
// code and every other unencodable character as '?'. So is an escaped lead
// byte that the byte written after it would pair with (an edit brought them
// together): the file would give back one character in place of both.
namespace cp932 {

QString decode(QByteArrayView bytes);
// Decodes into out, which has room for bytes.size() units (never more are
// written); returns the end of what was written. Text cut after a byte
// below 0x40 (never part of a double-byte character) decodes piece by piece
// to the same units as whole.
char16_t *decodeInto(QByteArrayView bytes, char16_t *out);
QByteArray encode(QStringView text, EncodeReport *report = nullptr);

// Bytes encode() writes for the text (an unencodable character counts as the
// byte or bytes written in its place).
qsizetype byteLength(QStringView text);
// The longest prefix of text that encodes to at most maxBytes bytes and ends
// on a character boundary (never inside a double-byte character or a
// surrogate pair). A view into text: keep text alive while using it.
QStringView cutToBytes(QStringView text, qsizetype maxBytes);

// Escapes of undecodable bytes.
inline bool isEscape(QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; }
inline char escapedByte(QChar c) { return char(c.unicode() - 0xDC00); }
inline QChar escapeOf(char byte) { return QChar(char16_t(0xDC00 + quint8(byte))); }

// Aliases of duplicate codes.
bool isAlias(QChar c);
// The character an alias stands for; any other character unchanged.
QChar standardChar(QChar c);
// The text with every alias replaced by the character it stands for.
QString toStandard(QStringView text);

} // namespace cp932
