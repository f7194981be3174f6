/*
 * Holds the portable loops of the two-pass sampler and picks the set for a processor level. The
 * first pass blends source rows into one row of floats, and the second blends columns of that row
 * into target pixels.
 */
#include "imaging/rect_sampler_kernels.h"

namespace imaging::detail {

void weighRowsPlain(float *out, const std::uint8_t *const *rows, const float *weights, int taps,
                    std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        float sum = 0;
        for (int k = 0; k < taps; ++k)
            sum += weights[k] * float(rows[k][i]);
        out[i] = sum;
    }
}

void sampleColumnsPlain(const float *columns, const int *first, const float *weights, int taps,
                        int width, std::uint8_t *out)
{
    for (int x = 0; x < width; ++x) {
        float blue = 0, green = 0, red = 0;
        // Indices count pixels, hence the factor 3; widening before multiplying keeps large
        // offsets out of int range trouble.
        const float *column = columns + 3 * std::ptrdiff_t(first[x]);
        const float *weight = weights + std::ptrdiff_t(x) * taps;
        for (int k = 0; k < taps; ++k) {
            blue += weight[k] * column[3 * k];
            green += weight[k] * column[3 * k + 1];
            red += weight[k] * column[3 * k + 2];
        }
        // Cubic weights can be negative, so sums may leave 0 .. 255 and are clamped only here.
        out[3 * x] = samplerByte(blue);
        out[3 * x + 1] = samplerByte(green);
        out[3 * x + 2] = samplerByte(red);
    }
}

SamplerKernels samplerKernels(SimdLevel level)
{
    // Starting from the plain pair leaves a usable pointer wherever the level replaces nothing.
    SamplerKernels kernels {weighRowsPlain, sampleColumnsPlain};
#if defined(__x86_64__)
    initSamplerKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

} // namespace imaging::detail
