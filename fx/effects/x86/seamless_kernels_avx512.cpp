#include "fx/effects/seamless_kernels.h"

#include <immintrin.h>

// The same quotients, multiply and add as separate steps, and conversions in the default
// rounding mode as lrint does, so every value is the plain kernels'.
namespace fx {

namespace {

// Eight values rounded in the default mode, as lrint does, in the low eight bytes.
inline __m128i nearestBytes(__m512d values)
{
    return _mm256_cvtusepi32_epi8(
        _mm256_max_epi32(_mm512_cvtpd_epi32(values), _mm256_setzero_si256()));
}

// Eight values of the fade from `start` to `end` at `step`.
inline __m512d faded(const double *quotients, __m256i start, __m256i end, __m512d step)
{
    const __m256i index = _mm256_add_epi32(_mm256_sub_epi32(end, start), _mm256_set1_epi32(255));
    const __m512d quotient = _mm512_i32gather_pd(index, quotients, 8);
    return _mm512_add_pd(_mm512_mul_pd(quotient, step), _mm512_cvtepi32_pd(start));
}

// Sixteen at a time.
void fadeAcrossAvx512(const double *quotients, const std::uint8_t *from, const std::uint8_t *to,
                      int i, std::uint8_t *out, int count)
{
    const __m512d step = _mm512_set1_pd(i);
    int k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m512i start
            = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k)));
        const __m512i end
            = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(to + k)));
        const __m512d low
            = faded(quotients, _mm512_castsi512_si256(start), _mm512_castsi512_si256(end), step);
        const __m512d high = faded(quotients, _mm512_extracti64x4_epi64(start, 1),
                                   _mm512_extracti64x4_epi64(end, 1), step);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k),
                         _mm_unpacklo_epi64(nearestBytes(low), nearestBytes(high)));
    }
    fadeAcrossPlain(quotients, from + k, to + k, i, out + k, count - k);
}

// 24 bytes (eight pixels) at a time, a register of eight per third; the channel of each
// lane repeats every 24 bytes, and its step falls by eight.
void fadeDownAvx512(const double *quotients, const std::uint8_t *from, const std::uint8_t *to,
                    int lastStep, std::uint8_t *out, int count)
{
    __m512d lanesQuotient[3];
    __m512d starts[3];
    __m512d steps[3];
    for (int k = 0; k < 3; ++k) {
        alignas(64) double lanes[3][8];
        for (int j = 0; j < 8; ++j) {
            const int n = 8 * k + j;
            const int c = n % 3;
            lanes[0][j] = quotients[to[c] - from[c] + 255];
            lanes[1][j] = from[c];
            lanes[2][j] = lastStep - n / 3;
        }
        lanesQuotient[k] = _mm512_load_pd(lanes[0]);
        starts[k] = _mm512_load_pd(lanes[1]);
        steps[k] = _mm512_load_pd(lanes[2]);
    }
    const __m512d eight = _mm512_set1_pd(8);
    int n = 0;
    for (; n + 24 <= count; n += 24)
        for (int k = 0; k < 3; ++k) {
            const __m512d value
                = _mm512_add_pd(_mm512_mul_pd(lanesQuotient[k], steps[k]), starts[k]);
            steps[k] = _mm512_sub_pd(steps[k], eight);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + n + 8 * k), nearestBytes(value));
        }
    // n is a multiple of 3: the rest starts on a pixel's first channel.
    fadeDownPlain(quotients, from, to, lastStep - n / 3, out + n, count - n);
}

} // namespace

void initSeamlessKernelsAvx512(SeamlessKernels &kernels)
{
    kernels.fadeAcross = fadeAcrossAvx512;
    kernels.fadeDown = fadeDownAvx512;
}

} // namespace fx
