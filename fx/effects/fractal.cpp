#include "fx/effects/fractal.h"

#include "fx/effects/entries.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Points iterated side by side: independent chains keep the floating-point unit busy.
constexpr int kLanes = 8;

// For each lane, the index of the first z whose squared magnitude reached 4, or limit when
// none did within limit steps. The test looks at the squares of the step before, so a lane
// whose start lies outside the circle of radius 2 still takes one step and gets 0.
std::array<int, kLanes> escapeSteps(std::array<double, kLanes> zx, std::array<double, kLanes> zy,
                                    const std::array<double, kLanes> &cx,
                                    const std::array<double, kLanes> &cy, int limit)
{
    std::array<double, kLanes> a {};
    std::array<double, kLanes> b {};
    std::array<int, kLanes> steps {};
    std::array<bool, kLanes> running;
    running.fill(true);
    // Every lane runs all limit + 1 steps; a lane stops counting at its first failed test,
    // and what it computes after that is never used.
    for (int k = 0; k <= limit; ++k) {
        for (int lane = 0; lane < kLanes; ++lane) {
            running[lane] = running[lane] && a[lane] + b[lane] < 4;
            steps[lane] += running[lane];
            a[lane] = zx[lane] * zx[lane];
            b[lane] = zy[lane] * zy[lane];
            const double nextY = 2 * zx[lane] * zy[lane] + cy[lane];
            zx[lane] = a[lane] - b[lane] + cx[lane];
            zy[lane] = nextY;
        }
    }
    for (int &step : steps)
        --step;
    return steps;
}

std::array<double, kLanes> filled(double value)
{
    std::array<double, kLanes> lanes;
    lanes.fill(value);
    return lanes;
}

} // namespace

void fractal(const imaging::RowView &picture, int iterationLimit, FractalSet set,
             const Viewport &viewport)
{
    const int limit = std::max(iterationLimit, 16);
    const double stepX = (viewport.right - viewport.left) / picture.width;
    const double stepY = (viewport.bottom - viewport.top) / picture.height;
    const bool julia = set == FractalSet::Julia;

    std::array<double, kLanes> pointX;
    std::array<double, kLanes> pointY;
    const auto zeros = filled(0);
    const auto ones = filled(1);
    for (int y = 0; y < picture.height; ++y) {
        pointY.fill(viewport.top + y * stepY);
        std::uint8_t *out = picture.row(y);
        for (int x0 = 0; x0 < picture.width; x0 += kLanes) {
            for (int lane = 0; lane < kLanes; ++lane)
                pointX[lane] = viewport.left + (x0 + lane) * stepX;
            const auto steps = julia ? escapeSteps(pointX, pointY, zeros, ones, limit)
                                     : escapeSteps(zeros, zeros, pointX, pointY, limit);
            const int lanes = std::min(kLanes, picture.width - x0);
            for (int lane = 0; lane < lanes; ++lane, out += 3) {
                const int m = steps[lane];
                // Limits above 16 cycle through the palette.
                const std::uint8_t *colour = kPalette[m == limit ? 0 : m % 16];
                out[0] = colour[0];
                out[1] = colour[1];
                out[2] = colour[2];
            }
        }
    }
}

Viewport fractalViewport(int amount)
{
    const long double left = 0.028L * amount - 2.25L;
    const long double top = 0.009L * amount - 1.5L;
    return {static_cast<double>(left), static_cast<double>(top), 0.75, 1.5};
}

namespace entry {

void mandelbrot(const Pictures &pictures, int s, int)
{
    fx::fractal(pictures.working, 16, FractalSet::Mandelbrot, fractalViewport(s));
}

void julia(const Pictures &pictures, int s, int)
{
    fx::fractal(pictures.working, 16, FractalSet::Julia, fractalViewport(s));
}

} // namespace entry

} // namespace fx
