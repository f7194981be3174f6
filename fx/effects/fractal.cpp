#include "fx/effects/fractal.h"

#include "fx/effects/row_bands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace fx {

namespace {

// Sixteen colours as blue, green, red bytes.
constexpr std::uint8_t kPalette[16][3] = {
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

// Points iterated side by side, one per lane of a vector of doubles; every lane does exactly
// the scalar arithmetic (IEEE multiplies, adds and compares, no contraction), so the lanes
// and the instruction set change the speed, never a pixel. Several vectors go through each
// step together: their chains of multiplies and adds are independent, so the processor
// overlaps them. With AVX-512 each vector is one register, with AVX2 two, else four.
constexpr int kLanes = 8;
constexpr int kVectors = 2;
constexpr int kPoints = kLanes * kVectors;
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
typedef long long LaneFlags __attribute__((vector_size(kLanes * sizeof(long long))));

// Where kPoints points start, and the constant added at each step.
struct Points
{
    const double *x;
    const double *y;
    const double *cx;
    const double *cy;
};

// For each point, the index of the first z whose squared magnitude reached 4, or limit when
// none did within limit steps. The test looks at the squares of the step before, so a point
// whose start lies outside the circle of radius 2 still takes one step and gets 0.
__attribute__((target_clones("avx512f", "avx2", "default"))) void
escapeSteps(const Points &points, int limit, long long (&stepsOut)[kPoints])
{
    Lanes zx[kVectors], zy[kVectors], cx[kVectors], cy[kVectors];
    Lanes a[kVectors] = {};
    Lanes b[kVectors] = {};
    LaneFlags steps[kVectors];
    LaneFlags running[kVectors];
    _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
    {
        std::memcpy(&zx[v], points.x + kLanes * v, sizeof(Lanes));
        std::memcpy(&zy[v], points.y + kLanes * v, sizeof(Lanes));
        std::memcpy(&cx[v], points.cx + kLanes * v, sizeof(Lanes));
        std::memcpy(&cy[v], points.cy + kLanes * v, sizeof(Lanes));
        steps[v] = LaneFlags {};
        running[v] = steps[v] - 1; // all lanes (true is -1)
    }
    for (int k = 0; k <= limit; ++k) {
        // A lane stops counting at its first failed test; what it computes after that is
        // never used.
        LaneFlags anyRunning = {};
        _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
        {
            running[v] &= a[v] + b[v] < 4;
            anyRunning |= running[v];
        }
        // Looking across the lanes costs more than a step: only every fourth step asks
        // whether all points have escaped.
        if (k % 4 == 3) {
            bool any = false;
            for (int lane = 0; lane < kLanes; ++lane)
                any = any || anyRunning[lane];
            if (!any)
                break;
        }
        _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
        {
            steps[v] -= running[v];
            a[v] = zx[v] * zx[v];
            b[v] = zy[v] * zy[v];
            const Lanes nextY = 2 * zx[v] * zy[v] + cy[v];
            zx[v] = a[v] - b[v] + cx[v];
            zy[v] = nextY;
        }
    }
    _Pragma("GCC unroll 4") for (int v = 0; v < kVectors; ++v)
    {
        steps[v] -= 1;
        std::memcpy(stepsOut + kLanes * v, &steps[v], sizeof(LaneFlags));
    }
}

} // namespace

void fractal(const imaging::RowView &picture, int iterationLimit, FractalSet set,
             const Viewport &viewport)
{
    const int limit = std::max(iterationLimit, 16);
    const double stepX = (viewport.right - viewport.left) / picture.width;
    const double stepY = (viewport.bottom - viewport.top) / picture.height;
    const bool julia = set == FractalSet::Julia;

    // The real part of a point depends only on its column; the padding past the last column
    // is computed and dropped.
    const int paddedWidth = (picture.width + kPoints - 1) / kPoints * kPoints;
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
            for (int x0 = 0; x0 < view.width; x0 += kPoints) {
                const double *pointX = columnX.data() + x0;
                long long steps[kPoints];
                escapeSteps(julia ? Points {pointX, rowY, zeros, ones}
                                  : Points {zeros, zeros, pointX, rowY},
                            limit, steps);
                const int count = std::min(kPoints, view.width - x0);
                for (int i = 0; i < count; ++i, out += 3) {
                    const int m = static_cast<int>(steps[i]);
                    // Limits above 16 cycle through the palette.
                    const std::uint8_t *colour = kPalette[m == limit ? 0 : m % 16];
                    out[0] = colour[0];
                    out[1] = colour[1];
                    out[2] = colour[2];
                }
            }
        }
    });
}

Viewport fractalViewport(int amount)
{
    const long double left = 0.028L * amount - 2.25L;
    const long double top = 0.009L * amount - 1.5L;
    return {static_cast<double>(left), static_cast<double>(top), 0.75, 1.5};
}

} // namespace fx
