/*
 * Computes lifts 16 pixels at a time, each the pixel's channel sum times the table's amount over
 * 765, rounded, or 0 where that exceeds the row number.
 */
#include "fx/effects/column_kernels.h"

#include <immintrin.h>

namespace fx {

namespace {

// 16 lifts at a time by the division: dividend * 2874540204 >> 41 is dividend div 765 for
// every 32-bit dividend (2874540204 * 765 exceeds 2^41 by 508, under 2^(41 - 32)).
void liftsAvx512(const LiftTable &lift, int y, const std::uint32_t *pixels, int count, int *back)
{
    // The reciprocal below serves only the division rule.
    if (!lift.byDivision) {
        liftsPlain(lift, y, pixels, count, back);
        return;
    }
    const __m512i byteMask = _mm512_set1_epi32(0xff);
    const __m512i amount = _mm512_set1_epi32(lift.amount);
    const __m512i half = _mm512_set1_epi32(382);
    const __m512i reciprocal = _mm512_set1_epi64(2874540204ll);
    const __m512i row = _mm512_set1_epi32(y);
    for (int i = 0; i < count; i += 16) {
        // A short tail gets a partial mask: 5 pixels left give 0x1f, so neither load nor store
        // touches memory past count.
        const __mmask16 lanes
            = count - i >= 16 ? static_cast<__mmask16>(0xffff) : (1u << (count - i)) - 1;
        const __m512i pixel = _mm512_maskz_loadu_epi32(lanes, pixels + i);
        const __m512i sum = _mm512_add_epi32(
            _mm512_add_epi32(_mm512_and_si512(pixel, byteMask),
                             _mm512_and_si512(_mm512_srli_epi32(pixel, 8), byteMask)),
            _mm512_and_si512(_mm512_srli_epi32(pixel, 16), byteMask));
        // Adding 382 rounds to nearest: sum 300 with amount 10 gives 3382, and 3382 div 765 is 4.
        const __m512i dividend = _mm512_add_epi32(_mm512_mullo_epi32(sum, amount), half);
        // The multiply reads only the even 32-bit lanes, so the odd ones are shifted down,
        // multiplied apart and shifted back; each quotient fits 32 bits, so OR can join them.
        const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(dividend, reciprocal), 41);
        const __m512i odd = _mm512_slli_epi64(
            _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(dividend, 32), reciprocal), 41),
            32);
        const __m512i rise = _mm512_or_si512(even, odd);
        _mm512_mask_storeu_epi32(back + i, lanes,
                                 _mm512_maskz_mov_epi32(_mm512_cmple_epi32_mask(rise, row), rise));
    }
}

} // namespace

void initColumnKernelsAvx512(ColumnKernels &kernels)
{
    kernels.lifts = liftsAvx512;
}

} // namespace fx
