/*
 * Turns document bytes into text and back, and moves those bytes between memory and disk. Loading
 * runs from readDocumentFile to decodeDocument, which lets detectEncoding choose between CP932 and
 * the two UTF-8 forms and hands the choice back with the text. Saving passes that choice to
 * encodeDocument and the result to writeDocumentFile. The steps share no state: the caller carries
 * the encoding between them. File failures are thrown, while characters that cannot be encoded are
 * only counted in the report.
 */
#include "platform/DocumentFile.h"

#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The array also holds a terminating NUL, so users pass the length 3 explicitly.
constexpr char utf8Mark[] = "\xEF\xBB\xBF";

bool startsWithMark(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView(utf8Mark, 3));
}

// Length of the valid UTF-8 sequence at p (p < end, *p >= 0x80), 0 when
// there is none: well-formed byte sequences only, so no overlong forms, no
// surrogates, nothing above U+10FFFF.
int utf8SequenceAt(const unsigned char *p, const unsigned char *end)
{
    const unsigned b = p[0];
    const qsizetype left = end - p;
    // Checks the bound before reading, so a sequence cut off by the end of the buffer counts as
    // invalid.
    auto cont = [&](int i) { return i < left && (p[i] & 0xC0) == 0x80; };
    // C0 and C1 are left out because they could only start overlong forms: C1 BF would be U+007F.
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 2)
            return 0;
        const unsigned b1 = p[1];
        // The second byte carries the limits: E0 9F BF would be U+07FF, which fits two bytes, and
        // ED A0 80 would be the surrogate U+D800.
        const bool second = b == 0xE0 ? (b1 >= 0xA0 && b1 <= 0xBF)
                          : b == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)
                                      : (b1 >= 0x80 && b1 <= 0xBF);
        return second && cont(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 2)
            return 0;
        const unsigned b1 = p[1];
        // F0 90 80 80 is U+10000, the first character that needs four bytes; F4 8F BF BF is
        // U+10FFFF, the last one allowed.
        const bool second = b == 0xF0 ? (b1 >= 0x90 && b1 <= 0xBF)
                          : b == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)
                                      : (b1 >= 0x80 && b1 <= 0xBF);
        return second && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// When valid is false the scan stopped early, so nonAscii then speaks only for the bytes before
// the bad one.
struct Utf8Scan
{
    bool valid = true;
    bool nonAscii = false;
};

Utf8Scan scanUtf8(QByteArrayView bytes)
{
    Utf8Scan scan;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
    while (p < end) {
#ifdef __SSE2__
        // The 16-byte load must stay inside the buffer; a shorter tail goes through the byte loop
        // below.
        if (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const unsigned mask = unsigned(_mm_movemask_epi8(v));
            if (mask == 0) {
                p += 16;
                continue;
            }
            // Each mask bit is the top bit of one byte, so the lowest set bit is the distance to
            // the first non-ASCII byte: mask 0x0008 advances p by 3.
            p += __builtin_ctz(mask);
        }
#endif
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = utf8SequenceAt(p, end);
        if (length == 0) {
            scan.valid = false;
            return scan;
        }
        scan.nonAscii = true;
        p += length;
    }
    return scan;
}

// UTF-8 that may hold invalid bytes: each byte that starts no valid sequence
// becomes its escape.
QString decodeUtf8Escaped(QByteArrayView bytes)
{
    if (scanUtf8(bytes).valid)
        return QString::fromUtf8(bytes);
    QString text;
    text.reserve(bytes.size());
    const unsigned char *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = begin + bytes.size();
    const unsigned char *run = begin;
    const unsigned char *p = begin;
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int length = utf8SequenceAt(p, end);
        if (length) {
            p += length;
            continue;
        }
        // Flushes the valid bytes gathered since the last bad one, possibly none, so that text
        // stays in order.
        text += QString::fromUtf8(reinterpret_cast<const char *>(run), p - run);
        text += cp932::escapeOf(char(*p));
        // Only one byte is consumed, and scanning resumes right after it: E3 81 41 gives escapes
        // for E3 and 81, then "A".
        run = ++p;
    }
    text += QString::fromUtf8(reinterpret_cast<const char *>(run), end - run);
    return text;
}

QByteArray encodeUtf8(QStringView text, bool withMark, EncodeReport *report)
{
    EncodeReport found;
    QByteArray bytes;
    if (withMark)
        bytes.append(utf8Mark, 3);
    const qsizetype n = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar u = text[i];
        if (!u.isSurrogate()) {
            ++i;
            continue;
        }
        if (u.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            i += 2;
            continue;
        }
        bytes += text.sliced(run, i - run).toUtf8();
        // Without the mark a raw byte would make the file invalid UTF-8, and detectEncoding would
        // take it for CP932 next time; there an escape counts as unencodable.
        if (withMark && cp932::isEscape(u)) {
            bytes += cp932::escapedByte(u);
        } else {
            // Only the first failure sets position and character; the position is an index in
            // UTF-16 units.
            if (found.unencodable++ == 0) {
                found.firstPosition = i;
                found.firstCharacter = u.unicode();
            }
            bytes += '?';
        }
        run = ++i;
    }
    // run is still 0 only if no unpaired surrogate was met, so the whole text converts in one go.
    if (run == 0 && !withMark)
        bytes = text.toUtf8();
    else
        bytes += text.sliced(run).toUtf8();
    // Assigned on success too, so a reused report keeps no earlier counts.
    if (report)
        *report = found;
    return bytes;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

DocumentEncoding detectEncoding(QByteArrayView bytes)
{
    // The mark decides alone, even when invalid bytes follow it.
    if (startsWithMark(bytes))
        return DocumentEncoding::Utf8Bom;
    const Utf8Scan scan = scanUtf8(bytes);
    return scan.valid && scan.nonAscii ? DocumentEncoding::Utf8 : DocumentEncoding::Cp932;
}

DecodedDocument decodeDocument(QByteArrayView bytes)
{
    switch (detectEncoding(bytes)) {
    case DocumentEncoding::Utf8Bom:
        return {decodeUtf8Escaped(bytes.sliced(3)), DocumentEncoding::Utf8Bom};
    case DocumentEncoding::Utf8:
        return {QString::fromUtf8(bytes), DocumentEncoding::Utf8};
    case DocumentEncoding::Cp932:
        break;
    }
    return {cp932::decode(bytes), DocumentEncoding::Cp932};
}

QByteArray encodeDocument(QStringView text, DocumentEncoding encoding, EncodeReport *report)
{
    switch (encoding) {
    case DocumentEncoding::Utf8:
        return encodeUtf8(text, false, report);
    case DocumentEncoding::Utf8Bom:
        return encodeUtf8(text, true, report);
    case DocumentEncoding::Cp932:
        break;
    }
    return cp932::encode(text, report);
}

QByteArray readDocumentFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw PlatformError(QStringLiteral("%1 が見つかりません。").arg(shownPath(path)));
    if (info.isDir())
        throw PlatformError(QStringLiteral("%1 はフォルダーです。ファイルを指定してください。").arg(shownPath(path)));
    // Turns away pipes and devices before the open, which could block on them.
    if (!info.isFile())
        throw PlatformError(QStringLiteral("%1 は通常のファイルではないため開けません。").arg(shownPath(path)));
    const QString tooLarge = QStringLiteral("%1 は 2 GB 以上あるため開けません。");
    if (info.size() > maxDocumentFileSize)
        throw PlatformError(tooLarge.arg(shownPath(path)));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("%1 を読み込めません。").arg(shownPath(path)));
    QByteArray bytes = file.readAll();
    // readAll returns whatever it got, so a failure midway shows only in error().
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("%1 を読み込めません。").arg(shownPath(path)));
    if (bytes.size() > maxDocumentFileSize) // grew while it was read
        throw PlatformError(tooLarge.arg(shownPath(path)));
    return bytes;
}

void writeDocumentFile(const QString &path, QByteArrayView bytes)
{
    const QString message = QStringLiteral("%1 に書き込めません。").arg(shownPath(path));
    if (QFileInfo(path).isDir())
        throw PlatformError(message);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PlatformError(message);
    // A short write counts as failure; cancelling keeps the partial data from replacing the old
    // file.
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        file.cancelWriting();
        throw PlatformError(message);
    }
    // The target is replaced only here, so the result of commit decides whether the save happened.
    if (!file.commit())
        throw PlatformError(message);
}
