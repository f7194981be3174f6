#include "fx/effects/rounded_mean.h"

#include <immintrin.h>

namespace fx {

// The conversions back to integers round in the default mode, to nearest with halves to
// even, which is what the scalar form does; the quotients are the same correctly rounded
// floats at every width.
void roundedMeans(const std::uint32_t *high, const std::uint32_t *low, int n, float count,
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

} // namespace fx
