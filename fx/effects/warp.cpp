#include "fx/effects/warp.h"

#include "fx/effects/noise_draws.h"
#include "fx/effects/picture_buffer.h"
#include "fx/effects/random_jump.h"
#include "fx/effects/row_bands.h"
#include "imaging/numeric.h"
#include "imaging/random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace fx {

using imaging::RowView;
using std::uint8_t;

namespace {

// One axis of a fisheye sample: the first of the two neighbouring source lines, already
// wrapped into the picture, the second (past the last line it is line 0) and their weights.
struct AxisSample
{
    int first;
    int second;
    float firstWeight;
    float secondWeight;
};

// value mod size for a value of at least 0.
long long remainderOf(long long value, int size)
{
    if (value < size)
        return value;
    if (value < 2LL * size)
        return value - size;
    return value % size;
}

inline AxisSample sampleAxis(float position, int size)
{
    // The sample can lie far outside the picture near the lens edge, beyond int range.
    long long whole = static_cast<long long>(position);
    AxisSample sample;
    if (position >= 0) {
        const float fraction = position - static_cast<float>(whole);
        sample.firstWeight = 1 - fraction;
        sample.secondWeight = fraction;
    } else {
        const float gap = static_cast<float>(whole) - position;
        sample.firstWeight = gap;
        sample.secondWeight = 1 - gap;
    }
    // Wrapped into the picture; most samples lie within one turn, where a subtraction does
    // what the slow 64-bit remainder would.
    if (whole < 0)
        whole = (size - 1) - remainderOf(-whole, size);
    else if (whole > size - 1)
        whole = remainderOf(whole, size);
    sample.first = static_cast<int>(whole);
    sample.second = sample.first + 1 > size - 1 ? 0 : sample.first + 1;
    return sample;
}

// One output pixel as the sum of four source pixels, each weighted by a product of two
// weights. Gathered first and blended after, so the source lines of many pixels are on their
// way from memory at once: near the rim of a strong lens neighbouring pixels sample points
// far apart, and each would otherwise wait for its own cache misses in turn.
struct Blend
{
    const uint8_t *topLeft;
    const uint8_t *topRight;
    const uint8_t *bottomLeft;
    const uint8_t *bottomRight;
    uint8_t *out;
    float acrossFirst;
    float acrossSecond;
    float downFirst;
    float downSecond;
};

Blend fourNeighbours(const RowView &source, const AxisSample &across, const AxisSample &down,
                     uint8_t *out)
{
    const uint8_t *top = source.row(down.first);
    const uint8_t *bottom = source.row(down.second);
    const Blend blend {top + 3 * across.first,
                       top + 3 * across.second,
                       bottom + 3 * across.first,
                       bottom + 3 * across.second,
                       out,
                       across.firstWeight,
                       across.secondWeight,
                       down.firstWeight,
                       down.secondWeight};
    __builtin_prefetch(blend.topLeft);
    __builtin_prefetch(blend.bottomLeft);
    __builtin_prefetch(blend.topRight);
    __builtin_prefetch(blend.bottomRight);
    return blend;
}

// A pixel exactly on the rim keeps its own colour: weights 1 and 0 give it back exactly
// (x 1 and + 0 are exact).
Blend ownPixel(const RowView &source, int x, int y, uint8_t *out)
{
    const uint8_t *own = source.pixel(x, y);
    return {own, own, own, own, out, 1, 0, 1, 0};
}

// Blend is taken by value: the byte stores could otherwise alias the weights.
void blendFourNeighbours(const Blend blend)
{
    float sums[3];
    for (int channel = 0; channel < 3; ++channel) {
        float sum = blend.topLeft[channel] * blend.acrossFirst * blend.downFirst;
        sum += blend.topRight[channel] * blend.acrossSecond * blend.downFirst;
        sum += blend.bottomLeft[channel] * blend.acrossFirst * blend.downSecond;
        sum += blend.bottomRight[channel] * blend.acrossSecond * blend.downSecond;
        sums[channel] = sum;
    }
    for (int channel = 0; channel < 3; ++channel)
        blend.out[channel] = static_cast<uint8_t>(std::lrint(sums[channel]));
}

struct Lens
{
    float centreX;
    float centreY;
    float radius;
};

// Where the lens sends the pixel at (centreX + dx, centreY + dy): to the source point at
// (centreX + offsetX, centreY + offsetY), or nowhere (it keeps its own colour) exactly on the
// rim, where the lens formula divides by zero.
struct LensSample
{
    bool onRim;
    float offsetX;
    float offsetY;
};

LensSample throughLens(const Lens &lens, float dx, float dy)
{
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance == 0)
        return {false, 0, 0};
    const float toEdge = 1 - distance / lens.radius;
    if (toEdge == 0)
        return {true, 0, 0};
    const float newDistance = (1 / toEdge - 1) * (lens.radius / 2);
    return {false, dx * newDistance / distance, dy * newDistance / distance};
}

} // namespace

void fisheye(const RowView &source, const RowView &working, float factor)
{
    const Lens lens {static_cast<float>(source.width) / 2, static_cast<float>(source.height) / 2,
                     static_cast<float>(working.width) * factor};
    // The lens is exactly symmetric about its centre: x - centreX is exact (whole and half
    // numbers far below 2^23), so column width - x has the negated dx, and the square, the
    // root and the divisions give the same distance for both and the negated offset (IEEE
    // rounding is symmetric in sign). So one offset serves the four mirror pixels
    // (x, y), (width - x, y), (x, height - y), (width - x, height - y) that lie in the
    // picture. centreX - offset is the same float as centreX + (-offset).
    const int width = working.width;
    const int height = working.height;
    // Bands of the rows 0 .. height / 2, each with its mirror row: every pixel depends on
    // the source alone, so the order is free.
    forEachRowBand(width, height / 2 + 1, [&](int firstRow, int endRow) {
        // Byte stores may alias anything: the loop reads only locals.
        const RowView from = source;
        const RowView to = working;
        const Lens local = lens;
        // Small blocks keep the source rows that neighbouring pixels sample in the cache.
        constexpr int kBlockRows = 16;
        constexpr int kBlockColumns = 64;
        std::array<Blend, 4 * kBlockColumns> blends;
        int count = 0;
        const auto gather = [&](int x, int y, float sampleX, float sampleY, bool onRim) {
            uint8_t *out = to.pixel(x, y);
            blends[count++] = onRim ? ownPixel(from, x, y, out)
                                    : fourNeighbours(from, sampleAxis(sampleX, from.width),
                                                     sampleAxis(sampleY, from.height), out);
        };
        const int lastColumn = width / 2;
        for (int blockTop = firstRow; blockTop < endRow; blockTop += kBlockRows) {
            const int blockBottom = std::min(blockTop + kBlockRows, endRow);
            for (int blockLeft = 0; blockLeft <= lastColumn; blockLeft += kBlockColumns) {
                const int blockRight = std::min(blockLeft + kBlockColumns, lastColumn + 1);
                for (int y = blockTop; y < blockBottom; ++y) {
                    const int mirrorY = height - y;
                    const bool hasMirrorRow = mirrorY != y && mirrorY < height;
                    const float dy = static_cast<float>(y) - local.centreY;
                    count = 0;
                    for (int x = blockLeft; x < blockRight; ++x) {
                        const int mirrorX = width - x;
                        const bool hasMirrorColumn = mirrorX != x && mirrorX < width;
                        const LensSample sample
                            = throughLens(local, static_cast<float>(x) - local.centreX, dy);
                        const float left = local.centreX + sample.offsetX;
                        const float right = local.centreX - sample.offsetX;
                        const float top = local.centreY + sample.offsetY;
                        const float bottom = local.centreY - sample.offsetY;
                        gather(x, y, left, top, sample.onRim);
                        if (hasMirrorColumn)
                            gather(mirrorX, y, right, top, sample.onRim);
                        if (hasMirrorRow) {
                            gather(x, mirrorY, left, bottom, sample.onRim);
                            if (hasMirrorColumn)
                                gather(mirrorX, mirrorY, right, bottom, sample.onRim);
                        }
                    }
                    for (int i = 0; i < count; ++i)
                        blendFourNeighbours(blends[i]);
                }
            }
        }
    });
}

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

    // Every drop lies in 0 .. 2 x amplitude: pixels only move down their own column. In
    // place from the bottom row up, each row is read before anything lands on it, and bands
    // of columns run side by side. Row yd takes, in column x, row yd - drop[x] where that is
    // one of the rows that move (amplitude .. lowestSourceRow). Byte stores may alias
    // anything, so the loops read only locals.
    const auto [lowestDrop, highestDrop] = std::minmax_element(drop.begin(), drop.end());
    const int minDrop = *lowestDrop;
    const int maxDrop = *highestDrop;
    std::vector<std::ptrdiff_t> backOf(working.width);
    for (int x = 0; x < working.width; ++x)
        backOf[x] = drop[x] * working.stride;
    forEachColumnBand(working.width, working.height, [&](int first, int end) {
        const RowView view = working;
        const std::ptrdiff_t *back = backOf.data();
        const int *drops = drop.data();
        for (int yd = view.height - 1; yd >= amplitude + minDrop; --yd) {
            uint8_t *out = view.pixel(first, yd);
            if (yd - maxDrop >= amplitude && yd - minDrop <= lowestSourceRow) {
                for (int x = first; x < end; ++x, out += 3)
                    copyPixel(out - back[x], out);
                continue;
            }
            for (int x = first; x < end; ++x, out += 3) {
                const int row = yd - drops[x];
                if (row >= amplitude && row <= lowestSourceRow)
                    copyPixel(out - back[x], out);
            }
        }
    });
}

void shear(const RowView &working, int amount)
{
    const int width = working.width;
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

    forEachRowBand(width, working.height, [&](int firstRow, int endRow) {
        // Byte stores may alias anything, so the loop reads only locals.
        const RowView view = working;
        std::vector<uint8_t> shearedRow(static_cast<std::size_t>(width) * 3);
        uint8_t *sheared = shearedRow.data();
        for (int y = firstRow; y < endRow; ++y) {
            const long shift = imaging::roundHalfEven(slant * y);
            const int *columns = landing.data() + shift;
            uint8_t *row = view.row(y);
            std::memset(sheared, 0xFF, shearedRow.size());
            for (int x = 0; x < width; ++x)
                copyPixel(row + 3 * x, sheared + 3 * columns[x]);
            std::memcpy(row, sheared, shearedRow.size());
        }
    });
}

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

            uint8_t *row = view.row(y);
            std::array<uint8_t, 3> colour {row[0], row[1], row[2]};
            // x mod runLength and x mod gap, counted along instead of divided out.
            int runPhase = 0;
            int gapPhase = 0;
            for (int x = 0; x < view.width; ++x) {
                uint8_t *pixel = row + 3 * x;
                if (runPhase == 0 || gapPhase == 1)
                    colour = {pixel[0], pixel[1], pixel[2]};
                copyPixel(colour.data(), pixel);
                if (++runPhase == runLength)
                    runPhase = 0;
                if (++gapPhase == gap)
                    gapPhase = 0;
            }
        }
    });
}

namespace {

// copyPixel with every byte read before any is written: a pixel that stays where it is may
// be its own target, and the loop need not read again after each byte it stores.
inline void movePixel(const uint8_t *from, uint8_t *to)
{
    std::uint16_t firstTwo;
    std::memcpy(&firstTwo, from, 2);
    const uint8_t third = from[2];
    std::memcpy(to, &firstTwo, 2);
    to[2] = third;
}

// Copies the pixels of columns first .. end - 1 of the rows from H - 1 - depth up to 0 down
// by a drop that starts at firstDrop and that nextDrop gives after each pixel. Rows go
// from the bottom up and only ever move down, so each row is read before anything lands on
// it.
template <typename NextDrop>
void dropPixels(const RowView &working, int depth, int first, int end, int firstDrop,
                NextDrop nextDrop)
{
    // Byte stores may alias anything, so the loop reads only locals.
    const RowView view = working;
    for (int y = view.height - 1 - depth; y >= 0; --y) {
        uint8_t *from = view.pixel(first, y);
        int drop = firstDrop;
        for (int x = first; x < end; ++x, from += 3) {
            movePixel(from, from + drop * view.stride);
            drop = nextDrop(drop);
        }
    }
}

} // namespace

void rippleTooth(const RowView &working, int amount)
{
    const int depth = std::clamp(amount, 0, working.height / 2);
    // Pixels move only down their own column, so bands of columns run side by side; each
    // band starts its saw-tooth where the whole row would have it.
    forEachColumnBand(working.width, working.height, [&](int first, int end) {
        dropPixels(working, depth, first, end, first % (depth + 1),
                   [depth](int drop) { return drop + 1 > depth ? 0 : drop + 1; });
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
    // stays. So bands of columns run side by side, each jumping to its own seeds.
    const int width = working.width;
    const int rows = working.height - depth;
    const RandomJump nextRow = RandomJump::steps(static_cast<std::uint64_t>(width));
    if (depth > 0)
        forEachColumnBand(width, working.height, [&](int first, int end) {
            const int firstMoving = std::max(first, 1);
            if (firstMoving >= end)
                return;
            const int count = end - firstMoving;
            // drawOffsets gives draw - depth / 2 in 16 bits; deeper drops draw one at a time.
            const bool inBlocks = depth <= std::numeric_limits<std::int16_t>::max();
            std::vector<std::int16_t> offsets(
                inBlocks ? (count + kDrawBlock - 1) / kDrawBlock * kDrawBlock : 0);
            std::vector<int> deepDrops(inBlocks ? 0 : count);
            // Byte stores may alias anything, so the loop reads only locals.
            const std::ptrdiff_t stride = working.stride;
            const auto moveRow = [stride, count](std::uint8_t *from, const auto *draws, int bias) {
                for (int i = 0; i < count; ++i, from += 3)
                    movePixel(from, from + (draws[i] + bias) * stride);
            };
            // The seed just before the draw of firstMoving in row 0.
            std::uint32_t rowSeed = RandomJump::steps(firstMoving - 1)(start);
            for (int r = 0; r < rows; ++r, rowSeed = nextRow(rowSeed)) {
                uint8_t *from = working.pixel(firstMoving, working.height - 1 - depth - r);
                if (inBlocks) {
                    drawOffsets(rowSeed, depth, count, offsets.data());
                    moveRow(from, offsets.data(), depth / 2);
                } else {
                    imaging::RandomGenerator draws;
                    draws.setSeed(rowSeed);
                    for (int &drop : deepDrops)
                        drop = draws.next(depth);
                    moveRow(from, deepDrops.data(), 0);
                }
            }
        });
    // Set only once every band is done: a cancelled render leaves the generator as it was.
    random.setSeed(RandomJump::steps(static_cast<std::uint64_t>(std::max(rows, 0)) * width)(start));
}

void brightnessMap(const RowView &working, int amount)
{
    // The lift depends only on the sum of the three channels. Below 0 pixels would go down,
    // past the bottom row: nothing moves.
    const int lifted = std::max(amount, 0);
    std::array<int, 3 * 255 + 1> lift;
    for (int sum = 0; sum < static_cast<int>(lift.size()); ++sum)
        lift[sum] = static_cast<int>(imaging::roundHalfEven(sum / 3.0 / 255.0 * lifted));

    // Pixels move only up their own column, where the lower one written last wins: bands of
    // columns, each still visiting its rows from the top, run side by side. No copy is
    // needed: the pixels of row y land on rows y and above, so row y is still untouched when
    // its turn comes. Byte stores may alias anything, so the loop reads only locals.
    forEachColumnBand(working.width, working.height, [&](int first, int end) {
        const RowView view = working;
        const std::array<int, 3 * 255 + 1> lifts = lift;
        for (int y = 0; y < view.height; ++y) {
            uint8_t *from = view.pixel(first, y);
            for (int x = first; x < end; ++x, from += 3) {
                const int rise = lifts[from[0] + from[1] + from[2]];
                if (rise <= y)
                    movePixel(from, from - rise * view.stride);
            }
        }
    });
}

} // namespace fx
