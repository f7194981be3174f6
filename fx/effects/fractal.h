#pragma once

#include "imaging/row_view.h"

namespace fx {

enum class FractalSet { Mandelbrot, Julia };

// The part of the complex plane shown: left and right across, top and bottom down.
struct Viewport
{
    double left;
    double top;
    double right;
    double bottom;
};

// Paints every pixel of picture with the palette colour of the step at which its point
// escapes (black when it never does within iterationLimit steps, raised to 16 if lower).
// Mandelbrot iterates from 0 with the point as constant; Julia from the point with the
// constant i. The picture's former content plays no part.
void fractal(const imaging::RowView &picture, int iterationLimit, FractalSet set,
             const Viewport &viewport);

// The viewport of the "mandelbrot" and "julia" entries: the top-left corner moves toward
// the fixed bottom-right corner (0.75, 1.5) as amount grows.
Viewport fractalViewport(int amount);

struct FractalKernels;

// fractal with the kernels of a given level, for tests.
namespace detail {
void fractalWith(const FractalKernels &kernels, const imaging::RowView &picture, int iterationLimit,
                 FractalSet set, const Viewport &viewport);
} // namespace detail

} // namespace fx
