#include "fx/effects/brightness_lift.h"

#include "fx/effects/cpu_features.h"
#include "imaging/numeric.h"

#include <immintrin.h>

namespace fx {

namespace {

// (sum * amount + 382) div 765 is Round(sum * amount / 765), with no tie to break since 765 is
// odd; the table's three double operations stay far closer to the exact quotient than the
// 1/1530 by which it misses a half. The constructor checks every sum all the same. Up to this
// amount the dividend fits 32 bits.
constexpr int kMostDividedAmount = 1 << 22;

constexpr int divisionLift(int sum, int amount)
{
    return static_cast<int>((static_cast<std::int64_t>(sum) * amount + 382) / 765);
}

int sumOf(std::uint32_t pixel)
{
    return static_cast<int>((pixel & 0xff) + (pixel >> 8 & 0xff) + (pixel >> 16 & 0xff));
}

} // namespace

BrightnessLift::BrightnessLift(int amount)
    : amount_(amount)
{
    byDivision_ = amount >= 0 && amount <= kMostDividedAmount;
    for (int sum = 0; sum < static_cast<int>(table_.size()); ++sum) {
        table_[sum] = static_cast<int>(imaging::roundHalfEven(sum / 3.0 / 255.0 * amount));
        byDivision_ = byDivision_ && table_[sum] == divisionLift(sum, amount);
    }
}

void BrightnessLift::liftsOf(int y, const std::uint32_t *pixels, int count, int *back) const
{
    if (hasAvx512Bw())
        BrightnessLiftPaths::avx512(*this, y, pixels, count, back);
    else
        BrightnessLiftPaths::plain(*this, y, pixels, count, back);
}

void BrightnessLiftPaths::plain(const BrightnessLift &lift, int y, const std::uint32_t *pixels,
                                int count, int *back)
{
    for (int i = 0; i < count; ++i) {
        const int rise = lift.table_[sumOf(pixels[i])];
        back[i] = rise <= y ? rise : 0;
    }
}

FX_AVX512_BEGIN

// 16 lifts at a time by the division: dividend * 2874540204 >> 41 is dividend div 765 for
// every 32-bit dividend (2874540204 * 765 exceeds 2^41 by 508, under 2^(41 - 32)).
FX_AVX512 void BrightnessLiftPaths::avx512(const BrightnessLift &lift, int y,
                                           const std::uint32_t *pixels, int count, int *back)
{
    if (!lift.byDivision_) {
        plain(lift, y, pixels, count, back);
        return;
    }
    const __m512i byteMask = _mm512_set1_epi32(0xff);
    const __m512i amount = _mm512_set1_epi32(lift.amount_);
    const __m512i half = _mm512_set1_epi32(382);
    const __m512i reciprocal = _mm512_set1_epi64(2874540204ll);
    const __m512i row = _mm512_set1_epi32(y);
    for (int i = 0; i < count; i += 16) {
        const __mmask16 lanes
            = count - i >= 16 ? static_cast<__mmask16>(0xffff) : (1u << (count - i)) - 1;
        const __m512i pixel = _mm512_maskz_loadu_epi32(lanes, pixels + i);
        const __m512i sum = _mm512_add_epi32(
            _mm512_add_epi32(_mm512_and_si512(pixel, byteMask),
                             _mm512_and_si512(_mm512_srli_epi32(pixel, 8), byteMask)),
            _mm512_and_si512(_mm512_srli_epi32(pixel, 16), byteMask));
        const __m512i dividend = _mm512_add_epi32(_mm512_mullo_epi32(sum, amount), half);
        const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(dividend, reciprocal), 41);
        const __m512i odd = _mm512_slli_epi64(
            _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(dividend, 32), reciprocal), 41),
            32);
        const __m512i rise = _mm512_or_si512(even, odd);
        _mm512_mask_storeu_epi32(back + i, lanes,
                                 _mm512_maskz_mov_epi32(_mm512_cmple_epi32_mask(rise, row), rise));
    }
}

FX_AVX512_END

} // namespace fx
