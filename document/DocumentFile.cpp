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
#include <optional>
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
            if (const int run = widenAsciiRun(p, end, o)) {
                p += run;
                o += run;
                continue;
            }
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

namespace {

// UTF-16 after its mark: the mark's encoding when bytes start with one.
std::optional<DocumentEncoding> utf16Mark(QByteArrayView bytes)
{
    if (bytes.startsWith(QByteArrayView("\xFF\xFE", 2)))
        return DocumentEncoding::Utf16Le;
    if (bytes.startsWith(QByteArrayView("\xFE\xFF", 2)))
        return DocumentEncoding::Utf16Be;
    return std::nullopt;
}

// The units of bytes (their count rounded down), in the given byte order.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    char16_t *const out = reinterpret_cast<char16_t *>(text.data());
    std::memcpy(out, bytes.data(), size_t(text.size()) * 2);
    if (bigEndian != (Q_BYTE_ORDER == Q_BIG_ENDIAN))
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char16_t(out[i] << 8 | out[i] >> 8);
    return text;
}

bool hasUnpairedSurrogate(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (; p < end; ++p) {
#ifdef __SSE2__
        // Eight units at a time while none is a surrogate.
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i surrogates = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xF800))), _mm_set1_epi16(short(0xD800)));
            if (_mm_movemask_epi8(surrogates))
                break;
            p += 8;
        }
        if (p == end)
            break;
#endif
        if (!QChar::isSurrogate(*p))
            continue;
        if (!QChar::isHighSurrogate(*p) || p + 1 >= end || !QChar::isLowSurrogate(p[1]))
            return true;
        ++p;
    }
    return false;
}

// The text of a file with a UTF-16 mark, when it is UTF-16.
std::optional<QString> utf16Text(QByteArrayView bytes, DocumentEncoding encoding)
{
    if ((bytes.size() - 2) % 2 != 0)
        return std::nullopt;
    QString text = decodeUtf16(bytes.sliced(2), encoding == DocumentEncoding::Utf16Be);
    if (hasUnpairedSurrogate(text))
        return std::nullopt;
    return text;
}

QByteArray encodeUtf16(QStringView text, bool bigEndian, EncodeReport *report)
{
    EncodeReport found;
    QString units = text.toString();
    const char16_t *const first = text.utf16();
    const char16_t *const end = first + text.size();
    for (const char16_t *p = first; p < end; ++p) {
        if (!QChar::isSurrogate(*p))
            continue;
        if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            ++p;
            continue;
        }
        if (found.unencodable++ == 0) {
            found.firstPosition = found.firstLossPosition = p - first;
            found.firstCharacter = *p;
        }
        units[p - first] = u'?';
    }
    QByteArray bytes(2 + 2 * units.size(), Qt::Uninitialized);
    char16_t *const out = reinterpret_cast<char16_t *>(bytes.data());
    out[0] = 0xFEFF;
    std::memcpy(out + 1, units.utf16(), size_t(units.size()) * 2);
    if (bigEndian != (Q_BYTE_ORDER == Q_BIG_ENDIAN))
        for (qsizetype i = 0; i <= units.size(); ++i)
            out[i] = char16_t(out[i] << 8 | out[i] >> 8);
    if (report)
        *report = found;
    return bytes;
}

// CP932 or EUC-JP, for bytes that are neither UTF-8 nor marked: whichever
// reads the first detectionSampleBytes as more plausible Japanese; CP932
// when neither does.
DocumentEncoding eightBitEncoding(QByteArrayView bytes)
{
    const QByteArrayView sample = bytes.first(std::min(bytes.size(), detectionSampleBytes));
    return japaneseScore(eucjp::decode(sample)) > japaneseScore(cp932::decode(sample)) ? DocumentEncoding::EucJp
                                                                                         : DocumentEncoding::Cp932;
}

// Encodes with the encoding's own rules, without asking how the bytes
// would be detected.
QByteArray encodeAs(QStringView text, DocumentEncoding encoding, EncodeReport *report)
{
    switch (encoding) {
    case DocumentEncoding::Utf8:
        return encodeUtf8(text, false, report);
    case DocumentEncoding::Utf8Bom:
        return encodeUtf8(text, true, report);
    case DocumentEncoding::EucJp:
        return eucjp::encode(text, report);
    case DocumentEncoding::Jis:
        return jis::encode(text, report);
    case DocumentEncoding::Utf16Le:
        return encodeUtf16(text, false, report);
    case DocumentEncoding::Utf16Be:
        return encodeUtf16(text, true, report);
    case DocumentEncoding::Cp932:
        break;
    }
    return cp932::encode(text, report);
}

} // namespace

qint64 japaneseScore(QStringView text)
{
    qint64 score = 0;
    for (const QChar q : text) {
        const char16_t c = q.unicode();
        if (c < 0x80)
            continue;
        if ((c >= 0x3041 && c <= 0x3096) || (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC)
            score += 3;
        else if (c >= 0x4E00 && c <= 0x9FFF)
            score += jis::kanjiLevel(q) == 1 ? 2 : jis::kanjiLevel(q) == 2 ? 1 : 0;
        else if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF5E))
            score += 1;
        else if (c == 0xFF64 || c == 0xFF65) // ､ ･: EUC-JP kana read as CP932
            score -= 1;
        else if (c >= 0xFF61 && c <= 0xFF9F)
            score += 1;
        else if (c <= 0x9F || cp932::isEscape(q) || c == 0xFFFD)
            score -= 5;
        else if (c >= 0xE000 && c <= 0xF8FF)
            score -= 3;
    }
    return score;
}

DocumentEncoding detectEncoding(QByteArrayView bytes)
{
    if (startsWithMark(bytes))
        return DocumentEncoding::Utf8Bom;
    if (const std::optional<DocumentEncoding> marked = utf16Mark(bytes); marked && utf16Text(bytes, *marked))
        return *marked;
    const Utf8Scan scan = scanUtf8(bytes);
    if (scan.valid && scan.nonAscii)
        return DocumentEncoding::Utf8;
    if (scan.valid)
        return jis::keepsBytes(bytes) ? DocumentEncoding::Jis : DocumentEncoding::Cp932;
    return eightBitEncoding(bytes);
}

DecodedDocument decodeDocument(QByteArrayView bytes)
{
    if (startsWithMark(bytes))
        return {decodeUtf8(bytes.sliced(3), true).text, DocumentEncoding::Utf8Bom};
    if (const std::optional<DocumentEncoding> marked = utf16Mark(bytes)) {
        if (std::optional<QString> text = utf16Text(bytes, *marked))
            return {std::move(*text), *marked};
    }
    // Detection and decoding in one pass; most CP932 files fail at their
    // first non-ASCII byte.
    Utf8Text utf8 = decodeUtf8(bytes, false);
    if (utf8.valid && utf8.nonAscii)
        return {std::move(utf8.text), DocumentEncoding::Utf8};
    if (utf8.valid) { // pure ASCII reads the same in CP932
        if (std::optional<QString> text = jis::decodeKept(bytes))
            return {std::move(*text), DocumentEncoding::Jis};
        return {std::move(utf8.text), DocumentEncoding::Cp932};
    }
    utf8.text = QString();
    if (eightBitEncoding(bytes) == DocumentEncoding::EucJp)
        return {eucjp::decode(bytes), DocumentEncoding::EucJp};
    return {cp932::decode(bytes), DocumentEncoding::Cp932};
}

namespace {

// The bytes read as the encoding, whatever detection would say; nullopt
// where they cannot be in it (no mark for an encoding that needs one).
std::optional<QString> decodeAs(QByteArrayView bytes, DocumentEncoding encoding)
{
    QString text;
    switch (encoding) {
    case DocumentEncoding::Cp932:
        text = cp932::decode(bytes);
        break;
    case DocumentEncoding::EucJp:
        text = eucjp::decode(bytes);
        break;
    case DocumentEncoding::Jis:
        text = jis::decode(bytes);
        break;
    case DocumentEncoding::Utf8:
        text = decodeUtf8(bytes, true).text;
        break;
    case DocumentEncoding::Utf8Bom:
        if (!startsWithMark(bytes))
            return std::nullopt;
        text = decodeUtf8(bytes.sliced(3), true).text;
        break;
    case DocumentEncoding::Utf16Le:
    case DocumentEncoding::Utf16Be:
        if (utf16Mark(bytes) != encoding)
            return std::nullopt;
        text = decodeUtf16(bytes.sliced(2), encoding == DocumentEncoding::Utf16Be);
        break;
    }
    return text;
}

} // namespace

std::optional<QString> decodeDocumentAs(QByteArrayView bytes, DocumentEncoding encoding)
{
    std::optional<QString> text = decodeAs(bytes, encoding);
    EncodeReport report;
    if (!text || encodeAs(*text, encoding, &report) != bytes || !report.ok())
        return std::nullopt;
    return text;
}

QByteArray encodeDocument(QStringView text, DocumentEncoding encoding, EncodeReport *report)
{
    QByteArray bytes = encodeAs(text, encoding, report);
    // A file with a mark is always detected as what it is.
    if (encoding == DocumentEncoding::Utf8Bom || encoding == DocumentEncoding::Utf16Le || encoding == DocumentEncoding::Utf16Be)
        return bytes;
    // Detected as another encoding that reads them alike (ASCII is CP932):
    // the file opens as the same text.
    const DocumentEncoding detected = detectEncoding(bytes);
    if (detected == encoding || decodeAs(bytes, detected) == decodeAs(bytes, encoding))
        return bytes;
    // Bytes that would be detected as another encoding would open as another
    // text (ﾃｽ in CP932 is C3 BD, which reads as UTF-8 ý; ASCII with escape
    // sequences reads as JIS): every character that is not ASCII, and every
    // ESC, is reported, and written as '?' if the caller goes on.
    EncodeReport found;
    bytes.clear();
    const char16_t *const first = text.utf16();
    const char16_t *const end = first + text.size();
    for (const char16_t *p = first; p < end; ++p) {
        if (*p < 0x80 && *p != 0x1B) {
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
// the whole: after the last byte below 0x40, which none of the sliced
// encodings uses inside a character (UTF-8 continuation bytes, CP932 trail
// bytes and EUC-JP's are 0x40 or above). 0 when there is none.
qsizetype sliceEnd(QByteArrayView bytes)
{
    for (qsizetype i = bytes.size(); i > 0; --i)
        if (quint8(bytes[i - 1]) < 0x40)
            return i;
    return 0;
}

// The bytes already read (start) and the rest of the file.
QByteArray readRest(const QString &path, int fd, QByteArrayView start)
{
    QByteArray bytes = start.toByteArray();
    for (;;) {
        const qsizetype want = std::max<qsizetype>(bytes.size(), 65536);
        const qsizetype got = bytes.size();
        bytes.resize(got + want);
        const qsizetype n = readSome(path, fd, bytes.data() + got, want);
        bytes.resize(got + n);
        if (bytes.size() > maxDocumentFileSize) // grew while it was read
            throw PlatformError(tooLargeMessage(path));
        if (n < want)
            return bytes;
    }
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
    enum class Reading { Start, Mark, Utf8, Cp932, EucJp } reading = Reading::Start;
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
            if (utf16Mark(bytes)) {
                // Units, not bytes: the whole file at once.
                text = QString();
                return decodeDocument(readRest(path, file.fd, buffer.first(held)));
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
        } else if (reading == Reading::EucJp) {
            units = eucjp::decodeInto(slice, out) - reinterpret_cast<char16_t *>(text.data());
        } else {
            Utf8Scan scan;
            char16_t *const end = decodeUtf8Into(slice, reading == Reading::Mark, out, scan);
            if (!scan.valid) {
                // Not UTF-8 after all: everything again, as CP932 or EUC-JP,
                // chosen from the file's first bytes.
                if (::lseek(file.fd, 0, SEEK_SET) != 0)
                    throwUnreadable(path, errno);
                QByteArray sample(detectionSampleBytes, Qt::Uninitialized);
                sample.resize(readSome(path, file.fd, sample.data(), sample.size()));
                reading = eightBitEncoding(sample) == DocumentEncoding::EucJp ? Reading::EucJp : Reading::Cp932;
                if (::lseek(file.fd, 0, SEEK_SET) != 0)
                    throwUnreadable(path, errno);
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
    else if (reading == Reading::EucJp)
        encoding = DocumentEncoding::EucJp;
    else if (reading == Reading::Utf8 && text.contains(QChar(0x1B))) {
        // ASCII with escape sequences: the text is the file's bytes.
        if (std::optional<QString> jisText = jis::decodeKept(text.toLatin1()))
            return {std::move(*jisText), DocumentEncoding::Jis};
    }
    return {std::move(text), encoding};
}

std::optional<QString> readDocumentAs(const QString &path, DocumentEncoding encoding)
{
    return decodeDocumentAs(readDocumentFile(path), encoding);
}

