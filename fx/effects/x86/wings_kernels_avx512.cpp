#include "fx/effects/wings_kernels.h"

#include <immintrin.h>

#include <cstring>

namespace fx {

namespace {

// The plain loop eight columns at a time: the same sums and absolute values. The conversion
// rounds half to even under the default MXCSR, as lrint does, and gives 0x80000000 for a NaN
// or a value of 2^31 or more. Rounding is monotonic and keeps whole numbers, so a value below
// the limit rounds to at most the limit and a value at or past it to at least the limit: one
// unsigned comparison of the rounded value decides as the plain loop's two do.
void landColumnsAvx512(const WingsShifts &shifts, int first, std::uint32_t *landed)
{
    // Locals, not the struct's fields: a store to landed could alias its ints, which the
    // loop would then load again after every store.
    const double *const columnX = shifts.columnX;
    const double *const columnY = shifts.columnY;
    const int width = shifts.width;
    const __m512d rowX = _mm512_set1_pd(shifts.rowX);
    const __m512d rowY = _mm512_set1_pd(shifts.rowY);
    const __m256i widthWhole = _mm256_set1_epi32(width);
    const __m256i heightWhole = _mm256_set1_epi32(shifts.height);
    const __m256i stride = _mm256_set1_epi32(static_cast<int>(shifts.stride));
    const __m256i nowhere = _mm256_set1_epi32(-1);
    int x = first;
    // Two blocks an iteration measured 3-7% faster on the whole effect.
#pragma GCC unroll 2
    for (; x + 8 <= width; x += 8) {
        const __m512d valueX = _mm512_abs_pd(_mm512_add_pd(_mm512_loadu_pd(columnX + x), rowX));
        const __m512d valueY = _mm512_abs_pd(_mm512_add_pd(rowY, _mm512_loadu_pd(columnY + x)));
        const __m256i newX = _mm512_cvtpd_epi32(valueX);
        const __m256i newY = _mm512_cvtpd_epi32(valueY);
        const __mmask8 inside = _mm256_cmplt_epu32_mask(newX, widthWhole)
            & _mm256_cmplt_epu32_mask(newY, heightWhole);
        const __m256i offset = _mm256_add_epi32(
            _mm256_mullo_epi32(newY, stride), _mm256_add_epi32(newX, _mm256_add_epi32(newX, newX)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(landed + x),
                            _mm256_mask_blend_epi32(inside, nowhere, offset));
    }
    landColumnsPlain32(shifts, x, landed);
}

// Sixteen pixels as a 32-byte and a 16-byte copy: plain loads and stores cost half what
// byte-masked ones do here.
inline void copyBlock(const std::uint8_t *from, std::uint8_t *to)
{
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), head);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 32), tail);
}

// Sixteen pixels at a time. A block whose pixels all land here side by side, in visiting
// order, is one 48-byte copy; other blocks move pixel by pixel, skipping lanes outside the
// band, in visiting order, so the last write to a spot still wins.
template <bool Backward>
void moveBlocks(const std::uint8_t *from, const std::uint32_t *landed, int width, std::uint32_t low,
                std::uint32_t span, std::uint8_t *base)
{
    const __m512i run
        = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45);
    const __m512i lowest = _mm512_set1_epi32(static_cast<int>(low));
    const __m512i spanned = _mm512_set1_epi32(static_cast<int>(span));
    const int blocks = width / 16;
    for (int b = 0; b < blocks; ++b) {
        // Backward takes the blocks from the right and leaves the odd columns at the left for
        // last; forward leaves them at the right.
        const int x = Backward ? width - 16 * (b + 1) : 16 * b;
        const std::uint32_t *const at = landed + x;
        const std::uint8_t *const pixels = from + 3 * x;
        const __m512i offsets = _mm512_sub_epi32(_mm512_loadu_si512(at), lowest);
        const unsigned inside = _cvtmask16_u32(_mm512_cmplt_epu32_mask(offsets, spanned));
        if (inside == 0)
            continue;
        if (inside == 0xFFFF) {
            // Side by side, and all 48 bytes in the band: the lanes compare modulo 2^32, so
            // the room left is checked apart.
            const std::uint32_t first = at[0] - low;
            if (span - first >= 48
                && _mm512_cmpeq_epi32_mask(
                       offsets, _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(first)), run))
                    == 0xFFFF) {
                copyBlock(pixels, base + first);
                continue;
            }
            // The offsets come from landed, not from the vector: read back from a vector
            // store, each would wait for it.
            // Unrolled, the loop's own counting costs as much as the copies.
            if (Backward) {
#pragma GCC unroll 16
                for (int j = 15; j >= 0; --j)
                    std::memcpy(base + (at[j] - low), pixels + 3 * j, 3);
            } else {
#pragma GCC unroll 16
                for (int j = 0; j < 16; ++j)
                    std::memcpy(base + (at[j] - low), pixels + 3 * j, 3);
            }
            continue;
        }
        if (Backward)
            for (unsigned lanes = inside; lanes != 0;) {
                const int j = 31 - __builtin_clz(lanes);
                lanes &= ~(1u << j);
                std::memcpy(base + (at[j] - low), pixels + 3 * j, 3);
            }
        else
            for (unsigned lanes = inside; lanes != 0; lanes &= lanes - 1) {
                const int j = __builtin_ctz(lanes);
                std::memcpy(base + (at[j] - low), pixels + 3 * j, 3);
            }
    }
    const int rest = width - 16 * blocks;
    if (Backward)
        moveRowPlain32(from, landed, rest, low, span, base, true);
    else
        moveRowPlain32(from + 3 * (width - rest), landed + (width - rest), rest, low, span, base,
                       false);
}

void moveRowAvx512(const std::uint8_t *from, const std::uint32_t *landed, int width,
                   std::uint32_t low, std::uint32_t span, std::uint8_t *base, bool backward)
{
    if (backward)
        moveBlocks<true>(from, landed, width, low, span, base);
    else
        moveBlocks<false>(from, landed, width, low, span, base);
}

} // namespace

void initWingsKernelsAvx512(WingsKernels &kernels)
{
    kernels.landColumns = landColumnsAvx512;
    kernels.moveRow = moveRowAvx512;
}

} // namespace fx
