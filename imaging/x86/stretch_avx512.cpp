#include "imaging/stretch_kernels.h"

#include <immintrin.h>

namespace imaging {

// Eight at a time. Doubles hold every numerator exactly below 2^53, and then the floor of
// their correctly rounded quotient is the integer quotient: a quotient that is not a whole
// number lies at least 1 / denominator from one, more than the rounding can move it.
void columnOffsetsAvx512(int *offsets, std::int64_t first, std::int64_t count, int sourceWidth,
                         std::int64_t length, bool mirrored)
{
    if ((2 * (first + count) + 1) * std::int64_t {sourceWidth} >= (std::int64_t {1} << 53)) {
        columnOffsetsPlain(offsets, first, count, sourceWidth, length, mirrored);
        return;
    }
    const __m512d width = _mm512_set1_pd(sourceWidth);
    const __m512d divisor = _mm512_set1_pd(static_cast<double>(2 * length));
    const __m512d lanes = _mm512_setr_pd(1, 3, 5, 7, 9, 11, 13, 15);
    const __m256i last = _mm256_set1_epi32(sourceWidth - 1);
    for (std::int64_t d = 0; d < count; d += 8) {
        const __m512d numerator = _mm512_mul_pd(
            _mm512_add_pd(_mm512_set1_pd(static_cast<double>(2 * (first + d))), lanes), width);
        __m256i column = _mm512_cvttpd_epi32(_mm512_div_pd(numerator, divisor));
        if (mirrored)
            column = _mm256_sub_epi32(last, column);
        const auto keep = static_cast<__mmask8>(count - d >= 8 ? 0xFF : (1u << (count - d)) - 1);
        _mm256_mask_storeu_epi32(offsets + d, keep,
                                 _mm256_add_epi32(column, _mm256_add_epi32(column, column)));
    }
}

} // namespace imaging
