/*
 * Copies scattered 24-bit pixels sixteen at a time with AVX-512 VBMI byte permutes.
 * planGatherAvx512Vbmi turns column offsets into steps and index bytes, and gatherStepsAvx512Vbmi
 * then applies that plan to a row. The two must see the same offsets and count, because the number
 * of pixels in the final step is worked out again from count.
 */
#include "imaging/stretch_kernels.h"

#include <immintrin.h>

namespace imaging {

namespace {

// A mask of the low count bits, for example 7 for 3. Shifting a 64-bit value by 64 is undefined,
// so full masks are a case of their own; negative counts, as from span - 64, give an empty mask.
std::uint64_t firstBytes(int count)
{
    return count <= 0 ? 0 : count >= 64 ? ~std::uint64_t {0} : (std::uint64_t {1} << count) - 1;
}

} // namespace

// Each step's permutation: byte 3 i + k takes source byte offset[i] - first + k, first being
// the step's lowest offset. A step whose pixels lie more than 128 bytes apart stays plain.
void planGatherAvx512Vbmi(const int *offsets, int count, GatherStep *steps, std::uint8_t *indices)
{
    // Repeats the low byte of each 32-bit lane three times, once per colour byte.
    const __m512i spread = _mm512_set_epi8(
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 60, 60, 56, 56, 56, 52, 52, 52, 48, 48,
        48, 44, 44, 44, 40, 40, 40, 36, 36, 36, 32, 32, 32, 28, 28, 28, 24, 24, 24, 20, 20, 20, 16,
        16, 16, 12, 12, 12, 8, 8, 8, 4, 4, 4, 0, 0, 0);
    const __m512i byteOfPixel
        = _mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0,
                          2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2,
                          1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0, 2, 1, 0);
    const int stepCount = (count + kGatherStepPixels - 1) / kGatherStepPixels;
    for (int step = 0; step < stepCount; ++step) {
        const int firstPixel = step * kGatherStepPixels;
        const int pixels
            = count - firstPixel < kGatherStepPixels ? count - firstPixel : kGatherStepPixels;
        // Keeps a short last step from reading past the offsets, and idle lanes out of the minimum
        // and maximum below.
        const auto lanes = static_cast<__mmask16>((1u << pixels) - 1);
        const __m512i at = _mm512_maskz_loadu_epi32(lanes, offsets + firstPixel);
        const int lowest = _mm512_mask_reduce_min_epi32(lanes, at);
        // The + 3 covers the bytes of the farthest pixel: offsets 30 to 60 span 33 bytes.
        const int span = _mm512_mask_reduce_max_epi32(lanes, at) - lowest + 3;
        GatherStep &s = steps[step];
        if (span > 128) {
            s.first = -1;
            continue;
        }
        s.first = lowest;
        s.lowBytes = firstBytes(span);
        s.highBytes = firstBytes(span - 64);
        // At most 125 in the lanes in use, so with 2 added the index still fits the 128 bytes of
        // two registers. Offsets 30 and 36 give indices 0 1 2 6 7 8.
        const __m512i relative = _mm512_sub_epi32(at, _mm512_set1_epi32(lowest));
        _mm512_storeu_si512(
            indices + step * 64,
            _mm512_add_epi8(_mm512_permutexvar_epi8(spread, relative), byteOfPixel));
    }
}

void gatherStepsAvx512Vbmi(const std::uint8_t *in, std::uint8_t *out, const int *offsets, int count,
                           const GatherStep *steps, const std::uint8_t *indices, int firstStep,
                           int endStep)
{
    for (int step = firstStep; step < endStep; ++step) {
        const int firstPixel = step * kGatherStepPixels;
        const int pixels
            = count - firstPixel < kGatherStepPixels ? count - firstPixel : kGatherStepPixels;
        const GatherStep &s = steps[step];
        if (s.first < 0) {
            gatherPixelsPlain(in, out, offsets, firstPixel, firstPixel + pixels);
            continue;
        }
        // Masked loads read only the bytes the step names: none past the source row.
        const std::uint8_t *from = in + s.first;
        const __m512i low = _mm512_maskz_loadu_epi8(s.lowBytes, from);
        const __m512i high = _mm512_maskz_loadu_epi8(s.highBytes, from + 64);
        const __m512i index = _mm512_loadu_si512(indices + step * 64);
        // A step of 5 pixels writes 15 bytes and a full one 48, so nothing beyond the row's pixels
        // is touched.
        _mm512_mask_storeu_epi8(out + 3 * firstPixel, firstBytes(3 * pixels),
                                _mm512_permutex2var_epi8(low, index, high));
    }
}

} // namespace imaging
