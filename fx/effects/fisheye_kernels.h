#pragma once

#include "imaging/simd_level.h"

#include <cstddef>
#include <cstdint>

// The kernel of fisheye, one table filled once by processor level; the plain one is the
// reference that every other level is tested against.
namespace fx {

// The pictures and the lens. Only the upper left quarter is worked out, each pixel drawn
// together with its mirror pixels: the lens is exactly symmetric about its centre. x - centreX is
// exact (whole and half numbers far below 2^23), so column width - x has the negated dx, and the
// square, the root and the divisions give the same distance for both and the negated offset (IEEE
// rounding is symmetric in sign). So one offset serves the four mirror pixels (x, y), (width - x,
// y), (x, height - y), (width - x, height - y) that lie in the picture. centreX - offset is the
// same float as centreX + (-offset).
struct FisheyeQuarter
{
    const std::uint8_t *from; // the source, rows fromStride bytes apart
    std::ptrdiff_t fromStride;
    int fromWidth;
    int fromHeight;
    std::uint8_t *to; // the working picture, rows toStride bytes apart
    std::ptrdiff_t toStride;
    int width;
    int height;
    float centreX;
    float centreY;
    float radius;
};

struct FisheyeKernels
{
    // The pixels of row y (at most height / 2), columns first .. end - 1 (at most
    // width / 2), each with its mirror pixels: the source sampled where the lens sends it,
    // blended from the four neighbouring source pixels, the picture wrapping around.
    void (*lensSpan)(const FisheyeQuarter &quarter, int y, int first, int end);
};

FisheyeKernels fisheyeKernelsFor(imaging::SimdLevel level);
// The table of the level in force, filled on first use.
const FisheyeKernels &fisheyeKernels();

// The reference kernel, which vector kernels also take for the columns they leave.
void lensSpanPlain(const FisheyeQuarter &quarter, int y, int first, int end);
// The first source line of a sample at `position` along an axis of `size` lines, wrapped
// into the picture.
int fisheyeFirstLine(float position, int size);

#if defined(__x86_64__)
void initFisheyeKernelsX86(FisheyeKernels &kernels, imaging::SimdLevel level);
#endif

} // namespace fx
