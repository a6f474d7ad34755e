#include "document/CodePage.h"

#include "document/AsciiRun.h"
#include "platform/HugePages.h"
#include "platform/ParallelWork.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <map>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace cp932 {
namespace {

constexpr char16_t escapeBase = 0xDC00;
constexpr char16_t aliasBase = 0xE800;
constexpr int aliasRoom = 0x400;

// Sentinels in the decode tables; real entries are never surrogates.
constexpr char16_t leadMark = 0xD800; // single table: a lead byte
constexpr char16_t noPair = 0xD800;   // pair table: escape the lead, decode the next byte alone

// Encode table: a code below 0x100 is one byte, any other two.
constexpr std::uint16_t noCode = 0xFFFF;

// The bytes of a code as they lie in memory when stored as one 16-bit word
// (first byte low); a two-byte code then is above 0xFF and a single byte not,
// so the encoder writes every character with one store and no branch.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the encode table is laid out for little-endian stores");
inline std::uint16_t memoryOrder(std::uint16_t code)
{
    return code < 0x100 ? code : std::uint16_t((code >> 8) | (code << 8));
}

inline bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool isTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

struct Tables
{
    // A byte on its own: its character, its escape, or leadMark.
    char16_t single[256];
    // The character that starts with byte b followed by byte n, at [n << 8 | b]
    // (the two bytes read as one little-endian word): for a lead byte the
    // pair's character or noPair, for any other byte its single-byte
    // character (n does not matter), so the block decoder needs one lookup
    // per character whatever its length.
    char16_t pair[0x10000];
    std::uint16_t encode[0x10000]; // codes in memory order
    char16_t aliasStandard[aliasRoom];
    int aliasCount = 0;
    // One-way look-alikes, sorted by character.
    std::vector<std::pair<char16_t, std::uint16_t>> lookalikes;

    Tables();
};

class Iconv
{
public:
    Iconv(const char *to, const char *from) : cd(iconv_open(to, from))
    {
        if (cd == iconv_t(-1))
            qFatal("The CP932 conversion of iconv is not available.");
    }
    ~Iconv() { iconv_close(cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Converts in as one complete input; false when iconv refuses any of it.
    bool convert(const void *in, size_t inLength, std::vector<unsigned char> &out)
    {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *ip = static_cast<char *>(const_cast<void *>(in));
        size_t il = inLength;
        char buffer[64];
        char *op = buffer;
        size_t ol = sizeof buffer;
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0)
            return false;
        if (iconv(cd, nullptr, nullptr, &op, &ol) == size_t(-1))
            return false;
        out.assign(buffer, op);
        return true;
    }

private:
    iconv_t cd;
};

// The one character iconv decodes bytes to; -1 when it refuses them or gives
// anything other than one BMP character that is no surrogate.
long decodeWithIconv(Iconv &cd, const unsigned char *bytes, size_t n)
{
    std::vector<unsigned char> out;
    if (!cd.convert(bytes, n, out) || out.size() != 4)
        return -1;
    const unsigned long c = out[0] | (out[1] << 8) | (out[2] << 16) | (unsigned long)(out[3]) << 24;
    if (c > 0xFFFF || (c >= 0xD800 && c < 0xE000))
        return -1;
    return long(c);
}

Tables::Tables()
{
    Iconv decoder("UTF-32LE", "CP932");
    Iconv encoder("CP932", "UTF-32LE");

    std::fill(std::begin(encode), std::end(encode), noCode);
    std::fill(std::begin(aliasStandard), std::end(aliasStandard), char16_t(0));
    std::map<char16_t, std::vector<std::uint16_t>> codesOf;

    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = b;
        const long c = isLead(b) ? -1 : decodeWithIconv(decoder, &byte, 1);
        if (isLead(b))
            single[b] = leadMark;
        else if (c < 0)
            single[b] = char16_t(escapeBase + b);
        else {
            single[b] = char16_t(c);
            codesOf[char16_t(c)].push_back(std::uint16_t(b));
        }
        if (isLead(b) || c < 0)
            encode[escapeBase + b] = std::uint16_t(b);
    }

    for (unsigned lead = 0; lead < 256; ++lead) {
        if (!isLead(lead)) {
            for (unsigned next = 0; next < 256; ++next)
                pair[next << 8 | lead] = single[lead];
            continue;
        }
        for (unsigned trail = 0; trail < 256; ++trail) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            const long c = isTrail(trail) ? decodeWithIconv(decoder, bytes, 2) : -1;
            if (c < 0 || (c >= aliasBase && c < aliasBase + aliasRoom)) {
                pair[trail << 8 | lead] = noPair;
                continue;
            }
            pair[trail << 8 | lead] = char16_t(c);
            codesOf[char16_t(c)].push_back(std::uint16_t(lead << 8 | trail));
        }
    }

    // The canonical code of each character is the one iconv writes for it;
    // every other code of the same character gets an alias.
    std::vector<std::pair<std::uint16_t, char16_t>> aliased;
    for (auto &[c, codes] : codesOf) {
        std::uint16_t canonical = codes.front();
        if (codes.size() > 1) {
            const std::uint32_t c32 = c;
            std::vector<unsigned char> out;
            if (encoder.convert(&c32, 4, out) && (out.size() == 1 || out.size() == 2)) {
                const std::uint16_t written = out.size() == 1 ? out[0] : std::uint16_t(out[0] << 8 | out[1]);
                if (std::find(codes.begin(), codes.end(), written) != codes.end())
                    canonical = written;
            }
            for (std::uint16_t code : codes)
                if (code != canonical)
                    aliased.emplace_back(code, c);
        }
        encode[c] = canonical;
    }
    std::sort(aliased.begin(), aliased.end());
    if (aliased.size() > size_t(aliasRoom))
        qFatal("CP932 has more duplicate codes than the alias range holds.");
    for (const auto &[code, c] : aliased) {
        const char16_t alias = char16_t(aliasBase + aliasCount);
        aliasStandard[aliasCount++] = c;
        encode[alias] = code;
        if (code < 0x100) {
            single[code] = alias;
            for (unsigned next = 0; next < 256; ++next)
                pair[next << 8 | code] = alias;
        } else {
            pair[(code & 0xFF) << 8 | code >> 8] = alias;
        }
    }

    // Characters iconv writes as a code that decodes to another character.
    static const char16_t candidates[] = {0x00A2, 0x00A3, 0x00A5, 0x00AC, 0x2014,
                                          0x2016, 0x203E, 0x2212, 0x301C};
    for (char16_t c : candidates) {
        if (encode[c] != noCode)
            continue;
        const std::uint32_t c32 = c;
        std::vector<unsigned char> out;
        if (!encoder.convert(&c32, 4, out))
            continue;
        if (out.size() == 1 && out[0] < 0x80)
            lookalikes.emplace_back(c, out[0]);
        else if (out.size() == 2 && isLead(out[0]) && pair[out[1] << 8 | out[0]] != noPair)
            lookalikes.emplace_back(c, std::uint16_t(out[0] << 8 | out[1]));
    }
    std::sort(lookalikes.begin(), lookalikes.end());

    for (std::uint16_t &code : encode)
        if (code != noCode)
            code = memoryOrder(code);
}

const Tables &tables()
{
    static const std::unique_ptr<Tables> instance = std::make_unique<Tables>();
    return *instance;
}

std::uint16_t lookalikeOf(const Tables &t, char16_t c)
{
    auto it = std::lower_bound(t.lookalikes.begin(), t.lookalikes.end(), std::make_pair(c, std::uint16_t(0)));
    return it != t.lookalikes.end() && it->first == c ? it->second : noCode;
}

// The unencodable character at p: its length in units (a surrogate pair is
// one character) and what is written in its place.
struct Unencodable
{
    int units;
    char32_t character;
    std::uint16_t replacement;
};

Unencodable unencodableAt(const Tables &t, const char16_t *p, const char16_t *end)
{
    if (QChar::isHighSurrogate(p[0]) && p + 1 < end && QChar::isLowSurrogate(p[1]))
        return {2, QChar::surrogateToUcs4(p[0], p[1]), std::uint16_t('?')};
    const std::uint16_t look = lookalikeOf(t, p[0]);
    return {1, p[0], look != noCode ? look : std::uint16_t('?')};
}

inline int codeLength(std::uint16_t code) { return code < 0x100 ? 1 : 2; }

// The first byte encode() writes for the character at p.
unsigned firstByteAt(const Tables &t, const char16_t *p, const char16_t *end)
{
    const std::uint16_t code = t.encode[*p];
    if (code != noCode)
        return code & 0xFF; // memory order: the first byte is the low one
    const std::uint16_t replacement = unencodableAt(t, p, end).replacement;
    return replacement < 0x100 ? replacement : replacement >> 8;
}

// An escaped lead byte at p that the next byte written would pair with into
// a character: the file would not give the escape back.
bool repairsWithNext(const Tables &t, const char16_t *p, const char16_t *end)
{
    const unsigned lead = unsigned(*p - escapeBase);
    if (!isLead(lead) || p + 1 >= end)
        return false;
    return t.pair[firstByteAt(t, p + 1, end) << 8 | lead] != noPair;
}

// Decodes the characters that start before stop (the last may end one byte
// after it, within end); returns where the next character starts.
const unsigned char *decodeScalar(const Tables &t, const unsigned char *p, const unsigned char *stop,
                                  const unsigned char *end, char16_t *&o)
{
    while (p < stop) {
        const unsigned b = *p;
        const char16_t s = t.single[b];
        if (s != leadMark) {
            *o++ = s;
            ++p;
            continue;
        }
        const char16_t c = p + 1 < end ? t.pair[p[1] << 8 | b] : noPair;
        if (c != noPair) {
            *o++ = c;
            p += 2;
        } else {
            *o++ = char16_t(escapeBase + b);
            ++p;
        }
    }
    return p;
}

#ifdef __SSE2__
// Blocks of 64 bytes. Where the characters start is found for the whole
// block at once from the mask of lead-range bytes: a run of them pairs up
// from its first byte (lead, trail, lead, ...), and the byte after a run of
// odd length is the trail of its last. Then each character is one lookup,
// with no branch on its kind. A block holding a pair that CP932 leaves
// unassigned is decoded again byte by byte, since there the lead stands alone
// and the pairing after it shifts. Returns where the scalar decoder goes on.
const unsigned char *decodeBlocks(const Tables &t, const unsigned char *p, const unsigned char *end,
                                  char16_t *&o)
{
    constexpr std::uint64_t even = 0x5555555555555555ULL;
    const __m128i zero = _mm_setzero_si128();
    const __m128i flip = _mm_set1_epi8(char(0x80));
    std::uint64_t carry = 0; // 1: the block's first byte is the trail of the previous block's last lead
    while (end - p > 64) {
        __m128i v[4];
        std::uint64_t high = 0;
        std::uint64_t leadRange = 0;
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            high |= std::uint64_t(unsigned(_mm_movemask_epi8(v[k]))) << (16 * k);
            // 0x81..0x9F and 0xE0..0xFC, compared as signed bytes after the flip.
            const __m128i x = _mm_xor_si128(v[k], flip);
            const __m128i low = _mm_and_si128(_mm_cmpgt_epi8(x, zero), _mm_cmpgt_epi8(_mm_set1_epi8(0x20), x));
            const __m128i top = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x5F)), _mm_cmpgt_epi8(_mm_set1_epi8(0x7D), x));
            leadRange |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_or_si128(low, top)))) << (16 * k);
        }
        if ((high | carry) == 0) {
            for (int k = 0; k < 4; ++k) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 16 * k), _mm_unpacklo_epi8(v[k], zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 16 * k + 8), _mm_unpackhi_epi8(v[k], zero));
            }
            p += 64;
            o += 64;
            continue;
        }
        const std::uint64_t a = leadRange & ~carry;
        const std::uint64_t starts = a & ~(a << 1);
        const std::uint64_t fromEven = a & ~(a + (starts & even)); // runs that start at an even byte
        const std::uint64_t fromOdd = a & ~(a + (starts & ~even));
        const std::uint64_t leads = (fromEven & even) | (fromOdd & ~even);
        std::uint64_t characters = ~((leads << 1) | carry);
        char16_t *const blockOut = o;
        bool unassigned = false;
        while (characters) {
            const unsigned i = unsigned(__builtin_ctzll(characters));
            characters &= characters - 1;
            std::uint16_t both; // p[i] | p[i + 1] << 8
            std::memcpy(&both, p + i, 2);
            const char16_t c = t.pair[both];
            unassigned |= c == noPair;
            *o++ = c;
        }
        if (unassigned) {
            o = blockOut;
            carry = std::uint64_t(decodeScalar(t, p + carry, p + 64, end, o) - (p + 64));
        } else {
            carry = leads >> 63;
        }
        p += 64;
    }
    return p + carry;
}
#endif

char16_t *decodeRun(const Tables &t, QByteArrayView bytes, char16_t *out)
{
    // One output unit never takes more than one input byte, so the output
    // never overtakes the input and needs no checks.
    char16_t *o = out;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
#ifdef __SSE2__
    p = decodeBlocks(t, p, end, o);
#endif
    decodeScalar(t, p, end, end, o);
    return o;
}

// Large input is decoded in pieces on several threads. Where a piece's
// text goes is known only once every piece before it is decoded, so each
// piece is decoded twice: first into a small buffer that stays in the
// cache, for its length, then into its place.
constexpr qsizetype parallelBytes = 1 << 20;
constexpr qsizetype pieceBytes = 64 * 1024;

char16_t *decodeInParallel(const Tables &t, QByteArrayView bytes, char16_t *out)
{
    const unsigned char *const p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // Pieces end after a byte below 0x40, which no double-byte character
    // holds: each decodes alone as within the whole.
    std::vector<qsizetype> cuts{0};
    for (qsizetype b = pieceBytes; b < n; b += pieceBytes) {
        qsizetype i = b;
        while (i > cuts.back() && p[i - 1] >= 0x40)
            --i;
        if (i > cuts.back())
            cuts.push_back(i);
    }
    cuts.push_back(n);
    const qsizetype pieces = qsizetype(cuts.size()) - 1;
    const auto piece = [&](qsizetype k) { return bytes.sliced(cuts[size_t(k)], cuts[size_t(k + 1)] - cuts[size_t(k)]); };
    std::vector<qsizetype> starts(size_t(pieces + 1), 0);
    runInParallel(pieces, [&](qsizetype k) {
        thread_local std::vector<char16_t> scratch;
        const QByteArrayView bytesOfPiece = piece(k);
        if (qsizetype(scratch.size()) < bytesOfPiece.size())
            scratch.resize(size_t(bytesOfPiece.size()));
        starts[size_t(k + 1)] = decodeRun(t, bytesOfPiece, scratch.data()) - scratch.data();
    });
    for (qsizetype k = 0; k < pieces; ++k)
        starts[size_t(k + 1)] += starts[size_t(k)];
    runInParallel(pieces, [&](qsizetype k) { decodeRun(t, piece(k), out + starts[size_t(k)]); });
    return out + starts[size_t(pieces)];
}

} // namespace

char16_t *decodeInto(QByteArrayView bytes, char16_t *out)
{
    const Tables &t = tables();
    if (bytes.size() >= parallelBytes && parallelThreads() > 1)
        return decodeInParallel(t, bytes, out);
    return decodeRun(t, bytes, out);
}

QString decode(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    QString text(n, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    adviseHugePages(begin, size_t(n) * 2);
    text.resize(decodeInto(bytes, begin) - begin);
    if (text.capacity() - text.size() > 65536) // give back what double-byte text left unused
        text.squeeze();
    return text;
}

QByteArray encode(QStringView text, EncodeReport *report)
{
    const Tables &t = tables();
    const qsizetype n = text.size();
    QByteArray bytes(2 * n, Qt::Uninitialized);
    unsigned char *const begin = reinterpret_cast<unsigned char *>(bytes.data());
    adviseHugePages(begin, size_t(bytes.size()));
    unsigned char *o = begin;
    const char16_t *const first = text.utf16();
    const char16_t *p = first;
    const char16_t *const end = p + n;
    EncodeReport found;

    while (p < end) {
        const char16_t u = *p;
        if (const int run = copyAsciiRun(p, end, o)) {
            p += run;
            o += run;
            continue;
        }
        const std::uint16_t code = t.encode[u];
        if (code != noCode && !(isEscape(QChar(u)) && repairsWithNext(t, p, end))) {
            // Two bytes are stored either way; the output has room for them.
            std::memcpy(o, &code, 2);
            o += codeLength(code);
            ++p;
            continue;
        }
        const Unencodable bad = code != noCode ? Unencodable{1, u, std::uint16_t('?')} : unencodableAt(t, p, end);
        if (found.unencodable++ == 0) {
            found.firstPosition = p - first;
            found.firstCharacter = bad.character;
        }
        if (bad.replacement != '?')
            ++found.lookAlikes;
        else if (found.firstLossPosition < 0)
            found.firstLossPosition = p - first;
        if (bad.replacement < 0x100) {
            *o++ = static_cast<unsigned char>(bad.replacement);
        } else {
            *o++ = static_cast<unsigned char>(bad.replacement >> 8);
            *o++ = static_cast<unsigned char>(bad.replacement);
        }
        p += bad.units;
    }
    bytes.resize(o - begin);
    if (bytes.capacity() - bytes.size() > 65536)
        bytes.squeeze();
    if (report)
        *report = found;
    return bytes;
}

qsizetype byteLength(QStringView text)
{
    const Tables &t = tables();
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    qsizetype length = 0;
    while (p < end) {
        const std::uint16_t code = t.encode[*p];
        if (code != noCode) {
            length += codeLength(code);
            ++p;
        } else {
            const Unencodable bad = unencodableAt(t, p, end);
            length += codeLength(bad.replacement);
            p += bad.units;
        }
    }
    return length;
}

QStringView cutToBytes(QStringView text, qsizetype maxBytes)
{
    const Tables &t = tables();
    const char16_t *const first = text.utf16();
    const char16_t *p = first;
    const char16_t *const end = p + text.size();
    qsizetype length = 0;
    while (p < end) {
        const std::uint16_t code = t.encode[*p];
        int units = 1;
        int size;
        if (code != noCode) {
            size = codeLength(code);
        } else {
            const Unencodable bad = unencodableAt(t, p, end);
            units = bad.units;
            size = codeLength(bad.replacement);
        }
        if (length + size > maxBytes)
            break;
        length += size;
        p += units;
    }
    return text.first(p - first);
}

bool isAlias(QChar c)
{
    const int i = c.unicode() - aliasBase;
    return i >= 0 && i < tables().aliasCount;
}

QChar standardChar(QChar c)
{
    const Tables &t = tables();
    const int i = c.unicode() - aliasBase;
    return i >= 0 && i < t.aliasCount ? QChar(t.aliasStandard[i]) : c;
}

QString toStandard(QStringView text)
{
    const Tables &t = tables();
    QString result = text.toString();
    for (QChar &c : result) {
        const int i = c.unicode() - aliasBase;
        if (i >= 0 && i < t.aliasCount)
            c = QChar(t.aliasStandard[i]);
    }
    return result;
}

} // namespace cp932
