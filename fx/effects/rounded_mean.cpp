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

// Sixteen at a time, the last few under a mask.
FX_AVX512 void roundedMeansAvx512(const std::uint32_t *high, const std::uint32_t *low, int n,
                                  float count, std::uint8_t *out)
{
    const __m512 divisor = _mm512_set1_ps(count);
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = n - i >= 16 ? 0xffff : (1u << (n - i)) - 1;
        const __m512i sums = _mm512_sub_epi32(_mm512_maskz_loadu_epi32(lanes, high + i),
                                              _mm512_maskz_loadu_epi32(lanes, low + i));
        const __m512i means = _mm512_cvtps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(sums), divisor));
        _mm512_mask_cvtusepi32_storeu_epi8(out + i, lanes, means);
    }
}

// Fifteen columns (five pixels) a step. Within a step, adding the lanes 3, 6 and 12 places
// back sums each lane's channel over the step; the sums of the steps before come in as a
// carry that the next step's own totals advance, off the chain of dependent adds.
FX_AVX512 void channelPrefixSumsAvx512(const std::uint16_t *columns, int n, std::uint32_t *prefix)
{
    prefix[0] = prefix[1] = prefix[2] = 0;
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i back3 = _mm512_sub_epi32(lane, _mm512_set1_epi32(3));
    const __m512i back6 = _mm512_sub_epi32(lane, _mm512_set1_epi32(6));
    const __m512i back12 = _mm512_sub_epi32(lane, _mm512_set1_epi32(12));
    // Lane k takes lane 12 + k % 3: the step's total for lane k's channel.
    const __m512i totals
        = _mm512_setr_epi32(12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12);
    __m512i carry = _mm512_setzero_si512();
    int i = 0;
    for (; i + 15 <= n; i += 15) {
        __m512i sums = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(0x7fff, columns + i));
        sums = _mm512_add_epi32(sums, _mm512_maskz_permutexvar_epi32(0xfff8, back3, sums));
        sums = _mm512_add_epi32(sums, _mm512_maskz_permutexvar_epi32(0xffc0, back6, sums));
        sums = _mm512_add_epi32(sums, _mm512_maskz_permutexvar_epi32(0xf000, back12, sums));
        _mm512_mask_storeu_epi32(prefix + i + 3, 0x7fff, _mm512_add_epi32(sums, carry));
        carry = _mm512_add_epi32(carry, _mm512_permutexvar_epi32(totals, sums));
    }
    for (; i < n; ++i)
        prefix[i + 3] = prefix[i] + columns[i];
}

FX_AVX512_END

void channelPrefixSumsScalar(const std::uint16_t *columns, int n, std::uint32_t *prefix)
{
    // Three running sums in registers: through memory each add would wait on a store.
    std::uint32_t blue = prefix[0] = 0;
    std::uint32_t green = prefix[1] = 0;
    std::uint32_t red = prefix[2] = 0;
    int i = 0;
    for (; i + 3 <= n; i += 3) {
        prefix[i + 3] = blue += columns[i];
        prefix[i + 4] = green += columns[i + 1];
        prefix[i + 5] = red += columns[i + 2];
    }
    for (; i < n; ++i)
        prefix[i + 3] = prefix[i] + columns[i];
}

} // namespace detail

void roundedMeans(const std::uint32_t *high, const std::uint32_t *low, int n, float count,
                  std::uint8_t *out)
{
    if (hasAvx512Bw())
        detail::roundedMeansAvx512(high, low, n, count, out);
    else
        detail::roundedMeansSse2(high, low, n, count, out);
}

void channelPrefixSums(const std::uint16_t *columns, int n, std::uint32_t *prefix)
{
    if (hasAvx512Bw())
        detail::channelPrefixSumsAvx512(columns, n, prefix);
    else
        detail::channelPrefixSumsScalar(columns, n, prefix);
}

} // namespace fx
