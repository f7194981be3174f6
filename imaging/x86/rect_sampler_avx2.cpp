/*
 * Resamples 24-bit pixels with weighted sums in two directions. weighRowsAvx2 blends taps rows of
 * bytes into one row of floats, and sampleColumnsAvx2 blends taps neighbouring float pixels into
 * an output pixel and rounds it to bytes. Both work in vector blocks and finish the remainder
 * separately.
 */
#include "imaging/rect_sampler_kernels.h"

#include <immintrin.h>

namespace imaging::detail {
namespace {

__m256 bytesAsFloats(const std::uint8_t *bytes)
{
    return _mm256_cvtepi32_ps(
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(bytes))));
}

// samplerByte on every lane.
__m128i pixelBytes(__m128 sum)
{
    // Clamping comes first, so adding 0.5 and truncating rounds halves up and stays inside 0 to
    // 255: 127.5 becomes 128, 300 becomes 255 and -3 becomes 0.
    const __m128 clamped = _mm_min_ps(_mm_max_ps(sum, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    return _mm_cvttps_epi32(_mm_add_ps(clamped, _mm_set1_ps(0.5f)));
}

} // namespace

void weighRowsAvx2(float *out, const std::uint8_t *const *rows, const float *weights, int taps,
                   std::size_t count)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256 low = _mm256_setzero_ps(), high = _mm256_setzero_ps();
        for (int k = 0; k < taps; ++k) {
            const __m256 weight = _mm256_broadcast_ss(weights + k);
            low = _mm256_add_ps(low, _mm256_mul_ps(weight, bytesAsFloats(rows[k] + i)));
            high = _mm256_add_ps(high, _mm256_mul_ps(weight, bytesAsFloats(rows[k] + i + 8)));
        }
        _mm256_storeu_ps(out + i, low);
        _mm256_storeu_ps(out + i + 8, high);
    }
    for (; i < count; ++i) {
        float sum = 0;
        for (int k = 0; k < taps; ++k)
            sum += weights[k] * float(rows[k][i]);
        out[i] = sum;
    }
}

// Four pixels at a time, each in the low three lanes of its own register (the fourth lane
// holds the next column's blue, unused), their sums running side by side.
void sampleColumnsAvx2(const float *columns, const int *first, const float *weights, int taps,
                       int width, std::uint8_t *out)
{
    // Blue, green, red of the four pixels, from the packed bytes b g r - b g r - ...
    const __m128i threeOfFour
        = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        // Weights lie in runs of taps per output column: with taps 4 and x = 8 the four pixels
        // start at weights 32, 36, 40 and 44.
        const float *weight = weights + std::ptrdiff_t(x) * taps;
        const float *column0 = columns + 3 * std::ptrdiff_t(first[x]);
        const float *column1 = columns + 3 * std::ptrdiff_t(first[x + 1]);
        const float *column2 = columns + 3 * std::ptrdiff_t(first[x + 2]);
        const float *column3 = columns + 3 * std::ptrdiff_t(first[x + 3]);
        __m128 sum0 = _mm_setzero_ps(), sum1 = sum0, sum2 = sum0, sum3 = sum0;
        // Four floats are loaded for a three-float pixel, so the array behind columns must have
        // one readable float after the last pixel used.
        for (int k = 0; k < taps; ++k) {
            sum0 = _mm_add_ps(
                sum0, _mm_mul_ps(_mm_broadcast_ss(weight + k), _mm_loadu_ps(column0 + 3 * k)));
            sum1 = _mm_add_ps(
                sum1,
                _mm_mul_ps(_mm_broadcast_ss(weight + taps + k), _mm_loadu_ps(column1 + 3 * k)));
            sum2 = _mm_add_ps(
                sum2,
                _mm_mul_ps(_mm_broadcast_ss(weight + 2 * taps + k), _mm_loadu_ps(column2 + 3 * k)));
            sum3 = _mm_add_ps(
                sum3,
                _mm_mul_ps(_mm_broadcast_ss(weight + 3 * taps + k), _mm_loadu_ps(column3 + 3 * k)));
        }
        // Both packs saturate, but the three colour values already lie in 0 to 255 and pass
        // unchanged. The result holds four bytes per pixel in pixel order, the fourth coming from
        // the unused lane.
        const __m128i packed
            = _mm_packus_epi16(_mm_packs_epi32(pixelBytes(sum0), pixelBytes(sum1)),
                               _mm_packs_epi32(pixelBytes(sum2), pixelBytes(sum3)));
        const __m128i pixels = _mm_shuffle_epi8(packed, threeOfFour);
        // Twelve bytes are stored as eight and four, since a 16-byte store would run past the end
        // of the row at its last pixels.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 3 * x), pixels);
        const int last = _mm_extract_epi32(pixels, 2);
        __builtin_memcpy(out + 3 * x + 8, &last, 4);
    }
    // first and weights move on by x, but columns stays, because first holds positions counted
    // from its start.
    if (x < width)
        sampleColumnsPlain(columns, first + x, weights + std::ptrdiff_t(x) * taps, taps, width - x,
                           out + 3 * x);
}

} // namespace imaging::detail
