#include "fx/effects/smooth_kernels.h"

#include <emmintrin.h>

// Box smoothing for processors without AVX-512: the row sums of small radii added eight
// lanes at a time, of larger ones from running sums, and the window sums added and divided
// four or eight lanes at a time.
namespace fx {

namespace {

// Row sums of larger radii as differences of running sums: with Q[k] = row[k] + Q[k - 3], lane
// i's sum is Q[last] - Q[i - 3r - 3] (0 where that lies before the row), last the last byte
// of lane i's channel up to i + 3r: one add a byte where sliding takes an add and a
// subtraction, and the differences eight lanes at a time. 16-bit running sums wrap, and the
// differences still come out right, as every sum fits 16 bits. The running sums are kept on
// the stack for a block of lanes at a time, each block's counted from the first byte its
// lanes reach.
constexpr int kRunningRoom = 4096;

void rowSumsRunning(const std::uint8_t *row, int n, int radius, std::uint16_t *sums)
{
    const int reach = 3 * radius;
    const int block = kRunningRoom - 2 * reach - 8;
    if (block < 1024) {
        rowSumsPlain(row, n, radius, sums);
        return;
    }
    std::uint16_t running[kRunningRoom];
    for (int first = 0; first < n; first += block) {
        const int end = first + block < n ? first + block : n;
        const int from = first - reach - 3 > 0 ? first - reach - 3 : 0;
        const int until = end + reach < n ? end + reach : n;
        const int count = until - from;
        const std::uint8_t *const bytes = row + from;
        // The three channels' running sums stay in registers.
        unsigned blue = 0;
        unsigned green = 0;
        unsigned red = 0;
        int k = 0;
        for (; k + 3 <= count; k += 3) {
            blue += bytes[k];
            green += bytes[k + 1];
            red += bytes[k + 2];
            running[k] = static_cast<std::uint16_t>(blue);
            running[k + 1] = static_cast<std::uint16_t>(green);
            running[k + 2] = static_cast<std::uint16_t>(red);
        }
        for (; k < count; ++k)
            running[k] = static_cast<std::uint16_t>(bytes[k] + (k >= 3 ? running[k - 3] : 0));

        const auto sumAt = [&](int i) {
            const int last = i + reach < n ? i + reach : i + (n - 1 - i) / 3 * 3;
            const int left = i - reach - 3;
            return static_cast<std::uint16_t>(running[last - from]
                                              - (left >= 0 ? running[left - from] : 0));
        };
        // Lanes whose window lies within the row take one subtraction.
        const int wholeFirst = first > reach + 3 ? first : reach + 3 < end ? reach + 3 : end;
        const int wholeEnd = end < n - reach ? end
            : n - reach > wholeFirst         ? n - reach
                                             : wholeFirst;
        int i = first;
        for (; i < wholeFirst; ++i)
            sums[i] = sumAt(i);
        for (; i + 8 <= wholeEnd; i += 8) {
            const __m128i right
                = _mm_loadu_si128(reinterpret_cast<const __m128i *>(running + i + reach - from));
            const __m128i left = _mm_loadu_si128(
                reinterpret_cast<const __m128i *>(running + i - reach - 3 - from));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + i), _mm_sub_epi16(right, left));
        }
        for (; i < end; ++i)
            sums[i] = sumAt(i);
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
        return rowSumsRunning(row, n, radius, sums);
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
        takeAway(step.window, step.leavingSums, step.n, narrow);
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
