#include "imaging/rect_sampler_kernels.h"

#include <cstring>

namespace imaging::detail {
namespace {

// One body per kernel, compiled once as it stands and once for AVX2.
[[gnu::always_inline]] inline void addWeightedRowBody(float *sums, const std::uint8_t *row,
                                                      float weight, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        sums[i] += weight * float(row[i]);
}

inline std::uint8_t toByte(float value)
{
    return value <= 0.0f ? 0 : value >= 255.0f ? 255 : std::uint8_t(value + 0.5f);
}

using Pixel = float __attribute__((vector_size(16)));

// Columns hold four floats each (blue, green, red, unused) so one pixel's taps add up as one
// vector.
[[gnu::always_inline]] inline void sampleColumnsBody(const float *columns, const int *first,
                                                     const float *weights, int taps, int width,
                                                     std::uint8_t *out)
{
    for (int x = 0; x < width; ++x) {
        Pixel sum = {0, 0, 0, 0};
        const float *column = columns + 4 * std::ptrdiff_t(first[x]);
        const float *weight = weights + std::ptrdiff_t(x) * taps;
        for (int k = 0; k < taps; ++k) {
            Pixel value;
            std::memcpy(&value, column + 4 * k, sizeof value);
            sum += weight[k] * value;
        }
        out[3 * x] = toByte(sum[0]);
        out[3 * x + 1] = toByte(sum[1]);
        out[3 * x + 2] = toByte(sum[2]);
    }
}

void addWeightedRowPlain(float *sums, const std::uint8_t *row, float weight, std::size_t count)
{
    addWeightedRowBody(sums, row, weight, count);
}

void sampleColumnsPlain(const float *columns, const int *first, const float *weights, int taps,
                        int width, std::uint8_t *out)
{
    sampleColumnsBody(columns, first, weights, taps, width, out);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void addWeightedRowAvx2(float *sums, const std::uint8_t *row,
                                                        float weight, std::size_t count)
{
    addWeightedRowBody(sums, row, weight, count);
}

__attribute__((target("avx2"))) void sampleColumnsAvx2(const float *columns, const int *first,
                                                       const float *weights, int taps, int width,
                                                       std::uint8_t *out)
{
    sampleColumnsBody(columns, first, weights, taps, width, out);
}
#endif

} // namespace

const SamplerKernels &samplerKernels(SimdLevel level)
{
    static const SamplerKernels plain {addWeightedRowPlain, sampleColumnsPlain};
#if defined(__x86_64__)
    static const SamplerKernels avx2 {addWeightedRowAvx2, sampleColumnsAvx2};
    if (level >= SimdLevel::Avx2)
        return avx2;
#endif
    (void)level;
    return plain;
}

} // namespace imaging::detail
