/*
 * Maps each pixel to a point of the complex plane and passes the points in groups of up to sixteen
 * to the kernel that iterates and colours them. Column positions are worked out once and then only
 * read by the row bands, while each band keeps its own row value.
 */
#include "fx/effects/fractal.h"

#include "fx/effects/fractal_kernels.h"

#include "fx/effects/row_bands.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace fx {

namespace detail {

void fractalWith(const FractalKernels &kernels, const imaging::RowView &picture, int iterationLimit,
                 FractalSet set, const Viewport &viewport)
{
    const int limit = std::max(iterationLimit, 16);
    // Dividing by the full size puts column 0 on left and the last column one step short of right.
    const double stepX = (viewport.right - viewport.left) / picture.width;
    const double stepY = (viewport.bottom - viewport.top) / picture.height;
    const bool julia = set == FractalSet::Julia;
    const auto paint = kernels.paintPoints;
    constexpr int kPoints = kFractalPoints;

    // The real part of a point depends only on its column; the padding past the last column
    // is computed and dropped.
    const int paddedWidth = (picture.width + kPoints - 1) / kPoints * kPoints;
    // A width of 20 is padded to 32, so the group starting at column 16 still has sixteen values
    // to read, though only 4 become pixels.
    std::vector<double> columnX(paddedWidth);
    for (int x = 0; x < paddedWidth; ++x)
        columnX[x] = viewport.left + x * stepX;

    forEachRowBand(picture.width, picture.height, [&](int firstRow, int endRow) {
        const imaging::RowView view = picture;
        const double zeros[kPoints] = {};
        double ones[kPoints];
        std::fill(std::begin(ones), std::end(ones), 1.0);
        double rowY[kPoints];
        for (int y = firstRow; y < endRow; ++y) {
            std::fill(std::begin(rowY), std::end(rowY), viewport.top + y * stepY);
            std::uint8_t *out = view.row(y);
            for (int x0 = 0; x0 < view.width; x0 += kPoints, out += 3 * kPoints) {
                const double *pointX = columnX.data() + x0;
                // One iteration serves both sets: the point is the start for Julia, with 0 + 1i
                // added at each step, and the added constant for Mandelbrot.
                paint(julia ? FractalPoints {pointX, rowY, zeros, ones}
                            : FractalPoints {zeros, zeros, pointX, rowY},
                      limit, std::min(kPoints, view.width - x0), out);
            }
        }
    });
}

} // namespace detail

void fractal(const imaging::RowView &picture, int iterationLimit, FractalSet set,
             const Viewport &viewport)
{
    detail::fractalWith(fractalKernels(), picture, iterationLimit, set, viewport);
}

Viewport fractalViewport(int amount)
{
    // Amount 0 gives the corner (-2.25, -1.5) and 100 gives (0.55, -0.6).
    const long double left = 0.028L * amount - 2.25L;
    const long double top = 0.009L * amount - 1.5L;
    return {static_cast<double>(left), static_cast<double>(top), 0.75, 1.5};
}

} // namespace fx
