#pragma once

#include "imaging/simd_level.h"

#include <cstddef>
#include <cstdint>

namespace imaging::detail {

// The loops of sampleRectangle that take the time. Every level adds in the same order, so
// every processor draws the same bytes.
struct SamplerKernels
{
    // sums[i] += weight x row[i] for i < count.
    void (*addWeightedRow)(float *sums, const std::uint8_t *row, float weight, std::size_t count);
    // For each target pixel x < width: the taps weights[x * taps + k] over the four-float
    // columns first[x] + k, rounded to bytes (blue, green, red) at out + 3 x.
    void (*sampleColumns)(const float *columns, const int *first, const float *weights, int taps,
                          int width, std::uint8_t *out);
};

// The kernels of a level: the plain C++ ones unless the level has wider ones.
const SamplerKernels &samplerKernels(SimdLevel level);

} // namespace imaging::detail
