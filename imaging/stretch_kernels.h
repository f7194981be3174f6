#pragma once

#include "imaging/simd_level.h"

#include <cstdint>

// The kernels of the stretch-draw and of the column gather, one table filled once by
// processor level. The plain ones are the reference every other level is tested against.
namespace imaging {

// Sixteen target pixels (fewer at the end) as one permutation of the source bytes from
// `first` on; first < 0 where the sources lie too far apart for one.
struct GatherStep
{
    int first;
    std::uint64_t lowBytes; // source bytes first .. first + 63 to load
    std::uint64_t highBytes; // and first + 64 .. first + 127
};
constexpr int kGatherStepPixels = 16;

struct StretchKernels
{
    // offsets[d] = 3 * floor((2 (first + d) + 1) * sourceWidth / (2 length)) for d < count,
    // counted from the right where mirrored.
    void (*columnOffsets)(int *offsets, std::int64_t first, std::int64_t count, int sourceWidth,
                          std::int64_t length, bool mirrored);
    // Permutation steps for the gather, one per 16 of the count offsets, with 64 indices
    // each; nullptr where the level has no byte permutes.
    void (*planGather)(const int *offsets, int count, GatherStep *steps, std::uint8_t *indices);
    // Target pixels of steps firstStep .. endStep - 1 from their planned permutations
    // (pixel by pixel where a step has none).
    void (*gatherSteps)(const std::uint8_t *in, std::uint8_t *out, const int *offsets, int count,
                        const GatherStep *steps, const std::uint8_t *indices, int firstStep,
                        int endStep);
};

StretchKernels stretchKernelsFor(SimdLevel level);
// The table of the level in force, filled on first use.
const StretchKernels &stretchKernels();

// The reference kernels, which vector kernels also fall back on.
void columnOffsetsPlain(int *offsets, std::int64_t first, std::int64_t count, int sourceWidth,
                        std::int64_t length, bool mirrored);
void gatherPixelsPlain(const std::uint8_t *in, std::uint8_t *out, const int *offsets,
                       int firstPixel, int endPixel);

#if defined(__x86_64__)
void initStretchKernelsX86(StretchKernels &kernels, SimdLevel level);
#endif

} // namespace imaging
