#include "fx/effects/wings_kernels.h"

#include <emmintrin.h>

#include <cstring>

// The wings kernels for processors without AVX-512: landings four columns at a time, and
// pixels moved with one four-byte store where the next pixel lands right beside.
namespace fx {

namespace {

// a * b for each 32-bit lane, modulo 2^32: SSE2 multiplies only the even lanes.
inline __m128i multiplyLanes(__m128i a, __m128i b)
{
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Four rounded values, two from each pair of doubles.
inline __m128i roundFour(__m128d low, __m128d high)
{
    return _mm_unpacklo_epi64(_mm_cvtpd_epi32(low), _mm_cvtpd_epi32(high));
}

// The plain loop four columns at a time: the same sums and absolute values. The conversion
// rounds half to even under the default MXCSR, as lrint does, and gives 0x80000000 for a NaN
// or a value of 2^31 or more. Rounding is monotonic and keeps whole numbers, so a value below
// the limit rounds to at most the limit and a value at or past it to at least the limit: the
// rounded value lies in 0 .. limit - 1 exactly where the plain loop's two tests pass.
void landColumnsSse2(const WingsShifts &shifts, int first, std::uint32_t *landed)
{
    // Locals, not the struct's fields: a store to landed could alias its ints.
    const double *const columnX = shifts.columnX;
    const double *const columnY = shifts.columnY;
    const int width = shifts.width;
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    const __m128d rowX = _mm_set1_pd(shifts.rowX);
    const __m128d rowY = _mm_set1_pd(shifts.rowY);
    const __m128i widthWhole = _mm_set1_epi32(width);
    const __m128i heightWhole = _mm_set1_epi32(shifts.height);
    const __m128i stride = _mm_set1_epi32(static_cast<int>(shifts.stride));
    const __m128i none = _mm_set1_epi32(-1);
    const auto absoluteSum = [&](const double *at, __m128d shift) {
        return _mm_and_pd(_mm_add_pd(_mm_loadu_pd(at), shift), magnitude);
    };
    int x = first;
    for (; x + 4 <= width; x += 4) {
        const __m128i newX
            = roundFour(absoluteSum(columnX + x, rowX), absoluteSum(columnX + x + 2, rowX));
        const __m128i newY
            = roundFour(absoluteSum(columnY + x, rowY), absoluteSum(columnY + x + 2, rowY));
        const __m128i inside = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi32(newX, none), _mm_cmplt_epi32(newX, widthWhole)),
            _mm_and_si128(_mm_cmpgt_epi32(newY, none), _mm_cmplt_epi32(newY, heightWhole)));
        const __m128i offset = _mm_add_epi32(multiplyLanes(newY, stride),
                                             _mm_add_epi32(newX, _mm_add_epi32(newX, newX)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(landed + x),
                         _mm_or_si128(offset, _mm_andnot_si128(inside, none)));
    }
    landColumnsPlain32(shifts, x, landed);
}

inline void copyPixel(const std::uint8_t *from, std::uint8_t *to)
{
    std::uint16_t firstTwo;
    std::memcpy(&firstTwo, from, 2);
    const std::uint8_t third = from[2];
    std::memcpy(to, &firstTwo, 2);
    to[2] = third;
}

// Where the next pixel in visiting order lands right beside, one 4-byte store carries the
// pixel and a byte that the next pixel writes straight after: a third of the stores, and
// never a byte of another band.
void moveRowForward(const std::uint8_t *from, const std::uint32_t *landed, int width,
                    std::uint32_t low, std::uint32_t span, std::uint8_t *base)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t at = landed[x] - low;
        if (at >= span)
            continue;
        const std::uint32_t next = x + 1 < width ? landed[x + 1] - low : span;
        if (next < span && next - at == 3)
            std::memcpy(base + at, from + 3 * x, 4);
        else
            copyPixel(from + 3 * x, base + at);
    }
}

void moveRowBackward(const std::uint8_t *from, const std::uint32_t *landed, int width,
                     std::uint32_t low, std::uint32_t span, std::uint8_t *base)
{
    for (int x = width - 1; x >= 0; --x) {
        const std::uint32_t at = landed[x] - low;
        if (at >= span)
            continue;
        const std::uint32_t next = x > 0 ? landed[x - 1] - low : span;
        if (next < span && at - next == 3)
            std::memcpy(base + at - 1, from + 3 * x - 1, 4);
        else
            copyPixel(from + 3 * x, base + at);
    }
}

void moveRowSse2(const std::uint8_t *from, const std::uint32_t *landed, int width,
                 std::uint32_t low, std::uint32_t span, std::uint8_t *base, bool backward)
{
    if (backward)
        moveRowBackward(from, landed, width, low, span, base);
    else
        moveRowForward(from, landed, width, low, span, base);
}

} // namespace

void initWingsKernelsSse2(WingsKernels &kernels)
{
    kernels.landColumns = landColumnsSse2;
    kernels.moveRow = moveRowSse2;
}

} // namespace fx
