#include "fx/effects/warp.h"

#include "fx/effects/brightness_lift.h"
#include "fx/effects/column_drops.h"
#include "fx/effects/column_scatter.h"
#include "fx/effects/noise_draws.h"
#include "fx/effects/picture_buffer.h"
#include "fx/effects/random_jump.h"
#include "fx/effects/row_bands.h"
#include "imaging/column_gather.h"
#include "imaging/numeric.h"
#include "imaging/random.h"
#include "imaging/whole_pixel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

namespace fx {

using imaging::RowView;
using std::uint8_t;

void wave(const RowView &working, int amplitude, WaveMode mode, int multiplier)
{
    // An amplitude of 0 moves nothing (and would leave the frequency undefined).
    if (amplitude <= 0)
        return;
    const int lowestSourceRow = working.height - 1 - 2 * amplitude;
    if (lowestSourceRow < amplitude)
        return;

    // The drop of column x depends only on x: amplitude plus the wave value of column x - 1.
    const double frequency = (std::numbers::pi / 2) / amplitude;
    std::vector<int> drop(working.width);
    long previous = 0;
    for (int x = 0; x < working.width; ++x) {
        drop[x] = amplitude + static_cast<int>(previous);
        const double angle = frequency * x;
        const double sine = amplitude * std::sin(angle);
        switch (mode) {
        case WaveMode::Sine:
            previous = imaging::roundHalfEven(sine);
            break;
        case WaveMode::SineCosine:
            previous = imaging::roundHalfEven(sine * std::cos(angle));
            break;
        case WaveMode::Inference:
            previous = imaging::roundHalfEven(sine * std::sin(multiplier * frequency * x));
            break;
        }
    }

    // Every drop lies in 0 .. 2 x amplitude: pixels only move down their own column, so bands
    // of columns run side by side.
    forEachColumnBand(working.width, working.height, [&](int first, int end) {
        dropColumns(working, drop.data(), amplitude, lowestSourceRow, first, end);
    });
}

void shear(const RowView &working, int amount)
{
    const int width = working.width;
    if (width <= 0)
        return;
    const long double slant = amount / 100.0L;
    const long double squeeze = width / (slant * working.height + width);

    // Pixel x of a row shifted by o lands on column Round((o + x) x squeeze); o grows with
    // the row, so one table of landing columns serves every row.
    const long highestShift = imaging::roundHalfEven(slant * (working.height - 1));
    std::vector<int> landing(static_cast<std::size_t>(width + highestShift));
    for (std::size_t n = 0; n < landing.size(); ++n) {
        // On pictures much higher than wide the last pixels can round to one column past
        // the edge; they go to the last column.
        const long column = imaging::roundHalfEven(static_cast<long double>(n) * squeeze);
        landing[n] = static_cast<int>(std::min<long>(column, width - 1));
    }

    // The landing columns climb by at most one a pixel (squeeze <= 1), so a row's pixels
    // cover the columns landing[shift] .. landing[shift + width - 1] and each of those
    // shows the last pixel that lands on it: pixel n - shift for the last n with
    // landing[n] = c, one table for every row. The last column takes the row's last pixel
    // even where later n land on it too. The other columns stay white.
    std::vector<int> lastOn(landing.empty() ? 0 : static_cast<std::size_t>(landing.back()) + 1);
    for (std::size_t n = 0; n < landing.size(); ++n)
        lastOn[landing[n]] = static_cast<int>(3 * n);
    const imaging::ColumnGather gather(std::move(lastOn));

    forEachRowBand(width, working.height, [&](int firstRow, int endRow) {
        const RowView view = working;
        std::vector<uint8_t> shearedRow(static_cast<std::size_t>(width) * 3);
        uint8_t *sheared = shearedRow.data();
        for (int y = firstRow; y < endRow; ++y) {
            const long shift = imaging::roundHalfEven(slant * y);
            const int first = landing[shift];
            const int last = landing[shift + width - 1];
            uint8_t *row = view.row(y);
            std::memset(sheared, 0xFF, 3 * static_cast<std::size_t>(first));
            gather.copyPixels(row - 3 * shift, sheared, first, last);
            imaging::copyWholePixel(row + 3 * (width - 1), sheared + 3 * last);
            std::memset(sheared + 3 * (last + 1), 0xFF,
                        3 * static_cast<std::size_t>(width - 1 - last));
            std::memcpy(row, sheared, shearedRow.size());
        }
    });
}

namespace {

// Copies the pixel at `from` onto the `count` pixels after it. Each store but the last
// writes four bytes: the fourth lands on the next pixel, which the next store overwrites.
inline void spreadPixel(uint8_t *from, int count)
{
    if (count <= 0)
        return;
    std::uint32_t colour; // the pixel and the first byte of the next, which count > 0 owns
    std::memcpy(&colour, from, 4);
    uint8_t *to = from + 3;
    for (int i = 1; i < count; ++i, to += 3)
        std::memcpy(to, &colour, 4);
    std::memcpy(to, &colour, 2);
    to[2] = static_cast<uint8_t>(colour >> 16);
}

} // namespace

void triangles(const RowView &working, int amount)
{
    const int size = (std::max(amount, 5) / 2) * 2 + 1;
    const int half = size / 2;
    forEachRowBand(working.width, working.height, [&](int firstRow, int endRow) {
        // Byte stores may alias anything, so the loop reads only locals.
        const RowView view = working;
        for (int y = firstRow; y < endRow; ++y) {
            int runLength = y % (size - 1);
            if (runLength > half)
                runLength = 2 * half - runLength;
            if (runLength == 0)
                runLength = size;
            const int gap = half + std::abs(half - y % size);

            // A pixel where x mod runLength is 0 or x mod gap is 1 keeps its colour and
            // passes it on to the pixels up to the next such one.
            uint8_t *row = view.row(y);
            int nextRun = 0;
            int nextGap = 1;
            for (int x = 0; x < view.width;) {
                while (nextRun <= x)
                    nextRun += runLength;
                while (nextGap <= x)
                    nextGap += gap;
                const int end = std::min({nextRun, nextGap, view.width});
                spreadPixel(row + 3 * x, end - x - 1);
                x = end;
            }
        }
    });
}

void rippleTooth(const RowView &working, int amount)
{
    const int depth = std::clamp(amount, 0, working.height / 2);
    std::vector<int> drops(working.width);
    for (int x = 0; x < working.width; ++x)
        drops[x] = x % (depth + 1);
    // Pixels move only down their own column, so bands of columns run side by side.
    forEachColumnBand(working.width, working.height, [&](int first, int end) {
        dropColumns(working, drops.data(), 0, working.height - 1 - depth, first, end);
    });
}

void rippleRandom(const RowView &working, int amount, imaging::RandomGenerator &random)
{
    const int depth = std::clamp(amount, 0, working.height / 2);
    imaging::RandomGenerator clock;
    imaging::Randomize(clock);
    const std::uint32_t start = clock.seed();
    // Row r of the moving rows, counted from the bottom one, draws the seeds r W + 1 .. r W + W
    // of the sequence after start; pixel x >= 1 drops by the draw of seed r W + x, column 0
    // stays. So strips of columns run on their own, each jumping to its own seeds.
    const int width = working.width;
    const int rows = working.height - depth;
    const int lowestMoving = rows - 1;
    const RandomJump nextRow = RandomJump::steps(static_cast<std::uint64_t>(width));
    // From the lowest row a pixel can land on upwards: the rows below the moving ones only
    // take pixels.
    const ColumnScatter plan {lowestMoving + depth - 1, lowestMoving + depth, -1, depth - 1};
    if (depth > 0)
        forEachColumnBand(width, working.height, [&](int first, int end) {
            // The seed just before the draw of the strip's first moving pixel in this row.
            std::uint32_t rowSeed = 0;
            int strip = -1;
            auto moves = [&](int y, int x, const std::uint32_t *, int count, int *back) {
                const int still = x == 0 ? 1 : 0;
                if (y > lowestMoving || count == still)
                    return false;
                rowSeed = x == strip ? nextRow(rowSeed) : RandomJump::steps(x + still - 1)(start);
                strip = x;
                if (still)
                    back[0] = 0;
                noiseKernels().drawWholeNumbers(rowSeed, depth, count - still, back + still);
                return true;
            };
            scatterAlongColumns(working, first, end, plan, moves);
        });
    // Set only once every band is done: a cancelled render leaves the generator as it was.
    random.setSeed(RandomJump::steps(static_cast<std::uint64_t>(std::max(rows, 0)) * width)(start));
}

void brightnessMap(const RowView &working, int amount)
{
    // Below 0 pixels would go down, past the bottom row: nothing moves.
    if (amount <= 0)
        return;
    const BrightnessLift lift(amount);
    // Pixels move only up their own column, where the lower one written last wins: bands of
    // columns, each still visiting its rows from the top, run side by side. The pixels of row y
    // land on rows y and above, so row y is still untouched when its turn comes.
    const ColumnScatter plan {0, working.height, 1, amount};
    forEachColumnBand(working.width, working.height, [&](int first, int end) {
        auto moves = [&lift](int y, int, const std::uint32_t *pixels, int count, int *back) {
            lift.liftsOf(y, pixels, count, back);
            return true;
        };
        scatterAlongColumns(working, first, end, plan, moves);
    });
}

} // namespace fx
