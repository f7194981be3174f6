#include "fx/effects/fractal.h"

#include "fx/effects/row_bands.h"

#include <algorithm>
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

// Points iterated side by side, one per lane of a vector of two doubles (one register of the
// processor's baseline vector unit); every lane does exactly the scalar arithmetic.
constexpr int kLanes = 2;
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
typedef long long LaneFlags __attribute__((vector_size(kLanes * sizeof(long long))));

bool anyLane(LaneFlags flags)
{
    for (int lane = 0; lane < kLanes; ++lane)
        if (flags[lane])
            return true;
    return false;
}

// For each lane, the index of the first z whose squared magnitude reached 4, or limit when
// none did within limit steps. The test looks at the squares of the step before, so a lane
// whose start lies outside the circle of radius 2 still takes one step and gets 0.
LaneFlags escapeSteps(Lanes zx, Lanes zy, Lanes cx, Lanes cy, int limit)
{
    Lanes a = {};
    Lanes b = {};
    LaneFlags steps = {};
    LaneFlags running = steps - 1; // all lanes (true is -1)
    for (int k = 0; k <= limit; ++k) {
        // A lane stops counting at its first failed test; what it computes after that is
        // never used.
        running &= a + b < 4;
        if (!anyLane(running))
            break;
        steps -= running;
        a = zx * zx;
        b = zy * zy;
        const Lanes nextY = 2 * zx * zy + cy;
        zx = a - b + cx;
        zy = nextY;
    }
    return steps - 1;
}

} // namespace

void fractal(const imaging::RowView &picture, int iterationLimit, FractalSet set,
             const Viewport &viewport)
{
    const int limit = std::max(iterationLimit, 16);
    const double stepX = (viewport.right - viewport.left) / picture.width;
    const double stepY = (viewport.bottom - viewport.top) / picture.height;
    const bool julia = set == FractalSet::Julia;

    const Lanes zeros = {};
    const Lanes ones = zeros + 1;
    Lanes laneOffsets;
    for (int lane = 0; lane < kLanes; ++lane)
        laneOffsets[lane] = lane;
    forEachRowBand(picture.width, picture.height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const Lanes pointY = zeros + (viewport.top + y * stepY);
            std::uint8_t *out = picture.row(y);
            for (int x0 = 0; x0 < picture.width; x0 += kLanes) {
                const Lanes pointX = viewport.left + (x0 + laneOffsets) * stepX;
                const LaneFlags steps = julia ? escapeSteps(pointX, pointY, zeros, ones, limit)
                                              : escapeSteps(zeros, zeros, pointX, pointY, limit);
                const int lanes = std::min(kLanes, picture.width - x0);
                for (int lane = 0; lane < lanes; ++lane, out += 3) {
                    const int m = static_cast<int>(steps[lane]);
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
