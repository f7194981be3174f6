#include "fx/effects/seamless.h"

#include "fx/effects/cpu_features.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

namespace fx {

namespace {

// nearest((to - from) / steps * i + from) in double precision, the quotient of every
// difference -255 .. 255 worked out once per fade instead of once per channel. The AVX-512
// paths take the same quotients, multiply and add as separate steps, and convert in the
// default rounding mode as lrint does, so every value is the same.
class Fade
{
public:
    explicit Fade(int steps)
    {
        for (int d = -255; d <= 255; ++d)
            quotient_[d + 255] = static_cast<double>(d) / steps;
    }

    std::uint8_t at(int from, int to, int i) const
    {
        const double value = quotient_[to - from + 255] * i + from;
        return imaging::ClampByte(static_cast<int>(imaging::roundHalfEven(value)));
    }

    // out[k] = at(from[k], to[k], i) for k < count.
    void across(const std::uint8_t *from, const std::uint8_t *to, int i, std::uint8_t *out,
                int count) const
    {
        int k = hasAvx512Bw() ? acrossBlocks(from, to, i, out, count) : 0;
        for (; k < count; ++k)
            out[k] = at(from[k], to[k], i);
    }

    // Pixels whose steps count down from lastStep: out[n] = at(from[c], to[c], lastStep - n / 3)
    // with c = n % 3, for n < count.
    void downPixels(const std::uint8_t *from, const std::uint8_t *to, int lastStep,
                    std::uint8_t *out, int count) const
    {
        int n = hasAvx512Bw() ? downPixelBlocks(from, to, lastStep, out, count) : 0;
        for (; n < count; ++n)
            out[n] = at(from[n % 3], to[n % 3], lastStep - n / 3);
    }

private:
    FX_AVX512_BEGIN

    // Eight values rounded in the default mode, as lrint does, in the low eight bytes.
    FX_AVX512 static __m128i nearestBytes(__m512d values)
    {
        return _mm256_cvtusepi32_epi8(
            _mm256_max_epi32(_mm512_cvtpd_epi32(values), _mm256_setzero_si256()));
    }

    // Eight values of the fade from `start` to `end` at `step`.
    FX_AVX512 __m512d faded(__m256i start, __m256i end, __m512d step) const
    {
        const __m256i index
            = _mm256_add_epi32(_mm256_sub_epi32(end, start), _mm256_set1_epi32(255));
        const __m512d quotient = _mm512_i32gather_pd(index, quotient_, 8);
        return _mm512_add_pd(_mm512_mul_pd(quotient, step), _mm512_cvtepi32_pd(start));
    }

    // Sixteen at a time; returns how many it has done.
    FX_AVX512 int acrossBlocks(const std::uint8_t *from, const std::uint8_t *to, int i,
                               std::uint8_t *out, int count) const
    {
        const __m512d step = _mm512_set1_pd(i);
        int k = 0;
        for (; k + 16 <= count; k += 16) {
            const __m512i start = _mm512_cvtepu8_epi32(
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k)));
            const __m512i end
                = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(to + k)));
            const __m512d low
                = faded(_mm512_castsi512_si256(start), _mm512_castsi512_si256(end), step);
            const __m512d high = faded(_mm512_extracti64x4_epi64(start, 1),
                                       _mm512_extracti64x4_epi64(end, 1), step);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k),
                             _mm_unpacklo_epi64(nearestBytes(low), nearestBytes(high)));
        }
        return k;
    }

    // 24 bytes (eight pixels) at a time, a register of eight per third; the channel of each
    // lane repeats every 24 bytes, and its step falls by eight.
    FX_AVX512 int downPixelBlocks(const std::uint8_t *from, const std::uint8_t *to, int lastStep,
                                  std::uint8_t *out, int count) const
    {
        __m512d quotients[3];
        __m512d starts[3];
        __m512d steps[3];
        for (int k = 0; k < 3; ++k) {
            alignas(64) double lanes[3][8];
            for (int j = 0; j < 8; ++j) {
                const int n = 8 * k + j;
                const int c = n % 3;
                lanes[0][j] = quotient_[to[c] - from[c] + 255];
                lanes[1][j] = from[c];
                lanes[2][j] = lastStep - n / 3;
            }
            quotients[k] = _mm512_load_pd(lanes[0]);
            starts[k] = _mm512_load_pd(lanes[1]);
            steps[k] = _mm512_load_pd(lanes[2]);
        }
        const __m512d eight = _mm512_set1_pd(8);
        int n = 0;
        for (; n + 24 <= count; n += 24)
            for (int k = 0; k < 3; ++k) {
                const __m512d value
                    = _mm512_add_pd(_mm512_mul_pd(quotients[k], steps[k]), starts[k]);
                steps[k] = _mm512_sub_pd(steps[k], eight);
                _mm_storel_epi64(reinterpret_cast<__m128i *>(out + n + 8 * k), nearestBytes(value));
            }
        return n;
    }

    FX_AVX512_END

    double quotient_[511];
};

void fadeTopBand(const imaging::RowView &working, int band)
{
    if (band <= 1)
        return;
    const Fade fade(band);
    const int rowBytes = 3 * working.width;
    const std::uint8_t *top = working.row(0);
    const std::uint8_t *end = working.row(band);
    // Rows 1 .. band - 1 read only rows 0 and band.
    forEachRowBand(working.width, band - 1, [&](int first, int last) {
        for (int y = first + 1; y < last + 1; ++y)
            fade.across(top, end, y, working.row(y), rowBytes);
    });
}

// Steps band - 1 down to 1 of each channel's fade from the first pixel to pixel W - band go
// to pixels W - band up to W - 2, all from the unchanged ends; the first pixel is copied onto
// the last.
void fadeRightBand(std::uint8_t *row, int width, int band, const Fade &fade)
{
    std::uint8_t from[3];
    std::memcpy(from, row, 3);
    std::memcpy(row + 3 * (width - 1), from, 3);
    if (band <= 1)
        return;
    std::uint8_t to[3];
    std::memcpy(to, row + 3 * (width - band), 3);
    fade.downPixels(from, to, band - 1, row + 3 * (width - band), 3 * (band - 1));
}

} // namespace

void seamless(const imaging::RowView &working, int divisor)
{
    const int width = working.width;
    const int height = working.height;
    if (width == 0 || height == 0 || divisor < 2)
        return;
    const int bandHeight = height / divisor;
    const int bandWidth = width / divisor;

    std::memmove(working.row(0), working.row(height - 1), 3 * width);
    fadeTopBand(working, bandHeight);
    const Fade rightFade(std::max(bandWidth, 1));
    forEachRowBand(width, height, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            fadeRightBand(working.row(y), width, bandWidth, rightFade);
    });
}

} // namespace fx
