#include "fx/effects/rounded_mean.h"

#include "fx/effects/cpu_features.h"

#include <immintrin.h>

namespace fx {

namespace detail {

// The conversions back to integers round in the default mode, to nearest with halves to
// even, which is what the scalar form does; the quotients are the same correctly rounded
// floats at every width.
void roundedMeansSse2(const std::uint32_t *high, const std::uint32_t *low, int n, float count,
                      std::uint8_t *out)
{
    const __m128 divisor = _mm_set1_ps(count);
    const auto four = [&](int at) {
        const __m128i sums
            = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(high + at)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(low + at)));
        return _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sums), divisor));
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i first = _mm_packs_epi32(four(i), four(i + 4));
        const __m128i second = _mm_packs_epi32(four(i + 8), four(i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(first, second));
    }
    for (; i < n; ++i)
        out[i] = roundedMean(high[i] - low[i], count);
}

FX_AVX512_BEGIN

// Sixty-four at a time, the last few under a mask, narrowed by packs in registers (a
// narrowing store is slow on some processors); the packs interleave 128-bit lanes, which one
// permute puts back in order.
//
// With an odd count no mean is a half (2 sum = (2k + 1) count needs an even count), so every
// quotient lies at least 1 / (2 count) >= 2^-13 from the nearest half, while sum * (1 /
// count) in floats is within two roundings, 255 * 2^-23 < 2^-15, of it: the multiply rounds
// to the same whole number as the division, which is several times slower. Even counts
// keep the division, for the halves.
template <bool multiply>
FX_AVX512 inline void roundedMeansAvx512By(const std::uint32_t *high, const std::uint32_t *low,
                                           int n, float count, std::uint8_t *out)
{
    const __m512 divisor = _mm512_set1_ps(count);
    const __m512 reciprocal = _mm512_set1_ps(1.0f / count);
    const __m512i inOrder = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (int i = 0; i < n; i += 64) {
        const auto means = [&](int at) FX_AVX512 {
            const __mmask16 lanes = n - at >= 16 ? 0xffff : n <= at ? 0 : (1u << (n - at)) - 1;
            const __m512 sums
                = _mm512_cvtepi32_ps(_mm512_sub_epi32(_mm512_maskz_loadu_epi32(lanes, high + at),
                                                      _mm512_maskz_loadu_epi32(lanes, low + at)));
            return _mm512_cvtps_epi32(multiply ? _mm512_mul_ps(sums, reciprocal)
                                               : _mm512_div_ps(sums, divisor));
        };
        const __m512i words01 = _mm512_packus_epi32(means(i), means(i + 16));
        const __m512i words23 = _mm512_packus_epi32(means(i + 32), means(i + 48));
        const __m512i bytes = _mm512_packus_epi16(words01, words23);
        const __mmask64 lanes
            = n - i >= 64 ? ~std::uint64_t {0} : (std::uint64_t {1} << (n - i)) - 1;
        _mm512_mask_storeu_epi8(out + i, _cvtu64_mask64(lanes),
                                _mm512_permutexvar_epi32(inOrder, bytes));
    }
}

FX_AVX512 void roundedMeansAvx512(const std::uint32_t *high, const std::uint32_t *low, int n,
                                  float count, std::uint8_t *out)
{
    if (static_cast<std::uint32_t>(count) % 2 == 1)
        roundedMeansAvx512By<true>(high, low, n, count, out);
    else
        roundedMeansAvx512By<false>(high, low, n, count, out);
}

FX_AVX512_END

} // namespace detail

void roundedMeans(const std::uint32_t *high, const std::uint32_t *low, int n, float count,
                  std::uint8_t *out)
{
    if (hasAvx512Bw())
        detail::roundedMeansAvx512(high, low, n, count, out);
    else
        detail::roundedMeansSse2(high, low, n, count, out);
}

} // namespace fx
