/*
 * Iterates each point until it escapes or the steps run out, then writes the palette colour for
 * that outcome. The kernel table starts with the plain routine and is built once, on first use.
 */
#include "fx/effects/fractal_kernels.h"

namespace fx {

namespace {

void paintPointsPlain(const FractalPoints &points, int limit, int count, std::uint8_t *out)
{
    for (int i = 0; i < count; ++i, out += 3) {
        double zx = points.x[i];
        double zy = points.y[i];
        double a = 0;
        double b = 0;
        int step = 0;
        for (; step <= limit && a + b < 4; ++step) {
            a = zx * zx;
            b = zy * zy;
            // Needs the old zx, so it is worked out before zx is overwritten.
            const double nextY = 2 * zx * zy + points.cy[i];
            zx = a - b + points.cx[i];
            zy = nextY;
        }
        // The test before the first step passes always: step counts one test too many.
        const int escaped = step - 1;
        // From 0 with constant 3, the squares reach 9 in the second pass, so step ends at 2 and
        // escaped is 1. A point that stays bounded ends at limit and takes entry 0.
        const std::uint8_t *colour = kFractalPalette[escaped == limit ? 0 : escaped % 16];
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
    }
}

} // namespace

FractalKernels fractalKernelsFor(imaging::SimdLevel level)
{
    FractalKernels kernels {paintPointsPlain};
#if defined(__x86_64__)
    initFractalKernelsX86(kernels, level);
#else
    (void)level;
#endif
    return kernels;
}

const FractalKernels &fractalKernels()
{
    static const FractalKernels kernels = fractalKernelsFor(imaging::activeSimdLevel());
    return kernels;
}

} // namespace fx
