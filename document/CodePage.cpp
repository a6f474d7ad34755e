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
#include <optional>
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

// The code iconv writes for c, its bytes as a big-endian number; none when
// it writes nothing or more than maxBytes.
std::optional<std::uint32_t> writtenCode(Iconv &encoder, char16_t c, size_t maxBytes)
{
    const std::uint32_t c32 = c;
    std::vector<unsigned char> out;
    if (!encoder.convert(&c32, 4, out) || out.empty() || out.size() > maxBytes)
        return std::nullopt;
    std::uint32_t code = 0;
    for (unsigned char b : out)
        code = code << 8 | b;
    return code;
}

// The canonical code of each character is the one iconv writes for it (the
// first one when it writes none of them); every other code of the same
// character is put in aliased, in the order of the codes.
template<typename Code>
void chooseCanonicalCodes(Iconv &encoder, const std::map<char16_t, std::vector<Code>> &codesOf, size_t maxBytes,
                          Code *encode, std::vector<std::pair<Code, char16_t>> &aliased)
{
    for (const auto &[c, codes] : codesOf) {
        Code canonical = codes.front();
        if (codes.size() > 1) {
            const std::optional<std::uint32_t> written = writtenCode(encoder, c, maxBytes);
            if (written && std::find(codes.begin(), codes.end(), Code(*written)) != codes.end())
                canonical = Code(*written);
            for (Code code : codes)
                if (code != canonical)
                    aliased.emplace_back(code, c);
        }
        encode[c] = canonical;
    }
    std::sort(aliased.begin(), aliased.end());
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

    // Every code of a character but the canonical one gets an alias.
    std::vector<std::pair<std::uint16_t, char16_t>> aliased;
    chooseCanonicalCodes<std::uint16_t>(encoder, codesOf, 2, encode, aliased);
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

// EUC-JP: the code tables of one of glibc's EUC-JP forms, laid out as
// cp932's: a byte alone, a lead (0x8E or 0xA1..0xFE) with its trail, and
// 0x8F with its two bytes.
constexpr std::uint32_t noEucCode = 0xFFFFFFFF;
inline bool inEucRow(unsigned b) { return b >= 0xA1 && b <= 0xFE; }
inline bool isEucLead(unsigned b) { return b == 0x8E || b == 0x8F || inEucRow(b); }
inline int eucCodeLength(std::uint32_t code) { return code < 0x100 ? 1 : code < 0x10000 ? 2 : 3; }
inline std::size_t tripleIndex(unsigned row, unsigned cell) { return (row - 0xA1) * 94 + (cell - 0xA1); }

struct EucTables
{
    char16_t single[256];          // its character, its escape, or leadMark
    char16_t pair[0x10000];        // [trail << 8 | lead] for 0x8E and 0xA1..0xFE: the character or noPair
    char16_t triple[94 * 94];      // 0x8F row cell: the character or noPair
    std::uint32_t encode[0x10000]; // the code's bytes as a big-endian number, or noEucCode
    std::vector<std::pair<char16_t, std::uint32_t>> lookalikes; // sorted by character

    // Duplicate codes get aliases registered in cp932's tables, after its own;
    // without a registry the form must have none.
    EucTables(const char *name, Tables *aliasRegistry);
};

EucTables::EucTables(const char *name, Tables *aliasRegistry)
{
    Iconv decoder("UTF-32LE", name);
    Iconv encoder(name, "UTF-32LE");
    std::fill(std::begin(encode), std::end(encode), noEucCode);
    std::fill(std::begin(pair), std::end(pair), noPair);
    std::fill(std::begin(triple), std::end(triple), noPair);
    std::map<char16_t, std::vector<std::uint32_t>> codesOf;
    const auto usable = [](long c) { return c >= 0 && !(c >= aliasBase && c < aliasBase + aliasRoom); };

    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        const long c = isEucLead(b) ? -1 : decodeWithIconv(decoder, &byte, 1);
        if (isEucLead(b)) {
            single[b] = leadMark;
        } else if (!usable(c)) {
            single[b] = char16_t(escapeBase + b);
        } else {
            single[b] = char16_t(c);
            codesOf[char16_t(c)].push_back(b);
        }
        if (single[b] == leadMark || single[b] == escapeBase + b)
            encode[escapeBase + b] = b;
    }
    for (unsigned lead = 0x8E; lead <= 0xFE; ++lead) {
        if (lead == 0x8F || (lead > 0x8F && !inEucRow(lead)))
            continue;
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
            const long c = decodeWithIconv(decoder, bytes, 2);
            if (!usable(c))
                continue;
            pair[trail << 8 | lead] = char16_t(c);
            codesOf[char16_t(c)].push_back(lead << 8 | trail);
        }
    }
    for (unsigned row = 0xA1; row <= 0xFE; ++row) {
        for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
            const unsigned char bytes[3] = {0x8F, static_cast<unsigned char>(row), static_cast<unsigned char>(cell)};
            const long c = decodeWithIconv(decoder, bytes, 3);
            if (!usable(c))
                continue;
            triple[tripleIndex(row, cell)] = char16_t(c);
            codesOf[char16_t(c)].push_back(0x8F0000 | row << 8 | cell);
        }
    }

    std::vector<std::pair<std::uint32_t, char16_t>> aliased;
    chooseCanonicalCodes<std::uint32_t>(encoder, codesOf, 3, encode, aliased);
    if (!aliased.empty() && !aliasRegistry)
        qFatal("An EUC-JP form without aliases has duplicate codes.");
    for (const auto &[code, c] : aliased) {
        if (aliasRegistry->aliasCount >= aliasRoom)
            qFatal("The code pages have more duplicate codes than the alias range holds.");
        const char16_t alias = char16_t(aliasBase + aliasRegistry->aliasCount);
        aliasRegistry->aliasStandard[aliasRegistry->aliasCount++] = c;
        encode[alias] = code;
        if (code < 0x100)
            single[code] = alias;
        else if (code < 0x10000)
            pair[(code & 0xFF) << 8 | code >> 8] = alias;
        else
            triple[tripleIndex((code >> 8) & 0xFF, code & 0xFF)] = alias;
    }

    static const char16_t candidates[] = {0x00A2, 0x00A3, 0x00A5, 0x00A6, 0x00AC, 0x2014,
                                          0x2016, 0x203E, 0x2212, 0x301C};
    for (char16_t c : candidates) {
        if (encode[c] != noEucCode)
            continue;
        if (const std::optional<std::uint32_t> code = writtenCode(encoder, c, 3))
            lookalikes.emplace_back(c, *code);
    }
    std::sort(lookalikes.begin(), lookalikes.end());
}

// Every code page at once: the aliases of EUC-JP continue those of CP932, so
// that one range of aliases serves all, and an alias of either is written in
// the other as the character it stands for.
struct CodePages
{
    Tables cp932;
    EucTables eucMs{"EUC-JP-MS", &cp932};
    EucTables eucJis{"EUC-JP", nullptr}; // the sets of ISO-2022-JP

    // An alias of the other code page is a look-alike of the character it
    // stands for: written as that character's code, and reported as one,
    // since it reads back as the character and not as the alias.
    CodePages()
    {
        for (int i = 0; i < cp932.aliasCount; ++i) {
            const char16_t alias = char16_t(aliasBase + i);
            const char16_t standard = cp932.aliasStandard[i];
            // memoryOrder is its own inverse: the code of the standard character.
            if (cp932.encode[alias] == noCode && cp932.encode[standard] != noCode)
                cp932.lookalikes.emplace_back(alias, memoryOrder(cp932.encode[standard]));
            if (eucMs.encode[alias] == noEucCode && eucMs.encode[standard] != noEucCode)
                eucMs.lookalikes.emplace_back(alias, eucMs.encode[standard]);
        }
        std::sort(cp932.lookalikes.begin(), cp932.lookalikes.end());
        std::sort(eucMs.lookalikes.begin(), eucMs.lookalikes.end());
    }
};

const CodePages &codePages()
{
    static const std::unique_ptr<CodePages> instance = std::make_unique<CodePages>();
    return *instance;
}

const Tables &tables()
{
    return codePages().cp932;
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

// ---- EUC-JP and ISO-2022-JP ----------------------------------------------------
// Their helpers sit beside cp932's, whose tables and aliases they share.
namespace cp932 {
namespace {

std::uint32_t eucLookalikeOf(const EucTables &t, char16_t c)
{
    auto it = std::lower_bound(t.lookalikes.begin(), t.lookalikes.end(), std::make_pair(c, std::uint32_t(0)));
    return it != t.lookalikes.end() && it->first == c ? it->second : noEucCode;
}

// Bytes of the code, first byte first, into o; returns the end.
inline unsigned char *putEucCode(std::uint32_t code, unsigned char *o)
{
    const int n = eucCodeLength(code);
    for (int i = n - 1; i >= 0; --i)
        *o++ = static_cast<unsigned char>(code >> (8 * i));
    return o;
}

char16_t *decodeEuc(const EucTables &t, const unsigned char *p, const unsigned char *end, char16_t *o)
{
    while (p < end) {
        // One output unit per input byte so far: the output has room for 16.
        if (const int run = widenAsciiRun(p, end, o)) {
            p += run;
            o += run;
            continue;
        }
        const unsigned b = *p;
        const char16_t s = t.single[b];
        if (s != leadMark) {
            *o++ = s;
            ++p;
            continue;
        }
        char16_t c = noPair;
        int length = 2;
        if (b == 0x8F) {
            length = 3;
            if (end - p >= 3 && inEucRow(p[1]) && inEucRow(p[2]))
                c = t.triple[tripleIndex(p[1], p[2])];
        } else if (end - p >= 2) {
            c = t.pair[p[1] << 8 | b];
        }
        if (c != noPair) {
            *o++ = c;
            p += length;
        } else {
            *o++ = char16_t(escapeBase + b);
            ++p;
        }
    }
    return o;
}

// The code encodeEuc writes for the character at p, and how many units it
// takes; a character without one is written as its look-alike or '?'.
struct EucWrite
{
    std::uint32_t code;
    int units;
    bool held; // the code is the character's own
};

EucWrite eucWriteAt(const EucTables &t, const char16_t *p, const char16_t *end)
{
    const std::uint32_t code = t.encode[*p];
    if (code != noEucCode)
        return {code, 1, true};
    if (QChar::isHighSurrogate(p[0]) && p + 1 < end && QChar::isLowSurrogate(p[1]))
        return {'?', 2, false};
    const std::uint32_t look = eucLookalikeOf(t, p[0]);
    return {look != noEucCode ? look : std::uint32_t('?'), 1, false};
}

// An escaped lead byte at p that the bytes written after it would join into
// a character: the file would not give the escape back.
bool eucRejoins(const EucTables &t, const char16_t *p, const char16_t *end)
{
    const unsigned lead = unsigned(*p - escapeBase);
    if (t.single[lead] != leadMark)
        return false;
    unsigned char next[6];
    int n = 0;
    for (const char16_t *q = p + 1; q < end && n < 2;) {
        const EucWrite w = eucWriteAt(t, q, end);
        n = int(putEucCode(w.code, next + n) - next);
        q += w.units;
    }
    if (lead == 0x8F)
        return n >= 2 && inEucRow(next[0]) && inEucRow(next[1]) && t.triple[tripleIndex(next[0], next[1])] != noPair;
    return n >= 1 && t.pair[next[0] << 8 | lead] != noPair;
}

void noteUnencodable(EncodeReport &found, qsizetype position, char32_t character, bool lookAlike)
{
    if (found.unencodable++ == 0) {
        found.firstPosition = position;
        found.firstCharacter = character;
    }
    if (lookAlike)
        ++found.lookAlikes;
    else if (found.firstLossPosition < 0)
        found.firstLossPosition = position;
}

char32_t characterAt(const char16_t *p, const char16_t *end)
{
    if (QChar::isHighSurrogate(p[0]) && p + 1 < end && QChar::isLowSurrogate(p[1]))
        return QChar::surrogateToUcs4(p[0], p[1]);
    return p[0];
}

QByteArray encodeEuc(const EucTables &t, QStringView text, EncodeReport *report)
{
    const qsizetype n = text.size();
    QByteArray bytes(3 * n + 8, Qt::Uninitialized);
    unsigned char *const begin = reinterpret_cast<unsigned char *>(bytes.data());
    adviseHugePages(begin, size_t(bytes.size()));
    unsigned char *o = begin;
    const char16_t *const first = text.utf16();
    const char16_t *p = first;
    const char16_t *const end = p + n;
    EncodeReport found;
    while (p < end) {
        if (const int run = copyAsciiRun(p, end, o)) {
            p += run;
            o += run;
            continue;
        }
        EucWrite w = eucWriteAt(t, p, end);
        if (w.held && isEscape(QChar(*p)) && eucRejoins(t, p, end))
            w = {'?', 1, false};
        if (!w.held)
            noteUnencodable(found, p - first, characterAt(p, end), w.code != '?');
        o = putEucCode(w.code, o);
        p += w.units;
    }
    bytes.resize(o - begin);
    if (bytes.capacity() - bytes.size() > 65536)
        bytes.squeeze();
    if (report)
        *report = found;
    return bytes;
}

// ISO-2022-JP's character sets and the escape sequences that choose them.
enum class JisSet { Ascii, Roman, Kana, X0208, X0212 };

struct Designation
{
    int length = 0; // 0: none here
    JisSet set = JisSet::Ascii;
};

template<typename Unit>
Designation designationAt(const Unit *p, const Unit *end)
{
    const qsizetype left = end - p;
    if (left < 3 || p[0] != 0x1B)
        return {};
    if (p[1] == '(') {
        switch (p[2]) {
        case 'B': return {3, JisSet::Ascii};
        case 'J': return {3, JisSet::Roman};
        case 'I': return {3, JisSet::Kana};
        default: return {};
        }
    }
    if (p[1] == '$') {
        if (p[2] == '@' || p[2] == 'B')
            return {3, JisSet::X0208};
        if (p[2] == '(' && left >= 4 && p[3] == 'D')
            return {4, JisSet::X0212};
    }
    return {};
}

const char *designationBytes(JisSet set)
{
    switch (set) {
    case JisSet::Ascii: return "\x1B(B";
    case JisSet::Roman: return "\x1B(J";
    case JisSet::Kana: return "\x1B(I";
    case JisSet::X0208: return "\x1B$B";
    case JisSet::X0212: return "\x1B$(D";
    }
    return "";
}

inline bool inJisRow(unsigned b) { return b >= 0x21 && b <= 0x7E; }

QString decodeJis(const EucTables &t, QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *o = begin;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
    JisSet set = JisSet::Ascii;
    while (p < end) {
        // A run of ASCII without ESC (the output, one unit per byte so far,
        // has room).
        if (set == JisSet::Ascii) {
            if (const int run = widenAsciiRun(p, end, o, 0x1B)) {
                p += run;
                o += run;
                continue;
            }
        }
        const unsigned b = *p;
        if (b == 0x1B) {
            if (const Designation d = designationAt(p, end); d.length) {
                set = d.set;
                p += d.length;
                continue;
            }
        }
        if (b >= 0x80) {
            *o++ = char16_t(escapeBase + b);
            ++p;
            continue;
        }
        if (!inJisRow(b) || set == JisSet::Ascii) {
            *o++ = char16_t(b);
            ++p;
            continue;
        }
        switch (set) {
        case JisSet::Ascii:
            break;
        case JisSet::Roman:
            *o++ = b == 0x5C ? char16_t(0x00A5) : b == 0x7E ? char16_t(0x203E) : char16_t(b);
            ++p;
            break;
        case JisSet::Kana:
            *o++ = b <= 0x5F ? char16_t(0xFF61 + (b - 0x21)) : char16_t(0xFFFD);
            ++p;
            break;
        case JisSet::X0208:
        case JisSet::X0212: {
            if (p + 1 >= end || !inJisRow(p[1])) {
                *o++ = 0xFFFD;
                ++p;
                break;
            }
            const char16_t c = set == JisSet::X0208 ? t.pair[(p[1] | 0x80) << 8 | (b | 0x80)]
                                                    : t.triple[tripleIndex(b | 0x80, p[1] | 0x80)];
            *o++ = c == noPair ? char16_t(0xFFFD) : c;
            p += 2;
            break;
        }
        }
    }
    text.resize(o - begin);
    return text;
}

// The set and the 7-bit bytes (one, or two as a big-endian number) of a
// character in ISO-2022-JP; length 0 when no set holds it.
struct JisCode
{
    JisSet set;
    int length;
    unsigned bytes;
};

JisCode jisCodeOf(const EucTables &t, char16_t u, JisSet current)
{
    if (u < 0x80) {
        if (current == JisSet::Roman && u != 0x5C && u != 0x7E)
            return {JisSet::Roman, 1, u};
        return {JisSet::Ascii, 1, u};
    }
    if (u == 0x00A5)
        return {JisSet::Roman, 1, 0x5C};
    if (u == 0x203E)
        return {JisSet::Roman, 1, 0x7E};
    if (u >= 0xFF61 && u <= 0xFF9F)
        return {JisSet::Kana, 1, unsigned(u - 0xFF61 + 0x21)};
    const std::uint32_t code = t.encode[u];
    if (code == noEucCode || isEscape(QChar(u)))
        return {JisSet::Ascii, 0, 0};
    if (code >= 0xA1A1 && code <= 0xFEFE && inEucRow(code >> 8) && inEucRow(code & 0xFF))
        return {JisSet::X0208, 2, code & 0x7F7F};
    if ((code >> 16) == 0x8F)
        return {JisSet::X0212, 2, code & 0x7F7F};
    return {JisSet::Ascii, 0, 0};
}

QByteArray encodeJis(const EucTables &t, QStringView text, EncodeReport *report)
{
    const qsizetype n = text.size();
    // A character takes at most a designation (4) and two bytes; the end one more.
    QByteArray bytes(6 * n + 3, Qt::Uninitialized);
    unsigned char *const begin = reinterpret_cast<unsigned char *>(bytes.data());
    unsigned char *o = begin;
    const char16_t *const first = text.utf16();
    const char16_t *p = first;
    const char16_t *const end = p + n;
    EncodeReport found;
    JisSet set = JisSet::Ascii;
    const auto switchTo = [&](JisSet wanted) {
        if (wanted == set)
            return;
        for (const char *d = designationBytes(wanted); *d; ++d)
            *o++ = static_cast<unsigned char>(*d);
        set = wanted;
    };
    while (p < end) {
        // Fast paths: ASCII in ASCII (up to an ESC), JIS X 0208 in JIS X 0208.
        if (set == JisSet::Ascii) {
            int run = copyAsciiRun(p, end, o);
            for (int i = 0; i < run; ++i)
                if (p[i] == 0x1B)
                    run = i;
            if (run) {
                p += run;
                o += run;
                continue;
            }
        } else if (set == JisSet::X0208) {
            const std::uint32_t euc = t.encode[*p];
            if (euc >= 0xA1A1 && euc <= 0xFEFE && inEucRow(euc & 0xFF)) {
                *o++ = static_cast<unsigned char>((euc >> 8) & 0x7F);
                *o++ = static_cast<unsigned char>(euc & 0x7F);
                ++p;
                continue;
            }
        }
        JisCode code = jisCodeOf(t, *p, set);
        if (code.length == 0 && isAlias(QChar(*p))) {
            // A code page's alias: written as the character it stands for.
            code = jisCodeOf(t, standardChar(QChar(*p)).unicode(), set);
            if (code.length)
                noteUnencodable(found, p - first, *p, true);
        }
        int units = 1;
        // An ESC the text after it makes an escape sequence would be read as one.
        const bool readAsDesignation = *p == 0x1B && designationAt(p, end).length > 0;
        if (code.length == 0 || readAsDesignation) {
            const bool pair = QChar::isHighSurrogate(p[0]) && p + 1 < end && QChar::isLowSurrogate(p[1]);
            noteUnencodable(found, p - first, characterAt(p, end), false);
            units = pair ? 2 : 1;
            code = jisCodeOf(t, u'?', set);
        }
        switchTo(code.set);
        if (code.length == 2)
            *o++ = static_cast<unsigned char>(code.bytes >> 8);
        *o++ = static_cast<unsigned char>(code.bytes);
        p += units;
    }
    switchTo(JisSet::Ascii);
    bytes.resize(o - begin);
    if (report)
        *report = found;
    return bytes;
}

} // namespace
} // namespace cp932

namespace eucjp {

char16_t *decodeInto(QByteArrayView bytes, char16_t *out)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes.data());
    return cp932::decodeEuc(cp932::codePages().eucMs, p, p + bytes.size(), out);
}

QString decode(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    QString text(n, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    adviseHugePages(begin, size_t(n) * 2);
    text.resize(decodeInto(bytes, begin) - begin);
    if (text.capacity() - text.size() > 65536)
        text.squeeze();
    return text;
}

QByteArray encode(QStringView text, EncodeReport *report)
{
    return cp932::encodeEuc(cp932::codePages().eucMs, text, report);
}

} // namespace eucjp

namespace jis {

QString decode(QByteArrayView bytes)
{
    return cp932::decodeJis(cp932::codePages().eucJis, bytes);
}

QByteArray encode(QStringView text, EncodeReport *report)
{
    return cp932::encodeJis(cp932::codePages().eucJis, text, report);
}

bool keepsBytes(QByteArrayView bytes)
{
    return decodeKept(bytes).has_value();
}

std::optional<QString> decodeKept(QByteArrayView bytes)
{
    const unsigned char *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = begin + bytes.size();
    bool switches = false;
    for (const unsigned char *p = begin; p < end; ++p) {
        if (*p >= 0x80)
            return std::nullopt;
        if (*p == 0x1B && !switches) {
            const cp932::Designation d = cp932::designationAt(p, end);
            switches = d.length > 0 && d.set != cp932::JisSet::Ascii;
        }
    }
    if (!switches)
        return std::nullopt;
    QString text = decode(bytes);
    EncodeReport report;
    if (encode(text, &report) != bytes || !report.ok())
        return std::nullopt;
    return text;
}

int kanjiLevel(QChar c)
{
    const std::uint32_t code = cp932::codePages().eucJis.encode[c.unicode()];
    if (code < 0xB0A1 || code > 0xF4FE || c.unicode() < 0x4E00)
        return 0;
    return code < 0xD0A1 ? 1 : 2;
}

} // namespace jis
