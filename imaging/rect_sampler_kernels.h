#pragma once

#include "imaging/simd_level.h"

#include <cstddef>
#include <cstdint>

namespace imaging::detail {

// The loops of sampleRectangle that take the time. Every level adds in the same order, so
// every processor draws the same bytes.
struct SamplerKernels
{
    // out[i] = weights[0] x rows[0][i] + ... + weights[taps - 1] x rows[taps - 1][i], added in
    // that order from zero, for i < count.
    void (*weighRows)(float *out, const std::uint8_t *const *rows, const float *weights, int taps,
                      std::size_t count);
    // For each target pixel x < width: the taps weights[x * taps + k] over the three floats
    // (blue, green, red) at columns + 3 (first[x] + k), added in order from zero and rounded to
    // bytes at out + 3 x. The float after the last column read must be readable.
    void (*sampleColumns)(const float *columns, const int *first, const float *weights, int taps,
                          int width, std::uint8_t *out);
};

// The kernels of a level: the plain C++ ones unless the level has wider ones.
SamplerKernels samplerKernels(SimdLevel level);

void weighRowsPlain(float *out, const std::uint8_t *const *rows, const float *weights, int taps,
                    std::size_t count);
void sampleColumnsPlain(const float *columns, const int *first, const float *weights, int taps,
                        int width, std::uint8_t *out);

// A sum rounded to a byte: clamped to 0 .. 255, then half up.
inline std::uint8_t samplerByte(float value)
{
    return value <= 0.0f ? 0 : value >= 255.0f ? 255 : std::uint8_t(value + 0.5f);
}

#if defined(__x86_64__)
void initSamplerKernelsX86(SamplerKernels &kernels, SimdLevel level);
#endif

} // namespace imaging::detail
