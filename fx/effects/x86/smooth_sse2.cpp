#include "fx/effects/smooth_kernels.h"

#include <emmintrin.h>

// Box smoothing for processors without AVX-512: the row sums of small radii added eight
// lanes at a time, of larger ones slid along the row with no tests inside the loops, and the
// window sums added and divided four or eight lanes at a time.
namespace fx {

namespace {

// Lanes first to end: each lane's sum is the one three lanes back, plus row[i + reach] where
// kEnters, less row[i - reach - 3] where kLeaves. The three channels' sums stay in registers,
// a pixel a step: read back from the row sums, each step would wait on the last one's store.
template <bool kEnters, bool kLeaves>
void slideSums(const std::uint8_t *row, int first, int end, int reach, std::uint16_t *sums)
{
    int i = first;
    if (i + 3 <= end) {
        int blue = sums[i - 3];
        int green = sums[i - 2];
        int red = sums[i - 1];
        for (; i + 3 <= end; i += 3) {
            const std::uint8_t *const entering = row + i + reach;
            const std::uint8_t *const leaving = row + i - reach - 3;
            if constexpr (kEnters) {
                blue += entering[0];
                green += entering[1];
                red += entering[2];
            }
            if constexpr (kLeaves) {
                blue -= leaving[0];
                green -= leaving[1];
                red -= leaving[2];
            }
            sums[i] = static_cast<std::uint16_t>(blue);
            sums[i + 1] = static_cast<std::uint16_t>(green);
            sums[i + 2] = static_cast<std::uint16_t>(red);
        }
    }
    for (; i < end; ++i) {
        int sum = sums[i - 3];
        if constexpr (kEnters)
            sum += row[i + reach];
        if constexpr (kLeaves)
            sum -= row[i - reach - 3];
        sums[i] = static_cast<std::uint16_t>(sum);
    }
}

int clampTo(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

void rowSumsSliding(const std::uint8_t *row, int n, int radius, std::uint16_t *sums)
{
    const int reach = 3 * radius;
    for (int i = 0; i < 3 && i < n; ++i) {
        int sum = 0;
        for (int j = i; j <= i + reach && j < n; j += 3)
            sum += row[j];
        sums[i] = static_cast<std::uint16_t>(sum);
    }
    // Lanes from `leaves` on lose a byte at their left; from `stops` on gain none at their right.
    const int leaves = clampTo(reach + 3, 3, n < 3 ? 3 : n);
    const int stops = clampTo(n - reach, 3, n < 3 ? 3 : n);
    const int end = n < 3 ? 3 : n;
    if (leaves <= stops) {
        slideSums<true, false>(row, 3, leaves, reach, sums);
        slideSums<true, true>(row, leaves, stops, reach, sums);
        slideSums<false, true>(row, stops, end, reach, sums);
    } else {
        slideSums<true, false>(row, 3, stops, reach, sums);
        slideSums<false, false>(row, stops, leaves, reach, sums);
        slideSums<false, true>(row, leaves, end, reach, sums);
    }
}

// Radii up to 3 add the window's bytes straight, eight lanes at a time: fewer operations
// than sliding, and no lane waits on the one three back.
template <int kRadius> void rowSumsAdded(const std::uint8_t *row, int n, std::uint16_t *sums)
{
    constexpr int kReach = 3 * kRadius;
    // Lanes whose window the row's ends cut off: the bytes that lie in it.
    const auto cutOff = [&](int i) {
        int sum = 0;
        for (int j = i - kReach; j <= i + kReach; j += 3)
            sum += j >= 0 && j < n ? row[j] : 0;
        sums[i] = static_cast<std::uint16_t>(sum);
    };
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i < kReach && i < n; ++i)
        cutOff(i);
    for (; i + 8 <= n - kReach; i += 8) {
        __m128i sum = zero;
        for (int j = i - kReach; j <= i + kReach; j += 3)
            sum = _mm_add_epi16(
                sum,
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(row + j)),
                                  zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + i), sum);
    }
    for (; i < n; ++i)
        cutOff(i);
}

void rowSumsSse2(const std::uint8_t *row, int n, int radius, std::uint16_t *sums)
{
    switch (radius) {
    case 1:
        return rowSumsAdded<1>(row, n, sums);
    case 2:
        return rowSumsAdded<2>(row, n, sums);
    case 3:
        return rowSumsAdded<3>(row, n, sums);
    default:
        return rowSumsSliding(row, n, radius, sums);
    }
}

__m128i load(const void *at)
{
    return _mm_loadu_si128(static_cast<const __m128i *>(at));
}

void store(void *at, __m128i value)
{
    _mm_storeu_si128(static_cast<__m128i *>(at), value);
}

// Four sums divided by their counts, rounded as the plain kernel does: the conversion rounds
// to nearest with halves to even, the same correctly rounded quotients.
__m128i means(__m128i sums, const float *columns, __m128 rows)
{
    const __m128 counts = _mm_mul_ps(rows, _mm_loadu_ps(columns));
    return _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sums), counts));
}

void addRowSumsVector(void *window, const std::uint16_t *sums, int n, bool narrow)
{
    int i = 0;
    if (narrow) {
        auto *const words = static_cast<std::uint16_t *>(window);
        for (; i + 8 <= n; i += 8)
            store(words + i, _mm_add_epi16(load(words + i), load(sums + i)));
        for (; i < n; ++i)
            words[i] = static_cast<std::uint16_t>(words[i] + sums[i]);
    } else {
        auto *const wide = static_cast<std::int32_t *>(window);
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            const __m128i added = load(sums + i);
            store(wide + i, _mm_add_epi32(load(wide + i), _mm_unpacklo_epi16(added, zero)));
            store(wide + i + 4, _mm_add_epi32(load(wide + i + 4), _mm_unpackhi_epi16(added, zero)));
        }
        for (; i < n; ++i)
            wide[i] += sums[i];
    }
}

void takeAway(void *window, const std::uint16_t *sums, int n, bool narrow)
{
    int i = 0;
    if (narrow) {
        auto *const words = static_cast<std::uint16_t *>(window);
        for (; i + 8 <= n; i += 8)
            store(words + i, _mm_sub_epi16(load(words + i), load(sums + i)));
        for (; i < n; ++i)
            words[i] = static_cast<std::uint16_t>(words[i] - sums[i]);
    } else {
        auto *const wide = static_cast<std::int32_t *>(window);
        const __m128i zero = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            const __m128i taken = load(sums + i);
            store(wide + i, _mm_sub_epi32(load(wide + i), _mm_unpacklo_epi16(taken, zero)));
            store(wide + i + 4, _mm_sub_epi32(load(wide + i + 4), _mm_unpackhi_epi16(taken, zero)));
        }
        for (; i < n; ++i)
            wide[i] -= sums[i];
    }
}

// One lane at a time, as the plain kernel does, for the tail.
std::uint8_t meanOf(std::uint32_t sum, float count)
{
    return static_cast<std::uint8_t>(_mm_cvtss_si32(
        _mm_div_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), static_cast<int>(sum)), _mm_set_ss(count))));
}

void divide(const void *window, int n, bool narrow, const SmoothDivisor &divisor, std::uint8_t *out)
{
    const __m128 rows = _mm_set1_ps(divisor.rows);
    const __m128i zero = _mm_setzero_si128();
    const float *const columns = divisor.columns;
    int i = 0;
    if (narrow) {
        const auto *const words = static_cast<const std::uint16_t *>(window);
        for (; i + 16 <= n; i += 16) {
            const __m128i low = load(words + i);
            const __m128i high = load(words + i + 8);
            const __m128i first
                = _mm_packs_epi32(means(_mm_unpacklo_epi16(low, zero), columns + i, rows),
                                  means(_mm_unpackhi_epi16(low, zero), columns + i + 4, rows));
            const __m128i second
                = _mm_packs_epi32(means(_mm_unpacklo_epi16(high, zero), columns + i + 8, rows),
                                  means(_mm_unpackhi_epi16(high, zero), columns + i + 12, rows));
            store(out + i, _mm_packus_epi16(first, second));
        }
        for (; i < n; ++i)
            out[i] = meanOf(words[i], divisor.rows * columns[i]);
    } else {
        const auto *const wide = static_cast<const std::int32_t *>(window);
        for (; i + 16 <= n; i += 16) {
            const __m128i first = _mm_packs_epi32(means(load(wide + i), columns + i, rows),
                                                  means(load(wide + i + 4), columns + i + 4, rows));
            const __m128i second
                = _mm_packs_epi32(means(load(wide + i + 8), columns + i + 8, rows),
                                  means(load(wide + i + 12), columns + i + 12, rows));
            store(out + i, _mm_packus_epi16(first, second));
        }
        for (; i < n; ++i)
            out[i] = meanOf(static_cast<std::uint32_t>(wide[i]), divisor.rows * columns[i]);
    }
}

void slideRowVector(const SmoothStep &step, Entering entering, bool leaving, int radius,
                    const SmoothDivisor &divisor)
{
    const bool narrow = radius <= kLargestNarrowRadius;
    if (leaving)
        takeAway(step.window, step.slot, step.n, narrow);
    if (entering == Entering::bytes)
        rowSumsSse2(step.entering, step.n, radius, step.slot);
    if (entering != Entering::none)
        addRowSumsVector(step.window, entering == Entering::bytes ? step.slot : step.enteringSums,
                         step.n, narrow);
    divide(step.window, step.n, narrow, divisor, step.out);
}

} // namespace

void initSmoothKernelsSse2(SmoothKernels &kernels)
{
    kernels.rowSums = rowSumsSse2;
    kernels.addRowSums = addRowSumsVector;
    kernels.slideRow = slideRowVector;
}

} // namespace fx
