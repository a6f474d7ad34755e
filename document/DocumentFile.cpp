#include "document/DocumentFile.h"

#include "document/AsciiRun.h"
#include "document/FileSystem.h"
#include "platform/HugePages.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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
    auto cont = [&](int i) { return i < left && (p[i] & 0xC0) == 0x80; };
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 2)
            return 0;
        const unsigned b1 = p[1];
        const bool second = b == 0xE0 ? (b1 >= 0xA0 && b1 <= 0xBF)
                          : b == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)
                                      : (b1 >= 0x80 && b1 <= 0xBF);
        return second && cont(2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 2)
            return 0;
        const unsigned b1 = p[1];
        const bool second = b == 0xF0 ? (b1 >= 0x90 && b1 <= 0xBF)
                          : b == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)
                                      : (b1 >= 0x80 && b1 <= 0xBF);
        return second && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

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
        if (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const unsigned mask = unsigned(_mm_movemask_epi8(v));
            if (mask == 0) {
                p += 16;
                continue;
            }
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

struct Utf8Text
{
    QString text;
    bool valid = true;
    bool nonAscii = false;
};

// Decodes UTF-8 in one pass into out, which has room for bytes.size() units
// (never more units than bytes). Without escapes it stops at the first
// invalid byte (scan.valid is false and the text is incomplete); with them
// each byte that starts no valid sequence becomes its escape. Returns the
// end of what was written.
char16_t *decodeUtf8Into(QByteArrayView bytes, bool escapeInvalid, char16_t *out, Utf8Scan &scan)
{
    char16_t *o = out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80) {
#ifdef __SSE2__
            if (end - p >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(v, zero));
                const unsigned mask = unsigned(_mm_movemask_epi8(v));
                const int run = mask ? __builtin_ctz(mask) : 16;
                p += run;
                o += run;
                continue;
            }
#endif
            *o++ = char16_t(b);
            ++p;
            continue;
        }
        scan.nonAscii = true;
        switch (utf8SequenceAt(p, end)) {
        case 2:
            *o++ = char16_t((b & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
            break;
        case 3:
            *o++ = char16_t((b & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
            p += 3;
            break;
        case 4: {
            const char32_t c = (b & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            *o++ = QChar::highSurrogate(c);
            *o++ = QChar::lowSurrogate(c);
            p += 4;
            break;
        }
        default:
            if (!escapeInvalid) {
                scan.valid = false;
                return o;
            }
            *o++ = cp932::escapeOf(char(b)).unicode();
            ++p;
            break;
        }
    }
    return o;
}

// A whole buffer's worth of text shrunk to what was written, giving back
// what multi-byte text left unused.
void trimText(QString &text, qsizetype units)
{
    text.resize(units);
    if (text.capacity() - text.size() > 65536)
        text.squeeze();
}

Utf8Text decodeUtf8(QByteArrayView bytes, bool escapeInvalid)
{
    Utf8Text result;
    const qsizetype n = bytes.size();
    result.text = QString(n, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(result.text.data());
    adviseHugePages(begin, size_t(n) * 2);
    Utf8Scan scan;
    char16_t *const o = decodeUtf8Into(bytes, escapeInvalid, begin, scan);
    result.valid = scan.valid;
    result.nonAscii = scan.nonAscii;
    if (!scan.valid)
        return result;
    trimText(result.text, o - begin);
    return result;
}

// An escape at p whose byte and the bytes of the escapes after it form a
// valid UTF-8 sequence: written as they are, they would read back as one
// character. (Any other character is written as a whole sequence, whose
// first byte continues nothing.)
bool escapesFormSequence(const char16_t *p, const char16_t *end)
{
    unsigned char bytes[4] = {};
    int n = 0;
    for (; n < 4 && p + n < end && cp932::isEscape(QChar(p[n])); ++n)
        bytes[n] = static_cast<unsigned char>(cp932::escapedByte(QChar(p[n])));
    return n > 1 && utf8SequenceAt(bytes, bytes + n) > 0;
}

QByteArray encodeUtf8(QStringView text, bool withMark, EncodeReport *report)
{
    EncodeReport found;
    const qsizetype n = text.size();
    QByteArray bytes(3 + 3 * n, Qt::Uninitialized); // a unit takes at most 3 bytes, a pair 4
    unsigned char *const begin = reinterpret_cast<unsigned char *>(bytes.data());
    adviseHugePages(begin, size_t(bytes.size()));
    unsigned char *o = begin;
    if (withMark) {
        std::memcpy(o, utf8Mark, 3);
        o += 3;
    }
    const char16_t *const first = text.utf16();
    const char16_t *p = first;
    const char16_t *const end = p + n;
    // Without the mark, a text that begins with U+FEFF would read back as a
    // file with the mark and without that character.
    const char16_t *const markLike = !withMark && n > 0 && first[0] == 0xFEFF ? first : nullptr;
    while (p < end) {
        const char16_t u = *p;
        if (u < 0x80) {
            if (const int run = copyAsciiRun(p, end, o)) {
                p += run;
                o += run;
                continue;
            }
            *o++ = static_cast<unsigned char>(u);
            ++p;
        } else if (u < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | u >> 6);
            *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
            ++p;
        } else if (!QChar::isSurrogate(u) && p != markLike) {
            *o++ = static_cast<unsigned char>(0xE0 | u >> 12);
            *o++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
            ++p;
        } else if (QChar::isHighSurrogate(u) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            const char32_t c = QChar::surrogateToUcs4(u, p[1]);
            *o++ = static_cast<unsigned char>(0xF0 | c >> 18);
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            p += 2;
        } else if (withMark && cp932::isEscape(QChar(u)) && !escapesFormSequence(p, end)) {
            *o++ = static_cast<unsigned char>(cp932::escapedByte(QChar(u)));
            ++p;
        } else {
            if (found.unencodable++ == 0) {
                found.firstPosition = p - first;
                found.firstCharacter = u;
            }
            *o++ = '?';
            ++p;
        }
    }
    bytes.resize(o - begin);
    if (bytes.capacity() - bytes.size() > 65536)
        bytes.squeeze();
    if (report)
        *report = found;
    return bytes;
}

QString shownPath(const QString &path)
{
    return displayFileName(QDir::toNativeSeparators(path));
}

} // namespace

DocumentEncoding detectEncoding(QByteArrayView bytes)
{
    if (startsWithMark(bytes))
        return DocumentEncoding::Utf8Bom;
    const Utf8Scan scan = scanUtf8(bytes);
    return scan.valid && scan.nonAscii ? DocumentEncoding::Utf8 : DocumentEncoding::Cp932;
}

DecodedDocument decodeDocument(QByteArrayView bytes)
{
    if (startsWithMark(bytes))
        return {decodeUtf8(bytes.sliced(3), true).text, DocumentEncoding::Utf8Bom};
    // Detection and decoding in one pass; most CP932 files fail at their
    // first non-ASCII byte.
    Utf8Text utf8 = decodeUtf8(bytes, false);
    if (utf8.valid && utf8.nonAscii)
        return {std::move(utf8.text), DocumentEncoding::Utf8};
    if (utf8.valid) // pure ASCII reads the same in CP932
        return {std::move(utf8.text), DocumentEncoding::Cp932};
    utf8.text = QString();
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
    QByteArray bytes = cp932::encode(text, report);
    if (detectEncoding(bytes) == DocumentEncoding::Cp932)
        return bytes;
    // Bytes that are valid UTF-8 or start with its mark would open as UTF-8,
    // as another text (ﾃｽ is C3 BD, which reads as ý): every character that
    // is not ASCII is reported, and written as '?' if the caller goes on.
    EncodeReport found;
    bytes.clear();
    const char16_t *const first = text.utf16();
    const char16_t *const end = first + text.size();
    for (const char16_t *p = first; p < end; ++p) {
        if (*p < 0x80) {
            bytes += char(*p);
            continue;
        }
        if (found.unencodable++ == 0) {
            found.firstPosition = found.firstLossPosition = p - first;
            found.firstCharacter = QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])
                                       ? QChar::surrogateToUcs4(p[0], p[1])
                                       : char32_t(*p);
        }
        if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1]))
            ++p;
        bytes += '?';
    }
    if (report)
        *report = found;
    return bytes;
}

qint64 documentFileSize(const QString &path)
{
    // The entry is looked at, never opened: a FIFO or a device must not
    // block the program.
    const FileStatus info = fileStatus(path);
    if (!info.exists() && info.error == ENOENT)
        throw PlatformError(QStringLiteral("%1 が見つかりません。").arg(shownPath(path)));
    if (!info.exists())
        throw PlatformError(QStringLiteral("%1 を読み込めません。\r\n%2").arg(shownPath(path), systemErrorText(info.error)));
    if (info.isDirectory())
        throw PlatformError(QStringLiteral("%1 はフォルダーです。ファイルを指定してください。").arg(shownPath(path)));
    if (!info.isRegular())
        throw PlatformError(QStringLiteral("%1 は通常のファイルではないため開けません。").arg(shownPath(path)));
    return info.size;
}

namespace {

QString tooLargeMessage(const QString &path)
{
    return QStringLiteral("%1 は 2 GB 以上あるため開けません。").arg(shownPath(path));
}

QString cannotReadMessage(const QString &path)
{
    return QStringLiteral("%1 を読み込めません。").arg(shownPath(path));
}

// Opens a document file for reading, with the checks and messages of
// readDocumentFile; returns its size as the opened file has it.
qint64 openDocumentFile(const QString &path, FileDescriptor &file)
{
    const QString notRegular = QStringLiteral("%1 は通常のファイルではないため開けません。").arg(shownPath(path));
    if (documentFileSize(path) > maxDocumentFileSize)
        throw PlatformError(tooLargeMessage(path));

    // Opened without waiting, in case it was swapped for a FIFO meanwhile.
    file.reset(::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd < 0)
        throw PlatformError(cannotReadMessage(path) + QStringLiteral("\r\n") + systemErrorText(errno));
    struct stat opened {};
    if (::fstat(file.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) // swapped after the look
        throw PlatformError(notRegular);
    return opened.st_size;
}

// The system's reason, in the words of every other message.
[[noreturn]] void throwUnreadable(const QString &path, int error)
{
    throw PlatformError(cannotReadMessage(path) + QStringLiteral("\r\n") + systemErrorText(error));
}

// Up to size bytes into data; the count read (less at the end of the file).
qsizetype readSome(const QString &path, int fd, char *data, qsizetype size)
{
    qsizetype got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data + got, size_t(std::min<qsizetype>(size - got, qsizetype(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwUnreadable(path, errno);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Where a slice of bytes may end so that it decodes alone exactly as within
// the whole: after the last byte below 0x40, which neither encoding uses
// inside a character (UTF-8 continuation bytes and CP932 trail bytes are
// 0x40 or above). 0 when there is none.
qsizetype sliceEnd(QByteArrayView bytes)
{
    for (qsizetype i = bytes.size(); i > 0; --i)
        if (quint8(bytes[i - 1]) < 0x40)
            return i;
    return 0;
}

} // namespace

QByteArray readDocumentFile(const QString &path)
{
    FileDescriptor file;
    const qint64 size = openDocumentFile(path, file);
    // One byte more than the file's size finds a file that grew while it
    // was read.
    QByteArray bytes;
    qsizetype got = 0;
    qsizetype want = qsizetype(std::min<qint64>(size, maxDocumentFileSize)) + 1;
    for (;;) {
        bytes.resize(got + want);
        const qsizetype n = readSome(path, file.fd, bytes.data() + got, want);
        got += n;
        if (got > maxDocumentFileSize)
            throw PlatformError(tooLargeMessage(path));
        if (n < want)
            break;
        want = std::max<qsizetype>(got, 65536); // grew: read on
    }
    bytes.resize(got);
    return bytes;
}

DecodedDocument readDocument(const QString &path, qsizetype sliceBytes)
{
    FileDescriptor file;
    const qint64 size = openDocumentFile(path, file);
    sliceBytes = std::max<qsizetype>(1, sliceBytes);
    // One unit per byte at most: the text is decoded straight into its
    // place. Pages that are never written never become resident.
    QString text(qsizetype(std::clamp<qint64>(size, 0, maxDocumentFileSize)), Qt::Uninitialized);
    adviseHugePages(text.data(), size_t(text.size()) * 2);
    enum class Reading { Start, Mark, Utf8, Cp932 } reading = Reading::Start;
    bool nonAscii = false;
    QByteArray buffer;
    qsizetype carried = 0; // bytes at the buffer's start that the last slice left
    qsizetype units = 0;
    qint64 total = 0;
    for (;;) {
        buffer.resize(carried + sliceBytes);
        const qsizetype got = readSome(path, file.fd, buffer.data() + carried, sliceBytes);
        total += got;
        if (total > maxDocumentFileSize) // grew while it was read
            throw PlatformError(tooLargeMessage(path));
        const bool atEnd = got < sliceBytes;
        const qsizetype held = carried + got;
        QByteArrayView bytes(buffer.constData(), held);
        if (reading == Reading::Start) {
            if (held < 3 && !atEnd) {
                carried = held;
                continue;
            }
            reading = startsWithMark(bytes) ? Reading::Mark : Reading::Utf8;
            if (reading == Reading::Mark)
                bytes = bytes.sliced(3);
        }
        const qsizetype cut = atEnd ? bytes.size() : sliceEnd(bytes);
        const QByteArrayView slice = bytes.first(cut);
        if (text.size() - units < slice.size()) // the file grew
            text.resize(units + slice.size());
        char16_t *const out = reinterpret_cast<char16_t *>(text.data()) + units;
        if (reading == Reading::Cp932) {
            units = cp932::decodeInto(slice, out) - reinterpret_cast<char16_t *>(text.data());
        } else {
            Utf8Scan scan;
            char16_t *const end = decodeUtf8Into(slice, reading == Reading::Mark, out, scan);
            if (!scan.valid) {
                // Not UTF-8 after all: everything again, as CP932.
                if (::lseek(file.fd, 0, SEEK_SET) != 0)
                    throwUnreadable(path, errno);
                reading = Reading::Cp932;
                units = 0;
                carried = 0;
                total = 0;
                continue;
            }
            nonAscii |= scan.nonAscii;
            units = end - reinterpret_cast<char16_t *>(text.data());
        }
        const qsizetype rest = bytes.size() - cut;
        std::memmove(buffer.data(), bytes.data() + cut, size_t(rest));
        carried = rest;
        if (atEnd)
            break;
    }
    buffer = QByteArray();
    trimText(text, units);
    DocumentEncoding encoding = DocumentEncoding::Cp932;
    if (reading == Reading::Mark)
        encoding = DocumentEncoding::Utf8Bom;
    else if (reading == Reading::Utf8 && nonAscii)
        encoding = DocumentEncoding::Utf8;
    return {std::move(text), encoding};
}

