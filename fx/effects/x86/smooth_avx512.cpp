#include "fx/effects/smooth_kernels.h"

#include <immintrin.h>

#include <cstdint>

// Box smoothing's kernels 32 lanes (words) a step. A row's sums at lane i are the running
// sum, channel by channel, of d[i] = row[i + 3r] - row[i - 3r - 3] (bytes outside the row
// are 0): that telescopes to row[i - 3r] + ... + row[i + 3r] in steps of 3, the window cut
// off at the row's ends. Taken modulo 2^16 the running sum gives the window sum exactly,
// since that is below 2^16. At radius 1 the three lanes are simply added.
//
// Narrow window sums are divided by a 16-bit reciprocal (see narrowReciprocalOf), wide ones
// in floats (see means16). Either way every mean is the exact sum rounded once, as the plain
// kernel does.
namespace fx {

namespace {

constexpr int clampTo(int value, int least, int most)
{
    return value < least ? least : value > most ? most : value;
}

using Bytes = std::uint8_t;

constexpr int kLanes = 32; // one step of row sums: 32 words

// Lanes j of a step with 0 <= at + j < n.
inline __mmask32 lanesInside(int at, int n)
{
    const int first = clampTo(-at, 0, kLanes);
    const int end = clampTo(n - at, 0, kLanes);
    if (first >= end)
        return 0;
    const std::uint32_t below = end == kLanes ? ~0u : (1u << end) - 1;
    return below & ~((1u << first) - 1);
}

// 32 bytes of a row from `at` widened to words, 0 outside the row.
inline __m512i wordsAt(const Bytes *row, int at, int n)
{
    const __mmask32 lanes = lanesInside(at, n);
    const __m256i bytes = lanes == ~0u
        ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + at))
        : _mm256_maskz_loadu_epi8(lanes, row + at);
    return _mm512_cvtepu8_epi16(bytes);
}

// The running sums along a row, one step of 32 lanes after another; carries the last three
// lanes (one of each channel) from step to step.
class RowSummer
{
public:
    RowSummer(const Bytes *row, int n, int radius)
        : row_(row)
        , n_(n)
        , ahead_(3 * radius)
        , behind_(3 * radius + 3)
        , carried_(firstWindows(row, n, radius))
        , up3_(_mm512_set_epi16(28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12,
                                11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0))
        , carry_(_mm512_set_epi16(30, 29, 31, 30, 29, 31, 30, 29, 31, 30, 29, 31, 30, 29, 31, 30,
                                  29, 31, 30, 29, 31, 30, 29, 31, 30, 29, 31, 30, 29, 31, 30, 29))
        , zero_(_mm512_setzero_si512())
    { }

    // Before the first step, as the last three lanes of a step before it: the windows of
    // the lanes just left of the row, which hold its first radius pixels.
    static __m512i firstWindows(const Bytes *row, int n, int radius)
    {
        alignas(64) std::uint16_t lanes[kLanes] = {};
        for (int i = 0; i < 3 * radius && i < n; ++i)
            lanes[kLanes - 3 + i % 3]
                = static_cast<std::uint16_t>(lanes[kLanes - 3 + i % 3] + row[i]);
        return _mm512_load_si512(lanes);
    }

    // The sums of lanes at .. at + 31; steps come in order from 0. Unmasked, every byte read
    // must lie in the row.
    template <bool masked> inline __attribute__((always_inline)) __m512i next(int at)
    {
        __m512i sums;
        if constexpr (masked)
            sums
                = _mm512_sub_epi16(wordsAt(row_, at + ahead_, n_), wordsAt(row_, at - behind_, n_));
        else
            sums = _mm512_sub_epi16(_mm512_cvtepu8_epi16(_mm256_loadu_si256(
                                        reinterpret_cast<const __m256i *>(row_ + at + ahead_))),
                                    _mm512_cvtepu8_epi16(_mm256_loadu_si256(
                                        reinterpret_cast<const __m256i *>(row_ + at - behind_))));
        // Running sums over lanes 3 apart within the step: shifts by 3, 6, 12 and 24 lanes
        // (the last three in whole double words).
        sums = _mm512_add_epi16(sums, _mm512_maskz_permutexvar_epi16(~0x7u, up3_, sums));
        sums = _mm512_add_epi16(sums, _mm512_alignr_epi32(sums, zero_, 13));
        sums = _mm512_add_epi16(sums, _mm512_alignr_epi32(sums, zero_, 10));
        sums = _mm512_add_epi16(sums, _mm512_alignr_epi32(sums, zero_, 4));
        // Lane j continues lane 29 + j % 3 of the step before (32 is 2 modulo 3).
        carried_ = _mm512_add_epi16(sums, _mm512_permutexvar_epi16(carry_, carried_));
        return carried_;
    }

private:
    const Bytes *row_;
    int n_;
    int ahead_;
    int behind_;
    __m512i carried_;
    __m512i up3_;
    __m512i carry_;
    __m512i zero_;
};

// A radius of 1 sums its three lanes directly, which takes fewer steps than running sums.
class ThreeLaneSummer
{
public:
    ThreeLaneSummer(const Bytes *row, int n, int)
        : row_(row)
        , n_(n)
    { }

    template <bool masked> inline __attribute__((always_inline)) __m512i next(int at)
    {
        const auto words = [&](int from) {
            if constexpr (masked)
                return wordsAt(row_, from, n_);
            else
                return _mm512_cvtepu8_epi16(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row_ + from)));
        };
        return _mm512_add_epi16(_mm512_add_epi16(words(at - 3), words(at)), words(at + 3));
    }

private:
    const Bytes *row_;
    int n_;
};

void rowSums(const Bytes *row, int n, int radius, std::uint16_t *sums)
{
    RowSummer summer(row, n, radius);
    for (int at = 0; at < n; at += kLanes)
        _mm512_mask_storeu_epi16(sums + at, lanesInside(at, n), summer.next<true>(at));
}

template <bool narrow> void addRowSums(void *windowSums, const std::uint16_t *sums, int n)
{
    if constexpr (narrow) {
        auto *const window = static_cast<std::uint16_t *>(windowSums);
        for (int at = 0; at < n; at += kLanes) {
            const __mmask32 lanes = lanesInside(at, n);
            _mm512_mask_storeu_epi16(window + at, lanes,
                                     _mm512_add_epi16(_mm512_maskz_loadu_epi16(lanes, window + at),
                                                      _mm512_maskz_loadu_epi16(lanes, sums + at)));
        }
        return;
    }
    auto *const window = static_cast<std::int32_t *>(windowSums);
    for (int at = 0; at < n; at += 16) {
        const __mmask16 lanes = static_cast<__mmask16>(lanesInside(at, n));
        const __m512i added = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(lanes, sums + at));
        _mm512_mask_storeu_epi32(
            window + at, lanes,
            _mm512_add_epi32(_mm512_maskz_loadu_epi32(lanes, window + at), added));
    }
}

// Sixteen rounded means. With an odd count no mean is a half (2 sum = (2k + 1) count needs
// an even count), so every quotient lies at least 1 / (2 count) >= 2^-13 from the nearest
// half, while sum * (1 / count) in floats is within two roundings, 255 * 2^-23 < 2^-15, of
// it: the multiply rounds to the same whole number as the division. Otherwise the correctly
// rounded division: a quotient that is not a half lies at least 1 / (2 count) from one, far
// more than the float spacing near 255, so it rounds to a half exactly when the true one is.
// The conversion rounds to nearest with halves to even.
enum class Division { multiply, divide, byLane };

template <Division how>
inline __m512i means16(__m512i sums, __m512 count, __m512 reciprocal, const SmoothDivisor &divisor,
                       int at)
{
    const __m512 value = _mm512_cvtepi32_ps(sums);
    if constexpr (how == Division::multiply)
        return _mm512_cvtps_epi32(_mm512_mul_ps(value, reciprocal));
    else if constexpr (how == Division::divide)
        return _mm512_cvtps_epi32(_mm512_div_ps(value, count));
    else
        return _mm512_cvtps_epi32(_mm512_div_ps(
            value,
            _mm512_mul_ps(_mm512_set1_ps(divisor.rows), _mm512_loadu_ps(divisor.columns + at))));
}

// What means16 and narrowReciprocalOf divide by, in lanes.
struct Means
{
    __m512 counts;
    __m512 reciprocal;
    __m512i half; // (c - 1) / 2
    __m512i magic;
    __m128i shift;
};

// Lanes first .. first + 31: slides their window sums and gives their means as words, in
// the order of _mm512_packus_epi32 of the two halves where wide, else in order.
template <Division how, Entering entering, bool leaving, bool masked, bool narrow, class Summer>
inline __attribute__((always_inline)) __m512i slideStep(const SmoothStep &step, Summer &summer,
                                                        const SmoothDivisor &divisor,
                                                        const Means &means, int first)
{
    const __mmask32 lanes = masked ? lanesInside(first, step.n) : ~0u;
    // Both row sums are at most 41 * 255, so their difference fits in 16 signed bits. The
    // leaving sums are read before the entering ones take their slot.
    const __m512i left = leaving ? _mm512_maskz_loadu_epi16(lanes, step.leavingSums + first)
                                 : _mm512_setzero_si512();
    __m512i entered = _mm512_setzero_si512();
    if constexpr (entering == Entering::bytes) {
        entered = summer.template next<masked>(first);
        _mm512_mask_storeu_epi16(step.slot + first, lanes, entered);
    } else if constexpr (entering == Entering::sums) {
        entered = _mm512_maskz_loadu_epi16(lanes, step.enteringSums + first);
    }
    const __m512i change = _mm512_sub_epi16(entered, left);
    if constexpr (narrow) {
        // Window sums below 2^16 (at most 11 * 11 * 255): words throughout.
        auto *const window = static_cast<std::uint16_t *>(step.window) + first;
        const __m512i sums = _mm512_add_epi16(_mm512_maskz_loadu_epi16(lanes, window), change);
        _mm512_mask_storeu_epi16(window, lanes, sums);
        if constexpr (how == Division::multiply)
            return _mm512_srl_epi16(
                _mm512_mulhi_epu16(_mm512_add_epi16(sums, means.half), means.magic), means.shift);
        const __m512i halves = _mm512_packus_epi32(
            means16<how>(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(sums)), means.counts,
                         means.reciprocal, divisor, first),
            means16<how>(_mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(sums, 1)), means.counts,
                         means.reciprocal, divisor, first + 16));
        return _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), halves);
    }
    __m512i halves[2];
    for (int part = 0; part < 2; ++part) {
        const int at = first + 16 * part;
        auto *const window = static_cast<std::int32_t *>(step.window) + at;
        const auto partLanes = static_cast<__mmask16>(lanes >> (16 * part));
        const __m512i widened = _mm512_cvtepi16_epi32(
            part == 0 ? _mm512_castsi512_si256(change) : _mm512_extracti64x4_epi64(change, 1));
        const __m512i sums = _mm512_add_epi32(_mm512_maskz_loadu_epi32(partLanes, window), widened);
        _mm512_mask_storeu_epi32(window, partLanes, sums);
        halves[part] = means16<how>(sums, means.counts, means.reciprocal, divisor, at);
    }
    return _mm512_packus_epi32(halves[0], halves[1]);
}

template <Division how, Entering entering, bool leaving, bool masked, bool narrow, class Summer>
inline __attribute__((always_inline)) void slideAndDivide(const SmoothStep &row, Summer &summer,
                                                          const SmoothDivisor &rowDivisor,
                                                          const Means &means, int from, int to)
{
    // Copies, which the stores to sums and bytes cannot change, so stay in registers.
    const SmoothStep step = row;
    const SmoothDivisor divisor = rowDivisor;
    // Packing words to bytes interleaves 128-bit lanes; so does packing wide means to words.
    const __m512i inOrder = narrow
        ? _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7)
        : _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (int at = from; at < to; at += 2 * kLanes) {
        const __m512i low
            = slideStep<how, entering, leaving, masked, narrow>(step, summer, divisor, means, at);
        const __m512i high = slideStep<how, entering, leaving, masked, narrow>(
            step, summer, divisor, means, at + kLanes);
        const __m512i words = _mm512_packus_epi16(low, high);
        const __m512i bytes = narrow ? _mm512_permutexvar_epi64(inOrder, words)
                                     : _mm512_permutexvar_epi32(inOrder, words);
        if constexpr (masked) {
            const int left = step.n - at;
            const __mmask64 lanes = left >= 64 ? ~std::uint64_t {0}
                                               : (std::uint64_t {1} << (left > 0 ? left : 0)) - 1;
            _mm512_mask_storeu_epi8(step.out + at, _cvtu64_mask64(lanes), bytes);
        } else {
            _mm512_storeu_si512(step.out + at, bytes);
        }
    }
}

// A row in pairs of steps: masked and divided lane by lane near the ends, where windows
// are cut off or reads would leave the row; between them with whole loads and one count.
template <class Summer, bool narrow, Entering entering, bool leaving>
void smoothRow(const SmoothStep &step, int radius, const SmoothDivisor &divisor)
{
    static const Bytes kNoRow[1] = {};
    const int n = step.n;
    Summer summer(entering == Entering::bytes ? step.entering : kNoRow,
                  entering == Entering::bytes ? n : 0, radius);
    const int pair = 2 * kLanes;
    const int end = (n + pair - 1) / pair * pair;
    const int middleFirst = clampTo((3 * radius + 3 + pair - 1) / pair * pair, 0, end);
    const int middleEnd = clampTo((n - 3 * radius) / pair * pair, middleFirst, end);
    const int count = static_cast<int>(divisor.rows) * (2 * radius + 1);
    const NarrowReciprocal narrowReciprocal = narrowReciprocalOf(count);
    const Means means {_mm512_set1_ps(static_cast<float>(count)),
                       _mm512_set1_ps(1.0f / static_cast<float>(count)),
                       _mm512_set1_epi16(static_cast<short>((count - 1) / 2)),
                       _mm512_set1_epi16(static_cast<short>(narrowReciprocal.magic)),
                       _mm_cvtsi32_si128(narrowReciprocal.shift)};
    slideAndDivide<Division::byLane, entering, leaving, true, narrow>(step, summer, divisor, means,
                                                                      0, middleFirst);
    if (count % 2 == 1 && (!narrow || count <= kLargestNarrowCount))
        slideAndDivide<Division::multiply, entering, leaving, false, narrow>(
            step, summer, divisor, means, middleFirst, middleEnd);
    else
        slideAndDivide<Division::divide, entering, leaving, false, narrow>(
            step, summer, divisor, means, middleFirst, middleEnd);
    slideAndDivide<Division::byLane, entering, leaving, true, narrow>(step, summer, divisor, means,
                                                                      middleEnd, end);
}

template <class Summer, bool narrow>
void smoothRow(const SmoothStep &step, Entering entering, bool leaving, int radius,
               const SmoothDivisor &divisor)
{
    const auto run = [&]<Entering kind>() {
        if (leaving)
            smoothRow<Summer, narrow, kind, true>(step, radius, divisor);
        else
            smoothRow<Summer, narrow, kind, false>(step, radius, divisor);
    };
    if (entering == Entering::bytes)
        run.template operator()<Entering::bytes>();
    else if (entering == Entering::sums)
        run.template operator()<Entering::sums>();
    else
        run.template operator()<Entering::none>();
}

void rowSumsAvx512(const Bytes *row, int n, int radius, std::uint16_t *sums)
{
    rowSums(row, n, radius, sums);
}

void addRowSumsAvx512(void *window, const std::uint16_t *sums, int n, bool narrow)
{
    if (narrow)
        addRowSums<true>(window, sums, n);
    else
        addRowSums<false>(window, sums, n);
}

void slideRowAvx512(const SmoothStep &step, Entering entering, bool leaving, int radius,
                    const SmoothDivisor &divisor)
{
    if (radius == 1)
        smoothRow<ThreeLaneSummer, true>(step, entering, leaving, radius, divisor);
    else if (radius <= kLargestNarrowRadius)
        smoothRow<RowSummer, true>(step, entering, leaving, radius, divisor);
    else
        smoothRow<RowSummer, false>(step, entering, leaving, radius, divisor);
}

} // namespace

void initSmoothKernelsAvx512(SmoothKernels &kernels)
{
    kernels.rowSums = rowSumsAvx512;
    kernels.addRowSums = addRowSumsAvx512;
    kernels.slideRow = slideRowAvx512;
}

} // namespace fx
