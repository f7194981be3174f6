#pragma once

#include "imaging/simd_level.h"

#include <cstdint>

// The kernel of fractal, one table filled once by processor level; the plain one is the
// reference that every other level is tested against.
namespace fx {

// Points painted in one call, at most.
constexpr int kFractalPoints = 16;

// Sixteen colours as blue, green, red bytes.
inline constexpr std::uint8_t kFractalPalette[16][3] = {
    {0, 0, 0}, // black
    {128, 0, 0}, // navy
    {0, 128, 0}, // green
    {255, 255, 0}, // aqua
    {0, 0, 255}, // red
    {128, 0, 128}, // purple
    {0, 0, 128}, // maroon
    {192, 192, 192}, // silver
    {128, 128, 128}, // gray
    {255, 0, 0}, // blue
    {0, 255, 0}, // lime
    {0, 128, 128}, // olive
    {255, 0, 255}, // fuchsia
    {128, 128, 0}, // teal
    {0, 255, 255}, // yellow
    {255, 255, 255}, // white
};

// Where kFractalPoints points start, and the constant added at each step; all four arrays
// hold kFractalPoints values, whatever the count painted.
struct FractalPoints
{
    const double *x;
    const double *y;
    const double *cx;
    const double *cy;
};

struct FractalKernels
{
    // The first count (at most kFractalPoints) points painted to out as pixels: the palette
    // colour of the step at which each escapes, z -> z^2 + c from z = (x, y) until
    // |z|^2 >= 4, the test looking at the squares of the step before; black when none does
    // within limit steps, and limits above 16 cycle through the palette.
    void (*paintPoints)(const FractalPoints &points, int limit, int count, std::uint8_t *out);
};

FractalKernels fractalKernelsFor(imaging::SimdLevel level);
// The table of the level in force, filled on first use.
const FractalKernels &fractalKernels();

#if defined(__x86_64__)
void initFractalKernelsX86(FractalKernels &kernels, imaging::SimdLevel level);
#endif

} // namespace fx
