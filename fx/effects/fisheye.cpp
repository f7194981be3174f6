#include "fx/effects/warp.h"

#include "fx/effects/row_bands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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

} // namespace fx
