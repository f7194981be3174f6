#include "fx/effects/fractal.h"
#include "fx/effects/fractal_kernels.h"
#include "imaging/row_view.h"
#include "row_threads_fixture.h"
#include "tests/imaging/simd_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The fractals at every level are checked against the escape rule worked out one point at a
// time, on widths around the 16-point steps, with the row padding watched for stray writes.
namespace {

constexpr std::uint8_t kEscapeColours[16][3]
    = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {255, 255, 0},  {0, 0, 255}, {128, 0, 128},
       {0, 0, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {0, 128, 128},
       {255, 0, 255}, {128, 128, 0},   {0, 255, 255},   {255, 255, 255}};

// The step at which z_{k+1} = z_k^2 + c first leaves the circle of radius 2 (tested on the
// squares of the step before), or limit.
int escapeStepOf(double zx, double zy, double cx, double cy, int limit)
{
    double a = 0;
    double b = 0;
    int steps = 0;
    // Both squares start at 0, so the first pass runs and each later test sees the squares of the
    // previous z. With start 0 and c = (2, 0) the second pass stores a = 4, the third is refused,
    // and steps - 1 gives 1.
    for (int k = 0; k <= limit && a + b < 4; ++k) {
        ++steps;
        a = zx * zx;
        b = zy * zy;
        const double nextY = 2 * zx * zy + cy;
        zx = a - b + cx;
        zy = nextY;
    }
    // A point that never leaves takes limit + 1 passes and gives limit, the same value as one that
    // leaves exactly at limit.
    return steps - 1;
}

std::vector<std::uint8_t> paintedByRule(int width, int height, std::ptrdiff_t stride, int limit,
                                        fx::FractalSet set, const fx::Viewport &viewport,
                                        std::uint8_t padding)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * height, padding);
    const double stepX = (viewport.right - viewport.left) / width;
    const double stepY = (viewport.bottom - viewport.top) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double px = viewport.left + x * stepX;
            const double py = viewport.top + y * stepY;
            // For Julia the pixel is the starting z and c stays at (0, 1); for Mandelbrot z starts
            // at 0 and the pixel is c.
            const int step = set == fx::FractalSet::Julia ? escapeStepOf(px, py, 0, 1, limit)
                                                          : escapeStepOf(0, 0, px, py, limit);
            // limit is tested before the remainder: with limit 40, an inside point would otherwise
            // get entry 40 % 16 = 8 instead of entry 0. Step 17 gets entry 1.
            const std::uint8_t *colour = kEscapeColours[step == limit ? 0 : step % 16];
            for (int c = 0; c < 3; ++c)
                bytes[y * stride + 3 * x + c] = colour[c];
        }
    return bytes;
}

struct FractalCase
{
    int width;
    int height;
    int limit;
    fx::FractalSet set;
    int amount;
};

class FractalPaths : public fxtest::OnRowThreads
{
};

TEST_P(FractalPaths, EveryPathPaintsTheEscapeRule)
{
    std::vector<std::pair<std::string, fx::FractalKernels>> paths;
    for (const imaging::SimdLevel level : simdtest::runnableLevels())
        paths.emplace_back(imaging::simdLevelName(level), fx::fractalKernelsFor(level));
    const FractalCase cases[] = {
        {1, 1, 16, fx::FractalSet::Mandelbrot, 1},    {15, 7, 16, fx::FractalSet::Mandelbrot, 50},
        {16, 5, 16, fx::FractalSet::Julia, 1},        {17, 9, 40, fx::FractalSet::Mandelbrot, 1},
        {33, 20, 16, fx::FractalSet::Julia, 100},     {50, 31, 40, fx::FractalSet::Julia, 30},
        {3, 64, 16, fx::FractalSet::Mandelbrot, 100}, {64, 48, 100, fx::FractalSet::Mandelbrot, 70},
    };
    const int padding = 5;
    const std::uint8_t guard = 0xA5;
    for (const auto &[name, path] : paths)
        for (const FractalCase &c : cases) {
            SCOPED_TRACE(name + " " + std::to_string(c.width) + "x" + std::to_string(c.height)
                         + " limit " + std::to_string(c.limit) + " amount "
                         + std::to_string(c.amount));
            const std::ptrdiff_t stride = 3 * c.width + padding;
            const fx::Viewport viewport = fx::fractalViewport(c.amount);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * c.height, guard);
            fx::detail::fractalWith(path, {bytes.data(), c.width, c.height, stride}, c.limit, c.set,
                                    viewport);
            EXPECT_EQ(bytes,
                      paintedByRule(c.width, c.height, stride, c.limit, c.set, viewport, guard));
        }
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoThreads, FractalPaths, testing::Values(1, 2));

// Escapes worked out by hand, z from 0 with the point as c (the test at each step looks at
// the squares of the step before): c = 2 goes 0, 2, 6 and stops at step 1; c = 1 goes 0, 1,
// 2, 5 and stops at 2; c = 0.5 goes 0, 0.5, 0.75, 1.0625, 1.6289, 3.1533 and stops at 5;
// c = 3i goes 0, 3i, -9 + 3i and stops at 1; 0, -1 and i stay bounded (black).
TEST(FractalKernels, HandWorkedEscapesAtEveryLevel)
{
    const struct
    {
        double cx;
        double cy;
        std::uint8_t colour[3]; // blue, green, red
    } points[] = {
        {2, 0, {128, 0, 0}}, {-2, 0, {128, 0, 0}}, {1, 0, {0, 128, 0}}, {0.5, 0, {128, 0, 128}},
        {0, 3, {128, 0, 0}}, {0, 0, {0, 0, 0}},    {-1, 0, {0, 0, 0}},  {0, 1, {0, 0, 0}},
    };
    double zeros[fx::kFractalPoints] = {};
    double cx[fx::kFractalPoints];
    double cy[fx::kFractalPoints];
    for (int i = 0; i < fx::kFractalPoints; ++i) {
        cx[i] = points[i % 8].cx;
        cy[i] = points[i % 8].cy;
    }
    for (const imaging::SimdLevel level : simdtest::runnableLevels()) {
        std::uint8_t out[3 * fx::kFractalPoints];
        fx::fractalKernelsFor(level).paintPoints({zeros, zeros, cx, cy}, 16, fx::kFractalPoints,
                                                 out);
        for (int i = 0; i < fx::kFractalPoints; ++i)
            EXPECT_TRUE(std::equal(out + 3 * i, out + 3 * i + 3, points[i % 8].colour))
                << "c = " << cx[i] << " + " << cy[i] << "i at " << imaging::simdLevelName(level);
    }
}

} // namespace
