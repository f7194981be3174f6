#include "fx/effects/column_sums.h"

#include "fx/effects/cpu_features.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

namespace fx {

namespace {

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));

} // namespace

// Sixteen at a time. A column holds at most 41 rows of 255, well inside 16 bits.
__attribute__((target_clones("arch=x86-64-v4", "default"))) void
slideColumns(std::uint16_t *columns, const std::uint8_t *entering, const std::uint8_t *leaving,
             int n)
{
    static const std::uint8_t kNone[16] = {};
    const std::size_t step = 16;
    const std::size_t enteringStep = entering ? step : 0;
    const std::size_t leavingStep = leaving ? step : 0;
    const std::uint8_t *in = entering ? entering : kNone;
    const std::uint8_t *out = leaving ? leaving : kNone;
    int i = 0;
    for (; i + 16 <= n; i += 16, in += enteringStep, out += leavingStep) {
        U8x16 added;
        U8x16 removed;
        U16x16 sums;
        std::memcpy(&added, in, sizeof added);
        std::memcpy(&removed, out, sizeof removed);
        std::memcpy(&sums, columns + i, sizeof sums);
        sums += __builtin_convertvector(added, U16x16) - __builtin_convertvector(removed, U16x16);
        std::memcpy(columns + i, &sums, sizeof sums);
    }
    for (; i < n; ++i)
        columns[i] = static_cast<std::uint16_t>(columns[i] + (entering ? entering[i] : 0)
                                                - (leaving ? leaving[i] : 0));
}

namespace detail {

void slideAndSumColumnsScalar(std::uint16_t *columns, const std::uint8_t *entering,
                              const std::uint8_t *leaving, int n, std::uint32_t *prefix)
{
    slideColumns(columns, entering, leaving, n);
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

FX_AVX512_BEGIN

// A row's 32 bytes from `at` widened to words, the last few under a mask; a missing row
// gives zeros.
FX_AVX512 inline __m512i widened(const std::uint8_t *row, int at, __mmask32 lanes)
{
    if (!row)
        return _mm512_setzero_si512();
    const __m256i bytes = lanes == ~0u
        ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + at))
        : _mm256_maskz_loadu_epi8(lanes, row + at);
    return _mm512_cvtepu8_epi16(bytes);
}

// Thirty-two columns a step, the last few under a mask.
FX_AVX512 void slideColumnsAvx512(std::uint16_t *columns, const std::uint8_t *entering,
                                  const std::uint8_t *leaving, int n)
{
    for (int i = 0; i < n; i += 32) {
        const __mmask32 lanes = n - i >= 32 ? ~0u : (1u << (n - i)) - 1;
        const __m512i sums = _mm512_maskz_loadu_epi16(lanes, columns + i);
        _mm512_mask_storeu_epi16(
            columns + i, lanes,
            _mm512_sub_epi16(_mm512_add_epi16(sums, widened(entering, i, lanes)),
                             widened(leaving, i, lanes)));
    }
}

// Lanes first .. end - 1 of a step of fifteen.
inline __mmask16 stepLanes(int first, int end)
{
    first = std::max(first, 0);
    end = std::min(end, 15);
    return first < end ? static_cast<__mmask16>(((1u << end) - 1) & ~((1u << first) - 1)) : 0;
}

// Fifteen columns (five pixels) a step. A channel's running sum at column k is the sum of
// columns k, k - 3, ..., k - 12 plus its running sum at k - 15, which is the same lane of
// the step before: so each step is five loads from 0, 3, 6, 9 and 12 columns back, added
// in 16 bits (five columns of 41 rows of 255 fit), widened once, and one add on the chain
// from step to step. No permutes, which are what limited this loop. Whole loads and stores
// in the middle (the sixteenth lane stored is rewritten by the next step); masks at the
// start, where the columns before the first are zero, and at the end.
FX_AVX512 void channelSumsAvx512(const std::uint16_t *columns, int n, std::uint32_t *prefix)
{
    prefix[0] = prefix[1] = prefix[2] = 0;
    __m512i sums = _mm512_setzero_si512();
    for (int i = 0; i < n; i += 15) {
        __m256i window;
        if (i >= 12 && i + 16 <= n) {
            window = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(columns + i));
#pragma GCC unroll 4
            for (int back = 3; back <= 12; back += 3)
                window = _mm256_add_epi16(
                    window,
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(columns + i - back)));
            sums = _mm512_add_epi32(sums, _mm512_cvtepu16_epi32(window));
            _mm512_storeu_si512(prefix + i + 3, sums);
        } else {
            window = _mm256_maskz_loadu_epi16(stepLanes(0, n - i), columns + i);
            for (int back = 3; back <= 12; back += 3)
                window
                    = _mm256_add_epi16(window,
                                       _mm256_maskz_loadu_epi16(stepLanes(back - i, n - i + back),
                                                                columns + i - back));
            sums = _mm512_add_epi32(sums, _mm512_cvtepu16_epi32(window));
            _mm512_mask_storeu_epi32(prefix + i + 3, stepLanes(0, n - i), sums);
        }
    }
}

FX_AVX512 void slideAndSumColumnsAvx512(std::uint16_t *columns, const std::uint8_t *entering,
                                        const std::uint8_t *leaving, int n, std::uint32_t *prefix)
{
    slideColumnsAvx512(columns, entering, leaving, n);
    channelSumsAvx512(columns, n, prefix);
}

FX_AVX512_END

} // namespace detail

void slideAndSumColumns(std::uint16_t *columns, const std::uint8_t *entering,
                        const std::uint8_t *leaving, int n, std::uint32_t *prefix)
{
    if (hasAvx512Bw())
        detail::slideAndSumColumnsAvx512(columns, entering, leaving, n, prefix);
    else
        detail::slideAndSumColumnsScalar(columns, entering, leaving, n, prefix);
}

} // namespace fx
