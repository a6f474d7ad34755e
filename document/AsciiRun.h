#pragma once

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Encoders' fast path: copies the run of ASCII units (below 0x80) that starts
// at p, up to eight at a time, as single bytes to o, and gives its length
// (0 when p is not ASCII or fewer than eight units are left: the caller's
// one-unit path takes those). o must have room for eight bytes.
inline int copyAsciiRun(const char16_t *p, const char16_t *end, unsigned char *o)
{
#ifdef __SSE2__
    if (end - p < 8 || *p >= 0x80)
        return 0;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(o), _mm_packus_epi16(v, v));
    // Two mask bits per unit, set for the units below 0x80.
    const __m128i high = _mm_and_si128(v, _mm_set1_epi16(short(0xFF80)));
    const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())));
    return ascii == 0xFFFF ? 8 : __builtin_ctz(~ascii) / 2;
#else
    (void)p;
    (void)end;
    (void)o;
    return 0;
#endif
}
